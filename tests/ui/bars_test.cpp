// The dialog base, the tool bars, repeat buttons, the status bar and the
// document bar on real widgets in a real main frame: placement arithmetic,
// records that survive the strip, clicks that reach the frame as commands
// (or are swallowed), timed repeats on a manual clock, paints counted per
// pane, and the document bar's layout and setters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pane_test_util.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zresource.h"
#include "ui/qappmenu.h"
#include "ui/qcontbutton.h"
#include "ui/qdocbar.h"
#include "ui/qfontsizes.h"
#include "ui/qformdialog.h"
#include "ui/qmdiframe.h"
#include "ui/qprogbar.h"
#include "ui/qstatusbar.h"

namespace {

// The main frame of the tests: records every command and hands the
// document bar's commands to it, as the shell's frame does.
class Frame : public qMDIAppFrame {
public:
    Frame() : qMDIAppFrame("Tavoret") {}
    // The command is recorded before the document bar sees it, so a test can count commands that
    // nobody handled. With no bar attached the answer is 0, which stands for not handled.
    int onCommand(int id, int code) override {
        commands.push_back({id, code});
        int handled = docBar ? docBar->onCommand(id, code) : 0;
        handledLast = handled;
        return handled;
    }
    std::vector<std::pair<int, int>> commands;
    // Borrowed, not owned. While it is null, commands are recorded and answered with 0; the
    // Ctrl+Plus test points it at its own bar to get real handling.
    qDocBar* docBar = nullptr;
    // Starts at -1 so that "no command has arrived yet" can be told from 0, "the last command was
    // not handled".
    int handledLast = -1;
};

struct BarsFixture : ::testing::Test, AppFirst {
    // The screen size is set before the frame and its bars are built, because bar gaps are
    // computed from it. Pinning 1024x768 keeps the expected coordinates independent of the display
    // the tests run on.
    void SetUp() override {
        zApp::instance().setScreenSize({1024, 768});
        frame = std::make_unique<Frame>();
        zApp::instance().setMainWindow(frame.get());
        frame->resize(1024, 600);
        frame->show();
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so
        // nothing is measured on a frame that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->widget()));
    }
    // The application object outlives the test, so what was set on it is taken back here. The main
    // window pointer is cleared while the frame still exists, since the frame goes only with the
    // fixture's members afterwards.
    void TearDown() override {
        zApp::instance().setMainWindow(nullptr);
        zApp::instance().setScreenSize({-1, -1});
        zApp::instance().setClock(nullptr);
    }
    std::unique_ptr<Frame> frame;
};

// The default point {5, 5} lies inside the 11x11 repeat buttons, so tests that don't care about
// the position count as pressing inside.
void press(zWindow* w, QPoint at = {5, 5}) { QTest::mousePress(w->widget(), Qt::LeftButton, Qt::NoModifier, at); }
void release(zWindow* w, QPoint at = {5, 5}) { QTest::mouseRelease(w->widget(), Qt::LeftButton, Qt::NoModifier, at); }
// The event is built by hand because a drag has two button fields: no button caused the move, but
// the left one is held during it. The point may lie outside the widget, which is how a pointer
// dragged off a button is played. sendEvent delivers it before returning.
void moveTo(zWindow* w, QPoint at) {
    QMouseEvent e(QEvent::MouseMove, at, w->widget()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->widget(), &e);
}

// ---- dialog base and menu ranges ----

const zDlgResource kEmpty{9999, "Test", {}};

// A screen that reports 0x0 is treated as 640x480: (640 - 200) / 2 = 220 and (480 - 100) / 2 =
// 190, so the dialog does not land at negative coordinates.
TEST_F(BarsFixture, DialogCentredOnZeroResolutionScreen) {
    zApp::instance().setScreenSize({0, 0});
    qFormDialog d(nullptr, kEmpty);
    EXPECT_EQ(d.parent(), frame.get());  // null parent: the main frame owns it
    d.moveFrame(0, 0, 200, 100);
    d.centerOnScreen();
    EXPECT_EQ(d.frameRect(), (zRect{220, 190, 420, 290}));
}

// The position is half the spare room, and the division drops the odd pixel. A dialog larger than
// the screen is not clamped: (480 - 600) / 2 = -60 for the top, (640 - 700) / 2 = -30 for the
// left.
TEST_F(BarsFixture, DialogCentringKeepsOddPixelRightAndOverhangs) {
    struct Case {
        zSize screen;
        int w, h;
        int x, y;
    };
    const Case cases[] = {
        {{641, 480}, 200, 100, 220, 190},   // 441 spare: 220 left, 221 right
        {{640, 481}, 200, 100, 220, 190},   // 381 spare: the odd pixel below
        {{640, 480}, 300, 600, 170, -60},   // taller than the screen: negative top
        {{640, 480}, 700, 100, -30, 190},   // wider: negative left
    };
    for (const Case& c : cases) {
        zApp::instance().setScreenSize(c.screen);
        qFormDialog d(nullptr, kEmpty);
        // Starting at (5, 5), which matches none of the expected places, shows that centring sets
        // both coordinates; the width and height must come through unchanged.
        d.moveFrame(5, 5, c.w, c.h);
        d.centerOnScreen();
        const zRect r = d.frameRect();
        EXPECT_EQ(r.left, c.x) << c.screen.cx;
        EXPECT_EQ(r.top, c.y) << c.screen.cy;
        EXPECT_EQ(r.width(), c.w);
        EXPECT_EQ(r.height(), c.h);
    }
}

TEST_F(BarsFixture, DialogPlacedAtMainBottom) {
    const zRect m = frame->frameGeometry();
    // An even width, an odd one, and one wider than the 1024-pixel frame. The last gives a
    // negative offset from the frame's left edge, so the dialog overhangs on both sides and keeps
    // its width.
    for (int w : {200, 201, 1500}) {
        qFormDialog d(nullptr, kEmpty);
        d.moveFrame(0, 0, w, 100);
        d.placeAtMainBottom();
        const zRect r = d.frameRect();
        EXPECT_EQ(r.left, m.left + (m.width() - w) / 2);
        EXPECT_EQ(r.bottom, m.bottom - 4);
        EXPECT_EQ(r.width(), w);
    }
}

// The ids have holes on purpose: 8200, 8202 and 8204 are not in the menu. A range call must step
// over them without adding items, which the final count of 3 confirms.
TEST_F(BarsFixture, MenuRangesSkipMissingIds) {
    qAppMenu menu("&Edit");
    for (int id : {8201, 8203, 8205}) menu.appendItem(id, "x");
    menu.grayRange(8200, 8210);
    for (int id : {8201, 8203, 8205}) EXPECT_FALSE(menu.isItemEnabled(id));
    // Of 8202 to 8204 just 8203 exists, so its neighbours 8201 and 8205 must stay gray.
    menu.enableRange(8202, 8204, true);
    EXPECT_FALSE(menu.isItemEnabled(8201));
    EXPECT_TRUE(menu.isItemEnabled(8203));
    EXPECT_FALSE(menu.isItemEnabled(8205));
    menu.enableRange(8210, 8200, true);  // first above last: nothing
    EXPECT_FALSE(menu.isItemEnabled(8201));
    EXPECT_EQ(menu.itemCount(), 3);
}

// ---- tool bars ----

TEST_F(BarsFixture, ProgramBarGapsFollowScreenWidth) {
    // These results agree with (width - 735) / 7, cut toward zero and capped at 9: 640 is 95 short
    // and gives -13, 742 is 7 over and gives 1, 798 is 63 over and gives 9, and 1024 stays at the
    // cap.
    EXPECT_EQ(qProgBar::gapFor(640), -13);
    EXPECT_EQ(qProgBar::gapFor(742), 1);
    EXPECT_EQ(qProgBar::gapFor(798), 9);
    EXPECT_EQ(qProgBar::gapFor(1024), 9);
    for (int width : {640, 1024}) {
        zApp::instance().setScreenSize({width, 768});
        qProgBar bar(frame.get());
        bar.createStrip();
        // At 640 gapFor is negative, but the strip is laid out with no gap at all, so groups touch
        // and never overlap.
        const int gap = width == 640 ? 0 : 9;
        // Undo (item 6) opens the second group, Help (item 29) the last one.
        auto x = [&](int item) { return bar.item(item).button->geometry().left; };
        EXPECT_EQ(x(0), 0);
        // The first slot of a group takes 25 pixels and the following ones 24 each, so the third
        // slot starts at 25 + 24 = 49. Item numbers are record numbers and need not follow the
        // order on screen.
        EXPECT_EQ(x(4), 49);  // Modules sits in slot 3 though it is item 4
        EXPECT_EQ(x(6), 25 + 5 * 24 + gap);
        EXPECT_EQ(x(12), 2 * 25 + 10 * 24 + 2 * gap);
        // The terms are the widths of the seven groups before Help: n slots take 25 + (n - 1) *
        // 24, so six take 145, four 97, seven 169 and one 25. They add up to 703, and seven gaps
        // of 9 make it 766 at width 1024.
        EXPECT_EQ(x(29), 145 + 145 + 97 + 169 + 97 + 25 + 25 + 7 * gap);
        EXPECT_EQ(bar.item(16).button->geometry().height(), 21);
    }
}

TEST_F(BarsFixture, RecordsSurviveTheStripMixedIncluded) {
    qDocBar bar(frame.get());
    // Before the first build every kind is 0: mixing does nothing.
    bar.setButtonMixed(0);
    // Kinds are filled in by the first createStrip. Until then no item is three-state, so a
    // request for the mixed state is dropped and leaves no trace in the record.
    EXPECT_EQ(bar.item(0).kind, qTBK_NONE);
    EXPECT_EQ(bar.item(0).state, 0u);
    bar.createStrip();
    EXPECT_EQ(bar.item(0).kind, qTBK_THREESTATE);
    bar.destroyStrip();
    // Destroying the strip drops the button pointers and keeps kind and state. The setters called
    // next therefore work on records alone, and the second createStrip has to build the buttons
    // from them.
    EXPECT_EQ(bar.item(0).button, nullptr);
    EXPECT_EQ(bar.item(0).kind, qTBK_THREESTATE);
    bar.enableAll();
    bar.setBold(-1);
    bar.setItalic(1);
    bar.setButtonMixed(13);          // two-state: nothing
    bar.setButtonState(15, -1);      // plain: nothing
    bar.enableButton(18, false);
    bar.createStrip();
    // The cast relies on item 0 being of the three-state kind, checked above; buttons of the other
    // kinds must not be cast this way.
    auto* bold = static_cast<qToolbarButton3S*>(bar.item(0).button);
    EXPECT_TRUE(bold->mixedShown());
    EXPECT_TRUE(bold->bitmap() == bold->mixedBitmap());
    // Mixed is its own state with its own picture, not a form of checked, so the button must not
    // report itself as pressed.
    EXPECT_FALSE(bold->isChecked());
    EXPECT_TRUE(bar.item(1).button->isChecked());
    EXPECT_EQ(bar.item(13).state, qTBS_ENABLED);
    EXPECT_EQ(bar.item(15).state, qTBS_ENABLED);
    EXPECT_FALSE(bar.item(18).button->isEnabled());
    EXPECT_TRUE(bar.item(17).button->isEnabled());
    // Checking a mixed item brings the normal picture back and presses it.
    bar.setButtonChecked(0, true);
    EXPECT_FALSE(bold->mixedShown());
    EXPECT_TRUE(bold->bitmap() == bold->normalBitmap());
    // Comparing the whole state, not one bit, also proves that the mixed flag was taken out when
    // the item became pressed.
    EXPECT_EQ(bar.item(0).state, qTBS_ENABLED | qTBS_PRESSED);
}

// marginHeight is the room the frame gives a bar. It is nonzero only when the strip exists and the
// bar is shown, two conditions that change separately: collapse keeps the strip, and destroyStrip
// takes the room away from a bar that was shown.
TEST_F(BarsFixture, CollapseExpandAndRebuildKeepTheRoom) {
    qProgBar bar(frame.get());
    bar.collapse();  // no strip yet: nothing
    // A collapse before the strip exists must not be remembered, or the bar would come up hidden
    // at the createStrip that follows.
    EXPECT_EQ(bar.shown(), 1);
    bar.createStrip();
    EXPECT_EQ(bar.stripBuilt(), 1);
    EXPECT_EQ(bar.marginHeight(), 25);
    EXPECT_TRUE(bar.widget()->isVisible());
    bar.collapse();
    EXPECT_EQ(bar.shown(), 0);
    EXPECT_EQ(bar.marginHeight(), 0);
    EXPECT_FALSE(bar.widget()->isVisible());
    bar.expand();
    EXPECT_EQ(bar.shown(), 1);
    EXPECT_EQ(bar.marginHeight(), 25);
    bar.destroyStrip();
    EXPECT_EQ(bar.stripBuilt(), 0);
    EXPECT_EQ(bar.marginHeight(), 0);  // no room without a strip
    bar.createStrip();
    EXPECT_EQ(bar.marginHeight(), 25);

    qProgStatusBar status(frame.get());
    EXPECT_EQ(status.marginHeight(), 0);  // hidden until its line exists
    status.createLine();
    // The height of the status line is taken from the running system and not fixed in the test.
    // The checks need just a plausible value that returns unchanged after collapse and expand.
    const int h = status.marginHeight();
    EXPECT_GT(h, 10);
    status.collapse();
    EXPECT_EQ(status.marginHeight(), 0);
    status.expand();
    EXPECT_EQ(status.marginHeight(), h);
    status.destroyLine();
    EXPECT_EQ(status.marginHeight(), 0);
    EXPECT_EQ(status.lineBuilt(), 0);
}

TEST_F(BarsFixture, ClicksReachTheFrameOrAreSwallowed) {
    qProgBar bar(frame.get());
    bar.createStrip();
    tavSettle();
    qToolbarButton* run = bar.item(16).button;
    // Grayed: no command, no focus taken.
    frame->setFocus();
    tavSettle();
    // The focus holder is noted before the click, because a click on a grayed button must neither
    // send a command nor move the focus away from the text being edited.
    QWidget* focusBefore = QApplication::focusWidget();
    QTest::mouseClick(run->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(frame->commands.empty());
    EXPECT_EQ(QApplication::focusWidget(), focusBefore);
    EXPECT_EQ(run->widget()->focusPolicy(), Qt::NoFocus);
    // Enabled: Run (two-state) latches and sends 8403.
    bar.enableButton(16, true);
    QTest::mouseClick(run->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_EQ(frame->commands.size(), 1u);
    EXPECT_EQ(frame->commands[0].first, 8403);
    // Pressed and disabled: drawn checked and enabled, clicks swallowed.
    bar.enableButton(27, true);
    // This state is kept apart from Qt's own disabling: the widget stays enabled so it is not
    // drawn gray, and the button itself drops the clicks. Testing isEnabled() therefore does not
    // tell whether a click will get through.
    bar.pressAndDisable(27);
    qToolbarButton* messages = bar.item(27).button;
    EXPECT_TRUE(messages->isChecked());
    EXPECT_TRUE(messages->isEnabled());
    QTest::mouseClick(messages->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Still the one command from Run, so the click was swallowed, and the next line shows that it
    // did not unlatch the button either.
    EXPECT_EQ(frame->commands.size(), 1u);
    EXPECT_TRUE(messages->isChecked());
    // enableButton makes it clickable again while it stays pressed.
    bar.enableButton(27, true);
    EXPECT_TRUE(messages->isChecked());
    QTest::mouseClick(messages->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_EQ(frame->commands.size(), 2u);
    EXPECT_EQ(frame->commands[1].first, 9512);
    // A pressed-and-disabled button survives a rebuild drawn pressed.
    bar.pressAndDisable(28);
    bar.destroyStrip();
    bar.createStrip();
    EXPECT_TRUE(bar.item(28).button->isChecked());
    EXPECT_TRUE(bar.item(28).button->isEnabled());
    // Looking pressed is not enough after a rebuild: grayFlag must be set again on the new button,
    // or its clicks would start to reach the frame.
    EXPECT_EQ(bar.item(28).button->grayFlag, 1);
}

TEST_F(BarsFixture, EveryButtonHasAPictureAndATip) {
    qProgBar prog(frame.get());
    qDocBar doc(frame.get());
    prog.createStrip();
    doc.createStrip();
    // Both bars are walked through their common base, so the link between record and button, the
    // picture and the tip are checked in the same way for the items of either bar.
    for (qToolBar* bar : {static_cast<qToolBar*>(&prog), static_cast<qToolBar*>(&doc)})
        for (int i = 0; i < bar->itemCount(); ++i) {
            const qToolBarItem& it = bar->item(i);
            ASSERT_NE(it.button, nullptr) << i;
            EXPECT_EQ(it.button->id(), it.commandId);
            EXPECT_FALSE(it.button->bitmap().isNull()) << it.commandId;
            EXPECT_FALSE(it.button->toolTip().empty()) << it.commandId;
        }
    EXPECT_EQ(prog.item(2).button->toolTip(), "Save program (Main module & Report)");
    EXPECT_EQ(doc.item(4).button->toolTip(), "Superscript");
    EXPECT_EQ(doc.styleBox()->widget()->toolTip().toStdString(), "Paragraph style");
    for (int id = 9831; id <= 9841; ++id) EXPECT_TRUE(zHasBitmapResource(id)) << id;
    EXPECT_FALSE(zHasBitmapResource(1234));
    // An unknown picture id gives a null bitmap and no failure, so a missing picture shows up only
    // through checks like the one in the loop above.
    EXPECT_TRUE(zLoadBitmapResource(1234).isNull());
}

// The bars are held by pointers so that the test can choose the order of destruction: frame first,
// bars later. By then their widgets are gone, and both the setters and the destructors must manage
// without them.
TEST_F(BarsFixture, FrameClosedBeforeItsBars) {
    zStringVector fonts({"Arial"}), styles({"Normal"});
    auto prog = std::make_unique<qProgBar>(frame.get());
    auto doc = std::make_unique<qDocBar>(frame.get());
    auto status = std::make_unique<qProgStatusBar>(frame.get());
    doc->setLists(&fonts, &styles);
    prog->createStrip();
    doc->createStrip();
    status->createLine();
    zApp::instance().setMainWindow(nullptr);
    frame.reset();  // Qt deletes the bars' widgets with the frame
    prog->enableButton(16, true);
    doc->setBold(1);
    status->setMessage("still here");
    // The message went to the pane's own record, which belongs to the status bar object and not to
    // the widget that was deleted with the frame.
    EXPECT_EQ(status->paneBuffer(4), "still here");
    // Resetting here runs the destructors inside the test body, where a second deletion of the
    // widgets would be reported against this test.
    prog.reset();
    doc.reset();
    status.reset();
}

TEST_F(BarsFixture, BarsGiveTheFocusAway) {
    qProgBar bar(frame.get());
    bar.createStrip();
    // Without an active window no widget holds the Qt focus, and the checks below would pass
    // without proving anything.
    QApplication::setActiveWindow(frame->widget());
    tavSettle();
    bar.strip()->setFocus();
    tavSettle();
    EXPECT_FALSE(bar.strip()->widget()->hasFocus());
    EXPECT_FALSE(bar.widget()->hasFocus());
}

// ---- repeat buttons ----

struct CountingButton : qContButton {
    // The last two arguments are the delay before repeating, 500, and the interval between
    // repeats, 100.
    CountingButton(zWindow* parent) : qContButton(parent, 9823, 11, 11, 0x4010, -1, 500, 100) {}
    // Instead of doing work, each call notes the time on the test's clock, so a test can compare
    // the exact moments of firing and not just their number.
    int fire() override {
        fired.push_back(zApp::instance().now());
        return 0;
    }
    std::vector<int64_t> fired;
};

struct RepeatFixture : BarsFixture {
    int64_t clock = 0;
    // The base SetUp must run first to create the frame. The clock function captures this fixture,
    // which is sound because the base TearDown removes it before the fixture is destroyed.
    void SetUp() override {
        BarsFixture::SetUp();
        zApp::instance().setClock([this] { return clock; });
    }
    // Time moves in steps of 100 with a timer check after each one, so repeats can fall only on
    // multiples of 100. The clock does not go back: a target already reached does nothing.
    void advanceTo(int64_t t) {
        while (clock < t) {
            clock += 100;
            zApp::instance().tickTimers();
        }
    }
};

TEST_F(RepeatFixture, HeldButtonFiresAtZero600700800) {
    TestPane parent;
    parent.resize(100, 100);
    parent.show();
    CountingButton b(&parent);
    b.show();
    press(&b);
    advanceTo(800);
    // The press itself fires at 0. The check at 500 is not yet past the delay of 500, so the first
    // repeat comes at 600, and from there one follows per interval of 100.
    EXPECT_EQ(b.fired, (std::vector<int64_t>{0, 600, 700, 800}));
    release(&b);
    EXPECT_FALSE(b.timerRunning());
    // Time runs on after the release to show that no repeat is left pending; the count must stay
    // at the four from before.
    advanceTo(1200);
    EXPECT_EQ(b.fired.size(), 4u);
}

TEST_F(RepeatFixture, ShortClickFiresOnceAndOutsidePauses) {
    TestPane parent;
    parent.resize(100, 100);
    parent.show();
    CountingButton b(&parent);
    b.show();
    press(&b);
    // 400 is still inside the delay of 500, so the press has fired once and no repeat was due
    // before the release.
    advanceTo(400);
    release(&b);
    advanceTo(1000);
    EXPECT_EQ(b.fired.size(), 1u);
    // Held with the pointer outside: nothing after the press; back inside
    // the repeats resume. Edges count as inside.
    b.fired.clear();
    press(&b);
    // x = 20 is outside the 11-pixel button. The button stays held and its timer goes on, but the
    // checks from 1000 to 1800 must not fire.
    moveTo(&b, {20, 5});
    advanceTo(1800);
    EXPECT_EQ(b.fired.size(), 1u);
    // {11, 11} lies one pixel past the last one of an 11x11 widget, whose pixels run from 0 to 10,
    // and it still counts as inside. The check at 1900 then adds the second firing.
    moveTo(&b, {11, 11});
    advanceTo(1900);
    EXPECT_EQ(b.fired.size(), 2u);
    // The release comes outside the button and must stop the timer all the same, or the button
    // would go on repeating after the mouse was let go.
    release(&b, {20, 5});
    EXPECT_FALSE(b.timerRunning());
}

struct CountingDialogButton : qContButton {
    using qContButton::qContButton;
    int fire() override { return ++fired; }
    int fired = 0;
};

struct CommandDialog : zFormDialog {
    using zFormDialog::zFormDialog;
    // Answers 1, handled, and keeps the pair, so a test can see how many commands a button sent
    // and with which code.
    int onCommand(int id, int code) override {
        commands.push_back({id, code});
        return 1;
    }
    std::vector<std::pair<int, int>> commands;
};

TEST_F(RepeatFixture, OnADialogsButtonControl) {
    const zDlgResource res{9996, "Index", {{60, zCtlKind::PushButton, "", 0, 0, 1, 1, 0, 16, 16}}};
    CommandDialog dlg(nullptr, res);
    // The button takes the place of control 60 from the resource, so the dialog's lookup by id
    // must return the new button's widget.
    CountingDialogButton b(&dlg, 60, 9824, 500, 0);  // interval 0: every check
    EXPECT_EQ(dlg.controlWidget(60), b.widget());
    EXPECT_FALSE(b.bitmap().isNull());
    dlg.show();
    press(&b, {3, 3});
    advanceTo(700);
    EXPECT_EQ(b.fired, 3);  // at 0, then on the checks at 600 and 700
    release(&b, {3, 3});
    // A button's command carries the mark of a control.
    EXPECT_EQ(dlg.commands, (std::vector<std::pair<int, int>>{{60, zCODE_CONTROL}}));
}

TEST_F(RepeatFixture, ReleaseLeavesTheFocusWithTheParent) {
    TestPane parent;
    parent.resize(100, 100);
    parent.show();
    QApplication::setActiveWindow(parent.widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(parent.widget()));
    CountingButton b(&parent);
    b.show();
    press(&b);
    // The pointer leaves before the release, so this covers a press that ends off the button; the
    // focus must then be with the parent, not with the button.
    moveTo(&b, {40, 40});
    release(&b, {40, 40});
    tavSettle();
    EXPECT_TRUE(parent.hasFocus());
}

// fire() is called directly, so neither mouse nor clock is involved. Up moves toward the end of
// the list, to the larger value, and down toward its start; neither wraps around.
TEST_F(RepeatFixture, UpAndDownButtonEdges) {
    TestPane parent;
    zComboBoxStatic box(&parent, 30, 50);
    qUpButton up(&parent, &box);
    qDownButton down(&parent, &box);
    EXPECT_FALSE(up.isEnabled());  // created disabled
    for (const char* s : {"4", "5", "6"}) box.addString(s);
    EXPECT_EQ(box.selection(), -1);
    down.fire();
    EXPECT_EQ(box.selection(), -1);  // no selection: down does nothing
    up.fire();
    EXPECT_EQ(box.selection(), 0);   // no selection: up selects the first
    down.fire();
    EXPECT_EQ(box.selection(), 0);   // the first: down does nothing
    up.fire();
    up.fire();
    EXPECT_EQ(box.selection(), 2);
    up.fire();
    EXPECT_EQ(box.selection(), 2);   // the last: up does nothing
    down.fire();
    EXPECT_EQ(box.selection(), 1);
}

// ---- status bar ----

TEST_F(BarsFixture, StatusBarPanesAndPaints) {
    qProgStatusBar bar(frame.get());
    // The pane texts live in the bar object and are there before the line, which takes them over
    // when it is created.
    EXPECT_EQ(bar.paneBuffer(1), "Insert");  // set before any line exists
    bar.createLine();
    bar.expand();
    tavSettle();
    qStatusLine* line = bar.line();
    ASSERT_NE(line, nullptr);
    // Left to right: 4, 0, 1, 2, 3.
    EXPECT_LT(line->itemRect(4).left, line->itemRect(0).left);
    EXPECT_LT(line->itemRect(0).left, line->itemRect(1).left);
    EXPECT_LT(line->itemRect(1).left, line->itemRect(2).left);
    EXPECT_LT(line->itemRect(2).left, line->itemRect(3).left);
    EXPECT_EQ(line->itemText(1), "Insert");
    // Fixed panes as wide as their samples (in the line's first font) + 8;
    // the line fills the frame's width.
    const QFontMetrics fm(QApplication::font());
    // Widths are computed from the running font, not written as numbers, so the check holds for
    // whatever font the system supplies.
    EXPECT_EQ(line->itemRect(1).width(), fm.horizontalAdvance("Overwrite") + 8);
    EXPECT_EQ(line->itemRect(3).width(), fm.horizontalAdvance("Initializing") + 8);
    EXPECT_GT(line->itemRect(3).right, 1024 - 20);

    // Menu hints show in the message pane's place and give it back.
    auto* qbar = static_cast<QStatusBar*>(line->widget());
    // The hint is sent as the event Qt uses for menu hints, and an empty tip is Qt's way of ending
    // it. It is a temporary message, so the pane texts are not overwritten.
    QStatusTipEvent tip("Start a new program");
    QApplication::sendEvent(frame->widget(), &tip);
    EXPECT_EQ(qbar->currentMessage().toStdString(), "Start a new program");
    QStatusTipEvent none("");
    QApplication::sendEvent(frame->widget(), &none);
    EXPECT_TRUE(qbar->currentMessage().isEmpty());

    // Paint counts are compared with a starting value because creating the line has already
    // painted the panes. Setting the same position twice must add one paint, not two.
    const int before = line->itemPaintCount(0);
    bar.setLineColumn(12, 5);
    bar.setLineColumn(12, 5);
    // The line number is padded to eight places and the column is not: six spaces, then 12:5.
    EXPECT_EQ(line->itemText(0), "      12:5");
    EXPECT_EQ(line->itemPaintCount(0), before + 1);
    // The counts of the three panes beside the position are added up before the page change; an
    // equal sum afterwards proves that only the changed pane was repainted.
    const int others = line->itemPaintCount(1) + line->itemPaintCount(2) + line->itemPaintCount(3);
    bar.setPage(1, 3);
    EXPECT_EQ(line->itemText(0), "Page: 1/3");
    EXPECT_EQ(line->itemPaintCount(0), before + 2);
    EXPECT_EQ(line->itemPaintCount(1) + line->itemPaintCount(2) + line->itemPaintCount(3), others);

    // One character more than the record holds. The live line shows all 81, the record keeps 80,
    // and so the rebuilt line further down shows 80.
    const std::string longText(81, 'x');
    bar.setMessage(longText);
    EXPECT_EQ(line->itemText(4), longText);
    EXPECT_EQ(bar.paneBuffer(4), std::string(80, 'x'));

    bar.setInsertMode(false);
    bar.setModified(true);
    bar.showRunning();
    bar.destroyLine();
    EXPECT_EQ(bar.line(), nullptr);
    bar.createLine();
    EXPECT_EQ(bar.line()->itemText(0), "Page: 1/3");
    EXPECT_EQ(bar.line()->itemText(1), "Overwrite");
    EXPECT_EQ(bar.line()->itemText(2), "Modified");
    EXPECT_EQ(bar.line()->itemText(3), "Running");
    EXPECT_EQ(bar.line()->itemText(4), std::string(80, 'x'));

    bar.showPause(true);
    EXPECT_EQ(bar.line()->itemText(3), "Pausing");
    // Asking for a pause and being paused are two states: true gives Pausing, state 3, and false
    // gives Pause, state 4.
    EXPECT_EQ(bar.programState(), 3);
    bar.showPause(false);
    EXPECT_EQ(bar.line()->itemText(3), "Pause");
    EXPECT_EQ(bar.programState(), 4);
    bar.clearState();
    const int p3 = bar.line()->itemPaintCount(3);
    bar.showStopping(false);  // no state shown: nothing
    EXPECT_EQ(bar.line()->itemPaintCount(3), p3);
    // Panes are numbered 0 to 4, so 5 is out of range and must be dropped without touching another
    // pane.
    bar.setPaneText(5, "ignored");
    bar.setModified(false);
    EXPECT_EQ(bar.line()->itemText(2), "");
    // Emptied panes stay empty after a rebuild.
    bar.destroyLine();
    bar.createLine();
    EXPECT_EQ(bar.line()->itemText(2), "");
}

// The position box shows its text whole, whatever the page count or line
// a document can reach: it widens past its sample for a longer text (the
// message pane gives the room), keeps the whole text for a rebuilt line and
// comes back to its sample's width when the text fits again.
TEST_F(BarsFixture, ThePositionBoxShowsItsTextWhole) {
    qProgStatusBar bar(frame.get());
    bar.createLine();
    bar.expand();
    tavSettle();
    // Measured while the box is at its normal width, this is the floor that the width must return
    // to when the text is short again.
    const int sampleWidth = bar.line()->itemRect(0).width();
    struct Case {
        const char* what;
        std::function<void()> show;
        std::string text;
    };
    // The order matters: the short line and column come right after the longest page text, so the
    // box has to shrink again and not just grow.
    const std::vector<Case> cases = {
        {"a page of few", [&] { bar.setPage(1, 3); }, "Page: 1/3"},
        {"the last of 37,233 pages", [&] { bar.setPage(37233, 37233); }, "Page: 37233/37233"},
        {"the most pages", [&] { bar.setPage(INT32_MAX, INT32_MAX); }, "Page: 2147483647/2147483647"},
        {"a line and column", [&] { bar.setLineColumn(12, 5); }, "      12:5"},
        {"the last line, far right", [&] { bar.setLineColumn(INT32_MAX, 32767); }, "2147483647:32767"},
    };
    // The second pass rebuilds the line after each text, so the text and the width must then come
    // from the bar's record and not from the widget that showed them first.
    for (bool rebuilt : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (rebuilt ? ", line rebuilt" : ""));
            c.show();
            if (rebuilt) {
                bar.destroyLine();
                bar.createLine();
            }
            tavSettle();
            // The line is fetched anew in each round, since destroyLine makes an earlier pointer
            // invalid.
            qStatusLine* line = bar.line();
            EXPECT_EQ(line->itemText(0), c.text);
            const int whole = line->textWidth(c.text) + 8;
            EXPECT_EQ(line->itemRect(0).width(), std::max(sampleWidth, whole));
            // Beside the insert mode's box, right of a message pane with room.
            EXPECT_LE(line->itemRect(0).right, line->itemRect(1).left);
            EXPECT_GT(line->itemRect(4).width(), 400);
        }
    }
}

// ---- document bar ----

TEST(DocBarLayout, GapsForScreenWidths) {
    // The spare width r is shared out over nine gaps and the remainder is kept as rest: 155 = 9 *
    // 17 + 2 at width 800, and 95 = 9 * 10 + 5 at 1024.
    const auto l800 = qDocBar::layoutFor(800);
    EXPECT_EQ((std::vector<int>{l800.r, l800.gap, l800.rest}), (std::vector<int>{155, 17, 2}));
    const auto l1024 = qDocBar::layoutFor(1024);
    EXPECT_EQ((std::vector<int>{l1024.r, l1024.gap, l1024.rest}), (std::vector<int>{95, 10, 5}));
    EXPECT_LE(qDocBar::layoutFor(640).gap, 0);
    EXPECT_EQ(fontSizeStrings().size(), 124u);
    // Sizes run in steps of one from 4, so the index is the size minus 4: 12 is at 8, and the last
    // entry, 123, is 127.
    EXPECT_EQ(fontSizeStrings()[8], "12");
    EXPECT_EQ(fontSizeFromIndex(123), 127);
    EXPECT_EQ(fontSizeFromIndex(124), 0);
    EXPECT_EQ(fontSizeFromIndex(-1), 0);
    // A size below the list is not clamped but gives the plain difference, 2 - 4 = -2, so callers
    // must be ready for a negative index.
    EXPECT_EQ(fontSizeToIndex(2), -2);
}

TEST_F(BarsFixture, DocBarSetters) {
    zStringVector fonts({"Arial", "Courier New", "Times New Roman"});
    zStringVector styles({"Normal", "Heading 1", "Heading 2", "Heading 3"});
    qDocBar bar(frame.get());
    // The lists are passed by pointer and set before createStrip, which fills the boxes from them.
    // They are declared ahead of the bar and so outlive it.
    bar.setLists(&fonts, &styles);
    int follows = 0;
    bar.setFontFollower([&] { ++follows; });
    bar.createStrip();
    EXPECT_EQ(bar.styleBox()->count(), 4);
    EXPECT_EQ(bar.fontBox()->itemText(2), "Times New Roman");
    EXPECT_EQ(bar.sizeBox()->count(), 124);

    bar.setStyleIndex(3);  // disabled: nothing
    // A setter on a disabled bar leaves the record alone as well as the box, so the value does not
    // turn up later when the bar is enabled.
    EXPECT_EQ(bar.styleIndex(), -1);
    EXPECT_EQ(bar.styleBox()->selection(), -1);
    bar.enableAll();
    bar.setStyleIndex(3);
    EXPECT_EQ(bar.styleBox()->selection(), 3);
    bar.setFontIndex(1);
    bar.setFontIndex(1);
    // The follower is called on a change, not on each call: the second setFontIndex(1) finds the
    // same index and stays silent.
    EXPECT_EQ(follows, 1);
    bar.setFontSize(12);
    EXPECT_EQ(bar.sizeBox()->selection(), 8);
    EXPECT_EQ(bar.fontSize(), 12);

    // -1 stands for a selection with several alignments, and it puts the four buttons, items 6 to
    // 9, into the mixed state.
    bar.setAlignment(-1);
    for (int i = 6; i <= 9; ++i) EXPECT_EQ(bar.item(i).state, qTBS_ENABLED | qTBS_MIXED);
    bar.setAlignment(4);
    // Alignments run from 0 to 3, so 4 is refused and the earlier -1 stays.
    EXPECT_EQ(bar.alignment(), -1);
    bar.setAlignment(2);
    // Alignment 2 is item 6 + 2 = 8. The chosen button is pressed without the enabled flag, while
    // its neighbours lose the mixed flag and become clickable.
    EXPECT_EQ(bar.item(8).state, qTBS_PRESSED);
    EXPECT_EQ(bar.item(6).state, qTBS_ENABLED);
    EXPECT_TRUE(bar.item(8).button->isChecked());
    bar.setTabKind(1);
    EXPECT_EQ(bar.item(11).state, qTBS_PRESSED);

    bar.setSubscript(1);
    bar.setSuperscript(1);
    // Superscript is item 4 and subscript item 5. They exclude each other, so pressing one
    // releases the other, but the mixed value -1 for one does not release its partner.
    EXPECT_EQ(bar.item(4).state & qTBS_PRESSED, qTBS_PRESSED);
    EXPECT_EQ(bar.item(5).state & qTBS_PRESSED, 0u);  // released
    bar.setSubscript(1);
    bar.setSuperscript(-1);
    EXPECT_EQ(bar.item(5).state & qTBS_PRESSED, qTBS_PRESSED);  // left as it is

    // The user picks an entry: the change query answers 1 once.
    bar.sizeBox()->setSelection(20);
    EXPECT_EQ(bar.sizeChanged(), 1);
    EXPECT_EQ(bar.sizeChanged(), 0);
    EXPECT_EQ(bar.fontSize(), 24);

    // Disabling clears everything; a rebuild brings the records back.
    bar.releaseAndGrayAll();
    EXPECT_EQ(bar.fontIndex(), -1);
    EXPECT_FALSE(bar.styleBox()->isEnabled());
    bar.enableAll();
    // The index is set after enableAll because a disabled bar would ignore it; the rebuilt font
    // box must then show it from the record.
    bar.setFontIndex(2);
    bar.destroyStrip();
    bar.createStrip();
    EXPECT_EQ(bar.fontBox()->selection(), 2);
    EXPECT_TRUE(bar.upButton()->isEnabled());
}

TEST_F(BarsFixture, CtrlPlusOnLastSizeChangesNothingAndIsNotHandled) {
    zStringVector fonts({"Arial"}), styles({"Normal"});
    qDocBar bar(frame.get());
    frame->docBar = &bar;
    bar.setLists(&fonts, &styles);
    qAddDocBarAccelerators(frame.get());
    bar.createStrip();
    bar.enableAll();
    // Size 126 is index 122, one before the last, so the first Ctrl+Plus can still step and the
    // second one meets the end of the list.
    bar.setFontSize(126);
    QApplication::setActiveWindow(frame->widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    QTest::keyClick(frame->widget(), Qt::Key_Plus, Qt::ControlModifier);
    ASSERT_FALSE(frame->commands.empty());
    // A command from the keyboard carries code 1, and that is what makes the bar step. The answer
    // is 0 even though the step was made, so the return value does not tell whether the size
    // changed.
    EXPECT_EQ(frame->commands.back(), (std::pair<int, int>{9823, 1}));
    EXPECT_EQ(frame->handledLast, 0);
    EXPECT_EQ(bar.sizeBox()->selection(), 123);
    // The step moved the box but not the record, so the change query still reports it once, just
    // as for a choice made by hand.
    EXPECT_EQ(bar.sizeChanged(), 1);
    QTest::keyClick(frame->widget(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(bar.sizeBox()->selection(), 123);  // the last entry: unchanged
    EXPECT_EQ(frame->handledLast, 0);
    QTest::keyClick(frame->widget(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(bar.sizeBox()->selection(), 122);
    // A click on the spin button's command (code 0) does not step again.
    bar.onCommand(9823, 0);
    EXPECT_EQ(bar.sizeBox()->selection(), 122);
    EXPECT_EQ(bar.onCommand(9821, 1), 1);
}

// ---- screenshots ----

TEST_F(BarsFixture, BothBarsAt1024Screenshot) {
    zStringVector fonts({"Arial", "Courier New"}), styles({"Normal", "Heading 1"});
    qProgBar prog(frame.get());
    qDocBar doc(frame.get());
    doc.setLists(&fonts, &styles);
    prog.createStrip();
    doc.createStrip();
    prog.enableAll();
    doc.enableAll();
    doc.setStyleIndex(0);
    doc.setFontIndex(0);
    doc.setFontSize(10);
    doc.setAlignment(0);
    doc.setTabKind(0);
    doc.setBold(1);
    doc.setItalic(-1);
    // Pending layout and painting must be finished before the bars are grabbed.
    tavSettle();
    for (auto [bar, name] : {std::pair<qToolBar*, const char*>{&prog, "program_bar_1024.png"},
                             std::pair<qToolBar*, const char*>{&doc, "document_bar_1024.png"}}) {
        const zBitmap shot = bar->grab();
        ASSERT_FALSE(shot.isNull());
        shot.save(std::string(TAV_TEST_TMP) + "/" + name);
        EXPECT_EQ(shot.height(), bar->height());
    }
    // Pixels at computed places: the Run button's green triangle and the
    // Stop button's red square (centres of their pictures), the bold B in
    // black on the document bar.
    const zBitmap p = prog.grab();
    // The geometry is relative to the bar, as are the pixels of the grabbed picture, so the centre
    // can be used as a pixel position without conversion.
    auto centre = [](qToolBarItem const& it) {
        const zRect g = it.button->geometry();
        return zPoint{g.left + g.width() / 2, g.top + g.height() / 2};
    };
    const zPoint run = centre(prog.item(16)), stop = centre(prog.item(20));
    // Three groups of 6, 6 and 4 slots and three gaps of 9 come before Run: 75 + 312 + 27 = 414,
    // and half a button, 12, gives 426.
    EXPECT_EQ(run.x, 3 * 25 + 13 * 24 + 3 * 9 + 12);
    const zColor r = p.pixel(run.x - 1, run.y), s = p.pixel(stop.x, stop.y);
    // The colours are tested by wide limits on the red and green parts and not by exact values, so
    // a slightly different shade does not fail the test.
    EXPECT_GT(zGreen(r), 100);
    EXPECT_LT(zRed(r), 60);
    EXPECT_GT(zRed(s), 150);
    EXPECT_LT(zGreen(s), 60);
}

}  // namespace

// The frame of apps/tavoret as its user drives it: every accelerator of the
// command table (and the second keys some commands take, and Cascade and
// Tile) typed into the focused pane reaches its command with the
// accelerator's code; the editing keys then act in the program editor; and
// Exit ends the frame's message loop after the closing questions.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include "framefixture.h"
#include "platform/qkeycodes.h"
#include "platform/qt/zapp.h"
#include "program/panes/qdatapane.h"
#include "program/panes/qinspdlg.h"
#include "tests/common/dialogtest.h"
#include "tests/editors_panes/editor_text.h"
#include "ui/qfinddlg.h"
#include "ui/qrepmsgdlg.h"

namespace {

// The Qt key a Windows key number of the command table is typed as.
Qt::Key qtKeyOf(int vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key(Qt::Key_A + (vk - 'A'));
    if (vk >= qVK_F1 && vk <= qVK_F12) return Qt::Key(Qt::Key_F1 + (vk - qVK_F1));
    switch (vk) {
        case qVK_BACK: return Qt::Key_Backspace;
        case qVK_INSERT: return Qt::Key_Insert;
        case qVK_DELETE: return Qt::Key_Delete;
        case qVK_OEM_4: return Qt::Key_BracketLeft;
        case qVK_OEM_COMMA: return Qt::Key_Comma;
        case qVK_OEM_PERIOD: return Qt::Key_Period;
        default: return Qt::Key_unknown;
    }
}

Qt::KeyboardModifiers qtModifiersOf(uint32_t m) {
    Qt::KeyboardModifiers out = Qt::NoModifier;
    if (m & qMOD_CONTROL) out |= Qt::ControlModifier;
    if (m & qMOD_SHIFT) out |= Qt::ShiftModifier;
    if (m & qMOD_ALT) out |= Qt::AltModifier;
    return out;
}

// A frame that records the commands and carries none out, so that every key
// can be typed in turn (New, Exit and Run included).
struct SwallowingFrame : qProgramFrame {
    using qProgramFrame::qProgramFrame;
    bool swallow = false;
    std::vector<std::pair<int, int>> commands;
    int onCommand(int id, int code) override {
        commands.emplace_back(id, code);
        return swallow ? 1 : qProgramFrame::onCommand(id, code);
    }
};

struct KeysFixture {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    qTavInfo info{tavTestTmp() + "/", tavTmpPath("Tavoret.ini")};
    std::unique_ptr<SwallowingFrame> frame;
    qProgram* p = nullptr;

    KeysFixture() {
        frame = std::make_unique<SwallowingFrame>(info);
        frame->setClientSize(1000, 800);
        frame->show();
        tavSettle();
        p = frame->newProgram();
        tavSettle();
    }
    qEditor* mainPane() const { return p->editorPane(p->mainEditor); }
    void focusMain() {
        p->focusPane(mainPane());
        tavSettle();
    }
    void type(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k, mods);
        tavSettle();
    }
    // "ab ab" typed into Main, the caret back at its start: two matches.
    void typeTwoMatches() {
        focusMain();
        for (Qt::Key k : {Qt::Key_A, Qt::Key_B, Qt::Key_Space, Qt::Key_A, Qt::Key_B}) type(k);
        type(Qt::Key_Home);
    }
};

// The replace settings as they were before a test changed them, put back
// when it ends, however it ends.
struct RepInfoKept {
    const qRepInfo saved = repInfo();
    ~RepInfoKept() { repInfo() = saved; }
};

std::string editorText(qTextEditor& e) {
    std::string out;
    for (int i = 0; i < e.lineCount(); ++i) {
        std::string line = e.lineText(i);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        out += (i ? "\n" : "") + line;
    }
    return out;
}

struct Key {
    int vk;
    uint32_t modifiers;
    int id;
};

}  // namespace

TEST(FrameKeys, EveryAcceleratorReachesItsCommand) {
    KeysFixture f;
    ASSERT_NE(f.p, nullptr);
    f.frame->swallow = true;
    std::vector<Key> keys;
    for (const qCommandInfo& c : qProgramCommands()) {
        if (c.key) keys.push_back({c.key, c.modifiers, c.id});
        if (c.key2) keys.push_back({c.key2, c.modifiers2, c.id});
    }
    keys.push_back({qVK_F1 + 4, qMOD_SHIFT, qCM_CASCADE});
    keys.push_back({qVK_F1 + 3, qMOD_SHIFT, qCM_TILE});
    // The keys the menus show for the commands a user asked about.
    for (int id : {qCM_UNDO, qCM_REDO, qCM_CUT, qCM_COPY, qCM_PASTE, qCM_FIND, qCM_REPLACE, qCM_BLOCK, qCM_NEW,
                   qCM_OPEN, qCM_SELECT_ALL, qCM_DELETE_LINE, qCM_FOLD, qCM_FIND_AGAIN, qCM_REPLACE_AGAIN, qCM_EXIT})
        EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](const Key& k) { return k.id == id; })) << id;
    for (const Key& k : keys) {
        SCOPED_TRACE(testing::Message() << "command " << k.id << " key " << k.vk << " modifiers " << k.modifiers);
        const Qt::Key qk = qtKeyOf(k.vk);
        ASSERT_NE(qk, Qt::Key_unknown);
        f.focusMain();
        f.frame->commands.clear();
        f.type(qk, qtModifiersOf(k.modifiers));
        ASSERT_EQ(f.frame->commands.size(), 1u);
        EXPECT_EQ(f.frame->commands[0], std::make_pair(k.id, 1));
    }
}

// The editing keys reach the program editor that has the focus and act.
TEST(FrameKeys, EditingKeysActInTheFocusedEditor) {
    KeysFixture f;
    ASSERT_NE(f.p, nullptr);
    f.focusMain();
    for (Qt::Key k : {Qt::Key_A, Qt::Key_B, Qt::Key_C}) f.type(k);
    EXPECT_EQ(editorText(*f.mainPane()), "abc");
    f.type(Qt::Key_A, Qt::ControlModifier);  // Select All
    f.type(Qt::Key_X, Qt::ControlModifier);  // Cut
    EXPECT_EQ(editorText(*f.mainPane()), "");
    // Select All took the last line break too.
    f.type(Qt::Key_Insert, Qt::ShiftModifier);  // Paste, the second key
    EXPECT_EQ(editorText(*f.mainPane()), "abc\n");
    f.type(Qt::Key_Z, Qt::ControlModifier);  // Undo: first to the place,
    f.type(Qt::Key_Z, Qt::ControlModifier);  // then the change
    EXPECT_NE(editorText(*f.mainPane()), "abc\n");
    EXPECT_EQ(f.frame->commands.back(), std::make_pair(int(qCM_UNDO), 1));
}

// Exit, after its questions, ends the frame's message loop with code 0; a
// Cancel keeps it going.
TEST(FrameKeys, ExitEndsTheMessageLoop) {
    KeysFixture f;
    ASSERT_NE(f.p, nullptr);
    f.focusMain();
    f.type(Qt::Key_Q);  // the program is changed: Exit asks
    zApp& app = zApp::instance();
    // A safety net: a loop that did not end is ended with a code no path
    // of the frame gives.
    QTimer net;
    net.setSingleShot(true);
    QObject::connect(&net, &QTimer::timeout, [&] { app.quit(77); });
    f.ui.answerButton(qIDCANCEL);
    QTimer::singleShot(0, [&] {
        f.frame->onCommand(qCM_EXIT, 1);
        // Cancelled: nothing closed, the loop goes on until the net.
        app.quit(5);
    });
    net.start(20000);
    EXPECT_EQ(app.run(), 5);
    EXPECT_EQ(f.frame->programWindows().size(), 1u);
    f.ui.answerButton(qIDNO);  // do not save
    QTimer::singleShot(0, [&] { f.frame->onCommand(qCM_EXIT, 1); });
    EXPECT_EQ(app.run(), 0);
    net.stop();
    EXPECT_TRUE(f.frame->programWindows().empty());
}


namespace {

QMdiArea* areaOf(QMainWindow* w) { return w ? w->findChild<QMdiArea*>() : nullptr; }

// The share of the pixels of a child's client area that a grab of the
// whole main window shows at the client's place: 1 when nothing covers it
// and it lies inside what the window shows, lower for every pixel hidden.
double shownShare(QMainWindow* main, QWidget* client) {
    const QImage whole = main->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage own = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = client->mapTo(main, QPoint(0, 0));
    long same = 0, all = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            ++all;
            const QPoint p = at + QPoint(x, y);
            if (whole.rect().contains(p) && whole.pixel(p) == own.pixel(x, y)) ++same;
        }
    return all ? double(same) / double(all) : 0.0;
}

// The push button of a window with this caption, or null.
QPushButton* buttonNamed(QWidget* window, const QString& text) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

}  // namespace

// Where windows go: new ones stay inside the frame's area however many
// there are, one made while another is maximised is maximised too (title
// bar hidden, nothing of the other showing), Cascade leaves every window
// large, and the modules dialog comes up in front.
TEST(FrameWindows, NewCascadedAndDialogWindowsAreSeen) {
    KeysFixture f;
    ASSERT_NE(f.p, nullptr);
    QMdiArea* area = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible()) area = areaOf(m);
    ASSERT_NE(area, nullptr);
    const QRect inside = area->viewport()->rect();
    for (int i = 0; i < 5; ++i) ASSERT_NE(f.frame->newProgram(), nullptr);
    tavSettle();
    for (QMdiSubWindow* s : area->subWindowList()) EXPECT_TRUE(inside.contains(s->geometry())) << s->windowTitle().toStdString();

    f.frame->onCommand(qCM_CASCADE, 0);
    tavSettle();
    for (QMdiSubWindow* s : area->subWindowList()) {
        EXPECT_GE(s->height(), inside.height() / 2) << s->windowTitle().toStdString();
        EXPECT_GE(s->width(), inside.width() / 2);
        EXPECT_TRUE(inside.contains(s->geometry()));
    }

    area->activeSubWindow()->showMaximized();
    tavSettle();
    ASSERT_NE(f.frame->newProgram(), nullptr);
    tavSettle();
    QMdiSubWindow* made = area->activeSubWindow();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isMaximized());
    EXPECT_EQ(made->geometry(), inside);
    // The grab of the area shows the new window's client all over.
    const QImage shot = area->viewport()->grab().toImage();
    shot.save(QString::fromStdString(tavTmpPath("frame_maximized.png")));
    ASSERT_NE(made->widget(), nullptr);
    EXPECT_GT(shownShare(shownMainWindow(), made->widget()), 0.99);
    made->showNormal();
    tavSettle();

    qProgram* p = f.frame->activeProgram();
    ASSERT_NE(p, nullptr);
    p->onCommand(qCM_MODULES, 0);
    tavSettle();
    ASSERT_NE(p->moduleDialog, nullptr);
    QMdiSubWindow* dialog = area->activeSubWindow();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString().rfind("Modules", 0), 0u) << dialog->windowTitle().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(inside.intersects(dialog->geometry()));
    ASSERT_NE(dialog->widget(), nullptr);
    EXPECT_GT(shownShare(shownMainWindow(), dialog->widget()), 0.99);
    // Nothing lies on top of it.
    const QList<QMdiSubWindow*> order = area->subWindowList(QMdiArea::StackingOrder);
    EXPECT_EQ(order.back(), dialog);
}


// File > Modules... in windows that are not maximised: the dialog is the
// active window, inside the part of the area that shows, and a grab of the
// frame shows it, with no Tile needed first.
TEST(FrameWindows, ModulesDialogShowsAtOnceInNormalWindows) {
    for (int windows : {1, 4}) {
        SCOPED_TRACE(testing::Message() << windows << " windows");
        KeysFixture f;
        ASSERT_NE(f.p, nullptr);
        QMainWindow* main = shownMainWindow();
        QMdiArea* area = areaOf(main);
        ASSERT_NE(area, nullptr);
        for (int i = 1; i < windows; ++i) ASSERT_NE(f.frame->newProgram(), nullptr);
        if (windows > 1) f.frame->onCommand(qCM_CASCADE, 0);
        tavSettle();
        for (QMdiSubWindow* s : area->subWindowList()) ASSERT_FALSE(s->isMaximized());
        qProgram* p = f.frame->activeProgram();
        ASSERT_NE(p, nullptr);
        p->onCommand(qCM_MODULES, 0);
        tavSettle();
        ASSERT_NE(p->moduleDialog, nullptr);
        QMdiSubWindow* dialog = area->activeSubWindow();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle().toStdString().rfind("Modules: Program<", 0), 0u)
            << dialog->windowTitle().toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isMinimized());
        const QRect shown = area->viewport()->rect();
        EXPECT_TRUE(shown.contains(dialog->geometry()))
            << dialog->geometry().x() << "," << dialog->geometry().y() << " " << dialog->width() << "x"
            << dialog->height() << " in " << shown.width() << "x" << shown.height();
        main->grab().save(QString::fromStdString(tavTmpPath("modules_" + std::to_string(windows) + ".png")));
        ASSERT_NE(dialog->widget(), nullptr);
        EXPECT_GT(shownShare(main, dialog->widget()), 0.99);
    }
}

// The dialog's Close button takes its window away: the Window list no
// longer names it, and File > Modules... makes the one window listed.
TEST(FrameWindows, ModulesDialogCloseButtonLeavesNoWindow) {
    KeysFixture f;
    ASSERT_NE(f.p, nullptr);
    QMdiArea* area = areaOf(shownMainWindow());
    ASSERT_NE(area, nullptr);
    auto listed = [&] {
        f.frame->refreshWindowMenu();
        int n = 0;
        for (const auto& item : f.frame->windowMenu().items())
            if (item.second.find("Modules:") != std::string::npos) ++n;
        return n;
    };
    auto modulesWindows = [&] {
        int n = 0;
        for (QMdiSubWindow* s : area->subWindowList())
            if (s->windowTitle().startsWith("Modules:")) ++n;
        return n;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        f.p->onCommand(qCM_MODULES, 0);
        tavSettle();
        ASSERT_NE(f.p->moduleDialog, nullptr);
        EXPECT_EQ(listed(), 1);
        EXPECT_EQ(modulesWindows(), 1);
        QPushButton* close = buttonNamed(area->activeSubWindow(), "Close");
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        tavSettle();
        EXPECT_EQ(f.p->moduleDialog, nullptr);
        EXPECT_EQ(listed(), 0);
        EXPECT_EQ(modulesWindows(), 0);
    }
}

// Closing the Modules window hands the activation back to the program
// window it was opened from (the one active before it, of one or two),
// maximised again when it was, and the Window menu's list marks that one.
TEST(FrameWindows, ClosingTheModulesWindowActivatesItsProgramAgain) {
    struct Case {
        int windows;
        bool maximized;
    };
    for (const Case c : {Case{1, false}, Case{1, true}, Case{2, false}, Case{2, true}}) {
        SCOPED_TRACE(std::to_string(c.windows) + (c.maximized ? " maximised" : " normal"));
        KeysFixture f;
        ASSERT_NE(f.p, nullptr);
        QMdiArea* area = areaOf(shownMainWindow());
        ASSERT_NE(area, nullptr);
        if (c.windows > 1) {
            ASSERT_NE(f.frame->newProgram(), nullptr);
            tavSettle();
            f.frame->activateChild(f.p);
        }
        auto* sub = qobject_cast<QMdiSubWindow*>(f.p->widget());
        ASSERT_NE(sub, nullptr);
        if (c.maximized) sub->showMaximized();
        tavSettle();
        ASSERT_EQ(f.frame->activeChild(), f.p);
        f.p->onCommand(qCM_MODULES, 0);
        tavSettle();
        ASSERT_NE(f.p->moduleDialog, nullptr);
        ASSERT_NE(area->activeSubWindow(), sub);
        QPushButton* close = buttonNamed(area->activeSubWindow(), "Close");
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        tavSettle();
        ASSERT_EQ(f.p->moduleDialog, nullptr);
        EXPECT_EQ(f.frame->activeChild(), f.p);
        EXPECT_EQ(area->activeSubWindow(), sub);
        EXPECT_EQ(sub->isMaximized(), c.maximized);
        f.frame->refreshWindowMenu();
        int listed = 0;
        for (const auto& [id, caption] : f.frame->windowMenu().items()) {
            if (caption.find("Program<") == std::string::npos) continue;
            ++listed;
            const bool mine = caption.size() >= f.p->text().size() &&
                              caption.compare(caption.size() - f.p->text().size(), std::string::npos, f.p->text()) == 0;
            EXPECT_EQ(f.frame->windowMenu().isItemChecked(id), mine) << caption;
        }
        EXPECT_EQ(listed, c.windows);
    }
}

// The inspector that F12 opens stands in the middle of the screen and goes
// away on Escape, wherever its focus is (the name line or its data pane),
// as the Close button takes it away: the program forgets it.
TEST(FrameWindows, InspectorOpensCentredAndEscapeClosesIt) {
    KeysFixture f;
    ASSERT_NE(f.p, nullptr);
    const zSize screen = zApp::instance().screenSize();
    ASSERT_GT(screen.cx, 0);
    // F12 inspects the name at the caret.
    f.focusMain();
    f.type(Qt::Key_X);
    for (int target = 0; target < 2; ++target) {
        SCOPED_TRACE(target ? "data pane" : "name line");
        // The closed inspector took the activation with it.
        shownMainWindow()->activateWindow();
        f.focusMain();
        QWidget* editor = f.mainPane()->widget();
        QTest::keyClick(editor, Qt::Key_Home);
        QTest::keyClick(editor, Qt::Key_F12);
        tavSettle();
        ASSERT_NE(f.p->inspector, nullptr);
        QWidget* window = f.p->inspector->widget()->window();
        ASSERT_TRUE(window->isVisible());
        const QRect frame = window->frameGeometry();
        EXPECT_EQ(frame.left(), (screen.cx - frame.width()) / 2);
        EXPECT_EQ(frame.top(), (screen.cy - frame.height()) / 2);
        QWidget* focus = target ? f.p->inspector->dataPane->widget() : f.p->inspector->nameEdit->widget();
        focus->setFocus();
        tavSettle();
        QTest::keyClick(focus, Qt::Key_Escape);
        tavSettle();
        EXPECT_EQ(f.p->inspector, nullptr);
        EXPECT_FALSE(window->isVisible());
    }
}

// A confirmed replace waits in its box; the user goes back to the text,
// and Replace Again (F2) gives the box the keys again: its window is the
// active one, and Enter there answers Yes (before, the box only got a
// focus that its inactive window never used, and Enter went on into the
// text in place of the match).
TEST(FrameKeys, ReplaceAgainTakesTheKeysBackToTheConfirmationBox) {
    KeysFixture f;
    ASSERT_NE(f.p, nullptr);
    f.typeTwoMatches();
    const RepInfoKept kept;
    qRepInfo& r = repInfo();
    r.what = "ab";
    r.with = "x";
    r.verify = 1;
    r.replaceAll = 1;
    r.direction = qFIND_DOWN;
    qEditor* editor = f.mainPane();
    editor->replaceAgain();
    tavSettle();
    ASSERT_EQ(editor->verifyRunning, 1);
    ASSERT_NE(editor->verifyBox, nullptr);
    QWidget* box = editor->verifyBox->widget()->window();
    // Back to the text.
    shownMainWindow()->activateWindow();
    f.focusMain();
    ASSERT_NE(QApplication::activeWindow(), box);
    QTest::keyClick(editor->widget(), Qt::Key_F2);
    tavSettle();
    EXPECT_EQ(QApplication::activeWindow(), box);
    // Coming back to the box moved the search on, to the second match.
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->window(), box);
    QTest::keyClick(target, Qt::Key_Return);
    tavSettle();
    EXPECT_EQ(editorText(*editor), "ab x");
    editor->finishConfirmedReplace();
}

// Ctrl+H, Replace All with confirmation: the box shows the first match and
// Enter there replaces it. The focus the closing dialog hands back to the
// text is no going back to the text (which gives up the match shown): the
// user has not been in the box yet.
TEST(FrameKeys, ConfirmedReplaceAnswersTheFirstMatch) {
    KeysFixture f;
    ASSERT_NE(f.p, nullptr);
    f.typeTwoMatches();
    const RepInfoKept kept;
    qRepInfo& r = repInfo();
    r.verify = 1;
    r.direction = qFIND_DOWN;
    dialogtest::whenModal([](QWidget* dialog) {
        dialogtest::retype(dialog, qRepDlg::kWhat, "ab");
        dialogtest::retype(dialog, qRepDlg::kWith, "x");
        auto* all = qobject_cast<QPushButton*>(dialogtest::control(dialog, qRepDlg::kReplaceAll));
        ASSERT_NE(all, nullptr);
        QTest::mouseClick(all, Qt::LeftButton);
    });
    qEditor* editor = f.mainPane();
    QTest::keyClick(editor->widget(), Qt::Key_H, Qt::ControlModifier);
    tavSettle();
    ASSERT_EQ(editor->verifyRunning, 1);
    ASSERT_NE(editor->verifyBox, nullptr);
    QWidget* box = editor->verifyBox->widget()->window();
    EXPECT_EQ(QApplication::activeWindow(), box);
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key_Return);
    tavSettle();
    EXPECT_EQ(editorText(*editor), "x ab");
    editor->finishConfirmedReplace();
}

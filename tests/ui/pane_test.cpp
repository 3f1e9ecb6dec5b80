// The pane base on real widgets: the wheel, the focusing click, keys and
// characters as the panes receive them, the caret, and the application's
// idle list and timers.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QDialog>
#include <QTimer>
#include <QScrollBar>
#include <QInputMethodEvent>
#include <QWheelEvent>
#include <QWidget>

#include "pane_test_util.h"
#include "platform/qkeycodes.h"
#include "platform/qt/zcaret.h"
#include "platform/qui.h"
#include "tests/common/heldclock.h"

namespace {

void wheel(zPane& pane, int dy, int dx = 0) {
    QWidget* s = pane.widget();
    const QPointF pos(10, 10);
    QWheelEvent e(pos, s->mapToGlobal(pos), QPoint(), QPoint(dx, dy), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(static_cast<QAbstractScrollArea*>(s)->viewport(), &e);
}

class WheelTest : public AppFirst, public ::testing::Test {
protected:
    void SetUp() override {
        zApp::instance().setWheelScrollLines(3);
        pane.show();
        pane.setClientSize(200, 168);
        pane.scroller().setLineCount(100);
        pane.scroller().scrollToLine(50);
        tavSettle();
        pane.codes.clear();
    }
    void TearDown() override { zApp::instance().setWheelScrollLines(3); }
    TestPane pane;
};

TEST_F(WheelTest, ANotchIsThreeLineMessages) {
    wheel(pane, 120);  // away from the user
    EXPECT_EQ(pane.codes, (std::vector<int>{qSB_LINEUP, qSB_LINEUP, qSB_LINEUP}));
    EXPECT_EQ(pane.scroller().firstLine, 47);
    pane.codes.clear();
    wheel(pane, -120);
    EXPECT_EQ(pane.codes, (std::vector<int>{qSB_LINEDOWN, qSB_LINEDOWN, qSB_LINEDOWN}));
    EXPECT_EQ(pane.scroller().firstLine, 50);
    pane.codes.clear();
    wheel(pane, 240);  // a fast wheel: still one step
    EXPECT_EQ(pane.codes.size(), 3u);
}

TEST_F(WheelTest, SmallDeltasAddUpHorizontalIsIgnored) {
    for (int i = 0; i < 3; ++i) wheel(pane, 30);
    EXPECT_TRUE(pane.codes.empty());
    wheel(pane, 30);
    EXPECT_EQ(pane.codes, (std::vector<int>{qSB_LINEUP, qSB_LINEUP, qSB_LINEUP}));
    pane.codes.clear();
    wheel(pane, 0, 120);
    EXPECT_TRUE(pane.codes.empty());
}

TEST_F(WheelTest, PageSettingAndZero) {
    zApp::instance().setWheelScrollLines(qWHEEL_PAGESCROLL);
    wheel(pane, -120);
    EXPECT_EQ(pane.codes, (std::vector<int>{qSB_PAGEDOWN}));
    EXPECT_EQ(pane.scroller().firstLine, 60);
    pane.codes.clear();
    zApp::instance().setWheelScrollLines(0);
    wheel(pane, -120);
    EXPECT_TRUE(pane.codes.empty());
}

// Two panes side by side in one window.
class FocusTest : public AppFirst, public ::testing::Test {
protected:
    void SetUp() override {
        top.resize(420, 200);
        a = std::make_unique<TestPane>(&top);
        b = std::make_unique<TestPane>(&top);
        a->moveResize(0, 0, 200, 200);
        b->moveResize(210, 0, 200, 200);
        a->show();
        b->show();
        top.show();
        top.widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(top.widget()));
        a->setFocus();
        ASSERT_TRUE(tavWaitOutFirstClickGuard(*a));  // the focus came by activation
        tavSettle();
    }
    void TearDown() override { zApp::instance().setClock(nullptr); }
    QWidget* viewportOf(TestPane& p) { return static_cast<QAbstractScrollArea*>(p.widget())->viewport(); }
    // A click as the window system delivers it (through the window, so
    // that the focus moves first).
    void click(TestPane& p, QPoint at) {
        QWidget* v = viewportOf(p);
        QTest::mouseClick(v->window()->windowHandle(), Qt::LeftButton, {}, v->mapTo(v->window(), at));
    }
    zPane top{nullptr};  // the window the two panes live in
    std::unique_ptr<TestPane> a, b;
};

TEST_F(FocusTest, TheFocusingClickIsSwallowedTheNextActs) {
    ASSERT_TRUE(a->paneHasFocus());
    EXPECT_FALSE(a->firstClickGuard());  // settled: the idle task ran
    EXPECT_FALSE(zApp::instance().idleTimerActive());
    click(*b, QPoint(20, 30));
    EXPECT_TRUE(b->paneHasFocus());
    EXPECT_FALSE(a->paneHasFocus());
    EXPECT_TRUE(b->clicks.empty());  // only activated the pane
    tavSettle();
    EXPECT_FALSE(b->firstClickGuard());
    EXPECT_FALSE(b->idleTaskActive());
    EXPECT_EQ(zApp::instance().idleTaskCount(), 0u);
    EXPECT_FALSE(zApp::instance().idleTimerActive());  // no task: no timer
    click(*b, QPoint(25, 35));
    ASSERT_EQ(b->clicks.size(), 1u);
    EXPECT_EQ(b->clicks[0], (zPoint{25, 35}));
}

TEST_F(FocusTest, ActivationKeepsTheGuardForTheLateClick) {
    zApp::instance().setClock([] { return int64_t{5000}; });  // time stands still
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(a->paneHasFocus());
    // The window comes back by activation; the click that did it arrives
    // after the focus (as X11 may deliver it) and only activates.
    top.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top.widget()));
    EXPECT_TRUE(a->paneHasFocus());
    EXPECT_TRUE(a->focusByActivation());
    tavSettle();  // idle rounds run, the guard waits for its click
    EXPECT_TRUE(a->firstClickGuard());
    click(*a, QPoint(5, 5));
    EXPECT_TRUE(a->clicks.empty());
    EXPECT_FALSE(a->firstClickGuard());
    click(*a, QPoint(6, 6));
    EXPECT_EQ(a->clicks.size(), 1u);
}

TEST_F(FocusTest, ActivationGuardEndsAfterItsTime) {
    int64_t now = 1000000;
    zApp::instance().setClock([&] { return now; });
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    top.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top.widget()));
    tavSettle();
    EXPECT_TRUE(a->firstClickGuard());
    now += qPane::kActivationGuardMs;
    tavSettle();
    EXPECT_FALSE(a->firstClickGuard());
    EXPECT_FALSE(zApp::instance().idleTimerActive());
    zApp::instance().setClock(nullptr);
    click(*a, QPoint(6, 6));
    EXPECT_EQ(a->clicks.size(), 1u);
}

class KeyPane : public TestPane {
public:
    int onKeyDown(int key, uint32_t mods) override {
        keys.push_back({key, static_cast<int>(mods)});
        return 1;
    }
    int onChar(uint8_t c) override {
        chars += static_cast<char>(c);
        return 1;
    }
    std::vector<std::pair<int, int>> keys;
    std::string chars;
};

// Counts the paint events a widget gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A pane that sets its bars again with what they already hold (as an
// editor does after every keystroke) repaints neither its bars nor the
// window under them.
TEST_F(WheelTest, UnchangedBarsRepaintNothingAroundThePane) {
    auto* area = static_cast<QAbstractScrollArea*>(pane.widget());
    const QList<QWidget*> around = {area, area->verticalScrollBar(), area->horizontalScrollBar()};
    std::vector<std::unique_ptr<PaintCounter>> counters;
    for (QWidget* w : around) {
        counters.push_back(std::make_unique<PaintCounter>());
        w->installEventFilter(counters.back().get());
    }
    tavSettle();
    for (int i = 0; i < 5; ++i) {
        pane.scroller().setLineCount(100);
        tavSettle();
    }
    for (std::size_t i = 0; i < counters.size(); ++i) EXPECT_EQ(counters[i]->paints, 0) << around[int(i)]->metaObject()->className();
}

TEST(PaneKeys, WindowsKeyNumbersAndCharactersAs1252) {
    KeyPane p;
    p.show();
    p.setFocus();
    QWidget* s = p.widget();  // the focus widget: keys arrive there
    struct Case { Qt::Key key; Qt::KeyboardModifiers mods; int vk, qmods; };
    const Case cases[] = {
        {Qt::Key_PageUp, {}, 33, 0},          {Qt::Key_PageDown, Qt::ShiftModifier, 34, qMOD_SHIFT},
        {Qt::Key_End, {}, 35, 0},             {Qt::Key_Home, Qt::ControlModifier, 36, qMOD_CONTROL},
        {Qt::Key_Left, {}, 37, 0},            {Qt::Key_Down, {}, 40, 0},
        {Qt::Key_Insert, {}, 45, 0},          {Qt::Key_Delete, Qt::AltModifier, 46, qMOD_ALT},
        {Qt::Key_F1, {}, 112, 0},             {Qt::Key_F12, {}, 123, 0},
        {Qt::Key_Equal, Qt::ControlModifier, 187, qMOD_CONTROL}, {Qt::Key_Minus, {}, 189, 0},
        {Qt::Key_Tab, {}, 9, 0},              {Qt::Key_Shift, {}, 16, qMOD_SHIFT},
    };
    for (const Case& c : cases) {
        p.keys.clear();
        QTest::keyPress(s, c.key, c.mods);  // a modifier's own key-down comes first
        ASSERT_EQ(p.keys.size(), c.mods ? 2u : 1u) << c.vk;
        EXPECT_EQ(p.keys.back().first, c.vk);
        EXPECT_EQ(p.keys.back().second, c.qmods) << c.vk;
        QTest::keyRelease(s, c.key, c.mods);
    }
    // Characters: 1252 bytes; a character without one beeps.
    p.chars.clear();
    const int beeps = zApp::instance().beepCount();
    QTest::sendKeyEvent(QTest::KeyAction::Press, s, Qt::Key_unknown, QString::fromUtf8("a\xC3\xA9\xE2\x82\xAC"), {});
    EXPECT_EQ(p.chars, "a\xE9\x80");
    QTest::sendKeyEvent(QTest::KeyAction::Press, s, Qt::Key_unknown, QString::fromUtf8("\xCE\xB1"), {});
    EXPECT_EQ(p.chars, "a\xE9\x80");
    EXPECT_EQ(zApp::instance().beepCount(), beeps + 1);
    // An input method's commit arrives as characters too.
    QInputMethodEvent im;
    im.setCommitString(QString::fromUtf8("\xC3\xBC!"));
    QApplication::sendEvent(s, &im);
    EXPECT_EQ(p.chars, "a\xE9\x80\xFC!");
}

// The caret blinks on the timer service; with the clock held it stays in
// its first phase, shown, through every picture however long a loaded
// machine takes to get to them.
TEST(PaneCaret, InvertedWhileFocusedHiddenWithout) {
    zApp::instance();
    HeldClock held;
    TestPane p;
    zCaret caret(2, 16);
    p.setCaret(&caret);
    p.show();
    p.setClientSize(200, 168);
    p.scroller().setLineCount(100);
    caret.setPos(40, 16);
    caret.show();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    tavSettle();
    EXPECT_FALSE(caret.created());
    zBitmap off = p.grab();
    EXPECT_EQ(off.pixel(40, 20), lineColor(1));
    p.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.widget()));
    p.setFocus();
    tavSettle();
    ASSERT_TRUE(caret.created());
    ASSERT_TRUE(caret.visibleNow());
    zBitmap on = p.grab();
    on.save(std::string(TAV_TEST_TMP) + "/caret.png");
    const zColor c = lineColor(1);
    const zColor inverted = zRGB(255 - zRed(c), 255 - zGreen(c), 255 - zBlue(c));
    EXPECT_EQ(on.pixel(40, 20), inverted);
    EXPECT_EQ(on.pixel(41, 31), inverted);
    EXPECT_EQ(on.pixel(42, 20), c);
    EXPECT_EQ(caret.blinkTime(), zApp::instance().caretBlinkTime());
    caret.hide();
    tavSettle();
    EXPECT_EQ(p.grab().pixel(40, 20), c);
    p.setCaret(nullptr);
}

TEST(PaneCaret, APictureCaretInvertsOnlyItsWhitePixels) {
    zApp::instance();
    HeldClock held;
    TestPane p;
    // A 4 x 6 picture: a diagonal of white pixels on black.
    zBitmap shape(4, 6, zRGB(0, 0, 0));
    for (int y = 0; y < 6; ++y) shape.setPixel(3 - y / 2, y, zRGB(255, 255, 255));
    zCaret caret(shape);
    EXPECT_EQ(caret.width(), 4);
    EXPECT_EQ(caret.height(), 6);
    p.setCaret(&caret);
    p.show();
    p.setClientSize(200, 168);
    p.scroller().setLineCount(100);
    caret.setPos(40, 16);
    caret.show();
    p.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.widget()));
    p.setFocus();
    tavSettle();
    ASSERT_TRUE(caret.visibleNow());
    zBitmap on = p.grab();
    const zColor c = lineColor(1);
    const zColor inverted = zRGB(255 - zRed(c), 255 - zGreen(c), 255 - zBlue(c));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(on.pixel(40 + x, 16 + y), x == 3 - y / 2 ? inverted : c) << x << "," << y;
    // Without a picture it is a solid rectangle again.
    caret.setShape(nullptr);
    caret.setSize(2, 6);
    tavSettle();
    EXPECT_EQ(p.grab().pixel(40, 16), inverted);
    p.setCaret(nullptr);
}

// The idle list's own pace is what this test checks, so its waits are
// fixed times.
TEST(IdleList, ARoundCallsEachOnceAndWaitsWhenNoneWorked) {
    zApp& app = zApp::instance();
    int a = 0, b = 0;
    int owners[2];
    app.addIdleTask(&owners[0], [&] { ++a; return 1; });
    app.addIdleTask(&owners[1], [&] {
        ++b;
        return 0;
    });
    EXPECT_TRUE(app.idleTimerActive());
    EXPECT_EQ(app.runIdleRound(), 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    app.removeIdleTask(&owners[0]);
    QTest::qWait(50);
    // Only the task that does no work is left: rounds come 10 ms apart.
    EXPECT_EQ(app.idleDelay(), 10);
    EXPECT_LT(b, 12);
    EXPECT_GT(b, 1);
    // A task that knows its next work is due later rests longer, up to a
    // quarter second; another task's default 10 ms still holds; a wake
    // brings the next round at once.
    int d = 0;
    app.addIdleTask(&d, [&] {
        ++d;
        app.restIdle(5000);
        return 0;
    });
    QTest::qWait(30);
    EXPECT_EQ(app.idleDelay(), 10);
    app.removeIdleTask(&owners[1]);
    QTest::qWait(30);
    EXPECT_EQ(app.idleDelay(), 250);
    const int before = d;
    app.wakeIdle();
    EXPECT_EQ(app.idleDelay(), 0);
    QTest::qWait(20);
    EXPECT_EQ(d, before + 1);
    app.removeIdleTask(&d);
    EXPECT_FALSE(app.idleTimerActive());
    // A task that removes itself in its round.
    int c = 0;
    app.addIdleTask(&c, [&] {
        ++c;
        app.removeIdleTask(&c);
        return 0;
    });
    QTest::qWait(20);
    EXPECT_EQ(c, 1);
    EXPECT_FALSE(app.idleTimerActive());
}

// A task held under a modal box is not polled while the box waits for its
// answer (a run's slices wait for the box: nothing of the program runs
// under it): the round that finds nothing else to call stops the idle
// timer, no later event starts it again while the box is up, and the box's
// end brings the task's next round.
TEST(IdleList, NoTimerRunsWhileAModalBoxHoldsTheOnlyTask) {
    zApp& app = zApp::instance();
    int calls = 0;
    int owner = 0;
    app.addIdleTask(&owner, [&] {
        ++calls;
        return 0;
    }, true);
    ASSERT_TRUE(tavWaitFor([&] { return calls > 0; }));
    QDialog box;
    bool parked = false;
    int callsUnder = -1;
    QTimer::singleShot(0, &box, [&] {
        ASSERT_TRUE(app.modalBoxUp());
        parked = tavWaitFor([&] { return !app.idleTimerActive(); });
        callsUnder = calls;
        // Events that come while the box waits (a repaint, a key) leave
        // the list at rest.
        QWidget other;
        other.show();
        other.update();
        QCoreApplication::processEvents();
        EXPECT_FALSE(app.idleTimerActive());
        EXPECT_EQ(calls, callsUnder);
        box.accept();
    });
    box.exec();
    EXPECT_TRUE(parked);
    EXPECT_TRUE(tavWaitFor([&] { return calls > callsUnder; }));
    app.removeIdleTask(&owner);
    EXPECT_FALSE(app.idleTimerActive());
}

// Memory the window's own work cannot have ends that piece of work, never
// the process: an idle task, a timer and an event handler that meet it are
// each stopped, the idle list and the timers go on, and the user is told
// "Insufficient memory" once for the burst, after the events.
TEST(OutOfMemory, WindowWorkThatRunsOutEndsAloneWithOneBox) {
    zApp& app = zApp::instance();
    qHeadlessUI ui(nullptr);
    qUIScope uiScope(ui);
    const int reportsBefore = zApp::noMemoryReports();
    int task = 0, other = 0;
    int owners[2];
    app.addIdleTask(&owners[0], [&]() -> int {
        if (++task == 1) throw std::bad_alloc();
        return 0;
    });
    app.addIdleTask(&owners[1], [&] {
        ++other;
        return 0;
    });
    EXPECT_EQ(app.runIdleRound(), 0);
    EXPECT_EQ(other, 1);  // the round went on past the task that failed
    EXPECT_EQ(app.runIdleRound(), 0);
    EXPECT_EQ(task, 2);  // and the task is called again
    app.removeIdleTask(&owners[0]);
    app.removeIdleTask(&owners[1]);

    int64_t now = 1000;
    app.setClock([&] { return now; });
    int fired = 0;
    const int id = app.addTimer(0, 100, [&] {
        if (++fired == 1) throw std::length_error("too long");
    });
    app.tickTimers();
    now += 100;
    app.tickTimers();
    EXPECT_EQ(fired, 2);
    app.removeTimer(id);
    app.setClock(nullptr);

    // An event handler, through the application's own dispatch.
    struct Greedy : QObject {
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) throw std::bad_alloc();
            return QObject::event(e);
        }
    } greedy;
    QEvent user(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&greedy, &user));

    EXPECT_EQ(zApp::noMemoryReports(), reportsBefore + 3);
    auto boxes = [&] {
        int n = 0;
        for (const qUIRequest& r : ui.requests())
            if (r.kind == qUIRequestKind::Message && r.text == "Insufficient memory" && r.caption == "Tavoret" &&
                (r.style & qMB_ICONMASK) == qMB_ICONEXCLAMATION)
                ++n;
        return n;
    };
    QTRY_COMPARE_WITH_TIMEOUT(boxes(), 1, 10000);
    // A later failure is told again.
    QCoreApplication::sendEvent(&greedy, &user);
    QTRY_COMPARE_WITH_TIMEOUT(boxes(), 2, 10000);
}

TEST(Timers, OneTickAnInjectableClock) {
    zApp& app = zApp::instance();
    int64_t now = 5000;
    app.setClock([&] { return now; });
    int fired = 0;
    const int id = app.addTimer(300, 100, [&] { ++fired; });
    EXPECT_TRUE(app.timerTickActive());
    now = 5299;
    app.tickTimers();
    EXPECT_EQ(fired, 0);
    now = 5300;
    app.tickTimers();
    EXPECT_EQ(fired, 1);
    now = 5350;
    app.tickTimers();
    EXPECT_EQ(fired, 1);
    now = 5400;
    app.tickTimers();
    EXPECT_EQ(fired, 2);
    app.removeTimer(id);
    EXPECT_FALSE(app.timerTickActive());
    int once = 0;
    app.addTimer(0, 0, [&] { ++once; });
    app.tickTimers();
    app.tickTimers();
    EXPECT_EQ(once, 1);
    EXPECT_EQ(app.timerCount(), 0u);
    app.setClock(nullptr);
}

}  // namespace

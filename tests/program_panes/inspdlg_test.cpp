// The variable inspector on real widgets offscreen: the value texts, the
// scroller's compression of long dimensions, the index rules and buttons,
// and a real program - compiled, linked and run in slices from the idle
// list - watched while it grows a variable, paused inside functions, and
// run past the return of a recursive call it was bound to.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLabel>

#include "compiler/qcharsource.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "output/qplaindraft.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qlinker.h"
#include "interp/qvar.h"
#include "progfixture.h"
#include "program/panes/qdatapane.h"
#include "program/panes/qinspdlg.h"
#include "values/qtypes.h"

namespace {

struct NumberCase {
    int type;
    double re, im;
    const char* text;
};

TEST(InspectorData, NumberTexts) {
    const NumberCase cases[] = {
        {VT_REAL, 0.1, 0, "0.1"},        {VT_REAL, 1e20, 0, "1E+20"},    {VT_COMPLEX, 3, 0, "3"},
        {VT_COMPLEX, 0, 2, "2i"},        {VT_COMPLEX, 1.5, -2.25, "1.5 -2.25i"}, {VT_COMPLEX, 0, 0, "0"},
        {VT_REAL, 1.0 / 3, 0, "0.3333333333333333"}, {VT_REAL, 1e-5, 0, "1E-05"}, {VT_INTEGER, -42, 0, "-42"},
        {VT_COMPLEX, 1, 2, "1 +2i"},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(qDataPane::numberText(c.type, c.re, c.im), c.text);
}

TEST(InspectorData, IndexTexts) {
    struct Case { const char* text; bool ok; long value; };
    const Case cases[] = {{"007", true, 7}, {"  12", true, 12}, {"+3", true, 3}, {"-2", true, -2},
                          {"1a", false, 0}, {"-", false, 0},   {"   ", false, 0}, {"", false, 0},
                          {"4 ", false, 0}};
    for (const Case& c : cases) {
        long v = 0;
        EXPECT_EQ(qParseIndexText(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// An inspector without a program: the pane, scrollers and buttons.
struct LoneInspector {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    qInspDlg dlg{nullptr, nullptr, nullptr, nullptr, "demo.tav", [] { return 0; }};
};

TEST(InspectorData, LongDimensionsAreCompressed) {
    LoneInspector t;
    ASSERT_EQ(t.dlg.constructed, 1);
    qDataVertScroller& s = *t.dlg.vertScroller;
    const int page = s.setRange(1, 100000, 10);
    EXPECT_EQ(s.factor, 2);
    EXPECT_EQ(t.dlg.verticalBar->maximum(), 99999 / 2);
    EXPECT_EQ(page, 5);
    s.setRange(1, 65536, 10);  // 65535 steps fit the bar
    EXPECT_EQ(s.factor, 1);
    s.setRange(1, 65537, 10);
    EXPECT_EQ(s.factor, 2);
    // A move of the bar selects index 1 + 2 x position.
    s.setRange(1, 100000, 10);
    t.dlg.verticalBar->scroll(qSB_THUMBPOSITION, 100);
    EXPECT_EQ(t.dlg.indexEdits[0]->getText(), "201");
}

TEST(InspectorData, UpButtonBeepsAtItsLimit) {
    LoneInspector t;
    qIndexUpButton& up = *t.dlg.upButtons[0];
    qIndexDownButton& down = *t.dlg.downButtons[0];
    zEditField edit(&t.dlg, 999);
    up.setLimit(&edit, 5, 1);
    down.setLimit(&edit, 1, 1);
    edit.setText("4");
    up.fire();
    EXPECT_EQ(edit.getText(), "5");
    t.ui.clearRequests();
    up.fire();
    EXPECT_EQ(edit.getText(), "5");
    ASSERT_EQ(t.ui.requests().size(), 1u);
    EXPECT_EQ(t.ui.requests()[0].kind, qUIRequestKind::Beep);
    edit.setText("x9");
    t.ui.clearRequests();
    up.fire();  // not an index text: a beep, counted as 0, stepped to 1
    EXPECT_EQ(edit.getText(), "1");
    EXPECT_EQ(t.ui.requests().size(), 1u);
    down.fire();
    EXPECT_EQ(edit.getText(), "1");
    EXPECT_EQ(t.ui.requests().size(), 2u);
}

// The index buttons show their arrows, centred: black exactly where the
// up picture (rows of 2, 4 and 6 pixels below a blank row) or the down
// picture (6, 4 and 2 above a blank row) lies.
TEST(InspectorData, IndexButtonsShowTheirArrows) {
    LoneInspector t;
    ASSERT_EQ(t.dlg.constructed, 1);
    for (int down = 0; down < 2; ++down) {
        zWindow* button = down ? static_cast<zWindow*>(t.dlg.downButtons[3]) : t.dlg.upButtons[3];
        button->show();
        const QImage img = button->widget()->grab().toImage();
        const int width = img.width(), height = img.height();
        ASSERT_GE(width, 8);
        ASSERT_GE(height, 6);
        const int x0 = (width - 6) / 2, y0 = (height - 4) / 2;
        auto inArrow = [&](int x, int y) {
            const int row = y - y0, col = x - x0;
            if (row < 0 || row > 3 || col < 0 || col > 5) return false;
            const int half = down ? (row == 3 ? -1 : 2 - row) : (row == 0 ? -1 : row - 1);  // 0, 1, 2: 2, 4, 6 wide
            return half >= 0 && col >= 2 - half && col <= 3 + half;
        };
        int black = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QColor c = img.pixelColor(x, y);
                const bool isBlack = c.red() < 40 && c.green() < 40 && c.blue() < 40;
                black += isBlack;
                EXPECT_EQ(isBlack, inArrow(x, y)) << (down ? "down " : "up ") << x << "," << y;
            }
        EXPECT_EQ(black, 12);
    }
}

TEST(InspectorData, NothingBoundShowsQuestionMarks) {
    LoneInspector t;
    EXPECT_EQ(t.dlg.kindLabel->label(), "?");
    EXPECT_EQ(t.dlg.typeLabel->label(), "?");
    EXPECT_EQ(t.dlg.lengthLabel->label(), "?");
    EXPECT_EQ(t.dlg.text(), "Inspector: demo.tav");
    EXPECT_EQ(t.dlg.watchLabel->label(), "Main.Main");
    EXPECT_FALSE(t.dlg.indexEdits[0]->isVisible());
}

// ---------------------------------------------------------------- a real run

// A program compiled and linked here, run in slices by an idle task.
struct RealRun {
    qProc proc{nullptr};
    qMessageLog log;
    qPlainDraft draft;
    qExecutor ex{&draft, nullptr, nullptr};
    int state = 0;
    int result = 0;
    bool ended = false;
    bool paused = false;

    explicit RealRun(const std::string& text) {
        qStringCharSource source(text);
        EXPECT_GE(proc.compile(&source, &log, nullptr, nullptr), 0);
        EXPECT_NE(proc.exModule, nullptr);
        if (!proc.exModule) return;
        EXPECT_TRUE(qLinker::linkModule(*proc.exModule, nullptr, true));
        qLinker::resetRunState(*proc.exModule, true);
        ex.startRun(proc.exModule, ".");
    }
    // One slice of one line.
    int slice() {
        if (ended || paused) return 0;
        ex.yieldRequest = 1;
        result = ex.execute(0, &state);
        ex.inspectedInstance = ex.currentInstance;
        if (result < 0 || (result == 0 && state == 3)) ended = true;
        if (result == 0 && state == 4) paused = true;
        return 1;
    }
};

// Runs idle rounds (the run's slice and the inspector's refresh) until the
// run pauses or ends; the check sees the inspector after every round. The
// toolkit's clock moves `msPerRound` a round: by default a frame of the
// Watch refresh's pace, so that the inspector refreshes every round.
template <class Check>
void runRounds(RealRun& run, Check check, qInspDlg* watcher = nullptr, int limit = 100000,
               int64_t msPerRound = qInspDlg::kWatchFrameMs) {
    zApp& app = zApp::instance();
    int64_t now = 1000;
    app.setClock([&now] { return now; });
    // The run's slice first, then the inspector's refresh, each round.
    if (watcher) watcher->setRunning(false);
    app.addIdleTask(&run, [&run] { return run.slice(); });
    if (watcher) watcher->setRunning(true);
    for (int i = 0; i < limit && !run.ended && !run.paused; ++i) {
        app.runIdleRound();
        check();
        now += msPerRound;
    }
    app.removeIdleTask(&run);
    app.setClock(nullptr);
}

const char* kProgram =
    "function r(k)\n"
    "\x14if k >= 3 then PAUSE\n"
    "if k < 3 then z = r(k + 1)\n"
    "return k\x15\n"
    "function f(a)\n"
    "\x14" "b = a + %v[2]\n"
    "PAUSE\n"
    "return b\x15\n"
    "ARRAY v = 1..2 BY 1\n"
    "FOR n = 3 TO 30 DO v = 1..n BY 1\n"
    "ARRAY v = 1..2 BY 1\n"
    "x = f(5 + 1)\n"
    "PAUSE\n"
    "w = r(1)\n"
    "PRINT w\n";

TEST(InspectorRun, FollowsARealRun) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, false);
    RealRun run(kProgram);
    ASSERT_NE(run.proc.exModule, nullptr);
    p.currentExecutor = p.mainExecutor = &run.ex;
    p.openInspector(run.proc.exModule->main(), "v");
    ASSERT_NE(p.inspector, nullptr);
    qInspDlg& insp = *p.inspector;
    p.running = 1;
    insp.setRunning(true);
    EXPECT_EQ(insp.refreshTaskActive, 1);
    EXPECT_EQ(insp.updateButton->isEnabled(), false);

    // The grid follows v as it grows; an index that still fits stays.
    bool setIndex = false, sawReset = false;
    uint32_t lastLength = 0;
    runRounds(run, [&] {
        if (!insp.variable || !insp.variable->data) return;
        const uint32_t n = insp.variable->extent(0);
        if (n >= 10 && !setIndex) {
            insp.indexEdits[0]->setText("7");
            EXPECT_EQ(insp.indexes[0], 7);
            setIndex = true;
        }
        if (setIndex && n > lastLength && lastLength >= 10) {
            EXPECT_EQ(insp.indexes[0], 7) << n;
        }
        if (setIndex && n == 2 && lastLength > 2) {
            EXPECT_EQ(insp.indexes[0], 1);  // 7 no longer fits: every index back to the first
            sawReset = true;
        }
        if (n != lastLength) {
            EXPECT_EQ(insp.lengthLabel->label(), std::to_string(n));
        }
        lastLength = n;
    }, &insp);
    EXPECT_TRUE(setIndex);
    EXPECT_TRUE(sawReset);
    ASSERT_TRUE(run.paused);  // inside f(5 + 1)
    EXPECT_EQ(insp.kindLabel->label(), "Array");
    EXPECT_EQ(insp.typeLabel->label(), "Real");

    // At the pause inside f: "%v" shows the main variable.
    p.running = 0;
    insp.setRunning(false);
    insp.setVariable(run.ex.currentInstance, "%v");
    EXPECT_EQ(insp.watchLabel->label(), "Main.f");
    ASSERT_NE(insp.variable, nullptr);
    EXPECT_EQ(insp.variable->extent(0), 2u);
    EXPECT_EQ(insp.lengthLabel->label(), "2");
    EXPECT_EQ(insp.executionLabel->label(), "Main.f");
    {
        // The pane: the separator, then two rows of numbers and values,
        // nothing below them.
        insp.show();
        tavSettle();
        // Every fixed text fits the rectangle its dialog units give it.
        for (const QLabel* l : insp.widget()->findChildren<QLabel*>())
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
        zBitmap img = insp.dataPane->grab();
        if (std::getenv("TAV_SAVE_GRABS")) {
            insp.grab().save(std::string(TAV_TEST_TMP) + "/inspector.png");
            p.grab().save(std::string(TAV_TEST_TMP) + "/program.png");
        }
        const int sep = img.width() - insp.dataPane->valueWidth;
        ASSERT_GT(sep, 0);
        EXPECT_EQ(img.pixel(sep, 5), zRGB(0, 0, 0));
        auto dark = [&](int x0, int x1, int row) {
            int n = 0;
            for (int y = row * insp.dataPane->rowHeight; y < (row + 1) * insp.dataPane->rowHeight; ++y)
                for (int x = x0; x < x1; ++x)
                    if (zRed(img.pixel(x, y)) < 100) ++n;
            return n;
        };
        EXPECT_GT(dark(sep + 2, img.width(), 0), 0);  // the value 1
        EXPECT_GT(dark(0, sep, 1), 0);                // the index number 2
        EXPECT_EQ(dark(sep + 2, img.width(), 2), 0);  // no third element
        EXPECT_EQ(dark(0, sep, 2), 0);
    }

    // The argument 5 + 1 was made for the call: shown while f runs...
    insp.setVariable(run.ex.currentInstance, "a");
    ASSERT_NE(insp.variable, nullptr);
    EXPECT_EQ(insp.callTemporary, 1);
    EXPECT_EQ(insp.kindLabel->label(), "Scalar");
    // ...and gone once its frame is left.
    run.paused = false;
    runRounds(run, [] {});
    ASSERT_TRUE(run.paused);  // in the main program
    insp.refresh();
    EXPECT_EQ(insp.kindLabel->label(), "?");

    // The recursion: bound at depth 3, then run past its return.
    run.paused = false;
    runRounds(run, [] {});
    ASSERT_TRUE(run.paused);
    qExFunction* depth3 = run.ex.currentInstance;
    ASSERT_NE(depth3, nullptr);
    insp.setVariable(depth3, "k");
    ASSERT_NE(insp.variable, nullptr);
    EXPECT_EQ(insp.typeLabel->label(), "Real");
    run.paused = false;
    runRounds(run, [] {});
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(depth3->isRecursionCopy());
    insp.refresh();
    insp.dataPane->invalidate();
    insp.dataPane->updateWindow();  // paints with nothing bound: no freed frame read
    EXPECT_EQ(insp.boundFunction, nullptr);
    EXPECT_EQ(insp.kindLabel->label(), "?");
    EXPECT_EQ(run.draft.text(), "1 ");
}

// With the clock moving 1 ms a round, a watched run of one statement a
// round is refreshed every 33rd round: the first round, then once a frame
// of the screen's pace, whatever the variable did between.
TEST(InspectorRun, WatchRefreshesOnceAFrame) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, false);
    RealRun run("s = 0\nFOR k = 1 TO 400 DO s = s + k\nPAUSE\n");
    ASSERT_NE(run.proc.exModule, nullptr);
    p.currentExecutor = p.mainExecutor = &run.ex;
    p.openInspector(run.proc.exModule->main(), "s");
    ASSERT_NE(p.inspector, nullptr);
    qInspDlg& insp = *p.inspector;
    ASSERT_TRUE(insp.watchBox->isChecked());
    p.running = 1;
    insp.setRunning(true);
    std::vector<int> refreshedAt;
    int round = 0;
    int64_t last = -2;
    runRounds(run, [&] {
        if (insp.lastWatchRefresh != last) refreshedAt.push_back(round);
        last = insp.lastWatchRefresh;
        ++round;
    }, &insp, 100000, 1);
    ASSERT_TRUE(run.paused);
    // One statement a round: s = 0, the loop's 400 and the PAUSE.
    ASSERT_GE(round, 400);
    ASSERT_FALSE(refreshedAt.empty());
    EXPECT_EQ(refreshedAt.front(), 0);
    for (std::size_t i = 1; i < refreshedAt.size(); ++i) EXPECT_EQ(refreshedAt[i] - refreshedAt[i - 1], 33) << i;
    EXPECT_EQ(int(refreshedAt.size()), (round - 1) / 33 + 1);
    p.running = 0;
    insp.setRunning(false);
}

}  // namespace

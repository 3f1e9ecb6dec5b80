// The ruler on a real editor pane, offscreen at 96 dpi: its band grabbed and
// checked at computed pixels (scale, labels, markers, stops, the sunken
// band), mouse drags of every marker through the real event loop with the
// result in the document and one Undo back to the same file bytes, stops
// set, moved, clamped and dragged off, margins kept apart, the grey mixed
// marker, snapping in both units, a drag whose moves paint nothing but
// the inverted ghost, and a drag whose result survives a paint (the caret's
// blink) before the idle step applies it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/docbody.h"
#include "tests/common/settle.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocruler.h"
#include "foundation/qstream.h"
#include "pane_fixture.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zcaret.h"
#include "platform/qt/zresource.h"
#include "qtevents.h"
#include "ui/qpanescroller.h"

namespace {

using Bytes = std::vector<uint8_t>;

class RulerTest : public PaneTest {
protected:
    void SetUp() override {
        open(0, 900, 600);
        ed->showRuler(1);
        ed->setInches(0);
        setSection(6, {"First paragraph of the ruler test", "Second one", "Third one"});
        focus();
        ASSERT_TRUE(ed->placeCaretAt(body(0), 3));
        runIdle();
        // The document starts as a loaded one does: with no steps to undo.
        ed->closeUndoStep();
        ed->ops->clear();
        ed->selUndo.reset();
        tavSettle();
    }
    qDocRuler& rl() { return *ed->ruler; }
    // Idle rounds until the pane's first-click guard (armed when the focus
    // came by activation) is over: the next press is the ruler's.
    void settleGuard() {
        ASSERT_TRUE(tavWaitOutFirstClickGuard(*ed));
    }
    int xOf(double mm) { return rl().xOf(mm); }
    double lm() { return rl().margins()[0]; }
    double rightEdge() { return ed->docInfo.pageWidth - rl().margins()[2]; }
    // A press, moves through the given points (each followed by the paint
    // it asks for) and the release at the last one.
    void drag(int x, int y, const std::vector<std::pair<int, int>>& to) {
        settleGuard();
        testPress(*ed, x, y);
        tavSettle();
        for (auto [tx, ty] : to) {
            testDrag(*ed, tx, ty);
            tavSettle();
        }
        testRelease(*ed, to.empty() ? x : to.back().first, to.empty() ? y : to.back().second);
        // The paint after the release queues the change (the idle steps
        // run it at once otherwise).
        ed->updateWindow();
        queuedAfterRelease = ed->opQueue.containsOp(DOP_RULER_FORMAT, 1) ? 1 : ed->opQueue.containsOp(DOP_RULER_FORMAT, 0) ? 0 : -1;
        tavSettle();
    }
    int queuedAfterRelease = -1;
    static std::string firstDifference(const Bytes& a, const Bytes& b) {
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
               std::to_string(i);
    }
    void finish() {
        runIdle();
        tavSettle();
    }
    Bytes record() {
        const std::string path = tavTmpPath("ruler.rec");
        {
            qFileStream s(path, 'w');
            EXPECT_EQ(ed->writeDocumentFile(s), 1);
        }
        Bytes b;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return b;
        for (int c; (c = std::fgetc(f)) != EOF;) b.push_back(uint8_t(c));
        std::fclose(f);
        return b;
    }
    const qParaAttrBase& para(int i) {
        static const qParaAttrBase none;
        const qParaSpec* ps = ed->paraSpec(body(i));
        EXPECT_NE(ps, nullptr) << i;
        return ps ? ps->para.base : none;
    }
    static float val(float f) { return f < -1e37f ? 0.f : f; }
    zColor sys(int index) { return zApp::instance().sysColor(index); }
};

// The grab at 96 pixels per inch: the band, the scale's ticks and digits,
// the indent markers and the default tab marks where the formula puts them.
TEST_F(RulerTest, TheBandIsDrawnAtComputedPixels) {
    ASSERT_TRUE(rl().shown());
    ASSERT_FALSE(rl().digits.isNull());
    const zBitmap g = grab("ruler_band.png");
    const qDocInfo& info = ed->docInfo;
    ASSERT_NEAR(info.xScale, 96 / 25.4, 1e-9);
    EXPECT_EQ(rl().bandTop, 6);
    EXPECT_EQ(rl().bandBottom, 15);
    EXPECT_EQ(rl().leftMarginX, xOf(lm()));
    const zColor black = zRGB(0, 0, 0);
    // The sunken band between the margins: shadow on row 6, highlight on
    // row 15; the black line under the ruler.
    for (int x = rl().leftMarginX + 10; x < rl().rightMarginX - 10; x += 37) {
        EXPECT_EQ(g.pixel(x, 6), sys(zCOLOR_BTNSHADOW)) << x;
        EXPECT_EQ(g.pixel(x, 22), black) << x;
    }
    EXPECT_EQ(g.pixel(rl().leftMarginX + 40, 15), sys(zCOLOR_BTNHIGHLIGHT));
    // Centimetre ticks: half centimetres on rows 9-12, quarters on 10-11.
    for (int cm = 1; cm < 15; ++cm) {
        const int half = xOf(cm * 10.0 - 5), q1 = xOf(cm * 10.0 - 7.5), q3 = xOf(cm * 10.0 - 2.5);
        for (int row = 9; row <= 12; ++row) EXPECT_EQ(g.pixel(half, row), black) << cm << " " << row;
        EXPECT_NE(g.pixel(half, 8), black);
        EXPECT_NE(g.pixel(half, 13), black);
        for (int x : {q1, q3}) {
            EXPECT_EQ(g.pixel(x, 10), black) << cm;
            EXPECT_EQ(g.pixel(x, 11), black) << cm;
            EXPECT_NE(g.pixel(x, 9), black) << cm;
        }
        // The label: glyph pixels of the digits bitmap, from row 8.
        const int x = xOf(cm * 10.0);
        auto glyphAt = [&](int left, int digit) {
            for (int r = 0; r < 6; ++r)
                for (int c = 0; c < 5; ++c) {
                    const bool ink = rl().digits.pixel(5 * digit + c, r) == black;
                    EXPECT_EQ(g.pixel(left + c, 8 + r) == black, ink) << cm << " digit " << digit << " " << c << "," << r;
                }
        };
        if (cm < 10) {
            glyphAt(x - 2, cm);
        } else {
            const int tens = cm / 10, ones = cm % 10;
            glyphAt(ones == 1 ? x - 4 : x - 5, tens);
            glyphAt(tens == 1 ? x : x + 1, ones);
        }
    }
    // The three indent markers at the paragraph's indents (all 0 here): the
    // anchor stroke in black.
    const qParaAttrBase& b = rl().paraAttr().base;
    const int xFirst = xOf(lm() + b.leftIndent + b.firstIndent), xRight = xOf(rightEdge() - b.rightIndent);
    for (int row = 2; row <= 6; ++row) EXPECT_EQ(g.pixel(xFirst, row), black) << row;
    for (int row = 15; row <= 19; ++row) EXPECT_EQ(g.pixel(xRight, row), black) << row;
    // A default tab mark: a small T on rows 16-18.
    ASSERT_GT(info.tabInterval, 0);
    const int xTab = xOf(lm() + info.tabInterval * std::ceil(1.0 / info.tabInterval));
    EXPECT_EQ(g.pixel(xTab - 1, 16), black);
    EXPECT_EQ(g.pixel(xTab + 1, 16), black);
    EXPECT_EQ(g.pixel(xTab, 17), black);
    EXPECT_EQ(g.pixel(xTab, 18), black);
    EXPECT_NE(g.pixel(xTab, 19), black);
}

// Each indent marker dragged with the mouse: the paragraph holds the new
// values once the queued operation ran, and one Undo gives the same file.
TEST_F(RulerTest, IndentDragsReachTheParagraphAndUndoToTheSameBytes) {
    enum Kind { First, LeftBox, LeftPointer, Right };
    struct Case {
        const char* what;
        Kind kind;
        int y;        // where the marker is pressed
        double byMm;  // how far it is dragged
    };
    const Case cases[] = {
        {"first line", First, 4, 15},
        {"left box keeps the first line", LeftBox, 17, 20},
        {"left pointer moves both", LeftPointer, 11, 20},
        {"right", Right, 17, -30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ed->placeCaretAt(body(0), 3));
        finish();
        const Bytes before = record();
        const double from = c.kind == Right ? rightEdge() : lm();
        const int x0 = xOf(from), x1 = xOf(from + c.byMm);
        const double P = rl().snapToGrid(x1);
        drag(x0, c.y, {{x1 - 6, c.y}, {x1, c.y}});
        EXPECT_FALSE(rl().dragging());
        // The paint after the release queued the change once.
        EXPECT_EQ(queuedAfterRelease, 1);
        finish();
        EXPECT_FALSE(ed->opQueue.contains(DOP_RULER_FORMAT));
        // All indents were 0: where each ends.
        const double first = c.kind == First ? P - lm() : c.kind == LeftBox ? lm() - P : 0;
        const double left = c.kind == LeftBox || c.kind == LeftPointer ? P - lm() : 0;
        const double right = c.kind == Right ? ed->docInfo.pageWidth - P - rl().margins()[2] : 0;
        EXPECT_NEAR(val(para(0).firstIndent), first, 1e-4);
        EXPECT_NEAR(val(para(0).leftIndent), left, 1e-4);
        EXPECT_NEAR(val(para(0).rightIndent), right, 1e-4);
        // The other paragraphs are untouched; the ruler shows the result.
        EXPECT_NEAR(val(para(1).leftIndent), 0, 1e-6);
        EXPECT_NEAR(rl().paraAttr().base.leftIndent, left, 1e-4);
        ASSERT_EQ(undo(), 1);
        const Bytes after = record();
        EXPECT_TRUE(after == before) << "one Undo restores the file: " << firstDifference(after, before);
    }
}

// Stops: a click below the scale sets one of the bar's kind; dragged beyond
// the right margin it ends there, left of the left margin at 0; dragged off
// the ruler it goes. A new stop dragged off changes nothing at all.
TEST_F(RulerTest, StopsAreSetClampedAndDraggedOff) {
    const Bytes start = record();
    ed->docInfo.newTabKind = 2;
    const int y = 19;
    const double thirty = rl().snapToGrid(xOf(lm() + 30)) - lm();
    drag(xOf(lm() + 30), y, {});
    finish();
    const qTabArray& tabs = ed->paraSpec(body(0))->para.tabs;
    ASSERT_EQ(tabs.count, 1);
    EXPECT_NEAR(tabs.at(0).pos, thirty, 1e-4);
    EXPECT_EQ(tabs.at(0).kind, 2);
    // Beyond the right margin, then left of the left margin.
    drag(xOf(lm() + 30), y, {{xOf(lm() + 40), y}, {xOf(rightEdge() + 8), y}});
    finish();
    ASSERT_EQ(ed->paraSpec(body(0))->para.tabs.count, 1);
    EXPECT_NEAR(ed->paraSpec(body(0))->para.tabs.at(0).pos, rightEdge() - lm(), 0.01);
    const int at = rl().xOf(rightEdge());
    drag(at, y, {{at - 40, y}, {xOf(lm() - 8), y}});
    finish();
    EXPECT_NEAR(ed->paraSpec(body(0))->para.tabs.at(0).pos, 0, 1e-4);
    // Off the ruler: more than five pixels below the band.
    const int x0 = xOf(lm());
    drag(x0, y, {{x0 + 8, y}, {x0 + 8, rl().height() + 20}});
    finish();
    EXPECT_EQ(ed->paraSpec(body(0))->para.tabs.count, 0);
    // Four Undos back to the start: set, two moves, removal.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(undo(), 1);
    const Bytes back = record();
    EXPECT_TRUE(back == start) << firstDifference(back, start);
    // A new stop taken off again: nothing queued, nothing changed.
    const Bytes before = record();
    drag(xOf(lm() + 50), y, {{xOf(lm() + 55), y}, {xOf(lm() + 55), rl().height() + 30}});
    EXPECT_EQ(queuedAfterRelease, -1);
    finish();
    const Bytes unchanged = record();
    EXPECT_TRUE(unchanged == before) << firstDifference(unchanged, before);
    EXPECT_EQ(rl().paraAttr().tabs.count, 0);
}

// Page margins: dragged, applied with the margins record, clamped 10 mm
// from the other margin, undone to the same bytes.
TEST_F(RulerTest, MarginsAreDraggedAndKeptTenMillimetresApart) {
    const Bytes before = record();
    const double right = rightEdge();
    const double leftBefore = lm();
    // Pressed left of the first-line marker, which stands on the margin.
    const double P = rl().snapToGrid(xOf(leftBefore + 12));
    drag(xOf(leftBefore) - 5, 4, {{xOf(leftBefore + 5), 4}, {xOf(leftBefore + 12), 4}});
    EXPECT_EQ(queuedAfterRelease, 0);
    finish();
    EXPECT_NEAR(ed->docInfo.leftMargin, P, 1e-9);
    EXPECT_NEAR(ed->pageSetup.leftMargin, P, 1e-9);
    // Pushed past the right margin: it stops 10 mm before it.
    drag(xOf(lm()) - 5, 4, {{xOf(lm() + 20), 4}, {xOf(right + 15), 4}});
    finish();
    EXPECT_NEAR(ed->docInfo.leftMargin, right - 10, 1e-9);
    // The right margin cannot leave the page, nor come nearer than 10 mm
    // to the left one.
    drag(xOf(rightEdge()) + 3, 4, {{xOf(rightEdge() + 5), 4}, {xOf(ed->docInfo.pageWidth) + 30, 4}});
    finish();
    EXPECT_NEAR(ed->docInfo.rightMargin, 0, 1e-9);
    drag(xOf(rightEdge()) + 3, 4, {{xOf(rightEdge() - 3), 4}, {xOf(lm() - 5), 4}});
    finish();
    EXPECT_NEAR(ed->docInfo.pageWidth - ed->docInfo.rightMargin, lm() + 10, 1e-9);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(undo(), 1);
    const Bytes back = record();
    EXPECT_TRUE(back == before) << firstDifference(back, before);
    EXPECT_NEAR(rl().margins()[0], leftBefore, 1e-9);
}

// The release's paint queues the change; a paint before the idle step
// applies it (the caret's blink, or any other) must not put the text's
// record back into the ruler: the drag would be lost without a trace.
TEST_F(RulerTest, APaintBeforeTheQueuedChangeRunsKeepsTheDrag) {
    struct Case {
        const char* what;
        int y;              // the marker's row
        double fromMm;      // where the marker stands
        double toMm;        // where it is dragged
        int queued;         // the queued operation's argument
    };
    const double left = lm(), right = rightEdge();
    const Case cases[] = {
        {"first-line indent", 4, left, left + 25, 1},
        {"right indent", 17, right, right - 20, 1},
        {"right margin", 4, right, right - 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ed->placeCaretAt(body(0), 3));
        finish();
        const Bytes before = record();
        const int x0 = xOf(c.fromMm) + (c.queued == 0 ? 3 : 0), x1 = xOf(c.toMm);
        const double P = rl().snapToGrid(x1);
        settleGuard();
        testPress(*ed, x0, c.y);
        tavSettle();
        testDrag(*ed, x1 + 6, c.y);
        tavSettle();
        testDrag(*ed, x1, c.y);
        tavSettle();
        testRelease(*ed, x1, c.y);
        ed->updateWindow();
        ASSERT_TRUE(ed->opQueue.containsOp(DOP_RULER_FORMAT, c.queued));
        // The caret's blink repaints its rectangle before the idle step.
        ASSERT_NE(ed->caret(), nullptr);
        const zRect blink = ed->caret()->rect();
        ed->windowDisplay().invalidate(&blink);
        const int paints = ed->paints;
        ed->updateWindow();
        ASSERT_GT(ed->paints, paints);
        ASSERT_TRUE(ed->opQueue.containsOp(DOP_RULER_FORMAT, c.queued));
        finish();
        if (c.queued == 0) {
            EXPECT_NEAR(ed->docInfo.pageWidth - ed->docInfo.rightMargin, P, 1e-9);
        } else if (c.y == 4) {
            EXPECT_NEAR(para(0).firstIndent, P - lm(), 1e-4);
        } else {
            EXPECT_NEAR(para(0).rightIndent, ed->docInfo.pageWidth - P - rl().margins()[2], 1e-4);
        }
        EXPECT_EQ(undo(), 1);
        finish();
        const Bytes after = record();
        EXPECT_TRUE(after == before) << firstDifference(after, before);
    }
}

// A selection whose paragraphs differ in their left indent shows a grey
// left marker; dragging it gives all of them the same indent.
TEST_F(RulerTest, TheMixedMarkerIsGreyAndItsDragMakesTheParagraphsEqual) {
    ASSERT_TRUE(ed->placeCaretAt(body(1), 0));
    finish();
    const double seven = rl().snapToGrid(xOf(lm() + 7)) - lm();
    drag(xOf(lm()), 11, {{xOf(lm() + 4), 11}, {xOf(lm() + 7), 11}});
    finish();
    ASSERT_NEAR(para(1).leftIndent, seven, 1e-4);
    ASSERT_NEAR(val(para(0).leftIndent), 0, 1e-6);
    // Paragraphs 0 and 1 selected.
    ASSERT_TRUE(ed->placeCaretAt(body(0), 0));
    finish();
    testKey(*ed, TestKey::Down, TEST_SHIFT);
    testKey(*ed, TestKey::End, TEST_SHIFT);
    finish();
    ASSERT_FALSE(ed->selInfo.empty());
    EXPECT_TRUE(rl().mixedMask() & PAM_LEFT_INDENT);
    const zBitmap g = grab("ruler_mixed.png");
    const int x = xOf(lm() + rl().paraAttr().base.leftIndent);
    EXPECT_EQ(g.pixel(x, 12), sys(zCOLOR_BTNSHADOW));
    EXPECT_EQ(g.pixel(xOf(lm() + rl().paraAttr().base.leftIndent + rl().paraAttr().base.firstIndent), 4),
              zRGB(0, 0, 0));
    const double fifteen = rl().snapToGrid(xOf(lm() + 15)) - lm();
    drag(x, 11, {{xOf(lm() + 12), 11}, {xOf(lm() + 15), 11}});
    finish();
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(para(i).leftIndent, fifteen, 1e-4) << i;
    EXPECT_NEAR(val(para(2).leftIndent), 0, 1e-6);
    EXPECT_FALSE(rl().mixedMask() & PAM_LEFT_INDENT);
}

// A hidden ruler takes no press: the top rows belong to the text.
TEST_F(RulerTest, AHiddenRulerTakesNoPress) {
    ed->showRuler(0);
    tavSettle();
    ASSERT_FALSE(rl().shown());
    EXPECT_EQ(rl().buttonDown(xOf(lm()), 4, true), 0);
    settleGuard();
    testPress(*ed, xOf(lm() + 30), 0);
    testRelease(*ed, xOf(lm() + 30), 0);
    EXPECT_FALSE(rl().dragging());
    EXPECT_FALSE(ed->opQueue.contains(DOP_RULER_FORMAT));
    EXPECT_EQ(ed->paraSpec(body(0))->para.tabs.count, 0);
}

// Snapping: multiples of 1.27 mm from the page edge in inches, whole
// millimetres in centimetres; the nearest grid position to the pixel.
TEST_F(RulerTest, SnappingFollowsTheUnit) {
    for (int inches : {1, 0}) {
        ed->setInches(inches);
        const double step = inches ? 1.27 : 1.0;
        for (int x = xOf(0) + 1; x < xOf(ed->docInfo.pageWidth); x += 3) {
            const double p = rl().snapToGrid(x);
            const double k = p / step;
            EXPECT_NEAR(k, std::round(k), 1e-9) << x;
            const double exact = (x - ed->docInfo.deviceX) / ed->docInfo.xScale + ed->docInfo.xOrigin;
            EXPECT_LE(std::fabs(p - exact), step / 2 + 1e-9) << x;
        }
    }
}

// A view where a centimetre is narrower than 20 pixels labels every second
// one and marks the odd ones with a short tick; labels of 100 or more show
// their last two digits.
TEST_F(RulerTest, CompressedScaleAndLargeLabels) {
    qDocInfo& info = ed->docInfo;
    const zColor black = zRGB(0, 0, 0);
    auto glyphMatches = [&](const zBitmap& g, int left, int digit) {
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 5; ++c)
                if ((g.pixel(left + c, 8 + r) == black) != (rl().digits.pixel(5 * digit + c, r) == black)) return false;
        return true;
    };
    info.xScale = 1.5;  // 15 pixels a centimetre
    rl().invalidate();
    tavSettle();
    zBitmap g = testShownPixels(*ed);
    for (int cm = 2; cm <= 8; cm += 2) EXPECT_TRUE(glyphMatches(g, xOf(cm * 10.0) - 2, cm)) << cm;
    for (int cm = 1; cm <= 7; cm += 2) {
        const int x = xOf(cm * 10.0);
        EXPECT_FALSE(glyphMatches(g, x - 2, cm)) << cm;
        EXPECT_EQ(g.pixel(x, 10), black) << cm;
        EXPECT_EQ(g.pixel(x, 11), black) << cm;
        EXPECT_NE(g.pixel(x, 9), black) << cm;
        EXPECT_NE(g.pixel(x, 12), black) << cm;
    }
    // A long page seen from near 990 mm: 100 cm shows "00", 101 "01", 110
    // "10".
    info.xScale = 96 / 25.4;
    info.pageWidth = 1200;
    ed->updateHorizontalRange();
    ed->scroller().scrollToColumn(int(std::ceil(995 * info.xScale / info.scrollSteps[2])));
    ed->updateViewLeft(0);
    rl().invalidate();
    tavSettle();
    ASSERT_GT(info.xOrigin, 950);
    ASSERT_LT(info.xOrigin, 1000);
    g = testShownPixels(*ed);
    struct Label {
        int cm, tens, ones;
    };
    for (const Label& l : {Label{100, 0, 0}, Label{101, 0, 1}, Label{110, 1, 0}, Label{112, 1, 2}}) {
        const int x = xOf(l.cm * 10.0);
        EXPECT_TRUE(glyphMatches(g, l.ones == 1 ? x - 4 : x - 5, l.tens)) << l.cm;
        EXPECT_TRUE(glyphMatches(g, l.tens == 1 ? x : x + 1, l.ones)) << l.cm;
    }
}

// During a drag a move repaints nothing of the band: its paint inverts the
// old ghost away and the new one in, so the shown pixels differ from the
// still picture only in the two ghost columns and the marked marker.
TEST_F(RulerTest, AMoveOnlyInvertsTheGhost) {
    const zBitmap still = testShownPixels(*ed);
    const int full = rl().fullPaints();
    const int x0 = xOf(lm());
    settleGuard();
    testPress(*ed, x0, 4);
    tavSettle();
    const int x1 = xOf(lm() + 25);
    testDrag(*ed, x1, 4);
    tavSettle();
    testDrag(*ed, xOf(lm() + 30), 4);
    tavSettle();
    // The ghost stands at the snapped position.
    const int x2 = xOf(rl().snapToGrid(xOf(lm() + 30)));
    EXPECT_EQ(rl().fullPaints(), full);
    EXPECT_GE(rl().ghostPaints(), 3);
    const zBitmap shown = testShownPixels(*ed);
    auto inverted = [](zColor c) { return zRGB(255 - zRed(c), 255 - zGreen(c), 255 - zBlue(c)); };
    for (int x = 0; x < rl().width(); ++x) {
        for (int y = 0; y < rl().height(); ++y) {
            const bool markerBox = x >= x0 - 3 && x <= x0 + 3 && y >= 1 && y <= 7;
            const bool ghostLine = (x == x2 - 3 || x == x2 + 3) && y >= 1 && y <= 7;
            const bool ghostStroke = x == x2 && y >= 2 && y <= 6;
            if (markerBox || ghostLine || ghostStroke) {
                EXPECT_EQ(shown.pixel(x, y), inverted(still.pixel(x, y))) << x << "," << y;
            } else {
                ASSERT_EQ(shown.pixel(x, y), still.pixel(x, y)) << x << "," << y;
            }
        }
    }
    testRelease(*ed, x2, 4);
    tavSettle();
    finish();
    EXPECT_NEAR(para(0).firstIndent, rl().snapToGrid(x2) - lm(), 1e-4);
}

}  // namespace

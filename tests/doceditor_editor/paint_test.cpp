// The paint of a real pane, grabbed and checked at computed pixels: the
// page outline, the grey margin lines and the rows the body text may use at
// actual size, the outline of a whole page, the grey separators of pages
// without margins, the caret over the text, and a paint that only touches
// the update band.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pane_fixture.h"
#include "qtevents.h"
#include "platform/qt/zcaret.h"
#include "tests/common/heldclock.h"
#include "tests/common/settle.h"
#include "ui/qpanescroller.h"

namespace {

const zColor kWhite = zRGB(255, 255, 255), kBlack = zRGB(0, 0, 0), kGrey = zRGB(192, 192, 192);

class PaintTest : public PaneTest {
protected:
    // Paragraphs enough for more than one page.
    static std::vector<std::string> pageOfText(int n = 70) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back("Paragraph " + std::to_string(i) + " of the test text, Mixed words.");
        return v;
    }
    static bool ink(zColor c) { return c != kWhite && c != kGrey; }
    // Rows of the grab with ink between two columns.
    static std::vector<int> inkRows(const zBitmap& b, int x0, int x1) {
        std::vector<int> rows;
        for (int y = 0; y < b.height(); ++y)
            for (int x = x0; x < x1; ++x)
                if (ink(b.pixel(x, y))) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
};

TEST_F(PaintTest, ActualSizeWithMarginsShown) {
    open(1, 800, 1200);
    setSection(6, pageOfText());
    ASSERT_GE(ed->pages.pageCount, 2);
    zBitmap b = grab("doc_page_actual.png");
    ASSERT_GE(b.height(), 1200);  // the scroll bars come with the grab
    // The horizontal scroller stops where the window's width lets it: the
    // paper moves 24 pixels a column from column 5.
    const int shift = 24 * (5 - ed->scroller().firstColumn);
    const int right = 693 + shift, left = right - 676;
    const int mid = (std::max(left, 0) + right) / 2;
    EXPECT_EQ(b.pixel(mid, 18), kBlack);
    EXPECT_EQ(b.pixel(mid, 17), kWhite);
    EXPECT_EQ(b.pixel(right, 500), kBlack);
    EXPECT_EQ(b.pixel(right + 1, 500), kWhite);
    EXPECT_EQ(b.pixel(right - 1, 20), kWhite);
    // The grey margin lines.
    EXPECT_EQ(b.pixel(mid, 114), kGrey);
    EXPECT_EQ(b.pixel(mid, 1047), kGrey);
    EXPECT_EQ(b.pixel(right - 1, 114), kGrey);
    // Page 0's bottom edge and page 1's top edge.
    EXPECT_EQ(b.pixel(mid, 1143), kBlack);
    EXPECT_EQ(b.pixel(mid, 1146), kBlack);
    EXPECT_EQ(b.pixel(mid, 1144), kWhite);
    EXPECT_EQ(b.pixel(mid, 1145), kWhite);
    // Text only inside the body, and down to its last rows.
    std::vector<int> rows = inkRows(b, std::max(left, 0) + 1, right);
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](int y) { return y == 18 || y >= 1143; }), rows.end());
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), 115);
    EXPECT_LE(rows.back(), 1046);
    EXPECT_GT(rows.back(), 1000);
}

TEST_F(PaintTest, WholePageOutline) {
    open(1, 800, 600);
    setSection(6, pageOfText(20));
    ed->fitWholePage();
    zBitmap b = grab("doc_page_whole.png");
    EXPECT_EQ(b.pixel(200, 9), kBlack);
    EXPECT_EQ(b.pixel(200, 8), kWhite);
    EXPECT_EQ(b.pixel(200, 562), kBlack);
    EXPECT_EQ(b.pixel(8, 300), kBlack);
    EXPECT_EQ(b.pixel(7, 300), kWhite);
    EXPECT_EQ(b.pixel(399, 300), kBlack);
    EXPECT_EQ(b.pixel(400, 300), kWhite);
    EXPECT_EQ(b.pixel(200, 56), kGrey);
    EXPECT_EQ(b.pixel(200, 515), kGrey);
    // The text lies between the margin lines.
    std::vector<int> rows = inkRows(b, 9, 399);
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](int y) { return y == 9 || y >= 562; }), rows.end());
    ASSERT_FALSE(rows.empty());
    EXPECT_GT(rows.front(), 56);
    EXPECT_LT(rows.back(), 515);
}

TEST_F(PaintTest, MarginsHiddenShowGreySeparators) {
    open(0, 800, 1200);
    setSection(6, pageOfText());
    ASSERT_GE(ed->pages.pageCount, 2);
    zBitmap b = grab("doc_pages_no_margins.png");
    const double pitch = ed->view.viewPageHeight + ed->view.pageGap;
    const int top0 = ed->pixelRow(0) - 1, top1 = ed->pixelRow(pitch) - 1;
    const int bottom0 = ed->pixelRow(ed->view.viewPageHeight) + 1;
    const int left = ed->pixelColumn(0) - 1, right = ed->pixelColumn(ed->docInfo.pageWidth) + 1;
    const int mid = (std::max(left, 0) + right) / 2;
    EXPECT_EQ(b.pixel(mid, top0), kBlack);
    // No bottom edge and no top edge between the pages: a grey separator.
    EXPECT_NE(b.pixel(mid, bottom0), kBlack);
    EXPECT_EQ(b.pixel(mid, top1), kGrey);
    EXPECT_EQ(b.pixel(right, top1), kBlack);  // the strip's border runs on
    EXPECT_EQ(b.pixel(right, bottom0), kBlack);
}

TEST_F(PaintTest, CaretShowsOverTheText) {
    open(1, 800, 600);
    setSection(6, pageOfText(5));
    focus();
    if (!ed->hasFocus()) GTEST_SKIP() << "no keyboard focus offscreen";
    ed->placeCaretAt(ed->bodyStart() + 1, 0);
    ASSERT_NE(ed->sysCaret, nullptr);
    ASSERT_TRUE(ed->sysCaret->visibleNow());
    zBitmap b = grab("doc_caret.png");
    const zRect r = ed->sysCaret->rect();
    // Inverted white: black over the caret's rectangle in the left margin.
    EXPECT_EQ(b.pixel(r.left, r.top + 1), kBlack);
    EXPECT_EQ(b.pixel(r.left + 1, r.bottom - 2), kBlack);
    EXPECT_EQ(b.pixel(r.left - 1, r.top + 1), kWhite);
}

TEST_F(PaintTest, AnIdleFocusedPaneStopsPainting) {
    open(1, 800, 600);
    setSection(6, pageOfText(5));
    focus();
    if (!ed->hasFocus()) GTEST_SKIP() << "no keyboard focus offscreen";
    ed->placeCaretAt(ed->bodyStart() + 1, 3);
    ed->repaintAll();
    tavSettle();
    const long paints = ed->paints;
    tavSettle();
    EXPECT_LE(ed->paints - paints, 1);
}

TEST_F(PaintTest, SpecialCharactersOnScreen) {
    open(0, 800, 600);
    setSection(6, {"a b"});
    // The caret, at the start of the line, keeps one blink phase through
    // both pictures.
    HeldClock held;
    zBitmap plain = grab("doc_plain.png");
    ed->docInfo.showSpecialChars = 1;
    ed->repaintAll();
    zBitmap marks = grab("doc_marks.png");
    // The marks (the blank's dot, the paragraph mark) add ink.
    const int top = ed->pixelRow(ed->paraSpec(ed->bodyStart())->top);
    const int bottom = ed->pixelRow(ed->paraSpec(ed->bodyStart())->bottom);
    int before = 0, after = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 800; ++x) {
            before += plain.pixel(x, y) == kBlack;
            after += marks.pixel(x, y) == kBlack;
        }
    EXPECT_GT(after, before);
}

TEST_F(PaintTest, APaintOfOneBandDrawsOnlyItsParagraphs) {
    open(1, 800, 1200);
    setSection(6, pageOfText());
    grab("doc_full.png");
    const long all = ed->paragraphsDrawn;
    ed->paragraphsDrawn = 0;
    const qParaSpec* p = ed->paraSpec(ed->bodyStart() + 10);
    ed->repaintRect(zRect{0, ed->pixelRow(p->top), 800, ed->pixelRow(p->bottom)});
    EXPECT_GE(ed->paragraphsDrawn, 1);
    EXPECT_LE(ed->paragraphsDrawn, 2);
    EXPECT_GT(all, 10);
}

}  // namespace

namespace {

// Wheel steps scroll the pixels and paint the strip they uncover: what the
// window then shows equals a repaint of the whole pane, pixel for pixel,
// scrolling down and back up, with the ruler hidden and shown. The row
// above the text origin is never drawn: a blit that took it along would
// carry a blank row across the page's outline, one more at every step.
TEST_F(PaintTest, WheelStepsShowWhatAFullRepaintShows) {
    const int lines = zApp::instance().wheelScrollLines();
    zApp::instance().setWheelScrollLines(1);
    for (int withRuler = 0; withRuler < 2; ++withRuler) {
        open(1, 800, 430);
        setSection(6, pageOfText());
        if (withRuler) {
            ed->showRuler(1);
            runIdle();
        }
        focus();
        ed->updateWindow();
        for (int step = 0; step < 12; ++step) {
            ed->sendWheel(step < 6 ? -120 : 120);
            zApp::instance().processEvents();
            ed->updateWindow();
            const zBitmap shown = testShownPixels(*ed);
            ed->invalidate();
            ed->updateWindow();
            const zBitmap full = testShownPixels(*ed);
            ASSERT_FALSE(full.isNull());
            ASSERT_EQ(shown.height(), full.height());
            EXPECT_EQ(testPixelDiff(shown, full).firstRow, -1)
                << "ruler " << withRuler << ", step " << step << ": first row that differs";
        }
    }
    zApp::instance().setWheelScrollLines(lines);
}

}  // namespace

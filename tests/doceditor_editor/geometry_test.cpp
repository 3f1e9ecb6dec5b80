// The view geometry at 96 dpi: page height and gap with margins shown and
// hidden, the two zooms, the paper growing round a too small body, the page
// at a y, the header and footer of each page, and scrolling the caret into
// view by whole columns and lines.
#include <cmath>

#include "docmodel/qparaformat.h"
#include "editor_fixture.h"
#include "ui/qpanescroller.h"

namespace {

// Shared base for the geometry tests. The expected values below mix units: page sizes, margins and
// the gap are in millimetres, scroll steps and the caret in pixels, with px() converting between
// them.
class GeometryTest : public EditorTest {
protected:
    void SetUp() override {
        viewAt96(0, 1);
    }
    // Pixels per millimetre, about 3.78: multiply millimetres by it to get pixels, divide pixels
    // by it to get millimetres.
    static double px() { return 96 / 25.4; }
};

TEST_F(GeometryTest, PagesAndGapAtActualSize) {
    qDocEditor ed(nullptr);
    ASSERT_EQ(ed.status(), 0);
    ed.setClientSize(800, 600);
    // Body 246.2 mm snapped up to 931 px, margins 96 px each.
    EXPECT_NEAR(ed.view.viewPageHeight, (931 + 96 + 96) / px(), 1e-9);
    // 931 + 96 + 96 is 1123 px, which is 297.127 mm. Snapping the body to whole pixels makes the
    // page slightly taller than 297 mm.
    EXPECT_NEAR(ed.view.viewPageHeight, 297.127, 5e-4);
    EXPECT_NEAR(ed.view.pageGap * ed.docInfo.yScale, 16 / px(), 1e-9);  // 4.23 px
    EXPECT_EQ(ed.docInfo.deviceY, 1);
    EXPECT_EQ(ed.view.scrollRowPx, 48);
    EXPECT_EQ(ed.view.scrollColumnPx, 24);
    ed.showActualSize();
    // Five columns of 24 px are 120 px, or 31.75 mm; the origin expected next is 5 mm less than
    // that.
    EXPECT_EQ(ed.scroller().firstColumn, 5);
    EXPECT_NEAR(ed.docInfo.xOrigin, 26.75, 1e-9);
    // The strip: one page, its gap and the border.
    EXPECT_EQ(ed.scroller().lineCount, int(std::ceil((ed.view.viewPageHeight + ed.view.pageGap + 5) * px() / 48)));
    // 215 mm is about 812.6 px, or 33.9 columns, rounded up to 34 so that the last partial column
    // can still be reached.
    EXPECT_EQ(ed.scroller().columnCount, int(std::ceil(215 * px() / 24)));

    // Set before the second editor is constructed, so its geometry is worked out with the margins
    // hidden from the start.
    docEditorEnv().options.viewMargins = 0;
    qDocEditor hidden(nullptr);
    EXPECT_NEAR(hidden.view.viewPageHeight, 931 / px(), 1e-9);
    EXPECT_NEAR(hidden.view.pageGap * hidden.docInfo.yScale, 4 / px(), 1e-9);  // 1.06 px
    EXPECT_DOUBLE_EQ(hidden.docInfo.topMargin, 0);
}

TEST_F(GeometryTest, WholePageFitsTheWindow) {
    qDocEditor ed(nullptr);
    ed.show();
    ed.setClientSize(800, 600);
    zApp::instance().processEvents();
    ed.fitWholePage();
    zRect c = ed.clientRect();
    ASSERT_EQ(c.bottom, 600);
    ASSERT_EQ(c.right, 800);
    // The height fits: 600 rows less the text origin and one scroll line.
    double sy = (c.bottom - 1 - 48) / ed.view.viewPageHeight;
    EXPECT_NEAR(ed.docInfo.yScale, 551 / 297.127, 1e-4);
    // Both axes get the same scale, about 1.854 px per mm. At that scale 215 mm takes about 399 of
    // the 800 px, so the height is what limits the zoom.
    EXPECT_DOUBLE_EQ(ed.docInfo.yScale, sy);
    EXPECT_DOUBLE_EQ(ed.docInfo.xScale, sy);
    EXPECT_EQ(ed.scroller().firstColumn, 0);
    // The product is the same as at actual size: pageGap itself changes with the zoom so that the
    // gap keeps its size on screen.
    EXPECT_NEAR(ed.view.pageGap * ed.docInfo.yScale, 16 / px(), 1e-9);
    // A tiny window: never below one pixel per millimetre.
    ed.setClientSize(60, 40);
    // Here the height formula would give 40 - 1 - 48 = -9 rows, a negative scale, so the lower
    // limit has to take over.
    ed.fitWholePage();
    EXPECT_GE(ed.docInfo.xScale, 1.0);
    EXPECT_GE(ed.docInfo.yScale, 1.0);
}

TEST_F(GeometryTest, ASmallBodyGrowsThePaper) {
    qDocEditor ed(nullptr);
    // Entries 1 and 3 count towards the height, 0 and 2 towards the width. 150 + 140 and 100 + 105
    // each end up 10 mm short of the expected paper size, which is the body that remains.
    ed.docInfo.pageMargins[1] = 150;
    ed.docInfo.pageMargins[3] = 140;
    ed.docInfo.pageMargins[0] = 100;
    ed.docInfo.pageMargins[2] = 105;
    ed.updatePageGeometry();
    EXPECT_DOUBLE_EQ(ed.docInfo.pageHeight, 300);
    EXPECT_DOUBLE_EQ(ed.docInfo.pageWidth, 215);
}

TEST_F(GeometryTest, PageIndexAt) {
    qDocEditor ed(nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ed.pages.appendPage());
    const double step = ed.view.viewPageHeight + ed.view.pageGap;
    struct Case {
        double y;
        int page;
    } cases[] = {{-20, 0}, {0, 0}, {ed.view.viewPageHeight + ed.view.pageGap / 2, 0}, {step - 0.011, 0},
                 {step - 0.009, 1}, {2.5 * step, 2}, {3 * step + 1, 3}, {100 * step, 3}};
    // The gap belongs to the page above it, and the next page begins 0.01 mm early, hence the
    // cases at 0.011 and 0.009 before the step. Values above the first page or below the last are
    // clamped to 0 and 3.
    for (const Case& c : cases) EXPECT_EQ(ed.pageIndexAt(c.y), c.page) << c.y;
}

TEST_F(GeometryTest, SectionsByPage) {
    qDocEditor ed(nullptr);
    EXPECT_EQ(ed.headerSectionOf(0), &ed.headerSection);
    EXPECT_EQ(ed.headerSectionOf(1), &ed.headerSection);
    ed.firstHeaderSection.enabled = 1;
    // The left section serves odd indexes, 1 and 3, which are the second and fourth pages. Page 0
    // keeps the common footer because only its header has a first-page section enabled.
    ed.leftFooterSection.enabled = 1;
    EXPECT_EQ(ed.headerSectionOf(0), &ed.firstHeaderSection);
    EXPECT_EQ(ed.headerSectionOf(2), &ed.headerSection);
    EXPECT_EQ(ed.footerSectionOf(1), &ed.leftFooterSection);
    EXPECT_EQ(ed.footerSectionOf(3), &ed.leftFooterSection);
    EXPECT_EQ(ed.footerSectionOf(0), &ed.footerSection);
}

TEST_F(GeometryTest, HeaderAndFooterTops) {
    qDocEditor ed(nullptr);
    ed.clear();
    ASSERT_TRUE(ed.pages.appendPage());
    const double pitch = ed.view.viewPageHeight + ed.view.pageGap;
    ed.headerSection.distance = 10;
    ed.leftHeaderSection.enabled = 1;
    ed.leftHeaderSection.distance = 15;
    EXPECT_DOUBLE_EQ(ed.headerTop(0), 10);
    EXPECT_DOUBLE_EQ(ed.headerTop(1), pitch + 15);
    // A footer of two paragraphs laid out 8 mm high.
    ASSERT_TRUE(ed.insertLineAfter(ed.footerSection.firstPara, "x", 1));
    // Only the difference between the last bottom and the first top counts, 10 - 2 = 8 mm; the
    // starting offset of 2 drops out of the footer position.
    ed.paraSpec(ed.footerSection.firstPara)->top = 2;
    ed.paraSpec(ed.footerSection.firstPara + 1)->bottom = 10;
    EXPECT_DOUBLE_EQ(ed.footerTop(0), ed.view.viewPageHeight - 12.7 - 8);
    EXPECT_DOUBLE_EQ(ed.footerTop(1), pitch + ed.view.viewPageHeight - 12.7 - 8);
}

TEST_F(GeometryTest, EnsureCaretVisible) {
    qDocEditor ed(nullptr);
    ed.setClientSize(300, 600);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(ed.pages.appendPage());
    ed.updateVerticalRange();
    ed.updateHorizontalRange();
    ed.scroller().scrollToColumn(4);
    ed.scroller().scrollToLine(10);
    ed.updateViewOrigin();
    ed.caretHeight = ed.caretVisibleHeight = 20;
    const zRect r{0, 1, 600, 481};  // 25 columns, 10 lines
    struct Case {
        const char* what;
        int x, y;
        int columns, lines;
    } cases[] = {
        {"inside", 300, 200, 0, 0},
        {"inside the first column", 30, 200, 0, 0},
        {"at the left edge", 0, 200, -1, 0},
        {"less than a column left of it", -23, 200, -1, 0},
        {"a whole column left", -24, 200, -2, 0},
        {"right of the last whole column", 601, 200, 1, 0},
        {"above", 300, -100, 0, -3},
        {"below", 300, 500, 0, 1},
        {"cut by the bottom", 300, 470, 0, 1},
        {"far below", 300, 1500, 0, 22},
    };
    for (const Case& c : cases) {
        ed.scroller().scrollToColumn(4);
        ed.scroller().scrollToLine(10);
        ed.updateViewOrigin();
        ed.caretInfo.caretX = c.x;
        ed.caretInfo.caretY = c.y;
        int did = ed.ensureCaretVisible(&r);
        EXPECT_EQ(ed.scroller().firstColumn - 4, c.columns) << c.what;
        // Lines are rounded up to whole ones: a caret at 1500 ends at 1520, 1039 px past 481,
        // which takes 22 lines of 48. One at -100 is 101 px above the top and takes 3.
        EXPECT_EQ(ed.scroller().firstLine - 10, c.lines) << c.what;
        EXPECT_EQ(did, c.columns != 0 || c.lines != 0) << c.what;
        // The stored caret position moves against the scroll: from -24, two columns to the left
        // bring it to 24.
        EXPECT_EQ(ed.caretInfo.caretX, c.x - 24 * c.columns) << c.what;
        EXPECT_EQ(ed.caretInfo.caretY, c.y - 48 * c.lines) << c.what;
    }
    // A caret taller than the rectangle does not scroll.
    ed.caretHeight = ed.caretVisibleHeight = 600;
    ed.caretInfo.caretX = 300;
    ed.caretInfo.caretY = -50;
    EXPECT_EQ(ed.ensureCaretVisible(&r), 0);
    zRect empty{10, 10, 10, 20};
    EXPECT_EQ(ed.ensureCaretVisible(&empty), 0);
}

}  // namespace

// The pane scroller on a real qPane: visible lines from the client size,
// ranges of the toolkit's scroll bar, one-line scrolls that paint one
// strip, fixed pages, hidden bars and a text of 100,000 lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QScrollBar>

#include "pane_test_util.h"
#include "platform/qkeycodes.h"

namespace {

std::string shotPath(const std::string& name) { return std::string(TAV_TEST_TMP) + "/" + name + ".png"; }

class ScrollerTest : public ::testing::Test {
protected:
    void SetUp() override {
        zApp::instance();
        pane = std::make_unique<TestPane>();
        pane->show();
        pane->setClientSize(200, 168);
        tavSettle();
    }
    TestPane& p() { return *pane; }
    qPaneScroller& s() { return pane->scroller(); }
    std::unique_ptr<TestPane> pane;
};

TEST_F(ScrollerTest, VisibleLinesAndColumnsFromTheClientSize) {
    struct Case { int w, h, lines, columns; };
    const Case cases[] = {{200, 160, 9, 24}, {200, 168, 10, 24}, {80, 168, 10, 9}, {8, 8, 0, 0}};
    for (const Case& c : cases) {
        p().setClientSize(c.w, c.h);
        tavSettle();
        ASSERT_EQ(p().clientRect(), (zRect{0, 0, c.w, c.h}));
        EXPECT_EQ(s().visibleLines, c.lines) << c.h;
        EXPECT_EQ(s().visibleColumns, c.columns) << c.w;
        EXPECT_EQ(p().vertScroll()->pageStep(), c.lines);  // the page follows the window
    }
}

TEST_F(ScrollerTest, HundredLinesTenVisible) {
    s().setLineCount(100);
    tavSettle();
    EXPECT_EQ(p().vertScroll()->minimum(), 0);
    EXPECT_EQ(p().vertScroll()->maximum(), 100);
    EXPECT_EQ(s().maxPosition(*p().vertScroll()), 91);
    zScrollBarState bar = p().scrollBarState(qSB_VERT);
    EXPECT_EQ(bar.minimum, 0);
    EXPECT_EQ(bar.maximum, 91);  // 100 - (10 - 1)
    EXPECT_EQ(bar.page, 10);
    EXPECT_TRUE(bar.visible && bar.enabled);
    EXPECT_EQ(s().scrollToBottom(), 1);
    EXPECT_EQ(s().firstLine, 91);
    EXPECT_EQ(s().pageDown(), 0);  // at the last page
    EXPECT_EQ(p().scrollBarState(qSB_VERT).value, 91);
    s().scrollToLine(3);
    EXPECT_EQ(s().pageUp(), 1);
    EXPECT_EQ(s().firstLine, 0);
    // Fewer lines than the first line: the view moves to the new last one.
    s().scrollToLine(80);
    s().setLineCount(50);
    EXPECT_EQ(s().firstLine, 41);
    // More lines never move the view.
    s().setLineCount(500);
    EXPECT_EQ(s().firstLine, 41);
}

TEST_F(ScrollerTest, FixedLinePageOfOne) {
    s().fixedLinePage = 1;
    p().onSize();
    struct Case { int lines, max; };
    const Case cases[] = {{50, 49}, {1, 1}, {0, 1}};
    for (const Case& c : cases) {
        s().setLineCount(c.lines);
        tavSettle();  // the range reaches the bar after the message
        zScrollBarState bar = p().scrollBarState(qSB_VERT);
        EXPECT_EQ(bar.minimum, 0) << c.lines;
        EXPECT_EQ(bar.maximum, c.max) << c.lines;
        EXPECT_TRUE(bar.visible) << c.lines;
    }
    // With one line or none the first line may become 1.
    s().setLineCount(1);
    EXPECT_EQ(s().scrollToLine(5), 1);
    EXPECT_EQ(s().firstLine, 1);
}

TEST_F(ScrollerTest, FixedColumnPageWiderThanTheTextHidesTheBar) {
    s().fixedColumnPage = 1;
    s().setColumnCount(1);
    tavSettle();
    zScrollBarState bar = p().scrollBarState(qSB_HORZ);
    EXPECT_FALSE(bar.visible);
    EXPECT_EQ(bar.maximum, 0);
    s().setColumnCount(30);
    tavSettle();
    bar = p().scrollBarState(qSB_HORZ);
    EXPECT_TRUE(bar.visible);
    EXPECT_EQ(bar.maximum, 29);
}

TEST(DeferredRange, FiveToFiveHides) {
    // A pane with a bar and no scroller: nothing sets the bar again when
    // the client area grows.
    zPane plain(nullptr, zWS_VSCROLL);
    plain.show();
    plain.setClientSize(100, 100);
    tavSettle();
    plain.vertScroll()->setRange(5, 5);
    EXPECT_TRUE(plain.scrollBarState(qSB_VERT).visible);  // not yet: it is posted
    tavSettle();
    zScrollBarState bar = plain.scrollBarState(qSB_VERT);
    EXPECT_FALSE(bar.visible);
    EXPECT_EQ(bar.minimum, 0);
    EXPECT_EQ(bar.maximum, 0);
}

TEST_F(ScrollerTest, OneLineScrollPaintsOneStrip) {
    s().setLineCount(100);
    p().invalidate();
    tavSettle();
    const zBitmap before = p().grab();
    p().paints.clear();
    EXPECT_EQ(s().lineDown(), 1);
    // Painted at once, before any event is processed: one strip of one
    // line at the bottom.
    ASSERT_EQ(p().paints.size(), 1u);
    EXPECT_EQ(p().paints[0], (zRect{0, 152, 200, 168}));
    const zBitmap after = p().grab();
    before.save(shotPath("scroll_before"));
    after.save(shotPath("scroll_after"));
    // The pixels moved up one line: line k's band is now at row k - 1.
    for (int row = 0; row < 10; ++row) EXPECT_EQ(after.pixel(50, row * 16 + 8), lineColor(row + 1)) << row;
    EXPECT_EQ(after.pixel(50, 8), before.pixel(50, 24));
    // Scrolling to the current line paints nothing.
    p().paints.clear();
    EXPECT_EQ(s().scrollToLine(1), 0);
    tavSettle();
    EXPECT_TRUE(p().paints.empty());
    // A move of more than one line repaints the area.
    EXPECT_EQ(s().scrollToLine(20), 1);
    tavSettle();
    const zBitmap far = p().grab();
    EXPECT_EQ(far.pixel(50, 8), lineColor(20));
    EXPECT_EQ(far.pixel(50, 9 * 16 + 8), lineColor(29));
}

TEST_F(ScrollerTest, HundredThousandLinesScrollToTheEnd) {
    s().setLineCount(100000);
    tavSettle();
    EXPECT_EQ(p().scrollBarState(qSB_VERT).maximum, 99991);
    EXPECT_EQ(s().scrollToBottom(), 1);
    EXPECT_EQ(s().firstLine, 99991);
    s().scrollToTop();
    // Dragging the thumb to its end: track messages carry 32-bit positions.
    p().sendScroll(qSB_VERT, qSB_THUMBTRACK, 99991);
    EXPECT_EQ(s().firstLine, 99991);
    tavSettle();
    EXPECT_EQ(p().grab().pixel(50, 8), lineColor(99991));
    // The toolkit's bar sends the same messages when it is dragged.
    s().scrollToTop();
    QScrollBar* bar = static_cast<QAbstractScrollArea*>(p().widget())->verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(99000);  // a drag: SliderMove
    EXPECT_EQ(s().firstLine, 99000);
    bar->setSliderDown(false);  // release: thumb position, end of scrolling
    ASSERT_GE(p().codes.size(), 2u);
    EXPECT_EQ(p().codes.back(), qSB_ENDSCROLL);
    EXPECT_EQ(s().firstLine, 99000);
}

TEST_F(ScrollerTest, BarArrowsSendLineMessagesAndTheBarFollowsThePane) {
    s().setLineCount(100);
    tavSettle();
    QScrollBar* bar = static_cast<QAbstractScrollArea*>(p().widget())->verticalScrollBar();
    p().codes.clear();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(p().codes, (std::vector<int>{qSB_LINEDOWN, qSB_ENDSCROLL}));
    EXPECT_EQ(s().firstLine, 1);
    EXPECT_EQ(bar->value(), 1);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(s().firstLine, 11);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(s().firstLine, 91);
    EXPECT_EQ(bar->value(), 91);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // past the end: stays
    EXPECT_EQ(s().firstLine, 91);
    EXPECT_EQ(bar->value(), 91);
}

TEST_F(ScrollerTest, MarginsKeepTheirBands) {
    s().topMargin = 16;
    s().leftMargin = 24;
    p().onSize();
    EXPECT_EQ(s().verticalArea, (zRect{0, 16, 200, 168}));
    EXPECT_EQ(s().horizontalArea, (zRect{24, 0, 200, 168}));
}

}  // namespace

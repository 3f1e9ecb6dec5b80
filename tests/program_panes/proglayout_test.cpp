// The program window's layout on a real MDI child offscreen: the areas of
// both arrangements from the fractions, the edge cases of toggling and
// maximising, a drag of the bottom bar with the mouse, and the bars'
// relief in a grab.
#include "progfixture.h"

namespace {

zRect rectOf(zWindow* w) { return w->geometry(); }
int width(const zRect& r) { return r.right - r.left; }
int height(const zRect& r) { return r.bottom - r.top; }

TEST(ProgramLayout, StackedAreasFollowTheFractions) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, false);
    EXPECT_EQ(p.stacked, 1);
    EXPECT_EQ(height(p.bottomRect()), 120);
    EXPECT_EQ(height(rectOf(p.messagePane)), 120);
    EXPECT_EQ(height(p.documentAreaRect()), 233);
    EXPECT_EQ(height(p.moduleAreaRect()), 233);
    EXPECT_EQ(width(p.documentAreaRect()), 800);
    // Bars between them: bottom bar right above the message pane.
    EXPECT_EQ(rectOf(p.bottomSeparator).top, 600 - 120 - 7);
    EXPECT_EQ(rectOf(p.middleSeparator).top, 233);
    EXPECT_EQ(p.middleSeparator->horizontal, 1);
}

TEST(ProgramLayout, SideBySideDocumentAreaFromTheWholeWidth) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, true);
    EXPECT_EQ(p.stacked, 0);
    EXPECT_EQ(width(p.documentAreaRect()), 400);
    EXPECT_EQ(height(p.documentAreaRect()), 473);
    EXPECT_EQ(p.documentAreaRect().right, 800);  // docked at the right
    EXPECT_EQ(width(p.moduleAreaRect()), 800 - 400 - 7);
    EXPECT_EQ(p.middleSeparator->horizontal, 0);
}

TEST(ProgramLayout, ClosedBottomOpensAtAFifth) {
    ProgFixture f;
    qProgram& p = f.open(0, 50, false);
    EXPECT_EQ(height(p.bottomRect()), 0);
    EXPECT_FLOAT_EQ(p.rememberedBottomFraction, 0.2f);
    p.showBottomPane(p.messagePane);
    EXPECT_EQ(height(p.bottomRect()), 120);
    EXPECT_FLOAT_EQ(p.bottomFraction, 0.2f);
}

TEST(ProgramLayout, ToggleAndMaximize) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, false);
    qPane* editor = p.paneOf(p.currentEditor);
    ASSERT_NE(editor, nullptr);
    p.focusPane(editor);
    p.togglePanes();  // exactly a half: only the focus moves
    EXPECT_FLOAT_EQ(p.documentFraction, 0.5f);
    EXPECT_EQ(p.activePane(), p.shownDocument);
    p.togglePanes();
    EXPECT_EQ(p.activePane(), editor);

    p.documentFraction = 0.3f;
    p.relayout();
    p.togglePanes();
    EXPECT_FLOAT_EQ(p.documentFraction, 0.7f);
    EXPECT_EQ(p.activePane(), p.shownDocument);
    EXPECT_EQ(height(p.documentAreaRect()), static_cast<int>((600 - 7 - 120 - 7) * 0.7f));

    // Maximize with the message pane active gives it the window, and the
    // next bottom pane keeps that size.
    p.focusPane(p.messagePane);
    p.maximizePane();
    EXPECT_FLOAT_EQ(p.bottomFraction, 1.0f);
    EXPECT_EQ(height(p.bottomRect()), 600 - 14);
    EXPECT_EQ(height(p.documentAreaRect()), 0);
    EXPECT_EQ(height(p.moduleAreaRect()), 0);

    p.focusPane(p.shownDocument);
    p.maximizePane();
    EXPECT_EQ(height(p.bottomRect()), 0);
    EXPECT_EQ(height(p.documentAreaRect()), 600 - 14);
    p.focusPane(editor);
    p.maximizePane();
    EXPECT_EQ(height(p.moduleAreaRect()), 600 - 14);
}

TEST(ProgramLayout, NoNegativeSizes) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, true, 5, 10);
    EXPECT_GE(width(p.documentAreaRect()), 0);
    EXPECT_GE(width(p.moduleAreaRect()), 0);
    EXPECT_GE(height(p.bottomRect()), 0);
    EXPECT_EQ(width(p.documentAreaRect()), 0);
    p.layoutStacked();
    EXPECT_GE(height(p.documentAreaRect()), 0);
    EXPECT_GE(height(p.moduleAreaRect()), 0);
}

TEST(ProgramLayout, DraggingTheBottomBar) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, false);
    QWidget* bar = zPaneSurface(p.bottomSeparator);
    const zRect g = rectOf(p.bottomSeparator);
    // The bars show the splitter cursors of their drag direction.
    EXPECT_EQ(bar->cursor().shape(), Qt::SplitVCursor);
    EXPECT_EQ(zPaneSurface(p.middleSeparator)->cursor().shape(), Qt::SplitVCursor);
    p.middleSeparator->makeVertical();
    EXPECT_EQ(zPaneSurface(p.middleSeparator)->cursor().shape(), Qt::SplitHCursor);
    p.middleSeparator->makeHorizontal();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 3));
    EXPECT_EQ(p.bottomSeparator->dragging, 1);
    // Move to y = 450 of the client area.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 450 - g.top), bar->mapToGlobal(QPointF(100, 450 - g.top)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    ASSERT_NE(p.splitCursor, nullptr);
    EXPECT_TRUE(p.splitCursor->isVisible());
    EXPECT_EQ(rectOf(p.splitCursor.get()).top, 450);
    EXPECT_EQ(height(rectOf(p.splitCursor.get())), 1);
    EXPECT_EQ(width(rectOf(p.splitCursor.get())), 800);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(100, 450 - g.top));
    EXPECT_EQ(p.splitCursor, nullptr);
    EXPECT_EQ(p.bottomSeparator->dragging, 0);
    EXPECT_FLOAT_EQ(p.bottomFraction, 146.0f / 600);
    EXPECT_FLOAT_EQ(p.rememberedBottomFraction, 146.0f / 600);
    EXPECT_EQ(height(rectOf(p.messagePane)), 146);
}

TEST(ProgramLayout, DragReleaseEdgeCases) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, true);
    p.middleSeparator->dragging = 1;
    p.onButtonUp(3, 100);  // near the left edge: the documents take the width
    EXPECT_FLOAT_EQ(p.documentFraction, 1.0f);
    EXPECT_EQ(p.activePane(), p.shownDocument);
    p.bottomSeparator->dragging = 1;
    p.onButtonUp(10, 4);  // the top 8 pixels: the bottom pane fills the window
    EXPECT_FLOAT_EQ(p.bottomFraction, 1.0f);
    EXPECT_FLOAT_EQ(p.rememberedBottomFraction, 1.0f);
    // A tiny client changes nothing.
    p.onClientSize(15, 200);
    p.bottomSeparator->dragging = 1;
    p.onButtonUp(5, 100);
    EXPECT_FLOAT_EQ(p.bottomFraction, 1.0f);
    EXPECT_EQ(p.bottomSeparator->dragging, 0);
}

TEST(ProgramLayout, BarsShowTheirRelief) {
    ProgFixture f;
    qProgram& p = f.open(20, 50, false);
    zBitmap img = p.bottomSeparator->grab();
    zApp& app = zApp::instance();
    EXPECT_EQ(img.pixel(50, 1), app.sysColor(zCOLOR_BTNHIGHLIGHT));
    EXPECT_EQ(img.pixel(50, 3), app.sysColor(zCOLOR_BTNFACE));
    EXPECT_EQ(img.pixel(50, 5), app.sysColor(zCOLOR_BTNSHADOW));
    EXPECT_EQ(img.pixel(50, 6), zRGB(0, 0, 0));
    p.layoutSideBySide();
    tavSettle();
    zBitmap v = p.middleSeparator->grab();
    const int h = v.height();
    EXPECT_EQ(v.pixel(1, 10), app.sysColor(zCOLOR_BTNHIGHLIGHT));
    EXPECT_EQ(v.pixel(6, 10), zRGB(0, 0, 0));
    // The relief stops just below the top of the tab strips.
    const int limit = h - qTabCtrl::stripHeight() + 5;
    EXPECT_EQ(v.pixel(6, limit - 1), zRGB(0, 0, 0));
    EXPECT_EQ(v.pixel(6, limit + 1), app.sysColor(zCOLOR_BTNFACE));
}

TEST(ProgramLayout, SplitCommandsAndMessage) {
    ProgFixture f;
    qProgram& p = f.open(20, 30, false);
    p.onCommand(qCM_VERTICAL_SPLIT, 0);
    EXPECT_EQ(p.stacked, 0);
    EXPECT_FLOAT_EQ(p.bottomFraction, 0);
    EXPECT_FLOAT_EQ(p.documentFraction, 0.5f);
    EXPECT_FALSE(f.toolBar->item(qTB_MESSAGE).state & qTBS_PRESSED);
    p.onCommand(qCM_MESSAGE, 0);
    EXPECT_FLOAT_EQ(p.bottomFraction, 0.2f);
    EXPECT_TRUE(f.toolBar->item(qTB_MESSAGE).state & qTBS_PRESSED);
    p.onCommand(qCM_MESSAGE, 0);
    EXPECT_FLOAT_EQ(p.bottomFraction, 0);
    p.onCommand(qCM_HORIZONTAL_SPLIT, 0);
    EXPECT_EQ(p.stacked, 1);
}

}  // namespace

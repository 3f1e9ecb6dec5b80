// qPaneScroller: measures a pane in lines and columns of fixed pixel size,
// keeps the first visible line and column and the two scroll bars in step
// with them, and moves the picture: by one unit it scrolls the window's
// pixels and repaints only the uncovered strip at once; by more it repaints
// the text area (or, with smoothScroll, scrolls the pixels).
//
// Left and top margins keep a band at the left that scrolls only
// vertically and one at the top that scrolls only horizontally. Owners set
// the unit sizes, margins, fixed pages and smoothScroll directly, then call
// qPane::onSize() without a size.
//
// Every operation answers 1 when the view moved and 0 when nothing changed;
// an axis without a scroll record does nothing and answers 0.
#pragma once

#include <cstdint>

#include "platform/qt/zgeom.h"
#include "platform/qt/zscrollinfo.h"

class qPane;

class qPaneScroller {
public:
    explicit qPaneScroller(qPane* pane);
    virtual ~qPaneScroller() = default;

    qPane* pane;
    zRect verticalArea;    // the client area less the top margin
    zRect horizontalArea;  // the client area less the left margin
    int32_t columnWidth = 1;
    int32_t lineHeight = 1;
    int32_t firstColumn = 0;
    int32_t firstLine = 0;
    int32_t lineCount = 0;
    int32_t columnCount = 0;
    int32_t visibleLines = 0;
    int32_t visibleColumns = 0;
    int32_t fixedLinePage = -1;    // page in lines for range and bar; -1 none
    int32_t fixedColumnPage = -1;
    int32_t pageFollowsWindow = 0; // onSize sets the records' page steps
    int32_t smoothScroll = 0;
    int32_t leftMargin = 0;
    int32_t topMargin = 0;

    int setLineCount(int n);
    int setColumnCount(int n);
    int setCounts(int lines, int columns);
    int scrollToLine(int n);
    int scrollToColumn(int n);
    int scrollToTop();
    int scrollToFirstColumn();
    int scrollToBottom();
    int scrollToLastColumn();
    int pageUp();
    int pageLeft();
    int pageDown();
    int pageRight();
    int lineUp();
    int columnLeft();
    int lineDown();
    int columnRight();

    virtual int onSize();
    // A scroll message after the window procedure moved the record.
    virtual int onScrollEvent(int bar, int code, int pos);
    virtual int lineStepVertical();
    virtual int applyRequestedLine();
    virtual int lineStepHorizontal();
    virtual int applyRequestedColumn();
    virtual void clampPositions();

    // The largest first line (column): the record's maximum, plus 1 less
    // the page without a fixed page; at least 0.
    int maxPosition(const zScrollInfo& r) const;
    void updateScrollBar(zScrollInfo& r);
    // Scrolls the axis area's pixels by n units (positive: down or right)
    // and paints what was uncovered at once.
    void scrollByUnits(zScrollInfo& r, int n);

private:
    bool vertical(const zScrollInfo& r) const { return r.bar() != 0; }
    int32_t& axisField(const zScrollInfo& r) { return vertical(r) ? firstLine : firstColumn; }
    int unit(const zScrollInfo& r) const { return vertical(r) ? lineHeight : columnWidth; }
    const zRect& area(const zScrollInfo& r) const { return vertical(r) ? verticalArea : horizontalArea; }
    void store(zScrollInfo& r, int p);
    void repaint(zScrollInfo& r, bool erase);
    int scrollTo(zScrollInfo* r, int target);
    int toStart(zScrollInfo* r);
    int toEnd(zScrollInfo* r);
    int pageBack(zScrollInfo* r);
    int pageForward(zScrollInfo* r);
    int oneBack(zScrollInfo* r);
    int oneForward(zScrollInfo* r);
    int lineStep(zScrollInfo* r);
    int applyRequested(zScrollInfo* r);
    int setCount(zScrollInfo* r, int n, int32_t& count, int fixedPage, bool verticalAxis);
};

// The pane scroller's axis primitives and its answers to sizes and scroll
// messages. Positions are 32-bit throughout: a text of 100,000 lines
// scrolls to its end.
#include "ui/qpanescroller.h"

#include <algorithm>

#include "platform/qkeycodes.h"
#include "ui/qpane.h"

// Keeps each axis's position in three places, the scroll record's current and previous positions
// and firstLine or firstColumn, and moves the picture to match. Direct moves limit the target with
// maxPosition, store it in all three, then scroll pixels or invalidate the area. Scroll messages
// work the other way round: the record already holds the requested position, and its difference
// from the previous one tells how far the picture must follow. Sizes and counts feed the ranges
// and pages from which the limits come, so onSize has to run after unit sizes or margins change.
qPaneScroller::qPaneScroller(qPane* p) : pane(p) {}

int qPaneScroller::maxPosition(const zScrollInfo& r) const {
    // With a fixed page, setCount has already taken the page off the maximum; otherwise the
    // maximum is the whole count. For 100 lines and a page of 20 the answer is 80 when fixed, and
    // 100 + 1 - 20 = 81 when not.
    const bool fixed = vertical(r) ? fixedLinePage >= 0 : fixedColumnPage >= 0;
    const int m = fixed ? r.maximum() : r.maximum() + 1 - r.pageStep();
    return std::max(m, 0);
}

void qPaneScroller::updateScrollBar(zScrollInfo& r) {
    int page = r.pageStep();
    // A fixed page of 0 still counts as fixed for the range, but the bar then shows the record's
    // own page.
    if (vertical(r) && fixedLinePage > 0) page = fixedLinePage;
    if (!vertical(r) && fixedColumnPage > 0) page = fixedColumnPage;
    pane->setScrollInfo(r.bar(), r.minimum(), r.maximum(), page, r.pos(), qSIF_ALL | qSIF_DISABLENOSCROLL);
}

void qPaneScroller::scrollByUnits(zScrollInfo& r, int n) {
    if (vertical(r)) pane->scrollWindow(0, n * lineHeight, verticalArea);
    else pane->scrollWindow(n * columnWidth, 0, horizontalArea);
    pane->updateWindow();
}

void qPaneScroller::store(zScrollInfo& r, int p) {
    // Equal current and previous positions mean that no scroll request is pending; onScrollEvent
    // relies on this.
    r.setPos(p);
    r.setPrevPos(p);
    axisField(r) = p;
}

void qPaneScroller::repaint(zScrollInfo& r, bool erase) {
    const zRect a = area(r);
    pane->windowDisplay().invalidate(&a, erase);
}

int qPaneScroller::scrollTo(zScrollInfo* r, int target) {
    if (!r) return 0;
    const int m = maxPosition(*r);
    const int t = std::clamp(target, 0, m);
    const int p = r->pos();
    if (t == p) return 0;
    // One-unit moves always scroll the pixels, whatever smoothScroll says.
    if (t == p + 1) return oneForward(r);
    if (t == p - 1) return oneBack(r);
    // The new position must be stored before the pixels move, because scrollByUnits paints the
    // uncovered strip at once and that paint needs the new first line or column.
    store(*r, t);
    if (smoothScroll) scrollByUnits(*r, p - t);
    else repaint(*r, false);
    return 1;
}

int qPaneScroller::toStart(zScrollInfo* r) {
    if (!r) return 0;
    const int p = r->pos();
    if (p == 0) return 0;
    store(*r, 0);
    if (smoothScroll) scrollByUnits(*r, p);
    else repaint(*r, false);
    return 1;
}

int qPaneScroller::toEnd(zScrollInfo* r) {
    if (!r) return 0;
    const int m = maxPosition(*r);
    const int p = r->pos();
    // A position beyond the end is pulled back to it without painting, and the answer is 0.
    if (p >= m) {
        store(*r, m);
        return 0;
    }
    store(*r, m);
    if (smoothScroll) scrollByUnits(*r, p - m);
    else repaint(*r, false);
    return 1;
}

int qPaneScroller::pageBack(zScrollInfo* r) {
    if (!r) return 0;
    const int p = r->pos();
    if (p <= 0) return 0;
    store(*r, p > r->pageStep() ? p - r->pageStep() : 0);
    repaint(*r, smoothScroll != 0);
    return 1;
}

int qPaneScroller::pageForward(zScrollInfo* r) {
    if (!r) return 0;
    const int m = maxPosition(*r);
    const int p = r->pos();
    if (p >= m) {
        store(*r, m);
        return 0;
    }
    // The last page is cut short at the limit. With a limit of 81 and a page of 20, 50 goes to 70,
    // and 70 goes to 81.
    store(*r, p < m - r->pageStep() ? p + r->pageStep() : m);
    repaint(*r, smoothScroll != 0);
    return 1;
}

int qPaneScroller::oneBack(zScrollInfo* r) {
    if (!r) return 0;
    const int p = r->pos();
    if (p <= 0) return 0;
    store(*r, p - 1);
    scrollByUnits(*r, 1);
    return 1;
}

int qPaneScroller::oneForward(zScrollInfo* r) {
    if (!r) return 0;
    const int m = maxPosition(*r);
    const int p = r->pos();
    if (p >= m) {
        store(*r, m);
        return 0;
    }
    store(*r, p + 1);
    scrollByUnits(*r, -1);
    return 1;
}

int qPaneScroller::setCount(zScrollInfo* r, int n, int32_t& count, int fixedPage, bool verticalAxis) {
    const int old = count;
    // The count is kept even when the axis has no scroll record.
    count = n;
    if (!r) return 0;
    if (fixedPage >= 0) {
        // The bar's page is the fixed page, so that its range ends at the
        // last first line (a bar sized before the page was fixed keeps no
        // stale page).
        pane->setScrollInfo(r->bar(), 0, 0, fixedPage, 0, qSIF_PAGE);
        const int limit = std::max(n - fixedPage, 0);
        // The vertical axis keeps at least 0 to 1 (a text of one line or
        // none may start at line 1); the horizontal keeps 0 to limit, so
        // 0 to 0 hides its bar.
        r->setRange(0, verticalAxis ? std::max(limit, 1) : limit);
        if (limit < r->pos()) {
            if (verticalAxis) scrollToBottom();
            else scrollToLastColumn();
        }
        return 1;
    }
    r->setRange(std::min(n, 0), std::max(n, 0));
    // The limit is worked out as in maxPosition, from the new count.
    const int c = std::max(n + 1 - r->pageStep(), 0);
    if (r->pos() >= c) {
        const int oldPos = r->pos();
        store(*r, c);
        // Only a shrunken count moves the picture here: from 100 to 90 lines with a page of 20,
        // position 81 becomes 71 and the pixels go 10 units down. With the count unchanged, as
        // from onSize, the position is corrected without painting.
        if (n < old && oldPos != c) {
            if (smoothScroll) scrollByUnits(*r, oldPos - c);
            else repaint(*r, false);
        }
    }
    updateScrollBar(*r);
    return 1;
}

int qPaneScroller::setLineCount(int n) { return setCount(pane->vertScroll(), n, lineCount, fixedLinePage, true); }
int qPaneScroller::setColumnCount(int n) {
    return setCount(pane->horzScroll(), n, columnCount, fixedColumnPage, false);
}
int qPaneScroller::setCounts(int lines, int columns) {
    setLineCount(lines);
    return setColumnCount(columns);
}

int qPaneScroller::scrollToLine(int n) { return scrollTo(pane->vertScroll(), n); }
int qPaneScroller::scrollToColumn(int n) { return scrollTo(pane->horzScroll(), n); }
int qPaneScroller::scrollToTop() { return toStart(pane->vertScroll()); }
int qPaneScroller::scrollToFirstColumn() { return toStart(pane->horzScroll()); }
int qPaneScroller::scrollToBottom() { return toEnd(pane->vertScroll()); }
int qPaneScroller::scrollToLastColumn() { return toEnd(pane->horzScroll()); }
int qPaneScroller::pageUp() { return pageBack(pane->vertScroll()); }
int qPaneScroller::pageLeft() { return pageBack(pane->horzScroll()); }
int qPaneScroller::pageDown() { return pageForward(pane->vertScroll()); }
int qPaneScroller::pageRight() { return pageForward(pane->horzScroll()); }
int qPaneScroller::lineUp() { return oneBack(pane->vertScroll()); }
int qPaneScroller::columnLeft() { return oneBack(pane->horzScroll()); }
int qPaneScroller::lineDown() { return oneForward(pane->vertScroll()); }
int qPaneScroller::columnRight() { return oneForward(pane->horzScroll()); }

int qPaneScroller::onSize() {
    const zRect client = pane->exists() ? pane->clientRect() : zRect{};
    verticalArea = client;
    // Each area leaves out the margin band that must stay still when its axis scrolls.
    verticalArea.top += topMargin;
    horizontalArea = client;
    horizontalArea.left += leftMargin;
    if (zScrollInfo* v = pane->vertScroll()) {
        const int lh = std::max(lineHeight, 1);
        // Half a line is held back before dividing: at 16 pixels a line, a height of 400 gives 24
        // lines and 408 gives 25. The top margin is not deducted.
        visibleLines = std::max((client.bottom - lh / 2 - client.top) / lh, 0);
        if (pageFollowsWindow) {
            // When the window holds more than the whole range, the view returns to the start here,
            // because setCount paints no move for an unchanged count.
            if (visibleLines > v->maximum()) toStart(v);
            v->setPageStep(visibleLines);
        }
        // Setting the same count again recomputes the range, the limit and the bar from the new
        // page.
        setLineCount(lineCount);
    }
    if (zScrollInfo* h = pane->horzScroll()) {
        const int cw = std::max(columnWidth, 1);
        // A whole column is held back: 800 pixels at 8 a column give 99.
        visibleColumns = std::max((client.right - cw - client.left) / cw, 0);
        if (pageFollowsWindow) {
            if (visibleColumns > h->maximum()) toStart(h);
            h->setPageStep(visibleColumns);
        }
        setColumnCount(columnCount);
    }
    return 1;
}

void qPaneScroller::clampPositions() {
    for (zScrollInfo* r : {pane->horzScroll(), pane->vertScroll()}) {
        if (!r) continue;
        const int m = maxPosition(*r);
        // The previous position is read before trackPos and written back after it, so the distance
        // still to be scrolled survives. With a limit of 81, a drag from 40 to 95 becomes 40 to
        // 81.
        const int prev = std::min(r->prevPos(), m);
        r->trackPos(std::min(r->pos(), m));
        r->setPrevPos(prev);
    }
}

int qPaneScroller::lineStep(zScrollInfo* r) {
    const int m = maxPosition(*r);
    const int a = std::min(r->pos(), m), s = std::min(r->prevPos(), m);
    if (a > s) {
        // The record is put one unit short of the request so that oneForward can make the step
        // itself. From 10 to 11, it goes back to 10, then 11 is stored and one unit scrolls. The
        // pixels move by one unit whatever the gap, so callers should bring a gap of one.
        axisField(*r) = a - 1;
        r->trackPos(a - 1);
        oneForward(r);
    } else if (a < s) {
        axisField(*r) = a + 1;
        r->trackPos(a + 1);
        oneBack(r);
    }
    return 1;
}

int qPaneScroller::applyRequested(zScrollInfo* r) {
    const int m = maxPosition(*r);
    const int a = std::min(r->pos(), m), s = std::min(r->prevPos(), m);
    if (a == s) return 0;
    // A gap of one unit scrolls pixels even without smoothScroll, as in scrollTo.
    if (a == s + 1 || a == s - 1) return lineStep(r);
    store(*r, a);
    if (smoothScroll) scrollByUnits(*r, s - a);
    else repaint(*r, false);
    return 1;
}

int qPaneScroller::lineStepVertical() { return pane->vertScroll() ? lineStep(pane->vertScroll()) : 0; }
int qPaneScroller::applyRequestedLine() { return pane->vertScroll() ? applyRequested(pane->vertScroll()) : 0; }
int qPaneScroller::lineStepHorizontal() { return pane->horzScroll() ? lineStep(pane->horzScroll()) : 0; }
int qPaneScroller::applyRequestedColumn() { return pane->horzScroll() ? applyRequested(pane->horzScroll()) : 0; }

int qPaneScroller::onScrollEvent(int bar, int code, int) {
    if (pane->exists()) pane->setFocus();
    // Clamping comes before the comparison below, so a line down at the limit, 82 against 81,
    // becomes 81 against 81 and nothing moves.
    if (code != qSB_ENDSCROLL) clampPositions();
    zScrollInfo* r = bar == qSB_VERT ? pane->vertScroll() : pane->horzScroll();
    if (!r || r->pos() == r->prevPos()) return 0;
    const bool v = bar == qSB_VERT;
    switch (code) {
        case qSB_LINEUP:
        case qSB_LINEDOWN: return v ? lineStepVertical() : lineStepHorizontal();
        case qSB_PAGEUP:
        case qSB_PAGEDOWN:
        case qSB_THUMBPOSITION:
        case qSB_THUMBTRACK:
        case qSB_TOP:
        // Page, thumb and end moves need no separate arithmetic, since the record already holds
        // the position each one asks for.
        case qSB_BOTTOM: return v ? applyRequestedLine() : applyRequestedColumn();
        default: return 0;
    }
}

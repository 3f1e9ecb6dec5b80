// The document editor's view geometry: pages stacked downwards in
// millimetres with a gap of the same number of pixels at every zoom, the
// two zooms (actual size, whole page), the scroll ranges with their 5 mm
// border, the view origin taken from the scroll positions, the text area,
// the header and footer shown on each page, scrolling the caret into view
// and the repaints done at once. Leans on qDocInfo's conversions and the
// pane's scroller.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocruler.h"
#include "docmodel/qparaformat.h"
#include "ui/qpanescroller.h"

namespace {

// Scroll position 0 maps to an origin of -5, which leaves this strip free before the page's left
// and top edges.
constexpr double kBorderMm = 5.0;
constexpr double kInchPerMm = 0.03937007874015748;
// updatePageGeometry keeps the margins and enlarges the page when less than this would remain
// between them.
constexpr double kMinBodyMm = 10.0;

}  // namespace

// ---------------------------------------------------------------- origin

int qDocEditor::updateViewTop() {
    // yOrigin is the document position, in millimetres, shown at deviceY. The same scroll position
    // and scale give the same double, so the exact comparison detects a real change.
    double top = double(scroller().firstLine) * view.scrollRowPx / docInfo.yScale - kBorderMm;
    if (top == docInfo.yOrigin) return 0;
    docInfo.yOrigin = top;
    return 1;
}

int qDocEditor::updateViewLeft(int repaint) {
    double left = double(scroller().firstColumn) * view.scrollColumnPx / docInfo.xScale - kBorderMm;
    if (left == docInfo.xOrigin) return 0;
    docInfo.xOrigin = left;
    if (repaint) {
        if (ruler) ruler->invalidate();
        updateWindowNow();
    }
    return 1;
}

// Both updates run before the results are combined; calling them inside the || would skip the
// horizontal one whenever the top had moved.
int qDocEditor::updateViewOrigin() {
    int top = updateViewTop();
    int left = updateViewLeft(1);
    return top || left;
}

zRect qDocEditor::textClientRect() const {
    zRect r = exists() ? clientRect() : zRect{};
    r.left = docInfo.deviceX;
    r.top = docInfo.deviceY;
    return r;
}

zRect qDocEditor::textArea() const {
    zRect r = textClientRect();
    // xOrigin is negative while the border shows: at -5 mm and 4 pixels per mm the page edge lies
    // 20 pixels right of deviceX.
    int left = docInfo.deviceX + int(std::floor(-docInfo.xOrigin * docInfo.xScale));
    int right = docInfo.deviceX + int(std::floor((docInfo.pageWidth - docInfo.xOrigin) * docInfo.xScale));
    r.left = std::max(r.left, left);
    r.right = std::min(r.right, right);
    return r;
}

// ---------------------------------------------------------------- pages

int qDocEditor::pageIndexAt(double y) const {
    // The gap belongs to the page above it. The 0.01 mm absorbs rounding at a page's top edge:
    // with a pitch of 300 mm, 299.995 already gives page 1, while 298 gives page 0.
    double k = std::floor((y + 0.01) / (view.viewPageHeight + view.pageGap));
    int last = std::max(pages.pageCount - 1, 0);
    // Written as a negation so that NaN gives page 0 too, as negative positions do. The upper
    // limit is tested while k is still a double, so the cast to int cannot overflow.
    if (!(k >= 0)) return 0;
    return k > last ? last : int(k);
}

// Pages count from 0, so the left-page section applies to indexes 1, 3, 5. A disabled variant
// falls back to the main section, so the result is never null.
qDocSection* qDocEditor::headerSectionOf(int page) {
    if (page == 0 && firstHeaderSection.enabled) return &firstHeaderSection;
    if (page % 2 == 1 && leftHeaderSection.enabled) return &leftHeaderSection;
    return &headerSection;
}

qDocSection* qDocEditor::footerSectionOf(int page) {
    if (page == 0 && firstFooterSection.enabled) return &firstFooterSection;
    if (page % 2 == 1 && leftFooterSection.enabled) return &leftFooterSection;
    return &footerSection;
}

// With margins hidden, updatePageGeometry sets topMargin to 0 and this band is empty.
void qDocEditor::headerArea(int page, double& top, double& bottom) const {
    top = page * (view.viewPageHeight + view.pageGap);
    bottom = top + docInfo.topMargin;
}

void qDocEditor::footerArea(int page, double& top, double& bottom) const {
    bottom = page * (view.viewPageHeight + view.pageGap) + view.viewPageHeight;
    top = bottom - docInfo.bottomMargin;
}

double qDocEditor::headerTop(int page) {
    return page * (view.viewPageHeight + view.pageGap) + headerSectionOf(page)->distance;
}

double qDocEditor::footerTop(int page) {
    const qDocSection* s = footerSectionOf(page);
    // The section's height as laid out: from its first paragraph's top to
    // its last paragraph's bottom.
    double height = 0;
    // A section without a first paragraph keeps height 0. The walk below stops at the first index
    // that has no paragraph, so such an index must separate this section from the next.
    if (qParaSpec* first = paraSpec(s->firstPara)) {
        int last = s->firstPara;
        while (paraSpec(last + 1)) ++last;
        height = paraSpec(last)->bottom - first->top;
    }
    double bottom = page * (view.viewPageHeight + view.pageGap) + view.viewPageHeight;
    // The footer's distance is measured up from the page bottom to the section's bottom: bottom
    // 297, distance 10 and height 8 give a top of 279.
    return bottom - s->distance - height;
}

// Picks the page on which a header or footer paragraph is to be shown. It relies on the paragraph
// order: headers, then footers, then the body from bodyStart().
void qDocEditor::sectionPageOf(int para, int& inHeader, int& inFooter, int& page) {
    inHeader = para < footerSection.firstPara;
    inFooter = !inHeader && para < bodyStart();
    page = 0;
    if (!inHeader && !inFooter) return;
    int e = 0;
    if (marginsShown) {
        zRect c = exists() ? clientRect() : zRect{};
        int edge = inHeader ? c.bottom : c.top;
        double y = (edge + 0.5 - docInfo.deviceY) / docInfo.yScale + docInfo.yOrigin;
        // e is the page at the window's bottom edge for a header, at its top edge for a footer.
        // The limit of pageCount - 2 leaves room for the last step of 2 below: with 5 pages e is
        // at most 3, so a start of 0 ends at 4, the last page.
        e = std::min(pageIndexAt(y), pages.pageCount - 2);
    }
    qDocSection& main = inHeader ? headerSection : footerSection;
    qDocSection& first = inHeader ? firstHeaderSection : firstFooterSection;
    qDocSection& left = inHeader ? leftHeaderSection : leftFooterSection;
    int start = 0;
    // Which section the paragraph is in: the groups run main, first-page,
    // even-page.
    if (para >= left.firstPara) {
        start = (!inHeader || pages.pageCount > 1) ? 1 : 0;
    } else if (para >= first.firstPara) {
        // The first-page section appears on page 0 only, whatever part of the document is in view.
        page = 0;
        return;
    } else {
        // An enabled first-page section takes page 0, so the main one is looked for from page 2; a
        // header with two pages or fewer stays at 0.
        start = first.enabled && (!inHeader || pages.pageCount > 2) ? 2 : 0;
    }
    (void)main;
    while (start < e) start += 2;
    page = start;
}

// Gives the pixel rows of the header, footer or body area that holds the caret, cut to the window.
// For a page scrolled out of view bottom can end up above top, so callers must expect an empty
// band.
void qDocEditor::caretBand(int& top, int& bottom) const {
    double pageTop = caretInfo.caretPage * (view.viewPageHeight + view.pageGap);
    auto px = [this](double y) { return docInfo.deviceY + int(std::floor((y - docInfo.yOrigin) * docInfo.yScale)); };
    if (caretInfo.caretInHeader) {
        top = px(pageTop);
        bottom = px(pageTop + docInfo.topMargin) - 2;
    } else if (caretInfo.caretInFooter) {
        top = px(pageTop + view.viewPageHeight - docInfo.bottomMargin) + 2;
        bottom = px(pageTop + view.viewPageHeight);
    } else {
        top = px(pageTop + docInfo.topMargin);
        bottom = px(pageTop + view.viewPageHeight - docInfo.bottomMargin);
    }
    zRect c = exists() ? clientRect() : zRect{};
    top = std::max(top, c.top);
    bottom = std::min(bottom, c.bottom);
}

// ---------------------------------------------------------------- geometry and zoom

void qDocEditor::updatePageGeometry() {
    // The setup margins stay untouched here, while topMargin and bottomMargin drop to 0 when
    // margins are hidden; page arithmetic must therefore start from the setup values.
    const double* setup = docInfo.pageMargins;  // left, top, right, bottom
    if (docInfo.pageHeight - setup[1] - setup[3] < kMinBodyMm) docInfo.pageHeight = setup[1] + setup[3] + kMinBodyMm;
    if (docInfo.pageWidth - setup[0] - setup[2] < kMinBodyMm) docInfo.pageWidth = setup[0] + setup[2] + kMinBodyMm;
    docInfo.leftMargin = setup[0];
    docInfo.rightMargin = setup[2];
    double body = docInfo.snapUpToPixels(docInfo.pageHeight - setup[1] - setup[3]);
    docInfo.bodyHeight = docInfo.pageHeight - setup[1] - setup[3];
    if (marginsShown) {
        docInfo.topMargin = docInfo.snapUpToPixels(setup[1]);
        docInfo.bottomMargin = docInfo.snapUpToPixels(setup[3]);
        // The snapped parts are added up rather than the whole page snapped, so header, body and
        // footer bands fill the page height exactly.
        view.viewPageHeight = body + docInfo.topMargin + docInfo.bottomMargin;
        view.pageGapBase = docInfo.snapUpToPixels(4.0001);
    } else {
        docInfo.topMargin = docInfo.bottomMargin = 0;
        view.viewPageHeight = body;
        view.pageGapBase = docInfo.snapUpToPixels(1.0001);
    }
    // The base is in pixels, the gap in millimetres: a base of 8 gives 2 mm at 4 pixels per mm and
    // 4 mm at 2. Before a zoom is set the scale may be 0; both zoom methods work out the gap
    // themselves.
    if (docInfo.yScale > 0) view.pageGap = view.pageGapBase / docInfo.yScale;
}

void qDocEditor::showActualSize() {
    view.wholePage = 0;
    docInfo.viewWords[0] = 0;
    // Pixels per millimetre: 96 dpi gives about 3.78. The gap and both scroll ranges depend on the
    // scales, so these come first.
    docInfo.yScale = view.dpiY * kInchPerMm;
    docInfo.xScale = view.dpiX * kInchPerMm;
    view.pageGap = view.pageGapBase / docInfo.yScale;
    objectTable.notifyScaleChanged();
    updateHorizontalRange();
    updateVerticalRange();
    // Brings the text's left margin near the window's left edge. Rounding down keeps the margin in
    // view: 20 mm at 96 dpi with 8-pixel columns gives column 11 and an origin of about 18.3 mm.
    scroller().scrollToColumn(int(std::floor((docInfo.leftMargin + kBorderMm) * docInfo.xScale / view.scrollColumnPx)));
    scroller().scrollToLine(int(std::floor((docInfo.yOrigin + kBorderMm) * docInfo.yScale / view.scrollRowPx)));
    updateViewOrigin();
}

void qDocEditor::fitWholePage() {
    view.wholePage = 1;
    docInfo.viewWords[0] = 1;
    const double oldX = docInfo.xScale, oldY = docInfo.yScale;
    zRect c = textClientRect();
    const double ratioXY = double(view.dpiX) / view.dpiY;
    // The height must fit with one scroll row to spare, the width with one column. For 600 by 800
    // pixels, steps of 15 and 8, and a page of 297 by 210 mm, the scales are 1.97 and 3.77; the
    // smaller wins below.
    double sy = std::max(1.0, (c.bottom - c.top - view.scrollRowPx) / view.viewPageHeight);
    double sx = sy * ratioXY;
    // Neither scale may fall below 1 pixel per mm. Raising one raises the other in proportion,
    // which keeps the dpi ratio.
    if (sx < 1.0) {
        sy = sy / sx;
        sx = 1.0;
    }
    double wx = std::max(1.0, (c.right - c.left - view.scrollColumnPx) / docInfo.pageWidth);
    double wy = wx / ratioXY;
    if (wy < 1.0) {
        wx = wx / wy;
        wy = 1.0;
    }
    if (sx > wx) {
        sx = wx;
        sy = wy;
    }
    if (sx == oldX && sy == oldY) return;
    docInfo.xScale = sx;
    docInfo.yScale = sy;
    view.pageGap = view.pageGapBase / docInfo.yScale;
    objectTable.notifyScaleChanged();
    updateHorizontalRange();
    updateVerticalRange();
    scroller().scrollToColumn(0);
    scroller().scrollToLine(int(std::floor((docInfo.yOrigin + kBorderMm) * docInfo.yScale / view.scrollRowPx + 0.5)));
    updateViewOrigin();
}

void qDocEditor::updateVerticalRange() {
    view.rangePages = pages.pageCount;
    double f = ((view.viewPageHeight + view.pageGap) * std::max(pages.pageCount, 1) + kBorderMm) * docInfo.yScale;
    long long rows = (long long)(f) / view.baseScrollRowPx;
    // The row height is multiplied when the row count would not fit an int: 3,000,000,000 base
    // rows double it and leave half as many. It must be set before the line count and the origin,
    // which both divide or multiply by it.
    view.scrollRowPx = int32_t(view.baseScrollRowPx * (rows / INT_MAX + 1));
    scroller().lineHeight = view.scrollRowPx;
    scroller().setLineCount(int(std::ceil(f / view.scrollRowPx)));
    updateViewTop();
}

void qDocEditor::updateHorizontalRange() {
    scroller().setColumnCount(int(std::ceil((docInfo.pageWidth + kBorderMm) * docInfo.xScale / view.scrollColumnPx)));
    updateViewLeft(1);
}

// ---------------------------------------------------------------- caret into view

int qDocEditor::ensureCaretVisible(const zRect* area) {
    // Scrolls by whole steps until the caret lies within the area, by default the whole text area
    // of the window. Returns 1 only if something moved.
    zRect r = area ? *area : textClientRect();
    if (r.right <= r.left || r.bottom <= r.top) return 0;
    const int w = view.scrollColumnPx, h = view.scrollRowPx;
    int scrolled = 0;
    // Horizontal.
    int x = caretInfo.caretX;
    int cols = 0;
    if (x < r.left + w) {
        cols = (x - r.left - w) / w;
    } else {
        // The edge is the last whole column. In a width of 100 with 8-pixel columns it is 96; a
        // caret at 110 scrolls by 2 columns and lands at 94.
        int edge = r.left + w * ((r.right - r.left) / w);
        if (x > edge) cols = (x - edge - 1) / w + 1;
    }
    if (cols != 0) {
        int before = scroller().firstColumn;
        scroller().scrollToColumn(std::max(0, before + cols));
        updateViewLeft(1);
        // The distance really moved is read back, since the scroller may stop short of the
        // request; caretX is corrected by that amount.
        int moved = scroller().firstColumn - before;
        if (moved) {
            caretInfo.caretX -= moved * w;
            scrolled = 1;
        }
    }
    // Vertical.
    int top = caretInfo.caretY;
    int b = top + caretHeight > r.bottom ? top + caretHeight : top + caretVisibleHeight;
    int t = b - caretHeight;
    int lines = 0;
    // Scrolling towards one end requires a row to spare at the other, so a caret taller than the
    // window does not make the view jump back and forth. Going down, a height of 100 with 15-pixel
    // rows holds 90 pixels of whole rows; b at 110 gives 2 lines and ends at 80.
    if ((b < r.top && t + h < r.bottom) || (t < r.top && b + h < r.bottom))
        lines = (t - r.top) / h - 1;
    else if ((t > r.bottom && b - h > r.top) || (b > r.bottom && t - h > r.top))
        lines = (b - r.top - ((r.bottom - r.top) / h) * h - 1) / h + 1;
    if (lines != 0) {
        int before = scroller().firstLine;
        scroller().scrollToLine(std::max(0, before + lines));
        int moved = scroller().firstLine - before;
        if (moved) {
            updateViewTop();
            caretInfo.caretY -= moved * h;
            if (layoutPending) lineLayout.tracking = 1;
            scrolled = 1;
        }
    }
    if (scrolled) {
        // Under the wait cursor (the end of Replace All far below, say) the
        // window is painted when the loop next paints, not inside the idle
        // step that scrolled it.
        if (!waitCursor) updateWindowNow();
        else if (exists()) invalidate();
    }
    return scrolled;
}

// ---------------------------------------------------------------- repaints

void qDocEditor::updateWindowNow() {
    ++repaintsAtOnce;
    if (!exists()) return;
    // The flag is 0 during the synchronous paint and left at 1 afterwards, whatever it held
    // before.
    caretAfterPaint = 0;
    updateWindow();
    caretAfterPaint = 1;
}

void qDocEditor::repaintAll() {
    if (exists()) invalidate();
    updateWindowNow();
}

void qDocEditor::repaintTextArea() {
    if (exists()) invalidate();
    updateWindowNow();
}

void qDocEditor::repaintObjects() {
    if (!exists()) return;
    // What is already invalid is painted whole first: a refresh must not
    // swallow a plain repaint that waits in the same region. The views
    // that wait for this refresh keep their old pictures through that
    // paint: it may cover only part of a view, and a view redrawn there
    // would count as refreshed while the rest of it showed the old data.
    std::vector<qObject*> waiting;
    // The pointers are kept across the first paint, so painting must not delete objects.
    for (int i = 0; i < objectTable.count; ++i)
        if (qObject* o = objectTable.objectAt(i); o && o->needsRefresh()) {
            waiting.push_back(o);
            o->clearRefresh();
        }
    updateWindowNow();
    // The qualified call bypasses any override and runs the base version, putting back the mark
    // cleared above.
    for (qObject* o : waiting) o->qObject::markForRefresh();
    const zRect area = textArea();
    windowDisplay().invalidate(&area);
    paintCtx.objectRefresh = 1;
    ++objectRefreshes;
    updateWindowNow();
    paintCtx.objectRefresh = 0;
}

void qDocEditor::repaintBand(const zRect& r) {
    if (exists()) windowDisplay().invalidate(&r);
    updateWindowNow();
}

void qDocEditor::repaintRect(const zRect& r) {
    if (exists()) windowDisplay().invalidate(&r);
    paintCtx.partialRepaint = 1;
    updateWindowNow();
    // Reset to 0 rather than to its former value, so these calls must not be nested.
    paintCtx.partialRepaint = 0;
}

void qDocEditor::repaintRectInText(const zRect& r) {
    zRect a = textArea();
    // Rectangles that merely touch the text area do not count as overlapping. An overlapping one
    // is repainted whole, not cut to the area.
    if (std::max(r.left, a.left) >= std::min(r.right, a.right) || std::max(r.top, a.top) >= std::min(r.bottom, a.bottom))
        return;
    repaintRect(r);
}

// Repaints from one pixel above the page's top down to the window's bottom; returns 0 without
// painting when the page starts below the window.
int qDocEditor::repaintFromPage(int page) {
    int y = docInfo.deviceY +
            int(std::floor((page * (view.viewPageHeight + view.pageGap) - docInfo.yOrigin) * docInfo.yScale)) - 1;
    zRect c = textClientRect();
    if (y >= c.bottom) return 0;
    repaintBand(zRect{c.left, y, c.right, c.bottom});
    return 1;
}

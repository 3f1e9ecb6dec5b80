// Printing a document: the page range, the switch of the view values to
// the printer's (printer pixel 0,0 is the printable area's corner, paper
// millimetres without zoom, no special characters) and back, and each page
// printed as header, footer and body lines through the line engine. The
// print job of the toolkit drives it (beginPrint, printPage, nextPage,
// endPrint) on a printer or a PDF display. Leans on the page table, the
// section records, the line engine and the printer page read earlier.
#include <algorithm>
#include <cmath>

#include "doceditor/editor/qdoceditor.h"
#include "docmodel/lines/qparadraw.h"
#include "docmodel/qparaformat.h"
#include "platform/qt/zdisplay.h"

namespace {

// Turns pixels per inch into pixels per millimetre: a 600 dpi device gives a scale of about 23.62.
constexpr double kInchPerMm = 0.03937007874015748;

}  // namespace

// Both bounds are zero-based and inclusive, and a document without pages counts as having one.
// beginPrint starts from printFirstPage, so the range must be set before it.
int qDocEditor::setPrintRange(int all, int current, int from, int to) {
    const int count = std::max(pages.pageCount, 1);
    if (all) {
        printFirstPage = 0;
        printLastPage = count - 1;
    } else if (current) {
        printFirstPage = printLastPage = std::clamp(caretInfo.caretPage, 0, count - 1);
    } else {
        printFirstPage = std::clamp(from, 0, count - 1);
        // With five pages, a last page of -1 or 7 becomes 4, while 2 stays 2.
        printLastPage = to < 0 || to > count - 1 ? count - 1 : to;
    }
    updateWindowNow();
    return printFirstPage;
}

// Saves the screen's view values before enterPrintGeometry overwrites them. The saved set is the
// single copy leavePrintGeometry restores from, so each call needs its endPrint before the next.
int qDocEditor::beginPrint() {
    zDisplay& d = display();
    // The screen's values come back at the end.
    saved_.xOrigin = docInfo.xOrigin;
    saved_.yOrigin = docInfo.yOrigin;
    saved_.xScale = docInfo.xScale;
    saved_.yScale = docInfo.yScale;
    saved_.deviceX = docInfo.deviceX;
    saved_.deviceY = docInfo.deviceY;
    saved_.specialChars = docInfo.showSpecialChars;
    for (int i = 0; i < 3; ++i) saved_.colors[i] = docInfo.colorTable.entry(i);
    saved_.display = docInfo.currentDisplay;
    const double pitch = view.viewPageHeight + view.pageGap;
    printCurrentPage = printFirstPage;
    // Document y at which the first printed page's body begins. With a top margin of 20, a page
    // height of 250 and a gap of 10, page index 2 starts at 20 + 2 * 260 = 540. nextPage advances
    // it by the same pitch.
    printBodyTop = docInfo.topMargin + pitch * printFirstPage;
    printFooterLimit = docInfo.pageHeight - docInfo.pageMargins[3];
    d.setBackMode(zBackMode::Transparent);
    destroyCaret();
    enterPrintGeometry(&d);
    docInfo.curFontIndex = -1;
    docInfo.curFontPixels = 0;
    printing = 1;
    return 1;
}

// Saves nothing itself: the caller must have stored the view values first. A null display leaves
// everything as it was.
void qDocEditor::enterPrintGeometry(zDisplay* d) {
    if (!d) return;
    printDisplay = d;
    docInfo.currentDisplay = d;
    docInfo.xOrigin = docInfo.printerPage[0];
    docInfo.yOrigin = docInfo.printerPage[1];
    docInfo.deviceX = docInfo.deviceY = 0;
    docInfo.showSpecialChars = 0;
    docInfo.xScale = d->logPixelsX() * kInchPerMm;
    docInfo.yScale = d->logPixelsY() * kInchPerMm;
    auto set = [this](int i, zColor c) {
        // A colour table with fewer than three entries is left short rather than written past its
        // end.
        if (i >= docInfo.colorTable.count) return;
        qColorEntry& e = docInfo.colorTable.entries[i];
        e.red = uint8_t(zRed(c));
        e.green = uint8_t(zGreen(c));
        e.blue = uint8_t(zBlue(c));
    };
    set(0, d->textColor());
    set(1, d->backColor());
    set(2, zRGB(128, 128, 128));
    // The remembered font and pixel size were chosen under the previous scale, so they are dropped
    // and must not be reused here.
    docInfo.curFontIndex = -1;
    docInfo.curFontPixels = 0;
}

void qDocEditor::leavePrintGeometry() {
    docInfo.xOrigin = saved_.xOrigin;
    docInfo.yOrigin = saved_.yOrigin;
    docInfo.xScale = saved_.xScale;
    docInfo.yScale = saved_.yScale;
    docInfo.deviceX = saved_.deviceX;
    docInfo.deviceY = saved_.deviceY;
    docInfo.showSpecialChars = saved_.specialChars;
    for (int i = 0; i < 3 && i < docInfo.colorTable.count; ++i) docInfo.colorTable.entries[i] = saved_.colors[i];
    docInfo.currentDisplay = saved_.display ? saved_.display : &windowDisplay();
    docInfo.curFontIndex = -1;
    docInfo.curFontPixels = 0;
}

// The printing flag makes a second call, or one without beginPrint, do nothing, so stale saved
// values never replace the screen's. The caret comes back last, once the screen geometry it is
// placed with is restored.
void qDocEditor::endPrinting() {
    if (!printing) return;
    leavePrintGeometry();
    printing = 0;
    printDisplay = nullptr;
    placeCaret();
}

void qDocEditor::endPrint() { endPrinting(); }

// Paper millimetres to device row. With an origin of 5 and a scale of 10, paper y 5 is row 0 and
// 30 is row 250. floor keeps rounding downwards above the origin too: 4.95 gives -1, where a plain
// cast would give 0.
int qDocEditor::printRow(double paperY) const {
    return int(std::floor((paperY - docInfo.yOrigin) * docInfo.yScale));
}

// Prints the current page without advancing; nextPage does that. The result is 1 even when there
// is nothing to draw.
int qDocEditor::printPage() {
    if (printCurrentPage > printLastPage || !printDisplay) return 1;
    zDisplay& d = *printDisplay;
    const zSize size = d.deviceSize();
    const zRect band{0, 0, size.cx, size.cy};
    if (band.isEmpty()) return 1;
    qDocPaintContext& pc = printCtx;
    pc.draw = qParaDrawContext{};
    // No paragraph has index -1, so no selection is marked on paper.
    pc.draw.selStartPara = pc.draw.selEndPara = pc.draw.selOtherPara = -1;
    pc.draw.docInfo = &docInfo;
    pc.draw.paintRect = band;
    pc.draw.page = printCurrentPage;
    const double topOffset = docInfo.printerPage[1];
    pc.bandTop = std::max((band.top + 0.5) / docInfo.yScale + docInfo.yOrigin - topOffset, 0.0);
    pc.bandBottom = (band.bottom + 0.5) / docInfo.yScale + docInfo.yOrigin - topOffset;
    if (pc.bandBottom < 0) pc.bandBottom = 0;
    if (pc.bandBottom <= pc.bandTop) return 1;
    d.setBackMode(zBackMode::Transparent);
    const double setupTop = docInfo.pageMargins[1];
    if (pc.bandTop < setupTop) printPageHeader();
    if (printFooterLimit < pc.bandBottom) printPageFooter();

    // Body: document y + section top is paper y. It ends where the footer's
    // margin begins, as on the screen: a line taller than the page stands
    // first on its page and is cut there, not printed on over the footer
    // to the paper's edge.
    const double sectionTop = setupTop - printBodyTop;
    const double bodyBottom = std::min(pc.bandBottom, printFooterLimit);
    if (bodyBottom <= pc.bandTop) return 1;
    zRect bodyClip = band;
    bodyClip.bottom = std::min(bodyClip.bottom, printRow(printFooterLimit));
    if (bodyClip.isEmpty()) return 1;
    d.setClip(bodyClip);
    const int k = printCurrentPage;
    const qPageEntry& page = pages.pageAt(k);
    const bool hasNext = k + 1 < pages.pageCount;
    // The default entry only gives the reference something to bind to on the last page; each use
    // of next is guarded by hasNext.
    const qPageEntry& next = hasNext ? pages.pageAt(k + 1) : pages.defaultPage;
    int para = page.firstPara;
    // Skips paragraphs that end above the band, but goes no further than the next page's first
    // paragraph or the section's last one. The line closing a section has no spec, which is what
    // ends the walk.
    while (true) {
        qParaSpec* ps = paraSpec(para);
        if (!ps || ps->bottom + sectionTop >= pc.bandTop) break;
        if (hasNext && para >= next.firstPara) break;
        if (!paraSpec(para + 1)) break;
        ++para;
    }
    int firstLine = para == page.firstPara ? std::max(page.firstLine, 0) : 0;
    for (;;) {
        qParaSpec* ps = paraSpec(para);
        if (!ps || ps->top + sectionTop > bodyBottom) break;
        const int lastLine = hasNext && para == next.firstPara ? next.firstLine : -1;
        if (lastLine >= 0 && firstLine >= lastLine) break;
        qParaDrawContext& ctx = pc.draw;
        ctx.paraIndex = para;
        ctx.lineIndex = firstLine;
        ctx.stopLine = lastLine;
        ctx.baseY = sectionTop;
        // A continued paragraph's own top lies on an earlier page, so its first line here goes to
        // the top of this page's body instead.
        ctx.y = firstLine == 0 ? ps->top : printBodyTop;
        ctx.clipTop = pc.bandTop;
        ctx.clipBottom = bodyBottom;
        drawParagraph(*lineAt(para), ctx);
        if (lastLine >= 0) break;
        ++para;
        firstLine = 0;
    }
    // printSectionBand intersects with the current clip, so a body clip left in place would cut
    // off the next page's header and footer.
    d.clearClip();
    return 1;
}

// Moves the body top and the page index together, as printPage relies on both matching. Returns 0
// once the range is used up.
int qDocEditor::nextPage() {
    printBodyTop += view.viewPageHeight + view.pageGap;
    docInfo.curFontIndex = -1;
    docInfo.curFontPixels = 0;
    ++printCurrentPage;
    return printCurrentPage <= printLastPage ? 1 : 0;
}

void qDocEditor::printPageHeader() {
    qDocPaintContext& pc = printCtx;
    const double savedBottom = pc.bandBottom;
    const double setupTop = docInfo.pageMargins[1];
    // The band is narrowed for the header only and then restored, because the footer test and the
    // body use it afterwards.
    pc.bandBottom = std::min(pc.bandBottom, setupTop);
    qDocSection* s = headerSectionOf(printCurrentPage);
    printSectionBand(*s, s->distance, setupTop);
    pc.bandBottom = savedBottom;
}

void qDocEditor::printPageFooter() {
    qDocPaintContext& pc = printCtx;
    const double savedTop = pc.bandTop;
    pc.bandTop = std::max(pc.bandTop, printFooterLimit);
    qDocSection* s = footerSectionOf(printCurrentPage);
    double height = 0;
    // The footer is placed from its bottom edge, so its height is needed first. On a 297 page with
    // a distance of 10 and a height of 12, it runs from 275 to 287.
    if (qParaSpec* first = paraSpec(s->firstPara)) {
        int last = s->firstPara;
        while (paraSpec(last + 1)) ++last;
        height = paraSpec(last)->bottom - first->top;
    }
    const double bottom = docInfo.pageHeight - s->distance;
    printSectionBand(*s, bottom - height, bottom);
    pc.bandTop = savedTop;
}

// Takes top and bottom in paper y, while the section's paragraphs are measured from the section's
// own top; hence the band is shifted by top in the comparisons below.
void qDocEditor::printSectionBand(qDocSection& section, double top, double bottom) {
    qDocPaintContext& pc = printCtx;
    if (bottom < pc.bandTop || top > pc.bandBottom || !printDisplay) return;
    zDisplay& d = *printDisplay;
    const zRect saved = d.clipBox();
    zRect clip = pc.draw.paintRect;
    clip.top = std::max({clip.top, printRow(top), saved.top});
    clip.bottom = std::min({clip.bottom, printRow(bottom), saved.bottom});
    clip.left = std::max(clip.left, saved.left);
    clip.right = std::min(clip.right, saved.right);
    if (clip.isEmpty()) return;
    d.setClip(clip);
    const double bandTop = std::max(pc.bandTop, top), bandBottom = std::min(pc.bandBottom, bottom);
    for (int para = section.firstPara; qParaSpec* ps = paraSpec(para); ++para) {
        if (ps->bottom < bandTop - top) continue;
        if (ps->top > bandBottom - top) break;
        qParaDrawContext& ctx = pc.draw;
        ctx.paraIndex = para;
        ctx.lineIndex = 0;
        ctx.stopLine = -1;
        ctx.baseY = top;
        ctx.y = ps->top;
        ctx.clipTop = bandTop;
        ctx.clipBottom = bandBottom;
        drawParagraph(*lineAt(para), ctx);
    }
    d.setClip(saved);
}

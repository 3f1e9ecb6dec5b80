// The document editor's relayout requests: every change ends by filling the
// layout cursor (where, how and in which section a pass begins) and starting
// the pass the idle step then carries out - after an edit at the caret, from
// a paragraph, for a whole section or one style, a repagination. Also the
// repaints of header and footer areas and of single paragraphs, and the
// small text-replace steps of the formatting code, the printer's page read
// from the print manager and the reformat after a page or view change.
// Leans on the layout pass (qdoclayout.cpp), the paragraph queries, the
// view geometry and the print manager's facts (qdocoptions.h).
#include <algorithm>
#include <cmath>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qdocruler.h"
#include "docmodel/lines/qparalayout.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparaquery.h"
#include "docmodel/qparasetters.h"
#include "docmodel/qparatext.h"
#include "docmodel/qstyletable.h"

namespace {

constexpr uint8_t kPageBreakByte = 12;
constexpr uint8_t kLineBreakByte = 13;

}  // namespace

// ---------------------------------------------------------------- line tops

double qDocEditor::paraLineTop(int para, int line, int page) {
    qEditLine* rec = para >= 0 && para < lineCount() ? lineAt(para) : nullptr;
    qParaSpec* ps = rec ? paraSpecOf(*rec) : nullptr;
    if (!ps) return 0;
    const double pitch = view.viewPageHeight + view.pageGap;
    int from = 0;
    double y = ps->top + pointsToSnappedMm(ps->laidSpaceBefore, docInfo);
    if (para >= bodyStart() && page >= 0 && page < pages.pageCount) {
        // A paragraph that runs over a page break goes on at the next
        // page's text top.
        const qPageEntry& e = pages.pageAt(page);
        if (e.firstPara == para && e.firstLine > 0 && e.firstLine <= line) {
            from = e.firstLine;
            y = page * pitch + docInfo.topMargin;
        }
    }
    for (int i = from; i < line; ++i) y += paraLineHeight(*rec, i, docInfo);
    return y;
}

double qDocEditor::paraStartY(int para) {
    const int section = sectionOfLine(para);
    const int first = section == 6 ? bodyStart() : sectionRecord(section)->firstPara;
    if (para > first)
        if (const qParaSpec* before = paraSpec(para - 1)) return before->bottom;
    return section == 6 ? docInfo.topMargin : 0.0;
}

// ---------------------------------------------------------------- requests

int qDocEditor::pageOfParaLine(int para, int line) {
    for (int32_t n = pages.pageCount - 1; n > 0; --n) {
        const qPageEntry& e = pages.pageAt(n);
        if (e.firstLine < 0) continue;
        if (e.firstPara < para || (e.firstPara == para && e.firstLine <= line)) return n;
    }
    return 0;
}

int qDocEditor::requestFromLine(qDocLayoutCursor& rq, const qEditLine& rec, int line, int chr, int inSection) {
    const int para = rq.requestPara;
    rq.requestLine = line;
    // Whether the line before may take text now: not from the first line,
    // after a page or line break, or when the first word of the line ends
    // before the position. The caret's line-end preference proves nothing:
    // it outlives the wrap it was set at (a letter typed there joins the
    // next line's first word, which Enter then leaves short enough to go
    // back up).
    bool fixedBefore = line == 0;
    if (!fixedBefore && chr > 0) {
        uint8_t b = uint8_t(rec.text[chr - 1]);
        fixedBefore = b == kPageBreakByte || b == kLineBreakByte;
    }
    if (!fixedBefore) {
        qDocLine* l = paraLineAt(rec, line);
        int32_t w = l ? l->start : 0;
        toNextWordEnd(rec, w);
        fixedBefore = w < chr;
    }
    if (fixedBefore) {
        // A pass from a paragraph's first line starts at the paragraph's
        // top: the engine adds the space before itself.
        rq.requestY = line == 0 ? paraSpecOf(rec)->top : paraLineTop(para, line, rq.requestPage);
        return 0;
    }
    rq.requestLine = line - 1;
    double h = paraLineHeight(rec, line - 1, docInfo);
    if (line == 1) rq.requestY = paraSpecOf(rec)->top;
    else rq.requestY = paraLineTop(para, line, rq.requestPage) - h;
    if (!inSection && rq.requestPage > 0) {
        // The line began its page: the line before is on the page before.
        const qPageEntry& e = pages.pageAt(rq.requestPage);
        if (e.firstPara == para && e.firstLine == line) {
            --rq.requestPage;
            // From the paragraph's first line the pass starts at its top
            // (the space before is the engine's to add).
            if (line > 1) rq.requestY = pages.pageAt(rq.requestPage).y - h;
        }
    }
    return 1;
}

void qDocEditor::relayoutAtCaret(int para, int chr, int lastPara) {
    qDocLayoutCursor rq;
    const qDocPosInfo& c = caretInfo;
    rq.requestMode = 0;
    rq.requestStyle = -1;
    rq.requestInHeader = c.caretInHeader;
    rq.requestInFooter = c.caretInFooter;
    rq.requestPage = std::max(c.caretPage, 0);
    rq.requestPara = c.caretPara;
    rq.requestChar = c.caretChar;
    rq.requestLastPara = lastPara;
    rq.requestEndChar = 0;
    qEditLine* rec = c.caretPara >= 0 && c.caretPara < lineCount() ? lineAt(c.caretPara) : nullptr;
    if (rec && paraSpecOf(*rec)) {
        int line = c.caretLine >= 0 ? c.caretLine : paraLineOfPosition(*rec, c.caretChar, c.caretAtLineEnd != 0);
        // A deletion may have emptied lines (their starts now equal the
        // one before, or the text's end when no break ends the text): the
        // position belongs to the line before them, whose end moved. So
        // does a position at the start of a wrapped line: it is where a
        // deletion left the starts of the lines it took (or where the word
        // cut there now ends), and the word before it may now go up.
        auto isBreak = [](uint8_t b) { return b == kPageBreakByte || b == kLineBreakByte; };
        const bool breakAtEnd = rec->length > 0 && isBreak(uint8_t(rec->text[rec->length - 1]));
        const bool afterBreak = c.caretChar > 0 && c.caretChar <= rec->length && isBreak(uint8_t(rec->text[c.caretChar - 1]));
        // The line after the one the pass then begins with holds the edit:
        // it is broken anew whatever the line before it meets.
        bool stepped = false;
        while (line > 0) {
            const qDocLine* a = paraLineAt(*rec, line - 1);
            const qDocLine* b = paraLineAt(*rec, line);
            if (!a || !b) break;
            const bool emptied = a->start == b->start || (b->start >= rec->length && !breakAtEnd);
            const bool atWrap = b->start == c.caretChar && c.caretChar > 0 && !afterBreak;
            if (!emptied && !atWrap) break;
            --line;
            stepped = true;
        }
        // A body line's page is the page table's: the caret's page is
        // stale when a Backspace stepped back over a page break.
        if (!c.caretInHeader && !c.caretInFooter) rq.requestPage = pageOfParaLine(c.caretPara, line);
        const int back = requestFromLine(rq, *rec, line, c.caretChar, c.caretInHeader || c.caretInFooter);
        rq.requestMode = back || stepped || c.caretAtLineEnd ? LAYOUT_FROM_LINE_BEFORE : LAYOUT_FROM_LINE;
        // Stepped back, the pass may begin two lines above the one that
        // holds the edit (the line before it may go up too). Text typed at
        // the start of a wrapped line went into that line's old record,
        // whose end is stale: a line before it that ends where it began
        // proves nothing. Every line is broken anew until one reaches the
        // edit.
        if (stepped && lastPara <= c.caretPara) {
            rq.requestMode = LAYOUT_TO_POSITION;
            rq.requestLastPara = c.caretPara;
            rq.requestEndChar = c.caretChar;
        }
        // From a paragraph's first line the page is that of its top: the
        // page table may name a paragraph that a join just removed.
        if (!c.caretInHeader && !c.caretInFooter && rq.requestLine == 0) rq.requestPage = pageIndexAt(rq.requestY);
    }
    layoutCursor = rq;
    caretInfo.caretPara = para;
    caretInfo.caretChar = chr;
    caretInfo.caretLine = -1;
    queueOp(DOP_SHOW_CARET, 0, 0);
    startLayout();
}

void qDocEditor::relayoutCaretParagraph(int para, int chr, int lastPara) {
    qDocLayoutCursor rq;
    const qDocPosInfo& c = caretInfo;
    qParaSpec* ps = paraSpec(c.caretPara);
    rq.requestMode = LAYOUT_PARAGRAPHS;
    rq.requestStyle = -1;
    rq.requestInHeader = c.caretInHeader;
    rq.requestInFooter = c.caretInFooter;
    rq.requestPara = c.caretPara;
    rq.requestLine = 0;
    rq.requestLastPara = lastPara;
    rq.requestY = ps ? ps->top : 0;
    rq.requestPage = c.caretInHeader || c.caretInFooter ? std::max(c.caretPage, 0) : pageIndexAt(rq.requestY);
    layoutCursor = rq;
    caretInfo.caretPara = para;
    caretInfo.caretChar = chr;
    caretInfo.caretLine = -1;
    startLayout();
    queueOp(DOP_SHOW_CARET, 0, 0);
}

void qDocEditor::relayoutFromPara(int para, int lastPara) {
    qParaSpec* ps = paraSpec(para);
    if (!ps) return;
    qDocLayoutCursor rq;
    rq.requestMode = LAYOUT_PARAGRAPHS;
    rq.requestStyle = -1;
    rq.requestPara = para;
    rq.requestLine = 0;
    rq.requestLastPara = lastPara;
    rq.requestY = ps->top;
    int inHeader = 0, inFooter = 0, page = 0;
    sectionPageOf(para, inHeader, inFooter, page);
    rq.requestInHeader = inHeader;
    rq.requestInFooter = inFooter;
    rq.requestPage = inHeader || inFooter ? page : pageIndexAt(ps->top);
    layoutCursor = rq;
    startLayout();
}

void qDocEditor::relayoutSection(int section, int style) {
    if (section < DOC_SECTION_FIRST_HEADER || section > DOC_SECTION_BODY) return;
    qDocLayoutCursor rq;
    rq.requestMode = style >= 0 ? LAYOUT_STYLE : LAYOUT_SECTION;
    rq.requestStyle = style >= 0 ? style : -1;
    rq.requestLine = 0;
    rq.requestLastPara = 0;
    qDocSection* forced = nullptr;
    int32_t savedEnabled = 0;
    if (section == DOC_SECTION_BODY) {
        rq.requestPage = 0;
        rq.requestPara = bodyStart();
        rq.requestY = docInfo.topMargin;
        beginWait();
    } else {
        // Store order of the section records: header, first-page header,
        // left-page header, footer, first-page footer, left-page footer.
        static constexpr int kStoreOrder[6] = {1, 2, 0, 4, 5, 3};
        qDocSection* s = sectionRecord(kStoreOrder[section]);
        rq.requestInHeader = section < DOC_SECTION_FIRST_FOOTER;
        rq.requestInFooter = section >= DOC_SECTION_FIRST_FOOTER;
        rq.requestPara = s->firstPara;
        rq.requestY = 0;
        switch (section % 3) {
        case 0: rq.requestPage = 0; break;
        case 1: rq.requestPage = 1; break;
        default:
            rq.requestPage = (section < 3 ? firstHeaderSection : firstFooterSection).enabled ? 2 : 0;
            break;
        }
        // A first-page or left-page variant is laid out even while off.
        if (section % 3 != 2) {
            forced = s;
            savedEnabled = s->enabled;
            s->enabled = 1;
        }
    }
    layoutCursor = rq;
    startLayout();
    if (forced) forced->enabled = savedEnabled;
    if (section == DOC_SECTION_BODY) queueOp(DOP_END_WAIT, 0, 0);
}

void qDocEditor::relayoutStyle(int style) {
    for (int section = DOC_SECTION_FIRST_HEADER; section <= DOC_SECTION_BODY; ++section)
        queueOp(DOP_RELAYOUT_STYLE, section, style);
    queueOp(DOP_PLACE_CARET, 0, 0);
    queueOp(DOP_SHOW_CARET, 0, 0);
    queueOp(DOP_SYNC_FORMAT, 0, 0);
}

void qDocEditor::repaginate() {
    beginWait();
    qDocLayoutCursor rq;
    rq.requestMode = LAYOUT_PAGINATE;
    rq.requestStyle = -1;
    rq.requestPage = 0;
    rq.requestPara = bodyStart();
    rq.requestLine = 0;
    rq.requestY = docInfo.topMargin;
    layoutCursor = rq;
    relayoutFrom = -1;
    startLayout();
    queueOp(DOP_SHOW_CARET, 0, 0);
    queueOp(DOP_END_WAIT, 0, 0);
}

// ---------------------------------------------------------------- header and footer repaint

void qDocEditor::repaintSectionAreas(int header, int k) {
    const qDocSection& main = header ? headerSection : footerSection;
    const qDocSection& first = header ? firstHeaderSection : firstFooterSection;
    const qDocSection& left = header ? leftHeaderSection : leftFooterSection;
    int start = 0, step = 1, only = -1;
    if (k == 0 && first.enabled) {
        only = 0;
    } else if (k % 2 == 1 && left.enabled) {
        start = 1;
        step = 2;
    } else if (main.enabled) {
        start = first.enabled ? 2 : 0;
        step = 2;
        if (!left.enabled) {
            step = 1;
            if (start == 2) start = 1;
        }
    } else {
        return;
    }
    if (pages.pageCount <= 0) return;
    const double pitch = view.viewPageHeight + view.pageGap;
    zRect area = textArea();
    int firstVisible = std::max(0, int(std::floor(rowToY(area.top) / pitch)));
    int lastVisible = std::min(pages.pageCount - 1, int(std::floor(rowToY(area.bottom) / pitch)));
    int from = start, to = lastVisible;
    if (only >= 0) from = to = std::min(only, lastVisible);
    while (from < firstVisible) from += step;
    int marked = 0;
    for (int p = from; p <= to; p += step) {
        double top = 0, bottom = 0;
        if (header) headerArea(p, top, bottom);
        else footerArea(p, top, bottom);
        int a = std::max(pixelRow(top), area.top);
        int b = std::min(pixelRow(bottom) + 1, area.bottom);
        if (a < b) ++marked;
    }
    if (marked) {
        sectionAreaRepaints += marked;
        if (exists()) invalidate();
        updateWindowNow();
    }
}

void qDocEditor::repaintHeaders() {
    if (firstHeaderSection.enabled) repaintSectionAreas(1, 0);
    if (leftHeaderSection.enabled) repaintSectionAreas(1, 1);
    if (headerSection.enabled) repaintSectionAreas(1, firstHeaderSection.enabled ? 2 : 0);
}

void qDocEditor::repaintFooters() {
    if (firstFooterSection.enabled) repaintSectionAreas(0, 0);
    if (leftFooterSection.enabled) repaintSectionAreas(0, 1);
    if (footerSection.enabled) repaintSectionAreas(0, firstFooterSection.enabled ? 2 : 0);
}

// ---------------------------------------------------------------- paragraph repaint

void qDocEditor::repaintParagraph(int para) {
    int inHeader = 0, inFooter = 0, page = 0;
    sectionPageOf(para, inHeader, inFooter, page);
    repaintParagraphArea(para, inHeader, inFooter, page);
}

void qDocEditor::repaintParagraphArea(int para, int inHeader, int inFooter, int page) {
    qParaSpec* ps = paraSpec(para);
    if (!ps) return;
    if (inHeader || inFooter) {
        repaintSectionAreas(inHeader, page);
        return;
    }
    const double pitch = view.viewPageHeight + view.pageGap;
    zRect area = textArea();
    double windowBottom = rowToY(area.bottom);
    int marked = 0;
    double top = ps->top;
    for (int i = pageIndexAt(top); top < ps->bottom && top < windowBottom; ++i) {
        double pageBottom = i * pitch + view.viewPageHeight - docInfo.bottomMargin;
        double bottom = std::min(ps->bottom, pageBottom);
        int a = std::max(pixelRow(top), area.top);
        int b = std::min(pixelRow(bottom) + 1, area.bottom);
        if (a < b) ++marked;
        top = (i + 1) * pitch + docInfo.topMargin;
    }
    if (marked) {
        paragraphBandRepaints += marked;
        if (exists()) invalidate();
        updateWindowNow();
    }
}

void qDocEditor::applyParaAlignment(int para, int inHeader, int inFooter, int page, int alignment) {
    qEditLine* rec = para >= 0 && para < lineCount() ? lineAt(para) : nullptr;
    qParaSpec* ps = rec ? paraSpecOf(*rec) : nullptr;
    if (!ps) return;
    uint8_t before = ps->para.base.align;
    setParaAlignment(*rec, uint8_t(alignment), docInfo.styleTable.paragraphStyle(ps->styleIndex).para);
    if (ps->para.base.align != before) repaintParagraphArea(para, inHeader, inFooter, page);
}

// ---------------------------------------------------------------- text replace steps

int qDocEditor::replaceCode(int para, int32_t& position, const char* bytes, int count) {
    if (!deleteChars(para, position, count)) return 0;
    if (!insertChars(para, position, bytes, count)) return 0;
    position += count;
    return 1;
}

int qDocEditor::insertCode(int para, int32_t& position, const char* bytes, int count) {
    if (!insertChars(para, position, bytes, count)) return 0;
    position += count;
    return 1;
}

// ---------------------------------------------------------------- printer page and reformat

int qDocEditor::readPrinterPage() {
    qPrinterFacts p;
    if (docEditorEnv().printerFacts) p = docEditorEnv().printerFacts();
    if (!p.ready || p.dpiX <= 0 || p.dpiY <= 0) {
        printerPage[0] = 210;
        printerPage[1] = 297;
        for (int i = 2; i < 6; ++i) printerPage[i] = 0;
        bool hadPrinter = !printerName.empty();
        printerName.clear();
        // Objects key their layouts on the document's copy of the name.
        docInfo.printerName.clear();
        return hadPrinter ? 1 : 0;
    }
    const double mmX = 25.4 / p.dpiX, mmY = 25.4 / p.dpiY;
    double printableW = p.printableWidth * mmX, printableH = p.printableHeight * mmY;
    double width = p.pageWidth * mmX, height = p.pageHeight * mmY;
    printerPage[0] = width;
    printerPage[1] = height;
    printerPage[2] = p.offsetX * mmX;
    printerPage[3] = p.offsetY * mmY;
    printerPage[4] = width - printerPage[2] - printableW;
    printerPage[5] = height - printerPage[3] - printableH;
    // Lines are measured on the fixed 600-dpi device whatever the printer,
    // so pages break alike everywhere; only the paper follows it.
    bool changed = usePrinterPage && (width != docInfo.pageWidth || height != docInfo.pageHeight);
    bool renamed = p.name != printerName;
    printerName = p.name;
    docInfo.printerName = p.name;
    if (usePrinterPage) {
        for (int i = 0; i < 4; ++i) docInfo.printerPage[i] = printerPage[2 + i];
        docInfo.pageWidth = width;
        if (docInfo.pageHeight != height) {
            docInfo.pageHeight = height;
            updatePageGeometry();
        }
        if (ruler) ruler->invalidate();
    }
    return renamed || changed ? 1 : 0;
}

void qDocEditor::applyPrinterPage() {
    if (readPrinterPage()) reformat(1, 0);
}

void qDocEditor::updatePrinterPage() {
    bool busy = idleTaskActive && (layoutPending || relayoutRequested || !opQueue.isEmpty());
    if (editable && !busy && !mouseSelecting && !autoScroll && !objectSizing && !objectMoving && !waitCursor) {
        applyPrinterPage();
        return;
    }
    if (!opQueue.contains(DOP_PRINTER_PAGE)) queueOp(DOP_PRINTER_PAGE, 0, 0);
}

void qDocEditor::reformat(int objects, int repaginateBody) {
    destroyCaret();
    paintEnabled = 0;
    if (view.wholePage) fitWholePage();
    else showActualSize();
    paintEnabled = 1;
    paintObjectsEnabled = 0;
    if (objects) {
        if (ruler) ruler->invalidate();
        updateWindowNow();
    } else if (repaginateBody) {
        paintObjectsEnabled = 1;
        paintMarginsEnabled = 0;
    }
    repaintAll();
    paintObjectsEnabled = 1;
    paintMarginsEnabled = 1;
    if (objects) {
        objectTable.adoptDataExtents();
        relayoutAll(1);
    } else if (repaginateBody) {
        repaginate();
    } else {
        repaintTextArea();
        caretInfo.caretLine = -1;
        refreshCaret();
        ensureCaretVisible();
    }
}

// Caret placement: the caret as a position (section, page, paragraph, line,
// character) with its place on the page - located from a paragraph and
// character, hit from a point of the document or of the window, moved to
// its line's start or end and stepped one character or word. Every
// placement ends with the format bar, the ruler and the system caret
// brought up to date. Leans on the line engine (locatePosition,
// hitTestParagraph, the caret steps) and on the view geometry for pages,
// areas and header and footer sections.
#include <algorithm>
#include <cmath>

#include "doceditor/editor/qdoceditor.h"
#include "docmodel/lines/qparapos.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparaquery.h"

namespace {

constexpr uint8_t kPageBreak = 12;
constexpr uint8_t kLineBreak = 13;

}  // namespace

// ---------------------------------------------------------------- locating

void qDocEditor::locateCaret(int page, int para, int line, int chr, int atLineEnd, int inHeader, int inFooter,
                             qDocPosInfo& rec) {
    if (para < 0 || para >= lineCount()) return;
    qEditLine* rl = lineAt(para);
    qParaSpec* ps = rl ? paraSpecOf(*rl) : nullptr;
    if (!ps || !ps->lines) return;
    if (line < 0) {
        // Right after a hard break the caret starts the next line.
        if (chr > 0 && chr <= rl->length) {
            uint8_t before = uint8_t(rl->text[chr - 1]);
            if (before == kPageBreak || before == kLineBreak) atLineEnd = 0;
        }
        line = paraLineOfPosition(*rl, chr, atLineEnd != 0);
    }
    const double pitch = view.viewPageHeight + view.pageGap;
    int firstMark = -1, nextMark = -1, firstLine = 0;
    double paraTop = ps->top, base = 0;
    if (!inHeader && !inFooter) {
        page = pageIndexAt(ps->top);
        // Step over the pages that start inside this paragraph at or
        // before the line.
        while (page + 1 < pages.pageCount) {
            const qPageEntry& e = pages.pageAt(page + 1);
            if (e.firstPara != para || e.firstLine < 0 || e.firstLine > line) break;
            ++page;
        }
        const qPageEntry& cur = pages.pageAt(page);
        if (cur.firstPara == para && cur.firstLine >= 0) firstMark = cur.firstLine;
        if (page + 1 < pages.pageCount && pages.pageAt(page + 1).firstPara == para)
            nextMark = pages.pageAt(page + 1).firstLine;
        if (firstMark > 0) {
            // The paragraph began on an earlier page: its lines here hang
            // from this page's body top.
            firstLine = firstMark;
            paraTop = page * pitch + docInfo.topMargin;
        }
    } else {
        page = std::max(page, 0);
        qDocSection* s = inHeader ? headerSectionOf(page) : footerSectionOf(page);
        if (s->firstPara == para) firstMark = 0;
        base = inHeader ? headerTop(page) : footerTop(page);
    }
    qParaPosInfo& pos = rec.where;
    pos.pageIndex = page;
    pos.pageFirstLine = firstMark;
    pos.lineLimit = nextMark;
    locatePosition(*rl, chr, line, firstLine, paraTop, pos, docInfo);
    fillCaretRecord(rec, page, para, chr, atLineEnd, inHeader ? 1 : inFooter ? 2 : 0, base);
}

void qDocEditor::fillCaretRecord(qDocPosInfo& rec, int page, int para, int chr, int atLineEnd, int area, double base) {
    const qParaPosInfo& pos = rec.where;
    rec.caretPage = page;
    rec.caretPara = para;
    rec.caretLine = pos.lineIndex;
    rec.caretChar = chr;
    rec.caretAtLineEnd = atLineEnd;
    rec.caretInHeader = area == 1;
    rec.caretInFooter = area == 2;
    rec.xMm = pos.x;
    rec.lineTopMm = base + pos.lineTop;
    rec.lineBottomMm = base + pos.lineBottom;
    rec.caretCharAttr = pos.attr;
    rec.caretStyle = pos.styleIndex;
    // At an object (1, 2) or inside a number field (3), and what it is.
    rec.typingMode = pos.hitKind;
    rec.caretFieldCode = pos.hitKind == HIT_FIELD ? pos.fieldCode : 0;
    rec.caretElementValue = pos.hitKind ? pos.hitIndex : -1;
    rec.caretParaAttr.copyFrom(pos.paraAttr);
}

void qDocEditor::relocateCaret() {
    const qDocPosInfo& c = caretInfo;
    locateCaret(c.caretPage, c.caretPara, c.caretLine, c.caretChar, c.caretAtLineEnd, c.caretInHeader,
                c.caretInFooter, caretInfo);
}

int qDocEditor::placeCaretAt(int para, int chr) {
    int inHeader = 0, inFooter = 0, page = 0;
    sectionPageOf(para, inHeader, inFooter, page);
    if ((inHeader || inFooter) && !marginsShown) return 0;
    locateCaret(page, para, -1, chr, 0, inHeader, inFooter, caretInfo);
    refreshAfterCaretMove(1);
    return 1;
}

// ---------------------------------------------------------------- hitting

void qDocEditor::placeCaretAtDocPoint(double x, double y) {
    const double pitch = view.viewPageHeight + view.pageGap;
    const int page = pageIndexAt(y);
    const double pageTop = page * pitch;
    // Which area of the page the point falls into.
    int area = 0;
    if (marginsShown) {
        if (y < pageTop + docInfo.topMargin) area = 1;
        else if (y > pageTop + view.viewPageHeight - docInfo.bottomMargin) area = 2;
    }
    // A selection being made stays in the area of its anchor.
    if ((mouseSelecting || selectionPending) && area != selAnchorArea) return;

    int para = 0, firstLine = 0;
    double base = 0, paraTop = 0;
    qDocSection* section = nullptr;
    if (area == 0) {
        const qPageEntry& e = pages.pageAt(page);
        para = e.firstPara;
        firstLine = std::max(e.firstLine, 0);
        paraTop = pageTop + docInfo.topMargin;
    } else {
        section = area == 1 ? headerSectionOf(page) : footerSectionOf(page);
        para = section->firstPara;
        base = area == 1 ? headerTop(page) : footerTop(page);
        y -= base;
    }
    qParaSpec* ps = paraSpec(para);
    if (!ps) return;
    // Pass the paragraphs that end above the point while the next one
    // starts at or above it.
    for (;;) {
        qParaSpec* next = paraSpec(para + 1);
        if (!(y > ps->bottom && next && next->top <= y)) break;
        ++para;
        ps = next;
        firstLine = 0;
    }
    qDocPosInfo& rec = caretInfo;
    qParaPosInfo& pos = rec.where;
    pos.pageFirstLine = pos.lineLimit = -1;
    if (area == 0) {
        const qPageEntry& cur = pages.pageAt(page);
        if (cur.firstPara == para && cur.firstLine >= 0) pos.pageFirstLine = cur.firstLine;
        if (page + 1 < pages.pageCount && pages.pageAt(page + 1).firstPara == para)
            pos.lineLimit = pages.pageAt(page + 1).firstLine;
        if (pos.pageFirstLine > 0) {
            firstLine = pos.pageFirstLine;
        } else {
            firstLine = 0;
            paraTop = ps->top;
        }
    } else {
        if (section->firstPara == para) pos.pageFirstLine = 0;
        firstLine = 0;
        paraTop = ps->top;
    }
    pos.pageIndex = page;
    hitTestParagraph(*lineAt(para), x, y, firstLine, paraTop, pos, docInfo);
    fillCaretRecord(rec, page, para, pos.position, pos.atLineEnd && !pos.isLastLine, area, base);
}

void qDocEditor::placeCaretAtPoint(double x, double y) {
    // Below what a running pass has laid out nothing is known yet.
    if ((layoutPending || relayoutRequested) && layoutState.paginating && y > lineLayout.lineTop) return;
    placeCaretAtDocPoint(x, y);
    refreshAfterCaretMove(1);
}

void qDocEditor::placeCaretAtDevicePoint(int x, int y) {
    double dx = 0, dy = 0;
    docInfo.devicePointToDoc(x, y, dx, dy);
    placeCaretAtPoint(dx, dy);
}

void qDocEditor::refreshCaret() {
    if ((layoutPending || relayoutRequested) && caretInfo.caretPara >= layoutState.layoutPara) return;
    relocateCaret();
    refreshAfterCaretMove(0);
}

void qDocEditor::refreshAfterCaretMove(int withChars) {
    syncFormatState(withChars);
    syncRuler();
    // placeCaret makes the caret anew when its size or kind changed and
    // otherwise only moves it: destroying it first would make the toolkit
    // repaint its rectangle after every paint, for ever.
    placeCaret();
}

// ---------------------------------------------------------------- line start and end

double qDocEditor::lineStartY() {
    const double pitch = view.viewPageHeight + view.pageGap;
    const int page = std::max(caretInfo.caretPage, 0);
    double top = 0, bottom = 0;
    if (caretInfo.caretInHeader) {
        headerArea(page, top, bottom);
    } else if (caretInfo.caretInFooter) {
        footerArea(page, top, bottom);
    } else {
        top = page * pitch + docInfo.topMargin;
        bottom = page * pitch + view.viewPageHeight - docInfo.bottomMargin;
    }
    double y = caretInfo.lineBottomMm - 0.01;
    if (y <= top) y = top + 0.01;
    else if (y >= bottom) y = bottom - 0.01;
    return y;
}

void qDocEditor::caretToLineStart() {
    placeCaretAtPoint(0, lineStartY());
    ensureCaretVisible();
}

void qDocEditor::caretToLineEnd() {
    const int oldChar = caretInfo.caretChar;
    const int para = caretInfo.caretPara;
    placeCaretAtPoint(2 * docInfo.pageWidth, lineStartY());
    // Extending a selection from the paragraph's end takes the end in.
    if (selectionPending && para == caretInfo.caretPara && para >= 0 && para < lineCount()) {
        const int length = lineAt(para)->length;
        if (oldChar >= length) caretInfo.caretChar = caretInfo.where.position = length + 1;
    }
    ensureCaretVisible();
}

// ---------------------------------------------------------------- steps

int qDocEditor::caretToNextParagraph() {
    const qDocPosInfo& c = caretInfo;
    if (!paraSpec(c.caretPara + 1)) return 0;
    locateCaret(c.caretPage, c.caretPara + 1, 0, 0, 0, c.caretInHeader, c.caretInFooter, caretInfo);
    return 1;
}

int qDocEditor::caretToPreviousParagraph() {
    const qDocPosInfo& c = caretInfo;
    if (c.caretPara <= 0 || !paraSpec(c.caretPara - 1)) return 0;
    const int prev = c.caretPara - 1;
    locateCaret(c.caretPage, prev, -1, lineAt(prev)->length, 0, c.caretInHeader, c.caretInFooter, caretInfo);
    return 1;
}

void qDocEditor::afterStep(int right, int oldChar, double oldX, double oldY, int oldLine) {
    qDocPosInfo& c = caretInfo;
    qParaPosInfo& pos = c.where;
    const int length = lineAt(c.caretPara)->length;
    const double base = c.caretInHeader   ? headerTop(std::max(c.caretPage, 0))
                        : c.caretInFooter ? footerTop(std::max(c.caretPage, 0))
                                          : 0;
    const bool left = right ? pos.position > length : pos.position < 0;
    if (left) {
        // Out of the paragraph: into the neighbour, or back where it was.
        int moved = right ? caretToNextParagraph() : caretToPreviousParagraph();
        if (!moved || c.lineBottomMm == oldY) {
            if (right && selectionPending && !moved) {
                // A pending selection takes in the paragraph's end.
                c.caretChar = pos.position;
            } else {
                c.caretChar = pos.position = oldChar;
                c.xMm = pos.x = oldX;
                if (!moved) return;
            }
        }
    } else {
        fillCaretRecord(c, c.caretPage, c.caretPara, pos.position, 0, c.caretInHeader ? 1 : c.caretInFooter ? 2 : 0,
                     base);
        // Across a page boundary inside the paragraph the line belongs to
        // the other page: locate it there.
        if (right ? pos.lineIndex == pos.lineLimit : (oldLine > pos.lineIndex && oldLine == pos.pageFirstLine))
            relocateCaret();
    }
    refreshAfterCaretMove(1);
    ensureCaretVisible();
}

void qDocEditor::stepCaret(int right, qCaretStepFn step) {
    qDocPosInfo& c = caretInfo;
    if (c.caretPara < 0 || c.caretPara >= lineCount() || !paraSpec(c.caretPara)) return;
    if (c.caretLine < 0) relocateCaret();
    const int oldChar = c.caretChar, oldLine = c.caretLine;
    const double oldX = c.xMm, oldY = c.lineBottomMm;
    c.where.position = c.caretChar;
    step(*lineAt(c.caretPara), c.where, docInfo);
    afterStep(right, oldChar, oldX, oldY, oldLine);
}

void qDocEditor::stepCaretRight() { stepCaret(1, caretRight); }
void qDocEditor::stepCaretWordRight() { stepCaret(1, caretWordRight); }
void qDocEditor::stepCaretLeft() { stepCaret(0, caretLeft); }
void qDocEditor::stepCaretWordLeft() { stepCaret(0, caretWordLeft); }

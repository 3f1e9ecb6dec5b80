// The selection range: its anchor and moving end held as caret positions,
// kept in document order, taken whole over number fields, repainted by
// inverting only the lines between the old and the new moving end, given
// back their geometry after a layout pass, the attributes common to the
// selected text gathered for the format bar and the ruler, the collapse
// onto the caret, the auto-scroll step of a drag outside the window and
// the relayout of a changed selection. Leans on caret placement, the
// paragraph walkers of the document model and the view geometry.
#include <algorithm>
#include <cmath>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocruler.h"
#include "docmodel/lines/qparaposinfo.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparaquery.h"
#include "docmodel/qparatext.h"
#include "docmodel/qstyletable.h"
#include "ui/qpanescroller.h"

namespace {

// Beyond this, right of the caret, a drag takes in a paragraph end or a
// break (mm).
constexpr double kTakeEndMm = 2.0;

bool before(const qSelPos& a, const qSelPos& b) { return a.para < b.para || (a.para == b.para && a.chr < b.chr); }
bool samePlace(const qSelPos& a, const qSelPos& b) { return a.para == b.para && a.chr == b.chr; }

uint8_t byteAt(const qEditLine& rec, int32_t i) {
    return i >= 0 && i < rec.length ? uint8_t(rec.text[i]) : 0;
}

bool isElementCode(uint8_t b) { return b >= PC_FIGURE_NUMBER && b <= PC_DATE; }

// The bits of the paragraph attributes in which b differs from a (floats
// compared exactly, keep fields two bits each).
uint16_t paraDifferences(const qParaAttr& a, const qParaAttr& b) {
    uint16_t m = 0;
    if (a.base.align != b.base.align) m |= PAM_ALIGNMENT;
    if (a.base.rightIndent != b.base.rightIndent) m |= PAM_RIGHT_INDENT;
    if (a.base.firstIndent != b.base.firstIndent) m |= PAM_FIRST_INDENT;
    if (a.base.leftIndent != b.base.leftIndent) m |= PAM_LEFT_INDENT;
    if (a.tabs.differs(b.tabs)) m |= PAM_TABS;
    if (a.base.spaceBefore != b.base.spaceBefore) m |= PAM_SPACE_BEFORE;
    if (a.base.spaceAfter != b.base.spaceAfter) m |= PAM_SPACE_AFTER;
    if (a.base.lineSpacing != b.base.lineSpacing) m |= PAM_LINE_SPACING;
    if ((a.base.keep & 0x03) != (b.base.keep & 0x03)) m |= PAM_KEEP_TOGETHER;
    if ((a.base.keep & 0x0C) != (b.base.keep & 0x0C)) m |= PAM_KEEP_WITH_NEXT;
    return m;
}

}  // namespace

// ---------------------------------------------------------------- ends

namespace {

// Copies a located caret record into a selection end.
void takePosition(qSelPos& p, const qDocPosInfo& c) {
    p.inHeader = c.caretInHeader;
    p.inFooter = c.caretInFooter;
    p.page = c.caretPage;
    p.para = c.caretPara;
    p.line = c.caretLine;
    p.chr = c.caretChar;
    p.atLineEnd = c.caretAtLineEnd;
    p.lineTop = c.lineTopMm;
    p.x = c.xMm;
    p.y = c.lineBottomMm;
}

}  // namespace

void qDocEditor::anchorSelection() {
    const qDocPosInfo& c = caretInfo;
    qEditLine* rec = c.caretPara >= 0 && c.caretPara < lineCount() ? lineAt(c.caretPara) : nullptr;
    qParaSpec* ps = rec ? paraSpecOf(*rec) : nullptr;
    if (!ps) return;
    destroyCaret();
    qSelPos& a = selInfo.anchor;
    takePosition(a, c);
    a.attr = c.caretChar > 0 ? c.caretCharAttr : docInfo.styleTable.paragraphStyle(ps->styleIndex).chars;
    if (c.typingMode == HIT_FIELD) {
        // Inside a number field: the anchor goes to the field's end, or to
        // its start when the caret stands on the terminator.
        int32_t pos = c.caretChar;
        if (byteAt(*rec, pos) != 0) skipToElementEnd(*rec, pos);
        else elementStartBefore(*rec, pos);
        if (pos != a.chr) {
            a.chr = pos;
            recomputeSelectionPoint(a);
        }
    }
    selInfo.moving = a;
    selInfo.next = a;
    selInfo.selStart = &selInfo.anchor;
    selInfo.selEnd = &selInfo.moving;
    selInfo.originPara = a.para;
    selInfo.originChar = a.chr;
    mirrorSelectionEnds();
}

void qDocEditor::setMovingEnd() {
    const qDocPosInfo& c = caretInfo;
    qSelPos& n = selInfo.next;
    takePosition(n, c);
    n.attr = c.caretCharAttr;
    qEditLine* rec = c.caretPara >= 0 && c.caretPara < lineCount() ? lineAt(c.caretPara) : nullptr;
    if (!rec) return;
    if (c.typingMode == HIT_FIELD) {
        // A field is taken whole, toward the side the drag goes.
        int32_t pos = n.chr;
        bool forward = n.para > selInfo.originPara || (n.para == selInfo.originPara && n.chr >= selInfo.originChar);
        if (forward) {
            if (isElementCode(byteAt(*rec, pos - 1))) elementStartBefore(*rec, pos);
            else skipToElementEnd(*rec, pos);
        } else {
            if (pos >= rec->length || byteAt(*rec, pos) == 0) skipToElementEnd(*rec, pos);
            else elementStartBefore(*rec, pos);
        }
        if (pos != n.chr) {
            n.chr = pos;
            n.line = -1;
            recomputeSelectionPoint(n);
        }
    } else if (mouseSelecting) {
        // Right of a paragraph end or a break the drag takes it in.
        uint8_t b = byteAt(*rec, n.chr);
        bool atEnd = n.chr >= rec->length || b == PC_PAGE_BREAK || b == PC_LINE_BREAK;
        if (atEnd && selInfo.dragX > n.x + kTakeEndMm) {
            n.chr += 1;
            n.x = docInfo.pageWidth;
        }
    }
}

void qDocEditor::updateSelection() {
    qSelInfo& s = selInfo;
    if (samePlace(s.next, s.moving)) {
        placeCaret();
        return;
    }
    const bool oldBefore = before(s.moving, s.anchor), oldAfter = before(s.anchor, s.moving);
    const bool newBefore = before(s.next, s.anchor), newAfter = before(s.anchor, s.next);
    int kind = 2;
    if (oldBefore && newBefore) kind = 1;
    else if (oldAfter && newAfter) kind = 3;
    const qSelPos old = s.moving;
    s.moving = s.next;
    repaintSelectionBand(old, s.moving, kind);
    if (before(s.moving, s.anchor)) {
        s.selStart = &s.moving;
        s.selEnd = &s.anchor;
    } else {
        s.selStart = &s.anchor;
        s.selEnd = &s.moving;
    }
    mirrorSelectionEnds();
    if (selectionEmpty) {
        // Back to a plain caret, exactly at the anchor.
        caretInfo.caretInHeader = s.anchor.inHeader;
        caretInfo.caretInFooter = s.anchor.inFooter;
        caretInfo.caretPage = s.anchor.page;
        caretInfo.caretPara = s.anchor.para;
        caretInfo.caretLine = -1;
        caretInfo.caretChar = s.anchor.chr;
        caretInfo.caretAtLineEnd = s.anchor.atLineEnd;
        relocateCaret();
        refreshAfterCaretMove(1);
        onSelectionChanged();
        return;
    }
    scanSelectionAttrs();
    syncFormatState(1);
    syncRuler();
    placeCaret();
    onSelectionChanged();
}

// ---------------------------------------------------------------- attribute summary

void qDocEditor::scanSelectionAttrs() {
    qSelInfo& s = selInfo;
    if (s.empty()) return;
    const qSelPos& a = *s.selStart;
    const qSelPos& b = *s.selEnd;
    s.selCharMixed = 0;
    s.selParaMixed = 0;
    qEditLine* rec = lineAt(a.para);
    qParaSpec* ps = rec ? paraSpecOf(*rec) : nullptr;
    if (!ps) return;
    auto rangeOf = [&](const qEditLine& r, int32_t from, int32_t to, qCharAttr& attr, uint16_t& mask) {
        int32_t end = std::min<int32_t>(to, r.length);
        int firstLine = paraLineOfPosition(r, from, false);
        int lastLine = paraLineOfPosition(r, end, false);
        rangeCharAttrs(r, firstLine, from, lastLine, end, docInfo, attr, mask);
    };
    rangeOf(*rec, a.chr, a.para == b.para ? b.chr : rec->length, s.selCharAttr, s.selCharMixed);
    s.selStyle = ps->styleIndex;
    s.selParaAttr.copyFrom(ps->para);
    s.selParaAttr.resolve(docInfo.styleTable.paragraphStyle(ps->styleIndex).para);
    // An end at character 0 does not take its paragraph in.
    const int last = b.chr > 0 ? b.para : b.para - 1;
    for (int p = a.para + 1; p <= last; ++p) {
        if (s.selCharMixed == DIFF_ALL && s.selParaMixed == PAM_ALL) break;
        qEditLine* r = lineAt(p);
        qParaSpec* q = r ? paraSpecOf(*r) : nullptr;
        if (!q) continue;  // a section's end line
        if (q->styleIndex != s.selStyle) s.selParaMixed |= PAM_STYLE;
        qParaAttr pa;
        pa.copyFrom(q->para);
        pa.resolve(docInfo.styleTable.paragraphStyle(q->styleIndex).para);
        s.selParaMixed |= paraDifferences(s.selParaAttr, pa);
        if (s.selCharMixed != DIFF_ALL) {
            qCharAttr attr;
            uint16_t mask = 0;
            rangeOf(*r, 0, p == b.para ? b.chr : r->length, attr, mask);
            s.selCharMixed |= mask;
            markCharAttrDifferences(s.selCharMixed, s.selCharAttr, attr);
        }
    }
}

// ---------------------------------------------------------------- repainting

void qDocEditor::repaintSelectionBand(const qSelPos& a, const qSelPos& b, int kind) {
    const qSelPos& first = before(b, a) ? b : a;
    const qSelPos& last = before(b, a) ? a : b;
    double top = std::min(first.lineTop, last.lineTop);
    double bottom = std::max(first.y, last.y);
    zRect area = textArea();
    zRect band{area.left, std::max(area.top, pixelRow(top)), area.right,
               std::min(area.bottom, pixelRow(bottom) + 1)};
    if (band.isEmpty()) return;
    selectionBands.push_back(band);
    selectionRepaint = kind;
    selRepaintOld = a;
    selRepaintNew = b;
    if (exists()) windowDisplay().invalidate(&band, kind == 0);
    updateWindowNow();
    selectionRepaint = 0;
}

void qDocEditor::selectionDrawRange(qParaDrawContext& ctx) const {
    const qSelInfo& s = selInfo;
    if (selectionRepaint == 0) {
        ctx.selUpdateMode = 0;
        ctx.selStartPara = s.selStart->para;
        ctx.selStartPos = &s.selStart->chr;
        ctx.selEndPara = s.selEnd->para;
        ctx.selEndPos = &s.selEnd->chr;
        ctx.selOtherPara = ctx.selStartPara;
        ctx.selOtherPos = ctx.selStartPos;
        return;
    }
    // Inverting a change: the old selection (the anchor and the old moving
    // end, in order) and the new moving end as the third mark. The line
    // engine's mode names the span between those marks that changes: with
    // the anchor before both moving ends (class 3) that is the span from
    // the middle mark to the highest, with the anchor after both (class 1)
    // the span from the lowest to the middle one. Handing the class over
    // unchanged inverted the selected text next to the anchor instead, and
    // a Shift+Down left the new line unmarked on the screen.
    const qSelPos& lo = before(selRepaintOld, s.anchor) ? selRepaintOld : s.anchor;
    const qSelPos& hi = before(selRepaintOld, s.anchor) ? s.anchor : selRepaintOld;
    ctx.selUpdateMode = selectionRepaint == 1 ? 3 : selectionRepaint == 3 ? 1 : 2;
    ctx.selStartPara = lo.para;
    ctx.selStartPos = &lo.chr;
    ctx.selEndPara = hi.para;
    ctx.selEndPos = &hi.chr;
    ctx.selOtherPara = selRepaintNew.para;
    ctx.selOtherPos = &selRepaintNew.chr;
}

// ---------------------------------------------------------------- geometry after layout

void qDocEditor::recomputeSelectionPoint(qSelPos& p) {
    qEditLine* rec = p.para >= 0 && p.para < lineCount() ? lineAt(p.para) : nullptr;
    if (!rec || !paraSpecOf(*rec)) return;
    // A selected paragraph end is located at the paragraph's end.
    const bool pastEnd = p.chr > rec->length;
    qDocPosInfo where;
    locateCaret(p.page, p.para, -1, pastEnd ? rec->length : p.chr, p.atLineEnd, p.inHeader, p.inFooter, where);
    p.line = where.caretLine;
    p.page = where.caretPage;
    p.lineTop = where.lineTopMm;
    p.y = where.lineBottomMm;
    p.x = pastEnd ? docInfo.pageWidth : where.xMm;
}

void qDocEditor::recomputeSelectionGeometry() {
    if (selInfo.empty()) return;
    recomputeSelectionPoint(selInfo.anchor);
    recomputeSelectionPoint(selInfo.moving);
    selInfo.next = selInfo.moving;
    mirrorSelectionEnds();
}

// ---------------------------------------------------------------- collapse

int qDocEditor::clearSelection() {
    qSelInfo& s = selInfo;
    const bool had = !s.empty();
    const qSelPos from = *s.selStart, to = *s.selEnd;
    collapseSelectionAtCaret();
    if (had) {
        repaintSelectionBand(from, to, 0);
        onSelectionChanged();
    }
    return had ? 1 : 0;
}

void qDocEditor::collapseSelectionAtCaret() {
    qSelInfo& s = selInfo;
    takePosition(s.anchor, caretInfo);
    s.anchor.attr = caretInfo.caretCharAttr;
    s.moving = s.anchor;
    s.next = s.anchor;
    s.selStart = &s.anchor;
    s.selEnd = &s.moving;
    mirrorSelectionEnds();
}

void qDocEditor::mirrorSelectionEnds() {
    const qSelInfo& s = selInfo;
    selEndPara = s.selEnd->para;
    selectionEmpty = s.empty() ? 1 : 0;
}

// ---------------------------------------------------------------- auto-scroll

void qDocEditor::autoScrollStep() {
    autoScroll = 0;
    zRect r = textArea();
    const double oldLeft = docInfo.xOrigin, oldTop = docInfo.yOrigin;
    if (autoScrollDirX == 1) {
        autoScrollPointX = r.left;
        if (!scroller().columnLeft()) autoScrollDirX = 0;
    } else if (autoScrollDirX == 2) {
        autoScrollPointX = r.right;
        if (!scroller().columnRight()) autoScrollDirX = 0;
    }
    if (autoScrollDirY == 1) {
        autoScrollPointY = r.top;
        if (!scroller().lineUp()) autoScrollDirY = 0;
    } else if (autoScrollDirY == 2) {
        autoScrollPointY = r.bottom;
        if (!scroller().lineDown()) autoScrollDirY = 0;
    }
    updateViewTop();
    updateViewLeft(0);
    if (docInfo.xOrigin != oldLeft || docInfo.yOrigin != oldTop) {
        // The scroll moved the pixels; what it uncovered is painted now.
        if (ruler && docInfo.xOrigin != oldLeft) ruler->invalidate();
        updateWindowNow();
    }
    placeCaretAtDevicePoint(autoScrollPointX, autoScrollPointY);
    selInfo.dragX = (autoScrollPointX - docInfo.deviceX + 0.5) / docInfo.xScale + docInfo.xOrigin;
    endCaretMove();
    autoScroll = autoScrollDirX || autoScrollDirY;
}

// ---------------------------------------------------------------- relayout of a changed selection

void qDocEditor::relayoutFromSelection(int lastPara, int endChar) {
    const qSelPos& a = *selInfo.selStart;
    const qSelPos& e = *selInfo.selEnd;
    qEditLine* rec = a.para >= 0 && a.para < lineCount() ? lineAt(a.para) : nullptr;
    if (!rec || !paraSpecOf(*rec)) return;
    qDocLayoutCursor rq;
    rq.requestMode = LAYOUT_TO_POSITION;
    rq.requestStyle = -1;
    rq.requestInHeader = a.inHeader;
    rq.requestInFooter = a.inFooter;
    rq.requestPage = std::max(a.page, 0);
    rq.requestPara = a.para;
    rq.requestChar = a.chr;
    rq.requestLastPara = lastPara;
    rq.requestEndChar = endChar;
    int line = a.line >= 0 ? a.line : paraLineOfPosition(*rec, a.chr, a.atLineEnd != 0);
    requestFromLine(rq, *rec, line, a.chr, a.inHeader || a.inFooter);
    layoutCursor = rq;
    caretInfo.caretInHeader = e.inHeader;
    caretInfo.caretInFooter = e.inFooter;
    caretInfo.caretPage = e.page;
    caretInfo.caretPara = e.para;
    caretInfo.caretChar = e.chr;
    caretInfo.caretLine = -1;
    startLayout();
    queueOp(DOP_SHOW_CARET, 0, 0);
}

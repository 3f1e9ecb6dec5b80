// Deleting the selected range: the Delete command on a selection and the
// removal of a range that typing over a selection, Cut and Paste use. Whole
// paragraphs go through the line store, the partial ones at both ends keep
// their attribute transitions, the objects of the range lose their live
// mark (their table entries stay for undo), and a section never loses its
// last paragraph. Leans on the typing primitives (qdoctyping.cpp), the
// paragraph store and the undo recorders.
#include <algorithm>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocundoops.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparasetters.h"
#include "platform/qui.h"

int qDocEditor::caretInSelection() {
    int sp = 0, ep = 0;
    int32_t sc = 0, ec = 0;
    if (!selectionBounds(sp, sc, ep, ec)) return 0;
    const int p = caretInfo.caretPara;
    const int32_t c = caretInfo.caretChar;
    const bool afterStart = p > sp || (p == sp && c >= sc);
    const bool beforeEnd = p < ep || (p == ep && c <= ec);
    return afterStart && beforeEnd ? 1 : 0;
}

void qDocEditor::releaseObjectsIn(int para, int32_t from, int32_t to) {
    qEditLine* rec = para >= 0 && para < lineCount() ? lineAt(para) : nullptr;
    if (!rec) return;
    const qParaText t(rec->text, rec->length);
    to = std::min(to, t.length);
    for (int32_t i = std::max(from, 0); i < to; i = t.next(i)) {
        const uint8_t b = t.at(i);
        if (b != PC_OBJECT && b != PC_EQUATION) continue;
        const int index = b == PC_OBJECT ? t.numberAt(i + 1) : t.numberAt(i + 3);
        if (index >= objectTable.count) continue;
        qObjectEntry& e = objectTable.entryAt(index);
        if (!(e.flags & OBJENTRY_LIVE)) continue;
        e.flags = uint8_t(e.flags & ~OBJENTRY_LIVE);
        recordMark(UNDO_OBJECT_RELEASED, index);
    }
}

void qDocEditor::deleteSelection() {
    int sp = 0, ep = 0;
    int32_t sc = 0, ec = 0;
    if (!selectionBounds(sp, sc, ep, ec)) return;
    if (!canRunCommand() && !(outputMode == 0 && editable && isBusy())) {
        qUI().beep();
        return;
    }
    beginWait();
    closeUndoStep();
    // The objects of the range are released and its captions counted.
    scanInfo.remapping = 0;
    scanInfo.collecting = 0;
    scanInfo.rangeStartPara = sp;
    scanInfo.rangeStartChar = sc;
    scanInfo.rangeEndPara = ep;
    scanInfo.rangeEndChar = ec;
    fieldsInfo.clearCounters();
    scanRange();
    // Without captions in the range the removal pass would change nothing:
    // the deletion is then a step of its own.
    const bool renumber = fieldsInfo.anyPresent();
    removeSelectedRange(renumber ? 1 : 0);
    if (renumber) {
        fieldsInfo.recordUndo = 1;
        fieldsInfo.renumberRefs = 1;
        startRenumbering();
    }
    queueOp(DOP_END_WAIT, 0, 0);
}

void qDocEditor::removeSelectedRange(int chained) {
    int sp = 0, ep = 0;
    int32_t sc = 0, ec = 0;
    if (!selectionBounds(sp, sc, ep, ec)) return;
    const int oldPara = caretInfo.caretPara, oldChar = caretInfo.caretChar;
    caretInfo.caretPara = sp;
    caretInfo.caretChar = sc;
    caretInfo.caretLine = -1;

    const int32_t endLength = lineLength(ep);
    const bool endWhole = ec > endLength;  // over the end paragraph's break
    int firstWhole = sc > 0 ? sp + 1 : sp;
    int lastWhole = endWhole ? ep : ep - 1;
    if (sp == ep && !endWhole) lastWhole = firstWhole - 1;  // nothing whole

    // The part of a later end paragraph that the range takes.
    if (ep > sp && ec > 0 && !endWhole) {
        const qCharAttr after = attrsBefore(ep, ec);
        deleteBytesKeepingAttrs(ep, 0, ec, styleCharAttrs(ep), after);
    }
    const bool startWhole = firstWhole == sp && lastWhole >= sp;
    bool keepStartEmpty = false;
    if (firstWhole <= lastWhole) {
        const bool noneBefore = !paraSpec(firstWhole - 1), noneAfter = !paraSpec(lastWhole + 1);
        if (noneBefore && noneAfter) {
            // A section keeps its last paragraph, emptied.
            keepStartEmpty = firstWhole == sp;
            ++firstWhole;
        } else if (noneAfter && firstWhole == caretInfo.caretPara) {
            stepCaretBackOne();
        }
        const qParaSpec* first = paraSpec(firstWhole);
        const double firstTop = first ? first->top : 0;
        for (int p = lastWhole; p >= firstWhole; --p) deleteLine(p);
        // The paragraph that moves up into the removed ones' place is laid
        // out from where the first of them began.
        if (first && firstWhole == sp)
            if (qParaSpec* now = paraSpec(sp)) now->top = firstTop;
    }
    bool wide = false;
    if (keepStartEmpty) {
        const qCharAttr s = styleCharAttrs(sp);
        deleteBytesKeepingAttrs(sp, 0, lineLength(sp), s, s);
        caretInfo.caretChar = 0;
    } else if (!startWhole && paraSpec(sp)) {
        if ((ep > sp || endWhole) && paraSpec(sp + 1)) {
            // Over the start paragraph's break: the next remaining
            // paragraph's text follows on with the start's formatting.
            qParaSpec* ps = paraSpec(sp);
            qParaSpec* next = paraSpec(sp + 1);
            const uint8_t style = ps->styleIndex;
            qParaAttr attrs;
            attrs.copyFrom(ps->para);
            wide = style != next->styleIndex || attrs.differs(next->para);
            const qCharAttr before = attrsBefore(sp, sc);
            const qCharAttr after = styleCharAttrs(sp + 1);
            const int32_t n = lineLength(sp) - sc + 1;
            if (deleteChars(sp, sc, n)) {
                if (qEditLine* rec = lineAt(sp)) resetLineStarts(*rec, sc);
                ps = paraSpec(sp);
                if (ps && ps->styleIndex != style) {
                    recordParaStyle(sp, ps->styleIndex, style);
                    ps->styleIndex = style;
                }
                if (ps && ps->para.differs(attrs)) {
                    recordParaAttr(sp, ps->para, attrs);
                    ps->para.copyFrom(attrs);
                }
                if (sc < lineLength(sp) && !(before == after)) {
                    uint16_t m = 0;
                    markCharAttrDifferences(m, before, after);
                    restoreAttrsAt(sp, sc, after, before, m);
                }
            }
        } else {
            const int32_t to = std::min(sp == ep ? ec : lineLength(sp), lineLength(sp));
            deleteBytesKeepingAttrs(sp, sc, to - sc, attrsBefore(sp, sc), attrsBefore(sp, to));
        }
    }
    const int para = caretInfo.caretPara;
    const int32_t chr = std::min(caretInfo.caretChar, lineLength(para));
    caretInfo.caretChar = chr;
    if (wide) relayoutCaretParagraph(para, chr, para);
    else relayoutAtCaret(para, chr, para);
    // Undo gives back the text of every paragraph of the range, the end
    // paragraph's too (and the one after it when its break went): each is
    // broken anew then, not laid out with the lines of the shorter text.
    recordCurrentLayoutCursor(std::max(para, endWhole ? ep + 1 : ep));
    queueOp(DOP_SYNC_FORMAT, 0, 0);
    anchorSelection();
    // The renumbering after the range follows as a second group chained to
    // this one: Undo takes both back at once.
    if (chained) recordMark(UNDO_CHAIN_FORWARD, 0);
    pushUndoPositions(oldPara, oldChar, para, chr, 0);
    closeUndoStep();
    if (chained) recordMark(UNDO_CHAIN_BACK, 0);
    onSelectionChanged();
}

void qDocEditor::selectAll() {
    if (selectedObject) deselectObject();
    clearSelection();
    mouseSelecting = 1;
    placeCaretAtDocPoint(0, docInfo.topMargin + 0.001);
    anchorSelection();
    const double pitch = view.viewPageHeight + view.pageGap;
    placeCaretAtDocPoint(docInfo.pageWidth,
                         view.viewPageHeight + (pages.pageCount - 1) * pitch - (docInfo.bottomMargin + 0.001));
    setMovingEnd();
    updateSelection();
    mouseSelecting = 0;
    refreshCaret();
}

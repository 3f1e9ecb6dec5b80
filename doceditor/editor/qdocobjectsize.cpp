// The end of a drag on a selected object: a frame drag gives the object its
// new width and height, a rubber band inside a graph or image zooms its
// view. Either is recorded for undo, the object's paragraph is laid out
// again, and the object is selected anew only once layout has placed it
// (DOP_SELECT_OBJECT). The drags themselves are tracked by the mouse
// handling (qdocinput.cpp).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocundoops.h"
#include "docmodel/objects/qobject.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparaquery.h"
#include "docmodel/qparatext.h"
#include "foundation/qstream.h"

void qDocEditor::finishObjectSizing() {
    if (!selectedObject) return;
    if (objectSizing) {
        qObject* o = selectedObject;
        const double oldW = o->width(), oldH = o->height();
        bool changed = false;
        if (sizingRect.right != sizingFrom.right) {
            const int px = sizingRect.right - sizingRect.left;
            const double w = px > 0 ? px / docInfo.xScale : 0;
            if (w != oldW) {
                o->setWidth(w);
                changed = true;
            }
        }
        if (sizingRect.top != sizingFrom.top || sizingRect.bottom != sizingFrom.bottom) {
            const int px = sizingRect.bottom - sizingRect.top;
            const double h = px > 0 ? std::ceil(px - 1e-9) / docInfo.yScale : 0;
            if (h != oldH) {
                o->setHeight(h);
                changed = true;
            }
        }
        if (!changed) return;
        closeUndoStep();
        recordObjectSize(selectedObjectIndex, oldW, oldH, o->width(), o->height());
    }
    pendingObjectIndex = selectedObjectIndex;
    pendingObjectPara = caretInfo.caretPara;
    deselectObject();
    const int para = caretInfo.caretPara;
    const int32_t chr = caretInfo.caretChar;
    relayoutAtCaret(para, chr, para);
    recordMark(UNDO_RELAYOUT_FROM, para);
    pushUndoPositions(para, chr, para, chr, 0);
    closeUndoStep();
    queueOp(DOP_SELECT_OBJECT, 0, 0);
}

void qDocEditor::finishObjectZoom() {
    if (!selectedObject) return;
    qObject* o = selectedObject;
    const double oldW = o->width(), oldH = o->height();
    qTape before(64), after(64);
    zRect r = zoomBand;
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    r.left -= selectedObjectRect.left;
    r.right -= selectedObjectRect.left;
    r.top -= selectedObjectRect.top;
    r.bottom -= selectedObjectRect.top;
    if (!o->zoomToRect(r, before, after)) return;
    closeUndoStep();
    recordObjectSettings(selectedObjectIndex, before, after);
    // An image's size follows its zoom.
    finishObjectChange(o->kindLetter() == 'I', oldW, oldH);
}

void qDocEditor::selectPendingObject() {
    qObject* o = pendingObjectIndex >= 0 ? objectTable.objectAt(pendingObjectIndex) : nullptr;
    if (o && paraSpec(caretInfo.caretPara)) {
        relocateCaret();
        // The caret stands before the object when the element at it is
        // the object's; else after it.
        int32_t at = caretInfo.caretChar;
        qEditLine* rec = lineAt(caretInfo.caretPara);
        skipAttrCodesForward(*rec, at);
        const qParaText t(rec->text, rec->length);
        const bool before = t.at(at) == PC_OBJECT && t.numberAt(at + 1) == pendingObjectIndex;
        const double x = before ? caretInfo.xMm + 0.25 * o->width() : caretInfo.xMm - 0.75 * o->width();
        const double y = caretInfo.lineBottomMm - 0.5 * o->height();
        placeCaretAtDocPoint(x, y);
        syncObjectAtCaret();
        if (paneHasFocus()) updateStatusLine();
    }
    pendingObjectIndex = -1;
    pendingObjectPara = -1;
}

void qDocEditor::editSelectedObject() {
    if (!selectedObject) return;
    qObject* o = selectedObject;
    const double oldW = o->width(), oldH = o->height();
    qTape before(64), after(64);
    qExModule* module = mainVariables();
    if (!o->editInDialog(this, before, after, module, isStandalone)) return;
    closeUndoStep();
    const bool settings = before.position() != after.position() ||
                          std::memcmp(before.buffer(), after.buffer(), before.position()) != 0;
    if (settings) recordObjectSettings(selectedObjectIndex, before, after);
    finishObjectChange(o->width() != oldW || o->height() != oldH, oldW, oldH);
    // Play in the object's dialog: its ticks come from the idle list.
    if (o->inOverdrawMode()) setIdleActive(1);
}

// The end of a change to the selected object's settings, in the step the
// caller opened: a new size is recorded and laid out as a sizing drag is;
// otherwise the object is only repainted.
void qDocEditor::finishObjectChange(bool resized, double oldW, double oldH) {
    qObject* o = selectedObject;
    if (resized) {
        recordObjectSize(selectedObjectIndex, oldW, oldH, o->width(), o->height());
        const int32_t sizing = objectSizing;
        objectSizing = 0;
        finishObjectSizing();
        objectSizing = sizing;
        return;
    }
    repaintObjectRect();
    const int para = caretInfo.caretPara;
    const int32_t chr = caretInfo.caretChar;
    recordMark(UNDO_REPAINT_PARA, para);
    pushUndoPositions(para, chr, para, chr, 0);
    closeUndoStep();
}

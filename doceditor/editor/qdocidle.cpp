// The document editor's deferred work: the queue of operations that wait
// for the running layout or for earlier operations, the rule that lets some
// of them overtake an unfinished layout, and the idle step that runs one
// layout step or one operation per call. Leans on the queue of the
// document model and the toolkit's idle list.
#include <new>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "docmodel/objects/qobject.h"
#include "foundation/qmemory.h"
#include "platform/qt/zapp.h"

namespace {

// The operations whose loss would leave the editor stuck: a lost end of
// wait refuses every command for good, a lost half leaves a step half done.
bool mustKeep(int code) { return code == DOP_END_WAIT || code == DOP_UNDO || code == DOP_REDO; }

constexpr int kKeyInsert = 45;
constexpr int kKeyEnd = 35;
constexpr int kModCtrl = 0x04;

}  // namespace

void qDocEditor::refillReserve() {
    for (void*& node : reserveNodes_)
        if (!node) node = qAlloc(sizeof(qDocOp));
}

void qDocEditor::queueOp(int code, int first, int second) {
    // Character formats asked for in a row while busy become one operation
    // over all their attributes.
    if (code == DOP_CHAR_FORMAT && opQueue.tail && opQueue.tail->code == DOP_CHAR_FORMAT) {
        opQueue.tail->first |= first;
        setIdleActive(1);
        return;
    }
    if (!opQueue.append(code, first, second)) {
        if (!mustKeep(code)) return;
        void* block = nullptr;
        for (void*& node : reserveNodes_)
            if (node) {
                block = node;
                node = nullptr;
                break;
            }
        if (!block) return;
        qDocOp* op = new (block) qDocOp;
        op->code = code;
        op->first = first;
        op->second = second;
        opQueue.appendNode(op);
    }
    setIdleActive(1);
}

void qDocEditor::setIdleActive(int on) {
    // The task's key is the flag, not the editor: the pane base keeps an
    // idle task of its own (the first-click guard) under the pane's address.
    if (on && !idleTaskActive) {
        zApp::instance().addIdleTask(&idleTaskActive, [this] { return idleStep(); });
        idleTaskActive = 1;
    } else if (!on && idleTaskActive) {
        zApp::instance().removeIdleTask(&idleTaskActive);
        idleTaskActive = 0;
    }
}

int qDocEditor::headOpMayRun() {
    int32_t code = 0, first = 0, second = 0;
    if (!opQueue.peek(code, first, second)) return 0;
    const int32_t at = layoutState.layoutPara;
    const int32_t caret = caretInfo.caretPara;
    switch (code) {
    case DOP_PRINTER_PAGE: case DOP_SPECIAL_CHARS: case DOP_WHOLE_PAGE: case DOP_MARGINS:
    case DOP_ALIGNMENT: case DOP_START_LAYOUT: case DOP_RELAYOUT_SECTION: case DOP_RELAYOUT_STYLE:
    case DOP_REFORMAT: case DOP_REPAGINATE: case DOP_REPAINT_HEADERS: case DOP_REPAINT_FOOTERS:
    case DOP_REPAINT_PARA: case DOP_UNDO: case DOP_REDO:
        return 1;
    case DOP_RULER_FORMAT:
        return first == 0 || (first == 1 && caret < at);
    case DOP_APPLY_STYLE:
        return selectionEmpty ? caret < at : selEndPara < at;
    case DOP_CHAR_FORMAT:
        return selEndPara < at;
    case DOP_RELAYOUT_FROM:
        return first < at;
    case DOP_KEY:
        if (first == kKeyInsert) return 1;
        if (first == kKeyEnd && (second & kModCtrl)) return 0;
        return caret < at;
    case DOP_TYPE: case DOP_PASTE: case DOP_END_WAIT:
        return caret < at;
    case DOP_PLACE_CARET: case DOP_SHOW_CARET: case DOP_SYNC_FORMAT:
        return caret < at || (caret == at && caretInfo.caretChar < layoutState.layoutChar);
    case DOP_REPLACE_STEP:
        return replacePara < at;
    case DOP_SELECT_OBJECT:
        return pendingObjectPara < at;
    default:  // renumbering, focus and anything unknown wait
        return 0;
    }
}

void qDocEditor::dispatchDeferredOp() {
    int32_t code = 0, first = 0, second = 0;
    if (!opQueue.pop(code, first, second)) return;
    if (code < 0 || code > DOP_LAST) return;
    ++deferredOpsRun;
    runDeferredOp(code, first, second);
}

void qDocEditor::runDeferredOp(int code, int first, int second) {
    switch (code) {
    case DOP_END_WAIT:
        endWait();
        break;
    case DOP_FOCUS:
        if (exists()) setFocus();
        break;
    case DOP_PRINTER_PAGE:
        applyPrinterPage();
        break;
    case DOP_REFORMAT:
        reformat(first == 1, first == 2);
        break;
    case DOP_PLACE_CARET:
        // Until layout has passed the caret's paragraph its line is not
        // known.
        if (layoutPending || relayoutRequested) {
            caretInfo.caretLine = -1;
            if (caretInfo.caretPara >= layoutState.layoutPara) break;
        }
        refreshCaret();
        break;
    case DOP_SHOW_CARET:
        ensureCaretVisible();
        break;
    case DOP_KEY:
        keyAction(first, second);
        break;
    case DOP_SYNC_FORMAT:
        // The caret's attributes as the text now has them (layout has
        // passed it); an argument 1 leaves the character state as it is.
        if (selInfo.empty() && paraSpec(caretInfo.caretPara)) relocateCaret();
        syncFormatState(first == 1 ? 0 : 1);
        syncRuler();
        break;
    case DOP_START_LAYOUT:
        startLayout();
        break;
    case DOP_RELAYOUT_FROM:
        relayoutFromPara(first, second);
        break;
    case DOP_RELAYOUT_SECTION:
        relayoutSection(first, -1);
        break;
    case DOP_RELAYOUT_STYLE:
        relayoutSection(first, second);
        break;
    case DOP_REPAGINATE:
        repaginate();
        break;
    case DOP_REPAINT_HEADERS:
        repaintHeaders();
        break;
    case DOP_REPAINT_FOOTERS:
        repaintFooters();
        break;
    case DOP_REPAINT_PARA:
        repaintParagraph(first);
        break;
    case DOP_TYPE:
        typeQueuedChars();
        break;
    case DOP_CHAR_FORMAT:
        applyCharAttrsToSelection(first);
        break;
    case DOP_APPLY_STYLE:
        applyStyleNow(first);
        break;
    case DOP_RULER_FORMAT:
        applyRulerFormat(first);
        break;
    case DOP_ALIGNMENT:
        applyAlignmentNow(first);
        break;
    case DOP_MARGINS:
        setMarginsShown(first, second);
        break;
    case DOP_WHOLE_PAGE:
        setWholePage(first, second);
        break;
    case DOP_SPECIAL_CHARS:
        setSpecialCharsShown(first);
        break;
    case DOP_RENUMBER:
        renumberFields();
        break;
    case DOP_RENUMBER_INSERTED:
        renumberInserted();
        break;
    case DOP_PASTE:
        insertFromClipboard(first);
        break;
    case DOP_SELECT_OBJECT:
        selectPendingObject();
        break;
    case DOP_REPLACE_STEP:
        replaceAllStep();
        break;
    case DOP_UNDO:
        undo(0);
        break;
    case DOP_REDO:
        redo(0);
        break;
    default:
        break;
    }
}

int qDocEditor::idleStep() {
    refillReserve();
    if (flushPending) {
        if (relayoutRequested) {
            layoutPending = 1;
            relayoutRequested = 0;
        }
        if (layoutPending) layoutVisible();
        else if (!opQueue.isEmpty()) dispatchDeferredOp();
        if (!layoutPending && opQueue.isEmpty()) flushPending = 0;
        return 1;
    }
    int worked = 0;
    if (editable) {
        if (autoScroll) {
            autoScrollStep();
            return 1;
        }
        // A selected object in overdraw mode (a playing sequence) gets one
        // tick per idle call. Only a tick that asked for a repaint is work:
        // the others let the idle list rest between passes, so a frame every
        // 32nd pass comes at the rest's pace, not the machine's.
        if (selectedObject && selectedObject->inOverdrawMode()) {
            if (exists() && selectedObject->countTick(&windowDisplay(), selectedObjectRect, textArea())) {
                updateWindowNow();
                worked = 1;
            }
        }
        if (relayoutRequested) {
            layoutPending = 1;
            relayoutRequested = 0;
            worked = 1;
        }
        if (layoutPending) {
            bool overtake = layoutState.paginating && layoutState.layoutMode <= LAYOUT_PLACE && !opQueue.isEmpty() &&
                            headOpMayRun();
            if (!overtake) {
                layoutVisible();
                return 1;
            }
        }
    }
    if (!opQueue.isEmpty()) {
        if (layoutPending && relayoutFrom < layoutState.layoutPara) relayoutFrom = layoutState.layoutPara;
        dispatchDeferredOp();
        worked = 1;
    }
    if (!worked) {
        // Nothing left: held output paints show now. A playing object keeps
        // the editor in the idle list, resting between its ticks.
        releaseOutputPaints();
        if (!(editable && selectedObject && selectedObject->inOverdrawMode())) setIdleActive(0);
    }
    return worked;
}

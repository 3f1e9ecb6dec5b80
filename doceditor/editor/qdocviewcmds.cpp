// The editor's small view and state commands: the tab kind the ruler sets,
// special characters shown or not, the document's units, the editable mode
// with the cursor, caret and object frame that follow it (and the cursor on
// activation), and the queries the document pane and the program window
// ask: is the body empty, has the document changed since it was saved.
// Leans on the deferred-operation queue (qdocidle.cpp), the system caret
// (qdoccaret.cpp), the cursor and object-frame helpers (qdocstatus.cpp),
// the document bar and the ruler strip.
#include "docmodel/objects/qobject.h"
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qdocruler.h"
#include "ui/qdocbar.h"

// ================================================================ document bar and ruler

void qDocEditor::chooseTabKind(int kind) {
    if (kind < TAB_LEFT || kind > TAB_RIGHT) return;
    docInfo.newTabKind = int16_t(kind);
    if (qDocBar* bar = formatBar()) bar->setTabKind(kind);
}

void qDocEditor::setInches(int state) {
    state = state != 0;
    if (state == docInfo.useInches) return;
    docInfo.useInches = int16_t(state);
    // The ruler's scale and snapping step follow the unit.
    if (rulerShown && ruler) {
        ruler->invalidate();
        updateWindowNow();
    }
}

// ================================================================ special characters

void qDocEditor::showSpecialChars(int state) {
    state = state != 0;
    if (!commandGuard() || state == (docInfo.showSpecialChars != 0)) return;
    if (isBusy()) {
        // As with the other view switches: the reverse of a switch still
        // waiting is refused.
        if (opQueue.contains(DOP_SPECIAL_CHARS)) return;
        queueOp(DOP_SPECIAL_CHARS, state, 0);
        return;
    }
    setSpecialCharsShown(state);
}

void qDocEditor::setSpecialCharsShown(int state) {
    state = state != 0;
    if (state == (docInfo.showSpecialChars != 0)) return;
    docInfo.showSpecialChars = state;
    if (qDocBar* bar = formatBar()) bar->setSpecialCharsShown(state != 0);
    repaintAll();
}

// ================================================================ the editable mode

void qDocEditor::setEditable(int state) {
    state = state != 0;
    if (state == editable) return;
    editable = state;
    if (editable) {
        setPaneCursor(paneHasFocus() ? kCursorIBeam : kCursorArrow);
        placeCaret();
        if (selectedObject) {
            selectedObject->select();
            repaintObjectRect();
        }
    } else {
        // Without the focus the pointer shows that the document is locked
        // (a program writes into it); with the focus the I-beam stays.
        setPaneCursor(paneHasFocus() ? kCursorIBeam : kCursorOwn);
        destroyCaret();
        if (selectedObject) {
            selectedObject->deselect();
            repaintObjectRect();
        }
    }
}

void qDocEditor::activate() { setPaneCursor(editable ? kCursorIBeam : kCursorOwn); }

void qDocEditor::deactivate() { setPaneCursor(editable ? kCursorArrow : kCursorOwn); }

// ================================================================ state queries

int qDocEditor::isBodyEmpty() {
    const int n = lineCount();
    for (int line = bodyStart(); line < n; ++line)
        if (lineLength(line) != 0) return 0;
    return 1;
}

bool qDocEditor::isModified() const { return selUndo.current != selUndo.markA; }

void qDocEditor::markSaved() {
    // Typing goes on amending its open step; closed here, the next edit is
    // a step of its own and moves the ring away from the mark.
    closeUndoStep();
    selUndo.markA = selUndo.current;
    // The document pane refreshes its "Modified" pane and caption there.
    onUndoStateChanged();
}

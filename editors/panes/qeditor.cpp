// qEditor: the program pane's commands, states, buttons and menu items, the
// search commands over the shared dialogs and the confirmed replace.
#include "editors/panes/qeditor.h"

#include <algorithm>

#include "foundation/qmessage.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zscreenmap.h"
#include "ui/qfinddlg.h"
#include "ui/qgotodlg.h"
#include "ui/qprintmanager.h"
#include "ui/qrepmsgdlg.h"

// readOnly goes to the base class alone; paneEditable starts at 1 until setEditable is called.
qEditor::qEditor(zWindow* parent, qProgramSite* site, int maxLinesArg, int maxLineLengthArg, int readOnly)
    : qProgEditor(parent, site, maxLinesArg, maxLineLengthArg, readOnly) {}

// The idle task's lambda holds this pane's address, so the task is taken off before the pane goes.
qEditor::~qEditor() {
    setConfirmTask(false);
    verifyBox.reset();
}

// ---- states ----------------------------------------------------------------------

void qEditor::setEditable(int flag) {
    paneEditable = flag ? 1 : 0;
    // Ends the locked state, so a caller that wants the pane locked calls lockForRun after
    // setEditable, not before.
    paneLocked = 0;
    qTextEditor::setEditable(flag);
    // The bar shows the pane with the focus; another pane must not write its state there, and
    // onFocus sets the bar up when its turn comes.
    if (paneHasFocus()) updateToolBar();
}

// paneEditable stays as it is, and updateToolBar looks at it before paneLocked: the locked bar
// shows only in a pane that setEditable(0) has already made read-only.
void qEditor::lockForRun() {
    paneLocked = 1;
    lockedForRun = 1;
    setReadOnlyCursor(0);
    if (paneHasFocus()) updateToolBar();
}

// True means the command must stop and the user has been told. Exactly 262144 free bytes pass,
// 262143 do not.
bool qEditor::memoryLow() {
    const uint64_t free = program ? program->availableMemory() : availablePageFileMemory();
    if (free >= lowMemoryBytes) return false;
    qHMessage("Memory is very low.  \nOperation aborted.", "Tavoret", this);
    return true;
}

// ---- commands -------------------------------------------------------------------

int qEditor::doEditCommand(int id) {
    // While Replace All (or a drag) runs from the idle task, the text and
    // the selection are its own: a command from the menu or the tool bar is
    // refused like a key, except Copy, which changes nothing.
    if (busy && refusedWhileBusy(id)) {
        zApp::instance().beep();
        return 1;
    }
    // Sorts the commands: some are left to the window, the small ones run at once even when memory
    // is low, and those that break go on to the memory check and the second switch.
    switch (id) {
        case qCmdPasteSpecial:
        case qCmdClearDraft:
        case qCmdClearExtra: return 0;
        case qCmdDelete: deleteSelection(); return 1;
        case qCmdDeleteLine: deleteCaretLine(); return 1;
        case qCmdGoToTop: goToStart(); return 1;
        case qCmdGoToEnd: goToEnd(); return 1;
        case qCmdUndo:
        case qCmdRedo:
        case qCmdCut:
        case qCmdCopy:
        case qCmdPaste:
        case qCmdSelectAll:
        case qCmdBlock:
        case qCmdFold:
        case qCmdFind:
        case qCmdFindAgain:
        case qCmdReplace:
        case qCmdReplaceAgain:
        case qCmdGoToLine: break;
        default: return 0;
    }
    if (memoryLow()) return 1;
    switch (id) {
        case qCmdUndo: undo(); break;
        case qCmdRedo: redo(); break;
        case qCmdCut: cut(); break;
        case qCmdCopy: copy(); break;
        case qCmdPaste: paste(); break;
        case qCmdSelectAll: selectAll(); break;
        case qCmdBlock: makeBlockAtCaret(); break;
        case qCmdFold: toggleFold(); break;
        case qCmdFind: findCommand(); break;
        case qCmdFindAgain: findAgain(); break;
        case qCmdReplace: replaceCommand(); break;
        case qCmdReplaceAgain: replaceAgain(); break;
        case qCmdGoToLine: goToLineCommand(); break;
        default: break;
    }
    return 1;
}

// updateEditMenu greys the same ids while busy. A command added to one list belongs in the other
// too, or the menu would offer what doEditCommand refuses.
bool qEditor::refusedWhileBusy(int id) {
    for (int c : {qCmdUndo, qCmdRedo, qCmdCut, qCmdPaste, qCmdDelete, qCmdDeleteLine, qCmdSelectAll, qCmdBlock,
                  qCmdFold, qCmdFind, qCmdFindAgain, qCmdReplace, qCmdReplaceAgain, qCmdGoToLine, qCmdGoToTop,
                  qCmdGoToEnd})
        if (c == id) return true;
    return false;
}

void qEditor::notFound(const std::string& text, bool up, const char* caption) {
    qIMessage("String '" + text + "' not found" + "\n(searching" + (up ? " up)" : " down)"), caption, this);
}

void qEditor::findCommand() {
    qFindDlg dlg(this, nullptr);
    if (dlg.ok() && !findInfo().text.empty()) findAgain();
}

// Asks for a text only when none is remembered; f refers to the shared record, so what the dialog
// puts there is seen here.
void qEditor::findAgain() {
    qFindInfo& f = findInfo();
    if (f.text.empty()) {
        qFindDlg dlg(this, nullptr);
        if (!dlg.ok() || f.text.empty()) return;
    }
    // Only the first line is searched for, and the cut stays in the shared record: "ab", a line
    // break and "cd" become "ab" for later searches too. A text that begins with a line break
    // becomes empty and ends the command without a message.
    const size_t nl = f.text.find('\n');
    if (nl != std::string::npos) f.text.resize(nl);
    if (f.text.empty()) return;
    if (!find(f.text, f.wholeWord, f.matchCase, f.up() ? 1 : 0, nullptr)) notFound(f.text, f.up(), "Find");
}

void qEditor::replaceCommand() {
    // Without this, replaceAgain would find verifyRunning set and only focus the old box instead
    // of starting with the new texts.
    if (verifyRunning) finishConfirmedReplace();
    qRepDlg dlg(this, nullptr);
    if (dlg.ok() && !repInfo().what.empty()) replaceAgain();
}

void qEditor::replaceAgain() {
    if (verifyRunning) {
        if (verifyBox) verifyBox->setFocus();
        return;
    }
    qRepInfo& r = repInfo();
    if (r.what.empty()) {
        qRepDlg dlg(this, nullptr);
        if (!dlg.ok() || r.what.empty()) return;
    }
    if (r.verify) startConfirmedReplace();
    else replaceDirectly();
}

void qEditor::replaceDirectly() {
    qRepInfo& r = repInfo();
    if (r.what.empty()) return;
    int found = 0;
    if (r.replaceAll) {
        found = replace(r.what, r.with, r.wholeWord, r.matchCase, r.up() ? 1 : 0);
    } else {
        // find selects the match, and replaceSelection then overwrites that selection.
        found = find(r.what, r.wholeWord, r.matchCase, r.up() ? 1 : 0, nullptr);
        if (found) replaceSelection(r.with);
    }
    if (!found) notFound(r.what, r.up(), "Replace");
}

// Makes the box, searches, and only on a match shows the box and starts the idle task that carries
// on in confirmStep. The box must exist before the search because find needs its frame; with no
// match it is dropped without being shown.
void qEditor::startConfirmedReplace() {
    verifyRunning = 0;
    qRepInfo& r = repInfo();
    if (r.what.empty()) return;
    verifyBox = std::make_unique<qRepMsgDlg>(this);
    // The box is a top-level window: its frame is on the screen, while the
    // search keeps the match clear of it in the pane's own cells.
    const zRect box = zMapFromScreen(*this, verifyBox->frameGeometry());
    if (find(r.what, r.wholeWord, r.matchCase, r.up() ? 1 : 0, &box)) {
        verifyBox->show();
        verifyRunning = 1;
        setConfirmTask(true);
    } else {
        verifyBox.reset();
        notFound(r.what, r.up(), "Replace");
    }
}

// Adds or removes the task once, however often it is called. The address of verifyTaskActive is
// the key that addIdleTask and removeIdleTask share.
void qEditor::setConfirmTask(bool on) {
    if (on && !verifyTaskActive) {
        zApp::instance().addIdleTask(&verifyTaskActive, [this] { return confirmStep(); });
        verifyTaskActive = 1;
    } else if (!on && verifyTaskActive) {
        zApp::instance().removeIdleTask(&verifyTaskActive);
        verifyTaskActive = 0;
    }
}

// Leaves the idle task on: the next confirmStep sees verifyRunning at 0 and removes it. The box is
// destroyed here, so a caller must not use a reference to it afterwards.
void qEditor::finishConfirmedReplace() {
    clearSelection();
    verifyBox.reset();
    verifyRunning = 0;
}

// Polls the flags of the box: 0 means nothing to do yet, 1 that an answer was handled. Yes and No
// end the run unless Replace All is set, when they lead to the next search; Stop ends it either
// way.
int qEditor::confirmStep() {
    if (!verifyRunning || !verifyBox) {
        verifyRunning = 0;
        setConfirmTask(false);
        return 0;
    }
    qRepMsgDlg& box = *verifyBox;
    const qRepInfo& r = repInfo();
    bool goOn = false;
    // Tested first: when the user comes back to the box from the text, nothing is replaced, and a
    // Yes or No set at the same time is dropped.
    if (box.reactivated) {
        goOn = true;
    } else if (box.yes) {
        replaceSelection(r.with);
        box.setFocus();
        if (!r.replaceAll) {
            finishConfirmedReplace();
            return 1;
        }
        goOn = true;
    } else if (box.no) {
        clearSelection();
        if (!r.replaceAll) {
            finishConfirmedReplace();
            return 1;
        }
        goOn = true;
    } else if (box.stop) {
        finishConfirmedReplace();
        return 1;
    }
    if (!goOn) return 0;
    // Cleared before the next search, or the next step would take the old answer for the new
    // match.
    box.reactivated = box.yes = box.no = box.stop = 0;
    // Measured again for each search, since the box may have been moved.
    const zRect rect = zMapFromScreen(*this, box.frameGeometry());
    // Running out of matches closes the box without a message; only the first search, in
    // startConfirmedReplace, reports a text not found.
    if (!find(r.what, r.wholeWord, r.matchCase, r.up() ? 1 : 0, &rect)) finishConfirmedReplace();
    return 1;
}

void qEditor::goToLineCommand() {
    qGotoLineDlg dlg(this, nullptr);
    if (!dlg.ok()) return;
    // A negative row means there is no line to go to, and the caret stays.
    const int row = dlg.row(rowCount());
    if (row >= 0) goToRow(row);
}

void qEditor::printProgram(const std::string& moduleName) {
    qPrintManager* pm = printManager();
    if (!pm || !pm->ready()) return;
    // The choices are left in the manager, so printRequested and rangeSelection are valid only
    // after this call.
    pm->askPrintEditor(this);
    if (!pm->printRequested) return;
    const bool selectionOnly = pm->rangeSelection != 0;
    if (selectionOnly && selectionEmpty()) {
        qEMessage("No text selected", "Print", this);
        return;
    }
    preparePrint(selectionOnly ? 1 : 0, moduleName);
    pm->createPrintJob(this, "Program: " + moduleName, 0);
}

// ---- buttons and menu --------------------------------------------------------------

void qEditor::updateEditButtons() {
    if (!program) return;
    const bool sel = !selectionEmpty();
    // Copy needs only a selection and so works in a read-only pane; the buttons that change the
    // text need paneEditable as well.
    program->enableButton(qBarUndo, canUndo() && paneEditable);
    program->enableButton(qBarRedo, canRedo() && paneEditable);
    program->enableButton(qBarCopy, sel);
    program->enableButton(qBarPaste, canPaste() && paneEditable);
    program->enableButton(qBarCut, sel && paneEditable);
    program->setModified(isModified() != 0);
    program->updateCaption();
}

void qEditor::onUndoStateChanged() {
    qProgEditor::onUndoStateChanged();
    if (!program) return;
    program->enableButton(qBarUndo, canUndo() && paneEditable);
    program->enableButton(qBarRedo, canRedo() && paneEditable);
    program->setModified(isModified() != 0);
    program->updateCaption();
}

void qEditor::onSelectionChanged() {
    if (!program) return;
    const bool sel = !selectionEmpty();
    program->enableButton(qBarCopy, sel);
    program->enableButton(qBarCut, sel && paneEditable);
}

void qEditor::onClipboardChanged() {
    if (program) program->enableButton(qBarPaste, paneEditable != 0);
}

void qEditor::updateToolBar() {
    if (!program) return;
    if (paneEditable) {
        updateEditButtons();
        for (int item : {qBarPrint, qBarBlock, qBarReplace, qBarReplaceAgain}) program->enableButton(item, true);
        return;
    }
    // In a pane that is not editable, Print is on only in the locked state. Copy is not touched
    // here; updateEditButtons sets it.
    program->enableButton(qBarPrint, paneLocked != 0);
    for (int item : {qBarUndo, qBarRedo, qBarPaste, qBarCut, qBarBlock, qBarReplace, qBarReplaceAgain})
        program->enableButton(item, false);
}

void qEditor::setupToolBar() {
    updateToolBar();
    if (!program) return;
    for (int item : {qBarSave, qBarFind, qBarFindAgain}) program->enableButton(item, true);
}

void qEditor::updateEditMenu() {
    if (!program) return;
    const bool sel = !selectionEmpty();
    const bool e = paneEditable != 0;
    program->enableMenuItem(qCmdPrint, e || paneLocked);
    program->enableMenuItem(qCmdUndo, canUndo() && e);
    program->enableMenuItem(qCmdRedo, canRedo() && e);
    program->enableMenuItem(qCmdCopy, sel);
    program->enableMenuItem(qCmdPaste, canPaste() && e);
    program->enableMenuItem(qCmdPasteSpecial, false);
    program->enableMenuItem(qCmdCut, sel && e);
    program->enableMenuItem(qCmdDelete, sel && e);
    for (int id : {qCmdDeleteLine, qCmdBlock, qCmdReplace, qCmdReplaceAgain}) program->enableMenuItem(id, e);
    // Comes last so that it overrides the items enabled above.
    if (busy)
        for (int id : {qCmdUndo, qCmdRedo, qCmdCut, qCmdPaste, qCmdDelete, qCmdDeleteLine, qCmdSelectAll, qCmdBlock,
                       qCmdFold, qCmdFind, qCmdFindAgain, qCmdReplace, qCmdReplaceAgain, qCmdGoToLine,
                       qCmdGoToTop, qCmdGoToEnd})
            program->enableMenuItem(id, false);
}

int qEditor::onFocus(bool gained) {
    if (gained) {
        setupToolBar();
        if (program) program->setActivePane(this);
        // Back in the text from the box, the user gives up the match shown
        // (the box, active again, searches on from the caret). The focus the
        // closing Replace dialog hands back can come after the box showed
        // its first match: that one stays selected for the box's answer.
        if (verifyRunning && verifyBox && verifyBox->wasActive()) clearSelection();
        // Still needed after setupToolBar: for a read-only pane that call leaves Copy alone, and
        // the selection may just have been cleared.
        updateEditButtons();
    }
    return qProgEditor::onFocus(gained);
}

// With the focus already here setFocus is skipped, so the bar and the active pane are set
// directly.
void qEditor::onActivate() {
    if (!paneHasFocus()) setFocus();
    setupToolBar();
    if (program) program->setActivePane(this);
}

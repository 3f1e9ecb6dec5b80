// What the program window tells the user: open failures, run-time and link
// errors (a message-pane line and a box each), the caption, the modified
// indicator, the run state on the tool bar and status bar, the documents'
// live objects around runs, and the module-tree operations of the save and
// module commands.
#include "program/panes/qprogram.h"

#include <charconv>
#include <cstdio>

#include "compiler/qcompile.h"
#include "foundation/qmemory.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "editors/panes/qeditor.h"
#include "program/panes/qdocumentpane.h"
#include "program/panes/qinspdlg.h"
#include "program/panes/qmoduledlg.h"
#include "program/panes/qtabctrl.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "ui/qpane.h"
#include "ui/qstatusbar.h"
#include "ui/qtoolbar.h"
#include "values/qruntimeerror.h"

namespace {

void exclamation(const std::string& text, qWindow* owner) {
    qUI().messageBox(text, "Tavoret", qMB_OK | qMB_ICONEXCLAMATION, owner);
}

// "%g" without the process locale: six significant digits, no trailing
// zeros.
std::string shortNumber(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

std::string nameAndExt(const qFileName& f) { return f.name + f.extension; }

// The variable an error names: the one latched with it (none for the
// Draft's output error, which the window found after the slice).
const char* errorVariable(const qExecutor& ex, int32_t code) {
    if (code == RTE_OUTPUT) return nullptr;
    return ex.latchedVarName ? ex.latchedVarName : ex.errorVarName;
}

}  // namespace


void qProgram::reportOpenFailure(const std::string& reason) {
    char status[16];
    std::snprintf(status, sizeof status, "%4x", loadStatus);
    exclamation("Unable to open " + nameAndExt(programFile) + ": " + reason + "\n[" + status + "]   ", this);
}

void qProgram::reportNewerVersion(int32_t version) {
    reportOpenFailure("A newer version of Tavoret is required (>= " + shortNumber(version * 0.001) + ").  ");
}

void qProgram::reportModuleListUnreadable() {
    exclamation("Could not read module list.  ", this);
    loadStatus = 0;
}

void qProgram::reportDocumentUnreadable() {
    exclamation("Could not read document.  ", this);
    loadStatus = 0;
}

void qProgram::writeRunErrorLine(int32_t code) {
    if (!messagePane || !currentExecutor) return;
    // The report is the window's, not the program's: a run that ended for
    // want of memory has often left its values filling the budget to the
    // brim, and the budget must not refuse the line that says so (the text
    // pane would answer with its "Insufficient memory" instead).
    qMemBudgetScope reportOutsideTheBudget(0);
    const int shown = viewRowOf(errorLine) + 1;
    qModule* module = currentExecutor->errorModule ? currentExecutor->errorModule : currentExecutor->currentOwner();
    messagePane->messages().addRunError(errorLine, shown, code,
                                        static_cast<int16_t>(qExecutor::runtimeErrorHelpId(code)),
                                        currentExecutor->runtimeErrorText(code), module, errorVariable(*currentExecutor, code));
    messagePane->invalidate();
    executionErrorsPending = 1;
}

namespace {
enum class RunBox { Fatal, Dll, Run };
}

static void runErrorBox(qProgram& p, RunBox kind, int32_t code, const std::string& given) {
    std::string text = kind == RunBox::Fatal ? "Fatal Error at line "
                       : kind == RunBox::Dll ? "DLL Error at line "
                       : code == 31          ? "At line "
                                             : "Error at line ";
    const std::string linePart = std::to_string(p.viewRowOf(p.errorLine) + 1) + ": ";
    // Bring the module the executor stopped in into the module area.
    qModule* owner = p.currentExecutor ? p.currentExecutor->currentOwner() : nullptr;
    auto* entry = dynamic_cast<qModuleEntry*>(owner);
    if (entry && p.showModule(entry, 1) && p.currentEditor) {
        if (qEditor* pane = p.editorPane(p.currentEditor)) pane->setExecutionLine(p.errorLine, 1);
        p.currentEditor->setErrorLine(p.errorLine);
    }
    text += linePart;
    if (kind != RunBox::Run) {
        text += given;
    } else {
        text += p.currentExecutor ? p.currentExecutor->runtimeErrorText(code) : std::string();
        const char* var = p.currentExecutor ? errorVariable(*p.currentExecutor, code) : nullptr;
        if (var && *var) text += std::string(" (") + var + ")";
    }
    if (p.messagePane) {
        p.messagePane->invalidate();
        p.showBottomPane(p.messagePane);
        p.messagePane->selectCurrent();
    }
    p.executionErrorsPending = 0;
    // The box holds the run until OK; the window under it shows the
    // documents as they will rest then (an image of a matrix the run made
    // at its new size), not the sizes of the run's start.
    p.refreshDocumentsAtRest();
    exclamation(text + "   ", &p);
    if (p.messagePane) p.focusPane(p.messagePane);
}

void qProgram::reportFatalError(const std::string& text) { runErrorBox(*this, RunBox::Fatal, 0, text); }
void qProgram::reportDllError(const std::string& text) { runErrorBox(*this, RunBox::Dll, 0, text); }
void qProgram::showRunErrorBox(int32_t code) { runErrorBox(*this, RunBox::Run, code, {}); }

void qProgram::reportRunFailure(int32_t code) {
    writeRunErrorLine(code);
    const std::string text = currentExecutor ? currentExecutor->runtimeErrorText(code) : std::string();
    if (qExecutor::isDllErrorCode(code)) reportDllError(text);
    else if (qExecutor::isFatalErrorCode(code)) reportFatalError(text);
    else showRunErrorBox(code);
}

void qProgram::reportLinkErrors() {
    if (!messagePane) return;
    showBottomPane(messagePane);
    messagePane->invalidate();
    messagePane->selectFirst(true);
    focusPane(messagePane);
    exclamation("Link Errors   ", this);
}

void qProgram::goToSelectedMessage() {
    if (!messagePane) return;
    qModule* module = messagePane->selectedModule();
    const int line = messagePane->selectedSourceLine();
    const int column = messagePane->selectedColumn();
    auto* entry = dynamic_cast<qModuleEntry*>(module);
    if (line >= 0 && entry && showModule(entry, 1) && currentEditor) editorGoToLine(line, column);
}

void qProgram::followMessage() {
    if (!messagePane) return;
    auto* entry = dynamic_cast<qModuleEntry*>(messagePane->selectedModule());
    const int line = messagePane->selectedSourceLine();
    if (!entry || line < 0 || !showModule(entry, 0)) return;
    qEditor* pane = editorPane(currentEditor);
    if (!pane || line >= pane->lineCount()) return;
    // The line in the middle of the view under the error-line marker, the
    // caret at its start. Nothing is selected: a key typed after a click
    // into the editor must not replace the line the message points at.
    pane->goToLine(line, 0);
    pane->clearSelection();
    pane->setErrorLine(line);
    pane->invalidate();
}

// ---------------------------------------------------------------- caption

std::string qProgram::caption() const {
    const qFileName& file = documentOnly ? reportFile : programFile;
    const std::string base =
        untitledNumber > 0 ? "Program<" + std::to_string(untitledNumber) + ">" : nameAndExt(file);
    const bool editorModified = currentEditor && currentEditor->isModified();
    if (shownPart == -2) {
        std::string c = base + ": input file";
        if (!inputFile.name.empty()) c += " - " + nameAndExt(inputFile) + " (in " + inputFile.folder() + ")";
        return editorModified ? c + "*" : c;
    }
    if (shownPart == -1) return base + ": extra module" + (editorModified ? "*" : "");
    if (shownPart > 0 && shownPart < static_cast<int>(moduleTable.size()) && moduleTable[shownPart]) {
        qModuleEntry* e = moduleTable[shownPart];
        qFileName f(".tav", e->parent ? e->resolvedPath() : (e->fileName ? e->fileName->fullPath : std::string()));
        std::string c = base + ": module - " + nameAndExt(f) + " (in " + f.folder() + ")";
        return editorModified ? c + "*" : c;
    }
    const bool extraModified = extraEditor && extraEditor->isModified();
    if (untitledNumber > 0) {
        bool star = editorModified || (report && report->isModified()) || (extraOpen && extraModified);
        return base + (star ? "*" : "");
    }
    std::string c = (documentOnly ? "Document - " : "") + nameAndExt(file) + " (in " + file.folder() + ")";
    bool star = editorModified || (report && report->isModified()) || (moduleList && moduleList->modified) ||
                extraModified;
    return star ? c + "*" : c;
}

void qProgram::updateCaption() {
    setText(caption());
    const bool mainRow = !(shownPart == -2 || shownPart == -1 ||
                           (shownPart > 0 && shownPart < static_cast<int>(moduleTable.size()) &&
                            moduleTable[shownPart]));
    if (mainRow && untitledNumber <= 0) {
        const std::string name = nameAndExt(programFile);
        if (inspector) inspector->setProgramName(name);
        if (moduleDialog) moduleDialog->setProgramName(name);
    }
}

std::string qProgram::displayName(bool fullPath) const {
    if (untitledNumber > 0) return "Program<" + std::to_string(untitledNumber) + ">";
    return fullPath ? programFile.fullPath : nameAndExt(programFile);
}

void qProgram::refreshModifiedState() {
    if (bars.statusBar) {
        if (currentEditor && isPaneActive(paneOf(currentEditor)))
            bars.statusBar->setModified(currentEditor->isModified());
        else if (shownDocument && isPaneActive(shownDocument))
            bars.statusBar->setModified(shownDocument->isModified());
    }
    updateCaption();
}

// ---------------------------------------------------------------- run state

void qProgram::updateRunState() {
    if (closing || !isActive) return;
    qToolBar* tb = bars.toolBar;
    qProgStatusBar* sb = bars.statusBar;
    if (tb) {
        tb->enableButton(qTB_RUN, !running && !runRequested && !stepRequested);
        tb->enableButton(qTB_PAUSE, !paused && !runRequested && !stepRequested);
        tb->enableButton(qTB_STOP, true);
        tb->enableButton(qTB_STEP_INTO, !running && !runRequested);
        tb->enableButton(qTB_STEP_OVER, !running && !runRequested);
    }
    updateCallButtons();
    if (inspector) inspector->setRunning(running);
    setCursor(zCursor(zCursorShape::Arrow));
    if (running || runRequested) {
        if (tb) {
            tb->setButtonChecked(qTB_RUN, true);
            tb->setButtonChecked(qTB_PAUSE, false);
        }
        if (sb) {
            if (stopRequested) sb->showStopping(true);
            else if (pauseRequested) sb->showPause(true);
            else sb->showRunning();
        }
    } else if (paused || pauseRequested) {
        if (tb) {
            if (!pauseRequested) tb->setButtonChecked(qTB_RUN, false);
            tb->setButtonChecked(qTB_PAUSE, true);
        }
        if (sb) sb->showPause(pauseRequested);
    } else {
        if (tb) {
            if (!stopRequested) tb->setButtonChecked(qTB_RUN, false);
            tb->setButtonChecked(qTB_PAUSE, false);
        }
        if (sb) sb->showStopping(stopRequested);
    }
    updatePaneButtons(nullptr);
    updateMainExtraTabLabels();
    RunCopy& copy = (currentExecutor == mainExecutor) ? mainCopy : extraCopy;
    copy = {running, stepping, paused, executionErrorsPending, errorLine};
    const bool idle = !mainCopy.running && !mainCopy.paused && !extraCopy.running && !extraCopy.paused &&
                      !requestPending;
    if (moduleList) moduleList->editable = idle ? 1 : 0;
    if (moduleDialog) moduleDialog->updateForRunState(idle);
}

void qProgram::updateCallButtons() {
    if (!bars.toolBar) return;
    qExFunction* f = currentExecutor ? currentExecutor->inspectedInstance : nullptr;
    bars.toolBar->enableButton(qTB_CALLING, paused && f && f->caller);
    bars.toolBar->enableButton(qTB_CALLED, paused && f && f != currentExecutor->currentInstance);
}

bool qProgram::isEditable() const { return isShownPartIdle() != 0; }

void qProgram::updatePaneButtons(qPane* pane) {
    if (closing) return;
    if (!pane) {
        if (currentEditor && isPaneActive(paneOf(currentEditor))) pane = paneOf(currentEditor);
        else if (isPaneActive(shownDocument)) pane = shownDocument;
        else if (isPaneActive(bottomPane)) pane = bottomPane;
        else return;
    }
    qToolBar* tb = bars.toolBar;
    if (!tb) return;
    tb->enableButton(qTB_SAVE_MODULE, shownPart > 0 || shownPart < -1);
    tb->enableButton(qTB_MODULES, true);
    if (currentEditor && pane == paneOf(currentEditor)) {
        tb->enableButton(qTB_FIND, true);
        tb->enableButton(qTB_FIND_AGAIN, true);
        tb->enableButton(qTB_REPLACE, isEditable());
        tb->enableButton(qTB_REPLACE_AGAIN, isEditable());
        tb->enableButton(qTB_BLOCK, shownPart >= -1 && isEditable());
    } else if (pane == shownDocument) {
        tb->enableButton(qTB_BLOCK, false);
        tb->enableButton(qTB_FIND, true);
        tb->enableButton(qTB_FIND_AGAIN, true);
        tb->setButtonChecked(qTB_REPORT_DRAFT, shownDocument == report);
    } else {
        for (int i = 5; i <= 15; ++i) tb->enableButton(i, false);
    }
}

// ---------------------------------------------------------------- documents

void qProgram::refreshDocumentObjects() {
    if (closing) return;
    for (qDocumentPane* d : {report, draft})
        if (d) d->markChangedObjects(d == shownDocument);
    // The marks stay with the objects until they are drawn; the variables'
    // marks go, so that the next pass sees only what changes from now on.
    for (qDocumentPane* d : {report, draft})
        if (d) d->clearObjectChanges();
}

void qProgram::bindDocumentObjects() {
    const qCompiledModule* compiled = mainModule && mainModule->proc ? mainModule : nullptr;
    for (qDocumentPane* d : {report, draft})
        if (d) {
            d->setMainModule(compiled);
            d->bindObjects();
        }
}

void qProgram::releaseDocumentObjects() {
    for (qDocumentPane* d : {report, draft})
        if (d) d->unbindObjects();
}

void qProgram::refreshDocumentsAtRest() {
    report->refreshObjectSizes();
    // The Draft relays its layout only when one of its own live objects
    // changed extent: its output may still be queued.
    if (draft && draft->objectExtentsChanged()) draft->refreshObjectSizes();
    refreshDocumentObjects();
    // A document the run still holds read-only (under the run's box) lays
    // the new sizes out only when hurried.
    hurryDocuments();
}

void qProgram::refreshDocumentsForRun() {
    for (qDocumentPane* d : {report, draft})
        if (d) d->setEditable(false);
    for (qDocumentPane* d : {report, draft})
        if (d) d->clearSelection();
    refreshDocumentObjects();
    for (qDocumentPane* d : {report, draft})
        if (d) d->setEditable(true);
}

// ---------------------------------------------------------------- module tree

int qProgram::reloadModuleTree() {
    if (mainCopy.running || mainCopy.paused || extraCopy.running || extraCopy.paused || requestPending) return 0;
    if (mainExecutor) mainExecutor->reset();
    shownModuleList->pendingAction = 4;
    shownModuleList->pendingIndex = -1;
    if (onModuleListAction() != 0) return 0;
    for (qModuleEntry* e : moduleList->entries) e->unload();
    mainModule->nextInstance = nullptr;
    shownModuleList = moduleList;
    moduleList->relinkNeeded = 1;
    int r = moduleList->resolveInstances(moduleList);
    if (moduleDialog) moduleDialog->refreshPane();
    return r;
}

void qProgram::detachMainModuleChain(const std::string& oldPath) {
    qModuleEntry* next = mainModule->nextEntry();
    mainModule->unlinkFromChain();
    if (next) next->loadFile(oldPath, moduleList);
}

void qProgram::openModuleDialog() {
    if (moduleDialog) return;
    zApp::instance().removeIdleTask(&closedDialog_);
    closedDialog_.reset();
    moduleDialogOwned_ = std::make_unique<qModuleDlg>(this, &shownModuleList, displayName(false));
    moduleDialog = moduleDialogOwned_.get();
    // In front of the program window that opened it (a new child of the
    // area would stay behind the active one).
    if (frame()) frame()->activateChild(moduleDialog);
}

int qProgram::inspectorClosed() {
    // The dialog is inside its own close handler: it goes at the next
    // chance, not now.
    closedInspector_.reset(inspector);
    inspector = nullptr;
    return 0;
}

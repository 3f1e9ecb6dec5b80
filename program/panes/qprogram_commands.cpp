// The program window's command dispatcher: every menu, accelerator and
// tool-bar command the main frame does not handle itself reaches onCommand
// here. Each command id either acts on the window (files, modules, run
// control, panes and arrangement) or goes on to the active pane - the shown
// module editor or the shown document - which is how the Edit and Search
// menus reach the editors.
//
// Two things stand in front of every command: while a popup menu of the
// running program is up (commandLock -1) a command is the menu's choice and
// nothing runs; and the memory-hungry commands refuse to start when less
// than 256 KiB of memory is left.
//
// The operations the commands start live elsewhere: run control in
// qprogram_run.cpp, compile and make in qprogram_make.cpp, files in
// qprogram_files.cpp, closing in qprogram_close.cpp.
#include <array>

#include "editors/panes/qeditor.h"
#include "foundation/qmessage.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "platform/qui.h"
#include "program/panes/qdocstandin.h"
#include "program/panes/qmainframe.h"
#include "program/panes/qmoduledlg.h"
#include "program/panes/qmsgeditor.h"
#include "program/panes/qprogram.h"
#include "program/panes/qtabctrl.h"
#include "ui/qprintmanager.h"
#include "program/qmoduleeditor.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "program/qsaveas.h"
#include "ui/qtoolbar.h"

namespace {

// Below this much free memory the guarded commands refuse to start.
constexpr uint64_t kMemoryFloor = 262144;

// qCM_STOP and the save commands are not in the list, so a run can still be stopped and work saved
// when memory is low.
bool isGuarded(int id) {
    static constexpr std::array<int, 14> guarded{qCM_PRINT,    qCM_CREATE_EXECUTABLE, qCM_CREATE_LIBRARY, qCM_COMPILE,
                                                 qCM_MAKE,     qCM_RUN,               qCM_STEP_OVER,      qCM_STEP_INTO,
                                                 qCM_PAUSE,    qCM_CALLING,           qCM_CALLED,         qCM_INSPECT,
                                                 qCM_NOTHING,  qCM_BREAKPOINT};
    for (int g : guarded)
        if (g == id) return true;
    return id == qCM_NEXT_ERROR || id == qCM_PREVIOUS_ERROR;
}

// Commands of the program area that a document-only window ignores.
bool isForPanes(int id) {
    // onCommand answers 1 for these ids when the window has no program panes, so they count as
    // handled and are not forwarded to the document.
    switch (id) {
        case qCM_MODULES: case qCM_SAVE_MODULE: case qCM_SAVE_MODULE_AS: case qCM_SAVE_REPORT_AS: case qCM_SAVE_DRAFT_AS:
        case qCM_SAVE_ALL: case qCM_CREATE_EXECUTABLE: case qCM_CREATE_LIBRARY: case qCM_CLEAR_DRAFT: case qCM_CLEAR_EXTRA:
        case qCM_COMPILE: case qCM_MAKE: case qCM_RUN: case qCM_STEP_OVER: case qCM_STEP_INTO: case qCM_PAUSE: case qCM_STOP:
        case qCM_CALLING: case qCM_CALLED: case qCM_EXEC_POINT: case qCM_SEARCH_EXEC_POINT: case qCM_INSPECT:
        case qCM_BREAKPOINT: case qCM_CLEAR_BREAKPOINTS: case qCM_NEXT_ERROR: case qCM_PREVIOUS_ERROR: case qCM_HORIZONTAL_SPLIT:
        case qCM_VERTICAL_SPLIT: case qCM_MAXIMIZE_PANE: case qCM_TOGGLE_PANES: case qCM_INPUT: case qCM_MESSAGE: case qCM_EXTRA:
        case qCM_REPORT: case qCM_DRAFT: case qCM_REPORT_DRAFT:
            return true;
        default: return false;
    }
}

// The Pause and Run buttons pressed and let go, so that they show up.
void flashRunButtons(qToolBar* tb) {
    if (!tb) return;
    for (int item : {qTB_PAUSE, qTB_RUN}) {
        tb->setButtonChecked(item, true);
        tb->setButtonChecked(item, false);
    }
}

}  // namespace

// A memoryProbe, when set, takes precedence over both the frame's figure and the system's.
uint64_t qProgram::availableMemory() {
    if (memoryProbe) return memoryProbe();
    return mainFrame ? mainFrame->availableMemory() : availablePageFileMemory();
}

// Returns a reference because onCommand writes the menu choice through it. Without a main executor
// or host it refers to a static 0; onCommand writes only when the value is negative, so that 0
// never changes there.
int32_t& qProgram::commandLock() {
    static int32_t none = 0;
    return mainExecutor && mainExecutor->host ? mainExecutor->host->menuChoice : none;
}

std::string qProgram::runningText(const std::string& what) const {
    return extraModule && extraOpen ? what + " while the program (or Extra module) is running   "
                                    : what + " while the program is running   ";
}

// The module editor is tried before the shown document, and only the pane that is active gets the
// command. The result is 0 when neither is, which tells the caller that nobody took it.
int qProgram::forwardCommand(int id, int code) {
    if (qEditor* pane = editorPane(currentEditor); pane && isPaneActive(pane)) return pane->doEditCommand(id);
    if (shownDocument && isPaneActive(shownDocument)) return shownDocument->onCommand(id, code);
    return 0;
}

// Returns 1 for a command dealt with here, including one that was refused or ignored. The checks
// before the switch run in a fixed order: popup choice, module tabs, memory, then program panes.
int qProgram::onCommand(int id, int code) {
    // A popup menu of the running program is up: the command is its choice.
    int32_t& lock = commandLock();
    if (lock < 0) {
        // The id is stored plus one, so command 5 becomes 6. The lock is then no longer negative,
        // and the next command is not mistaken for another choice.
        lock = id + 1;
        return 1;
    }
    if (id >= qCM_MAIN && id <= qCM_LAST_PART) {
        // The offset from qCM_MAIN is the tab key: qCM_MAIN selects key 0, the main module, and
        // qCM_MAIN + 3 selects key 3. An index at or beyond tabCount is swallowed.
        const int index = id - qCM_MAIN;
        if (index < tabCount && moduleTabs) moduleTabs->selectKey(index);
        return 1;
    }
    if (isGuarded(id) && availableMemory() < kMemoryFloor) {
        qHMessage("Memory is very low.  \nOperation aborted.   ", "Tavoret", this);
        flashRunButtons(bars.toolBar);
        return 1;
    }
    if (noProgramPanes && isForPanes(id)) return 1;
    qEditor* shownPane = editorPane(currentEditor);
    switch (id) {
        case qCM_CLOSE: closeWindow(); return 1;
        case qCM_MODULES:
            if (!moduleDialog) {
                openModuleDialog();
            } else {
                moduleDialog->show();
                if (frame()) frame()->activateChild(moduleDialog);
            }
            return 1;
        case qCM_CLOSE_MODULE: closeShownModule(); return 1;
        case qCM_SAVE_MODULE:
            if (!documentOnly) saveShownPart(false);
            return 1;
        case qCM_SAVE_MODULE_AS:
            // Only keys above 0 are modules with a file of their own here; main is 0, Extra is -1
            // and Input is -2.
            if (documentOnly || shownPart <= 0) return 1;
            if (!requireStopped("save module")) return 1;
            if (saveAs(SAVEAS_MODULE)) updateCaption();
            refreshModifiedState();
            return 1;
        case qCM_OPEN_EXTRA: openExtraModule(); return 1;
        case qCM_CLOSE_EXTRA: closeExtraModule(); return 1;
        case qCM_NEW_INPUT:
        case qCM_OPEN_INPUT: newOrOpenInputFile(id == qCM_OPEN_INPUT); return 1;
        case qCM_CLOSE_INPUT: closeInputFile(); return 1;
        case qCM_SAVE_INPUT:
        case qCM_SAVE_INPUT_AS:
            if (!inputEditor) return 1;
            if (mainActiveRunning() || extraActiveRunning()) {
                qIMessage(runningText("Cannot save the Input file"), "Tavoret", this);
                return 1;
            }
            // An Input text without a file name cannot be saved in place, so a plain save turns
            // into Save As.
            if (id == qCM_SAVE_INPUT_AS || inputFile.name.empty()) {
                if (saveAs(SAVEAS_INPUT)) updateCaption();
            } else {
                saveInputFile();
            }
            return 1;
        case qCM_SAVE: saveCommand(code == 1); return 1;
        case qCM_SAVE_AS:
            if (documentOnly) {
                if (saveAs(SAVEAS_REPORT)) updateCaption();
            } else if (requireStopped("save") && saveAs(SAVEAS_PROGRAM)) {
                updateCaption();
            }
            return 1;
        case qCM_SAVE_REPORT_AS:
        case qCM_SAVE_DRAFT_AS:
            // Only a running program blocks these saves. A paused one does not, unlike the
            // commands that go through requireStopped.
            if (mainActiveRunning() || extraActiveRunning()) qIMessage(runningText("Cannot save"), "Tavoret", this);
            else saveAs(id == qCM_SAVE_REPORT_AS ? SAVEAS_REPORT : SAVEAS_DRAFT);
            return 1;
        case qCM_SAVE_ALL:
            if (requireStopped("save")) saveAll();
            return 1;
        case qCM_PRINT: printCommand(); return 1;
        case qCM_CREATE_EXECUTABLE: createExecutableCommand(); return 1;
        case qCM_CREATE_LIBRARY: createLibraryCommand(); return 1;
        case qCM_CLEAR_DRAFT:
            if (qProgramDocument* d = draft ? documentOf(draft) : nullptr) {
                d->clearDocument();
                draft->invalidate();
            }
            return 1;
        case qCM_CLEAR_EXTRA:
            if (canSwitchExecutor()) {
                if (qEditor* pane = editorPane(extraEditor)) pane->clearAll();
            } else {
                qIMessage("Cannot clear the Extra module while the program is running   ", "Tavoret", this);
            }
            return 1;
        case qCM_COMPILE:
            if (requireStopped("Compile")) {
                // Old messages are cleared only once the compile is allowed, so a refused command
                // leaves them to be read.
                if (messagePane) messagePane->clearMessages();
                compileModule();
            }
            return 1;
        case qCM_MAKE:
            if (requireStopped("Make")) makeProgram(0);
            return 1;
        case qCM_RUN:
        case qCM_STEP_OVER:
        case qCM_STEP_INTO:
            // Only running is tested, not paused, so these commands also go through from a pause.
            if (running) return 1;
            if (bars.toolBar) bars.toolBar->setButtonChecked(qTB_RUN, true);
            // Set before stepProgram is called: 1 steps into a function, 0 over it. Run sets it to
            // 0 too, which drops an earlier step-into.
            stepMode = id == qCM_STEP_INTO ? 1 : 0;
            if (id == qCM_RUN) runProgram();
            else stepProgram();
            return 1;
        case qCM_PAUSE:
            if (running) {
                pauseProgram(1);
            } else if (bars.toolBar) {
                // Only the button's look: down while paused, up otherwise.
                bars.toolBar->setButtonChecked(qTB_PAUSE, !paused);
                bars.toolBar->setButtonChecked(qTB_PAUSE, paused != 0);
            }
            return 1;
        case qCM_STOP: stopCommand(); return 1;
        case qCM_CALLING:
        case qCM_CALLED:
            if (paused && currentExecutor) {
                const int moved = id == qCM_CALLING ? currentExecutor->viewCallingFunction()
                                                   : currentExecutor->viewCalledFunction();
                if (moved) showInspectedFrame();
            }
            return 1;
        case qCM_EXEC_POINT:
        case qCM_SEARCH_EXEC_POINT: goToExecutionPoint(); return 1;
        case qCM_INSPECT: inspectAtCaret(); return 1;
        case qCM_NOTHING: return 1;
        case qCM_BREAKPOINT:
            if (shownPane) shownPane->toggleBreakpoint();
            return 1;
        case qCM_CLEAR_BREAKPOINTS:
            // Starts at 0 to include the main module. Both bounds are needed because tabCount and
            // the table's size can differ, and an entry may be null or have no open editor.
            for (int k = 0; k < tabCount && k < static_cast<int>(moduleTable.size()); ++k) {
                qModuleEntry* e = moduleTable[static_cast<std::size_t>(k)];
                if (qEditor* pane = e ? editorPane(e->firstInstance()->editor.get()) : nullptr)
                    pane->clearBreakpoints();
            }
            return 1;
        case qCM_NEXT_ERROR:
        case qCM_PREVIOUS_ERROR: stepError(id == qCM_NEXT_ERROR); return 1;
        case qCM_HORIZONTAL_SPLIT:
        case qCM_VERTICAL_SPLIT:
            // A new split starts with the bottom pane closed and the editor and document at half
            // each; updateMessagePaneState then follows because the bottom pane has gone.
            bottomFraction = 0;
            documentFraction = 0.5f;
            if (id == qCM_HORIZONTAL_SPLIT) layoutStacked();
            else layoutSideBySide();
            updateMessagePaneState();
            return 1;
        case qCM_MAXIMIZE_PANE: maximizePane(); return 1;
        case qCM_TOGGLE_PANES: togglePanes(); return 1;
        case qCM_INPUT:
            if (inputEditor) moduleTabs->selectKey(-2);
            return 1;
        case qCM_MESSAGE:
            // The command is a toggle. Closing only sets the height to 0 and leaves bottomPane
            // pointing at the messages, so the height has to be tested as well as the pointer.
            if (bottomPane != messagePane || bottomFraction < 0.01f) {
                if (bars.toolBar) bars.toolBar->setButtonChecked(qTB_MESSAGE, true);
                // Asked before showBottomPane replaces the bottom pane. The messages take the
                // focus only if the pane they replace had it; otherwise it stays where the user is
                // working.
                const bool hadFocus = isPaneActive(bottomPane);
                showBottomPane(messagePane);
                if (hadFocus) focusPane(messagePane);
            } else {
                if (bars.toolBar) bars.toolBar->setButtonChecked(qTB_MESSAGE, false);
                bottomFraction = 0;
                relayout();
            }
            return 1;
        case qCM_EXTRA:
            if (canSwitchExecutor()) moduleTabs->selectKey(-1);
            return 1;
        case qCM_REPORT: documentTabs->selectKey(0); return 1;
        case qCM_DRAFT: documentTabs->selectKey(1); return 1;
        // Key 0 is the Report and key 1 the Draft, so with the Report shown this selects 1, and
        // otherwise 0.
        case qCM_REPORT_DRAFT: documentTabs->selectKey(shownDocument == report ? 1 : 0); return 1;
        default: break;
    }
    return forwardCommand(id, code);
}

// ---------------------------------------------------------------- the steps

bool qProgram::mainActiveRunning() const {
    // The main program's state may be in its saved copy or, while its executor is the current one,
    // in the window's own running field, so both are checked. Unlike mainActive, a paused program
    // does not count.
    return mainCopy.running || (currentExecutor == mainExecutor && running);
}

bool qProgram::extraActiveRunning() const {
    return extraCopy.running || (currentExecutor == extraExecutor && running);
}

// Saves a module (shownPart above 0) or the Input file (-2). For the main program and Extra it
// does nothing; saveCommand saves the program instead.
void qProgram::saveShownPart(bool accelerator) {
    (void)accelerator;
    if (shownPart == -2 && !requireStopped("save input file")) return;
    if (shownPart > 0 && !requireStopped("save module")) return;
    if (shownPart > 0 && shownPart < static_cast<int>(moduleTable.size()) && moduleTable[std::size_t(shownPart)]) {
        saveModule(moduleTable[std::size_t(shownPart)]);
        refreshModifiedState();
    } else if (shownPart == -2 && inputEditor) {
        if (inputFile.name.empty()) {
            if (saveAs(SAVEAS_INPUT)) updateCaption();
        } else {
            saveInputFile();
        }
        refreshModifiedState();
    }
}

void qProgram::saveCommand(bool accelerator) {
    // A document-only window has no program to stop, so it skips this check and goes straight to
    // saveReport.
    if (!documentOnly && !requireStopped("save")) return;
    if (documentOnly) {
        saveReport();
        return;
    }
    // Ctrl+S saves what is shown; the File menu's Save the program.
    if (accelerator && (shownPart > 0 || (shownPart == -2 && inputEditor))) {
        saveShownPart(true);
        return;
    }
    if (programFile.name.empty()) {
        if (saveAs(SAVEAS_PROGRAM)) updateCaption();
    } else {
        saveProgram();
    }
}

void qProgram::closeShownModule() {
    // Key 0 and the negative keys are refused: the main program cannot be closed this way, and
    // Extra and Input have their own commands.
    if (shownPart <= 0 || shownPart >= static_cast<int>(moduleTable.size())) return;
    qModuleEntry* e = moduleTable[std::size_t(shownPart)];
    if (!e) return;
    // The same module can be entered more than once, and its editor is reached through the first
    // instance. The question and the closing must both go there.
    e = e->firstInstance();
    if (!e->queryClose()) return;
    // Main is selected first so that the editor about to be closed is not the one on show. It is
    // selected again at the end because the tabs have been rebuilt in between.
    moduleTabs->selectKey(0);
    e->closeEditor();
    rebuildModuleTabs();
    rebuildModuleMenu(true);
    moduleTabs->selectKey(0);
}

void qProgram::openExtraModule() {
    const char* refused = "Cannot open the Extra module while the program is running   ";
    // The refusal applies only to opening. An Extra module that is already open merely has its tab
    // selected, if canSwitchExecutor allows it.
    if (!extraOpen && (running || stepping || requestPending)) {
        qIMessage(refused, "Tavoret", this);
        return;
    }
    if (!extraOpen) {
        if (!extraModule) {
            // A failed allocation gives null instead of throwing. extraModule then stays null, no
            // editor is made, and the memory message below reports it.
            extraOwned_.reset(new (std::nothrow) qModuleEntry("Extra", nullptr, nullptr, 1700, this));
            if (extraOwned_) {
                // Its own parent: its messages carry its own name.
                extraOwned_->parent = extraOwned_.get();
                extraOwned_->tabIndex = -1;
                extraModule = extraOwned_.get();
            }
        }
        // closeExtraModule clears only extraOpen and keeps the entry and its editor, so reopening
        // finds the earlier text and makes nothing new.
        if (extraModule && !extraModule->editor) extraModule->editor = makeModuleEditor();
        extraEditor = extraModule ? extraModule->editor.get() : nullptr;
        if (!extraEditor) {
            extraOpen = 0;
            qEMessage("Memory allocation error   ", "Tavoret", this);
            return;
        }
        // Set before the tabs are rebuilt, so that the Extra tab exists when key -1 is selected.
        extraOpen = 1;
        rebuildModuleTabs();
        moduleTabs->selectKey(-1);
        return;
    }
    if (canSwitchExecutor()) moduleTabs->selectKey(-1);
    else qIMessage(refused, "Tavoret", this);
}

void qProgram::closeExtraModule() {
    if (extraActive()) {
        qYNMessage ask("Extra module is still running!\nClose it anyway?   ", "Tavoret", this);
        if (!ask.yes()) return;
        // stopProgram acts on the current executor. If that is the main one, the states are
        // swapped so that Extra is stopped, then swapped back so the main program is current
        // again.
        const bool swap = currentExecutor == mainExecutor;
        if (swap) swapExecutorState();
        executionErrorsPending = 0;
        stopProgram(1);
        if (swap) swapExecutorState();
    }
    if (extraOpen) {
        moduleTabs->selectKey(0);
        extraOpen = 0;
        rebuildModuleTabs();
        moduleTabs->selectKey(0);
    }
}

void qProgram::newOrOpenInputFile(bool open) {
    // The refusal needs an existing Input editor: while a program runs, its text must not be
    // replaced, but a first Input file may still be opened.
    if ((mainActiveRunning() || extraActiveRunning()) && inputEditor) {
        qIMessage(runningText("Cannot open the Input file"), "Tavoret", this);
        return;
    }
    bool made = false;
    if (!inputEditor) {
        inputOwned_ = makeModuleEditor();
        inputEditor = inputOwned_.get();
        if (!inputEditor) {
            qEMessage("Memory allocation error   ", "Tavoret", this);
            return;
        }
        made = true;
        // Editing stays off while the text is being set up; the last block turns it on again for a
        // new or an existing editor.
        if (qEditor* pane = editorPane(inputEditor)) pane->setEditable(0);
    } else {
        if (inputEditor->isModified()) {
            qYNMessage ask("Current Input File not Saved\nReplace anyway?", "Tavoret", this);
            if (!ask.yes()) return;
        }
        qEditor* pane = editorPane(inputEditor);
        if (pane) pane->setEditable(0);
        // Only a new Input text is emptied here. For an open, the old text is left in place until
        // openInputFile deals with it.
        if (pane && !open) pane->clearAll();
    }
    // A new Input text has no file yet, whatever name the input file had
    // taken (from the program's Save As, say): its first save asks for one.
    if (!open) inputFile.setName(std::string());
    // Only an editor made by this call is dropped when the open fails; an earlier one stays.
    // currentEditor, inputEditor and the reader are all turned away from it before reset destroys
    // it.
    if (open && !openInputFile() && made) {
        if (currentEditor == inputEditor) currentEditor = mainEditor;
        inputEditor = nullptr;
        bindInputReader(false);
        inputOwned_.reset();
    }
    if (inputEditor) {
        bindInputReader(false);
        rebuildModuleTabs();
        qEditor* pane = editorPane(inputEditor);
        if (pane) pane->invalidate();
        moduleTabs->selectKey(-2);
        if (pane) pane->setEditable(1);
    }
    refreshModifiedState();
    updateCaption();
}

// Both the running check and the question come before any change, so a refusal leaves the Input
// file, its name and its tab as they were.
void qProgram::closeInputFile() {
    if (!inputEditor) return;
    if (mainActiveRunning() || extraActiveRunning()) {
        qIMessage(runningText("Cannot close the Input file"), "Tavoret", this);
        return;
    }
    if (inputEditor->isModified()) {
        qYNMessage ask("Current Input File not Saved\nClose anyway?", "Tavoret", this);
        if (!ask.yes()) return;
    }
    inputFile.setName(std::string());
    moduleTabs->selectKey(0);
    // Main takes over if the tab change left the Input editor current. No pointer may still refer
    // to it, nor the reader be bound to it, when reset destroys it.
    if (currentEditor == inputEditor) currentEditor = mainEditor;
    inputEditor = nullptr;
    bindInputReader(false);
    inputOwned_.reset();
    rebuildModuleTabs();
    moduleTabs->selectKey(0);
}

void qProgram::stopCommand() {
    if (!paused && !running && !requestPending) return;
    // The second test matters when there is no current executor and no Extra one: two null
    // pointers compare equal and would name the Extra module.
    const bool extra = currentExecutor == extraExecutor && extraExecutor;
    const std::string text = "Stop " + std::string(extra ? "Extra module of " : "") + displayName(true) + "?   ";
    // The caption says which program is meant only when there are two to choose from: plain "Stop"
    // without an open Extra module, otherwise "Stop Extra" or "Stop Main".
    const char* caption = !(extraModule && extraOpen) ? "Stop" : extra ? "Stop Extra" : "Stop Main";
    qYNMessage ask(text, caption, this);
    if (!ask.yes()) return;
    executionErrorsPending = 0;
    if (shownDocument) shownDocument->invalidate();
    stopProgram(0);
}

void qProgram::goToExecutionPoint() {
    qExecutor* ex = currentExecutor;
    // A negative errorLine means there is no line to go to.
    if (!ex || errorLine < 0) return;
    qModuleEntry* owner = ex->currentOwner() ? dynamic_cast<qModuleEntry*>(ex->currentOwner()) : nullptr;
    // The module must be on show before editorGoToLine, which is given only a line and no module.
    // If it cannot be shown, the inspected frame stays unchanged.
    if (!owner || !showModule(owner, 1)) return;
    editorGoToLine(errorLine, 0);
    // Ends any look at calling or called functions: inspection returns to the instance being
    // executed, and the call-site marks go before the run state is refreshed.
    ex->inspectedInstance = ex->currentInstance;
    clearCallSiteLines();
    updateRunState();
}

void qProgram::stepError(bool next) {
    // Stepping is relative to the selected message, so without a selection the command does
    // nothing.
    if (!messagePane || messagePane->selectedLine() < 0) return;
    qEditor* shownPane = editorPane(currentEditor);
    if (shownPane && !isPaneActive(shownPane)) focusPane(shownPane);
    if (bottomPane != messagePane) showBottomPane(messagePane);
    if (next) messagePane->selectNext();
    else messagePane->selectPrevious();
    goToSelectedMessage();
}

void qProgram::printCommand() {
    qPrintManager* pm = printManager();
    if (!pm || !pm->ready()) {
        qIMessage("No Printers Installed!\nUse Operating System\nto install a printer.   ", "Print", this);
        return;
    }
    // Printed into a file, the program's name and folder are offered.
    pm->offerPdfFile(untitledNumber == 0 && !programFile.name.empty() ? programFile.pathNoExtension + ".pdf"
                                                                       : std::string());
    qEditor* shownPane = editorPane(currentEditor);
    // The active pane decides what is printed: the module editor or the document. A document-only
    // window prints its document even when that is not active; otherwise, with the bottom pane
    // active, nothing is printed.
    if (!documentOnly && shownPane && isPaneActive(shownPane)) {
        shownPane->printProgram(caption());
    } else if (shownDocument && (documentOnly || isPaneActive(shownDocument))) {
        // The document prints itself under the program file's name.
        shownDocument->print(displayName(false));
    }
    printerChanged();
}

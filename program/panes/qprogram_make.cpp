// The program window's compile, make and link: compiling the module shown
// in the program area, compiling every changed module of the tree, linking
// the program (or the Extra module against it) with its user libraries and
// starting the current executor on it; the switch between the main program
// and the Extra module; the operations on the group of module editors a
// run uses; Create Executable and Create Library.
//
// It leans on the compiler (qProc::compile writes its lines into the
// message pane), the linker (qLinker), the module tree (qModuleEntry,
// qModuleList) and the module panes (qEditor: stamps, breakpoints,
// markers).
#include "program/panes/qprogram.h"

#include <algorithm>
#include <string>
#include <vector>

#include "compiler/qcompile.h"
#include "editors/panes/qeditor.h"
#include "editors/qprogtextinput.h"
#include "foundation/qmemory.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qlinker.h"
#include "platform/qui.h"
#include "program/panes/qdocumentpane.h"
#include "program/panes/qinspdlg.h"
#include "program/panes/qtabctrl.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "ui/qstatusbar.h"

namespace {

void exclamation(const std::string& text, qWindow* owner) {
    qUI().messageBox(text, "Tavoret", qMB_OK | qMB_ICONEXCLAMATION, owner);
}

// The main function record of a module made for a run: a record the
// executor has used is marked for a fresh start.
void markMainRecord(qProc* proc) {
    qExFunction* f = proc && proc->exModule ? proc->exModule->main() : nullptr;
    if (f && f->useMark != 0) f->useMark = -1;
}

bool hasLinkedCode(const qProc* proc) { return proc && proc->exModule && proc->exModule->status != 0; }

// The names of the main program's variables, sorted: linked, the Extra
// module's main code shares those it names (qLinker::shareMainVariables),
// so its compile takes them as defined and used.
std::vector<std::string> mainVariableNames(const qProc* mainProc) {
    std::vector<std::string> names;
    const qExFunction* main = hasLinkedCode(mainProc) ? mainProc->exModule->main() : nullptr;
    if (!main || !main->vars) return names;
    for (int i = main->paramCount >= 0 ? main->paramCount + 1 : 0; i < main->varCount; ++i)
        if (main->vars[i] && main->vars[i]->name) names.emplace_back(main->vars[i]->name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

qEditor* qProgram::entryPane(qModuleEntry* entry) const {
    if (!entry) return nullptr;
    qModuleEntry* first = entry->firstInstance();
    return first->editor ? editorPane(first->editor.get()) : nullptr;
}

std::vector<qEditor*> qProgram::runEditors() const {
    std::vector<qEditor*> out;
    const bool extra = currentExecutor && currentExecutor == extraExecutor;
    if (extra)
        if (qEditor* e = editorPane(extraEditor)) out.push_back(e);
    for (int k = extra ? 1 : 0; k < tabCount && k < static_cast<int>(moduleTable.size()); ++k)
        if (qEditor* e = entryPane(moduleTable[k])) out.push_back(e);
    return out;
}

void qProgram::lockModuleEditors() {
    for (qEditor* e : runEditors()) e->lockForRun();
}

void qProgram::unlockModuleEditors() {
    for (qEditor* e : runEditors()) e->setEditable(1);
    if (qEditor* in = editorPane(inputEditor)) in->setEditable(1);
}

void qProgram::setModuleEditorsReadOnly() {
    for (qEditor* e : runEditors()) e->setEditable(0);
    if (qEditor* in = editorPane(inputEditor)) in->setEditable(0);
}

void qProgram::clearModuleSelections() {
    for (qEditor* e : runEditors()) e->clearSelection();
    if (qEditor* in = editorPane(inputEditor)) in->clearSelection();
}

void qProgram::clearExecutionLines() {
    for (qEditor* e : runEditors()) e->setExecutionLine(-1, 1);
}

void qProgram::clearCallSiteLines() {
    for (qEditor* e : runEditors()) e->setCallSiteLine(-1, 1);
}

int qProgram::anyLineStops() const {
    for (qEditor* e : runEditors())
        if (e->breakpoints.hasBinding()) return 1;
    return 0;
}

// ---------------------------------------------------------------- compile

int qProgram::compileModule() {
    qEditor* pane = editorPane(currentEditor);
    if (requestPending || draft->isBusy() || executeOnStack()) {
        if (draft->isBusy()) draft->hurry();
        qUI().beep();
        return -1;
    }
    if (shownPart < -1 || paused || running || !pane) return 0;
    qModuleEntry* entry = shownPart == -1 ? extraModule
                          : shownPart < static_cast<int>(moduleTable.size()) ? moduleTable[shownPart] : nullptr;
    if (entry) entry = entry->firstInstance();
    if (!entry) return 0;
    qProgStatusBar* sb = bars.statusBar;
    int result = -1;
    const bool changedBefore = currentEditor->changedSinceCompiled();
    if (!entry->proc) entry->proc = std::make_unique<qProc>(entry, entry == mainModule || entry == extraModule ? 0 : 1);
    qProc* proc = entry->proc.get();
    currentEditor->setCompiledModule(proc);
    if (entry == mainModule && extraModule && extraModule->firstInstance()->proc) {
        // The Extra module's code shares the main program's variables: it
        // cannot outlive the code about to be replaced.
        stopExtraForMainChange(true);
        dropExtraCode();
    }
    if (sb) sb->showInitializing();
    const bool mainCurrent = currentExecutor == mainExecutor;
    if (mainCurrent && proc->exModule) qLinker::resetRunState(*proc->exModule, true);
    // The old code goes: nothing may still run in it, point into it or
    // route into it.
    if (currentExecutor) currentExecutor->reset();
    if (inspector) inspector->rebindFunction(proc->exModule);
    qProc* mainProc = mainModule->proc.get();
    if (mainCurrent && proc != mainProc && hasLinkedCode(mainProc) && proc->exModule &&
        qLinker::dropRoutesTo(*mainProc->exModule, proc->exModule)) {
        bindDocumentObjects();
    }
    if (sb) sb->showCompiling();
    // The main module's variables go with its old code; the compiler asks
    // both documents whether they show a variable it would call unused.
    if (proc == mainProc) releaseDocumentObjects();
    if (shownPart == -1) proc->sharedMainNames = mainVariableNames(mainProc);
    result = proc->compile(pane, messagePane, report ? report->objectList() : nullptr,
                           draft ? draft->objectList() : nullptr);
    if (proc->exModule && result >= 0) proc->exModule->status = 1;
    if (proc == mainProc) {
        markMainRecord(proc);
        bindDocumentObjects();
    }
    auto compiledNow = [&] {
        pane->undoList.markB = pane->undoList.current;
        pane->closeUndoStep();
        pane->bindBreakpoints();
    };
    if (result == 0) {
        compiledNow();
    } else if (result < 0) {
        pane->undoList.markB = -1;
        const int row = viewRowOf(pane->caretLine) + 1;
        exclamation("Fatal Error at line " + std::to_string(row) + ": Cannot compile module   ", this);
        result = -1;
    } else {
        if (proc->hasErrors || !(making || ignoreCompilerWarnings)) showBottomPane(messagePane);
        messagePane->invalidate();
        messagePane->selectFirst(true);
        std::string box;
        if (!proc->hasErrors) {
            compiledNow();
            if (making || ignoreCompilerWarnings) result = 0;
            else box = proc->hasWarnings ? "Compilation Warnings   " : "Compilation Notices   ";
        } else {
            pane->undoList.markB = -1;
            box = "Compilation Errors   ";
        }
        if (result != 0) {
            focusPane(messagePane);
            exclamation(box, this);
            result = -1;
        } else {
            qUI().beep();
        }
    }
    if (recompileDeclined && !currentEditor->changedSinceCompiled()) recompileDeclined = 0;
    relinkNeeded = 1;
    if (inspector) inspector->rebindFunction(nullptr);
    if (changedBefore && shownPart >= 0) entry->flags |= MODULE_MUST_SAVE;
    if (sb) sb->showStopping(false);
    return result;
}

int qProgram::askIgnoreMessages(int warnings) {
    showBottomPane(messagePane);
    messagePane->invalidate();
    messagePane->selectFirst(true);
    // Selected already by a compile of the make (perhaps of another
    // module than the one shown last), the first line is shown again with
    // its module and line.
    followMessage();
    const std::string text = std::string("Compilation ") + (warnings ? "Warnings. " : "Notices. ") + "Ignore?   ";
    if (qUI().messageBox(text, "Tavoret", qMB_YESNO | qMB_ICONQUESTION, this) != qIDYES) {
        focusPane(messagePane);
        return 0;
    }
    return 1;
}

int qProgram::compileChangedModules(int& warnings, int& notices) {
    const bool ask = !ignoreCompilerWarnings;
    int ok = 1;
    qModuleEntry* entry = nullptr;
    // Each module is compiled once a make: one that comes back uncompiled
    // is not the text the compile took (two copies of one file), and asking
    // again would never end.
    std::vector<qModuleEntry*> compiled;
    while (ok && (entry = moduleList->findModuleToCompile())) {
        if (std::find(compiled.begin(), compiled.end(), entry) != compiled.end()) {
            exclamation("Cannot compile module " + entry->resolvedPath() + "   ", this);
            ok = 0;
            break;
        }
        compiled.push_back(entry);
        if (!showModule(entry, 1)) {
            exclamation("Unable to open module " + entry->resolvedPath() + "   ", this);
            ok = 0;
            break;
        }
        ok = compileModule() == 0 ? 1 : 0;
        if (ok && ask && entry->proc) {
            if (entry->proc->hasWarnings) warnings = 1;
            else if (entry->proc->hasNotices) notices = 1;
        }
    }
    if (!ok && entry) entry->firstInstance()->dropCompiled();
    return ok;
}

void qProgram::stopExtraForMainChange(bool resetExecutor) {
    if (!extraCopy.paused || !extraExecutor) return;
    extraCopy.executionErrorsPending = 0;
    const bool wasMain = currentExecutor == mainExecutor;
    if (wasMain) {
        // The switch is forced: the Extra module is only paused.
        swapExecutorState();
    }
    executionErrorsPending = 0;
    stopProgram(1);
    if (resetExecutor) {
        currentExecutor->reset();
        if (inspector) inspector->rebindFunction(nullptr);
    }
    if (wasMain) {
        swapExecutorState();
    }
}

void qProgram::dropExtraCode() {
    // Linked against the main program, the Extra module is made again at
    // its next make.
    if (extraExecutor) extraExecutor->reset();
    if (extraModule) extraModule->firstInstance()->dropCompiled();
}

int qProgram::makeProgram(int tolerate) {
    if (executeOnStack()) {
        qUI().beep();
        return 0;
    }
    making = 1;
    // The compile meets the budget from here, with the default limit
    // worked out now; the run counts again from its own start.
    qMemStartRun();
    int warnings = 0, notices = 0;
    const bool ask = !ignoreCompilerWarnings;
    int ok = 1;
    int mainCompiled = 0;
    messagePane->clearMessages();
    const bool forExtra = shownPart == -1;
    qProgStatusBar* sb = bars.statusBar;
    qProc* mainProc = mainModule->proc.get();
    if (!(forExtra && (mainCopy.paused || mainCopy.running))) {
        qModuleEntry* remembered = (!forExtra && shownPart >= 0 && shownPart < static_cast<int>(moduleTable.size()))
                                       ? moduleTable[shownPart]
                                       : nullptr;
        const int rememberedKey = shownPart;
        ok = compileChangedModules(warnings, notices);
        mainProc = mainModule->proc.get();
        if (forExtra && !relinkNeeded && !linkFailed && !moduleList->relinkNeeded) goto extraPart;
        if (ok && (!mainProc || mainEditor->changedSinceCompiled())) {
            if (extraOpen) {
                stopExtraForMainChange(true);
                dropExtraCode();
            }
            showModule(mainModule, 1);
            ok = compileModule() == 0 ? 1 : 0;
            mainProc = mainModule->proc.get();
            if (ok && ask && mainProc) {
                if (mainProc->hasWarnings) warnings = 1;
                else if (mainProc->hasNotices) notices = 1;
            }
        }
        if ((!ok || relinkNeeded) && inspector) inspector->rebindFunction(nullptr);
        // The question about warnings comes while the program area shows
        // the source of the message it selects; the part that was shown
        // comes back only when the make goes on.
        if (ok && ask && (warnings || notices)) {
            ok = askIgnoreMessages(warnings);
            // Answered: the Extra module's question is about its own
            // messages only (asked again about the main program's, the
            // user saw the same box come back as if the key had not
            // reached it).
            warnings = notices = 0;
        }
        if (ok) {
            if (remembered) {
                showModule(remembered, 1);
            } else if (rememberedKey != shownPart && rememberedKey == -2) {
                // Its tab with it: the strip must not go on naming Main.
                moduleTabs->selectedKeyMemo = -2;
                selectModuleTabQuietly(-2);
                onModuleTabSelected(-2);
            }
        }
        mainCompiled = ok;
        if (ok) ok = hasLinkedCode(mainProc) ? 1 : 0;
        if (ok) {
            if (sb) sb->showInitializing();
            if (moduleList->relinkNeeded) relinkNeeded = 1;
            qExModule* mainEx = mainProc->exModule;
            if (!relinkNeeded && !linkFailed) {
                // Only the libraries need loading again.
                if (!forExtra) {
                    ok = qLinker::loadModuleDlls(*mainEx, messagePane, tolerate != 0) ? 1 : 0;
                    linkFailed = !ok;
                    if (!ok) reportLinkErrors();
                    else mainModule->resetRunState();
                }
            } else {
                if (extraOpen) stopExtraForMainChange(false);
                const int built = mainModule->prepareLinkTables(relinkNeeded);
                markMainRecord(mainProc);
                relinkNeeded = 0;
                moduleList->relinkNeeded = 0;
                linkFailed = built ? 0 : 1;
                if (!built) {
                    exclamation("Memory allocation error   ", this);
                    ok = 0;
                } else {
                    ok = qLinker::linkModule(*mainEx, messagePane, tolerate != 0) ? 1 : 0;
                    linkFailed = !ok;
                    if (!ok) reportLinkErrors();
                }
            }
        }
    }
extraPart:
    // An empty main program does not keep the Extra module from being made.
    if (!ok) ok = (forExtra && mainCompiled && !(mainProc && mainProc->exModule)) ? 1 : 0;
    if (ok && forExtra) {
        if (shownPart != -1) onModuleTabSelected(-1);
        qModuleEntry* extra = extraModule ? extraModule->firstInstance() : nullptr;
        ok = extra && compileModule() == 0 ? 1 : 0;
        relinkNeeded = 0;
        qProc* extraProc = extra ? extra->proc.get() : nullptr;
        if (ok && ask && extraProc) {
            if (extraProc->hasWarnings) warnings = 1;
            else if (extraProc->hasNotices) notices = 1;
        }
        if (ok && ask && (warnings || notices)) ok = askIgnoreMessages(warnings);
        if (ok) ok = hasLinkedCode(extraProc) ? 1 : 0;
        if (ok) {
            qExModule& ex = *extraProc->exModule;
            qExModule* mainEx = hasLinkedCode(mainProc) ? mainProc->exModule : nullptr;
            qLinker::resetRunState(ex, true);
            // The Extra module uses the main program's table of linked
            // modules; the shared mark keeps resets from freeing it.
            ex.linked = mainEx ? mainEx->linked : nullptr;
            ex.linkedCount = mainEx ? mainEx->linkedCount : 0;
            ex.linkedBorrowed = 1;
            markMainRecord(extraProc);
            if (mainEx) qLinker::shareMainVariables(*mainEx, ex);
            if (mainEx) qLinker::routeExternalFunctions(ex, *mainEx);
            ok = qLinker::linkModule(ex, messagePane, false) ? 1 : 0;
            if (!ok) reportLinkErrors();
        }
    }
    if (ok) {
        getFolder(runFolder);
        qExModule* module = forExtra ? extraModule->firstInstance()->proc->exModule : mainProc->exModule;
        currentExecutor->startRun(module, runFolder);
        bindDocumentObjects();
        bindInputReader(true);
    }
    if (sb) sb->clearState();
    making = 0;
    return ok;
}

void qProgram::bindInputReader(bool rewind) {
    qEditor* pane = editorPane(inputEditor);
    if (!pane) {
        inputCursor_ = nullptr;
        inputReader_.reset();
        return;
    }
    inputReader_ = std::make_unique<qProgModelInput<qProgEditor>>(*pane);
    inputCursor_ = inputReader_.get();
    if (rewind) pane->rewindRead();
}

// ---------------------------------------------------------------- executors

int qProgram::canSwitchExecutor() const {
    return extraOpen && extraExecutor && !running && !stepping && !requestPending && !executeOnStack() ? 1 : 0;
}

void qProgram::switchExecutor() {
    if (canSwitchExecutor()) swapExecutorState();
}

void qProgram::swapExecutorState() {
    RunCopy& save = currentExecutor == mainExecutor ? mainCopy : extraCopy;
    RunCopy& load = currentExecutor == mainExecutor ? extraCopy : mainCopy;
    save = {running, stepping, paused, executionErrorsPending, errorLine};
    running = load.running;
    stepping = load.stepping;
    paused = load.paused;
    executionErrorsPending = load.executionErrorsPending;
    errorLine = load.errorLine;
    currentExecutor = currentExecutor == mainExecutor ? extraExecutor : mainExecutor;
    breakModule_ = nullptr;
    breakList_ = nullptr;
    if (inspector) {
        inspector->setExecutor(currentExecutor);
        currentExecutor->inspectedInstance = currentExecutor->currentInstance;
    }
    updateRunState();
}

// ---------------------------------------------------------------- commands

namespace {

void createCommand(qProgram& p, int kind) {
    if (p.mainCopy.paused || p.mainCopy.running || p.extraCopy.paused || p.extraCopy.running || p.paused ||
        p.running || p.requestPending || p.draft->isBusy() || p.executeOnStack()) {
        qUI().beep();
        return;
    }
    if (p.shownPart == -1) p.onModuleTabSelected(0);
    if (!p.makeProgram(1)) return;
    if (p.saveAsHandler ? p.saveAsHandler(kind) : p.saveAs(kind))
        p.showStatusMessage(kind == 4 ? "Executable created" : "Library created");
}

}  // namespace

void qProgram::createExecutableCommand() { createCommand(*this, 4); }
void qProgram::createLibraryCommand() { createCommand(*this, 5); }

// The program window's run control: Run, Step, Pause and Stop, the request
// flags that defer an operation to the next idle round, and the run slice,
// which the toolkit's idle list calls once per round while a program runs:
// it serves one request or runs one slice of the current executor
// (qExecutor::execute) and acts on its result - output shown, views
// refreshed, pauses at breakpoints and steps, run-time errors reported.
//
// Breakpoints cost nothing per line in the window: the executor asks the
// window's run host at each line instruction (qRunHost::stopsAtLine, a
// constant-time lookup in the module editor's breakpoint list), and the
// slice ends only at a bound line. The per-line yield serves the
// inspector's Watch box alone.
//
// Nothing unwinds, recompiles or destroys an executor while its execute is
// on the stack (a modal dialog of the program, a nested run or a library
// call pumping messages): such a request waits for the slice to return.
#include "program/panes/qprogram.h"

#include <algorithm>

#include "compiler/qcompile.h"
#include "editors/panes/qeditor.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qslicestate.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "platform/qt/zcontrols.h"
#include "output/qprogramoutput.h"
#include "program/panes/qdocumentpane.h"
#include "program/panes/qinspdlg.h"
#include "program/panes/qmsgeditor.h"
#include "program/panes/qtabctrl.h"
#include "program/qmoduleentry.h"
#include "ui/qstatusbar.h"
#include "ui/qtoolbar.h"
#include "values/qruntimeerror.h"

namespace {

// What the executor asks of the window: messages pumped while a nested run
// or a library call keeps the thread, and the breakpoint lookup.
class qWindowRunHost : public qRunHost {
public:
    explicit qWindowRunHost(qProgram& p) : p_(p) {}
    void pumpOneMessage() override { zApp::instance().processEvents(); }
    // Between units of a long value operation (a product, an LU, a Bessel
    // function of a large order, a long range). A Stop answered meanwhile
    // waits for the slice on the stack (stopProgram): the operation hears
    // of it here and ends as a user break, so that the slice returns now
    // rather than when the operation would have ended.
    bool pumpPendingEvents() override {
        zApp::instance().processEvents();
        if (p_.stopRequested && p_.requestPending && p_.currentExecutor) p_.currentExecutor->stopRequest = 1;
        return false;
    }
    bool stopsAtLine(const qExModule* module, int32_t line) override { return p_.stopsAtLine(module, line); }

private:
    qProgram& p_;
};

qModuleEntry* entryOf(qModule* m) { return m ? dynamic_cast<qModuleEntry*>(m) : nullptr; }

// A module with source text (not a library's compiled code alone).
bool hasSource(const qModuleEntry* e) { return e && !(e->flags & MODULE_LIBRARY); }

void pressAndRelease(qToolBar* tb, int item) {
    if (!tb) return;
    tb->setButtonChecked(item, true);
    tb->setButtonChecked(item, false);
}

}  // namespace

void qProgram::makeRunControl() {
    runHost_ = makePart<qWindowRunHost>(*this);
    mainExecOwned_ = makePart<qExecutor>(&draft->output(), &report->output(), &inputCursor_);
    extraExecOwned_ = makePart<qExecutor>(&draft->output(), &report->output(), &inputCursor_);
    for (auto* e : {mainExecOwned_.get(), extraExecOwned_.get()})
        if (e) e->host = runHost_.get();
    mainExecutor = currentExecutor = mainExecOwned_.get();
    extraExecutor = extraExecOwned_.get();
}

void qProgram::endRunControl() {
    setIdleHandler(0);
    // The runs end before the modules they stand in go.
    for (auto* owned : {&mainExecOwned_, &extraExecOwned_})
        if (*owned) (*owned)->reset();
    // The Extra module's code goes before the main program's it borrows from.
    if (extraModule) dropExtraCode();
}

bool qProgram::documentsBusy() const { return report->isBusy() || draft->isBusy(); }

void qProgram::hurryDocuments() {
    for (qDocumentPane* d : {report, draft})
        if (d->isBusy()) d->hurry();
}

bool qProgram::stopsAtLine(const qExModule* module, int32_t line) {
    if (module != breakModule_) {
        breakModule_ = module;
        breakList_ = nullptr;
        qModuleEntry* e = module ? entryOf(module->owner) : nullptr;
        if (qEditor* pane = entryPane(e)) breakList_ = &pane->breakpoints;
    }
    return breakList_ && breakList_->findBoundLine(line) < breakList_->count();
}

// ---------------------------------------------------------------- idle list

void qProgram::setIdleHandler(int on) {
    zApp& app = zApp::instance();
    if (on && !idleHandlerOn) {
        // The idle list never calls the slice inside its own call: a box the
        // slice opens (an error, an INPUT prompt, a MENU) holds the run
        // until it closes, so that no more of the program runs under it.
        // Nor while any other modal box or dialog is up (the Stop question,
        // a dialog opened from a menu): the user answers a program that
        // stands still, and the run goes on when the box closes.
        app.addIdleTask(&idleHandlerOn, [this] { return runSlices(); }, true);
        idleHandlerOn = 1;
    } else if (on) {
        // A request for a slice resting through a WAIT: answer it now.
        app.wakeIdle();
    } else if (!on && idleHandlerOn) {
        app.removeIdleTask(&idleHandlerOn);
        idleHandlerOn = 0;
    }
}

int qProgram::runSlice() {
    qExecutor* ex = currentExecutor;
    if (!ex || closing) return 0;
    if (executeOnStack()) {
        // Called from a message pump inside the slice (a nested run or a
        // library call polls the queue): the slice on the stack goes on
        // when the pump returns.
        return 0;
    }
    // The lookup cache holds no pointer across rounds: editors may go.
    breakModule_ = nullptr;
    breakList_ = nullptr;
    if (requestPending) {
        if (pauseRequested) pauseProgram(pauseArgument);
        else if (stopRequested) stopProgram(0);
        else if (runRequested) runProgram();
        else if (stepRequested) stepProgram();
        return 1;
    }
    if (!running) {
        setIdleHandler(0);
        return 0;
    }
    ex->lineStops = anyLineStops() != 0;
    ++sliceDepth_;
    int result = ex->execute(stepMode, &sliceState);
    --sliceDepth_;
    if (closing) return 0;
    if (result == 2) {
        setIdleHandler(0);
        return 0;
    }
    if (result == 3) {
        setIdleHandler(1);
        return 1;
    }
    // A round that found WAIT waiting did no work: the idle loop may rest
    // until the wait ends (a request wakes it earlier).
    const int worked = (result == 1 && ex->waiting) ? 0 : 1;
    if (!worked) {
        const int64_t left = ex->waitTicks - (ex->clock->now() - ex->waitStart);
        const int64_t perSecond = std::max<int32_t>(1, ex->ticksPerSecond);
        zApp::instance().restIdle(static_cast<int>(std::clamp<int64_t>((left * 1000 + perSecond - 1) / perSecond, 0, 1000)));
    }
    if (ex->outputWritten) {
        if (shownDocument != report || reportWithoutViewers) {
            if (shownDocument != draft) {
                documentTabs->selectKey(1);
                if (shownDocument != draft) onDocumentTabSelected(1);
            }
            // With panes auto-sizing, a running program's output comes
            // forward: its window and the document it writes into.
            if (panesAutoSize() && !stepping) focusShownDocument();
        }
        if (draft->output().outputFailed()) {
            draft->output().clearOutputFailure();
            outputFailed = 1;
            if (result >= 0) result = -RTE_OUTPUT;
        }
        ex->outputWritten = 0;
    }
    if (result == 0) {
        switch (sliceState) {
        case SLICE_LINE:
        case SLICE_STEP_LINE: {
            errorLine = ex->currentInstance ? ex->currentInstance->line : -1;
            if (ex->currentInstance && stopsAtLine(ex->currentModule, errorLine)) {
                stepMode = 0;
                ex->currentInstance->stepFlag = 1;
                pauseProgram(1);
            }
            break;
        }
        case SLICE_END: stopProgram(0); break;
        case SLICE_PAUSE: pauseProgram(1); break;
        case SLICE_REFRESH:
            if (running && !stepping && report->objectExtentsChanged()) {
                report->refreshObjectSizes();
                running = 0;
                paused = 1;
                runRequested = 1;
                requestPending = 1;
            }
            refreshDocumentObjects();
            break;
        case SLICE_SHOW_REPORT:
        case SLICE_SHOW_DRAFT: {
            if (bottomFraction > 0 || documentFraction < 0.5f) {
                bottomFraction = 0;
                upperFraction = 1;
                if (documentFraction < 0.5f) {
                    documentFraction = 1.0f - documentFraction;
                    moduleFraction = 1.0f - documentFraction;
                }
                relayout();
            }
            const int key = sliceState == SLICE_SHOW_REPORT ? 0 : 1;
            qDocumentPane* want = key == 0 ? report : draft;
            if (shownDocument != want) {
                documentTabs->selectKey(key);
                if (shownDocument != want) onDocumentTabSelected(key);
            }
            break;
        }
        default: break;
        }
    }
    if (result < 0) reportRunError(-result);
    if (stepping) {
        qModuleEntry* owner = entryOf(ex->currentOwner());
        if (ex->fetchNext && sliceState == SLICE_STEP_LINE && hasSource(owner)) pauseProgram(1);
        ex->yieldRequest = 1;
        return worked;
    }
    if (inspector && inspector->watchBox && inspector->watchBox->isChecked()) ex->yieldRequest = 1;
    return worked;
}

// A statement is a slice of its own while Watch is ticked, so that the
// inspector sees the program between statements, never inside one. A round
// of the toolkit's loop for each (a timer, the posted events, the idle
// list) costs far more than a short statement: the slices of one round go
// on while nothing else waits, until a frame of the inspector's pace has
// passed. The cap on their number holds when the clock stands still.
constexpr int kMaxWatchedSlicesPerRound = 1 << 16;

int qProgram::runSlices() {
    int worked = runSlice();
    if (!worked || !watchedSliceGoesOn()) return worked;
    zApp& app = zApp::instance();
    const int64_t start = app.now();
    for (int n = 1; n < kMaxWatchedSlicesPerRound && watchedSliceGoesOn(); ++n) {
        const int64_t now = app.now();
        if (now < start || now - start >= qInspDlg::kWatchFrameMs) break;
        if (!runSlice()) break;
    }
    return worked;
}

bool qProgram::watchedSliceGoesOn() const {
    const qExecutor* ex = currentExecutor;
    if (!ex || closing || !running || paused || stepping || requestPending || !idleHandlerOn || executeOnStack())
        return false;
    if (ex->waiting || ex->outputWritten || documentsBusy()) return false;
    if (sliceState != SLICE_LINE && sliceState != SLICE_YIELD) return false;
    return inspector && inspector->watchBox && inspector->watchBox->isChecked();
}

// ---------------------------------------------------------------- run, step

void qProgram::runSetUp(bool step) {
    qExecutor* ex = currentExecutor;
    const bool watching = inspector && inspector->watchBox && inspector->watchBox->isChecked();
    ex->yieldRequest = step || watching ? 1 : 0;
    ex->lineStops = anyLineStops() != 0;
    ex->inspectedInstance = ex->currentInstance;
    clearCallSiteLines();
    if (inspector) inspector->refresh();
    setModuleEditorsReadOnly();
    clearModuleSelections();
    qEditor* shown = editorPane(currentEditor);
    if (!step) clearExecutionLines();
    if (shown) shown->setErrorLine(-1);
    if (step && shown) shown->setExecutionLineAlert();
    for (qDocumentPane* d : {report, draft}) {
        d->setEditable(false);
        d->clearSelection();
    }
    draft->beginProgramOutput();
    if (!step && panesAutoSize()) autoSizeForRun();
    reportWithoutViewers = report->hasViewers ? 0 : 1;
    outputFailed = 0;
    stepping = step ? 1 : 0;
    running = 1;
    paused = 0;
    updateRunState();
    setIdleHandler(1);
}

// Panes auto-sizing at the start of a run: the message pane gives its room
// up unless a message is being read, and a Report with text takes the
// larger share or the focus, as the user will watch it.
void qProgram::autoSizeForRun() {
    bool changed = false;
    if (bottomFraction > 0 && bottomPane == messagePane && messagePane && messagePane->selectedLine() < 0) {
        bottomFraction = 0;
        changed = true;
    }
    const bool reportShown = shownDocument == report && !report->isBodyEmpty();
    const bool documentFocused = shownDocument && shownDocument->paneHasFocus();
    if (documentFocused && documentFraction < 0.5f && reportShown) {
        documentFraction = 1.0f - documentFraction;
        changed = true;
    }
    if (changed) relayout();
    if (!documentFocused && reportShown) focusShownDocument();
}

void qProgram::focusShownDocument() {
    if (!shownDocument) return;
    if (!isActive && frame()) frame()->activateChild(this);
    focusPane(shownDocument);
}

namespace {

// What Run and Step share: the request checks and the make of a stopped
// program. 1: the set-up runs now; 0: done (deferred, refused or failed).
int beginRunOrStep(qProgram& p, bool step) {
    const bool ownRequest = step ? p.stepRequested != 0 : (p.runRequested || p.stepRequested);
    if ((p.requestPending && !ownRequest) || p.executeOnStack()) {
        qUI().beep();
        pressAndRelease(p.bars.toolBar, qTB_RUN);
        return 0;
    }
    if (p.report->isBusy() || p.draft->isBusy()) {
        for (qDocumentPane* d : {p.report, p.draft})
            if (d->isBusy()) d->hurry();
        if (step) p.stepRequested = 1;
        else {
            p.runRequested = 1;
            p.stepRequested = 0;
        }
        p.requestPending = 1;
        p.setIdleHandler(1);
        return 0;
    }
    p.requestPending = p.runRequested = p.stepRequested = p.pauseRequested = p.stopRequested = 0;
    if (p.paused) return 1;
    p.report->clearSelection();
    p.draft->clearSelection();
    if (p.bars.statusBar) p.bars.statusBar->showInitializing();
    const int ok = p.makeProgram(0);
    if (p.bars.statusBar) p.bars.statusBar->clearState();
    if (p.inspector) p.inspector->rebindFunction(nullptr);
    if (!ok) {
        pressAndRelease(p.bars.toolBar, qTB_RUN);
        return 0;
    }
    if (p.currentExecutor != p.mainExecutor) return 1;
    // The run begins at the next idle round, after the documents have
    // bound and sized their live views.
    p.paused = 1;
    if (step) p.stepRequested = 1;
    else p.runRequested = 1;
    p.requestPending = 1;
    p.updateRunState();
    p.report->refreshObjectSizes();
    p.refreshDocumentsForRun();
    p.setIdleHandler(1);
    return 0;
}

}  // namespace

void qProgram::runProgram() {
    if (beginRunOrStep(*this, false)) runSetUp(false);
}

void qProgram::stepProgram() {
    if (beginRunOrStep(*this, true)) runSetUp(true);
}

// ---------------------------------------------------------------- pause, stop

void qProgram::pauseProgram(int showLine) {
    qExecutor* ex = currentExecutor;
    if (!ex) return;
    if (requestPending && !pauseRequested) {
        qUI().beep();
        return;
    }
    if (ex->inNestedRun() || ex->dllCallDepth > 0) {
        if (!requestPending && ex->queryInterrupt("Running process.", "Pause")) {
            pauseRequested = 1;
            requestPending = 1;
            pauseArgument = showLine;
            updateRunState();
        }
        pressAndRelease(bars.toolBar, qTB_PAUSE);
        return;
    }
    if (executeOnStack() || documentsBusy()) {
        // The pause waits: for the slice to return, or for the documents.
        hurryDocuments();
        pauseRequested = 1;
        requestPending = 1;
        pauseArgument = showLine;
        updateRunState();
        if (!executeOnStack()) setIdleHandler(1);
        return;
    }
    running = 0;
    clearRequests();
    report->setEditable(true);
    refreshDocumentsAtRest();
    draft->endProgramOutput();
    // Editing comes back to the Draft too (it was switched off with the
    // Report at the run's start).
    draft->setEditable(true);
    errorLine = ex->currentInstance ? ex->currentInstance->line : -1;
    if (qEditor* shown = editorPane(currentEditor)) shown->setExecutionLine(-1, 0);
    qModuleEntry* owner = entryOf(ex->currentOwner());
    if (owner && showModule(owner, 1))
        if (qEditor* shown = editorPane(currentEditor)) shown->setExecutionLine(errorLine, showLine);
    lockModuleEditors();
    stepping = 0;
    paused = 1;
    updateRunState();
    if (qEditor* in = editorPane(inputEditor)) in->setEditable(1);
    if (inspector) {
        inspector->rebindFunction(nullptr);
        inspector->refresh();
    }
    if (ex->currentInstance && ex->currentInstance->name)
        showStatusMessage(std::string("Function: ") + ex->currentInstance->name);
}

void qProgram::stopProgram(int force) {
    qExecutor* ex = currentExecutor;
    if (!ex) return;
    if (ex->inNestedRun() || ex->dllCallDepth > 0) {
        if (!requestPending) {
            ex->queryInterrupt(nullptr, nullptr);
            stopRequested = 1;
            requestPending = 1;
            updateRunState();
        }
        setIdleHandler(1);
        return;
    }
    if (executeOnStack() || (!force && documentsBusy())) {
        hurryDocuments();
        stopRequested = 1;
        requestPending = 1;
        updateRunState();
        if (!executeOnStack()) setIdleHandler(1);
        return;
    }
    running = 0;
    clearRequests();
    ex->unwind();
    if (!paused) {
        report->setEditable(true);
        refreshDocumentsAtRest();
        draft->endProgramOutput();
        draft->setEditable(true);
    }
    stepping = 0;
    paused = 0;
    updateRunState();
    unlockModuleEditors();
    clearExecutionLines();
    clearCallSiteLines();
    if (executionErrorsPending) {
        messagePane->invalidate();
        showBottomPane(messagePane);
        messagePane->selectFirst(true);
        qUI().messageBox("Execution Errors   ", "Tavoret", qMB_OK | qMB_ICONEXCLAMATION, this);
        executionErrorsPending = 0;
    }
    if (inspector) {
        inspector->rebindFunction(nullptr);
        inspector->refresh();
    }
    serveQueuedSaves();
}

// ---------------------------------------------------------------- errors

void qProgram::reportRunError(int32_t code) {
    qExecutor* ex = currentExecutor;
    qModuleEntry* owner = entryOf(ex->errorModule ? ex->errorModule : ex->currentOwner());
    const bool source = hasSource(owner);
    if (source) {
        if (qEditor* shown = editorPane(currentEditor)) shown->setExecutionLine(-1, 0);
        showModule(owner, 1);
    }
    focusPane(messagePane);
    errorLine = ex->reportedErrorLine(code);
    writeRunErrorLine(code);
    const std::string text = ex->runtimeErrorText(code);
    if (qExecutor::isDllErrorCode(code)) {
        reportDllError(text);
        shownDocument->invalidate();
        stopProgram(0);
    } else if (qExecutor::isFatalErrorCode(code)) {
        reportFatalError(text);
        shownDocument->invalidate();
        stopProgram(0);
    } else {
        if (source && currentEditor) currentEditor->setErrorLine(errorLine);
        shownDocument->invalidate();
        showRunErrorBox(code);
        if (sliceState == SLICE_END) stopProgram(0);
        else pauseProgram(0);
        stepMode = 0;
    }
    errorLine = ex->currentInstance ? ex->currentInstance->line : -1;
    ex->clearReportedError();
    ex->errorLine = -1;
    ex->errorModule = nullptr;
}

// ---------------------------------------------------------------- closing

int qProgram::confirmCloseWhileRunning() {
    const bool mainActive = mainCopy.paused || mainCopy.running || (currentExecutor == mainExecutor && (paused || running));
    const bool extraActive =
        extraCopy.paused || extraCopy.running || (currentExecutor == extraExecutor && (paused || running));
    if (!mainActive && !extraActive && !requestPending) return 1;
    if (executeOnStack()) {
        // A dialog of the program, a nested run or a library call is up.
        qUI().beep();
        return 0;
    }
    const std::string text =
        displayName(false) + (mainActive ? "" : ": Extra module") + " is still running!\nClose anyway?   ";
    if (qUI().messageBox(text, "Tavoret", qMB_OKCANCEL | qMB_ICONEXCLAMATION, this) != qIDOK) return 0;
    executionErrorsPending = 0;
    shownDocument->invalidate();
    qExecutor* target = mainActive ? mainExecutor : extraExecutor;
    const bool swap = target != currentExecutor;
    if (swap) swapExecutorState();
    stopProgram(1);
    if (swap) swapExecutorState();
    return 1;
}

void qProgram::showInspectedFrame() {
    clearCallSiteLines();
    qExecutor* ex = currentExecutor;
    qExFunction* f = ex ? ex->inspectedInstance : nullptr;
    qModuleEntry* owner = f && f->boundModule ? entryOf(f->boundModule->owner) : nullptr;
    if (!owner || !showModule(owner, 1)) return;
    if (qEditor* shown = editorPane(currentEditor)) shown->setCallSiteLine(f->line, 1);
    if (f->name) showStatusMessage(std::string("Function: ") + f->name);
    updateCallButtons();
    if (inspector) inspector->refresh();
}

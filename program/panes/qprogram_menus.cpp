// The program window's menu states: what each menu entry offers as the
// menu opens, from the run state, the shown part, the input file, the
// Extra module and the active pane. The active pane completes the Edit and
// Search entries itself.
//
// Leans on the main frame's menus by id (qMainFrame), the module editor's
// own Edit-menu states (qEditor::updateEditMenu) and the run state.
#include "program/panes/qmainframe.h"
#include "program/panes/qprogram.h"

#include "editors/panes/qeditor.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "program/panes/qdocumentpane.h"
#include "program/qmoduleeditor.h"

void qProgram::updateMenus() {
    qMainFrame* f = mainFrame;
    if (!f || closing) return;
    if (documentOnly) {
        // The document sets its own entries.
        if (shownDocument) shownDocument->refreshCommandStates();
        f->enableItem(qCM_SAVE_REPORT_AS, false);
        f->enableItem(qCM_SAVE_DRAFT_AS, false);
        return;
    }
    qPane* editor = paneOf(currentEditor);
    const bool editorActive = editor && isPaneActive(editor);
    const bool documentActive = shownDocument && isPaneActive(shownDocument);
    const bool haveInput = inputEditor != nullptr;
    const bool runOrStepRequested = runRequested || stepRequested;
    const bool active = paused || running || requestPending;
    qExFunction* inspected = currentExecutor ? currentExecutor->inspectedInstance : nullptr;
    const bool messageLine = messagePane && messagePane->currentLine() >= 0;
    // The current executor's flags are live; the other's are its copy.
    const bool mainCurrent = currentExecutor == mainExecutor;
    const bool mainRunning = mainCurrent ? running != 0 : mainCopy.running != 0;
    const bool extraRunning = mainCurrent ? extraCopy.running != 0 : running != 0;

    for (int id : {qCM_CLOSE_MODULE, qCM_SAVE_MODULE, qCM_SAVE_MODULE_AS}) f->enableItem(id, shownPart > 0);
    for (int id : {qCM_CLOSE_INPUT, qCM_SAVE_INPUT}) f->enableItem(id, haveInput);
    f->enableItem(qCM_CLOSE_EXTRA, extraOpen != 0);
    f->enableItem(qCM_EXEC_POINT, active);
    f->enableItem(qCM_CALLING, paused && inspected && inspected->caller);
    f->enableItem(qCM_CALLED, paused && inspected && inspected != currentExecutor->currentInstance);
    f->enableItem(qCM_NEXT_ERROR, messageLine);
    f->enableItem(qCM_PREVIOUS_ERROR, messageLine);
    f->enableItem(qCM_BREAKPOINT, editorActive);
    f->enableItem(qCM_INSPECT, editorActive);

    f->checkItem(qCM_MESSAGE, bottomFraction > 0 && bottomPane == messagePane);
    f->checkItem(qCM_INPUT, shownPart == -2);
    f->checkItem(qCM_EXTRA, shownPart == -1);
    f->checkItem(qCM_REPORT, shownDocument == report);
    f->checkItem(qCM_DRAFT, shownDocument == draft);
    f->enableRange(8201, 8213, true);
    f->enableRange(8301, 8311, true);
    f->enableRange(9505, 9515, true);

    f->enableItem(qCM_SAVE_INPUT_AS, haveInput);
    f->enableItem(qCM_PRINTER_SETUP, !mainRunning && !extraRunning);
    for (int id : {qCM_RUN, qCM_STEP_INTO, qCM_STEP_OVER}) f->enableItem(id, !running && !runOrStepRequested);
    f->enableItem(qCM_PAUSE, !paused && !runOrStepRequested);
    f->enableItem(qCM_CLEAR_EXTRA, shownPart == -1);
    f->enableItem(qCM_SEARCH_EXEC_POINT, active);
    f->enableItem(qCM_INPUT, haveInput);
    f->enableItem(qCM_EXTRA, canSwitchExecutor() != 0);

    if (editorActive) {
        if (qEditor* e = editorPane(currentEditor)) e->updateEditMenu();
    } else if (documentActive) {
        shownDocument->refreshCommandStates();
    } else {
        f->enableItem(qCM_PRINT, false);
        f->enableRange(8201, 8213, false);
        f->enableRange(8301, 8311, false);
        f->enableItem(qCM_GO_TOP, true);
        f->enableItem(qCM_GO_END, true);
        f->enableItem(qCM_BREAKPOINT, false);
        f->enableItem(qCM_INSPECT, false);
    }
}

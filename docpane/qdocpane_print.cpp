// Printing a document from its pane, and the pane's own idle task. A print
// asked for while the editor still lays the document out (or right after
// the printer's page changed it) waits in the idle task and starts by
// itself once layout and deferred work are done; Print while the editor is
// busy only beeps. Leans on the print manager (its document Print dialog
// and print jobs), the editor's print range and the toolkit's idle list.
#include "docpane/qdocpane.h"

#include "platform/qt/zapp.h"
#include "program/panes/qprogram.h"
#include "platform/qui.h"
#include "ui/qprintmanager.h"

void qDocPane::print(const std::string& title) {
    if (qDocEditor::isBusy()) {
        qUI().beep();
        return;
    }
    qPrintManager* pm = printManager();
    if (!pm || pm->status != 0) return;
    pm->askPrintDocument(this);
    if (!pm->printRequested) return;
    // The page follows the printer; a change lays the document out again.
    qDocEditor::updatePrinterPage();
    printTitle = title;
    if (qDocEditor::isBusy()) {
        printPending = 1;
        setIdleTask(1);
        return;
    }
    printNow();
}

void qDocPane::printNow() {
    printPending = 0;
    qPrintManager* pm = printManager();
    if (!pm) return;
    if (pm->rangeAll) setPrintRange(1, 0, 0, 0);
    else if (pm->rangeCurrentPage) setPrintRange(0, 1, 0, 0);
    else setPrintRange(0, 0, pm->fromPage - 1, pm->toPage - 1);
    pm->createPrintJob(this, "Document: " + printTitle, 0);
    endPrinting();
}

void qDocPane::setIdleTask(int on) {
    if (on && !inIdleList) {
        zApp::instance().addIdleTask(&inIdleList, [this] { return onIdle(); });
        inIdleList = 1;
    } else if (!on && inIdleList) {
        zApp::instance().removeIdleTask(&inIdleList);
        inIdleList = 0;
    }
}

int qDocPane::onIdle() {
    if (printPending) {
        if (!qDocEditor::isBusy()) {
            // Off the list first: the job's progress box runs a loop of its
            // own.
            setIdleTask(0);
            printNow();
        }
        return 0;
    }
    if (spellingActive) {
        const int more = spellStep();
        // The dialog waiting, answered, left or come back to changes what
        // Undo and Redo may do: the bar follows at once, as the menus do
        // when they open.
        if (program && program->activePane() == this) syncEditButtons();
        return more;
    }
    setIdleTask(0);
    return 0;
}

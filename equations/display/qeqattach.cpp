// Attaching a writer to the equation dialog and its pane's display for the
// time the equation is edited.
#include "equations/qeqwriter.h"
#include "platform/qt/zdisplay.h"

void qEqWriter::attach(qEqDlg* editingDialog, zDisplay* display) {
    dialog = editingDialog;
    measureDisplay = paintDisplay = display;
    if (!display) return;
    xPixelsPerMm = display->logPixelsX() / 25.4;
    yPixelsPerMm = display->logPixelsY() / 25.4;
}

// The dialog runner the equation service edits with.
#include "equations/panes/qeqpanes.h"

#include "equations/display/qeqeditor.h"
#include "equations/panes/qeqdialog.h"

void eqInstallDialog() {
    qEqEditor::setDialogRunner([](zWindow* parent, qEqWriter& writer) {
        const qEqDialog dialog(parent, writer);
        return dialog.accepted();
    });
}

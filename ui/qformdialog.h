// qFormDialog: the base of every dialog of the program. It builds the
// dialog from its resource table with the main frame as the owner when
// none is given, and offers the two placements the dialogs use: centred on
// the screen, or centred over the main frame's bottom edge.
#pragma once

#include "platform/qt/zformdialog.h"

class qFormDialog : public zFormDialog {
public:
    // parent null: the application's main window owns the dialog.
    // options: zDLG_MODELESS for a box that does not block its owner.
    qFormDialog(zWindow* parent, const zDlgResource& resource, int options = 0);
    ~qFormDialog() override;

    // Keeps the size; the screen is the main frame's (a dimension the
    // screen reports as 0 counts as 640 by 480).
    void centerOnScreen();
    // Lays the dialog out, shows it centred on the screen (shown first, so
    // that its frame counts) and runs it modally; answers the end code,
    // which modalResult keeps (0 before a run).
    int runCentred();
    int modalResult() const { return modalResult_; }
    // Centred horizontally over the main frame, the bottom edge 4 pixels
    // above the frame's bottom edge.
    void placeAtMainBottom();

private:
    int modalResult_ = 0;
};

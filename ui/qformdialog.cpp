// The dialog base: owner rule and placement. Divisions truncate toward
// zero, so a dialog larger than the screen overhangs both edges equally and
// an odd excess pixel goes to the right (or bottom).
#include "ui/qformdialog.h"

#include "platform/qt/zapp.h"

qFormDialog::qFormDialog(zWindow* parent, const zDlgResource& resource, int options)
    : zFormDialog(parent ? parent : zApp::instance().mainWindow(), resource, options) {}

qFormDialog::~qFormDialog() = default;

void qFormDialog::centerOnScreen() {
    zSize screen = zApp::instance().screenSize();
    if (screen.cx == 0) screen.cx = 640;
    if (screen.cy == 0) screen.cy = 480;
    const zRect r = frameRect();
    const int w = r.right - r.left, h = r.bottom - r.top;
    moveFrame((screen.cx - w) / 2, (screen.cy - h) / 2, w, h);
}

int qFormDialog::runCentred() {
    layoutNow();
    show();
    centerOnScreen();
    modalResult_ = runModal();
    return modalResult_;
}

void qFormDialog::placeAtMainBottom() {
    zWindow* main = zApp::instance().mainWindow();
    if (!main) return;
    const zRect m = main->frameGeometry();
    const zRect d = frameRect();
    const int w = d.right - d.left, h = d.bottom - d.top;
    moveFrame(m.left + ((m.right - m.left) - w) / 2, m.bottom - h - 4, w, h);
}

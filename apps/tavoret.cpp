// tavoret: the window program. For now it opens the empty main frame
// "Tavoret" (640 x 480) with its Window menu, with message boxes and
// dialogs on the desktop, and ends with code 0 when the frame closes.
#include <cstdio>

#include "platform/qt/zapp.h"
#include "platform/qt/zqtui.h"
#include "ui/qmdiframe.h"

int main() {
    zApp& app = zApp::instance();
    zQtUI ui;
    qUIScope uiScope(ui);
    qMDIAppFrame frame("Tavoret");
    ui.setMainWindow(&frame);
    frame.resize(640, 480);
    frame.show();
    app.closeWindowsOnSignals();
    const int code = app.run();
    ui.setMainWindow(nullptr);
    return code;
}

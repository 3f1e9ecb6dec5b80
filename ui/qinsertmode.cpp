// The application's typing mode and the status bar that shows it.
#include "ui/qinsertmode.h"

#include "ui/qstatusbar.h"

namespace {
int32_t gInsertMode = 1;
qProgStatusBar* gInsertModeBar = nullptr;
}  // namespace

int32_t qAppInsertMode() { return gInsertMode; }

void qSetAppInsertMode(int32_t mode) {
    gInsertMode = mode ? 1 : 0;
    if (gInsertModeBar) gInsertModeBar->setInsertMode(gInsertMode != 0);
}

void qSetInsertModeBar(qProgStatusBar* bar) { gInsertModeBar = bar; }

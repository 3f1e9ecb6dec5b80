// The program window's tab strips.
#include "program/panes/qtabctrl.h"

#include "platform/qt/zfont.h"

qTabCtrl::qTabCtrl(zWindow* parent, zWindow* focusTarget) : zTabCtrl(parent, true) {
    setTabFont("Helv", 8, 400);
    setFocusHandler([focusTarget] {
        if (focusTarget) focusTarget->setFocus();
    });
}

qTabCtrl::~qTabCtrl() = default;

int qTabCtrl::stripHeight() {
    // 20 points at 96 pixels an inch.
    return 20 * 96 / 72;
}

void removeAllTabs(zTabCtrl& strip) {
    strip.selectNone();
    strip.clearTabs();
}

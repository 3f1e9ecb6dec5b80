// qTabCtrl: a tab strip of the program window - Report and Draft below the
// document area, one tab per shown part below the module area. Tabs hang
// from the strip's top edge (the strip lies under its area), 8-point
// "Helv" text; the strip passes the keyboard focus on to its window and
// remembers the key it selected last.
#pragma once

#include <cstdint>

#include "platform/qt/ztabctrl.h"

class qTabCtrl : public zTabCtrl {
public:
    // focusTarget: the window that takes the focus the strip gets.
    qTabCtrl(zWindow* parent, zWindow* focusTarget);
    ~qTabCtrl() override;

    int32_t selectedKeyMemo = 0;  // the key selected last

    // The strip's height: 20 points at the screen's resolution.
    static int stripHeight();
};

// Selects no tab, then removes every tab.
void removeAllTabs(zTabCtrl& strip);

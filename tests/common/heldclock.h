// The timer service's clock held still for a scope: nothing the timers do
// changes the panes between two pictures taken in it. A caret blinks on
// those timers; the pictures of a test that compares them keep its phase
// however long a loaded machine takes between them.
#pragma once

#include <cstdint>

#include "platform/qt/zapp.h"

class HeldClock {
public:
    HeldClock() {
        const int64_t now = zApp::instance().now();
        zApp::instance().setClock([now] { return now; });
    }
    ~HeldClock() { zApp::instance().setClock(nullptr); }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
};

// What the fuzz targets on offscreen panes share. The application and the
// pane are made, and the fonts loaded, before the first input: loaded
// within an input, the font database and fontconfig's configuration look
// to the per-input leak check like memory the input kept, and each check
// prints the leak checker's suppressions, until libFuzzer gives up checking
// after every input. For the same reason the events an input posts (a
// pane's deferred scroll ranges, repaints) are delivered before the input
// ends: left queued, they would pile up from input to input.
#pragma once

#include <QCoreApplication>
#include <QEvent>

#include "platform/qt/zapp.h"
#include "tests/fuzz/fuzz_scratch.h"

// The application on the offscreen platform, made once.
inline void fuzzOffscreenApp() {
    fuzzOffscreenPlatform();
    zApp::instance();
}

// Delivers what is posted, the deferred deletes included, as the
// application's loop would between two user actions. Timers are left
// alone, so that an input's run does not depend on the clock.
inline void fuzzDeliverPosted() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Delivers what is posted when an input ends, by whatever return.
struct FuzzInputEnd {
    FuzzInputEnd() = default;
    FuzzInputEnd(const FuzzInputEnd&) = delete;
    FuzzInputEnd& operator=(const FuzzInputEnd&) = delete;
    ~FuzzInputEnd() { fuzzDeliverPosted(); }
};

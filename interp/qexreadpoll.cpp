// Long reads poll the stop request (see qexreadpoll.h).
#include "interp/qexreadpoll.h"

#include "foundation/qmemory.h"
#include "interp/qexecutor.h"
#include "values/qworkpoll.h"

namespace {
// Ticks (milliseconds) between two messages pumped during one read: well
// inside the time a Stop must take effect.
constexpr int64_t kReadPumpTicks = 20;
}  // namespace

bool qExReadPoll::stopRequested() {
    const int64_t now = ex_.clock->now();
    if (now >= nextPump_) {
        nextPump_ = now + kReadPumpTicks;
        // The window's events are its own work, not the read's.
        qMemWindowScope window;
        if (ex_.host) ex_.host->pumpOneMessage();
    }
    if (!ex_.stopRequest) return false;
    ex_.stopRequest = 0;
    if (qWorkPollHolding()) {
        // A read into a variable's own memory (no room for a copy) runs
        // with the Stop held: it is taken at the statement's end.
        qWorkPollKeepStop();
        ex_.stopNotes.workStopped = 1;
        return false;
    }
    return true;
}

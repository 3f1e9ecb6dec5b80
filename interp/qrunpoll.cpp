// The executor's poll for long value operations.
#include "interp/qrunpoll.h"

#include "foundation/qmemory.h"
#include "foundation/qmessage.h"
#include "platform/qui.h"

#include <cfenv>

bool qRunPoll::stopRequested() {
    // The window's events and the question are its own work, not the
    // operation's: they do not meet the run's memory budget.
    qMemWindowScope window;
    bool escape = false;
    if (ex_.host) {
        // What the host's event handlers compute is not the operation's
        // floating-point fault: its flags are put back as they were.
        std::fexcept_t flags;
        std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
        escape = ex_.host->pumpPendingEvents();
        std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    }
    if (ex_.stopRequest) {
        ex_.stopRequest = 0;
        ex_.stopNotes.workStopped = 1;
        return true;
    }
    if (!escape) return false;
    if (qUI().messageBox("Interrupt Process?", "Tavoret", qYNMessage::style, nullptr) != qIDYES) return false;
    ex_.stopNotes.workStopped = 1;
    return true;
}

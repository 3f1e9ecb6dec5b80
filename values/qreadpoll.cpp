// The per-thread read poll (see qreadpoll.h).
#include "values/qreadpoll.h"

namespace {

thread_local qReadPoll* currentPoll = nullptr;
thread_local unsigned bytesLeft = qReadPollBytes;
thread_local bool stopped = false;

}  // namespace

qReadPollScope::qReadPollScope(qReadPoll* poll) : previous_(currentPoll), previousStopped_(stopped) {
    currentPoll = poll;
    // A stop still pending outside must not end the reads of this scope; the destructor brings it
    // back.
    stopped = false;
    bytesLeft = qReadPollBytes;
}

qReadPollScope::~qReadPollScope() {
    // The byte count is not restored: the outer poll carries on with whatever this scope left.
    currentPoll = previous_;
    stopped = previousStopped_;
}

bool qReadPollStop() {
    if (stopped) return true;
    if (--bytesLeft != 0) return false;
    bytesLeft = qReadPollBytes;
    if (currentPoll && currentPoll->stopRequested()) stopped = true;
    return stopped;
}

bool qReadPollSteps(unsigned n) {
    if (stopped) return true;
    // An n equal to bytesLeft has to ask, as the last of n single calls would. A larger n asks
    // once and drops the excess: 5000 from a full count leaves 4096.
    if (n < bytesLeft) {
        bytesLeft -= n;
        return false;
    }
    bytesLeft = qReadPollBytes;
    if (currentPoll && currentPoll->stopRequested()) stopped = true;
    return stopped;
}

bool qReadPollTakeStop() {
    const bool was = stopped;
    stopped = false;
    return was;
}

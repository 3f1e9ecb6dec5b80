// Polling during long reads. A read of a data file may meet a file without
// end (a device, a pipe that never closes) and spend its whole life inside
// one instruction; the readers that skip or collect bytes in a loop call
// qReadPollStop() for every byte, which every qReadPollBytes bytes asks the
// poll installed for the current thread whether to stop. A stopped read
// ends as at the end of the file, and the statement that ran it learns why
// from qReadPollTakeStop().
#pragma once

// Bytes between two questions to the poll.
inline constexpr unsigned qReadPollBytes = 4096;

class qReadPoll {
public:
    virtual ~qReadPoll() = default;
    // True when the read in progress should end now.
    virtual bool stopRequested() = 0;
};

// Installs a poll for the current thread while it lives (the previous one
// comes back afterwards).
class qReadPollScope {
public:
    explicit qReadPollScope(qReadPoll* poll);
    ~qReadPollScope();
    qReadPollScope(const qReadPollScope&) = delete;
    qReadPollScope& operator=(const qReadPollScope&) = delete;

private:
    qReadPoll* previous_;
    bool previousStopped_;
};

// Counts a byte; true when the read must end (then true until the stop is
// taken). Without a poll, always false.
bool qReadPollStop();
// Counts `n` bytes at once, for a reader that counts its own steps and
// reports them in batches: as n calls of qReadPollStop.
bool qReadPollSteps(unsigned n);
// True once when a read was stopped since the last call; clears the mark.
bool qReadPollTakeStop();

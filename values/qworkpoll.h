// qWorkPoll: how a long value operation lets the program's window breathe
// and the user stop it. The value layer sees no window: the interpreter
// implements this over its run host, the tests with a scripted one.
//
// The diffraction integral is handed its poll; the long numerical kernels
// (the matrix product, the LU and what is built on it) ask the poll
// installed for the current thread instead, through qWorkPollStop, which
// keeps the cost of asking to a clock reading between two real polls.
#pragma once

class qWorkPoll {
public:
    virtual ~qWorkPoll() = default;
    // Called between units of work (the output rows of the diffraction
    // integral): the host handles what is pending. Answers true when the
    // user asked to stop; the operation then ends with RTE_USER_BREAK.
    virtual bool stopRequested() = 0;
};

// Milliseconds between two polls of a long kernel: a stop is seen well
// within a quarter of a second, and the window repaints meanwhile.
inline constexpr int qWorkPollMillis = 50;

// Installs a poll for the long kernels of the current thread while it lives
// (the previous one, and its stop mark, come back afterwards); millis is the
// least time between two polls (0 in tests: every time a kernel asks).
class qWorkPollScope {
public:
    explicit qWorkPollScope(qWorkPoll* poll, int millis = qWorkPollMillis);
    ~qWorkPollScope();
    qWorkPollScope(const qWorkPollScope&) = delete;
    qWorkPollScope& operator=(const qWorkPollScope&) = delete;

private:
    qWorkPoll* previous_;
    bool previousStopped_;
    long long previousLast_;
    int previousMillis_;
    unsigned previousUnits_;
};

// Asked between units of a long kernel's work on the thread that installed
// the poll (never on a worker): asks the poll when qWorkPollMillis have
// passed since it was last asked (see qWorkPollScope). True when the kernel must stop, and true
// again until the stop is taken. Without a poll, always false.
bool qWorkPollStop();
// True once when a kernel was stopped since the last call; clears the mark.
bool qWorkPollTakeStop();

// For work done in many small steps (the elements of a fill, row after
// row): counts `units` more units done and asks qWorkPollStop() once
// qWorkPollUnits have gone since it last asked, so that a step costs no
// clock reading. True when the work must stop (and from then on, without
// asking, until the stop is taken); qWorkPollAfter(0) only tells whether
// the work was stopped.
inline constexpr unsigned qWorkPollUnits = 1u << 20;
bool qWorkPollAfter(unsigned units);

// A fill of n elements in many small steps: fill(from, to) writes the
// elements from `from` up to `to`, block after block of qWorkPollUnits, each
// block counted with qWorkPollAfter. A stop ends it after the block it came
// in (nothing is written when the work was stopped already): the elements
// after that block are left as they were.
template <class Fill> void qWorkPollFill(unsigned n, Fill fill) {
    if (qWorkPollAfter(0)) return;
    for (unsigned from = 0; from < n;) {
        const unsigned to = n - from > qWorkPollUnits ? from + qWorkPollUnits : n;
        fill(from, to);
        if (qWorkPollAfter(to - from)) return;
        from = to;
    }
}

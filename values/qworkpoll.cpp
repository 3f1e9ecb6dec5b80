// The per-thread poll of the long numerical kernels (see qworkpoll.h).
#include "values/qworkpoll.h"

#include <chrono>

namespace {

thread_local qWorkPoll* currentPoll = nullptr;
thread_local bool stopped = false;
thread_local long long lastPoll = 0;  // steady-clock milliseconds
thread_local int interval = qWorkPollMillis;
thread_local unsigned unitsSinceAsked = 0;
// True while the poll is asked: work the host does then is not paced.
thread_local bool asking = false;
// The pace of the paced loops (qWorkPollPaceTake): the budget's size, what
// is left of it, and the clock at its start (steady-clock nanoseconds).
thread_local std::uint32_t paceBlock = qWorkPollPaceGrain;
thread_local std::uint32_t paceLeft = qWorkPollPaceGrain;
thread_local long long paceStart = 0;
// Holds in force (qWorkPollHold) and whether one kept a stop.
thread_local int holds = 0;
thread_local bool held = false;

long long nowNanos() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

long long nowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

qWorkPollScope::qWorkPollScope(qWorkPoll* poll, int millis)
    : previous_(currentPoll), previousStopped_(stopped), previousLast_(lastPoll), previousMillis_(interval),
      previousUnits_(unitsSinceAsked), previousPaceBlock_(paceBlock), previousPaceLeft_(paceLeft),
      previousPaceStart_(paceStart), previousAsking_(asking), previousHolds_(holds), previousHeld_(held) {
    currentPoll = poll;
    asking = false;
    interval = millis;
    stopped = false;
    lastPoll = nowMillis();
    unitsSinceAsked = 0;
    paceBlock = paceLeft = qWorkPollPaceGrain;
    paceStart = nowNanos();
    holds = 0;
    held = false;
}

qWorkPollScope::~qWorkPollScope() {
    currentPoll = previous_;
    stopped = previousStopped_;
    lastPoll = previousLast_;
    interval = previousMillis_;
    unitsSinceAsked = previousUnits_;
    paceBlock = previousPaceBlock_;
    paceLeft = previousPaceLeft_;
    paceStart = previousPaceStart_;
    asking = previousAsking_;
    holds = previousHolds_;
    held = previousHeld_;
}

namespace {

// Asks the installed poll (there is one, and it is not being asked).
bool askPoll() {
    // What the host does meanwhile (a view's repaint) may run value
    // operations of its own: they run whole, and ask nothing.
    struct Asking {
        Asking() { asking = true; }
        ~Asking() { asking = false; }
    };
    bool stop;
    {
        Asking during;
        stop = currentPoll->stopRequested();
    }
    if (stop) {
        if (holds > 0) held = true;
        else stopped = true;
    }
    // The host's handlers may take long (a repaint): the next interval
    // starts after them.
    lastPoll = nowMillis();
    return stopped;
}

}  // namespace

bool qWorkPollStop() {
    if (stopped) return true;
    if (!currentPoll || asking) return false;
    if (nowMillis() - lastPoll < interval) return false;
    return askPoll();
}

bool qWorkPollAskNow() {
    if (stopped) return true;
    if (!currentPoll || asking) return false;
    return askPoll();
}

bool qWorkPollTakeStop() {
    const bool was = stopped;
    stopped = false;
    return was;
}

bool qWorkPollStopped() { return stopped; }

void qWorkPollHold() { ++holds; }

void qWorkPollRelease() {
    if (holds > 0 && --holds == 0 && held) {
        held = false;
        stopped = true;
    }
}

bool qWorkPollHeld() { return held; }

bool qWorkPollHolding() { return holds > 0; }

void qWorkPollKeepStop() {
    if (holds > 0) held = true;
}

bool qWorkPollAfter(unsigned units) {
    if (stopped) return true;
    unitsSinceAsked += units;
    if (unitsSinceAsked < qWorkPollUnits) return false;
    unitsSinceAsked = 0;
    return qWorkPollStop();
}

bool qWorkPollActive() { return (currentPoll != nullptr && !asking) || stopped; }

namespace {
// The time a budget aims at between two clock readings, and the elements a
// budget holds at most (a loop as cheap as a nanosecond an element reads
// the clock every 16 microseconds or so, for a few percent of its time; a
// budget left by a cheap loop to a dear one's short rows lasts a tenth of
// a second at a Bessel function of order 500).
constexpr long long kPaceAimNanos = 1'000'000;
constexpr std::uint32_t kPaceLargest = 1u << 14;
// A loop of at least this many elements starts a fresh budget: what a
// loop before it of other elements spent tells nothing of its own.
constexpr std::uint32_t kPaceFresh = 4096;
}  // namespace

void qWorkPollPaceBegin(std::uint32_t n) {
    if (n < kPaceFresh) return;
    paceBlock = paceLeft = qWorkPollPaceGrain;
    paceStart = nowNanos();
}

std::uint32_t qWorkPollPaceTake(std::uint32_t rest) {
    // Whole grains, at least one, even past the budget's end.
    std::uint32_t take = paceLeft & ~(qWorkPollPaceGrain - 1);
    if (take == 0) take = qWorkPollPaceGrain;
    return rest < take ? rest : take;
}

bool qWorkPollPaceSpent(std::uint32_t done) {
    if (stopped) return true;
    if (done < paceLeft) {
        paceLeft -= done;
        return false;
    }
    // The budget is spent: the next one holds what the aim's time would
    // have done at this one's rate, at most twice this one.
    const long long now = nowNanos();
    const long long spent = now - paceStart > 0 ? now - paceStart : 1;
    const long long used = static_cast<long long>(paceBlock - paceLeft) + done;
    long long next = used * kPaceAimNanos / spent;
    if (next > 2 * used) next = 2 * used;
    if (next > kPaceLargest) next = kPaceLargest;
    next &= ~static_cast<long long>(qWorkPollPaceGrain - 1);
    if (next < qWorkPollPaceGrain) next = qWorkPollPaceGrain;
    paceBlock = paceLeft = static_cast<std::uint32_t>(next);
    if (now / 1'000'000 - lastPoll < interval) {
        paceStart = now;
        return false;
    }
    // The host's handlers take their own time: the next budget starts after them.
    const bool stop = qWorkPollStop();
    paceStart = nowNanos();
    return stop;
}

qWorkPollStepper::qWorkPollStepper(std::uint64_t n) {
    if (!qWorkPollActive()) {
        left_ = UINT32_MAX;
        return;
    }
    if (qWorkPollAfter(0)) {
        // Stopped already: the first element's step says so.
        left_ = 1;
        return;
    }
    qWorkPollPaceBegin(n < UINT32_MAX ? static_cast<std::uint32_t>(n) : UINT32_MAX);
    left_ = block_ = qWorkPollPaceTake(UINT32_MAX);
}

bool qWorkPollStepper::refill() {
    if (block_ == 0) {
        // Without a poll, or stopped before the loop began.
        left_ = UINT32_MAX;
        return qWorkPollAfter(0);
    }
    const bool stop = qWorkPollPaceSpent(block_);
    left_ = block_ = qWorkPollPaceTake(UINT32_MAX);
    return stop;
}

// The per-thread poll of the long numerical kernels (see qworkpoll.h).
#include "values/qworkpoll.h"

#include <chrono>

namespace {

thread_local qWorkPoll* currentPoll = nullptr;
thread_local bool stopped = false;
thread_local long long lastPoll = 0;  // steady-clock milliseconds
thread_local int interval = qWorkPollMillis;
thread_local unsigned unitsSinceAsked = 0;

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
      previousUnits_(unitsSinceAsked) {
    currentPoll = poll;
    interval = millis;
    stopped = false;
    lastPoll = nowMillis();
    unitsSinceAsked = 0;
}

qWorkPollScope::~qWorkPollScope() {
    currentPoll = previous_;
    stopped = previousStopped_;
    lastPoll = previousLast_;
    interval = previousMillis_;
    unitsSinceAsked = previousUnits_;
}

bool qWorkPollStop() {
    if (stopped) return true;
    if (!currentPoll) return false;
    const long long now = nowMillis();
    if (now - lastPoll < interval) return false;
    lastPoll = now;
    if (currentPoll->stopRequested()) stopped = true;
    // The host's handlers may take long (a repaint): the next interval
    // starts after them.
    lastPoll = nowMillis();
    return stopped;
}

bool qWorkPollTakeStop() {
    const bool was = stopped;
    stopped = false;
    return was;
}

bool qWorkPollAfter(unsigned units) {
    if (stopped) return true;
    unitsSinceAsked += units;
    if (unitsSinceAsked < qWorkPollUnits) return false;
    unitsSinceAsked = 0;
    return qWorkPollStop();
}

bool qWorkPollActive() { return currentPoll != nullptr || stopped; }

namespace {
// A block shorter than this grows, one longer than the second shrinks.
constexpr long long kPaceGrowNanos = 250'000;
constexpr long long kPaceShrinkNanos = 4'000'000;
constexpr std::uint32_t kPaceLargest = 1u << 16;
}  // namespace

qWorkPollPace::qWorkPollPace() : block_(qWorkPollPaceGrain), start_(nowNanos()) {}

bool qWorkPollPace::afterBlock() {
    const long long now = nowNanos();
    const long long spent = now - start_;
    if (spent < kPaceGrowNanos && block_ < kPaceLargest) block_ *= 2;
    else if (spent > kPaceShrinkNanos && block_ > qWorkPollPaceGrain) block_ /= 2;
    if (stopped) return true;
    if (now / 1'000'000 - lastPoll < interval) {
        start_ = now;
        return false;
    }
    // The host's handlers take their own time: the next block starts after them.
    const bool stop = qWorkPollStop();
    start_ = nowNanos();
    return stop;
}

// The tests' failure plan (qMemInjectFailure), the counts tests check a
// steady state with, the budget's settings and each run's start: a run's
// limit counts from what was held when it started.
#include "foundation/qmemory.h"
#include "foundation/qmemshared.h"

#include <atomic>
#include <cstdint>

std::atomic<std::uint64_t> qmem::gBudget{0};
// Set at a run's start under a run limit: what the window writes while a run
// fills its budget (the line that reports the error) is not the run's.
std::atomic<std::uint64_t> qmem::gWindowRoom{0};
bool qmem::gPlanned = false;

namespace {
// Plans are made and met on the thread the tests run on.
long gSkip = 0;
long gFailCount = 0;  // > 0: that many more failures; < 0: fail forever
// Worker threads allocate too.
std::atomic<unsigned long long> gAllocations{0};
std::atomic<unsigned long long> gZeroedBytes{0};
// The reserve for the window beyond a run's limit.
std::atomic<std::uint64_t> gReserve{kMemWindowReserve};
// The run limit (qMemSetRunLimit): whether one is set, and its bytes (0:
// the default, worked out at each start).
std::atomic<bool> gRunLimitSet{false};
std::atomic<std::uint64_t> gRunLimit{0};
// What was held at the last start.
std::atomic<std::uint64_t> gRunBase{0};
}  // namespace

bool qmem::injectFailure() noexcept {
    if (!gPlanned) return false;
    if (gSkip > 0) {
        --gSkip;
        return false;
    }
    if (gFailCount < 0) return true;
    if (gFailCount > 0) {
        if (--gFailCount == 0) gPlanned = false;
        return true;
    }
    gPlanned = false;
    return false;
}

bool qmem::admitAllocation() noexcept {
    if (injectFailure()) return false;
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void qmem::countZeroed(std::size_t bytes) noexcept { gZeroedBytes.fetch_add(bytes, std::memory_order_relaxed); }

void qMemInjectFailure(long skip, long count) noexcept {
    gSkip = skip < 0 ? 0 : skip;
    gFailCount = count;
    qmem::gPlanned = count != 0;
}

void qMemClearFailure() noexcept {
    qmem::gPlanned = false;
    gSkip = 0;
    gFailCount = 0;
}

bool qMemFailurePending() noexcept { return qmem::gPlanned; }

unsigned long long qMemAllocationCount() noexcept { return gAllocations.load(std::memory_order_relaxed); }

unsigned long long qMemZeroedBytes() noexcept { return gZeroedBytes.load(std::memory_order_relaxed); }

void qMemSetBudget(std::uint64_t bytes) noexcept { qmem::gBudget.store(bytes, std::memory_order_relaxed); }

std::uint64_t qMemBudget() noexcept { return qmem::gBudget.load(std::memory_order_relaxed); }

bool qMemFits(std::uint64_t bytes) noexcept {
    const std::uint64_t budget = qmem::gBudget.load(std::memory_order_relaxed);
    if (budget == 0) return true;
    if (bytes > budget) return false;
    return qmem::withinBudget(static_cast<std::size_t>(bytes));
}

void qMemSetRunLimit(std::uint64_t bytes, std::uint64_t reserve) noexcept {
    gRunLimit.store(bytes, std::memory_order_relaxed);
    gReserve.store(reserve, std::memory_order_relaxed);
    gRunLimitSet.store(true, std::memory_order_relaxed);
}

void qMemClearRunLimit() noexcept {
    gRunLimitSet.store(false, std::memory_order_relaxed);
    qmem::gWindowRoom.store(0, std::memory_order_relaxed);
}

void qMemStartRun() noexcept {
    const bool limited = gRunLimitSet.load(std::memory_order_relaxed);
    if (limited) {
        // Each run of a program starts from the same room (and fails at the
        // same line): what earlier runs kept or left free goes back first.
        qmem::releaseKept();
        qmem::trimHeaps();
    }
    // Kept blocks are room for the run, not what it found held.
    const std::uint64_t kept = qmem::keptBytes();
    const std::uint64_t held = qmem::heldNow();
    const std::uint64_t base = held > kept ? held - kept : 0;
    gRunBase.store(base, std::memory_order_relaxed);
    if (!limited) return;
    std::uint64_t limit = gRunLimit.load(std::memory_order_relaxed);
    const std::uint64_t reserve = gReserve.load(std::memory_order_relaxed);
    if (limit == 0) limit = qMemDefaultBudget(reserve);
    qmem::gWindowRoom.store(reserve, std::memory_order_relaxed);
    // No figure for the machine's memory at all: no budget, as before.
    qmem::gBudget.store(limit == 0 ? 0 : (base > UINT64_MAX - limit ? UINT64_MAX : base + limit),
                        std::memory_order_relaxed);
}

std::uint64_t qMemRunHeldBytes() noexcept {
    const std::uint64_t held = qmem::heldNow();
    const std::uint64_t base = gRunBase.load(std::memory_order_relaxed);
    return held > base ? held - base : 0;
}

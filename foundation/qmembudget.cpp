// The memory budget (qMemSetBudget), the limit of the runs to come
// (qMemSetRunLimit) and each run's start: the budget counts what the blocks
// of qAlloc and of operator new hold, and a run's limit counts from what was
// held when it started.
#include "foundation/qmemory.h"
#include "foundation/qmemshared.h"

#include <atomic>
#include <cstdint>

std::atomic<std::uint64_t> qmem::gBudget{0};

namespace {
// Room beyond the budget for blocks of qAlloc asked outside a run scope
// while a run limit is set (qMemStartRun): the window's own (the message
// pane's line that reports the run's error, the Draft's paragraphs of its
// output) are not the run's, and a run that filled its budget must not
// refuse them. Tests that set a budget of their own have none.
std::atomic<std::uint64_t> gWindowRoom{0};
// The run limit (qMemSetRunLimit): whether one is set, and its bytes (0:
// the default, worked out at each start).
std::atomic<bool> gRunLimitSet{false};
std::atomic<std::uint64_t> gRunLimit{0};
// What was held at the last start.
std::atomic<std::uint64_t> gRunBase{0};
}  // namespace

bool qmem::withinBudget(std::size_t bytes) noexcept {
    std::uint64_t budget = gBudget.load(std::memory_order_relaxed);
    if (budget == 0) return true;
    if (!qMemInRun()) [[unlikely]] {
        const std::uint64_t room = gWindowRoom.load(std::memory_order_relaxed);
        budget = budget > UINT64_MAX - room ? UINT64_MAX : budget + room;
    }
    if (heldNow() + bytes <= budget) return true;
    releaseKept();
    return heldNow() + bytes <= budget;
}

void qMemSetBudget(std::uint64_t bytes) noexcept { qmem::gBudget.store(bytes, std::memory_order_relaxed); }

std::uint64_t qMemBudget() noexcept { return qmem::gBudget.load(std::memory_order_relaxed); }

bool qMemFits(std::uint64_t bytes) noexcept {
    const std::uint64_t budget = qmem::gBudget.load(std::memory_order_relaxed);
    if (budget == 0) return true;
    if (bytes > budget) return false;
    return qmem::withinBudget(static_cast<std::size_t>(bytes));
}

void qMemSetRunLimit(std::uint64_t bytes) noexcept {
    gRunLimit.store(bytes, std::memory_order_relaxed);
    gRunLimitSet.store(true, std::memory_order_relaxed);
}

void qMemClearRunLimit() noexcept {
    gRunLimitSet.store(false, std::memory_order_relaxed);
    gWindowRoom.store(0, std::memory_order_relaxed);
}

void qMemStartRun() noexcept {
    const bool limited = gRunLimitSet.load(std::memory_order_relaxed);
    if (limited) {
        // What earlier runs left kept for reuse (up to a gigabyte) goes back,
        // and the C library's heaps give back their free ends, before the
        // default is worked out from what the process maps: counted as
        // taken, they left a second run under an address-space limit a
        // quarter of the first one's room. So each run of a program starts
        // from the same room and fails at the same line.
        qmem::releaseKept();
        qmem::trimHeaps();
    }
    // The kept blocks are room for the run (a request past the budget
    // gives them back), not part of what it found held.
    const std::uint64_t kept = qmem::keptBytes();
    const std::uint64_t held = qmem::heldNow();
    const std::uint64_t base = held > kept ? held - kept : 0;
    gRunBase.store(base, std::memory_order_relaxed);
    if (!limited) return;
    std::uint64_t limit = gRunLimit.load(std::memory_order_relaxed);
    if (limit == 0) limit = qMemDefaultBudget();
    gWindowRoom.store(kMemWindowReserve, std::memory_order_relaxed);
    // No figure for the machine's memory at all: no budget, as before.
    qmem::gBudget.store(limit == 0 ? 0 : (base > UINT64_MAX - limit ? UINT64_MAX : base + limit),
                        std::memory_order_relaxed);
}

std::uint64_t qMemRunHeldBytes() noexcept {
    const std::uint64_t held = qmem::heldNow();
    const std::uint64_t base = gRunBase.load(std::memory_order_relaxed);
    return held > base ? held - base : 0;
}

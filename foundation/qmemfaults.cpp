// The tests' failure plan (qMemInjectFailure): after so many allocations
// the next ones fail, as SQLite's tests fail every allocation in turn; and
// the counts of allocations and zeroed bytes that tests check a steady
// state with.
#include "foundation/qmemory.h"
#include "foundation/qmemshared.h"

#include <atomic>

namespace {
// Plans are made and met on the thread the tests run on: plain globals.
long gSkip = 0;
long gFailCount = 0;  // > 0: that many more failures; < 0: fail forever
unsigned long long gAllocations = 0;
// Relaxed: kernels on worker threads may ask for zeroed blocks too.
std::atomic<unsigned long long> gZeroedBytes{0};
}  // namespace

bool qmem::gPlanned = false;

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
    ++gAllocations;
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

unsigned long long qMemAllocationCount() noexcept { return gAllocations; }

unsigned long long qMemZeroedBytes() noexcept { return gZeroedBytes.load(std::memory_order_relaxed); }

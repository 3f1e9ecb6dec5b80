#include "foundation/qmemory.h"

#include <cstdlib>

namespace {
// Everything runs on the user-interface thread, so plain globals suffice.
long gSkip = 0;
long gFailCount = 0;      // > 0: that many more failures; < 0: fail forever
bool gPlanned = false;
unsigned long long gAllocations = 0;

bool injectFailure() noexcept {
    if (!gPlanned) return false;
    if (gSkip > 0) { --gSkip; return false; }
    if (gFailCount < 0) return true;
    if (gFailCount > 0) {
        if (--gFailCount == 0) gPlanned = false;
        return true;
    }
    gPlanned = false;
    return false;
}
}  // namespace

void* qAlloc(std::size_t bytes, bool zero) noexcept {
    if (injectFailure()) return nullptr;
    ++gAllocations;
    if (bytes == 0) bytes = 1;  // a block always has an address of its own
    return zero ? std::calloc(1, bytes) : std::malloc(bytes);
}

void* qRealloc(void* block, std::size_t bytes) noexcept {
    if (injectFailure()) return nullptr;
    ++gAllocations;
    if (bytes == 0) bytes = 1;
    return std::realloc(block, bytes);
}

void qFree(void* block) noexcept { std::free(block); }

void qMemInjectFailure(long skip, long count) noexcept {
    gSkip = skip < 0 ? 0 : skip;
    gFailCount = count;
    gPlanned = count != 0;
}

void qMemClearFailure() noexcept {
    gPlanned = false;
    gSkip = 0;
    gFailCount = 0;
}

unsigned long long qMemAllocationCount() noexcept { return gAllocations; }

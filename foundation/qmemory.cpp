// The allocation point (see qmemory.h). Large blocks (whole arrays) get two
// treatments: a freed one is kept for the next request of about its size, so
// that an array statement run again and again (y = a * 2 + 1 in a loop) finds
// its pages already mapped instead of faulting in a fresh block 4 KiB at a
// time; and a fresh one is offered to the kernel's transparent huge pages.
#include "foundation/qmemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <malloc.h>
#include <sys/mman.h>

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

// Blocks from this size on are kept when freed and advised for huge pages.
constexpr std::size_t kLargeBlock = std::size_t{1} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// At most this many kept blocks, of at most this many bytes together.
constexpr int kKeptBlocks = 4;
constexpr std::size_t kKeptBytes = std::size_t{1} << 30;

struct Kept {
    void* block;
    std::size_t size;
};
// Oldest first. A mutex, because a window-side worker may free a result.
Kept gKept[kKeptBlocks];
int gKeptCount = 0;
std::size_t gKeptTotal = 0;
std::mutex gKeptLock;

void dropKept(int i) {
    std::free(gKept[i].block);
    gKeptTotal -= gKept[i].size;
    for (int j = i + 1; j < gKeptCount; ++j) gKept[j - 1] = gKept[j];
    --gKeptCount;
}

// A kept block of at least `bytes` that wastes at most an eighth; null if none.
void* takeKept(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(gKeptLock);
    int best = -1;
    for (int i = 0; i < gKeptCount; ++i)
        if (gKept[i].size >= bytes && gKept[i].size - bytes <= bytes / 8 &&
            (best < 0 || gKept[i].size < gKept[best].size))
            best = i;
    if (best < 0) return nullptr;
    void* block = gKept[best].block;
    gKeptTotal -= gKept[best].size;
    for (int j = best + 1; j < gKeptCount; ++j) gKept[j - 1] = gKept[j];
    --gKeptCount;
    return block;
}

bool keep(void* block) {
    const std::size_t size = malloc_usable_size(block);
    if (size < kLargeBlock || size > kKeptBytes) return false;
    std::lock_guard<std::mutex> lock(gKeptLock);
    while (gKeptCount > 0 && (gKeptCount == kKeptBlocks || gKeptTotal + size > kKeptBytes)) dropKept(0);
    gKept[gKeptCount++] = {block, size};
    gKeptTotal += size;
    return true;
}

// Gives every kept block back (before a large request fails for want of room).
bool releaseKept() {
    std::lock_guard<std::mutex> lock(gKeptLock);
    const bool any = gKeptCount > 0;
    while (gKeptCount > 0) dropKept(gKeptCount - 1);
    return any;
}

void adviseHugePages(void* block, std::size_t bytes) {
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = (start + bytes) & ~(kHugePage - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void* allocLarge(std::size_t bytes, bool zero) {
    if (void* block = takeKept(bytes)) {
        if (zero) std::memset(block, 0, bytes);
        return block;
    }
    void* block = zero ? std::calloc(1, bytes) : std::malloc(bytes);
    if (!block && releaseKept()) block = zero ? std::calloc(1, bytes) : std::malloc(bytes);
    if (block) adviseHugePages(block, bytes);
    return block;
}
}  // namespace

void* qAlloc(std::size_t bytes, bool zero) noexcept {
    if (injectFailure()) return nullptr;
    ++gAllocations;
    if (bytes == 0) bytes = 1;  // a block always has an address of its own
    if (bytes >= kLargeBlock) return allocLarge(bytes, zero);
    return zero ? std::calloc(1, bytes) : std::malloc(bytes);
}

void* qRealloc(void* block, std::size_t bytes) noexcept {
    if (injectFailure()) return nullptr;
    ++gAllocations;
    if (bytes == 0) bytes = 1;
    void* grown = std::realloc(block, bytes);
    if (!grown && bytes >= kLargeBlock && releaseKept()) grown = std::realloc(block, bytes);
    return grown;
}

void qFree(void* block) noexcept {
    if (block && keep(block)) return;
    std::free(block);
}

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

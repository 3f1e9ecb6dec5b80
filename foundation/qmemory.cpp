// qAlloc's front end (see qmemory.h) over the table of block methods. Large
// blocks (whole arrays) are kept when freed for the next request of about
// their size, so that a statement run again finds its pages mapped; fresh
// ones, and the C library's heap as it grows, are offered to the kernel's
// transparent huge pages, so that a fresh 8 MB matrix takes a handful of
// page faults instead of some 2000.
#include "foundation/qmemory.h"
#include "foundation/qmemshared.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

std::atomic<std::uint64_t> qmem::gHeld{0};

namespace {

// From this size on blocks are kept when freed and mapped on their own.
constexpr std::size_t kLargeBlock = std::size_t{1} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// The heap grows this much at a time, so that each step holds whole huge
// pages before anything touches them.
constexpr std::size_t kHeapStep = std::size_t{32} << 20;
constexpr int kKeptBlocks = 4;
constexpr std::size_t kKeptBytes = std::size_t{1} << 30;

std::atomic<bool> gHugePages{true};

void count(void* block, bool in) noexcept {
    if (!block) return;
    const std::uint64_t bytes = qmem::methods().xSize(block);
    if (in) qmem::gHeld.fetch_add(bytes, std::memory_order_relaxed);
    else qmem::gHeld.fetch_sub(bytes, std::memory_order_relaxed);
}

void release(void* block) noexcept {
    count(block, false);
    qmem::methods().xFree(block, qmem::kFormAlloc, 0, 0);
}

// ------------------------------------------------ kept blocks
// Oldest first; a mutex, because a window-side worker may free a result.
struct Kept {
    void* block;
    std::size_t size;
};
Kept gKept[kKeptBlocks];
int gKeptCount = 0;
std::size_t gKeptTotal = 0;
std::mutex gKeptLock;

// Takes kept block i off the list (the lock held).
void* unkeep(int i) {
    void* block = gKept[i].block;
    gKeptTotal -= gKept[i].size;
    for (int j = i + 1; j < gKeptCount; ++j) gKept[j - 1] = gKept[j];
    --gKeptCount;
    return block;
}

// A kept block of at least `bytes` that wastes at most an eighth; null if none.
void* takeKept(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(gKeptLock);
    int best = -1;
    for (int i = 0; i < gKeptCount; ++i)
        if (gKept[i].size >= bytes && gKept[i].size - bytes <= bytes / 8 &&
            (best < 0 || gKept[i].size < gKept[best].size))
            best = i;
    return best < 0 ? nullptr : unkeep(best);
}

// Keeps a freed block of `size` bytes (its xSize) for reuse when it is large.
bool keep(void* block, std::size_t size) {
    if (size < kLargeBlock || size > kKeptBytes) return false;
    std::lock_guard<std::mutex> lock(gKeptLock);
    while (gKeptCount > 0 && (gKeptCount == kKeptBlocks || gKeptTotal + size > kKeptBytes)) release(unkeep(0));
    gKept[gKeptCount++] = {block, size};
    gKeptTotal += size;
    return true;
}

// ------------------------------------------------ huge pages
void adviseHugePages(void* block, std::size_t bytes) noexcept {
    if (!gHugePages.load(std::memory_order_relaxed)) return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = (start + bytes) & ~(kHugePage - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// The end of the C library's heap already advised (it can shrink when the
// library gives memory back, and grow again needing the advice anew).
std::atomic<std::uintptr_t> gAdvisedBreak{0};
std::mutex gBreakLock;

std::uintptr_t currentBreak() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

[[gnu::noinline]] void adviseHeapGrowth() {
    const std::uintptr_t now = currentBreak();
    std::lock_guard<std::mutex> lock(gBreakLock);
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t before = gAdvisedBreak.load(std::memory_order_relaxed);
    if (now > before && gHugePages.load(std::memory_order_relaxed)) {
        const std::uintptr_t from = before & ~(page - 1);
        madvise(reinterpret_cast<void*>(from), now - from, MADV_HUGEPAGE);
    }
    gAdvisedBreak.store(now, std::memory_order_relaxed);
}

// After a block of the heap: the break moves rarely, one load and a compare.
inline void afterHeapBlock() {
    const std::uintptr_t advised = gAdvisedBreak.load(std::memory_order_relaxed);
    if (advised != 0 && currentBreak() != advised) adviseHeapGrowth();
}

// A block its caller fills in full, on the C library's malloc: it may start
// on a huge page (a zeroed one stays with calloc, which knows fresh mappings
// need no clearing).
bool onHugePage(std::size_t bytes, bool zero) noexcept {
    return !zero && bytes >= kHugePage && gHugePages.load(std::memory_order_relaxed) && qmem::fromLibrary();
}

void* allocLarge(std::size_t bytes, bool zero, bool* toZero = nullptr) {
    if (void* block = takeKept(bytes)) {
        if (zero && toZero) *toZero = true;
        else if (zero) std::memset(block, 0, bytes);
        return block;
    }
    if (!qmem::withinBudget(qmem::freshSize(bytes, zero))) return nullptr;
    void* block = qmem::freshBlock(bytes, zero, qmem::kFormAlloc);
    if (!block && qmem::releaseKept()) block = qmem::freshBlock(bytes, zero, qmem::kFormAlloc);
    count(block, true);
    return block;
}

}  // namespace

void qmem::startHeap() noexcept {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlock));
    mallopt(M_TOP_PAD, static_cast<int>(kHeapStep));
    gAdvisedBreak.store(currentBreak(), std::memory_order_relaxed);
}

std::size_t qmem::freshSize(std::size_t bytes, bool zero) noexcept {
    // Whole huge pages where that wastes at most an eighth (the budget counts
    // what a block spans).
    const std::size_t whole = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    return onHugePage(bytes, zero) && whole - bytes <= bytes / 8 ? whole : bytes;
}

void* qmem::freshBlock(std::size_t bytes, bool zero, Form form) noexcept {
    const Methods& m = methods();
    if (!onHugePage(bytes, zero)) {
        void* block = m.xMalloc(bytes, 0, zero, form);
        // A large zeroed block is calloc's fresh mapping, not yet touched:
        // advised, its whole huge pages are faulted 2 MiB at a time as the
        // statement writes it (a real array of 40 MB: 20 faults, not 10,000).
        if (block && zero && bytes >= kHugePage && qmem::fromLibrary())
            adviseHugePages(block, m.xSize(block));
        return block;
    }
    // Starting on a huge page, the advice covers it from its first byte.
    void* block = m.xMalloc(freshSize(bytes, zero), kHugePage, false, form);
    if (block) adviseHugePages(block, m.xSize(block));
    return block;
}

namespace {

// Every block of qAlloc's family starts here. `toZero` given: a large block
// taken from kept memory is left for the caller to clear (and *toZero set),
// so that a caller which can stop clears it in steps.
inline void* allocate(std::size_t bytes, bool zero, bool* toZero) noexcept {
    if (!qmem::admitAllocation()) return nullptr;
    if (bytes == 0) bytes = 1;  // a block always has an address of its own
    if (zero) qmem::countZeroed(bytes);
    if (bytes >= kLargeBlock) return allocLarge(bytes, zero, toZero);
    if (!qmem::withinBudget(bytes)) return nullptr;
    void* block = qmem::methods().xMalloc(bytes, 0, zero, qmem::kFormAlloc);
    count(block, true);
    if (block) afterHeapBlock();
    return block;
}

}  // namespace

void* qAlloc(std::size_t bytes, bool zero) noexcept { return allocate(bytes, zero, nullptr); }

void* qAllocZeroLater(std::size_t bytes, bool* toZero) noexcept {
    *toZero = false;
    return allocate(bytes, true, toZero);
}

bool qMemReuse() noexcept { return qmem::admitAllocation(); }

void* qRealloc(void* block, std::size_t bytes) noexcept {
    if (!block) return qAlloc(bytes);
    if (!qmem::admitAllocation()) return nullptr;
    if (bytes == 0) bytes = 1;
    const qmem::Methods& m = qmem::methods();
    const std::size_t before = m.xSize(block);
    if (bytes > before && !qmem::withinBudget(bytes - before)) return nullptr;
    void* grown = m.xRealloc(block, bytes);
    if (!grown && bytes >= kLargeBlock && qmem::releaseKept()) grown = m.xRealloc(block, bytes);
    if (grown) {
        qmem::gHeld.fetch_sub(before, std::memory_order_relaxed);
        count(grown, true);
        afterHeapBlock();
    }
    return grown;
}

void qFree(void* block) noexcept {
    if (!block) return;
    const qmem::Methods& m = qmem::methods();
    const std::size_t size = m.xSize(block);
    if (keep(block, size)) return;
    qmem::gHeld.fetch_sub(size, std::memory_order_relaxed);
    m.xFree(block, qmem::kFormAlloc, 0, 0);
}

void qMemUseHugePages(bool on) noexcept { gHugePages.store(on, std::memory_order_relaxed); }

bool qmem::releaseKept() noexcept {
    std::lock_guard<std::mutex> lock(gKeptLock);
    const bool any = gKeptCount > 0;
    while (gKeptCount > 0) release(unkeep(gKeptCount - 1));
    return any;
}

std::uint64_t qmem::keptBytes() noexcept {
    std::lock_guard<std::mutex> lock(gKeptLock);
    return gKeptTotal;
}

void qmem::trimHeaps() noexcept {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

std::uint64_t qmem::heapFreeBytes() noexcept {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    // Free chunks of every arena: mapped, but there for the next blocks.
    return static_cast<std::uint64_t>(mallinfo2().fordblks);
#else
    return 0;
#endif
}

// The allocation point (see qmemory.h): qAlloc's blocks. Large blocks (whole
// arrays) get two treatments: a freed one is kept for the next request of
// about its size, so that an array statement run again and again (y = a * 2
// + 1 in a loop) finds its pages already mapped instead of faulting in a
// fresh block 4 KiB at a time; and a fresh one is offered to the kernel's
// transparent huge pages, from its first byte on (it starts on a huge page).
//
// Smaller blocks come from the C library's heap. The rows of a matrix are
// such blocks (a 1000 by 1000 matrix is 1000 blocks of 8000 bytes, zeroed one
// after the other on the calling thread), so a fresh matrix of 8 MB used to
// fault in some 2000 pages of 4 KiB serially - on a virtual machine 10 to
// 100 us each, several times the whole matrix product that fills it. The
// heap is therefore grown in steps of many huge pages and each new stretch
// offered to the transparent huge pages as soon as the break has moved: the
// same matrix then takes a handful of faults.
//
// The budget, the failure plan and the counting operator new have files of
// their own (qmemshared.h lists them).
#include "foundation/qmemory.h"
#include "foundation/qmemshared.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

std::atomic<std::uint64_t> qmem::gHeld{0};

namespace {

void countIn(void* block) noexcept {
    if (block) qmem::gHeld.fetch_add(malloc_usable_size(block), std::memory_order_relaxed);
}
void countOut(void* block) noexcept {
    if (block) qmem::gHeld.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}

// Blocks from this size on are kept when freed and advised for huge pages;
// the C library maps them on their own (and smaller ones come from its heap)
// from the first allocation on, not only once its own threshold has grown.
constexpr std::size_t kLargeBlock = std::size_t{1} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// The heap grows by at least this much at a time, so that each step holds
// whole huge pages before anything touches them (the library writes one
// header into a new step before the advice can reach it, which costs that
// step's first huge page).
constexpr std::size_t kHeapStep = std::size_t{32} << 20;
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
    countOut(gKept[i].block);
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

// Gives every kept block back (before a large request fails for want of
// room, and at a run's start).
bool giveBackKept() noexcept {
    std::lock_guard<std::mutex> lock(gKeptLock);
    const bool any = gKeptCount > 0;
    while (gKeptCount > 0) dropKept(gKeptCount - 1);
    return any;
}

// Whether fresh memory is offered to the transparent huge pages (benchmarks
// measure both).
std::atomic<bool> gHugePages{true};

}  // namespace

void qmem::adviseHugePages(void* block, std::size_t bytes) noexcept {
    if (!gHugePages.load(std::memory_order_relaxed)) return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = (start + bytes) & ~(kHugePage - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

namespace {
// The C library's heap: set up once, before the first block; then the end
// of the stretch already advised for huge pages (the break can also shrink,
// when the library gives memory back, and grow again as a new mapping that
// needs the advice anew).
std::once_flag gHeapSetUp;
std::atomic<std::uintptr_t> gAdvisedBreak{0};
std::mutex gBreakLock;

std::uintptr_t currentBreak() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

// Set once the heap is set up: every allocation asks, and std::call_once
// costs a good part of a small block's allocation on each call.
std::atomic<bool> gHeapReady{false};

void setUpHeapOnce() {
    std::call_once(gHeapSetUp, [] {
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlock));
        mallopt(M_TOP_PAD, static_cast<int>(kHeapStep));
        gAdvisedBreak.store(currentBreak(), std::memory_order_relaxed);
    });
    gHeapReady.store(true, std::memory_order_release);
}

inline void setUpHeap() {
    if (!gHeapReady.load(std::memory_order_acquire)) setUpHeapOnce();
}

// After a block from the heap: advises the stretch the break has grown by
// since the last look.
void adviseHeapGrowth() {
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

// Heap blocks check the break, which moves rarely: one load and a compare.
inline void afterHeapBlock(void* block) {
    if (block && currentBreak() != gAdvisedBreak.load(std::memory_order_relaxed)) adviseHeapGrowth();
}
}  // namespace

// A fresh large block. One to be written in full starts on a huge page, so
// that the advice covers it from its first byte (an 8 MB block at a page's
// offset loses a quarter of its huge pages to its two ends, faulted 4 KiB at
// a time), and spans whole ones where that wastes at most an eighth (the
// budget counts what a block spans). A zeroed one stays with calloc, which
// knows that fresh mappings need no clearing.
bool qmem::onHugePage(std::size_t bytes, bool zero) noexcept {
    return !zero && bytes >= kHugePage && gHugePages.load(std::memory_order_relaxed);
}

namespace {
std::size_t freshSize(std::size_t bytes, bool zero) {
    const std::size_t whole = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    return qmem::onHugePage(bytes, zero) && whole - bytes <= bytes / 8 ? whole : bytes;
}
}  // namespace

void* qmem::freshLarge(std::size_t bytes, bool zero) noexcept {
    if (zero) return std::calloc(1, bytes);
    if (!qmem::onHugePage(bytes, zero)) return std::malloc(bytes);
    const std::size_t size = freshSize(bytes, zero);
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, size) != 0) return nullptr;
    // The library maps a huge page more than asked, to find the aligned
    // start in it; shrinking the mapping in place gives the tail back, so
    // that the block holds (and the budget counts) what was asked.
    if (void* trimmed = std::realloc(block, size)) block = trimmed;
    return block;
}

namespace {

void* allocLarge(std::size_t bytes, bool zero, bool* toZero = nullptr) {
    if (void* block = takeKept(bytes)) {
        if (zero && toZero) *toZero = true;
        else if (zero) std::memset(block, 0, bytes);
        return block;
    }
    const std::size_t fresh = freshSize(bytes, zero);
    if (!qmem::withinBudget(fresh)) return nullptr;
    void* block = qmem::freshLarge(bytes, zero);
    if (!block && giveBackKept()) block = qmem::freshLarge(bytes, zero);
    countIn(block);
    if (block) qmem::adviseHugePages(block, malloc_usable_size(block));
    return block;
}
}  // namespace

void* qAlloc(std::size_t bytes, bool zero) noexcept {
    if (!qmem::admitAllocation()) return nullptr;
    if (bytes == 0) bytes = 1;  // a block always has an address of its own
    if (zero) qmem::countZeroed(bytes);
    setUpHeap();
    if (bytes >= kLargeBlock) return allocLarge(bytes, zero);
    if (!qmem::withinBudget(bytes)) return nullptr;
    void* block = zero ? std::calloc(1, bytes) : std::malloc(bytes);
    countIn(block);
    afterHeapBlock(block);
    return block;
}

void* qAllocZeroLater(std::size_t bytes, bool* toZero) noexcept {
    *toZero = false;
    if (bytes < kLargeBlock) return qAlloc(bytes, true);
    if (!qmem::admitAllocation()) return nullptr;
    qmem::countZeroed(bytes);
    setUpHeap();
    return allocLarge(bytes, true, toZero);
}

bool qMemReuse() noexcept { return qmem::admitAllocation(); }

void* qRealloc(void* block, std::size_t bytes) noexcept {
    if (!qmem::admitAllocation()) return nullptr;
    if (bytes == 0) bytes = 1;
    const std::size_t before = block ? malloc_usable_size(block) : 0;
    if (bytes > before && !qmem::withinBudget(bytes - before)) return nullptr;
    setUpHeap();
    void* grown = std::realloc(block, bytes);
    if (!grown && bytes >= kLargeBlock && giveBackKept()) grown = std::realloc(block, bytes);
    if (grown) {
        qmem::gHeld.fetch_sub(before, std::memory_order_relaxed);
        countIn(grown);
        afterHeapBlock(grown);
    }
    return grown;
}

void qFree(void* block) noexcept {
    if (block && keep(block)) return;
    countOut(block);
    std::free(block);
}

void qMemUseHugePages(bool on) noexcept { gHugePages.store(on, std::memory_order_relaxed); }

bool qmem::releaseKept() noexcept { return giveBackKept(); }

std::uint64_t qmem::keptBytes() noexcept {
    std::lock_guard<std::mutex> lock(gKeptLock);
    return gKeptTotal;
}

void qmem::trimHeaps() noexcept {
#if defined(__GLIBC__)
    // (Under another malloc the C library's heaps hold next to nothing,
    // and this gives that back.)
    malloc_trim(0);
#endif
}

std::uint64_t qmem::heapFreeBytes() noexcept {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    // Free chunks of every arena, the tops included: mapped, but there for
    // the next blocks of any size (a large request takes a free chunk that
    // fits before it maps a fresh one).
    return static_cast<std::uint64_t>(mallinfo2().fordblks);
#else
    return 0;
#endif
}


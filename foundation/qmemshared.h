// What the files of the allocation point share; the rest of the system sees
// qmemory.h only. One job each:
//   qmemmethods.cpp the table of block methods, chosen once for the malloc in use
//   qmemory.cpp     qAlloc's front end: kept large blocks, huge pages
//   qmemnew.cpp     operator new's front end, counted per thread; the budget rule
//   qmembudget.cpp  the failure plan, the budget's settings, each run's start
//   qmemroom.cpp    the room the system gives
//   qmemsize.cpp    memory sizes as users write them
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qmem {

// ---- qmemmethods.cpp
// Which front end made a block; its free must be the same one's.
enum Form : unsigned char { kFormAlloc = 0, kFormNew = 1, kFormNewArray = 2 };

// How blocks are made, freed and sized: one table for every block of qAlloc
// and of operator new, so that a block's size comes from the table in use
// and never from another allocator's internals.
struct Methods {
    // At least `bytes` (> 0), aligned to `align` (0: malloc's own), zeroed
    // when `zero`; null when there is no room.
    void* (*xMalloc)(std::size_t bytes, std::size_t align, bool zero, Form form) noexcept;
    // `size` and `align` are what a sized or aligned delete names (0: none).
    void (*xFree)(void* block, Form form, std::size_t size, std::size_t align) noexcept;
    // A block of qAlloc grown or shrunk; null, the block left as it was, when there is no room.
    void* (*xRealloc)(void* block, std::size_t bytes) noexcept;
    // The bytes the block counts as (its header included).
    std::size_t (*xSize)(const void* block) noexcept;
};

extern std::atomic<const Methods*> gMethods;
const Methods& chooseMethods() noexcept;
// The table, chosen at the first block.
inline const Methods& methods() noexcept {
    const Methods* m = gMethods.load(std::memory_order_acquire);
    return m ? *m : chooseMethods();
}
// Whether the table is the C library's own malloc: then a block's size may be
// read from the word before it (sizeWord), and its heap takes huge pages.
bool fromLibrary() noexcept;

// The C library's size word of one of its blocks: the chunk's size, whose
// low three bits are flags; kSizeWordMapped marks a chunk mapped on its own.
inline constexpr std::size_t kSizeWordFlags = 7;
inline constexpr std::size_t kSizeWordMapped = 2;
[[gnu::always_inline]] inline std::size_t sizeWord(const void* block) noexcept {
    // The word lies before the block: hide where the address came from.
    auto at = reinterpret_cast<std::uintptr_t>(block) - sizeof(std::size_t);
    asm("" : "+r"(at));
    return *reinterpret_cast<const std::size_t*>(at);
}
// What malloc_usable_size answers, from the word; a chunk of the heap (not
// mapped) has one word of header.
[[gnu::always_inline]] inline std::size_t heapChunkBytes(std::size_t word) noexcept {
    return (word & ~kSizeWordFlags) - sizeof(std::size_t);
}
[[gnu::always_inline]] inline std::size_t wordBytes(std::size_t word) noexcept {
    return heapChunkBytes(word) - ((word & kSizeWordMapped) ? sizeof(std::size_t) : 0);
}

// ---- qmembudget.cpp
// Whether a failure plan is set (one thread plans: tests run on one).
extern bool gPlanned;
// The plan's answer for one more allocation: true when it is to fail.
bool injectFailure() noexcept;
// An allocation of qAlloc, qRealloc or qMemReuse: false when the plan fails
// it, else counted.
bool admitAllocation() noexcept;
void countZeroed(std::size_t bytes) noexcept;
// The budget (0: none), and the room beyond it for blocks asked outside a run.
extern std::atomic<std::uint64_t> gBudget;
extern std::atomic<std::uint64_t> gWindowRoom;

// ---- qmemnew.cpp
// Bytes held by the blocks of qAlloc and of operator new together.
std::uint64_t heldNow() noexcept;
// The budget rule: whether `bytes` more fit (the kept blocks given back
// first when that makes room).
bool withinBudget(std::size_t bytes) noexcept;

// ---- qmemory.cpp
// Bytes held by the blocks of qAlloc, kept ones included.
extern std::atomic<std::uint64_t> gHeld;
// Gives every kept block back; true when there was one.
bool releaseKept() noexcept;
std::uint64_t keptBytes() noexcept;
// The C library's heap set up for large steps and huge pages (its table only).
void startHeap() noexcept;
// Gives the C library's free heap ends back to the system.
void trimHeaps() noexcept;
// Bytes the C library's heaps hold free (mapped, but room for new blocks).
std::uint64_t heapFreeBytes() noexcept;
// A fresh block from the table; one of 2 MiB or more that its caller fills
// starts on advised huge pages, a zeroed one is advised from its first
// whole huge page on.
void* freshBlock(std::size_t bytes, bool zero, Form form) noexcept;
// The bytes a fresh block of `bytes` spans (whole huge pages where that wastes little).
std::size_t freshSize(std::size_t bytes, bool zero) noexcept;

}  // namespace qmem

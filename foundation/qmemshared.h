// What the files of the allocation point share among themselves; the rest of
// the system sees qmemory.h only. Each file has one job:
//   qmemory.cpp     qAlloc's blocks: kept large blocks, huge pages
//   qmemfaults.cpp  the tests' failure plan and the allocation counters
//   qmembudget.cpp  the budget, the run limit and each run's start
//   qmemroom.cpp    the room the system gives (meminfo, control groups,
//                   the address-space limit)
//   qmemsize.cpp    memory sizes as users write them
//   qmemnew.cpp     the counting global operator new and delete
//   qnewblocks.cpp  how operator new's blocks are made, freed and sized
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qmem {

// ---- qmemfaults.cpp
// Whether a failure plan is set (read on the run path of every block of
// operator new; one thread plans, as every test runs on one).
extern bool gPlanned;
// The plan's answer for one more allocation: true when it is to fail.
bool injectFailure() noexcept;
// An allocation of qAlloc, qRealloc or qMemReuse: false when the plan
// fails it, else counted (qMemAllocationCount) and true.
bool admitAllocation() noexcept;
// Bytes asked zeroed (qMemZeroedBytes).
void countZeroed(std::size_t bytes) noexcept;

// ---- qmembudget.cpp
// The budget (0: none).
extern std::atomic<std::uint64_t> gBudget;
// Whether `bytes` more fit the budget (the window's room added outside a
// run); the kept blocks are given back first when that makes room.
bool withinBudget(std::size_t bytes) noexcept;

// ---- qmemory.cpp
// Bytes held by the blocks of qAlloc, kept ones included.
extern std::atomic<std::uint64_t> gHeld;
// Gives every kept block back; true when there was one.
bool releaseKept() noexcept;
// Bytes the kept blocks hold together.
std::uint64_t keptBytes() noexcept;
// Gives what the C library's heaps hold free at their ends back to the
// system (nothing under another allocator).
void trimHeaps() noexcept;
// Bytes the C library's heaps hold free (mapped, but room for new blocks).
std::uint64_t heapFreeBytes() noexcept;
// Whether a fresh block of `bytes` starts on a huge page; such a block,
// and the advice that offers a block's whole huge pages to the kernel.
bool onHugePage(std::size_t bytes, bool zero) noexcept;
void* freshLarge(std::size_t bytes, bool zero) noexcept;
void adviseHugePages(void* block, std::size_t bytes) noexcept;

// ---- qmemnew.cpp
// Bytes held by the blocks of qAlloc and of operator new together.
std::uint64_t heldNow() noexcept;

}  // namespace qmem

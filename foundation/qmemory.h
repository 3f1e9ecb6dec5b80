// One allocation point for every block whose failure must be reported rather
// than thrown (values, tape and line buffers, work blocks), with a failure
// plan for tests, as Linux overcommit hides most real failures. The global
// operator new is replaced as well, so that the C++ library's blocks a
// running program makes count beside qAlloc's; in a run scope they meet the
// budget and a refused one throws std::bad_alloc ("Memory allocation
// failed" at the statement). Both go through one table of block methods
// that sizes every block itself, so any malloc a user preloads works.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Null when the block cannot be had. zero: the block starts zeroed.
void* qAlloc(std::size_t bytes, bool zero = false) noexcept;
// qAlloc(bytes, true), except that a block whose zeroing is a pass over its
// memory (a large one kept from before) comes back as it was, with
// *toZero set: the caller zeroes it, in steps that may end when the run
// is stopped. A block the system hands out zeroed comes with *toZero false.
void* qAllocZeroLater(std::size_t bytes, bool* toZero) noexcept;
// Resizes a block from qAlloc (nullptr acts as qAlloc). On failure returns
// nullptr and leaves the old block untouched and still owned by the caller.
void* qRealloc(void* block, std::size_t bytes) noexcept;
void qFree(void* block) noexcept;

// A block a cache of the caller's hands out again, counted as an allocation
// and refused (false) when a planned failure is due.
bool qMemReuse() noexcept;

// Fault injection for tests: after `skip` more successful allocations, the
// next `count` allocations fail (count < 0: every one after that fails).
void qMemInjectFailure(long skip, long count = 1) noexcept;
void qMemClearFailure() noexcept;
// Whether a planned failure has still to come.
bool qMemFailurePending() noexcept;
// Allocations qAlloc and qRealloc answered so far (steady-state tests).
unsigned long long qMemAllocationCount() noexcept;
// Bytes qAlloc was asked to hand out zeroed so far.
unsigned long long qMemZeroedBytes() noexcept;
// Whether fresh memory is offered to transparent huge pages (on by default;
// benchmarks measure both).
void qMemUseHugePages(bool on) noexcept;

// Scoped fault injection: the failure plan ends with the scope.
class qMemFailureScope {
public:
    explicit qMemFailureScope(long skip, long count = 1) noexcept { qMemInjectFailure(skip, count); }
    ~qMemFailureScope() { qMemClearFailure(); }
    qMemFailureScope(const qMemFailureScope&) = delete;
    qMemFailureScope& operator=(const qMemFailureScope&) = delete;
};

// The memory budget: the most bytes the blocks of qAlloc and operator new may
// hold together (kept ones included), so that a program asking for more than
// the machine has fails at its line instead of being killed. 0: none.
void qMemSetBudget(std::uint64_t bytes) noexcept;
std::uint64_t qMemBudget() noexcept;
// Bytes the blocks of qAlloc and operator new hold now: what the budget
// counts. Another live thread's share may lag by up to 32 KiB.
std::uint64_t qMemHeldBytes() noexcept;
// Whether `bytes` more would fit the budget now: a value of many blocks (a
// matrix's rows) asks for its whole size first, to fail before filling memory.
bool qMemFits(std::uint64_t bytes) noexcept;
// The room the window keeps beyond a run's limit under an address-space
// limit: what it maps while a program runs and shows its results (38 MB
// measured under Xvfb), the C library's two heaps' 32 MiB steps and a 4K
// screen's backing store held twice.
inline constexpr std::uint64_t kMemWindowReserve = std::uint64_t{192} << 20;
// The limit of the runs to come: at each start the budget becomes what is
// held then plus `bytes` (0: qMemDefaultBudget(reserve), worked out then).
// Blocks asked outside a run scope may pass it by `reserve`, so that a run
// that filled its budget leaves room to report it. Until a limit is set, a
// start leaves the budget alone (tests set their own with qMemBudgetScope).
void qMemSetRunLimit(std::uint64_t bytes, std::uint64_t reserve = kMemWindowReserve) noexcept;
// No run limit: starts leave the budget alone again.
void qMemClearRunLimit() noexcept;
// The start of a run, or of the make before it: with a run limit set, kept
// blocks go back, the heaps are trimmed and the budget is set from the limit.
void qMemStartRun() noexcept;
// Bytes held beyond what was held at the last start: what a run limit counts.
std::uint64_t qMemRunHeldBytes() noexcept;
// The default limit of a run, worked out now from the running system
// (qMemRunRoomFrom), keeping `reserve` under an address-space limit.
std::uint64_t qMemDefaultBudget(std::uint64_t reserve = kMemWindowReserve) noexcept;
// Called first thing by the programs, before any thread: under an address-
// space limit the C library keeps at most kMemArenasUnderLimit heaps for its
// threads, each reserving 64 MiB, instead of up to eight per core.
void qMemFitAddressLimit() noexcept;
inline constexpr int kMemArenasUnderLimit = 2;
// The default limit of a run: three quarters of `available` (0: unknown),
// lowered to what an address-space limit `addressLimit` (0: none) leaves
// beyond the `addressInUse` bytes mapped and `reserve`, less an eighth for
// what malloc maps beyond the blocks. At least a page; 0 when nothing is known.
std::uint64_t qMemRunRoomFrom(std::uint64_t available, std::uint64_t addressLimit, std::uint64_t addressInUse,
                              std::uint64_t reserve) noexcept;
// The memory a process may count on: the MemAvailable line of `meminfo`,
// lowered to the memory limit (memory.max, or version 1's
// memory.limit_in_bytes) of the control group that `procCgroup` (a
// /proc/<pid>/cgroup file) names under `cgroupRoot`. 0 when nothing is known.
std::uint64_t qMemAvailableFrom(const std::string& meminfo, const std::string& procCgroup,
                                const std::string& cgroupRoot) noexcept;
// A memory size as the settings and the command line give it: a number of
// MiB, or a number with K, M, G or T. False, *bytes left, for anything else
// (0 and sizes past 64 bits included).
bool qParseMemorySize(const std::string& text, std::uint64_t* bytes) noexcept;

// Scoped budget for tests: the previous budget comes back with the scope.
class qMemBudgetScope {
public:
    explicit qMemBudgetScope(std::uint64_t bytes) noexcept : previous_(qMemBudget()) { qMemSetBudget(bytes); }
    ~qMemBudgetScope() { qMemSetBudget(previous_); }
    qMemBudgetScope(const qMemBudgetScope&) = delete;
    qMemBudgetScope& operator=(const qMemBudgetScope&) = delete;

private:
    std::uint64_t previous_;
};

// Whether blocks are sized by the C library's own word (its malloc is the
// one in use); else each carries its size in a header of ours. For tests.
bool qMemNewSizesFromHeapWord() noexcept;

// Whether a run scope is active on the calling thread.
bool qMemInRun() noexcept;
void qMemSetInRun(bool on) noexcept;

// The work of a running program: blocks of operator new meet the budget and
// the failure plan while the scope lasts. Scopes nest.
class qMemRunScope {
public:
    qMemRunScope() noexcept : previous_(qMemInRun()) { qMemSetInRun(true); }
    ~qMemRunScope() { qMemSetInRun(previous_); }
    qMemRunScope(const qMemRunScope&) = delete;
    qMemRunScope& operator=(const qMemRunScope&) = delete;

private:
    bool previous_;
};

// Work inside a run that is the window's, not the program's (its output laid
// out, a modal box, a user library's own code): the run scope is lifted.
class qMemWindowScope {
public:
    qMemWindowScope() noexcept : previous_(qMemInRun()) { qMemSetInRun(false); }
    ~qMemWindowScope() { qMemSetInRun(previous_); }
    qMemWindowScope(const qMemWindowScope&) = delete;
    qMemWindowScope& operator=(const qMemWindowScope&) = delete;

private:
    bool previous_;
};

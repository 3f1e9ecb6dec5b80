// One allocation point for every block of the system whose failure must be
// reported rather than thrown: value payloads, tape buffers, line buffers,
// numerical work blocks. Linux overcommit hides most real failures, so the
// point also lets tests make chosen allocations fail.
//
// The global operator new (every form) is replaced here as well, so that the
// blocks of the C++ library a running program makes (the text of a string,
// a work vector) are counted beside those of qAlloc. While a run scope is
// active on the calling thread they are also held to the budget and to the
// failure plan of the tests: a refused request throws std::bad_alloc, which
// the interpreter turns into "Memory allocation failed" at the statement.
// Outside a run scope (the window's own work) only a real failure throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Returns nullptr when the block cannot be had. zero: the block starts zeroed.
void* qAlloc(std::size_t bytes, bool zero = false) noexcept;
// Resizes a block from qAlloc (nullptr acts as qAlloc). On failure returns
// nullptr and leaves the old block untouched and still owned by the caller.
void* qRealloc(void* block, std::size_t bytes) noexcept;
void qFree(void* block) noexcept;

// A block that a cache of the caller's hands out again stands in for an
// allocation here: it is counted, and refused (false) when an injected
// failure is due, so that the failure plans of the tests meet the same
// points with the cache as without it.
bool qMemReuse() noexcept;

// Fault injection for tests: after `skip` more successful allocations, the
// next `count` allocations fail (count < 0: every one after that fails).
void qMemInjectFailure(long skip, long count = 1) noexcept;
void qMemClearFailure() noexcept;
// Whether a planned failure has still to come (the allocations since the
// plan were fewer than its skip).
bool qMemFailurePending() noexcept;
// Number of allocations that qAlloc/qRealloc answered so far (for tests that
// check a steady state allocates nothing).
unsigned long long qMemAllocationCount() noexcept;
// Bytes that qAlloc was asked to hand out zeroed so far (for tests that
// check a value written in full is not cleared first).
unsigned long long qMemZeroedBytes() noexcept;
// Whether fresh memory is offered to the kernel's transparent huge pages (on
// by default), for benchmarks that measure the difference: off, no block or
// heap growth from then on is advised.
void qMemUseHugePages(bool on) noexcept;

// Scoped fault injection: the failure plan ends with the scope.
class qMemFailureScope {
public:
    explicit qMemFailureScope(long skip, long count = 1) noexcept { qMemInjectFailure(skip, count); }
    ~qMemFailureScope() { qMemClearFailure(); }
    qMemFailureScope(const qMemFailureScope&) = delete;
    qMemFailureScope& operator=(const qMemFailureScope&) = delete;
};

// The memory budget of a run: the most bytes that blocks of qAlloc may hold
// together (blocks kept for reuse included). A request that would pass it
// fails like any allocation the system refuses, so that a program asking
// for more than the machine has ends with "Memory allocation failed" at its
// line instead of being killed by the kernel with no word. 0: no budget.
void qMemSetBudget(std::uint64_t bytes) noexcept;
std::uint64_t qMemBudget() noexcept;
// Bytes the blocks of qAlloc and of the global operator new hold now: what
// the budget counts. Exact for the calling thread's own blocks and for
// every thread that has ended. Another thread that is still running may
// have up to 32 KiB not yet handed on (its blocks made or freed since its
// last hand-on, which comes as soon as that sum passes 32 KiB either way;
// a block made of 4 KiB or more is counted at once).
std::uint64_t qMemHeldBytes() noexcept;
// Whether `bytes` more would fit the budget now (kept blocks are given back
// when that makes room); true without a budget. A value built of many
// blocks (the rows of a matrix) asks for its whole size first, so that one
// far past the budget fails at once instead of after filling the memory.
bool qMemFits(std::uint64_t bytes) noexcept;
// The budget when none is set: three quarters of the memory available when
// the process started (qMemAvailableFrom on the running system, read once;
// the rest is for the system, the window and what is not counted here).
std::uint64_t qMemDefaultBudget() noexcept;
// The memory a process may count on, from the files of a system: the
// MemAvailable line of `meminfo`, lowered to the memory limit of the
// control group that `procCgroup` (a /proc/<pid>/cgroup file) names under
// `cgroupRoot` (usually /sys/fs/cgroup), where one is set: memory.max of
// version 2, memory.limit_in_bytes of version 1; and lowered to the room
// the process's address-space limit leaves (`addressLimit`, what ulimit -v
// sets, 0 for none) beyond the `addressInUse` bytes it maps already. 0 when
// meminfo gives no figure and no limit is set.
std::uint64_t qMemAvailableFrom(const std::string& meminfo, const std::string& procCgroup,
                                const std::string& cgroupRoot, std::uint64_t addressLimit = 0,
                                std::uint64_t addressInUse = 0) noexcept;
// Reads a memory size as the settings file and the command line give it: a
// whole number of MiB, or a number followed by K, M, G or T (KiB, MiB, GiB,
// TiB). False, leaving *bytes, for anything else, 0 and sizes that do not
// fit 64 bits included.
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

// Whether the sizes of operator new's blocks are read from the C library's
// own word before each block (the malloc in use is the GNU C library's and
// the word was found to tell what malloc_usable_size does); otherwise each
// is asked of malloc_usable_size. For tests and benchmarks.
bool qMemNewSizesFromHeapWord() noexcept;

// Whether a run scope is active on the calling thread.
bool qMemInRun() noexcept;
void qMemSetInRun(bool on) noexcept;

// The work of a running program (a slice of the interpreter, a nested run,
// a callback from a user library): blocks of the global operator new are
// held to the budget and the failure plan while the scope lasts. Scopes
// nest; each puts back what it found.
class qMemRunScope {
public:
    qMemRunScope() noexcept : previous_(qMemInRun()) { qMemSetInRun(true); }
    ~qMemRunScope() { qMemSetInRun(previous_); }
    qMemRunScope(const qMemRunScope&) = delete;
    qMemRunScope& operator=(const qMemRunScope&) = delete;

private:
    bool previous_;
};

// Work inside a run that is the window's, not the program's (the program's
// output laid out in a document, a modal box, the window's events handled
// while a nested run polls, a user library's own code): the run scope is
// lifted while it lasts.
class qMemWindowScope {
public:
    qMemWindowScope() noexcept : previous_(qMemInRun()) { qMemSetInRun(false); }
    ~qMemWindowScope() { qMemSetInRun(previous_); }
    qMemWindowScope(const qMemWindowScope&) = delete;
    qMemWindowScope& operator=(const qMemWindowScope&) = delete;

private:
    bool previous_;
};

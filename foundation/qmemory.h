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
// Whatever malloc the process runs on (the C library's, one a user
// preloads, a sanitizer's), operator new asks it nothing but blocks: their
// sizes come from the C library's own size word where that malloc is the
// C library's, else from a header each block carries (qnewblocks.h).
// The files behind this header, one job each, are listed in qmemshared.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Returns nullptr when the block cannot be had. zero: the block starts zeroed.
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

// The memory budget: the most bytes that blocks of qAlloc and of the
// global operator new may hold together (blocks kept for reuse included),
// counted from the process's first block. A request that would pass it
// fails like any allocation the system refuses, so that a program asking
// for more than the machine has ends with "Memory allocation failed" at its
// line instead of being killed by the kernel with no word. 0: no budget.
// A run's budget is set at its start from the run limit (qMemSetRunLimit).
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
// The limit of the runs to come: at each start (qMemStartRun) the budget
// becomes what is held then plus `bytes`, so that a run is held to what it
// takes itself, whatever the window, the compiled program or a fuzzing
// engine held before it. 0: the default limit (qMemDefaultBudget), worked
// out afresh at each start. Blocks of qAlloc asked outside a run scope
// (the window's: the message that reports the run's error, the Draft's
// lines) may pass that budget by kMemWindowReserve, so that a run that
// filled its budget leaves the window room to report it. Until a limit is
// set, a start leaves the budget as it is (tests set a budget of their own
// with qMemBudgetScope, and have no such room).
void qMemSetRunLimit(std::uint64_t bytes) noexcept;
// No run limit: starts leave the budget alone again.
void qMemClearRunLimit() noexcept;
// The start of a run, or of the make before it: with a run limit set, the
// blocks kept for reuse are given back and the C library's heaps trimmed
// (so that every run of a program starts from the same room), and the
// budget becomes what is held now plus the limit.
void qMemStartRun() noexcept;
// Bytes held beyond what was held at the last start (0 before any, or
// when fewer are held now): what a run limit counts.
std::uint64_t qMemRunHeldBytes() noexcept;
// The default limit of a run, worked out now (qMemRunRoomFrom on the
// running system: MemAvailable, the control group's limit, the address-
// space limit and what the process maps now).
std::uint64_t qMemDefaultBudget() noexcept;
// The address space the window keeps for itself beyond a run's limit
// under an address-space limit: what its images, fonts, layout, the
// toolkit's own memory, thread stacks and the C library's arenas grow by
// while a program runs and shows its results. Measured under Xvfb (with
// the arenas kept to kMemArenasUnderLimit): a session that opens a program,
// fills a 1600 x 1000 screen, runs it (24 graphs and their lines in the
// Draft), scrolls through them and runs it again maps 38 MB more than at
// its start (257 -> 295 MB), 8 MB of it after the first run's start, the
// threads' stacks being there by then. On top of that: the C library
// grows each of its two heaps 32 MiB at a time (the top pad the
// allocation point sets), 64 MiB, and a window on a 3840 x 2160 screen
// has a backing store of 32 MiB that a resize holds twice; 38 + 64 + 64
// rounded up.
inline constexpr std::uint64_t kMemWindowReserve = std::uint64_t{192} << 20;
// Called first thing by the programs (before any thread): under an
// address-space limit the C library keeps at most kMemArenasUnderLimit
// heaps for its threads instead of one per thread that allocates (up to
// eight per core), each of which reserves 64 MiB of address space: the
// window's threads took half a gigabyte of a 1 GB limit before a program
// ran. Without a limit it changes nothing.
void qMemFitAddressLimit() noexcept;
inline constexpr int kMemArenasUnderLimit = 2;
// The default limit of a run from the figures of a system: three quarters
// of `available` (what qMemAvailableFrom answers; 0: unknown, no bound
// from it), lowered to what an address-space limit `addressLimit` (0:
// none) leaves beyond the `addressInUse` bytes mapped now, less `reserve`
// for the window and an eighth of the rest for what the C library maps
// beyond the bytes a run holds (block headers, freed blocks not handed
// back). At least a page (a limit of 0 would mean the default again); 0
// only when neither figure is known.
std::uint64_t qMemRunRoomFrom(std::uint64_t available, std::uint64_t addressLimit, std::uint64_t addressInUse,
                              std::uint64_t reserve) noexcept;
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
// block carries its size in a header of its own (another malloc, preloaded
// or a sanitizer's). For tests and benchmarks.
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

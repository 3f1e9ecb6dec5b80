// The allocation point (see qmemory.h). Large blocks (whole arrays) get two
// treatments: a freed one is kept for the next request of about its size, so
// that an array statement run again and again (y = a * 2 + 1 in a loop) finds
// its pages already mapped instead of faulting in a fresh block 4 KiB at a
// time; and a fresh one is offered to the kernel's transparent huge pages,
// from its first byte on (it starts on a huge page).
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
// The global operator new and delete (every form) are replaced at the end of
// this file: their blocks come from the C library as before, and are counted
// so that the budget sees them; inside a run scope they also meet the budget
// and the tests' failure plan.
#include "foundation/qmemory.h"
#include "foundation/qsanitized.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include <dlfcn.h>
#include <malloc.h>
#if TAV_SANITIZED
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#if TAV_THREAD_SANITIZED && defined(__clang__)
// Under ThreadSanitizer the sanitizer's runtime serves malloc and this
// file's operator new stays (its blocks' sizes are then asked, see
// blockBytes). clang's static runtime brings an operator new of its own,
// which clashes with this one, so that build links clang's shared runtime
// (CMakeLists.txt); but nothing starts that runtime before the C++
// library's own start-up calls through it. An entry in the executable's
// pre-initialisation array starts it first, as the static runtime does for
// itself.
extern "C" void __tsan_init();
namespace {
[[gnu::section(".preinit_array"), gnu::used]] void (*const gStartThreadSanitizer)() = __tsan_init;
}  // namespace
#endif

namespace {
// Everything runs on the user-interface thread, so plain globals suffice.
long gSkip = 0;
long gFailCount = 0;      // > 0: that many more failures; < 0: fail forever
bool gPlanned = false;
unsigned long long gAllocations = 0;
// Relaxed: kernels on worker threads may ask for zeroed blocks too.
std::atomic<unsigned long long> gZeroedBytes{0};
// Bytes held by blocks of qAlloc (kept ones too), and the budget (0: none).
// Atomic: numeric kernels may allocate from worker threads, and a window-side
// worker may free a result.
std::atomic<std::uint64_t> gHeld{0};
std::atomic<std::uint64_t> gBudget{0};
// The bytes a block of operator new holds, as malloc_usable_size answers.
// Under the GNU C library they can be read from the size word it keeps just
// before the block (its low three bits are flags; a block in a mapping of
// its own has a word more of header): malloc_usable_size looks at the next
// block's header as well, which took as long as the allocation itself. But
// the malloc in use may be another (an allocator loaded with LD_PRELOAD, a
// sanitizer's), whose blocks have no such word: so the word is read only
// once the first block has shown that the malloc bound in the process is
// the C library's own and that the word tells what malloc_usable_size does
// for blocks of every kind.
enum : unsigned char { kSizeUndecided, kSizeFromWord, kSizeAsked };
std::atomic<unsigned char> gSizeWay{kSizeUndecided};

inline std::size_t wordBytes(const void* block) noexcept {
    // The word lies outside the block malloc gave; the compiler is not told
    // where the address came from, so that it neither warns nor assumes.
    auto at = reinterpret_cast<std::uintptr_t>(block) - sizeof(std::size_t);
    asm("" : "+r"(at));
    const std::size_t word = *reinterpret_cast<const std::size_t*>(at);
    const std::size_t header = (word & 2) ? 2 * sizeof(std::size_t) : sizeof(std::size_t);
    return (word & ~std::size_t{7}) - header;
}

// Whether `malloc` as the process resolves it lies in the C library itself.
bool libraryMallocBound() noexcept {
#if defined(__GLIBC__)
    void* bound = dlsym(RTLD_DEFAULT, "malloc");
    void* library = dlsym(RTLD_DEFAULT, "gnu_get_libc_version");
    Dl_info boundInfo, libraryInfo;
    if (!bound || !library || !dladdr(bound, &boundInfo) || !dladdr(library, &libraryInfo)) return false;
    return boundInfo.dli_fbase == libraryInfo.dli_fbase;
#else
    return false;
#endif
}

// Whether the word reads right for a small, a medium and a mapped block and
// for aligned ones. (malloc and free themselves: nothing here may come back
// to operator new.)
bool wordReadsRight() noexcept {
    struct Probe {
        std::size_t bytes, align;
    };
    const Probe probes[] = {{24, 0}, {1000, 0}, {200000, 0}, {std::size_t{3} << 20, 0}, {1000, 64}, {std::size_t{3} << 20, 4096}};
    for (const Probe& p : probes) {
        void* block = nullptr;
        if (p.align == 0) {
            block = std::malloc(p.bytes);
        } else if (posix_memalign(&block, p.align, p.bytes) != 0) {
            block = nullptr;
        }
        if (!block) return false;
        const bool right = wordBytes(block) == malloc_usable_size(block);
        std::free(block);
        if (!right) return false;
    }
    return true;
}

[[gnu::noinline]] unsigned char decideSizeWay() noexcept {
    const unsigned char way = libraryMallocBound() && wordReadsRight() ? kSizeFromWord : kSizeAsked;
    gSizeWay.store(way, std::memory_order_relaxed);
    return way;
}

inline unsigned char sizeWay() noexcept {
    const unsigned char way = gSizeWay.load(std::memory_order_relaxed);
    return way == kSizeUndecided ? decideSizeWay() : way;
}

// Bytes held by blocks of the global operator new, counted from the first
// one on: a block made in a run and freed after it (or made before and freed
// in it) keeps the figure right. Each thread sums its changes and hands
// the sum on as soon as it passes kNewFlush either way (an atomic addition
// for every small block and every free was a tenth of a short string's
// life), and what is left when the thread ends; a block made from
// kNewDirect bytes on is counted into gNewHeld at once. So another live
// thread's figure is late by at most kNewFlush, and none is lost.
std::atomic<std::int64_t> gNewHeld{0};
constexpr std::int64_t kNewDirect = std::int64_t{4} << 10;
constexpr std::int64_t kNewFlush = std::int64_t{32} << 10;

// What a thread counts of operator new: one record, so that a block reaches
// one thread-local address, and trivial, so that no access needs a guard.
// Its mode is all that the common block asks: whether the thread counts,
// and how it learns a block's size.
enum : unsigned char {
    kThreadFresh,  // no block counted yet: the hand-on at its end is not arranged
    kThreadWord,   // small blocks summed in `change`; sizes read from the heap's word
    kThreadAsked,  // small blocks summed in `change`; sizes asked of malloc_usable_size
    kThreadEnded,  // past its hand-on (a later destructor of the thread): counted at once
};
struct NewThread {
    std::int64_t change;  // bytes not yet handed on to gNewHeld
    bool inRun;           // in a run scope (qMemRunScope)
    unsigned char mode;
    bool quickOut;        // mode kThreadWord and not in a run: the one test of the common new
};
thread_local NewThread tNew{0, false, kThreadFresh, false};

// Hands the thread's sum on when the thread ends (its destructor runs with
// the thread's other thread-local destructors, or at exit for the first
// thread).
struct NewHandOn {
    ~NewHandOn() {
        gNewHeld.fetch_add(tNew.change, std::memory_order_relaxed);
        tNew.change = 0;
        tNew.mode = kThreadEnded;
        tNew.quickOut = false;
    }
};

// The thread's first counted block arranges the hand-on. (The C library
// records the destructor with calloc, not operator new.)
[[gnu::noinline]] void startCounting(NewThread& t) noexcept {
    static thread_local NewHandOn handOn;
    (void)&handOn;
    t.mode = sizeWay() == kSizeFromWord ? kThreadWord : kThreadAsked;
    t.quickOut = t.mode == kThreadWord && !t.inRun;
}

[[gnu::noinline]] void handOn(NewThread& t) noexcept {
    gNewHeld.fetch_add(t.change, std::memory_order_relaxed);
    t.change = 0;
}

[[gnu::noinline]] void countNewSlow(NewThread& t, std::int64_t bytes) noexcept {
    if (t.mode == kThreadFresh) startCounting(t);
    if (t.mode == kThreadEnded || bytes >= kNewDirect || bytes <= -kNewDirect) {
        gNewHeld.fetch_add(bytes, std::memory_order_relaxed);
        return;
    }
    t.change += bytes;
    if (t.change > kNewFlush || t.change < -kNewFlush) handOn(t);
}

inline void countNew(std::int64_t bytes) noexcept {
    NewThread& t = tNew;
    if (t.mode == kThreadWord && bytes < kNewDirect && bytes > -kNewDirect) [[likely]] {
        t.change += bytes;
        if (t.change > kNewFlush || t.change < -kNewFlush) [[unlikely]] handOn(t);
        return;
    }
    countNewSlow(t, bytes);
}

// The bytes of a block of operator new: read from the heap's word once the
// thread knows it may.
[[maybe_unused]] inline std::size_t blockBytes(void* block) noexcept {
    if (tNew.mode == kThreadWord) [[likely]] return wordBytes(block);
    return malloc_usable_size(block);
}

std::uint64_t heldNow() noexcept {
    const std::int64_t byNew = gNewHeld.load(std::memory_order_relaxed) + tNew.change;
    return gHeld.load(std::memory_order_relaxed) + static_cast<std::uint64_t>(byNew > 0 ? byNew : 0);
}

void countIn(void* block) noexcept {
    if (block) gHeld.fetch_add(malloc_usable_size(block), std::memory_order_relaxed);
}
void countOut(void* block) noexcept {
    if (block) gHeld.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}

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

// Gives every kept block back (before a large request fails for want of room).
bool releaseKept() {
    std::lock_guard<std::mutex> lock(gKeptLock);
    const bool any = gKeptCount > 0;
    while (gKeptCount > 0) dropKept(gKeptCount - 1);
    return any;
}

// Whether fresh memory is offered to the transparent huge pages (benchmarks
// measure both).
std::atomic<bool> gHugePages{true};

void adviseHugePages(void* block, std::size_t bytes) {
    if (!gHugePages.load(std::memory_order_relaxed)) return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = (start + bytes) & ~(kHugePage - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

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

// Room beyond the budget for blocks of qAlloc asked outside a run scope
// while a run limit is set (qMemStartRun): the window's own (the message
// pane's line that reports the run's error, the Draft's paragraphs of its
// output) are not the run's, and a run that filled its budget must not
// refuse them. Tests that set a budget of their own have none.
std::atomic<std::uint64_t> gWindowRoom{0};

// Whether `bytes` more fit the budget; the kept blocks are given back first
// when that makes room.
bool withinBudget(std::size_t bytes) noexcept {
    std::uint64_t budget = gBudget.load(std::memory_order_relaxed);
    if (budget == 0) return true;
    if (!tNew.inRun) [[unlikely]] {
        const std::uint64_t room = gWindowRoom.load(std::memory_order_relaxed);
        budget = budget > UINT64_MAX - room ? UINT64_MAX : budget + room;
    }
    if (heldNow() + bytes <= budget) return true;
    releaseKept();
    return heldNow() + bytes <= budget;
}

// A fresh large block. One to be written in full starts on a huge page, so
// that the advice covers it from its first byte (an 8 MB block at a page's
// offset loses a quarter of its huge pages to its two ends, faulted 4 KiB at
// a time), and spans whole ones where that wastes at most an eighth (the
// budget counts what a block spans). A zeroed one stays with calloc, which
// knows that fresh mappings need no clearing.
bool onHugePage(std::size_t bytes, bool zero) {
    return !zero && bytes >= kHugePage && gHugePages.load(std::memory_order_relaxed);
}
std::size_t freshSize(std::size_t bytes, bool zero) {
    const std::size_t whole = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    return onHugePage(bytes, zero) && whole - bytes <= bytes / 8 ? whole : bytes;
}

void* freshLarge(std::size_t bytes, bool zero) {
    if (zero) return std::calloc(1, bytes);
    if (!onHugePage(bytes, zero)) return std::malloc(bytes);
    const std::size_t size = freshSize(bytes, zero);
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, size) != 0) return nullptr;
    // The library maps a huge page more than asked, to find the aligned
    // start in it; shrinking the mapping in place gives the tail back, so
    // that the block holds (and the budget counts) what was asked.
    if (void* trimmed = std::realloc(block, size)) block = trimmed;
    return block;
}

void* allocLarge(std::size_t bytes, bool zero) {
    if (void* block = takeKept(bytes)) {
        if (zero) std::memset(block, 0, bytes);
        return block;
    }
    const std::size_t fresh = freshSize(bytes, zero);
    if (!withinBudget(fresh)) return nullptr;
    void* block = freshLarge(bytes, zero);
    if (!block && releaseKept()) block = freshLarge(bytes, zero);
    countIn(block);
    if (block) adviseHugePages(block, malloc_usable_size(block));
    return block;
}
}  // namespace

void* qAlloc(std::size_t bytes, bool zero) noexcept {
    if (injectFailure()) return nullptr;
    ++gAllocations;
    if (bytes == 0) bytes = 1;  // a block always has an address of its own
    if (zero) gZeroedBytes.fetch_add(bytes, std::memory_order_relaxed);
    setUpHeap();
    if (bytes >= kLargeBlock) return allocLarge(bytes, zero);
    if (!withinBudget(bytes)) return nullptr;
    void* block = zero ? std::calloc(1, bytes) : std::malloc(bytes);
    countIn(block);
    afterHeapBlock(block);
    return block;
}

bool qMemReuse() noexcept {
    if (injectFailure()) return false;
    ++gAllocations;
    return true;
}

void* qRealloc(void* block, std::size_t bytes) noexcept {
    if (injectFailure()) return nullptr;
    ++gAllocations;
    if (bytes == 0) bytes = 1;
    const std::size_t before = block ? malloc_usable_size(block) : 0;
    if (bytes > before && !withinBudget(bytes - before)) return nullptr;
    setUpHeap();
    void* grown = std::realloc(block, bytes);
    if (!grown && bytes >= kLargeBlock && releaseKept()) grown = std::realloc(block, bytes);
    if (grown) {
        gHeld.fetch_sub(before, std::memory_order_relaxed);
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

bool qMemFailurePending() noexcept { return gPlanned; }

unsigned long long qMemAllocationCount() noexcept { return gAllocations; }

unsigned long long qMemZeroedBytes() noexcept { return gZeroedBytes.load(std::memory_order_relaxed); }

void qMemUseHugePages(bool on) noexcept { gHugePages.store(on, std::memory_order_relaxed); }

void qMemSetBudget(std::uint64_t bytes) noexcept { gBudget.store(bytes, std::memory_order_relaxed); }

std::uint64_t qMemBudget() noexcept { return gBudget.load(std::memory_order_relaxed); }

std::uint64_t qMemHeldBytes() noexcept { return heldNow(); }

bool qMemNewSizesFromHeapWord() noexcept { return sizeWay() == kSizeFromWord; }

bool qMemInRun() noexcept { return tNew.inRun; }

void qMemSetInRun(bool on) noexcept {
    NewThread& t = tNew;
    t.inRun = on;
    t.quickOut = t.mode == kThreadWord && !on;
}

namespace {
// The run limit (qMemSetRunLimit): whether one is set, and its bytes (0:
// the default, worked out at each start).
std::atomic<bool> gRunLimitSet{false};
std::atomic<std::uint64_t> gRunLimit{0};
// What was held at the last start, kept blocks aside.
std::atomic<std::uint64_t> gRunBase{0};
}  // namespace

void qMemSetRunLimit(std::uint64_t bytes) noexcept {
    gRunLimit.store(bytes, std::memory_order_relaxed);
    gRunLimitSet.store(true, std::memory_order_relaxed);
}

void qMemClearRunLimit() noexcept {
    gRunLimitSet.store(false, std::memory_order_relaxed);
    gWindowRoom.store(0, std::memory_order_relaxed);
}

void qMemStartRun() noexcept {
    // The kept blocks are room for the run (a request past the budget
    // gives them back), not part of what it found held.
    std::uint64_t kept = 0;
    {
        std::lock_guard<std::mutex> lock(gKeptLock);
        kept = gKeptTotal;
    }
    const std::uint64_t held = heldNow();
    const std::uint64_t base = held > kept ? held - kept : 0;
    gRunBase.store(base, std::memory_order_relaxed);
    if (!gRunLimitSet.load(std::memory_order_relaxed)) return;
    std::uint64_t limit = gRunLimit.load(std::memory_order_relaxed);
    if (limit == 0) limit = qMemDefaultBudget();
    gWindowRoom.store(kMemWindowReserve, std::memory_order_relaxed);
    // No figure for the machine's memory at all: no budget, as before.
    gBudget.store(limit == 0 ? 0 : (base > UINT64_MAX - limit ? UINT64_MAX : base + limit), std::memory_order_relaxed);
}

std::uint64_t qMemRunHeldBytes() noexcept {
    const std::uint64_t held = heldNow();
    const std::uint64_t base = gRunBase.load(std::memory_order_relaxed);
    return held > base ? held - base : 0;
}

bool qMemFits(std::uint64_t bytes) noexcept {
    const std::uint64_t budget = gBudget.load(std::memory_order_relaxed);
    if (budget == 0) return true;
    if (bytes > budget) return false;
    return withinBudget(static_cast<std::size_t>(bytes));
}

namespace {
// The first number of a file (a cgroup limit); false for "max", a missing
// file or anything else.
bool readNumberFile(const std::string& path, std::uint64_t* value) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    unsigned long long n = 0;
    const bool ok = std::fscanf(f, "%llu", &n) == 1;
    std::fclose(f);
    if (ok) *value = n;
    return ok;
}

// The first of the files that holds a number; false when none does.
bool readFirstLimit(const std::string& a, const std::string& b, std::uint64_t* value) {
    return readNumberFile(a, value) || readNumberFile(b, value);
}

std::uint64_t meminfoAvailable(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    char line[256];
    unsigned long long kb = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "MemAvailable: %llu", &kb) == 1;
    std::fclose(f);
    if (!found) return 0;
    return kb > UINT64_MAX / 1024 ? UINT64_MAX : static_cast<std::uint64_t>(kb) * 1024;
}
}  // namespace

std::uint64_t qMemAvailableFrom(const std::string& meminfo, const std::string& procCgroup,
                                const std::string& cgroupRoot, std::uint64_t addressLimit,
                                std::uint64_t addressInUse) noexcept {
    std::uint64_t available = meminfoAvailable(meminfo);
    // A limit above the memory itself (version 1 writes "no limit" as a
    // huge number, version 2 as "max") lowers nothing.
    auto lower = [&](std::uint64_t limit) {
        if (limit >= (UINT64_MAX >> 2)) return;
        if (limit > 0 && (available == 0 || limit < available)) available = limit;
    };
    // An address-space limit leaves what the process does not map yet; one
    // it already fills leaves a page (a budget of 0 would mean none).
    if (addressLimit > 0) lower(addressLimit > addressInUse ? addressLimit - addressInUse : 4096);
    std::FILE* f = std::fopen(procCgroup.c_str(), "r");
    if (!f) return available;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, f)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        // hierarchy-id:controllers:path
        const std::size_t c1 = line.find(':');
        const std::size_t c2 = c1 == std::string::npos ? c1 : line.find(':', c1 + 1);
        if (c2 == std::string::npos) continue;
        const std::string controllers = line.substr(c1 + 1, c2 - c1 - 1);
        std::string path = line.substr(c2 + 1);
        if (path == "/") path.clear();
        std::uint64_t limit = 0;
        // The group's own folder where the namespace shows it, else the
        // root of the mount (a container sees its own group there).
        if (controllers.empty()) {
            if (readFirstLimit(cgroupRoot + path + "/memory.max", cgroupRoot + "/memory.max", &limit)) lower(limit);
        } else {
            bool memory = false;
            std::size_t from = 0;
            while (from <= controllers.size()) {
                std::size_t to = controllers.find(',', from);
                if (to == std::string::npos) to = controllers.size();
                memory = memory || controllers.compare(from, to - from, "memory") == 0;
                from = to + 1;
            }
            if (memory && readFirstLimit(cgroupRoot + "/memory" + path + "/memory.limit_in_bytes",
                                         cgroupRoot + "/memory/memory.limit_in_bytes", &limit))
                lower(limit);
        }
    }
    std::fclose(f);
    return available;
}

std::uint64_t qMemRunRoomFrom(std::uint64_t available, std::uint64_t addressLimit, std::uint64_t addressInUse,
                              std::uint64_t reserve) noexcept {
    std::uint64_t room = available / 4 * 3;
    if (addressLimit > 0) {
        const std::uint64_t taken = addressInUse > UINT64_MAX - reserve ? UINT64_MAX : addressInUse + reserve;
        const std::uint64_t free = addressLimit > taken ? addressLimit - taken : 0;
        const std::uint64_t fits = free - free / 8;
        if (available == 0 || fits < room) room = fits;
        // A limit that the window fills already leaves a page: the run's
        // first value fails at its line.
        if (room < 4096) room = 4096;
    }
    return room;
}

void qMemFitAddressLimit() noexcept {
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        mallopt(M_ARENA_MAX, kMemArenasUnderLimit);
}

std::uint64_t qMemDefaultBudget() noexcept {
    // Worked out now, at the start of a run: what the window and earlier
    // runs took since the process started is no longer there for this one,
    // and what they gave back is.
    std::uint64_t addressLimit = 0;
    std::uint64_t addressInUse = 0;
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        addressLimit = static_cast<std::uint64_t>(limit.rlim_cur);
        // The first figure of statm: the pages the process maps now.
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            unsigned long long pages = 0;
            if (std::fscanf(f, "%llu", &pages) == 1)
                addressInUse = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
            std::fclose(f);
        }
    }
    std::uint64_t available = qMemAvailableFrom("/proc/meminfo", "/proc/self/cgroup", "/sys/fs/cgroup");
    if (available == 0) {
        const long pages = sysconf(_SC_AVPHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
            available = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    }
    return qMemRunRoomFrom(available, addressLimit, addressInUse, kMemWindowReserve);
}

bool qParseMemorySize(const std::string& text, std::uint64_t* bytes) noexcept {
    std::size_t i = 0;
    std::uint64_t n = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        const std::uint64_t d = static_cast<std::uint64_t>(text[i] - '0');
        if (n > (UINT64_MAX - d) / 10) return false;
        n = n * 10 + d;
        ++i;
    }
    if (i == 0 || n == 0) return false;
    int shift = 20;
    if (i < text.size()) {
        switch (std::toupper(static_cast<unsigned char>(text[i]))) {
        case 'K': shift = 10; break;
        case 'M': shift = 20; break;
        case 'G': shift = 30; break;
        case 'T': shift = 40; break;
        default: return false;
        }
        if (++i != text.size()) return false;
    }
    if (n > (UINT64_MAX >> shift)) return false;
    *bytes = n << shift;
    return true;
}

// ------------------------------------------------ the global operator new
namespace {

// The form of new a block was made by, which its delete must match.
enum NewForm : unsigned char { kFormSingle = 1, kFormArray = 2 };

#if TAV_SANITIZED
// Under AddressSanitizer each block carries a header of its own, as the
// sanitizer's own operator new keeps the form of each block: 16 bytes just
// before the block, poisoned, saying by which form of new (single or array,
// which alignment) it was made and how many bytes were asked. The block
// itself comes from malloc, so the sanitizer still sees every overflow, use
// after free and leak; delete checks the header and reports a mismatch the
// sanitizer no longer can: new[] freed by delete or the reverse, a block of
// malloc freed by delete (it starts a chunk of malloc, which no block of
// new does), a sized delete of the wrong size or an aligned delete of the
// wrong alignment. A block of new given to free is caught by the sanitizer
// itself (no chunk of malloc starts there).
struct NewHead {
    std::uint64_t bytes;
    std::uint32_t magic;
    unsigned char form;
    unsigned char alignCode;  // 0: made without an alignment; else its log2 + 1
    std::uint16_t unused;
};
static_assert(sizeof(NewHead) == 16);
constexpr std::uint32_t kNewMagic = 0x54764e77;
// The largest alignment whose blocks delete finds without being told it.
constexpr std::size_t kMaxFoundAlign = std::size_t{1} << 24;

// The header read where the sanitizer must not look (it is poisoned, or a
// block of malloc's own bytes when the pointer is no block of new).
[[gnu::no_sanitize_address]] NewHead readHead(const void* block) noexcept {
    const volatile NewHead* at = static_cast<const volatile NewHead*>(block) - 1;
    NewHead head;
    head.bytes = at->bytes;
    head.magic = at->magic;
    head.form = at->form;
    head.alignCode = at->alignCode;
    head.unused = 0;
    return head;
}

const char* formName(unsigned char form, bool aligned) noexcept {
    if (form == kFormArray) return aligned ? "operator new[] (aligned)" : "operator new[]";
    return aligned ? "operator new (aligned)" : "operator new";
}

[[noreturn]] void reportMismatch(void* block, const char* what) noexcept {
    std::fprintf(stderr, "==%d==ERROR: operator new/delete mismatch on %p: %s\n", static_cast<int>(getpid()),
                 block, what);
    __sanitizer_print_stack_trace();
    __asan_describe_address(block);
    std::fflush(stderr);
    std::abort();
}

void* mallocForNew(std::size_t bytes, std::size_t align, unsigned char form) noexcept {
    const std::size_t offset = align > sizeof(NewHead) ? align : sizeof(NewHead);
    if (bytes > SIZE_MAX - offset) return nullptr;
    void* base = nullptr;
    if (align > alignof(std::max_align_t)) {
        if (posix_memalign(&base, align, bytes + offset) != 0) base = nullptr;
    } else {
        base = std::malloc(bytes + offset);
    }
    if (!base) return nullptr;
    countNew(static_cast<std::int64_t>(malloc_usable_size(base)));
    void* block = static_cast<char*>(base) + offset;
    NewHead* head = static_cast<NewHead*>(block) - 1;
    unsigned char alignCode = 0;
    if (align != 0)
        while ((std::size_t{1} << alignCode) < align) ++alignCode;
    *head = NewHead{bytes, kNewMagic, form, static_cast<unsigned char>(align != 0 ? alignCode + 1 : 0), 0};
    ASAN_POISON_MEMORY_REGION(head, sizeof(NewHead));
    return block;
}

// size: what a sized delete says the block holds (0: not said); align: the
// alignment an aligned delete names (0: none).
void freeForNew(void* block, unsigned char form, std::size_t size, std::size_t align) noexcept {
    if (__sanitizer_get_ownership(block)) reportMismatch(block, "a block of malloc given to operator delete");
    // The chunk of malloc the block lies in starts a header's length or
    // its alignment before it.
    std::size_t offset = 0;
    for (std::size_t o = sizeof(NewHead); o <= kMaxFoundAlign && offset == 0; o *= 2)
        if (__sanitizer_get_ownership(static_cast<char*>(block) - o)) offset = o;
    const NewHead head = offset ? readHead(block) : NewHead{};
    const std::size_t madeAlign = head.alignCode ? std::size_t{1} << (head.alignCode - 1) : 0;
    if (head.magic != kNewMagic || offset != (madeAlign > sizeof(NewHead) ? madeAlign : sizeof(NewHead))) {
        // No block of new: the sanitizer reports the free of what malloc
        // never gave (or gave and took back).
        std::free(block);
        return;
    }
    char what[200];
    if (head.form != form) {
        std::snprintf(what, sizeof what, "a block of %s given to %s", formName(head.form, madeAlign != 0),
                      form == kFormArray ? "operator delete[]" : "operator delete");
        reportMismatch(block, what);
    }
    if (align != madeAlign) {
        std::snprintf(what, sizeof what, "a block made with alignment %zu freed with alignment %zu", madeAlign, align);
        reportMismatch(block, what);
    }
    if (size != 0 && size != head.bytes) {
        std::snprintf(what, sizeof what, "a sized delete of %zu bytes for a block of %llu", size,
                      static_cast<unsigned long long>(head.bytes));
        reportMismatch(block, what);
    }
    void* base = static_cast<char*>(block) - offset;
    countNew(-static_cast<std::int64_t>(malloc_usable_size(base)));
    std::free(base);
}
#endif

// A block of the C library for operator new, counted; inside a run scope
// refused (null) when the failure plan or the budget says so.
void* newBlock(std::size_t bytes, std::size_t align, unsigned char form) noexcept {
    if (bytes == 0) bytes = 1;
    if (tNew.inRun) [[unlikely]] {
        if (injectFailure() || !withinBudget(bytes)) return nullptr;
    }
#if TAV_SANITIZED
    return mallocForNew(bytes, align, form);
#else
    (void)form;
    void* block = nullptr;
    if (align > alignof(std::max_align_t)) {
        if (posix_memalign(&block, align, bytes) != 0) block = nullptr;
    } else if (onHugePage(bytes, false)) {
        // A long string's text: on huge pages from its first byte, as an
        // array's elements are (a string doubled to half a gigabyte faults
        // in a few hundred pages instead of a quarter of a million).
        block = freshLarge(bytes, false);
        if (block) adviseHugePages(block, malloc_usable_size(block));
    } else {
        block = std::malloc(bytes);
    }
    if (block) countNew(static_cast<std::int64_t>(blockBytes(block)));
    return block;
#endif
}

[[gnu::noinline]] void freeBlock(void* block, unsigned char form, std::size_t size = 0, std::size_t align = 0) noexcept {
    if (!block) return;
#if TAV_SANITIZED
    freeForNew(block, form, size, align);
#else
    (void)form;
    (void)size;
    (void)align;
    countNew(-static_cast<std::int64_t>(blockBytes(block)));
    std::free(block);
#endif
}

// The throwing forms. A request a run cannot have throws at once; outside a
// run the new-handler, when one is set, may make room before a retry, as
// the standard forms do.
[[gnu::noinline]] void* newOrThrow(std::size_t bytes, std::size_t align, unsigned char form) {
    for (;;) {
        if (void* block = newBlock(bytes, align, form)) return block;
        std::new_handler handler = tNew.inRun ? nullptr : std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* newOrNull(std::size_t bytes, std::size_t align, unsigned char form) noexcept {
    if (void* block = newBlock(bytes, align, form)) return block;
    if (tNew.inRun || !std::get_new_handler()) return nullptr;
    try {
        return newOrThrow(bytes, align, form);
    } catch (...) {
        return nullptr;
    }
}

std::size_t alignOf(std::align_val_t a) noexcept { return static_cast<std::size_t>(a); }

// Whether a run has room for `bytes` more and no failure planned.
inline bool runAllows(std::size_t bytes) noexcept {
    if (gPlanned) return false;
    const std::uint64_t budget = gBudget.load(std::memory_order_relaxed);
    return budget == 0 || heldNow() + bytes <= budget;
}

// The common block, inlined into the operators: a small one on a thread
// that reads sizes from the heap's word, with no failure due. A string's
// text is made and freed by the million, so this is the path that
// measures: one thread-local record, no atomic, the size word read where
// malloc has just written it. A block this small never has a mapping of its
// own, so its word's size less one word is what it holds. Everything else
// takes the general path.
constexpr std::size_t kWordFlags = 7;
constexpr std::size_t kWordMapped = 2;

[[gnu::always_inline]] inline std::int64_t smallWordBytes(std::size_t word) noexcept {
    return static_cast<std::int64_t>((word & ~kWordFlags) - sizeof(std::size_t));
}

[[gnu::always_inline]] inline std::size_t wordOf(const void* block) noexcept {
    auto at = reinterpret_cast<std::uintptr_t>(block) - sizeof(std::size_t);
    asm("" : "+r"(at));
    return *reinterpret_cast<const std::size_t*>(at);
}

// The hand-on out of the common path, called last so that the path keeps
// nothing across it.
[[gnu::noinline]] void* handOnAndGive(NewThread& t, void* block) noexcept {
    handOn(t);
    return block;
}
[[gnu::noinline]] void handOnAndFree(NewThread& t, void* block) noexcept {
    handOn(t);
    std::free(block);
}

[[gnu::always_inline]] inline void* newQuick(std::size_t bytes, unsigned char form) {
#if !TAV_SANITIZED
    NewThread& t = tNew;
    if (bytes < static_cast<std::size_t>(kNewDirect) && (t.quickOut || (t.mode == kThreadWord && runAllows(bytes))))
        [[likely]] {
        if (void* block = std::malloc(bytes)) [[likely]] {
            t.change += smallWordBytes(wordOf(block));
            if (t.change > kNewFlush) [[unlikely]] return handOnAndGive(t, block);
            return block;
        }
    }
#endif
    return newOrThrow(bytes, 0, form);
}

[[gnu::always_inline]] inline void deleteQuick(void* block, unsigned char form, std::size_t size = 0,
                                               std::size_t align = 0) noexcept {
#if !TAV_SANITIZED
    NewThread& t = tNew;
    if (t.mode == kThreadWord && block) [[likely]] {
        const std::size_t word = wordOf(block);
        // (A large block passes the hand-on's bound at once, so that it is
        // counted into the shared figure straight away here too.)
        if ((word & kWordMapped) == 0) [[likely]] {
            t.change -= smallWordBytes(word);
            if (t.change < -kNewFlush) [[unlikely]] return handOnAndFree(t, block);
            std::free(block);
            return;
        }
    }
#endif
    freeBlock(block, form, size, align);
}

}  // namespace

void* operator new(std::size_t n) { return newQuick(n, kFormSingle); }
void* operator new[](std::size_t n) { return newQuick(n, kFormArray); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return newOrNull(n, 0, kFormSingle); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return newOrNull(n, 0, kFormArray); }
void* operator new(std::size_t n, std::align_val_t a) { return newOrThrow(n, alignOf(a), kFormSingle); }
void* operator new[](std::size_t n, std::align_val_t a) { return newOrThrow(n, alignOf(a), kFormArray); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return newOrNull(n, alignOf(a), kFormSingle);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return newOrNull(n, alignOf(a), kFormArray);
}

void operator delete(void* p) noexcept { deleteQuick(p, kFormSingle); }
void operator delete[](void* p) noexcept { deleteQuick(p, kFormArray); }
void operator delete(void* p, const std::nothrow_t&) noexcept { deleteQuick(p, kFormSingle); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { deleteQuick(p, kFormArray); }
void operator delete(void* p, std::size_t n) noexcept { deleteQuick(p, kFormSingle, n); }
void operator delete[](void* p, std::size_t n) noexcept { deleteQuick(p, kFormArray, n); }
void operator delete(void* p, std::align_val_t a) noexcept { deleteQuick(p, kFormSingle, 0, alignOf(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { deleteQuick(p, kFormArray, 0, alignOf(a)); }
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    deleteQuick(p, kFormSingle, 0, alignOf(a));
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    deleteQuick(p, kFormArray, 0, alignOf(a));
}
void operator delete(void* p, std::size_t n, std::align_val_t a) noexcept {
    deleteQuick(p, kFormSingle, n, alignOf(a));
}
void operator delete[](void* p, std::size_t n, std::align_val_t a) noexcept {
    deleteQuick(p, kFormArray, n, alignOf(a));
}

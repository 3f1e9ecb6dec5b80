// operator new's front end: the global operator new and delete (every form)
// over the table of block methods, so that the budget sees the blocks of the
// C++ library a running program makes (a string's text, a work vector)
// beside those of qAlloc; inside a run scope they meet the budget and the
// failure plan too. Counted per thread, so that the common block (a short
// string's text, made and freed by the million) costs what malloc and free do.
// The budget rule lives here, beside the count it reads.
#include "foundation/qmemory.h"
#include "foundation/qmemshared.h"
#include "foundation/qsanitized.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#if TAV_THREAD_SANITIZED && defined(__clang__)
// Under ThreadSanitizer this operator new stays (over the carried table).
// clang's static runtime brings an operator new of its own, so that build
// links the shared runtime (CMakeLists.txt), which nothing starts before the
// C++ library's start-up calls through it: an entry in the executable's
// pre-initialisation array starts it first.
extern "C" void __tsan_init();
namespace {
[[gnu::section(".preinit_array"), gnu::used]] void (*const gStartThreadSanitizer)() = __tsan_init;
}  // namespace
#endif

namespace {

// Bytes held by blocks of operator new, counted from the first one on. Each
// thread sums its changes and hands the sum on once it passes kNewFlush
// either way, and when it ends (an atomic addition per block was a tenth of
// a short string's life); a block of kNewDirect bytes or more is counted at
// once. So a live thread's figure is late by at most kNewFlush.
std::atomic<std::int64_t> gNewHeld{0};
constexpr std::int64_t kNewDirect = std::int64_t{4} << 10;
constexpr std::int64_t kNewFlush = std::int64_t{32} << 10;

// What a thread counts: one trivial record (no guard on access). Its mode is
// all the common block asks: whether the quick path may read the size word.
enum : unsigned char {
    kThreadFresh,    // no block counted yet: the hand-on at its end is not arranged
    kThreadWord,     // small blocks summed in `change`; the quick path reads the size word
    kThreadMethods,  // small blocks summed in `change`; every block through the methods
    kThreadEnded,    // past its hand-on (a later destructor of the thread): counted at once
};
struct NewThread {
    std::int64_t change;  // bytes not yet handed on to gNewHeld
    bool inRun;           // in a run scope (qMemRunScope)
    unsigned char mode;
    bool quickOut;        // mode kThreadWord and not in a run: the one test of the common new
};
thread_local NewThread tNew{0, false, kThreadFresh, false};

// Hands the thread's sum on when the thread ends.
struct NewHandOn {
    ~NewHandOn() {
        gNewHeld.fetch_add(tNew.change, std::memory_order_relaxed);
        tNew.change = 0;
        tNew.mode = kThreadEnded;
        tNew.quickOut = false;
    }
};

// The thread's first counted block arranges the hand-on (the C library
// records the destructor with calloc, not operator new).
[[gnu::noinline]] void startCounting(NewThread& t) noexcept {
    static thread_local NewHandOn handOn;
    (void)&handOn;
    t.mode = qmem::fromLibrary() ? kThreadWord : kThreadMethods;
    t.quickOut = t.mode == kThreadWord && !t.inRun;
}

[[gnu::noinline]] void handOn(NewThread& t) noexcept {
    gNewHeld.fetch_add(t.change, std::memory_order_relaxed);
    t.change = 0;
}

[[gnu::noinline]] void countNew(std::int64_t bytes) noexcept {
    NewThread& t = tNew;
    if (t.mode == kThreadFresh) startCounting(t);
    if (t.mode == kThreadEnded || bytes >= kNewDirect || bytes <= -kNewDirect) {
        gNewHeld.fetch_add(bytes, std::memory_order_relaxed);
        return;
    }
    t.change += bytes;
    if (t.change > kNewFlush || t.change < -kNewFlush) handOn(t);
}

std::uint64_t held() noexcept {
    const std::int64_t byNew = gNewHeld.load(std::memory_order_relaxed) + tNew.change;
    return qmem::gHeld.load(std::memory_order_relaxed) + static_cast<std::uint64_t>(byNew > 0 ? byNew : 0);
}

// The budget rule (qmem::withinBudget): below the budget; else, for a block
// asked outside a run, within the window's room beyond it; and the kept
// blocks go back before a request is refused. The first clause in line, for
// the common block.
[[gnu::always_inline]] inline bool belowBudget(std::size_t bytes) noexcept {
    const std::uint64_t budget = qmem::gBudget.load(std::memory_order_relaxed);
    return budget == 0 || held() + bytes <= budget;
}
[[gnu::noinline]] bool beyondBudget(std::size_t bytes) noexcept {
    std::uint64_t budget = qmem::gBudget.load(std::memory_order_relaxed);
    if (!tNew.inRun) {
        const std::uint64_t room = qmem::gWindowRoom.load(std::memory_order_relaxed);
        budget = budget > UINT64_MAX - room ? UINT64_MAX : budget + room;
        if (held() + bytes <= budget) return true;
    }
    return qmem::releaseKept() && held() + bytes <= budget;
}
[[gnu::always_inline]] inline bool fits(std::size_t bytes) noexcept {
    return belowBudget(bytes) || beyondBudget(bytes);
}

// A block for operator new, counted; inside a run scope refused (null) when
// the failure plan or the budget says so.
void* newBlock(std::size_t bytes, std::size_t align, qmem::Form form) noexcept {
    if (bytes == 0) bytes = 1;
    if (tNew.inRun) [[unlikely]] {
        if (qmem::injectFailure() || !fits(bytes)) return nullptr;
    }
    const qmem::Methods& m = qmem::methods();
    void* block = align == 0 ? qmem::freshBlock(bytes, false, form) : m.xMalloc(bytes, align, false, form);
    if (block) countNew(static_cast<std::int64_t>(m.xSize(block)));
    return block;
}

[[gnu::noinline]] void freeBlock(void* block, qmem::Form form, std::size_t size = 0, std::size_t align = 0) noexcept {
    if (!block) return;
    const qmem::Methods& m = qmem::methods();
    countNew(-static_cast<std::int64_t>(m.xSize(block)));
    m.xFree(block, form, size, align);
}

// The throwing forms. A request a run cannot have throws at once; outside a
// run the new-handler, when one is set, may make room before a retry, as
// the standard forms do.
[[gnu::noinline]] void* newOrThrow(std::size_t bytes, std::size_t align, qmem::Form form) {
    for (;;) {
        if (void* block = newBlock(bytes, align, form)) return block;
        std::new_handler handler = tNew.inRun ? nullptr : std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* newOrNull(std::size_t bytes, std::size_t align, qmem::Form form) noexcept {
    if (void* block = newBlock(bytes, align, form)) return block;
    if (tNew.inRun || !std::get_new_handler()) return nullptr;
    try {
        return newOrThrow(bytes, align, form);
    } catch (...) {
        return nullptr;
    }
}

std::size_t alignOf(std::align_val_t a) noexcept { return static_cast<std::size_t>(a); }

#if !TAV_SANITIZED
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
#endif

// The common block, in line: a small one on the C library's table (its
// xMalloc and xSize written out), with no failure due. One thread-local
// record, no atomic; a block this small is never mapped on its own.
[[gnu::always_inline]] inline void* newQuick(std::size_t bytes, qmem::Form form) {
#if !TAV_SANITIZED
    NewThread& t = tNew;
    if (bytes < static_cast<std::size_t>(kNewDirect) && (t.quickOut || (t.mode == kThreadWord && !qmem::gPlanned && belowBudget(bytes))))
        [[likely]] {
        if (void* block = std::malloc(bytes)) [[likely]] {
            t.change += static_cast<std::int64_t>(qmem::heapChunkBytes(qmem::sizeWord(block)));
            if (t.change > kNewFlush) [[unlikely]] return handOnAndGive(t, block);
            return block;
        }
    }
#endif
    return newOrThrow(bytes, 0, form);
}

[[gnu::always_inline]] inline void deleteQuick(void* block, qmem::Form form, std::size_t size = 0,
                                               std::size_t align = 0) noexcept {
#if !TAV_SANITIZED
    NewThread& t = tNew;
    if (t.mode == kThreadWord && block) [[likely]] {
        const std::size_t word = qmem::sizeWord(block);
        // (A large block passes the hand-on's bound at once, so that it is
        // counted into the shared figure straight away here too.)
        if ((word & qmem::kSizeWordMapped) == 0) [[likely]] {
            t.change -= static_cast<std::int64_t>(qmem::heapChunkBytes(word));
            if (t.change < -kNewFlush) [[unlikely]] return handOnAndFree(t, block);
            std::free(block);
            return;
        }
    }
#endif
    freeBlock(block, form, size, align);
}

}  // namespace

std::uint64_t qmem::heldNow() noexcept { return held(); }

bool qmem::withinBudget(std::size_t bytes) noexcept { return fits(bytes); }

std::uint64_t qMemHeldBytes() noexcept { return held(); }

bool qMemNewSizesFromHeapWord() noexcept { return qmem::fromLibrary(); }

bool qMemInRun() noexcept { return tNew.inRun; }

void qMemSetInRun(bool on) noexcept {
    NewThread& t = tNew;
    t.inRun = on;
    t.quickOut = t.mode == kThreadWord && !on;
}

void* operator new(std::size_t n) { return newQuick(n, qmem::kFormNew); }
void* operator new[](std::size_t n) { return newQuick(n, qmem::kFormNewArray); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return newOrNull(n, 0, qmem::kFormNew); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return newOrNull(n, 0, qmem::kFormNewArray); }
void* operator new(std::size_t n, std::align_val_t a) { return newOrThrow(n, alignOf(a), qmem::kFormNew); }
void* operator new[](std::size_t n, std::align_val_t a) { return newOrThrow(n, alignOf(a), qmem::kFormNewArray); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return newOrNull(n, alignOf(a), qmem::kFormNew);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return newOrNull(n, alignOf(a), qmem::kFormNewArray);
}

void operator delete(void* p) noexcept { deleteQuick(p, qmem::kFormNew); }
void operator delete[](void* p) noexcept { deleteQuick(p, qmem::kFormNewArray); }
void operator delete(void* p, const std::nothrow_t&) noexcept { deleteQuick(p, qmem::kFormNew); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { deleteQuick(p, qmem::kFormNewArray); }
void operator delete(void* p, std::size_t n) noexcept { deleteQuick(p, qmem::kFormNew, n); }
void operator delete[](void* p, std::size_t n) noexcept { deleteQuick(p, qmem::kFormNewArray, n); }
void operator delete(void* p, std::align_val_t a) noexcept { deleteQuick(p, qmem::kFormNew, 0, alignOf(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { deleteQuick(p, qmem::kFormNewArray, 0, alignOf(a)); }
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    deleteQuick(p, qmem::kFormNew, 0, alignOf(a));
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    deleteQuick(p, qmem::kFormNewArray, 0, alignOf(a));
}
void operator delete(void* p, std::size_t n, std::align_val_t a) noexcept {
    deleteQuick(p, qmem::kFormNew, n, alignOf(a));
}
void operator delete[](void* p, std::size_t n, std::align_val_t a) noexcept {
    deleteQuick(p, qmem::kFormNewArray, n, alignOf(a));
}

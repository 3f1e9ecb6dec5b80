// The global operator new and delete (every form), replaced so that the
// budget sees the blocks of the C++ library a running program makes (the
// text of a string, a work vector) beside those of qAlloc; inside a run
// scope they also meet the budget and the tests' failure plan. The blocks
// themselves come from qnewblocks.cpp; this file counts them, per thread,
// and keeps the common block (a short string's text, made and freed by the
// million) as cheap as the C library's malloc and free.
#include "foundation/qmemory.h"
#include "foundation/qmemshared.h"
#include "foundation/qnewblocks.h"
#include "foundation/qsanitized.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#if TAV_THREAD_SANITIZED && defined(__clang__)
// Under ThreadSanitizer the sanitizer's runtime serves malloc and this
// file's operator new stays (its blocks carry their sizes, see
// qnewblocks.h). clang's static runtime brings an operator new of its own,
// which clashes with this one, so that build links clang's shared runtime
// (CMakeLists.txt); but nothing starts that runtime before the C++
// library's own start-up calls through it. An entry in the executable's
// pre-initialisation array starts it first, as the static runtime does for
// itself. (In this file, which every program links for its operator new.)
extern "C" void __tsan_init();
namespace {
[[gnu::section(".preinit_array"), gnu::used]] void (*const gStartThreadSanitizer)() = __tsan_init;
}  // namespace
#endif

namespace {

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
// and whether the quick path may read the C library's size word.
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
    t.mode = qNewBlocksFromLibrary() ? kThreadWord : kThreadMethods;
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

// A block for operator new, counted; inside a run scope refused (null) when
// the failure plan or the budget says so.
void* newBlock(std::size_t bytes, std::size_t align, unsigned char form) noexcept {
    if (bytes == 0) bytes = 1;
    if (tNew.inRun) [[unlikely]] {
        if (qmem::injectFailure() || !qmem::withinBudget(bytes)) return nullptr;
    }
    std::size_t counted = 0;
    void* block = qNewBlocks().make(bytes, align, form, &counted);
    if (block) countNew(static_cast<std::int64_t>(counted));
    return block;
}

[[gnu::noinline]] void freeBlock(void* block, unsigned char form, std::size_t size = 0, std::size_t align = 0) noexcept {
    if (!block) return;
    const std::size_t counted = qNewBlocks().release(block, form, size, align);
    countNew(-static_cast<std::int64_t>(counted));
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

#if !TAV_SANITIZED
// Whether a run has room for `bytes` more and no failure planned.
inline bool runAllows(std::size_t bytes) noexcept {
    if (qmem::gPlanned) return false;
    const std::uint64_t budget = qmem::gBudget.load(std::memory_order_relaxed);
    return budget == 0 || qmem::heldNow() + bytes <= budget;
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
#endif

// The common block, inlined into the operators: a small one on a thread
// that reads sizes from the C library's word, with no failure due. This is
// the path that measures: one thread-local record, no atomic, the size word
// read where malloc has just written it. A block this small never has a
// mapping of its own. Everything else takes the general path (and the
// sanitizer build takes it always).
[[gnu::always_inline]] inline void* newQuick(std::size_t bytes, unsigned char form) {
#if !TAV_SANITIZED
    NewThread& t = tNew;
    if (bytes < static_cast<std::size_t>(kNewDirect) && (t.quickOut || (t.mode == kThreadWord && runAllows(bytes))))
        [[likely]] {
        if (void* block = std::malloc(bytes)) [[likely]] {
            t.change += static_cast<std::int64_t>(qNewSmallBytes(qNewSizeWord(block)));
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
        const std::size_t word = qNewSizeWord(block);
        // (A large block passes the hand-on's bound at once, so that it is
        // counted into the shared figure straight away here too.)
        if ((word & kSizeWordMapped) == 0) [[likely]] {
            t.change -= static_cast<std::int64_t>(qNewSmallBytes(word));
            if (t.change < -kNewFlush) [[unlikely]] return handOnAndFree(t, block);
            std::free(block);
            return;
        }
    }
#endif
    freeBlock(block, form, size, align);
}

}  // namespace

std::uint64_t qmem::heldNow() noexcept {
    const std::int64_t byNew = gNewHeld.load(std::memory_order_relaxed) + tNew.change;
    return gHeld.load(std::memory_order_relaxed) + static_cast<std::uint64_t>(byNew > 0 ? byNew : 0);
}

std::uint64_t qMemHeldBytes() noexcept { return qmem::heldNow(); }

bool qMemNewSizesFromHeapWord() noexcept { return qNewBlocksFromLibrary(); }

bool qMemInRun() noexcept { return tNew.inRun; }

void qMemSetInRun(bool on) noexcept {
    NewThread& t = tNew;
    t.inRun = on;
    t.quickOut = t.mode == kThreadWord && !on;
}

void* operator new(std::size_t n) { return newQuick(n, kNewSingle); }
void* operator new[](std::size_t n) { return newQuick(n, kNewArray); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return newOrNull(n, 0, kNewSingle); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return newOrNull(n, 0, kNewArray); }
void* operator new(std::size_t n, std::align_val_t a) { return newOrThrow(n, alignOf(a), kNewSingle); }
void* operator new[](std::size_t n, std::align_val_t a) { return newOrThrow(n, alignOf(a), kNewArray); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return newOrNull(n, alignOf(a), kNewSingle);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return newOrNull(n, alignOf(a), kNewArray);
}

void operator delete(void* p) noexcept { deleteQuick(p, kNewSingle); }
void operator delete[](void* p) noexcept { deleteQuick(p, kNewArray); }
void operator delete(void* p, const std::nothrow_t&) noexcept { deleteQuick(p, kNewSingle); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { deleteQuick(p, kNewArray); }
void operator delete(void* p, std::size_t n) noexcept { deleteQuick(p, kNewSingle, n); }
void operator delete[](void* p, std::size_t n) noexcept { deleteQuick(p, kNewArray, n); }
void operator delete(void* p, std::align_val_t a) noexcept { deleteQuick(p, kNewSingle, 0, alignOf(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { deleteQuick(p, kNewArray, 0, alignOf(a)); }
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    deleteQuick(p, kNewSingle, 0, alignOf(a));
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    deleteQuick(p, kNewArray, 0, alignOf(a));
}
void operator delete(void* p, std::size_t n, std::align_val_t a) noexcept {
    deleteQuick(p, kNewSingle, n, alignOf(a));
}
void operator delete[](void* p, std::size_t n, std::align_val_t a) noexcept {
    deleteQuick(p, kNewArray, n, alignOf(a));
}

// qWorkPoll: how a long value operation lets the program's window breathe
// and the user stop it. The value layer sees no window: the interpreter
// implements this over its run host, the tests with a scripted one.
//
// The diffraction integral is handed its poll; the long numerical kernels
// (the matrix product, the LU and what is built on it, the SVD, the FFT)
// ask the poll installed for the current thread instead, through
// qWorkPollStop, which keeps the cost of asking to a clock reading between
// two real polls; the element-wise work of the arrays (element functions,
// operators, reductions, searches, string functions) goes in paced blocks
// (qWorkPollPaced) and sorts count their comparisons (qWorkPollSort).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

class qWorkPoll {
public:
    virtual ~qWorkPoll() = default;
    // Called between units of work (the output rows of the diffraction
    // integral): the host handles what is pending. Answers true when the
    // user asked to stop; the operation then ends with RTE_USER_BREAK.
    virtual bool stopRequested() = 0;
};

// Milliseconds between two polls of a long kernel: a stop is seen well
// within a quarter of a second, and the window repaints meanwhile.
inline constexpr int qWorkPollMillis = 50;

// Installs a poll for the long kernels of the current thread while it lives
// (the previous one, and its stop mark, come back afterwards); millis is the
// least time between two polls (0 in tests: every time a kernel asks).
class qWorkPollScope {
public:
    explicit qWorkPollScope(qWorkPoll* poll, int millis = qWorkPollMillis);
    ~qWorkPollScope();
    qWorkPollScope(const qWorkPollScope&) = delete;
    qWorkPollScope& operator=(const qWorkPollScope&) = delete;

private:
    qWorkPoll* previous_;
    bool previousStopped_;
    long long previousLast_;
    int previousMillis_;
    unsigned previousUnits_;
    std::uint32_t previousPaceBlock_, previousPaceLeft_;
    long long previousPaceStart_;
    bool previousAsking_;
    int previousHolds_;
    bool previousHeld_;
};

// Asked between units of a long kernel's work on the thread that installed
// the poll (never on a worker): asks the poll when qWorkPollMillis have
// passed since it was last asked (see qWorkPollScope). True when the kernel must stop, and true
// again until the stop is taken. Without a poll, always false.
bool qWorkPollStop();
// True once when a kernel was stopped since the last call; clears the mark.
bool qWorkPollTakeStop();
// Asks the poll now, whatever the time since it was last asked (the
// interpreter after a statement that ran long without asking: what the
// host holds for it came while that statement ran). True when the work
// must stop, as qWorkPollStop answers; false without a poll or while the
// poll is being asked.
bool qWorkPollAskNow();

// True when work was stopped and the stop is not taken yet (asks nothing).
bool qWorkPollStopped();

// Work that writes into a variable's own memory cannot end half way without
// losing the variable's old value. While a hold lives, a stop the poll
// answers is kept instead of ending the work: the work goes on to its end,
// the poll is still asked as often (the window keeps breathing), and when
// the last hold ends the kept stop becomes the thread's stop mark, taken
// at the statement's end as any other. Holds nest.
void qWorkPollHold();
void qWorkPollRelease();
// True while a stop is kept by a hold.
bool qWorkPollHeld();
// True while a hold is in force.
bool qWorkPollHolding();
// A stop that came another way (a read's own poll) while a hold is in
// force: kept as the poll's answer would be.
void qWorkPollKeepStop();

// A hold for the scope's life (none when `hold` is false).
class qWorkPollHoldScope {
public:
    explicit qWorkPollHoldScope(bool hold = true) : hold_(hold) {
        if (hold_) qWorkPollHold();
    }
    ~qWorkPollHoldScope() {
        if (hold_) qWorkPollRelease();
    }
    qWorkPollHoldScope(const qWorkPollHoldScope&) = delete;
    qWorkPollHoldScope& operator=(const qWorkPollHoldScope&) = delete;

private:
    bool hold_;
};

// For work done in many small steps (the elements of a fill, row after
// row): counts `units` more units done and asks qWorkPollStop() once
// qWorkPollUnits have gone since it last asked, so that a step costs no
// clock reading. True when the work must stop (and from then on, without
// asking, until the stop is taken); qWorkPollAfter(0) only tells whether
// the work was stopped.
inline constexpr unsigned qWorkPollUnits = 1u << 20;
bool qWorkPollAfter(unsigned units);

// A fill of n elements in many small steps: fill(from, to) writes the
// elements from `from` up to `to`, block after block of qWorkPollUnits, each
// block counted with qWorkPollAfter. A stop ends it after the block it came
// in (nothing is written when the work was stopped already): the elements
// after that block are left as they were.
template <class Fill> void qWorkPollFill(unsigned n, Fill fill) {
    if (qWorkPollAfter(0)) return;
    for (unsigned from = 0; from < n;) {
        const unsigned to = n - from > qWorkPollUnits ? from + qWorkPollUnits : n;
        fill(from, to);
        if (qWorkPollAfter(to - from)) return;
        from = to;
    }
}

// True when a poll is installed on this thread or its work was stopped:
// without one, work runs in one pass and pays nothing for pacing.
bool qWorkPollActive();

// The pace of work over many elements whose cost each is not known: a sum
// takes a nanosecond an element, a Bessel function of order 500 several
// microseconds. The thread keeps a budget of elements until its next clock
// reading, shared by the paced loops that follow each other (a matrix's
// many short rows count together; a long loop starts a fresh one): each
// budget holds what the last one's rate does in about a millisecond, up to
// some thousands of elements, so that a clock reading costs a cheap loop a
// few percent at most and the poll is asked between blocks of a
// millisecond or less, whatever an element costs.
//
// A loop of n elements begins (a fresh budget when n is large).
void qWorkPollPaceBegin(std::uint32_t n);
// The elements the next block of a loop with `rest` elements left holds: a
// multiple of qWorkPollPaceGrain unless it is the loop's last.
std::uint32_t qWorkPollPaceTake(std::uint32_t rest);
// After a block of `done` elements: spends them from the budget and, when
// it runs out, reads the clock, sizes the next budget and asks the poll
// when its interval has passed. True when the work must stop.
bool qWorkPollPaceSpent(std::uint32_t done);

// Blocks keep this many elements together (and the elements' places modulo
// it): the vector kernels see the same alignment and the same tails of
// their lanes as in one pass, so the results are the same bits.
inline constexpr std::uint32_t qWorkPollPaceGrain = 64;

// Runs piece(from, to) over [0, n) in paced blocks on the thread that
// installed the poll (one piece of the whole when none is). A stop ends it
// after the block it came in; the elements after it are left as they were.
// False when the work was stopped.
template <class Piece> bool qWorkPollPaced(std::uint32_t n, Piece piece) {
    if (!qWorkPollActive()) {
        piece(std::uint32_t(0), n);
        return true;
    }
    if (qWorkPollAfter(0)) return false;
    qWorkPollPaceBegin(n);
    for (std::uint32_t from = 0; from < n;) {
        const std::uint32_t to = from + qWorkPollPaceTake(n - from);
        piece(from, to);
        if (qWorkPollPaceSpent(to - from)) return false;
        from = to;
    }
    return true;
}

// The pace of a loop that walks its elements one at a time and cannot be
// cut into ranges (an odometer over several dimensions, a walk of rows):
// step() after each element, a count down and a branch; every paced block
// of elements (qWorkPollPaceTake) spends it as qWorkPollPaced does. True
// from the element a stop came after; the loop then ends and its result is
// dropped. Without a poll the count runs for billions of elements between
// two looks.
class qWorkPollStepper {
public:
    explicit qWorkPollStepper(std::uint64_t n);
    bool step() { return --left_ == 0 && refill(); }

private:
    bool refill();
    std::uint32_t left_, block_ = 0;
};

// std::sort(first, last, less) that asks for Stop as it goes. A stop ends
// the sort soon after with the elements in some order, every one still a
// valid element; the caller's result is dropped. Without a stop it makes the
// same comparisons in the same order as std::sort, so that equal elements
// end in the same order and results are the same bits with or without a
// poll. Less is best a type of its own (a lambda): a plain function pointer
// may not be inlined.
//
// With the GNU C++ library the sort is that library's introspective sort
// (median of three, a partition whose scans stop at equal elements, a heap
// sort below twice the log of the length, one insertion pass over runs of
// 16) driven step by step here, with its own partition and insertion steps:
// the questions come between the steps, never inside the comparison, which
// stays inlined as in std::sort - after each partition (counted by its
// length), within a partition of more than qWorkPollSortInside elements
// (one that alone takes milliseconds; its scans count their steps), and
// between chunks of the insertion pass. With another library the
// comparison counts itself and asks every qWorkPollCompares comparisons.
inline constexpr unsigned qWorkPollCompares = 1u << 12;
inline constexpr std::ptrdiff_t qWorkPollSortInside = std::ptrdiff_t(1) << 20;

namespace qWorkPollSorting {

// Elements of the insertion pass between two counts of work.
inline constexpr std::ptrdiff_t kInsertChunk = std::ptrdiff_t(1) << 16;

// std::sort through a comparison that counts itself: false when a stop
// ended it (the elements are left as they stand).
template <class It, class Less> [[gnu::noinline]] bool countedSort(It first, It last, Less& less, bool whole) {
    struct Stopped {};
    unsigned count = 0;
    auto counted = [&](const auto& a, const auto& b) {
        if (++count == qWorkPollCompares) {
            count = 0;
            if (qWorkPollStop()) throw Stopped{};
        }
        return less(a, b);
    };
    try {
        if (whole) std::sort(first, last, counted);
        else std::partial_sort(first, last, last, counted);
    } catch (const Stopped&) {
        return false;
    }
    return true;
}

#if defined(__GLIBCXX__)
// The runs the insertion pass finishes (the library's threshold).
inline constexpr std::ptrdiff_t kRun = 16;

// The library's median of three and partition, with the scans asking
// qWorkPollStop every qWorkPollCompares steps: *stopped is then set and
// the elements are left as they stand.
// (Kept out of the loop: the loop stays as lean as the library's.)
template <class It, class Less> [[gnu::noinline]] It askingPartition(It first, It last, Less& less, bool* stopped) {
    const It pivot = first;
    const It mid = first + (last - first) / 2;
    It a = first + 1, b = mid, c = last - 1;
    if (less(*a, *b)) {
        if (less(*b, *c)) std::iter_swap(pivot, b);
        else if (less(*a, *c)) std::iter_swap(pivot, c);
        else std::iter_swap(pivot, a);
    } else if (less(*a, *c)) {
        std::iter_swap(pivot, a);
    } else if (less(*b, *c)) {
        std::iter_swap(pivot, c);
    } else {
        std::iter_swap(pivot, b);
    }
    ++first;
    unsigned left = qWorkPollCompares;
    auto ask = [&] {
        if (--left != 0) return false;
        left = qWorkPollCompares;
        return qWorkPollStop();
    };
    for (;;) {
        while (less(*first, *pivot)) {
            ++first;
            if (ask()) return *stopped = true, first;
        }
        --last;
        while (less(*pivot, *last)) {
            --last;
            if (ask()) return *stopped = true, first;
        }
        if (!(first < last)) return first;
        std::iter_swap(first, last);
        ++first;
        if (ask()) return *stopped = true, first;
    }
}

// The partitions down to runs of kRun, which the insertion pass finishes
// (the library's introsort loop); work counts the elements partitioned
// since the last question. False when the work was stopped.
template <class It, class Less> bool introsortLoop(It first, It last, int depth, Less& less, unsigned& work) {
    while (last - first > kRun) {
        // Below the depth limit: the heap sort (an input that drives the
        // sort there is rare, and its pace matters less than its end).
        if (depth == 0) return countedSort(first, last, less, false);
        --depth;
        const std::ptrdiff_t n = last - first;
        It cut;
        if (n > qWorkPollSortInside) {
            bool stopped = false;
            cut = askingPartition(first, last, less, &stopped);
            if (stopped) return false;
            work = qWorkPollUnits;
        } else {
            cut = std::__unguarded_partition_pivot(first, last, __gnu_cxx::__ops::__iter_comp_iter(less));
            work += static_cast<unsigned>(n);
        }
        if (work >= qWorkPollUnits) {
            work = 0;
            if (qWorkPollStop()) return false;
        }
        if (!introsortLoop(cut, last, depth, less, work)) return false;
        last = cut;
    }
    return true;
}
#endif

}  // namespace qWorkPollSorting

template <class It, class Less> bool qWorkPollSort(It first, It last, Less less) {
    if (!qWorkPollActive()) {
        std::sort(first, last, less);
        return true;
    }
    if (qWorkPollAfter(0)) return false;
    using namespace qWorkPollSorting;
#if defined(__GLIBCXX__)
    const std::ptrdiff_t n = last - first;
    if (n < 2) return true;
    int lg = 0;
    while ((std::ptrdiff_t(1) << (lg + 1)) <= n) ++lg;
    unsigned work = 0;
    if (!introsortLoop(first, last, 2 * lg, less, work)) return false;
    const auto iterLess = __gnu_cxx::__ops::__iter_comp_iter(less);
    if (n <= kRun) {
        std::__insertion_sort(first, last, iterLess);
        return true;
    }
    std::__insertion_sort(first, first + kRun, iterLess);
    // The rest one element after the other, each stopped by the smallest
    // element, which the partitions left in the first run.
    const auto valueLess = __gnu_cxx::__ops::__val_comp_iter(less);
    for (It from = first + kRun; from != last;) {
        const It to = last - from > kInsertChunk ? from + kInsertChunk : last;
        for (It i = from; i != to; ++i) std::__unguarded_linear_insert(i, valueLess);
        if (qWorkPollAfter(static_cast<unsigned>(to - from))) return false;
        from = to;
    }
    return true;
#else
    return countedSort(first, last, less, true);
#endif
}

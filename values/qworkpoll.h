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
// (qWorkPollPaced) and sorts ask between their steps (qWorkPollSort).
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

// Sorts [first, last) by less, as std::sort does, asking for Stop as it
// goes. A stop ends the sort soon after with the elements in some order,
// every one still a valid element; the caller's result is dropped. The
// steps are the same with or without a poll, so that equal elements end in
// the same order and results are the same bits either way. Less is best a
// type of its own (a lambda): a plain function pointer may not be inlined.
//
// The sort is an introspective sort: partitions around the median of three
// (the first but one, the middle and the last element) whose scans stop at
// equal elements and need no bound, down to runs of 16 elements; a heap
// sort for a range still longer after twice the log of the length in
// partitions (an input built against the median); then one insertion pass
// over the whole. The questions come between steps, never inside the
// comparison, which stays inlined: after each partition (counted by its
// length), within a partition of more than qWorkPollSortInside elements
// (one that alone takes milliseconds; its scans count their steps), between
// blocks of the heap sort's sifts and between chunks of the insertion pass.
inline constexpr unsigned qWorkPollCompares = 1u << 12;
inline constexpr std::ptrdiff_t qWorkPollSortInside = std::ptrdiff_t(1) << 20;

namespace qWorkPollSorting {

// The runs the insertion pass finishes.
inline constexpr std::ptrdiff_t kRun = 16;
// Elements of the insertion pass between two counts of work.
inline constexpr std::ptrdiff_t kInsertChunk = std::ptrdiff_t(1) << 16;
// A range the asking sort hands whole to the sort without questions, and
// the levels of partitions below it (down to runs of kRun).
inline constexpr std::ptrdiff_t kQuietRange = std::ptrdiff_t(1) << 14;
inline constexpr unsigned kQuietLevels = 10;
// Sifts of the heap sort between two questions.
inline constexpr std::ptrdiff_t kHeapChunk = std::ptrdiff_t(1) << 12;

// Moves the median of *a, *b and *c to *to.
template <class It, class Less> inline void medianToFirst(It to, It a, It b, It c, Less& less) {
    if (less(*a, *b)) {
        if (less(*b, *c)) std::iter_swap(to, b);
        else if (less(*a, *c)) std::iter_swap(to, c);
        else std::iter_swap(to, a);
    } else if (less(*a, *c)) {
        std::iter_swap(to, a);
    } else if (less(*b, *c)) {
        std::iter_swap(to, c);
    } else {
        std::iter_swap(to, b);
    }
}

// Partitions [first, last) around *pivot, which stands before first: the
// elements before the cut it answers are no greater than the pivot, those
// from it no less. An element no less and one no greater than the pivot
// in the range (the median of three put them there) keep the scans within
// it without a bound.
template <class It, class Less> inline It partitionAround(It first, It last, It pivot, Less& less) {
    for (;;) {
        while (less(*first, *pivot)) ++first;
        --last;
        while (less(*pivot, *last)) --last;
        if (!(first < last)) return first;
        std::iter_swap(first, last);
        ++first;
    }
}

// partitionAround for a range that alone takes milliseconds: its scans ask
// qWorkPollStop every qWorkPollCompares steps; *stopped is then set and the
// elements are left as they stand. (Kept out of the loop: the loop stays as
// lean as without questions.)
template <class It, class Less> [[gnu::noinline]] It askingPartitionAround(It first, It last, It pivot, Less& less, bool* stopped) {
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

// Puts v into the heap [first, first + len) at the hole: the hole sinks to
// a leaf along the greater children, and v rises from there.
template <class It, class V, class Less> void siftDown(It first, std::ptrdiff_t hole, std::ptrdiff_t len, V v, Less& less) {
    const std::ptrdiff_t top = hole;
    std::ptrdiff_t child = hole;
    while (child < (len - 1) / 2) {
        child = 2 * (child + 1);
        if (less(first[child], first[child - 1])) --child;
        first[hole] = std::move(first[child]);
        hole = child;
    }
    if ((len & 1) == 0 && child == (len - 2) / 2) {
        child = 2 * (child + 1);
        first[hole] = std::move(first[child - 1]);
        hole = child - 1;
    }
    std::ptrdiff_t parent = (hole - 1) / 2;
    while (hole > top && less(first[parent], v)) {
        first[hole] = std::move(first[parent]);
        hole = parent;
        parent = (hole - 1) / 2;
    }
    first[hole] = std::move(v);
}

// The heap sort: a heap made from the last parent back, then its greatest
// element taken to the end, again and again. False when a stop ended it.
template <bool Ask, class It, class Less> bool heapSort(It first, It last, Less& less) {
    std::ptrdiff_t len = last - first;
    if (len < 2) return true;
    [[maybe_unused]] std::ptrdiff_t sifts = 0;
    [[maybe_unused]] auto ask = [&] {
        if (++sifts != kHeapChunk) return false;
        sifts = 0;
        return qWorkPollStop();
    };
    for (std::ptrdiff_t parent = (len - 2) / 2;; --parent) {
        auto v = std::move(first[parent]);
        siftDown(first, parent, len, std::move(v), less);
        if (parent == 0) break;
        if constexpr (Ask)
            if (ask()) return false;
    }
    while (len > 1) {
        --len;
        auto v = std::move(first[len]);
        first[len] = std::move(*first);
        siftDown(first, std::ptrdiff_t(0), len, std::move(v), less);
        if constexpr (Ask)
            if (ask()) return false;
    }
    return true;
}

// The partitions down to runs of kRun, which the insertion pass finishes;
// work counts the elements partitioned since the last question. False
// when the work was stopped.
template <bool Ask, class It, class Less> bool introsortLoop(It first, It last, int depth, Less& less, unsigned& work) {
    while (last - first > kRun) {
        const std::ptrdiff_t n = last - first;
        if constexpr (Ask) {
            // A range this short is sorted down to its runs within a
            // millisecond or so: it goes through the loop without questions
            // (the same steps), counted as the elements its partitions walk.
            if (n <= kQuietRange) {
                introsortLoop<false>(first, last, depth, less, work);
                work += static_cast<unsigned>(n) * kQuietLevels;
                if (work >= qWorkPollUnits) {
                    work = 0;
                    if (qWorkPollStop()) return false;
                }
                return true;
            }
        }
        if (depth == 0) return heapSort<Ask>(first, last, less);
        --depth;
        medianToFirst(first, first + 1, first + n / 2, last - 1, less);
        It cut;
        if constexpr (Ask) {
            if (n > qWorkPollSortInside) {
                bool stopped = false;
                cut = askingPartitionAround(first + 1, last, first, less, &stopped);
                if (stopped) return false;
                work = qWorkPollUnits;
            } else {
                cut = partitionAround(first + 1, last, first, less);
                work += static_cast<unsigned>(n);
            }
            if (work >= qWorkPollUnits) {
                work = 0;
                if (qWorkPollStop()) return false;
            }
        } else {
            cut = partitionAround(first + 1, last, first, less);
        }
        if (!introsortLoop<Ask>(cut, last, depth, less, work)) return false;
        last = cut;
    }
    return true;
}

// Moves *last down to its place among the sorted elements before it; an
// element no greater than it stands somewhere before.
template <class It, class Less> inline void unguardedInsert(It last, Less& less) {
    auto v = std::move(*last);
    It next = last;
    --next;
    while (less(v, *next)) {
        *last = std::move(*next);
        last = next;
        --next;
    }
    *last = std::move(v);
}

template <class It, class Less> void insertionSort(It first, It last, Less& less) {
    if (first == last) return;
    for (It i = first + 1; i != last; ++i) {
        if (less(*i, *first)) {
            auto v = std::move(*i);
            std::move_backward(first, i, i + 1);
            *first = std::move(v);
        } else {
            unguardedInsert(i, less);
        }
    }
}

template <bool Ask, class It, class Less> bool sortAll(It first, It last, Less& less) {
    const std::ptrdiff_t n = last - first;
    if (n < 2) return true;
    int lg = 0;
    while ((std::ptrdiff_t(1) << (lg + 1)) <= n) ++lg;
    unsigned work = 0;
    if (!introsortLoop<Ask>(first, last, 2 * lg, less, work)) return false;
    if (n <= kRun) {
        insertionSort(first, last, less);
        return true;
    }
    insertionSort(first, first + kRun, less);
    // The rest one element after the other, each stopped by the smallest
    // element, which the partitions left in the first run.
    for (It from = first + kRun; from != last;) {
        const It to = Ask && last - from > kInsertChunk ? from + kInsertChunk : last;
        for (It i = from; i != to; ++i) unguardedInsert(i, less);
        if constexpr (Ask)
            if (qWorkPollAfter(static_cast<unsigned>(to - from))) return false;
        from = to;
    }
    return true;
}

}  // namespace qWorkPollSorting

template <class It, class Less> bool qWorkPollSort(It first, It last, Less less) {
    if (!qWorkPollActive()) return qWorkPollSorting::sortAll<false>(first, last, less);
    if (qWorkPollAfter(0)) return false;
    return qWorkPollSorting::sortAll<true>(first, last, less);
}

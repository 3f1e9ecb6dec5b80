// Breakpoint bookkeeping and binding; see qbreaklist.h.
#include "editors/qbreaklist.h"

#include <algorithm>
#include <new>

// Keeps breakpoint lines in a sorted list without duplicates and binds each to a line that has
// code. bind fills bound_ in parallel with lines_, with -1 for a breakpoint that found no code,
// and indexBinding then builds a hash table from code line to breakpoint index. Editing the list
// leaves bound_ and slots_ alone, so bind has to run again after a change; until then bound_ may
// differ in length from lines_, hence the two checks here.
int qBreakList::boundLineAt(int i) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= bound_.size() || i >= count())
        return -1;
    return bound_[static_cast<std::size_t>(i)];
}

// Gives the index of the first entry not below line, which is also where line would be inserted;
// the search relies on the sorted order.
int qBreakList::lowerBound(int line) const
{
    return static_cast<int>(std::lower_bound(lines_.begin(), lines_.end(), line) - lines_.begin());
}

bool qBreakList::contains(int line) const
{
    int i = lowerBound(line);
    return i < count() && lines_[static_cast<std::size_t>(i)] == line;
}

// Returns 1 when the breakpoint was set or removed, and 0 when the list is full or memory ran out.
int qBreakList::toggle(int line)
{
    int i = lowerBound(line);
    if (i < count() && lines_[static_cast<std::size_t>(i)] == line) {
        lines_.erase(lines_.begin() + i);
        return 1;
    }
    const bool grows = count() >= capacity_;
    if (grows && capacity_ + growStep > maxEntries)
        return 0;
    try {
        lines_.insert(lines_.begin() + i, line);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Counted only after the insertion has succeeded, so a failure leaves the list and its
    // capacity as they were.
    if (grows)
        capacity_ += growStep;
    return 1;
}

// Entries at or after the line move down with the text: 3, 7, 9 becomes 3, 8, 10 for a line
// inserted at 7.
void qBreakList::lineInserted(int line)
{
    for (std::size_t i = static_cast<std::size_t>(lowerBound(line)); i < lines_.size(); ++i)
        ++lines_[i];
}

// A breakpoint on the deleted line goes with it and later ones move up: deleting 7 from 3, 7, 9
// leaves 3, 8.
void qBreakList::lineDeleted(int line)
{
    auto at = lines_.begin() + lowerBound(line);
    if (at != lines_.end() && *at == line)
        at = lines_.erase(at);
    for (; at != lines_.end(); ++at)
        --*at;
}

void qBreakList::clear()
{
    lines_ = {};
    capacity_ = 0;
    bound_ = {};
    slots_ = {};
}

// Returns 0 both for an empty list and for lack of memory; bind tells them apart.
int qBreakList::resetBound()
{
    bound_.clear();
    slots_.clear();
    if (lines_.empty())
        return 0;
    try {
        bound_.assign(lines_.size(), -1);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int qBreakList::bind(const std::vector<std::vector<int32_t>>& lineOps)
{
    if (!resetBound()) {
        // No breakpoints is no failure: there is simply nothing to bind.
        return lines_.empty() ? 1 : 0;
    }
    const int n = count();
    bool anyBound = false;
    for (const std::vector<int32_t>& ops : lineOps) {
        int i = 0;
        int b = lines_[0];
        bool first = true;
        for (int32_t L : ops) {
            if (b < 0)
                break;
            if (first) {
                // Breakpoints above the function's code are not its own.
                while (b >= 0 && b < L) {
                    ++i;
                    b = i < n ? lines_[static_cast<std::size_t>(i)] : -1;
                }
                first = false;
            }
            if (b >= 0 && b <= L) {
                for (; i < n && lines_[static_cast<std::size_t>(i)] <= L; ++i)
                    bound_[static_cast<std::size_t>(i)] = L;
                anyBound = true;
                b = i < n ? lines_[static_cast<std::size_t>(i)] : -1;
            }
        }
    }
    if (!anyBound) {
        bound_ = {};
        return 1;
    }
    try {
        indexBinding();
    } catch (const std::bad_alloc&) {
        bound_ = {};
        slots_ = {};
        return 0;
    }
    return 1;
}

void qBreakList::indexBinding()
{
    slots_.clear();
    std::size_t size = 8;
    // A power of two lets the mask replace a division, and a table at most half full always has a
    // free slot to end the probing. Five breakpoints give 16 slots.
    while (size < 2 * bound_.size())
        size *= 2;
    slots_.assign(size, Slot{0, -1});
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < bound_.size(); ++i) {
        int32_t L = bound_[i];
        if (L < 0)
            continue;
        for (std::size_t s = slotOf(L) & mask;; s = (s + 1) & mask) {
            Slot& slot = slots_[s];
            if (slot.index < 0) {
                slot = Slot{L, static_cast<int32_t>(i)};
                break;
            }
            if (slot.codeLine == L)
                break;  // an earlier breakpoint already answers for this line
        }
    }
}

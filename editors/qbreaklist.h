// The breakpoints of one module text: text lines in ascending order, moved
// along as lines are inserted and deleted, and bound after each compilation
// to the code lines where the running program stops. The run loop asks
// findBoundLine at every line instruction, so that answer takes constant
// time however many breakpoints there are.
#pragma once

#include <cstdint>
#include <vector>

class qBreakList {
public:
    // The list grows this many entries at a time, up to maxEntries.
    static constexpr int growStep = 5;
    static constexpr int maxEntries = 32767;

    int count() const { return static_cast<int>(lines_.size()); }
    int capacity() const { return capacity_; }
    // The text line of breakpoint i (0 <= i < count()).
    int lineAt(int i) const { return lines_[static_cast<std::size_t>(i)]; }
    // The code line breakpoint i was bound to by the last binding, -1 when
    // none (also for breakpoints added since, and when nothing is bound).
    int boundLineAt(int i) const;
    bool hasBinding() const { return !bound_.empty(); }

    // The index of the first breakpoint line at or after line; count() when
    // all are before it (0 for an empty list).
    int lowerBound(int line) const;
    bool contains(int line) const;
    // Removes the breakpoint on line, or adds one there; 0 when the list is
    // full (maxEntries) or cannot grow, with nothing changed.
    int toggle(int line);
    // Line bookkeeping: breakpoints at or after an inserted line move down;
    // one on a deleted line goes and those after it move up. Neither touches
    // the binding.
    void lineInserted(int line);
    void lineDeleted(int line);
    // Forgets every breakpoint and the binding.
    void clear();

    // ---- binding to compiled code ----
    // Starts a binding: every breakpoint bound to nothing; 0 when there are
    // no breakpoints or memory fails.
    int resetBound();
    // Binds every breakpoint to the first line instruction at or after its
    // line within a function whose code begins at or before it. lineOps holds,
    // per function of the module (main first; functions without code left
    // out or empty), the text lines its line instructions carry, in order.
    // 0 when memory fails (nothing bound); otherwise 1. When nothing at all
    // was bound the binding is dropped.
    int bind(const std::vector<std::vector<int32_t>>& lineOps);
    // The index of a breakpoint bound to codeLine (the first, as a scan from
    // index 0 would find), or count() when none is.
    int findBoundLine(int codeLine) const
    {
        if (slots_.empty())
            return count();
        std::size_t mask = slots_.size() - 1;
        for (std::size_t s = slotOf(codeLine) & mask;; s = (s + 1) & mask) {
            const Slot& slot = slots_[s];
            if (slot.index < 0)
                return count();
            if (slot.codeLine == codeLine)
                return slot.index < count() ? slot.index : count();
        }
    }

private:
    struct Slot {
        int32_t codeLine;
        int32_t index;  // -1: empty slot
    };
    static std::size_t slotOf(int32_t codeLine)
    {
        return static_cast<std::size_t>((static_cast<uint32_t>(codeLine) * 2654435761u) >> 7);
    }
    // Builds the code-line index from bound_ (empty when nothing is bound).
    void indexBinding();

    std::vector<int32_t> lines_;  // strictly ascending
    int capacity_ = 0;
    std::vector<int32_t> bound_;  // per breakpoint at the last binding; empty: none
    std::vector<Slot> slots_;     // open-addressed index of bound_, power-of-two size
};

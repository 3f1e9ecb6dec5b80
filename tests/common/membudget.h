// Memory budgets for runs that must meet their limit: what a budget allows
// is counted from what the allocator holds, and the blocks it keeps for
// reuse would be given back to make room, so they are given back first.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/qmemory.h"

// What the budget counts once the blocks kept for reuse are given back (a
// budget of one byte refuses a request, which drains them first): the
// figure to compare before and after work that must give back all it made.
inline std::uint64_t tavHeldBytes() {
    {
        qMemBudgetScope drain(1);
        EXPECT_EQ(qAlloc(16), nullptr);
    }
    return qMemHeldBytes();
}

// A budget that leaves `more` bytes of room beyond what is held now (the
// blocks kept for reuse given back first).
inline std::uint64_t tavRoomFor(std::uint64_t more) { return tavHeldBytes() + more; }

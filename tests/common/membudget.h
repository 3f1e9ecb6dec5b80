// Memory budgets for runs that must meet their limit: what a budget allows
// is counted from what the allocator holds, and the blocks it keeps for
// reuse would be given back to make room, so they are given back first.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/qmemory.h"

// The blocks kept for reuse given back (a budget of one byte refuses a
// request, which drains them first), then a budget that leaves `more`
// bytes of room beyond what is held now.
inline std::uint64_t tavRoomFor(std::uint64_t more) {
    {
        qMemBudgetScope drain(1);
        EXPECT_EQ(qAlloc(16), nullptr);
    }
    return qMemHeldBytes() + more;
}

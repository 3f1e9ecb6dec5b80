// The allocation point's large blocks: a freed one serves the next request
// of about its size (zeroed when asked), requests of other sizes get blocks
// of their own, and fault injection still fails large requests.
#include "foundation/qmemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
constexpr std::size_t kMiB = std::size_t{1} << 20;
}

TEST(Memory, AFreedLargeBlockServesTheNextRequestOfItsSize) {
    const std::size_t bytes = 8 * kMiB;
    auto* a = static_cast<unsigned char*>(qAlloc(bytes));
    ASSERT_NE(a, nullptr);
    std::memset(a, 0xAB, bytes);
    qFree(a);
    auto* b = static_cast<unsigned char*>(qAlloc(bytes, true));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b, a);
    // Asked zeroed: no byte of the old contents is left.
    bool allZero = true;
    for (std::size_t i = 0; i < bytes; i += 4093) allZero = allZero && b[i] == 0;
    EXPECT_TRUE(allZero && b[bytes - 1] == 0);
    // A block a little smaller may take it too; one much smaller or larger not.
    qFree(b);
    void* smaller = qAlloc(bytes - kMiB / 2);
    EXPECT_EQ(smaller, a);
    qFree(smaller);
    void* half = qAlloc(bytes / 2);
    void* twice = qAlloc(bytes * 2);
    EXPECT_NE(half, a);
    EXPECT_NE(twice, a);
    ASSERT_NE(half, nullptr);
    ASSERT_NE(twice, nullptr);
    static_cast<unsigned char*>(twice)[bytes * 2 - 1] = 1;  // all of it is there
    qFree(half);
    qFree(twice);
    qFree(qAlloc(bytes));
}

TEST(Memory, KeptBlocksAreBoundedAndInjectedFailuresStillFail) {
    // More frees than blocks kept: every block stays usable and distinct.
    void* blocks[8];
    for (auto& b : blocks) {
        b = qAlloc(2 * kMiB);
        ASSERT_NE(b, nullptr);
    }
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j) EXPECT_NE(blocks[i], blocks[j]);
    for (auto& b : blocks) qFree(b);
    {
        qMemFailureScope fail(0);
        EXPECT_EQ(qAlloc(2 * kMiB), nullptr);
    }
    void* again = qAlloc(2 * kMiB);
    EXPECT_NE(again, nullptr);
    qFree(again);
}

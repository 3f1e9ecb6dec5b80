// The block copy of fresh arrays: with and without streaming stores, at
// every alignment of source and destination and at lengths around its steps
// of 16 and 64 bytes, the destination holds the source's bytes and nothing
// around it is touched.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "values/qblockcopy.h"
#include "values/qelemarray.h"

TEST(BlockCopy, EveryAlignmentAndLengthCopiesTheBytesAndNothingMore) {
    const std::size_t lengths[] = {0, 1, 15, 16, 17, 63, 64, 65, 255, 256, 257, 319, 320, 1000, 4096 + 7};
    std::vector<unsigned char> source(4096 + 64), dest(4096 + 96);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 131 + 7);
    for (const bool stream : {false, true})
        for (const std::size_t bytes : lengths)
            for (std::size_t from = 0; from < 16; ++from)
                for (std::size_t to = 0; to < 16; ++to) {
                    std::fill(dest.begin(), dest.end(), 0xA5);
                    qBlockCopy(dest.data() + 16 + to, source.data() + from, bytes, stream);
                    for (std::size_t i = 0; i < dest.size(); ++i) {
                        const bool inside = i >= 16 + to && i < 16 + to + bytes;
                        const unsigned char want = inside ? source[from + i - 16 - to] : 0xA5;
                        ASSERT_EQ(dest[i], want) << "stream " << stream << " bytes " << bytes << " from " << from
                                                 << " to " << to << " at " << i;
                    }
                }
}

// Only a destination past the last-level cache streams: a small one stays
// in the caches for what reads it next.
TEST(BlockCopy, SmallBlocksDoNotStream) {
    EXPECT_FALSE(qBlockCopyStreams(0));
    EXPECT_FALSE(qBlockCopyStreams(64 * 1024));
}

// A fresh block copied from a large array, in paced steps or at once,
// holds the array's elements whether or not it streams.
TEST(BlockCopy, AFreshBlockOfALargeArrayHoldsItsElements) {
    const uint32_t n = (uint32_t{1} << 22) + 3;  // past the paced copy's start, an odd tail
    std::vector<double> xs(n);
    for (uint32_t i = 0; i < n; ++i) xs[i] = i * 0.5 - 7.25;
    double* copy = qBlockNew<double>(n, xs.data());
    ASSERT_NE(copy, nullptr);
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(copy[i], xs[i]) << i;
    qFree(copy);
}

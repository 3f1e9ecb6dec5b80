// The page table: blocks of 16 to 128 entries, lookups outside the table,
// removal, reset and allocation failure.
#include <gtest/gtest.h>

#include "docmodel/qpagelist.h"
#include "foundation/qmemory.h"

namespace {

TEST(PageList, GrowsBlockByBlock) {
    qPageList t;
    ASSERT_EQ(t.appendPage(), 1);
    EXPECT_EQ(t.blockCount, 1);
    EXPECT_EQ(t.blockCapacity, 1);
    EXPECT_EQ(t.blocks[0].capacity, 16);
    for (int i = 1; i < 17; ++i) t.appendPage();
    EXPECT_EQ(t.blocks[0].capacity, 32);
    for (int i = 17; i < 129; ++i) t.appendPage();
    EXPECT_EQ(t.pageCount, 129);
    EXPECT_EQ(t.blockCount, 2);
    EXPECT_EQ(t.blockCapacity, 2);
    EXPECT_EQ(t.blocks[1].capacity, 16);
    EXPECT_EQ(t.blocks[1].count, 1);
    t.pageAt(128).firstPara = 77;
    EXPECT_EQ(t.pageAt(128).firstPara, 77);
    EXPECT_EQ(&t.pageAt(129), &t.defaultPage);
    EXPECT_EQ(&t.pageAt(-1), &t.defaultPage);
}

TEST(PageList, RemovingAndResetting) {
    qPageList t;
    for (int i = 0; i < 128; ++i) t.appendPage();
    EXPECT_EQ(&t.pageAt(128), &t.defaultPage);
    t.pageAt(127).firstPara = 5;
    t.removeLastPage();
    EXPECT_EQ(t.blocks[0].count, 127);
    EXPECT_EQ(t.blocks[0].capacity, 128);
    t.appendPage();
    EXPECT_EQ(t.pageAt(127).firstPara, 5);  // handed out again unchanged
    while (t.pageCount) t.removeLastPage();
    EXPECT_EQ(t.blocks, nullptr);
    EXPECT_EQ(t.blockCapacity, 0);
    t.removeLastPage();  // empty: nothing
    t.reset();           // no block: nothing
    EXPECT_EQ(t.pageCount, 0);

    for (int i = 0; i < 300; ++i) t.appendPage();
    t.pageAt(0).firstLine = 3;
    t.invalidatePage(299);
    EXPECT_EQ(t.pageAt(299).firstLine, -1);
    t.invalidatePage(300);
    EXPECT_EQ(t.defaultPage.firstLine, -1);
    t.reset();
    EXPECT_EQ(t.pageCount, 1);
    EXPECT_EQ(t.blockCount, 1);
    EXPECT_EQ(t.blocks[0].capacity, 128);
    EXPECT_EQ(t.pageAt(0).firstLine, 3);
    EXPECT_EQ(&t.pageAt(1), &t.defaultPage);
}

TEST(PageList, FailedAppendLeavesTheTableAsItWas) {
    qPageList t;
    {
        qMemFailureScope fail(0);
        EXPECT_EQ(t.appendPage(), 0);
    }
    EXPECT_EQ(t.blocks, nullptr);
    EXPECT_EQ(t.pageCount, 0);
    for (int i = 0; i < 128; ++i) t.appendPage();
    {
        qMemFailureScope fail(1);  // the header grows, the new block's entries fail
        EXPECT_EQ(t.appendPage(), 0);
    }
    EXPECT_EQ(t.pageCount, 128);
    EXPECT_EQ(t.blockCount, 1);
    EXPECT_EQ(t.appendPage(), 1);
    EXPECT_EQ(t.blockCount, 2);
}

}  // namespace

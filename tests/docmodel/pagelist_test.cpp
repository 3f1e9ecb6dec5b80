// The page table: blocks of 16 to 128 entries, lookups outside the table,
// removal, reset and allocation failure, and the page starts shifted by
// paragraphs inserted and removed as a walk after each would shift them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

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

// Runs of insertions and removals at one place (as a paste and its Undo
// make them) and single ones elsewhere, with pages appended, removed and
// looked at between: each page's start as the walk over the pages after
// each change gives it.
TEST(PageList, ShiftedStartsAsAWalkAfterEachChangeGivesThem) {
    struct Start {
        int32_t para, line;
    };
    auto inserted = [](std::vector<Start>& v, int32_t p) {
        for (auto it = v.rbegin(); it != v.rend(); ++it) {
            if (it->para < p) break;
            if (it->para > p || it->line != 0) ++it->para;
        }
    };
    auto removed = [](std::vector<Start>& v, int32_t p) {
        for (auto it = v.rbegin(); it != v.rend(); ++it) {
            if (it->para <= p) break;
            --it->para;
        }
    };
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
        qPageList t;
        std::vector<Start> model;
        auto append = [&](int32_t para, int32_t line) {
            ASSERT_EQ(t.appendPage(), 1);
            t.pageAt(t.pageCount - 1).firstPara = para;
            t.pageAt(t.pageCount - 1).firstLine = line;
            model.push_back({para, line});
        };
        // Starts in document order: a page in the paragraph of the page
        // before begins at a later line; an entry not yet filled (-1) only
        // in a paragraph of its own.
        int32_t para = 0, line = 0;
        for (int k = 0; k < 300; ++k) {
            if (k > 0 && line >= 0 && pick(3) == 0) {
                line += 1 + pick(3);
            } else {
                para += 1 + pick(40);
                line = pick(9) == 0 ? -1 : (pick(4) == 0 ? pick(3) : 0);
            }
            append(para, line);
        }
        // Layout puts the starts in order again (removals leave the pages
        // that began in the removed paragraphs all at the place).
        auto inOrder = [&] {
            for (std::size_t k = 1; k < model.size(); ++k)
                if (model[k].para == model[k - 1].para && (model[k - 1].line < 0 || model[k].line <= model[k - 1].line)) {
                    if (model[k - 1].line < 0) model[k - 1].line = 0;
                    model[k].line = model[k - 1].line + 1;
                    t.pageAt(int32_t(k - 1)).firstLine = model[k - 1].line;
                    t.pageAt(int32_t(k)).firstLine = model[k].line;
                }
        };
        for (int round = 0; round < 60; ++round) {
            const int32_t last = model.back().para + 5;
            int32_t p = pick(int(last));
            const int kind = pick(5);
            const int n = 1 + pick(400);
            for (int i = 0; i < n; ++i) {
                if (kind == 0) {  // a paste: one line after another
                    t.paragraphInserted(p + i);
                    inserted(model, p + i);
                } else if (kind == 1) {  // lines put back, each before the last
                    t.paragraphInserted(p);
                    inserted(model, p);
                } else if (kind == 2 && p + n - 1 - i >= 0) {  // an Undo: from the bottom up
                    t.paragraphRemoved(p + n - 1 - i);
                    removed(model, p + n - 1 - i);
                } else if (kind == 3) {  // a deletion at one place
                    t.paragraphRemoved(p);
                    removed(model, p);
                } else {  // anywhere
                    const int32_t q = pick(int(last));
                    if (pick(2)) {
                        t.paragraphInserted(q);
                        inserted(model, q);
                    } else {
                        t.paragraphRemoved(q);
                        removed(model, q);
                    }
                }
            }
            if (pick(4) == 0) {
                t.removeLastPage();
                model.pop_back();
            }
            if (pick(4) == 0) append(model.back().para + 1 + pick(3), 0);
            ASSERT_EQ(t.pageCount, int32_t(model.size()));
            for (int32_t k = 0; k < t.pageCount; ++k) {
                ASSERT_EQ(t.pageAt(k).firstPara, model[std::size_t(k)].para) << "round " << round << " page " << k;
                ASSERT_EQ(t.pageAt(k).firstLine, model[std::size_t(k)].line);
            }
            inOrder();
        }
    }
}

}  // namespace

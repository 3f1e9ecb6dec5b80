// Breakpoint bookkeeping: toggling, moving with inserted and deleted lines,
// the growth limit, binding to the line instructions of compiled functions,
// and findBoundLine against a plain scan of the binding.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "editors/qbreaklist.h"

namespace {

std::vector<int> linesOf(const qBreakList& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list.lineAt(i));
    return out;
}

std::vector<int> boundOf(const qBreakList& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list.boundLineAt(i));
    return out;
}

// What a scan from index 0 over the binding answers (-1, bound to nothing,
// is no code line).
int scanBoundLine(const qBreakList& list, int codeLine)
{
    if (codeLine < 0)
        return list.count();
    for (int i = 0; i < list.count(); ++i)
        if (list.boundLineAt(i) == codeLine)
            return i;
    return list.count();
}

qBreakList listOf(std::initializer_list<int> lines)
{
    qBreakList list;
    for (int line : lines)
        EXPECT_EQ(list.toggle(line), 1);
    return list;
}

TEST(BreakList, ToggleKeepsLinesAscendingAndTwiceRestores)
{
    qBreakList list = listOf({30, 5, 17, 0});
    EXPECT_EQ(linesOf(list), (std::vector<int>{0, 5, 17, 30}));
    EXPECT_EQ(list.lowerBound(6), 2);
    EXPECT_EQ(list.lowerBound(31), 4);
    EXPECT_EQ(qBreakList().lowerBound(3), 0);
    EXPECT_EQ(list.toggle(17), 1);
    EXPECT_EQ(linesOf(list), (std::vector<int>{0, 5, 30}));
    EXPECT_EQ(list.toggle(17), 1);
    EXPECT_EQ(linesOf(list), (std::vector<int>{0, 5, 17, 30}));
    EXPECT_EQ(list.capacity(), 5);
    list.toggle(40);
    list.toggle(41);
    EXPECT_EQ(list.capacity(), 10);
}

TEST(BreakList, InsertedAndDeletedLinesMoveBreakpoints)
{
    qBreakList list = listOf({3, 8, 9});
    list.lineInserted(3);
    EXPECT_EQ(linesOf(list), (std::vector<int>{4, 9, 10}));
    list.lineInserted(11);
    EXPECT_EQ(linesOf(list), (std::vector<int>{4, 9, 10}));
    list.lineDeleted(9);
    EXPECT_EQ(linesOf(list), (std::vector<int>{4, 9}));
    list.lineDeleted(0);
    EXPECT_EQ(linesOf(list), (std::vector<int>{3, 8}));
}

TEST(BreakList, RefusesToGrowPastItsLimit)
{
    qBreakList list;
    for (int i = 0; i < qBreakList::maxEntries - 2; ++i)
        ASSERT_EQ(list.toggle(2 * i), 1);
    // The last step of five would pass the limit: the list stays as it is.
    EXPECT_EQ(list.capacity(), qBreakList::maxEntries - 2);
    EXPECT_EQ(list.toggle(1), 0);
    EXPECT_EQ(list.count(), qBreakList::maxEntries - 2);
    EXPECT_FALSE(list.contains(1));
    // Removing still works.
    EXPECT_EQ(list.toggle(0), 1);
    EXPECT_EQ(list.toggle(1), 1);
}

TEST(BreakList, BindsToFirstLineInstructionAtOrAfterWithinAFunction)
{
    // main: code lines 2, 4, 9; f: 12, 14; g: 20 (a breakpoint below every
    // function's last code line stays unbound).
    qBreakList list = listOf({1, 3, 4, 10, 11, 13, 25});
    ASSERT_EQ(list.bind({{2, 4, 9}, {12, 14}, {20}}), 1);
    // 1 lies above main's first code line; 10 and 11 above f's first code
    // line (12) belong to no function's code.
    EXPECT_EQ(boundOf(list), (std::vector<int>{-1, 4, 4, -1, -1, 14, -1}));
    EXPECT_EQ(list.findBoundLine(4), 1);
    EXPECT_EQ(list.findBoundLine(14), 5);
    EXPECT_EQ(list.findBoundLine(9), 7);

    // Nothing bound: the binding is dropped.
    qBreakList none = listOf({50});
    EXPECT_EQ(none.bind({{2, 4}}), 1);
    EXPECT_FALSE(none.hasBinding());
    EXPECT_EQ(none.findBoundLine(-1), 1);
    EXPECT_EQ(qBreakList().bind({{1}}), 1);
}

TEST(BreakList, FindBoundLineCases)
{
    // Bound 6, -1, 36.
    qBreakList a = listOf({6, 20, 33});
    ASSERT_EQ(a.bind({{6, 10}, {30, 36}}), 1);
    ASSERT_EQ(boundOf(a), (std::vector<int>{6, -1, 36}));
    EXPECT_EQ(a.findBoundLine(36), 2);
    EXPECT_EQ(a.findBoundLine(20), 3);
    EXPECT_EQ(a.findBoundLine(6), 0);
    // Bound 10, 50, -1, -1.
    qBreakList b = listOf({10, 50, 60, 70});
    ASSERT_EQ(b.bind({{10, 50}}), 1);
    ASSERT_EQ(boundOf(b), (std::vector<int>{10, 50, -1, -1}));
    EXPECT_EQ(b.findBoundLine(50), 1);
    EXPECT_EQ(b.findBoundLine(-1), 4);
}

TEST(BreakList, FindBoundLineAgreesWithAScanThroughEdits)
{
    std::mt19937 rng(26);
    for (int round = 0; round < 40; ++round) {
        qBreakList list;
        int n = 1 + static_cast<int>(rng() % 300);
        for (int i = 0; i < n; ++i)
            list.toggle(static_cast<int>(rng() % 2000));
        std::vector<std::vector<int32_t>> functions(1 + rng() % 5);
        for (auto& ops : functions) {
            int line = static_cast<int>(rng() % 2000);
            for (int k = static_cast<int>(rng() % 80); k > 0 && line < 2100; --k) {
                ops.push_back(line);
                line += 1 + static_cast<int>(rng() % 30);
            }
        }
        ASSERT_EQ(list.bind(functions), 1);
        // Edits after the binding change the indices but not the binding.
        for (int e = 0; e < 40; ++e) {
            int line = static_cast<int>(rng() % 2000);
            switch (rng() % 3) {
            case 0: list.toggle(line); break;
            case 1: list.lineInserted(line); break;
            default: list.lineDeleted(line); break;
            }
            for (int probe = -1; probe < 2200; probe += 7)
                ASSERT_EQ(list.findBoundLine(probe), scanBoundLine(list, probe)) << probe;
        }
    }
}

}  // namespace

/*
 * Checks qIndexList, which keeps line records in a doubly linked list of blocks of up to 256 and
 * remembers one block as a cursor. The tests repeat their edits on a plain vector of strings, and
 * expectLines compares the two after checking the links, counts and cursor. Block counts are
 * tested as well, since splitting and merging must not show in the order of the lines.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/qindexlist.h"
#include "foundation/qmemory.h"

namespace {

// Checks the index's invariants and that it holds the expected lines.
void expectLines(qIndexList& index, const std::vector<std::string>& want) {
    ASSERT_EQ(index.count, int(want.size()));
    int total = 0;
    qIndexBlock* prev = nullptr;
    int blocks = 0;
    for (qIndexBlock* b = index.first; b; b = b->next) {
        ++blocks;
        EXPECT_EQ(b->previous, prev);
        EXPECT_GT(b->used, 0) << "empty block in the list";
        // At this point total is the number of the block's first line. The cursor must agree with
        // it, or a lookup that starts from the cursor would count from a wrong line.
        if (b == index.cursor) EXPECT_EQ(index.cursorFirstLine, total);
        total += b->used;
        prev = b;
    }
    EXPECT_EQ(total, index.count);
    for (int i = 0; i < int(want.size()); ++i) {
        qEditLine* rec = index.lineAt(i);
        ASSERT_NE(rec, nullptr);
        ASSERT_EQ(rec->view(), want[i]) << "line " << i;
    }
    EXPECT_EQ(index.lineAt(int(want.size())), nullptr);
}

// The index hands out an empty record, which is filled at once: a later insertion can shift
// records within a block or into the next, so the pointer must not be kept.
void insert(qIndexList& index, int line, const std::string& text) {
    qEditLine* rec = nullptr;
    ASSERT_EQ(index.insertLine(line, rec), qEditDone);
    ASSERT_NE(rec, nullptr);
    if (!text.empty()) rec->insertChars(0, text.data(), int(text.size()), false);
}

}  // namespace

TEST(LineIndex, AppendingPastABlockAndMergingBack) {
    // The positions are the start, middle and end of the full block and the single record of the
    // second. Each removal leaves 256 lines, which fit into one block again.
    for (int removeAt : {0, 100, 255, 256}) {
        qIndexList index;
        std::vector<std::string> want;
        for (int i = 0; i < 257; ++i) {
            insert(index, i, std::to_string(i));
            want.push_back(std::to_string(i));
        }
        EXPECT_EQ(index.blockCount(), 2);
        EXPECT_EQ(index.first->used, 256);
        EXPECT_EQ(index.first->next->used, 1);
        index.lineAt(removeAt)->release();
        index.removeLine(removeAt);
        want.erase(want.begin() + removeAt);
        EXPECT_EQ(index.blockCount(), 1) << removeAt;
        expectLines(index, want);
    }
}

TEST(LineIndex, FullFirstBlockPassesItsLastLineOn) {
    qIndexList index;
    std::vector<std::string> want;
    for (int i = 0; i < 300; ++i) {
        insert(index, i, std::to_string(i));
        want.push_back(std::to_string(i));
    }
    ASSERT_EQ(index.first->used, 256);
    ASSERT_EQ(index.first->next->used, 44);
    // The full block makes room by passing "255" to the front of its neighbour, which goes from 44
    // to 45 records, so no third block is needed.
    insert(index, 0, "new");
    want.insert(want.begin(), "new");
    EXPECT_EQ(index.blockCount(), 2);
    EXPECT_EQ(index.first->used, 256);
    EXPECT_EQ(index.first->next->used, 45);
    EXPECT_EQ(index.first->next->lines[0].view(), "255");
    expectLines(index, want);
}

TEST(LineIndex, MissingLinesAndBadPositions) {
    qIndexList index;
    for (int i = 0; i < 5; ++i) insert(index, i, "x");
    EXPECT_EQ(index.lineAt(5), nullptr);
    EXPECT_EQ(index.lineAt(-1), nullptr);
    qEditLine* rec = nullptr;
    // With five lines, positions 0 to 5 are valid and 5 appends; 7 would leave a gap.
    EXPECT_EQ(index.insertLine(7, rec), qEditFileError);
    EXPECT_EQ(index.insertLine(-1, rec), qEditFileError);
    EXPECT_EQ(index.count, 5);
    index.removeLine(9);
    EXPECT_EQ(index.count, 5);
}

TEST(LineIndex, RemovingTheOnlyLineEmptiesTheIndex) {
    qIndexList index;
    insert(index, 0, "only");
    index.removeLine(0);  // whatever is left in the record is freed
    EXPECT_EQ(index.count, 0);
    EXPECT_EQ(index.first, nullptr);
    EXPECT_EQ(index.cursor, nullptr);
    // An emptied index has neither block nor cursor, and the next insertion must start from that
    // state.
    insert(index, 0, "again");
    expectLines(index, {"again"});
}

TEST(LineIndex, FailedBlockAllocationChangesNothing) {
    qIndexList index;
    std::vector<std::string> want;
    for (int i = 0; i < 256; ++i) {
        insert(index, i, std::to_string(i));
        want.push_back(std::to_string(i));
    }
    qEditLine* rec = nullptr;
    {
        // The only block is full with 256 lines, so an insertion inside it and one at its end both
        // need a new block.
        qMemFailureScope fail(0, -1);
        EXPECT_EQ(index.insertLine(10, rec), qEditNoMemory);
        EXPECT_EQ(index.insertLine(256, rec), qEditNoMemory);
    }
    expectLines(index, want);
    qIndexList empty;
    {
        qMemFailureScope fail(0);
        EXPECT_EQ(empty.insertLine(0, rec), qEditNoMemory);
    }
    EXPECT_EQ(empty.count, 0);
}

TEST(LineIndex, RandomEditsKeepOrderAndInvariants) {
    // A fixed seed makes a failing run repeat with the same edits.
    std::mt19937 rng(7);
    qIndexList index;
    std::vector<std::string> want;
    int serial = 0;
    for (int step = 0; step < 6000; ++step) {
        // Below 50 lines the test only inserts, so the modulo for a removal never divides by zero.
        // Above that, 55 of 100 steps insert, so the list slowly grows over several blocks.
        const bool grow = want.size() < 50 || rng() % 100 < 55;
        if (grow) {
            int at = int(rng() % (want.size() + 1));
            if (rng() % 4 == 0) at = int(want.size());
            // Serial numbers make each text unique, so two swapped lines can't pass as equal.
            std::string t = std::to_string(serial++);
            insert(index, at, t);
            want.insert(want.begin() + at, t);
        } else {
            int at = int(rng() % want.size());
            index.removeLine(at);
            want.erase(want.begin() + at);
        }
        if (step % 500 == 0) expectLines(index, want);
    }
    expectLines(index, want);
    // Blocks merge as soon as neighbours fit into one.
    for (qIndexBlock* b = index.first; b && b->next; b = b->next) EXPECT_GT(b->used + b->next->used, 256);
}

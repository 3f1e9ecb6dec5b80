/*
 * Checks qOpPosList, which keeps the caret positions before and after up to 25 changes, with two
 * view values each, and the growing array that holds its entries. A step compares the caller's
 * caret with the stored position: it returns 1 when a change is to be undone or redone, and 0 when
 * there is none or the caret was only brought back. push adds an entry, amend extends the open one
 * and lock closes it. The last test drives a qTextStream by these results, as the ring and the
 * store's log must drop their oldest steps together.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qmemory.h"
#include "foundation/qopposlist.h"
#include "foundation/qtextstream.h"
#include "linestore_helpers.h"

using linestore_test::fill;
using linestore_test::linesOf;
using Lines = std::vector<std::string>;

namespace {

// Pushes entry k as (line k, column 0) -> (line k, column 1).
void pushEntry(qOpPosList& ring, int k, int view1 = 0, int* result = nullptr) {
    // Line k is both the before and the after line, so a line number found later names its entry.
    // A view1 of -1 lets the steps ignore where the caret is.
    int r = ring.push(k, 0, k, 1, view1, 100 + k);
    if (result) *result = r;
}

// Stepping moves the current entry, so counting on a copy leaves the caller's ring where it was.
int undoableEntries(qOpPosList ring) {  // on a copy
    int n = 0;
    for (;;) {
        const qOpPosEntry e = ring.entries[uint32_t(ring.current)];
        // The caret starts at the entry's own after position. A result of 0 then means that no
        // entry is left, not that the caret was away.
        int line = e.afterLine, column = e.afterColumn, v1 = 0, v2 = 0;
        if (!ring.stepBack(line, column, v1, v2)) return n;
        ++n;
    }
}

}  // namespace

TEST(SelectionRing, EmptyAfterInit) {
    qOpPosList ring;
    ring.init(10);
    int line = 3, column = 4, v1 = 7, v2 = 8;
    EXPECT_EQ(ring.stepBack(line, column, v1, v2), 0);
    EXPECT_EQ(ring.stepForward(line, column, v1, v2), 0);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(column, 4);
    EXPECT_EQ(ring.locked, 1);
    EXPECT_EQ(ring.differsFromOpen(0, 0), 0);
}

TEST(SelectionRing, TwentySixthPushDropsTheOldest) {
    qOpPosList ring;
    ring.init(10);
    for (int k = 1; k <= 25; ++k) {
        int r = -1;
        pushEntry(ring, k, 0, &r);
        EXPECT_EQ(r, 0) << k;
    }
    EXPECT_EQ(undoableEntries(ring), 25);
    int r = -1;
    pushEntry(ring, 26, 0, &r);
    // The result 1 says that an old entry was dropped, so that the caller can drop the matching
    // group of its log.
    EXPECT_EQ(r, 1);
    EXPECT_EQ(undoableEntries(ring), 25);
    // The oldest entry left is entry 2: its before position is the last one
    // undo reaches.
    int line = 26, column = 1, v1 = 0, v2 = 0;
    int last = -1;
    while (ring.stepBack(line, column, v1, v2)) {
        last = line;
        const qOpPosEntry e = ring.entries[uint32_t(ring.current)];
        // Entry 26 begins at (26, 0) but entry 25 ended at (25, 1). Without moving the caret
        // there, the next step would only bring it back and return 0, which would end the loop
        // early.
        line = e.afterLine;
        column = e.afterColumn;
    }
    EXPECT_EQ(last, 2);
}

TEST(SelectionRing, StepsReturnPositionsAndViewValues) {
    qOpPosList ring;
    ring.init(10);
    ring.push(1, 2, 3, 4, 50, 60);
    int line = 9, column = 9, v1 = 0, v2 = 0;
    // The caret moved away: the first step only brings it back.
    EXPECT_EQ(ring.stepBack(line, column, v1, v2), 0);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(column, 4);
    EXPECT_EQ(v1, 50);
    EXPECT_EQ(v2, 60);
    // The caret now stands at (3, 4), where the change ended, so this second call really steps and
    // gives the before position (1, 2).
    EXPECT_EQ(ring.stepBack(line, column, v1, v2), 1);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 2);
    line = 0;
    column = 0;
    // Forward works the same way round: from (0, 0) the first call only goes to the before
    // position, and the second redoes.
    EXPECT_EQ(ring.stepForward(line, column, v1, v2), 0);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(ring.stepForward(line, column, v1, v2), 1);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(column, 4);
    EXPECT_EQ(ring.stepForward(line, column, v1, v2), 0);
}

TEST(SelectionRing, NegativeViewValueSkipsTheCaretTest) {
    qOpPosList ring;
    ring.init(10);
    ring.push(1, 2, 3, 4, -1, 0);
    int line = 9, column = 9, v1 = 0, v2 = 0;
    // The caret at (9, 9) is far from (3, 4), yet the first call steps, as the stored view value
    // is negative.
    EXPECT_EQ(ring.stepBack(line, column, v1, v2), 1);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(v1, -1);
    line = 7;
    EXPECT_EQ(ring.stepForward(line, column, v1, v2), 1);
    EXPECT_EQ(line, 3);
}

TEST(SelectionRing, PushAfterUndoCutsOffRedo) {
    qOpPosList ring;
    ring.init(10);
    for (int k = 1; k <= 4; ++k) pushEntry(ring, k, -1);
    int line = 0, column = 0, v1 = 0, v2 = 0;
    EXPECT_EQ(ring.stepBack(line, column, v1, v2), 1);
    EXPECT_EQ(ring.stepBack(line, column, v1, v2), 1);
    EXPECT_TRUE(ring.canStepForward());
    // Two of four entries are undone, so this push takes the place of entry 3 and entry 4 can't be
    // reached any more: 2 + 1 = 3 remain.
    pushEntry(ring, 9, -1);
    EXPECT_FALSE(ring.canStepForward());
    EXPECT_EQ(ring.stepForward(line, column, v1, v2), 0);
    EXPECT_EQ(undoableEntries(ring), 3);
}

TEST(SelectionRing, AmendContinuesTheOpenEntry) {
    qOpPosList ring;
    ring.init(10);
    // With no entry open, amend starts one. The next call keeps its before column 0 and replaces
    // the after column and the view values, so both edits are one undo step.
    EXPECT_EQ(ring.amend(0, 0, 0, 1, 0, 0), 0);
    EXPECT_EQ(ring.differsFromOpen(0, 1), 0);
    EXPECT_EQ(ring.differsFromOpen(0, 2), 1);
    EXPECT_EQ(ring.amend(0, 1, 0, 2, 5, 6), 0);
    EXPECT_EQ(undoableEntries(ring), 1);
    const qOpPosEntry& e = ring.entries[uint32_t(ring.current)];
    EXPECT_EQ(e.beforeColumn, 0);
    EXPECT_EQ(e.afterColumn, 2);
    EXPECT_EQ(e.viewValue1, 5);
    ring.lock(false);
    EXPECT_EQ(ring.differsFromOpen(0, 2), 0);  // locked
    // After the lock the same call starts a second entry instead of extending the first.
    EXPECT_EQ(ring.amend(0, 2, 0, 3, 0, 0), 0);
    EXPECT_EQ(undoableEntries(ring), 2);
}

TEST(SelectionRing, LockCanDropAnEmptyEntry) {
    qOpPosList ring;
    ring.init(10);
    pushEntry(ring, 1);
    ring.lock(false);
    pushEntry(ring, 2);
    ring.lock(true);  // the command changed nothing
    EXPECT_EQ(undoableEntries(ring), 1);
    EXPECT_FALSE(ring.canStepForward());
    // The entry before is already closed, so a repeated lock must not drop it too.
    ring.lock(true);  // already locked: nothing
    EXPECT_EQ(undoableEntries(ring), 1);
}

TEST(SelectionRing, MarksFallWhenTheirSlotIsReused) {
    qOpPosList ring;
    ring.init(10);
    pushEntry(ring, 1, -1);
    ring.markA = ring.current;  // saved here
    pushEntry(ring, 2, -1);
    ring.markB = ring.current;  // compiled here
    int line = 0, column = 0, v1 = 0, v2 = 0;
    ring.stepBack(line, column, v1, v2);
    ring.stepBack(line, column, v1, v2);
    // The marks hold slot numbers, here 1 and 2. After two steps back this push goes into slot 1
    // and clears markA only; markB falls with the next push, which takes slot 2.
    pushEntry(ring, 3, -1);  // reuses the saved slot with another change
    EXPECT_EQ(ring.markA, -1);
    EXPECT_EQ(ring.markB, 2);
    pushEntry(ring, 4, -1);
    EXPECT_EQ(ring.markB, -1);
}

TEST(SelectionRing, SettersAndReset) {
    qOpPosList ring;
    ring.init(10);
    ring.setAfterPositions(5, 5);  // nothing at the oldest
    pushEntry(ring, 1, -1);
    pushEntry(ring, 2, -1);
    ring.setAfterPositions(7, 8);
    EXPECT_EQ(ring.entries[uint32_t(ring.current)].afterLine, 7);
    int line = 0, column = 0, v1 = 0, v2 = 0;
    ring.stepBack(line, column, v1, v2);
    // After one step back, the entry changed here is the undone one, so the new position shows
    // only once stepForward makes it current.
    ring.setNextBeforePositions(4, 4);
    EXPECT_EQ(ring.stepForward(line, column, v1, v2), 1);
    EXPECT_EQ(ring.entries[uint32_t(ring.current)].beforeLine, 4);
    ring.reset();
    EXPECT_FALSE(ring.canStepBack());
    EXPECT_EQ(ring.locked, 1);
}

TEST(SelectionRing, EntryArrayGrowsAndCopies) {
    opPosDynaArray a;
    a.growthStep = 10;
    a[3].beforeLine = 7;
    EXPECT_EQ(a.count, 10u);
    a[25].afterLine = 9;
    // One growth step from 10 gives 20, which doesn't reach index 25, so the array grows to just
    // index + 1.
    EXPECT_EQ(a.count, 26u);
    EXPECT_EQ(a[3].beforeLine, 7);
    opPosDynaArray b(a);
    b[3].beforeLine = 8;
    EXPECT_EQ(a[3].beforeLine, 7);
    EXPECT_EQ(b[25].afterLine, 9);
    a = b;
    EXPECT_EQ(a[3].beforeLine, 8);
    {
        qMemFailureScope fail(0);
        qOpPosEntry& e = a[40];
        e.beforeLine = 99;  // lands on a scratch entry
    }
    EXPECT_EQ(a.count, 26u);
    // The index operator has to return a reference even when growing fails. The write of 99 must
    // reach neither the array nor the default entry.
    EXPECT_EQ(a.defaultEntry.beforeLine, 0);
}

// An editor's side: ring and log together, 30 changes with a 25-step depth.
TEST(SelectionRing, KeepsTheLogToTwentyFiveSteps) {
    qTextStream s(true, true);
    fill(s, {""});
    qOpPosList ring;
    ring.init(10);
    // states[n] holds the text after n changes, with the first, empty text at 0.
    std::vector<Lines> states{linesOf(s)};
    for (int k = 0; k < 30; ++k) {
        const int before = s.lineLength(0);
        s.insertChar(0, before, char('a' + k % 26));
        // The push comes first, as its result tells whether the log must lose its oldest group
        // too.
        if (ring.push(0, before, 0, before + 1, 0, 0)) s.ops->dropOldestGroup();
        // A group that closes without a change makes lock drop the entry just pushed; otherwise a
        // later step back would undo a change too many.
        ring.lock(s.closeGroup() == 0);
        states.push_back(linesOf(s));
    }
    int line = 0, column = s.lineLength(0), v1 = 0, v2 = 0;
    int undone = 0;
    while (ring.stepBack(line, column, v1, v2)) {
        s.undo();
        ++undone;
        // After the first undo this is states[29], after the 25th states[5], the oldest text that
        // can still be reached.
        EXPECT_EQ(linesOf(s), states[std::size_t(30 - undone)]);
    }
    EXPECT_EQ(undone, 25);
    EXPECT_EQ(s.canUndo(), 0);  // the log was kept in step
    EXPECT_EQ(linesOf(s), states[5]);
    int redone = 0;
    while (ring.stepForward(line, column, v1, v2)) {
        s.redo();
        ++redone;
    }
    EXPECT_EQ(redone, 25);
    EXPECT_EQ(linesOf(s), states[30]);
    EXPECT_EQ(s.canRedo(), 0);
}

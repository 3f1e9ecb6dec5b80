// The selection-undo ring an editor keeps beside its line store. Each entry
// belongs to one group of the store's operation log and remembers the caret
// before and after that group and two values of the editor's view, so that
// undo and redo can put caret and view back. The ring also sets the depth of
// undo: it holds at most 25 undoable entries, and whenever it drops its
// oldest entry the editor drops the oldest group of the log
// (qOpManager::dropOldestGroup).
//
// How an editor uses it with the log:
// - every editing command calls push (a distinct change) or amend (typing
//   that continues the open entry) with the caret before and after; a result
//   of 1 means the oldest entry fell out: drop the oldest log group;
// - when the command is over and the ring is not locked: closeGroup on the
//   log, then lock(stepBackFirst = closeGroup appended nothing);
// - undo: stepBack; on 1 close a pending group as above, undo the store and
//   put the caret at the returned position; on 0 only move caret and view
//   (a first press after the caret moved away only brings it back). Redo
//   mirrors this with stepForward.
#pragma once

#include <cstdint>

struct qOpPosEntry {
    int32_t viewValue2 = 0;
    int32_t viewValue1 = 0;   // negative: no caret test on stepping
    int32_t beforeLine = 0;
    int32_t afterLine = 0;
    int32_t beforeColumn = 0;
    int32_t afterColumn = 0;
};

// A growable array of entries: an index at or past the end grows it.
class opPosDynaArray {
public:
    uint32_t count = 0;
    uint32_t growthStep = 10;
    qOpPosEntry defaultEntry;
    qOpPosEntry* entries = nullptr;

    opPosDynaArray() = default;
    ~opPosDynaArray();
    opPosDynaArray(const opPosDynaArray& other);
    opPosDynaArray& operator=(const opPosDynaArray& other);

    // When the array cannot grow, the access lands on a scratch copy of the
    // default entry (the default itself stays as it was).
    qOpPosEntry& operator[](uint32_t index);

private:
    qOpPosEntry scratch_;
};

class qOpPosList {
public:
    int32_t open = 0;          // an entry is open for amending
    int32_t locked = 1;        // the last entry is closed
    int32_t highestIndex = 25; // slots 0..25
    int32_t current = 0;
    int32_t newest = 0;
    int32_t oldest = 0;
    int32_t markA = 0;         // slots the owner records (-1 when invalidated)
    int32_t markB = 0;
    opPosDynaArray entries;

    qOpPosList() { init(10); }

    void init(uint32_t growthStep);
    void reset();
    // Adds an entry after the current one; 1 when the ring was full and its
    // oldest entry was dropped.
    int push(int beforeLine, int beforeColumn, int afterLine, int afterColumn, int viewValue1, int viewValue2);
    int amend(int beforeLine, int beforeColumn, int afterLine, int afterColumn, int viewValue1, int viewValue2);
    void lock(bool stepBackFirst);
    int differsFromOpen(int line, int column);
    // 1: the caller undoes one group, the caret goes to the returned
    // position. 0: nothing to undo, or only the caret moves.
    int stepBack(int& line, int& column, int& viewValue1, int& viewValue2);
    int stepForward(int& line, int& column, int& viewValue1, int& viewValue2);
    void setAfterPositions(int line, int column);
    void setNextBeforePositions(int line, int column);

    // The entry stepBack (stepForward) would step over; null when none.
    qOpPosEntry* entryBack() { return current == oldest ? nullptr : &entries[uint32_t(current)]; }
    qOpPosEntry* entryForward() { return current == newest ? nullptr : &entries[uint32_t(next(current))]; }

    bool canStepBack() const { return current != oldest; }
    bool canStepForward() const { return current != newest; }

private:
    int32_t next(int32_t slot) const { return slot >= highestIndex ? 0 : slot + 1; }
    int32_t previous(int32_t slot) const { return slot <= 0 ? highestIndex : slot - 1; }
};

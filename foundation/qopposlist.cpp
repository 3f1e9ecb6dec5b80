/*
 * Steps a caret history backwards and forwards through a ring of slots whose storage grows on
 * demand. The slot at oldest is only a floor: stepping back stops there, so 26 slots give 25
 * steps. push and amend write at current and cut off whatever could be redone, lock closes the
 * entry, and stepBack and stepForward move current between oldest and newest. Callers get 1 when a
 * step or a drop happened and must keep their own log in pace with it.
 */
#include "foundation/qopposlist.h"

#include <algorithm>
#include <cstring>

#include "foundation/qmemory.h"

// ================================================================ opPosDynaArray

opPosDynaArray::~opPosDynaArray() { qFree(entries); }

opPosDynaArray::opPosDynaArray(const opPosDynaArray& other)
    : growthStep(other.growthStep), defaultEntry(other.defaultEntry) {
    // When the allocation fails, count stays 0 beside a null pointer, so the copy is a valid empty
    // array.
    if (other.count) {
        entries = static_cast<qOpPosEntry*>(qAlloc(sizeof(qOpPosEntry) * other.count));
        if (entries) {
            std::memcpy(entries, other.entries, sizeof(qOpPosEntry) * other.count);
            count = other.count;
        }
    }
}

opPosDynaArray& opPosDynaArray::operator=(const opPosDynaArray& other) {
    if (this == &other) return *this;
    // The new block is filled before the old one is freed, so a failed allocation leaves this
    // array unchanged.
    qOpPosEntry* copy = nullptr;
    if (other.count) {
        copy = static_cast<qOpPosEntry*>(qAlloc(sizeof(qOpPosEntry) * other.count));
        if (!copy) return *this;  // keeps its own entries rather than losing them
        std::memcpy(copy, other.entries, sizeof(qOpPosEntry) * other.count);
    }
    qFree(entries);
    entries = copy;
    count = other.count;
    growthStep = other.growthStep;
    defaultEntry = other.defaultEntry;
    return *this;
}

qOpPosEntry& opPosDynaArray::operator[](uint32_t index) {
    if (index >= count) {
        // Growth is by at least one step, or straight to the index if that is further: with step
        // 10, index 1 on an empty array gives 10 entries, and index 10 then gives 20. Growing
        // moves the block, so references handed out earlier become invalid.
        const uint32_t size = std::max(count + std::max(growthStep, 1u), index + 1);
        auto* grown = static_cast<qOpPosEntry*>(qAlloc(sizeof(qOpPosEntry) * size));
        if (!grown) {
            // The scratch entry is refilled on each failed access, so whatever a caller writes
            // into it is lost.
            scratch_ = defaultEntry;
            return scratch_;
        }
        if (count) std::memcpy(grown, entries, sizeof(qOpPosEntry) * count);
        for (uint32_t i = count; i < size; ++i) grown[i] = defaultEntry;
        qFree(entries);
        entries = grown;
        count = size;
    }
    return entries[index];
}

// ================================================================ qOpPosList

void qOpPosList::init(uint32_t growthStep) {
    entries.growthStep = growthStep;
    highestIndex = 25;
    reset();
}

void qOpPosList::reset() {
    // Equal indices mean an empty ring: neither direction can step.
    current = newest = oldest = 0;
    markA = markB = 0;
    open = 0;
    locked = 1;
}

int qOpPosList::push(int beforeLine, int beforeColumn, int afterLine, int afterColumn, int viewValue1,
                     int viewValue2) {
    locked = 0;
    current = next(current);
    // A mark on the slot being reused no longer describes the text: after an
    // undo and a new change the slot number comes back with other contents.
    if (markA == current) markA = -1;
    if (markB == current) markB = -1;
    int dropped = 0;
    // After a reset, 25 pushes fill slots 1 to 25; the 26th wraps to slot 0, meets oldest there,
    // moves it to 1 and returns 1. Slot 1 then becomes the floor and its entry can't be undone.
    if (current == oldest) {
        oldest = next(oldest);
        dropped = 1;
    }
    qOpPosEntry& e = entries[uint32_t(current)];
    e.beforeLine = beforeLine;
    e.beforeColumn = beforeColumn;
    e.afterLine = afterLine;
    e.afterColumn = afterColumn;
    e.viewValue1 = viewValue1;
    e.viewValue2 = viewValue2;
    // Entries that were undone lie past current, so this gives up redoing them.
    newest = current;
    return dropped;
}

int qOpPosList::amend(int beforeLine, int beforeColumn, int afterLine, int afterColumn, int viewValue1,
                      int viewValue2) {
    if (!open) {
        open = 1;
        return push(beforeLine, beforeColumn, afterLine, afterColumn, viewValue1, viewValue2);
    }
    // The before position stays that of the first change, so one undo takes the caret back to
    // where the run began.
    qOpPosEntry& e = entries[uint32_t(current)];
    e.afterLine = afterLine;
    e.afterColumn = afterColumn;
    e.viewValue1 = viewValue1;
    e.viewValue2 = viewValue2;
    return 0;
}

void qOpPosList::lock(bool stepBackFirst) {
    if (locked) return;
    open = 0;
    locked = 1;
    if (stepBackFirst && current != oldest) {
        // The entry recorded no operations: it is dropped, not left behind
        // as something to redo.
        current = previous(current);
        newest = current;
    }
}

// Returns 0 only if locked, or if the caret still stands where the open entry ended and that entry
// ends on the line it began on.
int qOpPosList::differsFromOpen(int line, int column) {
    if (locked) return 0;
    if (!open) return 1;
    const qOpPosEntry& e = entries[uint32_t(current)];
    return (line == e.afterLine && column == e.afterColumn && line == e.beforeLine) ? 0 : 1;
}

int qOpPosList::stepBack(int& line, int& column, int& viewValue1, int& viewValue2) {
    if (current == oldest) return 0;
    const qOpPosEntry e = entries[uint32_t(current)];
    viewValue1 = e.viewValue1;
    viewValue2 = e.viewValue2;
    // A caret that has moved away is first brought to the entry's end and current stays put; the
    // next call finds it there and steps. A negative viewValue1 skips this stop.
    if (e.viewValue1 >= 0 && (line != e.afterLine || column != e.afterColumn)) {
        line = e.afterLine;
        column = e.afterColumn;
        return 0;
    }
    current = previous(current);
    line = e.beforeLine;
    column = e.beforeColumn;
    return 1;
}

int qOpPosList::stepForward(int& line, int& column, int& viewValue1, int& viewValue2) {
    if (current == newest) return 0;
    // The entry to redo lies one slot after current, whereas stepBack reads current itself.
    const int32_t slot = next(current);
    const qOpPosEntry e = entries[uint32_t(slot)];
    viewValue1 = e.viewValue1;
    viewValue2 = e.viewValue2;
    if (e.viewValue1 >= 0 && (line != e.beforeLine || column != e.beforeColumn)) {
        line = e.beforeLine;
        column = e.beforeColumn;
        return 0;
    }
    current = slot;
    line = e.afterLine;
    column = e.afterColumn;
    return 1;
}

// stepBack tests the caret against these fields, so they decide whether the next undo steps at
// once.
void qOpPosList::setAfterPositions(int line, int column) {
    if (current == oldest) return;
    qOpPosEntry& e = entries[uint32_t(current)];
    e.afterLine = line;
    e.afterColumn = column;
}

void qOpPosList::setNextBeforePositions(int line, int column) {
    if (current == newest) return;
    qOpPosEntry& e = entries[uint32_t(next(current))];
    e.beforeLine = line;
    e.beforeColumn = column;
}

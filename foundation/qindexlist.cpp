/*
 * Keeps line records in linked blocks and finds them by walking from the block used last. Lookup,
 * insertion and removal all go through seek(), which leaves the cursor on the block they then work
 * in. The invariant to preserve is that cursorFirstLine equals the sum of used over the blocks
 * before the cursor, and count the sum over all blocks. Blocks left empty are unlinked, and slots
 * past used hold empty records, because a block's destructor runs on all 256 slots.
 */
#include "foundation/qindexlist.h"

#include <cstring>
#include <new>

#include "foundation/qmemory.h"

namespace {

// Line records own heap blocks and nothing points into a record itself, so
// they can be relocated bytewise; the vacated slots are then re-made empty.
void relocate(qEditLine* to, qEditLine* from, int n) {
    // memmove because source and target overlap when records shift by one slot. The target's old
    // bytes are overwritten without a destructor, so those slots must own nothing.
    if (n > 0) std::memmove(static_cast<void*>(to), static_cast<const void*>(from), sizeof(qEditLine) * std::size_t(n));
}
// Runs no destructor first: the old bytes are a stale duplicate of a moved record, and destroying
// them would free the text its new slot owns.
void makeEmpty(qEditLine* at, int n) {
    for (int i = 0; i < n; ++i) new (at + i) qEditLine();
}

}  // namespace

qIndexList::~qIndexList() { clear(); }

qIndexBlock* qIndexList::newBlock() {
    void* mem = qAlloc(sizeof(qIndexBlock));
    return mem ? new (mem) qIndexBlock() : nullptr;
}

void qIndexList::freeBlock(qIndexBlock* block) {
    block->~qIndexBlock();
    qFree(block);
}

// Leaves the cursor alone; a caller that unlinks the cursor's block must move it.
void qIndexList::unlink(qIndexBlock* block) {
    if (block->previous) block->previous->next = block->next;
    else first = block->next;
    if (block->next) block->next->previous = block->previous;
}

void qIndexList::linkAfter(qIndexBlock* block, qIndexBlock* after) {
    block->previous = after;
    block->next = after->next;
    if (after->next) after->next->previous = block;
    after->next = block;
}

int qIndexList::blockCount() const {
    int n = 0;
    for (qIndexBlock* b = first; b; b = b->next) ++n;
    return n;
}

int qIndexList::seek(int line) {
    // This check lets both walks run without null tests: a line below count lies in some block.
    if (!cursor || line < 0 || line >= count) return 0;
    while (line < cursorFirstLine) {
        cursor = cursor->previous;
        cursorFirstLine -= cursor->used;
    }
    while (line >= cursorFirstLine + cursor->used) {
        cursorFirstLine += cursor->used;
        cursor = cursor->next;
    }
    return 1;
}

qEditLine* qIndexList::lineAt(int line) {
    if (!seek(line)) return nullptr;
    // The pointer holds only until the next insertion or removal, which may shift records or free
    // the block.
    return &cursor->lines[line - cursorFirstLine];
}

int qIndexList::insertLine(int line, qEditLine*& record) {
    record = nullptr;
    if (count > 2147483546) return qEditTooMany;
    if (line < 0 || line > count) return qEditFileError;
    if (!first) {
        qIndexBlock* block = newBlock();
        if (!block) return qEditNoMemory;
        first = cursor = block;
        cursorFirstLine = 0;
        block->used = 1;
        count = 1;
        record = &block->lines[0];
        return qEditDone;
    }
    const bool appending = line == count;
    // An appended line does not exist yet, so seek() would refuse it; its predecessor finds the
    // last block.
    seek(appending ? line - 1 : line);
    qIndexBlock* block = cursor;
    if (block->used == qIndexBlockSize) {
        qIndexBlock* next = block->next;
        if (next && next->used < qIndexBlockSize) {
            // The last record moves to the front of the next block.
            relocate(next->lines + 1, next->lines, next->used);
            relocate(next->lines, block->lines + qIndexBlockSize - 1, 1);
            ++next->used;
        } else {
            qIndexBlock* fresh = newBlock();
            // Nothing has been moved yet, so a failed allocation leaves the lines as they were.
            if (!fresh) return qEditNoMemory;
            linkAfter(fresh, block);
            if (appending) {
                fresh->used = 1;
                cursor = fresh;
                cursorFirstLine = line;
                ++count;
                record = &fresh->lines[0];
                return qEditDone;
            }
            relocate(fresh->lines, block->lines + qIndexBlockSize - 1, 1);
            fresh->used = 1;
        }
        makeEmpty(block->lines + qIndexBlockSize - 1, 1);
        --block->used;
    }
    const int at = line - cursorFirstLine;
    relocate(block->lines + at + 1, block->lines + at, block->used - at);
    makeEmpty(block->lines + at, 1);
    ++block->used;
    ++count;
    record = &block->lines[at];
    return qEditDone;
}

void qIndexList::removeLine(int line) {
    if (!seek(line)) return;
    qIndexBlock* block = cursor;
    const int at = line - cursorFirstLine;
    block->lines[at].reset();
    relocate(block->lines + at, block->lines + at + 1, block->used - at - 1);
    // After the shift the last used slot duplicates the one before it, or holds the reset record
    // if that was last.
    makeEmpty(block->lines + block->used - 1, 1);
    --block->used;
    --count;

    if (block->used == 0) {
        qIndexBlock* next = block->next;
        qIndexBlock* previous = block->previous;
        unlink(block);
        freeBlock(block);
        if (next) {
            // cursorFirstLine stays: the freed block held no lines, so the next one starts at the
            // same number.
            cursor = next;
        } else if (previous) {
            cursor = previous;
            cursorFirstLine -= previous->used;
        } else {
            first = cursor = nullptr;
            cursorFirstLine = 0;
        }
        return;
    }
    qIndexBlock* next = block->next;
    // Blocks of 100 and 156 records just fit and merge. The cursor block keeps its place, so
    // cursorFirstLine is unchanged.
    if (next && block->used + next->used <= qIndexBlockSize) {
        relocate(block->lines + block->used, next->lines, next->used);
        makeEmpty(next->lines, next->used);
        block->used = uint16_t(block->used + next->used);
        next->used = 0;
        unlink(next);
        freeBlock(next);
        return;
    }
    qIndexBlock* previous = block->previous;
    if (previous && previous->used + block->used <= qIndexBlockSize) {
        relocate(previous->lines + previous->used, block->lines, block->used);
        makeEmpty(block->lines, block->used);
        // Subtract before previous->used grows, or the merged block's first line would come out
        // too low.
        cursorFirstLine -= previous->used;
        previous->used = uint16_t(previous->used + block->used);
        block->used = 0;
        unlink(block);
        freeBlock(block);
        cursor = previous;
    }
}

void qIndexList::clear() {
    qIndexBlock* block = first;
    while (block) {
        // Read before freeBlock() destroys the link.
        qIndexBlock* next = block->next;
        freeBlock(block);
        block = next;
    }
    first = cursor = nullptr;
    count = 0;
    cursorFirstLine = 0;
}

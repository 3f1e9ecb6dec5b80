/*
 * Keeps an editor's undo history as two structures that move in step: a log of small operation
 * records and stacks of the texts those operations replaced or removed. Both are chains of
 * fixed-size blocks that grow at the new end and are trimmed from the old end, so the first block
 * may begin at startIndex rather than 0. The log has a cursor on the newest operation still done;
 * undone operations stay after it until an append cuts them off. A deletion or overwrite is
 * announced with saveForDelete and then recorded with recordOp, which either extends the current
 * record or adds one. Group marks go into both the log and the undo texts, so whole old groups can
 * be dropped from both.
 */
#include "foundation/qopmanager.h"

#include <cstring>
#include <new>

#include "foundation/qmemory.h"

namespace {

// The null test comes before the placement new, which would otherwise construct at address zero.
// Blocks made here go back through freeBlock, which runs the destructor before qFree.
template <class T> T* makeBlock() {
    void* mem = qAlloc(sizeof(T), true);
    return mem ? new (mem) T() : nullptr;
}
template <class T> void freeBlock(T* block) {
    if (!block) return;
    block->~T();
    qFree(block);
}

// The record's count is an int16_t, so it saturates: 40000 is stored as 32767 and a negative count
// as 0.
inline int16_t clampCount(long count) {
    if (count < 0) return 0;
    if (count > 32767) return 32767;
    return int16_t(count);
}

}  // namespace

// ================================================================ qOpList

qOpList::~qOpList() { clear(); }

void qOpList::clear() {
    qOpBlock* b = first;
    while (b) {
        qOpBlock* next = b->next;
        qFree(b);
        b = next;
    }
    first = last = cursorBlock = nullptr;
    startIndex = lastIndex = cursorIndex = 0;
}

// With everything undone the cursor rests one slot before the oldest operation, at startIndex - 1,
// which is -1 when startIndex is 0. An empty list counts as before the oldest and at the newest at
// once.
bool qOpList::beforeOldest() const {
    return !cursorBlock || (cursorBlock == first && cursorIndex < startIndex);
}

bool qOpList::atNewest() const {
    return !cursorBlock || (cursorBlock == last && cursorIndex == lastIndex);
}

qOpRecord* qOpList::current() {
    if (beforeOldest()) return nullptr;
    return &cursorBlock->ops[cursorIndex];
}

bool qOpList::stepBack() {
    if (beforeOldest()) return false;
    // In the first block the index may go below startIndex, down to -1; in a later block index 0
    // continues at the last slot of the previous block.
    if (cursorIndex == 0 && cursorBlock != first) {
        cursorBlock = cursorBlock->previous;
        cursorIndex = qOpBlockSize - 1;
    } else {
        --cursorIndex;
    }
    return true;
}

bool qOpList::stepForward() {
    if (atNewest()) return false;
    // atNewest was false, so a full block here is not the last one and has a successor.
    if (cursorIndex == qOpBlockSize - 1) {
        cursorBlock = cursorBlock->next;
        cursorIndex = 0;
    } else {
        ++cursorIndex;
    }
    return true;
}

// Writes into the slot after the cursor and makes it the newest, which discards whatever had been
// undone. Returns 0 with the list unchanged when no block can be had.
int qOpList::append(int code, int line, int column, int count) {
    if (!first) {
        auto* b = static_cast<qOpBlock*>(qAlloc(sizeof(qOpBlock), true));
        if (!b) return 0;
        first = last = cursorBlock = b;
        startIndex = cursorIndex = lastIndex = 0;
    } else if (cursorIndex == qOpBlockSize - 1) {
        // A block left over from undone operations is used again before a new one is allocated, so
        // blocks may exist beyond last; walks over the records must stop at last, not at a null
        // next.
        qOpBlock* next = cursorBlock->next;
        if (!next) {
            next = static_cast<qOpBlock*>(qAlloc(sizeof(qOpBlock), true));
            if (!next) return 0;
            next->previous = cursorBlock;
            cursorBlock->next = next;
        }
        cursorBlock = next;
        cursorIndex = 0;
    } else {
        ++cursorIndex;
    }
    last = cursorBlock;
    lastIndex = cursorIndex;
    qOpRecord& r = cursorBlock->ops[cursorIndex];
    r.code = uint8_t(code);
    r.line = line;
    r.column = int16_t(column);
    r.count = clampCount(count);
    cursorBlock->used = uint16_t(cursorIndex + 1);
    return 1;
}

// Drops the oldest group, its mark included. Without a mark between the oldest and newest
// operation nothing changes.
void qOpList::dropToMark() {
    if (!first) return;
    // Find the first mark, from the oldest operation to the newest.
    qOpBlock* b = first;
    int i = startIndex;
    bool found = false;
    for (;;) {
        if (b->ops[i].code == qOpGroupMark) { found = true; break; }
        if (b == last && i == lastIndex) break;
        if (++i == qOpBlockSize) { b = b->next; i = 0; }
    }
    if (!found) return;
    if (b == last && i == lastIndex) {
        // The whole log was one group.
        clear();
        return;
    }
    // Is the cursor at or before the mark? Then nothing after it is done.
    bool cursorDropped = beforeOldest();
    for (qOpBlock* p = first; !cursorDropped; p = p->next) {
        if (p == cursorBlock) {
            cursorDropped = p != b || cursorIndex <= i;
            break;
        }
        if (p == b) break;
    }
    // Zero the dropped operations and free the blocks passed.
    while (first != b) {
        qOpBlock* next = first->next;
        qFree(first);
        first = next;
        first->previous = nullptr;
        startIndex = 0;
    }
    // If blocks were passed, startIndex is 0 by now, so this clears from the block's start up to
    // and including the mark.
    std::memset(&b->ops[startIndex], 0, sizeof(qOpRecord) * std::size_t(i - startIndex + 1));
    // The mark filled the block's last slot, and the case where it was also the newest operation
    // has returned above, so a next block exists.
    if (i == qOpBlockSize - 1) {
        first = b->next;
        first->previous = nullptr;
        qFree(b);
        startIndex = 0;
    } else {
        startIndex = i + 1;
    }
    // The cursor goes just before the new oldest operation. With the mark at slot 4, startIndex
    // becomes 5 and the cursor 4, so beforeOldest holds and stepForward reaches slot 5.
    if (cursorDropped) {
        cursorBlock = first;
        cursorIndex = startIndex - 1;
    }
}

long qOpList::size() const {
    if (!first) return 0;
    long n = 0;
    for (const qOpBlock* b = first; b; b = b->next) {
        int from = b == first ? startIndex : 0;
        // Blocks before last are full, so only the ends need care: startIndex 3 and lastIndex 7 in
        // a single block give 5 operations.
        int to = b == last ? lastIndex : qOpBlockSize - 1;
        n += to - from + 1;
        if (b == last) break;
    }
    return n;
}

// Counts n from the oldest operation, undone ones included, and answers null past the newest.
const qOpRecord* qOpList::at(long n) const {
    if (!first || n < 0) return nullptr;
    const qOpBlock* b = first;
    long i = startIndex + n;
    while (i >= qOpBlockSize) {
        if (b == last) return nullptr;
        b = b->next;
        i -= qOpBlockSize;
    }
    if (b == last && i > lastIndex) return nullptr;
    return &b->ops[i];
}

// ================================================================ qStoreList

qStoreList::~qStoreList() { clear(); }

void qStoreList::clear() {
    qStoreBlock* b = first;
    while (b) {
        qStoreBlock* next = b->next;
        freeBlock(b);
        b = next;
    }
    first = last = nullptr;
    startIndex = 0;
}

// Testing the last block is enough, because dropTop frees a top block as soon as it is emptied.
bool qStoreList::empty() const {
    return !last || (last == first && last->used <= startIndex);
}

long qStoreList::size() const {
    long n = 0;
    for (const qStoreBlock* b = first; b; b = b->next) n += b->used - (b == first ? startIndex : 0);
    return n;
}

// Claims the next slot and counts it as used before the caller fills it, so anything that can fail
// should be done first. A new block is added only when the last is full, which keeps all earlier
// blocks full.
qEditLine* qStoreList::pushSlot(bool isMarker) {
    if (!last || last->used == qStoreBlockSize) {
        auto* b = makeBlock<qStoreBlock>();
        if (!b) return nullptr;
        b->previous = last;
        if (last) last->next = b;
        else { first = b; startIndex = 0; }
        last = b;
    }
    last->marker[last->used] = isMarker;
    ++pushCount;
    return &last->records[last->used++];
}

int qStoreList::pushText(const char* data, int length) {
    // The copy is made before a slot is claimed, so a failed copy leaves no stray record. Null
    // data or a length of 0 pushes an empty record.
    qEditLine fresh;
    if (data && length > 0 && fresh.assignBytes(data, length) != qEditDone) return 0;
    qEditLine* slot = pushSlot(false);
    if (!slot) return 0;
    slot->takeFrom(fresh);
    return 1;
}

// A column outside the record still pushes an empty text, so the save has its entry on the stack.
// The count is cut at the record's end: column 8, count 5 in a record of 10 bytes saves 2.
int qStoreList::pushTextFrom(const qEditLine& record, int column, int count) {
    if (column < 0 || column >= record.length) return pushText(nullptr, 0);
    if (count > record.length - column) count = record.length - column;
    return pushText(record.text + column, count);
}

int qStoreList::pushRecord(qEditLine& record) {
    qEditLine* slot = pushSlot(false);
    if (!slot) return 0;
    slot->takeFrom(record);
    return 1;
}

int qStoreList::pushMarker() { return pushSlot(true) ? 1 : 0; }

void qStoreList::dropTop() {
    // The top record has been taken; free an emptied top block.
    --last->used;
    last->marker[last->used] = false;
    // In the first block the slots below startIndex were dropped earlier, so it is empty at
    // startIndex rather than at 0.
    bool emptied = last == first ? last->used <= startIndex : last->used == 0;
    if (!emptied) return;
    qStoreBlock* prev = last == first ? nullptr : last->previous;
    freeBlock(last);
    if (prev) {
        prev->next = nullptr;
        last = prev;
    } else {
        first = last = nullptr;
        startIndex = 0;
    }
}

// Takes the top only if it is of the wanted kind. On a mismatch the stack stays as it is and out
// is reset, so a caller cannot pop texts across a group marker by accident.
int qStoreList::pop(qEditLine& out, bool wantMarker) {
    if (empty() || last->marker[last->used - 1] != wantMarker) {
        out.reset();
        return 0;
    }
    out.takeFrom(last->records[last->used - 1]);
    dropTop();
    return 1;
}

int qStoreList::popMarker() {
    qEditLine out;
    return pop(out, true);
}

qEditLine* qStoreList::topText() {
    if (empty() || last->marker[last->used - 1]) return nullptr;
    return &last->records[last->used - 1];
}

bool qStoreList::topIsMarker() const {
    return !empty() && last->marker[last->used - 1];
}

// The counterpart of qOpList::dropToMark for the texts: removes the oldest records up to and
// including the first marker, or nothing if there is none.
void qStoreList::dropToMarker() {
    if (empty()) return;
    qStoreBlock* b = first;
    int i = startIndex;
    bool found = false;
    for (;;) {
        if (i >= b->used) {
            if (b == last) break;
            b = b->next;
            i = 0;
            continue;
        }
        if (b->marker[i]) { found = true; break; }
        ++i;
    }
    if (!found) return;
    if (b == last && i == b->used - 1) {
        clear();
        return;
    }
    while (first != b) {
        qStoreBlock* next = first->next;
        freeBlock(first);
        first = next;
        first->previous = nullptr;
        startIndex = 0;
    }
    for (int k = startIndex; k <= i; ++k) {
        b->records[k].reset();
        b->marker[k] = false;
    }
    // Here b is not last, because a marker on top of the stack was handled by clear, so b->next
    // exists.
    if (i == qStoreBlockSize - 1) {
        first = b->next;
        first->previous = nullptr;
        freeBlock(b);
        startIndex = 0;
    } else {
        startIndex = i + 1;
    }
}

// ================================================================ qOpManager

qOpManager::qOpManager() {
    log = makeBlock<qOpList>();
    undoStore = makeBlock<qStoreList>();
    redoStore = makeBlock<qStoreList>();
    if (!log || !undoStore || !redoStore) state = qTextStatusFailed | qTextStatusNoLists;
}

qOpManager::~qOpManager() {
    freeBlock(log);
    freeBlock(undoStore);
    freeBlock(redoStore);
}

void qOpManager::clear() {
    if (log) log->clear();
    if (undoStore) undoStore->clear();
    if (redoStore) redoStore->clear();
    lastLine = lastColumn = -1;
    pending = 0;
    hasPending = false;
    redoSide = 0;
}

// A range is pushed at once, but a single byte is only held in pending, because recordOp decides
// whether it joins the previous text or starts a new one.
int qOpManager::saveForDelete(const qEditLine& record, int column, int count) {
    if (!usable()) return 0;
    if (count > 1) return savesText() ? activeStore()->pushTextFrom(record, column, count) : 1;
    hasPending = column >= 0 && column < record.length;
    pending = hasPending ? record.text[column] : 0;
    return 1;
}

// Returns 0 without touching the record when texts are not being saved.
int qOpManager::saveLine(qEditLine& record) {
    if (!savesText()) return 0;
    return activeStore()->pushRecord(record);
}

// Merges a step into the current record when it continues the same operation, and otherwise stores
// the pending text and appends a record. When not recording, the text step still runs but the log
// is left alone.
int qOpManager::recordOp(int code, int line, int column, int count) {
    if (!usable()) return 0;
    const bool rec = isRecording();
    if (rec) {
        redoStore->clear();
        qOpRecord* cur = log->current();
        // A merged count that would pass what 16 bits hold starts a new
        // operation instead.
        if (cur && cur->code == code && code >= qOpOverwrite && code <= qOpDeleteLines && cur->count < 32767) {
            bool merged = false;
            switch (code) {
            case qOpOverwrite:
                // Overwriting columns 5, 6 and 7 in turn gives one record at column 5 with count
                // 3, its text growing at the end.
                if (line == cur->line && column == lastColumn + 1) {
                    qEditLine* top = activeStore()->topText();
                    if (hasPending && top) top->insertBytes(top->length, &pending, 1);
                    hasPending = false;
                    pending = 0;
                    ++lastColumn;
                    merged = true;
                }
                break;
            case qOpInsertChars:
                if (count == 1 && line == cur->line && column == lastColumn + 1) {
                    ++lastColumn;
                    merged = true;
                }
                break;
            case qOpInsertLines:
                if (line == lastLine + 1) {
                    ++lastLine;
                    merged = true;
                }
                break;
            case qOpDeleteChars:
                if (count == 1 && line == cur->line) {
                    // Deleting forward: the following bytes slide into the same column, so each
                    // deleted byte goes at the end of the saved text.
                    if (column == cur->column) {
                        qEditLine* top = activeStore()->topText();
                        if (hasPending && top) top->insertBytes(top->length, &pending, 1);
                        lastColumn = column;
                        merged = true;
                    } else if (column == lastColumn - 1) {
                        qEditLine* top = activeStore()->topText();
                        if (hasPending && top) top->insertBytes(0, &pending, 1);
                        cur->column = int16_t(column);
                        --lastColumn;
                        merged = true;
                    }
                    if (merged) {
                        hasPending = false;
                        pending = 0;
                    }
                }
                break;
            case qOpDeleteLines:
                // Lines deleted upwards merge, and the record keeps the topmost line.
                if (line == lastLine - 1) {
                    cur->line = line;
                    --lastLine;
                    merged = true;
                }
                break;
            }
            if (merged) {
                cur->count = clampCount(long(cur->count) + 1);
                return 1;
            }
        }
        lastLine = line;
        lastColumn = column;
    }
    if (code == qOpOverwrite || (code == qOpDeleteChars && count == 1)) {
        // No pending byte means the column was outside the record, so there is no deletion to
        // record. An overwrite there goes on and stores an empty text.
        if (code == qOpDeleteChars && !hasPending) return 0;
        if (!savesText()) {
            hasPending = false;
            pending = 0;
        } else {
            // The text is stored before the log entry, so a failed push returns without logging an
            // operation whose text is missing.
            int ok = activeStore()->pushText(hasPending ? &pending : nullptr, hasPending ? 1 : 0);
            hasPending = false;
            pending = 0;
            if (!ok) return 0;
        }
    }
    if (rec) return log->append(code, line, column, count);
    return 1;
}

// Refuses to close an empty group, with nothing done yet or a mark already current. The mark also
// ends merging, since recordOp merges only into a record of the same code.
int qOpManager::closeGroup() {
    if (!usable() || !isRecording()) return 0;
    qOpRecord* cur = log->current();
    if (!cur || cur->code == qOpGroupMark) return 0;
    redoStore->clear();
    lastLine = lastColumn = 0;
    undoStore->pushMarker();
    return log->append(qOpGroupMark, 0, 0, 0);
}

// Both must be cut together, or the remaining operations would be paired with texts of the dropped
// group.
void qOpManager::dropOldestGroup() {
    if (!usable()) return;
    log->dropToMark();
    undoStore->dropToMarker();
}

int qOpManager::canUndo() const {
    return usable() && log->cursorBlock && !log->beforeOldest() ? 1 : 0;
}

// Still true when everything has been undone, as the cursor then stands before the oldest
// operation but keeps its block.
int qOpManager::canRedo() const {
    return usable() && log->cursorBlock && !log->atNewest() ? 1 : 0;
}

/*
 * Keeps the page table as blocks filled in order, so that only the last block may be partly full.
 * Paragraph edits do not touch the entries at once: they join the pending shift or start a new
 * one, and adding, removing, looking up or resetting pages applies it first. The entries'
 * firstPara must not decrease from page to page, because the walk that applies a shift runs from
 * the end and stops at the first page it does not affect.
 */
#include "docmodel/qpagelist.h"

#include <algorithm>
#include <cstring>

#include "foundation/qmemory.h"

qPageList::~qPageList() {
    for (int32_t b = 0; b < blockCount; ++b) qFree(blocks[b].entries);
    qFree(blocks);
}

void qPageList::paragraphInserted(int32_t p) {
    // Insertions anywhere from the run's first place to just after its last
    // new paragraph move the same pages as one insertion of them all.
    if (shiftKind > 0 && p >= shiftPara && p - shiftPara <= shiftCount) {
        // With 2 insertions pending at 10, one more at 10, 11 or 12 makes 3 at 10; one at 13
        // starts a new run.
        ++shiftCount;
        return;
    }
    // The old run must reach the entries first, since p counts paragraphs as they stand after it.
    applyPendingShift();
    shiftKind = 1;
    shiftPara = p;
    shiftCount = 1;
}

void qPageList::paragraphRemoved(int32_t p) {
    // Removals at the run's place, or just before it (from the bottom up),
    // move the same pages as one removal of them all.
    if (shiftKind < 0 && (p == shiftPara || p == shiftPara - 1)) {
        // Removing 7 and then 6 leaves a run of 2 at 6.
        shiftPara = p;
        ++shiftCount;
        return;
    }
    applyPendingShift();
    shiftKind = -1;
    shiftPara = p;
    shiftCount = 1;
}

void qPageList::applyPendingShift() {
    if (!shiftKind) return;
    const int kind = shiftKind;
    shiftKind = 0;
    const int32_t p = shiftPara, n = shiftCount;
    // The pages after the place lie at the table's end.
    for (int32_t k = pageCount - 1; k >= 0; --k) {
        qPageEntry& page = blocks[k / 128].entries[k % 128];
        if (kind > 0) {
            if (page.firstPara < p) break;
            if (page.firstPara > p || page.firstLine != 0) page.firstPara += n;
        } else {
            if (page.firstPara <= p) break;
            // With 3 paragraphs removed at 5, a page at 6 falls back to 5 and a page at 9 moves to
            // 6.
            page.firstPara = std::max(p, page.firstPara - n);
        }
    }
}

int qPageList::appendPage() {
    applyPendingShift();
    bool madeHeaders = false;
    if (blockCapacity == 0) {
        blocks = static_cast<qPageBlock*>(qAlloc(sizeof(qPageBlock), true));
        if (!blocks) return 0;
        blockCount = blockCapacity = 1;
        madeHeaders = true;
    }
    qPageBlock* b = &blocks[blockCount - 1];
    if (b->count == b->capacity) {
        bool newBlock = false;
        if (b->capacity == 128) {
            if (blockCount == blockCapacity) {
                auto* h = static_cast<qPageBlock*>(qAlloc(sizeof(qPageBlock) * std::size_t(blockCapacity + 1), true));
                if (!h) return 0;
                std::memcpy(h, blocks, sizeof(qPageBlock) * std::size_t(blockCapacity));
                qFree(blocks);
                blocks = h;
                ++blockCapacity;
            }
            blocks[blockCount] = qPageBlock{};
            ++blockCount;
            newBlock = true;
            b = &blocks[blockCount - 1];
        }
        auto* e = static_cast<qPageEntry*>(qAlloc(sizeof(qPageEntry) * std::size_t(b->capacity + 16), true));
        if (!e) {
            // Leave the table as it was: a fresh block stays unused, and
            // headers made by this call go again.
            if (newBlock) --blockCount;
            if (madeHeaders) {
                qFree(blocks);
                blocks = nullptr;
                blockCount = blockCapacity = 0;
            }
            return 0;
        }
        if (b->count) std::memcpy(e, b->entries, sizeof(qPageEntry) * b->count);
        // Growing moves the block's entries, so references obtained earlier from pageAt into this
        // block end here.
        qFree(b->entries);
        b->entries = e;
        b->capacity = uint8_t(b->capacity + 16);
    }
    // The entry is not filled in here: a slot given up by removeLastPage or reset can still hold
    // its former values.
    ++b->count;
    ++pageCount;
    return 1;
}

void qPageList::removeLastPage() {
    applyPendingShift();
    if (pageCount <= 0) return;
    qPageBlock& b = blocks[blockCount - 1];
    if (--b.count == 0) {
        qFree(b.entries);
        b.entries = nullptr;
        b.capacity = 0;
        // The headers go with the last block, so that blockCapacity 0 makes appendPage start
        // afresh.
        if (--blockCount == 0) {
            qFree(blocks);
            blocks = nullptr;
            blockCapacity = 0;
        }
    }
    --pageCount;
}

qPageEntry& qPageList::pageAt(int32_t n) {
    if (shiftKind) applyPendingShift();
    if (blockCount == 0 || n < 0) return defaultPage;
    int32_t bi = n / 128, ei = n % 128;
    if (bi >= blockCount || ei >= blocks[bi].count) return defaultPage;
    return blocks[bi].entries[ei];
}

void qPageList::invalidatePage(int32_t n) {
    qPageEntry& e = pageAt(n);
    if (&e != &defaultPage) e.firstLine = -1;
}

void qPageList::reset() {
    applyPendingShift();
    if (blockCount == 0) return;
    for (int32_t b = blockCount - 1; b >= 1; --b) {
        qFree(blocks[b].entries);
        blocks[b] = qPageBlock{};
    }
    blockCount = 1;
    blocks[0].count = 1;
    pageCount = 1;
    // pageAt hands out defaultPage as a writable reference, so its "no page start" mark is set
    // again.
    defaultPage.firstLine = -1;
}

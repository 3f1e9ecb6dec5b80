// qPageList: a document's page table, one entry per page of the body, kept
// in blocks of at most 128 entries so that growing never moves more than one
// block and page n is found at block n / 128, entry n % 128. Paragraphs
// inserted or removed before a page move its start; a run of them at one
// place (the lines of a paste, of an Undo) is kept as one pending shift and
// applied when the table is next used, so that the run costs one walk over
// the pages after it instead of one walk a paragraph.
#pragma once

#include <cstdint>

struct qPageEntry {
    int32_t firstPara = 0;   // line-store index of the paragraph at the page's top
    int32_t firstLine = 0;   // its first line on the page; negative: no page start
    double y = 0;            // kept by pagination
    uint8_t pageFlags[5] = {0, 0, 0, 0, 0};  // widow, orphan, keep moved; 0; page break seen
};

struct qPageBlock {
    uint8_t capacity = 0;  // a multiple of 16, at most 128
    uint8_t count = 0;
    qPageEntry* entries = nullptr;
};

class qPageList {
public:
    int32_t blockCount = 0;
    int32_t blockCapacity = 0;
    qPageBlock* blocks = nullptr;
    qPageEntry defaultPage;
    int32_t pageCount = 0;

    qPageList() { defaultPage.firstLine = -1; }
    ~qPageList();
    qPageList(const qPageList&) = delete;
    qPageList& operator=(const qPageList&) = delete;

    // A paragraph inserted at index p: the pages after it move down one
    // paragraph; a page that begins with the first line of the paragraph
    // that was at p keeps p (the new paragraph becomes its first).
    void paragraphInserted(int32_t p);
    // Paragraph p removed: the pages after it move up one paragraph; a page
    // that began inside it begins at p.
    void paragraphRemoved(int32_t p);
    // Applies the pending shift; every other member does so first.
    void applyPendingShift();

    // 1, or 0 (table unchanged) when memory runs out.
    int appendPage();
    void removeLastPage();
    // The table's own entry of page n; defaultPage outside 0..pageCount-1.
    qPageEntry& pageAt(int32_t n);
    void invalidatePage(int32_t n);
    // Keeps only the first page (its entry and block 0's capacity).
    void reset();

private:
    // The pending shift: shiftCount paragraphs inserted at shiftPara (any
    // order of places within the run), or removed there (from the bottom
    // up or all at the one place); shiftKind 0 when none is pending.
    int8_t shiftKind = 0;  // 1 insertions, -1 removals
    int32_t shiftPara = 0;
    int32_t shiftCount = 0;
};

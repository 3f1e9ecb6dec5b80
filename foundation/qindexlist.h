// The lines of a line store: qEditLine records in a doubly linked list of
// blocks of 256, with a cached cursor block so that a lookup near the previous
// one costs no walk. Full blocks hand one record to a neighbour; neighbours
// merge as soon as they fit into one block.
#pragma once

#include <cstdint>

#include "foundation/qeditstr.h"

inline constexpr int qIndexBlockSize = 256;

struct qIndexBlock {
    qIndexBlock* previous = nullptr;
    qIndexBlock* next = nullptr;
    qEditLine lines[qIndexBlockSize];
    uint16_t used = 0;
};

class qIndexList {
public:
    int32_t count = 0;                  // number of lines
    qIndexBlock* first = nullptr;
    qIndexBlock* cursor = nullptr;      // block of the last lookup
    int32_t cursorFirstLine = 0;        // line number of the cursor block's first record

    qIndexList() = default;
    ~qIndexList();
    qIndexList(const qIndexList&) = delete;
    qIndexList& operator=(const qIndexList&) = delete;

    // The record of the line, or null.
    qEditLine* lineAt(int line);
    // Moves the cursor to the block holding the line; 0 when it does not exist.
    int seek(int line);
    // Inserts an empty record before the line (line == count appends).
    // Results: 0 done, 3 the count is at its limit, 4 no memory, -1 line > count.
    int insertLine(int line, qEditLine*& record);
    // Removes the line's record. The caller normally takes the text first;
    // whatever is still in the record is freed.
    void removeLine(int line);
    // Destroys every record and block.
    void clear();

    int lineCount() const { return count; }
    int blockCount() const;

private:
    static qIndexBlock* newBlock();
    static void freeBlock(qIndexBlock* block);
    void unlink(qIndexBlock* block);
    void linkAfter(qIndexBlock* block, qIndexBlock* after);
};

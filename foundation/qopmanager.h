// The operation log of a line store and the text its changes removed.
//
// Every change of the lines is recorded as a 9-byte operation in a log of
// blocks of 256; the text that deletions and overwrites remove goes onto the
// undo text store, a stack of line records in blocks of 256. Consecutive
// keystrokes of one kind merge into one operation and one saved text. Group
// marks (code 0) in the log, and markers in the undo store, delimit the steps
// of undo and redo; replay (qTextStream::undo/redo) moves saved text between
// the undo store and the redo store.
#pragma once

#include <cstdint>

#include "foundation/qeditstr.h"

// Operation codes; owner-defined operations use kind + 6.
enum qOpCode : uint8_t {
    qOpGroupMark = 0,
    qOpOverwrite = 1,
    qOpInsertChars = 2,
    qOpInsertLines = 3,
    qOpDeleteChars = 4,
    qOpDeleteLines = 5,
    qOpFirstCustom = 6,
};
inline constexpr int qMaxCustomOpKind = 121;
inline constexpr int qOpBlockSize = 256;
inline constexpr int qStoreBlockSize = 256;

#pragma pack(push, 1)
struct qOpRecord {
    uint8_t code;
    int32_t line;
    int16_t column;
    int16_t count;   // characters, lines, or the length of an owner's data; never below 0
};
#pragma pack(pop)
static_assert(sizeof(qOpRecord) == 9, "operation records are 9 bytes");

struct qOpBlock {
    qOpBlock* previous;
    qOpBlock* next;
    uint16_t used;   // index of the last operation written into the block, plus one
    qOpRecord ops[qOpBlockSize];
};

// The log. Operations are addressed by (block, index); the cursor is the
// current operation, the last one done. It is "before the oldest" when it is
// in the first block with cursorIndex == startIndex - 1.
class qOpList {
public:
    qOpBlock* first = nullptr;
    qOpBlock* last = nullptr;
    qOpBlock* cursorBlock = nullptr;
    int32_t startIndex = 0;    // oldest operation, in the first block
    int32_t lastIndex = 0;     // newest operation, in the last block
    int32_t cursorIndex = 0;

    qOpList() = default;
    ~qOpList();
    qOpList(const qOpList&) = delete;
    qOpList& operator=(const qOpList&) = delete;

    bool empty() const { return first == nullptr; }
    bool beforeOldest() const;
    bool atNewest() const;
    // The current operation, or null when the cursor is before the oldest.
    qOpRecord* current();
    bool stepBack();
    bool stepForward();
    // Writes a new operation after the cursor; operations after the old
    // cursor are dropped. 0 when a block cannot be allocated.
    int append(int code, int line, int column, int count);
    // Forgets the operations up to and including the first group mark
    // (nothing when the log holds no mark).
    void dropToMark();
    void clear();
    // Number of operations from the oldest to the newest (tests, inspection).
    long size() const;
    // The operation n places after the oldest (null past the newest).
    const qOpRecord* at(long n) const;
};

struct qStoreBlock {
    qStoreBlock* previous = nullptr;
    qStoreBlock* next = nullptr;
    uint16_t used = 0;                 // top of the stack within the block
    bool marker[qStoreBlockSize] = {};
    qEditLine records[qStoreBlockSize];
};

// A stack of saved line records. Markers are flagged records rather than a
// text of byte 255, so that a deleted character 255 cannot pass for one.
class qStoreList {
public:
    qStoreBlock* first = nullptr;
    qStoreBlock* last = nullptr;   // the top
    int32_t startIndex = 0;        // oldest record still held, in the first block
    uint64_t pushCount = 0;        // records pushed so far (replay checks that a step saved something)

    qStoreList() = default;
    ~qStoreList();
    qStoreList(const qStoreList&) = delete;
    qStoreList& operator=(const qStoreList&) = delete;

    bool empty() const;
    // A new top record holding a copy of the bytes (an empty record for null
    // data or length <= 0). 0 on failure.
    int pushText(const char* data, int length);
    int pushTextFrom(const qEditLine& record, int column, int count);
    // The record itself becomes the new top; the store owns it now.
    int pushRecord(qEditLine& record);
    int pushMarker();
    // Moves the top record into out when its kind (marker or not) matches.
    int pop(qEditLine& out, bool wantMarker);
    int popMarker();
    // The top record when it is no marker, else null.
    qEditLine* topText();
    bool topIsMarker() const;
    // Frees records from the bottom up to and including the first marker.
    void dropToMarker();
    void clear();
    long size() const;

private:
    qEditLine* pushSlot(bool isMarker);
    void dropTop();
};

// Status flags of a failed construction of a line store (qTextStream);
// its operation manager reports its own part as its state.
enum qTextStreamStatus : int32_t {
    qTextStatusFailed = 2048,
    qTextStatusNoIndex = 1,
    qTextStatusNoManager = 2,
    qTextStatusNoLists = 4,
};

class qOpManager {
public:
    // 0, or qTextStatusFailed | qTextStatusNoLists when the log or a store
    // is missing.
    int32_t state = 0;
    int32_t recording = 1;     // operations are logged while above 0
    int32_t redoSide = 0;      // saving and taking back use the redo store
    int32_t lastLine = -1;
    int32_t lastColumn = -1;
    char pending = 0;          // character saved before a one-character deletion or overwrite
    bool hasPending = false;
    int32_t replaying = 0;     // inside a replay step: text is saved though not recording
    qOpList* log = nullptr;
    qStoreList* undoStore = nullptr;
    qStoreList* redoStore = nullptr;

    qOpManager();
    ~qOpManager();
    qOpManager(const qOpManager&) = delete;
    qOpManager& operator=(const qOpManager&) = delete;

    bool usable() const { return state == 0; }
    bool isRecording() const { return recording > 0; }
    // Removed text is kept while recording and during replay only; text
    // removed while recording is merely suspended has no operation to go
    // with and is not kept.
    bool savesText() const { return usable() && (recording > 0 || replaying > 0); }
    void suspend() { --recording; }
    void resume() { ++recording; }
    qStoreList* activeStore() { return redoSide ? redoStore : undoStore; }

    int saveForDelete(const qEditLine& record, int column, int count);
    int saveLine(qEditLine& record);
    int recordOp(int code, int line, int column, int count);
    int closeGroup();
    void dropOldestGroup();
    int canUndo() const;
    int canRedo() const;
    // Empties the log and both stores.
    void clear();
};

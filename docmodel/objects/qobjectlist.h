// qObjectList: a document's object table. The paragraph text names an
// embedded object only by its index here, so entries are never moved or
// compacted: an index keeps designating its object while any text, undo
// record or clipboard fragment may refer to it. Each entry has two bits:
// used (the text or its undo history refers to it; add never reuses it)
// and live (its code stands in the text now; only live entries are stored
// and most broadcasts reach only them). The document editor sets them
// when it walks the text.
//
// The table owns its objects. It stores them in the object-table record of
// document files (tag 10, an int16 count, one entry each: the kind letter
// and the object's stored form, or a single 0 byte) and on clipboard
// tapes, making each object through the kind registry (qobjectkinds.h).
// It answers the paragraph writers (qParaObjects) and whether a document
// shows a variable (usesVariable; the document editor's panes put that
// question to it for the compiler, which the document knows nothing of).
#pragma once

#include <cstdint>

#include "docmodel/qparawriters.h"

class qDocInfo;
class qObject;
class qFileStream;
class qTape;
class qRtfOut;
class qShortArray;
class qExModule;

enum : uint8_t {
    OBJENTRY_USED = 0x01,
    OBJENTRY_LIVE = 0x02,
};

struct qObjectEntry {
    qObject* object = nullptr;  // owned, may be null
    uint8_t flags = 0;
};

// One entry in a file stream: the kind letter and the object's stored
// form, or a 0 byte for an empty entry. A byte that is no kind letter
// leaves the entry empty and reads nothing more. Fails (0, error word set,
// entry empty) when the letter's kind is not registered, the object cannot
// be made or its own read fails: the stream would be out of step.
bool readObject(qObjectEntry& entry, qFileStream& stream, qDocInfo* info);
bool writeObject(qObjectEntry& entry, qFileStream& stream);
bool writeObjectFrozen(qObjectEntry& entry, qFileStream& stream);
// One entry on a memory tape (the kind letter and the object's tape
// form). When the object cannot be made its data is read into a temporary
// of the kind and dropped; a letter whose kind is not registered cannot be
// skipped and sets the tape's error word.
void readObjectFromTape(qObjectEntry& entry, qTape& tape, qDocInfo* info);
void writeObjectToTape(qObjectEntry& entry, qTape& tape);
int objectTapeSize(qObjectEntry& entry);
// Destroys the entry's object and empties the entry.
void destroyObject(qObjectEntry& entry);

class qObjectList : public qParaObjects {
public:
    qDocInfo* docInfo = nullptr;       // given to every object the readers make
    qObjectEntry* entries = nullptr;   // null while the table never grew
    qObjectEntry defaultEntry;         // empty at rest; every index outside the table
    int16_t maximum = 10000;
    int16_t capacity = 0;
    int16_t count = 0;

    explicit qObjectList(qDocInfo* info = nullptr, int16_t maximum = 10000);
    ~qObjectList() override;
    qObjectList(const qObjectList&) = delete;
    qObjectList& operator=(const qObjectList&) = delete;

    // The entry at index, or the default entry outside 0 .. count-1.
    qObjectEntry& entryAt(int index);
    // The object at index; null outside the table or for an empty entry.
    qObject* objectAt(int index) const;

    // Takes the object into the first entry whose used bit is clear, else
    // appends; sets used and live. -1, the object not taken, when the table
    // is full or cannot grow.
    int16_t add(qObject* object);
    // Room for n more entries; false for a negative n, beyond 32767
    // entries or when no array can be had (the table is then unchanged).
    bool reserve(int16_t n);
    // Destroys every object and frees the entries.
    void clear();

    // The object-table record of document files; read entries are neither
    // used nor live.
    bool read(qFileStream& stream);
    bool write(qFileStream& stream);
    // The same with objects in their self-contained form.
    bool writeFrozen(qFileStream& stream);
    // Clipboard form: the entries of the listed indexes (an index outside
    // the table writes an empty entry), and their size in bytes.
    int tapeSizeOf(const qShortArray& indexes);
    void writeToTape(qTape& tape, const qShortArray& indexes);
    // Reads as many entries as the list holds: appended at count onwards
    // when append is set and there is room, else read and dropped.
    void readFromTape(qTape& tape, const qShortArray& indexes, int append);

    // Broadcasts.
    void notifyScaleChanged();
    int anyDataExtentChanged();
    int adoptDataExtents();
    int hasViewers();
    void bindAll(qExModule* module);
    void clearAllVariableChanges();
    int usesVariable(const char* function, const char* name) const;
    void markAllForRefresh();
    void invalidateAll();

    // What the paragraph writers ask of the table.
    char kindLetter(int index) const override;
    void writePlainText(int index, qTape& tape) override;
    void writeRtf(int index, qRtfOut& out) override;
    void writeEquationRtf(int index, qRtfOut& out, int number) override;

private:
    bool writeAll(qFileStream& stream, bool frozen);
    bool isLive(int i) const { return entries[i].object && (entries[i].flags & OBJENTRY_LIVE); }
};

// The object table (see the header).
#include "docmodel/objects/qobjectlist.h"

#include <new>

#include "docmodel/objects/qobject.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/qdocrecord.h"
#include "docmodel/qshortarray.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"


// Keeps a document's embedded objects in one growing array, where an object's index stays the same
// as the array grows. Entries own their objects, and destroyObject clears the pointer so that a
// repeated call is harmless. Reading takes a kind letter, gets the maker from the registry and
// lets the object read its own data; writing mirrors this, with a zero byte for an empty entry.
// Entries from count up to capacity are constructed but not yet in use. defaultEntry stands in for
// indexes out of range and is emptied before tape sizes or forms are taken.
void destroyObject(qObjectEntry& entry) {
    delete entry.object;
    entry.object = nullptr;
}

bool readObject(qObjectEntry& entry, qFileStream& stream, qDocInfo* info) {
    if (stream.failed()) return false;
    destroyObject(entry);
    char letter = 0;
    stream.readChar(letter);
    // A byte that is no kind letter, such as the zero writeEntry puts out, means an empty entry
    // and counts as success.
    if (stream.failed() || !isObjectKindLetter(letter)) return stream.good();
    // From here on the object's data follows in the stream; only the kind
    // can read past it, so anything that keeps it from doing so fails the
    // stream rather than leave it out of step.
    const qObjectKind* kind = objectKind(letter);
    qObject* object = kind ? kind->make(info) : nullptr;
    if (!object) {
        stream.error = 1;
        return false;
    }
    entry.object = object;
    // An object can refuse its tag while the stream is still good, so the error is set here to
    // stop the caller from reading on at the wrong place.
    if (!object->read(stream)) {
        destroyObject(entry);
        stream.error = 1;
        return false;
    }
    return stream.good();
}

static bool writeEntry(qObjectEntry& entry, qFileStream& stream, bool frozen) {
    if (stream.failed()) return false;
    if (!entry.object) {
        stream.writeByte(0);
        return stream.good();
    }
    stream.writeChar(entry.object->kindLetter());
    return frozen ? entry.object->writeFrozen(stream) != 0 : entry.object->write(stream) != 0;
}

bool writeObject(qObjectEntry& entry, qFileStream& stream) { return writeEntry(entry, stream, false); }
bool writeObjectFrozen(qObjectEntry& entry, qFileStream& stream) { return writeEntry(entry, stream, true); }

void readObjectFromTape(qObjectEntry& entry, qTape& tape, qDocInfo* info) {
    destroyObject(entry);
    char letter = 0;
    tape.readChar(letter);
    if (tape.failed() || !isObjectKindLetter(letter)) return;
    const qObjectKind* kind = objectKind(letter);
    if (!kind) {
        // Without a registered kind there is no skipper either, so the length of the form is
        // unknown and the tape cannot go on.
        tape.error = 1;
        return;
    }
    qObject* object = kind->make(info);
    if (!object) {
        // The entry stays empty, but the tape moves past this form, so the objects after it can
        // still be read.
        kind->skipTape(tape);
        return;
    }
    entry.object = object;
    object->readFromTape(tape);
    // A cut-off form leaves no half-read object behind.
    if (tape.failed()) destroyObject(entry);
}

void writeObjectToTape(qObjectEntry& entry, qTape& tape) {
    if (!entry.object) {
        tape.writeByte(0);
        return;
    }
    tape.writeChar(entry.object->kindLetter());
    entry.object->writeToTape(tape);
}

// The extra byte is the kind letter, or the zero of an empty entry. A kind with only the base's 17
// bytes takes 18.
int objectTapeSize(qObjectEntry& entry) { return entry.object ? entry.object->tapeSize() + 1 : 1; }

qObjectList::qObjectList(qDocInfo* info, int16_t maximum_) : docInfo(info), maximum(maximum_) {}

qObjectList::~qObjectList() {
    // clear covers the array only, so the object in defaultEntry has to be destroyed separately.
    clear();
    destroyObject(defaultEntry);
}

qObjectEntry& qObjectList::entryAt(int index) {
    // All indexes out of range share this one entry, so an object left in it would show up for
    // each of them.
    if (index < 0 || index >= count) return defaultEntry;
    return entries[index];
}

qObject* qObjectList::objectAt(int index) const {
    if (index < 0 || index >= count) return nullptr;
    return entries[index].object;
}

// Returns the object's index, or -1 when the table is full or cannot grow. The table owns the
// object only on success; after -1 it is still the caller's.
int16_t qObjectList::add(qObject* object) {
    for (int i = 0; i < count; ++i) {
        // An entry without the used flag is free for reuse even if it holds an object, which is
        // then destroyed. Entries just read have no flags, so those still needed must be flagged
        // before anything is added.
        if (entries[i].flags & OBJENTRY_USED) continue;
        destroyObject(entries[i]);
        entries[i].object = object;
        entries[i].flags = OBJENTRY_USED | OBJENTRY_LIVE;
        return int16_t(i);
    }
    if (count >= maximum) return -1;
    if (count == capacity && !reserve(10)) return -1;
    qObjectEntry& e = entries[count];
    destroyObject(e);
    e.object = object;
    e.flags = object ? OBJENTRY_USED | OBJENTRY_LIVE : 0;
    return count++;
}

// Makes room for n entries beyond count, not beyond capacity: with count 20 and n 10 it wants 30.
// On failure the table is unchanged. Growth moves the array, so a reference obtained from entryAt
// earlier no longer holds.
bool qObjectList::reserve(int16_t n) {
    if (n < 0) return false;
    const int want = int(count) + n;
    if (capacity >= want) return true;
    // Counts and indexes are 16-bit signed numbers, so 32767 is the most they can express.
    if (want > 32767) return false;
    void* block = qAlloc(sizeof(qObjectEntry) * std::size_t(want));
    if (!block) return false;
    auto* fresh = static_cast<qObjectEntry*>(block);
    // The block is raw memory, so each entry is constructed before it is assigned to.
    for (int i = 0; i < want; ++i) new (&fresh[i]) qObjectEntry;
    for (int i = 0; i < count; ++i) fresh[i] = entries[i];
    // Entries past the count hold no object worth keeping (a reader's
    // failed entry is emptied), but never leak one.
    for (int i = count; i < capacity; ++i) destroyObject(entries[i]);
    // Only the old block is freed here; the objects of the first count entries now belong to the
    // copies.
    qFree(entries);
    entries = fresh;
    capacity = int16_t(want);
    return true;
}

void qObjectList::clear() {
    // Runs to capacity rather than count, so an object in an entry not yet counted is freed as
    // well.
    for (int i = 0; i < capacity; ++i) destroyObject(entries[i]);
    qFree(entries);
    entries = nullptr;
    capacity = 0;
    count = 0;
}

bool qObjectList::read(qFileStream& stream) {
    clear();
    unsigned char tag = 0;
    stream.readByte(tag);
    if (stream.failed() || tag != TAG_OBJECT_TABLE) return false;
    int16_t n = 0;
    stream.readInt16(n);
    // All the room is made before the loop, so the array does not move while entries are being
    // filled.
    if (stream.failed() || n < 0 || !reserve(n)) return false;
    for (int k = 0; k < n; ++k) {
        qObjectEntry& e = entries[count];
        if (!readObject(e, stream, docInfo)) return false;
        // The entry starts neither used nor live. Until its flags are set, writeAll would store it
        // as a zero byte.
        e.flags = 0;
        // Counted only once it has been read, so after a failure count covers just the complete
        // entries.
        ++count;
    }
    return stream.good();
}

bool qObjectList::writeAll(qFileStream& stream, bool frozen) {
    destroyObject(defaultEntry);
    stream.writeByte(TAG_OBJECT_TABLE).writeInt16(count);
    for (int i = 0; i < count; ++i) {
        if (entries[i].flags & OBJENTRY_LIVE) writeEntry(entries[i], stream, frozen);
        else stream.writeByte(0);  // keeps its index, loses its object
    }
    return stream.good();
}

bool qObjectList::write(qFileStream& stream) { return writeAll(stream, false); }
bool qObjectList::writeFrozen(qFileStream& stream) { return writeAll(stream, true); }

// Must visit the same entries as writeToTape. An index out of range adds 1 byte here and is
// written there as a single zero.
int qObjectList::tapeSizeOf(const qShortArray& indexes) {
    destroyObject(defaultEntry);
    int size = 0;
    for (int k = 0; k < indexes.count; ++k) size += objectTapeSize(entryAt(indexes.values[k]));
    return size;
}

void qObjectList::writeToTape(qTape& tape, const qShortArray& indexes) {
    destroyObject(defaultEntry);
    for (int k = 0; k < indexes.count; ++k) writeObjectToTape(entryAt(indexes.values[k]), tape);
}

void qObjectList::readFromTape(qTape& tape, const qShortArray& indexes, int append) {
    const int16_t n = indexes.count;
    if (append && reserve(n)) {
        // Each index gets an entry even if its form is empty or the tape has failed, so the k-th
        // form lands at the old count plus k. With 5 entries and 3 indexes, the new ones are 5, 6
        // and 7.
        for (int k = 0; k < n; ++k) {
            qObjectEntry& e = entries[count];
            readObjectFromTape(e, tape, docInfo);
            e.flags = 0;
            ++count;
        }
        return;
    }
    // When nothing is appended, or there is no room, the forms are still read, one after another
    // into the spare entry, to bring the tape past them.
    for (int k = 0; k < n; ++k) readObjectFromTape(defaultEntry, tape, docInfo);
    destroyObject(defaultEntry);
}

void qObjectList::notifyScaleChanged() {
    for (int i = 0; i < count; ++i)
        if (entries[i].object) entries[i].object->onScaleChanged();
}

int qObjectList::anyDataExtentChanged() {
    for (int i = 0; i < count; ++i)
        if (isLive(i) && entries[i].object->dataExtentChanged()) return 1;
    return 0;
}

// Unlike the yes-or-no questions around it, this does not stop at the first hit, because each live
// object has to adopt its own extent.
int qObjectList::adoptDataExtents() {
    int changed = 0;
    for (int i = 0; i < count; ++i)
        if (isLive(i) && entries[i].object->adoptDataExtent()) changed = 1;
    return changed;
}

int qObjectList::hasViewers() {
    for (int i = 0; i < count; ++i)
        if (isLive(i) && entries[i].object->isViewer()) return 1;
    return 0;
}

// Binding reaches entries that are not live as well, so an object kept
// for undo is bound when it comes back.
void qObjectList::bindAll(qExModule* module) {
    for (int i = 0; i < count; ++i)
        if (entries[i].object) entries[i].object->bindVariables(module);
}

void qObjectList::clearAllVariableChanges() {
    for (int i = 0; i < count; ++i)
        if (entries[i].object) entries[i].object->clearVariableChanges();
}

int qObjectList::usesVariable(const char* function, const char* name) const {
    for (int i = 0; i < count; ++i)
        if (isLive(i) && entries[i].object->usesVariable(function, name)) return 1;
    return 0;
}

void qObjectList::markAllForRefresh() {
    for (int i = 0; i < count; ++i)
        if (isLive(i)) entries[i].object->markForRefresh();
}

void qObjectList::invalidateAll() {
    for (int i = 0; i < count; ++i)
        if (isLive(i)) entries[i].object->invalidateCache();
}

// An empty entry and an index out of range both give 0, which is no kind letter.
char qObjectList::kindLetter(int index) const {
    qObject* o = objectAt(index);
    return o ? o->kindLetter() : 0;
}

void qObjectList::writePlainText(int index, qTape& tape) {
    if (qObject* o = objectAt(index)) o->writePlainText(tape);
}

void qObjectList::writeRtf(int index, qRtfOut& out) {
    if (qObject* o = objectAt(index)) o->writeRtf(out);
}

// The number is passed to whatever kind is found; one that keeps the base's writeRtfWithNumber
// ignores it.
void qObjectList::writeEquationRtf(int index, qRtfOut& out, int number) {
    if (qObject* o = objectAt(index)) o->writeRtfWithNumber(out, number);
}

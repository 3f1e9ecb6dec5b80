/*
 * Keeps tab stops in one block, sorted by position, and converts them to file, tape and RTF form.
 * New stops enter through setTab, which the readers and moveTab also use, so the order holds and
 * near duplicates merge whatever order a record has; assign copies a list as it stands. Slots from
 * count up to capacity are kept as default stops. The block grows by five and shrinks in
 * removeTab, so pointers into stops do not outlast a change.
 */
#include "docmodel/qtabarray.h"

#include <cmath>
#include <cstring>

#include "docmodel/qdocrecord.h"
#include "docmodel/qparaattr.h"
#include "docmodel/qrtfout.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"

qTabArray::~qTabArray() { qFree(stops); }

void qTabArray::clear() {
    qFree(stops);
    stops = nullptr;
    capacity = 0;
    count = 0;
}

bool qTabArray::resize(int newCapacity) {
    if (newCapacity > MAX_TAB_CAPACITY) return false;
    if (newCapacity <= 0) {
        clear();
        return true;
    }
    auto* block = static_cast<qTabStop*>(qAlloc(sizeof(qTabStop) * std::size_t(newCapacity)));
    if (!block) return false;
    for (int i = 0; i < newCapacity; ++i) block[i] = qTabStop{};
    // The old stops are copied before their block is freed; a smaller block keeps the first ones
    // and count is cut to match below.
    for (int i = 0; i < count && i < newCapacity; ++i) block[i] = stops[i];
    qFree(stops);
    stops = block;
    capacity = int16_t(newCapacity);
    if (count > capacity) count = capacity;
    return true;
}

int qTabArray::setTab(uint8_t kind, double position, double tolerance) {
    for (int i = 0; i < count; ++i) {
        if (std::fabs(double(stops[i].pos) - position) < tolerance) {
            // A stop within the tolerance changes its kind but keeps its old position: with a stop
            // at 20 and a tolerance of 0.5, a call for 20.3 leaves it at 20.
            stops[i].kind = kind;
            return i;
        }
    }
    // Room is made before the insertion point is sought, because the move below needs one free
    // slot behind the last stop. When resize refuses, the array is unchanged.
    if (count == capacity && !resize(capacity + 5)) return -1;
    int at = 0;
    while (at < count && double(stops[at].pos) < position) ++at;
    std::memmove(stops + at + 1, stops + at, sizeof(qTabStop) * std::size_t(count - at));
    stops[at].kind = kind;
    stops[at].pos = float(position);
    ++count;
    return at;
}

void qTabArray::removeTab(int index) {
    if (index < 0 || index >= count) return;
    std::memmove(stops + index, stops + index + 1, sizeof(qTabStop) * std::size_t(count - index - 1));
    --count;
    stops[count] = qTabStop{};
    if (count == 0) {
        clear();
        return;
    }
    // Gives back blocks of five while more than five slots are free: capacity 15 with 9 stops goes
    // to 10, but capacity 10 with 5 stops stays.
    int cap = capacity;
    while (cap - count > 5) cap -= 5;
    // A shrink that cannot get a smaller block keeps the larger one.
    if (cap != capacity) resize(cap);
}

int qTabArray::moveTab(int index, double position) {
    if (index < 0 || index >= count) return -1;
    // The kind is saved first because removeTab overwrites the slot and may free the block. The
    // stop can come back at another index, or merge with a stop near its new position, which
    // leaves one stop fewer.
    uint8_t kind = stops[index].kind;
    removeTab(index);
    return setTab(kind, position, TAB_TOLERANCE);
}

int qTabArray::assign(const qTabArray& other) {
    if (&other == this) return count;
    if (other.stops == nullptr || other.count <= 0) {
        clear();
        return 0;
    }
    int want = other.count;
    if (capacity < want && !resize(want)) {
        // Refused: copy what the present block holds.
    }
    // If the block could not grow, only the first stops fit: 12 wanted with a capacity of 5 copies
    // 5, and the returned 5 shows the caller the shortfall.
    int n = want < capacity ? want : capacity;
    for (int i = 0; i < n; ++i) stops[i] = other.stops[i];
    for (int i = n; i < capacity; ++i) stops[i] = qTabStop{};
    count = int16_t(n);
    return n;
}

int qTabArray::differs(const qTabArray& other) const {
    if (count != other.count) return 1;
    for (int i = 0; i < count; ++i) {
        // Positions are compared exactly, without the tolerance setTab applies; capacity plays no
        // part.
        if (stops[i].pos != other.stops[i].pos || stops[i].kind != other.stops[i].kind) return 1;
    }
    return 0;
}

int qTabArray::read(qFileStream& stream) {
    unsigned char tag = 0;
    stream.readByte(tag);
    if (stream.failed() || tag != TAG_TAB_ARRAY) return 0;
    // A wrong tag returns before this and leaves the old stops in place; a later failure leaves
    // those read so far.
    clear();
    int16_t n = 0;
    stream.readInt16(n);
    if (stream.failed() || n < 0 || n > MAX_TAB_CAPACITY) return 0;
    // Every stop of the record is read so that the stream stays in step;
    // a stop beyond what the array can hold is dropped.
    for (int i = 0; i < n && stream.good(); ++i) {
        unsigned char kind = 0;
        float pos = 0;
        stream.readByte(kind).readValue(pos);
        if (stream.good()) setTab(kind, pos, TAB_TOLERANCE);
    }
    return stream.good() ? 1 : 0;
}

int qTabArray::write(qFileStream& stream) const {
    stream.writeByte(TAG_TAB_ARRAY).writeInt16(count);
    for (int i = 0; i < count; ++i) stream.writeByte(stops[i].kind).writeValue(stops[i].pos);
    return stream.good() ? 1 : 0;
}

int qTabArray::readFromTape(qTape& tape) {
    // With no tag to check, the old stops are dropped before anything is read, even if the count
    // then proves bad.
    clear();
    int16_t n = 0;
    tape.readInt16(n);
    if (tape.failed() || n < 0) return 0;
    for (int i = 0; i < n && tape.good(); ++i) {
        unsigned char kind = 0;
        float pos = 0;
        tape.readBytes(&kind, 1).readRaw(pos);
        if (tape.good()) setTab(kind, pos, TAB_TOLERANCE);
    }
    return tape.good() ? 1 : 0;
}

int qTabArray::writeToTape(qTape& tape) const {
    tape.writeInt16(count);
    for (int i = 0; i < count; ++i) tape.writeByte(stops[i].kind).writeRaw(stops[i].pos);
    return tape.good() ? 1 : 0;
}

int qTabArray::writeRtf(qRtfOut& out) const {
    for (int i = 0; i < count; ++i) {
        // RTF applies an alignment word to the next \tx, so it has to come first. Any other kind
        // gets no word and is read as a left stop.
        if (stops[i].kind == TAB_CENTRE) out.write("\\tqc");
        else if (stops[i].kind == TAB_RIGHT) out.write("\\tqr");
        out.write("\\tx").writeInt(mmToTwips(stops[i].pos));
    }
    return out.good() ? 1 : 0;
}

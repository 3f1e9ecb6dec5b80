// The growable array of 16-bit values (see the header).
#include "docmodel/qshortarray.h"

#include <cstring>

#include "foundation/qmemory.h"
#include "foundation/qstream.h"

qShortArray::~qShortArray() { freeBlock(); }

// The cursor is left as it was, so a base set before readFromTape still counts in indexOf
// afterwards.
void qShortArray::freeBlock() {
    qFree(values);
    values = nullptr;
    capacity = 0;
    count = 0;
}

bool qShortArray::reallocate(int newCapacity) {
    auto* block = static_cast<int16_t*>(qAlloc(sizeof(int16_t) * std::size_t(newCapacity)));
    if (!block) return false;
    if (count > 0) std::memcpy(block, values, sizeof(int16_t) * std::size_t(count));
    qFree(values);
    values = block;
    capacity = int16_t(newCapacity);
    return true;
}

bool qShortArray::grow() {
    // The limit keeps the new capacity within int16_t: 32747 grows to 32757.
    if (capacity > 32747) return false;
    return reallocate(capacity + 10);
}

bool qShortArray::reserve(int16_t n) {
    if (n < 0) return false;
    // The sum is made in int so that it cannot wrap: a count of 32760 and n = 10 give 32770, which
    // is refused below.
    const int want = int(count) + n;
    if (capacity >= want) return true;
    if (want > 32767) return false;
    return reallocate(want);
}

int qShortArray::push(int16_t value) {
    if (count == capacity && !grow()) return 0;
    values[count] = value;
    return count++;
}

void qShortArray::addUnique(int16_t value) {
    for (int i = 0; i < count; ++i)
        if (values[i] == value) return;
    if (count == capacity && !reserve(10)) return;
    values[count++] = value;
}

int16_t qShortArray::indexOf(int16_t value) const {
    for (int i = 0; i < count; ++i)
        if (uint16_t(values[i]) == uint16_t(value)) return int16_t(cursor + i);
    return -1;
}

bool qShortArray::nextDistinct(int16_t& value) {
    if (cursor >= count) return false;
    // The cursor moves before the comparison, so a repeat is used up although the result is false.
    // For the values 3, 3, 5 and a start value of 0, the calls give 3, false, 5, false; only
    // cursor against count tells a repeat from the end.
    const int16_t v = values[cursor++];
    if (v == value) return false;
    value = v;
    return true;
}

void qShortArray::shiftRange(int16_t low, int16_t high, int16_t delta) {
    // low itself stays and high moves: with low 2, high 5 and delta -1, the values 2, 3, 4, 5
    // become 2, 2, 3, 4.
    for (int i = 0; i < count; ++i)
        if (values[i] > low && values[i] <= high) values[i] = int16_t(values[i] + delta);
}

void qShortArray::writeToTape(qTape& tape) const {
    tape.writeInt16(count);
    if (count > 0) tape.writeBytes(values, uint32_t(sizeof(int16_t) * std::size_t(count)));
}

void qShortArray::readFromTape(qTape& tape) {
    freeBlock();
    int16_t n = 0;
    tape.readInt16(n);
    if (tape.failed() || n < 1) return;
    if (!reserve(n)) return;
    tape.readBytes(values, uint32_t(sizeof(int16_t) * std::size_t(n)));
    if (tape.failed()) {
        freeBlock();
        return;
    }
    // The count is set only once all the values have arrived; until then the array counts as
    // empty.
    count = n;
}

// qShortArray: a growable array of 16-bit values with a read cursor. The
// document editor keeps field numbers in one while it renumbers (qFieldQ)
// and the object indexes of a clipboard fragment in another
// (qCBObjectList): written before the fragment's object entries, read
// back on pasting with the cursor set to where the entries land, so that
// indexOf of an old index gives the new one. The block comes from the one
// allocation point; no array changes when its allocation fails.
#pragma once

#include <cstdint>

class qTape;

class qShortArray {
public:
    int16_t* values = nullptr;  // null while nothing was ever allocated
    int16_t capacity = 0;
    int16_t count = 0;
    int16_t cursor = 0;         // nextDistinct's read position; indexOf's base

    qShortArray() = default;
    ~qShortArray();
    qShortArray(const qShortArray&) = delete;
    qShortArray& operator=(const qShortArray&) = delete;

    // Ten more values of room; false above 32747 or when no block.
    bool grow();
    // Room for n more values (exactly, when it must reallocate); false for
    // a negative n, beyond 32767 values, or when no block.
    bool reserve(int16_t n);
    // Appends; the value's index, or 0 when it could not grow (callers
    // that must tell that from index 0 compare the count).
    int push(int16_t value);
    // Appends unless the value is already there; nothing when it cannot
    // grow.
    void addUnique(int16_t value);
    // cursor + the index of the first equal value; -1 when absent.
    int16_t indexOf(int16_t value) const;
    // Takes the value at the cursor and advances; false at the end or when
    // it equals value, else stores it in value.
    bool nextDistinct(int16_t& value);
    // Adds delta to every value v with low < v <= high.
    void shiftRange(int16_t low, int16_t high, int16_t delta);
    // Tape form: int16 count, then the values.
    void writeToTape(qTape& tape) const;
    // Replaces the contents by a tape form; an array the tape cannot fill
    // (short or failed tape, no block) is left empty.
    void readFromTape(qTape& tape);

private:
    bool reallocate(int newCapacity);
    void freeBlock();
};

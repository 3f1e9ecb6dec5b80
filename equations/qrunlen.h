// qRunLen: one attribute value for every position of an equation's text,
// kept in run-length form so that storage grows with the number of
// attribute changes, not with the text. An equation keeps twelve (offsets,
// size, font, style, mode, four accent stacks and two layout caches), of
// 16-bit and 8-bit values; the editing primitives keep the sum of the run
// lengths equal to the text length.
//
// Form kept by every operation: each entry covers 1 to 255 positions; a
// stretch of one value longer than 255 is a chain of entries of that value,
// all full but the last; an insertion next to equal values lengthens them;
// a removal that brings equal entries together joins them (or fills the
// first to 255). The array grows 4 entries at a time from the one
// allocation point and never past 32,767 entries.
//
// Record form (equation records, undo records, the clipboard), little-
// endian: int16 count, then per entry the value (2 or 1 bytes) and the
// length (1 byte). Readers check that the entries they are told of lie
// within the tape before they allocate anything for them.
#pragma once

#include <cstdint>

class qTape;

template <class T> class qRunLen {
public:
#pragma pack(push, 1)
    struct Entry {
        T value;
        uint8_t length;
    };
#pragma pack(pop)
    static_assert(sizeof(Entry) == sizeof(T) + 1, "entries are packed");
    static constexpr int kEntryBytes = int(sizeof(T)) + 1;

    int16_t count = 0;
    int16_t capacity = 0;
    Entry* entries = nullptr;  // owned; null for an empty run

    qRunLen() = default;
    ~qRunLen();
    qRunLen(const qRunLen&) = delete;
    qRunLen& operator=(const qRunLen&) = delete;

    bool hasBuffer() const { return entries != nullptr; }
    // Sum of the entry lengths: the text length the run covers.
    int total() const;
    // True when every entry covers 1 to 255 positions and they add up to n.
    bool coversExactly(int n) const;

    // The value at a position; 0 at or past the end.
    T valueAt(int pos) const;
    // The entry holding a position and the offset in it; past the end the
    // entry index is count and the offset what lies beyond the end.
    void locate(int pos, int& entry, int& offset) const;
    // count positions of value before pos (pos == total() appends).
    int insert(int pos, T value, int n);
    // n positions of the value at pos next to it (pos -1: the first value;
    // at or past the end: the last). Nothing on an empty run.
    int extend(int pos, int n);
    int remove(int pos, int n);
    int set(int pos, T value, int n);
    // Each position of the range gets (old AND keep) OR bits.
    int setMasked(int pos, T keep, T bits, int n);
    // Position pos takes the value of pos + 1.
    int copyFromNext(int pos);
    // 1 and the value when [from, to) holds one value; an empty range
    // answers the value at from.
    int isUniform(int from, int to, T& value) const;
    int isUniformMasked(int from, int to, T mask, T& value) const;

    // Saved-range form: the record form holding exactly the range.
    void saveRange(qTape& tape, int from, int to) const;
    int savedRangeSize(int from, int to) const;
    void saveValueAt(qTape& tape, int pos) const;
    // Inserts the saved positions at pos in order; with trim the first two
    // and the last saved positions are left out.
    int insertSavedRange(qTape& tape, int pos, bool trim);
    int insertSavedValue(qTape& tape, int pos);
    // Gives the positions from pos on the saved values (length unchanged).
    int restoreRange(qTape& tape, int pos);
    int restoreValueAt(qTape& tape, int pos);

    // Replaces the run by its record form. A count that cannot be read, or
    // whose entries the tape does not hold (the tape's error word is then
    // set), or that the array cannot grow to, leaves the run as it was.
    int read(qTape& tape);
    void write(qTape& tape) const;

    // Empties the run and frees its array.
    void clear();

private:
    bool reserve(int n);
    bool insertEntry(int index, T value, int length);
    void eraseEntry(int index);
    // Adds n positions to entry index, chaining further entries of its value.
    bool addToEntry(int index, int n);
    // Joins or fills entry index - 1 from entry index when they hold one value;
    // true when entry index was removed.
    bool mergeWithPrevious(int index);
    // Joins equal neighbours among the pairs (k - 1, k) for k from lo to hi,
    // and on along a chain of one value, until every entry followed by an
    // equal one is full.
    void normalize(int lo, int hi);
    // Makes pos an entry boundary (splitting the entry holding it).
    bool splitAt(int pos);
    // Reads a saved range's entries (count checked against the tape) into
    // a scratch block the caller frees with qFree; false on a short tape.
    static bool readSaved(qTape& tape, Entry*& list, int& n);
    static bool readValue(qTape& tape, T& value);
};

extern template class qRunLen<int16_t>;
extern template class qRunLen<uint8_t>;

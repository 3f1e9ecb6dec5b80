// The run-length attribute arrays (see qrunlen.h). Every lookup scans the
// entries from the first: an equation's runs hold few entries, one per
// change of attribute.
#include "equations/qrunlen.h"

#include <algorithm>
#include <cstring>

#include "foundation/qmemory.h"
#include "foundation/qstream.h"

namespace {
// An entry's length is kept in a byte, so a longer run becomes a chain of neighbouring entries
// with one value: 600 positions are stored as 255, 255 and 90.
constexpr int kMaxEntryLength = 255;
// Growth is refused once the capacity is above this, so that an array
// never holds more than 32,767 entries.
constexpr int kLastGrowableCapacity = 32763;
constexpr int kMaxEntries = 32767;
}  // namespace

template <class T> qRunLen<T>::~qRunLen() { qFree(entries); }

template <class T> void qRunLen<T>::clear() {
    qFree(entries);
    entries = nullptr;
    count = capacity = 0;
}

template <class T> int qRunLen<T>::total() const {
    int sum = 0;
    for (int i = 0; i < count; ++i) sum += entries[i].length;
    return sum;
}

// A zero-length entry fails the test even when the sum is right: lengths 3, 0, 2 do not pass for n
// = 5. read() stores lengths as they come, so this is where such an entry shows.
template <class T> bool qRunLen<T>::coversExactly(int n) const {
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        if (entries[i].length == 0) return false;
        sum += entries[i].length;
    }
    return sum == n;
}

// Outside the covered positions the result is 0, which a caller can't tell from a stored 0.
template <class T> T qRunLen<T>::valueAt(int pos) const {
    if (pos < 0) return T(0);
    int end = 0;
    for (int i = 0; i < count; ++i) {
        end += entries[i].length;
        if (pos < end) return entries[i].value;
    }
    return T(0);
}

// A position on a boundary belongs to the later entry. With lengths 3 and 4, position 3 gives
// entry 1, offset 0, and position 7 gives entry 2, which equals count; callers must rule that out
// before indexing.
template <class T> void qRunLen<T>::locate(int pos, int& entry, int& offset) const {
    int start = 0;
    for (int i = 0; i < count; ++i) {
        if (pos < start + entries[i].length) {
            entry = i;
            offset = pos - start;
            return;
        }
        start += entries[i].length;
    }
    entry = count;
    offset = pos - start;
}

template <class T> bool qRunLen<T>::reserve(int n) {
    if (n <= capacity) return true;
    int target = capacity;
    while (target < n) {
        // Tested before the step: from 32,763 the step still reaches 32,767, the largest value the
        // int16_t capacity can hold.
        if (target > kLastGrowableCapacity) return false;
        target += 4;
    }
    // The old block is freed only after the new one is filled, so a failed allocation leaves the
    // array as it was. After success, pointers and references into the old block are dead.
    auto* block = static_cast<Entry*>(qAlloc(sizeof(Entry) * std::size_t(target), true));
    if (!block) return false;
    if (count) std::memcpy(block, entries, sizeof(Entry) * std::size_t(count));
    qFree(entries);
    entries = block;
    capacity = int16_t(target);
    return true;
}

// index may equal count, which appends. The length is narrowed to a byte, so callers pass at most
// 255.
template <class T> bool qRunLen<T>::insertEntry(int index, T value, int length) {
    if (count == capacity && !reserve(count + 1)) return false;
    std::memmove(entries + index + 1, entries + index, sizeof(Entry) * std::size_t(count - index));
    entries[index].value = value;
    entries[index].length = uint8_t(length);
    ++count;
    return true;
}

template <class T> void qRunLen<T>::eraseEntry(int index) {
    std::memmove(entries + index, entries + index + 1, sizeof(Entry) * std::size_t(count - index - 1));
    --count;
    entries[count].value = T(0);
    entries[count].length = 0;
}

// Fills the entry to 255, then carries the rest into new entries behind it. Adding 300 to a length
// of 250 gives 255, 255 and 40.
template <class T> bool qRunLen<T>::addToEntry(int index, int n) {
    // A copy, because insertEntry() may move the entries to another block.
    const T value = entries[index].value;
    while (n > 0) {
        const int take = std::min(kMaxEntryLength - int(entries[index].length), n);
        entries[index].length = uint8_t(entries[index].length + take);
        n -= take;
        if (n > 0) {
            if (!insertEntry(index + 1, value, 0)) return false;
            ++index;
        }
    }
    return true;
}

// True only if the entry at index is gone. When the sum exceeds 255, the previous entry is filled
// and the rest stays: 200 and 100 become 255 and 45, and the result is false. index must be at
// least 1.
template <class T> bool qRunLen<T>::mergeWithPrevious(int index) {
    Entry& a = entries[index - 1];
    Entry& b = entries[index];
    if (a.value != b.value) return false;
    if (a.length + b.length <= kMaxEntryLength) {
        a.length = uint8_t(a.length + b.length);
        eraseEntry(index);
        return true;
    }
    const int moved = kMaxEntryLength - a.length;
    a.length = kMaxEntryLength;
    b.length = uint8_t(b.length - moved);
    return false;
}

// Joins equal neighbours from lo on. Past hi it goes on only while values stay equal, so a chain
// is packed to its end: lengths 200, 100, 50 of one value become 255 and 95.
template <class T> void qRunLen<T>::normalize(int lo, int hi) {
    for (int k = std::max(lo, 1); k < count;) {
        if (entries[k - 1].value != entries[k].value) {
            if (k >= hi) break;
            ++k;
        } else if (entries[k - 1].length < kMaxEntryLength && mergeWithPrevious(k)) {
            // The later entries moved down by one, so hi follows them, and k stays to compare the
            // entry that has just arrived there.
            --hi;
        } else {
            ++k;
        }
    }
}

// Makes pos the start of an entry. The two halves hold the same value until normalize() rejoins
// them, so a caller must run it afterwards.
template <class T> bool qRunLen<T>::splitAt(int pos) {
    int e = 0, off = 0;
    locate(pos, e, off);
    if (e >= count || off == 0) return true;
    const T value = entries[e].value;
    const int rest = entries[e].length - off;
    if (!insertEntry(e + 1, value, rest)) return false;
    entries[e].length = uint8_t(off);
    return true;
}

template <class T> int qRunLen<T>::insert(int pos, T value, int n) {
    if (n <= 0) return 1;
    if (pos < 0 || pos > total()) return 0;
    int e = 0, off = 0;
    locate(pos, e, off);
    if (e < count) {
        if (entries[e].value == value) {
            // Inside a run of one value the exact place makes no difference, so the growth goes to
            // the last entry of the chain and the earlier ones stay full.
            int last = e;
            while (last + 1 < count && entries[last + 1].value == value) ++last;
            return addToEntry(last, n) ? 1 : 0;
        }
        if (off > 0) {
            // Room for both new entries first, so that a refusal changes nothing.
            if (count + 2 > capacity && !reserve(count + 2)) return 0;
            const T old = entries[e].value;
            const int rest = entries[e].length - off;
            entries[e].length = uint8_t(off);
            // Both insertions use index e + 1, so the second pushes the cut-off half to the right.
            // Three positions of B put at offset 4 into ten of A give A 4, B 3, A 6.
            insertEntry(e + 1, old, rest);
            insertEntry(e + 1, value, 0);
            if (!addToEntry(e + 1, n)) return 0;
            // The cut-off half may now stand before the rest of its chain.
            int tail = 0, at = 0;
            locate(pos + n, tail, at);
            normalize(tail, tail + 1);
            return 1;
        }
    }
    // Here pos lies on a boundary or at the end, and the entry after it, if there is one, has
    // another value. The previous entry is therefore the last of its chain and can grow.
    if (e > 0 && entries[e - 1].value == value) return addToEntry(e - 1, n) ? 1 : 0;
    if (!insertEntry(e, value, 0)) return 0;
    if (!addToEntry(e, n)) return 0;
    return 1;
}

// New positions take the value already at pos, or the first or last value when pos is outside. An
// empty array stays empty.
template <class T> int qRunLen<T>::extend(int pos, int n) {
    if (count == 0 || n <= 0) return 1;
    const int end = total();
    if (pos < 0) return insert(0, entries[0].value, n);
    if (pos >= end) return insert(end, entries[count - 1].value, n);
    return insert(pos, valueAt(pos), n);
}

template <class T> int qRunLen<T>::remove(int pos, int n) {
    if (n <= 0) return 1;
    const int end = total();
    // Compared by subtraction, since pos + n could overflow for a huge n.
    if (pos < 0 || pos > end || n > end - pos) return 0;
    int e = 0, off = 0;
    locate(pos, e, off);
    int rest = n;
    while (rest > 0) {
        const int take = std::min(int(entries[e].length) - off, rest);
        entries[e].length = uint8_t(entries[e].length - take);
        rest -= take;
        if (entries[e].length == 0) {
            // e stays, because the next entry slides into its place. Removing 6 positions at 2
            // from lengths 3, 4, 5 takes 1, then 4 (the entry goes), then 1, leaving 2 and 4.
            eraseEntry(e);
        } else {
            ++e;
        }
        off = 0;
    }
    // The entries on both sides of the gap may now hold one value, or the
    // shortened entry may sit inside a chain.
    locate(pos, e, off);
    normalize(e, e + 1);
    return 1;
}

template <class T> int qRunLen<T>::set(int pos, T value, int n) {
    const int end = total();
    if (pos < 0 || pos > end) return 0;
    n = std::min(n, end - pos);
    if (n <= 0) return 1;
    int e = 0, off = 0;
    locate(pos, e, off);
    // If the range already holds the value throughout, nothing is changed. The scan follows the
    // chain because a run over 255 spans several entries.
    if (entries[e].value == value) {
        int covered = entries[e].length - off;
        for (int j = e + 1; covered < n && j < count && entries[j].value == value; ++j) covered += entries[j].length;
        if (covered >= n) return 1;
    }
    if (!remove(pos, n)) return 0;
    return insert(pos, value, n);
}

template <class T> int qRunLen<T>::setMasked(int pos, T keep, T bits, int n) {
    const int end = total();
    if (pos < 0 || pos > end) return 0;
    n = std::min(n, end - pos);
    if (n <= 0) return 1;
    // With cuts at both ends, the loop below changes whole entries and stops exactly at pos + n.
    if (!splitAt(pos) || !splitAt(pos + n)) return 0;
    int e = 0, off = 0;
    locate(pos, e, off);
    const int first = e;
    for (int covered = 0; covered < n; ++e) {
        // keep selects the bits that survive, bits are then added: value 5 with keep 4 and bits 2
        // becomes 6.
        entries[e].value = T((entries[e].value & keep) | bits);
        covered += entries[e].length;
    }
    // Rejoin the pieces: the changed entries with equal predecessors, the
    // cut ends with their other halves where the value did not change.
    normalize(first, e + 1);
    return 1;
}

// Moves a boundary one position to the left: with A 3, B 4 and pos 2 the result is A 2, B 5. The
// last position has no next one and is refused.
template <class T> int qRunLen<T>::copyFromNext(int pos) {
    const int end = total();
    if (pos < 0 || pos + 1 >= end) return 0;
    int e = 0, off = 0;
    locate(pos, e, off);
    if (off + 1 < entries[e].length) return 1;
    const T next = valueAt(pos + 1);
    if (entries[e].value == next) return 1;
    // Taking the position out leaves pos in the chain of the next value,
    // which the insertion then lengthens.
    if (!remove(pos, 1)) return 0;
    return insert(pos, next, 1);
}

template <class T> int qRunLen<T>::isUniform(int from, int to, T& value) const {
    // The outer cast cuts the promoted int back to T, giving a mask with all bits set.
    return isUniformMasked(from, to, T(~T(0)), value);
}

// An empty range reports the value at from. A range running past the last entry is not uniform,
// and value is written only when the result is 1.
template <class T> int qRunLen<T>::isUniformMasked(int from, int to, T mask, T& value) const {
    if (from >= to) {
        value = T(valueAt(from) & mask);
        return 1;
    }
    int e = 0, off = 0;
    locate(from, e, off);
    if (e >= count) return 0;
    const T first = T(entries[e].value & mask);
    int covered = entries[e].length - off;
    for (int j = e + 1; covered < to - from; ++j) {
        if (j >= count || T(entries[j].value & mask) != first) return 0;
        covered += entries[j].length;
    }
    value = first;
    return 1;
}

template <class T> int qRunLen<T>::savedRangeSize(int from, int to) const {
    from = std::max(from, 0);
    to = std::min(to, total());
    int n = 0;
    if (from < to) {
        int e = 0, off = 0;
        locate(from, e, off);
        // The first entry counts only from its offset; covered is above 0 afterwards. From 2 to 8
        // over lengths 3, 4, 5 it reaches 1, 5, 10, so three entries are counted.
        for (int covered = 0; covered < to - from; ++e, ++n) covered += entries[e].length - (covered ? 0 : off);
    }
    return 2 + kEntryBytes * n;
}

template <class T> void qRunLen<T>::saveRange(qTape& tape, int from, int to) const {
    from = std::max(from, 0);
    to = std::min(to, total());
    tape.writeInt16((savedRangeSize(from, to) - 2) / kEntryBytes);
    if (from >= to) return;
    int e = 0, off = 0;
    locate(from, e, off);
    for (int left = to - from; left > 0; ++e, off = 0) {
        // Clipped in a copy, leaving the stored entry alone. The bytes go out as they lie in
        // memory, so a change to Entry's layout also changes the saved form.
        Entry piece = entries[e];
        piece.length = uint8_t(std::min(int(piece.length) - off, left));
        left -= piece.length;
        tape.writeBytes(&piece, sizeof piece);
    }
}

template <class T> void qRunLen<T>::saveValueAt(qTape& tape, int pos) const {
    const T v = valueAt(pos);
    tape.writeBytes(&v, sizeof v);
}

template <class T> bool qRunLen<T>::readValue(qTape& tape, T& value) {
    tape.readBytes(&value, sizeof value);
    return tape.good();
}

// On success the caller owns list and releases it with qFree(). A count of 0 or less is a valid
// empty range, with list null.
template <class T> bool qRunLen<T>::readSaved(qTape& tape, Entry*& list, int& n) {
    list = nullptr;
    n = 0;
    int16_t c = 0;
    tape.readInt16(c);
    if (tape.failed()) return false;
    if (c <= 0) return true;
    if (uint32_t(c) * uint32_t(kEntryBytes) > tape.remaining()) {
        tape.error = 1;
        return false;
    }
    list = static_cast<Entry*>(qAlloc(sizeof(Entry) * std::size_t(c)));
    if (!list) return false;
    tape.readBytes(list, uint32_t(c) * uint32_t(kEntryBytes));
    n = c;
    return true;
}

template <class T> int qRunLen<T>::insertSavedRange(qTape& tape, int pos, bool trim) {
    Entry* list = nullptr;
    int n = 0;
    if (!readSaved(tape, list, n)) return 0;
    int length = 0;
    for (int i = 0; i < n; ++i) length += list[i].length;
    // Trimming drops the first two positions and the last one. Lengths 3, 4, 3 keep positions 2 to
    // 8, inserted as 1, 4 and 2; a range of three or fewer inserts nothing and still succeeds.
    const int lo = trim ? 2 : 0;
    const int hi = trim ? length - 1 : length;
    int ok = 1;
    for (int i = 0, start = 0; i < n && ok; start += list[i].length, ++i) {
        const int a = std::max(start, lo);
        const int b = std::min(start + int(list[i].length), hi);
        if (b <= a) continue;
        ok = insert(pos, list[i].value, b - a);
        pos += b - a;
    }
    qFree(list);
    return ok;
}

template <class T> int qRunLen<T>::insertSavedValue(qTape& tape, int pos) {
    T v{};
    if (!readValue(tape, v)) return 0;
    return insert(pos, v, 1);
}

// Overwrites through set(), so the total stays the same, whereas insertSavedRange() lengthens the
// array. What would run past the end is clipped.
template <class T> int qRunLen<T>::restoreRange(qTape& tape, int pos) {
    Entry* list = nullptr;
    int n = 0;
    if (!readSaved(tape, list, n)) return 0;
    int ok = 1;
    for (int i = 0; i < n && ok; ++i) {
        ok = set(pos, list[i].value, list[i].length);
        pos += list[i].length;
    }
    qFree(list);
    return ok;
}

template <class T> int qRunLen<T>::restoreValueAt(qTape& tape, int pos) {
    T v{};
    if (!readValue(tape, v)) return 0;
    return set(pos, v, 1);
}

template <class T> int qRunLen<T>::read(qTape& tape) {
    int16_t c = 0;
    tape.readInt16(c);
    if (tape.failed()) return 0;
    if (c <= 0) {
        // The block is kept for later use, unlike in clear().
        count = 0;
        return 1;
    }
    // The entries must be on the tape before anything is allocated for them.
    if (uint32_t(c) * uint32_t(kEntryBytes) > tape.remaining()) {
        tape.error = 1;
        return 0;
    }
    if (c > capacity) {
        // Four spare entries are added, and the sum must still fit the int16_t capacity: when a
        // new block is needed, a count of 32,763 passes and 32,764 is refused.
        const int target = c + 4;
        if (target > kMaxEntries) return 0;
        auto* block = static_cast<Entry*>(qAlloc(sizeof(Entry) * std::size_t(target), true));
        if (!block) return 0;
        qFree(entries);
        entries = block;
        capacity = int16_t(target);
    }
    tape.readBytes(entries, uint32_t(c) * uint32_t(kEntryBytes));
    count = c;
    return 1;
}

template <class T> void qRunLen<T>::write(qTape& tape) const {
    tape.writeInt16(count);
    // An array without entries may have no block at all, so only the count is written.
    if (count) tape.writeBytes(entries, uint32_t(count) * uint32_t(kEntryBytes));
}

// The members are defined in this file, so other files can link only to the types instantiated
// here; a further value type needs its own line.
template class qRunLen<int16_t>;
template class qRunLen<uint8_t>;

/*
 * Edits one line of text held as a counted block of bytes, with no terminating zero. Insertions by
 * byte, by character or with a line-ending newline build the new length first, refuse one above
 * qMaxLineLength, and move to a larger block only when the present one is too small. Edits that
 * shorten the line hand over to a shrinking step, and a line that becomes empty gives up its
 * block. An edit that fails for length or memory leaves the old text standing, except a read from
 * a stream, which drops it before allocating. The line with extra info attached can pass both to
 * another line without copying.
 */
#include "foundation/qeditstr.h"

#include <algorithm>
#include <cstring>

#include "foundation/qmemory.h"
#include "foundation/qstream.h"

qLineInfo::~qLineInfo() = default;

// Rounds up to the next multiple of the step strictly above n, capped at qMaxLineLength. With a
// step of 16, 15 gives 16 but 16 gives 32, so a fresh block has spare room until the cap is
// reached.
int qEditStr::capacityFor(int n) {
    if (n < 1) n = 1;
    int step = stepFor(n);
    long cap = long(step) * (n / step + 1);
    return cap > qMaxLineLength - 1 ? qMaxLineLength : int(cap);
}

qEditStr::~qEditStr() { qFree(text); }

void qEditStr::release() {
    qFree(text);
    text = nullptr;
    length = 0;
    capacity = 0;
}

// cap must be at least length, since the whole text is copied. On failure the old block and
// capacity stay valid, which lets shrinking callers ignore the result.
bool qEditStr::reallocate(int cap) {
    auto* block = static_cast<char*>(qAlloc(std::size_t(cap)));
    if (!block) return false;
    if (length) std::memcpy(block, text, std::size_t(length));
    qFree(text);
    text = block;
    capacity = int16_t(cap);
    return true;
}

// A column past the end is filled up with blanks: length 3, column 5 and 2 bytes give length 7,
// with blanks at 3 and 4. The bytes must not come from this line's own text, because the in-place
// path shifts the tail before reading them.
int qEditStr::insertRaw(int column, const char* bytes, int count) {
    if (column < 0 || !bytes || count <= 0) return qEditNothing;
    const int len = length;
    const long newLen = long(std::max(column, len)) + count;
    if (newLen > qMaxLineLength) return qEditTooLong;
    if (newLen > capacity) {
        // One pass into a fresh block: head, blank gap, inserted bytes, tail.
        int cap = capacityFor(int(newLen));
        auto* block = static_cast<char*>(qAlloc(std::size_t(cap)));
        if (!block) return qEditNoMemory;
        int head = std::min(column, len);
        if (head) std::memcpy(block, text, std::size_t(head));
        if (column > len) std::memset(block + len, ' ', std::size_t(column - len));
        std::memcpy(block + column, bytes, std::size_t(count));
        if (column < len) std::memcpy(block + column + count, text + column, std::size_t(len - column));
        qFree(text);
        text = block;
        capacity = int16_t(cap);
    } else {
        if (column > len) {
            std::memset(text + len, ' ', std::size_t(column - len));
        } else if (column < len) {
            // The tail moves before the new bytes are written, or they would overwrite it; memmove
            // because the two ranges may overlap.
            std::memmove(text + column + count, text + column, std::size_t(len - column));
        }
        std::memcpy(text + column, bytes, std::size_t(count));
    }
    length = int16_t(newLen);
    return qEditDone;
}

// With newlineEndsLine a newline is not stored but cuts the line at column; at or past the end
// there is nothing to cut.
int qEditStr::insertChar(int column, char ch, bool newlineEndsLine) {
    if (column < 0) return qEditNothing;
    if (newlineEndsLine && ch == '\n') {
        if (column >= length) return qEditNothing;
        length = int16_t(column);
        compact();
        return qEditDone;
    }
    return insertRaw(column, &ch, 1);
}

// Just the last byte is tested for a newline; earlier ones are stored like other bytes. Inserting
// "XY" and a newline at column 2 of "abcdef" leaves "abXY".
int qEditStr::insertChars(int column, const char* bytes, int count, bool newlineEndsLine) {
    if (!bytes || count <= 0 || column < 0) return qEditNothing;
    if (!newlineEndsLine || bytes[count - 1] != '\n') return insertRaw(column, bytes, count);
    if (count == 1) return insertChar(column, '\n', true);

    // The line becomes its head, blanks up to the column, and the bytes before
    // the newline; the old tail is dropped.
    const int body = count - 1;
    const long newLen = long(column) + body;
    if (newLen > qMaxLineLength) return qEditTooLong;
    const int head = std::min(column, int(length));
    if (newLen > capacity) {
        int cap = capacityFor(int(newLen));
        auto* block = static_cast<char*>(qAlloc(std::size_t(cap)));
        if (!block) return qEditNoMemory;
        if (head) std::memcpy(block, text, std::size_t(head));
        qFree(text);
        text = block;
        capacity = int16_t(cap);
    }
    if (column > head) std::memset(text + head, ' ', std::size_t(column - head));
    std::memcpy(text + column, bytes, std::size_t(body));
    length = int16_t(newLen);
    // The dropped tail may have left the block far too large.
    compact();
    return qEditDone;
}

int qEditStr::overwriteChar(int column, char ch, bool newlineEndsLine) {
    if (column < 0) return qEditNothing;
    if (newlineEndsLine && ch == '\n') return qEditNothing;
    if (column >= length) return insertChar(column, ch, true);
    text[column] = ch;
    return qEditDone;
}

void qEditStr::deleteChars(int column, int count) {
    if (column < 0 || count <= 0 || column >= length) return;
    // Clamped to what follows column: length 10, column 7, count 5 removes 3.
    const int n = std::min(count, length - column);
    std::memmove(text + column, text + column + n, std::size_t(length - column - n));
    length = int16_t(length - n);
    if (length == 0) {
        release();
        return;
    }
    if (capacity > length + stepFor(length)) {
        // A smaller block when one can be had; else the text stays in place.
        reallocate(capacityFor(length));
    }
}

int qEditStr::appendChar(char ch) {
    if (length >= qMaxLineLength) return qEditNothing;
    return insertChar(length, ch, true);
}

int qEditStr::prependChar(char ch) {
    if (length >= qMaxLineLength) return qEditNothing;
    return insertChar(0, ch, true);
}

int qEditStr::trimTrailingBlanks() {
    int n = 0;
    while (length - n > 0 && text[length - n - 1] == ' ') ++n;
    if (n == 0) return 0;
    length = int16_t(length - n);
    compact();
    return n;
}

// The margin of one step keeps a block fresh from capacityFor from being replaced at once: with a
// step of 16, length 16 in 32 bytes stays, length 15 moves to 16.
void qEditStr::compact() {
    if (length == 0) {
        release();
        return;
    }
    if (capacity > length + stepFor(length)) reallocate(capacityFor(length));
}

// The copy is made before the old block is freed, so the source may lie in this line's own text.
int qEditStr::assignBytes(const char* bytes, int count) {
    if (count <= 0 || !bytes) {
        release();
        return qEditDone;
    }
    if (count > qMaxLineLength) return qEditTooLong;
    int cap = capacityFor(count);
    auto* block = static_cast<char*>(qAlloc(std::size_t(cap)));
    if (!block) return qEditNoMemory;
    std::memcpy(block, bytes, std::size_t(count));
    qFree(text);
    text = block;
    length = int16_t(count);
    capacity = int16_t(cap);
    return qEditDone;
}

int qEditStr::insertBytes(int column, const char* bytes, int count) {
    return insertRaw(column, bytes, count);
}

int qEditStr::readFrom(qFileStream& stream, int count) {
    if (stream.error || count <= 0) return qEditNothing;
    if (count > qMaxLineLength) return qEditTooLong;
    release();
    int cap = capacityFor(count);
    auto* block = static_cast<char*>(qAlloc(std::size_t(cap)));
    if (!block) return qEditNoMemory;
    // The block is attached only after a good read, so a failed one leaves the line empty.
    stream.readRaw(block, std::size_t(count));
    if (stream.error) {
        qFree(block);
        return qEditFileError;
    }
    text = block;
    length = int16_t(count);
    capacity = int16_t(cap);
    return qEditDone;
}

int qEditStr::writeTo(qFileStream& stream) {
    if (length == 0) return qEditNothing;
    // Neither length nor line end is written; a reader must know the count.
    stream.writeRaw(text, std::size_t(length));
    return stream.error ? qEditFileError : qEditDone;
}

qEditLine::~qEditLine() { delete info; }

void qEditLine::reset() {
    delete info;
    info = nullptr;
    release();
}

void qEditLine::takeFrom(qEditLine& other) {
    // Without this test, reset would destroy the very text to be taken.
    if (&other == this) return;
    reset();
    text = other.text;
    length = other.length;
    capacity = other.capacity;
    info = other.info;
    // Ownership has moved, so the source is emptied to keep both lines from freeing the same block
    // and info.
    other.text = nullptr;
    other.length = 0;
    other.capacity = 0;
    other.info = nullptr;
}

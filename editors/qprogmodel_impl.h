// The definitions of the text model's template: included by the files
// that instantiate it (qProgText on the line store, the program editor on
// the text editor), not by its users.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "editors/qcompacttext.h"
#include "editors/qprogmodel.h"
#include "values/qscan.h"

namespace qprogmodel_detail {

inline bool isReadBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

inline constexpr char commentMark = '`';

}  // namespace qprogmodel_detail

template <class Base>
const char* qProgModel<Base>::lineText(int line, int& length)
{
    qEditLine* record = this->lineAt(line);
    if (!record) {
        length = 0;
        return "";
    }
    length = record->length;
    return record->text ? record->text : "";
}

// ---- stored form -------------------------------------------------------------

template <class Base>
int qProgModel<Base>::readBinary(qFileStream& stream) { return plainText_ ? 0 : readCompactText(*this, stream); }

template <class Base>
int qProgModel<Base>::writeBinary(qFileStream& stream) { return plainText_ ? 0 : writeCompactText(*this, stream); }

// ---- block marks -------------------------------------------------------------

template <class Base>
int qProgModel<Base>::markPrefixLength(int line)
{
    if (plainText_ || line < 0 || line >= this->lineCount())
        return 0;
    int length;
    const char* text = lineText(line, length);
    return blockPrefixOf(text, length);
}

template <class Base>
void qProgModel<Base>::findBlockAt(int& line, int& column, int& count)
{
    count = 0;
    int p = markPrefixLength(line);
    if (plainText_ || p < 2)
        return;
    if (column > p - 2)
        column = p - 2;
    if (this->charAt(line, column) > BLOCK_OFF)
        column -= 1;  // name the column by its first character
    int s = column + 1;

    int n = line;
    for (;;) {
        char c = this->charAt(n, s);
        if (c == BLOCK_BEGIN || c == BLOCK_ONE || n == 0)
            break;
        --n;
    }
    if (this->charAt(n, s) != BLOCK_BEGIN) {
        count = 0;
        return;
    }
    int e = line;
    while (e < this->lineCount() && this->charAt(e, s) != BLOCK_END)
        ++e;
    line = n;
    count = e - n;
}

template <class Base>
bool qProgModel<Base>::marksAreConsistent(int* badLine)
{
    if (plainText_)
        return true;
    auto fail = [&](int line) {
        if (badLine)
            *badLine = line;
        return false;
    };
    qBlockMarkCheck check;
    for (int line = 0; line < this->lineCount(); ++line) {
        int length;
        const char* text = lineText(line, length);
        const int p = blockPrefixOf(text, length);
        for (int i = p; i < length; ++i)
            if (isBlockMark(text[i]))
                return fail(line);
        if (!check.line(text, p))
            return fail(line);
    }
    if (!check.finish())
        return fail(this->lineCount() - 1);
    return true;
}

// ---- character source ------------------------------------------------------------

template <class Base>
void qProgModel<Base>::rewindSource()
{
    srcLine = srcColumn = srcLineLength = 0;
    srcCursor = nullptr;
    atLineStart = 1;
    pendingNewlines = endMarkPending = 0;
    readAtEnd = 0;
    executionLine = callSiteLine = errorLine = -1;
}

template <class Base>
int qProgModel<Base>::endOfLine()
{
    if (endMarkPending) {
        endMarkPending = 0;
        srcColumn = srcLineLength;
        return BLOCK_END;  // 21; the next call comes back for the 10
    }
    atLineStart = 1;
    ++srcLine;
    return 10;
}

template <class Base>
int qProgModel<Base>::nextSourceChar()
{
    if (pendingNewlines > 0) {
        --pendingNewlines;
        return 10;
    }
    if (atLineStart) {
        if (srcLine >= this->lineCount())
            return 0;  // and on every later call
        atLineStart = 0;
        srcCursor = lineText(srcLine, srcLineLength);
        int p = markPrefixLength(srcLine);
        srcColumn = p;
        if (p < 2) {
            if (srcLineLength == 0)
                return endOfLine();
        } else {
            char first = srcCursor[p - 2];
            char second = srcCursor[p - 1];
            if (first == BLOCK_OFF) {
                // A disabled block: one line end for each of its lines.
                atLineStart = 1;
                if (second == BLOCK_ONE) {
                    ++srcLine;
                    return 10;
                }
                pendingNewlines = 0;
                for (;;) {
                    ++srcLine;
                    if (srcLine >= this->lineCount())
                        return 10;
                    ++pendingNewlines;
                    if (this->charAt(srcLine, p - 1) == BLOCK_END)
                        break;
                }
                ++srcLine;
                return 10;
            }
            if (second == BLOCK_ONE) {
                endMarkPending = 1;
                return BLOCK_BEGIN;  // 20
            }
            if (second == BLOCK_BEGIN)
                return BLOCK_BEGIN;
            if (second == BLOCK_END)
                endMarkPending = 1;
        }
    }

    for (;;) {
        if (srcColumn >= srcLineLength)
            return endOfLine();
        char c = srcCursor[srcColumn++];
        if (c != qprogmodel_detail::commentMark)
            return static_cast<unsigned char>(c);
        // A comment: `` to the end of the line, or `...` inline.
        bool restOfLine = srcColumn < srcLineLength && srcCursor[srcColumn] == qprogmodel_detail::commentMark;
        if (!restOfLine) {
            int close = srcColumn;
            while (close < srcLineLength && srcCursor[close] != qprogmodel_detail::commentMark)
                ++close;
            if (close >= srcLineLength) {
                srcColumn = srcLineLength;
                return endOfLine();
            }
            srcColumn = close + 1;
            if (srcColumn >= srcLineLength)
                return endOfLine();
            if (srcCursor[srcColumn] != qprogmodel_detail::commentMark)
                continue;
        }
        srcColumn = srcLineLength;
        return endOfLine();
    }
}

template <class Base>
int qProgModel<Base>::nextSourceChars(unsigned char* out, int capacity)
{
    int n = 0;
    while (n < capacity) {
        if (pendingNewlines == 0 && !atLineStart && srcCursor) {
            // The plain run of the line up to a comment mark, found in
            // locals and copied at once: stores through `out` could alias
            // the read cursor, which then was loaded and stored anew for
            // each character.
            const char* const run = srcCursor + srcColumn;
            const int room = capacity - n;
            const int left = srcLineLength - srcColumn;
            const int limit = left < room ? left : room;
            int k = 0;
            while (k < limit && run[k] != qprogmodel_detail::commentMark && run[k] != 0)
                ++k;
            if (k > 0) {
                std::memcpy(out + n, run, static_cast<std::size_t>(k));
                n += k;
                srcColumn += k;
            }
            if (n == capacity)
                break;
        }
        const int c = qProgModel::nextSourceChar();
        out[n++] = static_cast<unsigned char>(c);
        if (c == 0)
            break;
    }
    return n;
}

// ---- read cursor -----------------------------------------------------------------

template <class Base>
void qProgModel<Base>::loadLine(int line)
{
    srcLine = line;
    srcCursor = lineText(line, srcLineLength);
}

template <class Base>
void qProgModel<Base>::rewindRead()
{
    loadLine(0);
    srcColumn = 0;
    readAtEnd = 0;
}

template <class Base>
void qProgModel<Base>::seekRead(int line, int column)
{
    if (line >= this->lineCount()) {
        loadLine(this->lineCount());
        srcColumn = 0;
        return;
    }
    if (line < 0)
        line = 0;
    if (column < 0)
        column = 0;
    loadLine(line);
    if (column > srcLineLength) {
        loadLine(line + 1);
        column = 0;
    }
    srcColumn = column;
}

template <class Base>
void qProgModel<Base>::nextReadLine()
{
    loadLine(srcLine < this->lineCount() ? srcLine + 1 : this->lineCount());
    srcColumn = 0;
}

template <class Base>
void qProgModel<Base>::skipBlanks(bool acrossLines)
{
    loadLine(srcLine);
    while (srcLine < this->lineCount()) {
        if (srcColumn < srcLineLength) {
            if (!qprogmodel_detail::isReadBlank(srcCursor[srcColumn]))
                return;
            ++srcColumn;
        } else {
            if (!acrossLines)
                return;
            nextReadLine();
        }
    }
}

// '\n' stands between two lines, and the look-ahead stops at a line's end,
// so numbers are found and read line by line.
template <class Base>
class qProgModel<Base>::ReadCursor {
public:
    explicit ReadCursor(qProgModel& m) : m_(m) {}
    int peek(int ahead) const {
        const int at = m_.srcColumn + ahead;
        if (at < m_.srcLineLength) return static_cast<unsigned char>(m_.srcCursor[at]);
        return m_.srcLine + 1 < m_.lineCount() ? '\n' : qScanEnd;
    }
    void take() {
        if (m_.srcColumn < m_.srcLineLength) ++m_.srcColumn;
        else if (m_.srcLine + 1 < m_.lineCount()) m_.nextReadLine();
    }

private:
    qProgModel& m_;
};

template <class Base>
int qProgModel<Base>::skipTo(bool digitsOnly)
{
    loadLine(srcLine);
    if (srcLine < this->lineCount()) {
        ReadCursor cursor(*this);
        if (digitsOnly ? qScanToDigitIn(cursor) : qScanToNumberIn(cursor))
            return 1;
    }
    // At the end the cursor stands past the last line.
    loadLine(this->lineCount());
    srcColumn = 0;
    readAtEnd = 1;
    return 0;
}

template <class Base>
int qProgModel<Base>::skipToNumber() { return skipTo(false); }

template <class Base>
int qProgModel<Base>::skipToDigit() { return skipTo(true); }

template <class Base>
void qProgModel<Base>::readNumber(double& value)
{
    loadLine(srcLine);
    ReadCursor cursor(*this);
    double v = 0.0;
    const bool read = srcLine < this->lineCount() && srcColumn < srcLineLength && qTakeNumberIn(cursor, v);
    readAtEnd = read ? 0 : 1;
    value = v;
}

template <class Base>
void qProgModel<Base>::readWord(std::string& word)
{
    loadLine(srcLine);
    word.clear();
    while (srcColumn < srcLineLength && !qprogmodel_detail::isReadBlank(srcCursor[srcColumn]))
        word += srcCursor[srcColumn++];
    readAtEnd = word.empty() ? 1 : 0;
}

template <class Base>
void qProgModel<Base>::readChar(char& c)
{
    loadLine(srcLine);
    if (srcColumn >= srcLineLength) {
        c = '0';
        readAtEnd = 1;
        return;
    }
    c = srcCursor[srcColumn++];
}

template <class Base>
void qProgModel<Base>::readRestOfLine(std::string& rest)
{
    loadLine(srcLine);
    rest.assign(srcCursor + (srcColumn < srcLineLength ? srcColumn : srcLineLength),
                srcCursor + srcLineLength);
    // Nothing left to take is the end of the text past the last line or at
    // the end of a non-empty last line; at the end of any other line (where
    // a READ stopped) the rest of the line is the empty text.
    const bool pastEnd = srcLine >= this->lineCount();
    const bool lastLine = srcLine + 1 >= this->lineCount();
    readAtEnd = rest.empty() && (pastEnd || (srcLineLength > 0 && lastLine)) ? 1 : 0;
    nextReadLine();
}

// ---- block editing on lines ----------------------------------------------------

template <class Base>
char qProgModel<Base>::rawChar(int line, int column)
{
    int length;
    const char* text = lineText(line, length);
    return column >= 0 && column < length ? text[column] : 0;
}

template <class Base>
void qProgModel<Base>::blockLinesAt(int line, int c2, int& first, int& last)
{
    first = line;
    for (;;) {
        char c = rawChar(first, c2);
        if (c == BLOCK_BEGIN || c == BLOCK_ONE || first == 0)
            break;
        --first;
    }
    last = line;
    char own = rawChar(line, c2);
    if (own == BLOCK_END || own == BLOCK_ONE)
        return;
    while (last + 1 < this->lineCount()) {
        ++last;
        if (rawChar(last, c2) == BLOCK_END)
            break;
    }
}

namespace qprogmodel_detail {

// The new line's innermost mark, and the displaced line's, when a line is
// made before (after = false) or after a line whose innermost mark is inner.
inline void adjustedMarks(char inner, bool after, char& fresh, char& existing)
{
    existing = inner;
    switch (inner) {
    case BLOCK_BEGIN:
        fresh = after ? BLOCK_MID : BLOCK_BEGIN;
        if (!after)
            existing = BLOCK_MID;
        break;
    case BLOCK_END:
        fresh = after ? BLOCK_END : BLOCK_MID;
        if (after)
            existing = BLOCK_MID;
        break;
    case BLOCK_ONE:
        fresh = after ? BLOCK_END : BLOCK_BEGIN;
        existing = after ? BLOCK_BEGIN : BLOCK_END;
        break;
    default:
        fresh = BLOCK_MID;
        break;
    }
}

inline bool holdsMarks(const char* text, int length)
{
    for (int i = 0; text && i < length; ++i)
        if (isBlockMark(text[i]))
            return true;
    return false;
}

}  // namespace qprogmodel_detail

template <class Base>
int qProgModel<Base>::insertNextTo(int line, int p, bool after, const char* text, int length)
{
    if (qprogmodel_detail::holdsMarks(text, length))
        return 0;
    char fresh, existing;
    const char inner = rawChar(line, p - 1);
    qprogmodel_detail::adjustedMarks(inner, after, fresh, existing);
    std::string made;
    int full;
    try {
        made.assign(lineText(line, full), static_cast<std::size_t>(p));
        made[static_cast<std::size_t>(p - 1)] = fresh;
        int room = this->maxLineLength - p;
        if (text && length > 0)
            made.append(text, static_cast<std::size_t>(std::max(0, std::min(length, room))));
    } catch (const std::bad_alloc&) {
        blockMessage("Insufficient memory");
        return 0;
    }
    const int size = static_cast<int>(made.size());
    if (!(after ? Base::insertLineAfter(line, made.data(), size) : Base::insertLine(line, made.data(), size)))
        return 0;
    return existing == inner ? 1 : setMark(after ? line : line + 1, p - 1, existing);
}

template <class Base>
int qProgModel<Base>::insertLine(int line, const char* text, int length)
{
    if (line < 0)
        line = 0;
    int p = plainText_ ? 0 : depthOf(line);
    return p == 0 ? Base::insertLine(line, text, length) : insertNextTo(line, p, false, text, length);
}

template <class Base>
int qProgModel<Base>::insertLineAfter(int line, const char* text, int length)
{
    if (line < 0)
        return Base::insertLine(0, text, length);
    if (line >= this->lineCount())
        return Base::insertLine(line, text, length);
    int p = plainText_ ? 0 : depthOf(line);
    return p == 0 ? Base::insertLineAfter(line, text, length) : insertNextTo(line, p, true, text, length);
}

template <class Base>
int qProgModel<Base>::deleteLine(int n)
{
    if (plainText_ || n < 0 || n >= this->lineCount())
        return Base::deleteLine(n);
    const int a = depthOf(n - 1), b = depthOf(n), c = n + 1 < this->lineCount() ? depthOf(n + 1) : 0;
    int length;
    lineText(n, length);
    if (a > 0 && a == c && b < a) {
        // The line separates two sibling blocks: they become one.
        if (!lineInFold(n - 1) && !lineInFold(n + 1)) {
            if (rawChar(n - 1, a - 2) != rawChar(n + 1, a - 2) && !toggleBlockEnabled(n + 1, a - 2))
                return 0;
            char upper = rawChar(n - 1, a - 1);
            if (!setMark(n - 1, a - 1, upper == BLOCK_ONE ? BLOCK_BEGIN : BLOCK_MID))
                return 0;
            char lower = rawChar(n + 1, a - 1);
            if (!setMark(n + 1, a - 1, lower == BLOCK_ONE ? BLOCK_END : BLOCK_MID))
                return 0;
            return Base::deleteLine(n);
        }
        // A folded block cannot take part in a merge. The separator may go
        // only as part of a range that takes the whole upper block with it
        // (its lines are deleted after this one, bottom up): otherwise two
        // sibling blocks would be left on adjacent lines.
        int upperFirst = 0, upperLast = 0;
        blockLinesAt(n - 1, a - 1, upperFirst, upperLast);
        const int from = wholeLinesDeletedFrom();
        if (from >= 0 && from <= upperFirst)
            return Base::deleteLine(n);
        if (length > b)
            return qTextStream::deleteChars(n, b, length - b);
        blockMessage("Blocks must be unfolded before merging");
        return 0;
    }
    if (a < b && b <= c) {
        // The first line of its block: the next line takes over its mark.
        if (b < c)
            return length > b ? qTextStream::deleteChars(n, b, length - b) : 1;
        // A next line that opens a block of its own (a sibling that a range
        // deletion brought next to this block, which goes as a whole) keeps
        // its mark.
        const char below = rawChar(n + 1, b - 1);
        if (below == BLOCK_BEGIN || below == BLOCK_ONE)
            return Base::deleteLine(n);
        if (!setMark(n + 1, b - 1, below == BLOCK_END ? BLOCK_ONE : BLOCK_BEGIN))
            return 0;
        return Base::deleteLine(n);
    }
    if (c < b && b <= a) {
        // The last line of its block: the line above takes over its mark.
        if (b < a)
            return length > b ? qTextStream::deleteChars(n, b, length - b) : 1;
        const char above = rawChar(n - 1, b - 1);
        if (above == BLOCK_END || above == BLOCK_ONE)
            return Base::deleteLine(n);
        if (!setMark(n - 1, b - 1, above == BLOCK_BEGIN ? BLOCK_ONE : BLOCK_END))
            return 0;
        return Base::deleteLine(n);
    }
    return Base::deleteLine(n);
}

template <class Base>
int qProgModel<Base>::deleteCharsAt(int line, int column, int count)
{
    const int p = plainText_ ? 0 : depthOf(line);
    if (column < 0 || column >= p)
        return qTextStream::deleteChars(line, column, count);
    if (count == 1)
        return rawChar(line, column) == BLOCK_OFF ? toggleBlockAt(line, column) : removeBlock(line, column);
    if (column + count <= p)
        return 0;
    return qTextStream::deleteChars(line, p, column + count - p);
}

template <class Base>
int qProgModel<Base>::joinNextLine(int line, int column)
{
    if (line < 0 || line + 1 >= this->lineCount())
        return 1;
    const int c = plainText_ ? 0 : depthOf(line), d = plainText_ ? 0 : depthOf(line + 1);
    if (d < c)
        return 0;
    if (c < d) {
        int length;
        lineText(line, length);
        return length == c ? deleteLine(line) : 0;
    }
    return Base::joinNextLine(line, column, c);
}

template <class Base>
int qProgModel<Base>::removeBlock(int line, int column)
{
    const int p = plainText_ ? 0 : depthOf(line);
    if (p < 2 || column < 0 || column >= p)
        return 0;
    const int c2 = column | 1;
    int first, last;
    blockLinesAt(line, c2, first, last);
    for (int n = first; n <= last; ++n)
        if (!qTextStream::deleteChars(n, c2 - 1, 2))
            return 0;
    blocksChanged();
    return 1;
}

template <class Base>
int qProgModel<Base>::toggleBlockEnabled(int line, int column)
{
    const int p = plainText_ ? 0 : depthOf(line);
    if (p < 2)
        return 0;
    if (column > p - 2)
        column = p - 2;
    const int c2 = (column < 0 ? 0 : column) | 1;
    const char state = rawChar(line, c2 - 1) == BLOCK_OFF ? BLOCK_ON : BLOCK_OFF;
    int first, last;
    blockLinesAt(line, c2, first, last);
    for (int n = first; n <= last; ++n)
        if (!setMark(n, c2 - 1, state))
            return 0;
    return 1;
}

template <class Base>
int qProgModel<Base>::insertColumn(int line, int column, char second)
{
    const char marks[2] = {BLOCK_ON, second};
    return qTextStream::insertChars(line, column, marks, 2);
}

template <class Base>
int qProgModel<Base>::makeBlockAtCaret(int& line, int& column)
{
    if (plainText_ || line < 0 || line >= this->lineCount())
        return 0;
    if (isFoldHeader(line)) {
        blockMessage("Cannot insert inside a folded block");
        return 0;
    }
    int p = depthOf(line);
    if (column < p) {
        // On a mark: wrap its block in a new outer block.
        const int c2 = column | 1;
        int f = line;
        for (;;) {
            char c = rawChar(f, c2);
            if (c == BLOCK_BEGIN || c == BLOCK_ONE || f == 0)
                break;
            --f;
        }
        int e = line;
        while (e + 1 < this->lineCount()) {
            char c = rawChar(e, c2);
            if (c == BLOCK_END || c == BLOCK_ONE)
                break;
            ++e;
        }
        const int at = c2 - 1;
        if (!(f == 0 ? Base::insertLine(0, "", 0) : insertLineAfter(f - 1, "", 0)))
            return 0;
        if (!insertLine(e + 2, "", 0))
            return 0;
        for (int n = f; n <= e + 2; ++n)
            if (!insertColumn(n, at, n == f ? BLOCK_BEGIN : n == e + 2 ? BLOCK_END : BLOCK_MID))
                return 0;
        column = at;
        blocksChanged();
        return 1;
    }
    // At or after the marks: a one-line block of the text from the caret on.
    if (p == 0 && column > 0) {
        if (!this->insertChar(line, column, '\n'))
            return 0;
        ++line;
        column = 0;
    } else if (p > 0) {
        char inner = rawChar(line, p - 1);
        if ((inner == BLOCK_ONE || inner == BLOCK_END) && !insertLineAfter(line, "", 0))
            return 0;
        inner = rawChar(line, p - 1);
        if (!(inner == BLOCK_MID && column == p)) {
            if (!this->insertChar(line, column, '\n'))
                return 0;
            ++line;
            column = p;
        }
    }
    char below = rawChar(line + 1, p + 1);
    if (line + 1 < this->lineCount() && depthOf(line + 1) > p && (below == BLOCK_BEGIN || below == BLOCK_ONE) &&
        !insertLineAfter(line, "", 0))
        return 0;
    char above = rawChar(line - 1, p + 1);
    if (line > 0 && depthOf(line - 1) > p && (above == BLOCK_END || above == BLOCK_ONE)) {
        if (!insertLine(line, "", 0))
            return 0;
        ++line;
    }
    if (!insertColumn(line, p, BLOCK_ONE))
        return 0;
    column = p + 2;
    blocksChanged();
    return 1;
}

template <class Base>
int qProgModel<Base>::makeBlockOverLines(int s, int e, int d, int& line, int& column)
{
    if (plainText_ || s < 0 || e < s || e >= this->lineCount())
        return 0;
    auto depth = [&](int n) { return n < this->lineCount() ? depthOf(n) : 0; };
    if (!((depth(s) == d || depth(s - 1) == d) && (depth(e) == d || depth(e + 1) == d)))
        return 0;
    // The outer columns of a line, copied before the store changes.
    auto outer = [&](int n) {
        int full;
        return std::string(lineText(n, full), static_cast<std::size_t>(d));
    };
    if (depth(s) != d) {
        // The selection begins a deeper block: a separator at this depth first.
        std::string separator = outer(s);
        if (!Base::insertLine(s, separator.data(), d))
            return 0;
        ++e;
    }
    if (depth(e) > d) {
        std::string separator = outer(e);
        if (!Base::insertLineAfter(e, separator.data(), d))
            return 0;
        ++e;
    }
    const char enclosingFirst = d > 1 ? rawChar(s, d - 1) : 0;
    if (depth(s - 1) > d || enclosingFirst == BLOCK_BEGIN || enclosingFirst == BLOCK_ONE) {
        if (!insertLine(s, "", 0))
            return 0;
        ++s;
        ++e;
    }
    const char enclosingLast = d > 1 ? rawChar(e, d - 1) : 0;
    if (depth(e + 1) > d || enclosingLast == BLOCK_END || enclosingLast == BLOCK_ONE) {
        if (!insertLineAfter(e, "", 0))
            return 0;
    }
    line = s;
    column = d;
    for (int n = s; n <= e; ++n) {
        char second = s == e ? BLOCK_ONE : n == s ? BLOCK_BEGIN : n == e ? BLOCK_END : BLOCK_MID;
        if (!insertColumn(n, d, second))
            return 0;
    }
    blocksChanged();
    return 1;
}

template <class Base>
int qProgModel<Base>::newLineOnMark(int& line, int& column)
{
    int p = plainText_ ? 0 : depthOf(line);
    if (line < 0 || column < 0 || column >= p)
        return 0;
    const int k = column | 1;  // the column's second character
    std::string prefix;
    {
        int full;
        prefix.assign(lineText(line, full), static_cast<std::size_t>(p));
    }
    const char second = prefix[static_cast<std::size_t>(k)];
    if (second == BLOCK_BEGIN || second == BLOCK_ONE) {
        // A new line above the block, at the depth around it.
        column = k - 1;
        return Base::insertLine(line, prefix.data(), k - 1);
    }
    int n = line;
    if (p - k > 1) {
        // Only a block that begins on this line may stand right of the
        // caret's column; any deeper column runs across the line and a split
        // here would cut it.
        const char inner = prefix[static_cast<std::size_t>(p - 1)];
        if (p - k != 3 || (inner != BLOCK_BEGIN && inner != BLOCK_ONE))
            return 0;
        if (!Base::insertLine(n, prefix.data(), k + 1))
            return 0;
        p = k + 1;
    }
    // The separator, holding the columns left of the caret's.
    if (!Base::insertLine(n, prefix.data(), k - 1))
        return 0;
    int separator = n;
    if (depthOf(separator - 1) > p) {
        // A deeper block ends right above: the upper part needs a last line
        // of its own.
        if (!Base::insertLine(separator, prefix.data(), p)) {
            Base::deleteLine(separator);
            return 0;
        }
        ++separator;
        ++line;
    }
    const char below = rawChar(separator + 1, k);
    if (!setMark(separator + 1, k, below == BLOCK_END ? BLOCK_ONE : BLOCK_BEGIN))
        return 0;
    const char above = rawChar(separator - 1, k);
    if (!setMark(separator - 1, k, above == BLOCK_BEGIN ? BLOCK_ONE : BLOCK_END))
        return 0;
    column = k - 1;
    blocksChanged();
    return 1;
}

template <class Base>
void qProgModel<Base>::currentBlockAt(int column, int line, int& depth, int& first, int& last)
{
    int d = markPrefixLength(line);
    while (d > column)
        d -= 2;
    if (d <= 0) {
        depth = 0;
        first = 0;
        last = this->maxLineCount;
        return;
    }
    depth = d;
    first = last = line;
    if (rawChar(line, d - 1) == BLOCK_ONE)
        return;
    while (first > 0 && rawChar(first, d - 1) != BLOCK_BEGIN)
        --first;
    while (last < this->lineCount() && rawChar(last, d - 1) != BLOCK_END)
        ++last;
}

#include "editors/qprogtext.h"

#include <cstdlib>
#include <vector>

#include "editors/qcompacttext.h"

namespace {

bool isReadBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr char commentMark = '`';

}  // namespace

qProgText::qProgText(int maxLength, bool plainText) : qTextStream(true, true), plainText_(plainText)
{
    if (maxLength > 0)
        maxLineLength = maxLength < qMaxLineLength ? maxLength : qMaxLineLength;
    rewindSource();
    // A new text is one empty line; making it is no edit to undo.
    suspendRecording();
    insertLine(0, "", 0);
    resumeRecording();
}

const char* qProgText::lineText(int line, int& length)
{
    qEditLine* record = lineAt(line);
    if (!record) {
        length = 0;
        return "";
    }
    length = record->length;
    return record->text ? record->text : "";
}

// ---- stored form -------------------------------------------------------------

int qProgText::readBinary(qFileStream& stream) { return plainText_ ? 0 : readCompactText(*this, stream); }

int qProgText::writeBinary(qFileStream& stream) { return plainText_ ? 0 : writeCompactText(*this, stream); }

// ---- block marks -------------------------------------------------------------

int qProgText::markPrefixLength(int line)
{
    if (plainText_ || line < 0 || line >= lineCount())
        return 0;
    int length;
    const char* text = lineText(line, length);
    return blockPrefixOf(text, length);
}

void qProgText::findBlockAt(int& line, int& column, int& count)
{
    count = 0;
    int p = markPrefixLength(line);
    if (plainText_ || p < 2)
        return;
    if (column > p - 2)
        column = p - 2;
    if (charAt(line, column) > BLOCK_OFF)
        column -= 1;  // name the column by its first character
    int s = column + 1;

    int n = line;
    for (;;) {
        char c = charAt(n, s);
        if (c == BLOCK_BEGIN || c == BLOCK_ONE || n == 0)
            break;
        --n;
    }
    if (charAt(n, s) != BLOCK_BEGIN) {
        count = 0;
        return;
    }
    int e = line;
    while (e < lineCount() && charAt(e, s) != BLOCK_END)
        ++e;
    line = n;
    count = e - n;
}

bool qProgText::marksAreConsistent(int* badLine)
{
    if (plainText_)
        return true;
    std::vector<char> open;  // enable character of each open multi-line block
    int previousPrefix = 0;
    int previousEnded = -1;  // column of a block that ended on the previous line
    auto fail = [&](int line) {
        if (badLine)
            *badLine = line;
        return false;
    };
    for (int line = 0; line < lineCount(); ++line) {
        int length;
        const char* text = lineText(line, length);
        int p = markPrefixLength(line);
        for (int i = p; i < length; ++i)
            if (isBlockMark(text[i]))
                return fail(line);
        if (p % 2 != 0 || p - previousPrefix > 2 || previousPrefix - p > 2)
            return fail(line);
        int columns = p / 2;
        for (int c = 0; c < columns; ++c) {
            char first = text[2 * c], second = text[2 * c + 1];
            if ((first != BLOCK_ON && first != BLOCK_OFF) || second < BLOCK_MID)
                return fail(line);
            if (c < columns - 1 && second != BLOCK_MID)
                return fail(line);  // only the innermost column opens or closes
            if (c < static_cast<int>(open.size()) && first != open[c])
                return fail(line);
        }
        if (columns < static_cast<int>(open.size()))
            return fail(line);  // an open block lost its column
        int ended = -1;
        if (columns > 0) {
            int inner = columns - 1;
            char second = text[2 * inner + 1];
            if (inner == static_cast<int>(open.size()) - 1) {
                if (second == BLOCK_END) {
                    open.pop_back();
                    ended = inner;
                } else if (second != BLOCK_MID) {
                    return fail(line);
                }
            } else if (inner == static_cast<int>(open.size())) {
                if (previousEnded == inner)
                    return fail(line);  // two sibling blocks on adjacent lines
                if (second == BLOCK_BEGIN)
                    open.push_back(text[2 * inner]);
                else if (second == BLOCK_ONE)
                    ended = inner;
                else
                    return fail(line);
            } else {
                return fail(line);
            }
        }
        previousPrefix = p;
        previousEnded = ended;
    }
    if (!open.empty())
        return fail(lineCount() - 1);
    return true;
}

// ---- character source ------------------------------------------------------------

void qProgText::rewindSource()
{
    srcLine = srcColumn = srcLineLength = 0;
    srcCursor = nullptr;
    atLineStart = 1;
    pendingNewlines = endMarkPending = 0;
    readAtEnd = 0;
    executionLine = callSiteLine = errorLine = -1;
}

int qProgText::endOfLine()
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

int qProgText::nextSourceChar()
{
    if (pendingNewlines > 0) {
        --pendingNewlines;
        return 10;
    }
    if (atLineStart) {
        if (srcLine >= lineCount())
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
                    if (srcLine >= lineCount())
                        return 10;
                    ++pendingNewlines;
                    if (charAt(srcLine, p - 1) == BLOCK_END)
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
        if (c != commentMark)
            return static_cast<unsigned char>(c);
        // A comment: `` to the end of the line, or `...` inline.
        bool restOfLine = srcColumn < srcLineLength && srcCursor[srcColumn] == commentMark;
        if (!restOfLine) {
            int close = srcColumn;
            while (close < srcLineLength && srcCursor[close] != commentMark)
                ++close;
            if (close >= srcLineLength) {
                srcColumn = srcLineLength;
                return endOfLine();
            }
            srcColumn = close + 1;
            if (srcColumn >= srcLineLength)
                return endOfLine();
            if (srcCursor[srcColumn] != commentMark)
                continue;
        }
        srcColumn = srcLineLength;
        return endOfLine();
    }
}

// ---- read cursor -----------------------------------------------------------------

void qProgText::loadLine(int line)
{
    srcLine = line;
    srcCursor = lineText(line, srcLineLength);
}

void qProgText::rewindRead()
{
    loadLine(0);
    srcColumn = 0;
    readAtEnd = 0;
}

void qProgText::seekRead(int line, int column)
{
    if (line >= lineCount()) {
        loadLine(lineCount());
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

void qProgText::nextReadLine()
{
    loadLine(srcLine < lineCount() ? srcLine + 1 : lineCount());
    srcColumn = 0;
}

void qProgText::skipBlanks(bool acrossLines)
{
    loadLine(srcLine);
    while (srcLine < lineCount()) {
        if (srcColumn < srcLineLength) {
            if (!isReadBlank(srcCursor[srcColumn]))
                return;
            ++srcColumn;
        } else {
            if (!acrossLines)
                return;
            nextReadLine();
        }
    }
}

int qProgText::skipTo(bool digitsOnly)
{
    loadLine(srcLine);
    while (srcLine < lineCount()) {
        bool inWord = false;
        while (srcColumn < srcLineLength) {
            char c = srcCursor[srcColumn];
            if (inWord) {
                // The character that ends a word is never a number's start.
                if (!isLetter(c) && !isDigit(c))
                    inWord = false;
                ++srcColumn;
                continue;
            }
            if (isLetter(c)) {
                inWord = true;
                ++srcColumn;
                continue;
            }
            if (isDigit(c))
                return 1;
            if (!digitsOnly && (c == '-' || c == '+' || c == '.') && srcColumn + 1 < srcLineLength &&
                isDigit(srcCursor[srcColumn + 1]))
                return 1;
            ++srcColumn;
        }
        nextReadLine();
    }
    readAtEnd = 1;
    return 0;
}

int qProgText::skipToNumber() { return skipTo(false); }

int qProgText::skipToDigit() { return skipTo(true); }

void qProgText::readNumber(double& value)
{
    loadLine(srcLine);
    std::string taken;
    bool point = false, exponent = false;
    while (srcColumn < srcLineLength) {
        char c = srcCursor[srcColumn];
        bool take;
        if (isDigit(c))
            take = true;
        else if (c == '.')
            take = !point && !exponent;
        else if (c == 'e' || c == 'E')
            take = !exponent;
        else if (c == '+' || c == '-')
            take = taken.empty() || taken.back() == 'e' || taken.back() == 'E';
        else
            take = false;
        if (!take)
            break;
        if (c == '.')
            point = true;
        if (c == 'e' || c == 'E')
            exponent = true;
        taken += c;
        ++srcColumn;
    }
    readAtEnd = taken.empty() ? 1 : 0;
    value = taken.empty() ? 0.0 : std::strtod(taken.c_str(), nullptr);
}

void qProgText::readWord(std::string& word)
{
    loadLine(srcLine);
    word.clear();
    while (srcColumn < srcLineLength && !isReadBlank(srcCursor[srcColumn]))
        word += srcCursor[srcColumn++];
    readAtEnd = word.empty() ? 1 : 0;
}

void qProgText::readChar(char& c)
{
    loadLine(srcLine);
    if (srcColumn >= srcLineLength) {
        c = '0';
        readAtEnd = 1;
        return;
    }
    c = srcCursor[srcColumn++];
}

void qProgText::readRestOfLine(std::string& rest)
{
    loadLine(srcLine);
    rest.assign(srcCursor + (srcColumn < srcLineLength ? srcColumn : srcLineLength),
                srcCursor + srcLineLength);
    readAtEnd = rest.empty() && srcLineLength > 0 ? 1 : 0;
    nextReadLine();
}

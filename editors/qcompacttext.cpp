// Writing and reading the compact text form; see qcompacttext.h.
#include "editors/qcompacttext.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "editors/qblockmarks.h"
#include "foundation/qstream.h"
#include "foundation/qtextstream.h"

namespace {

// The count of leading characters a line leaves out: its whole prefix but
// the mark event of the line (the innermost column when it opens a block,
// the closing character when it ends one).
int leftOut(const char* text, int prefix)
{
    if (prefix < 2)
        return prefix;
    char inner = text[prefix - 1];
    if (inner == BLOCK_BEGIN || inner == BLOCK_ONE)
        return prefix - 2;
    if (inner == BLOCK_END)
        return prefix - 1;
    return prefix;
}

void writeInt32(qFileStream& stream, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        stream.writeByte((v >> (8 * i)) & 0xFF);
}

void readInt32(qFileStream& stream, int32_t& value)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        unsigned char b = 0;
        stream.readByte(b);
        v |= static_cast<uint32_t>(b) << (8 * i);
    }
    if (stream.good())
        value = static_cast<int32_t>(v);
}

bool isMarkEvent(const char* stored, int length, int open)
{
    int event = 0;
    if (stored[0] == BLOCK_END && open > 1)
        event = 1;
    else if ((stored[0] == BLOCK_ON || stored[0] == BLOCK_OFF) && length >= 2 &&
             (stored[1] == BLOCK_BEGIN || stored[1] == BLOCK_ONE))
        event = 2;
    return event > 0 && (length == event || !isBlockMark(stored[event]));
}

int storeInsert(qTextStream& text, int line, const char* bytes, int length)
{
    return text.qTextStream::insertLine(line, bytes, length);
}

}  // namespace

int writeCompactText(qTextStream& text, qFileStream& stream)
{
    if (stream.failed())
        return 0;
    const int count = text.lineCount();
    stream.writeChar(qCompactTextTag);
    if (count <= 0x7FFF) {
        stream.writeInt16(count);
    } else {
        stream.writeInt16(qCompactCountEscape);
        writeInt32(stream, count);
    }
    for (int line = 0; line < count && stream.good(); ++line) {
        qEditLine* record = text.lineAt(line);
        int length = record && record->text ? record->length : 0;
        if (length <= 0) {
            stream.writeInt16(0);
            continue;
        }
        int k = leftOut(record->text, blockPrefixOf(record->text, length));
        stream.writeInt16(length - k);
        stream.writeRaw(record->text + k, static_cast<std::size_t>(length - k));
    }
    return stream.good() ? 1 : 0;
}

int readCompactText(qTextStream& text, qFileStream& stream, qCompactLineInserter insertLine)
{
    if (stream.failed())
        return 0;
    if (!insertLine)
        insertLine = storeInsert;
    const int limit = text.maxLineLength > 0 && text.maxLineLength < qMaxLineLength ? text.maxLineLength
                                                                                     : qMaxLineLength;
    char tag = 0;
    int16_t shortCount = 0;
    stream.readChar(tag).readInt16(shortCount);
    int32_t count = shortCount;
    if (shortCount == qCompactCountEscape)
        readInt32(stream, count);
    if (stream.failed() || tag != qCompactTextTag || count < 0)
        return 0;

    // The line being rebuilt: the open prefix (the columns of the blocks still
    // open, each ending in BLOCK_MID) followed by the stored bytes.
    std::vector<char> buffer;
    try {
        buffer.resize(static_cast<std::size_t>(limit) + 1);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    char* line = buffer.data();
    text.suspendRecording();
    int ok = 1;
    if (count > 0 && text.lineCount() == 1 && text.qTextStream::lineLength(0) == 0)
        ok = text.deleteLine(0);
    int open = 0;
    for (int32_t n = 0; ok && n < count; ++n) {
        int16_t stored = 0;
        stream.readInt16(stored);
        if (stream.failed() || stored < 0 || open + stored > limit) {
            ok = 0;
            break;
        }
        if (stored > 0)
            stream.readRaw(line + open, static_cast<std::size_t>(stored));
        // No editor line holds a line feed (the line store splits lines
        // there), so a stored one means the record is damaged.
        if (stream.failed() || std::memchr(line + open, '\n', static_cast<std::size_t>(stored))) {
            ok = 0;
            break;
        }
        char first = stored > 0 ? line[open] : 0;
        // A mark event is a whole column opening a block or the closing
        // mark of an open one, and nothing after it is a mark. Anything else
        // (a stray mark, a middle mark, a close with no block open, two
        // columns at once) is no form the writer makes, and it would not
        // come back the same when written again: the record is damaged.
        if (isBlockMark(first) && !isMarkEvent(line + open, stored, open)) {
            ok = 0;
            break;
        }
        if (first == BLOCK_END && open > 1) {
            // The line closes the innermost open block: its last column's
            // second character becomes the closing mark.
            std::memmove(line + open - 1, line + open, static_cast<std::size_t>(stored));
            ok = insertLine(text, n, line, open - 1 + stored);
            open -= 2;
        } else if (isBlockMark(first)) {
            ok = insertLine(text, n, line, open + stored);
            if (stored >= 2 && line[open + 1] == BLOCK_BEGIN) {
                line[open + 1] = BLOCK_MID;
                open += 2;
            }
        } else {
            ok = insertLine(text, n, line, open + stored);
        }
    }
    text.resumeRecording();
    return ok && stream.good() ? 1 : 0;
}

// The compact text form of module texts: bytes of known texts, round trips
// of nested and disabled blocks and of long modules, and the reader's
// refusals of malformed forms without writing past its line buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editors/qcompacttext.h"
#include "editors/qprogtext.h"
#include "foundation/qstream.h"

namespace {

using Lines = std::vector<std::string>;

// Builds the text by appending. A new text starts with one empty line, which has to go first or it
// would stay behind as an extra last line. ASSERT_EQ leaves only this function, so after a failed
// insertion the caller carries on with a partly filled text.
void fill(qProgText& text, const Lines& lines)
{
    text.deleteLine(0);
    // Each line goes in at the current end, where no line follows whose marks it would have to
    // take. Inserted before a marked line, text with its own marks is refused.
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(text.insertLine(static_cast<int>(i), lines[i].data(), static_cast<int>(lines[i].size())), 1);
}

Lines linesOf(qProgText& text)
{
    Lines out;
    for (int i = 0; i < text.lineCount(); ++i) {
        qEditLine* record = text.lineAt(i);
        // An empty line may have a null text pointer, and the explicit length keeps mark and zero
        // bytes as they are.
        out.emplace_back(record->text ? record->text : "", static_cast<std::size_t>(record->length));
    }
    return out;
}

// A stream over a scratch file holding bytes.
struct Scratch {
    qFileStream stream;
    explicit Scratch(const std::string& bytes = {})
    {
        stream.handle = std::tmpfile();
        stream.error = stream.handle ? 0 : 1;
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), stream.handle);
        // Going back to the start lets the reader begin at the first byte, and C requires a
        // repositioning between writing and reading the same stream.
        std::rewind(stream.handle);
    }
    std::string contents()
    {
        std::fflush(stream.handle);
        std::rewind(stream.handle);
        std::string out;
        // An int keeps the byte 0xFF apart from EOF; long modules have that byte in their header.
        int c;
        while ((c = std::fgetc(stream.handle)) != EOF)
            out += static_cast<char>(c);
        return out;
    }
};

std::string compactOf(const Lines& lines)
{
    qProgText text(500);
    fill(text, lines);
    Scratch out;
    EXPECT_EQ(text.writeBinary(out.stream), 1);
    return out.contents();
}

// With a result pointer the caller judges the outcome, so refusals can be tested; without one, a
// failed read is a test failure. The lines are returned in both cases.
Lines readBack(const std::string& bytes, int* result = nullptr, int maxLine = 500)
{
    qProgText text(maxLine);
    Scratch in(bytes);
    int ok = text.readBinary(in.stream);
    if (result)
        *result = ok;
    else
        EXPECT_EQ(ok, 1);
    return linesOf(text);
}

// Takes numbers so that a form can hold zero bytes, at which a string made from a plain literal
// would end.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// Checks writer and reader separately against the same bytes, so an error that both share cannot
// cancel out. After the tag 0x0F come a 16-bit line count and, for each line, a 16-bit length and
// its stored bytes, low byte first. In the first case "def" is stored with length 3: its middle
// marks are left out and restored from the open block. A closing 0x15 stands alone and ends the
// innermost open column.
TEST(CompactText, KnownForms)
{
    struct Case {
        Lines lines;
        std::string form;
    } cases[] = {
        {{"\x10\x14" "abc", "\x10\x12" "def", "\x10\x15" "ghi"},
         bytes({0x0F, 0x03, 0x00, 0x05, 0x00, 0x10, 0x14, 0x61, 0x62, 0x63, 0x03, 0x00, 0x64, 0x65, 0x66, 0x04,
                0x00, 0x15, 0x67, 0x68, 0x69})},
        {{""}, bytes({0x0F, 0x01, 0x00, 0x00, 0x00})},
        {{"\x11\x13"}, bytes({0x0F, 0x01, 0x00, 0x02, 0x00, 0x11, 0x13})},
        // Nested: the outer column is stored only where it opens and closes.
        {{"\x10\x14" "a", "\x10\x12\x11\x14" "b", "\x10\x12\x11\x15", "\x10\x15"},
         bytes({0x0F, 0x04, 0x00, 0x03, 0x00, 0x10, 0x14, 'a', 0x03, 0x00, 0x11, 0x14, 'b', 0x01, 0x00, 0x15,
                0x01, 0x00, 0x15})},
        {{"x = 1", "\x10\x13" "y"}, bytes({0x0F, 0x02, 0x00, 0x05, 0x00, 'x', ' ', '=', ' ', '1', 0x03, 0x00,
                                          0x10, 0x13, 'y'})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compactOf(c.lines), c.form);
        EXPECT_EQ(readBack(c.form), c.lines);
    }
    // No lines at all: the initial empty line stays.
    EXPECT_EQ(readBack(bytes({0x0F, 0x00, 0x00})), Lines{""});
}

TEST(CompactText, LongModulesCarryTheirCountIn32Bits)
{
    // 32767 is the largest count that fits a signed 16-bit field, 32768 the first that does not.
    for (int n : {32767, 32768, 40000}) {
        Lines lines;
        for (int i = 0; i < n; ++i) {
            // Remainders 1 to 4 give a block's first, middle, middle and last line; the others
            // give plain or empty lines outside it.
            if (i % 7 == 1)
                lines.push_back("\x10\x14" "f" + std::to_string(i));
            else if (i % 7 == 2 || i % 7 == 3)
                lines.push_back("\x10\x12" "  s" + std::to_string(i));
            else if (i % 7 == 4)
                lines.push_back("\x10\x15" "end");
            else
                lines.push_back(i % 3 ? "x = " + std::to_string(i) : "");
        }
        std::string form = compactOf(lines);
        if (n <= 32767) {
            EXPECT_EQ(form.substr(0, 3), bytes({0x0F, n & 0xFF, n >> 8}));
        } else {
            // The 16-bit field holds -1 as a sign that a 32-bit count follows: 40000 is 0x9C40,
            // stored as FF FF 40 9C 00 00.
            EXPECT_EQ(form.substr(0, 7), bytes({0x0F, 0xFF, 0xFF, n & 0xFF, (n >> 8) & 0xFF, n >> 16, 0}));
        }
        EXPECT_EQ(readBack(form), lines) << n;
    }
}

TEST(CompactText, MalformedFormsAreRefused)
{
    struct Case {
        const char* what;
        std::string form;
    } cases[] = {
        {"wrong tag", bytes({0x0E, 0x01, 0x00, 0x00, 0x00})},
        {"negative count", bytes({0x0F, 0xFE, 0xFF})},
        {"negative 32-bit count", bytes({0x0F, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80})},
        {"negative length", bytes({0x0F, 0x01, 0x00, 0xFF, 0xFF})},
        {"short count", bytes({0x0F, 0x01})},
        {"missing line", bytes({0x0F, 0x02, 0x00, 0x00, 0x00})},
        {"short line", bytes({0x0F, 0x01, 0x00, 0x05, 0x00, 'a', 'b'})},
        {"line past the limit", std::string("\x0F\x01\x00\xF5\x01", 5) + std::string(501, 'a')},
        // Blocks opened on every line: the open prefix outgrows the limit.
        {"open prefix past the limit", [] {
             std::string f = bytes({0x0F, 0x2C, 0x01});  // 300 lines
             for (int i = 0; i < 300; ++i)
                 f += bytes({0x02, 0x00, 0x10, 0x14});
             return f;
         }()},
        {"empty", std::string()},
        // A line never holds a line feed: the line store would split it.
        {"line feed in a line", bytes({0x0F, 0x01, 0x00, 0x02, 0x00, 'a', 0x0A})},
        // Mark events the writer never makes; read, they would not be
        // written back the same.
        {"close with no block open", bytes({0x0F, 0x01, 0x00, 0x09, 0x00, 0x15, 'R', 'E', 'T', 'U', 'R', 'N', ' ', 'a'})},
        {"two closing marks", bytes({0x0F, 0x02, 0x00, 0x03, 0x00, 0x10, 0x14, 'a', 0x03, 0x00, 0x15, 0x15, 'b'})},
        {"a middle mark as event", bytes({0x0F, 0x01, 0x00, 0x03, 0x00, 0x10, 0x12, 'a'})},
        {"a lone enable mark", bytes({0x0F, 0x01, 0x00, 0x02, 0x00, 0x10, 'a'})},
        {"two columns opened at once", bytes({0x0F, 0x01, 0x00, 0x05, 0x00, 0x10, 0x14, 0x10, 0x14, 'a'})},
        {"a second character alone", bytes({0x0F, 0x01, 0x00, 0x01, 0x00, 0x13})},
    };
    for (const Case& c : cases) {
        // Starts at a value other than 0, so that the expected 0 can come only from the reader.
        int ok = -1;
        readBack(c.form, &ok);
        EXPECT_EQ(ok, 0) << c.what;
    }
    // Exactly at the limit is fine.
    int ok = -1;
    // The length bytes F4 01 are 500, one less than the F5 01 refused above. The explicit 5 keeps
    // the zero byte in the header literal.
    Lines lines = readBack(std::string("\x0F\x01\x00\xF4\x01", 5) + std::string(500, 'a'), &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(lines, Lines{std::string(500, 'a')});
}

TEST(CompactText, PlainTextAndFailedStreamsAreRefused)
{
    qProgText plain(0, true);
    Scratch out;
    EXPECT_EQ(plain.writeBinary(out.stream), 0);
    // This form is valid, as KnownForms shows, so the refusal comes from the plain text and not
    // from the bytes.
    Scratch in(bytes({0x0F, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(plain.readBinary(in.stream), 0);

    qProgText text(500);
    Scratch failed(bytes({0x0F, 0x01, 0x00, 0x00, 0x00}));
    // The bytes are valid here too; the error flag alone must stop both directions, and the text
    // must keep its initial empty line.
    failed.stream.error = 1;
    EXPECT_EQ(text.readBinary(failed.stream), 0);
    EXPECT_EQ(text.writeBinary(failed.stream), 0);
    EXPECT_EQ(linesOf(text), Lines{""});
}

// Loading must not be undoable, yet recording has to be on again afterwards so that later edits
// can be undone. The lines that compactOf inserts belong to a separate text and leave no trace in
// this one's undo state.
TEST(CompactText, ReadingRecordsNoUndo)
{
    qProgText text(500);
    Scratch in(compactOf({"\x10\x14" "a", "\x10\x15" "b"}));
    ASSERT_EQ(text.readBinary(in.stream), 1);
    EXPECT_EQ(text.canUndo(), 0);
    EXPECT_EQ(text.ops->recording, 1);
    EXPECT_TRUE(text.marksAreConsistent());
}

}  // namespace

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "foundation/qtextstream.h"
#include "linestore_helpers.h"
#include "tests/common/tavtest.h"

using linestore_test::fill;
using linestore_test::HookedStream;
using linestore_test::linesOf;
using Lines = std::vector<std::string>;

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

TEST(LineStore, ConstructionStatus) {
    {
        qTextStream s(true, true);
        EXPECT_EQ(s.status(), 0);
        EXPECT_EQ(s.maxLineLength, 32667);
        EXPECT_EQ(s.maxLineCount, 0x7FFFFF9B);
    }
    struct { long skip; int status; } cases[] = {
        {0, 2048 + 1},  // the line index
        {1, 2048 + 2},  // the operation manager
        {2, 2052},      // the manager's log
        {4, 2052},      // its redo store
    };
    for (auto c : cases) {
        qMemFailureScope fail(c.skip);
        qTextStream s(true, true);
        EXPECT_EQ(s.status(), c.status) << c.skip;
    }
    // A store whose manager lost its lists still edits; it logs nothing.
    qMemInjectFailure(2);
    qTextStream s(true, true);
    qMemClearFailure();
    EXPECT_TRUE(s.insertChars(0, 0, "abc", 3));
    EXPECT_EQ(linesOf(s), Lines({"abc"}));
    EXPECT_EQ(s.canUndo(), 0);
}

TEST(LineStore, ReadingPastTheLines) {
    qTextStream s(true, true);
    fill(s, {"abc", "", "de"});
    EXPECT_EQ(s.lineLength(10), 0);
    EXPECT_EQ(s.lineLength(-1), 0);
    EXPECT_EQ(s.charPtr(0, 3), nullptr);
    EXPECT_EQ(s.charPtr(0, -1), nullptr);
    EXPECT_EQ(s.charPtr(1, 0), nullptr);
    EXPECT_EQ(s.charAt(0, 2), 'c');
    EXPECT_EQ(s.charAt(2, 5), 0);
}

TEST(LineStore, NewlineSplitsAndOpensLines) {
    qTextStream s(true, true);
    fill(s, {"abcdef"});
    EXPECT_TRUE(s.insertChar(0, 3, '\n'));
    EXPECT_EQ(linesOf(s), Lines({"abc", "def"}));
    EXPECT_TRUE(s.insertChar(1, 0, '\n'));
    EXPECT_EQ(linesOf(s), Lines({"abc", "", "def"}));
    EXPECT_TRUE(s.insertChar(2, 3, '\n'));  // at the end: an empty line after
    EXPECT_EQ(linesOf(s), Lines({"abc", "", "def", ""}));
    // Splitting trims the blanks left at the end of the first part.
    qTextStream t(true, true);
    fill(t, {"ab cd"});
    EXPECT_TRUE(t.insertChar(0, 3, '\n'));
    EXPECT_EQ(linesOf(t), Lines({"ab", "cd"}));
    // Without the newline flag a newline is a character.
    qTextStream eq(false, false);
    fill(eq, {"ab"});
    EXPECT_TRUE(eq.insertChar(0, 1, '\n'));
    EXPECT_EQ(linesOf(eq), Lines({std::string("a\nb")}));
}

TEST(LineStore, InsertCharsForms) {
    struct Case {
        Lines before;
        int line, column;
        std::string text;
        Lines after;
    } cases[] = {
        {{"abcdef"}, 0, 2, "XY", {"abXYcdef"}},
        {{"abcdef"}, 0, 2, "XY\n", {"abXY", "cdef"}},
        {{"abcdef"}, 0, 0, "XY\n", {"XY", "abcdef"}},
        {{"ab"}, 0, 2, "XY\n", {"abXY", ""}},
        {{"ab"}, 0, 5, "XY", {"ab   XY"}},
        {{"ab"}, 1, 0, "XY", {"ab", "XY"}},           // appending a line
        {{"ab"}, 1, 2, "XY\n", {"ab", "  XY"}},       // appending, final newline dropped
        {{"ab"}, 0, 2, "  ", {"ab"}},                 // trailing blanks trimmed away
        {{"ab"}, 0, 1, "X", {"aXb"}},
    };
    for (const auto& c : cases) {
        qTextStream s(true, true);
        fill(s, c.before);
        EXPECT_TRUE(s.insertChars(c.line, c.column, c.text.data(), int(c.text.size()))) << c.text;
        EXPECT_EQ(linesOf(s), c.after) << c.text;
    }
    qTextStream s(true, true);
    fill(s, {"ab"});
    EXPECT_FALSE(s.insertChars(0, 0, "", 1));
    EXPECT_FALSE(s.insertChars(0, 0, nullptr, 3));
    EXPECT_FALSE(s.insertChars(0, 0, "ab", 0));
    EXPECT_FALSE(s.insertChars(3, 0, "ab", 2));
    EXPECT_FALSE(s.insertChars(-1, 0, "ab", 2));
    EXPECT_EQ(linesOf(s), Lines({"ab"}));
}

TEST(LineStore, LimitsCallTheHooksAndChangeNothing) {
    HookedStream s(true, true);
    const std::string big(qMaxLineLength - 1, 'a');
    fill(s, {big});
    EXPECT_TRUE(s.insertChar(0, 0, 'b'));
    EXPECT_FALSE(s.insertChar(0, 0, 'c'));
    EXPECT_EQ(s.tooLong, 1);
    EXPECT_FALSE(s.insertChars(0, 5, "xy", 2));
    EXPECT_EQ(s.tooLong, 2);
    EXPECT_EQ(s.lineLength(0), qMaxLineLength);

    s.maxLineLength = 10;
    EXPECT_FALSE(s.insertLine(1, "01234567890", 11));
    EXPECT_EQ(s.tooLong, 3);
    EXPECT_EQ(s.lineCount(), 2);  // the empty line stays
    EXPECT_EQ(s.lineLength(1), 0);

    s.maxLineCount = 2;
    EXPECT_FALSE(s.insertLine(0, "x", 1));
    EXPECT_EQ(s.tooMany, 1);
    EXPECT_EQ(s.lineCount(), 2);

    HookedStream m(true, true);
    fill(m, {"abcdefg"});
    {
        qMemFailureScope fail(0, -1);
        EXPECT_FALSE(m.insertChars(0, 7, "hi", 2));
    }
    EXPECT_EQ(m.noMemory, 1);
    EXPECT_EQ(linesOf(m), Lines({"abcdefg"}));
}

TEST(LineStore, OverwriteReplacesOrInserts) {
    qTextStream s(true, true);
    fill(s, {"abc"});
    EXPECT_TRUE(s.overwriteChar(0, 1, 'X'));
    EXPECT_TRUE(s.overwriteChar(0, 3, 'Y'));
    EXPECT_TRUE(s.overwriteChar(1, 0, 'Z'));  // past the last line
    EXPECT_EQ(linesOf(s), Lines({"aXcY", "Z"}));
    EXPECT_TRUE(s.overwriteChar(0, 3, ' '));  // trailing blank trimmed
    EXPECT_EQ(linesOf(s), Lines({"aXc", "Z"}));
}

TEST(LineStore, DeleteCharsAndJoins) {
    qTextStream s(true, true);
    fill(s, {"abc", "def", "", "g"});
    EXPECT_TRUE(s.deleteChars(0, 1, 1));
    EXPECT_EQ(linesOf(s), Lines({"ac", "def", "", "g"}));
    EXPECT_TRUE(s.deleteChars(0, 2, 1));  // at the end: joins the next line
    EXPECT_EQ(linesOf(s), Lines({"acdef", "", "g"}));
    EXPECT_TRUE(s.deleteChars(0, 3, 5));  // over the end: deletes then joins
    EXPECT_EQ(linesOf(s), Lines({"acd", "g"}));
    EXPECT_FALSE(s.deleteChars(1, 1, 1));  // end of the last, non-empty line
    EXPECT_FALSE(s.deleteChars(0, 0, 0));
    EXPECT_FALSE(s.deleteChars(5, 0, 1));
    EXPECT_TRUE(s.deleteChars(0, 5, 1));  // past the end: joins padded
    EXPECT_EQ(linesOf(s), Lines({"acd  g"}));
    EXPECT_TRUE(s.insertLine(1, nullptr, 0));
    EXPECT_TRUE(s.deleteChars(1, 0, 1));  // an empty last line goes
    EXPECT_EQ(linesOf(s), Lines({"acd  g"}));
    EXPECT_TRUE(s.deleteChars(0, 3, 1));  // trims what the deletion left
    EXPECT_EQ(linesOf(s), Lines({"acd g"}));
}

TEST(LineStore, JoinNextLine) {
    qTextStream s(true, true);
    fill(s, {"", "abc", "xy", "z"});
    EXPECT_TRUE(s.joinNextLine(0, 0, 0));  // an empty line is removed
    EXPECT_EQ(linesOf(s), Lines({"abc", "xy", "z"}));
    EXPECT_TRUE(s.joinNextLine(0, 0, 1));  // from column 1 of the next line
    EXPECT_EQ(linesOf(s), Lines({"abcy", "z"}));
    EXPECT_TRUE(s.joinNextLine(0, 6, 0));
    EXPECT_EQ(linesOf(s), Lines({"abcy  z"}));
    EXPECT_FALSE(s.joinNextLine(0, 0, 0));  // no next line

    HookedStream t(true, true);
    fill(t, {std::string(qMaxLineLength - 1, 'a'), "bc"});
    EXPECT_FALSE(t.joinNextLine(0, 0, 0));
    EXPECT_EQ(t.tooLong, 1);
    EXPECT_EQ(t.lineCount(), 2);
    EXPECT_EQ(t.lineLength(1), 2);
}

TEST(LineStore, DeleteRange) {
    struct Case {
        int l1, c1, l2, c2;
        Lines after;
    } cases[] = {
        {0, 2, 2, 1, {"abjkl"}},
        {0, 0, 2, 1, {"jkl"}},
        {0, 1, 0, 3, {"ad", "efgh", "ijkl"}},
        {1, 0, 1, 9, {"abcd", "ijkl"}},       // one whole line
        {0, 2, 1, 9, {"abijkl"}},             // the last line shorter: taken whole
        {0, 0, 9, 0, {}},                     // past the end: limited
        {0, 4, 1, 0, {"abcdefgh", "ijkl"}},   // from the end of a line to the start of the next
    };
    for (const auto& c : cases) {
        qTextStream s(true, true);
        fill(s, {"abcd", "efgh", "ijkl"});
        EXPECT_TRUE(s.deleteRange(c.l1, c.c1, c.l2, c.c2)) << c.l1 << "," << c.c1 << "," << c.l2 << "," << c.c2;
        EXPECT_EQ(linesOf(s), c.after) << c.l1 << "," << c.c1 << "," << c.l2 << "," << c.c2;
    }
    qTextStream s(true, true);
    fill(s, {"abcd"});
    EXPECT_FALSE(s.deleteRange(3, 0, 4, 0));
    EXPECT_FALSE(s.deleteRange(0, 3, 0, 2));
}

// An editor that refuses to remove some lines (a document keeps its section
// terminators): deleteRange goes through the overrides.
TEST(LineStore, DeleteRangeGoesThroughOverrides) {
    struct Keeper : qTextStream {
        using qTextStream::qTextStream;
        int deleteLine(int line) override {
            if (charAt(line, 0) == '#') return 0;
            return qTextStream::deleteLine(line);
        }
    } s(false, true);
    fill(s, {"a", "b", "#", "c", "d"});
    EXPECT_TRUE(s.deleteRange(1, 0, 4, 0));
    EXPECT_EQ(linesOf(s), Lines({"a", "#", "d"}));
}

TEST(LineStore, InsertText) {
    struct Case {
        int line, column;
        const char* text;
        Lines after;
    } cases[] = {
        {0, 2, "X", {"abXcd", "ef"}},
        {0, 2, "X\nY\nZ", {"abXcd", "Y", "Zef"}},
        {0, 2, "X\nY\n", {"abXcd", "Y", "ef"}},
        {1, 2, "X\n\nZ", {"abcd", "efX", "", "Z"}},
        {0, 0, "\nY", {"abcd", "Yef"}},
    };
    for (const auto& c : cases) {
        qTextStream s(true, true);
        fill(s, {"abcd", "ef"});
        EXPECT_TRUE(s.insertText(c.line, c.column, c.text)) << c.text;
        EXPECT_EQ(linesOf(s), c.after) << c.text;
    }
    qTextStream s(true, true);
    EXPECT_FALSE(s.insertText(0, 0, ""));
    EXPECT_FALSE(s.insertText(0, 0, nullptr));
}

TEST(LineStore, LineInformationTravelsWithTheLine) {
    static int destroyed = 0;
    struct Info : qLineInfo {
        int tag;
        explicit Info(int t) : tag(t) {}
        ~Info() override { ++destroyed; }
    };
    destroyed = 0;
    {
        qTextStream s(false, true);
        fill(s, {"a", "b"});
        s.lineAt(1)->info = new Info(7);
        s.deleteLine(1);
        EXPECT_EQ(destroyed, 0);  // saved for undo
        s.closeGroup();
        s.undo();
        ASSERT_NE(s.lineAt(1)->info, nullptr);
        EXPECT_EQ(static_cast<Info*>(s.lineAt(1)->info)->tag, 7);
        s.clear();
        EXPECT_EQ(destroyed, 1);
        fill(s, {"c"});
        s.lineAt(0)->info = new Info(8);
    }
    EXPECT_EQ(destroyed, 2);
}

// ---------------------------------------------------------------- file forms

TEST(LineStoreFiles, BinaryFormBytes) {
    const std::string path = tavTmpPath("store.bin");
    qTextStream s(true, true);
    fill(s, {"ab", ""});
    {
        qFileStream out(path, 'w');
        EXPECT_EQ(s.writeBinary(out), 1);
    }
    const std::string want("\x02\0\0\0\x02\0\0\0ab\0\0\0\0", 14);
    EXPECT_EQ(tavFileBytes(path), want);

    qTextStream t(true, true);
    fill(t, {"kept"});
    qFileStream in(path, 'r');
    EXPECT_EQ(t.readBinary(in), 1);
    EXPECT_EQ(linesOf(t), Lines({"kept", "ab", ""}));  // appended
    EXPECT_EQ(t.canUndo(), 0);                           // nothing logged
    EXPECT_EQ(t.readBinary(in), 0);                      // end of file
    EXPECT_EQ(t.ops->recording, 1);                      // resumed after failing

    qFileStream bad;
    EXPECT_EQ(s.writeBinary(bad), 0);
    EXPECT_EQ(s.readBinary(bad), 0);
}

TEST(LineStoreFiles, BinaryFormRejectsCorruptLengths) {
    const std::string path = tavTmpPath("corrupt.bin");
    writeFile(path, std::string("\x02\0\0\0\xff\xff\xff\xff", 8));
    qTextStream s(true, true);
    qFileStream in(path, 'r');
    EXPECT_EQ(s.readBinary(in), 0);
    writeFile(path, std::string("\x01\0\0\0\x40\x9c\0\0", 8));  // 40000 bytes
    qFileStream in2(path, 'r');
    EXPECT_EQ(s.readBinary(in2), 0);
}

TEST(LineStoreFiles, PlainTextRoundTrip) {
    const std::string path = tavTmpPath("store.txt");
    qTextStream s(true, true);
    fill(s, {"first", "", "third line"});
    {
        qFileStream out(path, 's');
        EXPECT_EQ(s.writeTextFile(out), 1);
    }
    EXPECT_EQ(tavFileBytes(path), "first\n\nthird line\n");
    qTextStream t(true, true);
    fill(t, {"replaced"});
    qFileStream in(path, 't');
    EXPECT_EQ(t.readTextFile(in), 1);
    EXPECT_EQ(linesOf(t), Lines({"first", "", "third line"}));
    EXPECT_EQ(t.canUndo(), 0);

    qTextStream empty(true, true);
    {
        qFileStream out(path, 's');
        EXPECT_EQ(empty.writeTextFile(out), 1);
    }
    EXPECT_EQ(tavFileBytes(path), "");
    qFileStream in2(path, 't');
    EXPECT_EQ(t.readTextFile(in2), 1);
    EXPECT_EQ(t.lineCount(), 0);
}

TEST(LineStoreFiles, PlainTextCharacters) {
    struct Case {
        std::string bytes;
        Lines lines;
    } cases[] = {
        // Not valid UTF-8: 1252 bytes, each kept where 1252 has a character
        // (È, €, the no-break blank), 0x81 as the character 1252 lacks
        // (qLackedChar), the other four undefined bytes as ~.
        {"a\tb\xc8" "c\n", {"a b\xc8" "c"}},
        {"\x80\xa0\xff|\x81\x8d\x8f\x90\x9d", {"\x80\xa0\xff|\x81~~~~"}},
        // Valid UTF-8: é, € and ° become their 1252 bytes, α and the arrow
        // (no 1252 byte) one lacked character each, a byte-order mark at
        // the start nothing.
        {"caf\xc3\xa9 \xe2\x82\xac \xc2\xb0\n\xce\xb1\xe2\x86\x92!", {"caf\xe9 \x80 \xb0", "\x81\x81!"}},
        {"\xef\xbb\xbf" "bom\r\n\xc3\xa9\r\n", {"bom", "\xe9"}},
        // A C1 control written in UTF-8 has no 1252 byte either.
        {"\xc2\x81\xc2\x85x", {"\x81\x81x"}},
        // One byte that is not UTF-8 makes the whole file 1252: the
        // two bytes of é stay two characters (Ã and ©).
        {"caf\xc3\xa9\n\xe9t\xe9\n", {"caf\xc3\xa9", "\xe9t\xe9"}},
        {"dos\r\nline\r\n", {"dos", "line"}},
        {"cr\ralone\r", {"cr~alone~"}},
        {std::string("nul\0ends", 8), {"nul", "ends"}},
        {"no end", {"no end"}},
        {"\n\n", {"", ""}},
        {"\x7f\x01", {"~~"}},
    };
    const std::string path = tavTmpPath("chars.txt");
    for (const auto& c : cases) {
        writeFile(path, c.bytes);
        qTextStream s(true, true);
        qFileStream in(path, 't');
        EXPECT_EQ(s.readTextFile(in), 1);
        EXPECT_EQ(linesOf(s), c.lines) << c.bytes;
    }
}

TEST(LineStoreFiles, LongLinesBreakAfterTheLastBlank) {
    const std::string path = tavTmpPath("long.txt");
    // 40000 characters with blanks: the break follows the last blank before
    // position 32667.
    std::string line;
    while (line.size() < 40000) line += "word ";
    line.resize(40000);
    writeFile(path, line + "\nnext\n");
    qTextStream s(true, true);
    qFileStream in(path, 't');
    ASSERT_EQ(s.readTextFile(in), 1);
    const std::size_t cut = line.rfind(' ', qMaxLineLength - 1) + 1;
    ASSERT_EQ(s.lineCount(), 3);
    EXPECT_EQ(linesOf(s)[0], line.substr(0, cut));
    EXPECT_EQ(linesOf(s)[1], line.substr(cut));
    EXPECT_EQ(linesOf(s)[2], "next");

    // Without blanks the first line holds exactly 32667 characters.
    writeFile(path, std::string(40000, 'x'));
    qFileStream in2(path, 't');
    ASSERT_EQ(s.readTextFile(in2), 1);
    ASSERT_EQ(s.lineCount(), 2);
    EXPECT_EQ(s.lineLength(0), qMaxLineLength);
    EXPECT_EQ(s.lineLength(1), 40000 - qMaxLineLength);

    // Exactly 32667 characters before the line feed stay one line.
    writeFile(path, std::string(qMaxLineLength, 'y') + "\n");
    qFileStream in3(path, 't');
    ASSERT_EQ(s.readTextFile(in3), 1);
    EXPECT_EQ(s.lineCount(), 1);
}

TEST(LineStoreFiles, PlainTextFailures) {
    const std::string path = tavTmpPath("fail.txt");
    writeFile(path, "a\nb\n");
    qTextStream s(true, true);
    {
        qFileStream in(path, 't');
        qMemFailureScope fail(0);  // the file's bytes
        EXPECT_EQ(s.readTextFile(in), 0);
    }
    {
        qFileStream in(path, 't');
        qMemFailureScope fail(1);  // the work buffer
        EXPECT_EQ(s.readTextFile(in), 0);
    }
    // A stream of unknown size (a pipe) longer than the first block grows
    // it; a growth that fails fails the read.
    const std::string fifo = tavTmpPath("fail.fifo");
    std::string piped;
    for (int k = 0; k < 200; ++k) piped += std::string(999, 'x') + "\n";
    piped += "last \xc3\xa9";
    for (const bool failGrowth : {false, true}) {
        std::remove(fifo.c_str());
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::thread writer([&] { writeFile(fifo, piped); });
        qFileStream in(fifo, 't');
        ASSERT_TRUE(in.isOpen());
        {
            qMemFailureScope fail(failGrowth ? 1 : 1000000);
            EXPECT_EQ(s.readTextFile(in), failGrowth ? 0 : 1);
        }
        // The writer ends however much was read.
        char rest[4096];
        while (std::fread(rest, 1, sizeof rest, in.handle) > 0) {
        }
        in.close();
        writer.join();
        if (!failGrowth) {
            const Lines read = linesOf(s);
            ASSERT_EQ(read.size(), 201u);
            EXPECT_EQ(read[0], std::string(999, 'x'));
            EXPECT_EQ(read[199], std::string(999, 'x'));
            EXPECT_EQ(read[200], "last \xe9");
        }
    }
    EXPECT_EQ(s.ops->recording, 1);
    qFileStream bad;
    EXPECT_EQ(s.readTextFile(bad), 0);
    EXPECT_EQ(s.writeTextFile(bad), 0);
}

TEST(LineStoreFiles, ReadLine) {
    const std::string path = tavTmpPath("readline.bin");
    writeFile(path, "abcdef");
    qTextStream s(false, true);
    qFileStream in(path, 'r');
    qEditLine* rec = s.readLine(in, 3);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->view(), "abc");
    EXPECT_NE(s.readLine(in, 0), nullptr);
    EXPECT_EQ(s.readLine(in, 10), nullptr);  // short read: the appended line stays
    EXPECT_EQ(s.lineCount(), 3);
    EXPECT_EQ(s.readLine(in, 1), nullptr);   // the error word is set
    EXPECT_EQ(s.lineCount(), 3);
}

// The program editor's compact text form byte for byte, long texts, and the
// clipboard: private data with marks and folds, plain text line ends, the
// refusals.
#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/qstream.h"
#include "platform/qt/zclipboard.h"
#include "prog_test_util.h"

namespace {

class ProgClipTest : public ProgFixture, public ::testing::Test {
protected:
    // Per test: ctest runs the tests of this file in parallel processes.
    std::string path(const char* name) {
        return ::testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
    }
    std::string writeCompact() {
        const std::string p = path("compact.bin");
        {
            qFileStream s;
            EXPECT_TRUE(s.open(p, 'w'));
            EXPECT_EQ(ed->writeCompactText(s), 1);
        }
        std::string bytes;
        FILE* f = std::fopen(p.c_str(), "rb");
        for (int c; f && (c = std::fgetc(f)) != EOF;) bytes += char(c);
        if (f) std::fclose(f);
        return bytes;
    }
    // A fresh editor of the pane's kind reading the bytes.
    std::vector<std::string> readCompact(const std::string& bytes, int* result = nullptr) {
        const std::string p = path("compact_in.bin");
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        qProgEditor other(nullptr, nullptr, 0, 500, 0);
        qFileStream s;
        EXPECT_TRUE(s.open(p, 'r'));
        const int r = other.readCompactText(s);
        if (result) *result = r;
        std::vector<std::string> out;
        for (int i = 0; i < other.lineCount(); ++i) out.push_back(other.lineText(i));
        return out;
    }
    std::string hex(const std::string& s) {
        std::string out;
        char b[4];
        for (unsigned char c : s) {
            std::snprintf(b, sizeof b, "%02X ", c);
            out += b;
        }
        return out;
    }
};

TEST_F(ProgClipTest, CompactFormBytes) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    const Case cases[] = {
        {marks("OB") + "abc\n" + marks("OM") + "def\n" + marks("OE") + "ghi",
         std::string("\x0F\x03\x00\x05\x00\x10\x14" "abc\x03\x00" "def\x04\x00\x15" "ghi", 21)},
        {"", std::string("\x0F\x01\x00\x00\x00", 5)},
        {marks("F1") + "x\ny", std::string("\x0F\x02\x00\x03\x00\x11\x13x\x01\x00y", 11)},
        {marks("OB") + "a\n" + marks("OMOB") + "b\n" + marks("OMOE") + "c\n" + marks("OE") + "d",
         std::string("\x0F\x04\x00\x03\x00\x10\x14" "a\x03\x00\x10\x14" "b\x02\x00\x15" "c\x02\x00\x15" "d", 21)},
    };
    for (const Case& c : cases) {
        setText(c.text);
        const std::string bytes = writeCompact();
        EXPECT_EQ(hex(bytes), hex(c.bytes)) << hex(c.text);
        int r = 0;
        EXPECT_EQ(readCompact(bytes, &r), lines());
        EXPECT_EQ(r, 1);
    }
}

TEST_F(ProgClipTest, FortyThousandLinesRoundTrip) {
    std::string text;
    for (int i = 0; i < 40000; ++i) {
        if (i % 10 == 3) text += marks("OB");
        else if (i % 10 == 4 || i % 10 == 5) text += marks("OM");
        else if (i % 10 == 6) text += marks("OE");
        text += "v" + std::to_string(i) + " = " + std::to_string(i % 97);
        if (i + 1 < 40000) text += '\n';
    }
    setText(text);
    ASSERT_EQ(ed->lineCount(), 40000);
    const std::string bytes = writeCompact();
    EXPECT_EQ(hex(bytes.substr(0, 7)), hex(std::string("\x0F\xFF\xFF\x40\x9C\x00\x00", 7)));
    int r = 0;
    EXPECT_EQ(readCompact(bytes, &r), lines());
    EXPECT_EQ(r, 1);
}

TEST_F(ProgClipTest, FoldedBlockCopiedAndPastedKeepsItsFold) {
    setText("a\n" + marks("OB") + "b\n" + marks("OM") + "c\n" + marks("OE") + "d\ne");
    ed->placeCaret(1, 0);
    ed->toggleFold();
    ASSERT_EQ(ed->foldList.foldLengthAt(1), 2);
    ed->setSelectionView(0, 1, 0, 2);  // the header's row with its line break
    std::string priv, plain;
    bool cut = false;
    ASSERT_TRUE(ed->selectionData(priv, plain, cut));
    // The block's last line break closes the block: no 10 after it.
    EXPECT_EQ(hex(priv), hex(std::string("\x16\x02\x00\x00\x00\x10\x14" "b\n" "c\n" "\x15" "d", 13)));
    EXPECT_EQ(plain, "b\r\nc\r\nd\r\n");
    ed->copy();
    EXPECT_TRUE(zClipboard::hasFormat(zCF_EDITOR));
    EXPECT_EQ(zClipboard::privateData(zCF_EDITOR), priv);
    ed->clearSelection();
    ed->placeCaret(2, 1);  // after "e"
    ed->paste();
    EXPECT_EQ(lines(), (std::vector<std::string>{"a", marks("OB") + "b", marks("OM") + "c", marks("OE") + "d", "e",
                                                 marks("OB") + "b", marks("OM") + "c", marks("OE") + "d", ""}));
    EXPECT_EQ(ed->foldList.foldLengthAt(5), 2);
    EXPECT_TRUE(ed->marksAreConsistent());
}

TEST_F(ProgClipTest, PlainTextLineEndsAndControlCharacters) {
    setText("");
    ed->pasteText("a\r\nb\rc\nd\te\x01\xE9");
    EXPECT_EQ(lines(), (std::vector<std::string>{"a", "b", "c", "d e \xE9"}));
    EXPECT_EQ(caretRow(), 3);
    EXPECT_EQ(caretCol(), 5);
}

// Plain text lines longer than the line length wrap onto new lines at the
// room each line has left (the rest of the line the paste went into counts),
// and the text's own line breaks stay where they were: nothing is lost, and
// the message says so (it said "truncated" while cutting nothing).
TEST_F(ProgClipTest, LongPastedLinesWrapWhereTheRoomEnds) {
    const std::string L(1200, 'L'), M(600, 'M');
    setText("abcXYZ\nnext");
    ed->placeCaret(0, 3);
    ed->pasteText(L + "\r\n" + M);
    EXPECT_EQ(lines(), (std::vector<std::string>{"abc" + std::string(494, 'L'), std::string(497, 'L'),
                                                 std::string(209, 'L'), std::string(497, 'M'),
                                                 std::string(103, 'M') + "XYZ", "next"}));
    EXPECT_EQ(caretRow(), 4);
    EXPECT_EQ(caretCol(), 103);
    EXPECT_EQ(lastMessage(), "Long line(s) wrapped onto new lines of at most 500 characters");
    // Lines that fit say nothing.
    const std::size_t said = ui.requests().size();
    setText("");
    ed->pasteText(std::string(500, 'F') + "\r\n" + std::string(499, 'G'));
    EXPECT_EQ(lines(), (std::vector<std::string>{std::string(500, 'F'), std::string(499, 'G')}));
    EXPECT_EQ(ui.requests().size(), said);
    // One line of 2 MB: 4,000 full lines, byte for byte.
    std::string big(2000000, 'x');
    for (size_t i = 0; i < big.size(); i += 7) big[i] = char('a' + i % 26);
    setText("");
    ed->pasteText(big);
    const std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 4000u);
    std::string joined;
    for (const std::string& l : got) {
        EXPECT_EQ(l.size(), 500u);
        joined += l;
    }
    EXPECT_TRUE(joined == big);
}

// Text from outside with block marks at its lines' starts (a module file,
// tavrun's examples, the help) pastes as its blocks when the marks form
// blocks as the editor's own text must; a mark sequence that does not
// form blocks, and marks inside a line, paste as blanks.
TEST_F(ProgClipTest, PastedTextKeepsBlockMarksThatFormBlocks) {
    struct Case {
        std::string pasted;
        std::vector<std::string> lines;
    };
    const std::string OB = marks("OB"), OE = marks("OE"), OM = marks("OM");
    const Case cases[] = {
        {"a\r\n" + OB + "b\r\n" + OE + "c\r\nd",
         {"a", OB + "b", OE + "c", "d"}},
        {OB + "p\n" + marks("OMOB") + "q\n" + marks("OMOE") + "r\n" + OE + "s\n",
         {OB + "p", marks("OMOB") + "q", marks("OMOE") + "r", OE + "s", ""}},
        {marks("F1") + "off\tone\nx", {marks("F1") + "off one", "x"}},
        // Never closed: blanks.
        {OB + "b\nc", {"  b", "c"}},
        // A middle mark with no block open: blanks.
        {OM + "m\nz", {"  m", "z"}},
        // A mark inside a line is a blank however the lines begin; what
        // followed the caret goes on below the block that closed.
        {OB + "u\x10v\n" + OE + "w", {OB + "u v", OE + "w", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.pasted));
        setText("");
        ed->pasteText(c.pasted);
        EXPECT_EQ(lines(), c.lines);
        EXPECT_TRUE(ed->marksAreConsistent());
    }
    // A module file of the examples pastes as the program it is.
    std::FILE* f = std::fopen(TAV_EXAMPLES_DIR "/control.tvm", "rb");
    ASSERT_NE(f, nullptr);
    std::string file;
    for (int ch; (ch = std::fgetc(f)) != EOF;) file += char(ch);
    std::fclose(f);
    setText("");
    ed->pasteText(file);
    std::vector<std::string> expected;
    for (size_t i = 0; i <= file.size();) {
        const size_t j = std::min(file.find('\n', i), file.size());
        expected.push_back(file.substr(i, j - i));
        i = j + 1;
    }
    EXPECT_EQ(lines(), expected);
    EXPECT_TRUE(ed->marksAreConsistent());
}

TEST_F(ProgClipTest, PasteInsideMarksBeepsAndOnAFoldedHeaderIsRefused) {
    setText(marks("OB") + "x\n" + marks("OE") + "y");
    ed->placeCaret(0, 1);
    const int beeps = zApp::instance().beepCount();
    ed->pasteText("zz");
    EXPECT_EQ(lines(), (std::vector<std::string>{marks("OB") + "x", marks("OE") + "y"}));
    EXPECT_EQ(zApp::instance().beepCount(), beeps + 1);
    ed->placeCaret(0, 2);
    ed->toggleFold();
    ed->placeCaret(0, 2);
    ed->pasteText("zz");
    EXPECT_EQ(lastMessage(), "Unfold block before inserting");
    EXPECT_EQ(lines(), (std::vector<std::string>{marks("OB") + "x", marks("OE") + "y"}));
}

TEST_F(ProgClipTest, WholeBlockCopiedFromItsMarksPastesAsABlock) {
    setText("p\n" + marks("OB") + "b\n" + marks("OE") + "d\nq\nr");
    ed->setSelectionView(0, 1, 0, 3);
    std::string priv, plain;
    bool cut = false;
    ASSERT_TRUE(ed->selectionData(priv, plain, cut));
    EXPECT_EQ(hex(priv), hex(std::string("\x10\x14" "b\n\x15" "d", 6)));
    ed->setSelectionView(0, 0, 0, 0);
    ed->placeCaret(4, 0);  // the start of "r"
    ed->pastePrivate(priv);
    EXPECT_EQ(lines(), (std::vector<std::string>{"p", marks("OB") + "b", marks("OE") + "d", "q",
                                                 marks("OB") + "b", marks("OE") + "d", "r"}));
    EXPECT_TRUE(ed->marksAreConsistent());
}

}  // namespace

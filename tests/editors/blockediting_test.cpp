// Block editing on the program text's lines: inserted lines take their
// neighbour's marks, deleted lines hand marks on or merge sibling blocks,
// joins respect depth, and mark characters act on whole blocks. Texts are
// written with readable marks before a colon: o on, x off, | middle,
// 1 one-line, b begin, e end ("ob:abc" is the first line of an enabled
// block holding "abc").
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "editors/qprogtext.h"

namespace {

using Lines = std::vector<std::string>;

std::string marked(const std::string& readable)
{
    std::size_t colon = readable.find(':');
    if (colon == std::string::npos)
        return readable;
    std::string out;
    for (std::size_t i = 0; i < colon; ++i) {
        switch (readable[i]) {
        case 'o': out += BLOCK_ON; break;
        case 'x': out += BLOCK_OFF; break;
        case '|': out += BLOCK_MID; break;
        case '1': out += BLOCK_ONE; break;
        case 'b': out += BLOCK_BEGIN; break;
        case 'e': out += BLOCK_END; break;
        default: ADD_FAILURE() << "bad mark in " << readable;
        }
    }
    return out + readable.substr(colon + 1);
}

std::string readable(const std::string& line)
{
    std::string marks, text;
    std::size_t i = 0;
    for (; i < line.size() && isBlockMark(line[i]); ++i)
        marks += "ox|1be"[line[i] - BLOCK_ON];
    text = line.substr(i);
    return marks.empty() ? text : marks + ":" + text;
}

struct Text {
    qProgText text{500};
    explicit Text(const Lines& lines)
    {
        text.suspendRecording();
        text.qTextStream::deleteLine(0);
        for (const std::string& l : lines) {
            std::string m = marked(l);
            text.qTextStream::insertLine(text.lineCount(), m.data(), static_cast<int>(m.size()));
        }
        text.resumeRecording();
        EXPECT_TRUE(text.marksAreConsistent()) << "fixture";
    }
    Lines lines()
    {
        Lines out;
        for (int i = 0; i < text.lineCount(); ++i) {
            qEditLine* r = text.lineAt(i);
            out.push_back(readable(std::string(r->text ? r->text : "", static_cast<std::size_t>(r->length))));
        }
        return out;
    }
};

TEST(BlockEditing, InsertedLinesTakeTheNeighboursMarks)
{
    struct Case {
        Lines before;
        bool after;  // insertLineAfter, else insertLine (before)
        int line;
        Lines expected;
    } cases[] = {
        // Middle line: the new line is a middle line too.
        {{"ob:a", "o|:m", "oe:z"}, false, 1, {"ob:a", "o|:new", "o|:m", "oe:z"}},
        {{"ob:a", "o|:m", "oe:z"}, true, 1, {"ob:a", "o|:m", "o|:new", "oe:z"}},
        // First line.
        {{"ob:a", "oe:z"}, false, 0, {"ob:new", "o|:a", "oe:z"}},
        {{"ob:a", "oe:z"}, true, 0, {"ob:a", "o|:new", "oe:z"}},
        // Last line.
        {{"ob:a", "oe:z"}, false, 1, {"ob:a", "o|:new", "oe:z"}},
        {{"ob:a", "oe:z"}, true, 1, {"ob:a", "o|:z", "oe:new"}},
        // One-line block.
        {{"x1:a"}, false, 0, {"xb:new", "xe:a"}},
        {{"x1:a"}, true, 0, {"xb:a", "xe:new"}},
        // Only the innermost column changes.
        {{"ob:", "o|o1:a", "oe:"}, true, 1, {"ob:", "o|ob:a", "o|oe:new", "oe:"}},
        // No prefix: the plain insertion.
        {{"a", "o1:b"}, true, 0, {"a", "new", "o1:b"}},
        {{"a"}, true, 1, {"a", "new"}},
        {{"o1:a"}, true, -1, {"new", "o1:a"}},
    };
    for (const Case& c : cases) {
        Text t(c.before);
        int ok = c.after ? t.text.insertLineAfter(c.line, "new", 3) : t.text.insertLine(c.line, "new", 3);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(t.lines(), c.expected) << c.before[0] << (c.after ? " after " : " before ") << c.line;
        EXPECT_TRUE(t.text.marksAreConsistent());
    }
}

TEST(BlockEditing, InsertedTextNeverCarriesMarksPastAPrefix)
{
    Text t({"ob:a", "oe:z"});
    std::string bad = marked("o1:x");
    EXPECT_EQ(t.text.insertLine(1, bad.data(), static_cast<int>(bad.size())), 0);
    EXPECT_EQ(t.text.insertLineAfter(0, bad.data(), static_cast<int>(bad.size())), 0);
    EXPECT_EQ(t.lines(), (Lines{"ob:a", "oe:z"}));
    // Text is cut to the line limit after the prefix.
    std::string longText(600, 'q');
    EXPECT_EQ(t.text.insertLineAfter(0, longText.data(), 600), 1);
    EXPECT_EQ(t.text.lineLength(1), 500);
}

TEST(BlockEditing, DeletedLinesKeepBlocksWellFormed)
{
    struct Case {
        Lines before;
        int line;
        int result;
        Lines expected;
    } cases[] = {
        // The separator of two sibling blocks merges them.
        {{"ob:a", "oe:b", "", "ob:c", "oe:d"}, 2, 1, {"ob:a", "o|:b", "o|:c", "oe:d"}},
        {{"o1:a", "", "o1:c"}, 1, 1, {"ob:a", "oe:c"}},
        // The lower block takes the upper block's state.
        {{"o1:a", "", "xb:c", "xe:d"}, 1, 1, {"ob:a", "o|:c", "oe:d"}},
        {{"x1:a", "", "o1:c"}, 1, 1, {"xb:a", "xe:c"}},
        // Inner siblings.
        {{"ob:", "o|o1:a", "o|:", "o|o1:c", "oe:"}, 2, 1, {"ob:", "o|ob:a", "o|oe:c", "oe:"}},
        // First and last lines hand their marks on.
        {{"ob:a", "oe:b"}, 0, 1, {"o1:b"}},
        {{"ob:a", "oe:b"}, 1, 1, {"o1:a"}},
        {{"ob:a", "o|:m", "oe:b"}, 0, 1, {"ob:m", "oe:b"}},
        {{"ob:a", "o|:m", "oe:b"}, 2, 1, {"ob:a", "oe:m"}},
        // Before a deeper line only the text goes.
        {{"ob:a", "o|o1:b", "oe:"}, 0, 1, {"ob:", "o|o1:b", "oe:"}},
        {{"ob:", "o|o1:b", "oe:z"}, 2, 1, {"ob:", "o|o1:b", "oe:"}},
        // Plain cases.
        {{"ob:a", "o|:m", "oe:b"}, 1, 1, {"ob:a", "oe:b"}},
        {{"o1:a", "b"}, 0, 1, {"b"}},
        {{"a", "b"}, 1, 1, {"a"}},
    };
    for (const Case& c : cases) {
        Text t(c.before);
        EXPECT_EQ(t.text.deleteLine(c.line), c.result);
        EXPECT_EQ(t.lines(), c.expected) << c.before[0] << " line " << c.line;
        EXPECT_TRUE(t.text.marksAreConsistent());
    }
}

TEST(BlockEditing, JoinsOnlyLinesOfEqualDepth)
{
    struct Case {
        Lines before;
        int line, column, result;
        Lines expected;
    } cases[] = {
        {{"ob:a", "oe:b"}, 0, 3, 1, {"o1:ab"}},
        {{"ob:a", "o|:b", "oe:c"}, 0, 3, 1, {"ob:ab", "oe:c"}},
        {{"a", "b"}, 0, 1, 1, {"ab"}},
        {{"a", "o1:b"}, 0, 1, 0, {"a", "o1:b"}},
        {{"", "o1:b"}, 0, 0, 1, {"o1:b"}},
        {{"o1:a", "b"}, 0, 3, 0, {"o1:a", "b"}},
        {{"a"}, 0, 1, 1, {"a"}},
    };
    for (const Case& c : cases) {
        Text t(c.before);
        EXPECT_EQ(t.text.joinNextLine(c.line, c.column), c.result) << c.before[0];
        EXPECT_EQ(t.lines(), c.expected) << c.before[0];
        EXPECT_TRUE(t.text.marksAreConsistent());
    }
    // The line store's deletion at a line's end reaches the same join.
    Text t({"ob:a", "oe:b"});
    EXPECT_EQ(t.text.deleteChars(0, 3, 1), 1);
    EXPECT_EQ(t.lines(), (Lines{"o1:ab"}));
}

TEST(BlockEditing, MarkCharactersActOnWholeBlocks)
{
    {
        Text t({"ob:a", "o|o1:b", "oe:c"});
        EXPECT_EQ(t.text.deleteCharsAt(1, 1, 1), 1);  // the outer block's mark
        EXPECT_EQ(t.lines(), (Lines{"a", "o1:b", "c"}));
    }
    {
        Text t({"xb:a", "xe:b"});
        EXPECT_EQ(t.text.deleteCharsAt(1, 0, 1), 1);  // a disabled mark enables
        EXPECT_EQ(t.lines(), (Lines{"ob:a", "oe:b"}));
    }
    {
        Text t({"ob:a", "o|o1:b", "oe:c"});
        EXPECT_EQ(t.text.deleteCharsAt(1, 0, 4), 0);  // marks alone never go
        EXPECT_EQ(t.text.deleteCharsAt(1, 3, 2), 1);  // from the prefix on
        EXPECT_EQ(t.lines(), (Lines{"ob:a", "o|o1:", "oe:c"}));
        EXPECT_EQ(t.text.deleteCharsAt(1, 7, 1), 0);  // past the end: a join, refused
        EXPECT_EQ(t.lines(), (Lines{"ob:a", "o|o1:", "oe:c"}));
    }
    {
        Text t({"ob:a", "o|o1:b", "oe:c"});
        EXPECT_EQ(t.text.toggleBlockEnabled(1, 9), 1);  // past the marks: innermost
        EXPECT_EQ(t.lines(), (Lines{"ob:a", "o|x1:b", "oe:c"}));
        EXPECT_EQ(t.text.toggleBlockEnabled(2, 0), 1);
        EXPECT_EQ(t.lines(), (Lines{"xb:a", "x|x1:b", "xe:c"}));
        EXPECT_EQ(t.text.removeBlock(1, 3), 1);
        EXPECT_EQ(t.lines(), (Lines{"xb:a", "x|:b", "xe:c"}));
        EXPECT_EQ(t.text.removeBlock(1, 2), 0);
        EXPECT_EQ(t.text.toggleBlockEnabled(5, 0), 0);
    }
    qProgText plain(0, true);
    EXPECT_EQ(plain.removeBlock(0, 0), 0);
    EXPECT_EQ(plain.toggleBlockEnabled(0, 0), 0);
}

TEST(BlockEditing, RandomEditsKeepMarksConsistentAndUndoRestoresAll)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        Text t({"x = 1", "", "ob:a", "o|o1:b", "o|:", "o|o1:c", "oe:d", "", "x1:e"});
        Lines first = t.lines();
        t.text.closeGroup();
        std::mt19937 rng(seed);
        int steps = 0;
        for (int i = 0; i < 300; ++i) {
            int n = t.text.lineCount();
            int line = static_cast<int>(rng() % static_cast<unsigned>(n));
            int caretLine = line, caretColumn = static_cast<int>(rng() % 6);
            switch (rng() % 9) {
            case 8: t.text.newLineOnMark(caretLine, caretColumn); break;
            case 6: t.text.makeBlockAtCaret(caretLine, caretColumn); break;
            case 7: {
                int last = std::min(n - 1, line + static_cast<int>(rng() % 4));
                // At the top level (the editor confines deeper ones to the
                // current block before it asks).
                t.text.makeBlockOverLines(line, last, 0, caretLine, caretColumn);
                break;
            }
            case 0: t.text.insertLine(line, "i", 1); break;
            case 1: t.text.insertLineAfter(line, "j", 1); break;
            case 2: if (n > 1) t.text.deleteLine(line); break;
            case 3: t.text.joinNextLine(line, t.text.lineLength(line)); break;
            case 4: t.text.toggleBlockEnabled(line, 0); break;
            default: t.text.deleteCharsAt(line, static_cast<int>(rng() % 6), 1); break;
            }
            int bad = -1;
            ASSERT_TRUE(t.text.marksAreConsistent(&bad)) << "seed " << seed << " step " << i << " line " << bad;
            if (t.text.closeGroup())
                ++steps;
        }
        for (int i = 0; i < steps + 5; ++i)
            t.text.undo();
        EXPECT_EQ(t.lines(), first) << "seed " << seed;
    }
}

}  // namespace

namespace {

TEST(BlockEditing, BlockAtTheCaret)
{
    struct Case {
        Lines before;
        int line, column;
        Lines expected;
        int caretLine, caretColumn;
    } cases[] = {
        // Mid-line without marks: the rest becomes a one-line block.
        {{"abcdef"}, 0, 3, {"abc", "o1:def"}, 1, 2},
        {{"abc"}, 0, 0, {"o1:abc"}, 0, 2},
        // On a block's first line the line is split even right after the marks.
        {{"ob:abc", "oe:z"}, 0, 2, {"ob:", "o|o1:abc", "oe:z"}, 1, 4},
        // On a one-line block the block first grows an end line.
        {{"o1:abc"}, 0, 3, {"ob:a", "o|o1:bc", "oe:"}, 1, 4},
        // In a middle line right after the marks: no split.
        {{"ob:a", "o|:b", "oe:c"}, 1, 2, {"ob:a", "o|o1:b", "oe:c"}, 1, 4},
        // Just below a block: a separator between the two.
        {{"o1:a", "b"}, 1, 0, {"o1:a", "", "o1:b"}, 2, 2},
        // Just above a block.
        {{"b", "o1:a"}, 0, 0, {"o1:b", "", "o1:a"}, 0, 2},
        // On a mark: the block is wrapped with an empty first and last line.
        {{"ob:a", "oe:b"}, 1, 0, {"ob:", "o|ob:a", "o|oe:b", "oe:"}, 1, 0},
        {{"x", "o1:a", "y"}, 1, 1, {"x", "ob:", "o|o1:a", "oe:", "y"}, 1, 0},
    };
    for (const Case& c : cases) {
        Text t(c.before);
        int line = c.line, column = c.column;
        EXPECT_EQ(t.text.makeBlockAtCaret(line, column), 1) << c.before[0];
        EXPECT_EQ(t.lines(), c.expected) << c.before[0] << " at " << c.line << "," << c.column;
        EXPECT_EQ(line, c.caretLine) << c.before[0];
        EXPECT_EQ(column, c.caretColumn) << c.before[0];
        int bad = -1;
        EXPECT_TRUE(t.text.marksAreConsistent(&bad)) << c.before[0] << " line " << bad;
    }
    qProgText plain(0, true);
    int line = 0, column = 0;
    EXPECT_EQ(plain.makeBlockAtCaret(line, column), 0);
}

TEST(BlockEditing, BlockOverLines)
{
    struct Case {
        Lines before;
        int first, last, depth, result;
        Lines expected;
    } cases[] = {
        {{"a", "b", "c"}, 0, 1, 0, 1, {"ob:a", "oe:b", "c"}},
        {{"x", "a", "o1:y"}, 1, 1, 0, 1, {"x", "o1:a", "", "o1:y"}},
        {{"o1:y", "a", "x"}, 1, 1, 0, 1, {"o1:y", "", "o1:a", "x"}},
        // Starting on a deeper block: a separator at the outer depth first.
        {{"a", "o1:b", "c"}, 1, 2, 0, 1, {"a", "ob:", "o|o1:b", "oe:c"}},
        // Inside a block.
        {{"ob:a", "o|:b", "oe:c"}, 1, 1, 2, 1, {"ob:a", "o|o1:b", "oe:c"}},
        {{"ob:a", "oe:c"}, 0, 0, 2, 1, {"ob:", "o|o1:a", "oe:c"}},
        {{"ob:a", "oe:c"}, 0, 1, 2, 1, {"ob:", "o|ob:a", "o|oe:c", "oe:"}},
        // Ends at a deeper level than the current block: refused.
        {{"ob:a", "o|o1:b", "oe:c"}, 0, 1, 0, 0, {"ob:a", "o|o1:b", "oe:c"}},
    };
    for (const Case& c : cases) {
        Text t(c.before);
        int line = -1, column = -1;
        EXPECT_EQ(t.text.makeBlockOverLines(c.first, c.last, c.depth, line, column), c.result) << c.before[0];
        EXPECT_EQ(t.lines(), c.expected) << c.before[0] << " " << c.first << ".." << c.last;
        int bad = -1;
        EXPECT_TRUE(t.text.marksAreConsistent(&bad)) << c.before[0] << " line " << bad;
    }
}

}  // namespace

namespace {

TEST(BlockEditing, EnterOnAMark)
{
    struct Case {
        Lines before;
        int line, column, result;
        Lines expected;
        int caretLine, caretColumn;
    } cases[] = {
        // On a first line: a line above the block, outside it.
        {{"x", "ob:a", "oe:b"}, 1, 1, 1, {"x", "", "ob:a", "oe:b"}, 1, 0},
        {{"ob:", "o|o1:a", "oe:"}, 1, 2, 1, {"ob:", "o|:", "o|o1:a", "oe:"}, 1, 2},
        // On a middle line: the block splits with one line between.
        {{"ob:a", "o|:b", "oe:c"}, 1, 0, 1, {"o1:a", "", "ob:b", "oe:c"}, 1, 0},
        {{"ob:a", "o|:b", "oe:c"}, 2, 1, 1, {"ob:a", "oe:b", "", "o1:c"}, 2, 0},
        // A deeper block ends right above: the upper part gets a last line.
        {{"ob:a", "o|o1:x", "o|:b", "oe:c"}, 2, 0, 1, {"ob:a", "o|o1:x", "oe:", "", "ob:b", "oe:c"}, 3, 0},
        // A block beginning on the line stays whole in the lower part.
        {{"ob:a", "o|ob:b", "o|oe:c", "oe:d"}, 1, 1, 1, {"o1:a", "", "ob:", "o|ob:b", "o|oe:c", "oe:d"}, 1, 0},
        // A block running across the line would be cut: refused.
        {{"ob:a", "o|ob:b", "o|o|o1:c", "o|oe:d", "oe:e"}, 2, 1, 0,
         {"ob:a", "o|ob:b", "o|o|o1:c", "o|oe:d", "oe:e"}, 2, 1},
        {{"ob:a", "o|ob:b", "o|o|:c", "o|oe:d", "oe:e"}, 2, 1, 0,
         {"ob:a", "o|ob:b", "o|o|:c", "o|oe:d", "oe:e"}, 2, 1},
    };
    for (const Case& c : cases) {
        Text t(c.before);
        int line = c.line, column = c.column;
        EXPECT_EQ(t.text.newLineOnMark(line, column), c.result) << c.before[0] << " at " << c.line;
        EXPECT_EQ(t.lines(), c.expected) << c.before[0] << " at " << c.line << "," << c.column;
        EXPECT_EQ(line, c.caretLine) << c.before[0];
        EXPECT_EQ(column, c.caretColumn) << c.before[0];
        int bad = -1;
        EXPECT_TRUE(t.text.marksAreConsistent(&bad)) << c.before[0] << " line " << bad;
    }
}

}  // namespace

namespace {

TEST(BlockEditing, CurrentBlockOfTheCaret)
{
    Text t({"x", "ob:a", "o|o1:b", "o|:", "o|ob:c", "o|oe:d", "oe:e", "", "o1:f"});
    struct Case {
        int column, line, depth, first, last;
    } cases[] = {
        {0, 0, 0, 0, qMaxLineCount},
        {1, 1, 0, 0, qMaxLineCount},  // on the only column's second character
        {2, 1, 2, 1, 6},
        {9, 2, 4, 2, 2},              // after the marks of a one-line inner block
        {3, 2, 2, 1, 6},              // inside the inner column: the outer block
        {4, 5, 4, 4, 5},
        {4, 8, 2, 8, 8},
    };
    for (const Case& c : cases) {
        int depth = -1, first = -1, last = -1;
        t.text.currentBlockAt(c.column, c.line, depth, first, last);
        EXPECT_EQ(depth, c.depth) << c.line << "," << c.column;
        EXPECT_EQ(first, c.first) << c.line << "," << c.column;
        EXPECT_EQ(last, c.last) << c.line << "," << c.column;
    }
}

}  // namespace

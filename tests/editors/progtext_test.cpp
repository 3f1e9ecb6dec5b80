// The program editor's text model: block marks, the compiler's character
// source and the input file's read cursor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compiler/qparser.h"
#include "compiler/qtoken.h"
#include "editors/qprogtext.h"
#include "tests/editors/block_marks_text.h"
#include "tests/common/numbertexts.h"

namespace {

std::unique_ptr<qProgText> makeText(const std::vector<std::string>& lines, bool plain = false)
{
    auto t = std::make_unique<qProgText>(0, plain);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(t->insertLine(static_cast<int>(i), lines[i].data(), static_cast<int>(lines[i].size())));
    if (!lines.empty())
        t->deleteLine(static_cast<int>(lines.size()));  // the editor's first empty line
    EXPECT_EQ(t->lineCount(), lines.empty() ? 1 : static_cast<int>(lines.size()));
    return t;
}

// Everything the source yields up to and including the first 0.
std::vector<int> drain(qProgText& t)
{
    std::vector<int> out;
    for (int guard = 0; guard < 10000; ++guard) {
        int c = t.nextSourceChar();
        out.push_back(c);
        if (c == 0)
            break;
    }
    return out;
}

std::vector<int> chars(const std::string& s)
{
    std::vector<int> out;
    for (char c : s)
        out.push_back(static_cast<unsigned char>(c));
    return out;
}

}  // namespace

TEST(ProgTextSource, CommentsVanishWithoutASeparator)
{
    struct Case {
        std::string line;
        std::string want;
    };
    const Case cases[] = {
        {"a`c`b", "ab\n"},
        {"a``c", "a\n"},
        {"a`c``d", "a\n"},
        {"a`c", "a\n"},
        {"a`c`", "a\n"},
        {"`x`", "\n"},
        {"x = 1", "x = 1\n"},
        {"", "\n"},
    };
    for (const Case& c : cases) {
        auto t = makeText({c.line});
        std::vector<int> want = chars(c.want);
        want.push_back(0);
        EXPECT_EQ(drain(*t), want) << c.line;
        EXPECT_EQ(t->nextSourceChar(), 0);
    }
}

TEST(ProgTextSource, BlocksReadAsStartAndEndCodes)
{
    auto t = makeText({"if a", marks("OB") + "x = 1", marks("OM") + "y = 2", marks("OE") + "z = 3", "w"});
    std::vector<int> want = chars("if a\n\x14x = 1\ny = 2\nz = 3\x15\nw\n");
    want.push_back(0);
    EXPECT_EQ(drain(*t), want);

    auto one = makeText({marks("O1") + "``only a comment"});
    EXPECT_EQ(drain(*one), (std::vector<int>{20, 21, 10, 0}));

    auto endComment = makeText({marks("OB") + "a", marks("OE") + "b`open"});
    EXPECT_EQ(drain(*endComment), (std::vector<int>{20, 'a', 10, 'b', 21, 10, 0}));

    // Only the innermost column is read: a nested block inside a block.
    auto nested = makeText({marks("OB") + "a", marks("OMO1") + "b", marks("OE") + "c"});
    EXPECT_EQ(drain(*nested), (std::vector<int>{20, 'a', 10, 20, 'b', 21, 10, 'c', 21, 10, 0}));
}

TEST(ProgTextSource, DisabledBlocksYieldOneLineEndPerLine)
{
    auto three = makeText({"a", marks("FB") + "x", marks("FM") + "y", marks("FE") + "z", "b"});
    EXPECT_EQ(drain(*three), (std::vector<int>{'a', 10, 10, 10, 10, 'b', 10, 0}));

    auto one = makeText({marks("F1") + "x", "b"});
    EXPECT_EQ(drain(*one), (std::vector<int>{10, 'b', 10, 0}));

    // An enabled block inside a disabled one is skipped with it.
    auto nested = makeText({marks("FB") + "x", marks("FMOB") + "y", marks("FMOE") + "z", marks("FE") + "w", "b"});
    EXPECT_EQ(drain(*nested), (std::vector<int>{10, 10, 10, 10, 'b', 10, 0}));

    // A disabled block that is never closed consumes the rest of the text.
    auto open = makeText({"a", marks("FB") + "x", marks("FM") + "y", marks("FM") + "z"});
    EXPECT_EQ(drain(*open), (std::vector<int>{'a', 10, 10, 10, 10, 0}));
}

TEST(ProgTextSource, PlainTextHasNoMarksAndRewindRestarts)
{
    std::string line = marks("OB") + "x";
    auto plain = makeText({line}, true);
    std::vector<int> want = chars(line + "\n");
    want.push_back(0);
    EXPECT_EQ(drain(*plain), want);
    EXPECT_EQ(plain->markPrefixLength(0), 0);

    auto t = makeText({"ab"});
    t->executionLine = 3;
    t->errorLine = 1;
    EXPECT_EQ(t->nextSourceChar(), 'a');
    t->rewindSource();
    EXPECT_EQ(t->executionLine, -1);
    EXPECT_EQ(t->errorLine, -1);
    EXPECT_EQ(drain(*t), (std::vector<int>{'a', 'b', 10, 0}));
}

TEST(ProgTextSource, RunsOfCharactersAreTheSingleCharactersInTurn)
{
    // The lexer reads the source in runs; every run length must give the
    // characters one call at a time gives: comments, marks, disabled and
    // nested blocks, empty lines, a NUL inside a line and the end.
    const std::vector<std::vector<std::string>> texts = {
        {"a`c`b = 1 ``rest", "x = y + 2", "", "`open comment", "w``"},
        {"if a", marks("OB") + "x = 1", marks("OM") + "y = 2`c`", marks("OE") + "z = 3", "w"},
        {marks("O1") + "``only a comment", "q"},
        {marks("OB") + "a", marks("OMO1") + "bb`c`d", marks("OE") + "c"},
        {"a", marks("FB") + "x", marks("FM") + "y", marks("FE") + "z", "b"},
        {"a", marks("FB") + "x", marks("FM") + "y", marks("FM") + "z"},
        {std::string("n\0m", 3) + "k", "last"},
        {""},
    };
    for (std::size_t k = 0; k < texts.size(); ++k) {
        auto t = makeText(texts[k]);
        const std::vector<int> want = drain(*t);
        const int after = t->nextSourceChar();  // 0 at the end, more after a NUL in a line
        for (int capacity = 1; capacity <= 9; ++capacity) {
            t->rewindSource();
            std::vector<int> got;
            unsigned char run[16];
            for (int guard = 0; guard < 10000 && (got.empty() || got.back() != 0); ++guard) {
                const int n = t->nextSourceChars(run, capacity);
                ASSERT_GE(n, 1);
                ASSERT_LE(n, capacity);
                for (int i = 0; i < n; ++i) {
                    got.push_back(run[i]);
                    // Nothing follows the first 0 within a run.
                    if (run[i] == 0)
                        EXPECT_EQ(i, n - 1);
                }
            }
            EXPECT_EQ(got, want) << "text " << k << ", runs of " << capacity;
            // Reading goes on from there as it does one character at a time.
            EXPECT_EQ(t->nextSourceChars(run, 1), 1);
            EXPECT_EQ(run[0], after);
        }
    }
}

TEST(ProgTextSource, FeedsTheCompiler)
{
    auto t = makeText({"if a then", marks("O1") + "x = 1 ` set x`", "else x = 2 `` the other case", "z = 1 +"});
    qMessageLog log;
    qParser p(t.get(), &log, nullptr, nullptr, nullptr, 0);
    p.firstPass = 1;  // names are declared in a module's first pass
    resetLexer(p);
    EXPECT_EQ(parseProgram(p), 0);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].text, "Main - Error (line 4): Incomplete instruction");

    // The same text, token by token.
    resetLexer(p);
    std::vector<int> tokens;
    for (int tok = nextToken(p); tok; tok = nextToken(p))
        tokens.push_back(tok);
    std::vector<int> want = {TOK_IF, TOK_NAME, TOK_THEN, TOK_NEWLINE, TOK_BLOCK, TOK_NAME, '=', TOK_INTEGER,
                             TOK_END_BLOCK, TOK_NEWLINE, TOK_ELSE, TOK_NAME, '=', TOK_INTEGER, TOK_NEWLINE,
                             TOK_NAME, '=', TOK_INTEGER, '+', TOK_NEWLINE};
    EXPECT_EQ(tokens, want);
}

TEST(ProgText, StartsAsOneEmptyLineWithNothingToUndo)
{
    qProgText t(500);
    EXPECT_EQ(t.lineCount(), 1);
    EXPECT_EQ(t.lineLength(0), 0);
    EXPECT_EQ(t.maxLineLength, 500);
    EXPECT_FALSE(t.canUndo());
    EXPECT_EQ(t.nextSourceChar(), 10);
    EXPECT_EQ(t.nextSourceChar(), 0);
    EXPECT_EQ(t.nextSourceChar(), 0);
}

TEST(ProgTextMarks, PrefixLength)
{
    auto t = makeText({std::string(1, BLOCK_ON), marks("OB") + "abc", marks("OMF1"), "plain", marks("OE")});
    EXPECT_EQ(t->markPrefixLength(0), 0);  // lines of one character have no prefix
    EXPECT_EQ(t->markPrefixLength(1), 2);
    EXPECT_EQ(t->markPrefixLength(2), 4);
    EXPECT_EQ(t->markPrefixLength(3), 0);
    EXPECT_EQ(t->markPrefixLength(4), 2);
    EXPECT_EQ(t->markPrefixLength(-1), 0);
    EXPECT_EQ(t->markPrefixLength(9), 0);
}

TEST(ProgTextMarks, FindBlockAt)
{
    auto t = makeText({"a", marks("OB") + "b", marks("OMO1") + "c", marks("OM") + "d", marks("OE") + "e", marks("O1") + "f"});
    int line = 4, column = 0, count = -1;
    t->findBlockAt(line, column, count);  // on the END line of the outer block
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(count, 3);

    line = 3, column = 1, count = -1;  // the second mark character names the column too
    t->findBlockAt(line, column, count);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(count, 3);

    line = 2, column = 9, count = -1;  // beyond the prefix: the innermost column, a one-line block
    t->findBlockAt(line, column, count);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(count, 0);

    line = 5, column = 0, count = -1;
    t->findBlockAt(line, column, count);
    EXPECT_EQ(count, 0);

    // A 3-line block, asked from its END line.
    auto three = makeText({marks("OB") + "a", marks("OM") + "b", marks("OE") + "c"});
    line = 2, column = 0, count = -1;
    three->findBlockAt(line, column, count);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(count, 2);
    // A column whose begin line is not found above.
    auto orphan = makeText({marks("OM") + "a", marks("OE") + "b"});
    line = 1, column = 0, count = -1;
    orphan->findBlockAt(line, column, count);
    EXPECT_EQ(count, 0);

    line = 0, column = 0, count = -1;  // no marks at all
    t->findBlockAt(line, column, count);
    EXPECT_EQ(count, 0);
}

TEST(ProgTextMarks, ConsistencyOfPrefixes)
{
    EXPECT_TRUE(makeText({"a", marks("OB") + "b", marks("OMO1") + "c", marks("OM"), marks("OMFB") + "d",
                          marks("OMFE") + "e", marks("OE") + "f", "g", marks("F1") + "h"})
                    ->marksAreConsistent());
    struct Case {
        std::vector<std::string> lines;
        int bad;
    };
    const std::vector<Case> cases = {
        {{marks("OB") + "a", marks("O") + "b"}, 1},                       // half a column
        {{marks("OB") + "a", marks("OMOMOB") + "b"}, 1},                  // two columns deeper at once
        {{marks("OBO1") + "a"}, 0},                                       // outer column opens with the inner
        {{marks("O1") + "a", marks("O1") + "b"}, 1},                      // siblings on adjacent lines
        {{marks("OB") + "a", marks("FE") + "b"}, 1},                      // enable character changes
        {{marks("OB") + "a" + char(BLOCK_MID)}, 0},                       // a mark after the prefix
        {{marks("OB") + "a", "b"}, 1},                                    // block left without its end
        {{marks("OM") + "a"}, 0},                                         // middle line of no block
        {{marks("OB") + "a", marks("OM") + "b"}, 1},                      // never closed
    };
    for (const Case& c : cases) {
        int bad = -1;
        EXPECT_FALSE(makeText(c.lines)->marksAreConsistent(&bad));
        EXPECT_EQ(bad, c.bad);
    }
    EXPECT_TRUE(makeText({marks("OB") + "a", marks("OE") + "b"}, true)->marksAreConsistent());
}

TEST(ProgTextReadCursor, ReadNumber)
{
    struct Case {
        const char* text;
        double value;
        int column;
        bool atEnd;
    };
    const Case cases[] = {
        {"1.5e-3x", 1.5e-3, 6, false}, {"-.5", -0.5, 3, false}, {"2.3.4", 2.3, 3, false},
        {"1e5e6", 1e5, 3, false},      {"+-3", 0.0, 1, false},  {"x1", 0.0, 0, true},
    };
    for (const Case& c : cases) {
        auto t = makeText({c.text}, true);
        t->rewindRead();
        double v = -1;
        t->readNumber(v);
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        EXPECT_EQ(t->currentColumn(), c.column) << c.text;
        EXPECT_EQ(t->atEnd(), c.atEnd) << c.text;
        EXPECT_EQ(t->currentLine(), 0);
    }
}

TEST(ProgTextReadCursor, SkipToNumber)
{
    struct Case {
        std::vector<std::string> lines;
        int line, column;
    };
    const Case cases[] = {
        {{"abc 12"}, 0, 4},
        {{"x=-3"}, 0, 2},
        {{"abc.5"}, 0, 4},
        {{"x-5"}, 0, 2},
        {{"x2 y", "  .7"}, 1, 2},
    };
    for (const Case& c : cases) {
        auto t = makeText(c.lines, true);
        t->rewindRead();
        EXPECT_EQ(t->skipToNumber(), 1);
        EXPECT_EQ(t->currentLine(), c.line);
        EXPECT_EQ(t->currentColumn(), c.column);
    }
    auto none = makeText({"abc", "no numbers"}, true);
    none->rewindRead();
    EXPECT_EQ(none->skipToNumber(), 0);
    EXPECT_TRUE(none->atEnd());

    auto digit = makeText({"a -5"}, true);
    digit->rewindRead();
    EXPECT_EQ(digit->skipToDigit(), 1);
    EXPECT_EQ(digit->currentColumn(), 3);
}

// The editor's Input text reads the shared table as every other reader
// does: the line alone, and between two lines of words.
TEST(ProgTextReadCursor, NumberTextsGiveTheTablesNumbers)
{
    for (const NumberText& c : numberTexts()) {
        for (const auto& lines : {std::vector<std::string>{c.text}, std::vector<std::string>{"a", c.text, "b"}}) {
            auto t = makeText(lines, true);
            t->rewindRead();
            std::vector<double> got;
            while (t->skipToNumber()) {
                double v = 0;
                t->readNumber(v);
                got.push_back(v);
            }
            EXPECT_EQ(got, c.numbers) << c.text << " (" << lines.size() << " lines)";
            EXPECT_TRUE(t->atEnd()) << c.text;
        }
    }
}

TEST(ProgTextReadCursor, CharsWordsAndLines)
{
    auto t = makeText({"ab cd", "", "xyz"}, true);
    t->rewindRead();
    std::string word;
    t->readWord(word);
    EXPECT_EQ(word, "ab");
    EXPECT_FALSE(t->atEnd());
    t->skipBlanks(false);
    char c = 0;
    t->readChar(c);
    EXPECT_EQ(c, 'c');
    t->readChar(c);
    t->readChar(c);  // at the end of the line
    EXPECT_EQ(c, '0');
    EXPECT_TRUE(t->atEnd());
    EXPECT_EQ(t->currentLine(), 0);

    std::string rest = "junk";
    t->readRestOfLine(rest);  // at the end of a non-empty line: its empty rest
    EXPECT_EQ(rest, "");
    EXPECT_FALSE(t->atEnd());
    t->readRestOfLine(rest);  // an empty line
    EXPECT_EQ(rest, "");
    EXPECT_FALSE(t->atEnd());
    t->readRestOfLine(rest);
    EXPECT_EQ(rest, "xyz");
    EXPECT_FALSE(t->atEnd());
    t->readRestOfLine(rest);  // past the last line: the text has ended
    EXPECT_EQ(rest, "");
    EXPECT_TRUE(t->atEnd());
    t->readWord(word);
    EXPECT_TRUE(t->atEnd());
}

TEST(ProgTextReadCursor, SeekAndSkipBlanks)
{
    auto t = makeText({"abc", "  \t", "  q"}, true);
    t->seekRead(0, 7);  // beyond the line: the next line's start
    EXPECT_EQ(t->currentLine(), 1);
    EXPECT_EQ(t->currentColumn(), 0);
    t->seekRead(-4, -2);
    EXPECT_EQ(t->currentLine(), 0);
    EXPECT_EQ(t->currentColumn(), 0);
    t->seekRead(0, 3);
    EXPECT_EQ(t->currentColumn(), 3);
    t->skipBlanks(false);
    EXPECT_EQ(t->currentLine(), 0);
    t->skipBlanks(true);
    EXPECT_EQ(t->currentLine(), 2);
    EXPECT_EQ(t->currentColumn(), 2);
    t->seekRead(10, 1);
    EXPECT_EQ(t->currentLine(), 3);
    EXPECT_EQ(t->currentColumn(), 0);
    t->nextReadLine();
    EXPECT_EQ(t->currentLine(), 3);
}

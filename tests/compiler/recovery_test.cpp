// Syntax error recovery over whole modules: a line with an error is
// reported, the valid lines after it report nothing wherever they stand
// (table rows, CASE alternatives of both forms, loop and function bodies,
// the line after a block), and later errors are still reported. Leans on
// the compile harness and on the program generator for valid programs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "compile_test_util.h"
#include "program_generator.h"

namespace {

struct ValidAfterErrorCase {
    const char* source;
    std::vector<std::string> messages;
};

const ValidAfterErrorCase validAfterErrorCases[] = {
    // Table rows: a faulty first row, a faulty row after a faulty one, a
    // faulty last row, and a faulty head before the rows.
    {"matrix m =\n  1, 2 3\n  4, 5, 6\n  7, 8, 9\nx = 1\n", {"Main - Error (line 2): Unexpected '3'"}},
    {"matrix m =\n  1, 2, 3 )\n  4, 5, 6 (\n  7, 8, 9\nx = m\n",
     {"Main - Error (line 2): Unexpected ')'", "Main - Error (line 3): Unexpected '('"}},
    {"m =\n  1, 2\n  3, 4 )\nx = 1 +\n",
     {"Main - Error (line 3): Unexpected ')'", "Main - Error (line 4): Incomplete instruction"}},
    {"m = )\n  1, 2\n  3, 4\nz = 1\n", {"Main - Error (line 1): Unexpected ')'"}},
    // CASE alternatives with conditions, and with values.
    {"k = 1\ncase\n  k < (1: println \"a\"\n  k < 3: println \"b\"\n  else: println \"c\"\ny = 2\nz = )\n",
     {"Main - Error (line 3): Unexpected ':'", "Main - Error (line 7): Unexpected ')'"}},
    {"k = 1\ncase k\n  (3: println \"a\"\n  4, 5: println \"b\"\n  else: println \"c\"\ny = 2 +\n",
     {"Main - Error (line 3): Unexpected ':'", "Main - Error (line 6): Incomplete instruction"}},
    // An alternative whose body is a block: the block goes with its faulty test.
    {"k = 1\ncase\n  k < (1\n    println \"a\"\n  k < 3: println \"b\"\ny = 1 +\n",
     {"Main - Error (line 3): Incomplete instruction", "Main - Error (line 6): Incomplete instruction"}},
    // Loop and function bodies: an error outside brackets in the first line,
    // and in the last.
    {"for i = 1 to 3\n  x = i 3\n  y = x + 1\n  w = 2\nz = 2\n", {"Main - Error (line 2): Unexpected '3'"}},
    {"for i = 1 to 2\n  x = 1\n  y = 2 3\nz = 1\n", {"Main - Error (line 3): Unexpected '3'"}},
    {"function f(a)\n  x = a 3\n  y = x + 1\n  return y\nz = f(1) +\n",
     {"Main - Error (line 2): Unexpected '3'", "Main - Error (line 5): Incomplete instruction"}},
    {"v = 1, 2\nwhere v > 1\n  v = 0 3\n  v = v + 1\nw = v +\n",
     {"Main - Error (line 3): Unexpected '3'", "Main - Error (line 5): Incomplete instruction"}},
    // A faulty block head: its block is parsed all the same, as the body of
    // the head's valid beginning, of that beginning with a stand-in for the
    // faulty part, or of a statement of the head's kind, so that its valid
    // lines report nothing and its errors are reported.
    {"for i 1 to 3\n  x = i\n  break\nz = 1 +\n",
     {"Main - Error (line 1): Unexpected '1'", "Main - Error (line 4): Incomplete instruction"}},
    {"for i = 1 to 3 3\n  x = i\n  y = x +\nz = 1\n",
     {"Main - Error (line 1): Unexpected '3'", "Main - Error (line 3): Incomplete instruction"}},
    {"for i 1 to 3\n  x = i\n  y = x +\n  z = 1\nw = 1\n",
     {"Main - Error (line 1): Unexpected '1'", "Main - Error (line 3): Incomplete instruction"}},
    {"for i 1 to 3\n  for j = 1 to 2\n    x = j 3\n  y = i\nw = 1 +\n",
     {"Main - Error (line 1): Unexpected '1'", "Main - Error (line 3): Unexpected '3'",
      "Main - Error (line 5): Incomplete instruction"}},
    {"x = 0\nwhile x < (1\n  x = 1\n  y = x 3\nw = 1\n",
     {"Main - Error (line 2): Incomplete instruction", "Main - Error (line 4): Unexpected '3'"}},
    {"x = 2\nif x > 1 then +\n  x = )\n  z = 1\nelse\n  y = 1\nw = 1\n",
     {"Main - Error (line 2): Unexpected '+'", "Main - Error (line 3): Unexpected ')'"}},
    {"v = 1, 2\nwhere v > (1\n  v = 0 3\n  v = v + 1\nelse\n  v = 2\nw = v\n",
     {"Main - Error (line 2): Incomplete instruction", "Main - Error (line 3): Unexpected '3'"}},
    {"function f(a\n  x = a\n  y = x +\n  return y\nw = 1\n",
     {"Main - Error (line 1): Incomplete instruction", "Main - Error (line 3): Incomplete instruction"}},
    // A faulty selector CASE head keeps its form: its alternatives are
    // values.
    {"k = 1\ncase (k\n  1: println \"a\"\n  4, 5: println \"b\"\ny = 2 +\n",
     {"Main - Error (line 2): Incomplete instruction", "Main - Error (line 5): Incomplete instruction"}},
    {"k = 1\ncase k +\n  1: println \"a\"\n  2 3: println \"b\"\n  else: println \"c\"\ny = 2\n",
     {"Main - Error (line 2): Incomplete instruction", "Main - Error (line 4): Unexpected '3'"}},
    // A faulty alternative whose body is a block, of both forms.
    {"k = 1\ncase k\n  1 )\n    println \"a\"\n    x = 3 3\n  2: println \"b\"\ny = 2\n",
     {"Main - Error (line 3): Unexpected ')'", "Main - Error (line 5): Unexpected '3'"}},
    {"k = 1\ncase\n  k < (1\n    println \"a\"\n    x = 3 3\n  k < 3: println \"b\"\ny = 1 +\n",
     {"Main - Error (line 3): Incomplete instruction", "Main - Error (line 5): Unexpected '3'",
      "Main - Error (line 7): Incomplete instruction"}},
    // The line after a block goes on with the statement that heads it.
    {"i = 0\nrepeat\n  i = i + 1\nuntil i > 3 3\nz = 1\nw = )\n",
     {"Main - Error (line 4): Unexpected '3'", "Main - Error (line 6): Unexpected ')'"}},
    {"a = 1\nif a > 1\n  x = 1\nelse y = 2 3\nz = 1\n", {"Main - Error (line 4): Unexpected '3'"}},
};

TEST(SyntaxRecovery, ValidLinesAfterAnErrorReportNothing)
{
    for (const ValidAfterErrorCase& c : validAfterErrorCases) {
        CompileHarness h(c.source);
        EXPECT_EQ(h.messages(), c.messages) << "source:\n" << c.source;
    }
}

std::string textOf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The lines of the error messages.
std::set<int> errorLines(const std::vector<std::string>& messages)
{
    std::set<int> lines;
    const std::string mark = "Error (line ";
    for (const std::string& m : messages) {
        const std::size_t at = m.find(mark);
        if (at != std::string::npos)
            lines.insert(std::stoi(m.substr(at + mark.size())));
    }
    return lines;
}

bool holdsText(const std::string& line) { return line.find_first_not_of("\x14\x15 ") != std::string::npos; }

// Whether the line after this one opens a block.
bool headsBlock(const std::vector<std::string>& lines, std::size_t i)
{
    return i + 1 < lines.size() && !lines[i + 1].empty() && lines[i + 1][0] == '\x14';
}

// The line with a stray token at its end (before the codes that close
// blocks there), or after its first word.
std::string withError(const std::string& line, int kind)
{
    static const char* const strays[] = {" )", " 3", " +", " ("};
    std::size_t end = line.size();
    while (end > 0 && line[end - 1] == '\x15')
        --end;
    if (kind < 4)
        return line.substr(0, end) + strays[kind] + line.substr(end);
    const std::size_t start = line.find_first_not_of('\x14');
    std::size_t word = line.find(' ', start);
    if (word == std::string::npos || word > end)
        word = end;
    return line.substr(0, word) + " ) " + line.substr(word);
}

// The line that gets a second error after one in line i: where line i heads
// a block, the first line inside the block that heads none (the block's
// errors are reported though its head is faulty); else the first line past
// the next that heads none. lines.size() when there is none.
std::size_t secondErrorLine(const std::vector<std::string>& lines, std::size_t i)
{
    if (!headsBlock(lines, i)) {
        for (std::size_t j = i + 2; j < lines.size(); ++j)
            if (holdsText(lines[j]) && !headsBlock(lines, j))
                return j;
        return lines.size();
    }
    int depth = 0;
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
        const std::string& line = lines[j];
        depth += static_cast<int>(line.find_first_not_of('\x14') == std::string::npos ? line.size()
                                                                                       : line.find_first_not_of('\x14'));
        if (holdsText(line) && !headsBlock(lines, j))
            return j;
        std::size_t end = line.size();
        while (end > 0 && line[end - 1] == '\x15') {
            --end;
            --depth;
        }
        if (depth <= 0)
            break;
    }
    return lines.size();
}

TEST(SyntaxRecovery, AnErrorPutInAnyLineOfAValidProgramIsReportedThereAlone)
{
    // Programs of functions, IF, FOR, REPEAT and WHILE blocks: each line in
    // turn gets an error, and another line a second one: inside the block
    // where the faulty line heads one, else a later line that heads none.
    int checked = 0;
    int insideBlocks = 0;  // second errors in the block of a faulty head
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Generator g(seed);
        const std::string text = seed % 2 ? g.program() : g.forwardProgram();
        if (!errorLines(CompileHarness(text).messages()).empty())
            continue;
        const std::vector<std::string> lines = linesOf(text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!holdsText(lines[i]))
                continue;
            for (int kind = 0; kind < 5; ++kind) {
                std::vector<std::string> faulty = lines;
                faulty[i] = withError(lines[i], kind);
                std::set<int> expected = {static_cast<int>(i) + 1};
                const std::size_t second = secondErrorLine(lines, i);
                if (second < lines.size()) {
                    faulty[second] = withError(lines[second], (kind + 1) % 5);
                    expected.insert(static_cast<int>(second) + 1);
                    if (headsBlock(lines, i))
                        ++insideBlocks;
                }
                const std::string source = textOf(faulty);
                EXPECT_EQ(errorLines(CompileHarness(source).messages()), expected) << "seed " << seed << ":\n"
                                                                                    << source;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_GT(insideBlocks, 1000);
}

}  // namespace

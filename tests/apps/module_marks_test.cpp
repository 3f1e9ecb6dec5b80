// tavrun's module reader checks the block marks of each line as it reads the
// file; its verdict and the line it names are those of the program text
// model's check of the same lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/tavrun/runner.h"
#include "editors/qprogtext.h"

namespace {

// The model's verdict on the lines as they are stored: 0 when consistent,
// else the 1-based line it names.
int modelVerdict(const std::vector<std::string>& lines)
{
    qProgText text;
    text.clear();  // as the reader starts
    for (const std::string& l : lines)
        EXPECT_TRUE(text.insertLine(text.lineCount(), l.data(), static_cast<int>(l.size())));
    int bad = -1;
    return text.marksAreConsistent(&bad) ? 0 : bad + 1;
}

int readerVerdict(const std::string& bytes)
{
    qProgText text;
    std::string error;
    if (qLoadModuleBytes(bytes, "m.tvm", text, error))
        return 0;
    const std::string head = "m.tvm: the block marks of line ";
    EXPECT_EQ(error.compare(0, head.size(), head), 0) << error;
    return std::stoi(error.substr(head.size()));
}

TEST(TavrunModuleText, MarksCheckedWhileReadingAgreeWithTheTextModel)
{
    const char on = 16, off = 17, mid = 18, one = 19, begin = 20, end = 21;
    auto s = [](std::initializer_list<char> marks, const char* rest) { return std::string(marks) + rest; };
    struct Case {
        std::vector<std::string> lines;
        int bad;  // 0: accepted
    };
    const std::vector<Case> cases = {
        {{"x = 1", "y = 2"}, 0},
        {{"IF a THEN", s({on, one}, "x = 1")}, 0},
        {{"WHILE a", s({on, begin}, "x = 1"), s({on, mid}, "y = 1"), s({on, end}, "z = 1")}, 0},
        {{"WHILE a", s({off, begin}, "x = 1"), s({off, end}, "z = 1"), "w = 1"}, 0},
        {{"WHILE a", s({on, begin}, "x = 1"), s({on, mid, on, one}, "y = 1"), s({on, end}, "z = 1")}, 0},
        {{"WHILE 1 = 1", s({on, begin}, "IF 1 = 1 THEN"), s({on, mid, on, one}, "x = 1")}, 3},  // left open
        {{"WHILE a", s({on, begin}, "x"), s({on, mid, on, one}, "y"), s({on, end}, "z"), "w"}, 0},
        {{"IF a THEN", s({on, one}, "x"), s({on, one}, "y")}, 3},  // siblings on adjacent lines
        {{"IF a THEN", s({on}, "x = 1")}, 2},                        // half a column
        {{"IF a THEN", s({on}, "")}, 2},                             // a mark alone: no prefix
        {{"IF a THEN", s({on, one}, "")}, 0},                        // a mark column alone
        {{"x = 1", s({on, mid}, "y")}, 2},                           // inside no block
        {{"x", s({on, begin}, "y"), s({off, end}, "z")}, 3},         // the enable character changes
        {{"x", s({on, begin}, "y"), s({on, end}, "z"), s({on, begin}, "w"), s({on, end}, "v")}, 4},
        {{"x", s({on, begin}, "y"), "z"}, 3},                        // a block lost its column
        {{"x", s({on, begin}, "y"), s({on, mid}, "z   ")}, 3},       // trailing blanks, left open
        {{"x", s({mid, one}, "y")}, 2},                              // not an enable character
        {{"x", s({on, begin, on, one}, "y")}, 2},                    // two columns at once
        {{"x", s({on, one}, "y \x10 z")}, 0},                        // a mark inside a line is a '~'
        {{s({on, one}, "x")}, 0},
    };
    for (const Case& c : cases) {
        std::string bytes;
        for (const std::string& l : c.lines)
            bytes += l + "\n";
        std::vector<std::string> stored = c.lines;
        for (std::string& l : stored)
            for (std::size_t i = 0; i < l.size(); ++i)
                if (i >= 2 && (l[i] >= 16 && l[i] <= 21) && l.find_first_not_of(std::string{on, off, mid, one, begin, end}) < i)
                    l[i] = '~';
        EXPECT_EQ(readerVerdict(bytes), c.bad) << bytes;
        EXPECT_EQ(modelVerdict(stored), c.bad) << bytes;
    }
}

}  // namespace

// s = s & x appends to the variable's own text: the loop must end with the
// same output, result, error line and error name as the same concatenation
// assigned through a second variable (which builds a fresh string), for
// every kind of s and x, and a copy taken before the append keeps its text.
#include "loop_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Outcome {
    int result = 0;
    std::string out;
    int errorLine = 0;
    std::string errorName;
};

Outcome runText(const std::string& text) {
    TestRun t(text);
    Outcome o;
    o.result = t.run();
    o.out = t.out();
    o.errorLine = t.ex.errorLine;
    o.errorName = t.ex.latchedVarName ? t.ex.latchedVarName : "";
    return o;
}

const char* const kHeader =
    "const ab string ab\nconst one real 1\nconst list strings p q\n"
    "function MAIN -1 s t u:string v:string\n LINE 1\n";

// How s starts (before line 2).
const char* const kStarts[] = {
    "CONST ab\n ASSIGN s\n",    // a String scalar
    "",                         // undefined
    "CONST one\n ASSIGN s\n",   // a real
    "CONST list\n ASSIGN s\n",  // a String array
};
// What is appended.
const char* const kItems[] = {"CONST ab", "LOCAL s", "CONST one", "LOCAL u", "CONST list"};

}  // namespace

TEST(StringAppend, InPlaceAppendEndsAsAFreshConcatenation) {
    for (const char* start : kStarts) {
        for (const char* item : kItems) {
            for (const char* errors : {"", "HIDEERR\n "}) {
                const std::string head = std::string(kHeader) + " " + errors + start + " LINE 2\n";
                const std::string tail = " LINE 3\n LOCAL s\n PRINT 1\n LINE 4\n END\n";
                std::string inPlace = head, fresh = head;
                for (int i = 0; i < 3; ++i) {
                    inPlace += std::string(" LOCAL s\n ") + item + "\n CAT\n ASSIGN s\n";
                    fresh += std::string(" LOCAL s\n ") + item + "\n CAT\n ASSIGN v\n LOCAL v\n ASSIGN s\n";
                }
                const Outcome a = runText(inPlace + tail);
                const Outcome b = runText(fresh + tail);
                EXPECT_EQ(a.result, b.result) << inPlace;
                EXPECT_EQ(a.out, b.out) << inPlace;
                EXPECT_EQ(a.errorLine, b.errorLine) << inPlace;
                EXPECT_EQ(a.errorName, b.errorName) << inPlace;
            }
        }
    }
}

TEST(StringAppend, DoublingAndACopyTakenBefore) {
    // t = s, then s = s & s ten times: s holds 2^11 bytes, t still "ab".
    std::string text = std::string(kHeader) + " CONST ab\n ASSIGN s\n LOCAL s\n ASSIGN t\n LINE 2\n";
    for (int i = 0; i < 10; ++i) text += " LOCAL s\n LOCAL s\n CAT\n ASSIGN s\n";
    text += " LINE 3\n LOCAL t\n PRINT 1\n LOCAL s\n PRINT 1\n LINE 4\n END\n";
    const Outcome o = runText(text);
    EXPECT_EQ(o.result, 0);
    std::string expected = "ab";
    for (int i = 0; i < 10; ++i) expected += expected;
    EXPECT_NE(o.out.find("ab"), std::string::npos);
    EXPECT_NE(o.out.find(expected), std::string::npos) << o.out.size();
    EXPECT_EQ(o.out.find(expected + "ab"), std::string::npos);
    // t printed first and alone: the output starts with "ab" followed by
    // something other than the doubled text.
    EXPECT_NE(o.out.rfind(expected), 0u);
}

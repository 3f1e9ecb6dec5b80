// Operands in parentheses run by tavrun: names, indexed names and calls in
// any number of pairs, on either side of comparisons, in indexes,
// conditions, loops, lists and arguments, and the limit of nesting.
#include "tavrun_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tavrun_test;

// The Draft without the blank that ends each printed item.
std::string trimmedLines(const std::string& out) {
    std::string result, line;
    for (char ch : out) {
        if (ch == '\n') {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            result += line + "\n";
            line.clear();
        } else {
            line += ch;
        }
    }
    return result + line;
}

// A long statement as lines of 200 characters, each continued on the next
// (a module line holds at most 500).
std::vector<std::string> continued(const std::string& statement) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < statement.size(); at += 200) lines.push_back(statement.substr(at, 200));
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) lines[k] += "\\";
    return lines;
}

std::vector<Line> withPrelude(const std::vector<std::string>& statements) {
    std::vector<Line> lines = {{0, 0, "a = 2"},
                               {0, 0, "c = TRUE"},
                               {0, 0, "t = \"q\""},
                               {0, 0, "ARRAY v = 1, 2, 3"},
                               {0, 0, "FUNCTION f(p) = p * 2"},
                               {0, 0, "FUNCTION bump(x)"},
                               {1, 20, "x = x + 100"},
                               {1, 21, "RETURN x"}};
    for (const std::string& s : statements) lines.push_back({0, 0, s});
    return lines;
}

}  // namespace

TEST(TavrunParentheses, AnyOperandInAnyNumberOfPairs) {
    struct Case {
        std::vector<std::string> statements;
        const char* out;
    };
    const std::vector<Case> cases = {
        {{"PRINTLN ((a))"}, "2\n"},
        {{"x = (((a)))", "PRINTLN x"}, "2\n"},
        {{"PRINTLN 3 * ((a))", "PRINTLN -((a))", "PRINTLN ((a))!"}, "6\n-2\n2\n"},
        {{"PRINTLN ((v[2]))", "PRINTLN (((v)))"}, "2\n1 2 3\n"},
        {{"PRINTLN ((f(a)))", "PRINTLN (((ABS(-a))))", "PRINTLN ((MAX(v)))", "PRINTLN MAX(((v)))"}, "4\n2\n3\n3\n"},
        {{"PRINTLN f(((a)))", "PRINTLN f((((v[3]))))", "PRINTLN f((((a + 1))))"}, "4\n6\n6\n"},
        {{"PRINTLN v[((a))]", "v[(((a)))] = 7", "PRINTLN v"}, "2\n1 7 3\n"},
        {{"s = ((t)) & \"z\"", "PRINTLN s"}, "qz\n"},
        {{"IF ((c)) THEN PRINTLN \"c\"", "IF (((c))) AND c THEN PRINTLN \"and\""}, "c\nand\n"},
        {{"IF (a) > 1 THEN PRINTLN \"gt\"", "IF 1 < ((a)) THEN PRINTLN \"lt\"", "IF ((a)) = (a) THEN PRINTLN \"eq\""},
         "gt\nlt\neq\n"},
        {{"IF (v[3]) = 3 THEN PRINTLN \"i\"", "IF 2 = ((v[2])) THEN PRINTLN \"j\"",
          "IF (a) = (((v[2]))) THEN PRINTLN \"k\"", "IF ((v[2])) <> (a) THEN PRINTLN \"no\" ELSE PRINTLN \"l\""},
         "i\nj\nk\nl\n"},
        {{"IF (((a))) IN v THEN PRINTLN \"in\"", "IF ((f(a))) > ((3)) THEN PRINTLN \"call\""}, "in\ncall\n"},
        {{"s = 0", "FOR i = ((a)) TO (((v[3]))) DO s = s + i", "PRINTLN s"}, "5\n"},
        {{"n = 0", "WHILE ((n)) < (a) DO n += 1", "PRINTLN n"}, "2\n"},
        {{"ARRAY w = ((a)), (((v[1])))", "PRINTLN w"}, "2 1\n"},
        // The forms that compiled before, unchanged.
        {{"PRINTLN ((a + 1)), ((2)), ((-a)), SIN((a)) = SIN(a), (f(a)), (v[1])"}, "3 2 -2 T 4 1\n"},
        // A name in parentheses as an argument passes its value: the
        // function's changes stay in its copy, as with #; a bare name is
        // the variable itself.
        {{"y = bump((a))", "PRINTLN a, y", "y = bump(a)", "PRINTLN a, y"}, "2 102\n102 102\n"},
        // Deep, but within the limit.
        {continued("PRINTLN " + std::string(900, '(') + "a" + std::string(900, ')')), "2\n"},
    };
    for (const Case& c : cases) {
        Result r = run({program("forms.tvm", withPrelude(c.statements))});
        EXPECT_EQ(r.status, 0) << c.statements.back() << "\n" << r.err;
        EXPECT_FALSE(has(r.err, "Error") || has(r.err, "Warning")) << c.statements.back() << "\n" << r.err;
        EXPECT_EQ(trimmedLines(r.out), c.out) << c.statements.back();
    }
}

TEST(TavrunParentheses, NestingBeyondTheLimitIsTheProgramsNotAFault) {
    for (const std::string& deep : {"PRINTLN " + std::string(1100, '(') + "a" + std::string(1100, ')'),
                                    "x = " + std::string(1100, '-') + "1"}) {
        std::vector<Line> lines = {{0, 0, "a = 1"}};
        for (const std::string& l : continued(deep)) lines.push_back({0, 0, l});
        lines.push_back({0, 0, "PRINTLN a"});
        Result r = run({program("deep.tvm", lines)});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(has(r.err, "Main - Error (line 2): Statement nested too deeply\n")) << r.err;
        EXPECT_FALSE(has(r.err, "internal")) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

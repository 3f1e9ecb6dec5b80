// Operands in parentheses: any number of pairs around a name, an indexed
// name or a call compiles to the code of the bare operand, on either side
// of a comparison, in indexes, conditions and arguments; a name in
// parentheses as an argument passes a copy.
#include <gtest/gtest.h>

#include <string>

#include "compile_test_util.h"

namespace {

const char* const prelude =
    "a = 2\n"
    "c = TRUE\n"
    "t = \"q\"\n"
    "ARRAY v = 1, 2, 3\n"
    "FUNCTION f(p) = p * 2\n"
    "FUNCTION bump(x)\n"
    "  x = x + 100\n"
    "  RETURN x\n";

// The whole compilation (messages with their lines, then the module's
// bytes) of the prelude and one statement.
std::string compiled(const std::string& statement)
{
    return compiledModuleText(blockText(std::string(prelude) + statement + "\nPRINTLN x, b, s, y\n"), false,
                              [](qParser&) {});
}

struct Same {
    const char* written;
    const char* bare;
};

const Same sameCode[] = {
    {"x = ((a))", "x = a"},
    {"x = (((a)))", "x = a"},
    {"x = 3 * ((a))", "x = 3 * a"},
    {"x = -((a))!", "x = -a!"},
    {"x = ((v[2]))", "x = v[2]"},
    {"x = (((v)))", "x = v"},
    {"x = ((f(a)))", "x = f(a)"},
    {"x = (((ABS(a))))", "x = ABS(a)"},
    {"x = MAX(((v)))", "x = MAX(v)"},
    {"x = f((((a + 1))))", "x = f(a + 1)"},
    {"x = v[((a))]", "x = v[a]"},
    {"v[(((a)))] = 7", "v[a] = 7"},
    {"v[((v[1]))] = ((a))", "v[v[1]] = a"},
    {"s = ((t)) & \"z\"", "s = t & \"z\""},
    {"b = ((c))", "b = c"},
    {"b = (((c))) AND c", "b = c AND c"},
    {"IF ((c)) THEN x = 1", "IF c THEN x = 1"},
    {"b = (a) > 1", "b = a > 1"},
    {"b = ((a)) > 1", "b = a > 1"},
    {"b = 1 < (((a)))", "b = 1 < a"},
    {"b = (a) = ((a))", "b = a = a"},
    {"b = (v[1]) > 0", "b = v[1] > 0"},
    {"b = 0 < ((v[1]))", "b = 0 < v[1]"},
    {"b = ((a)) = (v[2])", "b = a = v[2]"},
    {"b = (v[2]) <> ((v[3]))", "b = v[2] <> v[3]"},
    {"b = ((v[2])) >= (a)", "b = v[2] >= a"},
    {"b = ((f(a))) > ((1))", "b = f(a) > 1"},
    {"b = (((a))) IN v", "b = a IN v"},
    {"IF (a) > 1 THEN x = 1", "IF a > 1 THEN x = 1"},
    {"WHILE ((a)) < 3 DO a += 1", "WHILE a < 3 DO a += 1"},
    {"FOR i = ((a)) TO (((v[3]))) DO x = i", "FOR i = a TO v[3] DO x = i"},
    {"ARRAY w = ((a)), ((v[1]))", "ARRAY w = a, v[1]"},
    {"x = (((1 .. 3 LEN 3)))", "x = (1 .. 3 LEN 3)"},
    // An argument in parentheses is a value: the function gets a copy.
    {"y = bump((a))", "y = bump(#a)"},
    {"y = bump((((a))))", "y = bump(#a)"},
    {"y = bump(((v[1])))", "y = bump(v[1])"},
    {"y = f((v))", "y = f(#v)"},
};

}  // namespace

TEST(Parentheses, AnOperandInAnyNumberOfPairsCompilesAsTheBareOperand)
{
    for (const Same& c : sameCode) {
        const std::string written = compiled(c.written);
        EXPECT_EQ(written, compiled(c.bare)) << c.written;
        EXPECT_EQ(written.find("Error"), std::string::npos) << c.written << "\n" << written;
    }
}

TEST(Parentheses, TheCodeOfANameInParenthesesIsTheCodeOfTheName)
{
    CompileHarness twice("a = 2\nx = ((a))");
    CompileHarness bare("a = 2\nx = a");
    EXPECT_EQ(twice.mainCode(), bare.mainCode());
    EXPECT_EQ(twice.mainCode(), "line 0; const 0; store 0; line 1; var 0; store 1; line -1; end");
}

TEST(Parentheses, ChecksSeeThroughTheParentheses)
{
    // The warnings of the bare operands, at the same lines.
    const Same warned[] = {
        {"b = ((v[1, 2])) > 0", "b = v[1, 2] > 0"},
        {"b = 0 < (((v[1, 2])))", "b = 0 < v[1, 2]"},
        {"b = ((t)) > 1", "b = t > 1"},
        {"b = (v) = ((t))", "b = v = t"},
        {"x = ((t)) + 1", "x = t + 1"},
    };
    for (const Same& c : warned) {
        const std::string written = compiled(c.written);
        EXPECT_EQ(written, compiled(c.bare)) << c.written;
        EXPECT_TRUE(written.find("Warning") != std::string::npos || written.find("Error") != std::string::npos)
            << c.written << "\n" << written;
    }
}

// A built-in statement that writes into its argument (a string changed in
// place, a transform in place, a read) takes a name in parentheses as the
// variable itself, as every variable reference does: the code is the bare
// name's, so the variable is written. (Only an argument of a program
// function is a value when parenthesised.)
TEST(Parentheses, ABuiltInThatWritesTakesTheVariableItself)
{
    const std::string writers =
        "s = \"abc\"\n"
        "ARRAY r = 1, 2, 3, 4\n"
        "ARRAY c = 1i, 2i\n"
        "x = 0\n"
        "FILE f = \"data.txt\"\n";
    const Same cases[] = {
        {"STRDEL((s), 1)", "STRDEL(s, 1)"},
        {"STRDEL(((s)), 0, 1)", "STRDEL(s, 0, 1)"},
        {"STRINS((s), 1, \"X\")", "STRINS(s, 1, \"X\")"},
        {"STRLEN((s), 2)", "STRLEN(s, 2)"},
        {"FFT((r))", "FFT(r)"},
        {"IFFT(((r)), 2)", "IFFT(r, 2)"},
        {"FFTS((r))", "FFTS(r)"},
        {"IFFTS((r))", "IFFTS(r)"},
        {"SHIFFT((r))", "SHIFFT(r)"},
        {"PACKCOMPLEX(c, (r))", "PACKCOMPLEX(c, r)"},
        {"UNPACKCOMPLEX(r, ((c)))", "UNPACKCOMPLEX(r, c)"},
        {"READLN f ((s))", "READLN f s"},
        {"READLN INPUT (s)", "READLN INPUT s"},
    };
    auto compile = [&](const char* statement) {
        return compiledModuleText(blockText(writers + statement + "\nPRINTLN s, r, c, x\n"), false, [](qParser&) {});
    };
    for (const Same& c : cases) {
        const std::string written = compile(c.written);
        EXPECT_EQ(written, compile(c.bare)) << c.written;
        EXPECT_EQ(written.find("Error"), std::string::npos) << c.written << "\n" << written;
    }
    // The lists of variables that READ and INPUT fill take bare names only.
    for (const char* refused : {"READ f (x)", "READ INPUT (x)", "READTAB f (r)", "INPUT (x)"}) {
        const std::string written = compile(refused);
        EXPECT_NE(written.find("Error (line 6)"), std::string::npos) << refused << "\n" << written;
    }
}

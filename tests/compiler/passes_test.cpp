// The last pass run in place of an inference pass against the passes made
// one after the other: every module must compile alike both ways (the same
// messages at the same lines with the same counts, the same executable
// module byte for byte), and never in more passes. Generated programs whose
// inference takes one, two or more passes, broken ones, sub-modules, and
// the cases where the checks of the last pass report what the inference
// pass would not (marks on variables, ten errors, an error that ends the
// compilation).
#include <gtest/gtest.h>

#include <string>

#include "compile_test_util.h"
#include "compiler_test_util.h"
#include "program_generator.h"

namespace {

struct Compiled {
    std::string result;
    int passes = 0;
};

Compiled compiledWithEarlyLastPass(const std::string& text, bool early, bool subModule)
{
    Compiled c;
    c.result = compiledModuleText(
        text, subModule, [early](qParser& parser) { parser.lastPassTriedEarly = early; }, &c.passes);
    return c;
}

// Compiles the text both ways; the number of passes made the early way.
int expectAlike(const std::string& text, bool subModule, const std::string& what)
{
    const Compiled apart = compiledWithEarlyLastPass(text, false, subModule);
    const Compiled early = compiledWithEarlyLastPass(text, true, subModule);
    EXPECT_EQ(early.result, apart.result) << what << "\n" << text;
    EXPECT_LE(early.passes, apart.passes) << what << "\n" << text;
    return early.passes;
}

TEST(EarlyLastPass, HandWrittenModulesCompileAlike)
{
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"no function", "x = 1\nPRINTLN x\n"},
        {"a result type found in the first pass", "FUNCTION f(a)\n  RETURN a * 2\ny = f(1.5)\nPRINTLN y\n"},
        {"a call ahead of the definition", "y = f(1.5)\nPRINTLN y\nFUNCTION f(a)\n  RETURN a * 2\n"},
        {"argument types of two calls ahead", "y = f(1, \"s\")\nz = f(2.5, \"t\")\nPRINTLN y + z\n"
                                              "FUNCTION f(a, b)\n  RETURN a & b\n"},
        {"a chain of calls ahead", "PRINTLN f(1)\nFUNCTION f(a)\n  RETURN g(a) + 1\nFUNCTION g(b)\n  RETURN h(b) * 2\n"
                                   "FUNCTION h(c)\n  RETURN c / 3\n"},
        {"variables unused and read before they are set",
         "FUNCTION f(a, b)\n  t = u + 1\n  v = 2\n  RETURN a\nw = 3\nPRINTLN f(1, 2)\n"},
        {"a variable of two types", "FUNCTION f(a)\n  RETURN a\nx = f(1)\nx = \"s\"\nPRINTLN x\n"},
        {"parameters never used", "FUNCTION f(a, b, c)\n  RETURN 1\nPRINTLN f(1, 2, 3)\n"},
        {"twelve errors of the checks",
         "FUNCTION f(a)\n  RETURN a\ns = \"t\"\nx = 1\n"
         "x = s\nx = s\nx = s\nx = s\nx = s\nx = s\nx = s\nx = s\nx = s\nx = s\nx = s\nx = s\nPRINTLN f(x)\n"},
        {"twelve errors and a call ahead",
         "PRINTLN f(1)\ns = \"t\"\nx = 1\n"
         "x = s\nx = s\nx = s\nx = s\nx = s\nx = s\nx = s\nx = s\nx = s\nx = s\nx = s\nx = s\n"
         "FUNCTION f(a)\n  RETURN a * 2\n"},
        {"a wrong argument count", "y = f(1, 2)\nFUNCTION f(a)\n  RETURN a\n"},
        {"a recursive function", "FUNCTION fib(n)\n  IF n < 2 THEN RETURN n\n  RETURN fib(n - 1) + fib(n - 2)\n"
                                 "PRINTLN fib(10)\n"},
    };
    for (const auto& c : cases) {
        const std::string text = blockText(c.text);
        expectAlike(text, false, c.what);
        expectAlike(text, true, std::string(c.what) + " (sub-module)");
    }
}

TEST(EarlyLastPass, ModulesWhoseInferencePassChangesNothingTakeTwoPasses)
{
    // The first pass finds the result types, which asks for an inference
    // pass; that pass would change nothing, so the last pass takes its place.
    const std::string text = blockText("FUNCTION h(x, y)\n  RETURN x * y + 1\nFUNCTION g(a, b)\n  total = 0\n"
                                       "  FOR i = 1 TO 10\n    total = total + h(i, b)\n  name = \"g\" & NUMTOSTR(total)\n"
                                       "  RETURN total\nPRINTLN 1\n");
    EXPECT_EQ(compiledWithEarlyLastPass(text, false, false).passes, 3);
    EXPECT_EQ(expectAlike(text, false, "helper and caller"), 2);
}

TEST(EarlyLastPass, GeneratedProgramsCompileAlike)
{
    int fewer = 0, tried = 0, clean = 0;
    for (unsigned seed = 1; seed <= 150; ++seed) {
        Generator g(seed);
        for (const std::string& text : {g.program(), g.forwardProgram()}) {
            const Compiled apart = compiledWithEarlyLastPass(text, false, false);
            const Compiled early = compiledWithEarlyLastPass(text, true, false);
            EXPECT_EQ(early.result, apart.result) << "seed " << seed << "\n" << text;
            EXPECT_LE(early.passes, apart.passes) << "seed " << seed << "\n" << text;
            fewer += early.passes < apart.passes;
            tried += early.passes == apart.passes && apart.passes > 2;
            clean += apart.result.find("no code") == std::string::npos;
            for (int k = 0; k < 3; ++k)
                expectAlike(g.broken(text), k == 2, "seed " + std::to_string(seed) + " variant " + std::to_string(k));
        }
    }
    // The generated programs take every way: many compile, some in fewer
    // passes, and some whose early last pass turned out to be the inference
    // pass.
    EXPECT_GT(clean, 50);
    EXPECT_GT(fewer, 10);
    EXPECT_GT(tried, 10);
}

}  // namespace

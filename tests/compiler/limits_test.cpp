// The compiled form's 16-bit limits: every count, id and line number that
// an instruction operand or the compiled-module stream keeps in 16 bits is
// refused with error 1037 at its line when it does not fit, and accepted one
// below. Each case builds its module at N-1 (no limit message) and at N (the
// message, at the line where the limit was passed).
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "compile_test_util.h"
#include "compiler/qlimits.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"

namespace {

// A module of `count` pieces, `perLine` to a line joined by `glue`, between
// an optional head and tail; piece(i) gives the text of piece i.
std::string pieces(int count, int perLine, const std::string& glue, const std::function<std::string(int)>& piece,
                   const std::string& head = std::string(), const std::string& tail = std::string(),
                   const std::string& lineBreak = "\n")
{
    std::string out = head;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += i % perLine == 0 ? lineBreak : glue;
        out += piece(i);
    }
    out += "\n";
    out += tail;
    return out;
}

struct LimitCase {
    const char* name;
    // The module with n of the counted things.
    std::function<std::string(int)> module;
    int limit;  // the count that no longer fits
    const char* text;
    // The line the message names for n == limit.
    std::function<int(int)> line;
};

const int perLine = 30;
int lineOf(int n) { return (n + perLine - 1) / perLine; }

std::string listOf(int n)
{
    // A list continued over lines with a trailing backslash.
    return "array a = " + pieces(n, 100, ", ", [](int i) { return std::to_string(i % 10); }, "", "", ", \\\n");
}

const LimitCase limitCases[] = {
    {"variables of the main function",
     [](int n) { return pieces(n, perLine, "; ", [](int i) { return "v" + std::to_string(i) + " = 1"; }); },
     32768, "Number of variables of a function cannot exceed 32767", lineOf},
    // f's result and its parameter count among its variables.
    {"variables of a function",
     [](int n) {
         return pieces(n - 2, perLine, "; ", [](int i) { return "  v" + std::to_string(i) + " = a"; },
                       "function f(a)\n", "  return 1\ny = f(1)\nprintln y\n");
     },
     32768, "Number of variables of a function cannot exceed 32767", [](int n) { return 1 + lineOf(n - 2); }},
    {"constants of a module",
     [](int n) { return pieces(n, perLine, "; ", [](int i) { return "x = " + std::to_string(i); }); }, 32768,
     "Number of constants of a module cannot exceed 32767", lineOf},
    // The main function is function 0; every called name is one more.
    {"functions of a module",
     [](int n) {
         return pieces(n - 1, perLine, "; ", [](int i) { return "y = f" + std::to_string(i) + "(y)"; });
     },
     32768, "Number of functions of a module cannot exceed 32767", [](int n) { return lineOf(n - 1); }},
    // A one-line IF takes one jump target.
    {"labels of a function",
     [](int n) {
         return pieces(n, perLine, "; ", [](int) { return "if x > 1 then x = 1"; }, "x = 0\n");
     },
     32768, "Number of labels and blocks of a function cannot exceed 32767", [](int n) { return 1 + lineOf(n); }},
    {"elements of a list", [](int n) { return listOf(n) + "println a[1]\n"; }, 32768,
     "Number of elements of a list cannot exceed 32767", [](int) { return 1; }},
    {"items of a statement",
     [](int n) {
         return "x = 1\nprintln " + pieces(n, 100, ", ", [](int) { return std::string("x"); }, "", "", ", \\\n");
     },
     32768,
     "Number of items of a statement cannot exceed 32767", [](int) { return 2; }},
    {"formal expressions of a function",
     [](int n) { return pieces(n, perLine, "; ", [](int) { return std::string("y = integ($, 1)"); }); }, 32768,
     "Number of formal expressions of a function cannot exceed 32767", lineOf},
    // One name: each DLL statement counts, the name is one constant.
    {"DLL statements of a module",
     [](int n) { return pieces(n, perLine, "; ", [](int) { return std::string("dll \"libm.so.6\""); }); },
     32768, "Number of DLL statements of a module cannot exceed 32767", lineOf},
    {"lines of a module",
     [](int n) { return pieces(n, 1, "", [](int) { return std::string("x = 1"); }); }, 32768,
     "Number of lines of a module cannot exceed 32767", [](int n) { return n; }},
};

// Shown by name in test listings (not as the bytes of the record).
void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class CompileLimit : public ::testing::TestWithParam<LimitCase> {};

}  // namespace

TEST_P(CompileLimit, OneBelowCompilesAndTheLimitIsAnErrorAtItsLine)
{
    const LimitCase& c = GetParam();
    for (int n : {c.limit - 1, c.limit}) {
        CompileHarness h(c.module(n));
        int limitErrors = 0;
        for (const auto& e : h.log.entries())
            if (e.code == CM_TOO_MANY) {
                ++limitErrors;
                EXPECT_EQ(e.text, "Main - Error (line " + std::to_string(c.line(n)) + "): " + c.text) << c.name;
            }
        if (n < c.limit) {
            EXPECT_EQ(limitErrors, 0) << c.name << " at " << n << ":\n" << h.allMessages().substr(0, 400);
        } else {
            EXPECT_EQ(limitErrors, 1) << c.name << " at " << n << ":\n" << h.allMessages().substr(0, 400);
            EXPECT_TRUE(h.parser.stopped) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SixteenBitFields, CompileLimit, ::testing::ValuesIn(limitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

TEST(CompileLimitModule, ModulesAtTheLimitsBuildWithTheirCounts)
{
    // The largest variable and constant tables build into a module whose
    // 16-bit counts hold them unwrapped.
    CompileHarness vars(limitCases[0].module(32767));
    ASSERT_EQ(vars.parser.errorCount, 0) << vars.allMessages().substr(0, 400);
    qExModule vm;
    ASSERT_TRUE(buildExModuleFromParser(vm, nullptr, vars.parser));
    EXPECT_EQ(vm.functions[0]->varCount, 32767);

    CompileHarness consts(limitCases[2].module(32767));
    ASSERT_EQ(consts.parser.errorCount, 0);
    qExModule cm;
    ASSERT_TRUE(buildExModuleFromParser(cm, nullptr, consts.parser));
    EXPECT_EQ(cm.constantCount, 32767);
}

TEST(CompileLimitModule, EveryPassFindsTheLiteralsTheFirstOneAdded)
{
    // Past the pool's index threshold, a literal added in the first pass is
    // found again by the next passes instead of being added once more.
    std::string text = "y = f(1)\n";
    for (int i = 0; i < 100; ++i)
        text += "x = " + std::to_string(i) + "; s = \"t" + std::to_string(i) + "\"\n";
    text += "function f(a) = a\n";
    CompileHarness h(text);
    ASSERT_EQ(h.parser.errorCount, 0) << h.allMessages();
    EXPECT_GT(h.parser.lastPass, 0);
    // 0 to 99 (1 among them) and the hundred strings.
    EXPECT_EQ(h.parser.constantCount, 200);
}

// Programs compiled and run by the interpreter that show faults of the
// engine mended: one-point ranges that raise no status flag, the end of the
// Input text for READ and READLN, a pole of the power reported as the
// library's fault, and the recursion budget that ends a runaway recursion
// with a stack error while a deep finite one runs to its end.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include <malloc.h>

#include "compile_test_util.h"
#include "foundation/qmemory.h"
#include "engine_run_util.h"
#include "output/qplaindraft.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexstack.h"
#include "interp/qleafcall.h"
#include "interp/qexmodule.h"
#include "interp/qinputcursor.h"
#include "interp/qlinker.h"
#include "tests/common/tavtest.h"
#include "values/qruntimeerror.h"

namespace {

TEST(EngineRun, OnePointRangesRaiseNoFlag)
{
    for (const char* length : {"1", "0", "-3"}) {
        Outcome o = runProgram(std::string("r = 5 .. 7 len ") + length + "\nx = 1\nprint r, x");
        EXPECT_EQ(o.error, 0) << length;
        EXPECT_EQ(o.draft, "5 1 ") << length;
        EXPECT_EQ(o.flags, 0) << length;
    }
    // Two points still divide the span.
    Outcome o = runProgram("r = 5 .. 7 len 2\nprint r");
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.draft, "5 7 ");
}

TEST(EngineRun, PoleOfThePowerIsANumericError)
{
    Outcome o = runProgram("x = 0\ny = x ^ (-1)\nprint y");
    EXPECT_EQ(o.error, RTE_NUMERIC_ERROR);
    EXPECT_EQ(o.errorLine, 1);
    o = runProgram("x = 10\ny = x ^ 400\nprint y");
    EXPECT_EQ(o.error, RTE_NUMERIC_OVERFLOW);
    // A real division by zero is still the program's own.
    o = runProgram("x = 0\ny = 1 / x\nprint y");
    EXPECT_EQ(o.error, RTE_DIVISION_BY_ZERO);
}

TEST(EngineRun, EndOfTheInputText)
{
    const std::string sum = "n = 0\nwhile not eof(input)\n  read input x\n  n += x\nprint n";
    const std::string lines = "while not eof(input)\n  readln input s\n  print \"[\" & s & \"]\"";
    for (const char* text : {"1\n2\n3\n", "1\n2\n3", "1\r\n2\r\n3\r\n"}) {
        Outcome o = runProgram(sum, {text});
        EXPECT_EQ(o.error, 0) << text;
        EXPECT_EQ(o.draft, "6 ") << text;
        o = runProgram(lines, {text});
        EXPECT_EQ(o.error, 0) << text;
        EXPECT_EQ(o.draft, "[1] [2] [3] ") << text;
    }
    // An empty line inside the text is a line READLN takes; a READLN past
    // the last (non-empty) line is a read error.
    Outcome o = runProgram(lines, {"a\n\nb\n"});
    EXPECT_EQ(o.draft, "[a] [] [b] ");
    o = runProgram("readln input s\nreadln input t\nprint s", {"only\n"});
    EXPECT_EQ(o.error, RTE_FILE_READ);
    EXPECT_EQ(o.errorLine, 1);
}

TEST(EngineRun, EndOfADataFile)
{
    const std::string path = tavTestTmp() + "/engine_eof.txt";
    for (const char* text : {"1\n2\n3\n", "1\n2\n3"}) {
        {
            std::ofstream f(path, std::ios::binary);
            f << text;
        }
        const std::string open = "file f = \"" + path + "\"\n";
        Outcome o = runProgram(open + "n = 0\nk = 0\nwhile not eof(f)\n  read f x\n  n += x\n  k += 1\nprint k, n");
        EXPECT_EQ(o.error, 0) << text;
        EXPECT_EQ(o.draft, "3 6 ") << text;
        o = runProgram(open + "while not eof(f)\n  readln f s\n  print \"[\" & s & \"]\"");
        EXPECT_EQ(o.error, 0) << text;
        EXPECT_EQ(o.draft, "[1] [2] [3] ") << text;
    }
}

const char* const kRunaway = "function f(x)\n  return x + f(x + 1)\nprint f(1)";

TEST(EngineRun, RunawayRecursionEndsWithAStackErrorAtTheCall)
{
    Outcome o = runProgram(kRunaway, {nullptr, 256 * 1024});
    EXPECT_EQ(o.error, RTE_STACK);
    EXPECT_EQ(o.errorLine, 1);  // the recursive call's line
    EXPECT_EQ(o.recursionBytesAfter, 0);
    // A finite recursion within the same budget runs.
    o = runProgram("function f(x)\n  if x >= 50 then\n    return x\n  return f(x + 1)\nprint f(1)", {nullptr, 256 * 1024});
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.draft, "50 ");
}

TEST(EngineRun, DeepFiniteRecursionRunsWithTheDefaultBudget)
{
    Outcome o = runProgram("function f(x)\n  if x >= 100000 then\n    return x\n  return f(x + 1)\nprint f(1)");
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.draft, "1e+05 ");
    EXPECT_EQ(o.recursionBytesAfter, 0);
}

// Recursion as the language has it, whatever way the loop takes through the
// calls: every activation its own parameters and locals, arrays passed down
// and returned up, mutual recursion, a test before the RETURN that warms up
// over thousands of calls, and an error deep inside ending the run at its
// line.
struct RecursionCase {
    const char* text;
    const char* draft;
    int error;
    int errorLine;
};

const RecursionCase recursionCases[] = {
    // A local set before the recursive call keeps its value after it.
    {"function f(n)\n  k = n * 10\n  if n <= 0 then\n    return 0\n  r = f(n - 1)\n  return r + k\nprint f(4)",
     "100 ", 0, -1},
    // Parameters are the activation's own: n read after both calls.
    {"function g(n)\n  if n < 2 then\n    return n\n  return g(n - 1) + g(n - 2) + n - n\nprint g(20)", "6765 ", 0,
     -1},
    // An array handed down every level and a new one handed back up.
    {"function s(v, n)\n  if n <= 0 then\n    return v\n  w = s(v, n - 1)\n  return w + n\n"
     "array a = 1..3 by 1\nprint s(a, 4)\nprint a",
     "11 12 13 1 2 3 ", 0, -1},
    // Each frame holds an array of its own size.
    {"function t(n)\n  array u = 1..n by 1\n  if n <= 1 then\n    return u[1]\n  return u[n] + t(n - 1)\nprint t(30)",
     "465 ", 0, -1},
    // Mutual recursion.
    {"function ev(n)\n  if n = 0 then\n    return 1\n  return od(n - 1)\n"
     "function od(n)\n  if n = 0 then\n    return 0\n  return ev(n - 1)\nprint ev(1001), od(1001)",
     "0 1 ", 0, -1},
    // An index out of range 25 levels down: the run ends at its line.
    {"function d(n)\n  array u = 1..3 by 1\n  if n <= 0 then\n    return u[5]\n  return d(n - 1) + 1\nprint d(25)", "",
     RTE_INDEX_OUT_OF_RANGE, 3},
    // The same after thousands of calls have run the test quickly.
    {"function h(n)\n  if n < 2 then\n    return n / (n - n)\n  return h(n - 1) + h(n - 2)\nprint 1\nprint h(16)",
     "1 ", RTE_DIVISION_BY_ZERO, 2},
};

TEST(EngineRun, RecursionKeepsEveryActivationApart)
{
    for (const RecursionCase& c : recursionCases) {
        Outcome o = runProgram(c.text);
        EXPECT_EQ(o.draft, c.draft) << c.text;
        EXPECT_EQ(o.error, c.error) << c.text;
        // A run ended by an error stands for the inspector, its frames
        // with it (a reset gives them back, as tested below).
        if (c.error) {
            EXPECT_EQ(o.errorLine, c.errorLine) << c.text;
        } else {
            EXPECT_EQ(o.recursionBytesAfter, 0) << c.text;
        }
    }
}

// The compiler's code of a function whose body is one RETURN of arithmetic
// over its parameters is the shape whose calls the loop computes without
// entering the function; a local of its own, a call or a test is not.
TEST(EngineRun, FunctionsReturningArithmeticOfTheirParametersAreLeaves)
{
    const char* text = "function f(x)\n  return x * 0.5 + 1\nfunction g(x, y)\n  return x * y - 1 MOD y\n"
                       "function h(x)\n  y = x + 1\n  return y\nfunction k(x)\n  return f(x) + 1\n"
                       "function m(x)\n  if x < 0 then\n    return -x\n  return x\n"
                       "s = 0\nfor i = 1 to 1000 do s = s + f(i) + g(i, 0.5) + h(i) + k(i) + m(i)\nprint s";
    qProc proc(nullptr);
    qMessageLog log;
    qStringCharSource source(blockText(text));
    ASSERT_GE(proc.compile(&source, &log, nullptr, nullptr), 0);
    ASSERT_NE(proc.exModule, nullptr);
    std::string leaves;
    for (int i = 1; i < proc.exModule->functionCount; ++i) {
        qExFunction* fn = proc.exModule->functions[i];
        if (fn && fn->name && qLeafPlanOf(*fn))
            leaves += fn->name;
    }
    EXPECT_EQ(leaves, "fg");
    double s = 0;
    for (int i = 1; i <= 1000; ++i)
        s = s + (i * 0.5 + 1) + (i * 0.5 - std::fmod(1.0, 0.5)) + (i + 1) + (i * 0.5 + 1 + 1) + i;
    Outcome o = runProgram(std::string("outprec 17\n") + text);
    EXPECT_EQ(o.error, 0);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.17g ", s);
    EXPECT_EQ(o.draft, expected);
}

// Frames that hold arrays count what they hold: 300 frames of a 10,000
// element array each are far past a 4 MiB budget, though their records
// alone fit it. What runs out is memory for values, not depth: the memory
// error, at the call.
TEST(EngineRun, ArraysThatFramesHoldCountInTheRecursionBudget)
{
    const char* holding = "function f(x)\n  array big = 1..10000 by 1\n  if x >= 300 then\n    return x\n"
                          "  return big[1] + f(x + 1) - 1\nprint f(1)";
    Outcome o = runProgram(holding, {nullptr, 4 << 20});
    EXPECT_EQ(o.error, RTE_OUT_OF_MEMORY);
    EXPECT_EQ(o.errorLine, 4);
    EXPECT_EQ(o.recursionBytesAfter, 0);
    o = runProgram("function f(x)\n  if x >= 300 then\n    return x\n  return f(x + 1)\nprint f(1)", {nullptr, 4 << 20});
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.draft, "300 ");
}

// Array temporaries passed down a recursion count as the frames' own arrays
// do: 300 calls, each handed a new 10,000 element array, are far past a
// 4 MiB budget. Mostly arrays, the refusal is the memory error, at the call.
TEST(EngineRun, ArrayArgumentsCountInTheRecursionBudget)
{
    const char* passing = "function f(x, a)\n  if x >= 300 then\n    return x\n  return f(x + 1, a + 1) - 1\n"
                          "array a = 1..10000 by 1\nprint f(1, a)";
    Outcome o = runProgram(passing, {nullptr, 4 << 20});
    EXPECT_EQ(o.error, RTE_OUT_OF_MEMORY);
    EXPECT_EQ(o.errorLine, 3);
    EXPECT_EQ(o.recursionBytesAfter, 0);
    // Within the budget the same recursion runs.
    o = runProgram("function f(x, a)\n  if x >= 20 then\n    return a[1]\n  return f(x + 1, a + 1)\n"
                   "array a = 1..10000 by 1\nprint f(1, a)",
                   {nullptr, 4 << 20});
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.draft, "20 ");
}

// The window's close and make reset the executor of a run that an error
// left standing inside nested calls: the reset unwinds it, so that the
// items the callers' stacks still hold go before the code they point into.
// The arithmetic operators write every element of a real array result, of
// any rank, so that its blocks need no clearing first: with the C library
// filling fresh blocks with a pattern (and freed ones with another), an
// element left unwritten would print as a huge number instead of the one
// expected. And the result is not cleared: asking for the same statement
// ten times more clears no more than its row tables.
TEST(EngineRun, ArithmeticWritesEveryElementOfAnArrayResult)
{
    struct Case {
        const char* expression;
        const char* element;  // every element, as PRINT writes it
    };
    const Case cases[] = {
        {"m + 3", "5"}, {"3 + m", "5"}, {"m - 3", "-1"}, {"3 - m", "1"}, {"m * 3", "6"},  {"m / 4", "0.5"},
        {"4 / m", "2"}, {"m MOD 3", "2"}, {"7 MOD m", "1"}, {"m ^ 3", "8"}, {"3 ^ m", "9"}, {"m + p", "7"},
        {"m - p", "-3"}, {"m * p", "10"}, {"p / m", "2.5"}, {"p MOD m", "1"}, {"m ^ p", "32"}, {"-m + 1", "-1"},
    };
    // m and p of rank 2 (3 by 4) and of rank 3 (2 by 3 by 2).
    const char* const shapes[] = {"[3, 4]", "[2, 3, 2]"};
    mallopt(M_PERTURB, 0xA5);
    for (const Case& c : cases) {
        for (int rank = 2; rank <= 3; ++rank) {
            const std::string shape = shapes[rank - 2];
            Outcome o = runProgram("m" + shape + " : 2\np" + shape + " : 5\nr = " + c.expression + "\nPRINT r");
            const std::string e = std::string(c.element) + " ";
            const std::string row = rank == 2 ? e + e + e + e + "\r" : e + e + "\r";
            const std::string expected = rank == 2 ? row + row + row : row + row + row + "\r" + row + row + row + "\r";
            EXPECT_EQ(o.error, 0) << c.expression << " rank " << rank;
            EXPECT_EQ(o.draft, expected) << c.expression << " rank " << rank;
        }
    }
    mallopt(M_PERTURB, 0);
    // One pass over the loop against eleven: the ten more results of 40,000
    // elements clear only their tables of 200 rows.
    auto zeroed = [](const char* last) {
        const unsigned long long before = qMemZeroedBytes();
        Outcome o = runProgram(std::string("m[200, 200] : 2\ns = 0\nFOR i = 1 TO ") + last +
                               " DO s = s + SUM(SUM(m + 1))\nPRINT s");
        EXPECT_EQ(o.error, 0);
        return std::make_pair(qMemZeroedBytes() - before, o.draft);
    };
    const auto once = zeroed("1");
    const auto eleven = zeroed("11");
    EXPECT_EQ(once.second, "1.2e+05 ");
    EXPECT_EQ(eleven.second, "1.32e+06 ");
    EXPECT_LT(eleven.first - once.first, 10u * 200u * 40u) << "zeroed: " << once.first << " then " << eleven.first;
}

// A shape declared with a filler other than zero is filled, not zeroed and
// then filled: of a 100,000-element vector (800 KB) or a 300 by 300 matrix
// (720 KB) nothing is asked zeroed beyond the program's own records (some
// 7 KB) and the matrix's table of rows. A filler of zero is the zeroed block
// itself. Every element holds the filler (malloc's perturbed bytes
// would show where one was missed).
TEST(EngineRun, AShapeDeclaredWithAFillerIsNotZeroedFirst)
{
    struct Case {
        const char* program;
        const char* draft;
        unsigned long long zeroedAtMost, zeroedAtLeast;
    };
    constexpr unsigned long long kRecords = 16 << 10;
    const Case cases[] = {
        {"a[100000] : 1.5\nPRINT SUM(a)", "1.5e+05 ", kRecords, 0},
        {"m[300, 300] : 2\nPRINT SUM(SUM(m))", "1.8e+05 ", kRecords + 300 * 8, 0},
        {"a[100000] : 0\nPRINT SUM(a)", "0 ", kRecords + 800000, 800000},
    };
    mallopt(M_PERTURB, 0xA5);
    for (const Case& c : cases) {
        const unsigned long long before = qMemZeroedBytes();
        Outcome o = runProgram(c.program);
        const unsigned long long zeroed = qMemZeroedBytes() - before;
        EXPECT_EQ(o.error, 0) << c.program;
        EXPECT_EQ(o.draft, c.draft) << c.program;
        EXPECT_LE(zeroed, c.zeroedAtMost) << c.program;
        EXPECT_GE(zeroed, c.zeroedAtLeast) << c.program;
    }
    mallopt(M_PERTURB, 0);
}

TEST(EngineRun, ResetOfARunLeftStandingByAnErrorGivesItsFramesBack)
{
    auto proc = std::make_unique<qProc>(nullptr);
    qMessageLog log;
    qStringCharSource source(blockText("function fact(n)\n  if n <= 1 then\n    return 1\n  return n * fact(n - Y)\n"
                                       "for k = 1 to 6 do println k, \"! = \", fact(k)"));
    ASSERT_GE(proc->compile(&source, &log, nullptr, nullptr), 0);
    ASSERT_TRUE(proc->exModule);
    qPlainDraft draft;
    qExecutor ex(&draft, nullptr, nullptr);
    ASSERT_TRUE(qLinker::linkModule(*proc->exModule, nullptr, true));
    qLinker::resetRunState(*proc->exModule, true);
    ex.startRun(proc->exModule, tavTestTmp());
    int result = 0;
    for (int slice = 0; slice < 1000 && result >= 0; ++slice) {
        int state = 0;
        result = ex.execute(0, &state);
        if (result == 0 && state == 3)
            break;
    }
    EXPECT_EQ(result, -RTE_UNDEFINED_VARIABLE);
    // The run stands: the inspector may still look at it.
    ASSERT_NE(ex.currentInstance, nullptr);
    EXPECT_NE(ex.currentInstance, proc->exModule->main());
    ex.reset();
    EXPECT_EQ(ex.currentInstance, nullptr);
    EXPECT_EQ(ex.recursionBytes, 0);
    for (int i = 0; i < proc->exModule->functionCount; ++i)
        if (qExFunction* f = proc->exModule->functions[i]) {
            EXPECT_EQ(f->borrowed, 0) << i;
            EXPECT_TRUE(!f->operandStack || f->operandStack->depth() == 0) << i;
        }
    // The code goes while the executor lives on, as when a window makes its
    // program again.
    proc.reset();
}

TEST(EngineRun, RecursionBudgetFollowsTheAvailableMemory)
{
    EXPECT_EQ(qRecursionBudget(0), int64_t{256} << 20);
    EXPECT_EQ(qRecursionBudget(uint64_t{64} << 30), int64_t{256} << 20);
    EXPECT_EQ(qRecursionBudget(uint64_t{1} << 30), int64_t{128} << 20);
    EXPECT_EQ(qRecursionBudget(uint64_t{32} << 20), int64_t{16} << 20);
}

}  // namespace

// Runs that fail for want of memory give everything back: whichever built-in
// or operator meets the memory budget or a failing allocation (a block of
// qAlloc refused, or one of the C++ library whose refusal throws), the run
// ends with "Memory allocation failed" at the statement, the bytes the
// budget counts are where they were before the run, and the same program
// run again ends the same way at the same line. The sanitizer build's leak
// check at exit covers the records too small for the byte count to show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../common/membudget.h"
#include "compiledprogram.h"
#include "foundation/qmemory.h"
#include "values/qruntimeerror.h"

namespace {

// The program's lines joined.
std::string textOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

struct BudgetCase {
    const char* name;
    std::vector<std::string> lines;
    std::uint64_t room;  // bytes of room the budget leaves beyond what is held
    int line;            // the line that meets the budget
};

// Each program makes its operands within the room, then asks a built-in or
// an operator for a result that does not fit (some fail at the first
// block, some part of the way through their work).
const BudgetCase kBudgetCases[] = {
    {"SortOfAStringArray", {"s[400000] : \"abcdefghijklmnopqrstuvwxyz\"", "n = 1", "y = SORT(s)"}, 40u << 20, 3},
    {"SortOfARealArray", {"x[2000000] : 1.5", "y = SORT(x)"}, 24u << 20, 2},
    {"SineOfARealArray", {"x[2000000] : 1.5", "n = 0", "y = SIN(x)"}, 24u << 20, 3},
    {"ConjugateOfAComplexArray", {"z[1000000] : 1 + 2i", "w = CONJ(z)"}, 24u << 20, 2},
    {"InverseOfAMatrix", {"matrix m[700, 700] : 1", "m = m + IDENT(700)", "y = INV(m)"}, 12u << 20, 3},
    {"ProductOfMatrices", {"matrix m[800, 800] : 1", "y = m * m"}, 8u << 20, 2},
    {"ReductionsAlongADimension", {"m[1500, 1500] : 2", "s = SUM(m, 1)", "t = MEAN(m, 2)", "v = m + m"}, 24u << 20, 4},
    {"SumOfBigArrays", {"x[2000000] : 1.5", "y = x + x"}, 24u << 20, 2},
    {"ConcatenationOfStringArrays", {"s[300000] : \"abcdefghijklmnopqrstuvwxyz\"", "t = s & s"}, 24u << 20, 2},
    {"UpperCaseOfAStringArray", {"s[300000] : \"abcdefghijklmnopqrstuvwxyz\"", "t = STRUPPER(s)"}, 24u << 20, 2},
    {"ComparisonsOfBigArrays", {"x[3000000] : 2", "b = x > 5", "c = b AND b", "d = x < 2"}, 30u << 20, 4},
};

class RunFailure : public ::testing::TestWithParam<BudgetCase> {};

}  // namespace

TEST_P(RunFailure, TheBudgetEndsTheRunAndEveryByteComesBack) {
    const BudgetCase& c = GetParam();
    const std::string text = textOf(c.lines);
    {
        // Without a budget the program runs to its end (and whatever the
        // compiler and the run keep from their first use is made).
        CompiledProgram program(text);
        ASSERT_TRUE(program.ok()) << program.messages();
        const RunEnd unlimited = program.run();
        ASSERT_EQ(unlimited.error, 0) << "line " << unlimited.line;
    }
    const std::uint64_t before = tavHeldBytes();
    RunEnd first, second;
    {
        CompiledProgram program(text);
        ASSERT_TRUE(program.ok());
        qMemBudgetScope budget(tavHeldBytes() + c.room);
        first = program.run();
        second = program.run();
    }
    EXPECT_EQ(tavHeldBytes(), before);
    EXPECT_EQ(first.error, RTE_OUT_OF_MEMORY);
    EXPECT_EQ(first.line, c.line);
    EXPECT_EQ(second.error, first.error);
    EXPECT_EQ(second.line, first.line);
}

INSTANTIATE_TEST_SUITE_P(BuiltinsAndOperators, RunFailure, ::testing::ValuesIn(kBudgetCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Every allocation of a run fails in turn: each run ends (with error 35 or
// without an error, where the failing block was one the run could do
// without), and gives back what it made. Small operands, so that the sweep
// meets every allocation of each built-in's and operator's work; texts
// longer than the C++ library keeps inside a string, so that copying one
// allocates (and may throw) in the middle of a built-in's work.
struct SweepCase {
    const char* name;
    std::vector<std::string> lines;
};

const SweepCase kSweeps[] = {
    {"ArraysStringsAndOperators",
     {
         "s[5] : \"kiwis longer than a short text\"",
         "s[2] = \"apples longer than a short text\"",
         "y = SORT(s)",
         "t = s & y",
         "x = 1..8",
         "r = SORT(-x) + SIN(x) * 2",
         "z = x * 1i + 1",
         "w = CONJ(z) - z",
         "matrix m[3, 3] : 1",
         "m = m + IDENT(3)",
         "q = INV(m) * m",
         "u = SUM(m, 1) + MEAN(m, 2)",
         "b = (x > 2) AND (x < 5)",
         "k = STRUPPER(s) & y",
         "p = STRSUB(y[2], 1, 2) & STRUPPER(s[1])",
         "c[8] : 1 + 2i",
         "f = FFT(c) + c",
         "v = VAR(x) + STDEV(m, 1)",
     }},
    {"FitsCalculusLinearAlgebraAndTexts",
     {
         "x = 1..8",
         "y = x * x + 1",
         "a = FITLINE(x, y)",
         "p = FITPOLY(x, y, 2)",
         "q = POLY(p, x)",
         "l = LINTERP(x, y, 2.5)",
         "r = ROOT($ * $ - 2, 1)",
         "i = INTEG($ * 2, x)",
         "d = DEFINT($ * $, 0, 1)",
         "v = DERIV(SIN($) * 2, x)",
         "matrix m[3, 3] : 1",
         "m = m + IDENT(3)",
         "s = SVD(m)",
         "ARRAY b = 1, 2, 3",
         "t = LINSOL(m, b)",
         "de = DET(m) + TRACE(m)",
         "k = TRANSPOSE(m) * m",
         "j = BESSJ(1, x)",
         "c = LOC(x > 3)",
         "n = INDEX(5, x)",
         "u = STRUPPER(\"a text longer than a short one\") & NUMTOSTR(de)",
         "h = STRPOS(u, \"TEXT\") + STRTONUM(\"3.5\") + STRLEN(u)",
         "z[8] : 1 + 2i",
         "FFT(z)",
         "w = IFFT(z)",
         "g = SORT(ABS(w)) + PRODUCT(x) + MAX(y)",
     }},
};

class RunFailureSweep : public ::testing::TestWithParam<SweepCase> {};

}  // namespace

TEST_P(RunFailureSweep, EveryAllocationFailsInTurnAndTheRunGivesBackWhatItMade) {
    const std::vector<std::string>& lines = GetParam().lines;
    const std::string text = textOf(lines);
    {
        CompiledProgram program(text);
        ASSERT_TRUE(program.ok()) << program.messages();
        const RunEnd clean = program.run();
        ASSERT_EQ(clean.error, 0) << "line " << clean.line;
    }
    // Each run with a program of its own: how many scalars a run leaves in
    // its stacks' pools for the next depends on where it stopped.
    const std::uint64_t before = tavHeldBytes();
    bool met = true;
    long k = 0;
    for (; met && k < 100000; ++k) {
        RunEnd end;
        {
            CompiledProgram program(text);
            end = program.run(k, &met);
        }
        EXPECT_TRUE(end.error == 0 || end.error == RTE_OUT_OF_MEMORY) << "allocation " << k << ": " << end.error;
        ASSERT_EQ(tavHeldBytes(), before) << "allocation " << k << " failed, the run ended at line " << end.line;
    }
    EXPECT_GT(k, 100);  // the sweep met the run's allocations
}

INSTANTIATE_TEST_SUITE_P(Programs, RunFailureSweep, ::testing::ValuesIn(kSweeps),
                         [](const auto& info) { return std::string(info.param.name); });

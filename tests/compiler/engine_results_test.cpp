// Programs compiled and run by the interpreter whose results were wrong:
// formal built-ins in an ordinary argument of another formal built-in, the
// determinant of a nearly singular matrix (and under HIDEERROR), the gamma
// function beside its poles, a binary READ from a file that ends early, a
// WAIT longer than the tick counter reaches, the variance of an empty vector
// and a singular LINSOL under HIDEERROR.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine_run_util.h"
#include "interp/qexecutor.h"
#include "interp/qexmodule.h"
#include "interp/qlinker.h"
#include "output/qplaindraft.h"
#include "tests/common/tavtest.h"
#include "values/qruntimeerror.h"

namespace {

// The numbers a run printed, in order.
std::vector<double> printedNumbers(const std::string& draft)
{
    std::vector<double> v;
    std::istringstream in(draft);
    std::string word;
    while (in >> word)
        v.push_back(std::strtod(word.c_str(), nullptr));
    return v;
}

struct FormalCase {
    const char* expression;
    double want;
    double tolerance;
};

// The inner formal built-in opens its own formal expression while the outer
// one waits for its instruction; each must evaluate its own.
const FormalCase kNestedFormalCases[] = {
    {"ROOT($*$-2, DERIV($*$, 0.5))", 1.4142135623730951, 1e-7},       // start 1
    {"DERIV(SIN($), DEFINT($,0,1))", 0.87758256189037276, 1e-6},       // at 0.5
    {"DEFINT(EXP($), DERIV($*$, 0), 1)", 1.7182818284590452, 1e-7},    // from 0 to 1
    {"DEFINT($, 0, ROOT($-2, 1))", 2.0, 1e-7},                          // from 0 to 2
    {"DERIV($*$*$, DERIV($*$, DEFINT(1, 0, 0.5)))", 3.0, 1e-6},         // at 1
};

TEST(EngineResults, FormalBuiltInsInAnOrdinaryArgumentEvaluateTheirOwnExpression)
{
    for (const FormalCase& c : kNestedFormalCases) {
        const Outcome o = runProgram(std::string("OUTPREC 17\nPRINT ") + c.expression);
        ASSERT_EQ(o.error, 0) << c.expression;
        const std::vector<double> v = printedNumbers(o.draft);
        ASSERT_EQ(v.size(), 1u) << c.expression << ": " << o.draft;
        EXPECT_NEAR(v[0], c.want, c.tolerance) << c.expression;
    }
    // Two in a row at one level, and one in a function: unaffected.
    const Outcome o = runProgram("OUTPREC 17\nPRINT DERIV($*$, 3), DEFINT($, 0, 2)\n"
                                      "function f(a) = ROOT($-a, 0)\nPRINT f(5)");
    ASSERT_EQ(o.error, 0);
    const std::vector<double> v = printedNumbers(o.draft);
    ASSERT_EQ(v.size(), 3u) << o.draft;
    EXPECT_NEAR(v[0], 6.0, 1e-6);
    EXPECT_NEAR(v[1], 2.0, 1e-9);
    EXPECT_NEAR(v[2], 5.0, 1e-7);
}

TEST(EngineResults, DeterminantOfANearlySingularMatrixIsReported)
{
    const char* const tiny = "MATRIX m =\n  1e-20, 0, 0, 0\n  0, 1, 0, 0\n  0, 0, 1, 0\n  0, 0, 0, 1\n";
    Outcome o = runProgram(std::string(tiny) + "d = DET(m)\nPRINT d");
    EXPECT_EQ(o.error, RTE_SINGULAR_MATRIX);
    EXPECT_EQ(o.draft, "");
    o = runProgram("HIDEERROR\n" + std::string(tiny) + "d = DET(m)\nPRINT d, ERRVAL");
    EXPECT_EQ(printedNumbers(o.draft), (std::vector<double>{0, RTE_SINGULAR_MATRIX})) << o.draft;
    // The 3 by 3 matrix of the same kind has no error either.
    o = runProgram("MATRIX m =\n  1e-20, 0, 0\n  0, 1, 0\n  0, 0, 1\nPRINT DET(m) > 0");
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.draft, "T ");
    // Under HIDEERROR a determinant that fails is still a number, never the
    // matrix: a singular complex matrix gives 0 + 0i.
    o = runProgram("HIDEERROR\nMATRIX c =\n  1i, 2i\n  2i, 4i\nd = DET(c)\nPRINT DIM(d), ERRVAL");
    EXPECT_EQ(printedNumbers(o.draft), (std::vector<double>{0, RTE_SINGULAR_MATRIX})) << o.draft;
}

// A vector without elements has no mean: MEAN, VAR and STDEV give nan and
// the run stops with "Numeric error"; under HIDEERROR the program goes on
// with the nan (a scalar), whether the argument is a variable or a
// temporary, with or without a dimension.
struct EmptyVectorCase {
    const char* expression;
    const char* printed;  // the value, then its number of dimensions
};

const EmptyVectorCase kEmptyVectorCases[] = {
    {"VAR(v)", "nan 0 "},
    {"VAR(LOC(b))", "nan 0 "},
    {"VAR(v, 1)", "nan 0 "},
    {"MEAN(v)", "nan 0 "},
    // The square root takes the nan, whose sign bit is set, for a negative
    // number and goes complex, as SQRT does.
    {"STDEV(v)", "nan+0i 0 "},
    {"STDEV(LOC(b))", "nan+0i 0 "},
};

TEST(EngineResults, VarianceOfAnEmptyVectorIsNanWithANumericError)
{
    const std::string empty = "ARRAY b = FALSE, FALSE\nv = LOC(b)\n";
    for (const EmptyVectorCase& c : kEmptyVectorCases) {
        Outcome o = runProgram(empty + "HIDEERROR\nx = " + c.expression + "\nPRINT x, DIM(x), ERRVAL");
        EXPECT_EQ(o.draft, std::string(c.printed) + std::to_string(RTE_NUMERIC_ERROR) + " ") << c.expression;
        o = runProgram(empty + "x = " + c.expression + "\nPRINT 1");
        EXPECT_EQ(o.error, RTE_NUMERIC_ERROR) << c.expression;
        EXPECT_EQ(o.errorLine, 2) << c.expression;
        EXPECT_EQ(o.draft, "") << c.expression;
    }
    // One element has no spread.
    const Outcome o = runProgram("ARRAY v = 3\nPRINT VAR(v), STDEV(v)");
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.draft, "0 0 ");
}

// LINSOL's solution takes the matrix's place even when the matrix is
// singular: under HIDEERROR x is a vector of b's length holding b's values.
struct SingularSystemCase {
    const char* system;  // defines Z and u
    const char* printed; // DIM(x), LENGTH(x), x, ERRVAL
};

const SingularSystemCase kSingularSystemCases[] = {
    {"MATRIX Z =\n  1, 2\n  2, 4\nARRAY u = 5, 6\n", "1 2 5 6 24 "},
    {"MATRIX Z =\n  1, 1, 1\n  1, 1, 1\n  0, 0, 1\nARRAY u = 7, 8, 9\n", "1 3 7 8 9 24 "},
    // A complex matrix, and a real one with a complex right-hand side.
    // The result has the larger of the two types.
    {"MATRIX Z =\n  1i, 2i\n  2i, 4i\nARRAY u = 5, 6\n", "1 2 5+0i 6+0i 24 "},
    {"MATRIX Z =\n  1, 2\n  2, 4\nARRAY u = 5i, 6\n", "1 2 0+5i 6+0i 24 "},
};

TEST(EngineResults, SingularLinSolUnderHideErrorGivesBsShape)
{
    for (const SingularSystemCase& c : kSingularSystemCases) {
        Outcome o = runProgram(std::string(c.system) +
                               "HIDEERROR\nx = LINSOL(Z, u)\nPRINT DIM(x), LENGTH(x), x, ERRVAL");
        EXPECT_EQ(o.draft, c.printed) << c.system;
        o = runProgram(std::string(c.system) + "x = LINSOL(Z, u)\nPRINT 1");
        EXPECT_EQ(o.error, RTE_SINGULAR_MATRIX) << c.system;
        EXPECT_EQ(o.draft, "") << c.system;
    }
    // A regular system is solved as before.
    const Outcome o = runProgram("MATRIX Z =\n  2, 1\n  1, 3\nARRAY u = 3, 5\nPRINT LINSOL(Z, u)");
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.draft, "0.8 1.4 ");
}

struct GammaCase {
    double x;
    double gamma;    // mpmath.gamma(x) at the double x, 200 bits
    double logAbs;   // mpmath.log(abs(mpmath.gamma(x)))
};

// Beside the poles sin(pi x) must come from x itself and a full pi.
const GammaCase kGammaCases[] = {
    {1e-10, 9999999999.4227839709, 23.025850929882735237},
    {-1e-10, -10000000000.577215301, 23.02585092999817837},
    {-1 + 0x1p-30, -1073741824.4227843364, 20.794415417192107879},
    {0x1p-40, 1099511627775.4227843, 27.725887222397287402},
    {-2.9999999, -1666666.8787472810628, 14.326336308978625329},
    {0.5, 1.7724538509055160273, 0.57236494292470008707},
    {-0.5, -3.5449077018110320546, 1.2655121234846453965},
    {-2.5, -0.94530872048294188123, -0.056243716497674050673},
    {-5.5, 0.010912654781909862987, -4.5178321740077413544},
};

TEST(EngineResults, GammaBesideItsPolesKeepsItsPrecision)
{
    for (const GammaCase& c : kGammaCases) {
        std::ostringstream program;
        program.precision(17);
        program << "OUTPREC 17\nx = " << c.x << "\nPRINT GAMMA(x)";
        Outcome o = runProgram(program.str());
        ASSERT_EQ(o.error, 0) << c.x;
        std::vector<double> v = printedNumbers(o.draft);
        ASSERT_EQ(v.size(), 1u) << o.draft;
        EXPECT_NEAR(v[0] / c.gamma, 1.0, 1e-14) << c.x;
        if (c.gamma > 0) {
            program << "\nPRINT GAMMALN(x)";
            o = runProgram(program.str());
            ASSERT_EQ(o.error, 0) << c.x;
            v = printedNumbers(o.draft);
            ASSERT_EQ(v.size(), 2u) << o.draft;
            EXPECT_NEAR(v[1], c.logAbs, 1e-14 * std::max(1.0, std::fabs(c.logAbs))) << c.x;
        }
    }
}

TEST(EngineResults, BinaryReadOfATruncatedFileFillsWhatWasThereAndReportsTheEnd)
{
    const std::string path = tavTestTmp() + "/results_truncated.bin";
    {
        std::ofstream f(path, std::ios::binary);
        const double values[3] = {1.5, 2.5, 3.5};
        f.write(reinterpret_cast<const char*>(values), sizeof values);
        f.write("\x01\x02\x03\x04", 4);  // half an element
    }
    const std::string open = "BINFILE f = \"" + path + "\"\n";
    // The array: the three whole elements read, the rest untouched, and
    // "End of file" at the READ.
    Outcome o = runProgram(open + "ARRAY v = 7, 7, 7, 7, 7\nREAD f v\nPRINT v");
    EXPECT_EQ(o.error, RTE_END_OF_FILE);
    EXPECT_EQ(o.errorLine, 2);
    o = runProgram(open + "ARRAY v = 7, 7, 7, 7, 7\nHIDEERROR\nREAD f v\nPRINT v, ERRVAL");
    EXPECT_EQ(printedNumbers(o.draft), (std::vector<double>{1.5, 2.5, 3.5, 7, 7, RTE_END_OF_FILE})) << o.draft;
    // A scalar after the whole elements finds only the fraction: the same.
    o = runProgram(open + "ARRAY v = 0, 0, 0\nREAD f v\nx = 9\nREAD f x\nPRINT x");
    EXPECT_EQ(o.error, RTE_END_OF_FILE);
    EXPECT_EQ(o.errorLine, 4);
    // A file that holds the whole array reads without an error.
    o = runProgram(open + "ARRAY v = 0, 0, 0\nREAD f v\nPRINT v");
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(printedNumbers(o.draft), (std::vector<double>{1.5, 2.5, 3.5}));
}

TEST(EngineResults, WaitBeyondTheTickCounterWaitsAtItsOwnLine)
{
    for (const char* seconds : {"1E10", "1E300", "2147484"}) {
        qProc proc(nullptr);
        qMessageLog log;
        qStringCharSource source(blockText(std::string("WAIT ") + seconds + "\nx = 1\nPRINT x"));
        ASSERT_GE(proc.compile(&source, &log, nullptr, nullptr), 0);
        qPlainDraft draft;
        qExecutor ex(&draft, nullptr, nullptr);
        ASSERT_TRUE(qLinker::linkModule(*proc.exModule, nullptr, true));
        qLinker::resetRunState(*proc.exModule, true);
        ex.startRun(proc.exModule, tavTestTmp());
        int result = 0;
        for (int slice = 0; slice < 5; ++slice) {
            int state = 0;
            result = ex.execute(0, &state);
            if (result != 0)
                break;
        }
        // Still waiting, as long as the counter reaches, with no error.
        EXPECT_EQ(result, 1) << seconds;
        EXPECT_EQ(ex.waitTicks, std::numeric_limits<int32_t>::max()) << seconds;
        EXPECT_EQ(ex.errorCode, 0) << seconds;
        EXPECT_EQ(draft.text(), "") << seconds;
    }
    // A NaN or negative length does not wait.
    const Outcome o = runProgram("WAIT -1E10\nWAIT 0\nPRINT 1");
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.draft, "1 ");
}

}  // namespace

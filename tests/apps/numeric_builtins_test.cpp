// The numerical built-ins run through tavrun: interpolation, fits,
// polynomials, transforms, roots and integrals, linear algebra, packing and
// the diffraction integral against values made once by
// fixtures/numeric_builtins_fixture.py (numpy, scipy), the exact error lines, and
// SIGINT during long work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tavrun_helpers.h"
#include "tests/common/childproc.h"
#include "tests/common/numbersof.h"

namespace {

using namespace tavrun_test;

struct OracleCase {
    std::string name;
    double tol = 0;
    std::string check;
    std::vector<double> expected;
};

std::vector<OracleCase> oracleCases() {
    std::ifstream in(std::string(TAV_TEST_DATA) + "/numeric_builtins.txt");
    std::vector<OracleCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        OracleCase c;
        s >> c.name >> c.tol >> c.check;
        std::string tok;
        while (s >> tok) c.expected.push_back(std::strtod(tok.c_str(), nullptr));
        cases.push_back(std::move(c));
    }
    return cases;
}

bool close(double got, double want, double tol) { return std::fabs(got - want) <= tol * std::max(1.0, std::fabs(want)); }

// SVD of a 4x3 A prints 8 rows of 3: U (4 rows), V (3 rows), the singular
// values. The product U diag(w) V' must give A back and w must be numpy's.
void checkSvd(const OracleCase& c, const std::vector<double>& got) {
    const int m = 4, n = 3;
    ASSERT_EQ(got.size(), std::size_t((m + n + 1) * n));
    ASSERT_EQ(c.expected.size(), std::size_t(m * n + n));
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            double a = 0;
            for (int k = 0; k < n; ++k) a += got[i * n + k] * got[(m + n) * n + k] * got[(m + j) * n + k];
            EXPECT_TRUE(close(a, c.expected[i * n + j], c.tol)) << "A(" << i << "," << j << ") " << a;
        }
    std::vector<double> w(got.begin() + (m + n) * n, got.end());
    std::sort(w.rbegin(), w.rend());
    for (int k = 0; k < n; ++k) EXPECT_TRUE(close(w[k], c.expected[m * n + k], c.tol)) << "w" << k;
}

TEST(TavrunNumeric, ProgramsAgreeWithNumpyAndScipy) {
    const std::vector<OracleCase> cases = oracleCases();
    ASSERT_GE(cases.size(), 15u);
    for (const OracleCase& c : cases) {
        Result r = run({std::string(TAV_TEST_DATA) + "/numeric/" + c.name + ".tvm"});
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_FALSE(has(r.err, "Execution Error")) << c.name << ": " << r.err;
        const std::vector<double> got = numbersOf(r.out);
        if (c.check == "svd") {
            checkSvd(c, got);
            continue;
        }
        ASSERT_EQ(got.size(), c.expected.size()) << c.name << ": " << r.out;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(close(got[i], c.expected[i], c.tol))
                << c.name << " [" << i << "]: " << got[i] << " expected " << c.expected[i];
    }
}

// Results fixed by the definitions themselves.
TEST(TavrunNumeric, ShiftsIdentitiesAndFormsWithExactResults) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        const char* out;
    };
    const std::vector<Case> cases = {
        // An odd length leaves its middle element in place.
        {"shift.tvm", {{0, 0, "ARRAY x = 0, 1, 2, 3, 4"}, {0, 0, "PRINTLN SHIFFT(x)"}, {0, 0, "SHIFFT(x)"},
                       {0, 0, "PRINTLN x"}},
         "3 4 2 0 1 \n3 4 2 0 1 \n"},
        {"shiftdim.tvm",
         {{0, 0, "MATRIX m ="}, {1, 20, "1, 2, 3, 4"}, {1, 21, "5, 6, 7, 8"}, {0, 0, "PRINTLN SHIFFT(m, 2)"},
          {0, 0, "PRINTLN SHIFFT(m, 1)"}},
         "3 4 1 2 \n7 8 5 6 \n5 6 7 8 \n1 2 3 4 \n"},
        // IDENT's result is a matrix (printed row by row): * is the matrix
        // product.
        {"ident.tvm",
         {{0, 0, "MATRIX m ="}, {1, 20, "1, 2, 3"}, {1, 18, "4, 5, 6"}, {1, 21, "7, 8, 10"},
          {0, 0, "PRINTLN IDENT(3)"}, {0, 0, "PRINTLN IDENT(3) * m"}, {0, 0, "FIRSTINDEX 0"},
          {0, 0, "PRINTLN IDENT(3)"}},
         "1 0 0 \n0 1 0 \n0 0 1 \n1 2 3 \n4 5 6 \n7 8 10 \n"
         "1 0 0 0 \n0 1 0 0 \n0 0 1 0 \n0 0 0 1 \n"},
        {"packlen.tvm",
         {{0, 0, "ARRAY c = 1+2i, 3-4i, 5i, 6, 7+8i"}, {0, 0, "PRINTLN LENGTH(PACKCOMPLEX(c))"},
          {0, 0, "ARRAY r = 1, 2, 3, 4, 5, 6, 7"}, {0, 0, "PRINTLN UNPACKCOMPLEX(r)"}},
         "10 \n1+2i 3+4i 5+6i \n"},
        {"fftleaves.tvm",
         {{0, 0, "ARRAY a = 1, 2, 3, 4"}, {0, 0, "b = FFT(a)"}, {0, 0, "PRINTLN a"}, {0, 0, "FFT(a)"},
          {0, 0, "PRINTLN a"}},
         "1 2 3 4 \n10+0i -2-2i -2+0i -2+2i \n"},
    };
    for (const Case& c : cases) {
        Result r = run({program(c.name, c.lines)});
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.name << ": " << r.err;
    }
}

TEST(TavrunNumeric, ErrorsAreReportedAsExactLines) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* message;  // the whole line, at the program's last line
    };
    const std::vector<Case> cases = {
        {"monotonic", {"ARRAY x = 1, 3, 2", "ARRAY y = 10, 20, 30", "t = 2.5", "PRINTLN LINTERP(y, x, t)"},
         "Argument must be monotonic (increasing or decreasing) (x)"},
        {"ainteg", {"ARRAY x = 1, 3, 2", "ARRAY y = 10, 20, 30", "z = 0", "PRINTLN AINTEG(y, x)"},
         "Argument must be monotonic (increasing or decreasing) (x)"},
        {"mismatch", {"ARRAY x = 1, 2, 3, 4", "ARRAY y = 10, 20, 30", "t = 2", "PRINTLN LINTERP(y, x, t)"},
         "Length mismatch (x)"},
        {"degree", {"ARRAY x = 1, 2, 3", "ARRAY y = 10, 20, 30", "n = 3", "PRINTLN FITPOLY(x, y, n)"},
         "Degree must be an integer - smaller than the number of data points (n)"},
        {"weights", {"ARRAY x = 1, 2, 3", "ARRAY y = 1, 4, 9", "ARRAY s = 1, 0, 1", "PRINTLN FITLINE(x, y, s)"},
         "Must be positive (s)"},
        {"power", {"ARRAY v = 1, 2, 3, 4, 5, 6", "x = 0", "y = 0", "PRINTLN FFT(v)"}, "Length is not a power of 2 (v)"},
        {"fftdim", {"MATRIX a =", "\x10\x14" "1, 2", "\x10\x15" "3, 4", "k = 3", "PRINTLN FFT(a, k)"},
         "Dimension error (k)"},
        {"integ", {"MATRIX a =", "\x10\x14" "1, 2", "\x10\x15" "3, 4", "x = 0", "PRINTLN INTEG($ * 2, a)"},
         "Dimension error (a)"},
        {"defint", {"ARRAY b = 1, 2", "a = 0", "x = 0", "PRINTLN DEFINT($ * 2, a, b)"}, "Dimension error (b)"},
        {"square", {"MATRIX a =", "\x10\x14" "1, 2, 3", "\x10\x15" "4, 5, 6", "x = 0", "PRINTLN DET(a)"},
         "Matrix must be square (a)"},
        {"singular", {"MATRIX a =", "\x10\x14" "1, 2", "\x10\x15" "2, 4", "ARRAY b = 1, 1", "PRINTLN LINSOL(a, b)"},
         "Singular matrix"},
        {"notinteger", {"n = 2.5", "x = 0", "y = 0", "PRINTLN IDENT(n)"}, "Index not integer (n)"},
        {"range", {"n = 0", "x = 0", "y = 0", "PRINTLN IDENT(n)"}, "Index out of range (n)"},
        {"complex", {"ARRAY x = 1, 2, 3", "ARRAY y = 1i, 2, 3", "z = 0", "PRINTLN AROOT(y, x)"},
         "Complex is illegal (y)"},
    };
    for (const Case& c : cases) {
        std::vector<Line> lines;
        for (const std::string& l : c.lines) lines.push_back({0, 0, l});
        Result r = run({program(std::string(c.name) + ".tvm", lines)});
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        const std::string line = "Main - Execution Error (line " + std::to_string(c.lines.size()) + "): " + c.message;
        EXPECT_TRUE(has(r.err, line + "\n")) << c.name << ": " << r.err;
    }
}

TEST(TavrunNumeric, ThreadCountChangesNoResult) {
    const std::string prog =
        program("threads.tvm", {{0, 0, "a = IDENT(300) + 0.25"}, {0, 0, "ARRAY b = 1..300 BY 1"},
                                {0, 0, "PRINTLN DET(a)"}, {0, 0, "x = LINSOL(a, b)"}, {0, 0, "PRINTLN SUM(x)"},
                                {0, 0, "y = INV(a)"}, {0, 0, "PRINTLN SUM(y)"}});
    const Result one = run({"--threads", "1", prog});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_FALSE(one.out.empty());
    for (const char* threads : {"3", "0"}) {
        const Result r = run({"--threads", threads, prog});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, one.out) << threads;
    }
}

TEST(TavrunNumeric, SigintDuringLongWorkIsAUserBreak) {
    struct Case {
        const char* name;
        std::vector<Line> lines;  // the last one runs long
        std::vector<std::string> options;
    };
    // LINSOL and INV of a large matrix are one instruction each, of seconds
    // on one or two threads: without a poll inside them the break would
    // come after the last line, too late to stop anything. The operands are
    // made before "started" (3 million elements take a third of a second
    // of a sanitized build's time, which the wait below would count), and
    // PAUSE ends the slice, so that "started" is out before the call begins.
    const Case cases[] = {
        {"root",
         {{0, 0, "ARRAY x0 = 1..3000000 BY 1"}, {0, 0, "PRINTLN \"started\""}, {0, 0, "PAUSE"},
          {0, 0, "r = ROOT($*$ - 2, x0)"}},
         {}},
        {"hfdi",
         {{0, 0, "a = IDENT(300)"}, {0, 0, "ARRAY u = 1..300 BY 1"}, {0, 0, "PRINTLN \"started\""},
          {0, 0, "PAUSE"}, {0, 0, "r = __HFDI(a, 1, 0.5, u, u, u, u)"}},
         {}},
        {"linsol",
         {{0, 0, "a = IDENT(2000) + 1"}, {0, 0, "ARRAY b = 1..2000 BY 1"}, {0, 0, "PRINTLN \"started\""},
          {0, 0, "PAUSE"}, {0, 0, "x = LINSOL(a, b)"}},
         {"--threads", "1"}},
        {"inv",
         {{0, 0, "a = IDENT(2000) + 1"}, {0, 0, "PRINTLN \"started\""}, {0, 0, "PAUSE"}, {0, 0, "x = INV(a)"}},
         {"--threads", "2"}},
        // A Bessel function of order n takes n steps of its recurrence per
        // element: minutes here, each call one instruction.
        {"bessj", {{0, 0, "PRINTLN \"started\""}, {0, 0, "PAUSE"}, {0, 0, "y = BESSJ(2e9, (1 .. 100 LEN 100))"}}, {}},
        {"bessy", {{0, 0, "PRINTLN \"started\""}, {0, 0, "PAUSE"}, {0, 0, "y = BESSY(2e9, (1 .. 100 LEN 100))"}}, {}},
    };
    for (const Case& c : cases) {
        const std::string prog = program(std::string(c.name) + ".tvm", c.lines);
        const std::string dir = scratch(std::string("interrupt-") + c.name);
        const std::string out = dir + "/out.txt", err = dir + "/err.txt";
        std::vector<std::string> args = c.options;
        args.push_back(prog);
        pid_t pid = start(args, "", out, err);
        // Interrupted in the long call: the program has printed, then run on
        // for a while of its own time.
        tavPollFor([&] { return !tavFileBytes(out).empty(); });
        tavWaitForCpu(pid, 300);
        kill(pid, SIGINT);
        Result r = finishWithin(pid, 20, out, err);
        EXPECT_EQ(r.status, 3) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "started \n") << c.name;
        const std::string line = "Main - (line " + std::to_string(c.lines.size()) + "): User Break\n";
        EXPECT_TRUE(has(r.err, line)) << c.name << ": " << r.err;
    }
}

}  // namespace

// The trigonometric functions of a whole array (the block kernels, on the
// worker threads for the long one) and of its elements one at a time in a
// loop (the scalar path, a whole-statement plan) give the same doubles, over
// arguments that reach every method of the kernels: small and large ones,
// those reduced exactly beyond 2^20 and the tiniest.
TEST(TavrunNumeric, TrigonometricFunctionsOfArraysAndOfTheirElementsAgree) {
    const char* const functions[] = {"SIN", "COS", "TAN", "COT", "ASIN", "ACOS", "ATAN", "ACOT"};
    std::vector<Line> lines = {{0, 0, "OUTPREC 17"},
                               {0, 0, "x = -3e6 .. 3.1e6 LEN 1200001"},
                               {0, 0, "u = -1 .. 1 LEN 3001"},
                               {0, 0, "t = 1e-200 .. 1e-8 LEN 3001"},
                               {0, 0, "g = 2e19 .. 9e300 LEN 3001"}};
    for (const char* f : functions) {
        const std::string fn = f;
        const std::string a = fn == "ASIN" || fn == "ACOS" ? "u" : "x";
        // The long array's first 3001 elements, its whole self for the
        // counts; the tiny and the huge arguments for the periodic ones.
        lines.push_back({0, 0, "z = " + fn + "(" + a + ")"});
        lines.push_back({0, 0, "d = 0"});
        lines.push_back({0, 0, "FOR i = 1 TO 3001 DO IF " + fn + "(" + a + "[i]) <> z[i] THEN d = d + 1"});
        if (a == "x") {
            lines.push_back({0, 0, "z = " + fn + "(t)"});
            lines.push_back({0, 0, "FOR i = 1 TO 3001 DO IF " + fn + "(t[i]) <> z[i] THEN d = d + 1"});
            lines.push_back({0, 0, "z = " + fn + "(g)"});
            lines.push_back({0, 0, "FOR i = 1 TO 3001 DO IF " + fn + "(g[i]) <> z[i] THEN d = d + 1"});
        }
        lines.push_back({0, 0, "PRINTLN \"" + fn + " \", d"});
    }
    lines.push_back({0, 0, "y = u * 3"});
    lines.push_back({0, 0, "z = ATAN2(y, u)"});
    lines.push_back({0, 0, "d = 0"});
    lines.push_back({0, 0, "FOR i = 1 TO 3001 DO IF ATAN2(y[i], u[i]) <> z[i] THEN d = d + 1"});
    lines.push_back({0, 0, "PRINTLN \"ATAN2 \", d"});
    Result r = run({program("trigdiff.tvm", lines)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(has(r.err, "Execution Error")) << r.err;
    EXPECT_EQ(r.out, "SIN  0 \nCOS  0 \nTAN  0 \nCOT  0 \nASIN  0 \nACOS  0 \nATAN  0 \nACOT  0 \nATAN2  0 \n");
}

namespace {

// Under HIDEERROR a failed matrix built-in leaves what its error path
// promises, whatever the operand's shape: DET and TRACE a scalar (0 after an
// error), the others their first argument, except LINSOL on a singular
// matrix, whose solution (b's values, in b's shape) takes the matrix's place.
TEST(TavrunNumeric, AFailedMatrixBuiltInLeavesItsPromisedResult) {
    const std::vector<std::string> setup = {
        "s = 3", "ARRAY v = 1, 2", "MATRIX m =", "\x10\x14" "1, 2, 3", "\x10\x15" "4, 5, 6",
        "MATRIX c =", "\x10\x14" "1i, 2, 0", "\x10\x15" "3, 4, 0", "MATRIX q =", "\x10\x14" "1, 2",
        "\x10\x15" "2, 4"};
    struct Case {
        const char* expression;
        const char* printed;  // the result (a matrix's rows end in CR), then ERRVAL
    };
    const std::vector<Case> cases = {
        {"DET(s)", "0 \n8 \n"},
        {"DET(v)", "0 \n8 \n"},
        {"DET(m)", "0 \n19 \n"},
        {"DET(c)", "0+0i \n19 \n"},
        {"DET(q)", "0 \n0 \n"},
        {"TRACE(s)", "0 \n8 \n"},
        {"TRACE(v)", "0 \n8 \n"},
        {"TRACE(m)", "0 \n19 \n"},
        {"TRACE(c)", "0+0i \n19 \n"},
        {"INV(s)", "3 \n8 \n"},
        {"INV(v)", "1 2 \n8 \n"},
        {"INV(m)", "1 2 3 \n4 5 6 \n19 \n"},
        {"INV(q)", "1 2 \n2 4 \n24 \n"},
        {"LINSOL(m, v)", "1 2 3 \n4 5 6 \n19 \n"},
        {"LINSOL(v, v)", "1 2 \n8 \n"},
        {"LINSOL(q, v)", "1 2 \n24 \n"},
        {"LINSOLSVD(v, v)", "1 2 \n8 \n"},
        {"LINSOLSVD(c, v)", "0+1i 2+0i 0+0i \n3+0i 4+0i 0+0i \n6 \n"},
        {"SVD(v)", "1 2 \n8 \n"},
        {"SVD(s)", "3 \n8 \n"},
        {"IDENT(v)", "1 2 \n8 \n"},
    };
    for (const Case& c : cases) {
        std::vector<Line> lines;
        for (const std::string& l : setup) lines.push_back({0, 0, l});
        lines.push_back({0, 0, "HIDEERROR"});
        lines.push_back({0, 0, std::string("r = ") + c.expression});
        lines.push_back({0, 0, "PRINTLN r"});
        lines.push_back({0, 0, "PRINTLN ERRVAL"});
        lines.push_back({0, 0, "RESETERROR"});
        Result r = run({program("shapes.tvm", lines)});
        EXPECT_EQ(r.status, 0) << c.expression << ": " << r.err;
        EXPECT_EQ(r.out, c.printed) << c.expression;
    }
}

// A run-time error's message names its own variable or none: not the one
// of an error hidden before it, forgotten or kept.
TEST(TavrunNumeric, AMessageNamesOnlyItsOwnError) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"reset", {"HIDEERROR", "ARRAY v = 1, 2", "x = v[7]", "RESETERROR", "PRINTLN IDENT(1E300)"},
         "Main - Execution Error (line 5): Memory allocation failed\n"},
        {"kept", {"HIDEERROR", "ARRAY v = 1, 2", "x = v[7]", "PRINTLN x", "PRINTLN IDENT(1E300)"},
         "Main - Execution Error (line 5): Memory allocation failed\n"},
        {"reset then shown", {"HIDEERROR", "ARRAY v = 1, 2", "x = v[7]", "RESETERROR", "SHOWERROR", "n = 0.5",
                              "PRINTLN IDENT(n)"},
         "Main - Execution Error (line 7): Index not integer (n)\n"},
    };
    for (const Case& c : cases) {
        std::vector<Line> lines;
        for (const std::string& l : c.lines) lines.push_back({0, 0, l});
        Result r = run({program(std::string(c.name) + ".tvm", lines)});
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        EXPECT_TRUE(has(r.err, c.message)) << c.name << ": " << r.err;
        EXPECT_FALSE(has(r.err, "(7)")) << c.name << ": " << r.err;
    }
}

}  // namespace

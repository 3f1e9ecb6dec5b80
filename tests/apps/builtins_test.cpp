// The built-in functions run by tavrun: every element-wise, array and
// reduction built-in against the values numpy, scipy and mpmath gave
// (tests/apps/fixtures/builtins_fixture.py made data/builtins.*), and the
// exact messages of their run-time errors.
#include "tavrun_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace tavrun_test;

// Directory holding a matched pair: builtins.tvm, the program that is run, and builtins.expected,
// the table its output is held against. A label added to one has to be added to the other, as the
// first test requires both sets of labels to be equal.
const std::string kData = TAV_APPS_DATA;

// One case of the table, filled by readExpected. Real results are kept as complex numbers with a
// zero imaginary part, so one comparison serves both kinds; whether the text was printed as
// complex is judged separately through kind.
struct Expected {
    char kind = 'A';  // R: printed real, C: printed complex, A: either
    // Relative to the size of the expected value; 0 accepts only an equal value.
    double tolerance = 0;
    std::vector<std::complex<double>> values;
};

// Converts a whole token or throws, so that malformed output cannot pass as a number.
double number(const std::string& t) {
    if (t == "inf") return INFINITY;
    if (t == "-inf") return -INFINITY;
    size_t used = 0;
    const double v = std::stod(t, &used);
    // std::stod stops at the first character it can't use: "1.5x" would give 1.5 with used at 3,
    // and the size of 4 shows that something was left over.
    if (used != t.size()) throw std::invalid_argument(t);
    return v;
}

// "1.5", "-inf", "0.25-3e-05i": the value and whether it was complex.
std::complex<double> parseToken(const std::string& t, bool* complex) {
    *complex = !t.empty() && t.back() == 'i';
    if (!*complex) return {number(t), 0.0};
    // The imaginary part starts at the last sign that is not an exponent's.
    size_t at = std::string::npos;
    // Searching from the end, "0.25-3e-05i" first meets the '-' at index 7, skipped because an 'e'
    // precedes it, then the '-' at index 4, which splits it into "0.25" and "-3e-05". Index 0 is
    // left out: a sign there belongs to the real part, and t[i - 1] would have nothing to read.
    for (size_t i = t.size() - 1; i > 0; --i)
        if ((t[i] == '+' || t[i] == '-') && t[i - 1] != 'e') {
            at = i;
            break;
        }
    // Both parts must be present: a purely imaginary token such as "-2i" has no sign to split at
    // and is refused.
    if (at == std::string::npos) throw std::invalid_argument(t);
    // The length drops the closing 'i' but keeps the sign with the imaginary part; std::stod takes
    // a leading '+' as well as a '-'.
    return {number(t.substr(0, at)), number(t.substr(at, t.size() - at - 1))};
}

// Reads fields parted by white space: label, kind, tolerance, count, then that many pairs of real
// and imaginary part. "a R 0 2 1 0 3 0" is case a with the values 1 and 3. Line ends mean nothing
// here, so a label can't contain a blank and a wrong count shifts all that follows.
std::map<std::string, Expected> readExpected() {
    std::map<std::string, Expected> cases;
    std::istringstream in(tavFileBytes(kData + "/builtins.expected"));
    std::string label;
    while (in >> label) {
        Expected e;
        int n = 0;
        in >> e.kind >> e.tolerance >> n;
        for (int i = 0; i < n; ++i) {
            // Read as text and passed to number(), because stream extraction into a double doesn't
            // accept "inf".
            std::string re, im;
            in >> re >> im;
            e.values.emplace_back(number(re), number(im));
        }
        cases[label] = e;
    }
    return cases;
}

// The distance is taken in the complex plane, so both parts share one bound: for 3+4i and a
// tolerance of 1e-10 it is 5e-10. An expected zero makes the bound zero, and only an exact zero
// passes.
bool close(std::complex<double> got, std::complex<double> want, double tolerance) {
    // Needed before the subtraction: inf - inf is NaN, and a comparison with NaN is false.
    if (got == want) return true;  // infinities included
    return std::abs(got - want) <= tolerance * std::abs(want);
}

TEST(TavrunBuiltins, AgreeWithNumpyScipyAndMpmath) {
    const std::map<std::string, Expected> expected = readExpected();
    // An empty or badly cut table would leave little to compare; this stops the test before the
    // program is run.
    ASSERT_GT(expected.size(), 200u);
    Result r = run({kData + "/builtins.tvm"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // One case a paragraph, "label: values"; a matrix's rows after the
    // first are lines of their own.
    std::vector<std::string> paragraphs;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // A line without ": " continues the case before it, joined by a blank so that the tokens
        // stay apart: "m: 1 2" and then "3 4" become "m: 1 2 3 4", which means the table lists a
        // matrix row by row.
        if (line.find(": ") == std::string::npos && !paragraphs.empty())
            paragraphs.back() += " " + line;
        else
            paragraphs.push_back(line);
    }
    // Only the keys count. Each one is known to be in the table by the time it is entered, so
    // equal sizes at the end mean that no case went unprinted.
    std::map<std::string, bool> seen;
    for (const std::string& line : paragraphs) {
        const size_t colon = line.find(": ");
        // Fails when the output's very first line has no label, since there was no paragraph to
        // append it to.
        ASSERT_NE(colon, std::string::npos) << line;
        const std::string label = line.substr(0, colon);
        auto it = expected.find(label);
        ASSERT_NE(it, expected.end()) << label;
        seen[label] = true;
        const Expected& e = it->second;
        std::istringstream tokens(line.substr(colon + 2));
        std::string t;
        size_t i = 0;
        while (tokens >> t) {
            // This has to be an ASSERT: going on would index e.values past its end below.
            ASSERT_LT(i, e.values.size()) << label << ": more values than expected";
            bool complex = false;
            const std::complex<double> got = parseToken(t, &complex);
            // The values alone can't show this, as 2 and 2+0i compare equal. Kind A leaves the
            // form open.
            if (e.kind == 'R') {
                EXPECT_FALSE(complex) << label << " printed " << t;
            } else if (e.kind == 'C') {
                EXPECT_TRUE(complex) << label << " printed " << t;
            }
            EXPECT_TRUE(close(got, e.values[i], e.tolerance))
                << label << "[" << i << "]: " << t << " against " << e.values[i].real() << "+"
                << e.values[i].imag() << "i";
            ++i;
        }
        // Catches too few values; too many have already stopped the test.
        EXPECT_EQ(i, e.values.size()) << label;
    }
    EXPECT_EQ(seen.size(), expected.size());
}

TEST(TavrunBuiltins, ExtremesNeverTakeANaNAndSortPutsItLast) {
    // The NaN is the first element, the start every search compares with.
    // (A NaN is told by n = n being FALSE; none is printed.)
    Result r = run({program("nan.tvm", {{0, 0, "HIDEERROR"},
                                        {0, 0, "n = 0 / 0"},
                                        {0, 0, "RESETERROR"},
                                        {0, 0, "SHOWERROR"},
                                        {0, 0, "ARRAY v = 1, 3, 2"},
                                        {0, 0, "v[1] = n"},
                                        {0, 0, "PRINTLN MAX(v), \" \", MIN(v), \" \", LOCMAX(v), \" \", LOCMIN(v)"},
                                        {0, 0, "s = SORT(v)"},
                                        {0, 0, "PRINTLN s[1], \" \", s[2], \" \", s[3] = s[3]"},
                                        {0, 0, "MATRIX m ="},
                                        {1, 20, "1, 5"},
                                        {1, 21, "-4, 2"},
                                        {0, 0, "m[1, 1] = n"},
                                        {0, 0, "PRINTLN MAX(m), \" \", MIN(m), \" \", LOCMAX(m), \" \", LOCMIN(m)"},
                                        {0, 0, "ARRAY w = n, n"},
                                        {0, 0, "mw = MAX(w)"},
                                        {0, 0, "PRINTLN mw = mw"}})});
    EXPECT_EQ(r.status, 0) << r.err;
    // Positions count from 1. With v = NaN, 3, 2 the maximum 3 is at 2 and the minimum 2 at 3, and
    // sorting gives 2, 3, NaN. In the matrix 5 is at row 1, column 2 and -4 at row 2, column 1. An
    // array of nothing but NaN yields NaN, hence the last F.
    EXPECT_EQ(r.out, "3   2   2   3 \n2   3   F \n5   -4   1 2   2 1 \nF \n");
}

// Both arrays make the same three draws in the same order after the same seed. They are compared
// as printed text, so the precision is raised first: with fewer digits, different sequences could
// look alike.
TEST(TavrunBuiltins, RandomizeWithASeedRepeatsTheSequence) {
    Result r = run({program("rand.tvm", {{0, 0, "OUTPREC 17"},
                                         {0, 0, "RANDOMIZE(7)"},
                                         {0, 0, "ARRAY a = RAND(1), RAND(1), RAND(100)"},
                                         {0, 0, "RANDOMIZE(7)"},
                                         {0, 0, "ARRAY b = RAND(1), RAND(1), RAND(100)"},
                                         {0, 0, "RANDOMIZE(8)"},
                                         {0, 0, "c = RAND(1)"},
                                         {0, 0, "PRINTLN a"},
                                         {0, 0, "PRINTLN b"},
                                         {0, 0, "PRINTLN c <> a[1], \" \", MIN(a) >= 0, \" \", a[3] < 100"}})});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream out(r.out);
    std::string a, b, checks;
    std::getline(out, a);
    std::getline(out, b);
    std::getline(out, checks);
    EXPECT_EQ(a, b);
    // Two missing lines would also be equal.
    EXPECT_NE(a, "");
    EXPECT_EQ(checks, "T   T   T ");
}

TEST(TavrunBuiltins, RandomizeWithoutASeedDiffersBetweenRuns) {
    // Seeded from the monotonic clock: two runs some milliseconds apart.
    const std::string prog = program("clockseed.tvm", {{0, 0, "OUTPREC 17"},
                                                       {0, 0, "RANDOMIZE"},
                                                       {0, 0, "PRINTLN RAND(1), RAND(1), RAND(1)"}});
    Result first = run({prog});
    // Gives the clock time to move on, so that the second run starts from another seed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Result second = run({prog});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out, second.out);
}

TEST(TavrunBuiltins, RunTimeErrorsNameTheirArgument) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        std::vector<const char*> messages;  // whole lines of standard error
    };
    const std::vector<Case> cases = {
        {"bessj_half.tvm", {{0, 0, "n = 2.5"}, {0, 0, "x = 1"}, {0, 0, "PRINTLN BESSJ(n, x)"}},
         {"Main - Execution Error (line 3): Non-integer order (n)"}},
        {"bessj_negative.tvm", {{0, 0, "n = -1"}, {0, 0, "x = 1"}, {0, 0, "PRINTLN BESSJ(n, x)"}},
         {"Main - Execution Error (line 3): Non-integer order (n)"}},
        {"round_half.tvm", {{0, 0, "n = 2.5"}, {0, 0, "x = 1234"}, {0, 0, "PRINTLN ROUND(x, n)"}},
         {"Main - Execution Error (line 3): Non-integer order (n)"}},
        {"bessy_negative.tvm", {{0, 0, "ARRAY x = 1, -2, 3"}, {0, 0, "PRINTLN BESSY(1, x)"}},
         {"Main - Execution Error (line 2): Negative value not allowed (x)"}},
        {"erf_complex.tvm", {{0, 0, "z = 1 + 2i"}, {0, 0, "PRINTLN ERF(z)"}},
         {"Main - Warning (line 2): Erf - Argument seems to be Complex (must be Real)",
          "Main - Execution Error (line 2): Type error (z)"}},
        {"atan2_complex.tvm", {{0, 0, "y = 1 + 2i"}, {0, 0, "PRINTLN ATAN2(y, 1)"}},
         {"Main - Execution Error (line 2): Type error"}},
        {"max_empty.tvm", {{0, 0, "ARRAY b = FALSE, FALSE"}, {0, 0, "v = LOC(b)"}, {0, 0, "PRINTLN MAX(v)"}},
         {"Main - Execution Error (line 3): Array is empty (v)"}},
        {"max_complex.tvm", {{0, 0, "z = 1 + 2i"}, {0, 0, "PRINTLN MAX(z)"}},
         {"Main - Execution Error (line 2): Complex is illegal (z)"}},
        {"sum_dimension.tvm",
         {{0, 0, "MATRIX m ="}, {1, 20, "1, 2"}, {1, 21, "3, 4"}, {0, 0, "PRINTLN SUM(m, 3)"}},
         {"Main - Execution Error (line 4): Dimension error (m)"}},
        {"sort_matrix.tvm",
         {{0, 0, "MATRIX m ="}, {1, 20, "1, 2"}, {1, 21, "3, 4"}, {0, 0, "PRINTLN SORT(m)"}},
         {"Main - Warning (line 4): Dimension greater than 1 (2)", "Main - Execution Error (line 4): Dimension error"}},
        {"locmax_scalar.tvm", {{0, 0, "x = 3"}, {0, 0, "PRINTLN LOCMAX(x)"}},
         {"Main - Warning (line 2): LocMax - Argument must be an array",
          "Main - Execution Error (line 2): Dimension error (x)"}},
        // A parameter's rank and type are known only when the function runs:
        // the compiler has nothing to warn about, the handler still checks.
        {"sort_parameter.tvm",
         {{0, 0, "FUNCTION srt(p) = SORT(p)"}, {0, 0, "MATRIX m ="}, {1, 20, "1, 2"}, {1, 21, "3, 4"},
          {0, 0, "PRINTLN srt(m)"}},
         {"Main - Execution Error (line 1): Dimension error"}},
        {"locmax_parameter.tvm", {{0, 0, "FUNCTION lm(p) = LOCMAX(p)"}, {0, 0, "PRINTLN lm(3)"}},
         {"Main - Execution Error (line 1): Dimension error (p)"}},
    };
    for (const Case& c : cases) {
        Result r = run({program(c.name, c.lines)});
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        // Exactly these lines, in this order.
        std::vector<std::string> lines;
        std::istringstream err(r.err);
        for (std::string l; std::getline(err, l);) lines.push_back(l);
        // Comparing whole lists makes an additional or missing message fail too. The messages are
        // copied into strings so that their text is compared.
        EXPECT_EQ(lines, std::vector<std::string>(c.messages.begin(), c.messages.end())) << c.name;
    }
}

TEST(TavrunBuiltins, AfterAHiddenErrorTheFirstArgumentStandsForTheResult) {
    // Under HIDEERROR the statement goes on with the one item the handler
    // left where its first argument was (RESETERROR forgets the latched
    // error that the end of the run would report).
    Result r = run({program("hidden.tvm", {{0, 0, "HIDEERROR"},
                                           {0, 0, "n = 2.5"},
                                           {0, 0, "y = BESSJ(n, 4)"},
                                           {0, 0, "MATRIX m ="},
                                           {1, 20, "1, 2"},
                                           {1, 21, "3, 4"},
                                           {0, 0, "s = SUM(m, 3)"},
                                           {0, 0, "t = ATAN2(1 + 2i, 5)"},
                                           {0, 0, "u = ROUND(7.5, n) + 0"},
                                           {0, 0, "PRINTLN y, \" \", LENGTH(s), \" \", t, \" \", u"},
                                           {0, 0, "RESETERROR"}})});
    // Four calls fail on the way, yet the status is 0 because RESETERROR is the last statement.
    EXPECT_EQ(r.status, 0) << r.err;
    // y is 4, the value passed to BESSJ beside the refused order; s has the 2 by 2 shape of m; t
    // is the 1+2i given to ATAN2; u is the 7.5 given to ROUND, and its + 0 shows that what is left
    // can still be used in an expression.
    EXPECT_EQ(r.out, "4   2 2   1+2i   7.5 \n");
}

}  // namespace

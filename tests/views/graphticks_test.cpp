// Tick spacing against the committed oracle (data/nice_ticks.py wrote
// data/nice_ticks.txt), the worked examples by name, and the check of a
// typed step.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "views/qgraphrecords.h"

namespace {

void expectNear(long double got, double want, const std::string& what) {
    const double tolerance = 1e-12 * std::max(1.0, std::fabs(want));
    EXPECT_NEAR(double(got), want, tolerance) << what;
}

TEST(GraphTicks, WorkedExamples) {
    struct Case {
        double low, high, length;
        bool vertical, log;
        double lo, hi, step;
    } cases[] = {
        {0, 0, 100, false, false, -1, 1, 0.5},
        {5, 5, 100, false, false, 4.4, 5.6, 0.2},
        {0, 9.4, 100, false, false, 0, 10, 2},
        {1.5, 10, 100, false, false, 0, 11, 2},
        {-3.2, 7.9, 60, true, false, -4, 8, 2},
        {0, 6, 30, true, true, 0, 6, 2},
        {3, 3, 50, false, true, 3, 4, 1},
    };
    for (const Case& c : cases) {
        qGraphScale s;
        s.flags = c.log ? qGraphScale::LOGARITHMIC : 0;
        s.niceTicks(c.low, c.high, c.length, c.vertical, false);
        const std::string what = std::to_string(c.low) + ".." + std::to_string(c.high);
        expectNear(s.computedLow, c.lo, what);
        expectNear(s.computedHigh, c.hi, what);
        expectNear(s.computedStep, c.step, what);
    }
}

TEST(GraphTicks, EqualTheOracle) {
    std::ifstream in(std::string(TAV_TEST_DATA) + "/nice_ticks.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        double low, high, length, lo, hi, step;
        int vertical, compact, log;
        f >> low >> high >> length >> vertical >> compact >> log >> lo >> hi >> step;
        ASSERT_FALSE(f.fail()) << line;
        qGraphScale s;
        s.flags = log ? qGraphScale::LOGARITHMIC : 0;
        s.niceTicks(low, high, length, vertical, compact);
        expectNear(s.computedLow, lo, line);
        expectNear(s.computedHigh, hi, line);
        expectNear(s.computedStep, step, line);
        ++n;
    }
    EXPECT_GT(n, 200);  // the worked examples and the random cases that stand clear of rounding
}

TEST(GraphTicks, TypedSteps) {
    struct Case {
        const char* by;
        long double length;
        long double want;
    } cases[] = {
        {"-2", 50, 2}, {"0.1", 50, 0}, {"20", 50, 10}, {"0", 50, 0}, {"0.2", 50, 0.2L},
        {"0.19", 50.9L, 0}, {"10", 0.3L, 10}, {"5", 0.3L, 0}, {"abc", 50, 0}, {"  3.5e0xyz", 50, 3.5L},
    };
    for (const Case& c : cases) {
        qGraphScale s;
        s.from = 0;
        s.to = 10;
        s.byText = c.by;
        s.parseStep(c.length);
        EXPECT_EQ(s.by, c.want) << c.by;
    }
}

}  // namespace

// The decades around a limit, the limit read from its text as a typed one
// is: a power of ten in any form is its own decade both ways (the bare
// floor and ceiling of log10l would put 1000 in the decade above and
// 0.001 in the one below); anything else lies between two decades, however
// near a power it is typed.
TEST(GraphTicks, DecadesAroundATypedLimit) {
    struct Case {
        const char* text;
        long double below, above;
    } cases[] = {
        {"1", 0, 0},           {"10", 1, 1},          {"100", 2, 2},          {"1000", 3, 3},
        {"1e6", 6, 6},         {"1000000", 6, 6},     {"0.1", -1, -1},        {"0.01", -2, -2},
        {"0.001", -3, -3},     {"1E-3", -3, -3},      {"1e-300", -300, -300}, {"1e300", 300, 300},
        {"2", 0, 1},           {"999", 2, 3},         {"1001", 3, 4},         {"0.002", -3, -2},
        {"0.00099", -4, -3},   {"1000.001", 3, 4},    {"999.999", 2, 3},      {"0.0010001", -3, -2},
        {"1.000000001", 0, 1}, {"0.999999999", -1, 0},
    };
    for (const Case& c : cases) {
        const long double v = std::strtold(c.text, nullptr);
        EXPECT_EQ(qGraphScale::decadeBelow(v), c.below) << c.text;
        EXPECT_EQ(qGraphScale::decadeAbove(v), c.above) << c.text;
    }
    // Every power of ten a long double reads, from its text.
    for (int n = -4000; n <= 4000; ++n) {
        const std::string text = "1e" + std::to_string(n);
        const long double v = std::strtold(text.c_str(), nullptr);
        if (!(v > 0) || std::isinf(v)) continue;
        ASSERT_EQ(qGraphScale::decadeBelow(v), n) << text;
        ASSERT_EQ(qGraphScale::decadeAbove(v), n) << text;
    }
}

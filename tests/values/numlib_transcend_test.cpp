/*
 * GoogleTest cases that check gamma, log-gamma, erf, Bessel J and Y, and complex gamma against
 * reference tables, closed forms and edge arguments. Scalar wrappers feed single values to the
 * array routines, and the table tests loop over text lines supplied by the numtest helpers.
 * Several cases also inspect the floating-point status flags, which are sticky and shared by all
 * code on the thread. Such a case must therefore clear them before the calls it judges, or an
 * earlier exception would be counted against it.
 */
#include "values/numlib/qtranscend.h"

#include "numlib_test_util.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <cmath>
#include <limits>
#include <map>
#include <algorithm>
#include <string>

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kSqrtPi = 1.7724538509055160273;

// Each wrapper passes the addresses of two locals with a count of 1, so scalar checks run through
// the same entry point as array calls.
double gamma1(double x) {
    double r;
    gammaArray(nullptr, &x, &r, 1);
    return r;
}
double lgamma1(double x) {
    double r;
    gammaLnArray(nullptr, &x, &r, 1);
    return r;
}
double erf1(double x) {
    double r;
    erfArray(nullptr, &x, &r, 1);
    return r;
}
double besselJ(unsigned n, double x) {
    double r;
    besselJArray(nullptr, n, &x, &r, 1);
    return r;
}
double besselY(unsigned n, double x) {
    double r;
    besselYArray(nullptr, n, &x, &r, 1);
    return r;
}

// Underflow and inexact are left out: almost any rounded result raises inexact, so testing for it
// would fail correct code.
int raisedFlags() { return std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW); }

// Every function against the mpmath table: relative error within 1e-13.
// Only points whose condition number |x f'(x) / f(x)| exceeds 1000 (next to
// zeros of J and Y, where the function itself amplifies the rounding of its
// argument and of the phase) get 1e-13 times cond / 1000.
TEST(NumlibSpecialOracle, AgreesWithMpmathWithinConditioning) {
    const auto lines = numtest::dataLines("transcend.txt");
    // Without this floor, a missing or truncated table would let the loop pass with little or
    // nothing compared.
    ASSERT_GT(lines.size(), 2000u);
    std::map<std::string, double> worst;
    for (const auto& line : lines) {
        std::istringstream in(line);
        std::string name;
        unsigned order;
        double x, want, cond;
        in >> name >> order >> x >> want >> cond;
        double got;
        // The order is read on every row but matters only for J and Y; a name matching none of the
        // four comparisons is evaluated as Y.
        if (name == "gamma") got = gamma1(x);
        else if (name == "lgamma") got = lgamma1(x);
        else if (name == "erf") got = erf1(x);
        else if (name == "J") got = besselJ(order, x);
        else got = besselY(order, x);
        // A relative error against infinity has no meaning, so these rows only require an infinite
        // result, of either sign, and stay out of the worst-case figures.
        if (std::isinf(want) || std::fabs(want) > 1.7976931348623157e308) {
            EXPECT_TRUE(std::isinf(got)) << line;
            continue;
        }
        // For example, cond = 5000 gives a tolerance of 5e-13, while cond = 800 keeps the plain
        // 1e-13.
        const double tol = 1e-13 * (cond > 1000.0 ? cond / 1000.0 : 1.0);
        const double e = numtest::relErr(got, want);
        EXPECT_LE(e, tol) << line << " got " << got;
        // This figure is only reported. It divides by the whole condition number from 1 upwards,
        // so an error of 2e-13 at cond = 4000 is recorded as 5e-17.
        const double scaled = e / (cond > 1.0 ? cond : 1.0);
        // Indexing inserts a zero entry first, so a function whose rows all match exactly still
        // appears in the report. Keys join name and order, as in "J2".
        double& w = worst[name + std::to_string(order)];
        if (scaled > w) w = scaled;
    }
    for (const auto& [k, v] : worst) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3g", v);
        RecordProperty(k, buf);
    }
}

TEST(NumlibSpecialGamma, KnownValuesAndPoles) {
    EXPECT_NEAR(gamma1(1.0), 1.0, 1e-15);
    EXPECT_NEAR(gamma1(2.0), 1.0, 1e-15);
    EXPECT_NEAR(gamma1(0.5), kSqrtPi, 2e-15);
    // From gamma(x) = gamma(x + 1) / x: gamma(0.5) / -0.5 = -2 sqrt(pi).
    EXPECT_NEAR(gamma1(-0.5), -2 * kSqrtPi, 4e-15);
    std::feclearexcept(FE_ALL_EXCEPT);
    for (double pole : {0.0, -0.0, -1.0, -5.0}) {
        EXPECT_EQ(gamma1(pole), kInf) << pole;
        EXPECT_EQ(lgamma1(pole), kInf) << pole;
    }
    EXPECT_EQ(raisedFlags(), 0) << "a pole must not raise a floating-point condition";
}

TEST(NumlibSpecialGamma, OverflowIsLeftInTheStatus) {
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(gamma1(180.0), kInf);
    // In contrast to a pole, a finite argument whose result is too large must leave the overflow
    // flag set.
    EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(NumlibSpecialGamma, LogOfNegativeGammaIsInvalid) {
    std::feclearexcept(FE_ALL_EXCEPT);
    // gamma(-0.5) is about -3.54, so its logarithm has no real value.
    EXPECT_TRUE(std::isnan(lgamma1(-0.5)));
    EXPECT_TRUE(std::fetestexcept(FE_INVALID));
    std::feclearexcept(FE_ALL_EXCEPT);
    const double v = lgamma1(-1.5);
    // gamma(-1.5) = gamma(-0.5) / -1.5 = 4 sqrt(pi) / 3, which is positive, so the logarithm
    // exists and no flag may be raised.
    EXPECT_NEAR(v, std::log(4.0 * kSqrtPi / 3.0), 1e-14);
    EXPECT_EQ(raisedFlags(), 0);
}

TEST(NumlibSpecialGamma, ArrayInPlaceAndFactorialUse) {
    double v[4] = {1.0, 4.0, 5.5, -2.5};
    // Input and output are the same buffer, so an element must be read before its result is
    // stored. The value 4.0 gives 3! = 6.
    gammaArray(nullptr, v, v, 4);
    EXPECT_NEAR(v[0], 1.0, 1e-15);
    EXPECT_NEAR(v[1], 6.0, 6e-14);
    EXPECT_NEAR(v[2], 52.34277778455352, 1e-12);
    EXPECT_NEAR(v[3], -0.9453087204829419, 1e-14);
}

TEST(NumlibSpecialComplexGamma, AgreesWithMpmath) {
    const auto lines = numtest::dataLines("cgamma.txt");
    ASSERT_FALSE(lines.empty());
    const double twoPi = 6.283185307179586;
    for (const auto& line : lines) {
        // Columns are the argument, gamma, then log-gamma, each as a real and imaginary pair.
        const auto v = numtest::numbers(line);
        const double re = v[0], im = v[1];
        double gr, gi, lr, li;
        gammaComplexArray(nullptr, &re, &im, &gr, &gi, 1);
        gammaLnComplexArray(nullptr, &re, &im, &lr, &li, 1);
        const double mag = std::hypot(v[2], v[3]);
        // The error is the distance in the complex plane over the modulus, so a tiny component
        // beside a large one isn't held to its own relative accuracy.
        EXPECT_LE(std::hypot(gr - v[2], gi - v[3]) / mag, 1e-13) << line;
        // The logarithm is principal, not continued across the cuts: the
        // imaginary part agrees modulo 2 pi.
        EXPECT_NEAR(lr, v[4], 1e-13 * std::max(1.0, std::fabs(v[4]))) << line;
        // The remainder folds the difference into [-pi, pi], so a gap of one full turn, 6.283...,
        // comes out near 0.
        double d = std::remainder(li - v[5], twoPi);
        EXPECT_NEAR(d, 0.0, 1e-12 * std::max(1.0, std::fabs(v[5]))) << line;
    }
}

TEST(NumlibSpecialComplexGamma, RealAxisAndPole) {
    double re = 1.0, im = 0.0, gr, gi;
    gammaComplexArray(nullptr, &re, &im, &gr, &gi, 1);
    EXPECT_EQ(gr, gamma1(1.0));
    EXPECT_EQ(gi, 0.0);
    std::feclearexcept(FE_ALL_EXCEPT);
    re = 0.0;
    gammaComplexArray(nullptr, &re, &im, &gr, &gi, 1);
    // Unlike the real routine, which returns infinity at 0, the complex one yields a huge finite
    // real part.
    EXPECT_TRUE(std::isfinite(gr));
    EXPECT_GT(std::fabs(gr), 1e15);
    EXPECT_EQ(raisedFlags(), 0);
}

TEST(NumlibSpecialErf, EdgesAndSymmetry) {
    EXPECT_EQ(erf1(0.0), 0.0);
    // Comparing with 0.0 can't tell the two zeros apart, hence the sign bit check: negative zero
    // must come back as positive zero.
    EXPECT_FALSE(std::signbit(erf1(-0.0)));
    // 1 - erf(6) is about 2e-17, under half the spacing of doubles just below 1, so the correctly
    // rounded result is exactly 1.
    EXPECT_EQ(erf1(6.0), 1.0);
    EXPECT_EQ(erf1(-6.0), -1.0);
    for (double x : {0.3, 1.7, 2.0, 3.1, 5.5}) EXPECT_EQ(erf1(-x), -erf1(x)) << x;
    // The series (u < 4) and the continued fraction (u >= 4) meet at |x| = 2.
    const double below = erf1(std::nextafter(2.0, 0.0)), at = erf1(2.0);
    EXPECT_NEAR(below, at, 1e-15);
    EXPECT_NEAR(at, 0.9953222650189527, 2e-16);
}

TEST(NumlibSpecialBessel, OriginAndParity) {
    EXPECT_EQ(besselJ(0, 0.0), 1.0);
    EXPECT_EQ(besselJ(1, 0.0), 0.0);
    for (unsigned m : {2u, 3u, 7u}) EXPECT_EQ(besselJ(m, 0.0), 0.0);
    for (unsigned m : {0u, 1u, 2u, 3u, 6u, 11u})
        for (double x : {0.7, 3.0, 9.5, 25.0}) {
            const double sign = (m & 1) ? -1.0 : 1.0;
            // J of order m is even or odd with m; exact equality demands that the sign of x
            // changes nothing but the sign of the result.
            EXPECT_EQ(besselJ(m, -x), sign * besselJ(m, x)) << m << " " << x;
        }
    std::feclearexcept(FE_ALL_EXCEPT);
    for (unsigned m : {0u, 1u, 2u, 9u}) {
        EXPECT_EQ(besselY(m, 0.0), -kInf);
        // Negative arguments share the result of the pole at 0, and they too must leave the flags
        // clear.
        EXPECT_EQ(besselY(m, -1.0), -kInf);
        EXPECT_EQ(besselY(m, 1e-320), -kInf); // below 2^-1042: treated as the pole
    }
    EXPECT_EQ(raisedFlags(), 0);
}

TEST(NumlibSpecialBessel, BothRecurrencesAgreeWithKnownValues) {
    // m = 2 at x = 1 runs the downward recurrence, at x = 3 the upward one.
    EXPECT_NEAR(besselJ(2, 1.0), 0.11490348493190048, 1e-16);
    EXPECT_NEAR(besselJ(2, 3.0), 0.48609126058589108, 1e-15);
    // Both sides of the switch at 8.
    EXPECT_NEAR(besselJ(0, std::nextafter(8.0, 0.0)), besselJ(0, 8.0), 1e-15);
    // The step below 8 is about 8.9e-16 and the slope of Y1 there about 0.24, so the function
    // itself moves by only some 2e-16; the rest of the tolerance is room for the two branches to
    // differ.
    EXPECT_NEAR(besselY(1, std::nextafter(8.0, 0.0)), besselY(1, 8.0), 1e-15);
    EXPECT_NEAR(besselJ(0, 8.0), 0.17165080713755390, 1e-16);
    EXPECT_NEAR(besselY(0, 8.0), 0.22352148938756622, 1e-16);
}

TEST(NumlibSpecialReserved, BlocksUntouched) {
    // The outputs start at distinct nonzero values so that a routine storing zeros, or copying its
    // input, would be noticed.
    double in[2] = {1.5, 2.5}, out[2] = {7.0, 8.0};
    reserved1Array(nullptr, 3, in, out, 2);
    reserved2Array(nullptr, 3, in, out, 2);
    EXPECT_EQ(out[0], 7.0);
    EXPECT_EQ(out[1], 8.0);
    EXPECT_EQ(in[0], 1.5);
    EXPECT_EQ(reserved1Order0(3.0) + reserved1Order1(3.0) + reserved2Order0(3.0) + reserved2Order1(3.0), 0.0);
}

} // namespace

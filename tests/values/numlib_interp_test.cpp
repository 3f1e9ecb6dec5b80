/*
 * Checks the interpolation, bracketing and curve-fitting routines against reference values read
 * from text files, against results worked out by hand, and against each other. Interpolation takes
 * two steps: one call allocates slopes or spline coefficients for the knots, then an evaluate call
 * uses them with the same x and y arrays. The caller owns those coefficients and releases them
 * with qFree, either directly or through a small owning struct. Failing calls must report an error
 * code and hand back null pointers or leave the caller's values alone. The tests share no state,
 * so they can run in any order.
 */
#include "values/numlib/qinterp.h"

#include "foundation/qmemory.h"
#include "numlib_test_util.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

// Owns the three coefficient arrays of one spline, so they are released even when an ASSERT
// returns early from a test. Copying one would free the same arrays twice.
struct SplineBlocks {
    double *b = nullptr, *c = nullptr, *d = nullptr;
    ~SplineBlocks() {
        qFree(b);
        qFree(c);
        qFree(d);
    }
};

double maxAbs(const std::vector<double>& v) {
    double m = 0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

TEST(NumlibInterpSpline, EqualsScipyNaturalCubicSpline) {
    numtest::LineReader in("spline.txt");
    int blocks = 0;
    while (in.more()) {
        // The reads must follow the line order of the file: n, x, y, m, X, S. Several variables in
        // one declaration are initialised left to right, so x is read before y.
        const long n = static_cast<long>(in.next()[0]);
        const auto x = in.next(), y = in.next();
        const long m = static_cast<long>(in.next()[0]);
        const auto X = in.next(), S = in.next();
        ASSERT_EQ(static_cast<long>(x.size()), n);
        SplineBlocks s;
        int err = 0;
        naturalSpline(nullptr, y.data(), x.data(), n, &s.b, &s.c, &s.d, &err);
        ASSERT_EQ(err, 0);
        std::vector<double> out(m);
        splineEvaluate(nullptr, y.data(), x.data(), n, s.b, s.c, s.d, out.data(), X.data(), m);
        // The tolerance grows with the largest expected value but never drops below 1e-13: a
        // maximum of 250 allows 2.5e-11, a maximum of 0.01 still allows 1e-13.
        const double scale = std::max(1.0, maxAbs(S));
        for (long k = 0; k < m; ++k) {
            EXPECT_NEAR(out[k], S[k], 1e-13 * scale) << "n=" << n << " X=" << X[k];
            // One abscissa at a time finds the same segment.
            double one;
            splineEvaluate(nullptr, y.data(), x.data(), n, s.b, s.c, s.d, &one, &X[k], 1);
            EXPECT_EQ(one, out[k]);
        }
        ++blocks;
    }
    // Without this count, a file that yields no blocks would pass, since the loop body would never
    // run.
    EXPECT_EQ(blocks, 5);
}

TEST(NumlibInterpSpline, LinesAndTwoPoints) {
    const double x[5] = {0, 1, 2.5, 3, 7}, y[5] = {1, 3, 6, 7, 15}; // y = 2x + 1
    SplineBlocks s;
    int err = 0;
    naturalSpline(nullptr, y, x, 5, &s.b, &s.c, &s.d, &err);
    ASSERT_EQ(err, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(s.b[i], 2.0, 1e-15);
        EXPECT_NEAR(s.c[i], 0.0, 1e-15);
        EXPECT_NEAR(s.d[i], 0.0, 1e-15);
    }
    // With two knots the spline is the chord: (0 - 4) / (3 - 1) = -2, with no curvature.
    SplineBlocks t;
    const double x2[2] = {1, 3}, y2[2] = {4, 0};
    naturalSpline(nullptr, y2, x2, 2, &t.b, &t.c, &t.d, &err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(t.b[0], -2.0);
    EXPECT_EQ(t.c[0], 0.0);
    EXPECT_EQ(t.d[0], 0.0);
}

TEST(NumlibInterpMonotonic, RepeatedAbscissaFailsDecreasingWorks) {
    const double bad[4] = {1, 2, 2, 3}, y[4] = {1, 2, 3, 4};
    int err = 0;
    // Starts as a non-null dummy, so the null check below proves that the failing call writes the
    // pointer. It must not be dereferenced or freed.
    double* slope = reinterpret_cast<double*>(1);
    linearSlopes(nullptr, y, bad, 4, &slope, &err);
    EXPECT_EQ(err, RTE_NOT_MONOTONIC);
    EXPECT_EQ(slope, nullptr);
    SplineBlocks s;
    err = 0;
    naturalSpline(nullptr, y, bad, 4, &s.b, &s.c, &s.d, &err);
    EXPECT_EQ(err, RTE_NOT_MONOTONIC);
    EXPECT_EQ(s.b, nullptr);
    EXPECT_EQ(s.c, nullptr);
    EXPECT_EQ(s.d, nullptr);
    // Equal first abscissas count as decreasing and fail at the first step.
    const double flat[3] = {2, 2, 1};
    err = 0;
    // The blocks can be passed again without a leak because the failed call above left them null.
    naturalSpline(nullptr, y, flat, 3, &s.b, &s.c, &s.d, &err);
    EXPECT_EQ(err, RTE_NOT_MONOTONIC);
    const double dec[3] = {3, 2, 1}, yd[3] = {9, 4, 1};
    err = 0;
    linearSlopes(nullptr, yd, dec, 3, &slope, &err);
    ASSERT_EQ(err, 0);
    const double X[4] = {2.5, 3, 0, 1.5};
    double out[4];
    linearEvaluate(nullptr, yd, dec, 3, slope, out, X, 4);
    // The segment slopes are (4 - 9) / (2 - 3) = 5 and (1 - 4) / (1 - 2) = 3. So 2.5 gives 9 + 5 *
    // (-0.5) = 6.5, and 0 gives 4 + 3 * (0 - 2) = -2.
    EXPECT_EQ(out[0], 6.5);
    EXPECT_EQ(out[1], 9.0);
    EXPECT_EQ(out[2], -2.0); // extrapolated from the last segment
    EXPECT_EQ(out[3], 2.5);
    qFree(slope);
}

TEST(NumlibInterpLinear, KnotsExtrapolationAndOrderIndependence) {
    const double x[5] = {0, 1, 2, 4, 8}, y[5] = {0, 10, 0, 20, 0};
    double* slope = nullptr;
    int err = 0;
    linearSlopes(nullptr, y, x, 5, &slope, &err);
    ASSERT_EQ(err, 0);
    double out[5];
    linearEvaluate(nullptr, y, x, 5, slope, out, x, 5);
    // The last knot has no segment of its own and is reached from the one before it: 20 - 5 * (8 -
    // 4) = 0.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], y[i]);
    const double beyond[2] = {-1, 10};
    linearEvaluate(nullptr, y, x, 5, slope, out, beyond, 2);
    // Both ends extend their outer segment: 0 + 10 * (-1) = -10 on the left and 20 - 5 * (10 - 4)
    // = -10 on the right.
    EXPECT_EQ(out[0], -10.0);
    EXPECT_EQ(out[1], -10.0);
    // Unsorted on purpose: a batch result must not depend on which segment the preceding abscissa
    // used.
    const double X[4] = {5, 1, 4, 2};
    double batch[4];
    linearEvaluate(nullptr, y, x, 5, slope, batch, X, 4);
    for (int k = 0; k < 4; ++k) {
        double one;
        linearEvaluate(nullptr, y, x, 5, slope, &one, &X[k], 1);
        EXPECT_EQ(batch[k], one);
    }
    qFree(slope);
    // n < 2: nothing is prepared.
    slope = nullptr;
    linearSlopes(nullptr, y, x, 1, &slope, &err);
    EXPECT_EQ(slope, nullptr);
    EXPECT_EQ(err, 0);
}

TEST(NumlibInterpSegments, SearchFromPreviousEqualsBisection) {
    // Zero ordinates and unit slopes make each result the distance from the left knot of the
    // chosen segment, so the output reveals which segment was picked.
    std::vector<double> x(50), y(50, 0.0), sl(49, 1.0);
    for (int i = 0; i < 50; ++i) x[i] = i * i * 0.1;
    std::vector<double> X;
    for (double v = -5; v < 260; v += 3.7) X.push_back(v);
    // Long jumps both ways, a repeated value and points far outside the knots, which run from 0 to
    // 240.1, exercise the search from a distant starting segment.
    for (double v : {100.0, 0.0, 240.1, 2.5, 2.5, 0.1, 249.9, 1e9, -1e9}) X.push_back(v);
    X.insert(X.end(), x.begin(), x.end());
    std::vector<double> out(X.size());
    linearEvaluate(nullptr, y.data(), x.data(), 50, sl.data(), out.data(), X.data(), static_cast<long>(X.size()));
    for (std::size_t k = 0; k < X.size(); ++k) {
        const long seg = segmentOf(X[k], x.data(), 50);
        EXPECT_EQ(out[k], X[k] - x[seg]) << X[k];
    }
}

TEST(NumlibInterpBracket, KnotsSelectTheirSegment) {
    const double v[5] = {0, 1, 2, 3, 4}, w[5] = {4, 3, 2, 1, 0};
    // The result is the index of the segment's left knot. An inner knot belongs to the segment it
    // starts, and values outside are clamped to the first segment, 0, or the last, 3.
    EXPECT_EQ(bracketAscending(nullptr, 2.0, v, 0, 4), 2);
    EXPECT_EQ(bracketAscending(nullptr, 2.5, v, 0, 4), 2);
    EXPECT_EQ(bracketAscending(nullptr, -3.0, v, 0, 4), 0);
    EXPECT_EQ(bracketAscending(nullptr, 9.0, v, 0, 4), 3);
    EXPECT_EQ(bracketDescending(nullptr, 2.0, w, 0, 4), 2);
    EXPECT_EQ(bracketDescending(nullptr, 1.5, w, 0, 4), 2);
    EXPECT_EQ(bracketDescending(nullptr, 9.0, w, 0, 4), 0);
    EXPECT_EQ(bracketDescending(nullptr, -9.0, w, 0, 4), 3);
}

TEST(NumlibInterpFit, PolynomialAndChebyshevEqualNumpy) {
    numtest::LineReader in("fits.txt");
    int blocks = 0;
    while (in.more()) {
        const auto nm = in.next();
        const long n = static_cast<long>(nm[0]);
        const int m = static_cast<int>(nm[1]);
        const auto x = in.next(), y = in.next(), sig = in.next(), p = in.next(), pw = in.next(), c = in.next();
        std::vector<double> out(m);
        int err = 0;
        // With true the coefficients are those of powers of x; with false, further down, they are
        // Chebyshev coefficients, compared with a separate reference line.
        fitChebyshev(nullptr, true, x.data(), y.data(), nullptr, n, out.data(), m, &err);
        EXPECT_EQ(err, 0);
        for (int j = 0; j < m; ++j) EXPECT_NEAR(out[j], p[j], 1e-9 * std::max(1.0, maxAbs(p))) << n << " " << j;
        fitChebyshev(nullptr, true, x.data(), y.data(), sig.data(), n, out.data(), m, &err);
        EXPECT_EQ(err, 0);
        for (int j = 0; j < m; ++j) EXPECT_NEAR(out[j], pw[j], 1e-9 * std::max(1.0, maxAbs(pw))) << n << " " << j;
        fitChebyshev(nullptr, false, x.data(), y.data(), nullptr, n, out.data(), m, &err);
        EXPECT_EQ(err, 0);
        for (int j = 0; j < m; ++j) EXPECT_NEAR(out[j], c[j], 1e-12 * std::max(1.0, maxAbs(c))) << n << " " << j;
        // Two coefficients make a straight line, so the weighted reference pw also serves for
        // fitStraightLine.
        if (m == 2) {
            double line[2];
            fitStraightLine(nullptr, x.data(), y.data(), sig.data(), n, line);
            EXPECT_NEAR(line[0], pw[0], 1e-12);
            EXPECT_NEAR(line[1], pw[1], 1e-12);
        }
        ++blocks;
    }
    EXPECT_EQ(blocks, 5);
}

TEST(NumlibInterpFit, ExactCasesAndMean) {
    const double x[3] = {0, 1, 2}, y[3] = {0, 1, 2}, sig[3] = {0.5, 0.5, 0.5};
    double line[2], weighted[2];
    fitStraightLine(nullptr, x, y, nullptr, 3, line);
    EXPECT_EQ(line[0], 0.0);
    EXPECT_EQ(line[1], 1.0);
    // Equal deviations weight every point alike and cancel out. As 0.5 is a power of two, scaling
    // by it does not round, which permits exact comparison.
    fitStraightLine(nullptr, x, y, sig, 3, weighted);
    EXPECT_EQ(weighted[0], line[0]);
    EXPECT_EQ(weighted[1], line[1]);
    const double xs[5] = {-1, 0, 0.5, 2, 3};
    double ys[5], poly[3], cheb[3];
    for (int i = 0; i < 5; ++i) ys[i] = 1 + 2 * xs[i] + 3 * xs[i] * xs[i];
    int err = 0;
    fitChebyshev(nullptr, true, xs, ys, nullptr, 5, poly, 3, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(poly[0], 1.0, 1e-13);
    EXPECT_NEAR(poly[1], 2.0, 1e-13);
    EXPECT_NEAR(poly[2], 3.0, 1e-13);
    // The data span [-1, 3] has centre 1 and half-width 2, which gives the u below. Since u^2 =
    // (T0 + T2) / 2, the term 12u^2 adds 6 to T0 and 6 to T2.
    fitChebyshev(nullptr, false, xs, ys, nullptr, 5, cheb, 3, &err);
    // u = (x - 1) / 2: 1 + 2x + 3x^2 = 6 + 16u + 12u^2 = 12 T0 + 16 T1 + 6 T2
    EXPECT_NEAR(cheb[0], 12.0, 1e-13);
    EXPECT_NEAR(cheb[1], 16.0, 1e-13);
    EXPECT_NEAR(cheb[2], 6.0, 1e-13);
    // A single coefficient fits a constant, whose least-squares value is the mean: 56.75 / 5 =
    // 11.35.
    double mean;
    fitChebyshev(nullptr, true, xs, ys, nullptr, 5, &mean, 1, &err);
    EXPECT_NEAR(mean, std::accumulate(ys, ys + 5, 0.0) / 5, 1e-13);
}

TEST(NumlibInterpFit, BasisFunctions) {
    const int n = 12, m = 3;
    numtest::Matrix rows(n, m);
    std::vector<double> y(n), sig(n);
    for (int i = 0; i < n; ++i) {
        const double t = 0.4 * i;
        rows[i][0] = 1;
        rows[i][1] = std::sin(t);
        rows[i][2] = std::cos(t);
        y[i] = 2 + 3 * std::sin(t) - std::cos(t);
        sig[i] = 1 + 0.1 * i;
    }
    // Taken before the first fit, so the weighted fit starts from the original rows even if the
    // first one alters them.
    numtest::Matrix copy = rows;
    double out[3];
    int err = 0;
    fitBasisFunctions(nullptr, rows.list(), m, y.data(), nullptr, n, out, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(out[0], 2.0, 1e-13);
    EXPECT_NEAR(out[1], 3.0, 1e-13);
    EXPECT_NEAR(out[2], -1.0, 1e-13);
    // The data lie exactly in the span of the basis, so uneven weights must not move the solution.
    fitBasisFunctions(nullptr, copy.list(), m, y.data(), sig.data(), n, out, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(out[1], 3.0, 1e-13);
    // Two identical basis functions: rank deficient.
    numtest::Matrix dup(n, 2);
    for (int i = 0; i < n; ++i) dup[i][0] = dup[i][1] = i;
    fitBasisFunctions(nullptr, dup.list(), 2, y.data(), nullptr, n, out, &err);
    EXPECT_EQ(err, RTE_SINGULAR_MATRIX);
}

TEST(NumlibInterpMemory, AllocationFailuresAreError35) {
    const double x[4] = {0, 1, 2, 3}, y[4] = {1, 0, 1, 0};
    // Each pass lets skip allocations succeed before one fails. At skip = 3, three have already
    // succeeded, yet all three outputs must come back null.
    for (long skip = 0; skip < 4; ++skip) {
        SplineBlocks s;
        int err = 0;
        {
            // The scope closes before the checks, so that allocations made by the test framework
            // are not failed too.
            qMemFailureScope fail(skip);
            naturalSpline(nullptr, y, x, 4, &s.b, &s.c, &s.d, &err);
        }
        EXPECT_EQ(err, RTE_OUT_OF_MEMORY) << skip;
        EXPECT_EQ(s.b, nullptr);
        EXPECT_EQ(s.c, nullptr);
        EXPECT_EQ(s.d, nullptr);
    }
    double* slope = nullptr;
    int err = 0;
    {
        qMemFailureScope fail(0);
        linearSlopes(nullptr, y, x, 4, &slope, &err);
    }
    EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
    EXPECT_EQ(slope, nullptr);
    for (long skip = 0; skip < 3; ++skip) {
        // The fives are markers: a changed out[0] would mean that a failed fit had written its
        // result.
        double out[2] = {5, 5};
        err = 0;
        {
            qMemFailureScope fail(skip);
            fitChebyshev(nullptr, false, x, y, nullptr, 4, out, 2, &err);
        }
        EXPECT_EQ(err, RTE_OUT_OF_MEMORY) << skip;
        EXPECT_EQ(out[0], 5.0);
    }
    double c[3] = {1, 2, 3};
    err = 0;
    {
        qMemFailureScope fail(1);
        chebyshevToPower(c, 3, &err, 1.0, 0.0);
    }
    EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
    // The conversion works in place. With an unscaled variable, T2 = 2u^2 - 1 would turn this 3
    // into 6, so an unchanged value shows the failure came before any write to it.
    EXPECT_EQ(c[2], 3.0);
}

} // namespace

/*
 * Checks the numerical calculus routines in two groups: those that work on sample tables through a
 * spline, and those that call a program function for a root, an integral or a derivative. The
 * second group reaches its function through Evaluator, which overwrites a block of abscissas with
 * values and logs what it was asked for, so tests can pin down the points requested and the number
 * of calls as well as the answer. The error word err is carried from one call to the next within a
 * test and set back to 0 where a check needs a clean start. Failures are provoked by Evaluator's
 * chosen call or by a qMemFailureScope.
 */
#include "values/numlib/qcalculus.h"

#include "foundation/qmemory.h"
#include "values/numlib/qinterp.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// A program function stand-in: evaluates a C++ function on the block in
// place, counts calls and points, and can fail from a chosen call on.
struct Evaluator : qFunctionEvaluator {
    // Tests also call f directly, for instance to get an end value, and such calls leave the
    // counters alone.
    std::function<double(double)> f;
    int calls = 0;
    long points = 0;
    int largestBlock = 0;
    int failFromCall = 0; // 0: never
    int failCode = RTE_USER_BREAK;
    std::vector<std::vector<double>> blocks; // abscissas of the first calls
    explicit Evaluator(std::function<double(double)> fn) : f(std::move(fn)) {}
    void evaluate(double* block, int n, int* err) override {
        ++calls;
        // The call is counted before this test, so failFromCall = 3 lets two calls succeed and
        // fails the third and later ones. A failing call leaves the block as abscissas and adds
        // nothing to points or blocks. err is written on failure alone, so a code already standing
        // in it survives a good call.
        if (failFromCall && calls >= failFromCall) {
            *err = failCode;
            return;
        }
        // The abscissas have to be copied before the loop below overwrites them in place. The
        // limit of four blocks keeps long integrations from storing every point.
        if (blocks.size() < 4) blocks.emplace_back(block, block + n);
        points += n;
        largestBlock = std::max(largestBlock, n);
        for (int i = 0; i < n; ++i) block[i] = f(block[i]);
    }
};

const double kSqrt2 = 1.4142135623730951;

TEST(NumlibCalculusSamples, RootOfSamples) {
    const double x[4] = {0, 1, 2, 3};
    int err = 0;
    const double up[3] = {1, 2, 3};
    // All three samples are positive, so no interval has a sign change to search.
    EXPECT_EQ(sampledRoot(nullptr, up, x, 3, &err), 0.0);
    EXPECT_EQ(err, RTE_NOT_CONVERGING);
    err = 0;
    const double through[3] = {1, 0, -1};
    const auto before = qMemAllocationCount();
    EXPECT_EQ(sampledRoot(nullptr, through, x, 3, &err), 1.0);
    EXPECT_EQ(qMemAllocationCount(), before) << "a sample at zero is returned without the spline";
    const double first[3] = {0, 5, 6};
    EXPECT_EQ(sampledRoot(nullptr, first, x, 3, &err), 0.0);
    // 1e-320 is not zero but lies below the smallest normal double, about 2.2e-308. The sample
    // still counts as a root, and its abscissa 0 comes back exactly.
    const double tiny[3] = {1e-320, 5, 6};
    EXPECT_EQ(sampledRoot(nullptr, tiny, x, 3, &err), 0.0);
    EXPECT_EQ(err, 0);
    double y[4];
    // The samples are -2, -1, 2, 7, with the sign change between x = 1 and x = 2. The tolerance
    // below is wide because a natural spline has zero second derivative at its ends, where x^2 - 2
    // has 2, so its root is near sqrt 2 but not equal to it.
    for (int i = 0; i < 4; ++i) y[i] = x[i] * x[i] - 2;
    const double r = sampledRoot(nullptr, y, x, 4, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(r, kSqrt2, 5e-2);
    // It is the spline's own root.
    double *b, *c, *d;
    // naturalSpline allocates the three coefficient arrays and the caller releases them with
    // qFree. Evaluating that same spline at r must give zero to rounding.
    naturalSpline(nullptr, y, x, 4, &b, &c, &d, &err);
    double at;
    splineEvaluate(nullptr, y, x, 4, b, c, d, &at, &r, 1);
    EXPECT_NEAR(at, 0.0, 1e-14);
    qFree(b);
    qFree(c);
    qFree(d);
    // A sign change in a table that is not monotonic: error 5 from the spline.
    const double bad[4] = {0, 1, 1, 3};
    // The abscissa 1 stands twice in the table, so a repeated value already counts as not
    // monotonic.
    err = 0;
    EXPECT_EQ(sampledRoot(nullptr, y, bad, 4, &err), 0.0);
    EXPECT_EQ(err, RTE_NOT_MONOTONIC);
}

TEST(NumlibCalculusSamples, RunningIntegralDerivativeAndDefiniteIntegral) {
    // The spacing is uneven, so a formula that took one common step would give wrong results here.
    const double x[5] = {0, 0.5, 1.5, 2, 4};
    const double c[5] = {3, 3, 3, 3, 3};
    double out[5];
    int err = 0;
    splineRunningIntegral(nullptr, c, x, out, 5, &err);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(out[i], 3 * x[i], 1e-15);
    double line[5];
    // A straight line has zero second derivative everywhere, so the natural spline reproduces it
    // and the expected values follow from the antiderivative x^2 + x.
    for (int i = 0; i < 5; ++i) line[i] = 2 * x[i] + 1;
    splineDerivative(nullptr, line, x, out, 5, &err);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(out[i], 2.0, 1e-14) << i;
    // Between limits inside one piece, beyond the table, reversed.
    EXPECT_NEAR(splineIntegralBetween(nullptr, line, x, 5, 0.3, 0.4, &err), 0.56 - 0.39, 1e-14); // [x^2 + x]
    const double whole = splineIntegral(nullptr, line, x, 5, &err);
    EXPECT_NEAR(whole, 16.0 + 4.0, 1e-13);
    // Limits outside the table are cut to its ends 0 and 4, and the result must then equal the
    // whole integral bit for bit.
    EXPECT_EQ(splineIntegralBetween(nullptr, line, x, 5, -10, 10, &err), whole);
    // Reversed limits change the sign: x^2 + x is 12 at 3 and 0.3125 at 0.25, which gives
    // -11.6875.
    EXPECT_NEAR(splineIntegralBetween(nullptr, line, x, 5, 3.0, 0.25, &err), -(12.0 - 0.3125), 1e-13);
    EXPECT_EQ(splineIntegralBetween(nullptr, line, x, 5, 2.0, 2.0, &err), 0.0);
    // Both limits lie past the last abscissa 4, so nothing of the table is left between them.
    EXPECT_EQ(splineIntegralBetween(nullptr, line, x, 5, 7.0, 9.0, &err), 0.0);
    EXPECT_EQ(err, 0);
    // A curved table: the limits spanning everything give the whole integral,
    // and a decreasing table integrates from x[0] down to x[n-1].
    double curve[5], rx[5], rcurve[5];
    for (int i = 0; i < 5; ++i) curve[i] = std::sin(x[i]);
    for (int i = 0; i < 5; ++i) {
        rx[i] = x[4 - i];
        rcurve[i] = curve[4 - i];
    }
    const double w = splineIntegral(nullptr, curve, x, 5, &err);
    EXPECT_NEAR(splineIntegralBetween(nullptr, curve, x, 5, 0, 4, &err), w, 1e-15);
    EXPECT_NEAR(splineIntegral(nullptr, rcurve, rx, 5, &err), -w, 1e-15);
    // With explicit limits the sign comes from their order and not from the direction of the
    // table, so the reversed table gives the same value here, whereas its whole integral above is
    // -w.
    EXPECT_NEAR(splineIntegralBetween(nullptr, rcurve, rx, 5, 0.7, 3.1, &err),
                splineIntegralBetween(nullptr, curve, x, 5, 0.7, 3.1, &err), 1e-15);
    double running[5];
    splineRunningIntegral(nullptr, curve, x, running, 5, &err);
    EXPECT_NEAR(running[4], w, 1e-15);
    EXPECT_NEAR(running[2], splineIntegralBetween(nullptr, curve, x, 5, 0, 1.5, &err), 1e-15);
    // One sample.
    splineRunningIntegral(nullptr, c, x, out, 1, &err);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(splineIntegral(nullptr, c, x, 1, &err), 0.0);
    // Not monotonic: nothing written.
    const double bad[3] = {0, 2, 1};
    // The 7s are markers: a routine that wrote results before checking the abscissas would
    // overwrite them.
    out[0] = out[1] = out[2] = 7;
    err = 0;
    splineDerivative(nullptr, c, bad, out, 3, &err);
    EXPECT_EQ(err, RTE_NOT_MONOTONIC);
    EXPECT_EQ(out[1], 7.0);
}

TEST(NumlibCalculusRoot, FindsRootsAndReportsNone) {
    Evaluator e([](double v) { return v * v - 2; });
    int err = 0;
    // Both start points lie near 1, where the function is about -1, so they do not bracket sqrt 2
    // and the search has to move outward before it can narrow down.
    const double r = findFunctionRoot(nullptr, e, 1.0, 1e-6, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(r, kSqrt2, 1e-6);
    ASSERT_FALSE(e.blocks.empty());
    EXPECT_EQ(e.blocks[0], (std::vector<double>{1.0 - 1e-6, 1.0 + 1e-6})) << "both start points in one call";
    Evaluator z([](double v) { return v * v - 2; });
    const double exact = findFunctionRoot(nullptr, z, 1.0, 0.0, &err); // tolerance 0 becomes 1e-15
    EXPECT_NEAR(exact, kSqrt2, 4e-15);
    // The substitute tolerance is still several times the spacing of doubles near 1, so the two
    // start points differ from 1 and from each other.
    EXPECT_EQ(z.blocks[0], (std::vector<double>{1.0 - 1e-15, 1.0 + 1e-15}));
    Evaluator none([](double v) { return v * v + 1; });
    err = 0;
    findFunctionRoot(nullptr, none, 1.0, 1e-6, &err);
    EXPECT_EQ(err, RTE_NOT_CONVERGING);
}

TEST(NumlibCalculusRoot, InterruptionEndsTheSearch) {
    Evaluator e([](double v) { return v * v - 2; });
    // Two calls succeed and the third fails. The search must then return 0 instead of its best
    // point so far and must not call the function again.
    e.failFromCall = 3;
    int err = 0;
    EXPECT_EQ(findFunctionRoot(nullptr, e, 1.0, 1e-9, &err), 0.0);
    EXPECT_EQ(err, RTE_USER_BREAK);
    EXPECT_EQ(e.calls, 3);
    // A warning standing before the call is not taken for a failed evaluation.
    Evaluator ok([](double v) { return v - 0.25; });
    err = RTE_NUMERIC_OVERFLOW;
    EXPECT_NEAR(findFunctionRoot(nullptr, ok, 0.0, 1e-9, &err), 0.25, 1e-9);
    EXPECT_EQ(err, RTE_NUMERIC_OVERFLOW);
}

TEST(NumlibCalculusRoot, ElementLoopKeepsInterruptions) {
    const double starts[3] = {1.0, 2.0, 3.0};
    double out[3] = {-1, -1, -1};
    Evaluator e([](double v) { return v * v - 2; });
    int err = RTE_NUMERIC_ERROR;
    findFunctionRoots(nullptr, e, starts, out, 3, 1e-10, &err);
    EXPECT_EQ(err, RTE_NUMERIC_ERROR) << "the code held on entry stands";
    for (double v : out) EXPECT_NEAR(v, kSqrt2, 1e-9);
    Evaluator none([](double v) { return v * v + 1; });
    err = 0;
    findFunctionRoots(nullptr, none, starts, out, 3, 1e-6, &err);
    EXPECT_EQ(err, RTE_NOT_CONVERGING);
    // An interruption while the first element is worked on: kept, and the
    // remaining elements are not touched.
    Evaluator stop([](double v) { return v * v - 2; });
    // The first element needs more than one call, so the failure falls inside its search. Its
    // result becomes 0, while the -1 markers in the other two show that the loop stopped there.
    stop.failFromCall = 2;
    out[0] = out[1] = out[2] = -1;
    err = 0;
    findFunctionRoots(nullptr, stop, starts, out, 3, 1e-6, &err);
    EXPECT_EQ(err, RTE_USER_BREAK);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], -1.0);
    EXPECT_EQ(out[2], -1.0);
    EXPECT_EQ(stop.calls, 2);
}

TEST(NumlibCalculusIntegral, CubicConvergesAtFirstPass) {
    Evaluator e([](double v) { return v * v * v - 2 * v + 1; });
    // On entry fa holds f(a), so the integrator need not evaluate the lower limit. On return it
    // holds f(b), ready to serve as the start value of an adjoining interval.
    double fa = e.f(1.0);
    int err = 0;
    const double r = integrateFunction(nullptr, e, 1.0, 3.0, &fa, 1e-6, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(r, 20.0 - 8.0 + 2.0, 1e-13);
    EXPECT_EQ(fa, e.f(3.0)) << "f(b) is passed on";
    // Two points in the first call and the midpoints of the halves [1, 2] and [2, 3] in the second
    // are enough, since the result is already exact for a cubic: 20 - 8 + 2 = 14.
    EXPECT_EQ(e.calls, 2);
    EXPECT_EQ(e.blocks[0].size(), 2u);
    EXPECT_EQ(e.blocks[1], (std::vector<double>{1.5, 2.5}));
}

TEST(NumlibCalculusIntegral, SmoothFunctionAndZeroIntegral) {
    Evaluator e([](double v) { return std::exp(v); });
    double fa = 1.0;
    int err = 0;
    EXPECT_NEAR(integrateFunction(nullptr, e, 0.0, 1.0, &fa, 1e-12, &err), std::exp(1.0) - 1, 1e-12);
    EXPECT_EQ(err, 0);
    // The test is relative: sin over a full period never satisfies it.
    Evaluator s([](double v) { return std::sin(v); });
    fa = 0.0;
    const double r = integrateFunction(nullptr, s, 0.0, 2 * 3.141592653589793, &fa, 1e-6, &err);
    EXPECT_EQ(err, RTE_NOT_CONVERGING);
    EXPECT_NEAR(r, 0.0, 1e-12);
    // The first call takes 2 points and the passes after it 2, 4, 8 and so on up to 65536,
    // together 131072. With blocks of at most 256 points, that is 1 call, then 8 for the passes up
    // to 256 points, then 2 + 4 + ... + 256 = 510, together 519.
    EXPECT_EQ(s.points, 131072);
    EXPECT_EQ(s.calls, 519);
    EXPECT_EQ(s.largestBlock, 256);
}

TEST(NumlibCalculusIntegral, FailureReturnsLastCompletePass) {
    Evaluator e([](double v) { return std::exp(v); });
    e.failFromCall = 4; // step 2, passes 1 and 2 complete, pass 3 fails
    double fa = 1.0;
    int err = 0;
    const double r = integrateFunction(nullptr, e, 0.0, 1.0, &fa, 1e-15, &err);
    EXPECT_EQ(err, RTE_USER_BREAK);
    // The three good calls evaluate 2 + 2 + 4 points, enough for this accuracy. The tolerance
    // 1e-15 keeps the integration from settling before the fourth call fails.
    EXPECT_NEAR(r, std::exp(1.0) - 1, 1e-5);
    EXPECT_NE(r, 0.0);
    Evaluator first([](double v) { return v; });
    // The failure comes before a second pass is complete, so there is no earlier result to fall
    // back on and 0 is returned.
    first.failFromCall = 2;
    err = 0;
    EXPECT_EQ(integrateFunction(nullptr, first, 0.0, 1.0, &fa, 1e-15, &err), 0.0);
    {
        // e is already past its failing call, so evaluating it would report RTE_USER_BREAK. The
        // memory error expected below therefore shows that the allocation comes before the
        // function is called.
        qMemFailureScope fail(0);
        err = 0;
        EXPECT_EQ(integrateFunction(nullptr, e, 0.0, 1.0, &fa, 1e-6, &err), 0.0);
    }
    EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
}

TEST(NumlibCalculusDerivative, RiddersExtrapolation) {
    Evaluator c([](double) { return 4.0; });
    int err = 0;
    EXPECT_EQ(differentiateFunction(nullptr, c, 0.0, &err), 0.0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(c.blocks[0], (std::vector<double>{-0.05, 0.05})) << "h starts at 0.5 max(|x|, 0.1)";
    Evaluator e([](double v) { return std::exp(v); });
    EXPECT_NEAR(differentiateFunction(nullptr, e, 0.0, &err), 1.0, 1e-10);
    Evaluator s([](double v) { return std::sin(v); });
    EXPECT_NEAR(differentiateFunction(nullptr, s, 10.0, &err), std::cos(10.0), 1e-9);
    // Here |x| is above 0.1, so the first step is 0.5 * 10 = 5 on either side.
    EXPECT_EQ(s.blocks[0], (std::vector<double>{5.0, 15.0}));
    EXPECT_EQ(err, 0);
    Evaluator stop([](double v) { return v * v; });
    stop.failFromCall = 1;
    EXPECT_EQ(differentiateFunction(nullptr, stop, 1.0, &err), 0.0);
    EXPECT_EQ(err, RTE_USER_BREAK);
    // Failing the first allocation and then the second checks both places where memory can run
    // out.
    for (long skip = 0; skip < 2; ++skip) {
        err = 0;
        qMemFailureScope fail(skip);
        EXPECT_EQ(differentiateFunction(nullptr, e, 1.0, &err), 0.0);
        EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
    }
}

// Ridders' passes as they run from the first step 0.5 max(|x|, 0.1), the
// first pass that settles taken at once: the answer the confirmed form
// keeps whenever it is right.
double firstSettledPass(const std::function<double(double)>& f, double x) {
    // Column i belongs to the step after i halvings and row j to the j-th extrapolation. Only
    // entries with j <= i are filled, and the loops read no others.
    double a[10][10];
    double h = 0.5 * std::max(std::fabs(x), 0.1), answer = 0.0;
    // h is not set back between passes, so each pass starts from the smallest step the one before
    // it reached.
    for (int pass = 0; pass < 64; ++pass) {
        a[0][0] = (f(x + h) - f(x - h)) / (2.0 * h);
        double err = std::numeric_limits<double>::infinity();
        for (int i = 1; i < 10; ++i) {
            h /= 2;
            a[0][i] = (f(x + h) - f(x - h)) / (2.0 * h);
            // The error of a central difference runs in even powers of h, so halving h divides its
            // terms by 4, 16, 64 and so on, and each row removes one of them. For v^3 at x = 1 the
            // steps 0.5 and 0.25 give 3.25 and 3.0625, and (3.0625 * 4 - 3.25) / 3 = 3, the exact
            // slope.
            double fac = 4.0;
            for (int j = 1; j <= i; ++j) {
                a[j][i] = (a[j - 1][i] * fac - a[j - 1][i - 1]) / (fac - 1.0);
                fac *= 4.0;
                // The error estimate is the larger distance of the new entry from the two entries
                // it was made of.
                const double errt = std::max(std::fabs(a[j][i] - a[j - 1][i]), std::fabs(a[j][i] - a[j - 1][i - 1]));
                if (errt <= err) {
                    err = errt;
                    answer = a[j][i];
                }
            }
            // Once the diagonal moves by twice the best error or more, further halving in this
            // pass is making things worse, so the pass ends with the best answer so far.
            if (std::fabs(a[i][i] - a[i - 1][i - 1]) >= 2.0 * err) break;
        }
        // The test is relative, so an answer of 0 settles only with an error of exactly 0, as for
        // a constant function.
        if (err <= 1e-6 * std::fabs(answer)) return answer;
    }
    return answer;
}

// A first step far beyond the function's scale (sin at x = 50 starts at
// h = 25) can settle on a wrong slope with a small error estimate; the next
// pass, from the smaller step, does not confirm it and the steps go on
// shrinking. Where the first settled pass is right, its answer is kept bit
// for bit.
TEST(NumlibCalculusDerivative, ASettledPassIsConfirmedByTheNext) {
    struct Case {
        const char* name;
        std::function<double(double)> f, slope;
        std::vector<double> xs;
    };
    // The points include hard first steps. For 1/v at 1e-3 the step is 0.05, so the first two
    // points lie on opposite sides of the pole at 0.
    const Case cases[] = {
        {"sin", [](double v) { return std::sin(v); }, [](double v) { return std::cos(v); },
         {50, -50, 100, 1000, 1e5, 1e6, 0.5, 1, 3, 10, 0}},
        {"exp", [](double v) { return std::exp(v); }, [](double v) { return std::exp(v); }, {50, 300, -30, 1}},
        {"cube", [](double v) { return v * v * v; }, [](double v) { return 3 * v * v; }, {1e5, 7, 1e50}},
        {"reciprocal", [](double v) { return 1 / v; }, [](double v) { return -1 / (v * v); }, {1e-3, 0.2, 5, 1e10}},
    };
    int wrongFirst = 0;
    for (const Case& c : cases)
        for (double x : c.xs) {
            Evaluator e(c.f);
            int err = 0;
            const double got = differentiateFunction(nullptr, e, x, &err);
            const double want = c.slope(x);
            EXPECT_EQ(err, 0) << c.name << " at " << x;
            EXPECT_LE(std::fabs(got - want), 1e-8 * std::max(std::fabs(want), 1e-300) + 1e-15) << c.name << " at " << x;
            const double first = firstSettledPass(c.f, x);
            // This sorts the points by whether the unconfirmed answer is right. If it is, the
            // library must return the same bits; if not, the point is counted as one where
            // confirmation was needed.
            if (std::fabs(first - want) <= 1e-6 * std::fabs(want) + 1e-15)
                EXPECT_EQ(got, first) << c.name << " at " << x << ": a right first answer is kept";
            else
                ++wrongFirst;
        }
    // Without this count the test could pass on points where the first pass is right every time
    // and confirmation is never put to use.
    EXPECT_GE(wrongFirst, 3) << "sin at 50, -50 and 100 settle wrongly in their first pass";
}

} // namespace

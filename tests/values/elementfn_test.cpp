// Element functions of real arrays and the numerical entry points of the
// real, complex and nested kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/qmemory.h"
#include "values/numlib/qcalculus.h"
#include "values/qcomplex.h"
#include "values/qcomplexarray.h"
#include "values/qdataarray.h"
#include "values/qfuncref.h"
#include "values/qreal.h"
#include "value_test_util.h"

namespace {
const double kPi = 3.141592653589793;

using InFn = void (qData::*)(qDims);
using CopyFn = void (qData::*)(const qData&, qDims);

// Both forms of a pair on the same input: the results must agree.
std::vector<double> both(InFn in, CopyFn copy, std::initializer_list<double> xs) {
    // The copying form must run first: a is the source of both calls, and the in-place form
    // overwrites it with its own results.
    auto a = realVec(xs);
    auto r = realVecN(a.dims[0]);
    for (uint32_t i = 0; i < a.dims[0]; ++i) r->realData()[i] = 123.0;  // nothing stale may survive
    (r.v.get()->*copy)(*a, a.dims);
    (a.v.get()->*in)(a.dims);
    // From here x holds the in-place results and y those of the copying form.
    std::vector<double> x = elems(*a, a.dims[0]), y = elems(*r, r.dims[0]);
    for (std::size_t i = 0; i < x.size(); ++i) {
        // NaN compares unequal even to itself, so a NaN in x can only be matched by asking whether
        // y is NaN as well. For other values the sign bit is compared separately, because 0.0 ==
        // -0.0 would hide a lost sign.
        if (std::isnan(x[i]))
            EXPECT_TRUE(std::isnan(y[i]));
        else
            EXPECT_EQ(std::signbit(x[i]), std::signbit(y[i])) << i;
        if (!std::isnan(x[i])) EXPECT_EQ(x[i], y[i]) << i;
    }
    // Returning the in-place results lets a caller check values against literals, with the
    // agreement of the two forms already tested.
    return x;
}

// Owns a nested array together with the shape it was built from. The shape has to live as long as
// the array, since releasing the elements needs the same dimensions again.
struct Nested {
    std::vector<uint32_t> dims;
    qDataArray* v;
    // The order of the two members matters: they are initialised as declared, and the array's size
    // is read from dims[0] after d has been moved from.
    Nested(std::vector<uint32_t> d, int type) : dims(std::move(d)), v(new qDataArray(dims[0])) {
        int err = 0;
        v->buildShape(dims.data(), static_cast<int>(dims.size()), type, &err);
    }
    ~Nested() {
        // The elements go first, while the row table that leads to them still exists; deleting v
        // comes last.
        v->freeElements(dims.data());
        delete v;
    }
    // The reference points into the array, so it is valid only while this object lives. The index
    // is not checked.
    qData& row(uint32_t i) const { return *v->rowTable()[i]; }
};

// A program function for the calculus: f(x) = x*x - 2, counted.
class Square : public qFunctionEvaluator {
public:
    // Counts calls, not points: one call may evaluate a block of n arguments.
    int calls = 0;
    // Calls are numbered from 0, so -1 matches none of them and the function does not fail.
    int failAt = -1;
    void evaluate(double* block, int n, int* err) override {
        // The comparison uses the number before the increment, so failAt = 1 lets one call succeed
        // and fails the second. The failing call is counted too, and it returns with the block
        // still holding the arguments.
        if (calls++ == failAt) {
            *err = RTE_USER_BREAK;
            return;
        }
        // The block carries the arguments in and the values out, so an argument of 3 comes back as
        // 7.
        for (int i = 0; i < n; ++i) block[i] = block[i] * block[i] - 2.0;
    }
};
}  // namespace

TEST(RealElementFunctions, TableOfPairs) {
    // A negative real has phase pi, the others 0. Comparing vectors uses ==, which accepts -0.0
    // for 0, so the sign of a zero is tested only between the two forms, inside both().
    EXPECT_EQ(both(&qData::argInPlace, &qData::arg, {-2, 0, -0.0, 3}), (std::vector<double>{kPi, 0, 0, 0}));
    EXPECT_EQ(both(&qData::signInPlace, &qData::sign, {-2, 0, 5}), (std::vector<double>{-1, 0, 1}));
    // zeros and magnitudes below 2^-1042 keep their value in both forms
    std::vector<double> s = both(&qData::signInPlace, &qData::sign, {-0.0, 1e-320});
    // Comparing with -0.0 would also pass for +0.0; only the sign bit shows that the zero was kept
    // as it was.
    EXPECT_TRUE(std::signbit(s[0]));
    EXPECT_EQ(s[1], 1e-320);
    EXPECT_EQ(both(&qData::acotInPlace, &qData::acot, {0})[0], kPi / 2);
    EXPECT_EQ(both(&qData::absInPlace, &qData::abs, {-3, 2})[0], 3);
    EXPECT_EQ(both(&qData::abs2InPlace, &qData::abs2, {-3})[0], 9);
    // For large x, asinh x is close to ln(2x): ln(2e10) = 23.719.
    EXPECT_NEAR(both(&qData::asinhInPlace, &qData::asinh, {1e10})[0], 23.718998110500402, 1e-12);
    // atanh(0.5) and acoth(2) are the same number, ln(3)/2 = 0.5493, because acoth x = atanh(1/x).
    EXPECT_NEAR(both(&qData::atanhInPlace, &qData::atanh, {0.5})[0], 0.5493061443340549, 1e-15);
    EXPECT_NEAR(both(&qData::acothInPlace, &qData::acoth, {2})[0], 0.5493061443340549, 1e-15);
    EXPECT_NEAR(both(&qData::lnInPlace, &qData::ln, {std::exp(1.0)})[0], 1.0, 1e-15);
    EXPECT_NEAR(both(&qData::log10InPlace, &qData::log10, {1000})[0], 3.0, 1e-15);
    EXPECT_NEAR(both(&qData::expInPlace, &qData::exp, {1})[0], std::exp(1.0), 1e-15);
    EXPECT_NEAR(both(&qData::asinInPlace, &qData::asin, {0.5})[0], kPi / 6, 1e-15);
    EXPECT_NEAR(both(&qData::acosInPlace, &qData::acos, {0.5})[0], kPi / 3, 1e-15);
    EXPECT_NEAR(both(&qData::cotInPlace, &qData::cot, {1})[0], 1 / std::tan(1.0), 1e-15);
    EXPECT_NEAR(both(&qData::cschInPlace, &qData::csch, {1})[0], 1 / std::sinh(1.0), 1e-15);
    // Status flags are sticky. Without clearing them, one left by an earlier function could
    // satisfy the FE_INVALID check below.
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_TRUE(std::isnan(both(&qData::sqrtInPlace, &qData::sqrt, {-1})[0]));
    EXPECT_TRUE(std::fetestexcept(FE_INVALID));
}

TEST(RealElementFunctions, RoundingAndAtan2) {
    auto a = realVec({2.5, -2.5, 7, 7.5});
    // Halves go upwards, not away from zero: 2.5 becomes 3 but -2.5 becomes -2.
    a->roundInPlace(a.dims, 1.0);
    EXPECT_EQ(elems(*a, 4), (std::vector<double>{3, -2, 7, 8}));
    auto b = realVec({7, 7.5});
    auto r = realVecN(2);
    // The last argument is the step: 7 / 5 = 1.4 rounds to 1 and gives 5, while 7.5 / 5 = 1.5
    // rounds to 2 and gives 10.
    r->round(*b, b.dims, 5.0);
    EXPECT_EQ(elems(*r, 2), (std::vector<double>{5, 10}));
    auto t = realVec({-7.5});
    // Truncation goes towards zero in units of the step: -7.5 / 2 = -3.75 becomes -3, so -6.
    // Rounding down would give -8.
    t->truncInPlace(t.dims, 2.0);
    EXPECT_EQ(t->realAt(0), -6);

    auto x = realVec({-1, 1});
    auto y = realVec({-1, 1});
    auto r2 = realVecN(2);
    // The operands come in the order y, x, followed by their dimensions in the same order; a
    // scalar operand has null dimensions and is paired with each element of the other.
    r2->atan2(qReal(0), *x, nullptr, x.dims);
    EXPECT_EQ(elems(*r2, 2), (std::vector<double>{kPi, 0}));
    r2->atan2(*y, qReal(0), y.dims, nullptr);
    EXPECT_EQ(elems(*r2, 2), (std::vector<double>{-kPi / 2, kPi / 2}));
    // unequal arrays: a longer y continues against 0, a longer x leaves 0
    auto y3 = realVec({1, -2, 0});
    auto x1 = realVec({1});
    auto r3 = realVecN(3);
    // The 9 is a stale value: the last element has y = 0 against a missing x, and atan2(0, 0) = 0
    // must still be written over it.
    r3->realData()[2] = 9;
    r3->atan2(*y3, *x1, y3.dims, x1.dims);
    EXPECT_EQ(elems(*r3, 3), (std::vector<double>{kPi / 4, -kPi / 2, 0}));
    auto r4 = realVecN(3);
    // Element 1 has an x of -2 but no y. Treating the missing y as 0 would give atan2(0, -2) = pi,
    // so the expected 0 shows that such elements are cleared and not computed.
    r4->realData()[1] = 9;
    r4->atan2(*x1, *y3, x1.dims, y3.dims);
    EXPECT_EQ(elems(*r4, 3), (std::vector<double>{kPi / 4, 0, 0}));
}

TEST(RealElementFunctions, PolyShiftPackAndRand) {
    auto c = realVec({1, 2, 3});
    auto x = realVec({2});
    // Coefficients run from the constant term upwards: 1 + 2*2 + 3*4 = 17. The opposite order
    // would give 11.
    x->polyInPlace(*c, c.dims, x.dims);
    EXPECT_EQ(x->realAt(0), 17);
    auto p = realVecN(2);
    // A single coefficient is a constant polynomial, so the arguments taken from c have no
    // influence. The result's dimensions set the count: two values, although c has three.
    p->poly(qReal(4), nullptr, *c, p.dims);  // a scalar coefficient operand
    EXPECT_EQ(elems(*p, 2), (std::vector<double>{4, 4}));

    auto f4 = realVec({1, 2, 3, 4});
    f4->fftShiftInPlace(f4.dims);
    EXPECT_EQ(elems(*f4, 4), (std::vector<double>{3, 4, 1, 2}));
    // With an odd length the halves change places around the middle element, which stays where it
    // is: 3 remains at index 2.
    auto f5 = realVec({1, 2, 3, 4, 5});
    auto s5 = realVecN(5);
    // The copying form has to read f5 before the next line shifts it in place.
    s5->fftShift(*f5, f5.dims);
    f5->fftShiftInPlace(f5.dims);
    EXPECT_EQ(elems(*f5, 5), (std::vector<double>{4, 5, 3, 1, 2}));
    EXPECT_EQ(elems(*s5, 5), elems(*f5, 5));

    qComplexArray z(2);
    double v[4] = {1, 2, 3, 4};
    z.setRealAt(0, &v[0]);
    z.setImagAt(0, &v[1]);
    z.setRealAt(1, &v[2]);
    z.setImagAt(1, &v[3]);
    auto packed = realVecN(4);
    // Each complex element becomes a real and an imaginary neighbour. The dimensions passed are
    // those of the real array, 4 for two complex elements, and the same holds for unpacking.
    packed->packComplex(z, packed.dims);
    EXPECT_EQ(elems(*packed, 4), (std::vector<double>{1, 2, 3, 4}));
    qComplexArray back(2);
    packed->unpackComplex(back, packed.dims);
    EXPECT_EQ(back.realAt(1), 3);
    EXPECT_EQ(back.imagAt(1), 4);
    uint32_t two[1] = {2};
    // Arrays declared directly, without a helper, have their elements released by hand, and the
    // call needs their length.
    z.freeElements(two);
    back.freeElements(two);

    auto r = realVec({3, 3, 3, 3});
    // Each element is the upper bound of its own random number, so only the range from 0 to 3 can
    // be checked.
    r->randInPlace(r.dims);
    for (double e : elems(*r, 4)) EXPECT_TRUE(e >= 0 && e <= 3);

    // the modulus and phase of complex elements, in a real result
    qComplexArray m(2);
    double mv[4] = {3, 4, -1, 0};
    m.setRealAt(0, &mv[0]);
    m.setImagAt(0, &mv[1]);
    m.setRealAt(1, &mv[2]);
    m.setImagAt(1, &mv[3]);
    auto ab = realVecN(2);
    // Modulus, phase and squared modulus give one real per complex element, so the dimensions here
    // are 2: |3 + 4i| = 5 and |-1| = 1.
    ab->abs(m, two);
    EXPECT_EQ(elems(*ab, 2), (std::vector<double>{5, 1}));
    ab->arg(m, two);
    EXPECT_EQ(ab->realAt(1), kPi);
    ab->abs2(m, two);
    EXPECT_EQ(elems(*ab, 2), (std::vector<double>{25, 1}));
    m.freeElements(two);
}

TEST(RealElementFunctions, EmptyArraysReadNothing) {
    auto e = realVecN(0);
    EXPECT_EQ(e->locMax(e.dims), 0);
    EXPECT_EQ(e->locMin(e.dims), 0);
    double lo, hi;
    // The variables start unset, so even with no elements the call has to write both. A lower
    // bound above the upper one stands for an empty range.
    e->minMax(e.dims, &lo, &hi);
    EXPECT_GT(lo, hi);
    e->extentWithWidth(e.dims, qReal(1), nullptr, &lo, &hi);
    EXPECT_GT(lo, hi);
}

// -------------------------------------------------- numerical library entries

TEST(NumericalEntries, SpecialFunctionsThroughTheLibrary) {
    auto a = realVec({0.5, 1.0});
    auto r = realVecN(2);
    // This must precede the in-place gamma below, which replaces the arguments in a.
    r->erf(*a, a.dims);
    EXPECT_NEAR(r->realAt(0), 0.5204998778130465, 1e-15);
    a->gammaInPlace(a.dims);
    EXPECT_NEAR(a->realAt(0), std::sqrt(kPi), 1e-14);
    EXPECT_NEAR(a->realAt(1), 1.0, 1e-14);
    auto b = realVec({2.0});
    // The first argument is the order of the Bessel function: J0(2) = 0.2239.
    b->besselJInPlace(0, b.dims);
    EXPECT_NEAR(b->realAt(0), 0.22389077914123567, 1e-12);
    qReal g(5);
    // Scalars pass null dimensions. The logarithm of gamma(5) is ln(4!) = ln 24.
    g.gammaLnInPlace(nullptr);
    EXPECT_NEAR(g.value, std::log(24.0), 1e-13);
    qComplex z(1, 0);
    z.gammaInPlace(nullptr);
    EXPECT_NEAR(z.re, 1.0, 1e-13);
    EXPECT_NEAR(z.im, 0.0, 1e-13);
}

TEST(NumericalEntries, InterpolationRealComplexAndNested) {
    const double x[2] = {0, 1}, y[2] = {0, 10};
    qComplexArray c(1);
    double re = 0.5, im = 0.25;
    c.setRealAt(0, &re);
    c.setImagAt(0, &im);
    int err = 0;
    uint32_t one[1] = {1};
    // The table is passed with its values before its abscissae. The real and imaginary parts are
    // looked up independently: 0.5 gives 5 and 0.25 gives 2.5.
    c.linInterpInPlace(y, x, 2, one, &err);
    EXPECT_EQ(err, 0);
    EXPECT_DOUBLE_EQ(c.realAt(0), 5);
    EXPECT_DOUBLE_EQ(c.imagAt(0), 2.5);
    c.freeElements(one);

    const double xs[3] = {1, 2, 3}, ys[3] = {10, 20, 30};
    qReal t(2.5);
    // 2.5 lies halfway between the points 2 and 3, so the result is 20 + 0.5 * 10 = 25.
    t.linInterpInPlace(ys, xs, 3, nullptr, &err);
    EXPECT_DOUBLE_EQ(t.value, 25);
    // The abscissae rise and then fall, which has to be reported as an error.
    const double bad[3] = {1, 3, 2};
    qReal u(2.5);
    u.linInterpInPlace(ys, bad, 3, nullptr, &err);
    EXPECT_EQ(err, RTE_NOT_MONOTONIC);

    // one table for every row of a matrix
    Nested m({2, 2}, VT_REAL);
    double v[4] = {1.5, 2, 2.5, 3};
    // Fills row by row: i = 2 goes to row 1, column 0.
    for (int i = 0; i < 4; ++i) m.row(i / 2).setRealAt(i % 2, &v[i]);
    // err still holds the code from the unordered table and has to be cleared before success can
    // be tested.
    err = 0;
    m.v->linInterpInPlace(ys, xs, 3, m.dims.data(), &err);
    EXPECT_EQ(err, 0);
    EXPECT_DOUBLE_EQ(m.row(0).realAt(0), 15);
    // The argument 3 is the last abscissa itself, so the end of the table belongs to its range.
    EXPECT_DOUBLE_EQ(m.row(1).realAt(1), 30);
    // the spline through points of a straight line is the line
    auto s = realVec({1.25, 2.75});
    s->splineInterpInPlace(ys, xs, 3, s.dims, &err);
    EXPECT_NEAR(s->realAt(0), 12.5, 1e-12);
    EXPECT_NEAR(s->realAt(1), 27.5, 1e-12);
}

TEST(NumericalEntries, FitsAndSampledCalculus) {
    // The samples lie exactly on 2x + 1, so each fit must return the intercept 1 first and the
    // slope 2 second.
    const double x[4] = {0, 1, 2, 3}, y[4] = {1, 3, 5, 7};
    uint32_t n4[1] = {4};
    auto line = realVecN(2);
    line->fitLine(x, y, nullptr, n4);
    EXPECT_NEAR(line->realAt(0), 1, 1e-12);
    EXPECT_NEAR(line->realAt(1), 2, 1e-12);
    auto poly = realVecN(2);
    int err = 0;
    poly->fitPolynomial(1, 2, x, y, nullptr, n4, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(poly->realAt(0), 1, 1e-12);
    EXPECT_NEAR(poly->realAt(1), 2, 1e-12);

    // basis 1 and x: one row per point
    Nested basis({4, 2}, VT_REAL);
    for (uint32_t i = 0; i < 4; ++i) {
        double o = 1, xi = x[i];
        basis.row(i).setRealAt(0, &o);
        basis.row(i).setRealAt(1, &xi);
    }
    auto coef = realVecN(2);
    coef->fitBasis(*basis.v, y, nullptr, basis.dims.data(), &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(coef->realAt(0), 1, 1e-12);
    EXPECT_NEAR(coef->realAt(1), 2, 1e-12);

    auto integ = realVec({1, 3, 5, 7});
    // The samples are replaced by the running integral from the first abscissa. On a straight line
    // trapezoids are exact: 2, then 2 + 4 = 6, then 6 + 6 = 12.
    integ->integSamplesInPlace(x, integ.dims, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(integ->realAt(3), 12, 1e-12);  // the integral of 2x + 1 from 0 to 3
    EXPECT_NEAR(integ->realAt(1), 2, 1e-12);
    auto deriv = realVecN(4);
    deriv->derivSamples(y, x, deriv.dims, &err);
    EXPECT_NEAR(deriv->realAt(2), 2, 1e-12);
}

TEST(NumericalEntries, UserFunctions) {
    Square f;
    qFuncRef ref;
    ref.evaluator = &f;
    auto starts = realVec({1, -1});
    int err = 0;
    // Each element is a starting point and is replaced by the root found from it, so the two signs
    // lead to different roots of x*x - 2.
    starts->rootOfFunctionInPlace(ref, starts.dims, 1e-12, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(starts->realAt(0), std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(starts->realAt(1), -std::sqrt(2.0), 1e-9);

    auto xs = realVec({0, 1, 3});
    auto run = realVecN(3);
    qFuncContext ctx;
    // The integrals report errors through this pointer, so resetting err also resets what the
    // context sees.
    ctx.err = &err;
    // The antiderivative is x^3/3 - 2x, taken from the first element of xs: 0 at 0, 1/3 - 2 at 1,
    // and 9 - 6 = 3 at 3.
    run->integFunction(ref, *xs, xs.dims, 1e-10, &ctx);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(run->realAt(0), 0);
    EXPECT_NEAR(run->realAt(1), 1.0 / 3 - 2, 1e-8);
    EXPECT_NEAR(run->realAt(2), 9.0 - 6, 1e-8);

    auto lo = realVec({0});
    // In the array form the elements are the lower limits and the separate operand is the upper
    // one. With the limits the other way round the result would be -3.
    lo->defIntFunctionInPlace(ref, qReal(3), lo.dims, 1e-10, &ctx);
    EXPECT_NEAR(lo->realAt(0), 3.0, 1e-8);

    auto d = realVec({3});
    d->derivFunctionInPlace(ref, d.dims, &err);
    EXPECT_NEAR(d->realAt(0), 6, 1e-7);

    // a break inside the function stops the running integral
    Square g;
    // The second call fails, so the integral starts normally and is interrupted on the way.
    g.failAt = 1;
    qFuncRef gref;
    gref.evaluator = &g;
    auto stop = realVec({9, 9, 9});
    err = 0;
    stop->integFunction(gref, *xs, xs.dims, 1e-10, &ctx);
    EXPECT_EQ(err, RTE_USER_BREAK);
    // The untouched 9 shows that elements beyond the break are not written.
    EXPECT_EQ(stop->realAt(2), 9);
}

TEST(NumericalEntries, LinearAlgebra) {
    Nested a({2, 2}, VT_REAL);
    double v[4] = {2, 1, 1, 3};
    for (int i = 0; i < 4; ++i) a.row(i / 2).setRealAt(i % 2, &v[i]);
    auto b = realVec({3, 5});
    auto x = realVecN(2);
    int err = 0;
    // By Cramer's rule with determinant 2*3 - 1*1 = 5: x0 = (3*3 - 1*5) / 5 = 0.8 and x1 = (2*5 -
    // 1*3) / 5 = 1.4. The matrix is used again below, so solving must leave it unchanged.
    x->linSol(*a.v, *b, x.dims, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(x->realAt(0), 0.8, 1e-14);
    EXPECT_NEAR(x->realAt(1), 1.4, 1e-14);
    qReal det;
    det.det(*a.v, a.dims.data(), &err);
    EXPECT_NEAR(det.value, 5, 1e-14);
    Nested inv({2, 2}, VT_REAL);
    inv.v->inverse(*a.v, a.dims.data(), &err);
    EXPECT_NEAR(inv.row(0).realAt(0), 0.6, 1e-14);
    EXPECT_NEAR(inv.row(0).realAt(1), -0.2, 1e-14);
    auto ls = realVecN(2);
    // The same system solved by singular values must give the same answer; this call takes both
    // dimensions of the matrix, not only the length of the result.
    ls->linSolSvd(*a.v, *b, a.dims.data(), &err);
    EXPECT_NEAR(ls->realAt(0), 0.8, 1e-12);
    EXPECT_NEAR(ls->realAt(1), 1.4, 1e-12);
    // a complex right-hand side with the real matrix
    qComplexArray bc(2), xc(2);
    double b0 = 3, b1 = 5, i0 = 2, i1 = 1;
    bc.setRealAt(0, &b0);
    bc.setRealAt(1, &b1);
    bc.setImagAt(0, &i0);
    bc.setImagAt(1, &i1);
    xc.linSol(*a.v, bc, x.dims, &err);
    EXPECT_NEAR(xc.realAt(0), 0.8, 1e-14);
    EXPECT_NEAR(xc.imagAt(0), 1.0, 1e-14);  // (3*2 - 1*1) / 5
    EXPECT_NEAR(xc.imagAt(1), 0.0, 1e-14);
    bc.freeElements(x.dims);
    xc.freeElements(x.dims);
    // a list that cannot be allocated: nothing is solved, nothing reported
    auto y = realVec({7, 7});
    err = 0;
    {
        // Zero allocations succeed before the failure, so the first one inside these braces fails.
        // The braces end the scope before the checks run.
        qMemFailureScope fail(0);
        y->linSol(*a.v, *b, y.dims, &err);
    }
    EXPECT_EQ(err, 0);
    EXPECT_EQ(y->realAt(0), 7);
}

TEST(NumericalEntries, TransformOnTheLeafLists) {
    Nested m({2, 2}, VT_COMPLEX);
    double v[4] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i) m.row(i / 2).setRealAt(i % 2, &v[i]);
    int err = 0;
    // The result is not scaled: 10 is the plain sum of the elements. With a length of 2 all
    // factors are 1 or -1, so this case cannot tell the two transform directions apart.
    m.v->fftInPlace(2, m.dims.data(), -1, &err);
    EXPECT_EQ(err, 0);
    // the 2-D transform of [[1, 2], [3, 4]]: [[10, -2], [-4, 0]]
    EXPECT_NEAR(m.row(0).realAt(0), 10, 1e-14);
    EXPECT_NEAR(m.row(0).realAt(1), -2, 1e-14);
    EXPECT_NEAR(m.row(1).realAt(0), -4, 1e-14);
    EXPECT_NEAR(m.row(1).realAt(1), 0, 1e-14);
    Nested real({2, 2}, VT_REAL);
    real.v->fftInPlace(2, real.dims.data(), -1, &err);
    // Real leaves have no room for a complex result, so the transform must refuse them with an
    // error.
    EXPECT_EQ(err, RTE_INTERNAL);
}

TEST(NumericalEntries, SingularValueDecompositionRows) {
    Nested in({3, 2}, VT_REAL);
    double v[6] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) in.row(i / 2).setRealAt(i % 2, &v[i]);
    // A 3 x 2 input needs 3 rows for U, 2 for V and 1 for the singular values, six in all.
    Nested out({6, 2}, VT_REAL);
    int err = 0;
    out.v->svd(*in.v, out.dims.data(), &err);
    EXPECT_EQ(err, 0);
    // U (rows 0-2) diag(w) (row 5) V^T (rows 3-4) gives the input back
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            double s = 0;
            // Row 3 + j belongs to input column j, and k runs along the row over the singular
            // values. Testing the product avoids depending on the signs of U and V, which may flip
            // together.
            for (int k = 0; k < 2; ++k) s += out.row(i).realAt(k) * out.row(5).realAt(k) * out.row(3 + j).realAt(k);
            EXPECT_NEAR(s, v[i * 2 + j], 1e-12) << i << "," << j;
        }
    double w0 = out.row(5).realAt(0), w1 = out.row(5).realAt(1);
    // The order of the singular values is left open, hence max and min. Their squares add up to
    // 91, the sum of the squared inputs.
    EXPECT_NEAR(std::max(w0, w1), 9.525518091565107, 1e-12);
    EXPECT_NEAR(std::min(w0, w1), 0.5143005806586441, 1e-12);
    EXPECT_EQ(in.row(2).realAt(1), 6);  // the input is not changed
}

TEST(NumericalEntries, ComplexMatrixTimesVector) {
    Nested a({2, 2}, VT_COMPLEX);
    double one = 1, two = 2;
    // The entries not set here have to read as zero from the start; the expected products depend
    // on it.
    a.row(0).setRealAt(0, &one);  // [[1, 2i], [0, 1]]
    a.row(0).setImagAt(1, &two);
    a.row(1).setRealAt(1, &one);
    qComplexArray b(2), r(2);
    double b0 = 1, b1 = 1;
    b.setRealAt(0, &b0);
    b.setImagAt(1, &b1);  // [1, i]
    uint32_t two2[1] = {2};
    r.linearProduct(*a.v, b, a.dims.data(), two2, 0);
    // The product does not conjugate: with a conjugated vector the sum would be 1 + 2 = 3.
    EXPECT_EQ(r.realAt(0), 1 - 2);  // 1*1 + 2i*i
    EXPECT_EQ(r.imagAt(0), 0);
    EXPECT_EQ(r.realAt(1), 0);
    EXPECT_EQ(r.imagAt(1), 1);
    // With the vector on the left the sums run down the columns. r is reused, so its earlier
    // values must be replaced and not added to.
    r.linearProduct(b, *a.v, two2, a.dims.data(), 1);  // [1, i] times the matrix
    EXPECT_EQ(r.realAt(0), 1);
    EXPECT_EQ(r.imagAt(1), 3);  // 1*2i + i*1
    b.freeElements(two2);
    r.freeElements(two2);
}

TEST(NumericalEntries, ComplexSampledCalculusTakesBothParts) {
    const double x[3] = {0, 1, 2};
    qComplexArray y(3), r(3);
    for (int i = 0; i < 3; ++i) {
        double re = 2.0 * i, im = -1.0;  // 2x - i
        y.setRealAt(i, &re);
        y.setImagAt(i, &im);
    }
    uint32_t n3[1] = {3};
    int err = 0;
    // The integral of 2x - i is x^2 - ix, which is 4 - 2i at 2; the constant imaginary part also
    // has to give a zero derivative below.
    r.integSamples(static_cast<const qData&>(y), x, n3, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(r.realAt(2), 4, 1e-12);  // x^2 at 2
    EXPECT_NEAR(r.imagAt(2), -2, 1e-12);
    r.derivSamples(static_cast<const qData&>(y), x, n3, &err);
    EXPECT_NEAR(r.realAt(1), 2, 1e-12);
    EXPECT_NEAR(r.imagAt(1), 0, 1e-12);
    y.freeElements(n3);
    r.freeElements(n3);
}

TEST(NumericalEntries, ScalarCalculus) {
    const double x[4] = {0, 1, 2, 3}, y[4] = {-1, 0, 1, 2};
    uint32_t n4[1] = {4};
    int err = 0;
    qReal root;
    root.rootOfSamples(y, x, n4, &err);
    EXPECT_NEAR(root.value, 1, 1e-12);
    qReal whole, part;
    // Null limits mean the whole sampled range.
    whole.defIntSamples(y, x, n4, nullptr, nullptr, &err);
    EXPECT_NEAR(whole.value, 1.5, 1e-12);  // the integral of x - 1 over [0, 3]
    qReal a(1), b(3);
    // From 1 to 3 the antiderivative x^2/2 - x rises from -0.5 to 1.5, so the result is 2.
    part.defIntSamples(y, x, n4, &a, &b, &err);
    EXPECT_NEAR(part.value, 2, 1e-12);
    // the value is the upper limit of the in-place form
    Square f;
    qFuncRef ref;
    ref.evaluator = &f;
    qFuncContext ctx;
    ctx.err = &err;
    qReal upper(3);
    upper.defIntFunctionInPlace(ref, qReal(0), nullptr, 1e-10, &ctx);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(upper.value, 3, 1e-8);  // the integral of x^2 - 2 over [0, 3]
    qReal d(2);
    // The value is the point of differentiation and is replaced by the slope there, 2 * 2 = 4.
    d.derivFunctionInPlace(ref, nullptr, &err);
    EXPECT_NEAR(d.value, 4, 1e-7);
    qReal r(1);
    r.rootOfFunctionInPlace(ref, nullptr, 1e-12, &err);
    EXPECT_NEAR(r.value, std::sqrt(2.0), 1e-9);
}

TEST(NumericalEntries, ComplexMatrixSolveInverseAndDeterminant) {
    Nested a({2, 2}, VT_COMPLEX);  // [[1, i], [0, 2]]
    double one = 1, two = 2;
    a.row(0).setRealAt(0, &one);
    a.row(0).setImagAt(1, &one);
    a.row(1).setRealAt(1, &two);
    qComplexArray b(2), x(2);
    b.setRealAt(0, &one);
    b.setRealAt(1, &two);
    uint32_t n2[1] = {2};
    int err = 0;
    // The second row gives 2 * x1 = 2; putting x1 = 1 into the first gives x0 = 1 - i.
    x.linSol(*a.v, b, n2, &err);  // x1 = 1, x0 = 1 - i
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(x.realAt(0), 1, 1e-14);
    EXPECT_NEAR(x.imagAt(0), -1, 1e-14);
    EXPECT_NEAR(x.realAt(1), 1, 1e-14);
    EXPECT_NEAR(x.imagAt(1), 0, 1e-14);
    Nested inv({2, 2}, VT_COMPLEX);
    inv.v->inverse(*a.v, a.dims.data(), &err);  // [[1, -i/2], [0, 1/2]]
    EXPECT_NEAR(inv.row(0).imagAt(1), -0.5, 1e-14);
    EXPECT_NEAR(inv.row(1).realAt(1), 0.5, 1e-14);
    qComplex det;
    // The matrix is triangular, so the determinant is the product of its diagonal, 1 * 2.
    det.det(*a.v, a.dims.data(), &err);
    EXPECT_NEAR(det.re, 2, 1e-14);
    EXPECT_NEAR(det.im, 0, 1e-14);
    b.freeElements(n2);
    x.freeElements(n2);
}

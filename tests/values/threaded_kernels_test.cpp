// The kernels that run on the worker threads give what one thread gives:
// the blocked matrix product against the plain row-by-row loop, the LU, its
// solve, inverse and determinant, and the element-wise arithmetic and
// element functions of large arrays, each with one thread and with several, on fuzzed inputs from fixed
// seeds (results bit for bit, error codes and floating-point flags equal).
// The long kernels' stop poll ends them with a user break and changes
// nothing when it does not stop them.
#include "values/numlib/qlinalg.h"
#include "values/numlib/qmatmul.h"

#include "foundation/qmemory.h"
#include "foundation/qworkers.h"
#include "numlib_test_util.h"
#include "value_test_util.h"
#include "values/qdataarray.h"
#include "values/qreal.h"
#include "values/qruntimeerror.h"
#include "tests/common/workpoll.h"
#include "values/qworkpoll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

// The reference loop must round every product and sum on its own too.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

using numtest::Matrix;

namespace {

const int kFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;

// Equal bits, except that two NaNs count as equal whatever their payloads:
// which operand's payload a NaN sum carries is the hardware's choice, not
// the order of the sums.
bool sameBits(double x, double y) {
    if (std::isnan(x) && std::isnan(y)) return true;
    return std::memcmp(&x, &y, sizeof x) == 0;
}

::testing::AssertionResult sameBlocks(const double* x, const double* y, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!sameBits(x[i], y[i]))
            return ::testing::AssertionFailure() << "element " << i << ": " << x[i] << " vs " << y[i];
    return ::testing::AssertionSuccess();
}

// Uniform values with, when `special`, a sprinkling of what raises flags:
// infinities, NaN, signed zeros, subnormals and values whose products
// overflow.
Matrix fuzzMatrix(int r, int c, std::mt19937_64& g, bool special) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 199);
    const double odd[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(), -0.0, 0.0, 4e-320, 1e300, -3e307};
    Matrix m(r, c);
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j) {
            const int p = pick(g);
            m[i][j] = special && p < 8 ? odd[p] : u(g);
        }
    return m;
}

void plainProduct(const Matrix& a, const Matrix& b, Matrix& c) {
    for (int i = 0; i < a.rows; ++i) {
        double* row = c[i];
        std::fill(row, row + c.cols, 0.0);
        for (int j = 0; j < a.cols; ++j) {
            const double x = a[i][j];
            for (int q = 0; q < c.cols; ++q) row[q] += x * b[j][q];
        }
    }
}

struct ThreadsScope {
    explicit ThreadsScope(int n) { qSetWorkThreads(n); }
    ~ThreadsScope() { qSetWorkThreads(0); }
};

// Makes the product use the kernel of one vector width for its scope.
struct WidthScope {
    bool ran;
    explicit WidthScope(int width) : ran(matrixProductUseWidth(width)) {}
    ~WidthScope() { matrixProductUseWidth(0); }
};

// Every kernel the machine runs, on one thread and on several: row and
// column vectors, an empty inner dimension, sizes prime to the tiles, the
// strips and the task blocks, several blocks of k, and B packed a column
// panel and a range of k at a time (9 x 600 x 4000, 3 x 300 x 8500); every
// third case with infinities, NaN, signed zeros, subnormals and overflows.
TEST(ThreadedKernels, ProductEqualsThePlainLoopWithAnyThreads) {
    std::mt19937_64 g(47);
    std::uniform_int_distribution<int> size(1, 90);
    struct Shape {
        int m, k, n;
    };
    std::vector<Shape> shapes = {{1, 1, 1},     {1, 1000, 1},   {1, 1, 613},     {613, 1, 1},     {1, 700, 523},
                                 {523, 700, 1}, {6, 0, 5},      {8, 128, 24},    {9, 129, 25},    {130, 260, 250},
                                 {257, 31, 483}, {3, 300, 7},   {131, 521, 241}, {17, 769, 251},  {9, 600, 4000},
                                 {3, 300, 8500}};
    for (int t = 0; t < 18; ++t) shapes.push_back({size(g), size(g), size(g)});
    int caseNo = 0;
    for (const Shape& s : shapes) {
        const bool special = caseNo++ % 3 == 1;
        const Matrix a = fuzzMatrix(s.m, s.k, g, special), b = fuzzMatrix(s.k, s.n, g, special);
        Matrix want(s.m, s.n);
        std::feclearexcept(FE_ALL_EXCEPT);
        plainProduct(a, b, want);
        const int wantFlags = std::fetestexcept(kFlags);
        for (int width : {8, 4, 2}) {
            WidthScope w(width);
            if (!w.ran) continue;
            for (int threads : {1, 3, 8}) {
                SCOPED_TRACE(::testing::Message()
                             << s.m << "x" << s.k << "x" << s.n << " width " << width << " threads " << threads);
                Matrix got(s.m, s.n);
                std::fill(got.data.begin(), got.data.end(), 7.0);  // every element is written
                std::feclearexcept(FE_ALL_EXCEPT);
                EXPECT_TRUE(matrixProduct(a.ptrs.data(), b.ptrs.data(), got.list(), s.m, s.k, s.n, threads));
                EXPECT_EQ(std::fetestexcept(kFlags), wantFlags);
                EXPECT_TRUE(sameBlocks(got.data.data(), want.data.data(), got.data.size()));
            }
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

// What one run of the LU routines leaves: results, error codes and flags.
struct LuRun {
    std::vector<double> solution, inverse;
    double det = 0.0;
    int solveErr = 0, invErr = 0, detErr = 0, flags = 0;
};

LuRun runLu(const Matrix& a, const std::vector<double>& b) {
    LuRun r;
    const int n = a.rows;
    std::feclearexcept(FE_ALL_EXCEPT);
    r.solution = b;
    solveLinear(nullptr, a.ptrs.data(), r.solution.data(), n, &r.solveErr);
    Matrix inv(n, n);
    invertMatrix(nullptr, a.ptrs.data(), inv.list(), n, &r.invErr);
    r.inverse = inv.data;
    determinant(nullptr, a.ptrs.data(), &r.det, n, &r.detErr);
    r.flags = std::fetestexcept(kFlags);
    std::feclearexcept(FE_ALL_EXCEPT);
    return r;
}

// Every output of a threaded run bit for bit as the one-thread run's: the
// error codes, the floating-point flags, the solution, inverse and determinant.
void expectSameLuRun(const LuRun& many, const LuRun& one) {
    EXPECT_EQ(many.solveErr, one.solveErr);
    EXPECT_EQ(many.invErr, one.invErr);
    EXPECT_EQ(many.detErr, one.detErr);
    EXPECT_EQ(many.flags, one.flags);
    ASSERT_EQ(many.solution.size(), one.solution.size());
    ASSERT_EQ(many.inverse.size(), one.inverse.size());
    EXPECT_TRUE(sameBlocks(many.solution.data(), one.solution.data(), many.solution.size()));
    EXPECT_TRUE(sameBlocks(many.inverse.data(), one.inverse.data(), many.inverse.size()));
    EXPECT_TRUE(sameBits(many.det, one.det));
}

TEST(ThreadedKernels, SolveInverseDeterminantEqualOneThread) {
    std::mt19937_64 g(4747);
    for (int n : {140, 263, 301}) {
        // The first four kinds at every size, the rarer ones at the smallest.
        for (int kind = 0; kind < (n == 140 ? 7 : 4); ++kind) {
            Matrix a = fuzzMatrix(n, n, g, false);
            for (int i = 0; i < n; ++i) a[i][i] += 4.0;
            if (kind == 1) std::copy(a[3], a[3] + n, a[n - 2]);  // singular
            if (kind == 2) a[n / 2][n / 3] = std::numeric_limits<double>::infinity();
            if (kind == 3)
                for (int i = 0; i < n; ++i) a[i][(i * 7) % n] = 1e300 * (i % 2 ? 1 : -1);  // overflows
            if (kind == 4) a[n - 5][n / 2] = std::numeric_limits<double>::quiet_NaN();
            if (kind == 5) {
                // Nearly singular: one row the sum of two others but for a
                // few units in its last place, a pivot far below the rest.
                for (int j = 0; j < n; ++j) a[n - 3][j] = a[1][j] + a[n / 2][j];
                a[n - 3][n - 1] *= 1.0 + 4e-16;
            }
            if (kind == 6)
                for (int i = 0; i < n; ++i) a[i][(i * 3 + 1) % n] = (i % 3 ? 1.0 : -1.0) * 4e-320;  // subnormal
            std::vector<double> b(n);
            for (double& x : b) x = std::uniform_real_distribution<double>(-1, 1)(g);
            LuRun one, many;
            {
                ThreadsScope t(1);
                one = runLu(a, b);
            }
            {
                ThreadsScope t(6);
                many = runLu(a, b);
            }
            SCOPED_TRACE(::testing::Message() << "n " << n << " kind " << kind);
            expectSameLuRun(many, one);
            if (kind == 0) {
                EXPECT_EQ(one.solveErr, 0);
            }
            if (kind == 1 || kind == 5) {
                EXPECT_EQ(one.solveErr, RTE_SINGULAR_MATRIX);
                // A pivot that rounding leaves tiny rather than zero makes
                // the matrix singular by the ratio of the pivots, which the
                // determinant reports; an exactly zero one gives 0 alone.
                if (kind == 5) EXPECT_EQ(one.detErr, RTE_SINGULAR_MATRIX);
                else EXPECT_TRUE(one.detErr == 0 || one.detErr == RTE_SINGULAR_MATRIX) << one.detErr;
                EXPECT_EQ(one.det, 0.0);
            }
        }
    }
}

// What the LU itself leaves: the factors' bits, the pivots (those a
// singular matrix never reached keep their mark), sign, error and flags.
struct LuFactors {
    std::vector<long double> lu;
    std::vector<int> pivot;
    int sign = 0, err = 0, flags = 0;
};

LuFactors factorLu(const Matrix& a) {
    const int n = a.rows;
    LuFactors f;
    f.lu.assign(static_cast<std::size_t>(n) * n, 0.0L);
    std::vector<long double*> rows(n);
    for (int i = 0; i < n; ++i) rows[i] = f.lu.data() + static_cast<std::size_t>(i) * n;
    f.pivot.assign(n, -7);
    std::feclearexcept(FE_ALL_EXCEPT);
    luDecompose(a.ptrs.data(), rows.data(), f.pivot.data(), n, &f.sign, &f.err);
    f.flags = std::fetestexcept(kFlags);
    std::feclearexcept(FE_ALL_EXCEPT);
    return f;
}

// The extended values' ten bytes; two NaNs count as equal.
::testing::AssertionResult sameFactors(const std::vector<long double>& x, const std::vector<long double>& y) {
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::memcmp(&x[i], &y[i], 10) != 0 && !(std::isnan(x[i]) && std::isnan(y[i])))
            return ::testing::AssertionFailure() << "element " << i << ": " << x[i] << " vs " << y[i];
    return ::testing::AssertionSuccess();
}

// The LU on several threads, where the next panel is factored while the
// trailing matrix is updated and row exchanges reach the columns outside
// the panel later, against one thread: sizes 1, 2, primes and those around
// the widths of panels and column blocks, and random ones from a fixed
// seed; plain, singular (a zero pivot in a middle panel, which ends the work
// part way, and a zero row), nearly singular (the pivot ratio), with values
// that raise flags, and graded so that U does not split and takes the plain
// loops. Factors, pivots, sign, error and flags equal, and for the plain and
// singular ones below 200 the results, errors and flags of LINSOL, INV and
// DET.
TEST(ThreadedKernels, LuFactorsEqualOneThreadAroundPanelSizes) {
    const numtest::TileForm split(0);  // the graded kinds then take the plain loops
    std::mt19937_64 g(4711);
    std::vector<int> sizes = {1, 2, 3, 5, 31, 33, 63, 64, 65, 127, 128, 129, 131, 193, 257};
    std::uniform_int_distribution<int> size(66, 260);
    for (int i = 0; i < 2; ++i) sizes.push_back(size(g));
    int singular = 0, nearly = 0;
    for (int n : sizes) {
        for (int kind = 0; kind < 6; ++kind) {
            if (n < 100 && kind > 0 && kind != 2) continue;  // the rarer kinds on the larger sizes
            Matrix a = fuzzMatrix(n, n, g, kind == 4);
            for (int i = 0; i < n; ++i) a[i][i] += 3.0;
            std::uniform_int_distribution<int> at(n / 3, std::max(n / 3, n - 2));
            if (kind == 1) {
                const int c = at(g);  // a zero column: a zero pivot there
                for (int i = 0; i < n; ++i) a[i][c] = 0.0;
            }
            if (kind == 2 && n > 1) std::fill(a[n - 1 - n / 4], a[n - 1 - n / 4] + n, 0.0);  // a zero row
            if (kind == 3 && n > 2)
                for (int j = 0; j < n; ++j) a[n - 2][j] = a[0][j] * 0.5 - a[1][j] * 2.0 + (j == n / 2 ? 1e-18 : 0.0);
            if (kind == 5) {
                std::uniform_int_distribution<int> e(-900, 900);
                for (int i = 0; i < n; ++i) {
                    const int re = e(g);
                    for (int j = 0; j < n; ++j) a[i][j] = std::ldexp(a[i][j], re);
                }
            }
            std::vector<double> b(n);
            for (double& x : b) x = std::uniform_real_distribution<double>(-1, 1)(g);
            // LINSOL, INV and DET on the kinds that run whole and that end
            // part way, below the largest sizes.
            const bool routines = (kind == 0 || kind == 1) && n < 200;
            LuFactors one, many;
            LuRun oneRun, manyRun;
            {
                ThreadsScope t(1);
                one = factorLu(a);
                if (routines) oneRun = runLu(a, b);
            }
            {
                ThreadsScope t(5);
                many = factorLu(a);
                if (routines) manyRun = runLu(a, b);
            }
            SCOPED_TRACE(::testing::Message() << "n " << n << " kind " << kind);
            EXPECT_EQ(many.err, one.err);
            EXPECT_EQ(many.sign, one.sign);
            EXPECT_EQ(many.flags, one.flags);
            EXPECT_EQ(many.pivot, one.pivot);
            EXPECT_TRUE(sameFactors(many.lu, one.lu));
            if (routines) {
                expectSameLuRun(manyRun, oneRun);
            }
            if ((kind == 1 || kind == 2) && n > 1) {
                EXPECT_EQ(one.err, RTE_SINGULAR_MATRIX);
                ++singular;
            }
            if (kind == 3 && one.err == RTE_SINGULAR_MATRIX) ++nearly;
        }
    }
    // The cases are what they claim: singular matrices ended the LU, and
    // most nearly singular ones failed the pivot ratio.
    EXPECT_GT(singular, 15);
    EXPECT_GE(nearly, 4);
}

// Every thread count from 1 to 8, where a panel's tasks wait for the ones
// they read from rather than for whole jobs: the factors, pivots, sign,
// error and flags, and LINSOL, INV and DET, the same as on one thread, for
// odd sizes on both sides of the panel and column-block widths, with row
// exchanges, a zero pivot in a middle panel and a zero row, in both forms
// of the tile.
TEST(ThreadedKernels, LuEqualsOneThreadOnEveryThreadCount) {
    struct Case {
        int n;
        int kind;  // 0 plain (with exchanges), 1 a zero column in a middle panel, 2 a zero row
        int wide;  // the tile's form of U
    };
    const Case cases[] = {{129, 0, 0}, {131, 1, 0}, {193, 0, 1}, {199, 2, 0},
                          {257, 0, 0}, {263, 1, 1}, {321, 0, 0}, {333, 0, 1}};
    std::mt19937_64 g(1618);
    for (const Case& c : cases) {
        const numtest::TileForm form(c.wide);
        const int n = c.n;
        Matrix a = fuzzMatrix(n, n, g, false);
        // A mild diagonal: most columns still exchange rows.
        for (int i = 0; i < n; ++i) a[i][i] += 0.5;
        if (c.kind == 1)
            for (int i = 0; i < n; ++i) a[i][n / 2] = 0.0;
        if (c.kind == 2) std::fill(a[n / 3], a[n / 3] + n, 0.0);
        std::vector<double> b(n);
        for (double& x : b) x = std::uniform_real_distribution<double>(-1, 1)(g);
        LuFactors one;
        LuRun oneRun;
        {
            ThreadsScope t(1);
            one = factorLu(a);
            oneRun = runLu(a, b);
        }
        int exchanges = 0;
        for (int j = 0; j < n; ++j) exchanges += one.pivot[j] != j && one.pivot[j] >= 0;
        if (c.kind == 0) {
            EXPECT_EQ(one.err, 0) << n;
            EXPECT_GT(exchanges, n / 2) << n;
        } else {
            EXPECT_EQ(one.err, RTE_SINGULAR_MATRIX) << n;
        }
        for (int threads = 2; threads <= 8; ++threads) {
            SCOPED_TRACE(::testing::Message() << "n " << n << " kind " << c.kind << " wide " << c.wide
                                              << " threads " << threads);
            ThreadsScope t(threads);
            const LuFactors many = factorLu(a);
            EXPECT_EQ(many.err, one.err);
            EXPECT_EQ(many.sign, one.sign);
            EXPECT_EQ(many.flags, one.flags);
            EXPECT_EQ(many.pivot, one.pivot);
            EXPECT_TRUE(sameFactors(many.lu, one.lu));
            const LuRun manyRun = runLu(a, b);
            expectSameLuRun(manyRun, oneRun);
        }
    }
}

TEST(ThreadedKernels, ElementWiseArithmeticOfLargeArraysEqualsOneThread) {
    const uint32_t n = 1300001;  // above the threaded size, not a whole number of pieces
    std::mt19937_64 g(470);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    std::vector<double> xs(n), ys(n);
    for (uint32_t i = 0; i < n; ++i) {
        xs[i] = u(g);
        ys[i] = i % 1000 == 0 ? 0.0 : (i % 777 == 0 ? 1e-310 : u(g));
    }
    xs[5] = 1e308;
    ys[5] = 1e308;
    using Op = void (*)(qRealArray&, const qData&, const qData&, qDims, qDims);
    const Op ops[] = {
        [](qRealArray& r, const qData& a, const qData& b, qDims da, qDims db) { r.add(a, b, da, db); },
        [](qRealArray& r, const qData& a, const qData& b, qDims da, qDims db) { r.subtract(a, b, da, db); },
        [](qRealArray& r, const qData& a, const qData& b, qDims da, qDims db) { r.multiply(a, b, da, db); },
        [](qRealArray& r, const qData& a, const qData& b, qDims da, qDims db) { r.divide(a, b, da, db); },
        [](qRealArray& r, const qData& a, const qData&, qDims, qDims db) { r.addInPlace(a, db); },
        [](qRealArray& r, const qData& a, const qData&, qDims, qDims db) { r.divideInPlace(a, db); },
        [](qRealArray& r, const qData& a, const qData&, qDims, qDims db) { r.multiplyInPlace(a, db); },
    };
    auto a = realVecFrom(xs), b = realVecFrom(ys);
    for (std::size_t k = 0; k < std::size(ops); ++k) {
        std::vector<double> result[2];
        int flags[2];
        for (int pass = 0; pass < 2; ++pass) {
            ThreadsScope t(pass == 0 ? 1 : 5);
            auto r = realVecFrom(ys);  // the in-place forms work on a copy of ys
            std::feclearexcept(FE_ALL_EXCEPT);
            ops[k](*r, *a, *b, a.dims, b.dims);
            flags[pass] = std::fetestexcept(kFlags);
            result[pass].assign(r->realData(), r->realData() + n);
        }
        SCOPED_TRACE(::testing::Message() << "operation " << k);
        EXPECT_EQ(flags[1], flags[0]);
        EXPECT_TRUE(sameBlocks(result[1].data(), result[0].data(), n));
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

// Every element function of real arrays, the copying and the in-place form:
// the same bits and flags on several threads as on one. The values that
// raise flags (poles, domain errors, overflows, NaN, subnormals) sit in one
// stretch only, inside the domains of nearly every function elsewhere, so
// that their flags come from whichever thread takes that stretch.
using ElemFrom = void (qRealArray::*)(const qData&, qDims);
using ElemInPlace = void (qRealArray::*)(qDims);
struct ElemFn {
    const char* name;
    ElemFrom from;
    ElemInPlace inPlace;
};
#define TAV_FN(f) ElemFn{#f, &qRealArray::f, &qRealArray::f##InPlace}

void expectElementFunctionsEqualOneThread(const std::vector<ElemFn>& fns, std::uint64_t seed) {
    const uint32_t n = 1000003;  // above the threaded size, not a whole number of pieces
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> u(0.05, 0.95);
    std::uniform_int_distribution<int> pick(0, 11);
    const double odd[] = {0.0,  -0.0, 1.0,   -1.0,   1e308, -1e308, 710.0, -746.0,
                          4e-320, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
    std::vector<double> xs(n);
    for (uint32_t i = 0; i < n; ++i) xs[i] = i >= 700000 && i < 700200 ? odd[pick(g)] : u(g);
    auto src = realVecFrom(xs);
    for (std::size_t k = 0; k < fns.size(); ++k) {
        // The copying form for even entries, the in-place one for odd ones:
        // both run on the same pieces.
        const bool inPlace = k % 2 == 1;
        std::vector<double> result[2];
        int flags[2];
        for (int pass = 0; pass < 2; ++pass) {
            ThreadsScope t(pass == 0 ? 1 : 5);
            auto r = realVecFrom(inPlace ? xs : std::vector<double>(n, 0.0));
            std::feclearexcept(FE_ALL_EXCEPT);
            if (inPlace) {
                ((*r).*fns[k].inPlace)(r.dims);
            } else {
                ((*r).*fns[k].from)(*src, src.dims);
            }
            flags[pass] = std::fetestexcept(kFlags);
            result[pass].assign(r->realData(), r->realData() + n);
        }
        SCOPED_TRACE(::testing::Message() << fns[k].name << (inPlace ? " in place" : ""));
        EXPECT_EQ(flags[1], flags[0]);
        EXPECT_TRUE(sameBlocks(result[1].data(), result[0].data(), n));
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(ThreadedKernels, ElementFunctionsOfLargeArraysEqualOneThread) {
    expectElementFunctionsEqualOneThread({TAV_FN(sqrt), TAV_FN(ln), TAV_FN(log10), TAV_FN(exp), TAV_FN(sin),
                                          TAV_FN(cos), TAV_FN(tan), TAV_FN(cot), TAV_FN(sec), TAV_FN(csc),
                                          TAV_FN(asin), TAV_FN(acos), TAV_FN(atan), TAV_FN(acot), TAV_FN(abs),
                                          TAV_FN(sign)},
                                         4701);
}

TEST(ThreadedKernels, HyperbolicFunctionsOfLargeArraysEqualOneThread) {
    expectElementFunctionsEqualOneThread({TAV_FN(sinh), TAV_FN(cosh), TAV_FN(tanh), TAV_FN(coth), TAV_FN(sech),
                                          TAV_FN(csch), TAV_FN(asinh), TAV_FN(acosh), TAV_FN(atanh), TAV_FN(acoth)},
                                         4702);
}
#undef TAV_FN

// MAX and MIN of large arrays, each piece on a worker and the pieces taken
// in order: on one thread and on several the same bits as the element rule
// in order. The rule decides which of two zeros is the extreme, and a NaN
// start stays.
TEST(ThreadedKernels, MaxAndMinOfLargeArraysEqualTheRuleOnAnyThreads) {
    const uint32_t n = 1000003;  // above the threaded size, not a whole number of pieces
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::mt19937_64 g(4703);
    std::uniform_real_distribution<double> u(-1e3, 1e3);
    std::uniform_int_distribution<uint32_t> at(0, n - 1);
    for (int kind = 0; kind < 6; ++kind) {
        std::vector<double> xs(n);
        for (double& x : xs) x = u(g);
        double start = xs[0];
        if (kind == 1) {
            // Zeros of both signs are the extremes of both sides: only the
            // order says which zero is taken.
            for (double& x : xs) x = g() % 5 == 0 ? -1e-3 : (g() % 2 ? 0.0 : -0.0);
            start = -1.0;
        }
        if (kind == 5) {
            // The mirror, for the smallest.
            for (double& x : xs) x = g() % 5 == 0 ? 1e-3 : (g() % 2 ? 0.0 : -0.0);
            start = 1.0;
        }
        if (kind == 1 || kind == 5) {
            // The first zero is not the first of its lane of eight.
            xs[0] = start * 1e-3;
            xs[1] = 0.0;
            xs[8] = -0.0;
        }
        if (kind == 2)
            for (int k = 0; k < 2000; ++k) xs[at(g)] = k % 3 ? nan : (k % 2 ? inf : -inf);
        if (kind == 3) start = nan;  // a NaN start is never replaced
        if (kind == 4) {
            std::fill(xs.begin(), xs.end(), nan);  // nothing to take
            xs[n - 1] = 2.0;
            start = -5.0;
        }
        double wantMax = start, wantMin = start;
        for (double x : xs) {
            if (wantMax < x) wantMax = x;
            if (x < wantMin) wantMin = x;
        }
        auto a = realVecFrom(xs);
        for (int threads : {1, 5}) {
            ThreadsScope t(threads);
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " threads " << threads);
            qReal rMax(start), rMin(start);
            a->max(a.dims, rMax);
            a->min(a.dims, rMin);
            EXPECT_TRUE(sameBits(rMax.realValue(), wantMax)) << rMax.realValue() << " vs " << wantMax;
            EXPECT_TRUE(sameBits(rMin.realValue(), wantMin)) << rMin.realValue() << " vs " << wantMin;
        }
    }
}

TEST(ThreadedKernels, StopPollEndsTheLongKernelsAsUserBreak) {
    std::mt19937_64 g(31);
    const int n = 300;
    Matrix a = fuzzMatrix(n, n, g, false);
    for (int i = 0; i < n; ++i) a[i][i] += 4.0;
    const std::vector<double> b(n, 1.0);
    for (int threads : {1, 4}) {
        ThreadsScope t(threads);
        SCOPED_TRACE(::testing::Message() << "threads " << threads);
        TavAnsweringPoll stop(true);
        qWorkPollScope scope(&stop, 0);
        std::vector<double> x = b;
        int err = 0;
        solveLinear(nullptr, a.ptrs.data(), x.data(), n, &err);
        EXPECT_EQ(err, RTE_USER_BREAK);
        EXPECT_EQ(x, b);  // left as it was
        EXPECT_FALSE(qWorkPollTakeStop()) << "the routine took its stop";
        Matrix inv(n, n);
        err = 0;
        invertMatrix(nullptr, a.ptrs.data(), inv.list(), n, &err);
        EXPECT_EQ(err, RTE_USER_BREAK);
        double det = 5.0;
        err = 0;
        determinant(nullptr, a.ptrs.data(), &det, n, &err);
        EXPECT_EQ(err, RTE_USER_BREAK);
        EXPECT_EQ(det, 5.0);
        Matrix c(n, n);
        EXPECT_FALSE(matrixProduct(a.ptrs.data(), a.ptrs.data(), c.list(), n, n, n));
        // The product has no error word: its caller takes the stop.
        EXPECT_TRUE(qWorkPollTakeStop());
        EXPECT_FALSE(qWorkPollTakeStop());
        EXPECT_GT(stop.asked, 0);
    }
}

// A poll that answers stop after some questions: the LU is stopped part
// way, inside a panel or between the tasks of an update, on one thread and
// on several (where 15 answers land among the panels factored while the
// trailing matrix is updated: the calling thread asks before each task it
// takes, and takes more than 15 of the LU of 301). Each routine ends with a user
// break, leaves its output as it was, and the next run, unstopped, gives
// the results of a run never stopped.
class StopAfter : public qWorkPoll {
public:
    explicit StopAfter(int answers) : left_(answers) {}
    bool stopRequested() override { return left_-- <= 0; }

private:
    int left_;
};

TEST(ThreadedKernels, StopInTheMiddleOfTheLuLeavesOutputsAndTheNextRun) {
    std::mt19937_64 g(33);
    const int n = 301;
    Matrix a = fuzzMatrix(n, n, g, false);
    for (int i = 0; i < n; ++i) a[i][i] += 4.0;
    const std::vector<double> b(n, 1.0);
    LuRun whole;
    {
        ThreadsScope t(1);
        whole = runLu(a, b);
    }
    ASSERT_EQ(whole.solveErr, 0);
    for (int threads : {1, 4}) {
        for (int answers : {2, 9, 15}) {
            SCOPED_TRACE(::testing::Message() << "threads " << threads << " stopped after " << answers);
            ThreadsScope t(threads);
            {
                StopAfter poll(answers);
                qWorkPollScope scope(&poll, 0);
                std::vector<double> x = b;
                int err = 0;
                solveLinear(nullptr, a.ptrs.data(), x.data(), n, &err);
                EXPECT_EQ(err, RTE_USER_BREAK);
                EXPECT_EQ(x, b);
            }
            {
                StopAfter poll(answers);
                qWorkPollScope scope(&poll, 0);
                double det = 5.0;
                int err = 0;
                determinant(nullptr, a.ptrs.data(), &det, n, &err);
                EXPECT_EQ(err, RTE_USER_BREAK);
                EXPECT_EQ(det, 5.0);
            }
            {
                StopAfter poll(answers);
                qWorkPollScope scope(&poll, 0);
                Matrix inv(n, n);
                std::fill(inv.data.begin(), inv.data.end(), 9.0);
                int err = 0;
                invertMatrix(nullptr, a.ptrs.data(), inv.list(), n, &err);
                EXPECT_EQ(err, RTE_USER_BREAK);
                // Stopped inside the LU: no column of the result written.
                EXPECT_EQ(std::count(inv.data.begin(), inv.data.end(), 9.0),
                          static_cast<std::ptrdiff_t>(inv.data.size()));
            }
            const LuRun again = runLu(a, b);
            EXPECT_EQ(again.solveErr, 0);
            EXPECT_TRUE(sameBlocks(again.solution.data(), whole.solution.data(), n));
            EXPECT_TRUE(sameBlocks(again.inverse.data(), whole.inverse.data(), again.inverse.size()));
            EXPECT_TRUE(sameBits(again.det, whole.det));
        }
    }
}

TEST(ThreadedKernels, PollThatDoesNotStopChangesNoResult) {
    std::mt19937_64 g(32);
    const int n = 263;
    Matrix a = fuzzMatrix(n, n, g, false);
    for (int i = 0; i < n; ++i) a[i][i] += 4.0;
    std::vector<double> b(n, 1.0);
    const LuRun plain = runLu(a, b);
    Matrix want(n, n);
    matrixProduct(a.ptrs.data(), a.ptrs.data(), want.list(), n, n, n);
    TavAnsweringPoll go(false);
    qWorkPollScope scope(&go, 0);
    const LuRun polled = runLu(a, b);
    Matrix got(n, n);
    EXPECT_TRUE(matrixProduct(a.ptrs.data(), a.ptrs.data(), got.list(), n, n, n));
    EXPECT_GT(go.asked, 0);
    EXPECT_EQ(polled.solveErr, 0);
    EXPECT_TRUE(sameBlocks(polled.solution.data(), plain.solution.data(), n));
    EXPECT_TRUE(sameBlocks(polled.inverse.data(), plain.inverse.data(), polled.inverse.size()));
    EXPECT_TRUE(sameBits(polled.det, plain.det));
    EXPECT_TRUE(sameBlocks(got.data.data(), want.data.data(), got.data.size()));
    EXPECT_FALSE(qWorkPollTakeStop());
}

// The product stopped part way, while B is packed or while C is computed:
// it answers false and its caller takes the stop; stopped before any of C
// is computed, C is left as it was; the next run, unstopped, gives the
// whole product. On one thread a 300 x 300 product asks five times while
// it packs B (four pieces) and seven while it computes C (six blocks); on
// several the calling thread asks at least once in each.
TEST(ThreadedKernels, StopInTheMiddleOfTheProductAndTheNextRun) {
    std::mt19937_64 g(34);
    const int n = 300;
    const Matrix a = fuzzMatrix(n, n, g, false), b = fuzzMatrix(n, n, g, false);
    Matrix want(n, n);
    plainProduct(a, b, want);
    struct Case {
        int threads, answers;
        bool stops;
        bool untouched;  // when stopped: C as it was, else part written
    };
    const Case cases[] = {{1, 0, true, true},    {1, 2, true, true}, {1, 6, true, false},
                          {1, 20, false, false}, {4, 0, true, true}, {4, 20, false, false}};
    for (const Case& t : cases) {
        SCOPED_TRACE(::testing::Message() << "threads " << t.threads << " stopped after " << t.answers);
        ThreadsScope scopeThreads(t.threads);
        Matrix c(n, n);
        std::fill(c.data.begin(), c.data.end(), 9.0);
        {
            StopAfter poll(t.answers);
            qWorkPollScope scope(&poll, 0);
            EXPECT_EQ(matrixProduct(a.ptrs.data(), b.ptrs.data(), c.list(), n, n, n), !t.stops);
            EXPECT_EQ(qWorkPollTakeStop(), t.stops);
        }
        const auto nines = std::count(c.data.begin(), c.data.end(), 9.0);
        if (!t.stops) {
            EXPECT_TRUE(sameBlocks(c.data.data(), want.data.data(), c.data.size()));
        } else if (t.untouched) {
            EXPECT_EQ(nines, static_cast<std::ptrdiff_t>(c.data.size()));
        } else {
            EXPECT_GT(nines, 0);
            EXPECT_LT(nines, static_cast<std::ptrdiff_t>(c.data.size()));
        }
        EXPECT_TRUE(matrixProduct(a.ptrs.data(), b.ptrs.data(), c.list(), n, n, n));
        EXPECT_TRUE(sameBlocks(c.data.data(), want.data.data(), c.data.size()));
    }
}

}  // namespace

namespace {

// A real matrix value made as a program's result is made: a row table, then
// rows of their own from the allocation point, zeroed; error 35 when any of
// it cannot be had.
struct ValueMatrix {
    uint32_t dims[2];
    qDataArray v;
    int err = 0;
    ValueMatrix(uint32_t r, uint32_t c) : dims{r, c}, v(r) {
        if (v.isValid())
            v.buildShape(dims, 2, VT_REAL, &err);
        else
            err = RTE_OUT_OF_MEMORY;
    }
    ~ValueMatrix() { v.freeElements(dims); }
    double* row(uint32_t i) { return v.rowTable()[i]->realData(); }
};

void fill(ValueMatrix& m, const Matrix& from) {
    for (int i = 0; i < from.rows; ++i) std::copy(from[i], from[i] + from.cols, m.row(i));
}

struct HugePagesScope {
    explicit HugePagesScope(bool on) { qMemUseHugePages(on); }
    ~HugePagesScope() { qMemUseHugePages(true); }
};

}  // namespace

// The product of fresh matrix values - rows and the packed panel on fresh
// memory, with and without the huge pages, on one thread and on several -
// equals the plain loop bit for bit.
TEST(ThreadedKernels, ProductIntoFreshValuesEqualsThePlainLoopWithAndWithoutHugePages) {
    std::mt19937_64 g(4700);
    const int m = 611, k = 733, n = 677;
    const Matrix a = fuzzMatrix(m, k, g, false), b = fuzzMatrix(k, n, g, false);
    Matrix want(m, n);
    plainProduct(a, b, want);
    ValueMatrix va(m, k), vb(k, n);
    ASSERT_EQ(va.err, 0);
    ASSERT_EQ(vb.err, 0);
    fill(va, a);
    fill(vb, b);
    for (bool huge : {true, false})
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(::testing::Message() << "huge pages " << huge << " threads " << threads);
            HugePagesScope pages(huge);
            ThreadsScope scope(threads);
            ValueMatrix c(m, n);
            ASSERT_EQ(c.err, 0);
            c.v.linearProduct(va.v, vb.v, va.dims, vb.dims, 2);
            for (int i = 0; i < m; ++i) EXPECT_TRUE(sameBlocks(c.row(i), want[i], n)) << "row " << i;
        }
}

// Memory refused at any allocation of a product - the result's row table,
// its row list, a row, the packed panel (the 603rd block of a 300 by 300
// product) - ends in error 35 or, for the panel, in the plain loop's same
// result; either way every byte is given back.
TEST(ThreadedKernels, RefusedMemoryInAProductFailsOrFallsBackAndLeaksNothing) {
    std::mt19937_64 g(4701);
    const int n = 300;
    const Matrix a = fuzzMatrix(n, n, g, false), b = fuzzMatrix(n, n, g, false);
    Matrix want(n, n);
    plainProduct(a, b, want);
    ValueMatrix va(n, n), vb(n, n);
    fill(va, a);
    fill(vb, b);
    const std::uint64_t held = qMemHeldBytes();
    int refused = 0, fellBack = 0;
    for (long skip : {0L, 1L, 2L, 150L, static_cast<long>(n) * 2 - 1, static_cast<long>(n) * 2,
                      static_cast<long>(n) * 2 + 1, static_cast<long>(n) * 2 + 2}) {
        SCOPED_TRACE(::testing::Message() << "skip " << skip);
        {
            qMemFailureScope fail(skip);
            ValueMatrix c(n, n);
            if (c.err != 0) {
                EXPECT_EQ(c.err, RTE_OUT_OF_MEMORY);
                ++refused;
            } else {
                c.v.linearProduct(va.v, vb.v, va.dims, vb.dims, 2);
                for (int i = 0; i < n; ++i) EXPECT_TRUE(sameBlocks(c.row(i), want[i], n)) << "row " << i;
                ++fellBack;
            }
        }
        EXPECT_EQ(qMemHeldBytes(), held);
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(fellBack, 0);
}

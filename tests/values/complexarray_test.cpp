/*
 * Checks the complex array type through the qData interface: storage, masking, arithmetic, tests
 * and reductions, rounding, element functions, and text and binary I/O. The helpers build a small
 * array from literals, run one operation on it and read the result back as std::complex values for
 * comparison. Expected results come from hand-worked numbers, from reference formulas written out
 * in the tests, or from a table of precomputed values read at run time. Floating-point status
 * flags are shared process state that stays set until cleared, so a test that inspects them clears
 * them just before the operation. A table of member-function pointers lets the same element
 * functions run on arrays and on single complex numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "values/qcomplex.h"
#include "values/qcomplexarray.h"
#include "values/qreal.h"
#include "values/qstr.h"
#include "value_test_util.h"
#include "tests/common/tavtest.h"

namespace {
using cd = std::complex<double>;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kPi = 3.141592653589793;

// Builds a one-dimensional array whose only extent is the number of literals. Real and imaginary
// parts live in two separate blocks, so an element is stored as two writes at the same index.
Vec<qComplexArray> cvec(std::initializer_list<cd> zs) {
    uint32_t n = static_cast<uint32_t>(zs.size());
    Vec<qComplexArray> r{std::make_unique<qComplexArray>(n), {n}};
    uint32_t i = 0;
    for (cd z : zs) {
        r->realData()[i] = z.real();
        // The index advances only here, after both parts of the element have been written.
        r->imagData()[i++] = z.imag();
    }
    return r;
}
Vec<qComplexArray> cvecN(uint32_t n) { return Vec<qComplexArray>{std::make_unique<qComplexArray>(n), {n}}; }

// Takes the count explicitly because the extents kept beside an array can differ from what is to
// be read: after a resize to 4 elements they still say 2, and some checks want only the first 2 of
// 3.
std::vector<cd> cz(const qData& a, uint32_t n) {
    std::vector<cd> r;
    for (uint32_t i = 0; i < n; ++i) r.emplace_back(a.realData()[i], a.imagData()[i]);
    return r;
}
std::vector<cd> cz(const Vec<qComplexArray>& a) { return cz(*a, a.dims[0]); }

// Compares the two parts separately, with a tolerance that is absolute up to magnitude 1 and
// relative above it. For a wanted 3+4i the scale is 5, so each part may be off by 5e-13. A NaN
// part makes the comparison false, so this cannot be used to expect NaN.
bool near(cd got, cd want, double rel = 1e-13) {
    double scale = std::max(1.0, std::abs(want));
    return std::abs(got.real() - want.real()) <= rel * scale && std::abs(got.imag() - want.imag()) <= rel * scale;
}
#define EXPECT_CNEAR(got, want) EXPECT_TRUE(near((got), (want))) << (got) << " vs " << (want)

// The flags accumulate across operations, so the result means something only after a feclearexcept
// placed just before the operation under test.
int fpStatus() { return std::fetestexcept(FE_ALL_EXCEPT); }
}  // namespace

// ----------------------------------------------------------------- storage

TEST(ComplexArray, CreationResizeAndFill) {
    auto a = cvecN(3);
    EXPECT_EQ(cz(a), std::vector<cd>(3, cd(0, 0)));
    auto b = cvec({{1, 2}, {3, 4}});
    int err = 0;
    uint32_t four[1] = {4};
    // Growing from 2 to 4 keeps the old elements and zeroes the new ones. The wrapper's own
    // extents are not updated, which is why the check below passes 4 itself.
    b->resize(b.dims, four, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(cz(*b, 4), (std::vector<cd>{{1, 2}, {3, 4}, {0, 0}, {0, 0}}));
    uint64_t before = qMemAllocationCount();
    b->resize(four, four, &err);  // the same count: nothing is allocated
    EXPECT_EQ(qMemAllocationCount(), before);

    auto c = cvec({{1, 2}, {3, 4}});
    double five = 5;
    // Writes the real parts only: 1+2i becomes 5+2i and 3+4i becomes 5+4i. The complex fill
    // further down replaces both parts.
    c->fillReal(c.dims, &five);
    EXPECT_EQ(cz(c), (std::vector<cd>{{5, 2}, {5, 4}}));
    c->fillFrom(c.dims, qComplex(1, -1));
    EXPECT_EQ(cz(c), (std::vector<cd>{{1, -1}, {1, -1}}));
}

// An element needs both of its blocks, so a failed allocation of either one must leave a state
// that can still be recognised, released or used.
TEST(ComplexArray, BothBlocksOrNothing) {
    {
        qMemFailureScope fail(1);  // the imaginary block fails
        qComplexArray a(4);
        EXPECT_EQ(a.isValid(), 0);
        // Releases a half-built array explicitly. The array is also destroyed at the end of this
        // scope, so both steps have to cope with a block that was never obtained.
        a.freeElements(nullptr);
    }
    auto a = cvec({{1, 2}});
    int err = 0;
    {
        qMemFailureScope fail(0);
        // With the very first allocation failing, a clone yields null and reports through err,
        // which is read after the scope has ended.
        EXPECT_EQ(a->clone(a.dims, &err), nullptr);
    }
    EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
    err = 0;
    {
        qMemFailureScope fail(1, -1);  // the real block resizes, the imaginary one cannot
        uint32_t big[1] = {1000};
        a->resize(a.dims, big, &err);
    }
    EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
    void* re[2];
    void* im[2];
    int counter = 0;
    // After the failed resize the array must still work as one row: one pair of pointers is
    // appended, and they match the blocks the array currently reports.
    a->appendRowPointers(a.dims, re, im, &counter);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(re[0], a->realData());
    EXPECT_EQ(im[0], a->imagData());
}

TEST(ComplexArray, MaskedAssignAndCopyRange) {
    auto a = cvec({{1, 2}, {3, 4}});
    auto r = realVec({7, 8});
    auto m = boolVec({1, 0});
    // The last argument 0 means the mask is used as it stands, so only element 0 is written. A
    // real source has no imaginary parts, so 1+2i becomes 7+0i and does not keep its old 2.
    a->maskedAssign(*r, a.dims, m.v.get(), 0);
    EXPECT_EQ(cz(a), (std::vector<cd>{{7, 0}, {3, 4}}));
    auto b = cvec({{1, 1}, {2, 2}, {3, 3}});
    // A null mask selects the whole range, and the range here is the single element at index 1;
    // its neighbours stay as they were.
    b->maskedCopyRange(1, qComplex(9, 9), 1, nullptr, 0);
    EXPECT_EQ(cz(b), (std::vector<cd>{{1, 1}, {9, 9}, {3, 3}}));
    auto src = cvec({{5, 6}, {7, 8}});
    // The extents passed in, not the size of the target, set how much is copied: two elements go
    // into an array of three, and the checks then read just those two.
    b->maskedAssign(*src, src.dims, nullptr, 0);
    EXPECT_EQ(cz(*b, 2), (std::vector<cd>{{5, 6}, {7, 8}}));
    b->zeroWhereMask(src.dims, m.v.get(), 1);  // keeps where true
    EXPECT_EQ(cz(*b, 2), (std::vector<cd>{{5, 6}, {0, 0}}));
}

// -------------------------------------------------------------- arithmetic

TEST(ComplexArray, AddAndSubtractTails) {
    auto a = cvec({{1, 2}, {3, 0}});
    auto b = cvec({{10, 0}, {0, 20}, {5, 0}});
    auto r = cvecN(3);
    // Where one operand is shorter, its missing elements act as zero, so the third sum is the 5 of
    // the longer operand.
    r->add(*a, *b, a.dims, b.dims);
    EXPECT_EQ(cz(r), (std::vector<cd>{{11, 2}, {3, 20}, {5, 0}}));
    auto br = realVec({10, 20, 5});
    auto r2 = cvecN(3);
    r2->add(*a, *br, a.dims, br.dims);
    EXPECT_EQ(cz(r2), (std::vector<cd>{{11, 2}, {23, 0}, {5, 0}}));
    auto r3 = cvecN(3);
    // With the shorter operand on the left, the tail is 0 - 5 = -5, so it has to be negated and
    // not merely copied.
    r3->subtract(*a, *b, a.dims, b.dims);
    EXPECT_EQ(cz(r3), (std::vector<cd>{{-9, 2}, {3, -20}, {-5, 0}}));
    auto r4 = cvecN(3);
    r4->subtract(*b, *a, b.dims, a.dims);  // b longer on the left: its tail is copied
    EXPECT_EQ(cz(r4), (std::vector<cd>{{9, -2}, {-3, 20}, {5, 0}}));
}

TEST(ComplexArray, MultiplyDivideValues) {
    auto a = cvec({{1, 2}});
    auto b = cvec({{3, 4}});
    auto r = cvecN(1);
    // (1+2i)(3+4i) = (3-8) + (4+6)i = -5+10i, exact in doubles. The quotient is (11+2i)/25 =
    // 0.44+0.08i, which is not exactly representable and so is compared with a tolerance.
    r->multiply(*a, *b, a.dims, b.dims);
    EXPECT_EQ(cz(r)[0], cd(-5, 10));
    r->divide(*a, *b, a.dims, b.dims);
    EXPECT_CNEAR(cz(r)[0], cd(0.44, 0.08));
    auto c = cvec({{2, 5}});
    c->divideInPlace(qComplex(1, 1), c.dims);  // the |dr| >= |di| branch takes the tie
    EXPECT_CNEAR(cz(c)[0], cd(3.5, 1.5));
    // a real array operand: both parts scale
    auto d = cvec({{2, 4}, {6, 8}});
    auto two = realVec({2, 4});
    // Each real factor scales both parts of the matching element: 2+4i times 2 is 4+8i, and 6+8i
    // times 4 is 24+32i. Powers of two keep the round trip through division exact.
    d->multiplyInPlace(*two, d.dims);
    EXPECT_EQ(cz(d), (std::vector<cd>{{4, 8}, {24, 32}}));
    d->divideInPlace(*two, d.dims);
    EXPECT_EQ(cz(d), (std::vector<cd>{{2, 4}, {6, 8}}));
}

// The quotient keeps every intermediate in 80-bit extended precision until
// the parts are stored (Smith's method); a scalar divisor's ratio and
// denominator are computed once and held as doubles. The reference is the
// formula written out in long double; the results must agree bit for bit,
// and on these operands the double-only formula would differ.
namespace {
struct Quotient {
    double re, im;
};
// Divides nr+ni·i by dr+di·i without forming dr²+di². For (1+2i)/(3+4i), |4| > |3|, so r = 0.75,
// den = 4+3·0.75 = 6.25 and t = 0.16, giving (0.75+2)·0.16 = 0.44 and (1.5-1)·0.16 = 0.08.
Quotient extendedQuotient(double nr, double ni, double dr, double di, bool sharedDivisor) {
    using L = long double;
    // Dividing the smaller part by the larger keeps the ratio at magnitude 1 or below. The strict
    // comparison sends a tie to the other branch, and the rounding depends on which branch is
    // taken, so the exact comparisons rely on this choice.
    if (std::fabs(di) > std::fabs(dr)) {
        L r = static_cast<L>(dr) / di;
        L den = static_cast<L>(di) + static_cast<L>(dr) * r;
        // Rounds the ratio and denominator to double, as a scalar divisor holds them. The
        // reciprocal and the final products still run in extended precision, so this case can
        // differ in the last bit from the element-by-element one.
        if (sharedDivisor) r = static_cast<double>(r), den = static_cast<double>(den);
        L t = 1.0L / den;
        return {static_cast<double>((nr * r + ni) * t), static_cast<double>((ni * r - nr) * t)};
    }
    L r = static_cast<L>(di) / dr;
    L den = static_cast<L>(dr) + static_cast<L>(di) * r;
    if (sharedDivisor) r = static_cast<double>(r), den = static_cast<double>(den);
    L t = 1.0L / den;
    return {static_cast<double>((nr + ni * r) * t), static_cast<double>((ni - nr * r) * t)};
}
// The same formula with doubles throughout. It serves only to show that the chosen operands can
// tell the two precisions apart.
Quotient doubleQuotient(double nr, double ni, double dr, double di) {
    if (std::fabs(di) > std::fabs(dr)) {
        double r = dr / di, t = 1.0 / (di + dr * r);
        return {(nr * r + ni) * t, (ni * r - nr) * t};
    }
    double r = di / dr, t = 1.0 / (dr + di * r);
    return {(nr + ni * r) * t, (ni - nr * r) * t};
}
}  // namespace

TEST(ComplexArray, DivisionKeepsExtendedIntermediates) {
    // A fixed pseudo-random table of operands over many magnitudes.
    uint64_t seed = 0x9e3779b97f4a7c15ull;
    // An xorshift generator: the state must never be zero, or it would stay zero. The top 53 bits
    // give a unit value in [0, 1), which is centred to [-0.5, 0.5) and scaled by a power of two
    // from 2^-20 to 2^19 taken from the same state.
    auto next = [&seed]() {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        double unit = static_cast<double>(seed >> 11) / 9007199254740992.0;
        return (unit - 0.5) * std::ldexp(1.0, static_cast<int>(seed % 40) - 20);
    };
    const uint32_t n = 2000;
    auto a = cvecN(n), b = cvecN(n), q = cvecN(n);
    // The four draws are separate statements, so their order, and with it the operand table, is
    // the same on each run.
    for (uint32_t i = 0; i < n; ++i) {
        a->realData()[i] = next();
        a->imagData()[i] = next();
        b->realData()[i] = next();
        b->imagData()[i] = next();
    }
    q->divide(*a, *b, a.dims, b.dims);
    int differsFromDouble = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const double nr = a->realData()[i], ni = a->imagData()[i], dr = b->realData()[i], di = b->imagData()[i];
        const Quotient want = extendedQuotient(nr, ni, dr, di, false);
        ASSERT_EQ(q->realData()[i], want.re) << i;
        ASSERT_EQ(q->imagData()[i], want.im) << i;
        const Quotient plain = doubleQuotient(nr, ni, dr, di);
        differsFromDouble += plain.re != want.re || plain.im != want.im;
    }
    // Guards the test itself: if no quotient differed, the exact matches above would prove nothing
    // about precision. Where long double is no wider than double, the two references coincide and
    // this check fails.
    EXPECT_GT(differsFromDouble, 0);
    // In place, by an array and by a scalar divisor.
    auto c = cvecN(n);
    // A null mask copies the whole numerator array, because the in-place division destroys its
    // operand. The copy is repeated before the scalar case for the same reason.
    c->maskedAssign(*a, c.dims, nullptr, 0);
    c->divideInPlace(*b, c.dims);
    for (uint32_t i = 0; i < n; ++i) {
        ASSERT_EQ(c->realData()[i], q->realData()[i]) << i;
        ASSERT_EQ(c->imagData()[i], q->imagData()[i]) << i;
    }
    // The imaginary part is the larger in magnitude, so the scalar case goes through the first
    // branch, with the ratio 0.3/-1.7 rounded to double once for all elements.
    const double sr = 0.3, si = -1.7;
    c->maskedAssign(*a, c.dims, nullptr, 0);
    c->divideInPlace(qComplex(sr, si), c.dims);
    for (uint32_t i = 0; i < n; ++i) {
        const Quotient want = extendedQuotient(a->realData()[i], a->imagData()[i], sr, si, true);
        ASSERT_EQ(c->realData()[i], want.re) << i;
        ASSERT_EQ(c->imagData()[i], want.im) << i;
    }
}

// The same division by zero gives different values and flags depending on the kind of divisor: a
// complex or scalar one goes through the ratio formula, while a real array divides the parts
// directly.
TEST(ComplexArray, DivisionByZeroStatuses) {
    struct Case {
        const char* what;
        int flag;
    };
    auto a = cvec({{1, 1}});
    auto r = cvecN(1);
    std::feclearexcept(FE_ALL_EXCEPT);
    auto z = cvec({{0, 0}});
    // With both divisor parts zero the ratio is 0/0, which is NaN and raises the invalid flag. The
    // NaN then spreads through the denominator, so no finite number is ever divided by zero and
    // that flag stays clear.
    r->divide(*a, *z, a.dims, z.dims);
    EXPECT_TRUE(std::isnan(r->realAt(0)) && std::isnan(r->imagAt(0)));
    EXPECT_TRUE(fpStatus() & FE_INVALID);
    EXPECT_FALSE(fpStatus() & FE_DIVBYZERO);

    std::feclearexcept(FE_ALL_EXCEPT);
    r->divide(*a, qReal(0.0), a.dims, nullptr);  // a scalar divisor takes the complex quotient
    EXPECT_TRUE(std::isnan(r->realAt(0)) && std::isnan(r->imagAt(0)));
    EXPECT_TRUE(fpStatus() & FE_INVALID);

    std::feclearexcept(FE_ALL_EXCEPT);
    auto zr = realVec({0});
    // Each part is divided by the real zero on its own: 1/0 is infinity and raises divide-by-zero,
    // with no 0/0 on the way.
    r->divide(*a, *zr, a.dims, zr.dims);
    EXPECT_EQ(cz(r)[0], cd(kInf, kInf));
    EXPECT_TRUE(fpStatus() & FE_DIVBYZERO);
    EXPECT_FALSE(fpStatus() & FE_INVALID);

    std::feclearexcept(FE_ALL_EXCEPT);
    auto l = cvec({{1, 1}, {2, 2}, {3, 0}});
    auto one = cvec({{1, 0}});
    auto r3 = cvecN(3);
    // The divisor has one element, so the other two have no partner and become infinite in both
    // parts. That holds even for 3+0i, whose imaginary part would be NaN if it were computed as
    // 0/0.
    r3->divide(*l, *one, l.dims, one.dims);
    EXPECT_EQ(cz(r3), (std::vector<cd>{{1, 1}, {kInf, kInf}, {kInf, kInf}}));
    EXPECT_TRUE(fpStatus() & FE_DIVBYZERO);
}

TEST(ComplexArray, PowerModuloFactorialConjugate) {
    auto r = cvecN(1);
    auto m8 = cvec({{-8, 0}});
    // The principal cube root of -8 is 2·e^(iπ/3) = 1+√3i, not the real root -2.
    r->power(*m8, qReal(1.0 / 3.0), m8.dims, nullptr);
    EXPECT_CNEAR(cz(r)[0], cd(1, std::sqrt(3.0)));
    // Compared exactly: a whole exponent must give -512 with a zero imaginary part, without the
    // small residue that sines and cosines of a rounded angle would leave.
    r->power(*m8, qReal(3), m8.dims, nullptr);
    EXPECT_EQ(cz(r)[0], cd(-512, 0));
    auto two = cvec({{2, 0}});
    // 2^(1+i) = 2·e^(i·ln 2), so the modulus is 2 and the angle is ln 2.
    r->power(*two, qComplex(1, 1), two.dims, nullptr);
    EXPECT_CNEAR(cz(r)[0], 2.0 * cd(std::cos(std::log(2.0)), std::sin(std::log(2.0))));
    auto zero = cvec({{0, 0}});
    r->power(*zero, qComplex(2, 3), zero.dims, nullptr);
    EXPECT_EQ(cz(r)[0], cd(0, 0));
    r->power(*zero, qReal(0), zero.dims, nullptr);
    EXPECT_EQ(cz(r)[0], cd(std::pow(0.0, 0.0), 0));
    // power tail of a longer base: 1 where the element has a non-zero part
    auto base = cvec({{2, 0}, {0, 3}, {0, 0}});
    auto ex = cvec({{2, 0}});
    auto r3 = cvecN(3);
    r3->power(*base, *ex, base.dims, ex.dims);
    EXPECT_EQ(cz(r3), (std::vector<cd>{{4, 0}, {1, 0}, {1, 0}}));

    auto a = cvec({{5, 3}});
    // Each part is reduced by the divisor's real part: 5 mod 2 = 1 and 3 mod 2 = 1.
    a->moduloInPlace(qReal(2), a.dims);
    EXPECT_EQ(cz(a)[0], cd(1, 1));
    auto b = cvec({{5, 3}});
    r->modulo(*b, qComplex(2, 7), b.dims, nullptr);  // the divisor's imaginary part is ignored
    EXPECT_EQ(cz(r)[0], cd(1, 1));

    auto f = cvec({{0, 0}, {5, 0}, {171, 0}, {-3, 0}});
    int err = 0;
    // 170! is the largest factorial a double can hold, so 171 cannot be represented. It and -3
    // become 0 and set the error code, while the valid elements of the same array still get their
    // values.
    f->factorialInPlace(f.dims, &err);
    EXPECT_EQ(cz(f), (std::vector<cd>{{1, 0}, {120, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(err, RTE_NUMERIC_ERROR);
    // non-real elements: unchanged in place, handed on by the copying form
    auto g = cvec({{2.5, 0}, {1, 1}});
    auto gr = cvecN(2);
    gr->realData()[0] = 99;  // a stale value is overwritten
    err = 0;
    gr->factorial(*g, g.dims, &err);
    EXPECT_EQ(cz(gr), cz(g));
    EXPECT_EQ(err, 0);

    auto c = cvec({{1, 2}, {3, -4}});
    c->conjugateInPlace(c.dims);
    EXPECT_EQ(cz(c), (std::vector<cd>{{1, -2}, {3, 4}}));
}

TEST(ComplexArray, BroadcastAndLinearProduct) {
    auto a = cvec({{1, 1}, {2, 0}});
    auto row = realVec({1, 2, 4});
    auto r = cvecN(3);
    // The index picks one element of the left array, here 1+1i, and combines it with all three
    // entries of the row. The addition below picks index 1 instead, so 2 is added to 1, 2 and 4.
    r->multiplyBroadcast(*a, 0, *row, 3);
    EXPECT_EQ(cz(r), (std::vector<cd>{{1, 1}, {2, 2}, {4, 4}}));
    r->divideBroadcast(*a, 0, *row, 3);
    EXPECT_EQ(cz(r), (std::vector<cd>{{1, 1}, {0.5, 0.5}, {0.25, 0.25}}));
    r->addBroadcast(*a, 1, *row, 3);
    EXPECT_EQ(cz(r), (std::vector<cd>{{3, 0}, {4, 0}, {6, 0}}));
}

// ------------------------------------------------------- tests, reductions

TEST(ComplexArray, TestsAndComparisons) {
    auto a = cvec({{1, 0}, {2, -0.0}});
    // A negative zero counts as zero, while 1e-300 in the next check does not: the test is exact
    // and has no tolerance.
    EXPECT_EQ(a->allImagZero(a.dims), 1);
    auto b = cvec({{1, 1e-300}});
    EXPECT_EQ(b->allImagZero(b.dims), 0);
    auto c = cvec({{0, 5}});
    EXPECT_EQ(c->allRealZero(c.dims), 1);
    auto d = cvec({{1, -5}});
    // Only real parts are examined, so the -5 has no effect here, nor does the imaginary 9 in the
    // unit-interval check.
    EXPECT_EQ(d->anyNegative(d.dims), 0);
    auto e = cvec({{0.5, 9}});
    EXPECT_EQ(e->anyOutsideClosedUnit(e.dims), 0);

    auto s = cvec({{0, -1}, {-0.0, 0}, {-1, 1}});
    // A single part can decide the sign tests: 0-1i is negative through its imaginary part, and
    // -1+1i counts as positive through its 1. Negative zero is not negative.
    EXPECT_EQ(s->isNegativeAt(0), 1);
    EXPECT_EQ(s->isNegativeAt(1), 0);
    EXPECT_EQ(s->isPositiveAt(2), 1);
    EXPECT_EQ(s->isZeroAt(1), 1);

    auto x = cvec({{1, 2}});
    qComplex y(0, 5);
    // The strict comparisons hold when either part satisfies them, the non-strict ones only when
    // both do. Here 1 > 0 and 2 < 5, so x is both greater and less than y, yet neither
    // greater-equal nor less-equal.
    EXPECT_EQ(x->isGreater(y), 1);
    EXPECT_EQ(x->isGreaterEqual(y), 0);
    EXPECT_EQ(x->isLessEqual(y), 0);
    EXPECT_EQ(x->isLess(y), 1);
    // NaN compares by IEEE rules: nothing holds but "not equal"
    auto n = cvec({{kNaN, 0}});
    qComplex one(1, 0);
    EXPECT_EQ(n->isGreater(one) + n->isLess(one) + n->isGreaterEqual(one) + n->isLessEqual(one) +
                  n->isEqual(one),
              0);
    EXPECT_EQ(n->isNotEqual(one), 1);
    EXPECT_EQ(n->contains(qComplex(kNaN, 0), n.dims), 0);

    auto l = cvec({{0.3, 0}, {0.1, 0}});
    // The result is a zero-based index. When nothing matches, it is the element count, as in the
    // next check, where the one-element array returns 1.
    EXPECT_EQ(l->locate(l.dims, qComplex(0.1, 0)), 1);
    auto l2 = cvec({{1, 0}});
    EXPECT_EQ(l2->locate(l2.dims, qComplex(1, 1)), 1);
    auto l3 = cvec({{-0.0, 0}, {0, 0}});
    EXPECT_EQ(l3->locate(l3.dims, qComplex(0, 0)), 1);  // -0.0 does not match a zero part
}

TEST(ComplexArray, SumProductAndExtents) {
    auto a = cvec({{1, 2}, {3, -1}});
    qComplex r(0, 0);
    a->sum(a.dims, r);
    EXPECT_EQ(cd(r.re, r.im), cd(4, 1));
    auto b = cvec({{1, 1}, {1, -1}});
    qComplex p(1, 0);
    // (1+i)(1-i) = 1 - i² = 2. The running value starts at 1, the neutral element of a product, as
    // the sum starts at 0.
    b->product(b.dims, p);
    EXPECT_EQ(cd(p.re, p.im), cd(2, 0));
    double lo, hi;
    // Only real parts count towards the range: including the imaginary -1 would have made the
    // minimum -1 and not 1.
    a->minMax(a.dims, &lo, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    auto empty = cvecN(0);  // no element is read: an empty extent
    empty->minMax(empty.dims, &lo, &hi);
    EXPECT_GT(lo, hi);
    empty->extentWithWidth(empty.dims, qReal(1), nullptr, &lo, &hi);
    EXPECT_GT(lo, hi);
}

TEST(ComplexArray, SignAndRounding) {
    auto a = cvec({{0, 0}, {-3, 0}, {3, 4}, {0, -2}});
    auto r = cvecN(4);
    r->realData()[0] = 7;  // the copying form leaves nothing stale
    // The sign of a complex number is z/|z|: 3+4i has modulus 5 and gives 0.6+0.8i. Zero has no
    // direction and stays zero, not 0/0.
    r->sign(*a, a.dims);
    EXPECT_EQ(cz(r), (std::vector<cd>{{0, 0}, {-1, 0}, {0.6, 0.8}, {0, -1}}));
    a->signInPlace(a.dims);
    EXPECT_EQ(cz(a), cz(r));

    auto b = cvec({{2.5, -2.5}});
    // Halves round upwards, not away from zero, so 2.5 becomes 3 and -2.5 becomes -2.
    b->roundInPlace(b.dims, 1.0);
    EXPECT_EQ(cz(b)[0], cd(3, -2));
    auto c = cvec({{-7.5, 7.5}});
    // The second argument is a step: truncation moves each part towards zero to a multiple of 2,
    // so -7.5 becomes -6.
    c->truncInPlace(c.dims, 2.0);
    EXPECT_EQ(cz(c)[0], cd(-6, 6));
    auto d = cvec({{7, 7.5}});
    auto dr = cvecN(1);
    // 7/5 = 1.4 rounds to one step, 5, while 7.5/5 = 1.5 is a half and rounds up to two steps, 10.
    dr->round(*d, d.dims, 5.0);
    EXPECT_EQ(cz(dr)[0], cd(5, 10));
    dr->floor(*d, d.dims, 2.0);
    EXPECT_EQ(cz(dr)[0], cd(6, 6));
    dr->ceil(*d, d.dims, 2.0);
    EXPECT_EQ(cz(dr)[0], cd(8, 8));
}

// ------------------------------------------------------- element functions

namespace {
using PairFn = void (qData::*)(const qData&, qDims);
using InFn = void (qData::*)(qDims);
// Pairs the in-place and copying forms of one function under the name used in the data file. The
// pointers are to members of qData, so one entry can be applied to both an array and a single
// number.
struct Fn {
    const char* name;
    InFn inPlace;
    PairFn copy;
};
const Fn kFns[] = {
    {"sqrt", &qData::sqrtInPlace, &qData::sqrt},    {"ln", &qData::lnInPlace, &qData::ln},
    {"log10", &qData::log10InPlace, &qData::log10}, {"exp", &qData::expInPlace, &qData::exp},
    {"sin", &qData::sinInPlace, &qData::sin},       {"cos", &qData::cosInPlace, &qData::cos},
    {"tan", &qData::tanInPlace, &qData::tan},       {"cot", &qData::cotInPlace, &qData::cot},
    {"sec", &qData::secInPlace, &qData::sec},       {"csc", &qData::cscInPlace, &qData::csc},
    {"asin", &qData::asinInPlace, &qData::asin},    {"acos", &qData::acosInPlace, &qData::acos},
    {"atan", &qData::atanInPlace, &qData::atan},    {"acot", &qData::acotInPlace, &qData::acot},
    {"sinh", &qData::sinhInPlace, &qData::sinh},    {"cosh", &qData::coshInPlace, &qData::cosh},
    {"tanh", &qData::tanhInPlace, &qData::tanh},    {"coth", &qData::cothInPlace, &qData::coth},
    {"sech", &qData::sechInPlace, &qData::sech},    {"csch", &qData::cschInPlace, &qData::csch},
    {"asinh", &qData::asinhInPlace, &qData::asinh}, {"acosh", &qData::acoshInPlace, &qData::acosh},
    {"atanh", &qData::atanhInPlace, &qData::atanh}, {"acoth", &qData::acothInPlace, &qData::acoth},
};
// Returns null for a name that is not in the table; a caller reading names from outside has to
// check for that.
const Fn* fnNamed(const std::string& n) {
    for (const Fn& f : kFns)
        if (n == f.name) return &f;
    return nullptr;
}
}  // namespace

// Every function, both forms, against numpy over a grid of the plane and
// the real points inside each real domain.
TEST(ComplexArray, ElementFunctionsMatchNumpy) {
    std::ifstream in(std::string(TAV_TEST_DATA) + "/complex_fn.txt");
    ASSERT_TRUE(in);
    std::string name;
    double x, y, re, im;
    int rows = 0;
    // Each record is a function name, the argument's two parts and the expected result's two
    // parts. Extraction stops quietly at the first malformed record, which is why the row count is
    // checked after the loop.
    while (in >> name >> x >> y >> re >> im) {
        const Fn* f = fnNamed(name);
        ASSERT_NE(f, nullptr) << name;
        auto a = cvec({{x, y}});
        // The copying form must run first, because the in-place form then overwrites the argument
        // in a. Both forms must agree exactly, even though the table is matched only to 1e-12.
        auto r = cvecN(1);
        (r.v.get()->*f->copy)(*a, a.dims);
        (a.v.get()->*f->inPlace)(a.dims);
        EXPECT_TRUE(near(cz(r)[0], cd(re, im), 1e-12)) << name << cd(x, y) << " got " << cz(r)[0] << " want " << cd(re, im);
        EXPECT_EQ(cz(a)[0], cz(r)[0]) << name << cd(x, y);
        ++rows;
    }
    EXPECT_EQ(rows, 762);
}

// A complex number gives what a one-element array gives, bit for bit, in
// both forms of every function (and of the power, but for the sign of a
// zero part): on the axes with either sign of zero (the side of each cut),
// at the branch points and poles, and off them.
TEST(ComplexArray, ScalarGivesTheElementsResult) {
    const double parts[] = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 2.0, -2.0, 1e-300, -1e-300, 3.75, -40.0};
    // Comparing bytes tells 0.0 from -0.0, which == would not. NaNs are accepted as equal whatever
    // their bits, since NaN payloads carry no result.
    auto bits = [](double u, double v) { return (std::isnan(u) && std::isnan(v)) || std::memcmp(&u, &v, 8) == 0; };
    auto agree = [&bits](cd got, cd want) { return bits(got.real(), want.real()) && bits(got.imag(), want.imag()); };
    int checked = 0;
    for (const Fn& f : kFns)
        for (double x : parts)
            for (double y : parts) {
                auto a = cvec({{x, y}});
                auto r = cvecN(1);
                (r.v.get()->*f.copy)(*a, a.dims);
                // A single number has no extents, so both of its forms are called with null
                // dimensions.
                qComplex copied, inPlace(x, y);
                (copied.*f.copy)(qComplex(x, y), nullptr);
                (inPlace.*f.inPlace)(nullptr);
                for (const qComplex* z : {&copied, &inPlace})
                    EXPECT_TRUE(agree(cd(z->realValue(), z->imagValue()), cz(r)[0]))
                        << f.name << cd(x, y) << (std::signbit(y) ? " (-0 side)" : "") << ": scalar "
                        << cd(z->realValue(), z->imagValue()) << ", element " << cz(r)[0];
                ++checked;
            }
    EXPECT_EQ(checked, 24 * 12 * 12);
    const cd bases[] = {{0, 0}, {-8, -0.0}, {-8, 0}, {-2, 0.5}, {1, 1}, {0, -3}, {4, 0}};
    const cd exponents[] = {{2, 3}, {0.5, -4}, {1.0 / 3, 0}, {3, 0}, {0.5, 1}, {-1, 0.25}};
    for (cd z : bases)
        for (cd w : exponents) {
            if (z == cd(0, 0) && w.real() <= 0) continue;  // a maths error, not a value
            auto a = cvec({z});
            a->powerInPlace(qComplex(w.real(), w.imag()), a.dims);
            qComplex p;
            // Tests both routes for a number: p receives the result from separate operands, while
            // q starts as the base and is overwritten.
            p.power(qComplex(z.real(), z.imag()), qComplex(w.real(), w.imag()), nullptr, nullptr);
            qComplex q(z.real(), z.imag());
            q.powerInPlace(qComplex(w.real(), w.imag()), nullptr);
            // (The real-only power leaves an element's zero imaginary part
            // as it was and sets a number's to +0.)
            auto equal = [](cd u, cd v) {
                return (u.real() == v.real() || (std::isnan(u.real()) && std::isnan(v.real()))) &&
                       (u.imag() == v.imag() || (std::isnan(u.imag()) && std::isnan(v.imag())));
            };
            for (const qComplex* v : {&p, &q})
                EXPECT_TRUE(equal(cd(v->realValue(), v->imagValue()), cz(a)[0]))
                    << z << " ^ " << w << ": scalar " << cd(v->realValue(), v->imagValue()) << ", element "
                    << cz(a)[0];
        }
    // The cases a program met: ln(-1 - 0i) is -pi i, and 0 ^ (2 + 3i) is 0
    // without a maths error.
    qComplex l(-1, -0.0);
    l.lnInPlace(nullptr);
    // An exact comparison: the negative zero puts -1 on the lower side of the logarithm's cut,
    // which flips the sign of the imaginary part.
    EXPECT_EQ(cd(l.realValue(), l.imagValue()), cd(0, -kPi));
    std::feclearexcept(FE_ALL_EXCEPT);
    qComplex zero(0, 0);
    zero.powerInPlace(qComplex(2, 3), nullptr);
    EXPECT_EQ(cd(zero.realValue(), zero.imagValue()), cd(0, 0));
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
}

// The real axis: the real formula inside a domain, the complex one beyond,
// with the side of each cut that the quotient forms' signed zeros choose.
TEST(ComplexArray, RealAxisAndBranchCuts) {
    // Inside its domain a function stays real, as asin(0.5) = π/6; beyond it the imaginary part
    // appears, as asin(2) = π/2 + 1.3169...i. Rows that differ only in the sign of a zero pin down
    // the side of the cut. Each name must be one from the function table, since the loop uses the
    // looked-up entry directly.
    struct Case {
        const char* fn;
        cd z;
        cd want;
    } cases[] = {
        {"asin", {2, 0}, {1.5707963267948966, 1.3169578969248166}},
        {"asin", {0.5, 0}, {0.5235987755982989, 0}},
        {"acos", {2, 0}, {0, -1.3169578969248166}},
        {"atanh", {2, 0}, {0.5493061443340549, -1.5707963267948966}},
        {"atanh", {0.5, 0}, {0.5493061443340549, 0}},
        {"acoth", {0.5, 0}, {0.5493061443340549, -1.5707963267948966}},
        {"acosh", {0.5, 0}, {0, 1.0471975511965976}},
        {"acosh", {-0.5, 0}, {0, 2.0943951023931957}},
        {"acosh", {-0.5, -0.0}, {0, 2.0943951023931957}},
        {"asinh", {1, 1}, {1.0612750619050357, 0.6662394324925153}},
        {"atan", {0, 0.5}, {0, 0.5493061443340549}},
        {"acot", {0, 0}, {1.5707963267948966, 0}},
        {"acot", {1, 0}, {0.7853981633974483, 0}},
        {"acot", {0, -0.3}, {1.5707963267948966, 0.3095196042031117}},
        {"atanh", {-2, 0}, {-0.5493061443340549, 1.5707963267948966}},
        {"acosh", {-1, -0.0}, {0, kPi}},
        {"asinh", {0, -2}, {1.3169578969248166, -1.5707963267948966}},
        {"acos", {-2, 0}, {kPi, -1.3169578969248166}},
        {"ln", {-1, 0}, {0, kPi}},
        {"ln", {-1, -0.0}, {0, -kPi}},
        {"exp", {0, kPi}, {-1, 1.2246467991473532e-16}},
        {"sin", {0, 1}, {0, 1.1752011936438014}},
        {"cos", {0, 1}, {1.5430806348152437, 0}},
    };
    for (const Case& c : cases) {
        const Fn* f = fnNamed(c.fn);
        auto a = cvec({c.z});
        (a.v.get()->*f->inPlace)(a.dims);
        EXPECT_TRUE(near(cz(a)[0], c.want, 1e-14)) << c.fn << c.z << " got " << cz(a)[0];
    }
    auto s = cvec({{-4, 0}, {4, 0}, {0, 2}});
    // These roots are compared exactly: -4 gives 2i with a real part of zero, and (1+i)² = 2i.
    s->sqrtInPlace(s.dims);
    EXPECT_EQ(cz(s), (std::vector<cd>{{0, 2}, {2, 0}, {1, 1}}));
    std::feclearexcept(FE_ALL_EXCEPT);
    auto z = cvec({{0, 0}});
    // ln 0 follows the real logarithm: minus infinity, with the divide-by-zero flag raised.
    z->lnInPlace(z.dims);
    EXPECT_EQ(z->realAt(0), -kInf);
    EXPECT_TRUE(fpStatus() & FE_DIVBYZERO);
    // a real array source of the copying forms counts as imaginary parts 0
    auto real = realVec({-4});
    auto r = cvecN(1);
    r->sqrt(*real, real.dims);
    EXPECT_EQ(cz(r)[0], cd(0, 2));
}

TEST(ComplexArray, Atan2RandPolyAndShift) {
    auto y = cvec({{1, 0}});
    y->atan2InPlace(qReal(0), y.dims);
    EXPECT_DOUBLE_EQ(y->realAt(0), kPi / 2);
    auto ya = cvec({{1, 0}, {-1, 0}, {2, 0}});
    auto xa = cvec({{0, 0}});
    auto r = cvecN(3);
    // The second array has one element, so the missing ones count as 0: atan2(2, 0) is π/2, as if
    // the third divisor were present and zero.
    r->atan2(*ya, *xa, ya.dims, xa.dims);
    EXPECT_EQ(cz(r), (std::vector<cd>{{kPi / 2, 0}, {-kPi / 2, 0}, {kPi / 2, 0}}));

    auto q = cvec({{2, 4}, {2, 4}, {2, 4}});
    // Each part is its own upper bound, so the real part falls in 0 to 2 and the imaginary part in
    // 0 to 4. Only the ranges are checked, because the values are random.
    q->randInPlace(q.dims);
    for (cd v : cz(q)) {
        EXPECT_TRUE(v.real() >= 0 && v.real() <= 2);
        EXPECT_TRUE(v.imag() >= 0 && v.imag() <= 4);
    }

    auto c = realVec({1, 0, 1});
    auto p = cvec({{0, 1}});
    // 1 + 0·z + z² at z = i is 1 - 1 = 0. These coefficients read the same in either direction;
    // the next case shows that the constant term comes first.
    p->polyInPlace(*c, c.dims, p.dims);
    EXPECT_EQ(cz(p)[0], cd(0, 0));
    auto cc = cvec({{1, 1}, {0, 2}});  // (1+i) + 2i z at z = 1 - i: 1 + i + 2i + 2 = 3 + 3i
    auto pz = cvec({{1, -1}});
    auto pr = cvecN(1);
    pr->poly(*cc, cc.dims, *pz, pz.dims);
    EXPECT_EQ(cz(pr)[0], cd(3, 3));

    auto s = cvec({{1, 0}, {2, 0}, {3, 3}});
    // The outer halves trade places and a middle element stays where it is. With five elements
    // this gives 4, 5, 3, 1, 2, unlike numpy's fftshift, which would give 4, 5, 1, 2, 3.
    s->fftShiftInPlace(s.dims);
    EXPECT_EQ(cz(s), (std::vector<cd>{{3, 3}, {2, 0}, {1, 0}}));
    auto five = cvec({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    auto fr = cvecN(5);
    // The copying form comes first, since the in-place call that follows reorders its source.
    fr->fftShift(*five, five.dims);
    five->fftShiftInPlace(five.dims);
    EXPECT_EQ(cz(fr), (std::vector<cd>{{4, 4}, {5, 5}, {3, 3}, {1, 1}, {2, 2}}));
    EXPECT_EQ(cz(five), cz(fr));
}

// ---------------------------------------------------------- input / output

TEST(ComplexArray, TextForms) {
    auto a = cvec({{1.5, 2}, {3, -0.25}});
    int w0 = 0;
    double zero = 1e-15;
    std::ostringstream o;
    o << "ab";
    // Width 0 adds no padding, just one space after each element, and the output is appended after
    // the text already in the stream.
    a->writeText(a.dims, o, &w0, &zero);
    EXPECT_EQ(o.str(), "ab1.5+2i 3-0.25i ");
    std::ostringstream o2;
    int w10 = 10;
    a->writeText(a.dims, o2, &w10, &zero);
    // An element takes two columns of the given width, the real part aligned right and the signed
    // imaginary part aligned left. At width 10 the second element therefore starts at offset 20,
    // and two elements take 40 characters.
    EXPECT_EQ(o2.str().substr(20), "         3-0.25i    ");
    EXPECT_EQ(o2.str().size(), 40u);
    // an element longer than its column is not cut; the next column stays
    auto l = cvec({{123456, 654321}, {1, 1}});
    std::ostringstream o3;
    int w4 = 4;
    l->writeText(l.dims, o3, &w4, &zero);
    EXPECT_EQ(o3.str(), "123456+654321i   1+1i");

    auto m = cvec({{2, -0.0}, {1e-16, 1e-16}});
    std::ostringstream o4;
    // Magnitudes below the 1e-15 threshold print as 0, and a negative zero shows as +0i, so the
    // text carries no stray sign.
    m->writeText(m.dims, o4, &w0, &zero);
    EXPECT_EQ(o4.str(), "2+0i 0+0i ");

    auto one = cvec({{1, 2}});
    qStr s("x");
    // Appends to the string's existing text and writes the parts as plain numbers, without a plus
    // sign or an i.
    one->formatToString(one.dims, s, 4, 0, 0, &zero);
    EXPECT_EQ(s.text, "x1 2 ");

    auto n = cvec({{1, 2}, {0.5, -3}});
    auto strs_ = strVecN(2);
    // The separator is a fixed " + ", so a negative imaginary part keeps its own minus sign and
    // gives "0.5 + -3i".
    n->numToStr(*strs_, n.dims);
    EXPECT_EQ(strs(*strs_, 2), (std::vector<std::string>{"1 + 2i", "0.5 + -3i"}));

    auto p = cvec({{9, 9}, {9, 9}});
    const char* argv[] = {"1 2 3"};
    // Numbers are taken in pairs from the argument text. The 3 has no partner, so the second
    // element is zeroed and its old 9s do not survive.
    p->parseFrom(p.dims, 1, argv);
    EXPECT_EQ(cz(p), (std::vector<cd>{{1, 2}, {0, 0}}));

    auto e = cvec({{9, 9}, {9, 9}});
    qStr src("4 5 6");
    int pos = 0;
    // An odd count is handled differently here from parseFrom: the lone 6 is stored as the real
    // part, and the imaginary part keeps its previous 9.
    e->readElementFrom(e.dims, src, &pos);
    EXPECT_EQ(cz(e), (std::vector<cd>{{4, 5}, {6, 9}}));
}

// Two elements take 2·2·8 = 32 bytes, written as all real parts followed by all imaginary parts,
// so 1+2i and 3+4i become 1, 3, 2, 4. Reader and writer must share this order, because it is the
// stored format.
TEST(ComplexArray, PayloadIsRealBlockThenImaginaryBlock) {
    auto a = cvec({{1, 2}, {3, 4}});
    EXPECT_EQ(a->payloadSize(a.dims), 32);
    qTape tape(0);
    ASSERT_EQ(a->writeTape(a.dims, tape), 1);
    ASSERT_EQ(tape.position(), 32u);
    qTape rd(tape.buffer(), 32);
    double got[4];
    rd.readBytes(got, 32);
    EXPECT_EQ(std::vector<double>(got, got + 4), (std::vector<double>{1, 3, 2, 4}));
    // Reading moves a tape's position, so each reader gets a fresh tape over the same 32 bytes.
    qTape copy(tape.buffer(), 32);
    auto b = cvecN(2);
    ASSERT_EQ(b->readTape(b.dims, copy), 1);
    EXPECT_EQ(cz(b), cz(a));
    auto c = cvecN(3);  // one element more than the tape holds
    qTape shortTape(tape.buffer(), 32);
    EXPECT_EQ(c->readTape(c.dims, shortTape), 0);

    std::string path = tavTestTmp() + "/complex_payload.bin";
    {
        // The writing stream lives in its own scope so that it is gone before the file is opened
        // again for reading.
        qFileStream f(path, 'w');
        ASSERT_EQ(a->writeFile(a.dims, f), 1);
    }
    {
        qFileStream f(path, 'r');
        auto d = cvecN(2);
        ASSERT_EQ(d->readFile(d.dims, f), 1);
        EXPECT_EQ(cz(d), cz(a));
        auto empty = cvecN(0);
        // After the two elements the file is used up. Reading zero elements still succeeds there,
        // while asking for one more reports failure.
        EXPECT_EQ(empty->readFile(empty.dims, f), 1);
        auto more = cvecN(1);
        EXPECT_EQ(more->readFile(more.dims, f), 0);
    }
}

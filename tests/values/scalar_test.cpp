/*
 * Checks single real, Boolean, complex and string values: what each operation returns, what it
 * leaves in its result, and how it treats NaN, signed zero, limits and failed allocations. Calls
 * pass null dims, as the values are scalars; dims appear where an array operand joins in. In-place
 * forms change the object they are called on, while copying forms write into it from another
 * operand, so several tests start with a stale result to show that it is overwritten. The random
 * generator and the floating-point flags are shared state and are set before they are checked.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <complex>
#include <cmath>
#include <limits>
#include <sstream>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "values/qbool.h"
#include "values/qcomplex.h"
#include "values/qreal.h"
#include "values/qstr.h"
#include "values/qrandom.h"
#include "values/qvalueio.h"
#include "value_test_util.h"

namespace {
constexpr double kPi = 3.141592653589793;
const double kQuietNaN = std::numeric_limits<double>::quiet_NaN();

// Writes a scalar with the given column width and zero threshold and returns the text. The
// arguments are taken by value so that their addresses can be passed on.
std::string textOf(const qData& v, int width = 0, double zero = 1e-15) {
    std::ostringstream out;
    v.writeText(nullptr, out, &width, &zero);
    return out.str();
}
}  // namespace

TEST(Defaults, KindsWithoutAnOperationAnswerHarmlessly) {
    qReal r(3.0);
    // The addresses are compared: a kind without a string answers with the one shared empty
    // string, not with a copy.
    EXPECT_EQ(&r.stringValue(), &qEmptyString());
    EXPECT_EQ(r.stringAt(5), "");
    EXPECT_EQ(r.isValid(), 1);
    qStr s("abc");
    EXPECT_EQ(s.realValue(), 0.0);
    EXPECT_EQ(s.realData(), nullptr);
    // convertedCopy of a real scalar ignores the requested type
    int err = 0;
    // The caller owns the copy, hence the unique_ptr. A complex value was asked for, yet the copy
    // is still real, so the result's kind has to be checked before it is used as something else.
    std::unique_ptr<qData> c(r.convertedCopy(nullptr, 0, VT_COMPLEX, &err));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind(), qDataKind::Real);
    EXPECT_EQ(c->realValue(), 3.0);
}

TEST(RealScalar, ComparisonsAndNaN) {
    qReal three(3), two(2), n(kQuietNaN);
    EXPECT_EQ(three.isGreater(two), 1);
    EXPECT_EQ(two.isGreater(three), 0);
    qBool b;
    b.greater(three, two, nullptr, nullptr);
    EXPECT_EQ(b.value, 1);
    // No NaN is equal to, greater or less than anything; <> is true.
    EXPECT_EQ(n.isEqual(n), 0);
    EXPECT_EQ(n.isNotEqual(three), 1);
    EXPECT_EQ(n.isGreater(three), 0);
    EXPECT_EQ(n.isLess(three), 0);
    EXPECT_EQ(three.isGreaterEqual(n), 0);
    EXPECT_EQ(n.contains(n, nullptr), 0);
}

TEST(RealScalar, SignAndDomainTestsOnTheUpperWord) {
    // The upper half of 1e-320 is 0, since its few bits all sit in the lower half, so it passes
    // for zero. In -0.0 the upper half holds the sign bit, which makes it nonzero and negative.
    // For a scalar this also holds in anyNegative, unlike for an array.
    qReal mz(-0.0), pz(0.0), tiny(1e-320);
    EXPECT_EQ(mz.anyNegative(nullptr), 1);
    EXPECT_EQ(pz.anyNonPositive(nullptr), 1);
    EXPECT_EQ(tiny.anyNonPositive(nullptr), 1);
    EXPECT_EQ(mz.isZeroAt(0), 0);
    EXPECT_EQ(mz.isNonZeroAt(0), 1);
    EXPECT_EQ(mz.isNegativeAt(0), 1);
    EXPECT_EQ(tiny.isZeroAt(0), 1);
    qReal half(0.5), one(1.0);
    EXPECT_EQ(half.anyInsideOpenUnit(nullptr), 1);
    // The bound 1 itself lies outside the open interval but not outside the closed one.
    EXPECT_EQ(one.anyInsideOpenUnit(nullptr), 0);
    EXPECT_EQ(one.anyOutsideOpenUnit(nullptr), 1);
    EXPECT_EQ(one.anyOutsideClosedUnit(nullptr), 0);
}

// Overflow at 171 and a negative whole number give different error codes, and both leave 0 as the
// value. -0.0 counts as 0 and gives 1, and a fraction goes through the gamma function.
TEST(RealScalar, Factorial) {
    struct Case { double x; double want; int err; } cases[] = {
        {0, 1, 0}, {-0.0, 1, 0}, {5, 120, 0}, {12, 479001600, 0}, {13, 6227020800.0, 0},
        {170, 7.257415615307999e306, 0}, {171, 0, RTE_NUMERIC_OVERFLOW}, {-3, 0, RTE_NUMERIC_ERROR},
        {2.5, 3.3233509704478426, 0},  // gamma(3.5) from the numerical library
    };
    for (const auto& c : cases) {
        int err = 0;
        qReal v(c.x);
        v.factorialInPlace(nullptr, &err);
        EXPECT_EQ(err, c.err) << c.x;
        // The tolerance is relative, so it shrinks to 0 where 0 is expected, and the error cases
        // have to be exact.
        EXPECT_NEAR(v.value, c.want, 1e-14 * std::fabs(c.want)) << c.x;
        // The copying form writes 0 on an error, never a stale value.
        qReal r(99.0), s(c.x);
        err = 0;
        r.factorial(s, nullptr, &err);
        EXPECT_NEAR(r.value, c.want, 1e-14 * std::fabs(c.want)) << c.x;
    }
}

TEST(RealScalar, ElementFunctions) {
    qReal v(-2);
    // A negative real number has the angle pi, while zero has the angle 0.
    v.argInPlace(nullptr);
    EXPECT_EQ(v.value, kPi);
    qReal z(0.0);
    z.argInPlace(nullptr);
    EXPECT_EQ(z.value, 0.0);
    qReal mz(-0.0);
    // The sign of -0.0 is -0.0 itself. Since -0.0 == 0.0 holds, the sign bit has to be checked
    // separately.
    mz.signInPlace(nullptr);
    EXPECT_TRUE(std::signbit(mz.value) && mz.value == 0.0);
    // The copying sign of 0 writes 0 into a result that held something else.
    qReal res(7.0);
    res.sign(qReal(0.0), nullptr);
    EXPECT_EQ(res.value, 0.0);
    res.arg(qComplex(0, 0), nullptr);
    EXPECT_EQ(res.value, 0.0);
    res.arg(qComplex(0, 1), nullptr);
    EXPECT_DOUBLE_EQ(res.value, kPi / 2);
    res.abs(qComplex(3, -4), nullptr);
    EXPECT_EQ(res.value, 5.0);

    // Results are multiples of the step. 1.13 / 0.25 = 4.52 rounds to 5 steps, 1.25, and floors to
    // 4 steps, 1.0. -7.5 / 2 = -3.75 rounds to -4 steps, -8, while ceil and trunc both stop at -3
    // steps, -6.
    struct Step { double x, step, round, floor, ceil, trunc; } steps[] = {
        {1.13, 0.25, 1.25, 1.0, 1.25, 1.0}, {2.5, 1, 3, 2, 3, 2}, {-2.5, 1, -2, -3, -2, -2},
        {7, 5, 5, 5, 10, 5}, {-7.5, 2, -8, -8, -6, -6},
    };
    for (const auto& s : steps) {
        qReal a(s.x);
        a.roundInPlace(nullptr, s.step);
        EXPECT_DOUBLE_EQ(a.value, s.round) << s.x;
        a.value = s.x;
        a.floorInPlace(nullptr, s.step);
        EXPECT_DOUBLE_EQ(a.value, s.floor) << s.x;
        a.value = s.x;
        a.ceilInPlace(nullptr, s.step);
        EXPECT_DOUBLE_EQ(a.value, s.ceil) << s.x;
        a.value = s.x;
        a.truncInPlace(nullptr, s.step);
        EXPECT_DOUBLE_EQ(a.value, s.trunc) << s.x;
    }
    qReal a(0.0);
    // acot of 0 gives pi/2, although a form built on 1/x would have to divide by zero.
    a.acotInPlace(nullptr);
    EXPECT_EQ(a.value, 1.5707963267948966);
    a.value = 0.5;
    a.asinInPlace(nullptr);
    EXPECT_DOUBLE_EQ(a.value, std::asin(0.5));
    a.value = 2.0;
    a.lnInPlace(nullptr);
    EXPECT_DOUBLE_EQ(a.value, std::log(2.0));
    a.value = 1000.0;
    a.log10InPlace(nullptr);
    EXPECT_DOUBLE_EQ(a.value, 3.0);
    a.value = 1e10;  // the plain -ln(sqrt(x*x + 1) - x) would give infinity
    a.asinhInPlace(nullptr);
    EXPECT_DOUBLE_EQ(a.value, std::asinh(1e10));
    a.value = 0.5;
    // acoth is real only beyond 1 in size, so 0.5 gives NaN. For 3 it is half the logarithm of (3
    // + 1) / (3 - 1) = 2.
    a.acothInPlace(nullptr);
    EXPECT_TRUE(std::isnan(a.value));
    a.value = 3.0;
    a.acothInPlace(nullptr);
    EXPECT_DOUBLE_EQ(a.value, 0.5 * std::log(2.0));
}

TEST(RealScalar, ArithmeticRaisesStatusButNoError) {
    std::feclearexcept(FE_ALL_EXCEPT);
    qReal a(1.0), zero(0.0);
    // There is no error argument here: a division by zero shows in the infinite value and in the
    // status flag, which was cleared above.
    a.divideInPlace(zero, nullptr);
    EXPECT_TRUE(std::isinf(a.value));
    EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
    qReal m(-7);
    // The remainder takes the sign of the dividend: -7 = -2 * 3 - 1.
    m.moduloInPlace(qReal(3), nullptr);
    EXPECT_EQ(m.value, -1.0);
    qReal p(2);
    p.powerInPlace(qReal(10), nullptr);
    EXPECT_EQ(p.value, 1024.0);
}

TEST(RealScalar, PolyAndStrings) {
    auto c = realVec({1, 2, 3});
    qReal x(2);
    // Coefficients run from the constant term upwards: 1 + 2*2 + 3*4 = 17.
    x.polyInPlace(*c, c.dims, nullptr);
    EXPECT_EQ(x.value, 17.0);
    qReal r;
    // Positions count from 0, and -1 means that the text does not occur.
    r.strPos(qStr("hello"), qStr("xyz"), nullptr, nullptr);
    EXPECT_EQ(r.value, -1.0);
    r.strPos(qStr("hello"), qStr("ll"), nullptr, nullptr);
    EXPECT_EQ(r.value, 2.0);
    r.strLen(qStr("hello"), nullptr);
    EXPECT_EQ(r.value, 5.0);
    r.value = 42;
    // Text without a number leaves the old value in place, so a caller can preset a default.
    // Leading blanks and trailing letters do no harm.
    r.strToNum(qStr("abc"), nullptr);
    EXPECT_EQ(r.value, 42.0);
    r.strToNum(qStr("  -2.5e3xyz"), nullptr);
    EXPECT_EQ(r.value, -2500.0);
    qStr s;
    qReal(1e6).numToStr(s, nullptr);
    EXPECT_EQ(s.text, "1E+06");
    qReal(0.0001).numToStr(s, nullptr);
    EXPECT_EQ(s.text, "0.0001");
}

TEST(RealScalar, TextForms) {
    EXPECT_EQ(textOf(qReal(2.5)), "2.5 ");
    EXPECT_EQ(textOf(qReal(2.5), 6), "   2.5");
    EXPECT_EQ(textOf(qReal(1e-20)), "0 ");
    EXPECT_EQ(textOf(qReal(1e-20), 0, 1.0), "1e-20 ");
    qStr t("old");
    double zero = 1e-15;
    // Unlike the array form, the real scalar replaces the old text. The 3 counts significant
    // digits here; with QOF_FIXED below it counts decimals.
    qReal(3.14159).formatToString(nullptr, t, 3, 0, 0, &zero);
    EXPECT_EQ(t.text, "3.14 ");
    qReal(3.0).formatToString(nullptr, t, 3, 0, QOF_FIXED | QOF_SHOWPOS, &zero);
    EXPECT_EQ(t.text, "+3.000 ");
    qReal r(7);
    const char* argv[] = {"x1 = -4.5 y"};
    // The 1 in x1 belongs to a word and is not taken for a number, so the first number found is
    // -4.5.
    r.parseFrom(nullptr, 1, argv);
    EXPECT_EQ(r.value, -4.5);
    int pos = 0;
    qStr src("a 1.5, b 2");
    // The position stops right behind the number, here on the comma at index 5. The next call goes
    // on from there, steps over the b and ends at the length, 10.
    r.readElementFrom(nullptr, src, &pos);
    EXPECT_EQ(r.value, 1.5);
    EXPECT_EQ(pos, 5);
    r.readElementFrom(nullptr, src, &pos);
    EXPECT_EQ(r.value, 2.0);
    EXPECT_EQ(pos, 10);
}

TEST(RealScalar, RandomIsTheFifteenBitGenerator) {
    qSrand(1);
    // seed = seed * 22695477 + 1, value = (seed >> 16) & 0x7FFF
    uint32_t seed = 1;
    for (int k = 0; k < 5; ++k) {
        // The unsigned 32-bit product wraps around, and the sequence relies on this.
        seed = seed * 22695477u + 1u;
        EXPECT_EQ(qRand(), static_cast<int>((seed >> 16) & 0x7FFF));
    }
    // The same start value gives the same first draw, so one step of the formula predicts what
    // randInPlace uses.
    qSrand(1);
    seed = 1 * 22695477u + 1u;
    qReal r(32767.0);
    r.randInPlace(nullptr);
    // The draw, divided by its largest value 32767, scales the old value of r, so results run from
    // 0 up to and including that value.
    EXPECT_DOUBLE_EQ(r.value, 32767.0 * (((seed >> 16) & 0x7FFF) / 32767.0));
}

TEST(Scalars, OutOfMemoryGivesErrorAndNull) {
    qReal r(1);
    qBool b(1);
    qComplex c(1, 2);
    qStr s("x");
    // One loop over base pointers puts four kinds through the same check. The error variable and
    // the failure scope are new in each round.
    for (qData* v : std::initializer_list<qData*>{&r, &b, &c, &s}) {
        int err = 0;
        qMemFailureScope fail(0);
        EXPECT_EQ(v->clone(nullptr, &err), nullptr);
        EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
    }
}

TEST(BoolScalar, Behaviour) {
    qBool t(1), f(0);
    EXPECT_EQ(t.isGreater(f), 1);
    EXPECT_EQ(f.isGreater(t), 0);
    // writeText gives a letter, while writeStreamAt and formatToString give a digit.
    EXPECT_EQ(textOf(t), "T ");
    EXPECT_EQ(textOf(f, 3), "  F");
    std::ostringstream out;
    t.writeStreamAt(0, out, 0, nullptr);
    EXPECT_EQ(out.str(), "1 ");
    qStr txt;
    f.formatToString(nullptr, txt, 4, 0, 0, nullptr);
    EXPECT_EQ(txt.text, "0 ");
    // A fraction and a NaN are neither odd nor even. 3000000001 does not fit a signed 32-bit
    // integer, so parity cannot be taken through one, and -3 must be odd despite its negative
    // remainder.
    struct { double x; int odd, even; } par[] = {{3, 1, 0}, {4, 0, 1}, {3.5, 0, 0}, {-3, 1, 0},
                                                 {3000000001.0, 1, 0}, {kQuietNaN, 0, 0}};
    for (auto& p : par) {
        qBool o, e;
        o.isOdd(qReal(p.x), nullptr);
        e.isEven(qReal(p.x), nullptr);
        EXPECT_EQ(o.value, p.odd) << p.x;
        EXPECT_EQ(e.value, p.even) << p.x;
    }
    qBool v(0);
    // A digit inside a word is not read as a number, so a7 gives 0. The 7 standing alone is
    // nonzero and is stored as 1.
    const char* word[] = {"a7"};
    v.parseFrom(nullptr, 1, word);
    EXPECT_EQ(v.value, 0);
    const char* seven[] = {"7"};
    v.parseFrom(nullptr, 1, seven);
    EXPECT_EQ(v.value, 1);
    qBool r;
    r.logicalXor(t, t, nullptr, nullptr);
    EXPECT_EQ(r.value, 0);
    r.logicalOr(f, t, nullptr, nullptr);
    EXPECT_EQ(r.value, 1);
    EXPECT_EQ(t.payloadSize(nullptr), 1);
}

TEST(ComplexScalar, EdgeCases) {
    qComplex z(-4, 0);
    z.sqrtInPlace(nullptr);
    EXPECT_EQ(z.re, 0.0);
    EXPECT_EQ(z.im, 2.0);
    qComplex l(-1, 0);
    l.lnInPlace(nullptr);
    EXPECT_NEAR(l.re, 0.0, 1e-16);
    EXPECT_DOUBLE_EQ(l.im, kPi);
    qComplex p(-8, 0);
    // The principal root is 1 + sqrt(3)i, not the real root -2. A whole exponent, as in the square
    // below, gives an exact result with an imaginary part of 0.
    p.powerInPlace(qReal(1.0 / 3.0), nullptr);
    EXPECT_NEAR(p.re, 1.0, 1e-12);
    EXPECT_NEAR(p.im, std::sqrt(3.0), 1e-12);
    qComplex q(-8, 0);
    q.powerInPlace(qReal(2), nullptr);
    EXPECT_EQ(q.re, 64.0);
    EXPECT_EQ(q.im, 0.0);
    qComplex d(1, 2);
    // Multiplying by the conjugate gives (1 + 2i)(3 - 4i) / 25 = (11 + 2i) / 25.
    d.divideInPlace(qComplex(3, 4), nullptr);
    EXPECT_DOUBLE_EQ(d.re, 0.44);
    EXPECT_DOUBLE_EQ(d.im, 0.08);
    qComplex a(1, 5), b(2, 0);
    // 1 + 5i ranks above 2 although its real part is smaller, so the order does not rest on the
    // real parts.
    EXPECT_EQ(a.isGreater(b), 1);
    EXPECT_EQ(a.isLessEqual(b), 0);
    qComplex f(5, 0);
    int err = 0;
    f.factorialInPlace(nullptr, &err);
    EXPECT_EQ(f.re, 120.0);
    qComplex g(2.5, 0), h(1, 1);
    // Unlike the real scalar, a complex value with a fraction or an imaginary part is left as it
    // is, and no error is set.
    g.factorialInPlace(nullptr, &err);
    h.factorialInPlace(nullptr, &err);
    EXPECT_EQ(g.re, 2.5);
    EXPECT_EQ(h.re, 1.0);
    EXPECT_EQ(h.im, 1.0);
    EXPECT_EQ(err, 0);
    qComplex c0(0, 0);
    c0.acotInPlace(nullptr);
    EXPECT_EQ(c0.re, 1.5707963267948966);
    EXPECT_EQ(c0.im, 0.0);
    qComplex s(3, -4);
    // The sign is the value divided by its modulus, here 5.
    s.signInPlace(nullptr);
    EXPECT_DOUBLE_EQ(s.re, 0.6);
    EXPECT_DOUBLE_EQ(s.im, -0.8);
    qComplex r(9, 9);
    r.sign(qComplex(0, 0), nullptr);  // written as 0, not left stale
    EXPECT_EQ(r.re, 0.0);
    EXPECT_EQ(r.im, 0.0);
    qComplex as(2, 0);
    as.asinInPlace(nullptr);
    std::complex<double> want = std::asin(std::complex<double>(2, 0));
    EXPECT_DOUBLE_EQ(as.re, want.real());
    // The point 2 lies on the branch cut of asin, where the sign of the imaginary part depends on
    // the side taken. So the sizes are compared and not the signs.
    EXPECT_DOUBLE_EQ(std::fabs(as.im), std::fabs(want.imag()));
    qComplex ac(0, 0);
    ac.acoshInPlace(nullptr);
    EXPECT_NEAR(ac.re, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(ac.im, kPi / 2);
    qComplex nanz(kQuietNaN, 0);
    EXPECT_EQ(nanz.isEqual(nanz), 0);
    EXPECT_EQ(nanz.isNotEqual(nanz), 1);
    EXPECT_EQ(nanz.isGreater(qComplex(0, -1)), 0);
}

// The width goes to the real part alone, which is why 1+2i with width 3 takes six characters. An
// imaginary part of -0.0 is written as +0i. numToStr has its own form with blanks round the plus,
// and formatToString writes two plain numbers.
TEST(ComplexScalar, TextForms) {
    EXPECT_EQ(textOf(qComplex(1, -2)), "1-2i ");
    EXPECT_EQ(textOf(qComplex(3, -0.0)), "3+0i ");
    EXPECT_EQ(textOf(qComplex(1, 2), 3), "  1+2i");
    qStr s;
    qComplex(1, -2).numToStr(s, nullptr);
    EXPECT_EQ(s.text, "1 + -2i");
    double zero = 1e-15;
    qComplex(1.5, 1e-20).formatToString(nullptr, s, 4, 0, 0, &zero);
    EXPECT_EQ(s.text, "1.5 0 ");
    qComplex c;
    const char* argv[] = {"re 2 im -3"};
    c.parseFrom(nullptr, 1, argv);
    EXPECT_EQ(c.re, 2.0);
    EXPECT_EQ(c.im, -3.0);
    EXPECT_EQ(c.payloadSize(nullptr), 16);
}

// Positions are cut to whole numbers and held within the string. A start of -2 becomes 0 without
// shortening the count, so two characters still come back, and a NaN start acts as 0. A start past
// the end gives an empty substring, appends on insertion and deletes nothing. Without a count, the
// operation runs to the end of the string.
TEST(StringScalar, SubstringInsertDeleteClamp) {
    struct { double start; double count; bool hasCount; const char* want; } subs[] = {
        {1, 3, true, "ELL"}, {-2, 2, true, "HE"}, {4, 10, true, "O"}, {5, 0, false, ""},
        {1, -1, true, ""}, {1.9, 2.9, true, "EL"}, {1e300, 1, true, ""}, {kQuietNaN, 2, true, "HE"},
    };
    for (auto& c : subs) {
        qStr r("stale");
        qReal st(c.start), cnt(c.count);
        r.strSub(qStr("HELLO"), st, c.hasCount ? &cnt : nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(r.text, c.want) << c.start << " " << c.count;
    }
    struct { double pos; const char* want; } ins[] = {{1, "AXYBC"}, {10, "ABCXY"}, {-3, "XYABC"}};
    for (auto& c : ins) {
        qStr s("ABC");
        s.strIns(qReal(c.pos), qStr("XY"), nullptr, nullptr, nullptr);
        EXPECT_EQ(s.text, c.want);
    }
    struct { double start; double count; bool hasCount; const char* want; } dels[] = {
        {1, 2, true, "ADE"}, {2, 0, false, "AB"}, {0, 0, false, ""}, {9, 0, false, "ABCDE"},
        {3, 100, true, "ABC"}, {-1, 1, true, "BCDE"},
    };
    for (auto& c : dels) {
        qStr s("ABCDE");
        qReal st(c.start), cnt(c.count);
        s.strDel(st, c.hasCount ? &cnt : nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(s.text, c.want) << c.start;
    }
    qStr l("AB");
    // Growing pads with blanks, and a negative length empties the string.
    l.setLength(qReal(5), nullptr, nullptr);
    EXPECT_EQ(l.text, "AB   ");
    l.setLength(qReal(-1), nullptr, nullptr);
    EXPECT_EQ(l.text, "");
    qStr u;
    // Only the ASCII letter changes; the byte 0xE4 stays as it is.
    u.strUpper(qStr("aZ9\xe4"), nullptr);
    EXPECT_EQ(u.text, "AZ9\xe4");
}

TEST(StringScalar, ComparisonAndText) {
    EXPECT_EQ(qStr("AB").isLess(qStr("ABC")), 1);
    EXPECT_EQ(qStr("ABC").isLess(qStr("ABD")), 1);
    EXPECT_EQ(qStr("B").isGreater(qStr("ABC")), 1);
    EXPECT_EQ(qStr("a").isGreater(qStr("B")), 1);
    EXPECT_EQ(qStr("\xe4").isGreater(qStr("z")), 1);  // unsigned bytes
    EXPECT_EQ(qStr("").isZeroAt(0), 1);
    qStr t("pre:");
    // The string form appends, and width 5 pads on the right. With width 0 a single blank follows,
    // as with numbers.
    qStr("AB").formatToString(nullptr, t, 4, 5, 0, nullptr);
    EXPECT_EQ(t.text, "pre:AB   ");
    qStr("AB").formatToString(nullptr, t, 4, 0, 0, nullptr);
    EXPECT_EQ(t.text, "pre:AB   AB ");
    // A string can hold a NUL, but its text form ends there, and trimToCString cuts the value
    // itself at that point.
    EXPECT_EQ(textOf(qStr(std::string("ab\0cd", 5))), "ab ");
    qStr n(std::string("ab\0cd", 5));
    n.trimToCString(nullptr);
    EXPECT_EQ(n.text, "ab");
    qStr w;
    int pos = 0;
    qStr src("  one two");
    // Leading blanks are skipped and the word ends at the next blank, where the position stays.
    w.readElementFrom(nullptr, src, &pos);
    EXPECT_EQ(w.text, "one");
    EXPECT_EQ(pos, 5);
    qStr cat;
    cat.add(qStr("ab"), qStr("cd"), nullptr, nullptr);
    EXPECT_EQ(cat.text, "abcd");
    EXPECT_EQ(qStr("AB").payloadSize(nullptr), 5);
}

TEST(ComplexScalar, CopyingFormsNeverLeaveStaleParts) {
    // The 9s stand for old contents. Each operation below has to write both parts, even where its
    // answer is purely real, or a 9 would be left in the imaginary part.
    qComplex r(9, 9);
    r.power(qComplex(2, 0), qReal(3), nullptr, nullptr);  // the real branch
    EXPECT_EQ(r.re, 8.0);
    EXPECT_EQ(r.im, 0.0);
    r.re = r.im = 9;
    int err = 0;
    r.factorial(qComplex(2.5, 1), nullptr, &err);  // not computed: the source passes through
    EXPECT_EQ(r.re, 2.5);
    EXPECT_EQ(r.im, 1.0);
    EXPECT_EQ(err, 0);
    // On an error both parts become 0, whereas the value above, which was not computed, came
    // through with no error set.
    r.factorial(qComplex(-2, 0), nullptr, &err);
    EXPECT_EQ(err, RTE_NUMERIC_ERROR);
    EXPECT_EQ(r.re, 0.0);
    EXPECT_EQ(r.im, 0.0);
    r.re = r.im = 9;
    r.atan2(qComplex(1, 0), qReal(1), nullptr, nullptr);
    EXPECT_DOUBLE_EQ(r.re, kPi / 4);
    EXPECT_EQ(r.im, 0.0);
    r.re = r.im = 9;
    r.arg(qComplex(0, 0), nullptr);
    EXPECT_EQ(r.re, 0.0);
    EXPECT_EQ(r.im, 0.0);
}

TEST(ComplexScalar, ArithmeticAndInterpolationFreeKernels) {
    qComplex a(1, 2);
    a.multiplyInPlace(qComplex(3, 4), nullptr);
    EXPECT_EQ(a.re, -5.0);
    EXPECT_EQ(a.im, 10.0);
    // Each part is reduced separately and keeps its sign: -5 gives -1 and 10 gives 2.
    a.moduloInPlace(qReal(4), nullptr);
    EXPECT_EQ(a.re, -1.0);
    EXPECT_EQ(a.im, 2.0);
    qComplex e(0, kPi);
    e.expInPlace(nullptr);
    EXPECT_NEAR(e.re, -1.0, 1e-15);
    EXPECT_NEAR(e.im, 0.0, 1e-15);
    auto cr = realVec({1, 0, 1});  // 1 + z^2
    qComplex p(0, 1);
    // Real coefficients work with a complex argument: 1 + i*i = 0, with nothing left in the
    // imaginary part.
    p.polyInPlace(*cr, cr.dims, nullptr);
    EXPECT_EQ(p.re, 0.0);
    EXPECT_EQ(p.im, 0.0);
    qComplex dot;
    auto x = realVec({1, 2}), y = realVec({3, 4});
    dot.linearProduct(*x, *y, x.dims, y.dims, 0);
    EXPECT_EQ(dot.re, 11.0);
    EXPECT_EQ(dot.im, 0.0);
    qComplex r, pr;
    qComplex(2, -3).sum(nullptr, r);
    EXPECT_EQ(r.re, 2.0);
    EXPECT_EQ(r.im, -3.0);
    // An imaginary part of -0.0 does not pass as zero here, just as it does not in isZeroAt.
    EXPECT_EQ(qComplex(0, -0.0).allImagZero(nullptr), 0);
    EXPECT_EQ(qComplex(0, 0).allImagZero(nullptr), 1);
    qTape tape(0);
    qComplex(1, -2).writeTape(nullptr, tape);
    // The position after writing is the number of bytes written, so the reading tape covers just
    // this one value.
    qTape in(tape.buffer(), tape.position());
    qComplex back;
    EXPECT_EQ(back.readTape(nullptr, in), 1);
    EXPECT_EQ(back.re, 1.0);
    EXPECT_EQ(back.im, -2.0);
}

// A NaN prints the same whatever its sign bit: the text forms of PRINT and
// WRITE, of formatted strings and of NUMTOSTR, of real and complex scalars
// and arrays, for a NaN with the sign bit clear and one with it set (as a
// division 0 / 0 leaves it on this processor).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "values/qcomplex.h"
#include "values/qreal.h"
#include "values/qstr.h"
#include "values/qvalueio.h"

namespace {

double plainNan() { return std::fabs(std::numeric_limits<double>::quiet_NaN()); }
double signedNan() { return std::copysign(std::numeric_limits<double>::quiet_NaN(), -1.0); }

struct Texts {
    std::string print, formatted, numToStr;
};

// What PRINT, the formatted string and NUMTOSTR make of one value.
template <class V>
Texts textsOf(const V& v) {
    Texts t;
    std::ostringstream out;
    int width = 0;
    double zero = 1e-15;
    v.writeText(nullptr, out, &width, &zero);
    t.print = out.str();
    qStr s;
    v.formatToString(nullptr, s, 6, 0, 0, &zero);
    t.formatted = s.text;
    qStr n;
    v.numToStr(n, nullptr);
    t.numToStr = n.text;
    return t;
}

Texts realTexts(double x) { return textsOf(qReal(x)); }
Texts complexTexts(double re, double im) { return textsOf(qComplex(re, im)); }

TEST(NanText, ARealNanPrintsWithoutItsSign) {
    ASSERT_TRUE(std::signbit(signedNan()));
    ASSERT_FALSE(std::signbit(plainNan()));
    // 0 / 0 as the machine leaves it.
    volatile double zeroNumerator = 0.0, zeroDenominator = 0.0;
    const double quotient = zeroNumerator / zeroDenominator;
    for (double x : {plainNan(), signedNan(), quotient}) {
        const Texts t = realTexts(x);
        EXPECT_EQ(t.print, "nan ");
        EXPECT_EQ(t.formatted, "nan ");
        EXPECT_EQ(t.numToStr, "NAN");
    }
    EXPECT_EQ(qFormatG(signedNan()), "NAN");
    EXPECT_FALSE(std::signbit(qZeroRule(signedNan(), nullptr)));
    EXPECT_EQ(qZeroRule(-2.0, nullptr), -2.0);
}

TEST(NanText, AComplexNanPrintsWithoutItsSign) {
    const Texts plain = complexTexts(plainNan(), 1.0), negative = complexTexts(signedNan(), 1.0);
    EXPECT_EQ(negative.print, plain.print);
    EXPECT_EQ(negative.print, "nan+1i ");
    EXPECT_EQ(negative.formatted, plain.formatted);
    EXPECT_EQ(negative.numToStr, "NAN + 1i");
    // The imaginary part's text has no sign of its own either.
    EXPECT_EQ(complexTexts(1.0, signedNan()).numToStr, "1 + NANi");
}

}  // namespace

// Number texts of table cells and variable views: the general format of
// Auto at each magnitude band, Decimal and Scientific, and a cell's split
// into real text, sign and imaginary text with its overflow to stars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "objects/qcelltext.h"

namespace {

TEST(CellText, FormatsOfEachBand) {
    struct Case {
        double v;
        int format, precision;
        const char* text;
    } cases[] = {
        {0.0123456, CELL_AUTO, 2, "0.012"},  {3.14159, CELL_AUTO, 2, "3.14"},
        {314.159, CELL_AUTO, 2, "314.16"},   {123456.7, CELL_AUTO, 2, "1.23E+05"},
        {12.5, CELL_AUTO, 2, "12.5"},        {1234.5678, CELL_AUTO, 2, "1234.57"},
        {99999.123, CELL_AUTO, 1, "99999.1"}, {-0.5, CELL_AUTO, 3, "-0.5"},
        {2.5, CELL_DECIMAL, 3, "2.500"},     {2.5, CELL_SCIENTIFIC, 2, "2.50E+00"},
        {1.0 / 3, CELL_AUTO, 40, "0.3333333333333333"},  // precision counts 16 at most
        {123456.7, CELL_AUTO, 0, "1E+05"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatCellNumber(c.v, c.format, c.precision), c.text) << c.v;
}

// A NaN shows without a sign in every format, whatever sign bit the
// computation left on it.
TEST(CellText, ANanShowsWithoutASign) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double v : {std::copysign(nan, 1.0), std::copysign(nan, -1.0)}) {
        EXPECT_EQ(formatCellNumber(v, CELL_AUTO, 2), "NAN");
        EXPECT_EQ(formatCellNumber(v, CELL_SCIENTIFIC, 2), "NAN");
        EXPECT_EQ(formatCellNumber(v, CELL_DECIMAL, 2), "nan");
        EXPECT_EQ(makeCellText(v, 0, 16, 2, 2, CELL_AUTO).real, "NAN");
    }
}

TEST(CellText, PartsSignsAndStars) {
    struct Case {
        double re, im;
        int width, padding;
        const char *real, *imag;
        char sign;
    } cases[] = {
        {3.14159, 0, 16, 2, "3.14", "", 0},
        {123456.7, 0, 16, 2, "1.23E+05", "", 0},
        {123456.7, 0, 10, 2, "********", "", 0},  // 8 characters plus 2 for the exponent
        {1, -2, 16, 2, "1", "2", '-'},
        {1, 2, 16, 2, "1", "2", '+'},
        {0, -2.5, 16, 2, "", "-2.5", 0},             // purely imaginary: no sign part
        {12345.678, 98765.4321, 10, 2, "**", "**", '+'},  // limit 10 - 2 = 8 halves to 2
        {5, 0, 2, 2, "*", "", 0},                    // width minus padding 0: one star
        {5, 1, 6, 2, "*", "", 0},                    // a complex limit of 0
    };
    for (const Case& c : cases) {
        const qCellText t = makeCellText(c.re, c.im, c.width, c.padding, 2, CELL_AUTO);
        EXPECT_EQ(t.real, c.real) << c.re << " " << c.im;
        EXPECT_EQ(t.imag, c.imag) << c.re << " " << c.im;
        EXPECT_EQ(t.sign, c.sign) << c.re << " " << c.im;
    }
}

}  // namespace

namespace {

// The fast formatting against printf's own, over every band, precision and
// format, with a fixed seed.
TEST(CellText, SameTextsAsPrintf) {
    uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 11;
    };
    const char* formats[3] = {"%.*f", "%.*E", "%.*G"};
    for (int i = 0; i < 20000; ++i) {
        const double mantissa = double(next() % 2000000) / 1000.0 - 1000.0;
        const double v = mantissa * std::pow(10.0, int(next() % 24) - 12);
        const int precision = int(next() % 18);
        const int format = int(next() % 3);
        const int p = std::min(precision, 16);
        int digits = p;
        if (format == CELL_AUTO) {
            const double a = std::fabs(v);
            digits = a < 1 ? p : a < 10 ? p + 1 : a < 100 ? p + 2 : a < 1000 ? p + 3 : a < 10000 ? p + 4
                                                                 : a < 100000 ? p + 5 : p + 1;
        }
        char buf[400];
        std::snprintf(buf, sizeof buf, formats[format == CELL_AUTO ? 2 : format == CELL_DECIMAL ? 0 : 1], digits, v);
        ASSERT_EQ(formatCellNumber(v, format, precision), buf) << v << " " << format << " " << precision;
    }
    for (double special : {0.0, -0.0, HUGE_VAL, -HUGE_VAL, std::nan("")})
        for (int format = 0; format < 3; ++format) {
            char buf[64];
            std::snprintf(buf, sizeof buf, format == CELL_AUTO ? "%.*G" : format == CELL_DECIMAL ? "%.*f" : "%.*E",
                          format == CELL_AUTO ? 2 : 2, special);
            EXPECT_EQ(formatCellNumber(special, format, 2), buf) << special << " " << format;
        }
}

}  // namespace

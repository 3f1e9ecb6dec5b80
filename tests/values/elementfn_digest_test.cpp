// The element functions of real arrays over a large table of arguments from
// a fixed seed, reduced to one digest per function: the bits of every
// result and the fault flags raised by every block of the table.
//
// What it guards: that every result is the same on every x86-64 machine
// and every lane set (the test runs once per lane set the machine has, see
// TAV_ISA), and that a rework of a kernel or its loops changes no bit and
// no flag; any change of a single result bit or flag shows, and so does an
// element the copying form leaves unwritten. A digest is taken again only
// where results moved to the double nearest the exact value, each checked
// against mpmath:
// - ASIN, ACOS and ACOT, when their double-double kernels replaced the
//   extended ones: 13, 18 and 33 of the table's 168000 results changed (the
//   extended result had rounded twice), and no flag changed;
// - ASINH, ACOSH and ATANH, when the elements the vector kernels hand back
//   (the doubtful ones and the specials) stopped going to the C library's
//   long double functions, whose last bits depend on the processor (the
//   ATANH digest differed between two machines), for pairs of long doubles
//   rounded once: 34, 14 and 8 results changed, each to the correctly
//   rounded double where the library's had rounded to the other neighbour,
//   and no flag changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "values/qrealarray.h"

namespace {

using CopyFn = void (qData::*)(const qData&, qDims);
using InPlaceFn = void (qData::*)(qDims);

// Arguments of every kind: random bit patterns (NaNs, infinities and
// subnormals among them), uniform values over [-2, 2], magnitudes spread
// from 1e-20 to 1e20 of either sign, and values within a few units of the
// last place of 1, -1, 0 and the exponential's range limits.
std::vector<double> digestArguments() {
    uint64_t s = 0x9E3779B97F4A7C15ULL;
    auto next = [&] {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    };
    auto unit = [&] { return static_cast<double>(next() >> 11) * 0x1p-53; };
    std::vector<double> x;
    for (int i = 0; i < 40000; ++i) {
        const uint64_t b = next();
        double d;
        std::memcpy(&d, &b, 8);
        x.push_back(d);
    }
    for (int i = 0; i < 80000; ++i) x.push_back(4 * unit() - 2);
    for (int i = 0; i < 40000; ++i) {
        const double m = std::pow(10.0, 40 * unit() - 20);
        x.push_back(next() & 1 ? -m : m);
    }
    for (double c : {1.0, -1.0, 0.0, 709.78, -745.13, 11356.5, -11399.0, 1e-300}) {
        double up = c, down = c;
        for (int k = 0; k < 500; ++k) {
            x.push_back(up);
            x.push_back(down);
            up = std::nextafter(up, 1e308);
            down = std::nextafter(down, -1e308);
        }
    }
    return x;
}

// Blocks of the table, each run on its own with the flags cleared before.
constexpr uint32_t kBlock = 997;

uint64_t fold(uint64_t h, uint64_t v) {
    for (int k = 0; k < 8; ++k) {
        h ^= (v >> (8 * k)) & 0xFF;
        h *= 0x100000001B3ULL;
    }
    return h;
}

uint64_t digestOf(CopyFn copy, bool inPlace, InPlaceFn in) {
    const std::vector<double> x = digestArguments();
    uint64_t h = 0xCBF29CE484222325ULL;
    for (uint32_t b = 0; b < x.size(); b += kBlock) {
        const uint32_t n = std::min<uint32_t>(kBlock, static_cast<uint32_t>(x.size()) - b);
        qRealArray source(n, x.data() + b);
        // The result starts as a block of sentinels, as an unfilled block
        // starts with whatever was there: an element the function left
        // alone would change the digest.
        qRealArray result(n, qUnfilled{});
        for (uint32_t i = 0; i < n; ++i) result.realData()[i] = -123.25;
        const uint32_t dims[1] = {n};
        std::feclearexcept(FE_ALL_EXCEPT);
        if (inPlace) (source.*in)(dims);
        else (result.*copy)(source, dims);
        const int flags = std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID);
        const double* r = inPlace ? source.realData() : result.realData();
        for (uint32_t i = 0; i < n; ++i) {
            uint64_t bits;
            std::memcpy(&bits, r + i, 8);
            h = fold(h, bits);
        }
        h = fold(h, static_cast<uint64_t>(flags));
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    return h;
}

struct Row {
    const char* name;
    CopyFn copy;
    InPlaceFn in;
    uint64_t digest;
};

const Row kRows[] = {
    {"SQRT", &qData::sqrt, &qData::sqrtInPlace, 0x9CE3015C0F4C2956ULL},
    {"LN", &qData::ln, &qData::lnInPlace, 0xE449CEC9B97C4108ULL},
    {"LOG10", &qData::log10, &qData::log10InPlace, 0x2B268D99691092D7ULL},
    {"EXP", &qData::exp, &qData::expInPlace, 0x23B59712B204DFD5ULL},
    {"ASIN", &qData::asin, &qData::asinInPlace, 0x87893CBB1BB9246FULL},
    {"ACOS", &qData::acos, &qData::acosInPlace, 0x15B8092FF2DDC362ULL},
    {"ACOT", &qData::acot, &qData::acotInPlace, 0x0A51D819B0631948ULL},
    {"ASINH", &qData::asinh, &qData::asinhInPlace, 0x1E5F7ADF86C16B98ULL},
    {"ACOSH", &qData::acosh, &qData::acoshInPlace, 0xA6B70997E74C5266ULL},
    {"ATANH", &qData::atanh, &qData::atanhInPlace, 0x04B4422737CD31DFULL},
    // Taken again when ACOTH stopped rounding its quotient (x + 1)/(x - 1)
    // first, which had cost it up to all its digits for large |x|.
    {"ACOTH", &qData::acoth, &qData::acothInPlace, 0x7C40AEA6A31FA9D5ULL},
    // Taken when SEC and CSC moved from 1 / cos x and 1 / sin x (two
    // roundings) onto the double-double kernels, whose results were checked
    // against mpmath (data/trig.txt).
    {"SEC", &qData::sec, &qData::secInPlace, 0x7F512268A98986B6ULL},
    {"CSC", &qData::csc, &qData::cscInPlace, 0xE32B59335296F8E8ULL},
};

}  // namespace

TEST(ElementFnDigest, EveryResultBitAndFlagAsBefore) {
    for (const Row& row : kRows) {
        const uint64_t copied = digestOf(row.copy, false, row.in);
        const uint64_t inPlace = digestOf(row.copy, true, row.in);
        EXPECT_EQ(copied, row.digest) << row.name << std::hex << " 0x" << copied;
        EXPECT_EQ(inPlace, row.digest) << row.name << std::hex << " 0x" << inPlace;
    }
}

TEST(ElementFnDigest, TheNegativeTestFindsANegativeAtEveryPlace) {
    // Blocks of 256 are tested without a branch per element: a negative
    // element at any place of any block, or of the rest, is found; -0 and
    // the negatives whose upper word holds the sign alone are not negative.
    const double tinyNegative = -std::ldexp(1.0, -1074);
    for (uint32_t n : {1u, 255u, 256u, 257u, 600u}) {
        std::vector<double> v(n, 2.5);
        qRealArray clean(n, v.data());
        const uint32_t dims[1] = {n};
        EXPECT_EQ(clean.anyNegative(dims), 0) << n;
        for (uint32_t at = 0; at < n; ++at) {
            for (double x : {-1.0, -0.0, tinyNegative, -std::numeric_limits<double>::infinity()}) {
                v[at] = x;
                qRealArray a(n, v.data());
                const int expected = (x == -1.0 || x < -1e300) ? 1 : 0;
                ASSERT_EQ(a.anyNegative(dims), expected) << n << " " << at << " " << x;
            }
            v[at] = 2.5;
        }
    }
}

TEST(ElementFnDigest, TheUnitTestsAnswerAndFlagAsComparisonsAtEveryPlace) {
    // The tests of the unit interval pass whole blocks of 256 by their bits
    // and compare element by element only where the answer or a NaN may
    // lie: an element at any place of any block, or of the rest, with or
    // without a NaN before or after it, gives the answer and the invalid
    // flag of comparing every element in turn.
    auto inside = [](const std::vector<double>& v) {
        for (double x : v)
            if (-1.0 < x && x < 1.0) return 1;
        return 0;
    };
    auto outside = [](const std::vector<double>& v) {
        for (double x : v)
            if (!(x <= 1.0 && x >= -1.0)) return 1;
        return 0;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double xs[] = {0.25, -0.999, 1.0, -1.0, 1.0000000000000002, -3.0, inf, -inf, nan, 5e-324, -0.0};
    for (uint32_t n : {1u, 255u, 256u, 257u, 600u}) {
        const uint32_t dims[1] = {n};
        for (double fill : {1.5, -1.0}) {
            for (uint32_t at = 0; at < n; ++at) {
                for (double x : xs) {
                    for (int nanAt : {-1, 0, static_cast<int>(n) - 1}) {
                        std::vector<double> v(n, fill);
                        if (nanAt >= 0) v[nanAt] = nan;
                        v[at] = x;
                        const qRealArray a(n, v.data());
                        // An answer and whether it raised the invalid flag.
                        const auto flagged = [](auto test) {
                            std::feclearexcept(FE_ALL_EXCEPT);
                            const int answer = test();
                            const int flag = std::fetestexcept(FE_INVALID);
                            std::feclearexcept(FE_ALL_EXCEPT);
                            return std::pair<int, int>{answer, flag};
                        };
                        const auto [wantInside, wantInsideFlag] = flagged([&] { return inside(v); });
                        const auto [gotInside, gotInsideFlag] = flagged([&] { return a.anyInsideOpenUnit(dims); });
                        const auto [wantOutside, wantOutsideFlag] = flagged([&] { return outside(v); });
                        const auto [gotOutside, gotOutsideFlag] = flagged([&] { return a.anyOutsideClosedUnit(dims); });
                        ASSERT_EQ(gotInside, wantInside) << n << " " << fill << " " << at << " " << x << " " << nanAt;
                        ASSERT_EQ(gotInsideFlag, wantInsideFlag) << n << " " << fill << " " << at << " " << x << " " << nanAt;
                        ASSERT_EQ(gotOutside, wantOutside) << n << " " << fill << " " << at << " " << x << " " << nanAt;
                        ASSERT_EQ(gotOutsideFlag, wantOutsideFlag)
                            << n << " " << fill << " " << at << " " << x << " " << nanAt;
                    }
                }
            }
        }
    }
}

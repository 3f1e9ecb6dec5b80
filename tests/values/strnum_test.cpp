// String-number conversions against the committed oracle (gen_strings.py:
// Python's float() for STRTONUM, the C "%G" format for NUMTOSTR), the
// pointer list kept right when strings are set one by one, and a picture's
// pixels into a Real matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/qimage.h"
#include "values/qdataarray.h"
#include "values/qreal.h"
#include "values/qstr.h"
#include "value_test_util.h"

namespace {

// Comparing doubles through their bits tells -0.0 from 0.0, which == takes as equal. The memcpy
// reads the representation without breaking the aliasing rules.
uint64_t bitsOf(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double fromBits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// Two hex digits make one byte, so "2B31" gives "+1". Hex lets a text hold blanks and still be one
// column for the >> in loadStrToNum. An odd last digit is dropped.
std::string unhex(const std::string& h) {
    std::string s;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) s.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return s;
}

struct NumCase {
    std::string text;
    double value;
    std::string g;
};

// A line holds three columns parted by blanks: the text in hex, the bits of the expected double in
// hex, and g. A line without the second column makes stoull throw.
std::vector<NumCase> loadStrToNum() {
    std::ifstream in(std::string(TAV_TEST_DATA) + "/strtonum.txt");
    std::vector<NumCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string text, bits, g;
        l >> text >> bits >> g;
        cases.push_back({unhex(text), fromBits(std::stoull(bits, nullptr, 16)), g});
    }
    return cases;
}

// A NaN is matched only as a NaN, whatever its bits; other values must agree in the last bit and
// in the sign of zero.
void expectSameNumber(double got, double want, const std::string& text) {
    if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << "[" << text << "]";
    else EXPECT_EQ(bitsOf(got), bitsOf(want)) << "[" << text << "] got " << got << " want " << want;
}

TEST(StrToNum, AgreesWithPythonFloatOnEveryTextItReads) {
    const std::vector<NumCase> cases = loadStrToNum();
    // A data file that does not open gives an empty list, and the loops below would then pass
    // without checking anything.
    ASSERT_GT(cases.size(), 200u);
    // Scalar path.
    for (const NumCase& c : cases) {
        qStr s(c.text);
        // The start value shows up in the comparison if strToNum leaves r unchanged.
        qReal r(-99.0);
        r.strToNum(s, nullptr);
        expectSameNumber(r.value, c.value, c.text);
    }
    // Array path: every element at once.
    const uint32_t n = static_cast<uint32_t>(cases.size());
    auto src = strVecN(n);
    for (uint32_t i = 0; i < n; ++i) src->setStringAt(i, cases[i].text);
    auto out = realVecN(n);
    out->strToNum(*src, src.dims);
    for (uint32_t i = 0; i < n; ++i) expectSameNumber(out->realAt(i), cases[i].value, cases[i].text);
}

// The 7.5 put in beforehand must survive: a text with no number is not read as 0.
TEST(StrToNum, TextWithoutANumberLeavesTheValue) {
    for (const char* t : {"", "   ", "abc", "+", "-", "+-1", "--2", ".", "e5", "\"1\""}) {
        qStr s(t);
        qReal r(7.5);
        r.strToNum(s, nullptr);
        EXPECT_EQ(r.value, 7.5) << "[" << t << "]";
    }
    // A number followed by anything reads as the number.
    qStr s("12abc");
    qReal r(0.0);
    r.strToNum(s, nullptr);
    EXPECT_EQ(r.value, 12.0);
}

TEST(NumToStr, PrintsLikeTheCFormat) {
    std::ifstream in(std::string(TAV_TEST_DATA) + "/numtostr.txt");
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string bits, g;
        l >> bits >> g;
        const double x = fromBits(std::stoull(bits, nullptr, 16));
        qReal v(x);
        qStr out;
        v.numToStr(out, nullptr);
        EXPECT_EQ(out.text, g) << bits;
        ++count;
    }
    // Guards against a missing or cut data file, with which the loop would compare little or
    // nothing.
    EXPECT_GT(count, 100);
}

TEST(StrArray, PointerListFollowsStringsSetOneByOne) {
    auto a = strVec({"a", "b", "c"}, true);
    ASSERT_NE(a->pointerList(), nullptr);
    // Long strings move their characters to the heap.
    const std::string longText(100, 'x');
    a->setStringAt(1, longText);
    a->setStringAt(0, longText + "y");
    // Addresses are compared, not characters, so an entry still pointing at a string's former
    // buffer fails without being read through.
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(a->pointerList()[i], a->stringAt(i).data()) << i;
    EXPECT_STREQ(a->pointerList()[2], "c");
}

TEST(BitmapToArrays, ColourNumbersRowByRow) {
    qPixelImage image;
    image.width = 3;
    image.height = 2;
    image.pixels = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF};
    const uint32_t dims[2] = {2, 3};
    qDataArray m(2);
    int err = 0;
    m.buildShape(dims, 2, VT_REAL, &err);
    ASSERT_EQ(err, 0);
    m.bitmapToArrays(image, dims, &err);
    EXPECT_EQ(err, 0);
    // A pixel 0xRRGGBB becomes red * 65536 + green * 256 + blue: 0xFF0000 is 255 * 65536 =
    // 16711680, and 0x123456 is 1193046. The fourth pixel, 0x0000FF, starts the second row because
    // the width is 3.
    const double want[2][3] = {{0, 16711680, 65280}, {255, 0x12 * 65536 + 0x34 * 256 + 0x56, 16777215}};
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(m.elementAt(y)->realAt(x), want[y][x]) << y << "," << x;
    // Takes the same dims that buildShape was given.
    m.freeElements(dims);
}

}  // namespace

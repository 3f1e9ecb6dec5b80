/*
 * Checks number-to-text conversion, the parsing of text into a range-limited long double, and the
 * reading of available memory from a file. The converters write into the caller's string, so one
 * string serves many checks in turn. The parser fills two outputs, the value and the text to show
 * for it, and rewrites that text only when the value had to be clamped.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/qnumtext.h"

namespace {

TEST(NumberText, Integers) {
    std::string s;
    EXPECT_EQ(intToString(s, -5, 10), "-5");
    EXPECT_EQ(&intToString(s, 0, 10), &s);
    EXPECT_EQ(s, "0");
    EXPECT_EQ(intToString(s, INT32_MIN, 10), "-2147483648");
    EXPECT_EQ(intToString(s, 255, 16), "ff");
    EXPECT_EQ(intToString(s, -1, 16), "ffffffff");  // no minus sign outside radix 10
    // Outside radix 10 the 32-bit pattern is read as unsigned: -5 becomes 2^32 - 5, which takes 32
    // binary digits.
    EXPECT_EQ(intToString(s, -5, 2), "11111111111111111111111111111011");
    EXPECT_EQ(intToString(s, 35, 36), "z");
    EXPECT_EQ(intToString(s, 7, 1), "");
    EXPECT_EQ(intToString(s, 7, 37), "");
    EXPECT_EQ(longToString(s, -1234567890123L, 10), "-1234567890123");
    EXPECT_EQ(longToString(s, LONG_MIN, 10), "-9223372036854775808");
    EXPECT_EQ(longToString(s, -1, 16), "ffffffffffffffff");
    EXPECT_EQ(longToString(s, 8, 8), "10");
}

TEST(NumberText, Doubles) {
    struct Case { double v; int precision; const char* text; };
    // Precision counts significant digits as in printf's %g, with 0 meaning six here. At precision
    // 4, 123456.7 has exponent 5, which is not below the precision, so it prints as 1.235e+05,
    // while six digits give 123457.
    const Case cases[] = {
        {0.1, 0, "0.1"},
        {123456.7, 4, "1.235e+05"},
        {123456.7, 0, "123457"},
        {1.0 / 3.0, 3, "0.333"},
        {1e-5, 0, "1e-05"},
        {-2.5, 2, "-2.5"},
        {100.0, 1, "1e+02"},
        {0.0, 5, "0"},
        {1.0 / 3.0, -1, "0.333333"},  // a negative precision is the default six
    };
    std::string s;
    for (const Case& c : cases) EXPECT_EQ(doubleToString(s, c.v, c.precision), c.text) << c.v;
}

TEST(NumberText, LongDoubles) {
    std::string s;
    // Beyond the range of a double, so the value must stay a long double all the way to the text.
    EXPECT_EQ(longDoubleToString(s, 1e400L, 0), "1e+400");
    EXPECT_EQ(longDoubleToString(s, 0.1L, 0), "0.1");
    EXPECT_EQ(longDoubleToString(s, 2.0L / 3.0L, 19), "0.6666666666666666667");
}

TEST(NumberText, LargePrecisionDoesNotOverflow) {
    // The full decimal expansion of a double can run to hundreds of digits;
    // the text must be whole, not cut at a fixed buffer.
    std::string s;
    doubleToString(s, 0.1, 60);
    EXPECT_EQ(s, "0.1000000000000000055511151231257827021181583404541015625");
    // The smallest positive double has 751 significant digits, so precision 800 asks for all of
    // them; 1200 characters hold these plus the point and exponent.
    doubleToString(s, 5e-324, 800);
    char expected[1200];
    std::snprintf(expected, sizeof expected, "%0.*g", 800, 5e-324);
    EXPECT_EQ(s, expected);
    EXPECT_GT(s.size(), 700u);
}

TEST(NumberText, LocaleDoesNotChangeTheDecimalPoint) {
    const char* names[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C.UTF-8"};
    // Copied into a string because a later setlocale call may overwrite the buffer it returned.
    std::string old = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : names) {
        if (!std::setlocale(LC_NUMERIC, name)) continue;
        std::string s;
        EXPECT_EQ(doubleToString(s, 0.5, 0), "0.5") << name;
        long double v = 0;
        parseClampedLongDouble("2.75", s, v);
        EXPECT_EQ(v, 2.75L) << name;
    }
    std::setlocale(LC_NUMERIC, old.c_str());
}

TEST(ClampedLongDouble, ClampsAndKeepsText) {
    initLongDoubleLimits();
    EXPECT_EQ(qLongDoubleUpperLimit, std::pow(10.0L, 309.0L));
    EXPECT_EQ(qLongDoubleLowerLimit, -std::pow(10.0L, 309.0L));
    struct Case { const char* text; long double value; const char* out; };
    // The limit lies above the largest double, about 1.8e308, so 1e308 passes unchanged while
    // 1e400 is clamped and its text rewritten.
    const long double limit = std::pow(10.0L, 309.0L);
    const Case cases[] = {
        {"1e400", limit, "1e+309"},
        {"-1e400", -limit, "-1e+309"},
        {"1e99999", limit, "1e+309"},       // beyond even long double
        {"12abc", 12.0L, "12abc"},
        {"   -3.5e2xyz", -350.0L, "   -3.5e2xyz"},
        {"1e308", 1e308L, "1e308"},          // inside the limits
        {"1e", 1.0L, "1e"},
        {".5", 0.5L, ".5"},
        {"abc", 0.0L, "abc"},
        {"", 0.0L, ""},
        {"inf", limit, "1e+309"},           // an infinity is clamped like any huge value
        {"-Infinity", -limit, "-1e+309"},
        {" +INF", limit, "1e+309"},
        {".inf", 0.0L, ".inf"},             // a point is not a number's start here
        {"nan", 0.0L, "nan"},               // not a number in a number field
        {"0x10", 0.0L, "0x10"},             // no hexadecimal floats either
        {"+7", 7.0L, "+7"},
    };
    for (const Case& c : cases) {
        // Odd starting values show that both outputs are written even when no number is found, as
        // with "abc".
        std::string out = "previous";
        long double v = -99;
        parseClampedLongDouble(c.text, out, v);
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(out, c.out) << c.text;
    }
    std::string out = "x";
    long double v = 5;
    parseClampedLongDouble(nullptr, out, v);
    EXPECT_EQ(v, 0.0L);
    EXPECT_EQ(out, "");
}

TEST(MemoryQuery, ReadsMemAvailable) {
    std::string dir = TAV_TEST_DATA;
    uint64_t bytes = 7;
    ASSERT_TRUE(readAvailableMemory((dir + "/meminfo_available.txt").c_str(), bytes));
    EXPECT_EQ(bytes, 5678912ull * 1024);
    // An old kernel without MemAvailable: free + buffers + cached.
    ASSERT_TRUE(readAvailableMemory((dir + "/meminfo_old.txt").c_str(), bytes));
    EXPECT_EQ(bytes, (1000ull + 200 + 3000) * 1024);
    // Set again so that the check below can tell that a failed read leaves the output untouched.
    bytes = 7;
    EXPECT_FALSE(readAvailableMemory((dir + "/no_such_meminfo.txt").c_str(), bytes));
    EXPECT_EQ(bytes, 7u);
    // The amount varies from run to run, so only a lower bound of 262144 bytes is checked.
    EXPECT_GT(availablePageFileMemory(), 256u * 1024);
}

}  // namespace

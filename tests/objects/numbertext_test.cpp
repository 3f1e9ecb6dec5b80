// Number texts split at the exponent letter, texts from outside included,
// and the typeset number written as RTF.
#include <gtest/gtest.h>

#include <string>

#include "docmodel/qrtfout.h"
#include "objects/qnumbertext.h"

namespace {

// Owns copies of the parts, because the pointers in qNumberParts lead into a buffer that is gone
// once split returns.
struct Split {
    std::string mantissa;
    bool hasExponent = false;
    std::string exponent;
    bool sign = false;
};

Split split(const char* text) {
    std::string buffer(text);
    // The pushed NUL makes buffer.size() count the terminator, so the upper bound checked below is
    // one past it.
    buffer.push_back(0);  // room for nothing more: the split stays inside
    qNumberParts p = formatNumberParts(buffer.data());
    Split s;
    // The mantissa has no NUL of its own, so its length decides: 0 for "1E+05", 1 for "-1E-010",
    // where just the minus stays.
    s.mantissa.assign(buffer.data(), std::size_t(p.mantissaLength));
    s.hasExponent = p.exponent != nullptr;
    if (p.exponent) {
        EXPECT_GE(p.exponent, buffer.data());
        EXPECT_LE(p.exponent + p.exponentLength, buffer.data() + buffer.size());
        s.exponent.assign(p.exponent, std::size_t(p.exponentLength));
        // The exponent must end in a NUL within the same buffer, even after its plus and leading
        // zeros are dropped: "1.0E+012" gives "12".
        EXPECT_EQ(p.exponent[p.exponentLength], 0) << text;
    }
    s.sign = p.hasSign(buffer.data());
    return s;
}

// The sign column is the multiplication sign: it needs an exponent and a mantissa other than a
// bare 1 or -1, so "1.0E+012" has it and "1E+05" does not.
TEST(NumberText, SplitsAtTheExponent) {
    struct Case {
        const char* text;
        const char* mantissa;
        bool exp;
        const char* exponent;
        bool sign;
    } cases[] = {
        {"2.5E-03", "2.5", true, "-3", true},
        {"2.5E-003", "2.5", true, "-3", true},
        {"1.0E+012", "1.0", true, "12", true},
        {"1E+05", "", true, "5", false},
        {"1E+005", "", true, "5", false},
        {"-1E-010", "-", true, "-10", false},
        {"6.02E+000", "6.02", true, "0", true},
        {"6.02E-00", "6.02", true, "-0", true},
        {"3.25", "3.25", false, "", false},
        {"-17", "-17", false, "", false},
        {"1.23E+05", "1.23", true, "5", true},
        {"1E5", "", true, "5", false},
        {"-2E+100", "-2", true, "100", true},
        // From outside: 'E' first, 'E' last, a sign alone, several 'E's.
        {"E+05", "", true, "5", false},
        {"2.5E", "2.5", false, "", false},
        {"2.5E-", "2.5", false, "", false},
        {"1E2E3", "1E2", true, "3", true},
        {"", "", false, "", false},
        {"E", "", false, "", false},
    };
    for (const Case& c : cases) {
        const Split s = split(c.text);
        EXPECT_EQ(s.mantissa, c.mantissa) << c.text;
        EXPECT_EQ(s.hasExponent, c.exp) << c.text;
        EXPECT_EQ(s.exponent, c.exponent) << c.text;
        EXPECT_EQ(s.sign, c.sign) << c.text;
    }
}

// Padding counts the characters of the source text, not those shown: "6.02E+000" has 9, so width
// 12 puts 3 blanks in front. A width below the length neither pads nor cuts.
TEST(NumberText, RtfForms) {
    struct Case {
        const char* text;
        int width;
        std::string rtf;
    } cases[] = {
        {"2.5E-003", 0, "2.5{\\f2 \xB4}10{\\super -3}"},
        {"2.5E-03", 0, "2.5{\\f2 \xB4}10{\\super -3}"},
        {"1E+005", 0, "10{\\super 5}"},
        {"-1E+005", 0, "-10{\\super 5}"},
        {"3.25", 8, "    3.25"},
        {"3.25", 4, "3.25"},
        {"3.25", 2, "3.25"},
        {"6.02E+000", 12, "   6.02{\\f2 \xB4}10{\\super 0}"},
    };
    for (const Case& c : cases) {
        qRtfOut out;
        writeRtfNumber(out, c.text, c.width);
        out.flush();
        EXPECT_EQ(out.text(), c.rtf) << c.text;
    }
}

// The size is 0.6 of the number's, rounded: 8 gives 4.8, so 5. Passing true raises anything
// smaller to 7, which leaves 12 (7.2, so 7) and 20 unchanged.
TEST(NumberText, ExponentSizes) {
    EXPECT_EQ(qExponentPoints(8, true), 7);
    EXPECT_EQ(qExponentPoints(8, false), 5);
    EXPECT_EQ(qExponentPoints(12, true), 7);
    EXPECT_EQ(qExponentPoints(12, false), 7);
    EXPECT_EQ(qExponentPoints(20, true), 12);
}

}  // namespace

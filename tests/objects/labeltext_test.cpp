// Label texts: the tokenizer's codes, off forms, blanks and digits, texts
// from outside (a lone last backslash, digits beyond three, nothing past
// the NUL), and the RTF writer's table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docmodel/qrtfout.h"
#include "objects/qlabeltext.h"

namespace {

// The tokens as a compact text: runs in quotes, codes by name.
std::string tokens(const char* text, bool rtf = false) {
    static const char* names[] = {"run", "b", "i", "u", "g", "sp", "sb", "s", "n", "up", "dn", "?"};
    qLabelReader r(text, rtf);
    qLabelToken t;
    std::string out;
    while (r.next(t)) {
        if (!out.empty()) out += ' ';
        if (t.code == qLabelCode::Run) {
            out += '"' + std::string(t.text, std::size_t(t.length)) + '"';
            continue;
        }
        out += names[int(t.code)];
        if (t.off) out += '0';
        if (t.code == qLabelCode::Up || t.code == qLabelCode::Down) out += ':' + std::to_string(t.number);
    }
    return out;
}

TEST(LabelText, Tokens) {
    struct Case {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"", ""},
        {"abc", "\"abc\""},
        {"a\\b b", "\"a\" b \"b\""},
        {"a\\b0 b", "\"a\" b0 \"b\""},
        {"x\\sp2", "\"x\" sp \"2\""},
        {"x\\sp0", "\"x\" sp \"0\""},
        {"x\\s0 y", "\"x\" s0 \"y\""},
        {"x\\s y", "\"x\" s \"y\""},
        {"\\\\", "\"\\\""},
        {"a\\\\b", "\"a\\\" \"b\""},
        {"\\up6 b", "up:6 \"b\""},
        {"\\up1234x", "up:123 \"x\""},
        {"\\upper", "up:0 \"per\""},
        {"\\dn12  z", "dn:12 \" z\""},
        {"\\q", "?"},
        {"\\q z", "? \"z\""},
        {"\\Bx", "? \"x\""},
        {"\\n0a\\nb", "n0 \"a\" n \"b\""},
        {"\\g a\\g0 b", "g \"a\" g0 \"b\""},
        {"\\d x", "? \"x\""},
        {"\\u\\u0", "u u0"},
        {"ab\\", "\"ab\""},   // a lone last backslash ends the text
        {"\\", ""},
        {"a\\sb1", "\"a\" sb \"1\""},
    };
    for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.tokens) << c.text;
    // The RTF reader leaves the digits of \up and \dn to the next run.
    EXPECT_EQ(tokens("a\\up6 b", true), "\"a\" up:0 \"6 b\"");
}

TEST(LabelText, NothingIsReadPastTheNul) {
    // The text ends at its NUL even inside a code.
    const char bytes[] = {'a', '\\', 's', 0, 'p', 'X', 0};
    EXPECT_EQ(tokens(bytes), "\"a\" s");
    const char bytes2[] = {'\\', 'u', 'p', '1', 0, '2', 0};
    EXPECT_EQ(tokens(bytes2), "up:1");
}

std::string rtf(const char* text, int font = 0) {
    qRtfOut out;
    writeRtfLabelText(out, text, font);
    out.flush();
    return out.text();
}

TEST(LabelText, RtfTable) {
    struct Case {
        const char* text;
        int font;
        const char* rtf;
    } cases[] = {
        {"x\\sp2", 0, "\\f0 x\\super 2\\nosupersub \\up0 \\dn0 "},
        {"a\\up6 b", 0, "\\f0 a\\up6  b\\up0 \\dn0 "},
        {"", 0, "\\up0 \\dn0 "},
        {"\\\\", 1, "\\f1 \\\\\\up0 \\dn0 "},
        {"\\q", 0, "\\f0  \\up0 \\dn0 "},
        {"{x}", 0, "\\f0 \\{x\\}\\up0 \\dn0 "},
        {"\\b bold\\b0 \\i it", 3,
         "\\f3 \\b bold\\b0 \\i it\\i0 \\up0 \\dn0 "},
        {"\\g a\\u b", 1, "\\f1 \\f2 a\\ul b\\f1 \\ul0 \\up0 \\dn0 "},
        {"\\g a\\g0 b", 1, "\\f1 \\f2 a\\f1 b\\up0 \\dn0 "},
        {"x\\sb1\\s0 y", 0, "\\f0 x\\sub 1\\nosupersub y\\up0 \\dn0 "},
        {"x\\s y", 0, "\\f0 x y\\nosupersub \\up0 \\dn0 "},
        {"a\\nb\\n0c", 0, "\\f0 a\\line b\\line c\\up0 \\dn0 "},
        {"\\dn1234x", 0, "\\f0 \\dn1234 x\\up0 \\dn0 "},
        {"\\up7", 0, "\\f0 \\up7\\up0 \\dn0 "},
    };
    for (const Case& c : cases) EXPECT_EQ(rtf(c.text, c.font), c.rtf) << c.text;
}

}  // namespace

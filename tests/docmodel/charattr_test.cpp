// Character attributes: resolve and reduce against a style, the differences
// mask, the "\plain" test, the stored forms and the RTF control words.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "docmodel/qcharattr.h"
#include "docmodel/qrtfout.h"
#include "docmodel/qstyletable.h"
#include "tests/docmodel/docmodel_helpers.h"

namespace {

// The low six bits of styleBits hold three two-bit states, bold in bits 4-5, italic in 2-3,
// underline in 0-1: 1 is on, 2 off, 3 inherit. Here bold and underline are on and italic is off,
// giving 0xD9.
qCharAttr resolvedSample() { return qCharAttr{4, 10, 2, 0, 0xC0 | (1 << 4) | (2 << 2) | 1}; }

TEST(CharAttr, AllInheritResolvesToTheStyleAndReducesBack) {
    qStyleAttr style;
    style.chars = resolvedSample();
    style.chars.styleBits = 0x15;  // bits 6-7 of the style clear
    qCharAttr a;                   // all inherit, bits 6-7 set
    resolveCharAttr(a, style);
    EXPECT_EQ(a.fontIndex, 4);
    EXPECT_EQ(a.size, 10);
    EXPECT_EQ(a.colorIndex, 2);
    EXPECT_EQ(a.vpos, 0);
    EXPECT_EQ(a.styleBits & 0x3F, 0x15);
    EXPECT_EQ(a.styleBits & 0xC0, 0xC0);  // bits 6-7 left as they were
    // Each field now equals the style's, so reducing turns it back into its inherit value and the
    // default attribute returns.
    reduceCharAttr(a, style);
    EXPECT_EQ(a, (qCharAttr{223, 223, 223, 112, 0xFF}));
}

TEST(CharAttr, ResolveKeepsSetFieldsAndResolvesStatesPairByPair) {
    qCharAttr style = resolvedSample();
    // Font, colour and italic are set and must win over the style; size, vpos, bold and underline
    // inherit. Italic stays 1 although the style has 2.
    qCharAttr a{7, CHAR_INHERIT, 1, VPOS_INHERIT, uint8_t(0xC0 | (3 << 4) | (1 << 2) | 3)};
    resolveCharAttr(a, style);
    EXPECT_EQ(a, (qCharAttr{7, 10, 1, 0, uint8_t(0xC0 | (1 << 4) | (1 << 2) | 1)}));
}

TEST(CharAttr, DifferencesMask) {
    qCharAttr a = resolvedSample(), b = a;
    b.styleBits = uint8_t((b.styleBits & ~0x30) | (2 << 4));
    uint16_t m = 0;
    markCharAttrDifferences(m, a, b);
    EXPECT_EQ(m, DIFF_BOLD);
    b.colorIndex = 9;
    m = 0;
    markCharAttrDifferences(m, a, b);
    // b still differs in bold, so the mask holds the bold bit and the colour bit together.
    EXPECT_EQ(m, 0x24);
    m = DIFF_FONT;  // bits already set stay set
    markCharAttrDifferences(m, a, a);
    EXPECT_EQ(m, DIFF_FONT);
}

// The answer is 1 when a field other than the style bits changed from prev and now equals ref:
// font 3 to 5 does not count, 3 to 0 does.
TEST(CharAttr, NeedsPlainOnlyForAReturnToTheReference) {
    qCharAttr ref{0, 12, 0, 0, 0xEA}, prev{3, 12, 0, 0, 0xEA};
    qCharAttr cur = prev;
    cur.styleBits = 0xDA;
    EXPECT_EQ(charAttrNeedsPlain(cur, prev, ref), 0);  // style bits alone
    cur = prev;
    cur.fontIndex = 5;
    EXPECT_EQ(charAttrNeedsPlain(cur, prev, ref), 0);  // changed, not to the reference
    cur.fontIndex = 0;
    EXPECT_EQ(charAttrNeedsPlain(cur, prev, ref), 1);
    cur = prev;
    prev.vpos = 1;
    // One returning field is enough: vpos goes from 1 to the reference's 0 while the font stays at
    // 3, away from the reference's 0.
    EXPECT_EQ(charAttrNeedsPlain(cur, prev, ref), 1);
}

// Gives the control words that lead from prev to cur; equal attributes would give an empty text.
std::string rtf(const qCharAttr& cur, const qCharAttr& prev) {
    qRtfOut out;
    EXPECT_EQ(writeRtfCharAttrs(cur, out, prev), 1);
    return out.text();
}

// Works on a copy, so base stays unchanged and calls can be nested to alter several fields.
qCharAttr with(qCharAttr a, int field, int v) {
    switch (field) {
        case 0: a.fontIndex = uint8_t(v); break;
        case 1: a.size = uint8_t(v); break;
        case 2: a.colorIndex = uint8_t(v); break;
        case 3: a.vpos = int8_t(v); break;
        default: a.styleBits = uint8_t(v); break;
    }
    return a;
}

// Sizes go out in half points, 12 as \fs24, and colour index 2 as \cf3, one higher, while a font
// index is written as it is.
TEST(CharAttr, RtfControlWords) {
    const qCharAttr base{0, 10, 0, 0, 0xEA};  // all three states off
    struct Case {
        qCharAttr cur, prev;
        const char* want;
    } cases[] = {
        {with(base, 1, 12), base, "\\fs24"},
        {with(base, 2, 2), base, "\\cf3"},
        {with(base, 0, 5), base, "\\f5"},
        {with(base, 3, 1), base, "\\sub"},
        {with(base, 3, -1), base, "\\super"},
        {base, with(base, 3, 1), "\\nosupersub"},      // back to normal, said in so many words
        {with(base, 4, 0xDA), base, "\\b"},            // bold on
        {base, with(base, 4, 0xDA), "\\b0"},
        {with(base, 4, 0xFA), with(base, 4, 0xDA), ""},  // bold on -> inherit
        {with(base, 4, 0xE6), base, "\\i"},
        {with(base, 4, 0xE9), base, "\\ul"},
        {with(with(with(base, 0, 2), 1, 9), 4, 0xD9), base, "\\f2\\fs18\\b\\ul"},
        {with(base, 1, CHAR_INHERIT), base, ""},      // an unresolved value says nothing
        {with(base, 3, VPOS_INHERIT), base, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(rtf(c.cur, c.prev), c.want);
}

TEST(CharAttr, RecordTapeAndWrongTag) {
    qCharAttr a{1, 2, 3, -4, 0xD5};
    Bytes b = writtenBytes("c.rec", [&](qFileStream& f) { EXPECT_EQ(writeCharAttr(a, f), 1); });
    // Tag 7 comes first, then one byte per field; vpos -4 is stored as 0xFC.
    EXPECT_EQ(b, (Bytes{7, 1, 2, 3, 0xFC, 0xD5}));
    std::string path = tavTmpPath("c.rec");
    qCharAttr r;
    {
        // The inner block closes this reader before the same path is written again below.
        qFileStream f(path, 'r');
        EXPECT_EQ(readCharAttr(r, f), 1);
    }
    EXPECT_EQ(r, a);
    b[0] = 6;
    tavWriteFile(path, b);
    qFileStream f(path, 'r');
    qCharAttr untouched;
    EXPECT_EQ(readCharAttr(untouched, f), 0);
    EXPECT_TRUE(f.good());  // a wrong tag is no stream error
    EXPECT_EQ(untouched, qCharAttr{});

    qTape t;
    writeCharAttrToTape(a, t);
    // The tape form has the same five field bytes but no tag.
    EXPECT_EQ(tavTapeBytes(t), (Bytes{1, 2, 3, 0xFC, 0xD5}));
    const uint8_t four[4] = {9, 9, 9, 9};
    qTape shortTape(four, 4);
    // One byte short: r still holds a from the file read, so a failed read must not leave some of
    // the 9s in it.
    EXPECT_EQ(readCharAttrFromTape(r, shortTape), 0);
    EXPECT_EQ(r, a);
    EXPECT_TRUE(shortTape.failed());
}

}  // namespace

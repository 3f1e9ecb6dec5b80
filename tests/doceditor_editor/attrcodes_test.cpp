// The inline attribute code classes: clamping, inherit encodings, the
// style-byte field rules, the merge under a mask and the reader of a run of
// codes.
#include <gtest/gtest.h>

#include <cstdint>

#include "doceditor/editor/qdocattrcodes.h"
#include "foundation/qstream.h"

namespace {

TEST(AttrCodes, SetValueClampsAndEncodes) {
    struct Case {
        const char* what;
        qParam* p;
        int set;
        uint8_t held;
        uint8_t byte;
        bool inherit;
    };
    qFontSizeX size300, sizeNeg;
    qVposX vposHigh, vposNeg3;
    qFontNumX font5;
    qColorNumX color0;
    const Case cases[] = {
        {"size 300", &size300, 300, 223, 255, true},
        {"size -5", &sizeNeg, -5, 0, 32, false},
        {"vpos 200", &vposHigh, 200, 112, 255, true},
        {"vpos -3", &vposNeg3, -3, uint8_t(-3), 140, false},
        {"font 5", &font5, 5, 5, 37, false},
        {"colour 0", &color0, 0, 0, 32, false},
    };
    for (const Case& c : cases) {
        c.p->setValue(c.set);
        EXPECT_EQ(c.p->value(), c.held) << c.what;
        uint8_t b[3] = {9, 9, 9};
        c.p->encode(b);
        EXPECT_EQ(b[1], c.byte) << c.what;
        EXPECT_EQ(b[2], 0) << c.what;
        EXPECT_EQ(c.p->isInherit(), c.inherit) << c.what;
        EXPECT_EQ(c.p->codeLength(), 3);
        // Decoding the encoded code gives the value back.
        c.p->makeInherit();
        c.p->decode(b);
        EXPECT_EQ(c.p->value(), c.held) << c.what;
    }
}

TEST(AttrCodes, CodeBytesOfTheFiveClasses) {
    uint8_t b[3];
    qFontNumX(1).encode(b);
    EXPECT_EQ(b[0], PC_FONT);
    qFontSizeX(12).encode(b);
    EXPECT_EQ(b[0], PC_SIZE);
    qBiuX(0xDA).encode(b);
    EXPECT_EQ(b[0], PC_BIU);
    EXPECT_EQ(b[1], 0xDA);
    qVposX(3).encode(b);
    EXPECT_EQ(b[0], PC_VPOS);
    EXPECT_EQ(b[1], 0x92);
    qColorNumX(2).encode(b);
    EXPECT_EQ(b[0], PC_COLOR);
    // The tape form is the same three bytes.
    qTape tape(16);
    qVposX(-3).writeToTape(tape);
    ASSERT_EQ(tape.position(), 3u);
    EXPECT_EQ(tape.buffer()[0], PC_VPOS);
    EXPECT_EQ(tape.buffer()[1], 140);
    EXPECT_EQ(tape.buffer()[2], 0);
}

TEST(AttrCodes, StyleByteFields) {
    // Equal byte: every field becomes inherit, bits 6-7 stay.
    qBiuX same(0xDA);
    same.inheritIfEqual(0xDA);
    EXPECT_EQ(same.value(), 0xFF);
    EXPECT_TRUE(same.isInherit());
    // Only the equal fields: bold on (1) differs from off (2).
    qBiuX bold(0xDA);
    bold.inheritIfEqual(0xEA);
    EXPECT_EQ(bold.value(), 0xDF);
    // inheritFrom on 255 copies all three fields.
    qBiuX all;
    all.inheritFrom(0xD6);
    EXPECT_EQ(all.value(), 0xD6);
    // A field that is set keeps its value.
    qBiuX part(0xDF);
    part.inheritFrom(0xEA);
    EXPECT_EQ(part.value(), 0xDA);
    // Other classes: inherit takes the argument, a set value stays.
    qFontNumX f;
    f.inheritFrom(7);
    EXPECT_EQ(f.value(), 7);
    f.inheritFrom(9);
    EXPECT_EQ(f.value(), 7);
    f.inheritIfEqual(7);
    EXPECT_TRUE(f.isInherit());
}

TEST(AttrCodes, MergeStyleBitsTakesOnlyTheMaskedFields) {
    struct Case {
        uint8_t oldBits, newBits;
        int mask;
        uint8_t out;
    };
    const Case cases[] = {
        {0xE5, 0xDA, CAM_BOLD, 0xD5},        // bold from new, italic/underline from old
        {0xE5, 0xDA, CAM_ITALIC, 0xE9},
        {0xE5, 0xDA, CAM_UNDERLINE, 0xE6},
        {0xE5, 0xDA, CAM_STYLE_BITS, 0xDA},
        {0xE5, 0x1A, 0, 0x25},               // bits 6-7 always from new
    };
    for (const Case& c : cases)
        EXPECT_EQ(mergeStyleBits(c.oldBits, c.newBits, c.mask), c.out) << int(c.mask);
}

TEST(AttrCodes, ReadAttrCodesAppliesTheRunAndResolves) {
    const qCharAttr style{0, 12, 0, 0, 0xEA};
    const uint8_t text[] = {1, 64, 0, 4, 140, 0, 'A', 0};
    qCharAttr a{CHAR_INHERIT, CHAR_INHERIT, CHAR_INHERIT, VPOS_INHERIT, 0xFF};
    EXPECT_EQ(readAttrCodes(text, a, style), 6);
    EXPECT_EQ(a.fontIndex, 32);
    EXPECT_EQ(a.vpos, -3);
    EXPECT_EQ(a.size, 12);        // inherit resolved from the style
    EXPECT_EQ(a.styleBits, 0xEA);
    // Bounded form over paragraph text, from a position.
    qCharAttr b{CHAR_INHERIT, CHAR_INHERIT, CHAR_INHERIT, VPOS_INHERIT, 0xFF};
    qParaText t(reinterpret_cast<const char*>(text), 7);
    EXPECT_EQ(readAttrCodes(t, 3, b, style), 3);
    EXPECT_EQ(b.vpos, -3);
    EXPECT_EQ(b.fontIndex, 0);
    // No text: nothing consumed, attr left unresolved.
    qCharAttr c{CHAR_INHERIT, CHAR_INHERIT, CHAR_INHERIT, VPOS_INHERIT, 0xFF};
    EXPECT_EQ(readAttrCodes(nullptr, c, style), 0);
    EXPECT_EQ(c.size, CHAR_INHERIT);
}

}  // namespace

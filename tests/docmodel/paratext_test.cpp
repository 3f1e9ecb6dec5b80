// Paragraph text and paragraph format records: base-223 numbers, operand
// encodings, the format record byte for byte, the tape form and the
// moves between document and undo log.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "docmodel/qparaquery.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "foundation/qmemory.h"
#include "tests/docmodel/docmodel_helpers.h"

namespace {

TEST(ParaText, Base223Numbers) {
    uint8_t b[2];
    struct Case {
        long v;
        uint8_t lo, hi;
    } cases[] = {{0, 32, 32}, {-7, 32, 32}, {300, 109, 33}, {60000, 32, 255}, {49729, 32, 255}, {49728, 254, 254}};
    for (const Case& c : cases) {
        encodeBase223(c.v, b);
        EXPECT_EQ(b[0], c.lo) << c.v;
        EXPECT_EQ(b[1], c.hi) << c.v;
    }
    EXPECT_EQ(decodeBase223(32, 255), B223_NONE);
    EXPECT_EQ(decodeBase223(109, 33), 300);
}

TEST(ParaText, AttributeOperands) {
    qCharAttr a;
    applyAttrCode(a, PC_VPOS, 255);
    EXPECT_EQ(a.vpos, 112);
    applyAttrCode(a, PC_VPOS, 143);
    EXPECT_EQ(a.vpos, 0);
    applyAttrCode(a, PC_VPOS, 32);
    EXPECT_EQ(a.vpos, -111);
    applyAttrCode(a, PC_FONT, 255);
    EXPECT_EQ(a.fontIndex, CHAR_INHERIT);
    auto p = makePara(str({1, 34, 0, 2, 44, 0}));
    qCharAttr r;
    EXPECT_EQ(applyAttrCodes(*p, 0, r), 0);
    EXPECT_EQ(r.fontIndex, 2);
    EXPECT_EQ(r.size, 12);
}

TEST(ParaText, SteppingNeverReadsPastTheLength) {
    std::string s = str({'a', 21, 40, 0, 'b', 15, '1'});  // an element cut by the length
    qParaText t(s.data(), int32_t(s.size()));
    EXPECT_EQ(t.next(0), 1);
    EXPECT_EQ(t.next(1), 4);
    EXPECT_EQ(t.next(5), 8);  // no terminator before the end: one past it
    EXPECT_EQ(t.at(7), 0);
    EXPECT_EQ(t.at(-1), 0);
    EXPECT_STREQ(formatCaption(PC_FIGURE_CAPTION, 12), "Figure 12");
    EXPECT_STREQ(formatCaption(PC_REFERENCE_CAPTION, 49729), "49729");
    EXPECT_EQ(captionText(PC_TABLE_CAPTION, 3), "Table 3");
}

Bytes emptyRecord() {
    Bytes want = {5, 0, 0, 0, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 3; ++i) want.insert(want.end(), {0x99, 0x76, 0x96, 0xFE});
    want.insert(want.end(), {8, 0, 0, 7, 0xDF, 0xDF, 0xDF, 0x70, 0xFF});
    return want;
}

// Texts from outside: every element whole and of its code's layout, or the
// text is refused.
TEST(ParaText, ValidTextsFromOutside) {
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain " + str({0xE9, 0, 11, 12, 13}) + "end", true},
        {str({1, 33, 0, 2, 44, 0, 3, 0xDA, 0, 4, 146, 0, 5, 35, 0}) + "x", true},
        {str({9, 32, 32, 32, 32, 0, 21, 32, 32, 0, 22, 33, 32, 32, 32, 0}), true},
        {str({23, 33, 32, 0, 24, 33, 32, 0, 25, 33, 32, 0, 26, 0, 27, 33, 0}), true},
        {str({15, '_', 0, 16, '-', 0, 17, '1', '2', 0, 18, '4', '9', '7', '2', '9', 0}), true},
        {str({21, 32}), false},                   // cut off at the end
        {str({21, 32, 32}), false},
        {str({9, 32, 32, 32, 32}), false},
        {str({3, 0, 0}) + "x", false},              // no operand
        {str({1, 33, 'x', 0}), false},              // no terminator where it belongs
        {str({26, 33, 0}), false},
        {str({22, 33, 32, 32, 0}), false},          // an equation one number short
        {str({15, 'a', 0}), false},
        {str({15, 0}), false},
        {str({15, '1', '2', '3', '4', '5', '6', 0}), false},
        {str({15, '-', '-', 0}), false},
        {str({15, '-', '2', 0, 16, '-', '1', '2', '3', '4', '5', 0}), true},  // pending fields
        {str({15, '-', '1', '2', '3', '4', '5', '6', 0}), false},
        {str({15, '2', '-', 0}), false},
        {str({23, 35, 10, 0}), false},              // an operand that would break the paragraph
        {str({1, 31, 0}), false},
        {str({4, 31, 0}) + "x", true},              // superscript by 112
        {str({4, 30, 0}) + "x", false},
        {str({3, 0x1A, 0, 3, 0x15, 0}) + "x", true},  // bold on, then all on
        {str({3, 0x0A, 0}) + "x", false},             // a state 0
        {str({6, 'x', 0}), false},                  // codes without meaning
        {str({10}), false},
        {str({31, 0}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(isValidParaText(c.text.data(), int32_t(c.text.size())), c.valid) << c.text;
    EXPECT_FALSE(isValidParaText(nullptr, 3));
    EXPECT_TRUE(isValidParaText(nullptr, 0));
}

TEST(ParaSpec, EmptyAllInheritRecordAndEndRecordBytes) {
    qParaSpec s;
    Bytes b = writtenBytes("ps.rec", [&](qFileStream& f) {
        EXPECT_EQ(s.write(f, 0), 1);
        EXPECT_EQ(s.write(f, -1), 1);
    });
    Bytes want = emptyRecord();
    want.insert(want.end(), {5, 0xFF, 0xFF});
    EXPECT_EQ(b, want);
}

TEST(ParaSpec, ReadingRecords) {
    std::string path = tavTmpPath("ps.rec");
    Bytes rec = emptyRecord();
    rec[1] = 3;  // three text bytes follow
    rec[3] = 2;  // style 2
    rec.insert(rec.end(), {'a', 'b', 'c', 5, 0xFF, 0xFF, 5, 0xFE, 0xFF});
    tavWriteFile(path, rec);
    qFileStream f(path, 'r');
    qParaSpec s;
    int len = 0;
    EXPECT_EQ(s.read(f, len), 1);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(s.styleIndex, 2);
    f.readRaw(rec.data(), 3);
    qParaSpec end;
    end.styleIndex = 9;
    EXPECT_EQ(end.read(f, len), 1);
    EXPECT_EQ(len, -1);
    EXPECT_EQ(end.styleIndex, 9);  // untouched
    EXPECT_EQ(end.read(f, len), 0);  // -2
    // A nested record that fails fails the format record.
    Bytes bad = emptyRecord();
    bad[4] = 7;
    tavWriteFile(path, bad);
    qFileStream g(path, 'r');
    EXPECT_EQ(s.read(g, len), 0);
}

TEST(ParaSpec, TapeFormAndItsSizeEstimate) {
    qParaSpec s;
    for (float p : {10.0f, 20.0f, 30.0f}) s.para.tabs.setTab(0, p, 0.1);
    qTape t;
    EXPECT_EQ(s.writeToTape(t, 12), 1);
    EXPECT_EQ(s.tapeSize(), 44);
    EXPECT_EQ(t.position(), 42u);
    s.writeToTape(t, -1);
    qTape in(t.buffer(), t.position());
    qParaSpec r;
    int len = 0;
    EXPECT_EQ(r.readFromTape(in, len), 1);
    EXPECT_EQ(len, 12);
    EXPECT_EQ(r.para.tabs.count, 3);
    EXPECT_EQ(r.readFromTape(in, len), 1);
    EXPECT_EQ(len, -1);
}

TEST(ParaSpec, UndoLogRoundTripDropsTheLayout) {
    auto p = makePara("text", 4);
    specOf(*p).para.base.align = 2;
    specOf(*p).para.tabs.setTab(1, 7, 0.1);
    setLineStarts(*p, {0, 2});
    makeParaAttrSpec(*p);
    ASSERT_EQ(paraSpecOf(*p), nullptr);
    auto* a = dynamic_cast<qParaAttrSpec*>(p->info);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->styleIndex, 4);
    EXPECT_EQ(paraLineCount(*p), 0);  // a line outside the document counts as empty
    cloneParaSpec(*p);
    ASSERT_NE(paraSpecOf(*p), nullptr);
    EXPECT_EQ(specOf(*p).para.base.align, 2);
    EXPECT_EQ(specOf(*p).para.tabs.count, 1);
    EXPECT_EQ(specOf(*p).lines, nullptr);
    // Without memory for the stop block the attributes still move; the
    // stops that did not fit are lost with the copy (no crash, no leak).
    qEditLine bare;
    makeParaAttrSpec(bare);
    EXPECT_EQ(bare.info, nullptr);
}

}  // namespace

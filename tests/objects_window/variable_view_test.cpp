// The variable view offscreen: the width template until it is bound, the
// value texts of Auto at precision 0 (a whole number, a raised exponent or
// stars), a complex value, plain text and RTF, the frozen copy written and
// read back, and the edit records with their undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docmodel/qrtfout.h"
#include "objects/window/qnumberdraw.h"
#include "objects/window/qtextview.h"
#include "tests/objects_window/table_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string plainOf(qText& v) {
    qTape t;
    v.writePlainText(t);
    return std::string(reinterpret_cast<const char*>(t.buffer()), t.position());
}

void measure(qText& v) {
    int pw = 0, pa = 0, pd = 0, dw = 0, dd = 0;
    v.computeExtents(pw, pa, pd, dw, dd);
}

TEST(VariableView, TemplateUntilBound) {
    TableDoc d;
    qText v(&d.info, 1);
    EXPECT_EQ(v.widthTemplate, "000000");
    EXPECT_EQ(v.valueText, "000000");
    v.makeValueText();
    EXPECT_EQ(v.valueText, "000000");
    TableVars vars;
    v.shown = vars.vector({1, 2}, "a");  // an array is no scalar: the template stays
    v.makeValueText();
    EXPECT_EQ(v.valueText, "000000");
    v.shown = nullptr;
}

TEST(VariableView, AutoAtPrecisionZero) {
    TableDoc d;
    d.info.lastFontPoints = 10;
    d.info.curFontIndex = 1;
    TableVars vars;
    qText v(&d.info, 1);
    v.precision = 0;
    measure(v);
    v.shown = vars.scalar(123.4, "a");
    v.makeValueText();
    EXPECT_EQ(v.valueText, "123");
    EXPECT_EQ(plainOf(v), "123");
    // 123456.7 needs six digits: the general rule gives 10 with a raised 5
    // when it fits the six characters' width, else six stars.
    v.shown = vars.scalar(123456.7, "b");
    v.makeValueText();
    const qObjectFont f = v.currentFont();
    const int room = measureTextRun(d.info, f, "000000", 6).width;
    if (measureNumber(d.info, f, "1E+05") <= room) EXPECT_EQ(v.valueText, "1E+05");
    else EXPECT_EQ(v.valueText, "******");
    // Too narrow a field: stars.
    v.setWidthChars(2);
    measure(v);
    v.makeValueText();
    EXPECT_EQ(v.valueText, "**");

    v.setWidthChars(6);
    measure(v);
    v.shown = vars.complex(3, 4, "z");
    v.makeValueText();
    EXPECT_EQ(v.valueText, "3");
    EXPECT_EQ(v.imagText, "4");
    EXPECT_EQ(v.sign, '+');
    EXPECT_EQ(plainOf(v), "3 + 4i");
    qRtfOut out;
    v.writeRtf(out);
    EXPECT_EQ(out.text(), "3 + 4i");

    v.shown = vars.text("a{b}", "t");
    v.makeValueText();
    EXPECT_EQ(plainOf(v), "a{b}");
    qRtfOut out2;
    v.writeRtf(out2);
    EXPECT_EQ(out2.text(), "a\\{b\\}");
    v.shown = nullptr;
}

TEST(VariableView, WriteFrozenReadsBackFrozen) {
    TableDoc d;
    TableVars vars;
    qText v(&d.info, 1);
    v.name = "a";
    v.shown = vars.scalar(2.5, "a");
    const Bytes live = fileRecordOf(v);
    const Bytes frozen = fileRecordOf(v, true);
    EXPECT_FALSE(v.isFrozen());
    // Flags byte 0 after the object part (18 bytes) for the live record, 1
    // with the data item for the self-contained one.
    ASSERT_GT(live.size(), 18u);
    EXPECT_EQ(live[18], 0);
    EXPECT_EQ(frozen[18], 1);
    EXPECT_GT(frozen.size(), live.size());
    qText back(&d.info);
    ASSERT_TRUE(readBytes(back, frozen));
    EXPECT_TRUE(back.isFrozen());
    ASSERT_NE(back.shown, nullptr);
    EXPECT_NE(back.shown, v.shown);
    EXPECT_EQ(back.shown->data->realValue(), 2.5);
    // Written again through write: the frozen view's flags byte is 0x02.
    const Bytes again = fileRecordOf(back);
    EXPECT_EQ(again[18], 0x02);
    qText third(&d.info);
    ASSERT_TRUE(readBytes(third, again));
    EXPECT_EQ(fileRecordOf(third), again);
    v.shown = nullptr;
}

TEST(VariableView, EditRecordsUndoAndRedo) {
    TableDoc d;
    qText v(&d.info, 1);
    measure(v);
    const int narrow = v.currentWidth;
    qTape before, after;
    ASSERT_EQ(v.takeEdit("f:x", 1, 9, 3, false, nullptr, before, after, false), 1);
    EXPECT_EQ(v.widthTemplate, "000000000");
    EXPECT_GT(v.currentWidth, narrow);
    v.loadSettings(before.buffer(), int(before.position()), nullptr);
    EXPECT_EQ(v.name, "");
    EXPECT_EQ(v.widthTemplate, "000000");
    EXPECT_EQ(v.currentWidth, narrow);
    v.loadSettings(after.buffer(), int(after.position()), nullptr);
    EXPECT_EQ(v.name, "f:x");
    EXPECT_EQ(v.format, 1);
    EXPECT_EQ(v.precision, 3);
    qTape b2, a2;
    EXPECT_EQ(v.takeEdit("f:x", 1, 9, 3, false, nullptr, b2, a2, false), 0);
}

}  // namespace

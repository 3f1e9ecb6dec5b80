// Paragraph attribute setters against the style, and line starts after edits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "docmodel/qparasetters.h"
#include "tests/docmodel/docmodel_helpers.h"

namespace {

// The style's values that the tests rely on: space before 6, line spacing 12, left indent 10,
// alignment and space after 0, and one tab stop at 20.
void styleRef(qParaAttr& r) {
    r.base = qParaAttrBase{0xF9, 0, 6, 0, 12, 10.0f, 0.0f, 0.0f};  // keep together on
    r.tabs.setTab(0, 20, 0.1);
}

TEST(ParaSetters, ByteSettersStoreInheritForTheStyleValue) {
    qParaAttr ref;
    styleRef(ref);
    auto p = makePara("x");
    qParaSpec& s = specOf(*p);
    s.para.base.spaceBefore = 3;
    // 6 is the style's own value, so the inherit mark is stored in place of the 3 and the
    // paragraph will follow the style. The result tells whether the stored value changed, which is
    // why the same call next returns 0.
    EXPECT_EQ(setParaSpaceBefore(*p, 6, ref), 1);
    EXPECT_EQ(s.para.base.spaceBefore, PARA_INHERIT);
    EXPECT_EQ(setParaSpaceBefore(*p, 6, ref), 0);
    EXPECT_EQ(setParaSpaceBefore(*p, 12, ref), 1);
    EXPECT_EQ(s.para.base.spaceBefore, 12);
    EXPECT_EQ(setParaAlignment(*p, 3, ref), 1);
    EXPECT_EQ(setParaLineSpacing(*p, 12, ref), 0);  // already inherit
    // 4 differs from the style's 0, yet a line made without makePara reports no change.
    qEditLine bare;
    EXPECT_EQ(setParaSpaceAfter(bare, 4, ref), 0);
}

TEST(ParaSetters, FloatAndKeepSetters) {
    qParaAttr ref;
    styleRef(ref);
    auto p = makePara("x");
    qParaSpec& s = specOf(*p);
    EXPECT_EQ(setParaLeftIndent(*p, 10.0f, ref), 0);  // inherits already
    EXPECT_EQ(setParaLeftIndent(*p, 4.0f, ref), 1);
    EXPECT_EQ(setParaLeftIndent(*p, 10.0f, ref), 1);
    EXPECT_TRUE(isFloatInherit(s.para.base.leftIndent));
    // keep holds two fields of two bits, each 1 for on, 2 for off and 3 for inherit; the second
    // field is passed shifted, as 4 or 8. Off in the low field gives 0xFE, on in the second gives
    // 0xF7, and neither call touches the other field.
    EXPECT_EQ(setParaKeep(*p, 2, ref), 1);
    EXPECT_EQ(s.para.base.keep, 0xFE);
    EXPECT_EQ(setParaKeep(*p, 1, ref), 1);
    EXPECT_EQ(s.para.base.keep, 0xFF);
    EXPECT_EQ(setParaKeepWithNext(*p, 4, ref), 1);
    EXPECT_EQ(s.para.base.keep, 0xF7);
    EXPECT_EQ(setParaKeepWithNext(*p, 8, ref), 1);  // the style's state: inherit
    EXPECT_EQ(s.para.base.keep, 0xFF);
}

TEST(ParaSetters, TabsAndApplyAll) {
    qParaAttr ref;
    styleRef(ref);
    auto p = makePara("x");
    qParaSpec& s = specOf(*p);
    qTabArray mine;
    mine.setTab(1, 33, 0.1);
    EXPECT_EQ(setParaTabs(*p, mine, ref), 1);
    EXPECT_EQ(s.para.tabs.count, 1);
    EXPECT_EQ(setParaTabs(*p, mine, ref), 0);
    // Setting the style's own stops drops the paragraph's list, since an empty list means inherit.
    EXPECT_EQ(setParaTabs(*p, ref.tabs, ref), 1);
    EXPECT_TRUE(s.para.tabs.empty());
    EXPECT_EQ(setParaTabs(*p, ref.tabs, ref), 0);  // inherits them already
    qParaAttr same;
    same.copyFrom(s.para);
    EXPECT_EQ(applyParaAttrs(*p, same, ref), 0);
    same.base.align = 1;
    // Two fields change, but the result is still 1: it is a flag, not a count.
    same.base.rightIndent = 5;
    EXPECT_EQ(applyParaAttrs(*p, same, ref), 1);
    EXPECT_EQ(s.para.base.align, 1);
    EXPECT_EQ(s.para.base.rightIndent, 5.0f);
}

std::vector<int32_t> starts(qEditLine& l) {
    std::vector<int32_t> v;
    for (qDocLine* d = specOf(l).lines; d; d = d->next) v.push_back(d->start);
    return v;
}

TEST(ParaSetters, LineStartsFollowEdits) {
    auto p = makePara(std::string(60, 'x'));
    setLineStarts(*p, {0, 8, 25, 40});
    // Starts beyond position 10 move with the text; 0 and 8 lie before the edit and stay.
    shiftLineStarts(*p, 10, 3);
    EXPECT_EQ(starts(*p), (std::vector<int32_t>{0, 8, 28, 43}));
    setLineStarts(*p, {0, 8, 25, 40});
    shiftLineStarts(*p, 10, -5);
    EXPECT_EQ(starts(*p), (std::vector<int32_t>{0, 8, 20, 35}));
    setLineStarts(*p, {0, 8, 12});
    // 12 - 5 would be 7, before the edit and before the preceding line, so the start is held at
    // 10.
    shiftLineStarts(*p, 10, -5);
    EXPECT_EQ(starts(*p), (std::vector<int32_t>{0, 8, 10}));
    setLineStarts(*p, {0, 8, 25});
    // Starts above 8 become 0, while 8 itself is kept.
    resetLineStarts(*p, 8);
    EXPECT_EQ(starts(*p), (std::vector<int32_t>{0, 8, 0}));
}

}  // namespace

// The per-code template constants: slot counts, main slots, level steps and
// slot order as the template table gives them, and the answers for codes
// outside the registry.
#include <gtest/gtest.h>

#include <vector>

#include "equations/qeqtemplatecode.h"

namespace {

struct Expected {
    // The -2 of the last two rows is compared as it stands and is not a number of slots.
    int slots;
    int main;
    // Only three steps are listed; the test expects the fourth to be 0 for each code.
    std::vector<int> steps;  // of slots 0, 1, 2
    bool horizontal;
    bool vertical;
};

// The template table, code by code (fractions: variant 1).
const Expected kTable[31] = {
    {0, 0, {0, 0, 0}, false, true},   {0, 0, {0, 0, 0}, false, true},  {1, 0, {0, 0, 0}, false, true},
    {2, 0, {0, 0, 0}, true, false},   {2, 0, {0, 0, 0}, false, true},  {2, 0, {1, 1, 0}, false, true},
    {2, 1, {1, 0, 0}, true, true},    {1, 0, {0, 0, 0}, true, true},   {1, 0, {1, 0, 0}, false, true},
    {2, 0, {1, 1, 0}, false, true},   {2, 0, {0, 1, 0}, false, true},  {2, 1, {1, 0, 0}, false, true},
    {3, 1, {1, 0, 1}, false, true},   {1, 0, {0, 0, 0}, false, true},  {2, 0, {0, 1, 0}, false, true},
    {2, 0, {0, 1, 0}, false, true},   {3, 1, {1, 0, 1}, false, true},  {3, 1, {1, 0, 1}, false, true},
    {1, 0, {0, 0, 0}, false, true},   {2, 0, {0, 1, 0}, false, true},  {2, 0, {0, 1, 0}, false, true},
    {3, 1, {1, 0, 1}, false, true},   {3, 1, {1, 0, 1}, false, true},  {1, 0, {0, 0, 0}, false, true},
    {2, 0, {0, 1, 0}, false, true},   {2, 0, {0, 1, 0}, false, true},  {1, 0, {1, 0, 0}, false, true},
    {1, 0, {1, 0, 0}, false, true},   {1, 0, {0, 0, 0}, false, true},  {-2, 0, {0, 0, 0}, true, true},
    {-2, 0, {1, 0, 0}, true, true},
};

TEST(EquationTemplates, ConstantsOfEveryCode) {
    // The code indexes kTable directly, so a new code needs a new row there.
    for (int code = 0; code < EQT_COUNT; ++code) {
        SCOPED_TRACE(code);
        const qEqTemplateInfo& info = qEqTemplateInfoOf(code);
        const Expected& e = kTable[code];
        EXPECT_EQ(info.slotCount, e.slots);
        EXPECT_EQ(info.mainSlot, e.main);
        const int8_t* steps = qEqLevelSteps(code);
        EXPECT_EQ((std::vector<int>{steps[0], steps[1], steps[2], steps[3]}),
                  (std::vector<int>{e.steps[0], e.steps[1], e.steps[2], 0}));
        // Variant 1 is fixed here because the order of the fractions changes with the variant,
        // which the next test covers.
        EXPECT_EQ(qEqHasHorizontalSlotOrder(code, 1), e.horizontal);
        EXPECT_EQ(qEqHasVerticalSlotOrder(code, 1), e.vertical);
    }
}

TEST(EquationTemplates, FractionOrderFollowsItsVariant) {
    for (int code : {EQT_FRACTION, EQT_SMALL_FRACTION}) {
        // Indexed by variant, horizontal first. Variant 1 is vertical only, 2 is both, 3 is
        // horizontal only, while 0 and 4 lie outside that range and give neither.
        const bool expected[5][2] = {{false, false}, {false, true}, {true, true}, {true, false}, {false, false}};
        for (int variant = 0; variant <= 4; ++variant) {
            EXPECT_EQ(qEqHasHorizontalSlotOrder(code, variant), expected[variant][0]) << code << " " << variant;
            EXPECT_EQ(qEqHasVerticalSlotOrder(code, variant), expected[variant][1]) << code << " " << variant;
        }
    }
}

TEST(EquationTemplates, CodesOutsideTheRegistry) {
    // 31 is the first code past the table, -1 lies below it and 87 well beyond.
    for (int code : {31, 87, -1}) {
        // Compares addresses: an unknown code must get the very entry of code 0, not an equal
        // copy.
        EXPECT_EQ(&qEqTemplateInfoOf(code), &qEqTemplateInfoOf(0));
        EXPECT_FALSE(qEqHasHorizontalSlotOrder(code, 1));
        // The fallback to code 0 does not extend to the slot order: code 0 itself is vertical in
        // kTable, yet an unknown code answers false.
        EXPECT_FALSE(qEqHasVerticalSlotOrder(code, 1));
        EXPECT_EQ(qEqLevelSteps(code), qEqLevelTable(0));
    }
    // The seven level tables.
    const int rows[7][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0},
                            {1, 0, 0, 0}, {1, 1, 0, 0}, {1, 0, 1, 0}};
    // Rows 0 and 2 hold the same zeros, as do 1 and 4 the same steps, so this compares values and
    // not which table a code uses.
    for (int r = 0; r < 7; ++r)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(qEqLevelTable(r)[i], rows[r][i]) << r << " " << i;
}

}  // namespace

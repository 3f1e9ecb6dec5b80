// The template codes 0 to 30 and the constants of each: how many slots
// follow its head, which slot is the main one, the script-level steps of
// its slots and whether its slots are ordered left to right or top to
// bottom. One table holds them; the parse of the layout tree, the record
// check and the editing primitives read it here, and the registry of
// template singletons (with their measure and paint) answers from it.
#pragma once

#include <cstdint>

enum qEqTemplateCode : uint8_t {
    EQT_NONE = 0,
    EQT_ROWS = 1,
    EQT_FENCE = 2,
    EQT_BRAKET = 3,
    EQT_FRACTION = 4,
    EQT_SMALL_FRACTION = 5,
    EQT_SQRT = 6,
    EQT_SQRT2 = 7,
    EQT_SUB_OR_SUPER = 8,
    EQT_SUB_SUPER = 9,
    EQT_UNDER = 10,
    EQT_OVER = 11,
    EQT_UNDER_OVER = 12,
    EQT_SYM = 13,
    EQT_UNDER_SYM = 14,
    EQT_SUB_SYM = 15,
    EQT_UNDER_OVER_SYM = 16,
    EQT_SUB_SUPER_SYM = 17,
    EQT_MULTI_INT = 18,
    EQT_MULTI_UNDER_INT = 19,
    EQT_MULTI_SUB_INT = 20,
    EQT_MULTI_UNDER_OVER_INT = 21,
    EQT_MULTI_SUB_SUPER_INT = 22,
    EQT_CONT_INT = 23,
    EQT_CONT_UNDER_INT = 24,
    EQT_CONT_SUB_INT = 25,
    EQT_OVER_ARROW = 26,
    EQT_UNDER_ARROW = 27,
    EQT_UNDER_OVER_LINE = 28,
    EQT_ARRAY = 29,
    EQT_SMALL_ARRAY = 30,
};

// Number of template codes (the registry's count).
inline constexpr int EQT_COUNT = 31;

// How a template's slots follow each other for the arrow keys.
enum qEqSlotOrder : uint8_t {
    EQO_VERTICAL,    // Up and Down move between slots; Left and Right leave
    EQO_HORIZONTAL,  // Left and Right move between slots; Up and Down leave
    EQO_BOTH,
    EQO_FRACTION,    // by variant: 1 stacked (vertical), 2 slanted (both), 3 inline (horizontal), else none
};

struct qEqTemplateInfo {
    int8_t slotCount;  // > 0: fixed; 0: given at insertion (rows); -n: n parameter bytes, slots variable
    int8_t mainSlot;
    uint8_t levelRow;  // row of the script-level tables (qEqLevelTable)
    qEqSlotOrder order;
};

// The constants of a code; a code outside 0-30 answers those of code 0.
const qEqTemplateInfo& qEqTemplateInfoOf(int code);
// Row 0-6 of the script-level tables: the level step of slot 0, 1, 2 (the
// fourth entry is 0). Rows outside 0-6 answer row 0.
const int8_t* qEqLevelTable(int row);
// The level steps of a code's slots (qEqLevelTable of its row).
inline const int8_t* qEqLevelSteps(int code) { return qEqLevelTable(qEqTemplateInfoOf(code).levelRow); }
// Slot order predicates; false for a code outside 0-30.
bool qEqHasHorizontalSlotOrder(int code, int variant);
bool qEqHasVerticalSlotOrder(int code, int variant);
// Number of integral signs the multiple and contour integrals (codes 18-25)
// accept in their variant byte.
inline constexpr int EQ_MAX_INTEGRAL_SIGNS = 10;

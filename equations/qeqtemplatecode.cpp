// The per-code template constants (see qeqtemplatecode.h).
#include "equations/qeqtemplatecode.h"

namespace {

// Script-level steps, one row per slot pattern; row 0 is also the parse's
// state outside any template head.
constexpr int8_t kLevelTables[7][4] = {
    {0, 0, 0, 0},  // 0: every slot at the template's level
    {1, 0, 0, 0},  // 1: one smaller slot (scripts, arrows, small arrays)
    {0, 0, 0, 0},  // 2: two slots at the template's level (bra-ket, fraction)
    {0, 1, 0, 0},  // 3: body, then a smaller limit
    {1, 0, 0, 0},  // 4: a smaller index or over slot, then the base
    {1, 1, 0, 0},  // 5: both slots smaller (small fraction, sub and super)
    {1, 0, 1, 0},  // 6: smaller limits above and below the body
};

constexpr qEqTemplateInfo kTemplates[EQT_COUNT] = {
    {0, 0, 0, EQO_VERTICAL},     // 0 none
    {0, 0, 0, EQO_VERTICAL},     // 1 rows
    {1, 0, 0, EQO_VERTICAL},     // 2 fence
    {2, 0, 2, EQO_HORIZONTAL},   // 3 bra-ket
    {2, 0, 2, EQO_FRACTION},     // 4 fraction
    {2, 0, 5, EQO_FRACTION},     // 5 small fraction
    {2, 1, 4, EQO_BOTH},         // 6 root with index
    {1, 0, 0, EQO_BOTH},         // 7 square root
    {1, 0, 1, EQO_VERTICAL},     // 8 sub or superscript
    {2, 0, 5, EQO_VERTICAL},     // 9 sub and superscript
    {2, 0, 3, EQO_VERTICAL},     // 10 under
    {2, 1, 4, EQO_VERTICAL},     // 11 over
    {3, 1, 6, EQO_VERTICAL},     // 12 under and over
    {1, 0, 0, EQO_VERTICAL},     // 13 big symbol
    {2, 0, 3, EQO_VERTICAL},     // 14 big symbol, limit under
    {2, 0, 3, EQO_VERTICAL},     // 15 big symbol, limit as subscript
    {3, 1, 6, EQO_VERTICAL},     // 16 big symbol, limits under and over
    {3, 1, 6, EQO_VERTICAL},     // 17 big symbol, limits as scripts
    {1, 0, 0, EQO_VERTICAL},     // 18 multiple integral
    {2, 0, 3, EQO_VERTICAL},     // 19 multiple integral, limit under
    {2, 0, 3, EQO_VERTICAL},     // 20 multiple integral, limit as subscript
    {3, 1, 6, EQO_VERTICAL},     // 21 multiple integral, limits under and over
    {3, 1, 6, EQO_VERTICAL},     // 22 multiple integral, limits as scripts
    {1, 0, 0, EQO_VERTICAL},     // 23 contour integral
    {2, 0, 3, EQO_VERTICAL},     // 24 contour integral, limit under
    {2, 0, 3, EQO_VERTICAL},     // 25 contour integral, limit as subscript
    {1, 0, 1, EQO_VERTICAL},     // 26 arrow over
    {1, 0, 1, EQO_VERTICAL},     // 27 arrow under
    {1, 0, 0, EQO_VERTICAL},     // 28 lines over and under
    {-2, 0, 0, EQO_BOTH},        // 29 array
    {-2, 0, 1, EQO_BOTH},        // 30 small array
};

}  // namespace

const qEqTemplateInfo& qEqTemplateInfoOf(int code) {
    return kTemplates[(code >= 0 && code < EQT_COUNT) ? code : 0];
}

const int8_t* qEqLevelTable(int row) { return kLevelTables[(row >= 0 && row < 7) ? row : 0]; }

bool qEqHasHorizontalSlotOrder(int code, int variant) {
    if (code < 0 || code >= EQT_COUNT) return false;
    switch (kTemplates[code].order) {
    case EQO_HORIZONTAL:
    case EQO_BOTH: return true;
    case EQO_FRACTION: return variant == 2 || variant == 3;
    default: return false;
    }
}

bool qEqHasVerticalSlotOrder(int code, int variant) {
    if (code < 0 || code >= EQT_COUNT) return false;
    switch (kTemplates[code].order) {
    case EQO_VERTICAL:
    case EQO_BOTH: return true;
    case EQO_FRACTION: return variant == 1 || variant == 2;
    default: return false;
    }
}

// The metrics of the big symbols of one display and base size: the math
// axis of each script level and the ink boxes of seven reference glyphs
// (products, sums and integrals at 150 per cent; prime, circumflex, small
// tilde and middle dot at 100 per cent) at each level. Every writer holds
// one; the equation service keeps one for screens and one for printers so
// that equations of one base size on one device compute them once.
#pragma once

#include <cstdint>

inline constexpr int EQ_REFERENCE_GLYPHS = 7;

struct qEqSizeTables {
    // The base font's height in device pixels at 100 per cent at the
    // writer's zoom (unscaledSize(100)); 0 when empty.
    int32_t key = 0;
    // Signed distance from the baseline to the middle of a minus sign,
    // negative above the baseline, for levels 0, 1 and 2.
    int16_t axis[3] = {};
    // left, top, right, bottom relative to the glyph's origin on the
    // baseline, per reference glyph and level.
    int32_t boxes[EQ_REFERENCE_GLYPHS][3][4] = {};
};

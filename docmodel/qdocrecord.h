// The tag bytes that open each record of a document (program files, report
// and draft files, style files) and the inherit values every attribute
// record shares. A reader that meets another tag than the one it expects
// answers 0 and leaves the stream's error word alone: whether that ends the
// whole document read is the caller's decision.
#pragma once

#include <cstdint>

enum qDocRecordTag : uint8_t {
    TAG_STYLE_TABLE = 1,
    TAG_FONT_TABLE = 2,
    TAG_COLOR_TABLE = 3,
    TAG_STYLE = 4,
    TAG_PARA_SPEC = 5,
    TAG_PARA_ATTR = 6,
    TAG_CHAR_ATTR = 7,
    TAG_TAB_ARRAY = 8,
    TAG_OBJECT_TABLE = 10,
    TAG_PAGE_SETUP = 11,
    TAG_OBJECT = 12,
};

// "Take this from the style": character bytes, vertical position, paragraph
// bytes, paragraph floats (anything below FLOAT_UNSET_LIMIT counts) and the
// two-bit on/off states.
inline constexpr uint8_t CHAR_INHERIT = 223;
inline constexpr int8_t VPOS_INHERIT = 112;
inline constexpr uint8_t PARA_INHERIT = 255;
inline constexpr float FLOAT_INHERIT = -1e38f;
inline constexpr float FLOAT_UNSET_LIMIT = -1e37f;
inline constexpr uint8_t STATE_ON = 1;
inline constexpr uint8_t STATE_OFF = 2;
inline constexpr uint8_t STATE_INHERIT = 3;

inline bool isFloatInherit(float v) { return v < FLOAT_UNSET_LIMIT; }

// Millimetres per point, and RTF's twips per millimetre (1440 / 25.4).
inline constexpr double POINT_MM = 0.35277777777777775;
inline constexpr double TWIPS_PER_MM = 56.69291338582678;

// qParaPosInfo: the document editor's position record for the caret and
// for mouse hits. The line engine fills the line found (its index, top,
// bottom and a copy of it), the character position and its x, and the
// font facts there; the hit test also says what was hit (an object, a
// numbered equation, a number field). The record belongs to the editor.
#pragma once

#include <cstdint>

#include "docmodel/qcharattr.h"
#include "docmodel/qdocline.h"
#include "docmodel/qparaattr.h"

// What the position found in a line lies on (qParaPosInfo::hitKind).
enum qParaHitKind : uint8_t {
    HIT_NOTHING = 0,   // text, or nothing special
    HIT_OBJECT = 1,    // an object's reference (PC_OBJECT)
    HIT_EQUATION = 2,  // a numbered equation (PC_EQUATION)
    HIT_FIELD = 3,     // a number field
};

struct qParaPosInfo {
    int32_t isLastLine = 0;         // the line found is the paragraph's last
    int32_t atLineEnd = 0;          // position is at or beyond the line's end
    int32_t onObjectRightHalf = 0;  // the hit fell in the object's right half
    int32_t pageIndex = 0;          // in: page for page-number elements
    int32_t lineIndex = 0;          // in: first line to consider; out: line found
    int32_t position = 0;           // out: text index in the paragraph
    int32_t pageFirstLine = -1;     // paragraph's first line on the caret's page; -1: none
    int32_t lineLimit = -1;         // in: paragraph's first line on the next page
    double lineTop = 0;             // mm
    double x = 0;                   // in: the line's first-character x; out: x of position
    double lineBottom = 0;          // mm
    int32_t descent = 0;            // pixels of the font at position, current display
    int32_t overhang = 0;
    qCharAttr attr;                 // at position, resolved
    uint8_t hitKind = HIT_NOTHING;  // qParaHitKind
    uint8_t fieldCode = 0;          // with HIT_FIELD: PC_FIGURE_NUMBER to PC_EQUATION_NUMBER
    int16_t hitIndex = -1;          // object index, or the field's number
    qDocLine line;                  // copy of the line found, without its link
    qParaAttr paraAttr;             // the paragraph's attributes, resolved
    uint8_t styleIndex = 0;
};

// qDocLine: one laid-out line of a paragraph (heights and widths measured by
// the line engine on the measuring and the current display, its start and
// the attributes in force there), and the two text scans over a line that
// queries and drawing share: where its visible content ends and which
// attributes hold over a stretch of it.
#pragma once

#include <cstdint>

#include "docmodel/qcharattr.h"
#include "docmodel/qparatext.h"

struct qDocLine {
    float height = 0.0f;         // mm, snapped up to whole screen pixels
    int16_t displayDescent = 0;  // pixels on the current display
    int16_t printerDescent = 0;  // pixels on the measuring display
    int16_t displayWidth = 0;
    int32_t printerWidth = 0;
    int32_t start = 0;           // text position of the line's first byte
    qCharAttr startAttr;         // in force at start, inherit values kept
    qDocLine* next = nullptr;
};

// The end of a line's visible content: trailing blanks, attribute elements
// and a page or line break byte do not count.
int32_t visibleLineEnd(const qParaText& text, int32_t lineStart, int32_t lineEnd);

// The attributes in force at from (as stored, inherit values kept) and the
// mask of the fields that change after from up to to, within the line.
void lineAttrScan(const qDocLine& line, int32_t from, int32_t to, const qParaText& text, qCharAttr& attr,
                  uint16_t& mask);

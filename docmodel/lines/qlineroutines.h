// The small routines measuring, positions, drawing and the paragraph
// queries share: the character boundary nearest an x offset in a run, the
// spare width of a justified line spread over its word gaps, and where a
// line's content starts, in document millimetres and in device pixels.
// (Where a line's visible content ends and which attributes hold over a
// stretch of it are with qDocLine.)
#pragma once

#include <cstdint>

#include "docmodel/qdocline.h"

class qDocInfo;
class qLineDevice;
class qParaAttr;
struct qParaAttrBase;

// Moves index (the run's first position on entry) to the boundary of
// text[index..end) nearest to x pixels, measured on device less overhang;
// returns half the width of the character at the final index.
int32_t charIndexAtX(int32_t x, int32_t& index, int32_t end, qLineDevice& device, const uint8_t* text,
                     int32_t overhang);

// For a justified line that is not the paragraph's last: position enters as
// the end of the visible content and leaves as the start of the justified
// range; extra pixels per word gap and the remainder. windowDisplay picks
// the line's display width (else its printer width).
void justifySpacing(const qDocLine& line, int32_t lineX, const qDocInfo& info, const qParaAttrBase& para,
                    const qParaText& text, int32_t lineStart, int32_t& position, int32_t& extra,
                    int32_t& remainder, bool windowDisplay);

// Document x in mm where a line's content begins (width in pixels of the
// display in question, lineIndex 0 for the paragraph's first line).
double lineStartX(const qParaAttr& para, const qDocInfo& info, int32_t width, int32_t lineIndex);
// The same place in device pixels, for drawing.
int32_t lineStartPixel(const qParaAttr& para, const qDocInfo& info, int32_t width, int32_t lineIndex);

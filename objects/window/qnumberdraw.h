// Measuring and drawing numbers with a raised exponent on a document's
// display: the mantissa, the multiplication sign (0xB4 in the Symbol face),
// "10" and the exponent in the smaller size, each piece measured on the
// document's measuring display whichever display is drawn on.
#pragma once

#include "docmodel/qdocinfo.h"

class zDisplay;

struct qTextSize {
    int width = 0;
    int height = 0;
};

// The extent of the first `length` bytes of text (0: all of it) in the font.
qTextSize measureTextRun(const qDocInfo& info, const qObjectFont& font, const char* text, int length);
// The width of the typeset number.
int measureNumber(const qDocInfo& info, const qObjectFont& font, const char* text);
// Draws the typeset number with the top of its text at y; alignment 0: it
// starts at x, 1: it ends at x, 2: it is centred on x (others act as 0).
// The display drawn on is acquired by the caller. Returns the width.
int drawAlignedNumber(const qDocInfo& info, zDisplay& display, const qObjectFont& font, int x, int y, int alignment,
                      const char* text);

// Row access to a toolkit bitmap: its pixels as 32-bit words, a row at a
// time, for painters that write runs of cells straight into a bitmap (an
// image's cells at 1:1 on the screen) instead of one rectangle each. Kept
// beside zbitmap.h rather than in it, so that the many users of bitmaps do
// not see it.
#pragma once

#include <cstdint>

#include "platform/qt/zbitmap.h"

// Row y's pixels, width() words of zBitmapRowWord's form (null for a row
// outside). What a bitmap display drew on the bitmap is already there.
uint32_t* zBitmapRowWords(zBitmap& bitmap, int y);

// Fills a rectangle (clipped to the bitmap) with a colour's row word: what
// an opaque fill through a display writes, without a painter's clipping.
void zBitmapFillWords(zBitmap& bitmap, const zRect& r, zColor c);

// To be called before a long run of arithmetic that follows the toolkit's
// drawing. The toolkit's drawing routines may leave the upper halves of
// the vector registers in use (on processors with 256-bit vectors); until
// they are cleared every scalar floating-point instruction of code built
// for the basic instruction set waits on them, which made an image's cells
// cost nearly three times as much after its axes had been drawn.
void zAfterToolkitDrawing();

// The row word of a colour.
inline uint32_t zBitmapRowWord(zColor c) {
    return 0xff000000u | (uint32_t(zRed(c)) << 16) | (uint32_t(zGreen(c)) << 8) | uint32_t(zBlue(c));
}

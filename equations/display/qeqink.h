// The ink bitmap of glyph measurements, the faults tests inject into it,
// and the count of big-symbol table builds.
#pragma once

#include <cstdint>

#include "platform/qt/zbitmap.h"
#include "platform/qt/zinkdisplay.h"

struct qEqInkBitmap {
    zBitmap bitmap;
    zInkBitmapDisplay display;
    qEqInkBitmap(int width, int height) : bitmap(width, height, zRGB(0, 0, 0)), display(bitmap) {}
};

// An ink bitmap larger than this many pixels is not made: only a damaged
// size gives one, and it would allocate without bound.
inline constexpr long EQ_MAX_INK_PIXELS = 4L * 1000 * 1000;

struct qEqInkFaults {
    bool noBitmap = false;  // no ink bitmap can be made
    bool noBits = false;    // the bitmap's bits cannot be read: sample pixels
};
qEqInkFaults& eqInkFaults();

// The ink box of an ink bitmap (white ink on black) read as rows of 32-bit
// words: left the leftmost ink pixel over all rows, right one past the
// rightmost, top the first row with ink and bottom the last; an edge
// without ink keeps box's value.
void eqScanInkBox(const zBitmap& bitmap, int32_t box[4]);
// The same by sampling pixels of the ink colour's red byte, divisor steps
// along and across; right and bottom are the last ink column and row.
void eqSampleInkBox(const zBitmap& bitmap, int inkRed, int divisor, int32_t box[4]);

// Big-symbol tables built so far (a table copied from the service counts
// not).
long eqSymbolTableBuilds();

// Device fonts of the views' texts (numbers, labels) and the display they
// are measured on.
//
// The fonts are made as qDocInfo::createFont makes them (the face of the
// font-table entry, the size at the document's vertical scale, the style
// bits, the escapement) and kept in a cache of the views' own: the
// document's screen and printer caches hold the fonts the line engine has
// selected into its displays, and a view taking their least recently used
// slots would free a font still selected there. A view's call selects its
// fonts only for its own duration and restores the previous font before it
// returns, so its cache may drop fonts between calls.
#pragma once

#include <cstddef>

#include "docmodel/qdocinfo.h"

class zDisplay;
class zFont;

// The font for the record at the escapement (tenths of a degree), with the
// size replaced by `points` when that is not 0; null when it cannot be made.
// The cache keeps it; it stays valid while the qObjectFontsHold it was taken
// under lives. Ask for fonts only under a hold.
const zFont* objectFont(const qDocInfo& info, const qObjectFont& font, int escapement);

// Held by each measuring or drawing call for its whole duration (a local at
// its start). The outermost hold drops the cached fonts when the cache has
// grown past its bound, before any font is handed out; a hold taken while
// another lives drops none, so a call nested in another's drawing (a number
// drawn inside a table's cell loop) never frees the fonts its caller holds.
class qObjectFontsHold {
public:
    qObjectFontsHold();
    ~qObjectFontsHold();
    qObjectFontsHold(const qObjectFontsHold&) = delete;
    qObjectFontsHold& operator=(const qObjectFontsHold&) = delete;
};
// Fonts the cache holds now (tests).
std::size_t objectFontsCached();
// Fonts made so far (tests and benchmarks: a repeated call makes none).
long objectFontsMade();

// The display texts are measured on: the document's current display, or its
// window display while the current one records a picture. Null when the
// document has no display.
zDisplay* measuringDisplayOf(const qDocInfo& info);
// True when the document draws on the screen (its current display is a
// window display), where exponents keep a 7-point minimum.
bool drawsOnScreen(const qDocInfo& info);

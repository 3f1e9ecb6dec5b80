// The palette pictures of the equation dialog: a black-on-white grid per
// palette, each filled cell showing what a click inserts, drawn by the
// equation renderer itself (a small writer per cell laid out and painted
// in the cell), kept once drawn. Neighbouring cells are parted by black
// one-pixel lines on their right and bottom edges; the last column and
// row have none (the sunken frame around the picture draws them), so a
// grid of R rows and C columns of w x h cells measures C w - 1 by R h - 1.
#pragma once

#include "platform/qt/zbitmap.h"

class qEqTemplates;
class qPaletteTable;

// The palette tabs: 2 Templates, 3 Spaces, 4 Hats, 5 Symbols, 6 Greek.
// The table of a tab (null for Format, Options and any other number).
const qPaletteTable* paletteTableOfTab(int tab);
// The picture's resource number of a tab (300, 400, 500, 700, 800; 0 for
// a tab without one).
int palettePictureNumber(int tab);
// The picture of a tab, drawn on first use with the template registry
// (null for a tab without one). The Symbols picture follows the script
// small l's cell: a cleared cell is blank.
const zBitmap* palettePicture(int tab, qEqTemplates* templates);
// Pictures drawn so far (tests: drawn once, then kept).
int palettePicturesDrawn();

// The block-mark bitmap: a strip of 11 character cells that the program
// editors copy into their left margin to draw block marks. Cells 0 to 4 are
// the middle, begin, folded-begin, one-line and end marks on the first
// background, cells 5 to 9 the same marks in the second colours (a
// selected line), cell 10 the line-break arrow. There is one for the whole
// application, remade whenever the editor options (font cell, colours)
// change.
#pragma once

#include <array>
#include <memory>

#include "platform/qt/zbitmap.h"
#include "platform/qt/zdisplay.h"
#include "ui/qcolorbox.h"

class qBlockDisp {
public:
    enum : int { kCells = 11 };
    // A strip of 11 cells of cellWidth x cellHeight pixels, drawn at once.
    // display: the display the strip is made for (may be null).
    qBlockDisp(zDisplay* display, int cellWidth, int cellHeight, const qColor4& mark, const qColor4& background,
               const qColor4& mark2, const qColor4& background2);
    ~qBlockDisp();
    qBlockDisp(const qBlockDisp&) = delete;
    qBlockDisp& operator=(const qBlockDisp&) = delete;

    // Stores the first background, the second mark colour and the second
    // background and draws the strip again; does nothing when the first
    // background's red, green and blue are the current ones.
    void setColors(const qColor4& background, const qColor4& mark2, const qColor4& background2);
    // Draws the strip from the stored colours and cell size.
    void paint();

    // Copies the part (srcX, srcY, width, height) of the strip to (x, y) of
    // the display, as a bitmap display's copy does. A whole cell is copied
    // from its cached image.
    void copy(zDisplay& display, int x, int y, int width, int height, int srcX, int srcY) const;

    const zBitmap& bitmap() const { return bitmap_; }
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }
    const qColor4& markColor() const { return mark_; }
    const qColor4& background() const { return background_; }
    const qColor4& markColor2() const { return mark2_; }
    const qColor4& background2() const { return background2_; }

private:
    qColor4 mark_, background_, mark2_, background2_;
    int cellWidth_, cellHeight_;
    zBitmap bitmap_;
    std::array<zBitmap, kCells> cells_;
};

// The application's block-mark bitmap, or null.
qBlockDisp* blockDisp();
// Deletes the current block-mark bitmap and makes a new one; 1 when it
// could be made, 0 (and none) when not (a cell size below 1 by 1, or no
// memory).
int makeBlockMarkBitmap(zDisplay* display, int cellWidth, int cellHeight, const qColor4& mark,
                        const qColor4& background, const qColor4& mark2, const qColor4& background2);
// Deletes the block-mark bitmap (shut-down).
void destroyBlockMarkBitmap();

// A bitmap display whose text has one bit of ink per pixel: a pixel is ink
// when its centre lies inside the glyph's outline (the outline filled
// without antialiasing, unhinted). Measurements of a glyph's ink scan its
// pixels, which then depend on the outline alone, not on a screen's
// smoothing. Text is drawn unrotated.
#pragma once

#include <string_view>

#include "platform/qt/zdisplay.h"

class zInkBitmapDisplay : public zBitmapDisplay {
public:
    explicit zInkBitmapDisplay(zBitmap& bitmap) : zBitmapDisplay(bitmap) {}
    void textOut(int x, int y, std::string_view text) override;
};

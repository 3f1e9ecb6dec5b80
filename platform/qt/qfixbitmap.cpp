// Bitmap recolouring: a pass over the pixels, skipped when the desktop's
// colours are the ones the bitmaps were drawn in.
#include "platform/qt/qfixbitmap.h"

#include <string>

#include "platform/qt/zapp.h"

namespace {
// Shared by all recolouring and read at each call, so a change affects only bitmaps recoloured
// afterwards.
zColor gDesignFace = zRGB(192, 192, 192);
}

zColor qFixBitmap::designFaceColor() { return gDesignFace; }
void qFixBitmap::setDesignFaceColor(zColor c) { gDesignFace = c; }
void qFixBitmap::setDesignFaceColorFrom(const zBitmap& reference) {
    // A null reference has no pixel to read, so the colour set before stays.
    if (!reference.isNull()) gDesignFace = reference.pixel(0, 0);
}

void qFixBitmap::fixColors(zBitmap& bitmap) {
    zApp& app = zApp::instance();
    fixColors(bitmap, app.sysColor(zCOLOR_BTNFACE), app.sysColor(zCOLOR_BTNSHADOW),
              app.sysColor(zCOLOR_BTNHIGHLIGHT));
}

void qFixBitmap::fixColors(zBitmap& bitmap, zColor face, zColor shadow, zColor highlight) {
    const zColor grey = zRGB(128, 128, 128), white = zRGB(255, 255, 255);
    const zColor design = gDesignFace;
    if (design == face && grey == shadow && white == highlight) return;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            // Each pixel is read once and replaced at most once, so a new colour is not matched
            // again: with a white shadow, grey turns white and does not go on to become the
            // highlight. The design face is tested first and wins if it equals grey or white.
            const zColor p = bitmap.pixel(x, y);
            if (p == design) bitmap.setPixel(x, y, face);
            else if (p == grey) bitmap.setPixel(x, y, shadow);
            else if (p == white) bitmap.setPixel(x, y, highlight);
        }
    }
}

zBitmap qLoadButtonBitmap(const std::string& path) {
    zBitmap b;
    if (b.load(path)) qFixBitmap::fixColors(b);
    return b;
}

// Recolours button and ruler bitmaps: they were drawn in three greys (the
// design face colour, mid grey for shadows, white for highlights), which
// become the desktop's button face, shadow and highlight colours.
#pragma once

#include "platform/qt/zbitmap.h"
#include "platform/qt/zgeom.h"

class qFixBitmap {
public:
    // The face colour the bitmaps were drawn in: the top-left pixel of the
    // reference bitmap, read once (light grey until one is set).
    static zColor designFaceColor();
    static void setDesignFaceColor(zColor c);
    static void setDesignFaceColorFrom(const zBitmap& reference);

    // Recolours in place with the desktop's colours.
    static void fixColors(zBitmap& bitmap);
    // Recolours with given target colours (the desktop's by default).
    static void fixColors(zBitmap& bitmap, zColor face, zColor shadow, zColor highlight);
};

// Loads a button bitmap from an image file and recolours it; an empty
// bitmap when the file does not load.
zBitmap qLoadButtonBitmap(const std::string& path);

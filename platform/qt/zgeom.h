// Points, sizes, rectangles and colours of the window toolkit. Rectangles
// exclude their right and bottom edges, as every drawing call of the
// toolkit does; colours are 0x00BBGGRR words, the layout document files
// store them in.
#pragma once

#include <cstdint>

// A position or length computed in floating point, as whole pixels
// (truncated): NaN is 0 and the rest is held to +-2^30, so that no
// conversion overflows whatever a record read from a file holds.
template <class F> constexpr int zPixelsOf(F v) {
    constexpr F far = F(1073741824.0);
    return v != v ? 0 : v <= -far ? -1073741824 : v >= far ? 1073741824 : static_cast<int>(v);
}

struct zPoint {
    int x = 0, y = 0;
    friend bool operator==(const zPoint&, const zPoint&) = default;
};

struct zSize {
    int cx = 0, cy = 0;
    friend bool operator==(const zSize&, const zSize&) = default;
};

struct zRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const zRect&, const zRect&) = default;
};

using zColor = uint32_t;

constexpr zColor zRGB(int r, int g, int b) {
    return static_cast<zColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int zRed(zColor c) { return c & 0xFF; }
constexpr int zGreen(zColor c) { return (c >> 8) & 0xFF; }
constexpr int zBlue(zColor c) { return (c >> 16) & 0xFF; }

// System colours a pane or a control may ask for (the numbering of the
// system's colour indexes).
enum : int {
    zCOLOR_WINDOW = 5,
    zCOLOR_WINDOWTEXT = 8,
    zCOLOR_HIGHLIGHT = 13,
    zCOLOR_HIGHLIGHTTEXT = 14,
    zCOLOR_BTNFACE = 15,
    zCOLOR_BTNSHADOW = 16,
    zCOLOR_GRAYTEXT = 17,
    zCOLOR_BTNTEXT = 18,
    zCOLOR_BTNHIGHLIGHT = 20,
};

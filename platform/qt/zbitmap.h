// A bitmap of the window toolkit: 32-bit RGB pixels in memory, drawn on a
// bitmap display, loaded from and saved to image files (PNG, BMP).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/zgeom.h"

class zBitmap {
public:
    zBitmap();
    zBitmap(int width, int height, zColor fill = zRGB(255, 255, 255));
    ~zBitmap();
    zBitmap(const zBitmap& other);
    zBitmap& operator=(const zBitmap& other);

    // Reads an image file; false (and an empty bitmap) when it cannot.
    bool load(const std::string& path);
    bool save(const std::string& path) const;

    bool isNull() const;
    int width() const;
    int height() const;
    zColor pixel(int x, int y) const;  // black outside
    void setPixel(int x, int y, zColor c);
    void fill(zColor c);
    // Row y's pixels as 8-bit red, green, blue triples: 3 x width bytes
    // into out (nothing for a row outside).
    void rowRgb(int y, uint8_t* out) const;
    bool operator==(const zBitmap& other) const;  // same size and pixels

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

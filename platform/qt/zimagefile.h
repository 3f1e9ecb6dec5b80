// Image files read for pictures: a bitmap to draw with, and what the file
// said about its pixels - a colour table and the index of every pixel for
// an indexed image, an alpha channel - which the plain zBitmap::load drops.
// The format is found from the content, not the name (BMP, PNG, JPEG and
// whatever else the toolkit reads), within the toolkit's allocation limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qt/zbitmap.h"

struct zImageFileData {
    enum Kind { RGB = 0, ALPHA = 1, INDEXED = 2 };
    Kind kind = RGB;
    int width = 0, height = 0;
    // INDEXED: the table (0x00RRGGBB words) and one index a pixel, rows from
    // the top. ALPHA: 0xAARRGGBB words a pixel, rows from the top.
    std::vector<uint32_t> colorTable;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> argb;
};

// Reads the file into bitmap (an alpha image shown over white) and data;
// false, both left empty, when the file cannot be read as an image.
bool zLoadImageFile(const std::string& path, zBitmap& bitmap, zImageFileData& data);
// The same for an image file's bytes in memory.
bool zLoadImageBytes(const uint8_t* bytes, std::size_t size, zBitmap& bitmap, zImageFileData& data);

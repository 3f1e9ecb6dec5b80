// The device-independent bitmap a picture stores in a document: a header
// block - the 40-byte information header and a colour table - and the
// bits, rows from the bottom up, each padded to four bytes. Our own codec:
// it checks a header from outside bytes field by field, turns bits into a
// toolkit bitmap to draw, makes a new one from a bitmap (8 bits with a
// colour table for an indexed image, 32 with alpha, else 24) and takes one
// straight from an uncompressed .bmp file, so that its rows are kept as the
// file has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class zBitmap;
struct zImageFileData;

struct qDib {
    std::vector<uint8_t> header;  // the header size H bytes
    std::vector<uint8_t> bits;    // the header's image size bytes

    bool empty() const { return header.empty(); }
    int32_t width() const;
    int32_t height() const;
    int bitCount() const;
};

inline constexpr int DIB_INFO_SIZE = 40;
inline constexpr int32_t DIB_MAX_SIDE = 32767;

// H = 40 + 4 x P, P = 2 to the power b for b of 8 or less, else 1.
int32_t dibHeaderSize(int bitCount);
// Bytes a row of that many pixels takes, padded to 4.
int64_t dibStride(int64_t width, int bitCount);
// Checks a header block of H bytes: size 40, one plane, BI_RGB, a bit
// count of 1, 4, 8, 24 or 32 whose header size is H, width and height
// 1..32767 and an image size of at least stride x height. The image size,
// or -1 when the header fails.
int64_t dibCheckHeader(const uint8_t* header, int32_t headerSize);
// Draws the bits into a bitmap of the header's size; false for a header
// that fails or bits shorter than the rows. A 32-bit one with alpha
// bytes shows over white.
bool dibToBitmap(const qDib& dib, zBitmap& bitmap);
// A new DIB of a bitmap: 24 bits.
bool dibFromBitmap(const zBitmap& bitmap, qDib& dib);
// A new DIB of an image file's pixels: 8 bits with the colour table for an
// indexed image, 32 with alpha, else 24 (from the bitmap).
bool dibFromImage(const zImageFileData& data, const zBitmap& bitmap, qDib& dib);
// The DIB of an uncompressed .bmp file (a 40-byte header, BI_RGB, 1, 4, 8,
// 24 or 32 bits): the header with a full colour table, a positive height
// and the image size filled in, and the file's rows (turned bottom-up for
// a top-down file). False for anything else.
bool dibFromBmpFile(const uint8_t* bytes, std::size_t size, qDib& dib);

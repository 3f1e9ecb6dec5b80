// PNG forms of an object's cached pictures, for the RTF picture group: a
// bitmap encoded as an 8-bit RGB PNG (zlib's deflate, CRC-32 and Adler-32),
// and a recording rendered on white at its frame's pixel size first.
#pragma once

#include <cstdint>
#include <vector>

class zBitmap;
class zMetafile;

// False (png left empty) for an empty bitmap or when deflate fails.
bool encodePng(const zBitmap& bitmap, std::vector<uint8_t>& png);
// False for an empty frame or a failed encoding.
bool renderMetafilePng(const zMetafile& metafile, std::vector<uint8_t>& png);
// The recording's frame rendered onto a bitmap of width x height pixels;
// false for an empty frame, a size outside 1..MAX_PNG_SIDE or a failed
// encoding.
inline constexpr int MAX_PNG_SIDE = 16384;
bool renderMetafilePng(const zMetafile& metafile, int width, int height, std::vector<uint8_t>& png);

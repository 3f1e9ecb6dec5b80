// PNG encoding of bitmaps and rendered recordings (see the header).
#include "docmodel/objects/qpngencode.h"

#include <zlib.h>

#include "platform/qt/zbitmap.h"
#include "platform/qt/zdisplay.h"

namespace {

void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// Length, type, data, CRC of type and data.
void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, std::size_t n) {
    putBig32(out, uint32_t(n));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (n) out.insert(out.end(), data, data + n);
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + typeAt, uInt(4 + n));
    putBig32(out, uint32_t(crc));
}

}  // namespace

bool encodePng(const zBitmap& bitmap, std::vector<uint8_t>& png) {
    png.clear();
    const int w = bitmap.width(), h = bitmap.height();
    if (bitmap.isNull() || w <= 0 || h <= 0) return false;
    // Scanlines, each opened by filter type 0 (none).
    const std::size_t row = std::size_t(w) * 3 + 1;
    std::vector<uint8_t> raw(row * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        uint8_t* p = raw.data() + row * std::size_t(y);
        *p++ = 0;
        for (int x = 0; x < w; ++x) {
            const zColor c = bitmap.pixel(x, y);
            *p++ = uint8_t(zRed(c));
            *p++ = uint8_t(zGreen(c));
            *p++ = uint8_t(zBlue(c));
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    png.assign(signature, signature + 8);
    std::vector<uint8_t> header;
    putBig32(header, uint32_t(w));
    putBig32(header, uint32_t(h));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter, no interlace
    putChunk(png, "IHDR", header.data(), header.size());
    putChunk(png, "IDAT", packed.data(), packedSize);
    putChunk(png, "IEND", nullptr, 0);
    return true;
}

bool renderMetafilePng(const zMetafile& metafile, std::vector<uint8_t>& png) {
    const zRect frame = metafile.frame();
    return renderMetafilePng(metafile, frame.width(), frame.height(), png);
}

bool renderMetafilePng(const zMetafile& metafile, int width, int height, std::vector<uint8_t>& png) {
    png.clear();
    if (metafile.frame().isEmpty() || width < 1 || height < 1 || width > MAX_PNG_SIDE || height > MAX_PNG_SIDE)
        return false;
    zBitmap bitmap(width, height, zRGB(255, 255, 255));
    {
        zBitmapDisplay display(bitmap);
        display.acquire();
        metafile.play(display, {0, 0, width, height});
        display.release();
    }
    return encodePng(bitmap, png);
}

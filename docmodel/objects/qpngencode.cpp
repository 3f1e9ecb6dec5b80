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

// The middle of deflate's levels: see encodePng.
constexpr int kPngLevel = 6;

}  // namespace

// Scanlines go to deflate one at a time as they are made, each filtered
// by Up (the difference from the row above): a picture's rows mostly
// repeat the row above, which turns them into runs of zeros that deflate
// packs at its middle level about as tightly as level 9 packs the raw
// rows, in a fraction of the time.
bool encodePng(const zBitmap& bitmap, std::vector<uint8_t>& png) {
    png.clear();
    const int w = bitmap.width(), h = bitmap.height();
    if (bitmap.isNull() || w <= 0 || h <= 0) return false;
    const std::size_t rowBytes = std::size_t(w) * 3;
    std::vector<uint8_t> above(rowBytes, 0), row(rowBytes), line(rowBytes + 1);
    line[0] = 2;  // filter type Up
    z_stream z{};
    if (deflateInit(&z, kPngLevel) != Z_OK) return false;
    // The deflated bytes come out a piece at a time and are kept as they
    // come: a picture packs to a small part of its rows, so no buffer of
    // the whole image's bound is needed (nor its pages touched).
    std::vector<uint8_t> packed;
    uint8_t piece[16384];
    int status = Z_OK;
    for (int y = 0; y < h && status == Z_OK; ++y) {
        bitmap.rowRgb(y, row.data());
        for (std::size_t i = 0; i < rowBytes; ++i) line[i + 1] = uint8_t(row[i] - above[i]);
        above.swap(row);
        z.next_in = line.data();
        z.avail_in = uInt(line.size());
        const int flush = y + 1 == h ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = piece;
            z.avail_out = sizeof piece;
            status = deflate(&z, flush);
            // No progress without more input: the row was taken whole.
            if (status == Z_BUF_ERROR && flush == Z_NO_FLUSH) status = Z_OK;
            packed.insert(packed.end(), piece, piece + (sizeof piece - z.avail_out));
        } while (status == Z_OK && z.avail_out == 0);
    }
    deflateEnd(&z);
    if (status != Z_STREAM_END) return false;
    static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    png.assign(signature, signature + 8);
    std::vector<uint8_t> header;
    putBig32(header, uint32_t(w));
    putBig32(header, uint32_t(h));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, adaptive filters, no interlace
    putChunk(png, "IHDR", header.data(), header.size());
    putChunk(png, "IDAT", packed.data(), packed.size());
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

// The picture's device-independent bitmap (see the header).
#include "objects/window/qpicturedib.h"

#include <algorithm>
#include <cstring>

#include "platform/qt/zbitmap.h"
#include "platform/qt/zbitmaprows.h"
#include "platform/qt/zimagefile.h"

namespace {

int32_t dibGet32(const uint8_t* p) {
    // Built from unsigned bytes, lowest first, so the result does not depend on the machine's byte
    // order and no signed value is shifted.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
// Unsigned, 0 to 65535; a field with the high bit set does not turn negative.
int dibGet16(const uint8_t* p) { return int(uint32_t(p[0]) | uint32_t(p[1]) << 8); }
void dibPut32(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}
void dibPut16(uint8_t* p, int v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// dibToBitmap relies on this list: its default branch takes whatever is not 1, 4, 8 or 24 to be 32
// bits.
bool dibBitCountAllowed(int b) { return b == 1 || b == 4 || b == 8 || b == 24 || b == 32; }

// A header block for a new DIB: everything but the colour table.
std::vector<uint8_t> dibNewHeader(int32_t width, int32_t height, int bitCount) {
    // Zero-filled, so the fields not set below, among them the count of used colours, stay 0,
    // which stands for a full table.
    std::vector<uint8_t> h(std::size_t(dibHeaderSize(bitCount)), 0);
    dibPut32(&h[0], DIB_INFO_SIZE);
    dibPut32(&h[4], width);
    dibPut32(&h[8], height);
    dibPut16(&h[12], 1);
    dibPut16(&h[14], bitCount);
    dibPut32(&h[16], 0);  // BI_RGB
    // Counts the padded rows: 3 pixels at 24 bits take 12 bytes a row, so two rows make 24.
    dibPut32(&h[20], int32_t(dibStride(width, bitCount) * height));
    dibPut32(&h[24], 3780);  // 96 dots per inch, in dots per metre
    dibPut32(&h[28], 3780);
    return h;
}

}  // namespace

// A header too short to hold the fields, such as that of an empty qDib, answers 0 here and in the
// two readers below.
int32_t qDib::width() const { return header.size() >= 40 ? dibGet32(&header[4]) : 0; }
int32_t qDib::height() const { return header.size() >= 40 ? dibGet32(&header[8]) : 0; }
int qDib::bitCount() const { return header.size() >= 40 ? dibGet16(&header[14]) : 0; }

// Above 8 bits one 4-byte entry is still kept after the information block; at 8 bits the table
// takes 1024 bytes.
int32_t dibHeaderSize(int bitCount) { return DIB_INFO_SIZE + 4 * (bitCount <= 8 ? (1 << bitCount) : 1); }

// Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, 16 bytes.
int64_t dibStride(int64_t width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

int64_t dibCheckHeader(const uint8_t* h, int32_t headerSize) {
    if (!h || headerSize < DIB_INFO_SIZE) return -1;
    const int32_t size = dibGet32(h), width = dibGet32(h + 4), height = dibGet32(h + 8);
    const int planes = dibGet16(h + 12), bits = dibGet16(h + 14);
    const int32_t compression = dibGet32(h + 16);
    const uint32_t imageSize = uint32_t(dibGet32(h + 20));
    // The depth must pass before dibHeaderSize uses it as a shift count below.
    if (size != DIB_INFO_SIZE || planes != 1 || compression != 0 || !dibBitCountAllowed(bits)) return -1;
    if (headerSize != dibHeaderSize(bits)) return -1;
    // A height below 1 is refused, so the stored form is bottom-up throughout; dibFromBmpFile
    // turns top-down files over before they get here.
    if (width < 1 || width > DIB_MAX_SIDE || height < 1 || height > DIB_MAX_SIDE) return -1;
    // More bytes than the rows need are accepted, fewer are not. The product is taken in 64 bits,
    // and the upper limit keeps the answer within a positive 32-bit size.
    if (int64_t(imageSize) < dibStride(width, bits) * height || imageSize > 0x7fffffffu) return -1;
    return int64_t(imageSize);
}

bool dibToBitmap(const qDib& dib, zBitmap& bitmap) {
    if (dibCheckHeader(dib.header.data(), int32_t(dib.header.size())) < 0) return false;
    const int32_t w = dib.width(), h = dib.height();
    const int b = dib.bitCount();
    const int64_t stride = dibStride(w, b);
    // The header only promises a size; the row loop below reads the actual bytes, so these are
    // measured too.
    if (int64_t(dib.bits.size()) < stride * h) return false;
    const uint8_t* table = dib.header.data() + DIB_INFO_SIZE;
    uint32_t words[256] = {};
    // Table entries are blue, green, red and an unused byte; the words get full opacity. Pixel
    // indices are masked to the depth, so words past the table are not reached.
    if (b <= 8)
        for (int i = 0; i < (1 << b); ++i)
            words[i] = 0xff000000u | uint32_t(table[4 * i + 2]) << 16 | uint32_t(table[4 * i + 1]) << 8 | table[4 * i];
    // Many 32-bit images leave the fourth byte 0 throughout. Taken as alpha that would blank the
    // picture, so alpha counts only when at least one such byte is not 0.
    bool alpha = false;
    if (b == 32)
        for (std::size_t i = 3; i < std::size_t(stride) * h && !alpha; i += 4) alpha = dib.bits[i] != 0;
    bitmap = zBitmap(w, h);
    for (int32_t y = 0; y < h; ++y) {
        // The last stored row is the top one: with h = 3, y = 0 reads row 2.
        const uint8_t* row = dib.bits.data() + std::size_t(h - 1 - y) * std::size_t(stride);
        uint32_t* out = zBitmapRowWords(bitmap, y);
        if (!out) return false;
        switch (b) {
        case 1:
            // The highest bit is the leftmost pixel: x = 10 is bit 5 of byte 1.
            for (int32_t x = 0; x < w; ++x) out[x] = words[(row[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            // The high half comes first: a byte 0x3A gives 3 for the even x and 10 for the odd
            // one.
            for (int32_t x = 0; x < w; ++x) out[x] = words[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
            break;
        case 8:
            for (int32_t x = 0; x < w; ++x) out[x] = words[row[x]];
            break;
        case 24:
            for (int32_t x = 0; x < w; ++x, row += 3)
                out[x] = 0xff000000u | uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | row[0];
            break;
        default:
            for (int32_t x = 0; x < w; ++x, row += 4) {
                uint32_t r = row[2], g = row[1], bl = row[0];
                if (alpha) {
                    // Straight alpha over white.
                    const uint32_t a = row[3];
                    // Adding 127 rounds to the nearest: red 100 at alpha 51 gives (5100 + 52020 +
                    // 127) / 255 = 224.
                    r = (r * a + 255 * (255 - a) + 127) / 255;
                    g = (g * a + 255 * (255 - a) + 127) / 255;
                    bl = (bl * a + 255 * (255 - a) + 127) / 255;
                }
                out[x] = 0xff000000u | r << 16 | g << 8 | bl;
            }
            break;
        }
    }
    return true;
}

bool dibFromBitmap(const zBitmap& bitmap, qDib& dib) {
    const int32_t w = bitmap.width(), h = bitmap.height();
    // Refused before dib is touched, so a failure leaves the caller's stored form as it was.
    if (bitmap.isNull() || w < 1 || h < 1 || w > DIB_MAX_SIDE || h > DIB_MAX_SIDE) return false;
    dib.header = dibNewHeader(w, h, 24);
    const std::size_t stride = std::size_t(dibStride(w, 24));
    // The zero fill also sets the padding bytes, which the pixel loop skips.
    dib.bits.assign(stride * std::size_t(h), 0);
    std::vector<uint8_t> rgb(std::size_t(w) * 3);
    for (int32_t y = 0; y < h; ++y) {
        bitmap.rowRgb(y, rgb.data());
        uint8_t* row = dib.bits.data() + std::size_t(h - 1 - y) * stride;
        for (int32_t x = 0; x < w; ++x) {
            // rowRgb hands out red first, while the stored form wants blue first, so the outer two
            // bytes change places.
            row[3 * x] = rgb[3 * x + 2];
            row[3 * x + 1] = rgb[3 * x + 1];
            row[3 * x + 2] = rgb[3 * x];
        }
    }
    return true;
}

bool dibFromImage(const zImageFileData& data, const zBitmap& bitmap, qDib& dib) {
    const int32_t w = data.width, h = data.height;
    if (w < 1 || h < 1 || w > DIB_MAX_SIDE || h > DIB_MAX_SIDE) return false;
    // Index and pixel counts must match the size exactly, as the copies below go by width and
    // height; data that does not match falls through to a 24-bit form made from the bitmap.
    if (data.kind == zImageFileData::INDEXED && data.indices.size() == std::size_t(w) * h &&
        data.colorTable.size() <= 256) {
        dib.header = dibNewHeader(w, h, 8);
        for (std::size_t i = 0; i < data.colorTable.size(); ++i) {
            const uint32_t c = data.colorTable[i];
            uint8_t* e = &dib.header[DIB_INFO_SIZE + 4 * i];
            // A colour 0x112233 is stored as 33 22 11 with the fourth byte 0. Entries past the
            // image's own table stay black.
            e[0] = uint8_t(c);
            e[1] = uint8_t(c >> 8);
            e[2] = uint8_t(c >> 16);
        }
        const std::size_t stride = std::size_t(dibStride(w, 8));
        dib.bits.assign(stride * std::size_t(h), 0);
        // Source rows are packed and stored rows padded, so the two offsets differ: at width 5
        // they advance by 5 and by 8 bytes.
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(dib.bits.data() + std::size_t(h - 1 - y) * stride, data.indices.data() + std::size_t(y) * w,
                        std::size_t(w));
        return true;
    }
    if (data.kind == zImageFileData::ALPHA && data.argb.size() == std::size_t(w) * h) {
        dib.header = dibNewHeader(w, h, 32);
        const std::size_t stride = std::size_t(w) * 4;
        dib.bits.assign(stride * std::size_t(h), 0);
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* row = dib.bits.data() + std::size_t(h - 1 - y) * stride;
            const uint32_t* in = data.argb.data() + std::size_t(y) * w;
            // Written lowest byte first, an ARGB word becomes blue, green, red, alpha, the order
            // dibToBitmap reads.
            for (int32_t x = 0; x < w; ++x) dibPut32(row + 4 * x, int32_t(in[x]));
        }
        return true;
    }
    return dibFromBitmap(bitmap, dib);
}

bool dibFromBmpFile(const uint8_t* p, std::size_t size, qDib& dib) {
    if (!p || size < 14 + DIB_INFO_SIZE || p[0] != 'B' || p[1] != 'M') return false;
    const uint32_t offBits = uint32_t(dibGet32(p + 10));
    const uint8_t* info = p + 14;
    if (dibGet32(info) != DIB_INFO_SIZE || dibGet16(info + 12) != 1 || dibGet32(info + 16) != 0) return false;
    const int bits = dibGet16(info + 14);
    const int32_t width = dibGet32(info + 4), rawHeight = dibGet32(info + 8);
    if (!dibBitCountAllowed(bits) || width < 1 || width > DIB_MAX_SIDE) return false;
    const bool topDown = rawHeight < 0;
    // Widened before the sign is changed, since the smallest 32-bit value has no positive
    // counterpart.
    const int64_t height = topDown ? -int64_t(rawHeight) : rawHeight;
    if (height < 1 || height > DIB_MAX_SIDE) return false;
    const int entries = bits <= 8 ? 1 << bits : 0;
    const uint32_t used = uint32_t(dibGet32(info + 32));
    // A count of 0 means the full table, and one beyond the depth's limit is treated the same. An
    // 8-bit file with 16 colours copies 64 bytes; the other entries stay 0.
    const std::size_t tableEntries = bits <= 8 ? (used == 0 || used > uint32_t(entries) ? entries : used) : 0;
    const std::size_t tableAt = 14 + DIB_INFO_SIZE;
    if (tableAt + 4 * tableEntries > size) return false;
    const int64_t stride = dibStride(width, bits);
    const std::size_t imageSize = std::size_t(stride * height);
    // offBits is compared with size before the subtraction, which would otherwise wrap around.
    // Pixels may not begin inside the colour table.
    if (offBits < tableAt + 4 * tableEntries || offBits > size || size - offBits < imageSize) return false;
    dib.header.assign(std::size_t(dibHeaderSize(bits)), 0);
    std::memcpy(dib.header.data(), info, DIB_INFO_SIZE);
    // The fields are rewritten to fit what is kept: a positive height for bottom-up rows, and the
    // computed image size, because files may leave it 0 and dibCheckHeader would then refuse the
    // header.
    dibPut32(&dib.header[8], int32_t(height));
    dibPut32(&dib.header[20], int32_t(imageSize));
    dibPut32(&dib.header[32], 0);  // the table is whole
    if (tableEntries) std::memcpy(&dib.header[DIB_INFO_SIZE], p + tableAt, 4 * tableEntries);
    dib.bits.assign(p + offBits, p + offBits + imageSize);
    // Rows are exchanged in pairs from the outside in: with 5 rows, 0 and 4, then 1 and 3, while
    // row 2 stays.
    if (topDown)
        for (int64_t y = 0; y < height / 2; ++y)
            std::swap_ranges(dib.bits.begin() + y * stride, dib.bits.begin() + (y + 1) * stride,
                             dib.bits.begin() + (height - 1 - y) * stride);
    return true;
}

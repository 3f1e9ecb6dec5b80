// Row access to a toolkit bitmap: the scan lines of its 32-bit RGB image;
// and the clearing of the vector state the toolkit's drawing leaves.
#include "platform/qt/zbitmaprows.h"

#include <algorithm>

#include <QImage>

#include "platform/qt/zqt_p.h"

uint32_t* zBitmapRowWords(zBitmap& bitmap, int y) {
    QImage& image = bitmap.impl().image;
    if (y < 0 || y >= image.height() || image.format() != QImage::Format_RGB32) return nullptr;
    static_assert(sizeof(QRgb) == sizeof(uint32_t));
    return reinterpret_cast<uint32_t*>(image.scanLine(y));
}

void zBitmapFillWords(zBitmap& bitmap, const zRect& r, zColor c) {
    const int x0 = std::max(r.left, 0), x1 = std::min(r.right, bitmap.width());
    const int y0 = std::max(r.top, 0), y1 = std::min(r.bottom, bitmap.height());
    if (x0 >= x1 || y0 >= y1) return;
    const uint32_t word = zBitmapRowWord(c);
    for (int y = y0; y < y1; ++y)
        if (uint32_t* row = zBitmapRowWords(bitmap, y)) std::fill(row + x0, row + x1, word);
}

void zAfterToolkitDrawing() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // Only processors with 256-bit vectors know the instruction. Code built
    // without them keeps nothing in the upper halves it clears.
    static const bool wide = __builtin_cpu_supports("avx");
    if (wide) asm volatile("vzeroupper");
#endif
}

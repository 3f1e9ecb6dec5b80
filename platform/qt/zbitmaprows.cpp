// Row access to a toolkit bitmap: the scan lines of its 32-bit RGB image.
#include "platform/qt/zbitmaprows.h"

#include <QImage>

#include "platform/qt/zqt_p.h"

uint32_t* zBitmapRowWords(zBitmap& bitmap, int y) {
    QImage& image = bitmap.impl().image;
    if (y < 0 || y >= image.height() || image.format() != QImage::Format_RGB32) return nullptr;
    static_assert(sizeof(QRgb) == sizeof(uint32_t));
    return reinterpret_cast<uint32_t*>(image.scanLine(y));
}

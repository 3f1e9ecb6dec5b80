// Decoding through QImageReader; pixels are taken as 32-bit RGB, the alpha
// channel dropped.
#include "platform/image/qqtimageservice.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

// The result is emptied first and its size is set last, so a false return leaves no pixels and a
// width and height of 0.
bool qQtImageService::load(const std::string& path, qPixelImage& image) {
    image = qPixelImage();
    QImageReader reader(QFile::decodeName(QByteArray::fromStdString(path)));
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull() || decoded.width() <= 0 || decoded.height() <= 0)
        return false;
    // The row copy below reads four bytes a pixel, so other formats are converted first; a
    // conversion that fails gives a null image, caught next.
    if (decoded.format() != QImage::Format_RGB32) decoded = decoded.convertToFormat(QImage::Format_RGB32);
    if (decoded.isNull()) return false;
    const std::size_t w = static_cast<std::size_t>(decoded.width());
    const std::size_t h = static_cast<std::size_t>(decoded.height());
    try {
        image.pixels.resize(w * h);
    } catch (const std::bad_alloc&) {
        image = qPixelImage();
        return false;
    }
    for (std::size_t y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(decoded.constScanLine(static_cast<int>(y)));
        uint32_t* out = image.pixels.data() + y * w;
        // The mask clears the top byte, which Format_RGB32 keeps at 0xFF: 0xFF102030 is stored as
        // 0x102030.
        for (std::size_t x = 0; x < w; ++x) out[x] = static_cast<uint32_t>(line[x]) & 0xFFFFFFu;
    }
    image.width = static_cast<int32_t>(w);
    image.height = static_cast<int32_t>(h);
    return true;
}

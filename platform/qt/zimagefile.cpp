// Image files read for pictures (see the header), over QImageReader.
#include "platform/qt/zimagefile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "platform/qt/zqt_p.h"

namespace {

// Decodes one image through a QImageReader, which the two loaders below set up, one over a file
// and one over memory, into a bitmap for drawing and a record of the pixels. Both outputs are
// cleared first, so a failed read leaves nothing of an earlier image. Indexed and alpha images
// also have their pixels copied out row by row, and the bitmap is RGB32 in each case.
bool zTakeImageFile(QImageReader& reader, zBitmap& bitmap, zImageFileData& data) {
    bitmap = zBitmap();
    data = zImageFileData();
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    QImage img;
    if (!reader.read(&img) || img.isNull()) return false;
    data.width = img.width();
    data.height = img.height();
    if (img.format() == QImage::Format_Indexed8 && !img.colorTable().isEmpty() && img.colorCount() <= 256) {
        // Pixels that name no entry read as entry 0.
        data.kind = zImageFileData::INDEXED;
        // A table entry's alpha is dropped: 0x80FF0000 is stored as 0x00FF0000.
        const QList<QRgb> table = img.colorTable();
        for (QRgb c : table) data.colorTable.push_back(c & 0xffffffu);
        data.indices.resize(std::size_t(data.width) * data.height);
        // QImage pads its rows to four bytes and indices does not: at width 5 a row takes 8 bytes
        // there and 5 here, so one copy of the whole block would shift the rows.
        for (int y = 0; y < data.height; ++y) {
            const uchar* row = img.constScanLine(y);
            uint8_t* out = data.indices.data() + std::size_t(y) * data.width;
            for (int x = 0; x < data.width; ++x) out[x] = row[x] < table.size() ? row[x] : 0;
        }
    } else if (img.hasAlphaChannel()) {
        data.kind = zImageFileData::ALPHA;
        // ARGB32 is not premultiplied: half-transparent red is 0x80FF0000, not 0x80800000.
        img = img.convertToFormat(QImage::Format_ARGB32);
        data.argb.resize(std::size_t(data.width) * data.height);
        for (int y = 0; y < data.height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
            std::copy(row, row + data.width, data.argb.data() + std::size_t(y) * data.width);
        }
        QImage shown(img.size(), QImage::Format_RGB32);
        shown.fill(Qt::white);
        QPainter p(&shown);
        p.drawImage(0, 0, img);
        p.end();
        bitmap.impl().image = shown;
        return true;
    }
    bitmap.impl().image = img.format() == QImage::Format_RGB32 ? img : img.convertToFormat(QImage::Format_RGB32);
    return !bitmap.isNull();
}

}  // namespace

bool zLoadImageFile(const std::string& path, zBitmap& bitmap, zImageFileData& data) {
    zEnsureApplication();
    QImageReader reader(QString::fromLocal8Bit(path.c_str()));
    return zTakeImageFile(reader, bitmap, data);
}

bool zLoadImageBytes(const uint8_t* bytes, std::size_t size, zBitmap& bitmap, zImageFileData& data) {
    zEnsureApplication();
    // fromRawData copies nothing, so bytes must stay valid until the read below returns.
    QByteArray array = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
    QBuffer buffer(&array);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return zTakeImageFile(reader, bitmap, data);
}

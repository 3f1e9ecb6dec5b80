// Bitmap resources: SVG files compiled in with Qt's resource system under
// :/bitmaps/<number>.svg, rendered once each and kept.
#include "platform/qt/zresource.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <map>

#include "platform/qt/zqt_p.h"

static void initBitmapResources() {
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(bitmaps);  // a static library's resources need this call
        done = true;
    }
}

namespace {

QString pathOf(int number) { return QStringLiteral(":/bitmaps/%1.svg").arg(number); }

}  // namespace

bool zHasBitmapResource(int number) {
    initBitmapResources();
    return QFile::exists(pathOf(number));
}

namespace {
std::map<int, QImage>& cache() {
    static std::map<int, QImage> rendered;
    return rendered;
}
}  // namespace

void zClearBitmapResourceCache() { cache().clear(); }

zBitmap zLoadBitmapResource(int number) {
    initBitmapResources();
    zEnsureApplication();
    auto& cache = ::cache();
    auto it = cache.find(number);
    if (it == cache.end()) {
        QImage image;
        QSvgRenderer svg(pathOf(number));
        if (svg.isValid()) {
            image = QImage(svg.defaultSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            svg.render(&p);
        }
        it = cache.emplace(number, image).first;
    }
    zBitmap b;
    b.impl().image = it->second;
    return b;
}

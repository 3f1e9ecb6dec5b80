// zDisplay over QPainter. The display keeps its state itself and applies
// it when the engine opens, so that state set outside painting (a pane's
// prepareDisplay) holds for the next paint, as it did on the original
// device contexts.
#include "platform/qt/zdisplay.h"

#include "platform/qt/zregion_p.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPrintDialog>
#include <QFileInfo>
#include <QImage>
#include <QSvgRenderer>
#include <QTransform>
#include <QVarLengthArray>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "platform/qt/zpane.h"
#include "platform/qt/zwindow.h"
#include "platform/qt/zqt_p.h"

// ---- zBitmap -----------------------------------------------------------

zBitmap::zBitmap() : impl_(std::make_unique<Impl>()) {}
zBitmap::zBitmap(int width, int height, zColor fillColor) : impl_(std::make_unique<Impl>()) {
    if (width > 0 && height > 0) {
        impl_->image = QImage(width, height, QImage::Format_RGB32);
        fill(fillColor);
    }
}
zBitmap::~zBitmap() = default;
zBitmap::zBitmap(const zBitmap& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
zBitmap& zBitmap::operator=(const zBitmap& other) {
    *impl_ = *other.impl_;
    return *this;
}

bool zBitmap::load(const std::string& path) {
    zEnsureApplication();
    QImage img;
    if (!img.load(QString::fromLocal8Bit(path.c_str()))) {
        impl_->image = QImage();
        return false;
    }
    impl_->image = img.convertToFormat(QImage::Format_RGB32);
    return true;
}

bool zBitmap::save(const std::string& path) const {
    return !impl_->image.isNull() && impl_->image.save(QString::fromLocal8Bit(path.c_str()));
}

bool zBitmap::isNull() const { return impl_->image.isNull(); }
int zBitmap::width() const { return impl_->image.width(); }
int zBitmap::height() const { return impl_->image.height(); }

zColor zBitmap::pixel(int x, int y) const {
    const QImage& im = impl_->image;
    if (x < 0 || y < 0 || x >= im.width() || y >= im.height()) return zRGB(0, 0, 0);
    const QRgb p = reinterpret_cast<const QRgb*>(im.constScanLine(y))[x];
    return zRGB(qRed(p), qGreen(p), qBlue(p));
}

void zBitmap::setPixel(int x, int y, zColor c) {
    QImage& im = impl_->image;
    if (x < 0 || y < 0 || x >= im.width() || y >= im.height()) return;
    reinterpret_cast<QRgb*>(im.scanLine(y))[x] = qRgb(zRed(c), zGreen(c), zBlue(c));
}

void zBitmap::rowRgb(int y, uint8_t* out) const {
    const QImage& im = impl_->image;
    if (y < 0 || y >= im.height()) return;
    const QRgb* p = reinterpret_cast<const QRgb*>(im.constScanLine(y));
    for (int x = 0, w = im.width(); x < w; ++x) {
        *out++ = uint8_t(qRed(p[x]));
        *out++ = uint8_t(qGreen(p[x]));
        *out++ = uint8_t(qBlue(p[x]));
    }
}

void zBitmap::fill(zColor c) {
    if (!impl_->image.isNull()) impl_->image.fill(zToQColor(c));
}

bool zBitmap::operator==(const zBitmap& other) const { return impl_->image == other.impl_->image; }

// ---- zDisplay ----------------------------------------------------------

zDisplay::zDisplay(zDisplayKind kind, int dpiX, int dpiY) : kind_(kind), dpiX_(dpiX), dpiY_(dpiY) {
    brushes_.push_back(zBrush{});
}

zDisplay::~zDisplay() { endPainting(); }

const zFont& zDisplay::font() const {
    if (font_) return *font_;
    if (!defaultFont_) const_cast<zDisplay*>(this)->defaultFont_ = std::make_unique<zFont>("Arial", -13);
    return *defaultFont_;
}

bool zDisplay::acquire() {
    if (acquired_++ == 0) {
        if (QPaintDevice* dev = device()) beginOn(new QPainter(dev), true);
    }
    return painter_ != nullptr;
}

void zDisplay::release() {
    if (acquired_ > 0 && --acquired_ == 0) endPainting();
}

void zDisplay::beginOn(QPainter* painter, bool owned) {
    painter_ = painter;
    ownsPainter_ = owned;
    if (painter_ && !painter_->isActive()) {
        if (owned) delete painter_;
        painter_ = nullptr;
        return;
    }
    // A printer's or PDF writer's engine lives on from one painter to the
    // next and keeps the pen the last one drew with; a new painter starts
    // with the default pen and tells the engine only what it changes, so a
    // black pen set now would not reach it and the next job's text would
    // take the last job's colour. The engine hears pen, brush, background
    // and font again (not the clip: marked without one, it would clip all).
    if (QPaintEngine* engine = painter_->paintEngine())
        engine->setDirty(QPaintEngine::DirtyPen | QPaintEngine::DirtyBrush | QPaintEngine::DirtyBackground |
                         QPaintEngine::DirtyBackgroundMode | QPaintEngine::DirtyFont);
    applyState();
}

void zDisplay::endPainting() {
    if (painter_ && ownsPainter_) {
        painter_->end();
        delete painter_;
    }
    painter_ = nullptr;
    ownsPainter_ = false;
}

void zDisplay::applyTransform() {
    if (!painter_) return;
    const double sx = winExt_.cx ? static_cast<double>(vpExt_.cx) / winExt_.cx : 1.0;
    const double sy = winExt_.cy ? static_cast<double>(vpExt_.cy) / winExt_.cy : 1.0;
    const double tx = vpOrg_.x - winOrg_.x * sx;
    const double ty = vpOrg_.y - winOrg_.y * sy;
    painter_->setWorldTransform(QTransform(sx * playScaleX_, 0, 0, sy * playScaleY_, tx * playScaleX_ + playDx_,
                                           ty * playScaleY_ + playDy_));
}

void zDisplay::applyRop() {
    if (!painter_) return;
    switch (rop_) {
        case zRop::CopyPen: painter_->setCompositionMode(QPainter::CompositionMode_SourceOver); break;
        case zRop::XorPen: painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
        case zRop::Not: painter_->setCompositionMode(QPainter::RasterOp_NotDestination); break;
    }
}

void zDisplay::applyState() {
    if (!painter_) return;
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    applyTransform();
    applyRop();
    if (clip_ && clipRegion_) painter_->setClipRegion(clipRegion_->impl().region);
    else if (clip_) painter_->setClipRect(zToQRect(clipRect_));
    else painter_->setClipping(false);
}

void zDisplay::setTextColor(zColor c) { textColor_ = c; }
void zDisplay::setBackColor(zColor c) { backColor_ = c; }
void zDisplay::setBackMode(zBackMode m) { backMode_ = m; }

const zFont* zDisplay::selectFont(const zFont* f) {
    const zFont* old = font_;
    font_ = f;
    return old;
}

void zDisplay::setPen(const zPen& pen) { pen_ = pen; }
void zDisplay::pushBrush(const zBrush& brush) { brushes_.push_back(brush); }
void zDisplay::popBrush() {
    if (brushes_.size() > 1) brushes_.pop_back();
}
void zDisplay::replaceTopBrush(const zBrush& brush) { brushes_.back() = brush; }

void zDisplay::setRop(zRop rop) {
    rop_ = rop;
    applyRop();
}

void zDisplay::setWindowOrg(int x, int y) {
    winOrg_ = {x, y};
    applyTransform();
}
void zDisplay::setViewportOrg(int x, int y) {
    vpOrg_ = {x, y};
    applyTransform();
}
void zDisplay::setWindowExt(int cx, int cy) {
    winExt_ = {cx ? cx : 1, cy ? cy : 1};
    applyTransform();
}
void zDisplay::setViewportExt(int cx, int cy) {
    vpExt_ = {cx ? cx : 1, cy ? cy : 1};
    applyTransform();
}

void zDisplay::setClip(const zRect& r) {
    clip_ = true;
    clipRect_ = r;
    clipRegion_.reset();
    if (painter_) painter_->setClipRect(zToQRect(r));
}
void zDisplay::setClipRegion(const zRegion& r) {
    clip_ = true;
    clipRect_ = r.boundingRect();
    clipRegion_ = std::make_shared<const zRegion>(r);
    if (painter_) painter_->setClipRegion(r.impl().region);
}

void zDisplay::resetState() {
    // Through the setters, so that a recording display records the reset.
    setTextColor(zRGB(0, 0, 0));
    setBackColor(zRGB(255, 255, 255));
    setBackMode(zBackMode::Opaque);
    selectFont(nullptr);
    setPen(zPen{});
    while (brushDepth() > 1) popBrush();
    replaceTopBrush(zBrush{});
    setRop(zRop::CopyPen);
    setWindowOrg(0, 0);
    setViewportOrg(0, 0);
    setWindowExt(1, 1);
    setViewportExt(1, 1);
    clearClip();
    current_ = zPoint{};
}

zRect zDisplay::clipBox() const {
    if (clip_) return clipRect_;
    zSize s = deviceSize();
    return {0, 0, s.cx, s.cy};
}

zRect zDisplay::visibleBox() const {
    constexpr zRect kEverything{std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
                                std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    if (!painter_ || kind_ == zDisplayKind::Record || !painter_->device()) return kEverything;
    const QPaintDevice* device = painter_->device();
    const QRectF surface(0, 0, device->width(), device->height());
    bool invertible = false;
    const QTransform back = painter_->worldTransform().inverted(&invertible);
    if (surface.isEmpty() || !invertible) return kEverything;
    const QRectF seen = back.mapRect(surface);
    // Whole pixels around it, held to the int range.
    auto held = [](double v) {
        return int(std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    };
    zRect box{held(std::floor(seen.left())) - 1, held(std::floor(seen.top())) - 1, held(std::ceil(seen.right())) + 1,
              held(std::ceil(seen.bottom())) + 1};
    if (clip_) {
        box.left = std::max(box.left, clipRect_.left);
        box.top = std::max(box.top, clipRect_.top);
        box.right = std::min(box.right, clipRect_.right);
        box.bottom = std::min(box.bottom, clipRect_.bottom);
    }
    return box;
}

void zDisplay::clearClip() {
    clipRegion_.reset();
    clip_ = false;
    if (painter_) painter_->setClipping(false);
}

zSize zDisplay::textExtent(std::string_view text) const {
    const zFont& f = font();
    return {f.textWidth(text), f.metrics().height};
}
int zDisplay::charWidth(uint8_t byte) const { return font().advance(byte); }
const zTextMetrics& zDisplay::textMetrics() const { return font().metrics(); }

namespace {
// The glyphs drawn: at most this many device pixels along either axis,
// at least one, and no more than kMostGlyphStretch times longer one way
// than the other. Qt's font engines fail (and crash) on glyphs beyond,
// which a recording played onto a rectangle of another shape asks for (a
// frame one pixel wide played 160 pixels wide and 160 high draws its text
// 160 times wider and 64 times lower); such text could not be read anyway.
constexpr double kMostGlyphPixels = 8192;
constexpr double kMostGlyphStretch = 64;
// Where a run's pens stop: a cell width or a pen beyond the drawing range
// (a recording's bytes may give any) is no position on any device.
constexpr int64_t kFarPen = 1 << 29;
}  // namespace

void zDisplay::drawGlyphs(int x, int y, std::string_view text, int cell) {
    if (!painter_ || text.empty()) return;
    const zFont& f = font();
    const zFont::Impl& fi = f.impl();
    const zTextMetrics& tm = fi.metrics;
    const QTransform& world = painter_->worldTransform();
    const double across = std::hypot(world.m11(), world.m12()), down = std::hypot(world.m21(), world.m22());
    const double size = std::max(1, std::abs(fi.pixelSize));
    const double wide = size * across, high = size * down;
    if (!(wide >= 1 && high >= 1 && wide <= kMostGlyphPixels && high <= kMostGlyphPixels &&
          wide <= kMostGlyphStretch * high && high <= kMostGlyphStretch * wide))
        return;
    // A run never holds more glyphs than fit the range at one pixel each.
    const int n = static_cast<int>(std::min<std::size_t>(text.size(), std::size_t(kFarPen)));

    QVector<quint32> glyphs(n);
    QVector<QPointF> positions(n);
    int64_t pen = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t b = static_cast<uint8_t>(text[std::size_t(i)]);
        glyphs[i] = fi.fontFace->glyph[b];
        positions[i] = QPointF(cell > 0 ? double(i) * cell : double(pen), tm.ascent);
        pen = std::min(pen + fi.advance[b], kFarPen);
    }
    const int width = int(std::min<int64_t>(cell > 0 ? int64_t(n) * cell : pen, kFarPen));

    const bool rotated = fi.escapement % 3600 != 0;
    if (rotated) {
        painter_->save();
        painter_->translate(x, y);
        painter_->rotate(-fi.escapement / 10.0);
        x = y = 0;
    }
    if (backMode_ == zBackMode::Opaque)
        painter_->fillRect(zToQRect({x, y, int(std::clamp<int64_t>(int64_t(x) + width, -kFarPen, kFarPen)),
                                     int(std::clamp<int64_t>(int64_t(y) + tm.height, -kFarPen, kFarPen))}),
                           zToQColor(backColor_));
    if (fi.raw().isValid()) {
        QGlyphRun run;
        run.setRawFont(fi.raw());
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter_->setPen(zToQColor(textColor_));
        painter_->drawGlyphRun(QPointF(x, y), run);
    }
    if (fi.underline) {
        const int thick = std::max(1, fi.pixelSize / 14);
        const int64_t uy = int64_t(y) + tm.ascent + std::max(1, tm.descent / 3);
        painter_->fillRect(zToQRect({x, int(std::clamp<int64_t>(uy, -kFarPen, kFarPen)),
                                     int(std::clamp<int64_t>(int64_t(x) + width, -kFarPen, kFarPen)),
                                     int(std::clamp<int64_t>(uy + thick, -kFarPen, kFarPen))}),
                           zToQColor(textColor_));
    }
    if (rotated) painter_->restore();
}

void zDisplay::textOut(int x, int y, std::string_view text) { drawGlyphs(x, y, text, 0); }
void zDisplay::textOutCells(int x, int y, std::string_view text, int cell) {
    drawGlyphs(x, y, text, cell > 0 ? cell : 1);
}

void zDisplay::moveTo(int x, int y) { current_ = {x, y}; }

namespace {

// The last pixel of a one-pixel line from (x0, y0) to (x1, y1): the line
// stops one pixel before its end point, as lines of the system always did
// ((0,0) to (10,0) sets ten pixels), so the line drawn ends one step short.
// The differences are taken wide: ends from a far-off trace or a
// recording's bytes may lie more than an int apart. The point found lies
// between the ends, so it is an int again.
QPoint lastPixelOf(int x0, int y0, int x1, int y1) {
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    int64_t ex, ey;
    if (std::abs(dx) >= std::abs(dy)) {
        ex = x1 - (dx > 0 ? 1 : -1);
        ey = y0 + std::llround(static_cast<double>(ex - x0) * static_cast<double>(dy) / static_cast<double>(dx));
    } else {
        ey = y1 - (dy > 0 ? 1 : -1);
        ex = x0 + std::llround(static_cast<double>(ey - y0) * static_cast<double>(dx) / static_cast<double>(dy));
    }
    return {static_cast<int>(ex), static_cast<int>(ey)};
}

bool isPixelTransform(const QTransform& t) { return t.m11() == 1 && t.m22() == 1 && t.m12() == 0 && t.m21() == 0; }

}  // namespace

void zDisplay::strokeLine(int x0, int y0, int x1, int y1) {
    if (!painter_ || pen_.style == zPenStyle::Null) return;
    if (x0 == x1 && y0 == y1) return;
    QPen p(zToQColor(pen_.color));
    p.setWidth(pen_.width <= 1 ? 0 : pen_.width);
    if (pen_.style == zPenStyle::Dash) p.setStyle(Qt::DashLine);
    if (pen_.style == zPenStyle::Dot) p.setStyle(Qt::DotLine);
    if (pen_.width <= 1 && isPixelTransform(painter_->worldTransform())) {
        // Both ends of the line that ends at the last pixel of the path.
        const QPoint e = lastPixelOf(x0, y0, x1, y1);
        p.setCapStyle(Qt::SquareCap);
        painter_->setPen(p);
        if (e.x() == x0 && e.y() == y0) painter_->drawPoint(x0, y0);
        else painter_->drawLine(QPoint(x0, y0), e);
        return;
    }
    p.setCapStyle(Qt::FlatCap);
    painter_->setPen(p);
    painter_->drawLine(QPoint(x0, y0), QPoint(x1, y1));
}

// A solid one-pixel polyline in pixel units copying its colour: the lines
// strokeLine draws, handed to the engine in batches under one pen (a
// graph's trace on the screen is thousands of them). Successive vertical
// lines in one column cover rows that join, so they are filled as one
// rectangle a pixel wide. The order of lines, pixels and rectangles does
// not matter, every pixel taking the one colour.
bool zDisplay::strokePixelPolyline(const std::vector<zPoint>& points) {
    if (!painter_ || pen_.style != zPenStyle::Solid || pen_.width > 1 || rop_ != zRop::CopyPen ||
        !isPixelTransform(painter_->worldTransform()))
        return false;
    const QColor colour = zToQColor(pen_.color);
    QPen p(colour);
    p.setWidth(0);
    p.setCapStyle(Qt::SquareCap);
    constexpr int kBatch = 1024;
    QVarLengthArray<QLine, kBatch> lines;
    QVarLengthArray<QPoint, kBatch> dots;
    QVarLengthArray<QRect, kBatch> columns;
    auto drawLines = [&] {
        if (lines.isEmpty() && dots.isEmpty()) return;
        painter_->setPen(p);
        if (!lines.isEmpty()) painter_->drawLines(lines.data(), int(lines.size()));
        if (!dots.isEmpty()) painter_->drawPoints(dots.data(), int(dots.size()));
        lines.clear();
        dots.clear();
    };
    auto drawColumns = [&] {
        if (columns.isEmpty()) return;
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(colour);
        painter_->drawRects(columns.data(), int(columns.size()));
        painter_->setBrush(Qt::NoBrush);
        columns.clear();
    };
    // The vertical rows being gathered: column runX, rows runTop..runBottom.
    bool run = false;
    int runX = 0, runTop = 0, runBottom = 0;
    auto endRun = [&] {
        if (!run) return;
        columns.append(QRect(runX, runTop, 1, runBottom - runTop + 1));
        if (columns.size() == kBatch) drawColumns();
        run = false;
    };
    for (std::size_t i = 1; i < points.size(); ++i) {
        const int x0 = points[i - 1].x, y0 = points[i - 1].y, x1 = points[i].x, y1 = points[i].y;
        if (x0 == x1 && y0 == y1) continue;
        if (x0 == x1) {
            // Rows y0 up to y1, y1 left out; held to the drawing range, so
            // that a run far off the device still has an int height.
            const int top = int(std::clamp<int64_t>(y1 > y0 ? y0 : int64_t(y1) + 1, -kFarPen, kFarPen));
            const int bottom = int(std::clamp<int64_t>(y1 > y0 ? int64_t(y1) - 1 : y0, -kFarPen, kFarPen));
            if (run && runX == x0) {
                runTop = std::min(runTop, top);
                runBottom = std::max(runBottom, bottom);
            } else {
                endRun();
                run = true;
                runX = x0;
                runTop = top;
                runBottom = bottom;
            }
            continue;
        }
        endRun();
        const QPoint e = lastPixelOf(x0, y0, x1, y1);
        if (e.x() == x0 && e.y() == y0) dots.append(e);
        else lines.append(QLine(QPoint(x0, y0), e));
        if (lines.size() == kBatch || dots.size() == kBatch) drawLines();
    }
    endRun();
    drawColumns();
    drawLines();
    return true;
}

void zDisplay::lineTo(int x, int y) {
    strokeLine(current_.x, current_.y, x, y);
    current_ = {x, y};
}

namespace {
// A rectangle with its edges held to +-2^29: far beyond any device, and
// near enough to zero that widths, heights and pen insets (held as far)
// stay in range (a recording's bytes may give any coordinates and widths).
constexpr int kFar = 1 << 29;
zRect inDrawingRange(const zRect& r) {
    auto held = [](int v) { return v < -kFar ? -kFar : v > kFar ? kFar : v; };
    return {held(r.left), held(r.top), held(r.right), held(r.bottom)};
}
}  // namespace

namespace {
// Qt's raster engine hands a fill of 96 rows or more to its thread pool in
// pieces and waits for them; waking the pool costs more than filling a
// pane's worth of rows on the caller's thread. Solid fills on the screen and
// on images go in bands below that height (the pixels are the same); other
// devices (PDF, printers, recordings) keep one rectangle.
constexpr int kFillBand = 64;

template <class Fill>
void fillInBands(QPainter* painter, const QRect& r, Fill fill) {
    const bool raster = painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster &&
                        painter->worldTransform().type() <= QTransform::TxTranslate;
    if (!raster || r.height() <= kFillBand) {
        fill(r);
        return;
    }
    for (int y = r.top(); y <= r.bottom(); y += kFillBand)
        fill(QRect(r.left(), y, r.width(), std::min(kFillBand, r.bottom() + 1 - y)));
}
}  // namespace

void zDisplay::fillRect(const zRect& whole, zColor c) {
    const zRect r = inDrawingRange(whole);
    if (!painter_ || r.isEmpty()) return;
    const QColor q = zToQColor(c);
    fillInBands(painter_, zToQRect(r), [this, &q](const QRect& band) { painter_->fillRect(band, q); });
}

bool zHatchBit(int hatch, int x, int y) {
    x &= 7;
    y &= 7;
    switch (hatch) {
    case 1: return x + y == 7;
    case 2: return x == y;
    case 3: return x == 0 || y == 0;
    case 4: return x == y || x + y == 7;
    case 5: return y == 0;
    case 6: return x == 0;
    default: return true;
    }
}

namespace {
bool isHatch(const zBrush& b) { return b.hatch >= 1 && b.hatch <= 6; }
}  // namespace

// A hatch is laid in device pixels whatever the mapping, so that
// neighbouring fills (bars side by side) join their lines.
void zDisplay::fillHatched(const QPainterPath& path) {
    const zBrush& b = brush();
    QImage tile(8, 8, QImage::Format_RGB32);
    const QRgb line = zToQColor(b.color).rgb(), gap = zToQColor(backColor_).rgb();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tile.setPixel(x, y, zHatchBit(b.hatch, x, y) ? line : gap);
    const QPainterPath device = painter_->transform().map(path);
    painter_->save();
    painter_->resetTransform();
    painter_->setBrushOrigin(0, 0);
    painter_->fillPath(device, QBrush(tile));
    painter_->restore();
}

void zDisplay::fillRect(const zRect& whole) {
    if (brush().hollow) return;
    const zRect r = inDrawingRange(whole);
    if (isHatch(brush()) && painter_ && !r.isEmpty()) {
        QPainterPath path;
        path.addRect(QRectF(r.left, r.top, r.width(), r.height()));
        fillHatched(path);
        return;
    }
    fillRect(r, brush().color);
}

void zDisplay::rectangle(const zRect& whole) {
    const zRect r = inDrawingRange(whole);
    if (!painter_ || r.isEmpty()) return;
    // The outline lies inside the rectangle: right and bottom excluded.
    if (pen_.style == zPenStyle::Null) {
        fillRect(r);
        return;
    }
    const int w = std::min(std::max(1, pen_.width), kFar);
    fillRect({r.left + w, r.top + w, r.right - w, r.bottom - w});
    if (pen_.style == zPenStyle::Solid) {
        const QColor c = zToQColor(pen_.color);
        painter_->fillRect(QRect(r.left, r.top, r.width(), w), c);
        painter_->fillRect(QRect(r.left, r.bottom - w, r.width(), w), c);
        painter_->fillRect(QRect(r.left, r.top + w, w, std::max(0, r.height() - 2 * w)), c);
        painter_->fillRect(QRect(r.right - w, r.top + w, w, std::max(0, r.height() - 2 * w)), c);
    } else {
        strokeLine(r.left, r.top, r.right - 1, r.top);
        strokeLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
        strokeLine(r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
        strokeLine(r.left, r.bottom - 1, r.left, r.top);
    }
}

void zDisplay::ellipse(const zRect& whole) {
    const zRect r = inDrawingRange(whole);
    if (!painter_ || r.isEmpty()) return;
    if (pen_.style == zPenStyle::Null) painter_->setPen(Qt::NoPen);
    else painter_->setPen(QPen(zToQColor(pen_.color), pen_.width <= 1 ? 0 : pen_.width));
    if (brush().hollow) painter_->setBrush(Qt::NoBrush);
    else painter_->setBrush(zToQColor(brush().color));
    painter_->drawEllipse(QRect(r.left, r.top, r.width() - 1, r.height() - 1));
    painter_->setBrush(Qt::NoBrush);
}

void zDrawLineBatches(QPainter& painter, const std::vector<zPoint>& points) {
    constexpr int kBatch = 1024;
    QVarLengthArray<QLine, kBatch> lines;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const zPoint& a = points[i - 1];
        const zPoint& b = points[i];
        if (a.x == b.x && a.y == b.y) continue;
        lines.append(QLine(a.x, a.y, b.x, b.y));
        if (lines.size() == kBatch) painter.drawLines(lines.data(), int(lines.size())), lines.clear();
    }
    if (!lines.isEmpty()) painter.drawLines(lines.data(), int(lines.size()));
}

// A solid polyline of a wide pen copying its colour, under any mapping: the
// lines strokeLine draws (flat ends, whole length), handed over in batches
// under one pen. The engine strokes a batch's lines one by one into one
// fill of the same winding, so the pixels are those of the lines drawn
// singly. (Thin lines under a scaling mapping are left to strokeLine: in
// a batch the engine's thin-line stroker sets other pixels than for the
// same lines drawn singly.)
bool zDisplay::strokeSolidPolyline(const std::vector<zPoint>& points) {
    if (!painter_ || pen_.style != zPenStyle::Solid || pen_.width <= 1 || rop_ != zRop::CopyPen) return false;
    QPen p(zToQColor(pen_.color));
    p.setWidth(pen_.width);
    p.setCapStyle(Qt::FlatCap);
    painter_->setPen(p);
    zDrawLineBatches(*painter_, points);
    return true;
}

void zDisplay::polyline(const std::vector<zPoint>& points) {
    if (!strokePixelPolyline(points) && !strokeSolidPolyline(points))
        for (std::size_t i = 1; i < points.size(); ++i)
            strokeLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    if (!points.empty()) current_ = points.back();
}

void zDisplay::polygon(const std::vector<zPoint>& points) {
    if (!painter_ || points.size() < 2) return;
    QPolygon poly;
    for (const zPoint& p : points) poly << QPoint(p.x, p.y);
    if (!brush().hollow && isHatch(brush())) {
        QPainterPath path;
        path.addPolygon(QPolygonF(poly));
        path.closeSubpath();
        fillHatched(path);
    } else if (!brush().hollow) {
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(zToQColor(brush().color));
        painter_->drawPolygon(poly);
        painter_->setBrush(Qt::NoBrush);
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const zPoint& a = points[i];
        const zPoint& b = points[(i + 1) % points.size()];
        strokeLine(a.x, a.y, b.x, b.y);
    }
}

void zDisplay::invertRect(const zRect& whole) {
    const zRect r = inDrawingRange(whole);
    if (!painter_ || r.isEmpty()) return;
    painter_->setCompositionMode(QPainter::RasterOp_NotDestination);
    fillInBands(painter_, zToQRect(r), [this](const QRect& band) { painter_->fillRect(band, Qt::black); });
    applyRop();
}

void zDisplay::setPixel(int x, int y, zColor c) {
    if (painter_) painter_->fillRect(QRect(x, y, 1, 1), zToQColor(c));
}

void zDisplay::drawBitmap(int x, int y, const zBitmap& bitmap) {
    if (painter_ && !bitmap.isNull()) painter_->drawImage(QPoint(x, y), bitmap.impl().image);
}

void zDisplay::drawBitmapPart(int x, int y, const zBitmap& bitmap, const zRect& source) {
    if (painter_ && !bitmap.isNull() && !source.isEmpty())
        painter_->drawImage(QPoint(x, y), bitmap.impl().image, zToQRect(source));
}

void zDisplay::stretchBitmap(const zRect& dest, const zBitmap& bitmap) {
    if (painter_ && !bitmap.isNull() && !dest.isEmpty()) painter_->drawImage(zToQRect(dest), bitmap.impl().image);
}

void zDisplay::playMetafile(const zMetafile& metafile, const zRect& dest) { metafile.play(*this, dest); }

void zDisplay::drawSvg(const zRect& dest, const std::shared_ptr<const std::string>& svg) {
    if (!painter_ || !svg || dest.isEmpty()) return;
    QSvgRenderer renderer(QByteArray::fromRawData(svg->data(), qsizetype(svg->size())));
    if (!renderer.isValid()) return;
    painter_->save();
    renderer.render(painter_, QRectF(zToQRect(dest)));
    painter_->restore();
}

// ---- kinds -------------------------------------------------------------

zWinDisplay::zWinDisplay(zPane* pane) : zDisplay(zDisplayKind::Window, 96, 96), pane_(pane) {}

zSize zWinDisplay::deviceSize() const {
    const QWidget* w = zPaneSurface(pane_);
    return w ? zSize{w->width(), w->height()} : zSize{};
}

void zWinDisplay::beginPaint(QPainter* painter) {
    inPaint_ = true;
    paintPainter_ = painter;
}

void zWinDisplay::endPaint() {
    if (painter_) endPainting();
    acquired_ = 0;
    inPaint_ = false;
    paintPainter_ = nullptr;
}

bool zWinDisplay::acquire() {
    if (acquired_++ == 0 && inPaint_ && paintPainter_) beginOn(paintPainter_, false);
    return painter_ != nullptr;
}

void zWinDisplay::invalidate(const zRect* r, bool) {
    QWidget* w = zPaneSurface(pane_);
    if (!w) return;
    if (r) w->update(zToQRect(*r));
    else w->update();
}

zBitmapDisplay::zBitmapDisplay(zBitmap& bitmap) : zDisplay(zDisplayKind::Bitmap, 96, 96), bitmap_(bitmap) {
    size_ = {bitmap.width(), bitmap.height()};
}
zBitmapDisplay::~zBitmapDisplay() { endPainting(); }
zSize zBitmapDisplay::deviceSize() const { return {bitmap_.width(), bitmap_.height()}; }
QPaintDevice* zBitmapDisplay::device() { return bitmap_.isNull() ? nullptr : &bitmap_.impl().image; }

zMeasureDisplay::zMeasureDisplay() : zDisplay(zDisplayKind::Measure, kDpi, kDpi) { zEnsureApplication(); }

struct zPdfDisplay::Impl {
    std::unique_ptr<QPdfWriter> writer;
};

zPdfDisplay::zPdfDisplay(const std::string& path, double widthMm, double heightMm, int dpi)
    : zDisplay(zDisplayKind::Pdf, dpi, dpi), impl_(std::make_unique<Impl>()) {
    zEnsureApplication();
    impl_->writer = std::make_unique<QPdfWriter>(QString::fromLocal8Bit(path.c_str()));
    impl_->writer->setResolution(dpi);
    impl_->writer->setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter));
    impl_->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    size_ = {static_cast<int>(widthMm / 25.4 * dpi), static_cast<int>(heightMm / 25.4 * dpi)};
}
zPdfDisplay::~zPdfDisplay() { endPainting(); }
QPaintDevice* zPdfDisplay::device() { return impl_->writer.get(); }
bool zPdfDisplay::newPage() { return impl_->writer->newPage(); }
bool zPdfDisplay::ok() const { return impl_->writer != nullptr; }

struct zPrinterDisplay::Impl {
    std::unique_ptr<QPrinter> printer;
};

zPrinterDisplay::zPrinterDisplay(const std::string& pdfPath)
    : zDisplay(zDisplayKind::Printer, 600, 600), impl_(std::make_unique<Impl>()) {
    zEnsureApplication();
    impl_->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!pdfPath.empty()) {
        impl_->printer->setOutputFormat(QPrinter::PdfFormat);
        impl_->printer->setOutputFileName(QString::fromLocal8Bit(pdfPath.c_str()));
        impl_->printer->setResolution(600);
        impl_->printer->setPageSize(QPageSize(QPageSize::A4));
        impl_->printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }
    impl_->printer->setFullPage(true);
    takeMetrics();
}

zPrinterDisplay::zPrinterDisplay(const zPrinterDisplay& other, SamePrinter)
    : zDisplay(zDisplayKind::Printer, 600, 600), impl_(std::make_unique<Impl>()) {
    const QPrinter& o = *other.impl_->printer;
    impl_->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    impl_->printer->setOutputFormat(o.outputFormat());
    if (o.outputFormat() == QPrinter::PdfFormat) impl_->printer->setOutputFileName(o.outputFileName());
    else impl_->printer->setPrinterName(o.printerName());
    impl_->printer->setResolution(o.resolution());
    impl_->printer->setPageLayout(o.pageLayout());
    impl_->printer->setCopyCount(o.copyCount());
    impl_->printer->setCollateCopies(o.collateCopies());
    impl_->printer->setFullPage(true);
    takeMetrics();
}

void zPrinterDisplay::takeMetrics() {
    dpiX_ = impl_->printer->logicalDpiX();
    dpiY_ = impl_->printer->logicalDpiY();
    size_ = {impl_->printer->width(), impl_->printer->height()};
}

zPrinterDisplay::~zPrinterDisplay() { endPainting(); }
QPaintDevice* zPrinterDisplay::device() { return impl_->printer.get(); }
bool zPrinterDisplay::newPage() { return impl_->printer->newPage(); }
bool zPrinterDisplay::ok() const {
    return impl_->printer->isValid() &&
           (impl_->printer->outputFormat() == QPrinter::PdfFormat || !QPrinterInfo::availablePrinterNames().isEmpty());
}
std::string zPrinterDisplay::printerName() const { return impl_->printer->printerName().toStdString(); }

std::string zPrinterDisplay::deviceName() const {
    const QPrinter& p = *impl_->printer;
    if (p.outputFormat() == QPrinter::PdfFormat) return QFileInfo(p.outputFileName()).fileName().toStdString();
    return p.printerName().toStdString();
}

bool zPrinterDisplay::isPdfFile() const { return impl_->printer->outputFormat() == QPrinter::PdfFormat; }

std::string zPrinterDisplay::pdfFile() const {
    return isPdfFile() ? impl_->printer->outputFileName().toLocal8Bit().toStdString() : std::string();
}

void zPrinterDisplay::setPdfFile(const std::string& path) {
    if (isPdfFile()) impl_->printer->setOutputFileName(QString::fromLocal8Bit(path.c_str()));
}

void zPrinterDisplay::setDocumentName(const std::string& name) {
    impl_->printer->setDocName(QString::fromStdString(name));
}

void zPrinterDisplay::abortDocument() {
    if (impl_->printer->printerState() == QPrinter::Active) impl_->printer->abort();
}

int zPrinterDisplay::copies() const { return impl_->printer->copyCount(); }
bool zPrinterDisplay::collate() const { return impl_->printer->collateCopies(); }

namespace {
zPrinterDisplay::SetupHook& setupHook() {
    static zPrinterDisplay::SetupHook hook;
    return hook;
}
}  // namespace

void zPrinterDisplay::setSetupHook(SetupHook hook) { setupHook() = std::move(hook); }

bool zPrinterDisplay::setupDialog(zWindow* owner) {
    bool ok;
    if (setupHook()) {
        ok = setupHook()(*this);
    } else {
        QPrintDialog dialog(impl_->printer.get(), owner ? owner->widget() : nullptr);
        ok = dialog.exec() == QDialog::Accepted;
    }
    if (ok) {
        impl_->printer->setFullPage(true);
        takeMetrics();
    }
    return ok;
}

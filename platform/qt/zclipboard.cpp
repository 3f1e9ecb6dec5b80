// zClipboard over QClipboard and QMimeData.
#include "platform/qt/zclipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/qwin1252.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zqt_p.h"

namespace {

QClipboard* board() {
    zEnsureApplication();
    return QGuiApplication::clipboard();
}

std::string exportLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

std::string importLineEnds(std::string_view text) {
    // Counted first, then copied a line at a time: a pasted text may have
    // millions of lines.
    std::size_t bare = 0;
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1))
        if (i == 0 || text[i - 1] != '\r') ++bare;
    if (bare == 0) return std::string(text);
    std::string out(text.size() + bare, '\0');
    char* o = out.data();
    std::size_t from = 0;
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
        if (i > 0 && text[i - 1] == '\r') continue;
        std::memcpy(o, text.data() + from, i - from);
        o += i - from;
        *o++ = '\r';
        from = i;
    }
    std::memcpy(o, text.data() + from, text.size() - from);
    return out;
}

// What is drawn into an SVG document, clipped by us: Qt's SVG writer
// ignores the painter's clip, so while a clip is set every shape is cut
// to it here (fills and pen outlines as areas, text as its glyphs'
// outlines, images as their visible part) and the cut shape is what the
// writer gets. Without a clip, and for shapes lying wholly inside a
// rectangular one, the drawing passes through unchanged. Lines, rectangles
// and points come in batches (a graph's trace is thousands of them): a
// batch becomes one path, so the document holds one element for it, not
// one a line, and only the shapes that cross the clip's edge are cut.
// Ellipses inside the clip stay ellipses. Lines of one pen drawn one
// after another (a graph's symbols of lines, thousands of them) gather
// into one path until something else is drawn: the same strokes, a few
// bytes a line.
class zClippingSvgEngine : public QPaintEngine {
public:
    explicit zClippingSvgEngine(QSvgGenerator& generator)
        : QPaintEngine(QPaintEngine::AllFeatures), generator_(generator) {}

    bool begin(QPaintDevice*) override { return out_.begin(&generator_); }
    bool end() override {
        flushLines();
        return out_.end();
    }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawPath(const QPainterPath& path) override { draw(path, true); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        if (count < 1) return;
        QPainterPath path;
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        path.moveTo(points[0]);
        for (int i = 1; i < count; ++i) path.lineTo(points[i]);
        if (mode != PolylineMode) path.closeSubpath();
        draw(path, mode != PolylineMode);
    }
    void drawLines(const QLine* lines, int count) override {
        lineBatch(count, [&](int i) { return QLineF(lines[i]); });
    }
    void drawLines(const QLineF* lines, int count) override {
        lineBatch(count, [&](int i) { return lines[i]; });
    }
    // An ellipse inside the clip (or without one) as the writer's own
    // ellipse, four numbers rather than a path of curves: a graph's
    // symbols are thousands of them.
    void drawEllipse(const QRectF& r) override {
        flushLines();
        QPainter* p = painter();
        const QTransform t = p->combinedTransform();
        QRectF clip;
        if (p->hasClipping()) {
            const double reach = penReach(p, t);
            if (!clipRect(p, t, clip) || !clip.adjusted(reach, reach, -reach, -reach).contains(t.mapRect(r))) {
                QPainterPath path;
                path.addEllipse(r);
                draw(path, true);
                return;
            }
        }
        setTransform(t);
        setState(p->pen(), p->brush());
        out_.drawEllipse(r);
    }
    void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }
    void drawRects(const QRect* rects, int count) override {
        batch(count, [&](int i, QPainterPath& p) { p.addRect(QRectF(rects[i])); }, true);
    }
    void drawRects(const QRectF* rects, int count) override {
        batch(count, [&](int i, QPainterPath& p) { p.addRect(rects[i]); }, true);
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags flags) override {
        flushLines();
        QPainter* p = painter();
        const QTransform t = p->combinedTransform();
        if (out_.opacity() != p->opacity()) out_.setOpacity(p->opacity());
        if (!p->hasClipping()) {
            setTransform(t);
            out_.drawImage(r, image, sr, flags);
            return;
        }
        // Images lie square to the page: the part within the clip's bounds.
        const QRectF whole = t.mapRect(r);
        const QRectF kept = whole & t.map(p->clipPath()).boundingRect();
        if (kept.isEmpty() || whole.width() <= 0 || whole.height() <= 0) return;
        const double sx = sr.width() / whole.width(), sy = sr.height() / whole.height();
        const QRectF source(sr.x() + (kept.x() - whole.x()) * sx, sr.y() + (kept.y() - whole.y()) * sy,
                            kept.width() * sx, kept.height() * sy);
        setTransform(QTransform());
        out_.drawImage(kept, image, source, flags);
    }

private:
    // The transform of the writer's painter, set only when it changes: each
    // change opens a new group in the document.
    void setTransform(const QTransform& t) {
        if (out_.transform() != t) out_.setTransform(t);
    }
    // How far the painter's pen reaches past a shape, in device units
    // (joins and caps included).
    double penReach(const QPainter* p, const QTransform& t) const {
        const QPen& pen = p->pen();
        if (pen.style() == Qt::NoPen) return 1;
        if (pen.isCosmetic() || pen.widthF() <= 0) return std::max(1.0, pen.widthF()) + 2;
        const double scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
        return pen.widthF() * scale * std::max(2.0, pen.miterLimit()) + 2;
    }
    // The clip in device units when it is one rectangle.
    bool clipRect(const QPainter* p, const QTransform& t, QRectF& into) const {
        const QRegion region = p->clipRegion();
        if (region.rectCount() == 1 && t.type() <= QTransform::TxScale) {
            into = t.mapRect(QRectF(region.boundingRect()));
            return true;
        }
        const QPainterPath clip = p->clipPath();
        if (clip.elementCount() == 5 && t.type() <= QTransform::TxScale) {
            const QRectF r = clip.boundingRect();
            QPainterPath box;
            box.addRect(r);
            if (box == clip) {
                into = t.mapRect(r);
                return true;
            }
        }
        return false;
    }
    // A batch of shapes: those inside a rectangular clip (or all, without
    // a clip) as one path passed through, the others as one path cut.
    // Separate lines: a line's stroke reaches half the pen's width across
    // it (and along it too unless its ends are flat), so that lines ending
    // at the clip's edge (a bar standing on the axis) pass through whole.
    template <class At>
    void lineBatch(int count, At at) {
        QPainter* p = painter();
        const QTransform t = p->combinedTransform();
        const QPen& pen = p->pen();
        const double scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
        const double half = pen.isCosmetic() || pen.widthF() <= 0 ? std::max(1.0, pen.widthF()) / 2
                                                                  : pen.widthF() * scale / 2;
        const bool flat = pen.capStyle() == Qt::FlatCap && t.type() <= QTransform::TxScale &&
                          std::abs(std::abs(t.m11()) - std::abs(t.m22())) <= 1e-9 * scale;
        batch(
            count,
            [&](int i, QPainterPath& path) {
                const QLineF l = at(i);
                path.moveTo(l.p1());
                path.lineTo(l.p2());
            },
            false, true,
            [&](int i) {
                const QLineF l = t.map(at(i));
                const double length = l.length();
                double ex = half * 1.5, ey = half * 1.5;
                if (flat && length > 0) {
                    ex = half * std::abs(l.dy()) / length;
                    ey = half * std::abs(l.dx()) / length;
                }
                return QRectF(l.p1(), l.p2()).normalized().adjusted(-ex, -ey, ex, ey);
            });
    }
    template <class Add>
    void batch(int count, Add add, bool fill) {
        QPainter* p = painter();
        const QTransform t = p->combinedTransform();
        const double reach = penReach(p, t);
        batch(count, add, fill, false, [&](int i) {
            QPainterPath one;
            add(i, one);
            return t.mapRect(one.controlPointRect()).adjusted(-reach, -reach, reach, reach);
        });
    }
    // `bounds` gives the device area a shape paints in. Lines (`lines`)
    // that pass as they are join the gathered ones.
    template <class Add, class Bounds>
    void batch(int count, Add add, bool fill, bool lines, Bounds bounds) {
        if (count <= 0) return;
        QPainter* p = painter();
        const QTransform t = p->combinedTransform();
        QRectF clip;
        if (!p->hasClipping()) {
            if (lines) {
                gatherWith(p);
                for (int i = 0; i < count; ++i) add(i, gathered_);
                gatheredCount_ += count;
                if (gatheredCount_ >= kGatherLimit) flushLines();
                return;
            }
        }
        if (!p->hasClipping() || !clipRect(p, t, clip)) {
            QPainterPath all;
            all.setFillRule(Qt::WindingFill);
            for (int i = 0; i < count; ++i) add(i, all);
            draw(all, fill);
            return;
        }
        if (lines) {
            gatherWith(p);
            // The lines inside join the gathered ones, those crossing the
            // edge are cut now (one pen: their order does not matter).
            QPainterPath crossing;
            crossing.setFillRule(Qt::WindingFill);
            for (int i = 0; i < count; ++i) {
                const QRectF b = bounds(i);
                if (clip.contains(b)) {
                    add(i, gathered_);
                    ++gatheredCount_;
                } else if (b.intersects(clip)) {
                    add(i, crossing);
                }
            }
            if (!crossing.isEmpty()) cut(crossing, fill);
            if (gatheredCount_ >= kGatherLimit) flushLines();
            return;
        }
        // Overlapping shapes of a batch paint as one.
        QPainterPath inside, crossing;
        inside.setFillRule(Qt::WindingFill);
        crossing.setFillRule(Qt::WindingFill);
        for (int i = 0; i < count; ++i) {
            const QRectF b = bounds(i);
            if (clip.contains(b)) {
                add(i, inside);
            } else if (b.intersects(clip)) {
                add(i, crossing);
            }
        }
        if (!inside.isEmpty()) pass(inside, fill);
        if (!crossing.isEmpty()) draw(crossing, fill);
    }
    // The writer's state, each part set only when it changes (compared by
    // value): a change opens a new group in the document, which would
    // otherwise be one for every shape.
    void setState(const QPen& pen, const QBrush& brush) {
        QPainter* p = painter();
        if (out_.opacity() != p->opacity()) out_.setOpacity(p->opacity());
        if (out_.backgroundMode() != p->backgroundMode()) out_.setBackgroundMode(p->backgroundMode());
        if (out_.background() != p->background()) out_.setBackground(p->background());
        if (out_.pen() != pen) out_.setPen(pen);
        if (out_.brush() != brush) out_.setBrush(brush);
    }
    // Lines drawn now join the gathered ones when they share their pen,
    // transform and opacity; else those gathered are drawn first.
    void gatherWith(const QPainter* p) {
        const QTransform t = p->combinedTransform();
        if (gatheredCount_ > 0 && gatheredPen_ == p->pen() && gatheredTransform_ == t &&
            gatheredOpacity_ == p->opacity())
            return;
        flushLines();
        gatheredPen_ = p->pen();
        gatheredTransform_ = t;
        gatheredOpacity_ = p->opacity();
    }
    // The gathered lines as one path.
    void flushLines() {
        if (gatheredCount_ == 0) return;
        setTransform(gatheredTransform_);
        if (out_.opacity() != gatheredOpacity_) out_.setOpacity(gatheredOpacity_);
        if (out_.pen() != gatheredPen_) out_.setPen(gatheredPen_);
        if (out_.brush() != QBrush(Qt::NoBrush)) out_.setBrush(Qt::NoBrush);
        out_.drawPath(gathered_);
        gathered_ = QPainterPath();
        gathered_.setFillRule(Qt::WindingFill);
        gatheredCount_ = 0;
    }
    // Drawn as it is.
    void pass(const QPainterPath& path, bool fill) {
        flushLines();
        QPainter* p = painter();
        setTransform(p->combinedTransform());
        setState(p->pen(), fill ? p->brush() : QBrush(Qt::NoBrush));
        out_.drawPath(path);
    }
    void draw(const QPainterPath& path, bool fill) {
        QPainter* p = painter();
        const QTransform t = p->combinedTransform();
        if (!p->hasClipping()) {
            pass(path, fill);
            return;
        }
        QRectF rect;
        if (clipRect(p, t, rect)) {
            const double reach = penReach(p, t);
            if (rect.adjusted(reach, reach, -reach, -reach).contains(t.mapRect(path.controlPointRect()))) {
                pass(path, fill);
                return;
            }
        }
        cut(path, fill);
    }
    // Cut to the clip: the fill and the pen's outline as areas.
    void cut(const QPainterPath& path, bool fill) {
        flushLines();
        QPainter* p = painter();
        const QTransform t = p->combinedTransform();
        const QPen pen = p->pen();
        const QBrush brush = fill ? p->brush() : QBrush(Qt::NoBrush);
        const QPainterPath clip = t.map(p->clipPath());
        setTransform(QTransform());
        if (brush.style() != Qt::NoBrush) {
            const QPainterPath area = t.map(path).intersected(clip);
            setState(QPen(Qt::NoPen), brush);
            if (!area.isEmpty()) out_.drawPath(area);
        }
        if (pen.style() != Qt::NoPen) {
            QPainterPathStroker stroker(pen);
            QPainterPath outline;
            if (pen.isCosmetic() || pen.widthF() <= 0) {
                // A cosmetic pen's width is in device units.
                stroker.setWidth(std::max(1.0, pen.widthF()));
                outline = stroker.createStroke(t.map(path));
            } else {
                outline = t.map(stroker.createStroke(path));
            }
            outline = outline.intersected(clip);
            setState(QPen(Qt::NoPen), pen.brush());
            if (!outline.isEmpty()) out_.drawPath(outline);
        }
    }

    QSvgGenerator& generator_;
    QPainter out_;
    // Lines gathered into one path, with the state they are drawn in.
    static constexpr int kGatherLimit = 4096;
    QPainterPath gathered_;
    int gatheredCount_ = 0;
    QPen gatheredPen_;
    QTransform gatheredTransform_;
    double gatheredOpacity_ = 1;
};

// The device the SVG display paints on: the generator's measures, our
// clipping engine.
class zClippingSvgDevice : public QPaintDevice {
public:
    explicit zClippingSvgDevice(QSvgGenerator& generator) : generator_(generator), engine_(generator) {}
    ~zClippingSvgDevice() override = default;
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth: return generator_.width();
            case PdmHeight: return generator_.height();
            case PdmWidthMM: return generator_.widthMM();
            case PdmHeightMM: return generator_.heightMM();
            case PdmNumColors: return generator_.colorCount();
            case PdmDepth: return generator_.depth();
            case PdmDpiX: return generator_.logicalDpiX();
            case PdmDpiY: return generator_.logicalDpiY();
            case PdmPhysicalDpiX: return generator_.physicalDpiX();
            case PdmPhysicalDpiY: return generator_.physicalDpiY();
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
            default: return QPaintDevice::metric(m);
        }
    }

private:
    QSvgGenerator& generator_;
    mutable zClippingSvgEngine engine_;
};

// A display drawing into an SVG document. A vector file, like a PDF one.
// A polygon or rectangle with a solid pen and brush goes into the document
// as one shape filled and stroked, as an ellipse does, rather than as a
// fill and then its edges: the writer opens a group at every change
// between the two, and a graph's symbols are thousands of them.
class zSvgDisplay : public zDisplay {
public:
    explicit zSvgDisplay(QSvgGenerator& generator)
        : zDisplay(zDisplayKind::Pdf, 96, 96), device_(generator) {
        size_ = {generator.viewBox().width(), generator.viewBox().height()};
    }
    ~zSvgDisplay() override { endPainting(); }

    // A polyline of a pen a pixel wide as its lines under that pen, each
    // to its end (the screen's last pixel left out is a hundredth of a
    // millimetre here): they join the lines gathered into one path. The
    // screen's way, rows of a column filled as a rectangle and the other
    // lines stroked, would switch between fill and stroke.
    void polyline(const std::vector<zPoint>& points) override {
        if (!painter_ || pen().style != zPenStyle::Solid || pen().width > 1 || rop() != zRop::CopyPen ||
            points.size() < 2) {
            zDisplay::polyline(points);
            return;
        }
        QPen p(zToQColor(pen().color));
        p.setWidth(0);
        p.setCapStyle(Qt::SquareCap);
        painter_->setPen(p);
        zDrawLineBatches(*painter_, points);
        zDisplay::moveTo(points.back().x, points.back().y);
    }
    // The fill, then the edges stroked with flat ends (their corners
    // bevelled, a fraction of the pen's width).
    void polygon(const std::vector<zPoint>& points) override {
        if (!shapeAtOnce() || points.size() < 3 || pen().width <= 1) {
            zDisplay::polygon(points);
            return;
        }
        QPolygon poly;
        for (const zPoint& p : points) poly << QPoint(p.x, p.y);
        QPen p(zToQColor(pen().color));
        p.setWidth(pen().width);
        p.setCapStyle(Qt::FlatCap);
        p.setJoinStyle(Qt::BevelJoin);
        painter_->setPen(p);
        painter_->setBrush(brush().hollow ? QBrush(Qt::NoBrush) : QBrush(zToQColor(brush().color)));
        painter_->drawPolygon(poly);
        painter_->setBrush(Qt::NoBrush);
    }
    // The pen's band lies inside the rectangle (right and bottom excluded):
    // a stroke along the band's middle. A rectangle narrower than two bands
    // has no inside: its bands (as zDisplay fills them) go as strokes of
    // the pen, which join the lines drawn with it. (A pen of one unit stays
    // four bands filled: a renderer draws a stroke a device pixel wide at
    // least, wider than such a band.)
    void rectangle(const zRect& r) override {
        const int w = pen().width;
        constexpr int kNear = 1 << 28;
        const bool near = std::abs(r.left) < kNear && std::abs(r.right) < kNear && std::abs(r.top) < kNear &&
                          std::abs(r.bottom) < kNear;
        if (!shapeAtOnce() || !near || r.isEmpty() || w <= 1 || w >= kNear) {
            zDisplay::rectangle(r);
            return;
        }
        const double h = w / 2.0;
        QPen p(zToQColor(pen().color));
        p.setWidth(w);
        if (r.width() >= 2 * w && r.height() >= 2 * w) {
            p.setJoinStyle(Qt::MiterJoin);
            painter_->setPen(p);
            painter_->setBrush(brush().hollow ? QBrush(Qt::NoBrush) : QBrush(zToQColor(brush().color)));
            painter_->drawRect(QRectF(r.left + h, r.top + h, r.width() - w, r.height() - w));
            painter_->setBrush(Qt::NoBrush);
            return;
        }
        p.setCapStyle(Qt::FlatCap);
        painter_->setPen(p);
        QLineF bands[4];
        int n = 0;
        bands[n++] = QLineF(r.left, r.top + h, r.right, r.top + h);
        bands[n++] = QLineF(r.left, r.bottom - h, r.right, r.bottom - h);
        const int side = r.height() - 2 * w;
        if (side > 0) {
            bands[n++] = QLineF(r.left + h, r.top + w, r.left + h, r.top + w + side);
            bands[n++] = QLineF(r.right - h, r.top + w, r.right - h, r.top + w + side);
        }
        painter_->drawLines(bands, n);
    }

protected:
    QPaintDevice* device() override { return &device_; }

private:
    // A shape of a solid pen and a solid brush (or none), drawn over what
    // is there.
    bool shapeAtOnce() const {
        return painter_ && pen().style == zPenStyle::Solid && rop() == zRop::CopyPen &&
               (brush().hollow || brush().hatch < 1 || brush().hatch > 6);
    }
    zClippingSvgDevice device_;
};

// A length of the SVG root in millimetres: a number with one of the units
// mm, cm, in, pt, pc, px or none (pixels at 96 per inch); -1 for anything
// else (a percentage, say).
double svgLengthMm(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\s*([0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\\s*(mm|cm|in|pt|pc|px)?\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return -1;
    const double v = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    if (unit == QLatin1String("mm")) return v;
    if (unit == QLatin1String("cm")) return v * 10;
    if (unit == QLatin1String("in")) return v * 25.4;
    if (unit == QLatin1String("pt")) return v * 25.4 / 72;
    if (unit == QLatin1String("pc")) return v * 25.4 / 6;
    return v * 25.4 / 96;
}

}  // namespace

bool zClipboardData::setPicture(const zMetafile& picture, int32_t xExt, int32_t yExt) {
    zEnsureApplication();
    const zRect frame = picture.frame();
    if (frame.isEmpty()) return false;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        // 2540 dots per inch: one unit of the size is a hundredth of a
        // millimetre, so the document's size in millimetres is the extents.
        generator.setResolution(2540);
        generator.setSize(QSize(std::max(xExt, 1), std::max(yExt, 1)));
        generator.setViewBox(QRect(0, 0, frame.width(), frame.height()));
        generator.setTitle(QStringLiteral("Tavoret"));
        zSvgDisplay display(generator);
        if (!display.acquire()) return false;
        picture.play(display, {0, 0, frame.width(), frame.height()});
        display.release();
    }
    if (bytes.isEmpty()) return false;
    setPrivate(zCF_PICTURE, bytes.toStdString());
    return true;
}

bool zClipboardData::setBitmap(const zBitmap& bitmap) {
    if (bitmap.isNull()) return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!bitmap.impl().image.save(&buffer, "PNG")) return false;
    setPrivate(zCF_BITMAP, bytes.toStdString());
    return true;
}

bool zClipboard::set(const zClipboardData& data) {
    QClipboard* cb = board();
    if (!cb) return false;
    auto* mime = new QMimeData;
    for (const auto& [format, bytes] : data.formats())
        mime->setData(QString::fromStdString(format), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (data.hasText()) mime->setText(zToQString(exportLineEnds(data.text())));
    cb->setMimeData(mime);
    return true;
}

bool zClipboard::setText(std::string_view cp1252) {
    zClipboardData d;
    d.setText(std::string(cp1252));
    return set(d);
}

void zClipboard::clear() {
    if (QClipboard* cb = board()) cb->clear();
}

bool zClipboard::hasFormat(const std::string& format) {
    QClipboard* cb = board();
    const QMimeData* m = cb ? cb->mimeData() : nullptr;
    return m && m->hasFormat(QString::fromStdString(format));
}

bool zClipboard::hasText() {
    QClipboard* cb = board();
    const QMimeData* m = cb ? cb->mimeData() : nullptr;
    return m && m->hasText();
}

std::string zClipboard::privateData(const std::string& format) {
    QClipboard* cb = board();
    const QMimeData* m = cb ? cb->mimeData() : nullptr;
    if (!m) return {};
    const QByteArray b = m->data(QString::fromStdString(format));
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

std::string zClipboard::text() {
    QClipboard* cb = board();
    if (!cb) return {};
    return importLineEnds(zFromQString(cb->text(), nullptr, '?'));
}

bool zClipboard::hasPicture() { return hasFormat(zCF_PICTURE); }
bool zClipboard::hasBitmap() { return hasFormat(zCF_BITMAP); }

bool zClipboard::picture(zMetafile& into, int32_t& xExt, int32_t& yExt) {
    xExt = yExt = 0;
    if (!hasPicture()) return false;
    auto svg = std::make_shared<const std::string>(privateData(zCF_PICTURE));
    const QByteArray bytes = QByteArray::fromRawData(svg->data(), qsizetype(svg->size()));
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid()) return false;
    // The size from the root's width and height; the frame from its view
    // box (else from that size at 96 pixels an inch).
    double wMm = -1, hMm = -1;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd() && !xml.isStartElement()) xml.readNext();
    if (xml.isStartElement()) {
        wMm = svgLengthMm(xml.attributes().value(QLatin1String("width")).toString());
        hMm = svgLengthMm(xml.attributes().value(QLatin1String("height")).toString());
    }
    const bool sized = wMm > 0 && hMm > 0;
    if (sized) {
        xExt = int32_t(std::min(std::floor(wMm * 100 + 0.5), 2.0e9));
        yExt = int32_t(std::min(std::floor(hMm * 100 + 0.5), 2.0e9));
    }
    const QRectF box = renderer.viewBoxF();
    int fw = 0, fh = 0;
    if (box.width() > 0 && box.height() > 0) {
        fw = int(std::lround(std::min(box.width(), 1.0e6)));
        fh = int(std::lround(std::min(box.height(), 1.0e6)));
    } else if (sized) {
        fw = int(std::lround(std::min(wMm / 25.4 * 96, 1.0e6)));
        fh = int(std::lround(std::min(hMm / 25.4 * 96, 1.0e6)));
    }
    const zRect frame{0, 0, std::max(fw, 1), std::max(fh, 1)};
    zRecordDisplay recorder(into, frame);
    recorder.acquire();
    recorder.drawSvg(frame, svg);
    recorder.release();
    return true;
}

bool zClipboard::bitmap(zBitmap& into) {
    if (!hasBitmap()) return false;
    const std::string png = privateData(zCF_BITMAP);
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(png.data()), qsizetype(png.size()), "PNG")) return false;
    into.impl().image = image.convertToFormat(QImage::Format_RGB32);
    return !into.isNull();
}

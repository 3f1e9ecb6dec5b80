// The image object: construction and defaults, binding, the refresh rule,
// data dimensions, natural size and the zoom and window size they give,
// the zoom to a dragged rectangle and the pixel extents.
#include "views/window/qimage.h"

#include <algorithm>
#include <cmath>

#include "docmodel/qdocinfo.h"
#include "foundation/qnumtext.h"
#include "foundation/qstream.h"
#include "interp/qvar.h"
#include "values/qdata.h"

namespace {

// (A stored size may be any double: kept within the int range.)
int extentPixels(double mm, double scale) {
    // The factor 0.9999 keeps a product that rounding has pushed just over a whole number from
    // gaining a pixel: 100.005 becomes 99.995 and still gives 100. A zero, negative or NaN size
    // fails the test below and gives 0.
    const double v = std::ceil(0.9999 * scale * mm);
    return v > 0 ? int(std::min(v, 2e9)) : 0;
}

void initImageAxes(qGraphAxes& axes) {
    axes.gridFlags = 0;
    qGraphScale& s = axes.scale;
    s = qGraphScale{};
    s.flags = qGraphScale::AUTOMATIC;
    s.computedStep = 1.0L;
    s.subDivisions = 2;
    for (qGraphAxis* a : {&axes.first, &axes.second}) {
        a->flags = 1;
        a->ticks = 5;
        a->positionText = "0.0";
        a->position = 0.0L;
        a->label.init();
    }
}

}  // namespace

qImage::qImage(qDocInfo* info, int withDefaults) : info_(info) {
    initRecords();
    if (withDefaults) setDefaults();
}

// Variables are bound before the defaults because setDefaults ends by computing the scales. FROZEN
// has to be set last, since setDefaults clears imageFlags.
qImage::qImage(qDocInfo* info, qVar* x, qVar* y, qVar* image, qVar* colorTable) : info_(info) {
    initRecords();
    bindToVariables(x, y, image, colorTable);
    setDefaults();
    setFrozen(true);
    imageFlags |= FROZEN;
}

qImage::~qImage() = default;

void qImage::initRecords() {
    imageFlags = 0;
    // Nothing is computed yet: the first paint takes the value range too
    // (an image a program made would otherwise draw every cell at level 0).
    changedParts = X_STALE | Y_STALE | MATRIX_STALE;
    style.init();
    titles = qGraphTitles{};
    initImageAxes(yAxes);
    initImageAxes(xAxes);
    valueScale = qGraphScale{};
    valueScale.flags = qGraphScale::AUTOMATIC;
    valueScale.computedStep = 1.0L;
    valueScale.subDivisions = 2;
    layout = qImageLayout{};
    zoom = 1;
    windowWidth = windowHeight = 256;
    windowWidthD = windowHeightD = 256.0;
    pixelsPerElement = 1.0;
    rememberedWidth = rememberedHeight = 0;
}

void qImage::setDefaults() {
    imageFlags = 0;
    orientation = TURN_0;
    zoom = 1;
    updatePixelsPerElement();
    frameWidth = shadowWidth = 0;
    xPixelsPerUnit = yPixelsPerUnit = 0.0L;
    style.titleFont.color = 0;
    style.tickFont.color = 0;
    // Only bit 0 of the second axis's label flags is cleared; the other bits stay as label.init()
    // left them.
    yAxes.second.label.flags &= uint8_t(~1u);
    xAxes.second.label.flags &= uint8_t(~1u);
    drawDisplay = info_ ? info_->currentDisplay : nullptr;
    redrawScope = 0;
    printerWidth = printerHeight = screenWidth = screenHeight = 0;
    windowWidth = windowHeight = 256;
    windowWidthD = windowHeightD = 256.0;
    computeScales(1);
    setWidthFixed(1);
    setHeightFixed(1);
}

// The slot order x, y, image, colour table is the index order of binding.bound, which
// markForRefresh also walks. A null variable, or one with neither kind of name, leaves the slot's
// name as it was.
void qImage::bindToVariables(qVar* x, qVar* y, qVar* image, qVar* colorTable) {
    qVar* const list[4] = {x, y, image, colorTable};
    for (int i = 0; i < 4; ++i) {
        binding.bound[i] = list[i];
        if (list[i] && (list[i]->displayName || list[i]->name)) binding.setName(i, list[i]->reportName());
    }
}

// In the orientations other than TURN_0 and TURN_90 the turn itself mirrors this direction, so the
// flag counts the other way round: with FLIP_H set there, the result is false.
bool qImage::horizontalReversed() const {
    const bool flip = imageFlags & FLIP_H;
    return (orientation == TURN_0 || orientation == TURN_90) ? flip : !flip;
}

bool qImage::verticalReversed() const {
    const bool flip = imageFlags & FLIP_V;
    return (orientation == TURN_0 || orientation == TURN_270) ? flip : !flip;
}

// An undrawable matrix also clears the remembered size. The callers that compare the two then see
// 0 against 0, so the window and zoom stay as they are until a drawable matrix returns.
void qImage::dataDimensions(int& horizontal, int& vertical) {
    const qVar* m = binding.bound[qImageTrace::IMAGE];
    if (!qImageTrace::isDrawable(m)) {
        horizontal = vertical = 0;
        rememberedWidth = rememberedHeight = 0;
        return;
    }
    const int d1 = int(std::min<uint32_t>(m->extent(0), 0x7fffffff));
    const int d2 = int(std::min<uint32_t>(m->extent(1), 0x7fffffff));
    // The second extent runs horizontally unless the image has a quarter turn: a 100 by 200 matrix
    // is 200 wide and 100 high, and turned it is 100 wide and 200 high.
    horizontal = (orientation & TURN_QUARTER) ? d1 : d2;
    vertical = (orientation & TURN_QUARTER) ? d2 : d1;
}

void qImage::naturalSize(int& width, int& height) {
    if (!binding.matrixDrawable()) {
        width = height = 256;
        return;
    }
    dataDimensions(width, height);
    auto stretch = [](int n, const qGraphScale& s, long double lo, long double hi) {
        if (s.flags & qGraphScale::AUTOMATIC || !(hi - lo > 0)) return n;
        // Typed limits scale the cell count by the share of the data range they cover: 100 cells
        // over 0 to 50 with limits 10 to 20 give 100 * 10 / 50 = 20. The absolute value lets
        // limits typed in descending order work too.
        const long double v = std::ceil(n * std::fabs(s.to - s.from) / (hi - lo));
        return int(std::clamp<long double>(v, 0, 0x7fffffff));
    };
    // The pair 1, -1 is an empty range: if xRange leaves it untouched, stretch returns the plain
    // cell count. It is set again before yRange so that the x range can't leak into the height.
    long double lo = 1, hi = -1;
    binding.xRange(lo, hi, orientation);
    width = stretch(width, xAxes.scale, lo, hi);
    lo = 1, hi = -1;
    binding.yRange(lo, hi, orientation);
    height = stretch(height, yAxes.scale, lo, hi);
}

// A positive zoom is pixels per element, a negative one elements per pixel: 3 gives 3.0 and -4
// gives 0.25.
void qImage::updatePixelsPerElement() {
    pixelsPerElement = zoom > 0 ? double(zoom) : zoom < 0 ? 1.0 / -zoom : 0.0;
}

double qImage::unzoomedScale() const {
    if (!info_) return 0;
    return info_->screenDisplay ? info_->screenDisplay->logPixelsY() / 25.4 : info_->yScale;
}

// Gives the whole zoom nearest to window / n, with 256 standing in for an empty window. For 256
// pixels, 100 cells give 2.56 and so 3; 1000 cells give 1 / 0.256 = 3.9 and so -4. The result is
// never 0, and -1 shows the same size as 1.
int qImage::zoomForRatio(double window, double n) {
    double r = 1;
    if (window > 0 && n > 0) r = window / n;
    else if (n > 0) r = 256 / n;
    if (r > 1) return int(std::min(std::floor(r + 0.5), double(MAX_ZOOM)));
    if (r < 1) return -int(std::min(std::floor(1 / r + 0.5), double(MAX_ZOOM)));
    return 1;
}

int qImage::dataExtentChanged() {
    int w = 0, h = 0;
    dataDimensions(w, h);
    return w != rememberedWidth || h != rememberedHeight;
}

// Takes a new zoom and window only when the data dimensions differ from the remembered ones, but
// computes the scales on every call. The zoom comes from the window height first and is then
// lowered if the image would be wider than the text.
int qImage::adoptDataExtent() {
    int dw = 0, dh = 0;
    dataDimensions(dw, dh);
    if (dw != rememberedWidth || dh != rememberedHeight) {
        int w = 0, h = 0;
        naturalSize(w, h);
        zoom = int16_t(zoomForRatio(windowHeight, h));
        updatePixelsPerElement();
        if (zoom != 0 && info_ && w > 0) {
            const long shown = long(std::floor(w * pixelsPerElement));
            const double text = info_->pageWidth - info_->leftMargin - info_->rightMargin;
            const long room = text > 0 ? long(std::ceil(text * info_->xScale * 0.9999)) : 0;
            if (room > 0 && room < shown) {
                // The image takes the zoom that fits the text width.
                const double r = double(room) / w;
                // Rounds towards the smaller image so that it fits: with room for 500 pixels, 200
                // cells take zoom 2 (400 pixels) and 1200 cells take -3 (also 400).
                const double fit = r > 1 ? std::floor(r) : r < 1 ? -std::ceil(w / double(room)) : 1;
                zoom = int16_t(std::clamp(fit, double(-MAX_ZOOM), double(MAX_ZOOM)));
                updatePixelsPerElement();
            }
        }
        if (zoom > 0) {
            windowWidth = std::min(zoom * w, MAX_WINDOW);
            windowHeight = std::min(zoom * h, MAX_WINDOW);
        } else if (zoom < 0) {
            windowWidth = w / -zoom;
            windowHeight = h / -zoom;
        }
        // The data dimensions are remembered, not the natural size, so a change of typed limits
        // alone doesn't count as new data.
        rememberedWidth = dw;
        rememberedHeight = dh;
        windowWidthD = windowWidth;
        windowHeightD = windowHeight;
    }
    computeScales(1);
    return 1;
}

// A slot that fails its test is stale on every call, and the variable's flags are read only once
// it has passed. Bit i of changedParts belongs to slot i.
void qImage::markForRefresh() {
    if (isFrozen()) return;
    for (int i = 0; i < 4; ++i) {
        const qVar* v = binding.bound[i];
        const bool stale = !(i == qImageTrace::IMAGE ? qImageTrace::isDrawable(v) : qImageTrace::isUsable(v)) ||
                           (v->flags & VF_CHANGED_VIEWS);
        if (stale) {
            changedParts |= uint8_t(1u << i);
            qObject::markForRefresh();
        }
    }
}

void qImage::kindName(std::string& out) { out += "Image"; }

// Anything but a window, a null display included, gets the printer size. Both sizes are those
// computeExtents last stored.
int qImage::pixelWidth(zDisplay* display) {
    return display && display->kind() == zDisplayKind::Window ? screenWidth : printerWidth;
}

int qImage::pixelHeight(zDisplay* display) {
    return display && display->kind() == zDisplayKind::Window ? screenHeight : printerHeight;
}

void qImage::computeExtents(int& printerWidthOut, int& printerAscent, int& printerDescent, int& displayWidth,
                            int& displayDescent) {
    if (!info_) return;
    printerWidth = extentPixels(width_, info_->printerXScale);
    printerHeight = extentPixels(height_, info_->printerYScale);
    screenWidth = extentPixels(width_, info_->xScale);
    screenHeight = extentPixels(height_, info_->yScale);
    printerWidthOut = printerWidth;
    printerAscent = printerHeight;
    printerDescent = 0;
    displayWidth = screenWidth;
    displayDescent = 0;
}

// The right and bottom of layout.area are the last pixels inside it; the rectangle handed out ends
// one past them. zoomToRect undoes this by taking 1 off.
void qImage::plotRect(zRect& out) {
    out = layout.area;
    out.right += 1;
    out.bottom += 1;
}

void qImage::bindVariables(qExModule* module) {
    binding.bind(module);
    if (changedParts & (X_STALE | Y_STALE | MATRIX_STALE)) computeScales(1);
}

void qImage::invalidateCache() {
    computeScales(1);
    changedParts |= X_STALE | Y_STALE | MATRIX_STALE;
    // The base method is called directly, so a frozen image is marked as well; this class's own
    // markForRefresh would return at once.
    qObject::markForRefresh();
}

void qImage::markUsedFontsAndColors() {
    if (info_) style.markUsed(*info_);
}

void qImage::remapFonts(const qFontTable& from, qFontTable& document) { style.remapFonts(document, from); }

void qImage::remapColors(const qColorTable& from, qColorTable& document) { style.remapColors(document, from); }

// readWindow expects this order and these widths: two 32-bit integers, then two doubles.
void qImage::writeWindow(qTape& t) const {
    t.writeRaw(windowWidth);
    t.writeRaw(windowHeight);
    t.writeRaw(windowWidthD);
    t.writeRaw(windowHeightD);
}

// Everything is read into locals first, so a short tape or a size outside 0 to MAX_WINDOW leaves
// the window unchanged and the tape's error set.
void qImage::readWindow(qTape& t) {
    int32_t w = 0, h = 0;
    double wd = 0, hd = 0;
    t.readRaw(w);
    t.readRaw(h);
    t.readRaw(wd);
    t.readRaw(hd);
    if (t.error) return;
    if (w < 0 || w > MAX_WINDOW || h < 0 || h > MAX_WINDOW) {
        t.error = 1;
        return;
    }
    windowWidth = w;
    windowHeight = h;
    windowWidthD = wd;
    windowHeightD = hd;
}

// Returns 0 with both tapes untouched when neither direction can be narrowed. Otherwise each
// record holds the parts, window, zoom, x axes and y axes in that order, the axes only if their
// bit is set.
int qImage::zoomToRect(const zRect& r, qTape& before, qTape& after) {
    int left = std::min(r.left, r.right), right = std::max(r.left, r.right) - 1;
    int top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom) - 1;
    const zRect& a = layout.area;
    uint16_t parts = 0;
    if (bottom - top != a.bottom - a.top && yAxes.scale.from != yAxes.scale.to) parts |= PART_Y_AXES;
    if (right - left != a.right - a.left && xAxes.scale.from != xAxes.scale.to) parts |= PART_X_AXES;
    if (!parts) return 0;
    parts |= PART_WINDOW | PART_ZOOM;
    before.writeRaw(parts);
    writeWindow(before);
    before.writeRaw(zoom);

    // New limits of one scale from the fractions a and b of its pixels.
    auto narrow = [&](qGraphAxes& axes, long double fa, long double fb, long double length, bool vertical) {
        qGraphScale& s = axes.scale;
        const long double span = s.to - s.from;
        long double from = s.from + span * fa, to = s.to + span * fb;
        // niceTicks returns its answer in the computed fields, so their values are saved here and
        // put back once the new limits are taken.
        const long double keep[3] = {s.computedLow, s.computedHigh, s.computedStep};
        s.niceTicks(from, to, length, vertical, false);
        // Nice ticks may lie outside the dragged range; the old limits cap them so that a zoom
        // doesn't widen the scale.
        from = std::max(s.computedLow, s.from);
        to = std::min(s.computedHigh, s.to);
        s.computedLow = keep[0];
        s.computedHigh = keep[1];
        s.computedStep = keep[2];
        s.flags = uint8_t((s.flags & ~qGraphScale::AUTOMATIC) | qGraphScale::AUTO_STEP);
        s.from = from;
        s.to = to;
        longDoubleToString(s.fromText, from, 4);
        longDoubleToString(s.toText, to, 4);
    };
    const long double width = a.right - a.left, height = a.bottom - a.top;
    if (parts & PART_X_AXES) {
        xAxes.writeToTape(before);
        if (horizontalReversed()) {
            // Mirrors the rectangle within the area, as the scale runs from right to left: in an
            // area 0 to 99, pixels 10 to 29 become 70 to 89. With limits 0 to 99, narrow then
            // starts from 70 and 89.
            const int l = a.left + a.right - right, rr = a.left + a.right - left;
            left = l;
            right = rr;
        }
        if (width > 0) narrow(xAxes, (left - a.left) / width, (right - a.right) / width, width, false);
    }
    if (parts & PART_Y_AXES) {
        yAxes.writeToTape(before);
        if (verticalReversed()) {
            const int t = a.top + a.bottom - bottom, b = a.top + a.bottom - top;
            top = t;
            bottom = b;
        }
        // Rows count downwards while values grow upwards, so From is measured from the bottom
        // edge: in an area 0 to 99 with limits 0 to 99, rows 20 to 49 give 50 to 79.
        if (height > 0) narrow(yAxes, (a.bottom - bottom) / height, (a.top - top) / height, height, true);
    }
    int w = 0, h = 0;
    naturalSize(w, h);
    zoom = int16_t(std::min(zoomForRatio(windowWidth, w), zoomForRatio(windowHeight, h)));
    updatePixelsPerElement();
    // Forgetting the size makes adoptDataExtent treat a drawable matrix as new and fit zoom and
    // window to the narrowed limits. Without a drawable matrix, the zoom set above stands.
    rememberedWidth = rememberedHeight = 0;
    adoptDataExtent();
    // The record after is written only now, because adoptDataExtent may have changed both window
    // and zoom.
    after.writeRaw(parts);
    writeWindow(after);
    after.writeRaw(zoom);
    if (parts & PART_X_AXES) xAxes.writeToTape(after);
    if (parts & PART_Y_AXES) yAxes.writeToTape(after);
    changedParts |= X_STALE | Y_STALE;
    qObject::markForRefresh();
    return 1;
}

// Painting an image: the cached bitmap on the screen and what a refresh
// redraws in it (the whole object, or only the image area when nothing but
// the data changed), printers and recordings drawn on directly at their
// scale, and the matrix itself - cropped by typed scales, turned and
// mirrored, enlarged, shrunk by summing blocks, or stretched by fractions
// with blended strips - mapped through the colour table onto cells.
//
// On the screen at 1:1 the cells go straight into the cached bitmap's rows;
// everywhere else they are rectangles, a run of cells of one colour being
// one rectangle.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "docmodel/qdocinfo.h"
#include "platform/qt/zfont.h"
#include "interp/qvar.h"
#include "values/qdata.h"
#include "views/window/qimage.h"
#include "platform/qt/zbitmaprows.h"
#include "views/window/qimagepixels.h"
#include "views/window/qimagerows.h"

namespace {

// Draws an image either into a bitmap kept for the screen or straight onto a printer or recording.
// paint decides what is out of date, brings scales and layout up to date, and calls the drawing
// steps under different clips, from background and frame through the cells to the axes. drawPixels
// crops and orients the matrix, then hands it to one of two quick paths that write pixel words or
// to a general path driven by row and column plans. qImageColors turns the values into colours for
// these paths. The members drawDisplay, directBitmap and clearArea_ carry the target from paint to
// the steps and hold for one paint.
class qImageSavedClip {
public:
    explicit qImageSavedClip(zDisplay& d) : d_(d), had_(d.hasClip()), rect_(d.clipBox()) {}
    // Has to be called explicitly, as there is no destructor doing it. The saved clip is unchanged
    // by it, so one object can restore after several temporary clips.
    void restore() {
        if (had_) d_.setClip(rect_);
        else d_.clearClip();
    }

private:
    zDisplay& d_;
    bool had_;
    zRect rect_;
};

// Rectangles that do not touch give one with right below left or bottom below top, so the result
// may be inverted and not merely empty.
zRect meet(const zRect& a, const zRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// What of a bitmap a display lets one draw on.
zRect qImageBitmapClip(const zDisplay& d, const zBitmap& b) {
    // A display without a clip counts as the whole bitmap. The row words are written without any
    // check by the display, so this rectangle is what keeps them inside the bitmap.
    zRect clip = d.hasClip() ? d.clipBox() : zRect{0, 0, b.width(), b.height()};
    return zRect{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, b.width()),
                 std::min(clip.bottom, b.height())};
}

}  // namespace

// ------------------------------------------------------------ colour maps
void qImageColors::prepare(const qVar* table, bool rgbMode) {
    // These defaults, 256 built-in greys, are what remains at every early return: for packed
    // colours, for an unusable or empty table, and for a matrix that does not have 3 columns.
    rgb = rgbMode;
    mode = LEVELS_BUILT_IN;
    levels = 256;
    rows.clear();
    greys.clear();
    if (rgbMode || !qImageTrace::isUsable(table)) return;
    const qVar& t = *table;
    if (t.rank >= 1 && t.extent(0) == 0) return;
    if (t.rank > 2 || (t.rank == 2 && t.extent(1) != 3)) return;
    // A single number as table is a count of greys. NaN, negative counts and counts above 256
    // become 256. The fraction is cut first, so -0.5 counts as 0.
    if (t.rank == 0) {
        mode = LEVELS_COUNTED;
        const double v = t.data->realValue();
        const double n = std::isnan(v) ? 256 : std::trunc(v);
        levels = n > 256 || n < 0 ? 256 : int(n);
        return;
    }
    std::vector<double> scratch;
    // Cuts the fraction and holds the result in a byte: 254.9 gives 254, 300 gives 255, and NaN
    // gives 0. NaN needs its own test because converting it to int is undefined.
    auto clampByte = [](double v) { return std::isnan(v) ? 0 : int(std::clamp(std::trunc(v), 0.0, 255.0)); };
    if (t.rank == 1) {
        mode = LEVELS_GREY_VECTOR;
        // Capped at 16777216 levels, which also keeps the count inside an int.
        levels = int(std::min<uint32_t>(t.extent(0), 1u << 24));
        qImageRow r(const_cast<qVar&>(t));
        const double* p = r.vector(scratch);
        greys.resize(std::size_t(levels));
        for (int k = 0; k < levels; ++k) {
            // If the vector cannot be had as a run of doubles, its elements are read one at a
            // time.
            const int g = clampByte(p ? p[k] : t.data->realAt(uint32_t(k)));
            greys[std::size_t(k)] = zRGB(g, g, g);
        }
        return;
    }
    mode = LEVELS_COLOUR_ROWS;
    levels = int(std::min<uint32_t>(t.extent(0), 1u << 24));
    qImageRow r(const_cast<qVar&>(t));
    rows.resize(std::size_t(levels));
    for (int k = 0; k < levels; ++k) {
        const double* p = r.row(uint32_t(k), scratch);
        // A row that cannot be read becomes black, so the later rows keep their level numbers.
        rows[std::size_t(k)] = p ? zRGB(clampByte(p[0]), clampByte(p[1]), clampByte(p[2])) : zRGB(0, 0, 0);
    }
}

// Expects a level the caller has already limited: the table modes index their vectors without a
// check.
zColor qImageColors::levelColor(int k) const {
    switch (mode) {
        case LEVELS_COUNTED: {
            // A single level has no range to spread over, and the division by levels - 1 below
            // would be by zero.
            if (levels < 2) return zRGB(0, 0, 0);
            // Spreads the levels evenly from black to white: 4 levels give 0, 85, 170 and 255.
            const int g = levels == 256 ? k : int(unsigned(k) * 255u / unsigned(levels - 1));
            return zRGB(g, g, g);
        }
        case LEVELS_GREY_VECTOR: return greys[std::size_t(k)];
        case LEVELS_COLOUR_ROWS: return rows[std::size_t(k)];
        default: return zRGB(k, k, k);
    }
}

zColor qImageColors::colorOf(double value) const {
    if (rgb) {
        // The range is tested before the conversion, which would be undefined outside 32 bits.
        // Written this way round, the test also catches NaN.
        if (!(value >= -2147483648.0 && value < 2147483648.0)) return zRGB(0, 0, 0);
        const int32_t v = int32_t(std::trunc(value));
        // Red is in the high byte: 16744448, which is FF8000 in hexadecimal, gives 255, 128, 0.
        return zRGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
    }
    int level = 0;
    // NaN, an empty span and values at or below From take the first level. With From 0, a span of
    // 10 and 4 levels, 2.5 gives level 1. The min guards against a value just below To being
    // rounded up to the number of levels.
    if (std::isnan(value) || !(span > 0) || value <= from) level = 0;
    else if (value >= to) level = levels - 1;
    else level = std::min(int(std::floor((value - from) / span * levels)), levels - 1);
    if (level < 0) level = 0;
    if (mode >= 1 && level >= levels) level = levels - 1;
    return levelColor(level);
}

// --------------------------------------------------------------- the plans
void qImagePlan::enlarge(int count, double f) {
    // Stretches elements over whole pixels, with a blended pixel wherever a border falls inside
    // one. For 2 elements at 2.5 the spans are 2 pixels of the first, 1 pixel half and half, and 2
    // pixels of the second, 5 in all.
    spans.clear();
    if (count <= 0 || !(f > 0)) return;
    const int w0 = int(std::floor(f));
    const double r0 = f - w0;
    int w = w0;
    double r = r0;
    for (int e = 0; e < count; ++e) {
        if (w > 0) spans.push_back(Span{w, {{e, 1.0}}});
        if (r > 0) {
            Span s{1, {{e, r}}};
            // After the last element there is nothing to blend with, so its partial pixel keeps
            // the weight r alone.
            if (e + 1 < count) s.parts.push_back({e + 1, 1 - r});
            spans.push_back(std::move(s));
            // The next element has already given 1 - r of its width to the blended pixel; what is
            // left is split again into whole pixels and a new fraction.
            const double rest = f - (1 - r);
            w = int(std::floor(rest));
            r = rest - w;
            if (w < 0) w = 0;
        } else {
            w = w0;
            r = r0;
        }
    }
}

// The counterpart for factors below 1: a pixel gathers 1 / f elements, splitting those on its
// border. For 5 elements at 0.4 a pixel spans 2.5: the first takes elements 0, 1 and half of 2,
// the second the other half, 3 and 4. A full pixel's weights add up to 1 / f, which drawPixels
// undoes with its norm.
void qImagePlan::shrink(int count, double f) {
    spans.clear();
    if (count <= 0 || !(f > 0) || f >= 1) return;
    const double s = 1 / f;
    const int outputs = int(std::ceil(count * f));
    int e = 0;
    double carry = 0;  // weight of element e already given to the previous pixel
    int n = int(std::floor(s));
    double r = s - n;
    for (int k = 0; k < outputs; ++k) {
        Span sp{1, {}};
        // The element shared with the previous pixel comes first, with the rest of its weight, and
        // is then finished. The checks against count matter for the last pixel, which may reach
        // past the matrix.
        if (carry > 0) {
            if (e < count) sp.parts.push_back({e, 1 - carry});
            ++e;
        }
        for (int i = 0; i < n && e < count; ++i, ++e) sp.parts.push_back({e, 1.0});
        if (carry > 0 && e >= count) {
            // the matrix ended inside this pixel
        }
        if (r > 0) {
            if (e < count) sp.parts.push_back({e, r});
            carry = r;
            // The share 1 - r of the split element belongs to the next pixel, so that pixel needs
            // correspondingly less from the elements after it.
            const double rest = s - (1 - r);
            n = int(std::floor(rest));
            r = rest - n;
            if (n < 0) n = 0;
        } else {
            carry = 0;
            n = int(std::floor(s));
            r = s - n;
        }
        spans.push_back(std::move(sp));
    }
}

// Groups n elements into one pixel. For 10 elements and n = 4, keepPartial gives 3 spans of 4, 4
// and 2 elements; without it the last two elements are dropped and 2 spans remain.
void qImagePlan::blocks(int count, int n, bool keepPartial) {
    spans.clear();
    if (count <= 0 || n < 1) return;
    for (int b = 0; b < count; b += n) {
        if (b + n > count && !keepPartial) break;
        Span sp{1, {}};
        for (int e = b; e < std::min(b + n, count); ++e) sp.parts.push_back({e, 1.0});
        spans.push_back(std::move(sp));
    }
}

// For whole zooms no pixel is shared, so an element simply becomes a span n pixels wide.
void qImagePlan::cells(int count, int n) {
    spans.clear();
    for (int e = 0; e < count; ++e) spans.push_back(Span{n, {{e, 1.0}}});
}

// ------------------------------------------------------------------- paint
zColor qImage::documentColor(int n) const {
    // Without a document the colour is black, and a negative index counts as entry 0.
    if (!info_) return zRGB(0, 0, 0);
    const qColorEntry& e = info_->colorTable.entry(n < 0 ? 0 : n);
    return zRGB(e.red, e.green, e.blue);
}

// The image's rectangle is given by its left and bottom edges, so its top is bottom - height. On
// the screen the drawing is redone when something is stale, then the bitmap is copied out;
// elsewhere everything is drawn straight onto the display.
void qImage::paint(int x, int bottom, int width, int height, int, const qDrawTarget& target, int) {
    if (target.refreshOnly && !needsRefresh()) return;
    if (width < 1 || height < 1 || !info_ || !target.display) return;
    zDisplay& documentDisplay = *target.display;
    const bool onScreen = documentDisplay.kind() == zDisplayKind::Window;
    // Pixels per millimetre without zoom: 96 pixels per inch give about 3.78.
    const double unzoomed = onScreen ? documentDisplay.logPixelsY() / 25.4 : unzoomedScale();
    const bool scaled = !onScreen || info_->yScale != unzoomed;
    scaledPaint_ = scaled;
    // The window size and pixels per element are replaced for a scaled paint, since the layout and
    // the cells read them as members, and are put back at the very end. A return added in between
    // would leave the scaled values in the image.
    const int32_t keptW = windowWidth, keptH = windowHeight;
    const double keptPpe = pixelsPerElement;
    if (scaled) {
        const double ratio = unzoomed > 0 ? info_->yScale / unzoomed : 1.0;
        windowWidth = int32_t(std::floor(windowWidth * ratio + 0.5));
        windowHeight = int32_t(std::floor(windowHeight * ratio + 0.5));
        // The zoom in target pixels: zoom 3 at twice the scale is 6 pixels per element, and zoom
        // -4 at twice the scale is half a pixel.
        if (zoom >= 1) pixelsPerElement = zoom * ratio;
        else if (zoom < 0) pixelsPerElement = ratio / -zoom;
        // Passes 0 because the window size has just been scaled; with 1 the layout could scale it
        // again.
        computeScales(0);
    }
    bool newBitmap = false, layoutChanged = false;
    if (!target.refreshOnly) {
        // Away from the screen this is true whenever it is not a refresh, which makes such a paint
        // draw the whole object.
        newBitmap = !cachedBitmap || !onScreen || cachedBitmap->width() != width || cachedBitmap->height() != height;
        const int inner = shadowWidth + 2 * frameWidth;
        layoutChanged = layout.object.width() != width - inner || layout.object.height() != height - inner;
    }

    std::unique_ptr<zBitmapDisplay> bitmapDisplay;
    if (needsRefresh() || newBitmap || layoutChanged) {
        // A printer or a recording laid the image out at its own scale: the
        // screen's layout is made again, a refresh's too.
        const bool stale = onScreen && (laidOutXScale_ != info_->xScale || laidOutYScale_ != info_->yScale);
        bool relayout = (changedParts & (X_STALE | Y_STALE)) || layoutChanged || stale;
        if (newBitmap && onScreen) cachedBitmap = std::make_unique<zBitmap>(width, height);
        zDisplay* current = &documentDisplay;
        if (cachedBitmap && onScreen) {
            bitmapDisplay = std::make_unique<zBitmapDisplay>(*cachedBitmap);
            current = bitmapDisplay.get();
            if (newBitmap) relayout = true;
        }
        // Scope 2 redraws the image area alone, leaving frame and titles as the bitmap has them;
        // scope 0 redraws the whole object. A new bitmap has no earlier picture to keep.
        redrawScope = (!newBitmap && !relayout) ? 2 : 0;
        if (relayout && onScreen) {
            // A refresh with a changed range keeps the rectangles and just fits the new range into
            // the same frame. A layout made for another scale cannot be reused that way.
            if (target.refreshOnly && !stale) updatePixelsPerUnit();
            else computeScales(1);
        }
        const bool direct = current == &documentDisplay;
        // A direct drawing is placed at the image's position on the page, a cached one at the
        // bitmap's own origin. The layout is moved on both ways because the previous paint may
        // have left it at the other place.
        if (direct) moveLayout(frameWidth - layout.object.left + x, frameWidth - layout.object.top + bottom - height);
        else moveLayout(frameWidth - layout.object.left, frameWidth - layout.object.top);
        zDisplay& d = *current;
        drawDisplay = current;
        // Writing words into the bitmap is kept to unscaled screen drawing; with this null, the
        // later steps use rectangles.
        directBitmap = !direct && !scaled ? cachedBitmap.get() : nullptr;

        d.acquire();
        const zColor oldText = d.textColor(), oldBack = d.backColor();
        const zPen oldPen = d.pen();
        const zColor back = documentColor(style.backColor);
        d.setPen(zPen{zPenStyle::Solid, 0, back});
        d.pushBrush(zBrush{false, back});
        d.setBackColor(back);

        const bool drawable = binding.matrixDrawable();
        qImageSavedClip clip(d);
        if (redrawScope == 2) {
            if (!drawable || (changedParts & MATRIX_STALE)) {
                zRect a = layout.area;
                a.right += 1;
                a.bottom += 1;
                // The cached bitmap is filled word by word: a painter's
                // clipped fill costs more than the cells drawn over it.
                // Where the cells go in as words too, only what they leave
                // free is filled, by drawPixels.
                if (directBitmap && drawable && (xPixelsPerUnit > 0 || yPixelsPerUnit > 0)) {
                    // Leaves the background to drawPixels, which picks the flag up at its start
                    // and switches it off.
                    clearArea_ = true;
                    clearColor_ = back;
                } else if (directBitmap) {
                    zBitmapFillWords(*directBitmap, meet(meet(a, layout.object), d.clipBox()), back);
                } else {
                    d.setClip(layout.object);
                    d.fillRect(a);
                    clip.restore();
                }
            }
        } else {
            drawFrame(!direct);
        }
        // Without a usable matrix, or with empty ranges in both directions, there is nothing to
        // place a grid or axes by, so these steps are left out.
        if (!drawable || (xPixelsPerUnit <= 0 && yPixelsPerUnit <= 0)) {
            if (!drawable) drawUndefined();
            else drawPixels();
        } else {
            zRect a = layout.area;
            a.right += 1;
            a.bottom += 1;
            d.setClip(meet(layout.object, a));
            // The frame, or the last paint's axes, were drawn by the toolkit.
            zAfterToolkitDrawing();
            // Must come before drawPixels, which takes the value range for its colour levels from
            // here.
            if (changedParts & MATRIX_STALE) computeValueScale();
            drawPixels();
            // The grid goes over the cells under the same clip. The titles may use the whole
            // object and are drawn on a full redraw; the axes come last, clipped to the plot, so
            // that they lie over the cells' edge.
            if (xPixelsPerUnit > 0) drawGridX();
            if (yPixelsPerUnit > 0) drawGridY();
            clip.restore();
            d.setClip(layout.object);
            if (redrawScope == 0) drawTitles();
            clip.restore();
            d.setClip(layout.plot);
            drawAxes();
            clip.restore();
            // The stale marks go once the cells and axes have been drawn. The branch for an
            // undefined matrix leaves them set for a later paint.
            changedParts &= uint8_t(~0x0Fu);
        }
        d.popBrush();
        d.setPen(oldPen);
        // A direct display belongs to the caller and gets its colours back; the bitmap's display
        // ends with this method.
        if (direct) {
            d.setTextColor(oldText);
            d.setBackColor(oldBack);
        }
        d.release();
        // drawDisplay may point at the local bitmap display, which is gone once the method
        // returns, so both pointers are reset here.
        directBitmap = nullptr;
        drawDisplay = info_->currentDisplay;
        clearRefresh();
    }
    // Runs on every screen paint that gets this far, even when nothing was redrawn; the bitmap
    // display is then null.
    if (onScreen) drawCachedBitmap(bitmapDisplay.get(), target, x, bottom, width, height);
    if (scaled) {
        windowWidth = keptW;
        windowHeight = keptH;
        pixelsPerElement = keptPpe;
    }
}

void qImage::drawUndefined() {
    zDisplay& d = *drawDisplay;
    qImageSavedClip clip(d);
    d.setClip(layout.message);
    const std::string text = "undefined image (" + binding.names[qImageTrace::IMAGE] + ")";
    // 8 points in the display's resolution: at 96 pixels per inch 10.67, rounded to 11.
    zFont font("Helv", -int(std::lround(8.0 * d.logPixelsY() / 72.0)), 400);
    const zFont* old = d.selectFont(&font);
    d.textOut(layout.message.left, (layout.message.top + layout.message.bottom) / 2 - 10, text);
    // The font is a local object, so the old one has to be selected again before it goes out of
    // scope.
    d.selectFont(old);
    clip.restore();
}

// ------------------------------------------------------------------ pixels
namespace {

// One direction of the matrix as drawn: its cropped range, whether it is
// taken from its end, and the empty cells before the data.
struct qImageAxisRange {
    int first = 0, end = 0, offset = 0;
    bool reversed = false;
    int count() const { return end - first; }
    // The matrix index of position v of the drawing order.
    int index(int v) const { return reversed ? end - 1 - v : first + v; }
};

// Turns a typed range into matrix indexes; an automatic one takes the whole count. With 10
// elements over 0 to 20, a range of 5 to 12 gives 2.5 and 6, so elements 2 to 5. Rounding outwards
// keeps elements that show in part.
qImageAxisRange cropped(int count, const qGraphScale& s, double lo, double hi, bool reversed) {
    qImageAxisRange r;
    r.end = count;
    r.reversed = reversed;
    const long double span = (long double)hi - lo;
    if (!(s.flags & qGraphScale::AUTOMATIC) && span > 0) {
        const long double k = count / span;
        long double first = std::floor((s.from - lo) * k);
        long double end = std::ceil((s.to - lo) * k);
        // Empty cells beyond a million lie off any window.
        first = std::clamp<long double>(first, -1e6L, 1e9L);
        end = std::clamp<long double>(end, 0, count);
        // A range starting before the data leaves empty cells in front: from -4 in the same
        // example gives -2, so an offset of 2 and a start at element 0.
        if (first < 0) {
            r.offset = int(-first);
            first = 0;
        }
        // A range wholly beside the data ends up with first equal to end, and drawPixels then
        // draws no cells.
        r.first = int(std::min<long double>(first, count));
        r.end = int(end);
        if (r.end < r.first) r.end = r.first;
    }
    return r;
}

}  // namespace

// Fills the area in four strips around the cells, above, below, left and right, so no pixel is
// written twice. The cells' top and bottom are held inside the area first, which keeps the strips
// from overlapping when the cells reach beyond it.
void qImage::fillAreaAround(const zRect& cells) {
    if (!directBitmap || !drawDisplay) return;
    zRect a = layout.area;
    a.right += 1;
    a.bottom += 1;
    const zRect r = meet(a, qImageBitmapClip(*drawDisplay, *directBitmap));
    zBitmap& b = *directBitmap;
    if (cells.right <= cells.left || cells.bottom <= cells.top) {
        zBitmapFillWords(b, r, clearColor_);
        return;
    }
    const int top = std::clamp(cells.top, r.top, r.bottom), bottom = std::clamp(cells.bottom, r.top, r.bottom);
    zBitmapFillWords(b, {r.left, r.top, r.right, top}, clearColor_);
    zBitmapFillWords(b, {r.left, bottom, r.right, r.bottom}, clearColor_);
    zBitmapFillWords(b, {r.left, top, std::min(cells.left, r.right), bottom}, clearColor_);
    zBitmapFillWords(b, {std::max(cells.right, r.left), top, r.right, bottom}, clearColor_);
}

namespace {
// The background of a refresh's image area: filled around the cells of a
// quick path once they are known, or whole before the general path draws
// and on every way out that draws nothing.
class qImageAreaClearing {
public:
    qImageAreaClearing(qImage& im, bool on) : im_(im), on_(on) {}
    // Lets every return in drawPixels fill what is due without its own call. On the quick paths
    // this happens after the cells are written, which is harmless because the strips leave them
    // out.
    ~qImageAreaClearing() { fillNow(); }
    void cellsCover(const zRect& r) { cells_ = r; }
    void fillNow() {
        if (on_) im_.fillAreaAround(cells_);
        // Filling happens once: after an early fillNow the destructor must not paint over the
        // cells.
        on_ = false;
    }

private:
    qImage& im_;
    bool on_;
    zRect cells_{0, 0, 0, 0};
};
}  // namespace

// Works in two naming pairs: A and B are the horizontal and vertical directions of the window, R
// and C the matrix rows and columns. A quarter turn exchanges how they match.
void qImage::drawPixels() {
    qImageAreaClearing clearing(*this, clearArea_);
    // Cleared before the first return, so a request to fill cannot leak into a later paint.
    clearArea_ = false;
    if (!drawDisplay) return;
    if (!binding.matrixDrawable()) {
        drawUndefined();
        return;
    }
    qVar& m = *binding.bound[qImageTrace::IMAGE];
    const bool odd = orientation & TURN_QUARTER;
    const int countA = int(std::min<uint32_t>(odd ? m.extent(0) : m.extent(1), 0x7fffffff));
    const int countB = int(std::min<uint32_t>(odd ? m.extent(1) : m.extent(0), 0x7fffffff));
    if (countA < 1 || countB < 1 || windowWidth < 1 || windowHeight < 1) return;
    const bool flipH = imageFlags & FLIP_H, flipV = imageFlags & FLIP_V;
    bool reverseA = false, reverseB = false;
    // Position 0 of B is the top pixel line. Unturned and unflipped, B is reversed, so the last
    // matrix row is on top and row 0 at the bottom, as the Y axis grows upwards.
    switch (orientation & 3) {
        case TURN_0: reverseA = flipH; reverseB = !flipV; break;
        case TURN_90: reverseA = flipH; reverseB = flipV; break;
        case TURN_180: reverseA = !flipH; reverseB = flipV; break;
        default: reverseA = !flipH; reverseB = !flipV; break;
    }
    const qImageAxisRange A = cropped(countA, xAxes.scale, binding.xLow, binding.xHigh, reverseA);
    const qImageAxisRange B = cropped(countB, yAxes.scale, binding.yLow, binding.yHigh, reverseB);
    if (A.count() < 1 || B.count() < 1) return;

    qImageColors colors;
    colors.prepare(binding.bound[qImageTrace::TABLE], imageFlags & RGB);
    colors.from = double(valueScale.from);
    colors.to = double(valueScale.to);
    // The difference is taken before the conversion to double, so small spans between large values
    // lose less precision.
    colors.span = double(valueScale.to - valueScale.from);

    // Rows of the matrix step along the line direction, columns across.
    const qImageAxisRange& R = odd ? A : B;
    const qImageAxisRange& C = odd ? B : A;
    qImagePlan rowPlan, colPlan;
    double norm = 1;
    int x0 = 0, y0 = 0;
    const zRect& area = layout.area;
    const bool onScreenScale = !scaledPaint_;
    bool reverseColsAfter = false;
    // The screen's own paths below need no plans.
    const bool wholeCells = directBitmap && zoom >= 1 && onScreenScale && !colors.rgb && !odd;
    const bool blockSums = directBitmap && zoom < 0 && onScreenScale && !colors.rgb;
    if (zoom >= 1 && onScreenScale) {
        if (!wholeCells) {
            rowPlan.cells(R.count(), zoom);
            colPlan.cells(C.count(), zoom);
        }
        // Empty cells push the data right from the left edge and up from the bottom one. With 50
        // rows, an offset of 5, zoom 2 and a bottom of 200, the top line is 200 - 110 = 90.
        x0 = area.left + A.offset * zoom;
        y0 = area.bottom - (B.offset + B.count()) * zoom;
    } else if (zoom < 0 && onScreenScale) {
        const int n = -zoom;
        if (!blockSums) {
            // A last group of rows that is not full still gets a pixel line, while leftover
            // columns are dropped. drawBlockSums uses the same rule and must keep to it.
            rowPlan.blocks(R.count(), n, true);
            colPlan.blocks(C.count(), n, false);
        }
        // Blocks are formed from the first column even when mirrored, and their order is turned
        // afterwards. Grouping from the other end would join different columns whenever the count
        // is no multiple of n, so a flipped image would show other means.
        reverseColsAfter = C.reversed;
        norm = 1.0 / (double(n) * n);
        x0 = area.left + A.offset / n;
        y0 = area.bottom - (B.offset + B.count()) / n;
    } else if (zoom == 0 && onScreenScale) {
        return;
    } else {
        const double f = pixelsPerElement;
        if (!(f > 0)) return;
        if (f >= 1) {
            rowPlan.enlarge(R.count(), f);
            colPlan.enlarge(C.count(), f);
        } else {
            rowPlan.shrink(R.count(), f);
            colPlan.shrink(C.count(), f);
            // The weights of a full pixel add up to 1 / f in both directions, so f squared turns
            // their sum into a mean.
            norm = f * f;
        }
        x0 = int(std::floor(area.left + 0.5 + A.offset * f));
        y0 = int(std::floor(area.bottom + 0.5 - (B.offset + B.count()) * f));
    }
    if (reverseColsAfter) std::reverse(colPlan.spans.begin(), colPlan.spans.end());

    // Row pointers of the rows the plans touch.
    std::vector<const double*> rowData(std::size_t(R.count()), nullptr);
    // One buffer per row, since rowData may point into them and all rows have to stay readable
    // until the drawing ends.
    std::vector<std::vector<double>> scratch(std::size_t(R.count()));
    qImageRow rows(m);
    for (int v = 0; v < R.count(); ++v) {
        const int r = odd ? A.index(v) : B.index(v);
        rowData[std::size_t(v)] = rows.row(uint32_t(r), scratch[std::size_t(v)]);
    }
    std::vector<int> colIndex(std::size_t(C.count()));
    // With blocks turned afterwards the indexes must stay ascending, or the two reversals would
    // cancel out.
    for (int v = 0; v < C.count(); ++v) colIndex[std::size_t(v)] = C.reversed && !reverseColsAfter ? C.index(v) : C.first + v;
    auto element = [&](int rv, int cv) {
        const double* p = rowData[std::size_t(rv)];
        return p ? p[colIndex[std::size_t(cv)]] : 0.0;
    };

    // On the screen at 1:1 with whole cells and no packed colours, a cell
    // is one element: its level's row word goes straight into the rows.
    if (wholeCells) {
        clearing.cellsCover({x0, y0, x0 + C.count() * zoom, y0 + R.count() * zoom});
        drawWholeCells(rowData, colIndex, colors, x0, y0);
        return;
    }
    // Shrunk on the screen: each pixel the mean of its block, summed in a
    // buffer a line of blocks at a time and written into the rows.
    if (blockSums) {
        // The counts follow the block plans: 10 columns by 4 give 2 pixels, 10 rows give 3.
        const int n = -zoom, across = C.count() / n, lines = (R.count() + n - 1) / n;
        clearing.cellsCover(odd ? zRect{x0, y0, x0 + lines, y0 + across} : zRect{x0, y0, x0 + across, y0 + lines});
        drawBlockSums(rowData, colIndex, colors, x0, y0, reverseColsAfter);
        return;
    }
    // The general path fills the whole area before its first cell; left to the destructor, the
    // fill would cover the cells.
    clearing.fillNow();

    qImageCellSink sink(*drawDisplay, directBitmap, odd);
    // After a quarter turn a matrix row is drawn as a column of pixels, so lines advance in x and
    // cells in y.
    int line = odd ? x0 : y0;
    for (const qImagePlan::Span& rs : rowPlan.spans) {
        sink.beginLine(line, rs.width);
        int across = odd ? y0 : x0;
        for (const qImagePlan::Span& cs : colPlan.spans) {
            double value = 0;
            // Packed colours are blended channel by channel. Averaging the numbers would spill
            // from one channel into the next: the mean of 0 and 65536, a faint red, is 32768, a
            // medium green.
            if (colors.rgb) {
                double ch[3] = {0, 0, 0};
                bool bad = false;
                for (const auto& [ri, rw] : rs.parts)
                    for (const auto& [ci, cw] : cs.parts) {
                        const double v = element(ri, ci);
                        if (!(v >= -2147483648.0 && v < 2147483648.0)) {
                            // One value outside the range spoils the whole pixel: it becomes NaN,
                            // which colorOf draws black.
                            bad = true;
                            continue;
                        }
                        const int32_t p = int32_t(std::trunc(v));
                        const double w = rw * cw;
                        const int c3[3] = {(p >> 16) & 255, (p >> 8) & 255, p & 255};
                        for (int k = 0; k < 3; ++k)
                            ch[k] += norm == 1 ? std::floor(c3[k] * w + 0.5) : c3[k] * w;
                    }
                if (bad) value = NAN;
                else {
                    int c[3];
                    // When enlarging, the parts were rounded one by one, so two halves of 255 add
                    // up to 128 + 128 = 256; the clamp brings this back to 255.
                    for (int k = 0; k < 3; ++k)
                        c[k] = std::clamp(int(norm == 1 ? ch[k] : std::floor(ch[k] * norm + 0.5)), 0, 255);
                    // Packed again because colorOf expects a single number and splits it once
                    // more.
                    value = double(c[0]) * 65536 + c[1] * 256 + c[2];
                }
            } else if (rs.parts.size() == 1 && cs.parts.size() == 1 && rs.parts[0].second == 1 &&
                       cs.parts[0].second == 1) {
                value = element(rs.parts[0].first, cs.parts[0].first) * norm;
            } else {
                double sum = 0;
                // A NaN among the parts makes the sum NaN, and colorOf gives that the first level.
                for (const auto& [ri, rw] : rs.parts)
                    for (const auto& [ci, cw] : cs.parts) sum += rw * cw * element(ri, ci);
                value = sum * norm;
            }
            sink.cell(across, cs.width, colors.colorOf(value));
            across += cs.width;
        }
        sink.endLine();
        line += rs.width;
    }
}

namespace {
// A value's level: at or below From (and NaN) the first, at or above To
// the last, else floor((v - From) / span x levels). Above From the quotient
// is not negative, so truncating it is its floor. A product with
// levels / span is taken first; it can round across a whole number only
// where the quotient lies within a few units of its last place of one, so
// there the quotient is computed as the rule says.
struct qImageLevels {
    // The level count is raised to at least 1, so last is never negative and a result can always
    // index the words made by qImageLevelWords, which applies the same minimum.
    double from, to, span, scale;
    int levels, last;
    explicit qImageLevels(const qImageColors& c)
        : from(c.from), to(c.to), span(c.span), scale(c.span > 0 ? std::max(c.levels, 1) / c.span : 0),
          levels(std::max(c.levels, 1)), last(std::max(c.levels, 1) - 1) {}
    int of(double v) const {
        // Written so that NaN, which fails each comparison, also takes level 0.
        if (!(span > 0) || !(v > from)) return 0;
        if (v >= to) return last;
        const double d = v - from;
        const double p = d * scale;
        if (p < levels) {
            const int k = int(p);
            const double f = p - k;
            // With 256 levels from 0 to 10, the value 3 gives 76.8 and returns 76 at once; 5 gives
            // 128 exactly, so the quotient decides.
            if (f > 1e-6 && f < 1 - 1e-6) return k;
        }
        const double q = d / span * levels;
        if (!(q >= 0)) return 0;
        return q < levels ? int(q) : last;
    }
};

// The row words of every level, made once per drawing.
std::vector<uint32_t> qImageLevelWords(const qImageColors& colors) {
    const int levels = std::max(colors.levels, 1);
    std::vector<uint32_t> words(static_cast<std::size_t>(levels));
    for (int k = 0; k < levels; ++k) words[std::size_t(k)] = zBitmapRowWord(colors.levelColor(k));
    return words;
}

}  // namespace

// Needs a positive zoom and a directBitmap. A matrix row is turned into words once and copied to
// the n pixel rows it covers; what lies outside the clip is left out.
void qImage::drawWholeCells(const std::vector<const double*>& rowData, const std::vector<int>& colIndex,
                            const qImageColors& colors, int x0, int y0) {
    zBitmap& b = *directBitmap;
    const zRect clip = qImageBitmapClip(*drawDisplay, b);
    const int n = zoom;
    const qImageLevels level(colors);
    const std::vector<uint32_t> words = qImageLevelWords(colors);
    const uint32_t* word = words.data();
    const int columns = int(colIndex.size());
    // The columns that show: cell c covers x0 + c n .. x0 + (c + 1) n.
    const int c0 = std::max(0, (clip.left - x0) / n), c1 = std::min(columns, (clip.right - x0 + n - 1) / n);
    if (c1 <= c0) return;
    // The first visible cell may be cut by the clip: with x0 = 10, n = 4 and a clip from 19, cell
    // 2 starts at 18, drawing starts at 19, and skip is 1 word of the prepared line.
    const int xA = std::max(x0 + c0 * n, clip.left);
    const int xB = std::min(x0 + c1 * n, clip.right);
    if (xA >= xB) return;
    const std::size_t skip = std::size_t(xA - (x0 + c0 * n));
    // Columns are taken forwards or backwards, one element apart.
    const int base = colIndex[std::size_t(c0)];
    // The step is 1, or -1 for a mirrored image, which then reads backwards from base. A single
    // column has no neighbour to compare with.
    const int step = columns > 1 ? colIndex[1] - colIndex[0] : 1;
    // Holds the visible cells at full width, including the parts the clip cuts off; skip passes
    // over these when copying.
    std::vector<uint32_t> line(std::size_t(c1 - c0) * std::size_t(n));
    for (std::size_t r = 0; r < rowData.size(); ++r) {
        const int top = y0 + int(r) * n;
        const int yA = std::max(top, clip.top), yB = std::min(top + n, clip.bottom);
        if (yA >= yB) continue;
        const double* p = rowData[r];
        uint32_t* first = zBitmapRowWords(b, yA);
        if (!first) continue;
        // One pixel per cell: the words go into the row itself.
        uint32_t* out = n == 1 ? first + xA : line.data();
        if (!p) {
            std::fill(out, out + (n == 1 ? xB - xA : int(line.size())), word[0]);
        } else if (n == 1) {
            const double* q = p + base;
            for (int c = 0; c < c1 - c0; ++c) out[c] = word[level.of(q[c * step])];
        } else {
            const double* q = p + base;
            std::size_t at = 0;
            for (int c = 0; c < c1 - c0; ++c) {
                const uint32_t w = word[level.of(q[c * step])];
                for (int i = 0; i < n; ++i) line[at++] = w;
            }
        }
        for (int y = yA; y < yB; ++y) {
            uint32_t* row = y == yA ? first : zBitmapRowWords(b, y);
            // At one pixel per cell the row was filled in place, so there is nothing to copy.
            if (!row || (n == 1 && y == yA)) continue;
            const uint32_t* src = n == 1 ? first + xA : line.data() + skip;
            std::copy(src, src + (xB - xA), row + xA);
        }
    }
}

// Needs a negative zoom. Adds up one line of blocks at a time, so the buffers hold one line of
// pixels however large the matrix is. After a quarter turn that line is a column of the bitmap.
void qImage::drawBlockSums(const std::vector<const double*>& rowData, const std::vector<int>& colIndex,
                           const qImageColors& colors, int x0, int y0, bool reverseAcross) {
    zBitmap& b = *directBitmap;
    const zRect clip = qImageBitmapClip(*drawDisplay, b);
    const int n = -zoom;
    const bool odd = orientation & TURN_QUARTER;
    const int lines = int(rowData.size());
    // Rounded down: columns that do not fill a block are left out.
    const int entries = int(colIndex.size()) / n;
    if (lines < 1 || entries < 1) return;
    const qImageLevels level(colors);
    const std::vector<uint32_t> words = qImageLevelWords(colors);
    const double norm = 1.0 / (double(n) * n);
    const int base = colIndex[0];
    const int step = colIndex.size() > 1 ? colIndex[1] - colIndex[0] : 1;
    std::vector<double> sums(static_cast<std::size_t>(entries), 0.0);
    std::vector<uint32_t> out(static_cast<std::size_t>(entries));
    // Pixel rows of the clip, looked up once (a column of pixels needs them all).
    std::vector<uint32_t*> rows(static_cast<std::size_t>(std::max(clip.bottom - clip.top, 0)));
    for (int y = clip.top; y < clip.bottom; ++y) rows[std::size_t(y - clip.top)] = zBitmapRowWords(b, y);
    int at = odd ? x0 : y0;
    for (int start = 0; start < lines; start += n, ++at) {
        // The pixel line lies outside: its blocks need not be summed.
        const bool shows = odd ? (at >= clip.left && at < clip.right) : (at >= clip.top && at < clip.bottom);
        // Skipping is possible because the sums are back at zero after each drawn line.
        if (!shows) continue;
        // Element by element, row by row: the order of the general path.
        for (int v = start; v < std::min(start + n, lines); ++v) {
            const double* p = rowData[std::size_t(v)];
            if (!p) continue;  // its elements count as 0, which adds nothing
            const double* q = p + base;
            for (int k = 0; k < entries; ++k) {
                double s = sums[std::size_t(k)];
                for (int i = 0; i < n; ++i) s += q[(k * n + i) * step];
                sums[std::size_t(k)] = s;
            }
        }
        for (int k = 0; k < entries; ++k) {
            // When mirrored, the sums are read from the far end. The cleared entry is the one just
            // read, so after the loop the whole buffer is zero again.
            const int e = reverseAcross ? entries - 1 - k : k;
            out[std::size_t(k)] = words[std::size_t(level.of(sums[std::size_t(e)] * norm))];
            sums[std::size_t(e)] = 0.0;
        }
        if (!odd) {
            // The line is known to be inside the clip here, so the index into the row pointers is
            // valid; the pointer itself may still be null.
            uint32_t* row = rows[std::size_t(at - clip.top)];
            const int xA = std::max(x0, clip.left), xB = std::min(x0 + entries, clip.right);
            if (row && xA < xB) std::copy(out.begin() + (xA - x0), out.begin() + (xB - x0), row + xA);
        } else {
            // A line of a turned image touches one pixel in each of many rows, hence the table of
            // row pointers instead of a copy.
            const int yA = std::max(y0, clip.top), yB = std::min(y0 + entries, clip.bottom);
            for (int y = yA; y < yB; ++y)
                if (uint32_t* row = rows[std::size_t(y - clip.top)]) row[at] = out[std::size_t(y - y0)];
        }
    }
}

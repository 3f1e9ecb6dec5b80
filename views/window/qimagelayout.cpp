// The image's scales and layout: the X and Y ranges with their tick steps
// (an automatic range is exactly the data's; only the step comes from the
// graph's tick spacing), the value range the colour levels span, and the
// seven rectangles - image area, axis lines, tick labels, titles, frame -
// with the object's size in the document that follows from them.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "docmodel/qdocinfo.h"
#include "objects/window/qlabeldraw.h"
#include "objects/window/qnumberdraw.h"
#include "views/qticktext.h"
#include "views/window/qimage.h"
#include "views/window/qimagetext.h"

namespace {

// Works out the ranges an image shows along X and Y and where its parts lie in pixels.
// computeScales runs the two range methods first, because layoutImage measures tick labels from
// the ends and steps they leave behind. A typed range is sorted and kept, an automatic one comes
// from the binding, and both are written back to the scale. layoutImage then starts from a frame
// at 0, 0, grows it outwards by margins, titles and padding, and shifts the result so that the
// object begins just inside its border. Style lengths are millimetres and become pixels through
// the document's xScale and yScale.
constexpr long double kLimit = 1e308L;

// A stored length read from outside bytes may be any float: kept within a
// million pixels.
int mmPixels(double mm, double scale) {
    // The factor 0.9999 keeps a product just above a whole number from costing an extra pixel: 1
    // mm at 4.0003 pixels per mm gives 3.9999, so 4 and not 5. Zero, negative and NaN products
    // fail the test below and give 0.
    const double v = std::ceil(scale * mm * 0.9999);
    return v > 0 ? int(std::min(v, 1e6)) : 0;
}

void widen(zRect& r, int left, int top, int right, int bottom) {
    r.left -= left;
    r.top -= top;
    r.right += right;
    r.bottom += bottom;
}

void moveBy(zRect& r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

// An offset added to an edge, kept inside the 32-bit range.
int offsetEdge(int edge, long double offset) {
    // The clamp is done in long double, before the conversion, because converting a floating value
    // outside the int range is undefined in C++. The offset is cut towards zero, which is why
    // callers add a tiny nudge first.
    const long double v = std::clamp<long double>(edge + std::trunc(offset), -2147483647.0L, 2147483647.0L);
    return int(v);
}

}  // namespace

// Format 1 prints fixed decimals, format 2 an exponent, and other formats go to the general tick
// text. With zeroRule an exact zero in format 2 is printed fixed, as 0.00 instead of 0.00E+00. The
// buffer holds 1e308 with 16 decimals (326 characters); a longer text is cut by snprintf, not
// overrun.
std::string imageTickText(long double value, const qGraphLabel& label, bool zeroRule) {
    const int p = std::min<int>(label.precision, 16);
    const long double v = value * label.factor;
    char buf[512];
    if (label.format == 1 || (label.format == 2 && zeroRule && v == 0)) {
        std::snprintf(buf, sizeof buf, "%.*Lf", p, v);
        return buf;
    }
    if (label.format == 2) {
        std::snprintf(buf, sizeof buf, "%.*LE", p, v);
        return buf;
    }
    return formatTickNumber(v, p);
}

std::string formatTickNumber(long double value, int precision) { return formatGeneralTick(value, precision); }

std::string imageTickLabel(long double value, long double step, const qGraphLabel& label) {
    // Ticks reached by adding steps can miss zero by a rounding residue, which the exponent and
    // general formats would print as something like 5E-17. With a step of 0.1, anything smaller
    // than 1e-7 in size is therefore taken as zero.
    const long double v = label.format != 1 && std::fabs(value) < step * 1e-6L ? 0.0L : value;
    return imageTickText(v, label, true);
}

void qImage::computeScales(int deviceFlag) {
    computeXScale();
    computeYScale();
    layoutImage(deviceFlag);
}

void qImage::computeXScale() {
    // The inverted start 1, -1 stands for an empty range: if the binding leaves it as it is, the
    // hi < lo test further down treats the image as having no X extent.
    long double lo = 1, hi = -1;
    binding.xRange(lo, hi, orientation);
    qGraphScale& s = xAxes.scale;
    if (!(s.flags & qGraphScale::AUTOMATIC)) {
        lo = std::min(s.from, s.to);
        hi = std::max(s.from, s.to);
        // A range of no length would make the pixels per unit zero, so it is opened by a tenth of
        // its size on both sides: 50 to 50 becomes 45 to 55, and 0 to 0 becomes -1 to 1.
        if (lo == hi) {
            const long double d = s.from == 0 ? 1.0L : std::fabs(s.from) * 0.1L;
            lo = s.from - d;
            hi = s.to + d;
        }
        s.from = lo;
        s.to = hi;
        // A typed step stays unless the scale asks for an automatic one. The suggestion needs the
        // sorted and opened ends, so it comes after them.
        if (s.flags & qGraphScale::AUTO_STEP) s.by = suggestXStep(lo, hi);
        xMin = lo;
        xMax = hi;
        xStep = s.by;
        return;
    }
    // Keeps the ends finite when they are later converted to double, whose largest value is about
    // 1.8e308.
    lo = std::clamp(lo, -kLimit, kLimit);
    hi = std::clamp(hi, -kLimit, kLimit);
    if (hi < lo) {
        // The cleared flag tells layoutImage that the range 0 to 0 is a placeholder and not data,
        // which matters when it places an axis line at a typed position.
        s.flags &= uint8_t(~qGraphScale::EXTENT_FOUND);
        lo = hi = 0;
    } else {
        s.flags |= qGraphScale::EXTENT_FOUND;
    }
    // The axis length in millimetres, since xScale is pixels per millimetre. Without a window or a
    // document it is 0.
    const long double length = windowWidth < 1 || !info_ ? 0 : windowWidth / info_->xScale;
    s.niceTicks(lo, hi, length, false, true);
    // niceTicks is used for its step here; the computed ends are set to the data's own, so the
    // axis does not grow to round tick values.
    s.computedLow = lo;
    s.computedHigh = hi;
    xMin = s.from = lo;
    xMax = s.to = hi;
    xStep = s.by = s.computedStep;
}

// Follows computeXScale step by step, so a change to the rules of one belongs in the other too.
// The differences are the axis length, which is snapped up to whole pixels here, and the two flags
// given to niceTicks.
void qImage::computeYScale() {
    long double lo = 1, hi = -1;
    binding.yRange(lo, hi, orientation);
    qGraphScale& s = yAxes.scale;
    if (!(s.flags & qGraphScale::AUTOMATIC)) {
        lo = std::min(s.from, s.to);
        hi = std::max(s.from, s.to);
        if (lo == hi) {
            const long double d = s.from == 0 ? 1.0L : std::fabs(s.from) * 0.1L;
            lo = s.from - d;
            hi = s.to + d;
        }
        s.from = lo;
        s.to = hi;
        if (s.flags & qGraphScale::AUTO_STEP) s.by = suggestYStep(lo, hi);
        yMin = lo;
        yMax = hi;
        yStep = s.by;
        return;
    }
    lo = std::clamp(lo, -kLimit, kLimit);
    hi = std::clamp(hi, -kLimit, kLimit);
    if (hi < lo) {
        s.flags &= uint8_t(~qGraphScale::EXTENT_FOUND);
        lo = hi = 0;
    } else {
        s.flags |= qGraphScale::EXTENT_FOUND;
    }
    const long double length = windowHeight < 1 || !info_ ? 0 : info_->snapUpToPixels(windowHeight / info_->yScale);
    s.niceTicks(lo, hi, length, true, false);
    s.computedLow = lo;
    s.computedHigh = hi;
    yMin = s.from = lo;
    yMax = s.to = hi;
    yStep = s.by = s.computedStep;
}

// Sets the range that drawPixels turns into colour levels. computeScales does not call it; paint
// does when the matrix is stale. A typed range is just put in order. Without a drawable matrix the
// computed ends become 0, while from and to keep their earlier values.
void qImage::computeValueScale() {
    qGraphScale& s = valueScale;
    if (!(s.flags & qGraphScale::AUTOMATIC)) {
        if (s.from > s.to) std::swap(s.from, s.to);
        return;
    }
    if (binding.matrixDrawable()) {
        long double lo = 1, hi = -1;
        binding.valueRange(lo, hi);
        lo = std::clamp(lo, -kLimit, kLimit);
        hi = std::clamp(hi, -kLimit, kLimit);
        s.computedLow = s.from = lo;
        s.computedHigh = s.to = hi;
        s.flags |= qGraphScale::EXTENT_FOUND;
    } else {
        s.computedLow = s.computedHigh = 0;
        s.flags &= uint8_t(~qGraphScale::EXTENT_FOUND);
    }
}

// Gives a step for the range a to b, in either order, without changing the scale's computed
// values. An automatic scale already has its step, so the arguments are ignored then.
long double qImage::suggestXStep(long double a, long double b) {
    qGraphScale& s = xAxes.scale;
    if (s.flags & qGraphScale::AUTOMATIC) return s.computedStep;
    // niceTicks delivers its result in the scale's own computed fields, so these are put aside and
    // restored once the step has been read.
    const long double keep[3] = {s.computedLow, s.computedHigh, s.computedStep};
    const long double length = windowWidth < 1 || !info_ ? 0 : windowWidth / info_->xScale;
    s.niceTicks(std::min(a, b), std::max(a, b), length, false, true);
    const long double step = s.computedStep;
    s.computedLow = keep[0];
    s.computedHigh = keep[1];
    s.computedStep = keep[2];
    return step;
}

long double qImage::suggestYStep(long double a, long double b) {
    qGraphScale& s = yAxes.scale;
    if (s.flags & qGraphScale::AUTOMATIC) return s.computedStep;
    const long double keep[3] = {s.computedLow, s.computedHigh, s.computedStep};
    const long double length = windowHeight < 1 || !info_ ? 0 : info_->snapUpToPixels(windowHeight / info_->yScale);
    s.niceTicks(std::min(a, b), std::max(a, b), length, true, false);
    const long double step = s.computedStep;
    s.computedLow = keep[0];
    s.computedHigh = keep[1];
    s.computedStep = keep[2];
    return step;
}

// Walks the ticks as they would be labelled and returns the widest text in pixels, which becomes
// the room beside the image. The upper end yMax is measured as well, even when it is no multiple
// of the step.
int qImage::maxYLabelWidth(const qGraphLabel& label) {
    if (!info_) return 0;
    long double p = yMin;
    const bool automatic = yAxes.scale.flags & qGraphScale::AUTOMATIC;
    // A typed range starts its ticks at the first multiple of the step: from 0.3 with a step of
    // 0.5 the first one is 0.5. An automatic range starts at yMin itself. The test also avoids
    // dividing by a zero step.
    if (!automatic && 0 < yStep && yStep < yMax - p) p = std::ceil(p / yStep) * yStep;
    const qObjectFont font = style.tickFont.objectFont();
    int widest = 0;
    auto measure = [&](long double at) {
        const std::string text = imageTickLabel(at, yStep, label);
        widest = std::max(widest, measureNumber(*info_, font, text.c_str()));
    };
    // The guard bounds the work for a very small step. A step that is zero, negative, NaN or too
    // small to change p ends the loop after one label, through the next > p test below.
    for (int guard = 0; p <= yMax && guard < 100000; ++guard) {
        measure(p);
        long double next = p + yStep;
        if (next > yMax) next = yMax;
        if (!(next > p)) break;
        p = next;
    }
    return widest;
}

// Measures the label at one end of the X range; layoutImage lets half of it hang over the image's
// side. Zero is not treated specially here, so in format 2 it is measured in its exponent form.
int qImage::xLabelWidth(const qGraphLabel& label, long double value) {
    if (!info_) return 0;
    const std::string text = imageTickText(value, label, false);
    return measureNumber(*info_, style.tickFont.objectFont(), text.c_str());
}

// Uses the frame's width and height alone, so it stays right after moveLayout. An empty range
// gives 0, which the painting reads as a direction without a grid. A frame 256 wide over a range
// of 2 gives 128.
void qImage::updatePixelsPerUnit() {
    const zRect& f = layout.frame;
    xPixelsPerUnit = xMax - xMin != 0 ? (f.right - f.left) / (xMax - xMin) : 0.0L;
    yPixelsPerUnit = yMax - yMin != 0 ? (f.bottom - f.top) / (yMax - yMin) : 0.0L;
}

// Needs the ranges and steps to be current. The order inside matters too: the side axes come
// before the bottom and top ones because they set halfLabel, and the object's size is taken last
// because it follows from the other rectangles.
void qImage::layoutImage(int deviceFlag) {
    if (!info_) return;
    const double hs = info_->xScale, vs = info_->yScale;
    // paint compares these two with the document's scales to notice that the last layout was made
    // for a printer or another zoom.
    laidOutXScale_ = hs;
    laidOutYScale_ = vs;
    long W = windowWidth, H = windowHeight;
    const double unzoomed = unzoomedScale();
    // windowWidth and windowHeight are in unzoomed screen pixels, so a zoomed document stretches
    // them: 300 pixels at twice the unzoomed scale become 600. A caller that has already scaled
    // them passes 0, or they would be scaled twice.
    if (deviceFlag && unzoomed > 0 && vs != unzoomed) {
        const double ratio = vs / unzoomed;
        W = long(std::floor(windowWidth * ratio + 0.5));
        H = long(std::floor(windowHeight * ratio + 0.5));
    }
    qImageLayout& L = layout;
    L.frame = zRect{0, 0, int(W), int(H)};
    // An image without a window still gets a layout, on a square of 256 pixels.
    if (windowWidth < 1 || windowHeight < 1) L.frame = zRect{0, 0, 256, 256};
    updatePixelsPerUnit();
    // A millionth of a pixel, expressed in axis units. A line computed at 99.9999999 would be cut
    // to 99 by offsetEdge; with the nudge it lands on 100.
    const long double nudgeX = xPixelsPerUnit > 0 ? 1e-6L / xPixelsPerUnit : 0;
    const long double nudgeY = yPixelsPerUnit > 0 ? 1e-6L / yPixelsPerUnit : 0;

    const int gapX = mmPixels(1.0, hs), gapY = mmPixels(1.0, vs);
    int gapBottom = gapY, gapTop = gapY;
    // A point is 25.4 / 72 mm, which is the constant used: a 10 point font at 4 pixels per mm is
    // 14.11 pixels, rounded to 14.
    const int labelHeight =
        style.tickFont.size > 0 ? zPixelsOf(std::floor(style.tickFont.size * 0.35277777777777775 * vs + 0.5)) : 0;
    // Half a label's height, set once a side axis has labels. Their end labels are centred on the
    // frame's corners and stick out by this much, so it is also the least margin above and below.
    int halfLabel = 0;
    // How far an axis reaches outwards: the longer of the tick kinds that are switched on, plus
    // half the line's width, since the line is centred on its position.
    auto tickExtent = [&](const qGraphAxis& a, double scale) {
        double t = (a.ticks & 0x02) ? style.majorTickLength : 0;
        if ((a.ticks & 0x08) && style.minorTickLength > t) t = style.minorTickLength;
        return mmPixels(style.axisWidth * 0.5 + t, scale);
    };
    // The position of a line: its typed one when placed, else the edge.
    auto position = [](const qGraphAxis& a, const qGraphScale& crossing, long double lo, long double hi,
                       long double edge) {
        // A hidden axis, or one without a typed position, stays at its edge. A typed position is
        // held inside the range, so a line cannot leave the image.
        if (!(a.flags & 1) || !(a.flags & 2)) return edge;
        if (!(crossing.flags & qGraphScale::AUTOMATIC) || (crossing.flags & qGraphScale::EXTENT_FOUND))
            return std::clamp(a.position, lo, hi);
        return 0.0L;
    };

    const qGraphAxis& left = yAxes.first;
    const qGraphAxis& right = yAxes.second;
    const qGraphAxis& bottom = xAxes.first;
    const qGraphAxis& top = xAxes.second;
    const long double leftPos = position(left, yAxes.scale, xMin, xMax, xMin);
    const long double rightPos = position(right, yAxes.scale, xMin, xMax, xMax);
    const long double bottomPos = position(bottom, xAxes.scale, yMin, yMax, yMin);
    const long double topPos = position(top, xAxes.scale, yMin, yMax, yMax);

    // An inner axis lies strictly inside the range. Its labels and ticks then fall within the
    // image, so the plot below reserves just the overhang on that side and not the whole margin.
    bool leftInner = false, rightInner = false, bottomInner = false, topInner = false;
    int leftMargin = 0, rightMargin = 0, bottomMargin = 0, topMargin = 0;
    int leftTicks = 0, rightTicks = 0, bottomTicks = 0, topTicks = 0;
    int leftOverhang = 0, rightOverhang = 0;
    if (left.flags & 1) {
        leftInner = leftPos > xMin;
        int labels = 0;
        if (left.label.flags & 1) {
            labels = maxYLabelWidth(left.label) + gapX;
            halfLabel = labelHeight / 2;
        }
        leftTicks = tickExtent(left, hs);
        leftMargin = labels + leftTicks;
    }
    if (right.flags & 1) {
        rightInner = rightPos < xMax;
        int labels = 0;
        if (right.label.flags & 1) {
            labels = maxYLabelWidth(right.label) + gapX;
            halfLabel = labelHeight / 2;
        }
        rightTicks = tickExtent(right, hs);
        rightMargin = labels + rightTicks;
    }
    const bool reversed = horizontalReversed();
    // With a reversed horizontal direction the label at the left edge is that of xMax, so the
    // overhangs have to be measured with the ends exchanged.
    const long double first = reversed ? xMax : xMin, last = reversed ? xMin : xMax;
    if (bottom.flags & 1) {
        bottomInner = bottomPos > yMin;
        int labels = 0;
        if (bottom.label.flags & 1) {
            // Moves the X labels down far enough to clear the lowest Y label: with halfLabel 7 and
            // a gap of 4 the gap becomes 7. An inner axis is away from that corner and keeps its
            // gap.
            if (!bottomInner && gapBottom < halfLabel) gapBottom = halfLabel;
            labels = labelHeight + gapBottom;
            rightOverhang = xLabelWidth(bottom.label, last) / 2;
            leftOverhang = xLabelWidth(bottom.label, first) / 2;
        }
        bottomTicks = tickExtent(bottom, vs);
        bottomMargin = labels + bottomTicks;
    }
    if (top.flags & 1) {
        topInner = topPos < yMax;
        int labels = 0;
        if (top.label.flags & 1) {
            if (!topInner && gapTop < halfLabel) gapTop = halfLabel;
            labels = labelHeight + gapTop;
            rightOverhang = std::max(rightOverhang, xLabelWidth(top.label, last) / 2);
            leftOverhang = std::max(leftOverhang, xLabelWidth(top.label, first) / 2);
        }
        topTicks = tickExtent(top, vs);
        topMargin = labels + topTicks;
    }
    // The end labels of the X axes can need more room at the sides than the Y axes do, so the
    // larger of the two is kept.
    leftMargin = std::max(leftMargin, leftOverhang);
    rightMargin = std::max(rightMargin, rightOverhang);
    bottomMargin = std::max(bottomMargin, halfLabel);
    topMargin = std::max(topMargin, halfLabel);

    const zRect& f = L.frame;
    zRect& al = L.axisLine;
    al = f;
    // A hidden axis sends its edge to the opposite side of the frame, one pixel short of it. With
    // left hidden and right shown, the label rectangle derived from this box is then a narrow band
    // around the right axis.
    if (!(left.flags & 1)) al.left = f.right - 1;
    else if (leftInner) al.left = offsetEdge(f.left, xPixelsPerUnit * (leftPos - xMin + nudgeX));
    if (!(right.flags & 1)) al.right = f.left + 1;
    else if (rightInner) al.right = offsetEdge(f.left, xPixelsPerUnit * (rightPos - xMin + nudgeX));
    if (!(bottom.flags & 1)) al.bottom = f.top + 1;
    else if (bottomInner) al.bottom = offsetEdge(f.bottom, -(yPixelsPerUnit * (bottomPos - yMin + nudgeY)));
    // Pixel rows count downwards while values grow upwards, so vertical positions are subtracted
    // from the frame's bottom.
    if (!(top.flags & 1)) al.top = f.bottom - 1;
    else if (topInner) al.top = offsetEdge(f.bottom, -(yPixelsPerUnit * (topPos - yMin + nudgeY)));

    L.label = zRect{al.left - leftTicks - gapX + 1, al.top - topTicks - gapTop + 1, al.right + rightTicks + gapX - 1,
                    al.bottom + bottomTicks + gapBottom - 1};

    int titleLeft = 0, titleRight = 0, titleBottom = 0, titleTop = 0;
    const qObjectFont titleFont = style.titleFont.objectFont();
    auto extent = [&](uint8_t bit, const std::string& text, int angle, bool alongWidth) {
        if (!(titles.flags & bit) || text.empty()) return 0;
        const qLabelBox e = measureLabelText(*info_, titleFont, angle, text.c_str());
        return alongWidth ? e.right - e.left : e.bottom - e.top;
    };
    const int twoH = mmPixels(2.0, hs), twoV = mmPixels(2.0, vs);
    auto shown = [&](uint8_t bit, const std::string& text) { return (titles.flags & bit) && !text.empty(); };
    // A title adds its extent and a gap of 2 mm; one that is switched off or empty adds neither.
    if (shown(0x01, titles.left)) titleLeft = extent(0x01, titles.left, (titles.flags & 0x10) ? 0 : 900, titles.flags & 0x10) + twoH;
    if (shown(0x04, titles.right))
        titleRight = extent(0x04, titles.right, (titles.flags & 0x20) ? 0 : 2700, titles.flags & 0x20) + twoH;
    if (shown(0x02, titles.bottom)) titleBottom = extent(0x02, titles.bottom, 0, false) + twoV;
    if (shown(0x08, titles.top)) titleTop = extent(0x08, titles.top, 0, false) + twoV;

    L.plot = f;
    widen(L.plot, leftInner ? leftOverhang : leftMargin, topInner ? halfLabel : topMargin,
          rightInner ? rightOverhang : rightMargin, bottomInner ? halfLabel : bottomMargin);
    L.message = L.plot;
    widen(L.message, titleLeft, titleTop, titleRight, titleBottom);
    L.object = L.message;
    widen(L.object, twoH, twoV, twoH, twoV);

    static const double borders[3] = {0.25, 1.0, 2.0};
    // Border styles 0, 1 and 2 are 0.25, 1 and 2 mm wide; 3 and above have no frame.
    frameWidth = int16_t(style.frameBorder < 3 ? mmPixels(borders[style.frameBorder], hs) : 0);
    shadowWidth = int16_t((style.flags & 1) ? mmPixels(1.0, hs) : 0);

    // Growing outwards from 0, 0 left negative edges. The shift puts the object's corner at
    // frameWidth, frameWidth, leaving room for the border. The area is missing from the list
    // because it is copied from the frame afterwards.
    const int dx = frameWidth - L.object.left, dy = frameWidth - L.object.top;
    for (zRect* r : {&L.object, &L.plot, &L.message, &L.label, &L.axisLine, &L.frame}) moveBy(*r, dx, dy);
    L.area = L.frame;
    // Raised after the object was derived from it, so the extra half millimetre widens the clip of
    // the axes without changing the object's size.
    L.plot.top -= mmPixels(0.5, vs);

    // The border counts on both sides and the shadow once. paint subtracts the same sum from the
    // size it is given to see whether the layout still fits, so the two must agree.
    const double w = L.object.width() + 2.0 * frameWidth + shadowWidth;
    const double h = L.object.height() + 2.0 * frameWidth + shadowWidth;
    setWidth(w > 0 && hs > 0 ? w / hs : 0);
    setHeight(h > 0 && vs > 0 ? info_->snapUpToPixels(h / vs) : 0);
}

// Shifts by a difference, not to a place. paint passes the distance from the present corner to the
// wanted one, so repeated paints do not add up.
void qImage::moveLayout(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    for (zRect* r : {&layout.object, &layout.plot, &layout.message, &layout.label, &layout.axisLine, &layout.frame,
                     &layout.area})
        moveBy(*r, dx, dy);
}

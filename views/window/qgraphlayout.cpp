// The graph's layout in device pixels of the display it is drawn on: the
// frame, the room the titles and an outside legend take, the ranges and
// ticks of both scales, the margins the ticks and tick labels of the four
// axis lines need, the data rectangle with its pixels per unit, the axis
// line positions, the label anchors and a legend inside the plot. Lengths
// in millimetres become ceil(0.9999 x mm x pixels per mm) pixels (X scale
// for widths, Y scale for heights); computed pixel lengths are truncated.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "docmodel/qdocinfo.h"
#include "foundation/qnumtext.h"
#include "objects/window/qlabeldraw.h"
#include "objects/window/qnumberdraw.h"
#include "views/qticktext.h"
#include "views/window/qgraph.h"

namespace {

// Lengths come from records and may be any float: beyond a million pixels
// they are taken as that long.
int mmPixels(double mm, double scale) {
    // A zero, negative or NaN length fails the test and gives 0 pixels. The factor 0.9999 keeps a
    // product that is a hair above a whole number from gaining a pixel: 1 mm at 4 pixels per mm
    // gives 3.9996 and so 4, where 4.0000001 would round up to 5.
    return mm > 0 ? zPixelsOf(std::min(std::ceil(0.9999 * scale * mm), 1e6)) : 0;
}
// 1 mm and 2 mm in whole pixels.
int gapPixels(double scale) { return zPixelsOf(std::ceil(0.9999 * scale)); }
int twoMmPixels(double scale) { return zPixelsOf(std::ceil(1.9998 * scale)); }

// The legend's start along one direction of the frame lo..hi (gap inside
// each edge): at the near edge (align 0), the far edge (2) or centred.
// At an edge, an offset into the frame moves the legend; an offset the
// other way narrows the plot's area by as much instead (the area keeps at
// least minRoom). Centred, the offset only moves it.
int placeLegendAlong(int align, int offset, int lo, int hi, int gap, int size, int& areaLo, int& areaHi,
                     int minRoom) {
    // A legend outside the plot comes here with its own size already taken into the offset by
    // qGraphLegend::layout. With lo 0, gap 4, align 0 and offset -50 the legend starts at 4, and
    // an areaLo of 8 becomes 58, so the plot begins beyond the legend.
    int start;
    if (align == 0) {
        start = lo + gap;
        if (offset > 0) start += offset;
        else areaLo = std::min(areaLo - offset, areaHi - minRoom);
    } else if (align == 2) {
        start = hi - gap - size;
        if (offset >= 0) areaHi = std::max(areaHi - offset, areaLo + minRoom);
        else start += offset;
    } else {
        start = lo + (hi - lo - size) / 2 + offset;
    }
    // The near edge is applied last, so it wins if the size is larger than the room between the
    // gaps.
    return std::max(std::min(start, hi - gap - size), lo + gap);
}

// A pixel offset from a value: clamped first, so that a far value (a
// decade of -308, say) stays a coordinate and never wraps.
int offsetOf(long double pixels) {
    constexpr long double limit = 1073741824.0L;  // 2^30
    // A NaN differs from itself. It must be caught here because converting one to int is
    // undefined.
    if (!(pixels == pixels)) return 0;
    // The cast truncates toward zero, so callers add a tiny epsilon first where a result just
    // below a whole pixel must not lose that pixel.
    return static_cast<int>(std::clamp(pixels, -limit, limit));
}

// The outward length of a line's ticks in mm: the larger of the major and
// minor lengths whose ticks reach outside.
double outwardTicks(const qGraphAxis& a, const qGraphStyle& s) {
    double t = 0;
    if (a.ticks & 2) t = std::max(t, double(s.majorTickLength));
    if (a.ticks & 8) t = std::max(t, double(s.minorTickLength));
    return t;
}

bool shown(const qGraphAxis& a) { return a.flags & 1; }
bool labelled(const qGraphAxis& a) { return (a.flags & 1) && (a.label.flags & 1); }
bool atValue(const qGraphAxis& a) { return a.flags & 2; }

// Logarithmic scales carry exponents, which this turns back into values. The fraction is dropped
// toward zero: 3 gives 1000, 2.7 gives 100 and -2.7 gives 0.01.
long double decadeValue(long double v) { return std::pow(10.0L, std::trunc(std::clamp(v, -307.0L, 309.0L))); }

std::string printed(const char* format, int precision, long double v) {
    // A fixed-point 1e308 with 16 decimals takes about 330 characters and fits; snprintf cuts
    // anything longer than the buffer.
    char buf[512];
    std::snprintf(buf, sizeof buf, format, precision, v);
    return buf;
}

}  // namespace

// ------------------------------------------------------------------ frame
void qGraph::layoutFrame(const zRect& outer) {
    static constexpr double borders[3] = {0.25, 1.0, 2.0};
    const double xs = info_ ? info_->xScale : 0;
    // A border number above 2 means no frame. Without info_ the scale is 0, so the frame and the
    // shadow both come out 0 pixels wide.
    const int frame = style.frameBorder <= 2 ? mmPixels(borders[style.frameBorder], xs) : 0;
    const int shadow = (style.flags & 1) ? gapPixels(xs) : 0;
    // Both widths are kept as members because paint subtracts 2 x frameWidth + shadowWidth from
    // the window's size and compares the rest with frameRect to see whether the size has changed.
    // They must therefore be the same pixels that are taken off the rectangle below.
    frameWidth = static_cast<int16_t>(frame);
    shadowWidth = static_cast<int16_t>(shadow);
    layout.frameRect = {outer.left + frame, outer.top + frame, outer.right - frame - shadow,
                        outer.bottom - frame - shadow};
}

// ---------------------------------------------------- titles and legend
void qGraph::layoutTitlesAndLegend() {
    if (!info_) return;
    const int mx = twoMmPixels(info_->xScale), my = twoMmPixels(info_->yScale);
    const qObjectFont font = style.titleFont.objectFont();
    // A title's room: along its lines when it reads across, its depth when
    // it stands upright; 0 when it is off or empty.
    auto room = [&](int bit, const std::string& text, int angle, int margin) {
        // A title that is off or empty gives up its margin as well as its extent, so the plot gets
        // the full strip.
        if (!(titles.flags & bit) || text.empty()) return 0;
        const qLabelBox b = measureLabelText(*info_, font, angle, text.c_str());
        const int extent = angle == 0 && (bit == 0x01 || bit == 0x04) ? b.right - b.left : b.bottom - b.top;
        return extent + margin;
    };
    const int leftRoom = room(0x01, titles.left, (titles.flags & 0x10) ? 0 : 900, mx);
    const int rightRoom = room(0x04, titles.right, (titles.flags & 0x20) ? 0 : 2700, mx);
    const int bottomRoom = room(0x02, titles.bottom, 0, my);
    const int topRoom = room(0x08, titles.top, 0, my);

    const zRect& f = layout.frameRect;
    zRect area{f.left + mx, f.top + my, f.right - mx, f.bottom - my};
    // Cleared first, so that a legend that is off leaves no old box behind: paint draws the legend
    // when this rectangle has a positive width. A legend inside the plot (flag 4) gets its box
    // later, in layoutPlot, once the data rectangle is known.
    layout.legendRect = zRect{};
    if ((legend.flags & 1) && legend.boxWidth >= 1 && !(legend.flags & 4)) {
        const int lx = gapPixels(info_->xScale), ly = gapPixels(info_->yScale);
        // The box is cut to the frame less a gap on both sides, which keeps the limits in
        // placeLegendAlong in order.
        const int w = std::min<int>(legend.boxWidth, f.right - f.left - 2 * lx);
        const int h = std::min<int>(legend.boxHeight, f.bottom - f.top - 2 * ly);
        const int xo = legend.pixelXOffset, yo = legend.pixelYOffset;
        // The calls also move the edges of area, passed by reference, so the title rectangle below
        // must be computed after them.
        const int left = placeLegendAlong(legend.horizontal, xo, f.left, f.right, lx, w, area.left, area.right, mx);
        const int top = placeLegendAlong(legend.vertical, yo, f.top, f.bottom, ly, h, area.top, area.bottom, my);
        layout.legendRect = {left, top, left + w, top + h};
    }
    layout.innerFrameRect = area;
    layout.titleAreaRect = {area.left + leftRoom, area.top + topRoom, area.right - rightRoom, area.bottom - bottomRoom};
}

// ------------------------------------------------------------------ scales
void qGraph::effectiveAxisRange(const qGraphAxes& axes, long double& from, long double& to, long double& step) {
    // The scale itself is not changed here; layoutPlot writes the results back into it.
    const qGraphScale& s = axes.scale;
    if (s.flags & qGraphScale::AUTOMATIC) {
        from = s.computedLow;
        to = s.computedHigh;
        step = s.computedStep;
        return;
    }
    from = s.from;
    to = s.to;
    step = s.by;
    // A range without width would leave no pixels per unit, so it is widened below. On a
    // logarithmic scale it becomes one decade.
    if (from != to) return;
    if (s.flags & qGraphScale::LOGARITHMIC) {
        to = from + 1.0L;
        step = 1.0L;
        return;
    }
    // A tenth of the value is added on both sides: 50 to 50 becomes 45 to 55 with step 5, and 0 to
    // 0 becomes -1 to 1 with step 1. The absolute value keeps the ends in order for negative
    // limits.
    const long double c = from == 0.0L ? 1.0L : std::fabs(from) * 0.1L;
    from -= c;
    to += c;
    step = c;
}

long double qGraph::yTickStep(long double a, long double b) {
    qGraphScale& s = yAxes.scale;
    if (s.flags & qGraphScale::AUTOMATIC) return s.computedStep;
    // niceTicks leaves its result in the scale's computed fields. They are saved here and put back
    // below, so that asking for a step does not disturb the scale.
    const long double low = s.computedLow, high = s.computedHigh, step = s.computedStep;
    const long double lo = std::min(a, b), hi = std::max(a, b);
    s.niceTicks(lo, hi, yAxisLength(lo, hi), true, false);
    const long double result = s.computedStep;
    s.computedLow = low;
    s.computedHigh = high;
    s.computedStep = step;
    return result;
}

long double qGraph::xTickStep(long double a, long double b) {
    qGraphScale& s = xAxes.scale;
    if (s.flags & qGraphScale::AUTOMATIC) return s.computedStep;
    // The same save and restore as in yTickStep, but with the horizontal length, which depends on
    // the widths of the Y labels.
    const long double low = s.computedLow, high = s.computedHigh, step = s.computedStep;
    const long double lo = std::min(a, b), hi = std::max(a, b);
    s.niceTicks(lo, hi, xAxisLength(lo, hi), false, false);
    const long double result = s.computedStep;
    s.computedLow = low;
    s.computedHigh = high;
    s.computedStep = step;
    return result;
}

namespace {
// The range of a scale before the layout: the data's (with the traces'
// merge) for an automatic scale, the typed limits in order otherwise.
template <class Merge, class Step>
void rangeOf(qGraphScale& s, int traceCount, Merge merge, Step tickStep, long double& low, long double& high) {
    if (s.flags & qGraphScale::AUTOMATIC) {
        // A low above the high stands for no data yet. If it is still so after the last trace, the
        // range becomes 0 to 0 and EXTENT_FOUND is cleared, which layoutPlot reads when it places
        // a line at a value.
        low = 1.0L;
        high = -1.0L;
        for (int i = 0; i < traceCount; ++i) merge(i, low, high);
        // The traces may hold infinities; the clamp keeps both ends finite for the arithmetic that
        // follows.
        low = std::clamp(low, -1e308L, 1e308L);
        high = std::clamp(high, -1e308L, 1e308L);
        if (low <= high) {
            s.flags |= qGraphScale::EXTENT_FOUND;
        } else {
            s.flags &= uint8_t(~qGraphScale::EXTENT_FOUND);
            low = high = 0.0L;
        }
        if (s.flags & qGraphScale::LOGARITHMIC) {
            // A logarithm needs a positive number, so zero, a negative end or the 0 that stands
            // for no data is replaced by 1 before the decades are taken.
            if (!(low > 0)) low = 1.0L;
            if (!(high > 0)) high = 1.0L;
            low = qGraphScale::decadeBelow(low);
            high = qGraphScale::decadeAbove(high);
        }
        return;
    }
    // The typed texts stay as typed; only the values are put in order.
    if (s.from > s.to) std::swap(s.from, s.to);
    low = s.from;
    high = s.to;
    // The step found for typed limits is stored as text in byText, before the caller goes on to
    // parseStep. The limits must be in order by now, hence the swap above.
    if (s.flags & qGraphScale::AUTO_STEP) {
        std::string text;
        s.byText = longDoubleToString(text, tickStep(low, high), 0);
    }
}
}  // namespace

void qGraph::computeYRange() {
    qGraphScale& s = yAxes.scale;
    long double low, high;
    rangeOf(
        s, traceCount, [this](int i, long double& lo, long double& hi) { traces[i].mergeYExtent(lo, hi); },
        [this](long double a, long double b) { return yTickStep(a, b); }, low, high);
    // The length is measured after the range is known, because an X line placed at a value takes
    // room outside the plot only when that value lies at or beyond an end of the range.
    const long double length = yAxisLength(low, high);
    if (s.flags & qGraphScale::AUTOMATIC) s.niceTicks(low, high, length, true, false);
    else s.parseStep(length);
}

void qGraph::computeXRange() {
    qGraphScale& s = xAxes.scale;
    long double low, high;
    rangeOf(
        s, traceCount, [this](int i, long double& lo, long double& hi) { traces[i].mergeXExtent(lo, hi); },
        [this](long double a, long double b) { return xTickStep(a, b); }, low, high);
    // xAxisLength measures the Y labels with the Y scale's from, to and by as they stand at this
    // moment, so the result depends on the state of the other scale. paint computes the Y range
    // first.
    const long double length = xAxisLength(low, high);
    if (s.flags & qGraphScale::AUTOMATIC) s.niceTicks(low, high, length, false, false);
    else s.parseStep(length);
}

// ------------------------------------------------------- label measurement
int qGraph::maxYLabelWidth(const qGraphLabel& label) {
    if (!info_) return 0;
    const qGraphScale& s = yAxes.scale;
    const bool logarithmic = s.flags & qGraphScale::LOGARITHMIC;
    const long double from = s.from, to = s.to, step = s.by;
    long double v = from;
    // With typed limits the labels stand on multiples of the step: from 3 with step 5 starts at 5.
    // A step as long as the range or longer starts at the lower limit itself.
    if (!(s.flags & qGraphScale::AUTOMATIC) && step > 0 && step < to - from) v = std::ceil(from / step) * step;
    const int p = std::min<int>(label.precision, 16);
    // Adding the step again and again can leave something like 1e-17 where 0 is meant, and printed
    // in full that would be far too wide. Values below a millionth of the step count as 0.
    const long double eps = 1e-06L * step;
    const qObjectFont font = style.tickFont.objectFont();
    int widest = 0;
    // A vanishing step still measures the last label once.
    for (int n = 0; v <= to && n < 100000; ++n) {
        long double shownValue = (label.format != 1 && std::fabs(v) < eps) ? 0.0L : v;
        if (logarithmic) shownValue = decadeValue(v);
        shownValue *= label.factor;
        std::string text;
        if (label.format == 1) text = printed("%.*Lf", p, shownValue);
        else if (label.format == 2) text = printed(shownValue == 0 ? "%.*Lf" : "%.*LE", p, shownValue);
        else text = logarithmic ? formatDecadeTick(shownValue) : formatGeneralTick(shownValue, p);
        widest = std::max(widest, measureNumber(*info_, font, text.c_str()));
        if (v == to) break;
        const long double next = v + step;
        // When adding the step no longer raises v (a step of 0, or one lost in rounding), v jumps
        // to the upper limit. From 0 to 10, step 5 measures 0, 5 and 10, while step 0 measures 0
        // and 10 and then stops.
        v = next > v ? next : to;
    }
    return widest;
}

int qGraph::xLabelWidth(const qGraphLabel& label, long double value) {
    if (!info_) return 0;
    const int p = std::min<int>(label.precision, 16);
    std::string text;
    if (xAxes.scale.flags & qGraphScale::LOGARITHMIC) {
        const long double v = decadeValue(value) * label.factor;
        char buf[512];
        // The label's precision plays no part on a logarithmic scale. In format 0, 1000 is
        // measured as 1000, but 1000000 as 1.000000E+06; both bounds are exclusive, so 100000
        // already takes the exponent form.
        const bool plain = (label.format == 0 && v > 1e-05L && v < 100000.0L) || label.format == 1;
        std::snprintf(buf, sizeof buf, plain ? "%.0Lf" : "%LE", v);
        text = buf;
    } else {
        const long double v = value * label.factor;
        if (label.format == 1) text = printed("%.*Lf", p, v);
        else if (label.format == 2) text = printed("%.*LE", p, v);
        else text = formatGeneralTick(v, p);
    }
    return measureNumber(*info_, style.tickFont.objectFont(), text.c_str());
}

// ------------------------------------------------------------ plot lengths
long double qGraph::yAxisLength(long double yMin, long double yMax) {
    // This predicts the plot's height for choosing ticks, before layoutPlot settles the real one.
    // It returns 0 without info_ or when the margins use up the area.
    if (!info_) return 0.0L;
    const double ys = info_->yScale;
    const int gapY = gapPixels(ys);
    const int fontH = qDocInfo::pointsToPixels(style.tickFont.size, ys);
    // A Y label is centred on its tick, so the ones at the ends of the axis stick out by half the
    // font height above and below the plot.
    const int halfH = labelled(yAxes.first) || labelled(yAxes.second) ? fontH / 2 : 0;
    auto room = [&](const qGraphAxis& a) {
        const int labels = (a.label.flags & 1) ? std::max(gapY, halfH) + fontH : 0;
        return labels + mmPixels(outwardTicks(a, style) + 0.5 * style.axisWidth, ys);
    };
    const qGraphAxis& b = xAxes.first;
    const qGraphAxis& t = xAxes.second;
    // A line placed strictly within the range has its ticks and labels inside the plot and takes
    // no strip here.
    int bottom = shown(b) && (!atValue(b) || b.position <= yMin) ? room(b) : 0;
    int top = shown(t) && (!atValue(t) || t.position >= yMax) ? room(t) : 0;
    // The larger of the two is taken, not the sum, because the half label and the axis strip share
    // the same space.
    bottom = std::max(bottom, halfH);
    top = std::max(top, halfH);
    const int remaining = layout.titleAreaRect.bottom - layout.titleAreaRect.top - top - bottom;
    // An area 300 pixels high with 30 taken below and 8 above leaves 262, which at 4 pixels per mm
    // is 65.5 mm before snapping.
    return remaining > 0 ? info_->snapUpToPixels(remaining / ys) : 0.0L;
}

long double qGraph::xAxisLength(long double xMin, long double xMax) {
    if (!info_) return 0.0L;
    const double xs = info_->xScale;
    const int gapX = gapPixels(xs);
    int first = 0, last = 0;
    // The first and last X labels are centred on the plot's corners, so half of each hangs over
    // the sides and needs room there even without a Y line.
    if (labelled(xAxes.first) || labelled(xAxes.second)) {
        first = xLabelWidth(xAxes.first.label, xMin) / 2;
        last = xLabelWidth(xAxes.first.label, xMax) / 2;
    }
    auto room = [&](const qGraphAxis& a) {
        const int labels = (a.label.flags & 1) ? maxYLabelWidth(a.label) + gapX : 0;
        return labels + mmPixels(outwardTicks(a, style) + 0.5 * style.axisWidth, xs);
    };
    const qGraphAxis& l = yAxes.first;
    const qGraphAxis& r = yAxes.second;
    int left = shown(l) && (!atValue(l) || l.position <= xMin) ? room(l) : 0;
    int right = shown(r) && (!atValue(r) || r.position >= xMax) ? room(r) : 0;
    left = std::max(left, first);
    right = std::max(right, last);
    const int remaining = layout.titleAreaRect.right - layout.titleAreaRect.left - left - right;
    return remaining > 0 ? remaining / xs : 0.0L;
}

// ------------------------------------------------------------ final layout
namespace {

// One axis line's part of the layout.
struct qLineRoom {
    // A hidden line keeps these defaults and so takes no margin. A line counts as inside only when
    // it stands strictly between the ends of the range.
    long double position = 0;
    bool inside = false;
    int labelRoom = 0;
    int tickRoom = 0;
    int margin() const { return labelRoom + tickRoom; }
};

// The scale along which a direction's pixels are placed: the plot length
// left after the margins over the range, narrowed so that two lines placed
// at values keep their margins.
long double placedScale(long double scale, long double s, long double w) {
    // s is the distance between the two lines in units and w the pixels left between their
    // margins. With 200 pixels and 4 units the scale may be at most 50 pixels per unit, or the
    // outer labels would leave the area.
    if (w > 0 && s > 0) return std::min(scale, w / s);
    if (w < 0) return s < 0 ? std::min(scale, w / s) : 0.0L;
    if (w == 0 && s > 0) return 0.0L;
    return scale;
}

}  // namespace

void qGraph::layoutPlot() {
    if (!info_) return;
    qGraphScale& ys = yAxes.scale;
    qGraphScale& xs = xAxes.scale;
    {
        long double f, t, b;
        effectiveAxisRange(yAxes, f, t, b);
        // The ranges in effect are written into the scales first, because the label measuring and
        // the line positions below read from, to and by there.
        ys.from = f, ys.to = t, ys.by = b;
        effectiveAxisRange(xAxes, f, t, b);
        xs.from = f, xs.to = t, xs.by = b;
    }
    // Lines placed at a value on a logarithmic scale stand at its decade.
    if (xs.flags & qGraphScale::LOGARITHMIC)
        for (qGraphAxis* a : {&yAxes.first, &yAxes.second})
            if (atValue(*a)) a->position = std::log10(parseLongDouble(a->positionText.c_str()));
    // X lines stand at values of the Y scale, and Y lines at values of the X scale. The position
    // is read from its text at each layout, since a logarithm taken of the stored position would
    // be applied twice: 100 gives 2, and then 0.3.
    if (ys.flags & qGraphScale::LOGARITHMIC)
        for (qGraphAxis* a : {&xAxes.first, &xAxes.second})
            if (atValue(*a)) a->position = std::log10(parseLongDouble(a->positionText.c_str()));

    const double xsc = info_->xScale, ysc = info_->yScale;
    const int gapX = gapPixels(xsc), gapY = gapPixels(ysc);
    const int fontH = qDocInfo::pointsToPixels(style.tickFont.size, ysc);
    const int halfH = labelled(yAxes.first) || labelled(yAxes.second) ? fontH / 2 : 0;

    auto positionOf = [](const qGraphAxis& a, const qGraphScale& s) -> long double {
        if (!atValue(a)) return s.from;
        // Without data an automatic range says nothing about where the value lies, so the line is
        // put at 0.
        if ((s.flags & qGraphScale::AUTOMATIC) && !(s.flags & qGraphScale::EXTENT_FOUND)) return 0.0L;
        // A value outside the range puts the line on the nearer edge, where it is treated like an
        // ordinary edge line. std::clamp needs from to be no greater than to.
        return std::clamp(a.position, s.from, s.to);
    };
    auto ticksOf = [&](const qGraphAxis& a, double scale) {
        return mmPixels(outwardTicks(a, style) + 0.5 * style.axisWidth, scale);
    };

    qLineRoom left, right, bottom, top;
    if (shown(yAxes.first)) {
        left.position = positionOf(yAxes.first, xs);
        left.inside = left.position > xs.from;
        if (yAxes.first.label.flags & 1) left.labelRoom = maxYLabelWidth(yAxes.first.label) + gapX;
        left.tickRoom = ticksOf(yAxes.first, xsc);
    }
    if (shown(yAxes.second)) {
        // positionOf returns the lower end for a line that is not placed at a value, so the right
        // line's default at the upper end is chosen here.
        right.position = atValue(yAxes.second) ? positionOf(yAxes.second, xs) : xs.to;
        right.inside = right.position < xs.to;
        if (yAxes.second.label.flags & 1) right.labelRoom = maxYLabelWidth(yAxes.second.label) + gapX;
        right.tickRoom = ticksOf(yAxes.second, xsc);
    }
    int halfFirst = 0, halfLast = 0;
    auto vertical = [&](const qGraphAxis& a, qLineRoom& r, bool isBottom) {
        r.position = atValue(a) || isBottom ? positionOf(a, ys) : ys.to;
        r.inside = isBottom ? r.position > ys.from : r.position < ys.to;
        if (a.label.flags & 1) {
            // At the plot's edge the X labels must also clear the half of the Y end label that
            // hangs over it. For a line inside the plot the normal gap is enough.
            const int g = !r.inside && halfH > gapY ? halfH : gapY;
            r.labelRoom = g + fontH;
            halfFirst = std::max(halfFirst, xLabelWidth(a.label, xs.from) / 2);
            halfLast = std::max(halfLast, xLabelWidth(a.label, xs.to) / 2);
        }
        r.tickRoom = ticksOf(a, ysc);
    };
    if (shown(xAxes.first)) vertical(xAxes.first, bottom, true);
    if (shown(xAxes.second)) vertical(xAxes.second, top, false);

    // Half an X label and the Y line's strip lie in the same space, so the wider one decides: a
    // margin of 30 and a half label of 18 give 30.
    const int leftM = std::max(left.margin(), halfFirst);
    const int rightM = std::max(right.margin(), halfLast);
    const int bottomM = std::max(bottom.margin(), halfH);
    const int topM = std::max(top.margin(), halfH);
    const zRect& area = layout.titleAreaRect;
    zRect plot;

    // Horizontal placement.
    const long double xRange = xs.to - xs.from;
    // With both lines at the edges the margins are fixed and the data fills the rest. The limit on
    // the right edge keeps the width from going negative in a small window.
    if (!left.inside && !right.inside) {
        plot.left = area.left + leftM;
        plot.right = std::max(area.right - rightM, plot.left);
    } else {
        // On the side of an inside line only the half X label is reserved at first; whether the
        // line's own labels fit is checked once the scale is known.
        const int L = left.inside ? halfFirst : leftM;
        const int R = right.inside ? halfLast : rightM;
        const int width = area.right - area.left - L - R;
        long double scale = width > 0 && xRange != 0 ? width / xRange : 0.0L;
        scale = placedScale(scale, right.position - left.position, area.right - area.left - leftM - rightM);
        // This is a millionth of a pixel expressed in units, so that a product such as 99.9999999
        // truncates to 100 and not to 99.
        const long double eps = scale != 0 ? 1e-06L / scale : 0.0L;
        if (!left.inside) {
            plot.left = area.left + leftM;
        } else {
            plot.left = area.left + halfFirst;
            const int reach = offsetOf((left.position - xs.from + eps) * scale) + halfFirst;
            if (reach < left.margin()) plot.left += left.margin() - reach;
        }
        // The right edge follows from the left one and the scale, so a plot that was pushed right
        // keeps its width.
        plot.right = plot.left + offsetOf(scale * (xRange + eps));
    }
    // Recomputed from the whole-pixel edges, so that the upper end of the range falls exactly on
    // the plot's right edge. A value of 0 makes paint skip the grid, traces, titles and axes.
    xPixelsPerUnit = xRange != 0 ? (plot.right - plot.left) / xRange : 0.0L;

    // Vertical placement: the bottom first.
    const long double yRange = ys.to - ys.from;
    // Pixel rows grow downward, so the bottom edge is fixed first and the top is measured up from
    // it, with the signs turned round compared with the horizontal case.
    if (!bottom.inside && !top.inside) {
        plot.bottom = area.bottom - bottomM;
        plot.top = std::min(area.top + topM, plot.bottom);
    } else {
        const int B = bottom.inside ? halfH : bottomM;
        const int T = top.inside ? halfH : topM;
        const int height = area.bottom - area.top - B - T;
        long double scale = height != 0 && yRange != 0 ? height / yRange : 0.0L;
        scale = placedScale(scale, top.position - bottom.position, area.bottom - area.top - bottomM - topM);
        const long double eps = scale != 0 ? 1e-06L / scale : 0.0L;
        if (!bottom.inside) {
            plot.bottom = area.bottom - bottomM;
        } else {
            plot.bottom = area.bottom - halfH;
            // The same check as for the left line: when the line stands too low for its ticks and
            // labels, the whole plot is lifted by the shortfall.
            const int reach = halfH + offsetOf((bottom.position - ys.from + eps) * scale);
            if (reach < bottom.margin()) plot.bottom -= bottom.margin() - reach;
        }
        plot.top = plot.bottom - offsetOf(scale * (yRange + eps));
    }
    yPixelsPerUnit = yRange != 0 ? (plot.bottom - plot.top) / yRange : 0.0L;
    layout.dataRect = plot;

    // Axis lines; a hidden line sits just inside the opposite edge.
    const long double xEps = xPixelsPerUnit != 0 ? 1e-06L / xPixelsPerUnit : 0.0L;
    const long double yEps = yPixelsPerUnit != 0 ? 1e-06L / yPixelsPerUnit : 0.0L;
    zRect& lines = layout.axisLineRect;
    lines.left = !shown(yAxes.first) ? plot.right - 1
                 : left.inside      ? plot.left + offsetOf((left.position - xs.from + xEps) * xPixelsPerUnit)
                                    : plot.left;
    lines.right = !shown(yAxes.second) ? plot.left + 1
                  : right.inside      ? plot.left + offsetOf((right.position - xs.from + xEps) * xPixelsPerUnit)
                                      : plot.right;
    lines.bottom = !shown(xAxes.first) ? plot.top + 1
                   : bottom.inside     ? plot.bottom - offsetOf((bottom.position - ys.from) * yPixelsPerUnit)
                                       : plot.bottom;
    lines.top = !shown(xAxes.second) ? plot.bottom - 1
                : top.inside        ? plot.bottom - offsetOf((top.position - ys.from + yEps) * yPixelsPerUnit)
                                    : plot.top;

    // Each anchor lies beyond its axis line by the tick room and the gap, less one pixel. They
    // follow the line and not the plot's edge, so the labels of a line inside the plot move with
    // it.
    layout.labelAnchorRect = {lines.left - left.tickRoom - gapX + 1, lines.top - gapY - top.tickRoom + 1,
                              lines.right + gapX + right.tickRoom - 1, lines.bottom + gapY + bottom.tickRoom - 1};

    // A legend inside the plot keeps clear of a line at the plot's edge.
    if ((legend.flags & 1) && legend.boxWidth >= 1 && (legend.flags & 4)) {
        const int mx = gapX, my = gapY;
        // In a plot narrower than two gaps this becomes zero or negative, and paint then draws no
        // legend.
        const int w = std::min<int>(legend.boxWidth, plot.right - plot.left - 2 * mx);
        const int h = std::min<int>(legend.boxHeight, plot.bottom - plot.top - 2 * my);
        // The gap is kept only where a line runs near this edge. A hidden line was set by the
        // opposite edge above, so in a plot wider than the gap the legend may touch the border
        // there.
        const int lowX = lines.left - plot.left < mx ? plot.left + mx : plot.left;
        const int highX = plot.right - lines.right < mx ? plot.right - w - mx : plot.right - w;
        const int lowY = lines.top - plot.top < my ? plot.top + my : plot.top;
        const int highY = plot.bottom - lines.bottom < my ? plot.bottom - h - my : plot.bottom - h;
        int x = legend.horizontal == 0   ? plot.left
                : legend.horizontal == 2 ? plot.right - w
                                         : plot.left + (plot.right - plot.left - w) / 2;
        int y = legend.vertical == 0   ? plot.top
                : legend.vertical == 2 ? plot.bottom - h
                                       : plot.top + (plot.bottom - plot.top - h) / 2;
        // In a plot from 100 to 300 with lines on both edges, a gap of 4 and a width of 50, x is
        // held between 104 and 246: centred at 175 with an offset of 100 it ends at 246. The lower
        // limit is applied last and wins if the two cross.
        x = std::max(std::min(x + legend.pixelXOffset, highX), lowX);
        y = std::max(std::min(y + legend.pixelYOffset, highY), lowY);
        layout.legendRect = {x, y, x + w, y + h};
    }
    // The extra pixel takes in lines drawn on the plot's right and bottom edges. When only the
    // plot is redrawn, paint erases exactly this rectangle, so the drawing and the erasing cover
    // the same pixels.
    layout.plotClipRect = {plot.left, plot.top, plot.right + 1, plot.bottom + 1};
}

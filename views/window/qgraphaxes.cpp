// The grid and the axis lines of a graph: grid lines at the major and minor
// ticks of each direction under the traces, then the four axis lines with
// their major and minor ticks and tick labels (typeset as numbers with a
// raised exponent). Tick positions are dataRect's edge plus
// floor((t - low) x pixels per unit + 1e-6), the same for grid and ticks;
// minor ticks lie at offsets from each major tick (equal parts, or the
// places of 2 .. 9 within a decade).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "docmodel/qdocinfo.h"
#include "objects/window/qnumberdraw.h"
#include "objects/window/qobjectfonts.h"
#include "platform/qt/zfont.h"
#include "views/qgraphlinestyle.h"
#include "views/qticktext.h"
#include "views/window/qdisplaylinesink.h"
#include "views/window/qgraph.h"

namespace {

// ceil(0.9999 x mm x pixels per mm), at least 1.
int mmLine(double mm, double scale) { return std::max(1, zPixelsOf(std::ceil(0.9999 * mm * scale))); }

// The dash unit for the line walker. Lines thinner than 0.25 mm use the unit of a 0.25 mm line, so
// their dashes do not shrink with them: at 12 pixels a mm a 0.1 mm line is 2 pixels wide but its
// unit is ceil(2.9997) = 3. Thicker lines use their own pixel width.
int patternUnit(double mm, int width, double scale) {
    if (mm < 0.25) return std::max(1, zPixelsOf(std::ceil(0.249975 * scale)));
    return width;
}

// The first tick: the low limit, or the first multiple of the step above
// it on a typed scale that holds more than one step.
long double firstTick(const qGraphScale& s) {
    // A typed scale from -0.7 to 2 by 0.5 starts at ceil(-1.4) x 0.5 = -0.5; one from 0.3 to 0.6
    // by 0.5 holds no full step and starts at 0.3.
    const long double low = s.from, high = s.to, step = s.by;
    if (!(s.flags & qGraphScale::AUTOMATIC) && high - low > step) return std::ceil(low / step) * step;
    return low;
}

// A typed step too fine for the axis is 0, and its first tick then no
// number: such a tick, like one past 2^30 pixels, lies far off the plot.
int tickPixels(long double t, const qGraphScale& s, long double perUnit) {
    constexpr long double far = 1073741824.0L;  // 2^30
    // The 1e-6 lifts a product that came out just short of a whole pixel: 99.9999999 gives 100,
    // not 99.
    const long double offset = std::floor((t - s.from) * perUnit + 1e-6L);
    // NaN is unequal to itself. It has to be caught before the clamp, which would let it through
    // to a cast with no defined result. The limit of 2^30 leaves room in an int for adding an edge
    // of dataRect.
    if (offset != offset) return -static_cast<int>(far);
    return static_cast<int>(std::clamp(offset, -far, far));
}

// The format has to take an int precision and a long double. printf treats a negative precision as
// none given, and a text past 511 characters is cut.
std::string printed(const char* format, int precision, long double v) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, precision, v);
    return buf;
}

// A tick value as its label reads.
std::string labelText(long double t, const qGraphScale& s, const qGraphLabel& label) {
    const int p = std::min<int>(static_cast<int8_t>(label.precision), 16);
    const bool logarithmic = s.flags & qGraphScale::LOGARITHMIC;
    long double value = t;
    // On a logarithmic scale t is an exponent: 3 reads 1000, and 2.7 is cut to its decade, 100.
    // The label factor is applied afterwards.
    if (logarithmic) value = std::pow(10.0L, std::trunc(std::clamp(t, -307.0L, 309.0L)));
    value *= label.factor;
    if (label.format == 1) return printed("%.*Lf", p, value);
    if (label.format == 2) return printed(value == 0 ? "%.*Lf" : "%.*LE", p, value);
    return logarithmic ? formatDecadeTick(value) : formatGeneralTick(value, p);
}

// Draws one grid line (solid or walked) from (x0, y0) to (x1, y1).
void gridLine(zDisplay& d, int lineStyle, int unit, int x0, int y0, int x1, int y1) {
    d.moveTo(x0, y0);
    qGraphLineStyle walker;
    if (lineStyle >= 1 && lineStyle <= 4 && walker.start(lineStyle, unit, x0, y0)) {
        qDisplayLineSink sink(d);
        walker.lineTo(x1, y1, sink);
    } else {
        d.lineTo(x1, y1);
    }
}

void grid(qGraph& g, bool xDirection) {
    const qDocInfo* info = g.document();
    if (!info || !g.drawDisplay) return;
    zDisplay& d = *g.drawDisplay;
    const qGraphAxes& axes = xDirection ? g.xAxes : g.yAxes;
    const qGraphScale& s = axes.scale;
    const long double P = xDirection ? g.xPixelsPerUnit : g.yPixelsPerUnit;
    const qGraphStyle& st = g.style;
    // Written as a negation so that a NaN step is turned away along with 0 and negative ones.
    if (!(s.by > 0)) return;
    const bool major = axes.gridFlags & 1;
    bool minor = (axes.gridFlags & 2) && s.subDivisions >= 2;
    if (!major && !minor) return;
    const zRect& dr = g.layout.dataRect;
    const zRect& al = g.layout.axisLineRect;
    // The crossing axis lines' thickness, and the scale across a grid line.
    const int a = mmLine(st.axisWidth, xDirection ? info->yScale : info->xScale);
    const double across = xDirection ? info->xScale : info->yScale;
    // Grid lines stop where an axis line lies on the data edge. With a = 3 the Top line fills rows
    // top - 1 to top + 1, so T is top + 2; the Left line fills left - 1 to left + 1, so L is left
    // + 2.
    const int T = dr.top + (al.top == dr.top ? a - a / 2 : 0);
    const int B = dr.bottom - (al.bottom == dr.bottom ? a / 2 : 0);
    const int L = al.left == dr.left ? dr.left + a / 2 + 1 : dr.left;
    const int R = al.right == dr.right ? dr.right + a / 2 - a + 1 : dr.right;

    const zColor background = g.documentColor(st.backColor);
    // Colour 2 gives way to colour 1 when it equals the background, where its lines would not
    // show. Other entries are used as they are.
    auto colourOf = [&](int index) {
        const zColor c = g.documentColor(index);
        return index == 2 && c == background ? g.documentColor(1) : c;
    };
    const int wM = mmLine(st.majorGridWidth, across);
    const int uM = patternUnit(st.majorGridWidth, wM, across);
    const zPen majorPen{zPenStyle::Solid, wM, colourOf(st.majorGridColor)};
    std::vector<int> offsets;
    if (minor) offsets = g.minorTickOffsets(axes, P);
    if (offsets.empty()) minor = false;
    if (!major && !minor) return;
    const int wm = mmLine(st.minorGridWidth, across);
    int um = patternUnit(st.minorGridWidth, wm, across);
    zPen minorPen{zPenStyle::Solid, wm, colourOf(st.minorGridColor)};
    int minorStyle = st.minorGridStyle;
    // Minor lines of the major lines' colour and style take over their pen and dash unit, and with
    // them their width; wm stays the minor width and still places the lines.
    if (major && st.minorGridColor == st.majorGridColor && st.minorGridStyle == st.majorGridStyle) {
        minorPen = majorPen;
        um = uM;
    }
    const int far = xDirection ? dr.right - (al.right == dr.right ? 2 : 0) : dr.top + (al.top == dr.top ? 2 : 0);
    // The offsets now give the near edge of a line wm pixels wide, and minorAt adds wm / 2 back:
    // with wm = 3 an offset of 10 becomes 9 and the line is drawn at 10.
    for (int& o : offsets) o -= xDirection ? wm - 1 - wm / 2 : wm / 2;
    const zPen oldPen = d.pen();

    // One line at a position across the plot with a pen and its style.
    auto lineAt = [&](int position, const zPen& pen, int lineStyle, int unit) {
        d.setPen(pen);
        const int w = pen.width;
        if (xDirection) gridLine(d, lineStyle, unit, position, T + w / 2, position, B - w / 2);
        else gridLine(d, lineStyle, unit, L + w / 2, position, R - w / 2, position);
    };
    auto minorAt = [&](int position) {
        lineAt(xDirection ? position + wm / 2 : position - wm / 2, minorPen, minorStyle, um);
    };

    long double t = firstTick(s);
    auto positionOf = [&](long double v) {
        const int p = tickPixels(v, s, P);
        return xDirection ? dr.left + p : dr.bottom - p;
    };
    int pos = positionOf(t);
    // A typed scale can have its first tick inside the plot. The offsets are then measured back
    // from that tick towards the low edge, and lines within wm pixels of the edge are left out.
    if (minor && (xDirection ? pos - dr.left > 1 : dr.bottom - pos > 1)) {
        for (int o : offsets) {
            if (xDirection && pos - o > dr.left + wm) lineAt(pos - o - wm / 2, minorPen, minorStyle, um);
            if (!xDirection && pos + o < dr.bottom - wm) lineAt(pos + o + wm / 2, minorPen, minorStyle, um);
        }
    }
    int previous = 0;
    bool first = true;
    while (xDirection ? pos <= dr.right : pos >= dr.top) {
        if (major) {
            const bool nearLine = xDirection ? std::abs(pos - al.left) <= 1 || std::abs(pos - al.right) <= 1
                                             : std::abs(pos - al.top) <= 1 || std::abs(pos - al.bottom) <= 1;
            // The two halves cancel for an odd width, while an even one is drawn a pixel to the
            // right: wM = 3 gives pos, wM = 2 gives pos + 1.
            if (!nearLine) lineAt(xDirection ? pos - (wM - 1 - wM / 2) + wM / 2 : pos, majorPen, st.majorGridStyle, uM);
        }
        if (minor)
            for (int o : offsets) {
                if (xDirection && pos + o <= far) minorAt(pos + o);
                if (!xDirection && pos - o >= far) minorAt(pos - o);
            }
        // Ends on the far edge, or when a step no longer moves a pixel: steps of 0.4 pixels give 0
        // and 0 and stop at the second tick instead of crawling along the axis. previous starts at
        // 0, which may be a real position, hence first.
        if (pos == (xDirection ? dr.right : dr.top) || (!first && pos == previous)) break;
        previous = pos;
        first = false;
        t += s.by;
        pos = positionOf(t);
    }
    d.setPen(oldPen);
}

}  // namespace

std::vector<int> qGraph::minorTickOffsets(const qGraphAxes& axes, long double P) const {
    const qGraphScale& s = axes.scale;
    std::vector<int> out;
    if (s.subDivisions < 2 || s.by == 0) return out;
    long count = s.subDivisions - 1;
    const bool logarithmic = s.flags & qGraphScale::LOGARITHMIC;
    if (logarithmic) {
        // For steps of a decade or less, more than one minor tick means eight, as for 2 to 9.
        // Longer steps with at least as many ticks as decades get one at each whole decade inside:
        // a step of 3 in 10 parts gives 2. A step of 1.5 gives trunc(0.5) = 0, so none.
        if (s.by <= 1 && count > 1) count = 8;
        else if (s.by > 1 && count >= s.by) count = static_cast<long>(std::trunc(s.by - 1));
    }
    if (count < 1) return out;
    out.resize(static_cast<std::size_t>(count));
    if (logarithmic && s.by == 1) {
        // 0.699 is the logarithm of 5, so a single minor tick stands at 5: at 100 pixels a decade
        // it lies at 69, while the eight ticks run from 30 for 2 to 95 for 9.
        if (count == 1) out[0] = zPixelsOf(std::trunc(0.699L * P));
        else
            for (long i = 0; i < count; ++i)
                out[i] = zPixelsOf(std::trunc(P * std::log10(static_cast<long double>(i + 2)) + 0.5L));
        return out;
    }
    // Each offset is worked out from the major tick, so rounding does not add up: a step of 10 at
    // 2 pixels a unit in 4 parts gives 5, 10 and 15.
    for (long i = 0; i < count; ++i) out[i] = zPixelsOf(std::trunc((i + 1) * s.by * P / (count + 1) + 0.5L));
    return out;
}

void qGraph::drawXGrid() { grid(*this, true); }
void qGraph::drawYGrid() { grid(*this, false); }

void qGraph::drawAxes() {
    drawVerticalAxis(false);
    drawHorizontalAxis(false);
    drawHorizontalAxis(true);
    drawVerticalAxis(true);
}

namespace {

// What both axis drawers share: the line's colour and label font state.
struct qAxisPaint {
    zDisplay& d;
    zPen oldPen;
    zColor oldText;
    zBackMode oldMode;
    std::size_t brushes;
    qAxisPaint(zDisplay& display, zColor colour)
        : d(display), oldPen(display.pen()), oldText(display.textColor()), oldMode(display.backMode()),
          brushes(display.brushDepth()) {
        d.setPen(zPen{zPenStyle::Solid, 0, colour});
        d.pushBrush(zBrush{false, colour});
    }
    // Runs when the axis drawer returns and pops down to the depth saved before the constructor's
    // own push, so a brush left over by later drawing goes too.
    ~qAxisPaint() {
        while (d.brushDepth() > brushes) d.popBrush();
        d.setPen(oldPen);
        d.setTextColor(oldText);
        d.setBackMode(oldMode);
    }
};

// Whether the labels of a line are drawn, and their font's height.
bool labelsShown(const qGraph& g, const qGraphAxis& axis, const qGraphScale& s, bool anchorInData, int& height) {
    if (!(axis.label.flags & 1)) return false;
    if ((s.flags & qGraphScale::AUTOMATIC) && !(s.flags & qGraphScale::EXTENT_FOUND)) return false;
    // A repaint of the data alone redraws labels only where they stand inside the data area.
    if (g.repaintMode == 2 && !anchorInData) return false;
    // The document has to be there: both callers check info_ first. height is set only on success,
    // and the callers start it at 0.
    const zFont* f = objectFont(*g.document(), g.style.tickFont.objectFont(), 0);
    if (!f) return false;
    height = f->metrics().height;
    return true;
}

}  // namespace

void qGraph::drawVerticalAxis(bool right) {
    const qGraphAxis& axis = right ? yAxes.second : yAxes.first;
    if (!(axis.flags & 1) || !info_ || !drawDisplay) return;
    const qObjectFontsHold fontsHeld;
    zDisplay& d = *drawDisplay;
    const zColor colour = documentColor(style.axisColor);
    qAxisPaint state(d, colour);
    const zRect& dr = layout.dataRect;
    const zRect& al = layout.axisLineRect;
    const zRect& anchor = layout.labelAnchorRect;
    const qGraphScale& s = yAxes.scale;
    const double hs = info_->xScale, vs = info_->yScale;
    const long double P = yPixelsPerUnit;

    const int a = mmLine(style.axisWidth, hs);
    // Centres the line on its column, with the odd pixel to the right: a = 3 covers -1 to +1, a =
    // 4 covers -1 to +2.
    const int xa = (right ? al.right : al.left) - (a - 1 - a / 2);
    d.fillRect(zRect{xa, dr.top, xa + a, dr.bottom + 1});

    // The x range of ticks of length len: inside goes towards the data.
    auto span = [&](int len, bool inside, bool outside, int& x0, int& x1) {
        // x0 and x1 start so that moving one end gives a tick on that side alone and moving both
        // gives one across the line. For the Left line at xa = 50 with a = 3 and len = 5: outside
        // 45..50, inside 53..58, both 45..58, the right end excluded.
        x0 = xa + a;
        x1 = xa;
        if (outside) (right ? x1 : x0) = right ? xa + a + len : xa - len;
        if (inside) (right ? x0 : x1) = right ? xa - len : xa + a + len;
    };
    const bool majors = axis.ticks & 3;
    int T = 0, x0 = 0, x1 = 0;
    if (majors) {
        T = mmLine(style.majorTickWidth, vs);
        span(mmLine(style.majorTickLength, hs), axis.ticks & 1, axis.ticks & 2, x0, x1);
    }
    std::vector<int> minorOffsets;
    int Tm = 0, xm0 = 0, xm1 = 0;
    if ((axis.ticks & 12) && s.subDivisions >= 2) {
        minorOffsets = minorTickOffsets(yAxes, P);
        Tm = mmLine(style.minorTickWidth, vs);
        span(mmLine(style.minorTickLength, hs), axis.ticks & 4, axis.ticks & 8, xm0, xm1);
        for (int& o : minorOffsets) o -= Tm / 2;
    }
    const int near = dr.top + (al.top == dr.top ? 2 : 0);

    int charHeight = 0;
    const bool anchorInData = right ? anchor.right <= dr.right : dr.left <= anchor.left;
    const bool labels = labelsShown(*this, axis, s, anchorInData, charHeight);
    const int h = charHeight / 2;
    // A label at a crossing axis is dropped only when that axis is drawn: with a font 14 high,
    // ticks less than 7 rows from it lose their label.
    const bool skipBottom = (axis.label.flags & 2) && (xAxes.first.flags & 1);
    const bool skipTop = (axis.label.flags & 4) && (xAxes.second.flags & 1);
    const qObjectFont font = style.tickFont.objectFont();
    if (labels) {
        d.setTextColor(style.tickFont.color > 0 ? documentColor(style.tickFont.color) : colour);
        d.setBackMode(zBackMode::Transparent);
    }

    long double t = firstTick(s);
    int y = dr.bottom - tickPixels(t, s, P);
    if (!minorOffsets.empty() && dr.bottom - y > 1)
        for (int o : minorOffsets)
            if (y + o < dr.bottom - Tm) d.fillRect(zRect{std::min(xm0, xm1), y + o, std::max(xm0, xm1), y + o + Tm});
    int previous = 0;
    bool first = true;
    while (y >= dr.top - 1) {
        if (labels && !(skipBottom && std::abs(y - al.bottom) < h) && !(skipTop && std::abs(y - al.top) < h)) {
            // Adding steps can leave a tiny remainder where 0 belongs, as in -0.3 + 3 x 0.1, and
            // exponent format would print it as a very small number. Anything under a millionth of
            // a step becomes 0.
            const long double value = axis.label.format != 1 && std::fabs(t) < 1e-6L * s.by ? 0.0L : t;
            const std::string text = labelText(value, s, axis.label);
            if (right) drawAlignedNumber(*info_, d, font, anchor.right + 1, y - h, 0, text.c_str());
            else drawAlignedNumber(*info_, d, font, anchor.left, y - h, 1, text.c_str());
        }
        if (majors && std::abs(y - al.bottom) > 1 && std::abs(y - al.top) > 1)
            d.fillRect(zRect{std::min(x0, x1), y - T / 2, std::max(x0, x1), y - T / 2 + T});
        for (int o : minorOffsets) {
            // p is the excluded lower edge. A one-pixel tick needs the 1 to fill row y - o itself;
            // thicker ones were already moved by Tm / 2.
            const int p = y - o + (Tm == 1 ? 1 : 0);
            if (p >= near) d.fillRect(zRect{std::min(xm0, xm1), p - Tm, std::max(xm0, xm1), p});
        }
        // The axis drawers do not turn away a step of 0 as grid does: t then stays or is NaN, the
        // row repeats and the loop ends on its second pass.
        if (y == dr.top || (!first && y == previous)) break;
        previous = y;
        first = false;
        t += s.by;
        y = dr.bottom - tickPixels(t, s, P);
    }
}

void qGraph::drawHorizontalAxis(bool top) {
    const qGraphAxis& axis = top ? xAxes.second : xAxes.first;
    if (!(axis.flags & 1) || !info_ || !drawDisplay) return;
    const qObjectFontsHold fontsHeld;
    zDisplay& d = *drawDisplay;
    const zColor colour = documentColor(style.axisColor);
    qAxisPaint state(d, colour);
    const zRect& dr = layout.dataRect;
    const zRect& al = layout.axisLineRect;
    const zRect& anchor = layout.labelAnchorRect;
    const qGraphScale& s = xAxes.scale;
    const double hs = info_->xScale, vs = info_->yScale;
    const long double P = xPixelsPerUnit;

    const int a = mmLine(style.axisWidth, vs);
    const int ya = (top ? al.top : al.bottom) - (a - 1 - a / 2);
    d.fillRect(zRect{dr.left, ya, dr.right + 1, ya + a});

    // Outside is down for the Bottom line, up for the Top one.
    auto span = [&](int len, bool inside, bool outside, int& y0, int& y1) {
        y0 = ya + a;
        y1 = ya;
        if (outside) (top ? y0 : y1) = top ? ya - len : ya + a + len;
        if (inside) (top ? y1 : y0) = top ? ya + a + len : ya - len;
    };
    const bool majors = axis.ticks & 3;
    int T = 0, y0 = 0, y1 = 0;
    if (majors) {
        T = mmLine(style.majorTickWidth, hs);
        span(mmLine(style.majorTickLength, vs), axis.ticks & 1, axis.ticks & 2, y0, y1);
    }
    std::vector<int> minorOffsets;
    int Tm = 0, ym0 = 0, ym1 = 0;
    if ((axis.ticks & 12) && s.subDivisions >= 2) {
        minorOffsets = minorTickOffsets(xAxes, P);
        Tm = mmLine(style.minorTickWidth, hs);
        span(mmLine(style.minorTickLength, vs), axis.ticks & 4, axis.ticks & 8, ym0, ym1);
        // Centres ticks on their offset: with Tm = 3 an offset of 10 becomes 9, and columns 9 to
        // 11 from the major tick are filled.
        for (int& o : minorOffsets) o -= Tm - 1 - Tm / 2;
    }
    const int far = dr.right - (al.right == dr.right ? 2 : 0);
    const int top0 = std::min(y0, y1), bottom0 = std::max(y0, y1);
    const int topM = std::min(ym0, ym1), bottomM = std::max(ym0, ym1);

    int charHeight = 0;
    const bool anchorInData = top ? anchor.top >= dr.top : anchor.bottom <= dr.bottom;
    const bool labels = labelsShown(*this, axis, s, anchorInData, charHeight);
    const bool skipLeft = (axis.label.flags & 2) && (yAxes.first.flags & 1);
    const bool skipRight = (axis.label.flags & 4) && (yAxes.second.flags & 1);
    const qObjectFont font = style.tickFont.objectFont();
    if (labels) {
        d.setTextColor(style.tickFont.color > 0 ? documentColor(style.tickFont.color) : colour);
        d.setBackMode(zBackMode::Transparent);
    }
    const int labelTop = top ? anchor.top - charHeight : anchor.bottom - 1;

    long double t = firstTick(s);
    int x = dr.left + tickPixels(t, s, P);
    if (!minorOffsets.empty() && x > dr.left)
        for (int o : minorOffsets)
            if (x - o > dr.left + Tm) d.fillRect(zRect{x - o - Tm, topM, x - o, bottomM});
    int previous = 0;
    bool first = true;
    while (x <= dr.right + 1) {
        // Labels run along this axis and reach a crossing line sooner, so the limit is the whole
        // font height, not half of it as on the vertical axes.
        if (labels && !(skipLeft && std::abs(x - al.left) < charHeight) &&
            !(skipRight && std::abs(x - al.right) < charHeight)) {
            const long double value = axis.label.format != 1 && std::fabs(t) < 1e-6L * s.by ? 0.0L : t;
            const std::string text = labelText(value, s, axis.label);
            drawAlignedNumber(*info_, d, font, x, labelTop, 2, text.c_str());
        }
        if (majors && std::abs(x - al.left) > 1 && std::abs(x - al.right) > 1)
            d.fillRect(zRect{x - T / 2, top0, x - T / 2 + T, bottom0});
        // Minor ticks past the last major tick are cut off at far, 2 pixels short of a Right line
        // on the edge.
        for (int o : minorOffsets)
            if (x + o <= far) d.fillRect(zRect{x + o, topM, x + o + Tm, bottomM});
        if (x == dr.right || (!first && x == previous)) break;
        previous = x;
        first = false;
        t += s.by;
        x = dr.left + tickPixels(t, s, P);
    }
}

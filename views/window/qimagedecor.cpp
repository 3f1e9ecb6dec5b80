// What decorates an image's cells: the background, frame band and drop
// shadow, the four titles at the message area's edges, the grid lines over
// the cells at the major and minor ticks, and the four axis lines with their
// ticks and tick labels (numbers typeset with a raised exponent). Grid and
// ticks share one tick walk; a reversed direction mirrors its positions
// inside the image frame.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "docmodel/qdocinfo.h"
#include "objects/window/qlabeldraw.h"
#include "objects/window/qnumberdraw.h"
#include "objects/window/qobjectfonts.h"
#include "platform/qt/zfont.h"
#include "views/qgraphlinestyle.h"
#include "views/window/qdisplaylinesink.h"
#include "views/window/qimage.h"
#include "views/window/qimagetext.h"
#include "views/window/qimagewalk.h"

namespace {

// ceil(0.9999 x mm x pixels per mm), at least 1.
// (A stored width may be any float: kept within a million pixels.)
int lineWidth(double mm, double scale) {
    // The factor 0.9999 keeps a product a hair above a whole number from costing an extra pixel:
    // 0.5 mm at 4 pixels per mm gives ceil(1.9998) = 2, and rounding noise in the scale still
    // leaves 2.
    const double v = std::ceil(0.9999 * mm * scale);
    // The comparison is false for NaN as well as for zero and negative widths, so all of these
    // come out as 1. The cap comes before the cast because converting an out-of-range double to
    // int is undefined.
    return std::max(1, v > 0 ? int(std::min(v, 1e6)) : 0);
}

}  // namespace

// Returns the major ticks from start towards far as pairs of pixel position and value. Positions
// are those of an unreversed direction; callers mirror them afterwards, and the minor ticks are
// hung on them with imageMinorOffsets.
std::vector<qImageTick> imageTickWalk(const qGraphScale& s, long double ppu, int start, int far, bool vertical) {
    std::vector<qImageTick> out;
    // A millionth of a pixel expressed in scale units. It is added before the floor below, so that
    // an offset computed as 29.9999999 lands on pixel 30 and not on 29.
    const long double tol = ppu > 0 ? 1e-6L / ppu : 0;
    long double v = s.from;
    // A range longer than one step starts at the first multiple of the step: from 3 to 20 by 5
    // gives ceil(0.6) * 5 = 5, then 10, 15 and 20. A shorter range starts at its own low end,
    // multiple or not.
    if (s.by > 0 && s.to - s.from > s.by) v = std::ceil(s.from / s.by) * s.by;
    auto at = [&](long double value) {
        const long double off = std::floor((value - s.from + tol) * ppu);
        // The clamp keeps the cast to int defined for extreme scales and leaves room to add or
        // subtract start.
        const long double c = std::clamp<long double>(off, -1e9L, 1e9L);
        // Pixel rows grow downwards, so a vertical walk subtracts the offset from the bottom edge.
        return vertical ? start - int(c) : start + int(c);
    };
    int p = at(v);
    // Without a positive step (NaN included) the two ends of the scale serve as ticks; the second
    // is put on far itself, free of rounding.
    if (!(s.by > 0)) {
        out.push_back({p, v});
        out.push_back({far, s.to});
        return out;
    }
    // The count bounds the walk when a tiny step would otherwise yield an enormous number of
    // ticks.
    for (int guard = 0; guard < 100000; ++guard) {
        out.push_back({p, v});
        if (vertical ? p <= far : p >= far) break;
        const long double nv = v + s.by;
        const int np = at(nv);
        // A step that does not move by a whole pixel ends the walk. This also stops it when the
        // step is too small to change v at all.
        if (np == p) break;
        // The vertical walk accepts a tick one pixel beyond far, the horizontal one does not.
        // After such a tick the test at the top of the loop ends the walk.
        if (vertical ? np < far - 1 : np > far) break;
        v = nv;
        p = np;
    }
    return out;
}

// Distances in pixels from a major tick to the minor ones after it, without a direction: the
// caller adds or subtracts them. The result is empty for fewer than two subdivisions or a zero
// step.
std::vector<int> imageMinorOffsets(int subDivisions, long double step, long double ppu) {
    std::vector<int> out;
    if (subDivisions < 2 || step == 0) return out;
    // Multiplying before dividing, afresh for every i, keeps rounding errors from adding up along
    // the step. A step of 33 pixels in 5 parts gives 6.6, 13.2, 19.8 and 26.4, rounded to 7, 13,
    // 20 and 26.
    for (int i = 1; i < subDivisions; ++i) out.push_back(zPixelsOf(std::trunc(i * step * ppu / subDivisions + 0.5L)));
    return out;
}

// Works outwards from layout.object: the inner rectangle with the pen and brush the display
// already has, then the band, then the shadow. drawDisplay must be set, and the brush on top of
// its stack is replaced, not pushed, so the caller's brush is gone afterwards.
void qImage::drawFrame(bool intoBitmap) {
    zDisplay& d = *drawDisplay;
    const zRect& o = layout.object;
    const int L = o.left, T = o.top, R = o.right, B = o.bottom;
    const int m = frameWidth, s = shadowWidth;
    d.rectangle(o);
    auto box = [&](zColor c, std::initializer_list<zRect> rects) {
        d.setPen(zPen{zPenStyle::Solid, 0, c});
        d.replaceTopBrush(zBrush{false, c});
        for (const zRect& r : rects) d.rectangle(r);
    };
    const zColor border = documentColor(0), page = documentColor(1);
    // The top and bottom strips take the corners and the side strips fit between them. For an
    // object from (10, 10) to (110, 60) and m = 3, the top strip is 7..113 by 7..10 and the left
    // one 7..10 by 10..60.
    if (m > 0) box(border, {{L - m, T - m, R + m, T}, {L - m, B, R + m, B + m}, {L - m, T, L, B}, {R, T, R + m, B}});
    if (s >= 1) {
        const zColor grey = zRGB(128, 128, 128);
        zColor shadow = grey;
        // The shadow has to differ from the band and the page. A grey band gets a black shadow, or
        // a light grey one on a black page; a grey page gets a black one.
        if (border == grey) shadow = page == zRGB(0, 0, 0) ? zRGB(192, 192, 192) : zRGB(0, 0, 0);
        else if (page == grey) shadow = zRGB(0, 0, 0);
        // The shadow is the outer frame moved right and down by s, of which just the two visible
        // strips are painted; they overlap in the lower right corner.
        box(shadow, {{R + m, T + s, R + m + s, B + m + s}, {L + s, B + m, R + m + s, B + m + s}});
        // The shifted shadow leaves a gap at the lower left and one at the upper right. In a
        // bitmap these pixels belong to the picture, so they are given the page colour.
        if (intoBitmap) box(page, {{L - m, B + m, L + s, B + m + s}, {R + m, T - m, R + m + s, T + s}});
    }
    const zColor back = documentColor(style.backColor);
    // Pen and brush are left in the image's background colour for whatever is drawn next on this
    // display.
    d.setPen(zPen{zPenStyle::Solid, 0, back});
    d.replaceTopBrush(zBrush{false, back});
}

// Measures each shown title first and then places it: centred along the image frame in one
// direction and set against the edge of layout.message in the other. Text colour and background
// mode are put back at the end.
void qImage::drawTitles() {
    if (!info_ || !drawDisplay) return;
    const qObjectFontsHold fontsHeld;
    zDisplay& d = *drawDisplay;
    const zColor oldText = d.textColor();
    const zBackMode oldMode = d.backMode();
    d.setTextColor(documentColor(style.titleFont.color));
    d.setBackMode(zBackMode::Transparent);
    const qObjectFont font = style.titleFont.objectFont();
    const zRect& f = layout.frame;
    const zRect& msg = layout.message;
    const int W = f.right - f.left, H = f.bottom - f.top;
    struct Title {
        uint8_t bit;
        // A reference into titles, so the list copies no text and must not outlive this call.
        const std::string& text;
        int angle;
    };
    const Title list[4] = {{0x01, titles.left, (titles.flags & 0x10) ? 0 : 900},
                           {0x04, titles.right, (titles.flags & 0x20) ? 0 : 2700},
                           {0x02, titles.bottom, 0},
                           {0x08, titles.top, 0}};
    for (int k = 0; k < 4; ++k) {
        const Title& t = list[k];
        if (!(titles.flags & t.bit) || t.text.empty()) continue;
        const qLabelBox e = measureLabelText(*info_, font, t.angle, t.text.c_str());
        // A measured box of all zeros means there is nothing to place, so the title is skipped.
        if (e.left == 0 && e.top == 0 && e.right == 0 && e.bottom == 0) continue;
        int x = 0, y = 0;
        switch (k) {
            case 0:
                // The box is measured along the text, so for a turned title its width is a height
                // on screen. With the frame's bottom at 250, H = 200 and a text 80 long, y is 250
                // - 60 = 190 and the title runs up to 110, centred on 150.
                if (t.angle) x = msg.left - e.top, y = f.bottom - (H - e.right + e.left) / 2;
                else x = msg.left, y = f.top + (H - e.bottom + e.top) / 2 + e.top;
                break;
            case 1:
                if (t.angle) x = msg.right + e.top, y = f.top + (H - e.right + e.left) / 2;
                else x = msg.right - e.right + e.left, y = f.top + (H - e.bottom + e.top) / 2 + e.top;
                break;
            // Subtracting the box's bottom makes the lowest part of the text end on the message
            // area's edge; the top title does the same with its top.
            case 2: x = f.left + (W - e.right + e.left) / 2, y = msg.bottom - e.bottom; break;
            default: x = f.left + (W - e.right + e.left) / 2, y = msg.top - e.top; break;
        }
        drawLabelText(*info_, d, font, t.angle, t.text.c_str(), x, y);
    }
    d.setTextColor(oldText);
    d.setBackMode(oldMode);
}

namespace {

// One direction's grid: vertical lines at the X ticks (xDirection) or
// horizontal ones at the Y ticks.
void imageGrid(qImage& im, bool xDirection) {
    // The ticks are walked in unreversed positions and mirrored as a line is drawn, so the limits
    // below are all stated for the unreversed direction.
    const qDocInfo* info = im.document();
    if (!info || !im.drawDisplay) return;
    zDisplay& d = *im.drawDisplay;
    const qGraphAxes& axes = xDirection ? im.xAxes : im.yAxes;
    const qGraphScale& s = axes.scale;
    const long double P = xDirection ? im.xPixelsPerUnit : im.yPixelsPerUnit;
    const qGraphStyle& st = im.style;
    const bool major = axes.gridFlags & 1;
    const bool minor = (axes.gridFlags & 2) && s.subDivisions >= 2;
    // Without a positive step the tick walk returns just the scale's ends, which are no grid
    // positions, so nothing is drawn.
    if (!(s.by > 0) || (!major && !minor)) return;
    const zRect& f = im.layout.frame;
    const zRect& al = im.layout.axisLine;
    // The scale along a grid line is also the one across the axis lines it meets, hence its use
    // for their width w0. The grid line's own width takes the other scale.
    const double along = xDirection ? info->yScale : info->xScale;
    const double across = xDirection ? info->xScale : info->yScale;
    const int w0 = lineWidth(st.axisWidth, along);
    // The ends of a line: clear of the crossing axis lines on the frame.
    const int end0 = xDirection ? f.top + (al.top == f.top ? w0 - w0 / 2 : 0)
                                : f.left + (al.left == f.left ? w0 - w0 / 2 : 0);
    // An axis line away from the frame's edge shortens nothing. With w0 = 3 on both edges, a
    // vertical grid line starts at f.top + 2 and ends at f.bottom - 1, just where the lines
    // painted by drawAxisX stop and begin.
    const int end1 = xDirection ? f.bottom - (al.bottom == f.bottom ? w0 / 2 : 0)
                                : f.right - (al.right == f.right ? w0 / 2 : 0);
    const zColor background = im.documentColor(st.backColor);
    auto colourOf = [&](int index) {
        const zColor c = im.documentColor(index);
        // Colour 2 would vanish on a background of the same colour, so colour 1 stands in for it.
        return index == 2 && c == background ? im.documentColor(1) : c;
    };
    const int wM = lineWidth(st.majorGridWidth, across);
    const int wm = lineWidth(st.minorGridWidth, across);
    const zColor cM = colourOf(st.majorGridColor);
    zColor cm = colourOf(st.minorGridColor);
    const zPen oldPen = d.pen();
    // A line covering [p, p + w) across, solid or walked.
    auto line = [&](int p, int w, zColor c, int lineStyle, double mm) {
        // A solid line is filled as an exact rectangle. Other styles go through a pen, which works
        // from the centre of its width.
        if (lineStyle == 0) {
            d.fillRect(xDirection ? zRect{p, end0, p + w, end1} : zRect{end0, p, end1, p + w}, c);
            return;
        }
        d.setPen(zPen{zPenStyle::Solid, w, c});
        const int centre = p + w / 2;
        const int unit = qLinePatternUnit(mm, w, across);
        // The pen's ends are drawn in by half its width so that a thick line does not reach past
        // end0 and end1.
        const int a0 = end0 + w / 2, a1 = end1 - w / 2;
        const int x0 = xDirection ? centre : a0, y0 = xDirection ? a0 : centre;
        const int x1 = xDirection ? centre : a1, y1 = xDirection ? a1 : centre;
        d.moveTo(x0, y0);
        qGraphLineStyle walker;
        // If the style cannot be started, the line is drawn in one plain stroke with the same pen.
        if (walker.start(lineStyle, unit, x0, y0)) {
            qDisplayLineSink sink(d);
            walker.lineTo(x1, y1, sink);
        } else {
            d.lineTo(x1, y1);
        }
    };
    const bool reversed = xDirection ? im.horizontalReversed() : im.verticalReversed();
    const int start = xDirection ? f.left : f.bottom;
    const int far = xDirection ? f.right : f.top;
    std::vector<qImageTick> ticks = imageTickWalk(s, P, start, far, !xDirection);
    const std::vector<int> offsets = minor ? imageMinorOffsets(s.subDivisions, s.by, P) : std::vector<int>{};
    // Reflects a position inside the frame: between 100 and 300, position 120 becomes 280.
    auto mirror = [&](int p) { return reversed ? (xDirection ? f.left + f.right - p : f.top + f.bottom - p) : p; };
    const int nearLine0 = xDirection ? al.left : al.bottom, nearLine1 = xDirection ? al.right : al.top;
    const int farLimit = xDirection ? f.right - (al.right == f.right ? 2 : 0) : f.top + (al.top == f.top ? 2 : 0);
    // Multiplying a difference by dir makes it positive in the direction of the walk, so one
    // comparison serves both rightward and upward walks.
    const int dir = xDirection ? 1 : -1;
    auto minorAt = [&](int q) {
        line(mirror(q) - (wm - wm / 2 - 1), wm, cm, st.minorGridStyle, st.minorGridWidth);
    };
    if (major && st.minorGridColor == st.majorGridColor && st.minorGridStyle == st.majorGridStyle) cm = cM;
    if (!ticks.empty() && !offsets.empty()) {
        const int p = ticks.front().position;
        // The first major tick may lie inside the frame, and the minor lines before it belong to
        // no tick of the walk. They are counted back from it: start 100, first tick 140 and
        // offsets 20 and 40 give 120, while 100 is too close to the edge.
        if ((p - start) * dir >= 2)
            for (int o : offsets) {
                const int q = p - dir * o;
                if ((q - start) * dir > wm) minorAt(q);
            }
    }
    for (const qImageTick& t : ticks) {
        const int p = mirror(t.position);
        // A major line within a pixel of an axis line's position is left out, so that it does not
        // thicken that line.
        if (major && std::abs(p - nearLine0) >= 2 && std::abs(p - nearLine1) >= 2)
            line(p - (wM - wM / 2 - 1), wM, cM, st.majorGridStyle, st.majorGridWidth);
        for (int o : offsets) {
            const int q = t.position + dir * o;
            // The offsets of the last tick can run past the frame, and this limit drops them. It
            // lies two pixels further in when an axis line sits on that edge.
            if ((farLimit - q) * dir >= 0) minorAt(q);
        }
    }
    d.setPen(oldPen);
}

}  // namespace

void qImage::drawGridX() { imageGrid(*this, true); }
void qImage::drawGridY() { imageGrid(*this, false); }

void qImage::drawAxes() {
    drawAxisY(0);
    drawAxisY(1);
    drawAxisX(0);
    drawAxisX(1);
}

namespace {

// The display state an axis line changes, put back when it is done.
struct qImageAxisState {
    zDisplay& d;
    zPen pen;
    zColor text;
    zBackMode mode;
    std::size_t brushes;
    // Saves pen, text colour, mode and brush depth before changing anything; the destructor puts
    // them back on the early returns of drawAxisY and drawAxisX too. The display must outlive this
    // object.
    qImageAxisState(zDisplay& display, zColor colour)
        : d(display), pen(display.pen()), text(display.textColor()), mode(display.backMode()),
          brushes(display.brushDepth()) {
        d.setPen(zPen{zPenStyle::Solid, 0, colour});
        d.pushBrush(zBrush{false, colour});
    }
    ~qImageAxisState() {
        while (d.brushDepth() > brushes) d.popBrush();
        d.setPen(pen);
        d.setTextColor(text);
        d.setBackMode(mode);
    }
};

}  // namespace

// Draws one vertical axis in stages, with side 0 the left and 1 the right: the line, major ticks,
// minor ticks, then numbers. The line needs just the axis's shown bit; ticks and numbers also need
// a positive yPixelsPerUnit.
void qImage::drawAxisY(int side) {
    const qGraphAxis& axis = side ? yAxes.second : yAxes.first;
    if (!(axis.flags & 1) || !info_ || !drawDisplay) return;
    const qObjectFontsHold fontsHeld;
    zDisplay& d = *drawDisplay;
    const zColor colour = documentColor(style.axisColor);
    qImageAxisState state(d, colour);
    const zRect& f = layout.frame;
    const zRect& al = layout.axisLine;
    const zRect& lr = layout.label;
    const qGraphScale& s = yAxes.scale;
    const double hs = info_->xScale, vs = info_->yScale;
    const long double P = yPixelsPerUnit;

    const int w = lineWidth(style.axisWidth, hs);
    const int edge = side ? al.right : al.left;
    const int lineLeft = edge - (w - w / 2 - 1), lineRight = lineLeft + w;
    // The extra row takes the line through the pixel row at f.bottom, where it meets a bottom axis
    // line.
    d.fillRect(zRect{lineLeft, f.top, lineRight, f.bottom + 1});
    if (!(P > 0)) return;

    // The x range of a tick of length len with the inward and outward bits.
    auto span = [&](int len, bool in, bool out, int& x0, int& x1) {
        // Ticks start at the line's faces, not at its centre. For a left line covering 99..102 and
        // length 5, outward gives 94..99, inward 102..107 and both together 94..107.
        x0 = ((out && side == 0) || (in && side == 1)) ? lineLeft - len : lineRight;
        x1 = ((in && side == 0) || (out && side == 1)) ? lineRight + len : lineLeft;
    };
    const bool reversed = verticalReversed();
    auto mirror = [&](int p) { return reversed ? f.top + f.bottom - p : p; };
    std::vector<qImageTick> ticks = imageTickWalk(s, P, f.bottom, f.top, true);
    // From here on positions are final screen positions, so minor offsets have to be applied in
    // the mirrored direction.
    for (qImageTick& t : ticks) t.position = mirror(t.position);

    if (axis.ticks & 3) {
        const int t = lineWidth(style.majorTickWidth, vs);
        int x0 = 0, x1 = 0;
        span(lineWidth(style.majorTickLength, hs), axis.ticks & 1, axis.ticks & 2, x0, x1);
        for (const qImageTick& k : ticks)
            if (std::abs(k.position - al.bottom) >= 2 && std::abs(k.position - al.top) >= 2)
                d.fillRect(zRect{std::min(x0, x1), k.position - t / 2, std::max(x0, x1), k.position - t / 2 + t});
    }
    if ((axis.ticks & 12) && s.subDivisions >= 2 && !ticks.empty()) {
        const int t = lineWidth(style.minorTickWidth, vs);
        int x0 = 0, x1 = 0;
        span(lineWidth(style.minorTickLength, hs), axis.ticks & 4, axis.ticks & 8, x0, x1);
        const int l = std::min(x0, x1), r = std::max(x0, x1);
        const std::vector<int> offsets = imageMinorOffsets(s.subDivisions, s.by, P);
        const int far = f.top + (al.top == f.top ? 2 : 0);
        // Along the walk values grow upwards; mirrored, downwards.
        const int up = reversed ? -1 : 1;
        const int p0 = ticks.front().position;
        if ((f.bottom - p0) * up >= 2 || reversed)
            for (int o : offsets) {
                const int q = p0 + up * o;
                // These are the minor ticks below the first major one. A tick must end above
                // f.bottom: with f.bottom = 300, the first tick at 270 and offsets 10, 20 and 30,
                // a one-pixel tick is drawn at 280 and 290 but not at 300.
                if (!reversed && q - t / 2 < f.bottom - t) d.fillRect(zRect{l, q - t / 2, r, q - t / 2 + t});
            }
        for (const qImageTick& k : ticks)
            for (int o : offsets) {
                const int q = k.position - up * o;
                const int lo = t == 1 ? q : q - t + t / 2, hi = t == 1 ? q + 1 : q + t / 2;
                // The walk runs towards the top, so the unreversed case checks that end alone.
                // Mirrored ticks run down, and there both edges are checked.
                if (!reversed ? hi >= far : (lo <= f.bottom && lo >= f.top)) d.fillRect(zRect{l, lo, r, hi});
            }
    }

    const bool automatic = s.flags & qGraphScale::AUTOMATIC;
    // Tells whether the numbers stand within the image frame. From redrawScope 2 on, numbers
    // outside it are not drawn again.
    const bool inside = side == 0 ? lr.left >= f.left : f.right >= lr.right;
    if (!(axis.label.flags & 1) || (automatic && !(s.flags & qGraphScale::EXTENT_FOUND)) ||
        (redrawScope >= 2 && !inside))
        return;
    const qObjectFont font = style.tickFont.objectFont();
    const zFont* zf = objectFont(*info_, font, 0);
    if (!zf) return;
    const int h = zf->metrics().height;
    // A tick font colour of 0 or less means the axis line's own colour.
    d.setTextColor(style.tickFont.color > 0 ? documentColor(style.tickFont.color) : colour);
    d.setBackMode(zBackMode::Transparent);
    // A number is dropped near a crossing axis just when the label asks for it and that axis is
    // shown. With h = 14, this hits numbers less than 7 pixels from the line.
    const bool skipBottom = (axis.label.flags & 2) && (xAxes.first.flags & 1);
    const bool skipTop = (axis.label.flags & 4) && (xAxes.second.flags & 1);
    for (const qImageTick& k : ticks) {
        if (skipBottom && std::abs(k.position - al.bottom) < h / 2) continue;
        if (skipTop && std::abs(k.position - al.top) < h / 2) continue;
        const std::string text = imageTickLabel(k.value, s.by, axis.label);
        if (side == 0) drawAlignedNumber(*info_, d, font, lr.left, k.position - h / 2, 1, text.c_str());
        else drawAlignedNumber(*info_, d, font, lr.right + 1, k.position - h / 2, 0, text.c_str());
    }
}

// The sides pair with the records the other way round from drawAxisY: here side 0 takes
// xAxes.second and side 1 takes first. Otherwise the stages are the same, with the two scales
// exchanged.
void qImage::drawAxisX(int side) {
    const qGraphAxis& axis = side ? xAxes.first : xAxes.second;  // side 0 top, 1 bottom
    if (!(axis.flags & 1) || !info_ || !drawDisplay) return;
    const qObjectFontsHold fontsHeld;
    zDisplay& d = *drawDisplay;
    const zColor colour = documentColor(style.axisColor);
    qImageAxisState state(d, colour);
    const zRect& f = layout.frame;
    const zRect& al = layout.axisLine;
    const zRect& lr = layout.label;
    const qGraphScale& s = xAxes.scale;
    const double hs = info_->xScale, vs = info_->yScale;
    const long double P = xPixelsPerUnit;
    const bool bottom = side == 1;

    const int w = lineWidth(style.axisWidth, vs);
    const int edge = bottom ? al.bottom : al.top;
    // An even width leans towards the top: w = 2 covers edge - 1 and edge, whereas drawAxisY
    // covers edge and edge + 1. The grid's line ends in imageGrid count on this split.
    const int lineTop = edge - w / 2, lineBottom = lineTop + w;
    d.fillRect(zRect{f.left, lineTop, f.right + 1, lineBottom});
    if (!(P > 0)) return;

    // Inward stands up from the bottom line and hangs down from the top one.
    auto span = [&](int len, bool in, bool out, int& y0, int& y1) {
        y0 = ((in && bottom) || (out && !bottom)) ? lineTop - len : lineBottom;
        y1 = ((out && bottom) || (in && !bottom)) ? lineBottom + len : lineTop;
    };
    const bool reversed = horizontalReversed();
    auto mirror = [&](int p) { return reversed ? f.left + f.right - p : p; };
    std::vector<qImageTick> ticks = imageTickWalk(s, P, f.left, f.right, false);
    for (qImageTick& t : ticks) t.position = mirror(t.position);

    if (axis.ticks & 3) {
        const int t = lineWidth(style.majorTickWidth, hs);
        int y0 = 0, y1 = 0;
        span(lineWidth(style.majorTickLength, vs), axis.ticks & 1, axis.ticks & 2, y0, y1);
        for (const qImageTick& k : ticks) {
            if (std::abs(k.position - al.left) < 2 || std::abs(k.position - al.right) < 2) continue;
            // Puts the odd pixel so that position k is covered in the middle: t = 3 spans k - 1 to
            // k + 1, and t = 2 spans k and k + 1.
            const int x = k.position - (t - t / 2 - 1);
            d.fillRect(zRect{x, std::min(y0, y1), x + t, std::max(y0, y1)});
        }
    }
    if ((axis.ticks & 12) && s.subDivisions >= 2 && !ticks.empty()) {
        const int t = lineWidth(style.minorTickWidth, hs);
        int y0 = 0, y1 = 0;
        span(lineWidth(style.minorTickLength, vs), axis.ticks & 4, axis.ticks & 8, y0, y1);
        const int top = std::min(y0, y1), bot = std::max(y0, y1);
        const std::vector<int> offsets = imageMinorOffsets(s.subDivisions, s.by, P);
        const int far = f.right - (al.right == f.right ? 2 : 0);
        const int dir = reversed ? -1 : 1;
        auto tick = [&](int q) {
            const int x = q - (t - t / 2 - 1);
            d.fillRect(zRect{x, top, x + t, bot});
        };
        const int p0 = ticks.front().position;
        // Minor ticks left of the first major one, counted back from it. With f.left = 100, the
        // tick at 140 and offsets 15, 30 and 45, they stand at 125 and 110, and 95 fails the test.
        if (!reversed && p0 > f.left)
            for (int o : offsets)
                if (p0 - o + t / 2 + 1 > f.left + t) tick(p0 - o);
        for (const qImageTick& k : ticks)
            for (int o : offsets) {
                const int q = k.position + dir * o;
                // An unreversed walk can overrun the right end and a mirrored one the left, so
                // both are tested.
                if (q >= f.left && q - (t - t / 2 - 1) <= far) tick(q);
            }
    }

    const bool automatic = s.flags & qGraphScale::AUTOMATIC;
    const bool inside = bottom ? f.bottom >= lr.bottom : lr.top >= f.top;
    // Numbers are withheld while an automatic scale has no extent found, since its limits then do
    // not come from the data.
    if (!(axis.label.flags & 1) || (automatic && !(s.flags & qGraphScale::EXTENT_FOUND)) ||
        (redrawScope >= 2 && !inside))
        return;
    const qObjectFont font = style.tickFont.objectFont();
    const zFont* zf = objectFont(*info_, font, 0);
    if (!zf) return;
    const int h = zf->metrics().height;
    d.setTextColor(style.tickFont.color > 0 ? documentColor(style.tickFont.color) : colour);
    d.setBackMode(zBackMode::Transparent);
    const bool skipLeft = (axis.label.flags & 2) && (yAxes.first.flags & 1);
    const bool skipRight = (axis.label.flags & 4) && (yAxes.second.flags & 1);
    // Numbers below the image hang from just inside the label edge; those above are raised by the
    // font height so that they end at it.
    const int y = bottom ? lr.bottom - 1 : lr.top - h;
    for (const qImageTick& k : ticks) {
        // The margin is the full font height here, twice that of drawAxisY, as numbers along this
        // axis extend sideways towards the crossing line.
        if (skipLeft && std::abs(k.position - al.left) < h) continue;
        if (skipRight && std::abs(k.position - al.right) < h) continue;
        const std::string text = imageTickLabel(k.value, s.by, axis.label);
        drawAlignedNumber(*info_, d, font, k.position, y, 2, text.c_str());
    }
}

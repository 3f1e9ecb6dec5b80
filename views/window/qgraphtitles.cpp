// The titles around a graph's data area and its legend box: border,
// shadow, and per trace a sample of its line, bar or symbol followed by its
// legend label. Texts may carry the backslash codes of label texts and are
// measured and drawn by the label typesetter, so a drawn text fills the
// box its measure gave. The legend samples use the traces' own pens,
// brushes and symbols.
#include <algorithm>
#include <cmath>

#include "docmodel/qdocinfo.h"
#include "objects/window/qlabeldraw.h"
#include "objects/window/qobjectfonts.h"
#include "platform/qt/zfont.h"
#include "views/qgraphlinestyle.h"
#include "views/window/qdisplaylinesink.h"
#include "views/window/qgraph.h"

namespace {
// Rounds up, so a small positive size does not vanish. The factors lie just under round numbers
// for the same reason: 0.9999 at a scale of 4 is 3.9996 and gives 4, where a product slightly
// above 4 would give 5.
int scaled(double k, double scale) { return zPixelsOf(std::ceil(k * scale)); }

// Edges count as part of the rectangles, so two that merely touch overlap.
bool overlaps(const zRect& a, const zRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
}  // namespace

// Draws the titles that are switched on and not empty, centred on the data area and set against
// the inner frame. The display's text colour and background mode are changed for this and put back
// at the end.
void qGraph::drawTitles() {
    if (!info_ || !drawDisplay) return;
    const qObjectFontsHold fontsHeld;
    zDisplay& d = *drawDisplay;
    const zColor oldText = d.textColor();
    const zBackMode oldMode = d.backMode();
    d.setBackMode(zBackMode::Transparent);
    d.setTextColor(documentColor(style.titleFont.color));
    const qObjectFont font = style.titleFont.objectFont();
    const zRect& dr = layout.dataRect;
    const zRect& inner = layout.innerFrameRect;
    const int W = dr.width(), H = dr.height();
    struct Title {
        uint8_t bit;
        const std::string& text;
        int angle;
    };
    // The order is left, right, bottom, top, not that of the bits, and the switch below relies on
    // it. Bits 0x10 and 0x20 lay the left and right titles flat.
    const Title list[4] = {{0x01, titles.left, (titles.flags & 0x10) ? 0 : 900},
                           {0x04, titles.right, (titles.flags & 0x20) ? 0 : 2700},
                           {0x02, titles.bottom, 0},
                           {0x08, titles.top, 0}};
    for (int k = 0; k < 4; ++k) {
        const Title& t = list[k];
        if (!(titles.flags & t.bit) || t.text.empty()) continue;
        const qLabelBox e = measureLabelText(*info_, font, t.angle, t.text.c_str());
        // Four equal coordinates mean an empty measure, with nothing to place.
        if (e.left == e.top && e.top == e.right && e.right == e.bottom) continue;
        const int along = e.right - e.left, across = e.bottom - e.top;
        int x = 0, y = 0;
        switch (k) {
            case 0:
                // The two upright titles start from opposite ends. With a height of 200 and a text
                // 100 long, the left one starts 50 above the bottom of the data area, the right
                // one 50 below its top.
                if (t.angle) x = inner.left - e.top, y = dr.bottom - (H - along) / 2;
                else x = inner.left, y = dr.top + (H - across) / 2 + e.top;
                break;
            case 1:
                if (t.angle) x = inner.right + e.top, y = dr.top + (H - along) / 2;
                else x = inner.right - along, y = dr.top + (H - across) / 2 + e.top;
                break;
            // The measured box is relative to the drawing point, so subtracting its bottom or top
            // edge puts that edge on the frame.
            case 2: x = dr.left + (W - along) / 2, y = inner.bottom - e.bottom; break;
            default: x = dr.left + (W - along) / 2, y = inner.top - e.top; break;
        }
        drawLabelText(*info_, d, font, t.angle, t.text.c_str(), x, y);
    }
    d.setTextColor(oldText);
    d.setBackMode(oldMode);
}

// Draws the box with its border and shadow, then one entry per trace that has a label and
// something to show. The display state is saved first and restored at the end, so code added
// between must not return early.
void qGraph::drawLegend() {
    if (!info_ || !drawDisplay) return;
    const zRect& box = layout.legendRect;
    // In a partial repaint the legend is drawn only if it touches the data area or, in mode 1, the
    // title area. Flag 4 skips this test.
    if (!(legend.flags & 4) && repaintMode != 0) {
        const bool reached = (repaintMode == 1 && overlaps(box, layout.titleAreaRect)) || overlaps(box, layout.dataRect);
        if (!reached) return;
    }
    const qObjectFontsHold fontsHeld;
    zDisplay& d = *drawDisplay;
    const zPen oldPen = d.pen();
    const zColor oldText = d.textColor(), oldBack = d.backColor();
    const zBackMode oldMode = d.backMode();
    // Brushes are popped down to this depth and no further, which leaves the caller's own brushes
    // on the stack.
    const std::size_t brushes = d.brushDepth();
    const bool hadClip = d.hasClip();
    const zRect oldClip = d.clipBox();
    const double hs = info_->xScale, vs = info_->yScale;
    const zColor graphBack = documentColor(style.backColor);
    const zColor back = legend.backColor == 1 ? graphBack : documentColor(legend.backColor);
    const zColor border = documentColor(legend.borderColor);
    const int L = box.left, T = box.top, R = box.right, B = box.bottom;
    int bw = 0;
    if (legend.border <= 2 && legend.borderWidth() > 0) bw = scaled(0.9999 * legend.borderWidth(), hs);
    // The shadow is taken out of the legend's rectangle, not added to it: the box itself ends at R
    // - sh and B - sh.
    const int sh = (legend.flags & 8) ? scaled(0.49995, hs) : 0;

    auto solid = [&](zColor c) {
        d.setPen(zPen{zPenStyle::Solid, 0, c});
        while (d.brushDepth() > brushes) d.popBrush();
        d.pushBrush(zBrush{false, c});
    };
    solid(back);
    d.rectangle({L, T, R - sh, B - sh});
    if (bw > 0) {
        solid(border);
        // The border is four filled bars; the side bars run between the top and bottom ones.
        for (const zRect& r : {zRect{L, T, R - sh, T + bw}, zRect{L, B - sh - bw, R - sh, B - sh},
                               zRect{L, T + bw, L + bw, B - sh - bw}, zRect{R - sh - bw, T + bw, R - sh, B - sh - bw}})
            d.rectangle(r);
    }
    if (sh > 0) {
        const zColor grey = zRGB(128, 128, 128);
        zColor shadow = grey;
        // A grey shadow would be lost beside a border or background of the same grey, so another
        // colour is chosen then.
        if (border == grey || graphBack == grey) shadow = documentColor(1) == zRGB(0, 0, 0) ? zRGB(192, 192, 192) : 0;
        solid(shadow);
        d.rectangle({R - sh, T + sh, R, B});
        d.rectangle({L + sh, B - sh, R, B});
    }
    while (d.brushDepth() > brushes) d.popBrush();

    // The entries, inside the border.
    const zRect inside{L + bw, T + bw, R - sh - bw, B - sh - bw};
    // The entries are kept inside the border and also inside a clip the caller had already set.
    const zRect clip = hadClip ? zRect{std::max(inside.left, oldClip.left), std::max(inside.top, oldClip.top),
                                       std::min(inside.right, oldClip.right), std::min(inside.bottom, oldClip.bottom)}
                               : inside;
    d.setClip(clip);
    d.setTextColor(documentColor(legend.font.color));
    d.setBackMode(zBackMode::Transparent);
    const qObjectFont font = legend.font.objectFont();
    const zFont* f = objectFont(*info_, font, 0);
    // Without a font the box stays empty, but the restoring code below still runs.
    if (f) {
        const int lh = f->metrics().height + f->metrics().externalLeading;
        const int pad = scaled(0.9999, hs);
        // With a line height of 16 and a scale of 4, the sample column is max(40, 32) = 40 wide,
        // the padding 4, the sample 32 long and mh 6.
        const int sw = std::max(scaled(9.999, hs), 2 * lh);
        const int sl = sw - 2 * pad;
        const int mh = lh / 2 - 2;
        int sampleX = L + bw + 2 + pad, textX = L + bw + sw, textY = T + bw + lh / 4, middleY = (T + B) / 2;
        const bool stacked = legend.flags & 2;
        for (int i = 0; i < traceCount; ++i) {
            const qGraphTrace& tr = traces[i];
            const qTraceStyle& st = traceStyles[i];
            const int type = st.traceType;
            const bool lineOn = st.flags & qTraceStyle::SHOW_LINE;
            const bool symbolsOn = (st.flags & qTraceStyle::SHOW_SYMBOLS) && type <= TRACE_STEP;
            const bool fillOn = (st.flags & qTraceStyle::SHOW_FILL) && type == TRACE_BAR;
            // A skipped trace takes no room, so the entries close up.
            if (tr.legendLabel.empty() || !(lineOn || symbolsOn || fillOn)) continue;
            const qLabelBox e = measureLabelText(*info_, font, 0, tr.legendLabel.c_str());
            // Stacked entries start from the text's top and derive the sample's middle: a text 20
            // high at 100 gives 110. Side by side the middle is fixed and the text is centred on
            // it.
            if (stacked) middleY = textY + (e.bottom - e.top) / 2;
            else textY = middleY - (e.bottom - e.top) / 2;
            const zColor lineColour = documentColor(st.lineColor);
            int lw = 0;
            if (lineOn) {
                if (type == TRACE_BAR) {
                    lw = scaled(0.09999, vs);
                } else {
                    lw = scaled(0.9999 * st.lineWidth, vs);
                    // A thick line is thinned to fit the sample: a width of 12 with mh 6 and a
                    // length of 32 becomes min(12, 6, 32 / 15) = 2. The lower bound of 1 matters
                    // for tiny fonts, where mh can be 0 or negative.
                    lw = std::max(1, std::min({lw, mh, sl / 15}));
                }
                linePen = zPen{zPenStyle::Solid, lw, lineColour};
                d.setPen(linePen);
                if (type <= TRACE_STEP) {
                    d.moveTo(sampleX, middleY);
                    const int endX = sampleX - lw + sl;
                    qGraphLineStyle walker;
                    // Lines thinner than 0.25 take a dash unit of about a quarter millimetre, so
                    // that their pattern does not shrink with the width.
                    const int unit = st.lineWidth < 0.25f ? std::max(1, scaled(0.249975, vs)) : lw;
                    if (st.lineStyle >= 1 && st.lineStyle <= 4 && walker.start(st.lineStyle, unit, sampleX, middleY)) {
                        qDisplayLineSink sink(d);
                        walker.lineTo(endX, middleY, sink);
                    } else {
                        d.lineTo(endX, middleY);
                    }
                }
            }
            if (type == TRACE_BAR) {
                const zColor savedBack = d.backColor();
                prepareBarBrush(i, back, lineColour);
                // The bar fills the middle of the sample, with a quarter free on both sides: a
                // length of 32 and a line of 1 give iw 31 and q 7, so it runs from 7 to 24. The
                // outline is drawn after the fill and continues as a base line on both sides.
                const int iw = sl - (lineOn ? lw : 0), q = iw / 4;
                const int left = sampleX + q, right = sampleX + iw - q;
                const int top = middleY - lh / 4, bottom = middleY + lh / 4;
                if (fillOn) d.fillRect(zRect{left, top, right, bottom + 1});
                if (lineOn)
                    d.polyline({{sampleX + lw, bottom}, {left, bottom}, {left, top}, {right, top}, {right, bottom},
                                {sampleX + iw, bottom}});
                while (d.brushDepth() > brushes) d.popBrush();
                d.setBackColor(savedBack);
            }
            if (symbolsOn) {
                int kind = 0, half = 1;
                prepareSymbolPen(i, back, lineColour, kind, half);
                linePen = d.pen();
                // Drawn after the line, so the symbol lies on top; its half size is capped by mh
                // to stay within the entry's height.
                drawSymbol(sampleX + sl / 2, middleY, kind, std::min(half, std::max(mh, 1)));
                while (d.brushDepth() > brushes) d.popBrush();
            }
            drawLabelText(*info_, d, font, 0, tr.legendLabel.c_str(), textX, textY);
            if (stacked) {
                textY += e.bottom - e.top;
            } else {
                // Sample and text move on by the same amount, which keeps their distance: 4 + 40
                // and a text 60 wide make 104.
                sampleX += pad + sw + (e.right - e.left);
                textX += pad + sw + (e.right - e.left);
            }
        }
    }
    // The old clip box is used only if there was a clip; otherwise the legend's own clip is
    // removed.
    if (hadClip) d.setClip(oldClip);
    else d.clearClip();
    while (d.brushDepth() > brushes) d.popBrush();
    d.setPen(oldPen);
    d.setTextColor(oldText);
    d.setBackColor(oldBack);
    d.setBackMode(oldMode);
}

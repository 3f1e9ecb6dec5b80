// The legend's box: its entries' labels measured in the legend font, a
// sample line and a gap per entry, the border and the shadow, and the
// offsets turned into pixels (moved out of the plot when the legend stands
// outside it).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "objects/window/qlabeldraw.h"
#include "objects/window/qobjectfonts.h"
#include "platform/qt/zfont.h"
#include "platform/qt/zgeom.h"
#include "views/qgraphrecords.h"
#include "views/qgraphtrace.h"

namespace {
int mmToPixels(double factor, double scale) { return zPixelsOf(std::ceil(factor * scale)); }

// An offset read from a record may be anything a float holds: beyond a
// million pixels (tens of metres) it is taken as that far, and one that is
// not a number as none.
int offsetPixels(float mm, double scale) {
    if (mm == 0.0f || std::isnan(mm)) return 0;
    const double p = std::min(std::ceil(0.9999 * scale * std::fabs(double(mm))), 1e6);
    return mm < 0 ? -int(p) : int(p);
}
}  // namespace

void qGraphLegend::layout(qDocInfo& info, const qGraphTrace* traces, const qTraceStyle* styles, int count) {
    boxWidth = boxHeight = 0;
    const qObjectFontsHold fontsHeld;
    const qObjectFont legendFont = font.objectFont();
    const bool stacked = flags & 2;
    int entries = 0;
    for (int i = 0; i < count; ++i) {
        const qGraphTrace& t = traces[i];
        const qTraceStyle& s = styles[i];
        if (t.legendLabel.empty()) continue;
        const bool drawable = (s.flags & qTraceStyle::SHOW_LINE) ||
                              ((s.flags & qTraceStyle::SHOW_SYMBOLS) && s.traceType <= TRACE_STEP) ||
                              ((s.flags & qTraceStyle::SHOW_FILL) && s.traceType == TRACE_BAR);
        if (!drawable) continue;
        ++entries;
        const qLabelBox box = measureLabelText(info, legendFont, 0, t.legendLabel.c_str());
        const int w = box.right - box.left, h = box.bottom - box.top;
        if (stacked) {
            if (w > boxWidth) boxWidth = w;
            boxHeight += h;
        } else {
            boxWidth += w;
            if (h > boxHeight) boxHeight = h;
        }
    }
    if (entries == 0) return;

    const zFont* f = objectFont(info, legendFont, 0);
    const int h = f ? f->metrics().height + f->metrics().externalLeading : 0;
    const int gap = mmToPixels(0.9999, info.xScale);
    const int sample = std::max(mmToPixels(9.999, info.xScale), 2 * h);
    const int entry = sample + gap;
    if (stacked) boxWidth += entry;
    else boxWidth += entries * entry + gap / 2;
    boxHeight += h / 2;

    if (border <= 2) {
        const double bw = borderWidth();
        const int bx = bw > 0 ? mmToPixels(0.9999 * bw, info.xScale) : 0;
        const int by = bw > 0 ? mmToPixels(0.9999 * bw, info.yScale) : 0;
        boxWidth += 2 * bx;
        boxHeight += 2 * by;
    }
    if (flags & 8) {
        boxWidth += mmToPixels(0.49995, info.xScale);
        boxHeight += mmToPixels(0.49995, info.yScale);
    }

    pixelXOffset = offsetPixels(xOffset, info.xScale);
    pixelYOffset = -offsetPixels(yOffset, info.yScale);
    if (!(flags & 4)) {
        if (stacked || vertical == 1) {
            if (horizontal == 0) pixelXOffset -= boxWidth;
            else if (horizontal == 2) pixelXOffset += boxWidth;
        }
        if (!stacked || horizontal == 1) {
            if (vertical == 0) pixelYOffset -= boxHeight;
            else if (vertical == 2) pixelYOffset += boxHeight;
        }
    }
}

// Painting a graph: how much of it is laid out and erased again (the
// repaint modes), the off-screen bitmap the screen picture is kept in, the
// frame with its shadow, and the order and clips of the drawing steps -
// grid and traces inside the plot, titles and axes inside the frame, the
// legend last. Printers and recordings are drawn on directly, with the
// legend measured for them and the screen's legend put back afterwards.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "docmodel/qdocinfo.h"
#include "views/window/qgraph.h"

namespace {

// The clip of a display, taken to be put back after a drawing step.
class qSavedClip {
public:
    explicit qSavedClip(zDisplay& d) : d_(d), had_(d.hasClip()), rect_(d.clipBox()) {}
    void restore() {
        if (had_) d_.setClip(rect_);
        else d_.clearClip();
    }

private:
    zDisplay& d_;
    bool had_;
    zRect rect_;
};

zRect intersect(const zRect& a, const zRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// What a layout decides of the picture outside the plot: the rectangles,
// the scales' ends, steps and flags, the pixels per unit and where the
// axis lines stand. Two layouts with the same values draw the same frame,
// labels and axes.
struct qPlotState {
    qGraphLayout layout;
    long double xPerUnit = 0, yPerUnit = 0;
    long double ends[6] = {};
    long double positions[4] = {};
    uint8_t flags[2] = {};

    explicit qPlotState(const qGraph& g)
        : layout(g.layout),
          xPerUnit(g.xPixelsPerUnit),
          yPerUnit(g.yPixelsPerUnit),
          ends{g.yAxes.scale.from, g.yAxes.scale.to, g.yAxes.scale.by,
               g.xAxes.scale.from, g.xAxes.scale.to, g.xAxes.scale.by},
          positions{g.yAxes.first.position, g.yAxes.second.position, g.xAxes.first.position,
                    g.xAxes.second.position},
          flags{g.yAxes.scale.flags, g.xAxes.scale.flags} {}

    bool operator==(const qPlotState& o) const {
        const qGraphLayout& a = layout;
        const qGraphLayout& b = o.layout;
        if (!(a.frameRect == b.frameRect && a.titleAreaRect == b.titleAreaRect &&
              a.innerFrameRect == b.innerFrameRect && a.labelAnchorRect == b.labelAnchorRect &&
              a.axisLineRect == b.axisLineRect && a.dataRect == b.dataRect && a.plotClipRect == b.plotClipRect &&
              a.legendRect == b.legendRect))
            return false;
        if (!(xPerUnit == o.xPerUnit && yPerUnit == o.yPerUnit)) return false;
        for (int i = 0; i < 6; ++i)
            if (!(ends[i] == o.ends[i])) return false;
        for (int i = 0; i < 4; ++i)
            if (!(positions[i] == o.positions[i])) return false;
        return flags[0] == o.flags[0] && flags[1] == o.flags[1];
    }
};

void moveRect(zRect& r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

}  // namespace

void qGraph::moveLayout(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    for (zRect* r : {&layout.frameRect, &layout.titleAreaRect, &layout.innerFrameRect, &layout.labelAnchorRect,
                     &layout.axisLineRect, &layout.dataRect, &layout.plotClipRect, &layout.legendRect})
        moveRect(*r, dx, dy);
}

zColor qGraph::documentColor(int n) const {
    if (!info_) return zRGB(0, 0, 0);
    const qColorEntry& e = info_->colorTable.entry(n < 0 ? 0 : n);
    return zRGB(e.red, e.green, e.blue);
}

void qGraph::paint(int x, int bottom, int width, int height, int, const qDrawTarget& target, int) {
    if (width < 1 || height < 1 || !info_ || !target.display) return;
    zDisplay& documentDisplay = *target.display;
    const bool onScreen = documentDisplay.kind() == zDisplayKind::Window;

    bool bitmapNew = false, widthChanged = false, heightChanged = false;
    if (target.refreshOnly) {
        if (!needsRefresh()) return;
    } else {
        bitmapNew = !cachedBitmap || !onScreen || cachedBitmap->width() != width || cachedBitmap->height() != height;
        widthChanged = layout.frameRect.width() != width - (2 * frameWidth + shadowWidth);
        heightChanged = layout.frameRect.height() != height - (2 * frameWidth + shadowWidth);
    }

    std::unique_ptr<zBitmapDisplay> bitmapDisplay;
    if (needsRefresh() || bitmapNew || widthChanged || heightChanged) {
        const bool yAutomatic = yAxes.scale.flags & qGraphScale::AUTOMATIC;
        const bool xAutomatic = xAxes.scale.flags & qGraphScale::AUTOMATIC;
        const bool yLayout = heightChanged || ((graphFlags & Y_DATA_CHANGED) && yAutomatic);
        const bool xLayout = widthChanged || ((graphFlags & X_DATA_CHANGED) && xAutomatic);
        graphFlags &= uint8_t(~(Y_DATA_CHANGED | X_DATA_CHANGED));
        bool layoutNeeded = yLayout || xLayout || widthChanged || heightChanged;

        if (onScreen && bitmapNew) cachedBitmap = std::make_unique<zBitmap>(width, height);
        zDisplay* current = &documentDisplay;
        int32_t savedLegend[4] = {legend.pixelXOffset, legend.pixelYOffset, legend.boxWidth, legend.boxHeight};
        if (cachedBitmap && onScreen) {
            bitmapDisplay = std::make_unique<zBitmapDisplay>(*cachedBitmap);
            current = bitmapDisplay.get();
            if (bitmapNew) layoutNeeded = true;
            // The rectangles go to the bitmap's origin first: a direct paint
            // of the same size (a recording, say) left them at its box, and
            // a partial layout keeps those it does not compute.
            moveLayout(frameWidth - layout.frameRect.left, frameWidth - layout.frameRect.top);
            if (layoutNeeded) layoutFrame({0, 0, width, height});
        } else {
            if (!onScreen) layoutLegend();
            moveLayout(x + frameWidth - layout.frameRect.left, bottom - height + frameWidth - layout.frameRect.top);
            if (layoutNeeded) layoutFrame({x, bottom - height, x + width, bottom});
        }
        zDisplay& d = *current;
        drawDisplay = current;
        repaintMode = (bitmapNew || widthChanged || heightChanged) ? 0 : (yLayout || xLayout) ? 1 : 2;

        if (layoutNeeded) {
            // New data on an automatic scale is laid out again; when the
            // ranges come out as they were, the bitmap's frame, labels and
            // axes are those of this layout already, and only the plot is
            // erased and drawn (a change of an automatic range erases the
            // inside of the titles).
            const bool keepsOutside = repaintMode == 1 && bitmapShowsLayout && current != &documentDisplay;
            const qPlotState before(*this);
            if (repaintMode == 0) layoutTitlesAndLegend();
            if (yLayout) computeYRange();
            if (xLayout) computeXRange();
            layoutPlot();
            if (layout.titleAreaRect.isEmpty()) layout.titleAreaRect = layout.frameRect;
            if (layout.dataRect.isEmpty()) layout.dataRect = layout.titleAreaRect;
            if (layout.plotClipRect.isEmpty()) layout.plotClipRect = layout.dataRect;
            if (keepsOutside && qPlotState(*this) == before) repaintMode = 2;
        }

        d.acquire();
        const bool direct = current == &documentDisplay;
        const zColor oldText = d.textColor(), oldBack = d.backColor();
        const zPen oldPen = d.pen();
        const zColor back = documentColor(style.backColor);
        d.setPen(zPen{zPenStyle::Solid, 0, back});
        d.pushBrush(zBrush{false, back});
        d.setBackColor(back);

        const zRect& area = layout.titleAreaRect;
        if (repaintMode == 2) {
            d.fillRect(layout.plotClipRect);
        } else if (repaintMode == 1) {
            const int lift = zPixelsOf(std::ceil(0.49995 * info_->yScale));
            d.fillRect(zRect{area.left, area.top - lift, area.right + 1, area.bottom + 1});
        } else {
            drawFrame(!direct);
        }

        if (xPixelsPerUnit > 0 && yPixelsPerUnit > 0) {
            qSavedClip clip(d);
            d.setClip(layout.plotClipRect);
            drawXGrid();
            drawYGrid();
            drawTraces();
            clip.restore();

            d.setClip(layout.frameRect);
            if (repaintMode == 0) drawTitles();
            drawAxes();
            const zRect& box = layout.legendRect;
            if (box.left < box.right) {
                if (legend.flags & 4) {
                    d.setClip(intersect(layout.frameRect, box));
                } else {
                    clip.restore();
                    d.setClip(box);
                }
                drawLegend();
            }
            clip.restore();
        }
        // A printer or a recording measured the legend for itself; the
        // screen's layout of it stays.
        if (!onScreen) {
            legend.pixelXOffset = savedLegend[0];
            legend.pixelYOffset = savedLegend[1];
            legend.boxWidth = savedLegend[2];
            legend.boxHeight = savedLegend[3];
        }

        d.popBrush();
        d.setPen(oldPen);
        if (direct) {
            d.setTextColor(oldText);
            d.setBackColor(oldBack);
        }
        d.release();
        // The bitmap's display ends with this paint; measuring goes on
        // on the document's display.
        drawDisplay = info_->currentDisplay;
        bitmapShowsLayout = !direct;
        clearRefresh();
    }
    if (onScreen) drawCachedBitmap(bitmapDisplay.get(), target, x, bottom, width, height);
}

void qGraph::drawFrame(bool intoBitmap) {
    zDisplay& d = *drawDisplay;
    const zRect& f = layout.frameRect;
    const int L = f.left, T = f.top, R = f.right, B = f.bottom;
    const int m = frameWidth, s = shadowWidth;
    d.rectangle(f);
    auto box = [&](zColor c, std::initializer_list<zRect> rects) {
        d.setPen(zPen{zPenStyle::Solid, 0, c});
        d.pushBrush(zBrush{false, c});
        for (const zRect& r : rects) d.rectangle(r);
        d.popBrush();
    };
    const zColor border = documentColor(0), page = documentColor(1);
    if (m > 0) box(border, {{L - m, T - m, R + m, T}, {L - m, B, R + m, B + m}, {L - m, T, L, B}, {R, T, R + m, B}});
    if (s >= 1) {
        const zColor grey = zRGB(128, 128, 128);
        zColor shadow = grey;
        if (border == grey || page == grey) shadow = page == zRGB(0, 0, 0) ? zRGB(192, 192, 192) : zRGB(0, 0, 0);
        box(shadow, {{R + m, T + s, R + m + s, B + m + s}, {L + s, B + m, R + m + s, B + m + s}});
        if (intoBitmap) box(page, {{L - m, B + m, L + s, B + m + s}, {R + m, T - m, R + m + s, T + s}});
    }
    const zColor back = documentColor(style.backColor);
    d.setPen(zPen{zPenStyle::Solid, 0, back});
}

// The legend's box from its entries (offscreen fonts): nothing drawable
// keeps 0 x 0, stacked and side-by-side sizes, border and shadow, the
// offsets in pixels and moved out of the plot; and the dashed-line walker
// drawing into a bitmap through a display.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "objects/window/qlabeldraw.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"
#include "tests/common/bitmapdoc.h"
#include "views/qgraphrecords.h"
#include "views/qgraphtrace.h"
#include "views/window/qdisplaylinesink.h"

// The file's helpers and tests have a namespace of their own: the file
// compiles in one translation unit with others (unity.cmake) that have
// helpers of the same names.
namespace legend_layout_test {

namespace {

struct Doc : TavBitmapDoc {
    Doc() : TavBitmapDoc(200, 60, false) {}
};

int ceilPixels(double mm, double scale) { return int(std::ceil(mm * scale)); }

TEST(LegendLayout, NothingDrawableKeepsAnEmptyBox) {
    Doc d;
    qGraphLegend legend;
    legend.init();
    legend.pixelXOffset = 17;
    qGraphTrace traces[3];
    qTraceStyle styles[3];
    traces[0].legendLabel = "";         // no label
    styles[0].flags = 1;
    traces[1].legendLabel = "symbols";  // symbols on a bar trace: not drawn in the legend
    styles[1].flags = 2;
    styles[1].traceType = 2;
    traces[2].legendLabel = "fill";     // fill on a line trace
    styles[2].flags = 4;
    legend.layout(d.info, traces, styles, 3);
    EXPECT_EQ(legend.boxWidth, 0);
    EXPECT_EQ(legend.boxHeight, 0);
    EXPECT_EQ(legend.pixelXOffset, 17);  // the offsets keep their values
    legend.layout(d.info, traces, styles, 0);
    EXPECT_EQ(legend.boxWidth, 0);
}

TEST(LegendLayout, EntriesBorderShadowAndOffsets) {
    Doc d;
    qGraphTrace traces[2];
    qTraceStyle styles[2];
    traces[0].legendLabel = "first curve";
    styles[0].flags = 1;
    traces[1].legendLabel = "x\\sp2";
    styles[1].flags = 2;
    styles[1].traceType = 1;
    qGraphLegend legend;
    legend.init();  // shown, stacked, inside, thin border, font 1 at 8 pt
    const qObjectFont f = legend.font.objectFont();
    const qLabelBox a = measureLabelText(d.info, f, 0, "first curve");
    const qLabelBox b = measureLabelText(d.info, f, 0, "x\\sp2");
    std::unique_ptr<zFont> font(d.info.createFont(f, 0, 0));
    const int h = font->metrics().height + font->metrics().externalLeading;
    const double sx = d.info.xScale, sy = d.info.yScale;
    const int gap = ceilPixels(0.9999, sx);
    const int entry = std::max(ceilPixels(9.999, sx), 2 * h) + gap;
    const int border = ceilPixels(0.9999 * 0.1, sx);

    legend.layout(d.info, traces, styles, 2);
    EXPECT_EQ(legend.boxWidth, std::max(a.right, b.right) + entry + 2 * border);
    EXPECT_EQ(legend.boxHeight, (a.bottom - a.top) + (b.bottom - b.top) + h / 2 + 2 * ceilPixels(0.9999 * 0.1, sy));

    legend.flags = 1 | 8;  // side by side, outside the plot, shadow
    legend.border = 3;     // no border
    legend.vertical = 2;   // bottom
    legend.horizontal = 0; // left
    legend.xOffset = 2.0f;
    legend.yOffset = 1.0f;
    legend.layout(d.info, traces, styles, 2);
    const int width = a.right + b.right + 2 * entry + gap / 2 + ceilPixels(0.49995, sx);
    const int height = std::max(a.bottom - a.top, b.bottom - b.top) + h / 2 + ceilPixels(0.49995, sy);
    EXPECT_EQ(legend.boxWidth, width);
    EXPECT_EQ(legend.boxHeight, height);
    // Side by side outside: moved down by its height (bottom), not sideways.
    EXPECT_EQ(legend.pixelXOffset, ceilPixels(0.9999 * 2.0, sx));
    EXPECT_EQ(legend.pixelYOffset, -ceilPixels(0.9999 * 1.0, sy) + height);

    legend.flags = 1 | 2;  // stacked, outside: moved left by its width
    legend.xOffset = -1.5f;
    legend.yOffset = 0;
    legend.layout(d.info, traces, styles, 2);
    EXPECT_EQ(legend.pixelXOffset, -ceilPixels(0.9999 * 1.5, sx) - legend.boxWidth);
    EXPECT_EQ(legend.pixelYOffset, 0);
}

TEST(LineWalkerOnADisplay, DashesReachTheBitmap) {
    Doc d;
    d.display->acquire();
    d.display->setPen(zPen{zPenStyle::Solid, 1, zRGB(0, 0, 0)});
    d.display->moveTo(10, 20);
    qGraphLineStyle walker;
    ASSERT_TRUE(walker.start(1, 2, 10, 20));  // dashes of 10, gaps of 10
    qDisplayLineSink sink(*d.display);
    walker.lineTo(90, 20, sink);
    d.display->release();
    // Drawn 10..19, 30..39, 50..59, 70..79; gaps between.
    for (int x = 10; x < 90; ++x) {
        const bool dash = ((x - 10) / 10) % 2 == 0;
        EXPECT_EQ(d.bitmap.pixel(x, 20) != zRGB(255, 255, 255), dash) << x;
    }
}

}  // namespace

}  // namespace legend_layout_test

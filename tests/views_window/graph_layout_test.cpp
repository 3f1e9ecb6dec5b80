// The graph's layout at 96 dpi: the fixture's rectangles and pixels per
// unit, the ranges of typed and automatic scales (reversed limits, equal
// limits, logarithmic data, the automatic step), frame and shadow, an
// outside legend taking room through its offset, tick labels measured into
// the margins, a line placed at a value inside the range, and a plot too
// small for its margins collapsing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "foundation/qmemory.h"
#include "foundation/qnumtext.h"
#include "interp/qalloc.h"
#include "interp/qvar.h"
#include "objects/window/qlabeldraw.h"
#include "objects/window/qnumberdraw.h"
#include "platform/qt/zdisplay.h"
#include "tests/common/bitmapdoc.h"
#include "views/qticktext.h"
#include "views/window/qgraph.h"
#include "tests/views_window/graph_fixture.h"

// The file's helpers and tests have a namespace of their own: the file
// compiles in one translation unit with others (unity.cmake) that have
// helpers of the same names.
namespace graph_layout_test {

namespace {

struct LayoutDoc : TavBitmapDoc {
    LayoutDoc() : TavBitmapDoc(300, 200, true) {}
};

using graphtest::fixture;
using graphtest::typedScale;

void layOut(qGraph& g, zRect box) {
    g.layoutFrame(box);
    g.layoutLegend();
    g.layoutTitlesAndLegend();
    g.computeYRange();
    g.computeXRange();
    g.layoutPlot();
}

qVar* vectorOf(std::vector<double> values) {
    qVar* v = qVar::allocate();
    int err = 0;
    uint32_t n = uint32_t(values.size());
    v->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
    for (uint32_t i = 0; i < n; ++i) v->data->realData()[i] = values[i];
    v->name = qStrDup("y");
    v->flags = VF_PROGRAM;
    return v;
}

TEST(GraphLayout, FixtureAt96Dpi) {
    LayoutDoc d;
    qGraph g(&d.info, 1);
    fixture(g);
    int pw = 0, pa, pd, dw, dd;
    g.computeExtents(pw, pa, pd, dw, dd);
    ASSERT_EQ(dw, 284);
    ASSERT_EQ(g.screenHeight, 189);
    layOut(g, {0, 0, 284, 189});
    EXPECT_EQ(g.frameWidth, 1);
    EXPECT_EQ(g.shadowWidth, 0);
    EXPECT_EQ(g.layout.frameRect, (zRect{1, 1, 283, 188}));
    EXPECT_EQ(g.layout.innerFrameRect, (zRect{9, 9, 275, 180}));
    EXPECT_EQ(g.layout.titleAreaRect, (zRect{9, 9, 275, 180}));
    EXPECT_EQ(g.layout.dataRect, (zRect{10, 10, 274, 179}));
    EXPECT_EQ(g.layout.plotClipRect, (zRect{10, 10, 275, 180}));
    EXPECT_EQ(g.layout.axisLineRect, (zRect{10, 10, 274, 179}));
    EXPECT_EQ(g.layout.legendRect, zRect{});
    EXPECT_NEAR(double(g.xPixelsPerUnit), 26.4, 1e-12);
    EXPECT_NEAR(double(g.yPixelsPerUnit), 169.0, 1e-12);
    // The effective ranges went into the scales; the texts stay.
    EXPECT_EQ(g.xAxes.scale.from, 0.0L);
    EXPECT_EQ(g.xAxes.scale.to, 10.0L);
    EXPECT_EQ(g.xAxes.scale.by, 2.0L);
    EXPECT_NEAR(double(g.yAxes.scale.by), 0.2, 1e-15);
    // Label anchors: 1 mm (4 px) and the tick room (1 px) outside the lines.
    EXPECT_EQ(g.layout.labelAnchorRect, (zRect{10 - 1 - 4 + 1, 10 - 4 - 1 + 1, 274 + 4 + 1 - 1, 179 + 4 + 1 - 1}));
    zRect plot;
    g.plotRect(plot);
    EXPECT_EQ(plot, (zRect{10, 10, 275, 180}));
}

TEST(GraphLayout, TypedAndAutomaticRanges) {
    struct Case {
        const char* what;
        bool automatic, logarithmic;
        const char *fromText, *toText, *byText;
        long double from, to;
        std::vector<double> data;  // the Y data of one trace (automatic)
        long double wantFrom, wantTo, wantStep;
    } cases[] = {
        {"reversed 10..0", false, false, "10", "0", "2", 10, 0, {}, 0, 10, 2},
        {"equal at 0", false, false, "0", "0", "", 0, 0, {}, -1, 1, 1},
        {"equal at 50", false, false, "50", "50", "", 50, 50, {}, 45, 55, 5},
        {"equal logarithmic", false, true, "2", "2", "", 2, 2, {}, 2, 3, 1},
        {"logarithmic data 0.5..2000", true, true, "", "", "", 0, 0, {0.5, 7, 2000}, -1, 4, 1},
    };
    for (const Case& c : cases) {
        LayoutDoc d;
        qGraph g(&d.info, 1);
        fixture(g);
        qGraphScale& s = g.yAxes.scale;
        typedScale(s, c.fromText, c.toText, c.byText, c.from, c.to);
        if (c.automatic) s.flags |= qGraphScale::AUTOMATIC;
        if (c.logarithmic) s.flags |= qGraphScale::LOGARITHMIC;
        qVar* y = nullptr;
        if (!c.data.empty()) {
            y = vectorOf(c.data);
            g.traces = new qGraphTrace[1];
            g.traceCount = 1;
            g.traces[0].current[0] = y;
        }
        layOut(g, {0, 0, 284, 189});
        EXPECT_EQ(s.from, c.wantFrom) << c.what;
        EXPECT_EQ(s.to, c.wantTo) << c.what;
        EXPECT_NEAR(double(s.by), double(c.wantStep), 1e-15) << c.what;
        EXPECT_EQ(s.fromText, c.fromText) << c.what;  // texts as typed
        EXPECT_EQ(s.toText, c.toText) << c.what;
        if (c.automatic) {
            EXPECT_TRUE(s.flags & qGraphScale::EXTENT_FOUND) << c.what;
        }
        if (y) {
            g.traceCount = 0;
            delete[] g.traces;
            g.traces = nullptr;
            qVar::destroy(y);
        }
    }
}

TEST(GraphLayout, AutomaticScaleWithoutDataAndTheAutomaticStep) {
    LayoutDoc d;
    qGraph g(&d.info, 1);
    fixture(g);
    g.yAxes.scale.flags = qGraphScale::AUTOMATIC | qGraphScale::EXTENT_FOUND;
    layOut(g, {0, 0, 284, 189});
    EXPECT_FALSE(g.yAxes.scale.flags & qGraphScale::EXTENT_FOUND);
    EXPECT_LT(g.yAxes.scale.from, 0.0L);  // the nice range around 0
    EXPECT_GT(g.yAxes.scale.to, 0.0L);

    // A typed range with the automatic step: By becomes the step the
    // automatic routine would choose, and asking for it changes nothing.
    qGraphScale& x = g.xAxes.scale;
    typedScale(x, "0", "10", "7", 0, 10);
    x.flags |= qGraphScale::AUTO_STEP;
    x.computedLow = 3, x.computedHigh = 4, x.computedStep = 5;
    const long double length = g.xAxisLength(0, 10);
    qGraphScale probe;
    probe.niceTicks(0, 10, length, false, false);
    EXPECT_EQ(g.xTickStep(10, 0), probe.computedStep);
    EXPECT_EQ(x.computedLow, 3.0L);
    EXPECT_EQ(x.computedStep, 5.0L);
    g.computeXRange();
    std::string want;
    EXPECT_EQ(x.byText, longDoubleToString(want, probe.computedStep, 0));
    EXPECT_EQ(x.by, probe.computedStep);
}

TEST(GraphLayout, FrameBordersAndShadow) {
    struct Case {
        uint8_t border;
        bool shadow;
        int frame, shadowPx;
    } cases[] = {{0, false, 1, 0}, {1, false, 4, 0}, {2, true, 8, 4}, {3, true, 0, 4}, {7, false, 0, 0}};
    for (const Case& c : cases) {
        LayoutDoc d;
        qGraph g(&d.info, 1);
        g.style.frameBorder = c.border;
        g.style.flags = c.shadow ? 1 : 0;
        g.layoutFrame({0, 0, 284, 189});
        EXPECT_EQ(g.frameWidth, c.frame) << int(c.border);
        EXPECT_EQ(g.shadowWidth, c.shadowPx) << int(c.border);
        EXPECT_EQ(g.layout.frameRect,
                  (zRect{c.frame, c.frame, 284 - c.frame - c.shadowPx, 189 - c.frame - c.shadowPx}));
    }
}

TEST(GraphLayout, OutsideLegendOnTheRight) {
    LayoutDoc d;
    qGraph g(&d.info, 1);
    fixture(g);
    g.legend.flags = 1;  // shown, outside
    g.legend.horizontal = 2;
    g.legend.vertical = 0;
    g.legend.boxWidth = 60;
    g.legend.boxHeight = 20;
    struct Case {
        int offset, areaRight, legendLeft;
    } cases[] = {
        {0, 275, 283 - 4 - 60},       // overlaps the plot area's right part
        {30, 245, 283 - 4 - 60},      // the plot area ends 30 px further left
        {-10, 275, 283 - 4 - 60 - 10},  // a negative offset moves the legend
        {1000, 9 + 8, 283 - 4 - 60},  // at most down to 2 mm right of the left edge
    };
    for (const Case& c : cases) {
        g.legend.pixelXOffset = c.offset;
        g.legend.pixelYOffset = 0;
        g.layoutFrame({0, 0, 284, 189});
        g.layoutTitlesAndLegend();
        EXPECT_EQ(g.layout.innerFrameRect.right, c.areaRight) << c.offset;
        EXPECT_EQ(g.layout.legendRect, (zRect{c.legendLeft, 1 + 4, c.legendLeft + 60, 1 + 4 + 20})) << c.offset;
        EXPECT_EQ(g.layout.innerFrameRect.top, 9) << c.offset;
    }
}

TEST(GraphLayout, TitlesTakeTheirRoom) {
    LayoutDoc d;
    const qObjectFont font = qGraphTextFont{1, 0, 10, 0}.objectFont();
    auto depth = [&](const char* t, int angle) {
        const qLabelBox b = measureLabelText(d.info, font, angle, t);
        return b.bottom - b.top;
    };
    auto along = [&](const char* t) {
        const qLabelBox b = measureLabelText(d.info, font, 0, t);
        return b.right - b.left;
    };
    struct Case {
        const char* what;
        uint8_t flags;
        const char *left, *bottom, *right, *top;
        zRect want;
    } cases[] = {
        {"all off", 0, "L", "B", "R", "T", {9, 9, 275, 180}},
        {"upright left, bottom", 0x03, "Left", "Bottom", "", "",
         {9 + depth("Left", 900) + 8, 9, 275, 180 - depth("Bottom", 0) - 8}},
        {"left across", 0x11, "Left", "", "", "", {9 + along("Left") + 8, 9, 275, 180}},
        {"right and top", 0x0C, "", "", "Right", "Top",
         {9, 9 + depth("Top", 0) + 8, 275 - depth("Right", 2700) - 8, 180}},
        {"shown but empty", 0x0F, "", "", "", "", {9, 9, 275, 180}},
    };
    for (const Case& c : cases) {
        qGraph g(&d.info, 1);
        fixture(g);
        g.titles.flags = c.flags;
        g.titles.left = c.left;
        g.titles.bottom = c.bottom;
        g.titles.right = c.right;
        g.titles.top = c.top;
        g.layoutFrame({0, 0, 284, 189});
        g.layoutTitlesAndLegend();
        EXPECT_EQ(g.layout.innerFrameRect, (zRect{9, 9, 275, 180})) << c.what;
        EXPECT_EQ(g.layout.titleAreaRect, c.want) << c.what;
    }
}

TEST(GraphLayout, TickLabelsTakeTheirRoom) {
    LayoutDoc d;
    qGraph g(&d.info, 1);
    fixture(g);
    g.yAxes.first.label.flags |= 1;
    g.xAxes.first.label.flags |= 1;
    layOut(g, {0, 0, 284, 189});
    const qObjectFont font = g.style.tickFont.objectFont();
    int widest = 0;
    for (const char* t : {"0", "0.2", "0.4", "0.6", "0.8", "1"}) widest = std::max(widest, measureNumber(d.info, font, t));
    const int fontH = qDocInfo::pointsToPixels(8, d.info.yScale);
    const int halfH = fontH / 2;
    const int halfFirst = measureNumber(d.info, font, "0") / 2, halfLast = measureNumber(d.info, font, "10") / 2;
    EXPECT_EQ(formatGeneralTick(0.2L, 2), "0.2");
    EXPECT_EQ(formatGeneralTick(10.0L, 2), "10");
    EXPECT_EQ(g.maxYLabelWidth(g.yAxes.first.label), widest);
    const zRect want{9 + std::max(widest + 4 + 1, halfFirst), 9 + std::max(1, halfH), 275 - std::max(1, halfLast),
                     180 - std::max(std::max(4, halfH) + fontH + 1, halfH)};
    EXPECT_EQ(g.layout.dataRect, want);
    EXPECT_EQ(g.layout.labelAnchorRect.left, want.left - 1 - 4 + 1);
    EXPECT_EQ(g.layout.labelAnchorRect.bottom, want.bottom + 4 + 1 - 1);
}

TEST(GraphLayout, LabelMeasurementEdges) {
    LayoutDoc d;
    qGraph g(&d.info, 1);
    const qObjectFont font = g.style.tickFont.objectFont();
    qGraphScale& s = g.yAxes.scale;
    qGraphLabel label;
    label.init();
    // A step of 0 measures exactly the labels at From and To.
    typedScale(s, "", "", "", 0, 0);
    s.from = 1;
    s.to = 88888;
    s.by = 0;
    EXPECT_EQ(g.maxYLabelWidth(label), std::max(measureNumber(d.info, font, formatGeneralTick(1, 2).c_str()),
                                                measureNumber(d.info, font, formatGeneralTick(88888, 2).c_str())));
    // On a logarithmic scale a tick at exponent 400 is measured as 10^309.
    s.flags = qGraphScale::LOGARITHMIC;
    s.from = s.to = 400;
    EXPECT_EQ(formatDecadeTick(std::pow(10.0L, 309.0L)), "1E+309");
    EXPECT_EQ(g.maxYLabelWidth(label), measureNumber(d.info, font, "1E+309"));
}

// Automatic logarithmic limits from data that end on powers of ten: the
// decades of the data's ends themselves, not the decades beyond them.
TEST(GraphLayout, AutomaticLogarithmicLimitsOnPowersOfTen) {
    struct Case {
        std::vector<double> data;
        long double wantFrom, wantTo;
    } cases[] = {
        {{0.001, 7, 1000}, -3, 3},
        {{0.01, 100}, -2, 2},
        {{1, 1e6}, 0, 6},
        {{0.002, 999}, -3, 3},
        {{0.0009, 1001}, -4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.data.front()) + ".." + std::to_string(c.data.back()));
        LayoutDoc d;
        qGraph g(&d.info, 1);
        fixture(g);
        qGraphScale& s = g.yAxes.scale;
        typedScale(s, "", "", "", 0, 0);
        s.flags |= qGraphScale::AUTOMATIC | qGraphScale::LOGARITHMIC;
        qVar* y = vectorOf(c.data);
        g.traces = new qGraphTrace[1];
        g.traceCount = 1;
        g.traces[0].current[0] = y;
        layOut(g, {0, 0, 284, 189});
        EXPECT_EQ(s.from, c.wantFrom);
        EXPECT_EQ(s.to, c.wantTo);
        g.traceCount = 0;
        delete[] g.traces;
        g.traces = nullptr;
        qVar::destroy(y);
    }
}

TEST(GraphLayout, LeftLineAtAValueInsideTheRange) {
    LayoutDoc d;
    qGraph g(&d.info, 1);
    fixture(g);
    g.yAxes.first.label.flags |= 1;
    g.yAxes.first.flags |= 2;  // at X = 0.5: labels would stick out left
    g.yAxes.first.positionText = "0.5";
    g.yAxes.first.position = 0.5L;
    layOut(g, {0, 0, 284, 189});
    const zRect& p = g.layout.dataRect;
    const int room = g.maxYLabelWidth(g.yAxes.first.label) + 4 + 1;
    const int lineX = g.layout.axisLineRect.left;
    EXPECT_GT(lineX, p.left);
    // Just enough: the labels and ticks left of the line fit in the area,
    // up to the pixel the rounded pixels per unit may move the line by.
    EXPECT_GT(p.left, 9);
    EXPECT_GE(lineX - room, 9 - 1);
    EXPECT_LE(lineX - room, 9 + 1);
}

TEST(GraphLayout, TooSmallCollapses) {
    LayoutDoc d;
    qGraph g(&d.info, 1);
    fixture(g);
    layOut(g, {0, 0, 18, 18});  // frame 1, inner margins 8: nothing left for the plot
    EXPECT_EQ(g.xPixelsPerUnit, 0.0L);
    EXPECT_EQ(g.layout.dataRect.right, g.layout.dataRect.left);
    EXPECT_EQ(g.layout.dataRect.top, g.layout.dataRect.bottom);
}

}  // namespace

}  // namespace graph_layout_test

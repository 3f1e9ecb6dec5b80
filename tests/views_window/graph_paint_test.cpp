// Painting a graph at 96 dpi, checked at computed pixels: the fixture's
// axis line, major and minor ticks, a square symbol and a dashed line; bars
// filled with each hatch; the merged solid line against every point drawn
// (random walk, noisy sine, gaps of NaN, points outside); repaint modes 2,
// 1 and 0 giving the picture of a full repaint after the same change and
// erasing only their own area; drawing directly on a display (a printer's
// path) giving the screen's picture at the box and leaving the screen's
// legend as it was; log error bars; the text shown without valid traces;
// and the boxes that draw nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qcolortable.h"
#include "docmodel/qdocinfo.h"
#include "foundation/qmemory.h"
#include "interp/qalloc.h"
#include "interp/qvar.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zpane.h"
#include "tests/common/progvars.h"
#include "tests/common/settle.h"
#include "tests/common/tavtest.h"
#include "views/window/qgraph.h"
#include "tests/views_window/graph_fixture.h"

// The file's helpers and tests have a namespace of their own: the file
// compiles in one translation unit with others (unity.cmake) that have
// helpers of the same names.
namespace graph_paint_test {

namespace {

constexpr zColor kBlack = zRGB(0, 0, 0);
constexpr zColor kWhite = zRGB(255, 255, 255);

struct PaintDoc {
    qDocInfo info;
    zBitmap bitmap{400, 300};
    std::unique_ptr<zBitmapDisplay> display;
    std::unique_ptr<zPane> pane;
    PaintDoc() {
        zMeasureDisplay ensureApplication;
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        info.colorTable.setFixedColors(qRgb{0, 0, 0, 0}, qRgb{255, 255, 255, 0});
        display = std::make_unique<zBitmapDisplay>(bitmap);
        attachDocumentDisplays(info, display.get());
        info.xScale = info.yScale = 96 / 25.4;
        pane = std::make_unique<zPane>(nullptr);
    }
    // Paints the graph as a window shows it: into its cached bitmap.
    void paintOnScreen(qGraph& g, int width = 284, int height = 189, bool refreshOnly = false) {
        qDrawTarget target{&pane->windowDisplay(), {0, 0, 2000, 2000}, refreshOnly};
        g.paint(0, height, width, height, 0, target, 0);
    }
};

// Owns the variables of a test's traces, named y unless told otherwise.
struct Vars : TavVars {
    qVar* add(const std::vector<double>& values, const char* name = "y") { return vector(values, name); }
};

using graphtest::fixture;
using graphtest::typedScale;

// Replaces the graph's traces by one per (Y, X, error) triple.
void setTraces(qGraph& g, const std::vector<std::array<qVar*, 3>>& list) {
    delete[] g.traces;
    g.traceCount = int(list.size());
    g.traces = new qGraphTrace[list.size()];
    for (std::size_t i = 0; i < list.size(); ++i)
        for (int k = 0; k < 3; ++k) g.traces[i].current[k] = list[i][k];
}

bool inked(const zBitmap& b, int x, int y) { return b.pixel(x, y) != kWhite; }

TEST(GraphPaint, FixturePixels) {
    PaintDoc d;
    qGraph g(&d.info, 1);
    fixture(g);
    Vars v;
    setTraces(g, {{v.add({0.55}), v.add({7}), nullptr}, {v.add({0.35, 0.35}), v.add({0.4, 9.0}), nullptr}});
    qTraceStyle& square = g.traceStyles[0];
    square.flags = 2;
    square.symbol = 1;
    square.symbolSize = 2.0f;
    qTraceStyle& dash = g.traceStyles[1];
    dash.flags = 1;
    dash.lineStyle = 1;
    dash.lineColor = 0;
    d.paintOnScreen(g);
    ASSERT_TRUE(g.cachedBitmap);
    const zBitmap& b = *g.cachedBitmap;
    ASSERT_EQ(b.width(), 284);
    ASSERT_EQ(b.height(), 189);
    b.save(tavTmpPath("fixture.png"));
    EXPECT_EQ(g.layout.dataRect, (zRect{10, 10, 274, 179}));
    EXPECT_EQ(g.repaintMode, 0);
    // Frame: one pixel in colour 0 around a white inside.
    EXPECT_EQ(b.pixel(0, 100), kBlack);
    EXPECT_EQ(b.pixel(283, 100), kBlack);
    EXPECT_EQ(b.pixel(100, 0), kBlack);
    EXPECT_EQ(b.pixel(100, 188), kBlack);
    EXPECT_EQ(b.pixel(5, 100), kWhite);
    // The left axis line: column 10, rows 10-179.
    for (int y = 10; y <= 179; ++y) EXPECT_EQ(b.pixel(10, y), kBlack) << y;
    EXPECT_EQ(b.pixel(9, 100), kWhite);
    EXPECT_EQ(b.pixel(10, 8), kWhite);
    // Major ticks over columns 11-14, minor ones over 11-12.
    for (int y : {146, 112, 78, 44}) {
        for (int x = 11; x <= 14; ++x) EXPECT_EQ(b.pixel(x, y), kBlack) << x << "," << y;
        EXPECT_EQ(b.pixel(15, y), kWhite) << y;
        EXPECT_EQ(b.pixel(12, y + 1), kWhite) << y;
    }
    for (int y : {162, 129, 95, 61, 27}) {
        EXPECT_EQ(b.pixel(11, y), kBlack) << y;
        EXPECT_EQ(b.pixel(12, y), kBlack) << y;
        EXPECT_EQ(b.pixel(13, y), kWhite) << y;
    }
    // X ticks, inside: up from the bottom line.
    for (int x : {62, 115, 168, 221}) {
        for (int y = 175; y <= 179; ++y) EXPECT_EQ(b.pixel(x, y), kBlack) << x << "," << y;
        EXPECT_EQ(b.pixel(x, 174), kWhite) << x;
        EXPECT_EQ(b.pixel(x + 1, 176), kWhite) << x;
    }
    // The 2 mm square at (7, 0.55) outlines columns 190-198, rows 83-91.
    for (int i = 83; i <= 91; ++i) {
        EXPECT_EQ(b.pixel(190, i), kBlack) << i;
        EXPECT_EQ(b.pixel(198, i), kBlack) << i;
    }
    for (int i = 190; i <= 198; ++i) {
        EXPECT_EQ(b.pixel(i, 83), kBlack) << i;
        EXPECT_EQ(b.pixel(i, 91), kBlack) << i;
    }
    EXPECT_EQ(b.pixel(194, 87), kWhite);
    EXPECT_EQ(b.pixel(189, 87), kWhite);
    EXPECT_EQ(b.pixel(199, 87), kWhite);
    EXPECT_EQ(b.pixel(194, 82), kWhite);
    EXPECT_EQ(b.pixel(194, 92), kWhite);
    // The dashed line at Y 0.35: row 120, five on, five off from column 20.
    for (int x = 20; x <= 24; ++x) EXPECT_EQ(b.pixel(x, 120), kBlack) << x;
    for (int x = 25; x <= 29; ++x) EXPECT_EQ(b.pixel(x, 120), kWhite) << x;
    for (int x = 30; x <= 34; ++x) EXPECT_EQ(b.pixel(x, 120), kBlack) << x;
    EXPECT_EQ(b.pixel(19, 120), kWhite);
    EXPECT_EQ(b.pixel(22, 119), kWhite);
    EXPECT_EQ(b.pixel(22, 121), kWhite);
}

TEST(GraphPaint, EachHatchFillsABarWithItsPattern) {
    for (int hatch = 0; hatch <= 6; ++hatch) {
        PaintDoc d;
        qGraph g(&d.info, 1);
        fixture(g);
        Vars v;
        setTraces(g, {{v.add({0.8}), v.add({5}), nullptr}});
        const int red = d.info.colorTable.findOrAdd(qRgb{255, 0, 0, 0});
        qTraceStyle& s = g.traceStyles[0];
        s.flags = 1 | 4;
        s.traceType = 2;
        s.fill = uint8_t(hatch);
        s.lineColor = 0;
        s.fillColor = int16_t(red);
        d.paintOnScreen(g);
        const zBitmap& b = *g.cachedBitmap;
        // One bar: x 142 (5 x 26.4), half-width 264 / 1 / 3 = 88; from the
        // value's row 44 down to the bottom line.
        EXPECT_EQ(b.pixel(54, 100), kBlack) << hatch;   // its left side
        EXPECT_EQ(b.pixel(230, 100), kBlack) << hatch;  // its right side
        EXPECT_EQ(b.pixel(142, 44), kBlack) << hatch;   // its end
        EXPECT_EQ(b.pixel(53, 100), kWhite) << hatch;
        EXPECT_EQ(b.pixel(231, 100), kWhite) << hatch;
        EXPECT_EQ(b.pixel(142, 43), kWhite) << hatch;
        int wrong = 0;
        for (int y = 46; y <= 170; ++y)
            for (int x = 56; x <= 228; ++x) {
                const zColor want = hatch == 0 || !zHatchBit(hatch, x, y) ? zRGB(255, 0, 0) : kBlack;
                if (b.pixel(x, y) != want) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "hatch " << hatch;
    }
}

// A merged line and the same line drawn point by point give one picture:
// the merged line maps the points inside by doubles and draws its columns
// in batches, the per-point line takes every point the general way.
TEST(GraphPaint, MergedSolidLineDrawsTheSamePixelsAsEveryPoint) {
    std::mt19937 random(66);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<double> y, x;
        bool logX = false, logY = false;
        int minInk = 300;
    };
    std::vector<Case> cases;
    {
        std::vector<double> y(20000);
        double at = 0.5;
        for (double& v : y) v = at += 0.01 * noise(random);
        cases.push_back({"random walk", y, {}});
    }
    {
        std::vector<double> y(5000), x(5000);
        for (int i = 0; i < 5000; ++i) {
            x[i] = 10.0 * i / 4999;
            y[i] = 0.5 + 0.4 * std::sin(x[i] * 2) + 0.05 * noise(random);
        }
        cases.push_back({"noisy sine", y, x});
    }
    {
        std::vector<double> y(3000), x(3000);
        for (int i = 0; i < 3000; ++i) {
            x[i] = 10.0 * i / 2999;
            y[i] = (i / 50) % 4 == 1 ? std::numeric_limits<double>::quiet_NaN() : 0.5 + 0.3 * std::cos(x[i]);
        }
        cases.push_back({"gaps of NaN", y, x});
    }
    {
        std::vector<double> y(4000), x(4000);
        for (int i = 0; i < 4000; ++i) {
            x[i] = -2 + 14.0 * i / 3999;
            y[i] = 0.5 + 0.9 * std::sin(x[i] * 3) + 0.2 * noise(random);
        }
        cases.push_back({"points outside", y, x});
    }
    {
        // Infinities and huge values among the points, inside and out.
        std::vector<double> y(6000), x(6000);
        const double odd[] = {inf, -inf, 1e300, -1e300, 1e15, -1e15, 1e-300, nan};
        for (int i = 0; i < 6000; ++i) {
            x[i] = 10.0 * i / 5999;
            y[i] = 0.5 + 0.45 * std::sin(x[i] * 5) + 0.02 * noise(random);
            if (i % 97 == 13) y[i] = odd[(i / 97) % 8];
            if (i % 389 == 200) x[i] = odd[(i / 389) % 8];
        }
        cases.push_back({"infinities and huge values", y, x});
    }
    {
        // Values whose products lie on or next to whole pixels (169 a unit
        // in Y, 26.4 in X), where a double product can round to the whole
        // number the exact one stays below: a point a column.
        std::vector<double> y(264), x(264);
        std::uniform_int_distribution<int> rowOf(0, 169);
        for (int i = 0; i < 264; ++i) {
            x[i] = i / 26.4;
            y[i] = rowOf(random) / 169.0;
            if (i % 4 == 1) y[i] = std::nextafter(y[i], 2.0);
        }
        cases.push_back({"on whole pixels", y, x});
    }
    {
        // A logarithmic Y scale, with zeros and negative values (-308
        // decades), the line running off the plot and back.
        std::vector<double> y(7000), x(7000);
        for (int i = 0; i < 7000; ++i) {
            x[i] = 10.0 * i / 6999;
            y[i] = std::pow(10.0, 1.2 * std::sin(i * 0.01) + 0.2 * noise(random));
            if (i % 500 == 250) y[i] = i % 1000 == 250 ? 0.0 : -3.0;
            if (i % 700 == 100) x[i] = 0.0;
        }
        Case c{"logarithmic scale", y, x};
        c.logY = true;
        cases.push_back(c);
    }
    {
        // A vector being filled: its first part set, the rest still zero,
        // which lies on the bottom edge's whole pixel (runs of one value,
        // each point decided by extended values); values on whole pixels
        // between.
        std::vector<double> y(30000, 0.0);
        for (int i = 0; i < 18000; ++i) y[i] = i % 7 == 3 ? (i % 170) / 169.0 : 0.5 + 0.45 * std::sin(i * 3e-4);
        cases.push_back({"filled in part", y, {}});
    }
    {
        // Dense: 200 000 points by element number, hundreds a column.
        std::vector<double> y(200000);
        for (std::size_t i = 0; i < y.size(); ++i) y[i] = 0.5 + 0.3 * std::sin(i * 6e-5) + 0.1 * noise(random);
        cases.push_back({"dense", y, {}});
    }
    {
        // Sparse: a few points far apart, two of them outside.
        Case c{"sparse", {0.1, 0.9, 1.4, 0.2, -0.3, 0.7, 0.5}, {0.5, 2.2, 3.1, 5.0, 6.5, 8.8, 9.9}};
        c.minInk = 100;
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        zBitmap pictures[2];
        for (int merge = 0; merge < 2; ++merge) {
            PaintDoc d;
            qGraph g(&d.info, 1);
            fixture(g);
            g.mergeColumns = merge == 1;
            Vars v;
            setTraces(g, {{v.add(c.y), c.x.empty() ? nullptr : v.add(c.x), nullptr}});
            g.traceStyles[0].flags = 1;
            g.traceStyles[0].lineStyle = 0;
            if (c.x.empty()) {
                const std::string n = std::to_string(c.y.size()), step = std::to_string(c.y.size() / 4);
                typedScale(g.xAxes.scale, "0", n.c_str(), step.c_str(), 0, double(c.y.size()));
            }
            if (c.logX) {
                typedScale(g.xAxes.scale, "0.1", "1000", "1", -1, 3);
                g.xAxes.scale.flags |= qGraphScale::LOGARITHMIC;
            }
            if (c.logY) {
                typedScale(g.yAxes.scale, "0.01", "100", "1", -2, 2);
                g.yAxes.scale.flags |= qGraphScale::LOGARITHMIC;
            }
            d.paintOnScreen(g);
            pictures[merge] = *g.cachedBitmap;
        }
        pictures[1].save(tavTmpPath(std::string(c.what) + ".png"));
        EXPECT_TRUE(pictures[0] == pictures[1]) << c.what;
        int ink = 0;
        for (int y = 11; y < 179; ++y)
            for (int x = 15; x < 270; ++x) ink += pictures[1].pixel(x, y) != kWhite;
        EXPECT_GT(ink, c.minInk) << c.what;
    }
}

// A typed step too fine for the axis becomes 0; its first tick is then no
// number, and the axes draw no tick for it (no number made a pixel).
TEST(GraphPaint, ATypedStepTooFineForTheAxisDrawsNoTick) {
    PaintDoc d;
    qGraph g(&d.info, 1);
    fixture(g);
    typedScale(g.xAxes.scale, "0", "1000", "1", 0, 1000);
    typedScale(g.yAxes.scale, "0", "1000", "1", 0, 1000);
    g.xAxes.first.label.flags |= 1;
    g.yAxes.first.label.flags |= 1;
    d.paintOnScreen(g);
    EXPECT_EQ(g.xAxes.scale.by, 0);
    EXPECT_EQ(g.yAxes.scale.by, 0);
    const zRect& dr = g.layout.dataRect;
    // Below the bottom line and left of the left line: no tick, no label.
    int ink = 0;
    for (int x = dr.left + 2; x < dr.right - 1; ++x)
        for (int y = dr.bottom + 3; y < g.layout.frameRect.bottom; ++y) ink += g.cachedBitmap->pixel(x, y) != kWhite;
    for (int y = dr.top + 2; y < dr.bottom - 1; ++y)
        for (int x = g.layout.frameRect.left; x < dr.left - 2; ++x) ink += g.cachedBitmap->pixel(x, y) != kWhite;
    EXPECT_EQ(ink, 0);
}

// Element numbers whose pixel offsets fall on whole pixels and between
// them (scales of 1/2, 1/3, 1/4 and 1, 2 pixels per element): the merged
// line, which takes a pixel column's elements at once, draws what drawing
// every point draws.
TEST(GraphPaint, ElementNumbersOnPixelEdgesMergeAsEveryPoint) {
    for (const double perElement : {0.5, 1.0 / 3, 0.25, 1.0, 2.0}) {
        zBitmap pictures[2];
        for (int merge = 0; merge < 2; ++merge) {
            PaintDoc d;
            qGraph g(&d.info, 1);
            fixture(g);
            g.mergeColumns = merge == 1;
            d.paintOnScreen(g);
            const int width = g.layout.dataRect.width();
            ASSERT_GT(width, 100);
            const double to = width / perElement;
            std::vector<double> y(std::size_t(to) + 7);
            std::mt19937 random(6803);
            std::normal_distribution<double> noise(0.0, 1.0);
            double at = 0.5;
            for (double& v : y) v = at = std::clamp(at + 0.02 * noise(random), 0.05, 0.95);
            Vars v;
            setTraces(g, {{v.add(y), nullptr, nullptr}});
            g.traceStyles[0].flags = 1;
            g.traceStyles[0].lineStyle = 0;
            const std::string toText = std::to_string(to);
            typedScale(g.xAxes.scale, "0", toText.c_str(), "10", 0, to);
            g.invalidateLayout();
            d.paintOnScreen(g);
            ASSERT_EQ(g.layout.dataRect.width(), width);
            EXPECT_EQ(g.xPixelsPerUnit, (long double)width / (long double)to) << perElement;
            pictures[merge] = *g.cachedBitmap;
        }
        EXPECT_TRUE(pictures[0] == pictures[1]) << perElement;
        int ink = 0;
        for (int y = 11; y < 179; ++y)
            for (int x = 15; x < 270; ++x) ink += pictures[1].pixel(x, y) != kWhite;
        EXPECT_GT(ink, 200) << perElement;
    }
}

// Every kind of trace painted with the merged solid line and without it
// gives one picture: the merged line's batches leave the pens, brushes
// and pattern state of the traces drawn after it as they were. Random
// data (fixed seeds) in several graphs: a dense solid line among dashed
// lines, symbols, steps and bars, over log scales, with NaN gaps and
// points outside the plot.
TEST(GraphPaint, EveryKindOfTracePaintsTheSameWithAndWithoutTheMergedLine) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Scene {
        const char* what;
        bool logX, logY;
    } scenes[] = {{"linear", false, false}, {"log Y", false, true}, {"log X", true, false}, {"log both", true, true}};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        for (const Scene& sc : scenes) {
            std::mt19937 random(seed * 7919 + (sc.logX ? 2 : 0) + (sc.logY ? 1 : 0));
            std::uniform_real_distribution<double> uniform(0.0, 1.0);
            // Values spread over the typed range and a little past it.
            auto yValue = [&](double u) { return sc.logY ? std::pow(10.0, -2.4 + 4.8 * u) : -0.1 + 1.2 * u; };
            auto xValue = [&](double u) { return sc.logX ? std::pow(10.0, -1.2 + 4.4 * u) : -0.5 + 11.0 * u; };
            std::vector<double> dense(40000), denseX(40000), few(60), fewX(60), bars(12), barsX(12);
            double walk = 0.5;
            for (std::size_t i = 0; i < dense.size(); ++i) {
                walk = std::clamp(walk + 0.02 * (uniform(random) - 0.5), -0.05, 1.05);
                dense[i] = (i / 900) % 9 == 4 ? nan : yValue(walk);
                denseX[i] = xValue(double(i) / double(dense.size() - 1));
            }
            for (std::size_t i = 0; i < few.size(); ++i) {
                few[i] = i % 17 == 5 ? nan : yValue(uniform(random));
                fewX[i] = xValue(double(i) / double(few.size() - 1) + 0.02 * uniform(random));
            }
            for (std::size_t i = 0; i < bars.size(); ++i) {
                bars[i] = yValue(uniform(random));
                barsX[i] = xValue((double(i) + 0.5) / double(bars.size()));
            }
            zBitmap pictures[2];
            for (int merge = 0; merge < 2; ++merge) {
                PaintDoc d;
                qGraph g(&d.info, 1);
                fixture(g);
                g.mergeColumns = merge == 1;
                if (sc.logX) {
                    typedScale(g.xAxes.scale, "0.1", "1000", "1", -1, 3);
                    g.xAxes.scale.flags |= qGraphScale::LOGARITHMIC;
                }
                if (sc.logY) {
                    typedScale(g.yAxes.scale, "0.01", "100", "1", -2, 2);
                    g.yAxes.scale.flags |= qGraphScale::LOGARITHMIC;
                }
                Vars v;
                setTraces(g, {{v.add(bars), v.add(barsX), nullptr},
                              {v.add(dense), v.add(denseX), nullptr},
                              {v.add(few), v.add(fewX), nullptr},
                              {v.add(dense), nullptr, nullptr},
                              {v.add(few), v.add(fewX), nullptr},
                              {v.add(bars), v.add(barsX), nullptr}});
                const int red = d.info.colorTable.findOrAdd(qRgb{255, 0, 0, 0});
                const int blue = d.info.colorTable.findOrAdd(qRgb{0, 0, 255, 0});
                qTraceStyle* st = g.traceStyles;
                st[0] = {};
                st[0].flags = 1 | 4, st[0].traceType = 2, st[0].fill = uint8_t(seed % 7), st[0].fillColor = int16_t(blue);
                st[1] = {};
                st[1].flags = 1, st[1].lineColor = int16_t(red);  // the merged solid line
                st[2] = {};
                st[2].flags = 1 | 2, st[2].lineStyle = uint8_t(1 + seed % 4), st[2].symbol = uint8_t(seed % 8);
                st[2].symbolSize = 2.0f, st[2].symbolColor = int16_t(blue);
                st[3] = {};
                st[3].flags = 1, st[3].lineStyle = 2, st[3].lineWidth = 0.5f;  // dotted, two pixels wide
                st[4] = {};
                st[4].flags = 1 | 2, st[4].traceType = 1, st[4].symbol = 4, st[4].symbolSize = 1.5f;
                st[5] = {};
                st[5].flags = 1, st[5].lineWidth = 0.6f, st[5].lineColor = int16_t(blue);  // a wide solid line
                d.paintOnScreen(g);
                ASSERT_TRUE(g.cachedBitmap);
                pictures[merge] = *g.cachedBitmap;
            }
            EXPECT_TRUE(pictures[0] == pictures[1]) << sc.what << " seed " << seed;
            if (seed == 3) pictures[1].save(tavTmpPath(std::string("every kind ") + sc.what + ".png"));
            int red = 0;
            for (int y = 11; y < 179; ++y)
                for (int x = 11; x < 274; ++x) red += pictures[1].pixel(x, y) == zRGB(255, 0, 0);
            EXPECT_GT(red, 50) << sc.what << " seed " << seed;
        }
    }
}

// The graph of one trace y over x, scales automatic or typed.
struct ModeGraph {
    PaintDoc d;
    qGraph g{&d.info, 1};
    Vars v;
    qVar* y = nullptr;
    ModeGraph(const std::vector<double>& values, bool automaticY) {
        g.legend.flags &= uint8_t(~1u);
        typedScale(g.xAxes.scale, "0", "10", "2", 0, 10);
        if (!automaticY) typedScale(g.yAxes.scale, "0", "1", "0.2", 0, 1);
        g.yAxes.gridFlags = 3;
        g.xAxes.gridFlags = 1;
        std::vector<double> x(values.size());
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = 10.0 * double(i) / double(x.size() - 1);
        y = v.add(values);
        setTraces(g, {{y, v.add(x), nullptr}});
        g.traceStyles[0].flags = 3;
    }
    void change(const std::vector<double>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) y->data->realData()[i] = values[i];
        y->flags |= VF_CHANGED_VIEWS;
        g.markForRefresh();
        g.clearVariableChanges();
    }
};

TEST(GraphPaint, RepaintModesGiveTheFullRepaintsPicture) {
    const std::vector<double> before{0.1, 0.5, 0.3, 0.9, 0.4, 0.6};
    const std::vector<double> after{0.7, 0.2, 0.8, 0.35, 0.55, 0.15};
    const std::vector<double> wider{-3, 2, 7, 1, 4, 5};
    struct Case {
        const char* what;
        bool automaticY;
        std::vector<double> next;
        int height;  // of the second paint
        int mode;
    } cases[] = {
        {"data only", false, after, 189, 2},
        {"new automatic range", true, wider, 189, 1},
        {"new size", false, after, 170, 0},
    };
    for (const Case& c : cases) {
        ModeGraph live(before, c.automaticY);
        live.d.paintOnScreen(live.g);
        EXPECT_EQ(live.g.repaintMode, 0) << c.what;
        // Marks in three places: outside the frame's inside, between the
        // titles' inside and the plot, inside the plot; a repaint erases
        // only what its mode covers.
        zBitmap& b = *live.g.cachedBitmap;
        const zRect area = live.g.layout.titleAreaRect, plot = live.g.layout.plotClipRect;
        const zPoint margin{area.left - 3, area.top + 20}, between{plot.left - 2, plot.top + 40};
        const zColor mark = zRGB(1, 2, 3);
        const zColor underMargin = b.pixel(margin.x, margin.y), underBetween = b.pixel(between.x, between.y);
        b.setPixel(margin.x, margin.y, mark);
        b.setPixel(between.x, between.y, mark);
        live.change(c.next);
        live.d.paintOnScreen(live.g, 284, c.height);
        EXPECT_EQ(live.g.repaintMode, c.mode) << c.what;
        EXPECT_EQ(live.g.needsRefresh(), 0) << c.what;
        if (c.mode == 2) {
            EXPECT_EQ(live.g.cachedBitmap->pixel(margin.x, margin.y), mark) << c.what;
            EXPECT_EQ(live.g.cachedBitmap->pixel(between.x, between.y), mark) << c.what;
        } else if (c.mode == 1) {
            EXPECT_EQ(live.g.cachedBitmap->pixel(margin.x, margin.y), mark) << c.what;
            EXPECT_NE(live.g.cachedBitmap->pixel(between.x, between.y), mark) << c.what;
        }
        // What a full repaint would have drawn there.
        if (c.mode != 0) live.g.cachedBitmap->setPixel(margin.x, margin.y, underMargin);
        if (c.mode == 2) live.g.cachedBitmap->setPixel(between.x, between.y, underBetween);

        ModeGraph fresh(c.next, c.automaticY);
        fresh.d.paintOnScreen(fresh.g, 284, c.height);
        live.g.cachedBitmap->save(tavTmpPath(std::string(c.what) + "-live.png"));
        EXPECT_TRUE(*live.g.cachedBitmap == *fresh.g.cachedBitmap) << c.what;
        EXPECT_EQ(live.g.layout.dataRect, fresh.g.layout.dataRect) << c.what;
    }
}

// New data whose automatic ranges come out as before draws the plot alone:
// the frame, labels and axes the bitmap holds are those of the new layout.
// After a paint straight on a display the bitmap's outside is not trusted.
TEST(GraphPaint, NewDataWithinTheAutomaticRangesRepaintsThePlotOnly) {
    const std::vector<double> before{0.1, 0.5, 0.3, 0.9, 0.4, 0.6};
    const std::vector<double> within{0.9, 0.2, 0.1, 0.35, 0.55, 0.7};  // same extremes
    const std::vector<double> back{0.1, 0.5, 0.3, 0.9, 0.4, 0.6};
    ModeGraph live(before, true);
    live.d.paintOnScreen(live.g);
    const zRect plot = live.g.layout.plotClipRect;
    const zPoint between{plot.left - 2, plot.top + 40};
    const zColor under = live.g.cachedBitmap->pixel(between.x, between.y);
    live.g.cachedBitmap->setPixel(between.x, between.y, zRGB(1, 2, 3));
    live.change(within);
    live.d.paintOnScreen(live.g);
    EXPECT_EQ(live.g.repaintMode, 2);
    EXPECT_EQ(live.g.cachedBitmap->pixel(between.x, between.y), zRGB(1, 2, 3));
    live.g.cachedBitmap->setPixel(between.x, between.y, under);
    {
        ModeGraph fresh(within, true);
        fresh.d.paintOnScreen(fresh.g);
        EXPECT_TRUE(*live.g.cachedBitmap == *fresh.g.cachedBitmap);
    }
    // A recording's paint lays the graph out for its own display.
    qDrawTarget target{live.d.display.get(), {0, 0, 400, 300}};
    live.g.paint(20, 250, 284, 189, 0, target, 0);
    live.change(back);
    live.d.paintOnScreen(live.g);
    EXPECT_EQ(live.g.repaintMode, 1);
    ModeGraph fresh(back, true);
    fresh.d.paintOnScreen(fresh.g);
    EXPECT_TRUE(*live.g.cachedBitmap == *fresh.g.cachedBitmap);
}

TEST(GraphPaint, LongSessionOfChangesMatchesFullRepaints) {
    std::mt19937 random(6602);
    std::uniform_real_distribution<double> value(-2.0, 3.0);
    std::uniform_int_distribution<int> pick(0, 3);
    ModeGraph live(std::vector<double>(8, 0.5), true);
    int height = 189;
    live.d.paintOnScreen(live.g, 284, height);
    for (int step = 0; step < 24; ++step) {
        std::vector<double> next(8);
        for (double& v : next) v = value(random);
        const int what = pick(random);
        if (what == 0) height = 150 + pick(random) * 13;
        live.change(next);
        live.d.paintOnScreen(live.g, 284, height);
        ModeGraph fresh(next, true);
        fresh.d.paintOnScreen(fresh.g, 284, height);
        ASSERT_TRUE(*live.g.cachedBitmap == *fresh.g.cachedBitmap) << "step " << step;
    }
}

TEST(GraphPaint, DirectPaintGivesTheScreensPictureAndKeepsTheScreensLegend) {
    PaintDoc d;
    qGraph g(&d.info, 1);
    Vars v;
    setTraces(g, {{v.add({0.2, 0.8, 0.4}), nullptr, nullptr}});
    g.traces[0].legendLabel = "data";
    g.style.flags |= 1;  // a shadow: direct paints leave its corners alone
    g.layoutLegend();
    d.paintOnScreen(g);
    const zBitmap screen = *g.cachedBitmap;
    const int32_t legendBefore[4] = {g.legend.pixelXOffset, g.legend.pixelYOffset, g.legend.boxWidth,
                                     g.legend.boxHeight};
    ASSERT_GT(g.legend.boxWidth, 0);
    // A change of the legend's offsets that only a direct paint would measure.
    g.legend.pixelXOffset += 7;
    d.bitmap.fill(zRGB(9, 9, 9));
    qDrawTarget target{d.display.get(), {0, 0, 400, 300}};
    g.paint(50, 60 + 189, 284, 189, 0, target, 0);
    EXPECT_EQ(g.legend.pixelXOffset, legendBefore[0] + 7);
    EXPECT_EQ(g.legend.pixelYOffset, legendBefore[1]);
    EXPECT_EQ(g.legend.boxWidth, legendBefore[2]);
    EXPECT_EQ(g.legend.boxHeight, legendBefore[3]);
    d.bitmap.save(tavTmpPath("direct.png"));
    int different = 0;
    const int s = g.shadowWidth;
    for (int y = 0; y < 189; ++y)
        for (int x = 0; x < 284; ++x) {
            const int m = g.frameWidth;
            const bool corner = (x < m + s && y >= 189 - s) || (x >= 284 - s && y < m + s);
            if (corner) {
                EXPECT_EQ(d.bitmap.pixel(50 + x, 60 + y), zRGB(9, 9, 9));
                continue;
            }
            if (d.bitmap.pixel(50 + x, 60 + y) != screen.pixel(x, y)) ++different;
        }
    EXPECT_EQ(different, 0);
    EXPECT_EQ(d.bitmap.pixel(49, 100), zRGB(9, 9, 9));
    // The screen's next data-only paint draws at the bitmap's origin again,
    // though the direct paint moved the rectangles to its box.
    v.list[0]->data->realData()[1] = 0.3;
    v.list[0]->flags |= VF_CHANGED_VIEWS;
    g.markForRefresh();
    g.clearVariableChanges();
    g.legend.pixelXOffset -= 7;
    d.paintOnScreen(g);
    EXPECT_EQ(g.repaintMode, 1);
    EXPECT_EQ(g.layout.frameRect.left, g.frameWidth);
    PaintDoc d2;
    qGraph fresh(&d2.info, 1);
    Vars v2;
    setTraces(fresh, {{v2.add({0.2, 0.3, 0.4}), nullptr, nullptr}});
    fresh.traces[0].legendLabel = "data";
    fresh.style.flags |= 1;
    fresh.layoutLegend();
    d2.paintOnScreen(fresh);
    g.cachedBitmap->save(tavTmpPath("after-direct.png"));
    fresh.cachedBitmap->save(tavTmpPath("after-direct-fresh.png"));
    EXPECT_TRUE(*g.cachedBitmap == *fresh.cachedBitmap);
}

TEST(GraphPaint, ErrorBarsOnALogarithmicAxisSpanHalfTheErrorEachWay) {
    PaintDoc d;
    qGraph g(&d.info, 1);
    fixture(g);
    typedScale(g.yAxes.scale, "1", "10000", "1", 0, 4);
    g.yAxes.scale.flags |= qGraphScale::LOGARITHMIC;
    g.yAxes.first.ticks = 0;
    g.xAxes.first.ticks = 0;
    Vars v;
    setTraces(g, {{v.add({100}), v.add({5}), v.add({100})}});
    g.traceStyles[0].flags = 1;
    d.paintOnScreen(g);
    const zBitmap& b = *g.cachedBitmap;
    ASSERT_NEAR(double(g.yPixelsPerUnit), 169.0 / 4, 1e-9);
    // log10(150) and log10(50) decades: offsets 91 and 71 from row 179.
    const int x = 10 + 132, top = 179 - 91, bottom = 179 - 71;
    for (int y = top; y <= bottom; ++y) EXPECT_EQ(b.pixel(x, y), kBlack) << y;
    EXPECT_EQ(b.pixel(x, top - 1), kWhite);
    EXPECT_EQ(b.pixel(x, bottom + 1), kWhite);
    for (int dx = -2; dx <= 2; ++dx) {
        EXPECT_EQ(b.pixel(x + dx, top), kBlack) << dx;
        EXPECT_EQ(b.pixel(x + dx, bottom), kBlack) << dx;
    }
    EXPECT_EQ(b.pixel(x + 3, top), kWhite);
}

TEST(GraphPaint, ZeroOnALogarithmicAxisIsCutAtTheBottomEdge) {
    PaintDoc d;
    qGraph g(&d.info, 1);
    fixture(g);
    typedScale(g.yAxes.scale, "1", "100", "1", 0, 2);
    g.yAxes.scale.flags |= qGraphScale::LOGARITHMIC;
    Vars v;
    setTraces(g, {{v.add({10, 0, 10}), v.add({1, 5, 9}), nullptr}});
    g.traceStyles[0].flags = 1;
    d.paintOnScreen(g);
    const zBitmap& b = *g.cachedBitmap;
    // From (1, 10) at column 36, row 95 the line falls straight to the
    // bottom edge (0 is -308 decades) and rises again at column 246 to
    // (9, 10); nothing is drawn below the data area.
    for (int y = 95; y <= 178; ++y) EXPECT_EQ(b.pixel(36, y), kBlack) << y;
    EXPECT_EQ(b.pixel(35, 150), kWhite);
    EXPECT_EQ(b.pixel(37, 150), kWhite);
    EXPECT_EQ(b.pixel(246, 150), kBlack);
    EXPECT_EQ(b.pixel(142, 150), kWhite);
    for (int y = 180; y <= 187; ++y)
        for (int x = 11; x <= 273; ++x) EXPECT_EQ(b.pixel(x, y), kWhite) << x << "," << y;
}

TEST(GraphPaint, WithoutValidTracesTheTextNamesTheFirstOnes) {
    PaintDoc d;
    qGraph g(&d.info, 1);
    fixture(g);
    setTraces(g, {{nullptr, nullptr, nullptr}});
    g.traces[0].setYName("Y1");
    d.paintOnScreen(g);
    const zBitmap& b = *g.cachedBitmap;
    const int textTop = (g.layout.plotClipRect.top + g.layout.plotClipRect.bottom) / 2 - 10;
    int ink = 0;
    for (int y = textTop; y < textTop + 14; ++y)
        for (int x = 18; x < 200; ++x) ink += inked(b, x, y) && x != 62 && x != 115 && x != 168;
    EXPECT_GT(ink, 40);
    int elsewhere = 0;
    for (int y = 20; y < textTop - 4; ++y)
        for (int x = 20; x < 260; ++x) elsewhere += inked(b, x, y);
    EXPECT_EQ(elsewhere, 0);
}

TEST(GraphPaint, BoxesThatDrawNothing) {
    PaintDoc d;
    qGraph g(&d.info, 1);
    fixture(g);
    // Narrower or lower than a pixel: no bitmap.
    d.paintOnScreen(g, 0, 189);
    d.paintOnScreen(g, 284, 0);
    EXPECT_FALSE(g.cachedBitmap);
    d.paintOnScreen(g);
    ASSERT_TRUE(g.cachedBitmap);
    EXPECT_EQ(g.needsRefresh(), 0);
    // A refresh-only pass with nothing to refresh leaves the bitmap alone.
    g.cachedBitmap->setPixel(100, 100, zRGB(1, 2, 3));
    d.paintOnScreen(g, 284, 189, true);
    EXPECT_EQ(g.cachedBitmap->pixel(100, 100), zRGB(1, 2, 3));
    // A paint of the same box with no change only copies the bitmap.
    d.paintOnScreen(g);
    EXPECT_EQ(g.cachedBitmap->pixel(100, 100), zRGB(1, 2, 3));
    // Marked for refresh, the refresh-only pass draws: mode 2.
    g.qObject::markForRefresh();
    d.paintOnScreen(g, 284, 189, true);
    EXPECT_EQ(g.repaintMode, 2);
    EXPECT_EQ(g.cachedBitmap->pixel(100, 100), kWhite);
}

TEST(GraphPaint, MinorTickOffsets) {
    PaintDoc d;
    qGraph g(&d.info, 1);
    struct Case {
        bool logarithmic;
        long double step;
        int subDivisions;
        long double perUnit;
        std::vector<int> want;
    } cases[] = {
        {false, 0.2L, 2, 169, {17}},
        {false, 2, 4, 26.4L, {13, 26, 40}},
        {false, 1, 1, 50, {}},
        {false, 0, 5, 50, {}},
        {true, 1, 2, 100, {69}},
        {true, 1, 3, 100, {30, 48, 60, 70, 78, 85, 90, 95}},
        {true, 3, 5, 10, {10, 20}},
    };
    for (const Case& c : cases) {
        qGraphAxes axes;
        axes.scale.flags = c.logarithmic ? qGraphScale::LOGARITHMIC : 0;
        axes.scale.by = c.step;
        axes.scale.subDivisions = uint8_t(c.subDivisions);
        EXPECT_EQ(g.minorTickOffsets(axes, c.perUnit), c.want) << double(c.step) << " " << c.subDivisions;
    }
}

}  // namespace

namespace {

// A window that shows a graph the way a document does: the pane paints it
// at a box through its own display, the graph copying its cached bitmap.
class GraphPane : public zPane {
public:
    GraphPane(qGraph& graph, zRect box) : zPane(nullptr), graph_(graph), box_(box) {}
    int draw(const zRect& update) override {
        zDisplay& d = display();
        if (!d.acquire()) return 1;
        d.fillRect(update, kWhite);
        qDrawTarget target{&d, update};
        graph_.paint(box_.left, box_.bottom, box_.width(), box_.height(), 0, target, 0);
        d.release();
        ++paints;
        return 1;
    }
    int paints = 0;

private:
    qGraph& graph_;
    zRect box_;
};

TEST(GraphPaint, AWindowShowsTheCachedPicture) {
    PaintDoc d;
    qGraph g(&d.info, 1);
    Vars v;
    std::vector<double> x(60), y(60), bars{0.3, -0.2, 0.5, 0.1, -0.4, 0.25};
    for (int i = 0; i < 60; ++i) x[i] = i / 10.0, y[i] = std::sin(x[i]);
    std::vector<double> barX{0.5, 1.5, 2.5, 3.5, 4.5, 5.5};
    setTraces(g, {{v.add(y), v.add(x), nullptr}, {v.add(bars), v.add(barX), nullptr}});
    g.traces[0].legendLabel = "sin(t)";
    g.traces[1].legendLabel = "steps";
    g.traceStyles[0].flags = 3;
    g.traceStyles[0].symbol = 0;
    g.traceStyles[1].traceType = 2;
    g.traceStyles[1].flags = 5;
    g.traceStyles[1].fill = 4;
    g.titles.flags = 0x0B;
    g.titles.left = "Amplitude";
    g.titles.bottom = "Time (s)";
    g.titles.top = "A sine and some bars";
    g.yAxes.gridFlags = 1;
    g.xAxes.gridFlags = 1;
    g.style.flags |= 1;
    g.setWidth(100);
    g.setHeight(70);
    g.layoutLegend();
    int pw = 0, pa, pd, dw, dd;
    g.computeExtents(pw, pa, pd, dw, dd);
    const zRect box{20, 20, 20 + g.screenWidth, 20 + g.screenHeight};
    GraphPane pane(g, box);
    pane.moveResize(60, 60, box.right + 20, box.bottom + 20);
    pane.show();
    tavWaitFor([&] { return pane.paints > 0; });
    // Under a real display one may keep the window up to look at it.
    if (const char* hold = std::getenv("TAV_HOLD_MS")) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(hold));
        while (std::chrono::steady_clock::now() < end) zApp::instance().processEvents();
    }
    ASSERT_GT(pane.paints, 0);
    ASSERT_TRUE(g.cachedBitmap);
    const zBitmap shown = pane.grab();
    shown.save(tavTmpPath("window.png"));
    int different = 0;
    for (int yy = 0; yy < box.height(); ++yy)
        for (int xx = 0; xx < box.width(); ++xx)
            different += shown.pixel(box.left + xx, box.top + yy) != g.cachedBitmap->pixel(xx, yy);
    EXPECT_EQ(different, 0);
    EXPECT_EQ(shown.pixel(box.left - 1, box.top + 10), kWhite);
    // The legend and the titles are there: ink in their boxes.
    const zRect legendBox = g.layout.legendRect;
    ASSERT_FALSE(legendBox.isEmpty());
    int legendInk = 0;
    for (int yy = legendBox.top + 2; yy < legendBox.bottom - 2; ++yy)
        for (int xx = legendBox.left + 2; xx < legendBox.right - 2; ++xx)
            legendInk += g.cachedBitmap->pixel(xx, yy) != kWhite;
    EXPECT_GT(legendInk, 30);
}

}  // namespace

namespace {

// With titles, tick labels and an outside legend, the layout a paint makes
// matches the one a committed script computes from the fonts' own advance
// tables (data/graph_layout.py, which wrote data/graph_layout.txt).
TEST(GraphPaint, LayoutWithTextsMatchesTheFontTablesOracle) {
    std::ifstream in(std::string(TAV_TEST_DATA) + "/graph_layout.txt");
    ASSERT_TRUE(in.good());
    std::map<std::string, zRect> want;
    std::string name;
    zRect r;
    while (in >> name >> r.left >> r.top >> r.right >> r.bottom) want[name] = r;
    ASSERT_EQ(want.size(), 6u);

    PaintDoc d;
    qGraph g(&d.info, 1);
    typedScale(g.xAxes.scale, "0", "10", "2", 0, 10);
    typedScale(g.yAxes.scale, "0", "1", "0.2", 0, 1);
    g.titles.flags = 0x0B;
    g.titles.left = "Amplitude";
    g.titles.bottom = "Time (s)";
    g.titles.top = "Response";
    g.legend.flags = 1 | 2;  // shown, stacked, outside the plot
    g.legend.vertical = 0;
    g.legend.horizontal = 2;
    Vars v;
    setTraces(g, {{v.add({0.2, 0.7}), v.add({1, 9}), nullptr}});
    g.traces[0].legendLabel = "data";
    g.layoutLegend();
    d.paintOnScreen(g);
    EXPECT_EQ(g.layout.frameRect, want["frameRect"]);
    EXPECT_EQ(g.layout.innerFrameRect, want["innerFrameRect"]);
    EXPECT_EQ(g.layout.titleAreaRect, want["titleAreaRect"]);
    EXPECT_EQ(g.layout.dataRect, want["dataRect"]);
    EXPECT_EQ(g.layout.labelAnchorRect, want["labelAnchorRect"]);
    EXPECT_EQ(g.layout.legendRect, want["legendRect"]);
    g.cachedBitmap->save(tavTmpPath("texts.png"));
    // The legend's box is drawn where the oracle puts it: its border.
    const zRect& box = want["legendRect"];
    EXPECT_EQ(g.cachedBitmap->pixel(box.left, (box.top + box.bottom) / 2), kBlack);
    EXPECT_EQ(g.cachedBitmap->pixel(box.left - 1, (box.top + box.bottom) / 2), kWhite);
}

}  // namespace

namespace {

constexpr zColor kGrey = zRGB(192, 192, 192);

// Rows inked in a column between two rows.
int inkedRows(const zBitmap& b, int x, int from, int to, zColor back = kWhite) {
    int n = 0;
    for (int y = from; y <= to; ++y) n += b.pixel(x, y) != back;
    return n;
}

TEST(GraphPaint, GridLines) {
    struct Case {
        const char* what;
        uint8_t yGrid;
        float minorWidth;
        int16_t minorColour;
        int16_t background;
        zColor majorAt146;  // a major line's row
        int minorRowsNear162;
    } cases[] = {
        {"major only", 1, 0.1f, 2, 1, kGrey, 0},
        {"major and minor alike", 3, 0.1f, 2, 1, kGrey, 1},
        // Equal colour and style: the minor lines take the major width.
        {"minor wider, same colour", 3, 0.5f, 2, 1, kGrey, 1},
        {"minor wider, own colour", 3, 0.5f, 0, 1, kGrey, 2},
        // A default grid colour equal to the background turns to colour 1.
        {"grey background", 1, 0.1f, 2, 2, kWhite, 0},
    };
    for (const Case& c : cases) {
        PaintDoc d;
        qGraph g(&d.info, 1);
        fixture(g);
        g.yAxes.gridFlags = c.yGrid;
        g.style.minorGridWidth = c.minorWidth;
        g.style.minorGridColor = c.minorColour;
        g.style.backColor = c.background;
        d.paintOnScreen(g);
        const zBitmap& b = *g.cachedBitmap;
        const zColor back = c.background == 2 ? kGrey : kWhite;
        EXPECT_EQ(b.pixel(100, 146), c.majorAt146) << c.what;
        EXPECT_EQ(b.pixel(100, 147), back) << c.what;
        EXPECT_EQ(inkedRows(b, 100, 150, 170, back), c.minorRowsNear162) << c.what;
        // No grid line over the axis lines' rows.
        EXPECT_EQ(b.pixel(100, 11), back) << c.what;
        EXPECT_EQ(b.pixel(100, 178), back) << c.what;
        // Lines run across the plot (the right line's ticks cover its end).
        EXPECT_EQ(b.pixel(269, 146), c.majorAt146) << c.what;
        EXPECT_EQ(b.pixel(273, 146), kBlack) << c.what;
    }
}

TEST(GraphPaint, FrameShadowColour) {
    struct Case {
        qRgb text, background;
        zColor shadow;
    } cases[] = {
        {{0, 0, 0, 0}, {255, 255, 255, 0}, zRGB(128, 128, 128)},
        {{128, 128, 128, 0}, {255, 255, 255, 0}, zRGB(0, 0, 0)},
        {{128, 128, 128, 0}, {0, 0, 0, 0}, zRGB(192, 192, 192)},
    };
    for (const Case& c : cases) {
        PaintDoc d;
        d.info.colorTable.setFixedColors(c.text, c.background);
        qGraph g(&d.info, 1);
        fixture(g);
        g.style.flags |= 1;
        d.paintOnScreen(g);
        const zBitmap& b = *g.cachedBitmap;
        ASSERT_EQ(g.shadowWidth, 4);
        // Right shadow: columns 280-283 from row 5 down; bottom one likewise.
        EXPECT_EQ(b.pixel(282, 100), c.shadow);
        EXPECT_EQ(b.pixel(100, 186), c.shadow);
        // The corners the shadow leaves take the page colour.
        const zColor page = zRGB(c.background.red, c.background.green, c.background.blue);
        EXPECT_EQ(b.pixel(282, 2), page);
        EXPECT_EQ(b.pixel(2, 186), page);
        EXPECT_EQ(b.pixel(279, 100), zRGB(c.text.red, c.text.green, c.text.blue));
    }
}

TEST(GraphPaint, LegendBorderAndEntries) {
    struct Case {
        const char* what;
        uint8_t border;
        const char* label;
        bool borderInked;
        bool entryInked;
    } cases[] = {
        {"thin border", 0, "data", true, true},
        {"no border (code 3)", 3, "data", false, true},
    };
    for (const Case& c : cases) {
        PaintDoc d;
        qGraph g(&d.info, 1);
        fixture(g);
        g.legend.flags = 1 | 2 | 4;
        g.legend.border = c.border;
        Vars v;
        setTraces(g, {{v.add({0.1, 0.2}), nullptr, nullptr}});
        g.traces[0].legendLabel = c.label;
        g.layoutLegend();
        d.paintOnScreen(g);
        const zBitmap& b = *g.cachedBitmap;
        const zRect box = g.layout.legendRect;
        ASSERT_FALSE(box.isEmpty()) << c.what;
        const int mid = (box.top + box.bottom) / 2;
        EXPECT_EQ(b.pixel(box.left, mid) == kBlack, c.borderInked) << c.what;
        int ink = 0;
        for (int y = box.top + 2; y < box.bottom - 2; ++y)
            for (int x = box.left + 2; x < box.right - 2; ++x) ink += inked(b, x, y);
        EXPECT_EQ(ink > 20, c.entryInked) << c.what;
    }
    // An outside legend that misses the data area is left alone by a
    // data-only repaint; one over it is drawn again.
    for (int over = 0; over < 2; ++over) {
        PaintDoc d;
        qGraph g(&d.info, 1);
        fixture(g);
        g.legend.flags = 1 | 2;
        g.legend.horizontal = 2;
        g.legend.vertical = 0;
        g.legend.xOffset = over ? -40.0f : 0.0f;
        Vars v;
        setTraces(g, {{v.add({0.1, 0.2}), nullptr, nullptr}});
        g.traces[0].legendLabel = "data";
        g.layoutLegend();
        d.paintOnScreen(g);
        const zRect box = g.layout.legendRect;
        const bool overlapping = box.left <= g.layout.dataRect.right;
        ASSERT_EQ(overlapping, over == 1);
        const int x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
        const zColor mark = zRGB(1, 2, 3);
        g.cachedBitmap->setPixel(box.left, y, mark);
        v.list[0]->flags |= VF_CHANGED_VIEWS;
        g.markForRefresh();
        d.paintOnScreen(g);
        EXPECT_EQ(g.repaintMode, 2);
        EXPECT_EQ(g.cachedBitmap->pixel(box.left, y) == mark, over == 0) << x;
    }
}

TEST(GraphPaint, AnAutomaticScaleWithoutDataHasTicksButNoLabels) {
    for (int withData = 0; withData < 2; ++withData) {
        PaintDoc d;
        qGraph g(&d.info, 1);
        g.legend.flags = 0;
        Vars v;
        setTraces(g, {{withData ? v.add({0.5, 2.5}) : nullptr, nullptr, nullptr}});
        d.paintOnScreen(g);
        const zBitmap& b = *g.cachedBitmap;
        const zRect& dr = g.layout.dataRect;
        const zRect& anchor = g.layout.labelAnchorRect;
        int labelInk = 0;
        for (int y = dr.top; y <= dr.bottom; ++y)
            for (int x = 2; x < anchor.left; ++x) labelInk += inked(b, x, y);
        EXPECT_EQ(labelInk > 10, withData == 1);
        // The left line's major ticks are there either way.
        int tickInk = 0;
        for (int y = dr.top + 2; y < dr.bottom - 2; ++y) tickInk += inked(b, dr.left + 2, y);
        EXPECT_GT(tickInk, 2);
    }
}

TEST(GraphPaint, TwoBarTracesShareEachSlot) {
    PaintDoc d;
    qGraph g(&d.info, 1);
    fixture(g);
    Vars v;
    setTraces(g, {{v.add({0.5}), v.add({5}), nullptr}, {v.add({0.3}), v.add({5}), nullptr}});
    for (int i = 0; i < 2; ++i) {
        g.traceStyles[i].traceType = 2;
        g.traceStyles[i].flags = 1;
        g.traceStyles[i].lineColor = 0;
    }
    d.paintOnScreen(g);
    const zBitmap& b = *g.cachedBitmap;
    // Slot divisor 2 x (2 + 1) = 6: half-width 264 / 1 / 6 = 44 about x 142.
    EXPECT_EQ(b.pixel(142 - 44, 150), kBlack);
    EXPECT_EQ(b.pixel(142 + 44, 150), kBlack);
    EXPECT_EQ(b.pixel(142 - 45, 150), kWhite);
    EXPECT_EQ(b.pixel(142 + 45, 150), kWhite);
    EXPECT_EQ(b.pixel(142, 179 - 84), kBlack);  // the end at 0.5
    EXPECT_EQ(b.pixel(142, 179 - 50), kBlack);  // the end at 0.3
}

}  // namespace

namespace {

qVar* realMatrix(uint32_t rows, uint32_t cols, const std::vector<double>& values) {
    qVar* v = qVar::allocate();
    int err = 0;
    uint32_t dims[2] = {rows, cols};
    v->initShaped(VK_MATRIX, VT_REAL, 2, dims, &err);
    for (uint32_t i = 0; i < rows; ++i)
        for (uint32_t j = 0; j < cols; ++j) v->data->rowTable()[i]->realData()[j] = values[i * cols + j];
    v->name = qStrDup("m");
    v->flags = VF_PROGRAM;
    return v;
}

// Two ways of giving the same curves draw the same picture.
TEST(GraphPaint, CurvesOfMatricesAndOfUnequalLengths) {
    auto picture = [](auto setUp) {
        PaintDoc d;
        qGraph g(&d.info, 1);
        fixture(g);
        Vars v;
        std::vector<qVar*> extra;
        setUp(g, v, extra);
        for (int i = 0; i < g.traceCount; ++i) {
            g.traceStyles[i] = g.traceStyles[0];
            g.traceStyles[i].flags = 3;
            g.traceStyles[i].lineColor = 0;
        }
        d.paintOnScreen(g);
        zBitmap b = *g.cachedBitmap;
        delete[] g.traces;
        g.traces = nullptr;
        g.traceCount = 0;
        for (qVar* x : extra) qVar::destroy(x);
        return b;
    };
    const std::vector<double> rows{0.1, 0.5, 0.3, 0.9, 0.8, 0.2, 0.6, 0.4};
    // A matrix Y with row number 0: one curve per row against one X.
    const zBitmap matrix = picture([&](qGraph& g, Vars& v, std::vector<qVar*>& extra) {
        extra.push_back(realMatrix(2, 4, rows));
        setTraces(g, {{extra.back(), v.add({1, 4, 6, 9}), nullptr}});
    });
    const zBitmap twoTraces = picture([&](qGraph& g, Vars& v, std::vector<qVar*>&) {
        setTraces(g, {{v.add({0.1, 0.5, 0.3, 0.9}), v.add({1, 4, 6, 9}), nullptr},
                      {v.add({0.8, 0.2, 0.6, 0.4}), v.add({1, 4, 6, 9}), nullptr}});
    });
    EXPECT_TRUE(matrix == twoTraces);
    // Row 2 alone.
    const zBitmap row2 = picture([&](qGraph& g, Vars& v, std::vector<qVar*>& extra) {
        extra.push_back(realMatrix(2, 4, rows));
        setTraces(g, {{extra.back(), v.add({1, 4, 6, 9}), nullptr}});
        g.traces[0].rows[qGraphTrace::Y] = 2;
    });
    const zBitmap secondOnly = picture([&](qGraph& g, Vars& v, std::vector<qVar*>&) {
        setTraces(g, {{v.add({0.8, 0.2, 0.6, 0.4}), v.add({1, 4, 6, 9}), nullptr}});
    });
    EXPECT_TRUE(row2 == secondOnly);
    EXPECT_FALSE(row2 == matrix);
    // X longer than Y, and Y longer than X: as many points as the shorter.
    const zBitmap longX = picture([&](qGraph& g, Vars& v, std::vector<qVar*>&) {
        setTraces(g, {{v.add({0.1, 0.5, 0.3}), v.add({1, 4, 6, 9, 10}), nullptr}});
    });
    const zBitmap longY = picture([&](qGraph& g, Vars& v, std::vector<qVar*>&) {
        setTraces(g, {{v.add({0.1, 0.5, 0.3, 0.9, 0.7}), v.add({1, 4, 6}), nullptr}});
    });
    const zBitmap three = picture([&](qGraph& g, Vars& v, std::vector<qVar*>&) {
        setTraces(g, {{v.add({0.1, 0.5, 0.3}), v.add({1, 4, 6}), nullptr}});
    });
    EXPECT_TRUE(longX == three);
    EXPECT_TRUE(longY == three);
}

}  // namespace

namespace {

// Far values stay coordinates (clamped, never wrapped): a line to 1e300
// and back is cut at the top edge; a value that is not a number draws
// nothing on a Step or Bar trace.
TEST(GraphPaint, FarValuesAndValuesThatAreNotNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    {
        PaintDoc d;
        qGraph g(&d.info, 1);
        fixture(g);
        Vars v;
        setTraces(g, {{v.add({0.5, 1e300, 0.5}), v.add({1, 5, 9}), nullptr}});
        g.traceStyles[0].flags = 1;
        d.paintOnScreen(g);
        const zBitmap& b = *g.cachedBitmap;
        // From (1, 0.5) at column 36, row 95, straight up to the top edge.
        for (int y = 11; y <= 95; ++y) EXPECT_EQ(b.pixel(36, y), kBlack) << y;
        EXPECT_EQ(b.pixel(142, 60), kWhite);
        EXPECT_EQ(b.pixel(10 + 237, 60), kBlack);
    }
    for (int type = 1; type <= 2; ++type) {
        PaintDoc d;
        qGraph g(&d.info, 1);
        fixture(g);
        Vars v;
        setTraces(g, {{v.add({nan, 0.5, nan}), v.add({2.5, 5, 7.5}), nullptr}});
        g.traceStyles[0].flags = 1;
        g.traceStyles[0].traceType = uint8_t(type);
        d.paintOnScreen(g);
        const zBitmap& b = *g.cachedBitmap;
        int ink = 0;
        for (int y = 15; y < 170; ++y)
            for (int x = 16; x < 268; ++x) ink += inked(b, x, y);
        // A bar at 5 only; a Step trace of one point draws no line.
        if (type == 2) {
            EXPECT_GT(ink, 20);
        } else {
            EXPECT_EQ(ink, 0);
        }
        EXPECT_EQ(b.pixel(10 + 66, 120), kWhite) << type;  // x 2.5
        EXPECT_EQ(b.pixel(10 + 198, 120), kWhite) << type;  // x 7.5
    }
}

}  // namespace

}  // namespace graph_paint_test

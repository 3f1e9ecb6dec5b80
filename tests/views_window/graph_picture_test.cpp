// A graph drawn into a recording as the document editor's Copy draws it
// (100 pixels a millimetre, a margin of 0.1 mm), looked at as a picture of
// its size on the screen (a pixel of 26 recording pixels): for every kind
// of trace (solid, dashed and dotted lines, each symbol, error bars,
// steps, bars filled, hatched and outlined (thinly too), lines over X values going
// back and forth) the recording of a dense
// trace, sieved to what the picture's pixels show, plays into the pixels
// of every point drawn, but for edges a pixel apart and the shades of
// lines thinner than a pixel; and the recording's bytes and its SVG
// document on the clipboard stay under a bound set by the picture's pixels
// alone, for 10^4 points as for 10^6. The SVG document
// played back looks like the recording (the SVG renderer smooths edges).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qcolortable.h"
#include "docmodel/qdocinfo.h"
#include "foundation/qmemory.h"
#include "interp/qalloc.h"
#include "interp/qvar.h"
#include "platform/qt/zclipboard.h"
#include "platform/qt/zdisplay.h"
#include "tests/common/tavtest.h"
#include "views/window/qgraph.h"
#include "tests/views_window/graph_fixture.h"

// The file's helpers and tests have a namespace of their own: the file
// compiles in one translation unit with others (unity.cmake) that have
// helpers of the same names.
namespace graph_picture_test {

namespace {

constexpr zColor kWhite = zRGB(255, 255, 255);

qVar* vectorOf(const std::vector<double>& values) {
    qVar* v = qVar::allocate();
    int err = 0;
    uint32_t n = uint32_t(values.size());
    v->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
    std::copy(values.begin(), values.end(), v->data->realData());
    v->name = qStrDup("y");
    v->flags = VF_PROGRAM;
    return v;
}

struct Vars {
    std::vector<qVar*> list;
    qVar* add(const std::vector<double>& values) {
        list.push_back(vectorOf(values));
        return list.back();
    }
    ~Vars() {
        for (qVar* v : list) qVar::destroy(v);
    }
};

using graphtest::typedScale;

// A style of trace: its record, and whether X values go with Y (else the
// element numbers) and error values.
struct Style {
    const char* what = "";
    uint8_t flags = 1, type = 0, line = 0, symbol = 0, fill = 0;
    float width = 0.25f, symbolSize = 1.5f;
    bool withX = false, errors = false;
    bool zigzag = false;  // X values going back and forth over a few pixels
};

std::vector<Style> styles() {
    std::vector<Style> out;
    out.push_back({"solid line"});
    for (uint8_t l = 1; l <= 4; ++l) {
        Style s{"dashed line"};
        s.line = l;
        s.withX = l % 2 == 0;
        out.push_back(s);
    }
    for (uint8_t k = 0; k < 8; ++k) {
        Style s{"symbols"};
        s.flags = 2;
        s.symbol = k;
        s.withX = k % 2 == 1;
        out.push_back(s);
    }
    {
        Style s{"big circles"};
        s.flags = 2;
        s.symbolSize = 3.0f;
        out.push_back(s);
    }
    {
        Style s{"error bars on a line"};
        s.errors = true;
        out.push_back(s);
    }
    {
        Style s{"error bars on a dashed line"};
        s.errors = true;
        s.line = 3;
        s.withX = true;
        out.push_back(s);
    }
    {
        Style s{"steps"};
        s.type = 1;
        out.push_back(s);
    }
    {
        Style s{"dotted steps"};
        s.type = 1;
        s.line = 2;
        s.withX = true;
        out.push_back(s);
    }
    {
        Style s{"step symbols"};
        s.type = 1;
        s.flags = 2;
        s.symbol = 1;
        out.push_back(s);
    }
    {
        Style s{"filled bars"};
        s.type = 2;
        s.flags = 1 | 4;
        out.push_back(s);
    }
    {
        Style s{"hatched bars"};
        s.type = 2;
        s.flags = 1 | 4;
        s.fill = 4;
        s.withX = true;
        out.push_back(s);
    }
    {
        Style s{"outlined bars"};
        s.type = 2;
        s.flags = 1;
        out.push_back(s);
    }
    {
        // Outlines thinner than a few pixels of the recording: 2 and 1.
        Style s{"filled bars outlined thinly"};
        s.type = 2;
        s.flags = 1 | 4;
        s.width = 0.01f;
        out.push_back(s);
        s.what = "bars outlined thinly";
        s.flags = 1;
        s.width = 0.02f;
        s.withX = true;
        out.push_back(s);
    }
    {
        Style s{"bars without outline"};
        s.type = 2;
        s.flags = 4;
        out.push_back(s);
    }
    {
        Style s{"zigzag line"};
        s.withX = s.zigzag = true;
        out.push_back(s);
    }
    {
        Style s{"zigzag dashes"};
        s.withX = s.zigzag = true;
        s.line = 1;
        out.push_back(s);
    }
    return out;
}

// A noisy band around a slow wave, some of it past the typed range and a
// gap of values that are no numbers; X (when used) running from 0 to 10
// with jitter, or as a zigzag with jitter of 1% of the range (three of the
// picture's columns).
struct Data {
    std::vector<double> y, x, e, z;
    explicit Data(std::size_t n, unsigned seed = 5) : y(n), x(n), e(n), z(n) {
        std::mt19937 random(seed);
        std::normal_distribution<double> noise(0.0, 1.0);
        for (std::size_t i = 0; i < n; ++i) {
            const double t = double(i) / double(n);
            y[i] = 0.5 + 0.45 * std::sin(t * 12) + 0.08 * noise(random);
            if (i % (n / 7 + 1) == 5) y[i] = std::numeric_limits<double>::quiet_NaN();
            x[i] = 10.0 * t + 0.002 * noise(random);
            e[i] = 0.05 + 0.02 * std::fabs(noise(random));
            z[i] = 10.0 * t + 0.1 * noise(random);
        }
    }
};

struct Doc {
    qDocInfo info;
    zBitmap bitmap{100, 100};
    std::unique_ptr<zBitmapDisplay> display;
    Doc() {
        zMeasureDisplay ensureApplication;
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        info.colorTable.setFixedColors(qRgb{0, 0, 0, 0}, qRgb{255, 255, 255, 0});
        display = std::make_unique<zBitmapDisplay>(bitmap);
        attachDocumentDisplays(info, display.get());
        info.xScale = info.yScale = 96 / 25.4;
    }
};

// The graph of 77.8 by 49.2 mm (with the margin, 300 by 190 pixels of the
// picture), no titles, legend or labels, Y typed 0..1 and X 0..10 (or over
// the element numbers), drawn into a recording as Copy draws it; sieved or
// every point drawn.
constexpr double kWidthMm = 77.8, kHeightMm = 49.2;
constexpr int kMargin = 20;

void recordGraph(const Style& st, const Data& data, bool sieved, zMetafile& into) {
    Doc doc;
    qGraph g(&doc.info, 1);
    g.legend.flags &= uint8_t(~1u);
    g.yAxes.first.label.flags &= uint8_t(~1u);
    g.xAxes.first.label.flags &= uint8_t(~1u);
    typedScale(g.yAxes.scale, "0", "1", "0.2", 0, 1);
    const std::size_t n = data.y.size();
    const std::string count = std::to_string(n), step = std::to_string(n / 4);
    if (st.withX) typedScale(g.xAxes.scale, "0", "10", "2", 0, 10);
    else typedScale(g.xAxes.scale, "0", count.c_str(), step.c_str(), 0, double(n));
    g.mergeColumns = sieved;
    Vars v;
    delete[] g.traces;
    g.traceCount = 1;
    g.traces = new qGraphTrace[1];
    g.traces[0].current[qGraphTrace::Y] = v.add(data.y);
    if (st.withX) g.traces[0].current[qGraphTrace::X] = v.add(st.zigzag ? data.z : data.x);
    if (st.errors) g.traces[0].current[qGraphTrace::ERR] = v.add(data.e);
    qTraceStyle& s = g.traceStyles[0];
    s = {};
    s.flags = st.flags;
    s.traceType = st.type;
    s.lineStyle = st.line;
    s.symbol = st.symbol;
    s.fill = st.fill;
    s.lineWidth = st.width;
    s.symbolSize = st.symbolSize;
    s.symbolColor = int16_t(doc.info.colorTable.findOrAdd(qRgb{0, 0, 255, 0}));
    s.fillColor = int16_t(doc.info.colorTable.findOrAdd(qRgb{0, 160, 0, 0}));
    s.lineColor = int16_t(doc.info.colorTable.findOrAdd(qRgb{255, 0, 0, 0}));
    const int W = int(std::lround(kWidthMm * 100)), H = int(std::lround(kHeightMm * 100));
    const zRect frame{0, 0, W + kMargin, H + kMargin};
    zRecordDisplay recorder(into, frame, 2540);
    doc.info.xScale = doc.info.yScale = 100.0;
    doc.info.currentDisplay = &recorder;
    recorder.acquire();
    g.paint(kMargin / 2, H + kMargin / 2, W, H, 0, qDrawTarget{&recorder, frame}, 0);
    recorder.release();
}

// The picture's pixels: its size on the screen, about 96 an inch (a whole
// number of the recording's 2540 an inch).
constexpr int kGrain = 2540 / 96;
int pixelsOf(int units) { return units / kGrain; }

// The recording played at the picture's size.
zBitmap played(const zMetafile& m) {
    const zRect f = m.frame();
    const int w = pixelsOf(f.width()), h = pixelsOf(f.height());
    zBitmap b(w, h, kWhite);
    zBitmapDisplay d(b);
    d.acquire();
    m.play(d, {0, 0, w, h});
    d.release();
    return b;
}

// Pixels of `a` whose colour is nowhere in the 3 x 3 pixels around them in
// `b`: what differs beyond an edge drawn a pixel over.
long farPixels(const zBitmap& a, const zBitmap& b, int tolerance = 0) {
    long far = 0;
    for (int y = 1; y + 1 < a.height(); ++y)
        for (int x = 1; x + 1 < a.width(); ++x) {
            const zColor c = a.pixel(x, y);
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const zColor s = b.pixel(x + dx, y + dy);
                    near = std::abs(zRed(s) - zRed(c)) + std::abs(zGreen(s) - zGreen(c)) +
                               std::abs(zBlue(s) - zBlue(c)) <= tolerance;
                }
            far += !near;
        }
    return far;
}

std::string svgOf(const zMetafile& m) {
    zClipboardData data;
    if (!data.setPicture(m, int32_t(std::lround(kWidthMm * 100)) + 20, int32_t(std::lround(kHeightMm * 100)) + 20)) return {};
    for (const auto& [format, bytes] : data.formats())
        if (format == zCF_PICTURE) return bytes;
    return {};
}

// An SVG document put on the system clipboard as a picture and read back
// as a recording, as a paste into another program's document reads it.
bool throughClipboard(const std::string& svg, zMetafile& back) {
    zClipboardData put;
    put.setPrivate(zCF_PICTURE, svg);
    if (!zClipboard::set(put)) return false;
    int32_t xExt = 0, yExt = 0;
    return zClipboard::picture(back, xExt, yExt);
}

long inked(const zBitmap& a) {
    long k = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) k += a.pixel(x, y) != kWhite;
    return k;
}

TEST(GraphPicture, ASievedRecordingPlaysAsEveryPointDrawn) {
    const Data data(30000);
    for (const Style& st : styles()) {
        zMetafile sieved, full;
        recordGraph(st, data, true, sieved);
        recordGraph(st, data, false, full);
        const zBitmap a = played(sieved), b = played(full);
        // Lines thinner than a pixel are drawn a little lighter, and a
        // spike's tip may end a pixel apart. Symbols within one pixel of
        // the picture are drawn once: their outlines of less than a pixel
        // fall on other pixels than the many drawn over each other (what
        // smoothing would show as shades of one pixel).
        const long diff = farPixels(a, b, 32) + farPixels(b, a, 32);
        const long pixels = long(a.width()) * a.height();
        // The dashes of a zigzag end at every crossing of a column: their
        // ends fall a pixel apart along the band's ragged edge.
        const bool symbols = st.flags & 2;
        const long allowed = symbols ? pixels / 12 : st.zigzag && st.line ? pixels / 500 : pixels / 1000;
        EXPECT_LE(diff, allowed) << st.what << " " << int(st.line) << " " << int(st.symbol);
        EXPECT_GT(inked(a), 3000) << st.what;
        if (diff) {
            a.save(tavTmpPath(std::string("sieved ") + st.what + ".png"));
            b.save(tavTmpPath(std::string("full ") + st.what + ".png"));
        }
        // The sieve left out what the full drawing records in vain.
        EXPECT_LT(sieved.bytes().size(), full.bytes().size()) << st.what << " " << int(st.symbol);
    }
}

// What a picture of W x H pixels may hold, whatever the number of points:
// lines a few bytes a pixel, symbols (each one shape of a few numbers, one
// a few pixels) a few more.
std::size_t boundFor(int w, int h, bool symbols) {
    return std::size_t(symbols ? 50 : 40) * std::size_t(w) * std::size_t(h);
}

TEST(GraphPicture, TheRecordingAndItsSvgStayWithinABoundOfThePixels) {
    const Data few(10000), many(1000000);
    const int w = pixelsOf(int(std::lround(kWidthMm * 100)) + kMargin);
    const int h = pixelsOf(int(std::lround(kHeightMm * 100)) + kMargin);
    std::vector<Style> list = styles();
    {
        // A line with symbols, more points than columns: the symbols go
        // after the line.
        Style s{"line and symbols"};
        s.flags = 3;
        s.errors = true;
        list.push_back(s);
    }
    for (const Style& st : list) {
        const std::size_t bound = boundFor(w, h, st.flags & 2);
        for (const Data* d : {&few, &many}) {
            zMetafile m;
            recordGraph(st, *d, true, m);
            EXPECT_LT(m.bytes().size(), bound) << st.what << " " << int(st.symbol) << " n " << d->y.size();
            const std::string svg = svgOf(m);
            ASSERT_FALSE(svg.empty()) << st.what;
            EXPECT_LT(svg.size(), bound) << st.what << " " << int(st.symbol) << " n " << d->y.size();
        }
    }
}

TEST(GraphPicture, TheSvgDocumentShowsTheRecording) {
    const Data data(100000);
    for (const char* which : {"solid line", "symbols", "filled bars", "error bars on a line"}) {
        Style st;
        for (const Style& s : styles())
            if (std::string(s.what) == which) {
                st = s;
                break;
            }
        zMetafile m;
        recordGraph(st, data, true, m);
        const zBitmap direct = played(m);
        const std::string svg = svgOf(m);
        ASSERT_FALSE(svg.empty());
        zMetafile back;
        ASSERT_TRUE(throughClipboard(svg, back));
        EXPECT_EQ(back.frame(), m.frame());
        const zBitmap shown = played(back);
        // The SVG renderer smooths edges: colours within a tolerance, and
        // the edges of many small shapes.
        const long far = farPixels(direct, shown, 96);
        EXPECT_LT(far, long(direct.width()) * direct.height() / 50) << which;
    }
}

std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A recording played at a fifth of its size: its shapes many pixels
// across, their edges a few.
zBitmap fifth(const zMetafile& f) {
    zBitmap b(f.frame().width() / 5, f.frame().height() / 5, kWhite);
    zBitmapDisplay d(b);
    d.acquire();
    f.play(d, {0, 0, b.width(), b.height()});
    d.release();
    return b;
}

// Every kind of symbol, a few hundred of them (overlapping where the
// wave is steep), goes into the SVG document as it is drawn: each one's
// fill, then its outline over it, the later ones over the earlier.
TEST(GraphPicture, TheSvgDocumentDrawsEverySymbolAsRecorded) {
    const Data data(300);
    for (const Style& st : styles()) {
        if (std::string(st.what) != "symbols") continue;
        zMetafile m;
        recordGraph(st, data, true, m);
        const std::string svg = svgOf(m);
        ASSERT_FALSE(svg.empty());
        zMetafile back;
        ASSERT_TRUE(throughClipboard(svg, back));
        // Each symbol one element of the document: the groups (one a
        // change of pen or brush) are the frame's and the axes' few.
        EXPECT_LT(countOf(svg, "<g "), 60u) << int(st.symbol);
        const zBitmap direct = fifth(m), shown = fifth(back);
        // Each pixel of the recording's colour near where it is in the
        // document's (whose smoothed edges take colours between).
        const long far = farPixels(direct, shown, 96);
        EXPECT_LT(far, long(direct.width()) * direct.height() / 1000) << int(st.symbol);
        EXPECT_GT(inked(direct), 20000) << int(st.symbol);
    }
}

// A graph's symbols and bars under the plot's clip, as the SVG writer gets
// them: circles inside the clip go into the document as circles, and the
// lines of a wide pen with flat ends that stop on the clip's edge (bars on
// the axis) as lines, one path for a batch; only what crosses the edge is
// cut into outlines. The document still plays as the recording.
TEST(GraphPicture, TheSvgDocumentKeepsShapesInsideTheClipWhole) {
    zMeasureDisplay ensureApplication;
    const zRect frame{0, 0, 2600, 1300};
    zMetafile m;
    {
        zRecordDisplay r(m, frame, 2540);
        r.acquire();
        r.setClip(zRect{100, 100, 2500, 1200});
        r.pushBrush(zBrush{false, zRGB(0, 0, 255)});
        r.setPen(zPen{zPenStyle::Solid, 15, zRGB(0, 0, 0)});
        for (int k = 0; k < 40; ++k) r.ellipse(zRect{200 + 50 * k, 300, 300 + 50 * k, 400});
        // One crossing the clip's edge.
        r.ellipse(zRect{50, 600, 150, 700});
        r.setPen(zPen{zPenStyle::Solid, 25, zRGB(255, 0, 0)});
        for (int k = 0; k < 40; ++k) {
            r.moveTo(300 + 50 * k, 1200);
            r.lineTo(300 + 50 * k, 700 + 10 * k);
        }
        r.popBrush();
        r.release();
    }
    const std::string svg = svgOf(m);
    ASSERT_FALSE(svg.empty());
    EXPECT_EQ(countOf(svg, "<circle") + countOf(svg, "<ellipse"), 40u);
    // The lines pass as strokes, not cut into red areas.
    EXPECT_EQ(countOf(svg, "fill=\"#ff0000\""), 0u);
    // One path for the lines of one pen drawn one after another.
    EXPECT_EQ(countOf(svg, "d=\"M300,1200 L300,700 M350,1200 L350,710 "), 1u);
    if (HasFailure()) {
        if (FILE* f = std::fopen(tavTmpPath("clipped shapes.svg").c_str(), "wb")) {
            std::fwrite(svg.data(), 1, svg.size(), f);
            std::fclose(f);
        }
    }
    zMetafile back;
    ASSERT_TRUE(throughClipboard(svg, back));
    // Played at a fifth of the recording's size.
    const zBitmap direct = fifth(m), shown = fifth(back);
    EXPECT_LT(farPixels(direct, shown, 96), long(direct.width()) * direct.height() / 200);
    EXPECT_GT(inked(direct), 2000);
}

}  // namespace

}  // namespace graph_picture_test

// The graph's RTF picture: a 75 x 50 mm graph writes its size in hundredths
// of a millimetre and in twips with the margin, and a PNG that is its
// recording replayed at 300 dpi (not one pixel a twip); the document's
// display and scales are its own again afterwards; a graph of which no
// recording can be made writes the failure text. LibreOffice imports the
// picture at its size (where soffice is installed).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qcolortable.h"
#include "docmodel/objects/qpngencode.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qrtfout.h"
#include "interp/qalloc.h"
#include "interp/qvar.h"
#include "platform/qt/zdisplay.h"
#include "tests/common/bitmapdoc.h"
#include "tests/common/progvars.h"
#include "tests/common/soffice.h"
#include "tests/common/tavtest.h"
#include "views/window/qgraph.h"

namespace {

struct RtfDoc : TavBitmapDoc {
    RtfDoc() : TavBitmapDoc(300, 200, true) {}
};

// The bytes of the picture's hex digits, up to the group's end.
std::vector<uint8_t> pictureBytes(const std::string& rtf, std::size_t from) {
    std::vector<uint8_t> out;
    int high = -1;
    for (std::size_t i = from; i < rtf.size() && rtf[i] != '}'; ++i) {
        const char c = rtf[i];
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(uint8_t(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

uint32_t big32(const std::vector<uint8_t>& b, std::size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

TEST(GraphRtf, A75By50GraphIsAPictureOfItsTwipsRenderedAt300Dpi) {
    RtfDoc d;
    qGraph g(&d.info, 1);
    ASSERT_DOUBLE_EQ(g.width(), 75.0);
    zDisplay* current = d.info.currentDisplay;
    qRtfOut out;
    ASSERT_EQ(g.writeRtf(out), 1);
    const std::string rtf = out.text();
    const std::string head = "{\\pict\\pngblip\\picw7507\\pich5007\\picwgoal4256\\pichgoal2839";
    ASSERT_EQ(rtf.rfind(head, 0), 0u) << rtf.substr(0, 80);
    EXPECT_EQ(rtf.find("picscale"), std::string::npos);
    EXPECT_EQ(rtf.back(), '}');
    const std::vector<uint8_t> png = pictureBytes(rtf, head.size());
    ASSERT_GT(png.size(), 33u);
    // 4256 x 2839 twips at 300 dpi.
    EXPECT_EQ(big32(png, 16), 887u);
    EXPECT_EQ(big32(png, 20), 591u);

    // The recording replayed at that size gives the same PNG.
    qMetafilePict picture;
    zSize goal;
    ASSERT_TRUE(g.recordPicture(picture, goal));
    EXPECT_EQ(goal, (zSize{4256, 2839}));
    EXPECT_EQ(picture.metafile->frame(), (zRect{0, 0, 4256, 2839}));
    zBitmap bitmap(887, 591, zRGB(255, 255, 255));
    {
        zBitmapDisplay display(bitmap);
        display.acquire();
        picture.metafile->play(display, {0, 0, 887, 591});
        display.release();
    }
    std::vector<uint8_t> expected;
    ASSERT_TRUE(encodePng(bitmap, expected));
    EXPECT_EQ(png, expected);

    // The document's display and scales are its own again.
    EXPECT_EQ(d.info.currentDisplay, current);
    EXPECT_DOUBLE_EQ(d.info.xScale, 96 / 25.4);
    EXPECT_DOUBLE_EQ(d.info.yScale, 96 / 25.4);
}

// Draws a polyline as its lines one by one, as the recording's runs of
// lines were played before they became polylines.
class LineByLineDisplay : public zBitmapDisplay {
public:
    using zBitmapDisplay::zBitmapDisplay;
    void polyline(const std::vector<zPoint>& points) override {
        if (points.empty()) return;
        moveTo(points[0].x, points[0].y);
        for (std::size_t i = 1; i < points.size(); ++i) lineTo(points[i].x, points[i].y);
    }
};

// The picture of a graph of 10^4 points (thin, thick and dashed lines,
// symbols) rendered for the RTF file has the pixels its recording gives
// played line by line.
TEST(GraphRtf, ThePictureHasThePixelsOfItsLinesDrawnOneByOne) {
    RtfDoc d;
    d.info.colorTable.setFixedColors(qRgb{0, 0, 0, 0}, qRgb{255, 255, 255, 0});
    std::vector<double> x(10000), y(10000), y2(10000), y3(60), x3(60);
    for (int i = 0; i < 10000; ++i) {
        x[i] = i * 1e-3;
        y[i] = std::sin(x[i]) + 0.1 * std::sin(x[i] * 377);
        y2[i] = 0.5 * std::cos(x[i] * 2);
    }
    for (int i = 0; i < 60; ++i) x3[i] = i / 6.0, y3[i] = -0.8 + 0.01 * i;
    qVar* vars[] = {tavRealVector("y", y), tavRealVector("x", x), tavRealVector("y2", y2), tavRealVector("y3", y3),
                    tavRealVector("x3", x3)};
    qVar* ys[] = {vars[0], vars[2], vars[3]};
    qVar* xs[] = {vars[1], vars[1], vars[4]};
    {
        qGraph g(&d.info, ys, xs, nullptr, nullptr, 3);
        g.traceStyles[0].lineWidth = 0.25f;
        g.traceStyles[1].lineWidth = 1.0f;
        g.traceStyles[1].lineStyle = 2;
        g.traceStyles[2].flags = 3;
        qMetafilePict picture;
        zSize goal;
        ASSERT_TRUE(g.recordPicture(picture, goal));
        zBitmap batched(887, 591, zRGB(255, 255, 255)), single(887, 591, zRGB(255, 255, 255));
        {
            zBitmapDisplay display(batched);
            display.acquire();
            picture.metafile->play(display, {0, 0, 887, 591});
            display.release();
        }
        {
            LineByLineDisplay display(single);
            display.acquire();
            picture.metafile->play(display, {0, 0, 887, 591});
            display.release();
        }
        batched.save(tavTmpPath("picture.png"));
        EXPECT_TRUE(batched == single);
        int ink = 0;
        for (int py = 0; py < 591; ++py)
            for (int px = 0; px < 887; ++px) ink += batched.pixel(px, py) != zRGB(255, 255, 255);
        EXPECT_GT(ink, 20000);
    }
    for (qVar* v : vars) qVar::destroy(v);
}

TEST(GraphRtf, NoRecordingWritesTheFailureText) {
    RtfDoc d;
    struct Case {
        const char* what;
        bool document;
        double width;
    } cases[] = {
        {"no document", false, 75},
        {"no width", true, 0},
        {"a negative width", true, -20},
        {"not a number", true, std::numeric_limits<double>::quiet_NaN()},
        {"beyond what a picture holds", true, 2000},
    };
    for (const Case& c : cases) {
        qGraph g(c.document ? &d.info : nullptr, 1);
        g.setWidth(c.width);
        g.setHeight(50);
        qRtfOut out;
        EXPECT_EQ(g.writeRtf(out), 1) << c.what;
        EXPECT_EQ(out.text(), "CANNOT DRAW GRAPH") << c.what;
    }
}

TEST(GraphRtfLibreOffice, ImportsOnePictureOfTheGraphsSize) {
    if (!tavHaveSoffice()) GTEST_SKIP() << "soffice is not installed";
    RtfDoc d;
    qGraph g(&d.info, 1);
    const std::string dir = tavTestTmp() + "/graphrtf";
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    {
        std::FILE* f = std::fopen((dir + "/graph.rtf").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        qRtfOut out(f);
        out.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard ");
        ASSERT_EQ(g.writeRtf(out), 1);
        out.write("\\par}");
        ASSERT_TRUE(out.flush());
        std::fclose(f);
    }
    const TavSofficeRun run = tavSofficeConvert(dir, "graph.rtf", "fodt");
    ASSERT_TRUE(run.converted) << run.report;
    const std::string xml = tavFileBytes(run.output);
    ASSERT_FALSE(xml.empty()) << run.report;
    // The frame's size, in whichever unit the converter writes.
    const std::regex frame("<draw:frame[^>]*svg:width=\"([0-9.]+)(cm|in|mm)\"[^>]*svg:height=\"([0-9.]+)(cm|in|mm)\"");
    auto cm = [](const std::string& v, const std::string& unit) {
        const double x = std::stod(v);
        return unit == "in" ? x * 2.54 : unit == "mm" ? x / 10 : x;
    };
    int frames = 0;
    double w = 0, h = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), frame); it != std::sregex_iterator(); ++it) {
        ++frames;
        w = cm((*it)[1], (*it)[2]);
        h = cm((*it)[3], (*it)[4]);
    }
    EXPECT_EQ(frames, 1);
    EXPECT_NEAR(w, 7.51, 0.006);
    EXPECT_NEAR(h, 5.01, 0.006);
    EXPECT_NE(xml.find("<draw:image"), std::string::npos);
}

}  // namespace

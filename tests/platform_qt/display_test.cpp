// Displays: the drawing rules the system's painting code relies on,
// checked at computed pixels of bitmap displays, and the recording display
// whose replay equals direct drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/qt/qfixbitmap.h"
#include "platform/qt/zdisplay.h"
#include "qt_test_util.h"

namespace {

const zColor kWhite = zRGB(255, 255, 255), kBlack = zRGB(0, 0, 0);

int countPixels(const zBitmap& b, zColor c) {
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) n += b.pixel(x, y) == c;
    return n;
}

TEST(Display, RectanglesExcludeRightAndBottom) {
    testApp();
    zBitmap b(20, 20);
    zBitmapDisplay d(b);
    ASSERT_TRUE(d.acquire());
    d.fillRect({2, 3, 7, 9}, kBlack);
    d.release();
    EXPECT_EQ(countPixels(b, kBlack), 5 * 6);
    EXPECT_EQ(b.pixel(2, 3), kBlack);
    EXPECT_EQ(b.pixel(6, 8), kBlack);
    EXPECT_EQ(b.pixel(7, 8), kWhite);
    EXPECT_EQ(b.pixel(6, 9), kWhite);
}

TEST(Display, LineStopsBeforeItsEnd) {
    testApp();
    struct Case { int x0, y0, x1, y1, pixels; };
    const Case cases[] = {{0, 0, 10, 0, 10}, {3, 2, 3, 12, 10}, {0, 0, 7, 7, 7}, {10, 5, 0, 5, 10}};
    for (const Case& c : cases) {
        zBitmap b(20, 20);
        zBitmapDisplay d(b);
        d.acquire();
        d.moveTo(c.x0, c.y0);
        d.lineTo(c.x1, c.y1);
        d.release();
        EXPECT_EQ(countPixels(b, kBlack), c.pixels) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        EXPECT_EQ(b.pixel(c.x0, c.y0), kBlack);
        EXPECT_EQ(b.pixel(c.x1, c.y1), kWhite);
        EXPECT_EQ(d.currentPosition(), (zPoint{c.x1, c.y1}));
    }
}

// A line whose ends lie further apart than an int reaches (a graph's error
// bar or trace far off the page) crosses the bitmap as the part of it in
// view, one step short of its end as every line: the ends' difference is
// no int.
TEST(Display, LineWithFarEndsCrossesTheBitmap) {
    testApp();
    const int far = 1073741824, top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
    struct Case { int x0, y0, x1, y1; bool row, column, diagonal; };
    const Case cases[] = {
        {-1073741641, 5, 1073742007, 5, true, false, false},
        {1073742007, 5, -1073741641, 5, true, false, false},
        {bottom, 5, top, 5, true, false, false},
        {7, -far - 9, 7, far + 9, false, true, false},
        {7, top, 7, bottom, false, true, false},
        {-far, -far, far, far, false, false, true},
    };
    for (const Case& c : cases) {
        for (const bool asPolyline : {false, true}) {
            zBitmap b(20, 20);
            zBitmapDisplay d(b);
            d.acquire();
            if (asPolyline) {
                d.polyline({{c.x0, c.y0}, {c.x1, c.y1}});
            } else {
                d.moveTo(c.x0, c.y0);
                d.lineTo(c.x1, c.y1);
            }
            d.release();
            SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1
                                            << (asPolyline ? " as a polyline" : ""));
            EXPECT_EQ(countPixels(b, kBlack), 20);
            for (int i = 0; i < 20; ++i) {
                if (c.row) EXPECT_EQ(b.pixel(i, 5), kBlack) << i;
                if (c.column) EXPECT_EQ(b.pixel(7, i), kBlack) << i;
                if (c.diagonal) EXPECT_EQ(b.pixel(i, i), kBlack) << i;
            }
        }
    }
}

// A polyline sets the pixels of its lines drawn one by one, whichever way
// the display draws it, and so does a recording of the lines replayed (its
// run of lines plays as one polyline): chains that stay in a pixel column
// for a while (as a graph's merged trace does), long jumps, steps back,
// repeated points, a clip, a window origin, a scaling mapping, thick,
// dashed and XOR pens.
TEST(Display, PolylineSetsThePixelsOfItsLines) {
    testApp();
    std::mt19937 random(6667);
    std::uniform_int_distribution<int> pick(0, 99), row(-30, 150), step(-1, 2);
    struct Setting {
        const char* what;
        zPen pen;
        zRop rop;
        bool clip, origin, scaled = false;
    };
    const Setting settings[] = {
        {"plain", zPen{zPenStyle::Solid, 1, zRGB(200, 0, 0)}, zRop::CopyPen, false, false},
        {"width 0, clipped", zPen{zPenStyle::Solid, 0, zRGB(0, 0, 200)}, zRop::CopyPen, true, false},
        {"window origin", zPen{zPenStyle::Solid, 1, zRGB(0, 90, 0)}, zRop::CopyPen, true, true},
        {"thick", zPen{zPenStyle::Solid, 3, zRGB(0, 0, 0)}, zRop::CopyPen, false, false},
        {"xor", zPen{zPenStyle::Solid, 1, zRGB(255, 255, 255)}, zRop::XorPen, false, false},
        {"dashed", zPen{zPenStyle::Dash, 1, zRGB(0, 0, 0)}, zRop::CopyPen, false, false},
        {"scaled", zPen{zPenStyle::Solid, 1, zRGB(0, 0, 0)}, zRop::CopyPen, true, false, true},
        {"scaled and thick", zPen{zPenStyle::Solid, 4, zRGB(90, 0, 90)}, zRop::CopyPen, false, true, true},
    };
    for (const Setting& setting : settings)
        for (int chain = 0; chain < 8; ++chain) {
            std::vector<zPoint> points;
            int x = pick(random) / 10 - 5, y = row(random);
            const int length = chain == 0 ? 2 : 20 + 300 * chain;
            for (int i = 0; i < length; ++i) {
                points.push_back({x, y});
                const int p = pick(random);
                if (p < 60) y = row(random);  // a column's next point
                else if (p < 70) x += step(random), y += step(random);
                else if (p < 75) {}  // the same point again
                else if (p < 97) x += 1, y = row(random);
                else x = pick(random) + 10, y = row(random);  // far away
            }
            // Drawn line by line, as a polyline, recorded line by line and
            // replayed.
            zBitmap pictures[3] = {zBitmap(120, 120), zBitmap(120, 120), zBitmap(120, 120)};
            zMetafile mf;
            for (int way = 0; way < 3; ++way) {
                zBitmapDisplay bitmapDisplay(pictures[way]);
                zRecordDisplay recording(mf, {0, 0, 120, 120});
                zDisplay& d = way == 2 ? static_cast<zDisplay&>(recording) : bitmapDisplay;
                d.acquire();
                if (setting.clip) d.setClip({7, 11, 101, 97});
                if (setting.origin) d.setWindowOrg(-4, 9);
                if (setting.scaled) {
                    d.setWindowExt(100, 100);
                    d.setViewportExt(237, 173);
                }
                d.setPen(setting.pen);
                d.setRop(setting.rop);
                if (way == 1) {
                    d.polyline(points);
                } else {
                    d.moveTo(points[0].x, points[0].y);
                    for (std::size_t i = 1; i < points.size(); ++i) d.lineTo(points[i].x, points[i].y);
                }
                EXPECT_EQ(d.currentPosition(), points.back());
                d.release();
                if (way == 2) {
                    bitmapDisplay.acquire();
                    bitmapDisplay.playMetafile(mf, {0, 0, 120, 120});
                    bitmapDisplay.release();
                }
            }
            EXPECT_TRUE(pictures[0] == pictures[1]) << setting.what << ", chain " << chain;
            EXPECT_TRUE(pictures[0] == pictures[2]) << setting.what << ", chain " << chain << ", replayed";
            if (chain == 7) {
                EXPECT_LT(countPixels(pictures[1], kWhite), 120 * 120 - 500) << setting.what;
            }
        }
}

TEST(Display, XorPenOnWhite) {
    testApp();
    zBitmap b(10, 10);
    zBitmapDisplay d(b);
    d.acquire();
    d.setRop(zRop::XorPen);
    d.fillRect({0, 0, 5, 5}, zRGB(128, 0, 128));
    d.release();
    EXPECT_EQ(b.pixel(2, 2), zRGB(127, 255, 127));
    EXPECT_EQ(b.pixel(7, 7), kWhite);
    // XOR twice restores.
    d.acquire();
    d.setRop(zRop::XorPen);
    d.fillRect({0, 0, 5, 5}, zRGB(128, 0, 128));
    d.release();
    EXPECT_EQ(b.pixel(2, 2), kWhite);
    // Inverting a rectangle.
    d.acquire();
    d.invertRect({1, 1, 3, 3});
    d.release();
    EXPECT_EQ(b.pixel(1, 1), kBlack);
    EXPECT_EQ(b.pixel(3, 3), kWhite);
}

TEST(Display, OpaqueTextFillsItsCellsTransparentDoesNot) {
    testApp();
    zFont f("Arial", -20);
    for (zBackMode mode : {zBackMode::Opaque, zBackMode::Transparent}) {
        zBitmap b(100, 40);
        zBitmapDisplay d(b);
        d.acquire();
        d.selectFont(&f);
        d.setBackMode(mode);
        d.setBackColor(zRGB(0, 0, 255));
        d.setTextColor(zRGB(255, 0, 0));
        d.textOut(10, 5, "ii");
        d.release();
        const int w = f.textWidth("ii"), h = f.metrics().height;
        const int blue = countPixels(b, zRGB(0, 0, 255));
        if (mode == zBackMode::Opaque) {
            // The cells' corners are background; nothing outside them is.
            EXPECT_EQ(b.pixel(10, 5), zRGB(0, 0, 255));
            EXPECT_EQ(b.pixel(10 + w - 1, 5 + h - 1), zRGB(0, 0, 255));
            EXPECT_EQ(b.pixel(10 + w, 5), kWhite);
            EXPECT_EQ(b.pixel(10, 5 + h), kWhite);
            EXPECT_GT(blue, w * h / 2);
        } else {
            EXPECT_EQ(blue, 0);
        }
        // Text sits in its cell: ink only inside it.
        int outside = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                if (zRed(b.pixel(x, y)) > 200 && zGreen(b.pixel(x, y)) < 100 && !(zRect{10, 5, 10 + w, 5 + h}.contains(x, y)))
                    ++outside;
        EXPECT_EQ(outside, 0);
    }
}

TEST(Display, CellGridPlacesEveryGlyphAtItsCell) {
    testApp();
    zFont f("Courier New", -16);
    zBitmap b(200, 30);
    zBitmapDisplay d(b);
    d.acquire();
    d.selectFont(&f);
    d.setBackMode(zBackMode::Transparent);
    d.textOutCells(0, 0, "||||", 15);
    d.release();
    // Each bar's ink starts in its own 15-pixel cell.
    for (int i = 0; i < 4; ++i) {
        int ink = 0;
        for (int x = i * 15; x < i * 15 + 15; ++x)
            for (int y = 0; y < 30; ++y) ink += zRed(b.pixel(x, y)) < 128;
        EXPECT_GT(ink, 5) << "cell " << i;
    }
}

TEST(Display, EscapementNineHundredDrawsUpward) {
    testApp();
    zFont flat("Arial", -20), up("Arial", -20, zFW_NORMAL, false, false, 900);
    auto inkBox = [](const zBitmap& b) {
        zRect r{b.width(), b.height(), -1, -1};
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                if (zRed(b.pixel(x, y)) < 128) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    };
    zBitmap a(200, 200), b(200, 200);
    for (auto [bmp, font] : {std::pair{&a, &flat}, std::pair{&b, &up}}) {
        zBitmapDisplay d(*bmp);
        d.acquire();
        d.selectFont(font);
        d.setBackMode(zBackMode::Transparent);
        d.textOut(100, 100, "WWWWW");
        d.release();
    }
    keepScreenshot(b, "escapement_900");
    const zRect flatBox = inkBox(a), upBox = inkBox(b);
    EXPECT_GT(flatBox.width(), flatBox.height());
    EXPECT_GT(upBox.height(), upBox.width());
    // It runs up from the origin: all ink above y = 100, right of x = 100.
    EXPECT_LE(upBox.bottom, 101);
    EXPECT_GE(upBox.left, 100);
    EXPECT_NEAR(upBox.height(), flatBox.width(), 2);
}

// A part of a bitmap lands with its top left at the point, directly and
// replayed from a recording; nothing around it changes.
TEST(Display, BitmapPartCopiesOnlyThePart) {
    testApp();
    zBitmap source(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) source.setPixel(x, y, zRGB(x * 8, y * 12, 99));
    const zRect part{4, 3, 21, 15};
    for (int replayed = 0; replayed < 2; ++replayed) {
        zBitmap target(60, 50, zRGB(255, 255, 255));
        zMetafile mf;
        {
            zBitmapDisplay direct(target);
            zRecordDisplay recording(mf, {0, 0, 60, 50});
            zDisplay& d = replayed ? static_cast<zDisplay&>(recording) : direct;
            d.acquire();
            d.drawBitmapPart(10, 7, source, part);
            d.release();
            if (replayed) {
                direct.acquire();
                direct.playMetafile(mf, {0, 0, 60, 50});
                direct.release();
            }
        }
        int wrong = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 60; ++x) {
                const int sx = x - 10 + part.left, sy = y - 7 + part.top;
                const bool inside = sx >= part.left && sx < part.right && sy >= part.top && sy < part.bottom;
                wrong += target.pixel(x, y) != (inside ? source.pixel(sx, sy) : zRGB(255, 255, 255));
            }
        EXPECT_EQ(wrong, 0) << (replayed ? "replayed" : "direct");
    }
}

void drawScene(zDisplay& d, const zFont& font, const zBitmap& picture) {
    d.setTextColor(zRGB(10, 20, 200));
    d.setBackColor(zRGB(250, 240, 10));
    d.selectFont(&font);
    d.textOut(3, 4, "Tavoret ~ 1.7");
    d.setPen(zPen{zPenStyle::Solid, 1, zRGB(200, 0, 0)});
    d.moveTo(0, 40);
    d.lineTo(120, 60);
    d.pushBrush(zBrush{false, zRGB(0, 128, 0)});
    d.rectangle({10, 70, 60, 95});
    d.ellipse({70, 70, 110, 95});
    d.popBrush();
    d.setRop(zRop::XorPen);
    d.fillRect({5, 5, 40, 20}, zRGB(128, 0, 128));
    d.setRop(zRop::CopyPen);
    d.drawBitmap(100, 5, picture);
    d.setWindowOrg(-5, -5);
    d.polygon({{0, 100}, {20, 110}, {5, 115}});
}

TEST(Display, ReplayEqualsDirectDrawing) {
    testApp();
    zFont font("Times New Roman", -15, zFW_BOLD, true);
    zBitmap picture(8, 8, zRGB(90, 90, 90));
    zBitmap direct(130, 130), replayed(130, 130), doubled(260, 260);
    {
        zBitmapDisplay d(direct);
        d.acquire();
        drawScene(d, font, picture);
        d.release();
    }
    zMetafile mf;
    {
        zRecordDisplay rec(mf, {0, 0, 130, 130});
        rec.acquire();
        drawScene(rec, font, picture);
        rec.release();
    }
    EXPECT_GT(mf.recordCount(), 10u);
    {
        zBitmapDisplay d(replayed);
        d.acquire();
        d.playMetafile(mf, {0, 0, 130, 130});
        // The target's state comes back after the replay.
        EXPECT_EQ(d.rop(), zRop::CopyPen);
        EXPECT_EQ(d.windowOrg(), (zPoint{0, 0}));
        EXPECT_EQ(d.brushDepth(), 1u);
        d.release();
    }
    keepScreenshot(direct, "metafile_direct");
    EXPECT_TRUE(direct == replayed);
    {
        zBitmapDisplay d(doubled);
        d.acquire();
        mf.play(d, {0, 0, 260, 260});
        d.release();
    }
    keepScreenshot(doubled, "metafile_doubled");
    // Scaled: the rectangle's green interior lands at twice its place.
    EXPECT_EQ(direct.pixel(30, 85), zRGB(0, 128, 0));
    EXPECT_EQ(doubled.pixel(60, 170), zRGB(0, 128, 0));
    EXPECT_EQ(doubled.pixel(205, 15), zRGB(90, 90, 90));  // the picture at (100,5) doubled
}

TEST(Display, MappingModesScaleAndMove) {
    testApp();
    zBitmap b(100, 100);
    zBitmapDisplay d(b);
    d.acquire();
    d.setWindowExt(10, 10);
    d.setViewportExt(50, 50);
    d.setViewportOrg(10, 10);
    d.fillRect({0, 0, 2, 2}, kBlack);  // 10 px squares from (10,10)
    d.release();
    EXPECT_EQ(countPixels(b, kBlack), 100);
    EXPECT_EQ(b.pixel(10, 10), kBlack);
    EXPECT_EQ(b.pixel(19, 19), kBlack);
    EXPECT_EQ(b.pixel(20, 20), kWhite);
}

// The visible box: every coordinate unless drawing (or recording); the
// surface mapped back through the window and viewport, one pixel around,
// within the clip.
TEST(Display, VisibleBoxIsTheSurfaceInLogicalUnitsWithinTheClip) {
    testApp();
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    const zRect everything{kMin, kMin, kMax, kMax};
    zBitmap b(100, 80);
    zBitmapDisplay d(b);
    EXPECT_EQ(d.visibleBox(), everything);
    d.acquire();
    EXPECT_EQ(d.visibleBox(), (zRect{-1, -1, 101, 81}));
    d.setWindowOrg(300, -40);
    EXPECT_EQ(d.visibleBox(), (zRect{299, -41, 401, 41}));
    // Ten logical units to fifty pixels, the viewport's origin at (10, 10).
    d.setWindowOrg(0, 0);
    d.setWindowExt(10, 10);
    d.setViewportExt(50, 50);
    d.setViewportOrg(10, 10);
    EXPECT_EQ(d.visibleBox(), (zRect{-3, -3, 19, 15}));
    d.setClip({2, -20, 40, 6});
    EXPECT_EQ(d.visibleBox(), (zRect{2, -3, 19, 6}));
    d.release();
    EXPECT_EQ(d.visibleBox(), everything);

    zMetafile picture;
    zRecordDisplay rec(picture, zRect{0, 0, 50, 50});
    rec.acquire();
    EXPECT_EQ(rec.visibleBox(), everything);
    rec.release();
}

TEST(Display, PdfAndPrinterDisplaysWriteFiles) {
    testApp();
    const std::string pdf = std::string(TAV_TEST_TMP) + "/display.pdf";
    std::remove(pdf.c_str());
    {
        zPdfDisplay d(pdf, 210, 297, 300);
        EXPECT_EQ(d.logPixelsX(), 300);
        zFont f("Arial", -40);
        ASSERT_TRUE(d.acquire());
        d.selectFont(&f);
        d.textOut(100, 100, "page one");
        EXPECT_TRUE(d.newPage());
        d.textOut(100, 100, "page two");
        d.release();
    }
    FILE* fp = std::fopen(pdf.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    char head[5] = {};
    EXPECT_EQ(std::fread(head, 1, 4, fp), 4u);
    std::fclose(fp);
    EXPECT_STREQ(head, "%PDF");
}

// Recordings from outside bytes: the writer records any call, so the bytes
// of a drawing with extreme coordinates are what a crafted file holds. The
// recording as drawn plays without overflow (under UBSan a signed overflow
// ends the test), and its bytes are refused when a coordinate, cell or
// extent lies beyond what the drawing layer takes.
TEST(Recording, ExtremeCoordinatesPlayWithoutOverflowAndTheirBytesAreRefused) {
    testApp();
    const zBitmap tile(2, 2, kBlack);
    zFont font("Courier New", -16);
    constexpr int far = zMetafile::MAX_COORD;
    struct Case {
        const char* what;
        std::function<void(zDisplay&)> draw;
        bool reads;
    };
    const Case cases[] = {
        {"clip", [](zDisplay& d) { d.setClip({-2147483643, 0, 9, 10}); d.fillRect({0, 0, 10, 10}, kBlack); }, false},
        {"stretch", [&](zDisplay& d) { d.stretchBitmap({-2147483643, 0, 9, 9}, tile); }, false},
        {"cells", [&](zDisplay& d) { d.selectFont(&font); d.textOutCells(0, 20, "AAAAAAAAAAAAAAAA", 134744072); },
         false},
        {"opaque text at the edge",
         [&](zDisplay& d) {
             d.selectFont(&font);
             d.setBackMode(zBackMode::Opaque);
             d.textOut(2147483600, 2147483600, "WWWW");
         },
         false},
        {"window extent", [](zDisplay& d) { d.setWindowExt(2147483647, -2147483647); }, false},
        {"pixel", [](zDisplay& d) { d.setPixel(far + 1, 0, kBlack); }, false},
        {"polyline", [](zDisplay& d) { d.polyline({{0, 0}, {-far - 1, 5}}); }, false},
        {"bitmap part", [&](zDisplay& d) { d.drawBitmapPart(0, 0, tile, {0, 0, 1, far + 1}); }, false},
        {"at the edge of the range",
         [&](zDisplay& d) {
             d.selectFont(&font);
             d.setBackMode(zBackMode::Opaque);
             d.setClip({-far, -far, far, far});
             d.textOutCells(0, 0, "AAAAAAAAAAAAAAAA", far);
             d.textOut(far, far, "WWWW");
             d.stretchBitmap({-far, -far, far, far}, tile);
             d.fillRect({-far, -far, far, far}, kBlack);
             d.moveTo(-far, -far);
             d.lineTo(far, far);
         },
         true},
    };
    for (const Case& c : cases) {
        zMetafile mf;
        {
            zRecordDisplay rec(mf, {0, 0, 160, 160});
            rec.acquire();
            c.draw(rec);
            rec.release();
        }
        zBitmap out(160, 160);
        zBitmapDisplay d(out);
        d.acquire();
        mf.play(d, {0, 0, 160, 160});
        zMetafile read;
        EXPECT_EQ(read.readBytes(mf.bytes().data(), mf.bytes().size()), c.reads) << c.what;
        read.play(d, {0, 0, 160, 160});
        d.release();
    }
}

// A recording whose frame is one pixel (or a few) wide and ten thousand
// high, played into a square: its text would be stretched 160 times across
// and squeezed 64 times, a glyph the font engine cannot make. It reads
// (every size in it is one a display takes) and plays without that text;
// the fill drawn with it still lands.
TEST(Recording, AFrameOfAnotherShapePlaysWithoutOversizedGlyphs) {
    testApp();
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{1, -16}, Case{1, -1000}, Case{1, -16384}, Case{20, -1000}, Case{300, -16}}) {
        const int height = c.height;
        zMetafile mf;
        {
            zRecordDisplay rec(mf, {0, 0, c.width, 10270});
            rec.acquire();
            zFont f("Courier New", height);
            rec.selectFont(&f);
            rec.setBackMode(zBackMode::Opaque);
            rec.textOut(0, 5000, "Tavoret");
            rec.textOutCells(0, 6000, "Tavoret", 3);
            rec.fillRect({0, 0, c.width, 5135}, kBlack);
            rec.release();
        }
        zMetafile read;
        ASSERT_TRUE(read.readBytes(mf.bytes().data(), mf.bytes().size())) << height;
        zBitmap out(160, 160);
        zBitmapDisplay d(out);
        d.acquire();
        read.play(d, {0, 0, 160, 160});
        d.release();
        EXPECT_EQ(out.pixel(80, 40), kBlack) << height;
    }
}

TEST(FixBitmap, RecolouringChangesOnlyTheThreeGreys) {
    testApp();
    qFixBitmap::setDesignFaceColor(zRGB(192, 192, 192));
    zBitmap b(4, 1);
    b.setPixel(0, 0, zRGB(192, 192, 192));
    b.setPixel(1, 0, zRGB(128, 128, 128));
    b.setPixel(2, 0, zRGB(255, 255, 255));
    b.setPixel(3, 0, zRGB(0, 0, 128));
    zBitmap same = b;
    // The desktop's colours equal the design's: nothing changes.
    qFixBitmap::fixColors(same, zRGB(192, 192, 192), zRGB(128, 128, 128), zRGB(255, 255, 255));
    EXPECT_TRUE(same == b);
    qFixBitmap::fixColors(b, zRGB(239, 239, 239), zRGB(160, 160, 160), zRGB(250, 250, 250));
    EXPECT_EQ(b.pixel(0, 0), zRGB(239, 239, 239));
    EXPECT_EQ(b.pixel(1, 0), zRGB(160, 160, 160));
    EXPECT_EQ(b.pixel(2, 0), zRGB(250, 250, 250));
    EXPECT_EQ(b.pixel(3, 0), zRGB(0, 0, 128));
    // The design face is read from a reference picture's top-left pixel.
    zBitmap ref(2, 2, zRGB(200, 200, 200));
    qFixBitmap::setDesignFaceColorFrom(ref);
    EXPECT_EQ(qFixBitmap::designFaceColor(), zRGB(200, 200, 200));
    qFixBitmap::setDesignFaceColor(zRGB(192, 192, 192));
}

}  // namespace

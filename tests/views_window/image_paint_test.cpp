// Painting an image, checked at computed pixels of the cached bitmap (the
// screen) or of a bitmap display standing for a printer: grey levels of a
// small matrix, the four orientations with flips, shrinking by blocks with
// its partial last line, fractional enlarging with blended strips, the
// colour tables, packed RGB, the message of an undefined image, cropping by
// a typed scale, and a refresh that redraws only the image area.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <tuple>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/qt/zbitmaprows.h"
#include "tests/views_window/image_fixture.h"

namespace {

int greyAt(const zBitmap& b, int x, int y) { return zRed(b.pixel(x, y)); }

// The matrix [[0,1],[2,3],[4,5]] (3 rows, 2 columns) at zoom n.
struct SmallImage {
    ImageDoc d;
    ImageVars v;
    qImage im{&d.info, 1};
    explicit SmallImage(int n = 4) {
        bareImage(im);
        im.binding.bound[qImageTrace::IMAGE] = v.matrix({{0, 1}, {2, 3}, {4, 5}});
        im.adoptDataExtent();
        setZoom(n);
    }
    void setZoom(int n) {
        im.zoom = int16_t(n);
        im.updatePixelsPerElement();
        int w = 0, h = 0;
        im.dataDimensions(w, h);
        im.windowWidth = n > 0 ? w * n : w / -n;
        im.windowHeight = n > 0 ? h * n : h / -n;
        im.computeScales(1);
    }
    // The grey of cell (column from the left, row from the top) at zoom n.
    int cell(int col, int row, int n) {
        const zRect a = im.layout.area;
        return greyAt(*im.cachedBitmap, a.left + col * n + n / 2, a.top + row * n + n / 2);
    }
};

TEST(ImagePaint, GreyLevelsAtZoomOne) {
    SmallImage s(1);
    s.d.paintOnScreen(s.im);
    ASSERT_TRUE(s.im.cachedBitmap);
    const zRect a = s.im.layout.area;
    const zBitmap& b = *s.im.cachedBitmap;
    EXPECT_EQ(greyAt(b, a.left, a.bottom - 1), 0);
    EXPECT_EQ(greyAt(b, a.left + 1, a.bottom - 1), 51);
    EXPECT_EQ(greyAt(b, a.left, a.top), 204);
    EXPECT_EQ(greyAt(b, a.left + 1, a.top), 255);
    EXPECT_EQ(a.height(), 3);
    EXPECT_EQ(a.width(), 2);
}

TEST(ImagePaint, OrientationsAndFlips) {
    // Element values top row first; 51 grey per unit.
    const struct {
        int orientation;
        uint8_t flags;
        std::vector<std::vector<int>> grid;
    } cases[] = {
        {0, 0, {{4, 5}, {2, 3}, {0, 1}}},
        {0, qImage::FLIP_H, {{5, 4}, {3, 2}, {1, 0}}},
        {0, qImage::FLIP_V, {{0, 1}, {2, 3}, {4, 5}}},
        {1, 0, {{0, 2, 4}, {1, 3, 5}}},
        {1, qImage::FLIP_H, {{4, 2, 0}, {5, 3, 1}}},
        {2, 0, {{1, 0}, {3, 2}, {5, 4}}},
        {3, 0, {{5, 3, 1}, {4, 2, 0}}},
        {3, qImage::FLIP_V, {{4, 2, 0}, {5, 3, 1}}},
    };
    for (const auto& c : cases) {
        SmallImage s(1);
        s.im.orientation = uint8_t(c.orientation);
        s.im.imageFlags = c.flags;
        s.setZoom(4);
        s.d.paintOnScreen(s.im);
        for (std::size_t r = 0; r < c.grid.size(); ++r)
            for (std::size_t col = 0; col < c.grid[r].size(); ++col)
                EXPECT_EQ(s.cell(int(col), int(r), 4), c.grid[r][col] * 51)
                    << "orientation " << c.orientation << " flags " << int(c.flags) << " at " << col << "," << r;
    }
}

TEST(ImagePaint, ShrinkSumsBlocks) {
    ImageDoc d;
    ImageVars v;
    qImage im(&d.info, 1);
    bareImage(im);
    std::vector<std::vector<double>> rows(5, std::vector<double>(5));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) rows[r][c] = r * 5 + c;
    im.binding.bound[qImageTrace::IMAGE] = v.matrix(rows);
    // Value scale 0..25.6: a level is ten times the value.
    im.valueScale.flags = 0;
    im.valueScale.from = 0;
    im.valueScale.to = 25.6L;
    im.zoom = -2;
    im.updatePixelsPerElement();
    im.windowWidth = im.windowHeight = 2;
    im.computeScales(1);
    d.paintOnScreen(im);
    const zBitmap& b = *im.cachedBitmap;
    const zRect a = im.layout.area;
    // Orientation 0 lays rows from the last: the top line holds rows 3
    // and 4, the next rows 1 and 2, the last (one row past the area) row 0
    // alone, summed over two elements and divided by 4.
    auto level = [](double value) { return std::min(255, int(std::floor(value / 25.6 * 256))); };
    const int top = a.bottom - 2;
    EXPECT_EQ(greyAt(b, a.left, top), level((15 + 16 + 20 + 21) / 4.0));
    EXPECT_EQ(greyAt(b, a.left + 1, top), level((17 + 18 + 22 + 23) / 4.0));
    EXPECT_EQ(greyAt(b, a.left, top + 1), level((5 + 6 + 10 + 11) / 4.0));
    EXPECT_EQ(greyAt(b, a.left, top + 2), level((0 + 1) / 4.0));
    EXPECT_EQ(greyAt(b, a.left + 1, top + 2), level((2 + 3) / 4.0));
    // The fifth column is dropped: the third pixel is background.
    EXPECT_EQ(greyAt(b, a.left + 2, top), 255);
}

TEST(ImagePaint, FractionalCellsBlendStrips) {
    ImageDoc d;
    ImageVars v;
    // A printer-kind display: the document's display is a bitmap at 2.5
    // times the screen's scale, so each element takes 2.5 pixels.
    d.info.xScale = d.info.yScale = 2.5 * 96 / 25.4;
    qImage im(&d.info, 1);
    bareImage(im);
    im.binding.bound[qImageTrace::IMAGE] = v.matrix({{0, 100, 200, 100}});
    im.valueScale.flags = 0;
    im.valueScale.from = 0;
    im.valueScale.to = 256;
    im.windowWidth = 4;
    im.windowHeight = 1;
    d.bitmap.fill(zRGB(7, 7, 7));
    qDrawTarget target{d.display.get(), {0, 0, 600, 600}, false};
    im.paint(10, 110, 100, 100, 0, target, 0);
    const zRect a = im.layout.area;
    const int y = a.bottom - 1;
    const int x0 = int(std::floor(a.left + 0.5));
    // 2 px of element 0, a strip of half 0 and half 100, 2 px of 100,
    // then again 2 px of 200, a strip of (200 + 100) / 2, 2 px of 100.
    const int expected[] = {0, 0, 50, 100, 100, 200, 200, 150, 100, 100};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(greyAt(d.bitmap, x0 + i, y), expected[i]) << i;
    // The one row's own strip below it has no next row: half the value.
    EXPECT_EQ(greyAt(d.bitmap, x0 + 5, y + 1), 100);
    EXPECT_EQ(greyAt(d.bitmap, x0 + 2, y - 1), 50);
}

TEST(ImagePaint, ColourTables) {
    struct Case {
        const char* what;
        int kind;  // 0 scalar, 1 vector, 2 matrix
        std::vector<std::vector<double>> table;
        // The colours of values 0, 1 and 5 (range 0..5).
        zColor c0, c1, c5;
    };
    const Case cases[] = {
        {"one level", 0, {{1}}, zRGB(0, 0, 0), zRGB(0, 0, 0), zRGB(0, 0, 0)},
        {"300 levels", 0, {{300}}, zRGB(0, 0, 0), zRGB(51, 51, 51), zRGB(255, 255, 255)},
        {"-3 levels", 0, {{-3}}, zRGB(0, 0, 0), zRGB(51, 51, 51), zRGB(255, 255, 255)},
        {"16 levels", 0, {{16}}, zRGB(0, 0, 0), zRGB(51, 51, 51), zRGB(255, 255, 255)},
        {"grey vector", 1, {{10, 300, -4}}, zRGB(10, 10, 10), zRGB(10, 10, 10), zRGB(0, 0, 0)},
        {"colour matrix", 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}}, zRGB(255, 0, 0),
         zRGB(0, 0, 0) + zRGB(255, 0, 0), zRGB(9, 9, 9)},
        {"two columns", 2, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}, zRGB(0, 0, 0), zRGB(51, 51, 51), zRGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SmallImage s(1);
        qVar* t = c.kind == 0 ? s.v.scalar(c.table[0][0], "t")
                  : c.kind == 1 ? s.v.vector(c.table[0], "t")
                                : s.v.matrix(c.table, "t");
        s.im.binding.bound[qImageTrace::TABLE] = t;
        s.setZoom(4);
        s.d.paintOnScreen(s.im);
        EXPECT_EQ(s.im.cachedBitmap->pixel(s.im.layout.area.left + 1, s.im.layout.area.bottom - 2), c.c0) << c.what;
        EXPECT_EQ(s.im.cachedBitmap->pixel(s.im.layout.area.left + 5, s.im.layout.area.bottom - 2), c.c1) << c.what;
        EXPECT_EQ(s.im.cachedBitmap->pixel(s.im.layout.area.left + 5, s.im.layout.area.top + 1), c.c5) << c.what;
    }
}

TEST(ImagePaint, PackedRgb) {
    SmallImage s(1);
    s.im.binding.bound[qImageTrace::IMAGE] = s.v.matrix({{255.0 * 65536, 255}, {NAN, 1e12}, {65280, 0}});
    s.im.imageFlags = qImage::RGB;
    s.im.binding.bound[qImageTrace::TABLE] = s.v.scalar(1, "t");  // ignored
    s.setZoom(4);
    s.d.paintOnScreen(s.im);
    EXPECT_EQ(s.cell(0, 2, 4), 255);  // red: its red channel
    EXPECT_EQ(s.im.cachedBitmap->pixel(s.im.layout.area.left + 1, s.im.layout.area.bottom - 2), zRGB(255, 0, 0));
    EXPECT_EQ(s.im.cachedBitmap->pixel(s.im.layout.area.left + 5, s.im.layout.area.bottom - 2), zRGB(0, 0, 255));
    EXPECT_EQ(s.im.cachedBitmap->pixel(s.im.layout.area.left + 1, s.im.layout.area.bottom - 6), zRGB(0, 0, 0));
    EXPECT_EQ(s.im.cachedBitmap->pixel(s.im.layout.area.left + 5, s.im.layout.area.bottom - 6), zRGB(0, 0, 0));
    EXPECT_EQ(s.im.cachedBitmap->pixel(s.im.layout.area.left + 1, s.im.layout.area.top + 1), zRGB(0, 255, 0));
}

TEST(ImagePaint, UndefinedImageMessage) {
    ImageDoc d;
    qImage im(&d.info, 1);
    im.binding.setImageName("m");
    im.computeScales(1);
    d.paintOnScreen(im);
    ASSERT_TRUE(im.cachedBitmap);
    const zRect m = im.layout.message;
    const int top = (m.top + m.bottom) / 2 - 10;
    // Ink in the rows of the text from its top; none above it.
    bool inkBelow = false, inkAbove = false;
    for (int y = m.top; y < m.bottom; ++y)
        for (int x = m.left; x < m.left + 120; ++x) {
            const bool ink = zRed(im.cachedBitmap->pixel(x, y)) < 128;
            if (!ink) continue;
            if (y >= top && y < top + 16) inkBelow = true;
            else inkAbove = true;
        }
    EXPECT_TRUE(inkBelow);
    EXPECT_FALSE(inkAbove);
    EXPECT_EQ(im.changedParts & qImage::MATRIX_STALE, qImage::MATRIX_STALE);
}

TEST(ImagePaint, TypedScaleCropsAndLeavesEmptyCells) {
    SmallImage s(4);
    qGraphScale& x = s.im.xAxes.scale;
    x.flags = 0;
    x.from = -1;
    x.to = 2;
    x.fromText = "-1";
    x.toText = "2";
    s.im.windowWidth = 12;  // 3 columns of 4
    s.im.windowHeight = 12;
    s.im.computeScales(1);
    s.d.paintOnScreen(s.im);
    EXPECT_EQ(s.cell(0, 2, 4), 255);  // the empty column: background
    EXPECT_EQ(s.cell(1, 2, 4), 0);
    EXPECT_EQ(s.cell(2, 2, 4), 51);
}

// A refresh of new data fills what the cells leave free: empty cells before
// a typed From, the partial block a shrink drops, a window larger than the
// cells. Old pixels there (red here) give way to the background, so the
// refresh shows what a fresh paint shows.
TEST(ImagePaint, ARefreshFillsWhatTheCellsLeaveFree) {
    struct Case {
        const char* what;
        int zoom, window;  // square window in pixels (0: the cells' own)
        bool typedFrom;
    };
    const Case cases[] = {
        {"empty cells before From", 4, 0, true},
        {"dropped partial block", -2, 0, false},
        {"window larger than the cells", 3, 40, false},
        {"shrunk, window larger", -2, 9, false},
    };
    for (const Case& c : cases) {
        ImageDoc d;
        ImageVars v;
        qImage im(&d.info, 1);
        bareImage(im);
        qVar* m = v.shaped(5, 5);
        for (uint32_t r = 0; r < 5; ++r)
            for (uint32_t k = 0; k < 5; ++k) m->data->elementAt(r)->realData()[k] = double(r * 5 + k);
        im.binding.bound[qImageTrace::IMAGE] = m;
        im.binding.bound[qImageTrace::X] = v.vector({0, 5}, "x");
        im.binding.bound[qImageTrace::Y] = v.vector({0, 5}, "y");
        im.adoptDataExtent();
        im.zoom = int16_t(c.zoom);
        im.updatePixelsPerElement();
        const int cellsSide = c.zoom > 0 ? 5 * c.zoom : 5 / -c.zoom;
        im.windowWidth = im.windowHeight = c.window ? c.window : cellsSide + (c.typedFrom ? c.zoom : 0);
        if (c.typedFrom) {
            qGraphScale& x = im.xAxes.scale;
            x.flags = 0;
            x.from = -1;
            x.to = 5;
            x.fromText = "-1";
            x.toText = "5";
        }
        im.computeScales(1);
        d.paintOnScreen(im);
        ASSERT_TRUE(im.cachedBitmap) << c.what;
        // Old pixels over the whole image area, then new data.
        zRect a = im.layout.area;
        a.right += 1;
        a.bottom += 1;
        zBitmapFillWords(*im.cachedBitmap, a, zRGB(255, 0, 0));
        m->data->elementAt(0)->realData()[0] = 7;
        m->markChanged();
        im.markForRefresh();
        d.paintOnScreen(im, true);
        EXPECT_EQ(im.redrawScope, 2) << c.what;
        const zBitmap refreshed = *im.cachedBitmap;
        im.cachedBitmap.reset();
        im.changedParts = 0x0F;
        im.markForRefresh();
        d.paintOnScreen(im);
        int red = 0;
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x) red += refreshed.pixel(x, y) == zRGB(255, 0, 0);
        EXPECT_EQ(red, 0) << c.what;
        EXPECT_TRUE(refreshed == *im.cachedBitmap) << c.what;
    }
}

// Grid, axis lines and ticks of a 10 x 10 matrix at zoom 10 (100 x 100
// pixels, 10 pixels per unit), X fixed 0..10 by 2, Y fixed 0..10 by 5, no
// labels, 1-pixel axis lines (0.25 mm at 96 dpi), major ticks inward 4
// pixels long (1 mm) and 1 thick, a 1-pixel major grid: the pixels the
// tick walk and the line rules give. Cells black, grid red, axes blue.
TEST(ImagePaint, GridAxisLinesAndTicksAtTheirPixels) {
    ImageDoc d;
    ImageVars v;
    qImage im(&d.info, 1);
    im.binding.bound[qImageTrace::IMAGE] = v.shaped(10, 10);
    im.style.frameBorder = 3;
    im.style.axisColor = int16_t(d.info.colorTable.findOrAdd(qRgb{0, 0, 255, 0}));
    im.style.majorGridColor = int16_t(d.info.colorTable.findOrAdd(qRgb{255, 0, 0, 0}));
    im.style.majorGridWidth = 0.25f;
    for (qGraphAxis* a : {&im.yAxes.first, &im.yAxes.second, &im.xAxes.first, &im.xAxes.second}) {
        a->flags = 0x01;
        a->ticks = 0x01;
        a->label.flags = 0;
    }
    for (auto [axes, by] : {std::pair{&im.xAxes, 2}, std::pair{&im.yAxes, 5}}) {
        axes->gridFlags = 0x01;
        qGraphScale& sc = axes->scale;
        sc.flags = 0;
        sc.from = 0;
        sc.to = 10;
        sc.by = by;
        sc.fromText = "0";
        sc.toText = "10";
        sc.byText = std::to_string(by);
    }
    im.zoom = 10;
    im.updatePixelsPerElement();
    im.windowWidth = im.windowHeight = 100;
    im.computeScales(1);
    d.paintOnScreen(im);
    ASSERT_TRUE(im.cachedBitmap);
    const zBitmap& b = *im.cachedBitmap;
    const zRect a = im.layout.area;
    ASSERT_EQ(a.width(), 100);
    ASSERT_EQ(a.height(), 100);
    const int L = a.left, T = a.top, B = a.bottom;
    const zColor black = zRGB(0, 0, 0), red = zRGB(255, 0, 0), blue = zRGB(0, 0, 255);
    // Axis lines on the frame's edges: left at L, bottom at B, right at
    // L + 100, top at T.
    EXPECT_EQ(b.pixel(L, T + 33), blue);
    EXPECT_EQ(b.pixel(L + 33, B), blue);
    EXPECT_EQ(b.pixel(L + 100, T + 33), blue);
    EXPECT_EQ(b.pixel(L + 33, T), blue);
    // X grid at 2, 4, 6, 8: columns L + 20 .. L + 80, one pixel wide; none
    // beside the axis lines (0 and 10 fall on them).
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(b.pixel(L + 20 * k, T + 33), red) << k;
        EXPECT_EQ(b.pixel(L + 20 * k - 1, T + 33), black) << k;
        EXPECT_EQ(b.pixel(L + 20 * k + 1, T + 33), black) << k;
    }
    EXPECT_EQ(b.pixel(L + 1, T + 33), black);
    EXPECT_EQ(b.pixel(L + 99, T + 33), black);
    // Y grid at 5: row B - 50.
    EXPECT_EQ(b.pixel(L + 33, B - 50), red);
    EXPECT_EQ(b.pixel(L + 33, B - 49), black);
    EXPECT_EQ(b.pixel(L + 33, B - 51), black);
    // The left line's tick at 5 lies right of the line, 4 pixels, over
    // the grid; the right line's left of it.
    for (int x = L + 1; x <= L + 4; ++x) EXPECT_EQ(b.pixel(x, B - 50), blue) << x;
    EXPECT_EQ(b.pixel(L + 5, B - 50), red);
    for (int x = L + 96; x <= L + 99; ++x) EXPECT_EQ(b.pixel(x, B - 50), blue) << x;
    EXPECT_EQ(b.pixel(L + 95, B - 50), red);
    // The bottom line's ticks stand upwards, the top line's hang down.
    for (int k = 1; k <= 4; ++k) {
        for (int y = B - 4; y < B; ++y) EXPECT_EQ(b.pixel(L + 20 * k, y), blue) << k << " " << y;
        EXPECT_EQ(b.pixel(L + 20 * k, B - 5), red) << k;
        for (int y = T + 1; y <= T + 4; ++y) EXPECT_EQ(b.pixel(L + 20 * k, y), blue) << k << " " << y;
        EXPECT_EQ(b.pixel(L + 20 * k, T + 5), red) << k;
    }
    // No tick within 2 pixels of a perpendicular line: the left line has
    // none at 0 and 10, the bottom and top lines none at 0.
    EXPECT_EQ(b.pixel(L + 3, B - 1), black);
    EXPECT_EQ(b.pixel(L + 3, T + 1), black);
    EXPECT_EQ(b.pixel(L + 1, B - 3), black);
    EXPECT_EQ(b.pixel(L + 1, T + 3), black);
}

// With tick labels, titles, a thin border and a shadow, the seven
// rectangles equal the ones a committed script computes from the fonts'
// own advance tables (data/image_layout.py, which wrote
// data/image_layout.txt); a screen paint keeps them.
TEST(ImagePaint, SevenRectanglesMatchTheFontTablesOracle) {
    std::ifstream in(std::string(TAV_VIEWS_DATA) + "/image_layout.txt");
    ASSERT_TRUE(in.good());
    std::map<std::string, zRect> want;
    std::string name;
    zRect r;
    while (in >> name >> r.left >> r.top >> r.right >> r.bottom) want[name] = r;
    ASSERT_EQ(want.size(), 7u);

    ImageDoc d;
    ImageVars v;
    qImage im(&d.info, 1);
    im.binding.bound[qImageTrace::IMAGE] = v.shaped(20, 40);
    for (auto [axes, to, by] : {std::tuple{&im.xAxes, 40, 10}, std::tuple{&im.yAxes, 20, 5}}) {
        qGraphScale& sc = axes->scale;
        sc.flags = 0;
        sc.from = 0;
        sc.to = to;
        sc.by = by;
        sc.fromText = "0";
        sc.toText = std::to_string(to);
        sc.byText = std::to_string(by);
    }
    im.titles.flags = 0x01 | 0x02 | 0x08;
    im.titles.left = "Depth";
    im.titles.bottom = "Distance (m)";
    im.titles.top = "Field";
    im.style.frameBorder = 0;
    im.style.flags |= 0x01;  // shadow
    im.zoom = 4;
    im.updatePixelsPerElement();
    im.windowWidth = 160;
    im.windowHeight = 80;
    im.computeScales(1);
    const qImageLayout& L = im.layout;
    const std::pair<const char*, const zRect*> rects[] = {{"object", &L.object},     {"plot", &L.plot},
                                                         {"message", &L.message},   {"label", &L.label},
                                                         {"axisLine", &L.axisLine}, {"frame", &L.frame},
                                                         {"area", &L.area}};
    for (const auto& [what, got] : rects) EXPECT_EQ(*got, want[what]) << what;
    EXPECT_EQ(im.frameWidth, 1);
    EXPECT_EQ(im.shadowWidth, 4);
    d.paintOnScreen(im);
    ASSERT_TRUE(im.cachedBitmap);
    for (const auto& [what, got] : rects) EXPECT_EQ(*got, want[what]) << "after a paint: " << what;
    // The object with its frame and shadow is the bitmap.
    EXPECT_EQ(im.cachedBitmap->width(), want["object"].right + 1 + 4);
    EXPECT_EQ(im.cachedBitmap->height(), want["object"].bottom + 1 + 4);
}

TEST(ImagePaint, RefreshRedrawsOnlyTheImageArea) {
    ImageDoc d;
    ImageVars v;
    qImage im(&d.info, 1);
    qVar* m = v.matrix({{0, 1}, {2, 3}, {4, 5}});
    im.binding.bound[qImageTrace::IMAGE] = m;
    im.binding.bound[qImageTrace::X] = v.vector({0, 2}, "x");
    im.binding.bound[qImageTrace::Y] = v.vector({0, 3}, "y");
    im.titles.flags = 0x08;
    im.titles.top = "Top";
    im.adoptDataExtent();
    d.paintOnScreen(im);
    EXPECT_EQ(im.redrawScope, 0);
    // New values, X and Y unchanged: scope 2.
    m->data->elementAt(0)->realData()[0] = 5;
    m->markChanged();
    im.markForRefresh();
    d.paintOnScreen(im, true);
    EXPECT_EQ(im.redrawScope, 2);
    const zBitmap refreshed = *im.cachedBitmap;
    // The picture equals a fresh paint of the same state.
    im.cachedBitmap.reset();
    im.changedParts = 0x0F;
    im.markForRefresh();
    d.paintOnScreen(im);
    EXPECT_TRUE(refreshed == *im.cachedBitmap);
    // Without X and Y every refresh redraws the whole object.
    im.binding.bound[qImageTrace::X] = im.binding.bound[qImageTrace::Y] = nullptr;
    im.clearVariableChanges();
    im.markForRefresh();
    d.paintOnScreen(im, true);
    EXPECT_EQ(im.redrawScope, 0);
}

// A paint at a printer's scale between two screen paints: the refresh
// that follows draws at the screen's layout, as a fresh paint does.
TEST(ImagePaint, ARefreshAfterAPrinterPaintUsesTheScreensLayout) {
    ImageDoc d;
    ImageVars v;
    qImage im(&d.info, 1);
    qVar* m = v.matrix({{0, 1}, {2, 3}, {4, 5}});
    im.binding.bound[qImageTrace::IMAGE] = m;
    im.binding.bound[qImageTrace::X] = v.vector({0, 2}, "x");
    im.binding.bound[qImageTrace::Y] = v.vector({0, 3}, "y");
    im.adoptDataExtent();
    d.paintOnScreen(im);
    const zBitmap first = *im.cachedBitmap;
    // The printer: three times the screen's pixels per millimetre.
    zBitmap page(2000, 2000, zRGB(255, 255, 255));
    zBitmapDisplay printer(page);
    const double screen = d.info.yScale;
    d.info.xScale = d.info.yScale = 3 * screen;
    qDrawTarget target{&printer, {0, 0, 2000, 2000}, false};
    printer.acquire();
    im.paint(0, 1500, 1500, 1500, 0, target, 0);
    printer.release();
    d.info.xScale = d.info.yScale = screen;
    // The same values again, marked as changed: a refresh.
    m->markChanged();
    im.markForRefresh();
    d.paintOnScreen(im, true);
    EXPECT_TRUE(first == *im.cachedBitmap);
}

// The committed reference (data/image_pixels.py): each picture of the
// 512 x 512 matrix as the FNV-1a hash of its bytes.
TEST(ImagePaint, A512MatrixEqualsTheReferencePixels) {
    std::ifstream in(std::string(TAV_VIEWS_DATA) + "/image_pixels.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int pictures = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int zoom = 0, width = 0, height = 0;
        std::string mode, hash;
        fields >> zoom >> mode >> width >> height >> hash;
        ImageDoc d;
        ImageVars v;
        qImage im(&d.info, 1);
        bareImage(im);
        qVar* m = v.shaped(512, 512);
        for (uint32_t r = 0; r < 512; ++r) {
            double* p = m->data->elementAt(r)->realData();
            for (uint32_t c = 0; c < 512; ++c) p[c] = double((r * 3 + c * 5 + (r * c) % 7) % 1000);
        }
        im.binding.bound[qImageTrace::IMAGE] = m;
        if (mode == "table") {
            std::vector<std::vector<double>> rows;
            for (int k = 0; k < 64; ++k) rows.push_back({double((k * 4) % 256), double(255 - k * 4), double((k * 37) % 256)});
            im.binding.bound[qImageTrace::TABLE] = v.matrix(rows, "t");
        } else if (mode == "vector") {
            std::vector<double> greys;
            for (int k = 0; k < 100; ++k) greys.push_back(double((k * 13) % 256));
            im.binding.bound[qImageTrace::TABLE] = v.vector(greys, "t");
        }
        im.zoom = int16_t(zoom);
        im.updatePixelsPerElement();
        im.windowWidth = width;
        im.windowHeight = height;
        im.computeScales(1);
        d.paintOnScreen(im);
        ASSERT_TRUE(im.cachedBitmap);
        const zRect a = im.layout.area;
        ASSERT_EQ(a.width(), width);
        ASSERT_EQ(a.height(), height);
        uint64_t h = 0xcbf29ce484222325ull;
        std::vector<uint8_t> row(3 * std::size_t(im.cachedBitmap->width()));
        for (int y = a.top; y < a.bottom; ++y) {
            im.cachedBitmap->rowRgb(y, row.data());
            for (int i = 3 * a.left; i < 3 * a.right; ++i) {
                h ^= row[std::size_t(i)];
                h *= 0x100000001b3ull;
            }
        }
        char text[32];
        std::snprintf(text, sizeof text, "%016" PRIx64, h);
        EXPECT_EQ(text, hash) << zoom << " " << mode;
        ++pictures;
    }
    EXPECT_EQ(pictures, 6);
}

// The screen's quick paths (whole cells and block sums written straight
// into the cached bitmap's rows) against the general path (rectangles
// through the display) on the same layout: random matrices with values on,
// just below and just above the level boundaries, NaN and elements that
// are no number, every orientation and flip, zooms 1, 2, -2 and -3, and the
// colour maps. Fixed seed.
TEST(ImagePaint, QuickPathsEqualTheGeneralPath) {
    std::mt19937 random(70);
    const int zooms[] = {1, 2, -2, -3};
    for (int round = 0; round < 64; ++round) {
        const int table = round % 4;  // none, 7 grey levels, grey vector, colour matrix
        const int zoom = zooms[(round / 4) % 4];
        const int orientation = round % 4 == 0 ? (round / 16) % 4 : (round / 3) % 4;
        const uint8_t flips = uint8_t((round * 5) % 4);
        ImageDoc d;
        ImageVars v;
        qImage im(&d.info, 1);
        bareImage(im);
        const int rows = 5 + int(random() % 9), cols = 4 + int(random() % 11);
        qVar* m = v.shaped(uint32_t(rows), uint32_t(cols));
        const int levels = table == 1 ? 7 : table == 0 ? 256 : 12;
        for (int r = 0; r < rows; ++r) {
            double* p = m->data->elementAt(uint32_t(r))->realData();
            for (int c = 0; c < cols; ++c) {
                const double k = 0.1 + 0.6 * (double(random() % unsigned(levels + 1)) / levels);
                switch (random() % 5) {
                    case 0: p[c] = k; break;
                    case 1: p[c] = std::nextafter(k, -1.0); break;
                    case 2: p[c] = std::nextafter(k, 2.0); break;
                    case 3: p[c] = 0.1 + 0.6 * (double(random() % 1000) / 999.0); break;
                    default: p[c] = random() % 9 == 0 ? NAN : -0.5 + double(random() % 2000) / 1000.0;
                }
            }
        }
        im.binding.bound[qImageTrace::IMAGE] = m;
        if (table == 1) im.binding.bound[qImageTrace::TABLE] = v.scalar(7, "t");
        if (table == 2) {
            std::vector<double> greys;
            for (int k = 0; k < levels; ++k) greys.push_back(double(k * 21));
            im.binding.bound[qImageTrace::TABLE] = v.vector(greys, "t");
        }
        if (table == 3) {
            std::vector<std::vector<double>> colours;
            for (int k = 0; k < levels; ++k) colours.push_back({double(k * 20), double(255 - k * 20), double(k * 7)});
            im.binding.bound[qImageTrace::TABLE] = v.matrix(colours, "t");
        }
        // A fixed value range 0.1..0.7, so that the boundaries are known
        // and the quotients round.
        im.valueScale.flags &= uint8_t(~qGraphScale::AUTOMATIC);
        im.valueScale.from = 0.1;
        im.valueScale.to = 0.7;
        im.orientation = uint8_t(orientation);
        im.imageFlags = flips;
        im.adoptDataExtent();
        im.zoom = int16_t(zoom);
        im.updatePixelsPerElement();
        int w = 0, h = 0;
        im.dataDimensions(w, h);
        im.windowWidth = zoom > 0 ? w * zoom : w / -zoom;
        im.windowHeight = zoom > 0 ? h * zoom : h / -zoom;
        im.computeScales(1);
        d.paintOnScreen(im);
        ASSERT_TRUE(im.cachedBitmap);
        zRect a = im.layout.area;
        a.right += 1;
        a.bottom += 1;
        zBitmap quick = *im.cachedBitmap, general = *im.cachedBitmap;
        for (zBitmap* b : {&quick, &general}) {
            zBitmapDisplay display(*b);
            display.acquire();
            display.fillRect(a, zRGB(1, 2, 3));
            display.setClip(a);
            im.drawDisplay = &display;
            im.directBitmap = b == &quick ? b : nullptr;
            im.drawPixels();
            im.directBitmap = nullptr;
            display.release();
        }
        im.drawDisplay = nullptr;
        int differ = 0;
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x) differ += quick.pixel(x, y) != general.pixel(x, y);
        EXPECT_EQ(differ, 0) << "round " << round << " zoom " << zoom << " orientation " << orientation << " flips "
                             << int(flips) << " table " << table;
        // And the cells are there: not all of the area kept its fill.
        EXPECT_NE(quick.pixel(a.left, a.bottom - 2), zRGB(1, 2, 3)) << round;
    }
}

}  // namespace

// Glyph ink and the big-symbol table on the real faces: the table's boxes
// and axes against FreeType's unhinted one-bit rendering of the font files
// (data/gen_eq_fonts.py ink), the scan's edge rules on made images, the
// sampling fallback and the no-bitmap path, the ink top of letters, and the
// service's table cache.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "equations/display/qeqink.h"
#include "tests/equations_display/eqdisplay_helpers.h"

namespace {

using eqdisp::CaptureDisplay;
using eqdisp::EqDoc;
using eqdisp::makeWriter;

struct TableFixture {
    int points = 0, zoom = 0, dpi = 0, level = 0, axis = 0;
    int boxes[EQ_REFERENCE_GLYPHS][4] = {};
};

std::vector<TableFixture> loadTableFixtures() {
    std::vector<TableFixture> all;
    std::ifstream f(std::string(TAV_TEST_DATA) + "/symboltable.txt");
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        for (char& c : line)
            if (c == '|') c = ' ';
        std::istringstream in(line);
        TableFixture x;
        in >> x.points >> x.zoom >> x.dpi >> x.level >> x.axis;
        for (auto& box : x.boxes)
            for (int& v : box) in >> v;
        if (in) all.push_back(x);
    }
    return all;
}

TEST(EqInk, TheSymbolTablesBoxesAndAxesAreTheFontFilesInkWithinAPixel) {
    const std::vector<TableFixture> all = loadTableFixtures();
    ASSERT_EQ(all.size(), 9u);
    EqDoc doc;
    CaptureDisplay window(zDisplayKind::Window, 96);
    int exact = 0, total = 0;
    for (const TableFixture& x : all) {
        if (x.level != 0) continue;
        SCOPED_TRACE(std::to_string(x.points) + "pt zoom " + std::to_string(x.zoom));
        // Bitmap displays keep no table in the service: every build measures.
        CaptureDisplay bitmap(zDisplayKind::Bitmap, x.dpi);
        auto w = makeWriter(doc, x.dpi == 600 ? doc.info.printerDisplay : static_cast<zDisplay*>(&bitmap), x.zoom,
                            x.points);
        ASSERT_NE(w->ownDisplay, nullptr);
        const long builds = eqSymbolTableBuilds();
        w->buildSymbolMetrics();
        EXPECT_EQ(eqSymbolTableBuilds() - builds, 1);
        EXPECT_EQ(w->sizes.key, w->unscaledSize(100));
        EXPECT_EQ(w->relayoutNeeded, 1);
        for (const TableFixture& y : all) {
            if (y.points != x.points || y.zoom != x.zoom) continue;
            SCOPED_TRACE("level " + std::to_string(y.level));
            EXPECT_NEAR(w->axisHeight(y.level), y.axis, 1);
            ++total;
            exact += w->axisHeight(y.level) == y.axis;
            const unsigned char glyphs[] = {213, 229, 242, 136, 152, 183, 162};
            for (int g = 0; g < EQ_REFERENCE_GLYPHS; ++g) {
                int32_t box[4] = {-999, -999, -999, -999};
                w->symbolBox(glyphs[g], y.level, box);
                for (int k = 0; k < 4; ++k) {
                    if (glyphs[g] == 242 && (k == 1 || k == 2)) continue;  // see below
                    EXPECT_NEAR(box[k], y.boxes[g][k], 1) << "glyph " << int(glyphs[g]) << " edge " << k;
                    ++total;
                    exact += box[k] == y.boxes[g][k];
                }
                if (glyphs[g] == 242) {
                    // Where not exact: the integral of Standard Symbols PS
                    // rises above its cell, and its glyph is drawn at the
                    // cell's top-left corner, so its top hook is cut off: the
                    // top is the cell's top and the right edge the stem's.
                    ASSERT_EQ(w->selectFont(y.level, 2, 150, 0xEA), 1);
                    const zTextMetrics& m = w->measureDisplay->textMetrics();
                    EXPECT_LT(y.boxes[g][1], -m.ascent);
                    EXPECT_EQ(box[1], -m.ascent);
                    EXPECT_LT(box[2], y.boxes[g][2]);
                    EXPECT_GT(box[2], w->measureDisplay->font().advance(242) / 2);
                }
            }
        }
    }
    // Most edges agree exactly; outline filling and FreeType's dropout
    // control differ by a pixel only on thin strokes.
    EXPECT_GE(exact * 10, total * 8) << exact << " of " << total;
    // Other glyphs leave the box alone; levels above 2 count as 2.
    auto w = makeWriter(doc, doc.info.printerDisplay, 1, 12);
    w->buildSymbolMetrics();
    int32_t box[4] = {1, 2, 3, 4};
    w->symbolBox('a', 0, box);
    EXPECT_EQ(box[0] + box[1] + box[2] + box[3], 10);
    EXPECT_EQ(w->axisHeight(5), w->axisHeight(2));
}

TEST(EqInk, OneTableBuildServesEquationsOfOneBaseSizeOnOnePrinter) {
    EqDoc doc;
    const long start = eqSymbolTableBuilds();
    auto first = makeWriter(doc, doc.info.printerDisplay, 1, 12);
    first->buildSymbolMetrics();
    auto second = makeWriter(doc, doc.info.printerDisplay, 1, 12);
    second->buildSymbolMetrics();
    EXPECT_EQ(eqSymbolTableBuilds() - start, 1);
    EXPECT_EQ(std::memcmp(&first->sizes, &second->sizes, sizeof(qEqSizeTables)), 0);
    EXPECT_EQ(second->relayoutNeeded, 1);
    // A base-size change is a new key: built again, then served.
    second->baseSize = 14;
    second->buildSymbolMetrics();
    EXPECT_EQ(eqSymbolTableBuilds() - start, 2);
    qEqSizeTables probe;
    probe.key = second->unscaledSize(100);
    EXPECT_EQ(doc.service->getPrinterSizes(probe), 1);
    EXPECT_EQ(probe.axis[0], second->sizes.axis[0]);
    probe.key = first->unscaledSize(100);
    EXPECT_EQ(doc.service->getPrinterSizes(probe), 0);
    // Windows use the screen table.
    CaptureDisplay window(zDisplayKind::Window, 96);
    auto onScreen = makeWriter(doc, &window, 1, 12);
    onScreen->buildSymbolMetrics();
    onScreen->buildSymbolMetrics();
    EXPECT_EQ(eqSymbolTableBuilds() - start, 3);
    probe.key = onScreen->unscaledSize(100);
    EXPECT_EQ(doc.service->getScreenSizes(probe), 1);
}

TEST(EqInk, NothingIsStoredAtZoomTwoNorForBitmapsAndRecordings) {
    EqDoc doc;
    struct Case {
        zDisplayKind kind;
        int zoom;
    } cases[] = {{zDisplayKind::Window, 2}, {zDisplayKind::Printer, 2}, {zDisplayKind::Bitmap, 1},
                 {zDisplayKind::Record, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind) * 10 + c.zoom);
        CaptureDisplay display(c.kind, 96);
        const long start = eqSymbolTableBuilds();
        for (int i = 0; i < 2; ++i) {
            auto w = makeWriter(doc, &display, c.zoom, 11);
            w->buildSymbolMetrics();
        }
        EXPECT_EQ(eqSymbolTableBuilds() - start, 2);
        qEqSizeTables probe;
        probe.key = makeWriter(doc, &display, c.zoom, 11)->unscaledSize(100);
        EXPECT_EQ(doc.service->getScreenSizes(probe), 0);
        EXPECT_EQ(doc.service->getPrinterSizes(probe), 0);
    }
}

// A made image, '#' ink, in the ink bitmap's white on black.
zBitmap madeImage(const std::vector<std::string>& rows, int width) {
    zBitmap bitmap(width, int(rows.size()), zRGB(0, 0, 0));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#') bitmap.setPixel(int(x), int(y), zRGB(255, 255, 255));
    return bitmap;
}

TEST(EqInk, TheLeftEdgeIsTheLeftmostInkOverAllRows) {
    // Ink at pixel 0 in one row and at pixels 8-15 in a later one: the
    // later row's first word (00 FF 00 00) has the greater second byte, yet
    // the left edge is pixel 0. Right is one past pixel 40 in the second
    // word; bottom the last ink row itself.
    const std::string a = "#";
    const std::string b = std::string(8, '.') + std::string(8, '#') + std::string(24, '.') + "#";
    const zBitmap image = madeImage({"", a, b, "", "..#", ""}, 48);
    int32_t box[4] = {0, 0, 48, 6};
    eqScanInkBox(image, box);
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[1], 1);
    EXPECT_EQ(box[2], 41);
    EXPECT_EQ(box[3], 4);
    // Rows in the other order give the same box.
    const zBitmap swapped = madeImage({"", b, a, "", "..#", ""}, 48);
    int32_t again[4] = {0, 0, 48, 6};
    eqScanInkBox(swapped, again);
    EXPECT_EQ(again[0], 0);
    EXPECT_EQ(again[2], 41);
    // Sampling finds the same edges, right and bottom as the last ink
    // column and row; an image without ink keeps the cell.
    int32_t sampled[4] = {0, 0, 48, 6};
    eqSampleInkBox(image, 255, 1000, sampled);  // every pixel tested
    EXPECT_EQ(sampled[0], 0);
    EXPECT_EQ(sampled[1], 1);
    EXPECT_EQ(sampled[2], 40);
    EXPECT_EQ(sampled[3], 4);
    int32_t blank[4] = {0, 0, 48, 6};
    eqScanInkBox(madeImage({"", ""}, 48), blank);
    EXPECT_EQ(blank[0] + blank[1] + blank[2] + blank[3], 54);
}

TEST(EqInk, SamplingFindsTheBoxWhenTheBitsCannotBeReadAndTheCellStandsWithoutABitmap) {
    EqDoc doc;
    auto w = makeWriter(doc, doc.info.printerDisplay, 1, 12);
    ASSERT_EQ(w->selectFont(0, 2, 150, 0xEA), 1);
    const zFont& f = doc.info.printerDisplay->font();
    const int width = f.advance(229), height = f.metrics().height;
    int32_t scanned[4], sampled[4], cell[4];
    w->measureInkBox(229, nullptr, width, height, scanned, 20);
    eqInkFaults().noBits = true;
    w->measureInkBox(229, nullptr, width, height, sampled, 20);
    eqInkFaults().noBits = false;
    // Sampling tests every twentieth pixel along a line, so it finds an
    // edge to within that step; its right and bottom are the last ink
    // column and row.
    const int along = std::max(width, height) / 20 + 1;
    EXPECT_NEAR(sampled[0], scanned[0], along);
    EXPECT_NEAR(sampled[1], scanned[1], along);
    EXPECT_NEAR(sampled[2], scanned[2] - 1, along);
    EXPECT_NEAR(sampled[3], scanned[3], along);
    EXPECT_GE(sampled[0], scanned[0]);
    EXPECT_LE(sampled[2], scanned[2] - 1);
    EXPECT_GT(scanned[2] - scanned[0], width / 2);
    eqInkFaults().noBitmap = true;
    w->measureInkBox(229, nullptr, width, height, cell, 20);
    eqInkFaults().noBitmap = false;
    EXPECT_EQ(cell[0], 0);
    EXPECT_EQ(cell[1], 0);
    EXPECT_EQ(cell[2], width);
    EXPECT_EQ(cell[3], height);
    // Without a window display of its own a writer makes no ink bitmap.
    zDisplay* own = w->ownDisplay;
    w->ownDisplay = nullptr;
    EXPECT_EQ(w->createInkBitmap(10, 10), nullptr);
    w->ownDisplay = own;
    // Nor one above 4 million pixels.
    EXPECT_EQ(w->createInkBitmap(4000, 1001), nullptr);
    qEqInkBitmap* fits = w->createInkBitmap(2000, 2000);
    EXPECT_NE(fits, nullptr);
    w->deleteInkBitmap(fits);
}

TEST(EqInk, InkTopOfLettersBelowTheEmTopAndTheMiddleOfTheirTopStroke) {
    EqDoc doc;
    auto w = makeWriter(doc, doc.info.printerDisplay, 1, 12);
    ASSERT_EQ(w->selectFont(0, 0, 100, 0xEA), 1);
    const zFont& f = doc.info.printerDisplay->font();
    int topX = 0, centreX = 0, topH = 0, centreH = 0, topT = 0, centreT = 0;
    w->measureInkTop('x', topX, centreX);
    w->measureInkTop('h', topH, centreH);
    w->measureInkTop('T', topT, centreT);
    // x-height letters start lower than ascenders; capitals near the em top.
    EXPECT_GT(topX, topH + f.pixelSize() / 5);
    EXPECT_GE(topT, 0);
    EXPECT_LT(topT, f.pixelSize() / 5);
    // The T's bar is wide: its middle is the glyph's middle.
    EXPECT_NEAR(centreT, f.advance('T') / 2, 3);
    // No bitmap: 0 and half the width.
    eqInkFaults().noBitmap = true;
    w->measureInkTop('x', topX, centreX);
    eqInkFaults().noBitmap = false;
    EXPECT_EQ(topX, 0);
    EXPECT_EQ(centreX, f.advance('x') / 2);
}

}  // namespace

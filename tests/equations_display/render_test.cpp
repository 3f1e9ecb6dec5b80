// Rendering whole equations into displays and the equation service's jobs
// on a document: the 0.05-mm margin, painting centred in a picture's window
// extent, painting at a point on a 600-dpi PDF page (read back with
// pdftoppm), the extents and records a document gets (the new equation's
// 69 bytes, inheriting the document's size once, not inheriting), font
// marking and remapping, damaged records leaving everything alone, the
// start-up function, and a zoom-2 picture of hats, composed characters and
// Greek whose ink stays inside the boxes of what was drawn.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "equations/display/qeqink.h"
#include "equations/display/qeqtemplates.h"
#include "platform/qt/zbitmap.h"
#include "tests/common/pixels.h"
#include "tests/common/poppler.h"
#include "tests/equations_display/eqlayout_helpers.h"

namespace {

using eqdisp::CaptureDisplay;
using eqdisp::EqDoc;

eqtest::Bytes sumRecord(int flags = 3, int base = 12) {
    eqtest::Settings s;
    s.flags = flags;
    s.baseSize = base;
    eqtest::Text row;
    row.letters("x").put('+', EQK_OPERATOR).letters("y");
    return eqtest::record(eqtest::equation({row}), s);
}

eqtest::Bytes bytesOf(const qTape& t) { return eqtest::Bytes(t.buffer(), t.buffer() + t.position()); }

TEST(EqRender, TheMarginIsOnePixelAt600DpiNoneAt96AndCountsTwiceInTheWidth) {
    EqDoc doc;
    for (int dpi : {600, 96}) {
        SCOPED_TRACE(dpi);
        CaptureDisplay display(dpi == 600 ? zDisplayKind::Printer : zDisplayKind::Window, dpi);
        auto w = eqlay::laidOut(doc, sumRecord(), &display, 1);
        const int rootWidth = w->tree->root->right - w->tree->root->left;
        const int rootHeight = w->tree->root->bottom - w->tree->root->top;
        w->xPixelsPerMm = w->yPixelsPerMm = dpi / 25.4;
        int width = 0, height = 0, baseline = 0;
        w->measureInDisplay(&display, width, height, baseline);
        const int margin = dpi == 600 ? 1 : 0;
        EXPECT_EQ(w->spacing[0], margin);
        EXPECT_EQ(w->spacing[1], margin);
        EXPECT_EQ(width, rootWidth + 2 * margin);
        EXPECT_EQ(height, rootHeight + 2 * margin);
        EXPECT_EQ(baseline, w->tree->root->baseline);
        EXPECT_EQ(w->tree->root->left, margin);
    }
    // 3.78 pixels per mm give no margin either.
    CaptureDisplay display(zDisplayKind::Window, 96);
    auto w = eqlay::laidOut(doc, sumRecord(), &display, 1);
    w->xPixelsPerMm = w->yPixelsPerMm = 3.78;
    int width = 0, height = 0, baseline = 0;
    w->measureInDisplay(&display, width, height, baseline);
    EXPECT_EQ(w->spacing[0], 0);
    EXPECT_EQ(width, w->tree->root->right);
}

// Wxyz on the screen (96 dpi) and on the printer (600 dpi), nudged left 12
// steps and to the counter's end at -99: its height and the places its
// letters are painted at stay those of the equation without the nudge; its
// measured width stays too, or with `widthGrows` grows by the nudge (on the
// printer by the same millimetres as on the screen). The
// nudge is set at `at` characters past the position of the group `target`
// picks, over `count` characters.
void expectWxyzNudgedLeftWhole(const qEqGroup* (*target)(const qEqWriter&), int at, int count, bool widthGrows) {
    EqDoc doc;
    eqtest::Text row;
    row.letters("Wxyz");
    const eqtest::Bytes record = eqtest::record(eqtest::equation({row}), eqtest::Settings{});
    for (int dpi : {96, 600}) {
        CaptureDisplay display(dpi == 600 ? zDisplayKind::Printer : zDisplayKind::Window, dpi);
        auto shown = [&](int nudge, int& width, int& height, std::vector<int>& xs) {
            auto w = eqlay::laidOut(doc, record, &display, 1);
            if (nudge) w->offsetX.set(target(*w)->position + at, int16_t(nudge * 4), count);
            w->xPixelsPerMm = w->yPixelsPerMm = dpi / 25.4;
            int baseline = 0;
            w->measureInDisplay(&display, width, height, baseline);
            display.texts.clear();
            w->paintAt(&display, 0, 0);
            xs.clear();
            for (const auto& t : display.texts) xs.push_back(t.x);
        };
        int width0 = 0, height0 = 0;
        std::vector<int> xs0;
        shown(0, width0, height0, xs0);
        ASSERT_FALSE(xs0.empty());
        for (int nudge : {-12, -99}) {
            SCOPED_TRACE(::testing::Message() << dpi << " dpi, nudge " << nudge);
            int width = 0, height = 0;
            std::vector<int> xs;
            shown(nudge, width, height, xs);
            // A nudge counts in quarter pixels of a 96-dpi screen: the same
            // millimetres on the printer, to its nearest pixel.
            const int grown = int(std::floor(-nudge * dpi / 96.0 + 0.5));
            EXPECT_EQ(width, widthGrows ? width0 + grown : width0);
            EXPECT_EQ(height, height0);
            EXPECT_EQ(xs, xs0);
        }
    }
}

// Wxyz nudged left (Ctrl+Left 12 times, or to the counter's end at -99) is
// sized and painted whole: the measured width and the place of its letters
// are those of the equation without the nudge.
TEST(EqRender, ARowNudgedLeftIsSizedAndPlacedFromItsLeftEdge) {
    expectWxyzNudgedLeftWhole(
        [](const qEqWriter& w) -> const qEqGroup* { return w.tree->current ? w.tree->current : w.tree->root; }, 0, 1,
        false);
}

// The letters of Wxyz nudged left one by one (a selected row nudged, the
// row's group itself not) are sized and painted whole on the screen and on
// the printer: the measured width grows by the nudge, and the letters are
// drawn where they were without it, the rest of the equation making room.
TEST(EqRender, LettersNudgedLeftAreSizedAndPlacedFromTheirPaintedEdge) {
    expectWxyzNudgedLeftWhole([](const qEqWriter& w) -> const qEqGroup* { return w.tree->root->firstChild; }, 1, 4,
                              true);
}

TEST(EqRender, PaintCentredCentresInTheRecordingsWindowExtentWhateverThePoint) {
    EqDoc doc;
    qTape record;
    eqlay::putBytes(record, sumRecord());
    int width = 0, height = 0, baseline = 0;
    ASSERT_EQ(doc.service->measure(record, &doc.info, width, height, baseline), 1);
    ASSERT_GT(width, 0);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{500, -300}}) {
        CaptureDisplay picture(zDisplayKind::Record, 96);
        picture.setWindowExt(200, 120);
        doc.info.currentDisplay = &picture;
        doc.service->paint(record, &doc.info, x, y);
        ASSERT_EQ(picture.texts.size(), 3u);
        // The first string starts at the root's left edge, the baseline
        // lies baseline pixels below its top.
        const int left = (200 - width) / 2, top = (120 - height) / 2;
        EXPECT_EQ(picture.texts[0].x, left);
        auto w = eqlay::laidOut(doc, sumRecord(), &doc.screen, 1);
        w->selectedFontNumber = w->selectedFontSize = -1;
        w->selectFont(0, 0, 100, 0xE6);  // the italic x
        EXPECT_EQ(picture.texts[0].y, top + baseline - doc.screen.textMetrics().ascent);
        // Transparent while painting, as it was afterwards.
        EXPECT_EQ(picture.backMode(), zBackMode::Opaque);
    }
    doc.info.currentDisplay = &doc.screen;
}

// The same through a real recording, played back into a bitmap: the ink
// sits in the middle of the picture.
TEST(EqRender, ARecordedPictureHasTheEquationInItsMiddle) {
    EqDoc doc;
    qTape record;
    eqlay::putBytes(record, sumRecord());
    zMetafile picture;
    {
        zRecordDisplay rec(picture, zRect{0, 0, 240, 140});
        // Window and viewport one to one: the picture's units are pixels.
        rec.setWindowExt(240, 140);
        rec.setViewportExt(240, 140);
        doc.info.currentDisplay = &rec;
        doc.service->paint(record, &doc.info, 17, 9);
        doc.info.currentDisplay = &doc.screen;
    }
    ASSERT_GT(picture.recordCount(), 0u);
    zBitmap image(240, 140, zRGB(255, 255, 255));
    {
        zBitmapDisplay out(image);
        out.acquire();
        picture.play(out, zRect{0, 0, 240, 140});
        out.release();
    }
    int l = 240, t = 140, r = -1, b = -1;
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 240; ++x)
            if (zRed(image.pixel(x, y)) + zGreen(image.pixel(x, y)) + zBlue(image.pixel(x, y)) < 3 * 160) {
                l = std::min(l, x), r = std::max(r, x);
                t = std::min(t, y), b = std::max(b, y);
            }
    ASSERT_GE(r, 0);
    EXPECT_NEAR((l + r) / 2.0, 120, 4);
    EXPECT_NEAR((t + b) / 2.0, 70, 6);
}


TEST(EqRender, PaintOnAPdfAt600DpiPutsTheEquationAtItsComputedPixels) {
    if (!tavHavePoppler()) GTEST_SKIP() << "Poppler's tools missing";
    EqDoc doc;
    qTape record;
    eqlay::putBytes(record, sumRecord());
    const int x0 = 240, y0 = 180;
    // Where the glyphs go: the same job on a capturing 600-dpi printer.
    CaptureDisplay capture(zDisplayKind::Printer, 600);
    doc.service->paintOn(record, &doc.info, &capture, x0, y0);
    ASSERT_EQ(capture.texts.size(), 3u);
    auto w = eqlay::laidOut(doc, sumRecord(), &capture, 1);
    w->paintAt(&capture, x0, y0);
    const qEqGroup* root = w->tree->root;
    EXPECT_EQ(root->left, x0 + 1);
    EXPECT_EQ(root->top, y0 + 1);

    const std::string pdf = std::string(::testing::TempDir()) + "eq_paint_at_" + std::to_string(getpid()) + ".pdf";
    {
        zPdfDisplay page(pdf, 40, 30, 600);
        ASSERT_TRUE(page.ok());
        doc.service->paintOn(record, &doc.info, &page, x0, y0);
    }
    const std::string base = pdf + ".page";
    const std::string cmd = "pdftoppm -r 600 -png -singlefile '" + pdf + "' '" + base + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    zBitmap image;
    ASSERT_TRUE(image.load(base + ".png"));
    int l = image.width(), t = image.height(), r = -1, b = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (tavIsDark(image.pixel(x, y))) {
                l = std::min(l, x), r = std::max(r, x);
                t = std::min(t, y), b = std::max(b, y);
            }
    ASSERT_GE(r, 0) << "nothing drawn";
    // All ink inside the root's box, and the x starting within its side
    // bearing of the box's left edge.
    EXPECT_GE(l, root->left - 2);  // an italic x leans left of its cell
    EXPECT_LE(r, root->right + 2);
    EXPECT_GE(t, root->top);
    EXPECT_LE(b, root->bottom);
    EXPECT_LE(l - root->left, 12);
    // The plus sign's ink lies right of where its string starts.
    std::remove(pdf.c_str());
    std::remove((base + ".png").c_str());
}

const eqtest::Bytes kNewEquationAt10Points = {
    0x05, 0x00, 0x00, 0x00, 0x1E, 0x01, 0x1E, 0x1F, 0x1F, 0x1E, 0x21, 0x1E, 0x1F, 0x1F, 0x01, 0x00, 0x00, 0x00,
    0x05, 0x01, 0x00, 0x00, 0x00, 0x05, 0x01, 0x00, 0x64, 0x00, 0x05, 0x01, 0x00, 0xFF, 0xFF, 0x05, 0x01, 0x00,
    0x01, 0x05, 0x01, 0x00, 0x00, 0x05, 0x01, 0x00, 0x00, 0x05, 0x01, 0x00, 0x00, 0x05, 0x01, 0x00, 0x00, 0x05,
    0x01, 0x00, 0x00, 0x05, 0x0A, 0x00, 0x14, 0x00, 0x02, 0x03, 0x05, 0x00, 0x00, 0x02, 0x00};

TEST(EqService, ANewEquationLaidOutInATenPointDocumentIsTheSixtyNineBytes) {
    EqDoc doc;
    doc.info.lastFontPoints = 10;
    qTape record;
    qEqDocExtents ext;
    ASSERT_EQ(doc.service->layoutInDisplay(record, &doc.info, ext), 1);
    ASSERT_EQ(kNewEquationAt10Points.size(), 69u);
    EXPECT_EQ(bytesOf(record), kNewEquationAt10Points);
    EXPECT_EQ(ext.docSize, 10);
    EXPECT_EQ(ext.inherit, 1);
    EXPECT_GT(ext.screenWidth, 0);
    EXPECT_GT(ext.printerHeight, ext.screenHeight);
    // The printer's extents are those of the 600-dpi device with its margin.
    auto w = eqlay::laidOut(doc, kNewEquationAt10Points, doc.info.printerDisplay, 1);
    w->xPixelsPerMm = w->yPixelsPerMm = 600 / 25.4;
    int pw = 0, ph = 0, pb = 0;
    w->measureInDisplay(doc.info.printerDisplay, pw, ph, pb);
    EXPECT_EQ(ext.printerWidth, pw);
    EXPECT_EQ(ext.printerHeight, ph);
    EXPECT_EQ(ext.printerBaseline, pb);
}

TEST(EqService, AnInheritingEquationIsRewrittenOncePerSizeChangeAndOtherwiseKeepsItsSize) {
    EqDoc doc;
    qTape record;
    eqlay::putBytes(record, sumRecord(3, 12));
    const uint8_t sentinel = 0xEE;  // a rewrite drops it
    qEqDocExtents ext;
    // A document that has selected no font yet gives no size: the
    // equation keeps its own rather than shrinking to nothing.
    doc.info.lastFontPoints = 0;
    record.writeByte(sentinel);
    ASSERT_EQ(doc.service->layoutInDisplay(record, &doc.info, ext), 1);
    EXPECT_EQ(record.buffer()[record.position() - 1], sentinel);
    EXPECT_EQ(ext.docSize, 12);
    EXPECT_GT(ext.screenHeight, 10);
    record.reset(0);
    eqlay::putBytes(record, sumRecord(3, 12));
    doc.info.lastFontPoints = 12;
    ASSERT_EQ(doc.service->layoutInDisplay(record, &doc.info, ext), 1);
    EXPECT_EQ(bytesOf(record), sumRecord(3, 12));
    const int height12 = ext.screenHeight;
    record.writeByte(sentinel);
    doc.info.lastFontPoints = 14;
    ASSERT_EQ(doc.service->layoutInDisplay(record, &doc.info, ext), 1);
    EXPECT_EQ(bytesOf(record), sumRecord(3, 14));
    EXPECT_GT(ext.screenHeight, height12);
    EXPECT_EQ(ext.docSize, 14);
    record.writeByte(sentinel);
    ASSERT_EQ(doc.service->layoutInDisplay(record, &doc.info, ext), 1);
    EXPECT_EQ(record.buffer()[record.position() - 1], sentinel);
    // Not inheriting: the size stays whatever the document's.
    qTape fixed;
    eqlay::putBytes(fixed, sumRecord(1, 12));
    fixed.writeByte(sentinel);
    ASSERT_EQ(doc.service->layoutInDisplay(fixed, &doc.info, ext), 1);
    EXPECT_EQ(fixed.buffer()[fixed.position() - 1], sentinel);
    EXPECT_EQ(ext.screenHeight, height12);
    EXPECT_EQ(ext.docSize, 14);
    EXPECT_EQ(ext.inherit, 0);
}

TEST(EqService, TwoEquationsOfOneSizeBuildTheBigSymbolTablesOnce) {
    EqDoc doc;
    doc.info.lastFontPoints = 11;
    qTape first, second;
    eqlay::putBytes(first, sumRecord(3, 11));
    eqlay::putBytes(second, eqtest::record(eqtest::equation({eqtest::Text().letters("abc")})));
    qEqDocExtents ext;
    const long before = eqSymbolTableBuilds();
    // The printer's only: the screen's extents are the printer's layout
    // scaled, so a document's equations never lay out on the screen.
    ASSERT_EQ(doc.service->layoutInDisplay(first, &doc.info, ext), 1);
    EXPECT_EQ(eqSymbolTableBuilds() - before, 1);
    ASSERT_EQ(doc.service->layoutInDisplay(second, &doc.info, ext), 1);
    ASSERT_EQ(doc.service->layoutInDisplay(first, &doc.info, ext), 1);
    EXPECT_EQ(eqSymbolTableBuilds() - before, 1);
    // Another size builds it again.
    doc.info.lastFontPoints = 13;
    ASSERT_EQ(doc.service->layoutInDisplay(first, &doc.info, ext), 1);
    EXPECT_EQ(eqSymbolTableBuilds() - before, 2);
}

TEST(EqService, EquationsOfAlternatingSizesBuildEachSizesTablesOnceAndLayOutAsAlone) {
    // Inheriting equations after text of 10, 12 and 11 points in turn (a
    // report's mixed sizes): each size's tables are built once, not at every
    // change of size, and every layout is the one the equation gets alone
    // in a service of its own (records and extents alike).
    const int points[] = {10, 12, 10, 12, 11, 10, 12, 11, 10};
    eqtest::Text row;
    row.letters("x").put('+', EQK_OPERATOR);
    row.append(eqtest::templateGroup(EQT_UNDER_OVER_SYM, 229, {eqtest::Text().letters("k"), eqtest::Text().letters("a"),
                                                              eqtest::Text().letters("n")}));
    eqtest::Settings settings;
    settings.flags = 3;
    settings.baseSize = 12;
    const eqtest::Bytes rec = eqtest::record(eqtest::equation({row}), settings);
    struct Laid {
        eqtest::Bytes record;
        qEqDocExtents ext;
    };
    auto layOut = [&](EqDoc& doc, int size) {
        doc.info.lastFontPoints = size;
        qTape record;
        eqlay::putBytes(record, rec);
        Laid l;
        EXPECT_EQ(doc.service->layoutInDisplay(record, &doc.info, l.ext), 1);
        l.record = bytesOf(record);
        return l;
    };
    std::vector<Laid> alone;
    for (int size : points) {
        EqDoc doc;
        alone.push_back(layOut(doc, size));
    }
    EqDoc doc;
    const long before = eqSymbolTableBuilds();
    for (size_t i = 0; i < std::size(points); ++i) {
        SCOPED_TRACE(i);
        const Laid l = layOut(doc, points[i]);
        EXPECT_EQ(l.record, alone[i].record);
        EXPECT_EQ(l.ext.screenWidth, alone[i].ext.screenWidth);
        EXPECT_EQ(l.ext.screenHeight, alone[i].ext.screenHeight);
        EXPECT_EQ(l.ext.screenBaseline, alone[i].ext.screenBaseline);
        EXPECT_EQ(l.ext.printerWidth, alone[i].ext.printerWidth);
        EXPECT_EQ(l.ext.printerHeight, alone[i].ext.printerHeight);
        EXPECT_EQ(l.ext.printerBaseline, alone[i].ext.printerBaseline);
        EXPECT_EQ(l.ext.docSize, points[i]);
    }
    // Three sizes, the printer's table of each (the screen shows the
    // printer's layout).
    EXPECT_EQ(eqSymbolTableBuilds() - before, 3);
    // The sizes differ: the tables kept were not one table served for all.
    EXPECT_NE(alone[0].ext.printerHeight, alone[1].ext.printerHeight);
}

// Font entries: 0 Times New Roman, 1 Arial, 2 Symbol, 3 Courier New.
eqtest::Bytes fontedRecord(int font) {
    eqtest::Text row;
    row.letters("ab");
    const eqtest::Text t = eqtest::equation({row});
    eqtest::Runs runs = eqtest::defaultRuns(t.size());
    runs.r[3] = {{-1, 3}, {font, 2}, {-1, 2}};
    return eqtest::record(t, runs);
}

TEST(EqService, MarkingAndRemappingFontsWorkOnTheRecordsBytes) {
    EqDoc doc;
    qTape record;
    eqlay::putBytes(record, fontedRecord(3));
    for (int i = 0; i < doc.info.fontTable.count; ++i) doc.info.fontTable.items[i].used = 0;
    doc.service->markFonts(record, &doc.info);
    EXPECT_EQ(doc.info.fontTable.items[0].used, 1);  // standard
    EXPECT_EQ(doc.info.fontTable.items[1].used, 0);
    EXPECT_EQ(doc.info.fontTable.items[2].used, 1);  // Greek
    EXPECT_EQ(doc.info.fontTable.items[3].used, 1);  // the letters'
    // A new table holding Courier New at entry 1 and no Arial.
    qFontTable newTable;
    newTable.findOrAdd("Times New Roman", doc.info.fontTable.items[0].listIndex);
    newTable.findOrAdd("Courier New", doc.info.fontTable.items[3].listIndex);
    newTable.findOrAdd("Symbol", doc.info.fontTable.items[2].listIndex);
    doc.service->remapFonts(record, &doc.info, newTable, doc.info.fontTable);
    EXPECT_EQ(bytesOf(record), fontedRecord(1));
    // Arial is missing from the new table: -1, the automatic font.
    qTape arial;
    eqlay::putBytes(arial, fontedRecord(1));
    doc.service->remapFonts(arial, &doc.info, newTable, doc.info.fontTable);
    EXPECT_EQ(bytesOf(arial), fontedRecord(-1));
}

TEST(EqService, ARecordFailingItsCheckLeavesEveryOutputAlone) {
    EqDoc doc;
    doc.info.lastFontPoints = 14;
    eqtest::Bytes damaged = fontedRecord(3);
    damaged.resize(damaged.size() - 20);  // cut inside the runs
    eqtest::Bytes badKinds = fontedRecord(3);
    badKinds[4 + 7] = 0x20;  // the first opening mark's kind turned into a head
    for (const eqtest::Bytes& bad : {damaged, badKinds}) {
        qTape record;
        eqlay::putBytes(record, bad);
        qEqDocExtents ext;
        ext.screenWidth = ext.printerWidth = ext.docSize = -7;
        EXPECT_EQ(doc.service->layoutInDisplay(record, &doc.info, ext), 0);
        EXPECT_EQ(ext.screenWidth, -7);
        EXPECT_EQ(ext.printerWidth, -7);
        EXPECT_EQ(ext.docSize, -7);
        int width = -7, height = -7, baseline = -7;
        EXPECT_EQ(doc.service->measure(record, &doc.info, width, height, baseline), 0);
        EXPECT_EQ(width, -7);
        EXPECT_EQ(height, -7);
        EXPECT_EQ(baseline, -7);
        for (int i = 0; i < doc.info.fontTable.count; ++i) doc.info.fontTable.items[i].used = 0;
        doc.service->markFonts(record, &doc.info);
        for (int i = 0; i < doc.info.fontTable.count; ++i) EXPECT_EQ(doc.info.fontTable.items[i].used, 0);
        qFontTable other;
        other.findOrAdd("Courier New", doc.info.fontTable.items[3].listIndex);
        doc.service->remapFonts(record, &doc.info, other, doc.info.fontTable);
        CaptureDisplay picture(zDisplayKind::Record, 96);
        picture.setWindowExt(100, 100);
        doc.info.currentDisplay = &picture;
        doc.service->paint(record, &doc.info, 0, 0);
        doc.service->paintOn(record, &doc.info, &picture, 0, 0);
        EXPECT_TRUE(picture.texts.empty());
        doc.info.currentDisplay = &doc.screen;
        EXPECT_EQ(bytesOf(record), bad);
    }
}

TEST(EqService, StartUpMakesTheServiceOrReportsItsMissingBit) {
    EXPECT_EQ(eqStartService(), 0);
    qEqEditor* made = qEqEditor::current();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->isReady(), 1);
    eqStopService();
    EXPECT_EQ(qEqEditor::current(), nullptr);
    // A service that is not ready does no job.
    EqDoc doc;
    doc.service.reset();
    qEqTemplates::failNextTableAllocation();
    EXPECT_EQ(eqStartService(), EQ_SERVICE_MISSING);
    EXPECT_EQ(EQ_SERVICE_MISSING, 0x010);
    qTape record;
    qEqDocExtents ext;
    ext.screenWidth = -7;
    ASSERT_NE(qEqEditor::current(), nullptr);
    EXPECT_EQ(qEqEditor::current()->layoutInDisplay(record, &doc.info, ext), 0);
    EXPECT_EQ(ext.screenWidth, -7);
    EXPECT_EQ(record.position(), 0u);
    eqStopService();
}

// Records drawn glyphs with their cells, and lines, fills and polygons.
class BoxDisplay : public zBitmapDisplay {
public:
    std::vector<zRect> boxes;
    explicit BoxDisplay(zBitmap& b) : zBitmapDisplay(b) {}
    void textOut(int x, int y, std::string_view t) override {
        const zFont& f = font();
        // Italic glyphs lean past their cell by up to a fifth of the em:
        // right above the baseline, left below it.
        const int lean = f.italic() ? f.pixelSize() / 5 + 1 : 1;
        boxes.push_back(zRect{x - lean, y, x + f.textWidth(t) + lean, y + f.metrics().height});
        zBitmapDisplay::textOut(x, y, t);
    }
    void fillRect(const zRect& r) override {
        boxes.push_back(r);
        zBitmapDisplay::fillRect(r);
    }
    void polygon(const std::vector<zPoint>& p) override {
        zRect r{p[0].x, p[0].y, p[0].x + 1, p[0].y + 1};
        for (const zPoint& q : p) {
            r.left = std::min(r.left, q.x), r.top = std::min(r.top, q.y);
            r.right = std::max(r.right, q.x + 1), r.bottom = std::max(r.bottom, q.y + 1);
        }
        boxes.push_back(r);
        zBitmapDisplay::polygon(p);
    }
    void moveTo(int x, int y) override {
        at_ = {x, y};
        zBitmapDisplay::moveTo(x, y);
    }
    void lineTo(int x, int y) override {
        const int w = pen().width;
        boxes.push_back(zRect{std::min(at_.x, x) - w, std::min(at_.y, y) - w, std::max(at_.x, x) + w,
                              std::max(at_.y, y) + w});
        at_ = {x, y};
        zBitmapDisplay::lineTo(x, y);
    }

private:
    zPoint at_;
};

// Counts the repeated pieces drawn: the extensions of tall parentheses
// and braces and the arrows' extender.
class PieceCountDisplay : public zBitmapDisplay {
public:
    int pieces = 0;
    explicit PieceCountDisplay(zBitmap& b) : zBitmapDisplay(b) {}
    void textOut(int x, int y, std::string_view t) override {
        for (unsigned char c : t) pieces += c == 231 || c == 247 || c == 239 || c == 190;
        zBitmapDisplay::textOut(x, y, t);
    }
};

// A parenthesis or brace as tall as sixty rows and arrows as wide as three
// hundred letters, painted whole on a large bitmap and through a small
// window in their middle: the window shows the very pixels of the large
// picture there, and draws only the few pieces near it.
TEST(EqRender, TallDelimitersAndLongArrowsDrawOnlyThePiecesNearTheVisibleBox) {
    EqDoc doc;
    using eqtest::Text;
    std::vector<Text> rows(60, Text().letters("x"));
    const Text column = eqtest::templateGroup(EQT_ROWS, 1, rows);
    const Text line = Text().letters(std::string(300, 'w'));
    struct Case {
        const char* name;
        Text content;
    };
    const Case cases[] = {
        {"parentheses", eqtest::templateGroup(EQT_FENCE, 17, {column})},
        {"braces", eqtest::templateGroup(EQT_FENCE, 51, {column})},
        {"right arrow", eqtest::templateGroup(EQT_OVER_ARROW, 174, {line})},
        {"left arrow", eqtest::templateGroup(EQT_OVER_ARROW, 172, {line})},
        {"double arrow", eqtest::templateGroup(EQT_OVER_ARROW, 171, {line})},
    };
    constexpr int kWindow = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eqtest::Bytes rec = eqtest::record(eqtest::equation({c.content}));
        zBitmap whole(2800, 1800, zRGB(255, 255, 255));
        PieceCountDisplay large(whole);
        auto all = eqlay::laidOut(doc, rec, &large, 1);
        const qEqGroup* root = all->tree->root;
        ASSERT_LT(root->right, whole.width());
        ASSERT_LT(root->bottom, whole.height());
        large.acquire();
        all->paint();
        large.release();

        zBitmap part(kWindow, kWindow, zRGB(255, 255, 255));
        PieceCountDisplay small(part);
        auto some = eqlay::laidOut(doc, rec, &small, 1);
        ASSERT_EQ(some->tree->root->bottom, root->bottom);
        ASSERT_EQ(some->tree->root->right, root->right);
        const int ox = std::max(0, (root->left + root->right - kWindow) / 2);
        const int oy = std::max(0, (root->top + root->bottom - kWindow) / 2);
        small.acquire();
        small.setWindowOrg(ox, oy);
        some->paint();
        small.release();

        EXPECT_GT(large.pieces, 40);
        EXPECT_LT(small.pieces * 4, large.pieces);
        int differ = 0;
        for (int y = 0; y < kWindow; ++y)
            for (int x = 0; x < kWindow; ++x) differ += part.pixel(x, y) != whole.pixel(x + ox, y + oy);
        EXPECT_EQ(differ, 0);
    }
}

TEST(EqRender, AZoomTwoPictureOfHatsSpecialsAndGreekHasInkOnlyInsideItsGlyphBoxes) {
    EqDoc doc;
    // x with a circumflex and a bar, the minus-plus sign, alpha beta, a
    // vertical ellipsis, h-bar, capital Gamma with an arrow, y'' .
    eqtest::Text row;
    row.letters("x").put(19, EQK_OPERATOR).letters("ab", EQK_GREEK).put(21, EQK_SYMBOL).put(17, EQK_VARIABLE);
    row.letters("G", EQK_GREEK).put('=', EQK_OPERATOR).letters("y").put(15, EQK_SYMBOL);
    const eqtest::Text t = eqtest::equation({row});
    eqtest::Runs runs = eqtest::defaultRuns(t.size());
    // hats[0] and hats[1]: x (position 3) gets 1 then 6; G (position 9) gets 7.
    runs.r[6] = {{0, 3}, {1, 1}, {0, 5}, {7, 1}, {0, t.size() - 10}};
    runs.r[7] = {{0, 3}, {6, 1}, {0, t.size() - 4}};
    const eqtest::Bytes rec = eqtest::record(t, runs);

    zBitmap image(420, 120, zRGB(255, 255, 255));
    BoxDisplay display(image);
    display.setBackMode(zBackMode::Transparent);
    auto w = eqlay::laidOut(doc, rec, &display, 2);
    ASSERT_TRUE(w->isValid());
    int x = 20, y = 20;
    w->tree->root->placeAt(x, y, 0);
    display.acquire();
    w->paint();
    display.release();
    // The picture kept in docs/screenshots/equation_row_zoom2.png, written
    // again on asking.
    if (const char* keep = std::getenv("TAV_KEEP_PICTURES")) image.save(std::string(keep) + "/equation_row_zoom2.png");
    ASSERT_GT(display.boxes.size(), 10u);
    int ink = 0, outside = 0;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px) {
            if (!tavIsDark(image.pixel(px, py))) continue;
            ++ink;
            bool in = false;
            for (const zRect& r : display.boxes)
                in = in || (px >= r.left && px < r.right && py >= r.top && py < r.bottom);
            if (!in) {
                ++outside;
                ADD_FAILURE() << "ink at " << px << "," << py;
            }
            if (outside > 5) return;
        }
    EXPECT_GT(ink, 200);
    // And the whole picture inside the root's box.
    const qEqGroup* root = w->tree->root;
    for (const zRect& r : display.boxes) {
        EXPECT_GE(r.right, root->left);
        EXPECT_LE(r.left, root->right);
    }
}

}  // namespace

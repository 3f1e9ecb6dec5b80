// The equation document object on a document's displays: its first layout,
// file and tape forms with the readers' limits, flags and names, which
// changes lay it out again, where a numbered equation and its number are
// painted, the screen bitmap drawn once per box size, and the RTF picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "docmodel/lines/qlineobjects.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/qdocrecord.h"
#include "docmodel/qrtfout.h"
#include "equations/display/qeqobject.h"
#include "platform/qt/zbitmap.h"
#include "tests/common/tavtest.h"
#include "tests/equations_display/eqdisplay_helpers.h"
#include "tests/equations_display/eqobject_helpers.h"

namespace {

using eqdisp::CaptureDisplay;
using eqdisp::EqDoc;

// A window display that also logs the bitmaps copied onto it.
class BitmapCapture : public CaptureDisplay {
public:
    struct Copy {
        int x, y, width, height;
    };
    std::vector<Copy> copies;
    BitmapCapture() : CaptureDisplay(zDisplayKind::Window, 96) {}
    void drawBitmap(int x, int y, const zBitmap& b) override { copies.push_back({x, y, b.width(), b.height()}); }
};

struct EqObjDoc : EqDoc {
    EqObjDoc() {
        info.lastFontPoints = 12;
        registerEquationKind();
    }
    ~EqObjDoc() { unregisterObjectKind('E'); }
    // A new equation, confirmed in the dialog with the writer's edit.
    std::unique_ptr<qEquation> made(int numbered, const std::function<void(qEqWriter&)>& edit = nullptr) {
        auto e = std::make_unique<qEquation>(&info);
        e->init(numbered, 12);
        eqobj::RunnerInstalled runner;
        runner.edit = edit;
        qTape before, after;
        EXPECT_EQ(e->editInDialog(nullptr, before, after, nullptr, 0), 1);
        return e;
    }
};

void extentsOf(qEquation& e, int width, int out[5]) {
    out[0] = width;
    out[1] = out[2] = out[3] = out[4] = 0;
    e.computeExtents(out[0], out[1], out[2], out[3], out[4]);
}

TEST(EqObject, FirstLayoutOfANewExpressionIsTheEmptyEquation) {
    EqObjDoc doc;
    qEquation e(&doc.info);
    e.init(0, 12);
    EXPECT_EQ(e.recordLength(), 0);
    int ext[5];
    extentsOf(e, 0, ext);
    // The empty equation's Rows template with one empty row takes room.
    EXPECT_GT(ext[0], 0);
    EXPECT_GT(ext[1], 0);
    EXPECT_GT(ext[3], 0);
    EXPECT_EQ(e.screenWidth, e.screenLayoutWidth);
    EXPECT_EQ(e.layoutPrinterDpiX, 600);
    EXPECT_DOUBLE_EQ(e.width(), e.screenLayoutWidth / doc.info.xScale);
    // The same measure as the service's layout of the empty record.
    qTape empty;
    qEqDocExtents direct;
    ASSERT_EQ(doc.service->layoutInDisplay(empty, &doc.info, direct), 1);
    EXPECT_EQ(e.printerLayoutWidth, direct.printerWidth);
    EXPECT_EQ(e.screenLayoutHeight, direct.screenHeight);
    EXPECT_EQ(ext[2], e.printerHeight - e.printerBaseline);
}

TEST(EqObject, FlagsNamesAndPixelsFollowTheVariant) {
    EqObjDoc doc;
    qEquation expr(&doc.info), eq(&doc.info);
    expr.init(0, 12);
    eq.init(1, 12);
    // The stored bits (the low three are run-time state).
    EXPECT_EQ(expr.flags() & ~0x07, 0x40 | 0x80);
    EXPECT_EQ(eq.flags() & ~0x07, 0x08 | 0x80);
    std::string a, b;
    expr.kindName(a);
    eq.kindName(b);
    EXPECT_EQ(a, "Expression");
    EXPECT_EQ(b, "Equation");
    EXPECT_EQ(expr.kindLetter(), 'E');
    // The maker registered beside the kind makes the same objects.
    qObjectVariantMaker make = objectVariantMaker('E');
    ASSERT_NE(make, nullptr);
    std::unique_ptr<qObject> made(make(&doc.info, 1, 14));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->flags() & ~0x07, 0x88);
    EXPECT_EQ(static_cast<qEquation*>(made.get())->docSizeUsed, 14);
    int ext[5];
    extentsOf(expr, 0, ext);
    CaptureDisplay printer(zDisplayKind::Printer, 600);
    EXPECT_EQ(expr.pixelWidth(&doc.screen), expr.screenWidth);
    EXPECT_EQ(expr.pixelWidth(&printer), expr.printerWidth);
    EXPECT_EQ(expr.pixelBaseline(&doc.screen), expr.screenBaseline);
    extentsOf(eq, 6000, ext);
    EXPECT_EQ(eq.pixelBaseline(&printer), eq.printerHeight);
    EXPECT_EQ(ext[0], 6000);
    EXPECT_EQ(ext[1], eq.printerHeight);
    EXPECT_EQ(ext[2], 0);
    EXPECT_EQ(ext[4], 0);
}

TEST(EqObject, FileAndTapeFormsAndTheirLimits) {
    EqObjDoc doc;
    auto e = doc.made(0);
    ASSERT_EQ(e->recordLength(), 69);
    EXPECT_EQ(e->tapeSize(), 91);
    const std::string path = tavTmpPath("eqobject_file.bin");
    {
        qFileStream out(path, 'w');
        ASSERT_EQ(e->write(out), 1);
        out.close();
    }
    std::string bytes;
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(char(c));
        std::fclose(f);
    }
    ASSERT_EQ(bytes.size(), 18u + 1 + 4 + 69);
    EXPECT_EQ(uint8_t(bytes[0]), TAG_OBJECT);
    EXPECT_EQ(bytes.substr(18, 5), std::string("\x00\x45\x00\x00\x00", 5));
    EXPECT_EQ(bytes.substr(23), std::string(reinterpret_cast<const char*>(e->recordBytes()), 69));
    {
        qFileStream in(path, 'r');
        qEquation back(&doc.info);
        ASSERT_EQ(back.read(in), 1);
        EXPECT_EQ(back.recordLength(), 69);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.recordBytes()), 69), bytes.substr(23));
        EXPECT_EQ(back.inheritsSize, 1);
        EXPECT_EQ(back.docSizeUsed, 0);
    }
    qTape tape;
    e->writeToTape(tape);
    ASSERT_EQ(int(tape.position()), 91);
    qTape readBack(tape.buffer(), tape.position());
    qEquation fromTape(&doc.info);
    fromTape.readFromTape(readBack);
    ASSERT_TRUE(readBack.good());
    EXPECT_EQ(readBack.position(), 91u);
    EXPECT_EQ(fromTape.recordLength(), 69);

    // Lengths outside 5 .. 1,048,576 or past the end are refused.
    for (int32_t n : {4, 1048577, 70, -1}) {
        SCOPED_TRACE(n);
        std::string damaged = bytes;
        std::memcpy(&damaged[19], &n, 4);
        {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            std::fwrite(damaged.data(), 1, damaged.size(), f);
            std::fclose(f);
        }
        qFileStream in(path, 'r');
        qEquation refused(&doc.info);
        EXPECT_EQ(refused.read(in), 0);
        EXPECT_EQ(refused.recordLength(), 0);
        std::string tapeBytes(reinterpret_cast<const char*>(tape.buffer()), tape.position());
        std::memcpy(&tapeBytes[18], &n, 4);
        qTape t(tapeBytes.data(), uint32_t(tapeBytes.size()));
        qEquation refusedTape(&doc.info);
        refusedTape.readFromTape(t);
        EXPECT_TRUE(t.failed());
        EXPECT_EQ(refusedTape.recordLength(), 0);
    }
    std::remove(path.c_str());
}

TEST(EqObject, PrinterChangeRelaysEveryEquationTextSizeOnlyInheritingOnes) {
    EqObjDoc doc;
    auto inheriting = doc.made(0, eqobj::fraction);
    auto fixed = doc.made(0, [](qEqWriter& w) {
        eqobj::fraction(w);
        w.inheritBaseSize = 0;
    });
    int ext[5];
    extentsOf(*inheriting, 0, ext);
    extentsOf(*fixed, 0, ext);
    ASSERT_EQ(inheriting->inheritsSize, 1);
    ASSERT_EQ(fixed->inheritsSize, 0);
    // A relaid equation overwrites the marker.
    constexpr int kMark = -77;
    auto relaid = [&](qEquation& e) {
        e.screenLayoutWidth = kMark;
        extentsOf(e, 0, ext);
        return e.screenLayoutWidth != kMark;
    };
    EXPECT_FALSE(relaid(*inheriting));
    EXPECT_FALSE(relaid(*fixed));
    doc.info.printerName = "Another printer";
    EXPECT_TRUE(relaid(*inheriting));
    EXPECT_TRUE(relaid(*fixed));
    EXPECT_EQ(fixed->layoutPrinterName, "Another printer");
    const int before = inheriting->screenLayoutHeight;
    doc.info.lastFontPoints = 20;
    EXPECT_TRUE(relaid(*inheriting));
    EXPECT_FALSE(relaid(*fixed));
    EXPECT_GT(inheriting->screenLayoutHeight, before);
    // The screen's scale is part of the key as well.
    doc.info.xScale *= 2;
    EXPECT_TRUE(relaid(*fixed));
}

TEST(EqObject, NumberedEquationAndItsNumberArePlacedInTheBox) {
    EqObjDoc doc;
    auto e = doc.made(1, eqobj::fraction);
    int ext[5];
    extentsOf(*e, 6000, ext);
    BitmapCapture window;
    doc.info.currentDisplay = &window;
    const int eqW = e->screenLayoutWidth, eqH = e->screenLayoutHeight;
    ASSERT_GT(eqW, 0);
    const zSize number = window.textExtent(" (3)");
    const int x = 10, y = 400, h = e->screenHeight;
    struct Case {
        int width;
        bool centred;
    };
    for (const Case& c : {Case{eqW + 3 * number.cx, true}, Case{eqW + number.cx / 2, false}}) {
        SCOPED_TRACE(c.width);
        window.clear();
        window.copies.clear();
        qDrawTarget target{&window, zRect{0, 0, 4000, 4000}, false};
        e->paint(x, y, c.width, h, 0, target, 3);
        ASSERT_EQ(window.texts.size(), 1u);
        EXPECT_EQ(window.texts[0].bytes, " (3)");
        // On the screen the number ends left of the selection frame's four
        // lines.
        EXPECT_EQ(window.texts[0].x, x + c.width - number.cx - 4);
        ASSERT_EQ(window.copies.size(), 1u);
        EXPECT_EQ(window.copies[0].x, x + (c.width - eqW) / 2);
        if (c.centred) {
            EXPECT_EQ(window.texts[0].y, y - (h + number.cy) / 2);
            EXPECT_EQ(window.copies[0].y, y - (eqH + h) / 2);
        } else {
            // Too wide to sit beside its number: 2 mm below the box's top,
            // the number at the bottom right.
            EXPECT_EQ(window.texts[0].y, y - number.cy);
            EXPECT_EQ(window.copies[0].y, y - h + int(std::ceil(1.9998 * doc.info.yScale)));
        }
    }
}

// A row nudged as far as the counters go (x and y, both signs; on the
// root row and on a row of a fraction) never gives the line engine a
// negative size: every width, height and ascent the object reports is 0
// or more, and the equation is still drawn, its letters inside its box.
TEST(EqObject, ExtremeOffsetsNeverReportANegativeSize) {
    // The root, its row of letters, a fraction's row, every position.
    enum Target { ROOT, ROW, NUMERATOR, ALL };
    struct Case {
        const char* what;
        Target target;
        bool vertical;
        int value;
    };
    const Case cases[] = {
        {"no nudge", ROOT, false, 0},
        {"root left", ROOT, false, -32768},     {"root right", ROOT, false, 32767},
        {"root up", ROOT, true, 32767},         {"root down", ROOT, true, -32768},
        {"row left", ROW, false, -32768},       {"row right", ROW, false, 32767},
        {"row up", ROW, true, 32767},           {"row down", ROW, true, -32768},
        {"numerator left", NUMERATOR, false, -32768}, {"numerator right", NUMERATOR, false, 32767},
        {"numerator up", NUMERATOR, true, 32767},     {"numerator down", NUMERATOR, true, -32768},
        // Every position nudged: the rows and each letter.
        {"all left", ALL, false, -32768},       {"all right", ALL, false, 32767},
        {"all up", ALL, true, 32767},           {"all down", ALL, true, -32768},
    };
    for (const Case& c : cases) {
        for (int numbered : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << c.what << (numbered ? ", numbered" : ", expression"));
            EqObjDoc doc;
            auto e = doc.made(numbered, [&](qEqWriter& w) {
                if (c.target == NUMERATOR || c.target == ALL) eqobj::fraction(w);
                else eqobj::typeVariables(w, "Wxyz");
                if (c.target == ALL) {
                    eqobj::fraction(w);
                    (c.vertical ? w.offsetY : w.offsetX).set(0, int16_t(c.value), w.textLength());
                    return;
                }
                const qEqGroup* g = c.target == ROOT ? w.tree->root : w.tree->current;
                ASSERT_NE(g, nullptr);
                (c.vertical ? w.offsetY : w.offsetX).set(g->position, int16_t(c.value), 1);
            });
            int ext[5];
            extentsOf(*e, numbered ? 6000 : 0, ext);
            EXPECT_GE(ext[0], 0);  // printer width
            EXPECT_GE(ext[1], 0);  // printer ascent
            EXPECT_GE(ext[3], 0);  // screen width
            EXPECT_GE(e->screenLayoutWidth, 1);
            EXPECT_GE(e->screenLayoutHeight, 1);
            EXPECT_GE(e->printerLayoutWidth, 1);
            EXPECT_GE(e->printerLayoutHeight, 1);
            BitmapCapture window;
            for (zDisplay* d : {static_cast<zDisplay*>(&window), doc.info.printerDisplay}) {
                EXPECT_GE(e->pixelWidth(d), 0);
                EXPECT_GE(e->pixelHeight(d), 0);
                EXPECT_GE(e->pixelBaseline(d), 0);
            }
            // And as the line engine takes them.
            int32_t line[5];
            measureLineObject(e.get(), doc.info, numbered ? 6000 : 0, line);
            for (int k : {0, 1, 3}) EXPECT_GE(line[k], 0) << k;
            EXPECT_GE(line[1] + line[2], 0);
            EXPECT_GE(e->screenBaseline, 0);
            EXPECT_LE(e->screenBaseline, e->screenLayoutHeight);
            EXPECT_GE(e->printerBaseline, 0);
            EXPECT_LE(e->printerBaseline, e->printerLayoutHeight);
            // Drawn; a nudged row's letters lie inside the box it was sized
            // to (a nudged letter is drawn where its nudge puts it: its
            // offset is not part of the boxes).
            CaptureDisplay picture(zDisplayKind::Window, 96);
            doc.service->paintOn(e->record, &doc.info, &picture, 0, 0);
            ASSERT_FALSE(picture.texts.empty());
            if (c.target == ALL) continue;
            // On the screen the equation is its paper layout scaled: the
            // places where the texts land on the window count.
            for (const auto& t : picture.texts) {
                EXPECT_GE(t.deviceX, 0) << t.bytes;
                EXPECT_LT(t.deviceX, e->screenLayoutWidth) << t.bytes;
                EXPECT_GT(t.deviceY + t.devicePixels, 0) << t.bytes;
                EXPECT_LT(t.deviceY, e->screenLayoutHeight) << t.bytes;
            }
        }
    }
}

// The screen's drawing of a document's equation (its paper layout scaled)
// goes through whatever mapping and clip the display has: painted at
// (15, 20) under a viewport origin of (25, 10) it is the equation drawn
// alone moved to (40, 30), pixel for pixel; under a clip of the left half
// of that place only that half, and nothing outside it. Both the mapping
// and the clip are the display's own again afterwards.
TEST(EqObject, TheScreensDrawingFollowsTheDisplaysMappingAndClip) {
    EqObjDoc doc;
    auto e = doc.made(0, [](qEqWriter& w) { eqobj::typeVariables(w, "Wxyz"); });
    int ext[5];
    extentsOf(*e, 0, ext);
    const int W = e->screenLayoutWidth, H = e->screenLayoutHeight;
    ASSERT_GT(W, 10);
    ASSERT_GT(H, 5);
    zBitmap alone(W, H);
    {
        zBitmapDisplay d(alone);
        d.acquire();
        doc.service->paintOn(e->record, &doc.info, &d, 0, 0);
        d.release();
    }
    const zColor white = zRGB(255, 255, 255);
    int inked = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) inked += alone.pixel(x, y) != white;
    ASSERT_GT(inked, 20);
    const int half = W / 2;
    for (bool clipped : {false, true}) {
        SCOPED_TRACE(clipped ? "clipped to the left half" : "whole");
        zBitmap moved(W + 60, H + 50);
        zBitmapDisplay d(moved);
        d.acquire();
        d.setViewportOrg(25, 10);
        // Logical units: the left half of where the equation lands.
        const zRect clip{15, 20, 15 + half, 20 + H};
        if (clipped) d.setClip(clip);
        doc.service->paintOn(e->record, &doc.info, &d, 15, 20);
        EXPECT_EQ(d.viewportOrg(), (zPoint{25, 10}));
        EXPECT_EQ(d.windowOrg(), (zPoint{0, 0}));
        EXPECT_EQ(d.windowExt(), (zSize{1, 1}));
        EXPECT_EQ(d.viewportExt(), (zSize{1, 1}));
        EXPECT_EQ(d.hasClip(), clipped);
        if (clipped) EXPECT_EQ(d.clipBox(), clip);
        d.release();
        int differ = 0;
        for (int y = 0; y < moved.height(); ++y)
            for (int x = 0; x < moved.width(); ++x) {
                const int ax = x - 40, ay = y - 30;
                const bool inside = ax >= 0 && ay >= 0 && ax < (clipped ? half : W) && ay < H;
                differ += moved.pixel(x, y) != (inside ? alone.pixel(ax, ay) : white);
            }
        EXPECT_EQ(differ, 0);
    }
}

TEST(EqObject, OneScreenBitmapPerBoxSize) {
    EqObjDoc doc;
    // Letters only: drawn by every build of the templates.
    auto e = doc.made(0, [](qEqWriter& w) { eqobj::typeVariables(w, "xyz"); });
    int ext[5];
    extentsOf(*e, 0, ext);
    BitmapCapture window;
    qDrawTarget target{&window, zRect{0, 0, 4000, 4000}, false};
    const long start = qEquation::bitmapsDrawn();
    const int w = e->screenWidth, h = e->screenHeight;
    for (int i = 0; i < 3; ++i) e->paint(5, 200, w, h, 0, target, 0);
    EXPECT_EQ(qEquation::bitmapsDrawn(), start + 1);
    e->paint(5, 200, w + 1, h, 0, target, 0);
    e->paint(5, 200, w + 1, h, 0, target, 0);
    EXPECT_EQ(qEquation::bitmapsDrawn(), start + 2);
    ASSERT_NE(e->cachedBitmap, nullptr);
    EXPECT_EQ(e->cachedBitmap->width(), e->screenLayoutWidth);
    // The expression's top: its baseline on the text's, lifted by the shift.
    ASSERT_FALSE(window.copies.empty());
    EXPECT_EQ(window.copies.back().y, 200 - e->screenBaseline);
    // A box beyond the bitmap limit is painted straight into the window.
    window.copies.clear();
    e->paint(5, 200, qEquation::MAX_BITMAP_SIDE + 1, h, 0, target, 0);
    EXPECT_TRUE(window.copies.empty());
    EXPECT_EQ(e->cachedBitmap, nullptr);
    EXPECT_FALSE(window.texts.empty());
    EXPECT_EQ(qEquation::bitmapsDrawn(), start + 2);
    // The bitmap holds the equation drawn in the document's text colour.
    e->paint(5, 200, w, h, 0, target, 0);
    ASSERT_NE(e->cachedBitmap, nullptr);
    int dark = 0;
    for (int py = 0; py < e->cachedBitmap->height(); ++py)
        for (int px = 0; px < e->cachedBitmap->width(); ++px) dark += e->cachedBitmap->pixel(px, py) == zRGB(0, 0, 0);
    EXPECT_GT(dark, 20);
}

// The screen bitmap of an equation is as big as its box: every pixel of
// ink the equation draws must fall inside it. Fences of every kind around
// a fraction, drawn once into the bitmap and once with room all around.
TEST(EqObject, TheScreenBitmapHoldsAllTheInkOfItsFences) {
    EqObjDoc doc;
    doc.info.colorTable.setFixedColors(qRgb{0, 0, 0, 0}, qRgb{255, 255, 255, 0});
    const auto inked = [](const zBitmap& b) {
        int n = 0;
        for (int py = 0; py < b.height(); ++py)
            for (int px = 0; px < b.width(); ++px) {
                const zColor c = b.pixel(px, py);
                n += zRed(c) + zGreen(c) + zBlue(c) < 3 * 160;
            }
        return n;
    };
    // Parentheses, brackets and braces on both sides; bars; a paren on
    // the right only; a bra-ket in parentheses.
    const std::pair<int, int> fences[] = {{EQT_FENCE, 17}, {EQT_FENCE, 34}, {EQT_FENCE, 51}, {EQT_FENCE, 102},
                                          {EQT_FENCE, 1}, {EQT_BRAKET, 2}};
    for (const auto& fence : fences) {
        const int code = fence.first, variant = fence.second;
        SCOPED_TRACE(code * 1000 + variant);
        auto e = doc.made(0, [&](qEqWriter& w) {
            w.insertTemplate(code, variant, 0, 0, nullptr);
            eqobj::fraction(w);
        });
        int ext[5];
        extentsOf(*e, 0, ext);
        BitmapCapture window;
        qDrawTarget target{&window, zRect{0, 0, 4000, 4000}, false};
        e->paint(5, 200, e->screenWidth, e->screenHeight, 0, target, 0);
        ASSERT_NE(e->cachedBitmap, nullptr);
        const int W = e->cachedBitmap->width(), H = e->cachedBitmap->height();
        zBitmap roomy(W + 80, H + 80, zRGB(255, 255, 255));
        {
            zBitmapDisplay into(roomy);
            into.acquire();
            into.pushBrush(zBrush{true, zRGB(255, 255, 255)});
            into.setBackColor(zRGB(255, 255, 255));
            into.setTextColor(zRGB(0, 0, 0));
            into.setPen(zPen{zPenStyle::Solid, 1, zRGB(0, 0, 0)});
            qEqEditor::current()->paintOn(e->record, &doc.info, &into, 40, 40);
            into.popBrush();
            into.release();
        }
        EXPECT_GT(inked(*e->cachedBitmap), 40);
        EXPECT_EQ(inked(*e->cachedBitmap), inked(roomy));
    }
}

TEST(EqObject, RtfPicturesAtThreeHundredDpi) {
    EqObjDoc doc;
    auto expr = doc.made(0, eqobj::fraction);
    auto eq = doc.made(1, eqobj::sumWithLimits);
    int ext[5];
    extentsOf(*expr, 0, ext);
    // A 16-cm line.
    extentsOf(*eq, int(160 * doc.info.printerXScale), ext);
    eq->setWidth(160);
    ASSERT_GT(eq->height(), 2.0);

    qRtfOut exprOut;
    ASSERT_EQ(expr->writeRtf(exprOut), 1);
    const std::string a = exprOut.text();
    int w = 0, h = 0, b = 0;
    {
        // The twips measure the object writes with.
        zMetafile mf;
        zRecordDisplay probe(mf, zRect{0, 0, 1, 1}, 1440);
        zDisplay* keep = doc.info.currentDisplay;
        const double sx = doc.info.xScale, sy = doc.info.yScale;
        doc.info.currentDisplay = &probe;
        doc.info.xScale = doc.info.yScale = TWIPS_PER_MM;
        // The service reads a tape's written bytes: hand it a written copy.
        qTape written;
        written.writeBytes(expr->recordBytes(), uint32_t(expr->recordLength()));
        ASSERT_EQ(doc.service->measure(written, &doc.info, w, h, b), 1);
        doc.info.currentDisplay = keep;
        doc.info.xScale = sx;
        doc.info.yScale = sy;
    }
    ASSERT_EQ(a.rfind("{\\dn", 0), 0u);
    EXPECT_EQ(std::stol(a.substr(4)), (h - b + 5) / 10);
    EXPECT_EQ(eqobj::rtfNumber(a, "\\picwgoal"), w);
    EXPECT_EQ(eqobj::rtfNumber(a, "\\pichgoal"), h);
    EXPECT_EQ(eqobj::rtfNumber(a, "\\picw"), long(std::floor(w * 1.7708333333333333 + 0.5)));
    EXPECT_EQ(a.back(), '}');
    auto sizes = eqobj::rtfPngSizes(a);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].width, (w * 300 + 720) / 1440);
    EXPECT_EQ(sizes[0].height, (h * 300 + 720) / 1440);

    qRtfOut eqOut;
    ASSERT_EQ(eq->writeRtfWithNumber(eqOut, 2), 1);
    const std::string n = eqOut.text();
    EXPECT_EQ(n.find("\\dn"), std::string::npos);
    const long W = long(std::floor(160 * TWIPS_PER_MM + 0.5)), H = long(std::floor(eq->height() * TWIPS_PER_MM + 0.5));
    EXPECT_EQ(eqobj::rtfNumber(n, "\\picwgoal"), W);
    EXPECT_EQ(eqobj::rtfNumber(n, "\\pichgoal"), H);
    EXPECT_EQ(eqobj::rtfNumber(n, "\\picw"), 16000);
    sizes = eqobj::rtfPngSizes(n);
    ASSERT_EQ(sizes.size(), 1u);
    // 16 cm at 300 dpi: 1890 pixels, not one a twip.
    EXPECT_EQ(sizes[0].width, int((W * 300 + 720) / 1440));
    EXPECT_EQ(sizes[0].height, int((H * 300 + 720) / 1440));

    // A record the service cannot use.
    qEquation broken(&doc.info);
    broken.init(0, 12);
    const uint8_t junk[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    broken.loadSettings(junk, 8, nullptr);
    qRtfOut brokenOut;
    broken.writeRtf(brokenOut);
    EXPECT_EQ(brokenOut.text(), "CANNOT DRAW EQUATION");
}

}  // namespace

namespace {

TEST(EqObject, TheServicesEditKeepsTheRecordUnlessConfirmedWithAUsableOne) {
    EqObjDoc doc;
    auto e = doc.made(0, [](qEqWriter& w) { eqobj::typeVariables(w, "x"); });
    const std::string first(reinterpret_cast<const char*>(e->recordBytes()), std::size_t(e->recordLength()));
    auto record = [&] { return std::string(reinterpret_cast<const char*>(e->recordBytes()), std::size_t(e->recordLength())); };
    qTape before, after;
    // No runner installed: nothing to edit with.
    EXPECT_EQ(e->editInDialog(nullptr, before, after, nullptr, 0), 0);
    EXPECT_EQ(record(), first);
    {
        eqobj::RunnerInstalled runner;
        runner.answer = 0;
        runner.edit = [](qEqWriter& w) { w.baseSize = 30; };
        qTape b, a;
        EXPECT_EQ(e->editInDialog(nullptr, b, a, nullptr, 0), 0);
        EXPECT_EQ(runner.runs, 1);
        EXPECT_EQ(record(), first);
        EXPECT_EQ(a.position(), 0u);
        // A dialog that leaves a record the service cannot lay out: the old
        // one stays (here letters typed past the row's closing mark).
        runner.answer = 1;
        runner.edit = [](qEqWriter& w) {
            const int end = w.textLength() - 1;
            w.rebuildTree(end);
            w.caret = int16_t(end);
            eqobj::typeVariables(w, "yzw");
        };
        qTape b2, a2;
        EXPECT_EQ(e->editInDialog(nullptr, b2, a2, nullptr, 0), 0);
        EXPECT_EQ(record(), first);
        int ext[5];
        extentsOf(*e, 0, ext);
        EXPECT_GT(ext[3], 0);
    }
}

}  // namespace

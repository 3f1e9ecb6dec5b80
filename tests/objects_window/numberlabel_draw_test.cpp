// Numbers and labels measured and drawn on real displays (offscreen): the
// number's width is the sum of its pieces in their fonts, aligned drawing
// moves the same pixels, exponents keep 7 points on the screen only; a
// label's box (empty, raised, two lines) and its ink drawn at 0, 900 and
// 2700 tenths of a degree into a bitmap, inside the measured box turned
// alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qfacelist.h"
#include "objects/window/qlabeldraw.h"
#include "objects/window/qnumberdraw.h"
#include "objects/window/qobjectfonts.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"
#include "platform/qt/zpane.h"
#include "tests/common/bitmapdoc.h"

namespace {

// A document with the four default faces whose current display is a
// bitmap of 400 x 400 pixels at 96 dpi.
struct Doc : TavBitmapDoc {
    Doc() : TavBitmapDoc(400, 400, false) {}
    // The font as createFont makes it, for the expectations.
    std::unique_ptr<zFont> font(int face, int points) {
        return std::unique_ptr<zFont>(info.createFont(qObjectFont{0, int16_t(face), int8_t(points)}, 0, 0));
    }
};

struct Ink {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // right, bottom exclusive
    bool any() const { return right >= 0; }
};

Ink inkOf(const zBitmap& b) {
    Ink ink;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) != zRGB(255, 255, 255)) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

TEST(NumberDraw, WidthIsTheSumOfThePieces) {
    Doc d;
    const qObjectFont f{0, 1, 10};  // Arial 10 pt
    auto arial = d.font(1, 10);
    auto small = d.font(1, 6);  // the exponent of a 10-point number off the screen
    auto symbol = d.font(2, 10);
    struct Case {
        const char* text;
        int width;
    } cases[] = {
        {"1.23E+05", arial->textWidth("1.23") + symbol->textWidth("\xB4") + arial->textWidth("10") + small->textWidth("5")},
        {"1E+005", arial->textWidth("10") + small->textWidth("5")},
        {"-1E-010", arial->textWidth("-") + arial->textWidth("10") + small->textWidth("-10")},
        {"3.25", arial->textWidth("3.25")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(measureNumber(d.info, f, c.text), c.width) << c.text;
        EXPECT_GT(c.width, 0);
    }
    const qTextSize run = measureTextRun(d.info, f, "10 and more", 2);
    EXPECT_EQ(run.width, arial->textWidth("10"));
    EXPECT_EQ(run.height, arial->metrics().height);
}

TEST(NumberDraw, AlignmentMovesTheSamePixels) {
    Doc d;
    const qObjectFont f{0, 0, 12};
    const char* text = "-2.5E-003";
    const int total = measureNumber(d.info, f, text);
    ASSERT_GT(total, 20);
    zBitmap reference;
    for (int alignment : {0, 1, 2, 7}) {
        d.bitmap.fill(zRGB(255, 255, 255));
        const int x = alignment == 1 ? 50 + total : alignment == 2 ? 50 + total / 2 : 50;
        d.display->acquire();
        EXPECT_EQ(drawAlignedNumber(d.info, *d.display, f, x, 100, alignment, text), total);
        d.display->release();
        if (alignment == 0) {
            reference = d.bitmap;
            const Ink ink = inkOf(d.bitmap);
            ASSERT_TRUE(ink.any());
            EXPECT_GE(ink.left, 50);
            EXPECT_LE(ink.right, 50 + total + 1);
            // The exponent stands above the top of the text.
            EXPECT_LT(ink.top, 100 + 2);
        } else {
            EXPECT_TRUE(d.bitmap == reference) << "alignment " << alignment;
        }
    }
}

TEST(NumberDraw, ExponentKeepsSevenPointsOnTheScreenOnly) {
    Doc d;
    const qObjectFont f{0, 1, 8};
    auto arial = d.font(1, 8);
    const int ten = arial->textWidth("10");
    auto five = d.font(1, 5);
    auto seven = d.font(1, 7);
    EXPECT_EQ(measureNumber(d.info, f, "1E+05"), ten + five->textWidth("5"));
    // The same document drawing in a pane's window.
    struct PlainPane : zPane {
        PlainPane() : zPane(nullptr) {}
    } pane;
    d.info.currentDisplay = &pane.windowDisplay();
    EXPECT_EQ(measureNumber(d.info, f, "1E+05"), ten + seven->textWidth("5"));
    // While recording a picture, texts are measured on the window display
    // and the recording display decides no minimum.
    zMetafile mf;
    zRecordDisplay recorder(mf, zRect{0, 0, 100, 100});
    d.info.currentDisplay = &recorder;
    d.info.screenDisplay = &pane.windowDisplay();
    EXPECT_EQ(measuringDisplayOf(d.info), &pane.windowDisplay());
    EXPECT_EQ(measureNumber(d.info, f, "1E+05"), ten + five->textWidth("5"));
    d.info.currentDisplay = d.info.screenDisplay = d.display.get();
}

TEST(LabelDraw, Boxes) {
    Doc d;
    const qObjectFont f{0, 0, 12};
    auto label = d.font(0, 12);
    const zTextMetrics& m = label->metrics();
    const int H = m.height, L = m.externalLeading;
    const int raise = int(std::floor(0.13 * H + 0.5));

    qLabelBox b = measureLabelText(d.info, f, 0, "");
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.right, 0);
    EXPECT_EQ(b.bottom, H);

    b = measureLabelText(d.info, f, 0, "x\\sp2");
    EXPECT_EQ(b.top, -raise);
    EXPECT_EQ(b.bottom, H);
    auto small = d.font(0, 7);  // floor(12 x 0.6 + 0.5)
    EXPECT_EQ(b.right, label->textWidth("x") + small->textWidth("2"));

    b = measureLabelText(d.info, f, 0, "wide line\\nab");
    EXPECT_EQ(b.right, label->textWidth("wide line"));
    EXPECT_EQ(b.bottom, H + L + H);

    // \up6 raises by 3 points; \up1234 by 123 half-points.
    const int up6 = int(std::floor(6 * 0.35277777777777775 * d.info.yScale + 0.5)) / 2;
    b = measureLabelText(d.info, f, 0, "a\\up6 b");
    EXPECT_EQ(b.top, -up6);
    b = measureLabelText(d.info, f, 0, "a\\up1234 b");
    EXPECT_EQ(b.top, -(int(std::floor(123 * 0.35277777777777775 * d.info.yScale + 0.5)) / 2));

    // Codes that show nothing: the box is the text's.
    EXPECT_EQ(measureLabelText(d.info, f, 0, "a\\q b").right, label->textWidth("ab"));
    EXPECT_EQ(measureLabelText(d.info, f, 0, "\\\\").right, label->textWidth("\\"));
    // The angle does not turn the box: it is in the label's own frame.
    const qLabelBox flat = measureLabelText(d.info, f, 0, "Hg\\sb1\\s0 x");
    const qLabelBox up = measureLabelText(d.info, f, 900, "Hg\\sb1\\s0 x");
    EXPECT_EQ(flat.right, up.right);
    EXPECT_EQ(flat.bottom, up.bottom);
    EXPECT_GT(flat.bottom, H);  // the subscript reaches below the line
}

TEST(LabelDraw, GreekOnTheLabelFacesBaseline) {
    Doc d;
    const qObjectFont f{0, 1, 14};
    auto arial = d.font(1, 14);
    auto symbol = d.font(2, 14);
    const qLabelBox b = measureLabelText(d.info, f, 0, "a\\g b\\g0 c");
    EXPECT_EQ(b.right, arial->textWidth("a") + symbol->textWidth("b") + arial->textWidth("c"));
    // The Greek run is shifted by the difference of the ascents; the box
    // reaches as far as the shifted run does.
    const int shift = arial->metrics().ascent - symbol->metrics().ascent;
    EXPECT_EQ(b.top, std::min(0, shift));
    EXPECT_EQ(b.bottom, std::max(arial->metrics().height, shift + symbol->metrics().height));
    // On a label whose own face is the Symbol face, \g changes nothing.
    const qObjectFont sym{0, 2, 14};
    EXPECT_EQ(measureLabelText(d.info, sym, 0, "a\\g b").right, symbol->textWidth("ab"));
}

TEST(LabelDraw, InkLiesInTheMeasuredBoxAtEveryAngle) {
    Doc d;
    const qObjectFont f{0, 1, 16};
    const char* text = "Hx\\sp2\\s0 E\\nline two";
    const qLabelBox box = measureLabelText(d.info, f, 0, text);
    ASSERT_GT(box.right, 40);
    const int x = 200, y = 200;
    struct Expect {
        int angle;
        int left, top, right, bottom;  // the box turned onto the device
    } cases[] = {
        {0, x + box.left, y + box.top, x + box.right, y + box.bottom},
        {900, x + box.top, y - box.right, x + box.bottom, y - box.left},
        {2700, x - box.bottom, y + box.left, x - box.top, y + box.right},
        {1800, x - box.bottom, y + box.left, x - box.top, y + box.right},  // laid out as 2700
    };
    for (const Expect& e : cases) {
        d.bitmap.fill(zRGB(255, 255, 255));
        d.display->acquire();
        drawLabelText(d.info, *d.display, f, e.angle, text, x, y);
        d.display->release();
        const Ink ink = inkOf(d.bitmap);
        ASSERT_TRUE(ink.any()) << e.angle;
        // Inside the box (a pixel of antialiasing aside) ...
        EXPECT_GE(ink.left, e.left - 1) << e.angle;
        EXPECT_GE(ink.top, e.top - 1) << e.angle;
        EXPECT_LE(ink.right, e.right + 1) << e.angle;
        EXPECT_LE(ink.bottom, e.bottom + 1) << e.angle;
        // ... and filling most of it along the lines.
        const int along = e.angle == 0 ? ink.right - ink.left : ink.bottom - ink.top;
        EXPECT_GT(along, box.right * 8 / 10) << e.angle;
    }
}

TEST(LabelDraw, DrawingLeavesTheDisplaysFontSelected) {
    Doc d;
    zFont mine("Arial", -20);
    d.display->selectFont(&mine);
    d.display->acquire();
    drawLabelText(d.info, *d.display, qObjectFont{1, 0, 10}, 0, "a\\i b", 10, 10);
    drawAlignedNumber(d.info, *d.display, qObjectFont{0, 0, 10}, 10, 40, 0, "1E+05");
    d.display->release();
    EXPECT_EQ(&d.display->font(), &mine);
    // A repeated call makes no font.
    const long made = objectFontsMade();
    measureLabelText(d.info, qObjectFont{1, 0, 10}, 0, "a\\i b");
    measureNumber(d.info, qObjectFont{0, 0, 10}, "1E+05");
    EXPECT_EQ(objectFontsMade(), made);
}

}  // namespace

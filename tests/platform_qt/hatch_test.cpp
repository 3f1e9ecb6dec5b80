// Hatched brushes: each of the six 8 x 8 patterns fills a rectangle and a
// polygon with its lines in the brush colour and its gaps in the display's
// background colour, anchored at the device origin even under a mapped
// origin (so fills side by side join up), and a recording replays them.
#include <gtest/gtest.h>

#include "platform/qt/zdisplay.h"
#include "qt_test_util.h"

namespace {

const zColor kLine = zRGB(200, 0, 0), kGap = zRGB(0, 0, 160), kPaper = zRGB(255, 255, 255);

// Every pixel of the bitmap: the pattern inside r, paper outside.
void expectHatch(const zBitmap& b, int hatch, const zRect& r, const char* what) {
    int wrong = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            const zColor want = !inside ? kPaper : zHatchBit(hatch, x, y) ? kLine : kGap;
            if (b.pixel(x, y) != want && ++wrong <= 3)
                ADD_FAILURE() << what << " hatch " << hatch << " at " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0) << what << " hatch " << hatch;
}

void fillOn(zDisplay& d, int hatch, const zRect& r) {
    d.setBackColor(kGap);
    d.pushBrush(zBrush{false, kLine, uint8_t(hatch)});
    d.fillRect(r);
    d.popBrush();
}

TEST(Hatch, PatternBits) {
    // Rows 0..7 of each pattern as eight bits, leftmost pixel first.
    const char* rows[6][8] = {
        {"00000001", "00000010", "00000100", "00001000", "00010000", "00100000", "01000000", "10000000"},
        {"10000000", "01000000", "00100000", "00010000", "00001000", "00000100", "00000010", "00000001"},
        {"11111111", "10000000", "10000000", "10000000", "10000000", "10000000", "10000000", "10000000"},
        {"10000001", "01000010", "00100100", "00011000", "00011000", "00100100", "01000010", "10000001"},
        {"11111111", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000"},
        {"10000000", "10000000", "10000000", "10000000", "10000000", "10000000", "10000000", "10000000"},
    };
    for (int h = 1; h <= 6; ++h)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(zHatchBit(h, x, y), rows[h - 1][y][x] == '1') << h << " " << x << "," << y;
                EXPECT_EQ(zHatchBit(h, x + 8, y - 16), zHatchBit(h, x, y));  // repeats every 8 pixels
            }
    EXPECT_TRUE(zHatchBit(0, 3, 5));
}

TEST(Hatch, FillsAnchoredAtTheDeviceOrigin) {
    testApp();
    const zRect r{3, 5, 30, 21};
    for (int h = 1; h <= 6; ++h) {
        zBitmap b(40, 30);
        zBitmapDisplay d(b);
        ASSERT_TRUE(d.acquire());
        d.fillRect({0, 0, 40, 30}, kPaper);
        fillOn(d, h, r);
        d.release();
        expectHatch(b, h, r, "rectangle");

        // Under a moved origin the pattern stays on device pixels.
        zBitmap m(40, 30);
        zBitmapDisplay dm(m);
        ASSERT_TRUE(dm.acquire());
        dm.fillRect({0, 0, 40, 30}, kPaper);
        dm.setWindowOrg(-3, -5);
        fillOn(dm, h, {0, 0, 27, 16});
        dm.release();
        expectHatch(m, h, r, "moved origin");

        // A polygon covering the same pixels.
        zBitmap p(40, 30);
        zBitmapDisplay dp(p);
        ASSERT_TRUE(dp.acquire());
        dp.fillRect({0, 0, 40, 30}, kPaper);
        dp.setBackColor(kGap);
        dp.setPen(zPen{zPenStyle::Null, 0, kLine});
        dp.pushBrush(zBrush{false, kLine, uint8_t(h)});
        dp.polygon({{3, 5}, {30, 5}, {30, 21}, {3, 21}});
        dp.popBrush();
        dp.release();
        expectHatch(p, h, r, "polygon");
    }
}

TEST(Hatch, RecordedAndReplayed) {
    testApp();
    for (int h = 1; h <= 6; ++h) {
        zMetafile mf;
        {
            zRecordDisplay rec(mf, {0, 0, 40, 30});
            ASSERT_TRUE(rec.acquire());
            fillOn(rec, h, {3, 5, 30, 21});
            rec.release();
        }
        zBitmap b(40, 30);
        zBitmapDisplay d(b);
        ASSERT_TRUE(d.acquire());
        d.fillRect({0, 0, 40, 30}, kPaper);
        mf.play(d, {0, 0, 40, 30});
        d.release();
        expectHatch(b, h, {3, 5, 30, 21}, "replayed");
    }
}

}  // namespace

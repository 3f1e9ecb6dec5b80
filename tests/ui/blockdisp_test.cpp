// The block-mark strip, pixel by pixel against a picture built here from
// its line list (every line is vertical or horizontal and stops one pixel
// before its last point), in 8 x 16 and 9 x 18 cells; the grey fallback of
// an invisible mark colour; setColors; copying cells onto a display.
#include <gtest/gtest.h>

#include <vector>

#include "pane_test_util.h"
#include "ui/qblockdisp.h"

namespace {

struct Seg {
    int x0, y0, x1, y1;
    int set;  // 0: first mark colour, 1: second
};

// The strip's line list in cells of w x h.
std::vector<Seg> stripLines(int w, int h) {
    const int h2 = h / 2;
    std::vector<Seg> s;
    // Turns n points into n - 1 lines. Each line leaves out its own last point, but the next one
    // starts there, so the corners are painted and only the end of the whole path stays open.
    auto path = [&](std::vector<zPoint> p, int set) {
        for (size_t i = 1; i < p.size(); ++i) s.push_back({p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, set});
    };
    // Two groups of five cells with the same shapes; g moves the second group 5 * w to the right
    // (40 pixels for w = 8) and picks its mark colour.
    for (int g = 0; g < 2; ++g) {
        const int x0 = 5 * w * g;
        path({{x0 + 2, 0}, {x0 + 2, h}}, g);
        int x = x0 + w;
        path({{x + w - 2, 0}, {x + 2, 0}, {x + 2, h}}, g);
        x = x0 + 2 * w;
        path({{x + w - 2, 0}, {x + 2, 0}, {x + 2, h - 1}, {x + w - 1, h - 1}}, g);
        path({{x + 2, h2}, {x + w - 1, h2}}, g);
        x = x0 + 3 * w;
        path({{x + w - 2, 0}, {x + 2, 0}, {x + 2, h - 1}, {x + w - 1, h - 1}}, g);
        x = x0 + 4 * w;
        path({{x + 2, 0}, {x + 2, h - 1}, {x + w - 1, h - 1}}, g);
    }
    // The eleventh cell, in the second mark colour only. For 8 x 16 it runs down column 86 from
    // row 5 and left along row 9 to column 81; the one-pixel path then adds the tip at 80, and the
    // columns at 81 and 82 widen it to 3 and 5 pixels.
    const int x = 10 * w;
    path({{x + w - 2, h2 - 3}, {x + w - 2, h2 + 1}, {x, h2 + 1}}, 1);
    path({{x, h2 + 1}, {x, h2 + 2}}, 1);
    path({{x + 1, h2}, {x + 1, h2 + 3}}, 1);
    path({{x + 2, h2 - 1}, {x + 2, h2 + 4}}, 1);
    return s;
}

zBitmap expectedStrip(int w, int h, zColor pen1, zColor bg1, zColor pen2, zColor bg2) {
    zBitmap b(11 * w, h);
    // The first five cells lie on bg1, the other six on bg2, so the split is at column 40 of 88
    // for w = 8.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 11 * w; ++x) b.setPixel(x, y, x < 5 * w ? bg1 : bg2);
    for (const Seg& s : stripLines(w, h)) {
        // Steps of -1, 0 or 1. The walk ends only by landing exactly on the end point, which is
        // sure just for vertical and horizontal lines.
        const int dx = (s.x1 > s.x0) - (s.x1 < s.x0), dy = (s.y1 > s.y0) - (s.y1 < s.y0);
        EXPECT_TRUE(dx == 0 || dy == 0);
        for (int x = s.x0, y = s.y0; x != s.x1 || y != s.y1; x += dx, y += dy)
            b.setPixel(x, y, s.set ? pen2 : pen1);
    }
    return b;
}

zColor rgb(const qColor4& c) { return zRGB(c.red, c.green, c.blue); }

// Reports the first differing pixels.
void expectSame(const zBitmap& got, const zBitmap& want) {
    // The sizes come first because the loops below read both bitmaps over the wanted size. A
    // failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(got.width(), want.width());
    ASSERT_EQ(got.height(), want.height());
    int bad = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y) && ++bad <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got.pixel(x, y) << " want "
                              << want.pixel(x, y);
    EXPECT_EQ(bad, 0);
}

class BlockDisp : public AppFirst, public ::testing::Test {
protected:
    // makeBlockMarkBitmap leaves its strip behind blockDisp(); dropping it here keeps a test from
    // seeing the strip of the one before.
    void TearDown() override { destroyBlockMarkBitmap(); }
};

TEST_F(BlockDisp, StripPixelExactInBothCellSizes) {
    const qColor4 mark{0, 0, 160, 0}, bg{255, 255, 255, 0}, mark2{255, 255, 0, 0}, bg2{0, 0, 128, 0};
    for (const zSize cell : {zSize{8, 16}, zSize{9, 18}}) {
        ASSERT_EQ(makeBlockMarkBitmap(nullptr, cell.cx, cell.cy, mark, bg, mark2, bg2), 1);
        const qBlockDisp* b = blockDisp();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->cellWidth(), cell.cx);
        EXPECT_EQ(b->cellHeight(), cell.cy);
        expectSame(b->bitmap(), expectedStrip(cell.cx, cell.cy, rgb(mark), rgb(bg), rgb(mark2), rgb(bg2)));
        b->bitmap().save(std::string(TAV_TEST_TMP) + "/blockdisp_" + std::to_string(cell.cx) + ".png");
    }
}

TEST_F(BlockDisp, InvisibleMarkColourBecomesGreyOrBlackOnGrey) {
    const qColor4 mark2{255, 0, 0, 0}, bg2{0, 0, 0, 0};
    {
        const qColor4 bg{10, 200, 30, 0};
        qBlockDisp b(nullptr, 8, 16, {10, 200, 30, 99}, bg, mark2, bg2);  // the fourth byte does not count
        expectSame(b.bitmap(), expectedStrip(8, 16, zRGB(128, 128, 128), rgb(bg), rgb(mark2), rgb(bg2)));
    }
    {
        const qColor4 grey{128, 128, 128, 0};
        qBlockDisp b(nullptr, 8, 16, grey, grey, mark2, bg2);
        expectSame(b.bitmap(), expectedStrip(8, 16, zRGB(0, 0, 0), rgb(grey), rgb(mark2), rgb(bg2)));
    }
}

TEST_F(BlockDisp, SetColorsRepaintsUnlessTheFirstBackgroundIsTheSame) {
    const qColor4 mark{0, 0, 0, 0}, bg{255, 255, 255, 0}, mark2{255, 255, 255, 0}, bg2{0, 0, 255, 0};
    qBlockDisp b(nullptr, 9, 18, mark, bg, mark2, bg2);
    const zBitmap before = b.bitmap();
    // The same first background (fourth byte apart): nothing changes.
    b.setColors({255, 255, 255, 7}, {1, 2, 3, 0}, {4, 5, 6, 0});
    EXPECT_TRUE(b.bitmap() == before);
    // The second pair was different in that call and is still ignored: the first background alone
    // decides.
    EXPECT_EQ(b.markColor2(), mark2);
    const qColor4 nbg{240, 240, 200, 0}, nmark2{0, 255, 0, 0}, nbg2{90, 0, 90, 0};
    b.setColors(nbg, nmark2, nbg2);
    EXPECT_EQ(b.background(), nbg);
    EXPECT_EQ(b.markColor2(), nmark2);
    EXPECT_EQ(b.background2(), nbg2);
    // setColors takes no first mark colour, so the one from the constructor is still expected.
    expectSame(b.bitmap(), expectedStrip(9, 18, rgb(mark), rgb(nbg), rgb(nmark2), rgb(nbg2)));
}

TEST_F(BlockDisp, CopyPutsCellsOntoADisplay) {
    const qColor4 mark{0, 0, 160, 0}, bg{255, 255, 255, 0}, mark2{255, 255, 0, 0}, bg2{0, 0, 128, 0};
    qBlockDisp b(nullptr, 8, 16, mark, bg, mark2, bg2);
    // A fill colour that the strip does not contain, so a pixel written by mistake shows.
    zBitmap target(40, 20, zRGB(1, 2, 3));
    {
        zBitmapDisplay d(target);
        ASSERT_TRUE(d.acquire());
        // Arguments: target x and y, width, height, then source x and y in the strip.
        b.copy(d, 3, 2, 8, 16, 2 * 8, 0);  // cell 2 whole
        b.copy(d, 20, 1, 5, 4, 10 * 8 + 3, 6);  // a part of the arrow cell
        b.copy(d, 30, 0, 4, 4, 0, 0);
        b.copy(d, 30, 10, 0, 4, 0, 0);  // nothing
        d.release();
    }
    const zBitmap& s = b.bitmap();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            zColor want = zRGB(1, 2, 3);
            if (x >= 3 && x < 11 && y >= 2 && y < 18) want = s.pixel(16 + x - 3, y - 2);
            else if (x >= 20 && x < 25 && y >= 1 && y < 5) want = s.pixel(83 + x - 20, 6 + y - 1);
            else if (x >= 30 && x < 34 && y < 4) want = s.pixel(x - 30, y);
            ASSERT_EQ(target.pixel(x, y), want) << x << "," << y;
        }
    // The copied closed bracket's middle bar is really there.
    EXPECT_EQ(target.pixel(3 + 4, 2 + 8), rgb(mark));
}

TEST_F(BlockDisp, NoBitmapForAnEmptyCell) {
    EXPECT_EQ(makeBlockMarkBitmap(nullptr, 8, 16, {}, {255, 255, 255, 0}, {}, {}), 1);
    EXPECT_NE(blockDisp(), nullptr);
    EXPECT_EQ(makeBlockMarkBitmap(nullptr, 0, 16, {}, {}, {}, {}), 0);
    EXPECT_EQ(blockDisp(), nullptr);  // the old one went too
}

}  // namespace

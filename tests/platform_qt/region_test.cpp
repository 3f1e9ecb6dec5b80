// Clip regions: combinations of rectangles and odd-even polygons, and a
// display clipped to one inverting exactly the region's pixels.
#include <gtest/gtest.h>

#include <vector>

#include "platform/qt/zbitmap.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zregion.h"

namespace {

TEST(Region, RectanglesCombine) {
    zRegion a(zRect{0, 0, 10, 10}), b(zRect{5, 0, 15, 10});
    // The overlap, x from 5 to 10, lies in both rectangles and so drops out: x = 7 is outside,
    // while 2 and 12 each lie in just one.
    zRegion x = a.xored(b);
    EXPECT_TRUE(x.contains(2, 5));
    EXPECT_FALSE(x.contains(7, 5));
    EXPECT_TRUE(x.contains(12, 5));
    EXPECT_TRUE(a.intersected(b).contains(7, 5));
    EXPECT_FALSE(a.intersected(b).contains(2, 5));
    EXPECT_EQ(a.united(b).boundingRect(), (zRect{0, 0, 15, 10}));
    EXPECT_TRUE(zRegion().isEmpty());
    // Left and right are both 3, so the width is zero and the height of 6 does not count.
    EXPECT_TRUE(zRegion(zRect{3, 3, 3, 9}).isEmpty());
}

TEST(Region, PolygonsFillByTheOddEvenRule) {
    // A slanted band: left edge from (10, 0) to (0, 20).
    zRegion p(std::vector<zPoint>{{10, 0}, {30, 0}, {30, 20}, {0, 20}});
    // The slanted edge is at x = 10 - y/2: 9.5 at y = 1, which leaves 2 outside, but 1 at y = 18,
    // which takes 2 in.
    EXPECT_FALSE(p.contains(2, 1));
    EXPECT_TRUE(p.contains(12, 1));
    EXPECT_TRUE(p.contains(2, 18));
}

TEST(Region, AClipRegionLimitsInversion) {
    zBitmap bmp(40, 20, zRGB(255, 255, 255));
    zBitmapDisplay d(bmp);
    d.acquire();
    d.setClipRegion(zRegion(zRect{0, 0, 10, 20}).united(zRegion(zRect{20, 0, 30, 20})));
    EXPECT_EQ(d.clipBox(), (zRect{0, 0, 30, 20}));
    d.invertRect({0, 0, 40, 20});
    d.clearClip();
    d.release();
    EXPECT_EQ(bmp.pixel(5, 5), zRGB(0, 0, 0));
    // x = 15 is inside the clip box but in the gap between the strips, so the region itself must
    // limit the inversion, not its bounding box.
    EXPECT_EQ(bmp.pixel(15, 5), zRGB(255, 255, 255));
    EXPECT_EQ(bmp.pixel(25, 5), zRGB(0, 0, 0));
    EXPECT_EQ(bmp.pixel(35, 5), zRGB(255, 255, 255));
    EXPECT_EQ(d.clipBox(), (zRect{0, 0, 40, 20}));
}

}  // namespace

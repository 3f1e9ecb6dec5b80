// Document information: millimetres to pixels and back, snapping to whole
// screen pixels, points to pixels.
#include <gtest/gtest.h>

#include <cstdint>

#include "docmodel/qdocinfo.h"

namespace {

TEST(DocInfo, ConversionsBothWays) {
    qDocInfo d;
    d.xScale = 4;
    d.yScale = 2;
    d.xOrigin = 10;
    d.deviceX = 0;
    d.deviceY = 1;
    int32_t px = 0, py = 0;
    // x is (12.3 - 10) * 4 = 9.2, down to 9; y is 3 * 2 + 1 = 7.
    d.docPointToDevice(12.3, 3.0, px, py);
    EXPECT_EQ(px, 9);
    EXPECT_EQ(py, 7);
    double x = 0, y = 0;
    // The way back gives the pixel's centre, not its edge: 10 + 9.5 / 4 = 12.375.
    d.devicePointToDoc(9, 7, x, y);
    EXPECT_DOUBLE_EQ(x, 12.375);
    EXPECT_DOUBLE_EQ(y, 3.25);
    d.docPointToDevice(9.9, 0, px, py);
    EXPECT_EQ(px, -1);  // floor, not truncation
}

TEST(DocInfo, SnappingAndPoints) {
    qDocInfo d;
    EXPECT_DOUBLE_EQ(d.screenYScale, 96 / 25.4);
    EXPECT_DOUBLE_EQ(d.printerYScale, 600 / 25.4);
    d.screenYScale = 4;
    EXPECT_DOUBLE_EQ(d.snapUpToPixels(2.5), 2.5);
    // 2.51 * 4 = 10.04 goes up to 11 pixels, or 2.75, while 10.0002 in the next check is close
    // enough to 10 to stay there.
    EXPECT_DOUBLE_EQ(d.snapUpToPixels(2.51), 2.75);
    EXPECT_DOUBLE_EQ(d.snapUpToPixels(2.50005), 2.5);
    EXPECT_EQ(qDocInfo::pointsToPixels(12, 96 / 25.4), 16);
    // 10 / 72 inch at 96 pixels an inch is 13.33, which gives 13.
    EXPECT_EQ(qDocInfo::pointsToPixels(10, 96 / 25.4), 13);
    EXPECT_EQ(qDocInfo::pointsToPixels(12, 600 / 25.4), 100);
    EXPECT_EQ(qDocInfo::pointsToPixels(0, 600 / 25.4), 0);
    EXPECT_EQ(qDocInfo::pointsToPixels(-3, 600 / 25.4), 0);
}

}  // namespace

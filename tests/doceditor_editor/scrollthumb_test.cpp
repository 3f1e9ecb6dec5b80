// The document pane's horizontal scroll bar as drawn: the thumb (the light
// part of the bar) stands at the bar's left end while the view shows the
// page's left edge, and at its right end when the view is scrolled right
// as far as it goes.
#include <gtest/gtest.h>

#include "pane_fixture.h"
#include "platform/qkeycodes.h"
#include "platform/qt/zbitmap.h"
#include "ui/qpanescroller.h"

namespace {

class ScrollThumbTest : public PaneTest {
protected:
    // Mean brightness of the bar's row between x0 and x1.
    static double brightness(const zBitmap& b, int y, int x0, int x1) {
        double sum = 0;
        for (int x = x0; x < x1; ++x) {
            const zColor c = b.pixel(x, y);
            sum += zRed(c) + zGreen(c) + zBlue(c);
        }
        return sum / (3.0 * (x1 - x0));
    }
};

TEST_F(ScrollThumbTest, TheHorizontalThumbStandsWhereTheViewIs) {
    open(0, 400, 500);
    const zScrollBarState h = ed->scrollBarState(qSB_HORZ);
    ASSERT_TRUE(h.visible);
    ASSERT_GT(h.maximum, h.minimum);
    for (int atRight : {0, 1}) {
        ed->scroller().scrollToColumn(atRight ? h.maximum : 0);
        ed->updateViewOrigin();
        ASSERT_EQ(ed->scrollBarState(qSB_HORZ).value, atRight ? h.maximum : h.minimum);
        const zBitmap b = grab(atRight ? "thumb-right.png" : "thumb-left.png");
        // The bar's middle row, its track between the arrow buttons.
        const int y = b.height() - 8, w = b.width() - 16;
        const double left = brightness(b, y, 20, 20 + w / 5), right = brightness(b, y, w - w / 5 - 20, w - 20);
        if (atRight) EXPECT_GT(right, left + 5);
        else EXPECT_GT(left, right + 5);
    }
}

}  // namespace

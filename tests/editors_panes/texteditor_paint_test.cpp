// What the editor paints, grabbed from the real widget and checked at
// computed cells: selection colours, the line-end mark of a selected line
// end, the caret, and glyphs staying on the cell grid across a long line.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor_test_util.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zcaret.h"

namespace {

class PaintTest : public EditorFixture, public ::testing::Test {
protected:
    PaintTest() : EditorFixture(1700, 15 * 10 + 3) {}
    zBitmap grab() {
        tavSettle();
        return ed->grab();
    }
    // The top-left pixel of a window cell: above every glyph, so it shows
    // the cell's background.
    zColor cellBack(const zBitmap& b, int column, int row) {
        return b.pixel(ed->textLeft + column * ed->charWidth, ed->textTop + row * ed->lineHeight);
    }
    bool darkIn(const zBitmap& b, int x0, int x1, int row) {
        for (int x = x0; x < x1; ++x)
            for (int y = ed->textTop + row * ed->lineHeight; y < ed->textTop + (row + 1) * ed->lineHeight; ++y)
                if (zRed(b.pixel(x, y)) < 128) return true;
        return false;
    }
};

TEST_F(PaintTest, SelectionAndLineEndMark) {
    setText("abcdef\nxyz\nlast");
    const zColor white = ed->backColor, black = ed->selBackColor;
    ASSERT_NE(white, black);
    ed->setSelectionView(2, 0, 1, 1);  // c..f, the line end, x
    ed->repaintAll();
    const zBitmap b = grab();
    b.save(std::string(TAV_TEST_TMP) + "/editor_selection.png");  // for a person to look at
    EXPECT_EQ(cellBack(b, 1, 0), white);
    for (int c = 2; c < 6; ++c) EXPECT_EQ(cellBack(b, c, 0), black) << c;
    EXPECT_EQ(cellBack(b, 6, 0), black);  // the line end: the 0xAB cell
    EXPECT_EQ(cellBack(b, 7, 0), white);
    EXPECT_EQ(cellBack(b, 0, 1), black);
    EXPECT_EQ(cellBack(b, 1, 1), white);
    EXPECT_EQ(cellBack(b, 0, 2), white);
    // The mark itself is drawn in the selected-text colour inside the cell.
    bool markInk = false;
    for (int x = ed->textLeft + 6 * ed->charWidth; x < ed->textLeft + 7 * ed->charWidth; ++x)
        for (int y = ed->textTop + 2; y < ed->textTop + ed->lineHeight - 2; ++y)
            if (b.pixel(x, y) != black) markInk = true;
    EXPECT_TRUE(markInk);
}

TEST_F(PaintTest, CaretAtItsCell) {
    setText("hello");
    ed->placeCaret(0, 1);
    ed->placeCaret(0, 3);
    ASSERT_TRUE(ed->caret->visibleNow());
    const zBitmap b = grab();
    const int x = ed->textLeft + 3 * ed->charWidth;
    const int y = ed->textTop + ed->lineHeight - 1;  // below the glyphs
    EXPECT_EQ(b.pixel(x, y), zRGB(0, 0, 0));
    EXPECT_EQ(b.pixel(x + 1, y), zRGB(0, 0, 0));
    EXPECT_EQ(b.pixel(x + 2, y), ed->backColor);
    EXPECT_EQ(b.pixel(x - 1, y), ed->backColor);
}

TEST_F(PaintTest, LongLineStaysOnTheGrid) {
    setText(std::string(200, '|'));
    ed->placeCaret(1, 0);
    ed->repaintAll();
    const zBitmap b = grab();
    const int cw = ed->charWidth;
    const int x199 = ed->textLeft + 199 * cw;
    EXPECT_TRUE(darkIn(b, x199, x199 + cw, 0));
    EXPECT_FALSE(darkIn(b, x199 + cw, x199 + 3 * cw, 0));
    EXPECT_TRUE(darkIn(b, ed->textLeft, ed->textLeft + cw, 0));
    EXPECT_FALSE(darkIn(b, 0, ed->textLeft, 0));
}

TEST_F(PaintTest, TailOfAPaneWiderThanTheLongestLine) {
    ed.reset();
    ed = std::make_unique<qTextEditor>(nullptr, 0, 20, &font, nullptr);
    ed->setClientSize(600, 60);
    ed->show();
    focus();
    setText("abc\ndef");
    ed->selectAll();
    const zBitmap b = grab();
    EXPECT_EQ(cellBack(b, 3, 0), ed->selBackColor);
    EXPECT_EQ(cellBack(b, 4, 0), ed->backColor);
    // Far beyond 20 columns the tail is the background.
    EXPECT_EQ(b.pixel(580, ed->textTop + 2), ed->backColor);
}

}  // namespace

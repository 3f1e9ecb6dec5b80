// What the program editor paints, grabbed from the real pane and checked at
// computed pixels: breakpoint and error rows inverted (XOR) on white, the
// execution line's rule (green, red when alerted), the dotted call site,
// keywords, the exponent E left plain, disabled blocks in the comment
// colour, and the folded header's mark copied from the block display.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/qt/zbitmap.h"
#include "prog_test_util.h"
#include "ui/qblockdisp.h"

namespace {

class ProgPaintTest : public ProgFixture, public ::testing::Test {
protected:
    ProgPaintTest() : ProgFixture(0, 600, 16 * 10 + 4) {}
    zBitmap grabNow() {
        ed->repaintAll();
        QTest::qWait(5);
        return ed->grab();
    }
    int rowTop(int row) const { return ed->textTop + row * ed->lineHeight; }
    int cellLeft(int column) const { return ed->textLeft + column * ed->charWidth; }
    // Whether a cell holds ink of a kind: glyphs are smoothed, so ink is
    // told by its hue - blue for keywords, green for comments, grey for
    // plain text.
    enum Ink { Keyword, Comment, Plain };
    bool cellHas(const zBitmap& b, int column, int row, Ink ink) {
        for (int x = cellLeft(column); x < cellLeft(column + 1); ++x)
            for (int y = rowTop(row) + 1; y < rowTop(row + 1); ++y) {
                const zColor p = b.pixel(x, y);
                const int r = zRed(p), g = zGreen(p), bl = zBlue(p);
                const bool hit = ink == Keyword   ? bl - std::max(r, g) > 80
                                 : ink == Comment ? g - std::max(r, bl) > 60
                                                  : std::max({r, g, bl}) < 120 && std::max({r, g, bl}) - std::min({r, g, bl}) < 30;
                if (hit) return true;
            }
        return false;
    }
};

TEST_F(ProgPaintTest, MarkerRowsOnWhite) {
    setText("x = 1\ny = 2\nz = 3\nw = 4\nv = 5\nu");
    ed->placeCaret(0, 0);
    ASSERT_EQ(ed->toggleBreakpoint(), 1);
    ed->setErrorLine(1);
    ed->setExecutionLine(2, 0);
    ed->setCallSiteLine(4, 0);
    ed->placeCaret(5, 0);
    zBitmap b = grabNow();
    b.save(std::string(TAV_TEST_TMP) + "/progeditor_markers.png");
    const int x = ed->clientArea.right - 4;
    const int mid = ed->lineHeight / 2;
    EXPECT_EQ(b.pixel(x, rowTop(0) + mid), zRGB(127, 255, 127));
    EXPECT_EQ(b.pixel(x, rowTop(1) + mid), zRGB(127, 255, 255));
    EXPECT_EQ(b.pixel(x, rowTop(2)), zRGB(0, 128, 0));
    EXPECT_EQ(b.pixel(x, rowTop(2) + 1), zRGB(255, 255, 255));
    EXPECT_EQ(b.pixel(x, rowTop(3) + mid), zRGB(255, 255, 255));
    int green = 0, white = 0;
    for (int px = ed->clientArea.left; px < ed->clientArea.right; ++px) {
        const zColor c = b.pixel(px, rowTop(4));
        if (c == zRGB(0, 128, 0)) ++green;
        else if (c == zRGB(255, 255, 255)) ++white;
    }
    EXPECT_GT(green, 20);
    EXPECT_GT(white, 20);  // dotted
    ed->setExecutionLineAlert();
    b = grabNow();
    EXPECT_EQ(b.pixel(x, rowTop(2)), zRGB(255, 0, 0));
    // A breakpoint that is also the error line shows both patterns.
    ed->setErrorLine(0);
    b = grabNow();
    EXPECT_EQ(b.pixel(x, rowTop(0) + mid), zRGB(255, 255, 127));
    EXPECT_EQ(b.pixel(x, rowTop(1) + mid), zRGB(255, 255, 255));
    // Breakpoints follow inserted and deleted lines.
    ed->qTextEditor::insertLine(0, "new", 3);
    EXPECT_EQ(ed->breakpoints.lineAt(0), 1);
    ed->deleteLine(1);
    EXPECT_EQ(ed->breakpoints.count(), 0);
}

TEST_F(ProgPaintTest, KeywordsExponentAndDisabledBlocks) {
    qProgEditor::options().keyword = zRGB(0, 0, 255);
    qProgEditor::options().comment = zRGB(0, 160, 0);
    ed->applyColours();
    qProgEditor::options() = qEditorOptions{&font, &font};
    setText("abs(y) 1.E+5\nE\n" + marks("F1") + "q = 2\nx");
    ed->placeCaret(3, 1);
    const zBitmap b = grabNow();
    b.save(std::string(TAV_TEST_TMP) + "/progeditor_colours.png");
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(cellHas(b, c, 0, Keyword)) << c;
    EXPECT_FALSE(cellHas(b, 4, 0, Keyword));  // y
    EXPECT_TRUE(cellHas(b, 9, 0, Plain));
    EXPECT_FALSE(cellHas(b, 9, 0, Keyword));  // the E of 1.E+5
    EXPECT_TRUE(cellHas(b, 0, 1, Keyword));   // a lone E
    EXPECT_TRUE(cellHas(b, 0, 2, Comment));   // the back-quote of a disabled mark
    EXPECT_TRUE(cellHas(b, 2, 2, Comment));   // q
    EXPECT_TRUE(cellHas(b, 6, 2, Comment));   // 2
    EXPECT_FALSE(cellHas(b, 2, 2, Plain));
}

TEST_F(ProgPaintTest, FoldedHeaderShowsTheFoldedImage) {
    const qColor4 black{0, 0, 0, 0}, whiteC{255, 255, 255, 0}, navy{0, 0, 128, 0};
    ASSERT_EQ(makeBlockMarkBitmap(nullptr, ed->charWidth, ed->lineHeight, black, whiteC, whiteC, navy), 1);
    setText(marks("OB") + "a\n" + marks("OM") + "b\n" + marks("OE") + "c\nd");
    zBitmap b = grabNow();
    const zBitmap& strip = blockDisp()->bitmap();
    auto sameAsCell = [&](const zBitmap& img, int column, int row, int cell) {
        for (int y = 0; y < ed->lineHeight; ++y)
            for (int x = 0; x < ed->charWidth; ++x)
                if (img.pixel(cellLeft(column) + x, rowTop(row) + y) != strip.pixel(cell * ed->charWidth + x, y))
                    return false;
        return true;
    };
    EXPECT_TRUE(sameAsCell(b, 1, 0, 1));  // begin
    EXPECT_TRUE(sameAsCell(b, 1, 1, 0));  // middle
    EXPECT_TRUE(sameAsCell(b, 1, 2, 4));  // end
    ed->placeCaret(0, 0);
    ed->toggleFold();
    ed->placeCaret(1, 0);
    b = grabNow();
    b.save(std::string(TAV_TEST_TMP) + "/progeditor_fold.png");
    EXPECT_TRUE(sameAsCell(b, 1, 0, 2));  // folded begin
    EXPECT_EQ(b.pixel(cellLeft(2) + 1, rowTop(0) + 1), zRGB(255, 255, 255));
    EXPECT_FALSE(cellHas(b, 2, 0, Plain));  // the header's text is hidden
    destroyBlockMarkBitmap();
}

}  // namespace

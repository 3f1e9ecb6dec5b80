// What the program editor paints, grabbed from the real pane and checked at
// computed pixels: breakpoint and error rows inverted (XOR) on white, the
// execution line's rule (green, red when alerted), the dotted call site,
// keywords, the exponent E left plain, disabled blocks in the comment
// colour, and the folded header's mark copied from the block display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "compiler/qparser.h"

#include "platform/qt/zbitmap.h"
#include "prog_test_util.h"
#include "ui/qblockdisp.h"

namespace {

class ProgPaintTest : public ProgFixture, public ::testing::Test {
protected:
    ProgPaintTest() : ProgFixture(0, 600, 16 * 10 + 4) {}
    zBitmap grabNow() {
        ed->repaintAll();
        tavSettle();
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
    qProgEditor::options() = qEditorOptions();
    qProgEditor::options().screenFont = qProgEditor::options().keywordFont = &font;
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

// Every word the recogniser knows is painted as a keyword wherever it
// stands: first on the line, after a keyword and a blank, after a name and a
// blank, after a bracket, and between keywords.
TEST_F(ProgPaintTest, EveryKeywordIsColouredInEveryPosition) {
    qProgEditor::options().keyword = zRGB(0, 0, 255);
    ed->applyColours();
    qProgEditor::options() = qEditorOptions();
    qProgEditor::options().screenFont = qProgEditor::options().keywordFont = &font;
    std::vector<std::string> words;
    for (int i = 0; keywordTable[i].token; ++i)
        if (keywordTable[i].word[0] >= 'A' && keywordTable[i].word[0] <= 'Z') words.push_back(keywordTable[i].word);
    ASSERT_GT(words.size(), 200u);
    // Each keyword on two rows: "K x K", and "IF x THEN K (K LOOP K NEXT".
    const int perGrab = 4;
    for (std::size_t at = 0; at < words.size(); at += perGrab) {
        std::string text;
        struct Spot {
            const std::string* word;
            int column, row;
        };
        std::vector<Spot> spots;
        int row = 0;
        for (std::size_t k = at; k < std::min(words.size(), at + perGrab); ++k, row += 2) {
            const std::string& w = words[k];
            const std::string first = w + " x " + w;
            spots.push_back({&w, 0, row});
            spots.push_back({&w, int(w.size()) + 3, row});
            const std::string second = "IF x THEN " + w + " (" + w + " LOOP " + w + " NEXT";
            int c = 10;
            spots.push_back({&w, c, row + 1});
            c += int(w.size()) + 2;
            spots.push_back({&w, c, row + 1});
            c += int(w.size()) + 6;
            spots.push_back({&w, c, row + 1});
            spots.push_back({&w, c + int(w.size()) + 1, row + 1});  // NEXT after it
            text += first + "\n" + second + "\n";
        }
        setText(text + "end");
        ed->placeCaret(row, 3);
        const zBitmap b = grabNow();
        for (const Spot& sp : spots) {
            // (The last spot of a row is NEXT; its word is named for the trace.)
            const std::string line = ed->lineText(sp.row);
            ASSERT_LT(sp.column, int(line.size()));
            for (int c = sp.column; c < int(line.size()) && line[std::size_t(c)] != ' ' && line[std::size_t(c)] != '('; ++c)
                EXPECT_TRUE(cellHas(b, c, sp.row, Keyword)) << "\"" << line << "\" column " << c << " (" << *sp.word << ")";
        }
        if (HasFailure()) {
            b.save(std::string(TAV_TEST_TMP) + "/progeditor_keywords.png");
            break;
        }
    }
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

// The caret on a real pane: where placement puts it (paragraph and
// character, points in the body and the header, steps across paragraphs,
// line ends), and the system caret it shows there - 2 pixels at the text's
// left edge, its height from the line, two thirds in raised text, grey in
// a number field, the slanted picture over italic text with a large
// overhang, and none where it may not show.
#include <gtest/gtest.h>

#include <cmath>

#include "docmodel/qparaquery.h"
#include "docmodel/qparatext.h"
#include "pane_fixture.h"
#include "platform/qt/zcaret.h"
#include "tests/docmodel_lines/lines_helpers.h"
#include "ui/qpanescroller.h"

namespace {

class CaretTest : public PaneTest {
protected:
    const qDocLine& caretLine() { return ed->caretInfo.where.line; }
};

TEST_F(CaretTest, PlainCaretAtTheBodysFirstCharacter) {
    open(1);
    setSection(6, {"Hello world", "Second paragraph"});
    focus();
    ASSERT_EQ(ed->placeCaretAt(body(1), 0), 1);
    const qDocPosInfo& c = ed->caretInfo;
    EXPECT_EQ(c.caretPage, 0);
    EXPECT_EQ(c.caretPara, body(1));
    EXPECT_EQ(c.caretLine, 0);
    ASSERT_NE(ed->sysCaret, nullptr);
    // The caret stands one pixel left of the text's first column.
    const int textLeft = int(std::floor((31.75 - ed->docInfo.xOrigin) * 96 / 25.4));
    EXPECT_EQ(c.caretX, textLeft - 1);
    EXPECT_EQ(ed->sysCaret->pos().x, textLeft - 1);
    EXPECT_EQ(ed->sysCaret->width(), 2);
    const int h = caretRuleHeight(caretLine().height);
    EXPECT_EQ(h % 2, 0);
    EXPECT_EQ(ed->sysCaret->height(), h);
    // It stands on the line's bottom.
    EXPECT_EQ(c.caretY + h, ed->pixelRow(c.lineBottomMm));
    // On the body's first line the part above the body is cut off.
    ed->placeCaretAt(body(0), 0);
    EXPECT_EQ(ed->caretInfo.caretY, 115);
    EXPECT_EQ(ed->sysCaret->height(), ed->pixelRow(ed->caretInfo.lineBottomMm) - 115);
    EXPECT_FALSE(ed->sysCaret->grey());
    EXPECT_EQ(ed->caretIsBitmap, 0);
    EXPECT_TRUE(ed->sysCaret->created());
}

TEST_F(CaretTest, RaisedTextTakesTwoThirdsAndLowersNothing) {
    open(1);
    const std::string raised = "x" + bytes({PC_VPOS, 0x89, 0}) + "23";
    const std::string lowered = "x" + bytes({PC_VPOS, 0x95, 0}) + "23";
    setSection(6, {"plain", raised, lowered});
    focus();
    ed->placeCaretAt(body(1), 5);
    ASSERT_NE(ed->sysCaret, nullptr);
    EXPECT_EQ(ed->formatBarState[BAR_SUPERSCRIPT], 1);
    const int full = caretRuleHeight(caretLine().height);
    const int h = caretRuleHeight(caretLine().height, true);
    EXPECT_LT(h, full);
    EXPECT_EQ(ed->sysCaret->height(), h);
    const int bottom = ed->pixelRow(ed->caretInfo.lineBottomMm);
    EXPECT_EQ(ed->caretInfo.caretY, bottom - 2 - h / 2 - h);

    ed->placeCaretAt(body(2), 5);
    EXPECT_EQ(ed->formatBarState[BAR_SUBSCRIPT], 1);
    const int hs = caretRuleHeight(caretLine().height, true);
    EXPECT_EQ(ed->sysCaret->height(), hs);
    EXPECT_EQ(ed->caretInfo.caretY, ed->pixelRow(ed->caretInfo.lineBottomMm) + 1 - hs);
}

TEST_F(CaretTest, GreyInsideANumberField) {
    open(1);
    setSection(6, {"Figure " + bytes({PC_FIGURE_NUMBER}) + "12" + bytes({0}) + " shows"});
    focus();
    ed->placeCaretAt(body(0), 9);  // between the 1 and the 2
    EXPECT_EQ(ed->caretInfo.typingMode, 3);
    EXPECT_EQ(ed->caretInfo.caretFieldCode, PC_FIGURE_NUMBER);
    ASSERT_NE(ed->sysCaret, nullptr);
    EXPECT_TRUE(ed->sysCaret->grey());
    EXPECT_EQ(ed->sysCaret->width(), 2);
    ed->placeCaretAt(body(0), 2);
    EXPECT_EQ(ed->caretInfo.typingMode, 0);
    EXPECT_FALSE(ed->sysCaret->grey());
}

// The slanted caret's pixels by its recipe: column n >= 1 (counted from the
// right, y from -2 in steps of 2) has four rows, column 0 two.
bool slantPixel(int w, int n, int row, bool grey) {
    int y = -2 + 2 * (w - 1 - n);
    int k = (w - 1 - n) % 2;
    if (n == 0) return grey ? row == y + k : (row == y || row == y + 1);
    return grey ? (row == y + k || row == y + k + 2) : (row >= y && row <= y + 3);
}

TEST_F(CaretTest, SlantedOverItalicWithALargeOverhang) {
    open(1);
    FakeDevices dev;
    ed->docInfo.lineDevices = &dev;
    // Large fake letters, so that the caret is tall.
    const std::string italicOn = bytes({PC_SIZE, 150 + 32, 0, PC_BIU, 0xE6, 0});
    setSection(6, {italicOn + "abc", italicOn + "x" + bytes({PC_FIGURE_NUMBER}) + "12" + bytes({0})});
    focus();
    for (bool grey : {false, true}) {
        for (int overhang : {2, 3}) {
            dev.setOverhang(overhang);
            ed->placeCaretAt(body(grey ? 1 : 0), grey ? 9 : 8);
            ASSERT_NE(ed->sysCaret, nullptr);
            EXPECT_EQ(ed->caretInfo.typingMode, grey ? 3 : 0);
            if (overhang == 2) {
                EXPECT_EQ(ed->caretIsBitmap, 0);
                EXPECT_EQ(ed->sysCaret->width(), 2);
                continue;
            }
            ASSERT_EQ(ed->caretIsBitmap, 1);
            const zBitmap* shape = ed->sysCaret->shape();
            ASSERT_NE(shape, nullptr);
            const int v = ed->caretVisibleHeight;
            ASSERT_EQ(shape->height(), v);
            ASSERT_EQ(shape->width(), v / 2);
            int white = 0;
            for (int n = 0; n < v / 2; ++n)
                for (int r = 0; r < v; ++r) {
                    bool on = shape->pixel(n, r) == zRGB(255, 255, 255);
                    white += on;
                    EXPECT_EQ(on, slantPixel(v / 2, n, r, grey)) << n << "," << r << " grey " << grey;
                }
            EXPECT_GT(white, v / 2);
            // Shifted left by half the line's descent beyond the font's.
            const int shift = (caretLine().displayDescent - ed->caretInfo.where.descent) / 2 - 1;
            EXPECT_EQ(ed->sysCaret->pos().x, ed->caretInfo.caretX - shift);
        }
    }
}

TEST_F(CaretTest, NoCaretWhereItMayNotShow) {
    open(1, 800, 300);
    setSection(6, {"Some text"});
    focus();
    ed->placeCaretAt(body(0), 1);
    ASSERT_NE(ed->sysCaret, nullptr);
    ed->selectionEmpty = 0;
    ed->placeCaret();
    EXPECT_EQ(ed->sysCaret, nullptr);
    ed->selectionEmpty = 1;
    ed->editable = 0;
    ed->placeCaret();
    EXPECT_EQ(ed->sysCaret, nullptr);
    ed->editable = 1;
    ed->placeCaret();
    ASSERT_NE(ed->sysCaret, nullptr);
    // Scrolled below the window: gone; back: shown again.
    ed->scroller().scrollToLine(10);
    ed->updateViewTop();
    ed->relocateCaret();
    ed->placeCaret();
    EXPECT_EQ(ed->sysCaret, nullptr);
    ed->scroller().scrollToLine(0);
    ed->updateViewTop();
    ed->relocateCaret();
    ed->placeCaret();
    EXPECT_NE(ed->sysCaret, nullptr);
}

TEST_F(CaretTest, StepsCrossParagraphsAndStopAtTheEnds) {
    open(0);
    setSection(6, {"ab cd", "ef"});
    ed->placeCaretAt(body(0), 5);
    ed->stepCaretRight();
    EXPECT_EQ(ed->caretInfo.caretPara, body(1));
    EXPECT_EQ(ed->caretInfo.caretChar, 0);
    ed->stepCaretLeft();
    EXPECT_EQ(ed->caretInfo.caretPara, body(0));
    EXPECT_EQ(ed->caretInfo.caretChar, 5);
    ed->placeCaretAt(body(0), 0);
    ed->stepCaretWordRight();
    EXPECT_EQ(ed->caretInfo.caretPara, body(0));
    EXPECT_EQ(ed->caretInfo.caretChar, 3);
    // At the document's ends nothing moves.
    ed->placeCaretAt(body(1), 2);
    const double x = ed->caretInfo.xMm;
    ed->stepCaretRight();
    EXPECT_EQ(ed->caretInfo.caretPara, body(1));
    EXPECT_EQ(ed->caretInfo.caretChar, 2);
    EXPECT_DOUBLE_EQ(ed->caretInfo.xMm, x);
    ed->placeCaretAt(body(0), 0);
    ed->stepCaretLeft();
    EXPECT_EQ(ed->caretInfo.caretPara, body(0));
    EXPECT_EQ(ed->caretInfo.caretChar, 0);
}

TEST_F(CaretTest, LineEndWithAPendingSelectionTakesTheParagraphEnd) {
    open(0);
    setSection(6, {"abc", "def"});
    ed->placeCaretAt(body(0), 1);
    ed->caretToLineEnd();
    EXPECT_EQ(ed->caretInfo.caretChar, 3);
    ed->caretToLineStart();
    EXPECT_EQ(ed->caretInfo.caretChar, 0);
    ed->caretToLineEnd();
    ed->selectionPending = 1;
    ed->caretToLineEnd();
    EXPECT_EQ(ed->caretInfo.caretPara, body(0));
    EXPECT_EQ(ed->caretInfo.caretChar, 4);  // length + 1
    ed->selectionPending = 0;
}

TEST_F(CaretTest, HeaderAreaClicksAndTheAnchorsArea) {
    open(1);
    ed->firstHeaderSection.enabled = 1;
    setSection(6, {"Body text"});
    setSection(0, {"Main header"});
    setSection(1, {"First page header"});
    // Page 1's header area holds the first-page header.
    ed->placeCaretAtDocPoint(40, ed->headerTop(0) + 1);
    EXPECT_EQ(ed->caretInfo.caretInHeader, 1);
    EXPECT_EQ(ed->caretInfo.caretPara, ed->firstHeaderSection.firstPara);
    EXPECT_EQ(ed->caretInfo.caretPage, 0);
    // Its line lies in the header band of page 0.
    EXPECT_GT(ed->caretInfo.lineTopMm, 0);
    EXPECT_LT(ed->caretInfo.lineBottomMm, ed->docInfo.topMargin);
    // A click in the body.
    ed->placeCaretAtDocPoint(40, ed->docInfo.topMargin + 2);
    EXPECT_EQ(ed->caretInfo.caretInHeader, 0);
    EXPECT_EQ(ed->caretInfo.caretPara, body(0));
    // Dragging from the body over the header leaves the caret in the body.
    ed->mouseSelecting = 1;
    ed->selAnchorArea = 0;
    ed->placeCaretAtDocPoint(40, 3);
    EXPECT_EQ(ed->caretInfo.caretInHeader, 0);
    EXPECT_EQ(ed->caretInfo.caretPara, body(0));
    ed->mouseSelecting = 0;
}

TEST_F(CaretTest, FooterParagraphWithMarginsHiddenIsRefused) {
    open(0);
    setSection(6, {"Body"});
    setSection(3, {"Footer"});
    ed->placeCaretAt(body(0), 2);
    EXPECT_EQ(ed->placeCaretAt(ed->footerSection.firstPara, 0), 0);
    EXPECT_EQ(ed->caretInfo.caretPara, body(0));
    EXPECT_EQ(ed->caretInfo.caretChar, 2);
}

}  // namespace

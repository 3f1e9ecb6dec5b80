// The selection as the pane shows it, grabbed: the inverted cells are
// exactly the selected characters, a drag's piecewise inversions end in
// the same picture as a full repaint, and after a relayout moves the
// selected text to the next page the highlight goes with it. The window's
// own pixels after each key or drag step of a selection (which inverts
// only what changed) equal those of a full repaint.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "docmodel/qparatext.h"
#include "pane_fixture.h"
#include "tests/common/settle.h"
#include "tests/doceditor_editor/qtevents.h"

namespace {

bool invertedOf(zColor now, zColor before) {
    return now == zRGB(255 - zRed(before), 255 - zGreen(before), 255 - zBlue(before));
}

class SelectionPaintTest : public PaneTest {
protected:
    void select(int p0, int c0, int p1, int c1) {
        ASSERT_TRUE(ed->placeCaretAt(body(p0), c0));
        ed->clearSelection();
        ed->selectionPending = 1;
        ed->anchorSelection();
        ed->selectionPending = 0;
        extendTo(p1, c1);
    }
    void extendTo(int p, int c) {
        ed->selectionPending = 1;
        ASSERT_TRUE(ed->placeCaretAt(body(p), c));
        ed->setMovingEnd();
        ed->updateSelection();
        ed->selectionPending = 0;
    }
    // The client column of a character's left edge.
    int column(int p, int c) {
        qDocPosInfo where;
        ed->locateCaret(0, body(p), -1, c, 0, 0, 0, where);
        return ed->docInfo.deviceX + int(std::floor((where.xMm - ed->docInfo.xOrigin) * ed->docInfo.xScale));
    }
};

TEST_F(SelectionPaintTest, TheInvertedCellsAreExactlyTheSelection) {
    open(0, 800, 400);
    setSection(6, {"Alpha beta gamma delta", "Second line"});
    TestFocusThief away;  // no caret in the grabs
    const zBitmap plain = grab("doc_sel_plain.png");
    select(0, 6, 0, 10);  // "beta"
    const zBitmap sel = grab("doc_sel_beta.png");
    const int x0 = column(0, 6), x1 = column(0, 10);
    qParaSpec* ps = ed->paraSpec(body(0));
    const int top = ed->pixelRow(ps->top), bottom = ed->pixelRow(ps->bottom) + 1;
    int changed = 0;
    for (int y = 0; y < std::min(plain.height(), 400); ++y)
        for (int x = 0; x < 800; ++x) {
            zColor a = plain.pixel(x, y), b = sel.pixel(x, y);
            if (a == b) continue;
            ++changed;
            ASSERT_TRUE(invertedOf(b, a)) << x << "," << y;
            // The cells' edges as the line engine rounds them: within a
            // pixel of the characters' document x.
            ASSERT_GE(x, x0 - 1) << y;
            ASSERT_LE(x, x1) << y;
            ASSERT_GE(y, top) << x;
            ASSERT_LT(y, bottom) << x;
        }
    EXPECT_GT(changed, 0);
    // The cells are whole: every column of the middle row is inverted.
    const int mid = (top + bottom) / 2;
    for (int x = x0 + 1; x < x1; ++x) EXPECT_TRUE(invertedOf(sel.pixel(x, mid), plain.pixel(x, mid))) << x;
}

TEST_F(SelectionPaintTest, ADragsInversionsEndInTheFullRepaintsPicture) {
    open(0, 800, 400);
    setSection(6, {"Alpha beta gamma delta", "Second line of text", "Third"});
    select(1, 3, 1, 9);
    extendTo(2, 2);
    extendTo(1, 5);
    extendTo(0, 4);  // back across the anchor
    extendTo(0, 12);
    const zBitmap steps = grab("doc_sel_steps.png");
    ed->repaintAll();
    const zBitmap full = grab("doc_sel_full.png");
    int differ = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x) differ += steps.pixel(x, y) != full.pixel(x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(ed->selInfo.selStart->para, body(0));
    EXPECT_EQ(ed->selInfo.selStart->chr, 12);
    EXPECT_EQ(ed->selInfo.selEnd->para, body(1));
    EXPECT_EQ(ed->selInfo.selEnd->chr, 3);
}

TEST_F(SelectionPaintTest, TheHighlightFollowsARelayoutToTheNextPage) {
    open(0, 800, 1200);
    setSection(6, {"First paragraph", "Selected words here"});
    select(1, 0, 1, 8);
    ASSERT_EQ(ed->selInfo.selStart->page, 0);
    const int oldRow = (ed->pixelRow(ed->selInfo.selEnd->lineTop) + ed->pixelRow(ed->selInfo.selEnd->y)) / 2;
    const int x = (column(1, 0) + column(1, 8)) / 2;
    const zBitmap before = grab("doc_sel_before.png");
    // A page break behind the first paragraph sends the second to page 1.
    const std::string brk(1, char(PC_PAGE_BREAK));
    ASSERT_TRUE(ed->insertChars(body(0), ed->lineAt(body(0))->length, brk.data(), 1));
    ed->relayoutSection(DOC_SECTION_BODY);
    runIdle();
    ASSERT_EQ(ed->pages.pageCount, 2);
    EXPECT_EQ(ed->selInfo.selStart->page, 1);
    EXPECT_EQ(ed->selInfo.selEnd->page, 1);
    ed->repaintAll();
    const zBitmap after = grab("doc_sel_after.png");
    const int newRow = (ed->pixelRow(ed->selInfo.selEnd->lineTop) + ed->pixelRow(ed->selInfo.selEnd->y)) / 2;
    ASSERT_GT(newRow, oldRow + 100);
    ASSERT_LT(newRow, 1200);
    // Highlight (dark background) at the new place, none at the old.
    auto dark = [](zColor c) { return zRed(c) + zGreen(c) + zBlue(c) < 3 * 128; };
    int darkNew = 0, darkOld = 0;
    for (int dx = -20; dx <= 20; ++dx) {
        darkNew += dark(after.pixel(x + dx, newRow));
        darkOld += dark(after.pixel(x + dx, oldRow));
    }
    EXPECT_GT(darkNew, 20);
    EXPECT_LT(darkOld, 5);
    EXPECT_GT(before.width(), 0);
}

// What the window shows while Shift and the arrow keys extend a selection
// line by line, forward and back across the anchor: each key's paint
// inverts only what changed, and the pixels it leaves are those of a full
// repaint. (A grab paints anew; the shown pixels are the window's own.)
TEST_F(SelectionPaintTest, ShiftArrowExtensionsShowWhatAFullRepaintShows) {
    open(0, 800, 400);
    std::string words;
    for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
    setSection(6, {words, "Second paragraph", words});
    ASSERT_NE(ed->paraSpec(body(0))->lines->next, nullptr);  // wraps
    TestFocusThief away;  // no caret in the pictures
    ASSERT_TRUE(ed->placeCaretAt(body(0), 10));
    ed->clearSelection();
    struct Step {
        TestKey key;
        const char* what;
    };
    const Step steps[] = {
        {TestKey::Down, "down one line"},      {TestKey::Down, "down a second line"},
        {TestKey::Right, "one character more"}, {TestKey::Down, "into the next paragraph"},
        {TestKey::Up, "back one line"},        {TestKey::Up, "back again"},
        {TestKey::Up, "back across the anchor"}, {TestKey::Left, "one character further back"},
        {TestKey::Down, "across the anchor again"}, {TestKey::Down, "on forward"},
    };
    for (const Step& s : steps) {
        testKey(*ed, s.key, TEST_SHIFT);
        runIdle();
        zApp::instance().processEvents();
        const zBitmap shown = testShownPixels(*ed);
        ed->repaintAll();
        zApp::instance().processEvents();
        const zBitmap full = testShownPixels(*ed);
        ASSERT_EQ(shown.width(), full.width());
        const TestPixelDiff d = testPixelDiff(shown, full);
        EXPECT_EQ(d.count, 0) << s.what << ": first differing row " << d.firstRow;
    }
    // The walk ends two lines below where it began.
    EXPECT_EQ(ed->selInfo.selStart->para, body(0));
    EXPECT_EQ(ed->selInfo.selStart->line, 0);
    EXPECT_EQ(ed->selInfo.selEnd->line, 2);
}

// The same for a mouse drag that takes paragraph ends in (right of a
// short paragraph's text) and gives them back, on either side of the
// anchor: the end's cell becomes selected and unselected with the text.
TEST_F(SelectionPaintTest, ADragOverParagraphEndsShowsWhatAFullRepaintShows) {
    open(0, 800, 400);
    setSection(6, {"Short one", "Second short paragraph", "Third", "Fourth line of text"});
    focus();  // the press starts the drag; no caret shows while it runs
    // A press right after the focus came is taken as the focusing click.
    tavWaitOutFirstClickGuard(*ed);
    ASSERT_FALSE(ed->firstClickGuard());
    auto rowOf = [&](int p) {
        qParaSpec* ps = ed->paraSpec(body(p));
        return (ed->pixelRow(ps->top) + ed->pixelRow(ps->bottom)) / 2;
    };
    const int right = 700;  // far right of every paragraph's text
    testPress(*ed, column(1, 6), rowOf(1));
    ASSERT_TRUE(ed->mouseSelecting);
    const struct {
        int x, p;
        const char* what;
    } moves[] = {
        {right, 1, "past the anchor's paragraph end"}, {right, 2, "past the next end"},
        {column(3, 3), 3, "into the fourth"},          {right, 2, "back to the third's end"},
        {column(1, 2), 1, "back across the anchor"},   {right, 0, "past the first end"},
        {column(0, 3), 0, "into the first"},           {right, 3, "across again, past the last end"},
    };
    for (const auto& m : moves) {
        testDrag(*ed, m.x, rowOf(m.p));
        runIdle();
        zApp::instance().processEvents();
        const zBitmap shown = testShownPixels(*ed);
        ed->repaintAll();
        zApp::instance().processEvents();
        const zBitmap full = testShownPixels(*ed);
        const TestPixelDiff d = testPixelDiff(shown, full);
        EXPECT_EQ(d.count, 0) << m.what << ": first differing row " << d.firstRow;
    }
    testRelease(*ed, right, rowOf(3));
    EXPECT_EQ(ed->selInfo.selEnd->para, body(3));
    EXPECT_GT(ed->selInfo.selEnd->chr, ed->lineAt(body(3))->length);
}

}  // namespace

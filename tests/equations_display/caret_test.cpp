// Caret movement and the selection of the equation writer on laid-out
// equations: the arrow keys at the ends of the equation, into, through and
// out of templates, Up and Down between rows, array cells and stacked
// slots, Home and End, the hit tests against the caret's own geometry, the
// selection's rectangles and the deletion of a whole-equation selection,
// and the pane's scaled sizes.
#include <gtest/gtest.h>

#include "tests/equations_display/eqedit_helpers.h"

namespace {

using eqedit::layers;
using eqedit::Session;

// The fraction a/b after an x, caret after the fraction.
void xOverFraction(Session& s) {
    s.type("x");
    s.w->insertTemplate(EQT_FRACTION, 1, 0, 0, nullptr);
    s.type("a");
    s.w->moveDown();
    s.type("b");
    s.w->moveToSlotEnd(0);
    s.lay();
}

TEST(EqCaret, LeftAtTheStartAndRightAtTheEndDoNothing) {
    Session s;
    s.type("ab");
    EXPECT_EQ(layers(*s.w), "{[1]{ab}}");
    EXPECT_EQ(s.w->moveToSlotStart(0), 1);
    EXPECT_EQ(s.w->caret, 3);
    EXPECT_EQ(s.w->moveLeft(0), 0);
    EXPECT_EQ(s.w->moveLeft(1), 0);
    EXPECT_EQ(s.w->caret, 3);
    EXPECT_EQ(s.w->moveToSlotStart(1), 0);
    EXPECT_EQ(s.w->moveToSlotEnd(1), 1);
    EXPECT_EQ(s.w->caret, 5);
    EXPECT_EQ(s.w->moveToSlotEnd(1), 0);
    EXPECT_EQ(s.w->moveRight(0), 0);
    EXPECT_EQ(s.w->moveRight(1), 0);
    EXPECT_EQ(s.w->caret, 5);
    EXPECT_EQ(s.w->moveLeft(0), 1);
    EXPECT_EQ(s.w->caret, 4);
}

TEST(EqCaret, ArrowsThroughAStackedFraction) {
    Session s;
    xOverFraction(s);
    qEqWriter& w = *s.w;
    ASSERT_EQ(layers(w), "{[1]{x{[4]{a}{b}}}}");
    const int fraction = 4, numerator = 6, denominator = 9;
    EXPECT_EQ(w.caret, 13);
    // Shift+Left passes the fraction whole; Shift+Right at the slot's end
    // does nothing, so a selection never leaves its slot.
    EXPECT_EQ(w.moveLeft(1), 1);
    EXPECT_EQ(w.caret, fraction);
    EXPECT_EQ(w.moveRight(1), 1);
    EXPECT_EQ(w.caret, 13);
    EXPECT_EQ(w.moveRight(1), 0);
    // Left enters the main slot (the numerator) at its end.
    EXPECT_EQ(w.moveLeft(0), 1);
    EXPECT_EQ(w.tree->current->position, numerator);
    EXPECT_EQ(w.caret, 8);
    // Down to the denominator, Up back.
    EXPECT_EQ(w.moveDown(), 1);
    EXPECT_EQ(w.tree->current->position, denominator);
    EXPECT_EQ(w.caret, 10);
    EXPECT_EQ(w.moveDown(), 0);
    EXPECT_EQ(w.moveUp(), 1);
    EXPECT_EQ(w.tree->current->position, numerator);
    // Right at the numerator's end leaves the fraction: the denominator
    // lies on another baseline.
    EXPECT_EQ(w.moveToSlotEnd(1), 1);
    EXPECT_EQ(w.moveRight(0), 1);
    EXPECT_EQ(w.caret, 13);
    EXPECT_EQ(w.tree->current->position, 2);
    // Right at the fraction's start enters the numerator; Left at its start
    // leaves before the fraction.
    w.caret = fraction;
    EXPECT_EQ(w.moveRight(0), 1);
    EXPECT_EQ(w.caret, numerator + 1);
    EXPECT_EQ(w.moveLeft(0), 1);
    EXPECT_EQ(w.caret, fraction);
    EXPECT_EQ(w.tree->current->position, 2);
}

TEST(EqCaret, UpInAnArraysTopRowGoesToTheRowAboveWhenThereIsOne) {
    const unsigned char params[2] = {2, 2};
    {
        Session s;
        s.type("y");
        ASSERT_EQ(s.step([](qEqWriter& w) { return w.newRow(); }), 1);
        ASSERT_EQ(s.w->insertTemplate(EQT_ARRAY, 1, 4, 2, params), 1);
        s.lay();
        qEqWriter& w = *s.w;
        ASSERT_EQ(layers(w), "{[1]{y}{{[29]#2#2{}{}{}{}}}}");
        const int cell0 = w.tree->current->position;
        EXPECT_EQ(w.moveDown(), 1);
        EXPECT_EQ(w.tree->current->position, cell0 + 4);
        EXPECT_EQ(w.moveUp(), 1);
        EXPECT_EQ(w.tree->current->position, cell0);
        EXPECT_EQ(w.moveUp(), 1);
        EXPECT_EQ(w.tree->current->position, 2);
        EXPECT_EQ(w.caret, 3);
    }
    {
        Session s;
        ASSERT_EQ(s.w->insertTemplate(EQT_ARRAY, 1, 4, 2, params), 1);
        s.lay();
        const int caret = s.w->caret;
        EXPECT_EQ(s.w->moveUp(), 0);
        EXPECT_EQ(s.w->caret, caret);
    }
}

TEST(EqCaret, HomeAndEndOfTheOutermostSlot) {
    Session s;
    xOverFraction(s);
    qEqWriter& w = *s.w;
    w.caret = 4;
    w.moveRight(0);
    w.moveRight(0);
    ASSERT_EQ(w.tree->current->position, 6);
    ASSERT_EQ(w.caret, 8);
    EXPECT_EQ(w.moveToSlotEnd(0), 1);
    EXPECT_EQ(w.tree->current->position, 2);
    EXPECT_EQ(w.caret, 13);
    EXPECT_EQ(w.moveToSlotStart(0), 1);
    EXPECT_EQ(w.caret, 3);
}

TEST(EqCaret, AClickAtTheCaretsOwnPlaceGivesThatPosition) {
    Session s;
    xOverFraction(s);
    qEqWriter& w = *s.w;
    for (int p : {3, 4, 7, 8, 10, 11, 13}) {
        SCOPED_TRACE(p);
        w.tree->locate(w, p);
        w.caret = int16_t(p);
        int x = 0, top = 0, height = 0, baseline = 0;
        w.caretGeometry(x, top, height, baseline);
        ASSERT_GT(height, 0);
        EXPECT_EQ(top, w.tree->current->top);
        const int slot = w.tree->current->position;
        w.moveToSlotStart(0);
        w.caretToPoint(x, top + height / 2);
        EXPECT_EQ(w.caret, p);
        EXPECT_EQ(w.tree->current->position, slot);
        w.caret = int16_t(slot + 1);
        w.caretToPointInSlot(x, 0);
        EXPECT_EQ(w.caret, p);
    }
}

TEST(EqCaret, SelectionRectanglesStayInTheSlot) {
    Session s;
    s.type("abc");
    qEqWriter& w = *s.w;
    int32_t r[4];
    w.caret = 3;
    int x = 0, top = 0, h = 0, b = 0;
    w.caretGeometry(x, top, h, b);
    w.caretX = x;
    w.startSelectionAtCaret();
    w.moveRight(1);
    w.moveRight(1);
    int x2 = 0;
    w.caretGeometry(x2, top, h, b);
    w.caretX = x2;
    w.extendSelectionToCaret(r);
    EXPECT_EQ(r[0], x);
    EXPECT_EQ(r[2], x2);
    EXPECT_EQ(r[1], w.tree->current->top);
    EXPECT_EQ(r[3], w.tree->current->bottom);
    int from = 0, to = 0;
    w.selectionRange(from, to);
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 5);
    int32_t again[4];
    w.selectionRect(again);
    EXPECT_EQ(std::vector<int32_t>(again, again + 4), std::vector<int32_t>(r, r + 4));
    w.clearSelection(again);
    EXPECT_EQ(std::vector<int32_t>(again, again + 4), std::vector<int32_t>(r, r + 4));
    w.selectionRect(again);
    EXPECT_EQ(again[0] | again[1] | again[2] | again[3], 0);
    // Select All spans the root's box.
    w.selectAll(r);
    EXPECT_EQ(w.selAnchor, 0);
    EXPECT_EQ(w.selEnd, w.textLength());
    EXPECT_EQ(r[0], w.tree->root->left);
    EXPECT_EQ(r[3], w.tree->root->bottom);
    // The slot's selection: its content, with the slot's x.
    w.selectSlot(r);
    EXPECT_EQ(w.selAnchor, 3);
    EXPECT_EQ(w.selEnd, 6);
    EXPECT_EQ(r[0], w.tree->current->left);
    // updateSelectionX gives the x of the ends within the slot.
    w.selAnchor = 4;
    w.selEnd = 5;
    w.updateSelectionX();
    EXPECT_LT(w.selAnchorX, w.selEndX);
    EXPECT_GT(w.selAnchorX, w.tree->current->left);
}

TEST(EqCaret, SelectingAnEmptySlotLeavesTheSelectionEmpty) {
    Session s;
    int32_t r[4] = {1, 1, 1, 1};
    s.dlg.calls.clear();
    s.w->selectSlot(r);
    EXPECT_EQ(s.w->selAnchor, s.w->selEnd);
    EXPECT_EQ(r[0] | r[1] | r[2] | r[3], 0);
    EXPECT_TRUE(s.dlg.calls.empty());
}

TEST(EqCaret, DeletingAWholeEquationSelectionOfThreeRowsLeavesOneEmptyRow) {
    Session s;
    s.type("a");
    s.step([](qEqWriter& w) { return w.newRow(); });
    s.type("b");
    s.step([](qEqWriter& w) { return w.newRow(); });
    s.type("c");
    ASSERT_EQ(layers(*s.w), "{[1]{a}{b}{c}}");
    const std::vector<unsigned char> before = eqedit::bytesOf(*s.w);
    const std::string runsBefore = eqedit::runValues(*s.w);
    int32_t r[4];
    s.w->selectAll(r);
    int32_t deleted[4];
    EXPECT_EQ(s.step([&](qEqWriter& w) { return w.deleteSelection(deleted); }), 1);
    EXPECT_EQ(std::vector<int32_t>(deleted, deleted + 4), std::vector<int32_t>(r, r + 4));
    EXPECT_EQ(layers(*s.w), "{[1]{}}");
    EXPECT_EQ(s.w->caret, 3);
    EXPECT_EQ(s.w->tree->current, s.w->tree->root->firstChild);
    EXPECT_EQ(eqedit::treeShape(s.w->tree), eqedit::freshShape(*s.w));
    EXPECT_EQ(s.w->selAnchor, s.w->selEnd);
    // One Undo brings the three rows back.
    EXPECT_GT(s.w->undoStep(), 0);
    EXPECT_EQ(eqedit::runValues(*s.w), runsBefore);
    EXPECT_EQ(eqedit::firstDifference(eqedit::bytesOf(*s.w), before), "same");
    EXPECT_EQ(eqedit::treeShape(s.w->tree), eqedit::freshShape(*s.w));
}

TEST(EqCaret, ScaledBaseSizeAndMarginAt96DpiZoom2And12Points) {
    Session s;
    EXPECT_EQ(s.w->scaledBaseSize(), 32);
    EXPECT_EQ(s.w->scaledMargin(), 6);
    s.w->zoom = 1;
    s.w->baseSize = 10;
    // floor(1.3333 x 1000 + 0.5) = 1333 -> 13; 267 -> 3.
    EXPECT_EQ(s.w->scaledBaseSize(), 13);
    EXPECT_EQ(s.w->scaledMargin(), 3);
}

}  // namespace

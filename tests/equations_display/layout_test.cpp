// Laying out and painting equations on the real faces: fixture rows at
// zoom 1 on the 600-dpi device and at zoom 2 on a 96-dpi window against
// the layout computed independently by data/gen_eq_layouts.py (every
// group's box and baseline, every drawn string's place); the Rows
// template's stacking and alignment; empty slots; and the caret's side -
// clicks and caret x agreeing everywhere, clicks above and between rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/equations_display/eqlayout_helpers.h"

namespace {

using eqdisp::CaptureDisplay;
using eqdisp::EqDoc;
using eqlay::Fixture;

zDisplayKind kindFor(const Fixture& x) { return x.dpi == 600 ? zDisplayKind::Printer : zDisplayKind::Window; }

TEST(EqLayout, FixtureRowsHaveTheScriptsBoxesBaselinesAndDrawnRuns) {
    const std::vector<Fixture> all = eqlay::loadFixtures();
    ASSERT_EQ(all.size(), 22u);
    EqDoc doc;
    for (const Fixture& x : all) {
        SCOPED_TRACE(x.name + " zoom " + std::to_string(x.zoom));
        CaptureDisplay display(kindFor(x), x.dpi);
        auto w = eqlay::laidOut(doc, eqlay::recordOf(x), &display, x.zoom);
        ASSERT_TRUE(w->isValid());
        const std::vector<qEqGroup*> groups = eqlay::groupsOf(*w);
        ASSERT_EQ(groups.size(), x.groups.size());
        for (size_t i = 0; i < groups.size(); ++i) {
            SCOPED_TRACE("group " + std::to_string(i));
            const qEqGroup& g = *groups[i];
            EXPECT_EQ(g.left, x.groups[i].left);
            EXPECT_EQ(g.top, x.groups[i].top);
            EXPECT_EQ(g.right, x.groups[i].right);
            EXPECT_EQ(g.bottom, x.groups[i].bottom);
            EXPECT_EQ(g.baseline, x.groups[i].baseline);
        }
        w->paint();
        ASSERT_EQ(display.texts.size(), x.texts.size());
        for (size_t i = 0; i < x.texts.size(); ++i) {
            SCOPED_TRACE("text " + std::to_string(i));
            EXPECT_EQ(display.texts[i].x, x.texts[i].x);
            EXPECT_EQ(display.texts[i].y, x.texts[i].top);
            EXPECT_EQ(display.texts[i].bytes, x.texts[i].bytes);
        }
    }
}

// The rules the fixtures stand for, read off them directly.
TEST(EqLayout, GapsFollowTheElementBeforeAndAutoSpacingOffGivesPlainSums) {
    const std::vector<Fixture> all = eqlay::loadFixtures();
    EqDoc doc;
    for (const Fixture& x : all) {
        if (x.zoom != 2) continue;
        CaptureDisplay display(zDisplayKind::Window, 96);
        auto w = eqlay::laidOut(doc, eqlay::recordOf(x), &display, 2);
        w->paint();
        const int opGap = w->operatorGapAt(0);
        ASSERT_GT(opGap, 1);
        auto width = [&](size_t i) {
            // The width of a drawn string in the face it was drawn with.
            zFont f(display.texts[i].face, -display.texts[i].pixels, zFW_NORMAL, display.texts[i].italic);
            return f.textWidth(display.texts[i].bytes);
        };
        const auto& t = display.texts;
        if (x.name == "sum") {
            ASSERT_EQ(t.size(), 3u);
            EXPECT_EQ(t[1].x, t[0].x + width(0) + opGap);
            EXPECT_EQ(t[2].x, t[1].x + width(1) + opGap);
        } else if (x.name == "leadingMinus") {
            ASSERT_EQ(t.size(), 2u);
            EXPECT_EQ(t[1].x, t[0].x + width(0));  // a sign: no gap after it
        } else if (x.name == "plusMinus") {
            ASSERT_EQ(t.size(), 4u);
            EXPECT_EQ(t[2].x, t[1].x + width(1) + opGap);
            EXPECT_EQ(t[3].x, t[2].x + width(2));
        } else if (x.name == "autoSpacingOff") {
            ASSERT_EQ(t.size(), 3u);
            EXPECT_EQ(t[2].x + width(2) - t[0].x, width(0) + width(1) + width(2));
            EXPECT_EQ(w->tree->root->firstChild->right - w->tree->root->firstChild->left,
                      width(0) + width(1) + width(2));
        } else if (x.name == "greekCapital") {
            // Lower-case Greek letters are one string, the capital another.
            ASSERT_EQ(t.size(), 3u);
            EXPECT_EQ(t[1].bytes, "ab");
            EXPECT_EQ(t[2].bytes, "G");
        }
    }
}

TEST(EqLayout, RowsStackOnTheMeanOrMiddleBaselineAndAlignAtTheEqualsSign) {
    const std::vector<Fixture> all = eqlay::loadFixtures();
    EqDoc doc;
    for (const Fixture& x : all) {
        SCOPED_TRACE(x.name + " zoom " + std::to_string(x.zoom));
        CaptureDisplay display(kindFor(x), x.dpi);
        auto w = eqlay::laidOut(doc, eqlay::recordOf(x), &display, x.zoom);
        qEqGroup* root = w->tree->root;
        std::vector<qEqGroup*> rows;
        for (qEqGroup* r = root->firstChild; r; r = r->next) rows.push_back(r);
        const int gap = w->scaledSize(0, w->lineSpacing);
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i]->top, rows[i - 1]->bottom + gap);
        if (x.name == "twoRows") {
            EXPECT_EQ(root->baseline, (rows[0]->baseline + rows[1]->baseline) / 2);
        } else if (x.name == "threeRows") {
            EXPECT_EQ(root->baseline, rows[1]->baseline);
        } else if (x.name == "alignEquals") {
            const int a = rows[0]->findCharX(*w, '=', true);
            const int b = rows[1]->findCharX(*w, '=', true);
            EXPECT_GT(a, rows[0]->left);
            EXPECT_EQ(a, b);
            EXPECT_EQ(rows[2]->findCharX(*w, '=', true), -1);
            // The row without "=" keeps its left edge at the signs' column.
            EXPECT_EQ(rows[2]->left, a);
            EXPECT_EQ(std::min({rows[0]->left, rows[1]->left, rows[2]->left}), root->left);
        } else if (x.name == "oneRowAligned") {
            // One row ignores its alignment: it starts at the root's left.
            EXPECT_EQ(rows[0]->left, root->left);
        }
    }
}

// The empty equation and a two-row equation with an empty row.
eqtest::Bytes emptyRowRecord() {
    return eqtest::record(eqtest::equation({eqtest::Text().letters("ab"), eqtest::Text()}));
}

TEST(EqLayout, AnEmptySlotIsAThirdOfTheTextHeightWideAndGreyOnlyOnWindows) {
    EqDoc doc;
    for (int zoom : {1, 2}) {
        SCOPED_TRACE(zoom);
        const int dpi = zoom == 1 ? 600 : 96;
        CaptureDisplay window(zDisplayKind::Window, dpi);
        auto w = eqlay::laidOut(doc, emptyRowRecord(), &window, zoom);
        qEqGroup* empty = w->tree->root->firstChild->next;
        w->selectedFontNumber = w->selectedFontSize = -1;
        ASSERT_EQ(w->selectFont(0, 0, 100, 255), 1);
        const zTextMetrics& m = window.textMetrics();
        EXPECT_EQ(empty->right - empty->left, m.height / 3);
        EXPECT_EQ(empty->top - empty->baseline, m.internalLeading - m.ascent);
        EXPECT_EQ(empty->bottom - empty->baseline, m.descent);
        const int wd = empty->right - empty->left, ht = empty->bottom - empty->top;
        const zRect block{empty->left + wd / 8, empty->top + ht / 4, empty->right - wd / 8, empty->bottom - ht / 4};
        auto has = [](const std::vector<zRect>& v, const zRect& r) {
            return std::find(v.begin(), v.end(), r) != v.end();
        };
        // Not current: a grey block; the frame around the current slot.
        w->tree->current = w->tree->root->firstChild;
        w->paint();
        EXPECT_TRUE(has(window.fills, block));
        qEqGroup* cur = w->tree->current;
        int32_t l = cur->left, t = cur->top, r = cur->right, b = cur->bottom;
        qEqWriter::inflateRect(l, t, r, b);
        EXPECT_TRUE(has(window.fills, zRect{l, t, r, b}));
        // Current: no block, the frame around it instead.
        window.clear();
        w->tree->current = empty;
        w->paint();
        EXPECT_FALSE(has(window.fills, block));
        l = empty->left, t = empty->top, r = empty->right, b = empty->bottom;
        qEqWriter::inflateRect(l, t, r, b);
        EXPECT_TRUE(has(window.fills, zRect{l, t, r, b}));
        // The whole equation selected: no frame.
        window.clear();
        w->selAnchor = 0;
        w->selEnd = w->textLength();
        w->paint();
        EXPECT_FALSE(has(window.fills, zRect{l, t, r, b}));
        w->selAnchor = w->selEnd = 0;
        // Printers and pictures: nothing for the slot, no frame.
        for (zDisplayKind kind : {zDisplayKind::Printer, zDisplayKind::Record, zDisplayKind::Bitmap}) {
            CaptureDisplay other(kind, dpi);
            w->measureDisplay = w->paintDisplay = &other;
            w->tree->current = w->tree->root->firstChild;
            w->layout();
            w->paint();
            EXPECT_TRUE(other.fills.empty());
            EXPECT_EQ(other.texts.size(), 1u);
        }
    }
    // The new equation's one row is empty too.
    CaptureDisplay window(zDisplayKind::Window, 96);
    qTape none;
    auto w = std::make_unique<qEqWriter>(none, doc.service->templates(), &doc.info);
    w->measureDisplay = w->paintDisplay = &window;
    w->xPixelsPerMm = w->yPixelsPerMm = 96 / 25.4;
    w->buildSymbolMetrics();
    w->layout();
    qEqGroup* row = w->tree->root->firstChild;
    EXPECT_EQ(w->tree->root->right - w->tree->root->left, row->right - row->left);
    EXPECT_GT(row->right - row->left, 0);
}

// Every caret position of every fixture row: one pixel right of its caret
// x a click gives it back.
TEST(EqLayout, AClickOnePixelRightOfACaretXGivesThatPosition) {
    const std::vector<Fixture> all = eqlay::loadFixtures();
    EqDoc doc;
    int checked = 0;
    for (const Fixture& x : all) {
        SCOPED_TRACE(x.name + " zoom " + std::to_string(x.zoom));
        CaptureDisplay display(kindFor(x), x.dpi);
        auto w = eqlay::laidOut(doc, eqlay::recordOf(x), &display, x.zoom);
        for (qEqGroup* row = w->tree->root->firstChild; row; row = row->next) {
            w->caret = row->position;
            row->skip(*w);
            const int close = w->caret;
            for (int p = row->position + 1; p <= close; ++p) {
                const int xp = row->xOfPosition(*w, p, false);
                if (p < close) {
                    const int width = row->xOfPosition(*w, p + 1, false) - xp;
                    if (width < 3) continue;
                }
                SCOPED_TRACE("position " + std::to_string(p));
                w->tree->current = nullptr;
                w->tree->hitTest(*w, xp + 1, row->baseline);
                EXPECT_EQ(w->caret, p);
                EXPECT_EQ(w->tree->current, row);
                // The caret drawn there stands at that x in that row.
                int cx = 0, ct = 0, ch = 0, cb = 0;
                w->tree->caretGeometry(*w, p, cx, ct, ch, cb);
                EXPECT_EQ(cx, xp);
                EXPECT_EQ(ct, row->top);
                EXPECT_EQ(ch, row->bottom - row->top);
                EXPECT_EQ(cb, row->baseline);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100);
}

TEST(EqLayout, ClicksAboveTheFirstRowAndBetweenRowsGoToTheNearerRow) {
    const std::vector<Fixture> all = eqlay::loadFixtures();
    EqDoc doc;
    for (const Fixture& x : all) {
        if (x.name != "threeRows") continue;
        SCOPED_TRACE(x.zoom);
        CaptureDisplay display(kindFor(x), x.dpi);
        auto w = eqlay::laidOut(doc, eqlay::recordOf(x), &display, x.zoom);
        qEqGroup* first = w->tree->root->firstChild;
        qEqGroup* second = first->next;
        // Above everything, and far right of it: the first row's end.
        w->tree->hitTest(*w, 0, first->top - 50);
        EXPECT_EQ(w->tree->current, first);
        EXPECT_EQ(w->caret, first->position + 1);
        w->tree->hitTest(*w, first->right + 500, w->tree->root->top - 1);
        EXPECT_EQ(w->tree->current, first);
        EXPECT_EQ(w->caret, first->position + 2);
        // Between two rows: the nearer one.
        const int gapTop = first->bottom, gapBottom = second->top;
        ASSERT_GT(gapBottom - gapTop, 2);
        w->tree->hitTest(*w, first->left, gapTop + 1);
        EXPECT_EQ(w->tree->current, first);
        w->tree->hitTest(*w, first->left, gapBottom - 1);
        EXPECT_EQ(w->tree->current, second);
        // Below the last row: the last row.
        w->tree->hitTest(*w, 0, w->tree->root->bottom + 40);
        EXPECT_EQ(w->tree->current, second->next);
    }
}

TEST(EqLayout, PlacingAGroupByEachAnchorAndTheScrollUnit) {
    qEqGroup g(nullptr, 0, 0);
    g.left = 10, g.top = -20, g.right = 31, g.bottom = 5, g.baseline = 0;
    const int expect[10][2] = {{10, -20}, {31, -20}, {10, 5}, {31, 5}, {20, -20},
                               {10, -7},  {20, 5},   {31, -7}, {20, -7}, {0, 0}};
    for (int anchor = 0; anchor < 10; ++anchor) {
        qEqGroup h = g;
        int x = 100, y = 200;
        h.placeAt(x, y, anchor);
        EXPECT_EQ(x, 100 - expect[anchor][0]) << anchor;
        EXPECT_EQ(y, 200 - expect[anchor][1]) << anchor;
        EXPECT_EQ(h.baseline, y);
    }
    EqDoc doc;
    CaptureDisplay display(zDisplayKind::Window, 96);
    auto w = eqdisp::makeWriter(doc, &display, 1, 1);
    w->yPixelsPerMm = 1.0;  // a 1-pt base in a whole-page view
    EXPECT_EQ(w->unscaledSize(100), 0);
    EXPECT_EQ(w->scrollUnit(), 1);
    w->yPixelsPerMm = 96 / 25.4;
    w->zoom = 2;
    w->baseSize = 12;
    w->buildSymbolMetrics();
    w->layout();
    EXPECT_EQ(w->scrollUnit(), w->unscaledSize(100));
    EXPECT_EQ(w->heightInUnits(), w->tree->root->bottom / w->scrollUnit() + 1);
    EXPECT_EQ(w->widthInUnits(), w->tree->root->right / w->scrollUnit() + 1);
}

}  // namespace

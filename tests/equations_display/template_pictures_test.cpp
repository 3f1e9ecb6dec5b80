// Pictures of template kinds at zoom 2, drawn offscreen into bitmaps and
// checked at the pixels their layout computes: a stacked fraction's bar,
// a root's strokes, an integral with both limits, a 3 x 3 matrix in
// parentheses and parentheses around one, two and three rows. Kept in
// docs/screenshots/ when TAV_KEEP_PICTURES names that folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "equations/display/qeqtemplatekinds.h"
#include "tests/common/pixels.h"
#include "tests/equations_display/eqlayout_helpers.h"

namespace {

using eqdisp::EqDoc;

// A bitmap display that also notes the glyphs it draws.
class Picture : public zBitmapDisplay {
public:
    struct Glyphs {
        int x, y;
        std::string bytes;
        int pixels;
    };
    std::vector<Glyphs> glyphs;
    explicit Picture(zBitmap& b) : zBitmapDisplay(b) {}
    void textOut(int x, int y, std::string_view t) override {
        glyphs.push_back({x, y, std::string(t), font().pixelSize()});
        zBitmapDisplay::textOut(x, y, t);
    }
};

struct Drawn {
    EqDoc doc;
    zBitmap image;
    Picture display;
    std::unique_ptr<qEqWriter> w;
    Drawn(const eqtest::Text& row, int width, int height, const char* keepAs)
        : Drawn(eqtest::record(eqtest::equation({row})), width, height, keepAs) {}
    Drawn(const eqtest::Bytes& record, int width, int height, const char* keepAs)
        : image(width, height, zRGB(255, 255, 255)), display(image) {
        display.setBackMode(zBackMode::Transparent);
        w = eqlay::laidOut(doc, record, &display, 2);
        int x = 10, y = 10;
        w->tree->root->placeAt(x, y, 0);
        display.acquire();
        w->paint();
        display.release();
        if (const char* keep = std::getenv("TAV_KEEP_PICTURES")) image.save(std::string(keep) + "/" + keepAs);
    }
    // The ink of one group painted alone at its place, in a bitmap of the
    // picture's size.
    zRect inkOfAlone(const qEqGroup* g) {
        zBitmap alone(image.width(), image.height(), zRGB(255, 255, 255));
        zBitmapDisplay out(alone);
        out.setBackMode(zBackMode::Transparent);
        zDisplay* keepM = w->measureDisplay;
        w->measureDisplay = w->paintDisplay = &out;
        w->selectedFontNumber = -1;
        out.acquire();
        const_cast<qEqGroup*>(g)->paint(*w);
        out.release();
        w->measureDisplay = w->paintDisplay = keepM;
        w->selectedFontNumber = -1;
        zRect box{0, 0, 0, 0};
        bool any = false;
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x)
                if (tavIsDark(alone.pixel(x, y))) {
                    if (!any) box = zRect{x, y, x + 1, y + 1};
                    box.left = std::min(box.left, x), box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
                    any = true;
                }
        return box;
    }
    // The first template group of the row.
    qEqGroup* tem() const { return w->tree->root->firstChild->firstChild; }
    bool at(int x, int y) const { return tavIsDark(image.pixel(x, y)); }
    // Ink of the picture within [l, r) x [t, b): its bounding box, or an
    // empty box (0, 0, 0, 0).
    zRect inkIn(int l, int t, int r, int b) const {
        zRect box{0, 0, 0, 0};
        bool any = false;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                if (at(x, y)) {
                    if (!any) box = zRect{x, y, x + 1, y + 1};
                    box.left = std::min(box.left, x), box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
                    any = true;
                }
        return box;
    }
};

eqtest::Text digits(const std::string& s) { return eqtest::Text().letters(s, EQK_DIGIT); }

TEST(EqTemplatePictures, AStackedFractionsBarIsInkedExactlyBetweenItsInsets) {
    const eqtest::Text row = eqtest::templateGroup(EQT_FRACTION, 1, {digits("12345"), digits("7")});
    Drawn d(row, 200, 120, "equation_fraction_zoom2.png");
    const qEqGroup* f = d.tem();
    const qEqWriter& w = *d.w;
    const int pen = std::max(1, w.scaledSize(0, 5));
    const int inset = pen / 2 + w.scaledSize(0, 10);
    const int yA = f->baseline + w.axisHeight(0);
    const int l = f->left + inset, r = f->right - inset;
    ASSERT_GT(r - l, 20);
    for (int x = l; x < r; ++x) EXPECT_TRUE(d.at(x, yA)) << x;
    EXPECT_FALSE(d.at(l - 1, yA));
    EXPECT_FALSE(d.at(r, yA));
    // The bar's rows: pen rows through the axis, blank around them.
    int rows = 0;
    for (int y = yA - 4; y <= yA + 4; ++y) rows += d.at((l + r) / 2, y);
    EXPECT_EQ(rows, pen);
    // Numerator and denominator inked inside their boxes.
    for (const qEqGroup* s = f->firstChild; s; s = s->next) {
        const zRect ink = d.inkIn(s->left - 3, s->top - 3, s->right + 3, s->bottom + 3);
        EXPECT_GE(ink.left, s->left);
        EXPECT_LE(ink.right, s->right);
        EXPECT_GE(ink.top, s->top);
        EXPECT_LE(ink.bottom, s->bottom + 1);
    }
}

TEST(EqTemplatePictures, ARootWithAnIndexInksItsStrokesEndPoints) {
    const eqtest::Text row = eqtest::templateGroup(EQT_SQRT, 1, {digits("3"), digits("12")});
    Drawn d(row, 200, 120, "equation_root_zoom2.png");
    const qEqGroup* g = d.tem();
    qEqWriter& w = *d.w;
    const qEqGroup* r = g->firstChild->next;
    const int R = w.scaledSize(0, 66);
    const int X0 = g->left + w.layoutA.valueAt(g->position);
    const int B = g->bottom, T = B - 2 * w.scaledSize(0, 10) - (r->bottom - r->top);
    const int h = B - T, yh = B - 9 * h / 20, a = 3 * R / 16, b = 5 * R / 16;
    const int hw = std::max(1, w.scaledSize(0, 4)) / 2;
    struct Point {
        int x, y;
    };
    // Where each stroke starts, and the last pixel of the top line.
    for (const Point& p : {Point{X0, yh + a}, Point{X0 + a + b, B}, Point{X0 + R, T}, Point{g->right - hw - 1, T},
                           Point{X0 + a + b - hw, B}})
        EXPECT_TRUE(d.at(p.x, p.y)) << p.x << "," << p.y;
    // Nothing above the top line over the radicand.
    EXPECT_FALSE(d.at((r->left + r->right) / 2, T - 2));
    // The index above the sign's hook, left of the radicand.
    const qEqGroup* i = g->firstChild;
    const zRect ink = d.inkIn(i->left, i->top, i->right, i->bottom + 1);
    EXPECT_GT(ink.right, ink.left);
    EXPECT_LE(i->right, r->left);
}

TEST(EqTemplatePictures, AnIntegralsLimitsStayInTheirBoxesAndItsSignIsCentredOnTheAxis) {
    const eqtest::Text row = eqtest::templateGroup(EQT_UNDER_OVER_SYM, 242, {digits("1"), eqtest::Text().letters("f"), digits("0")});
    Drawn d(row, 200, 160, "equation_integral_zoom2.png");
    const qEqGroup* g = d.tem();
    const qEqGroup* o = g->firstChild;
    const qEqGroup* b = o->next;
    const qEqGroup* u = b->next;
    for (const qEqGroup* s : {o, u}) {
        // The digit's ink lies inside its box.
        const zRect ink = d.inkOfAlone(s);
        ASSERT_GT(ink.right, ink.left);
        EXPECT_GE(ink.left, s->left);
        EXPECT_LE(ink.right, s->right);
        EXPECT_GE(ink.top, s->top);
        EXPECT_LE(ink.bottom - 1, s->bottom);
    }
    // The sign: the ink between the limits, left of the body.
    const zRect sign = d.inkIn(g->left, o->bottom + 1, b->left, u->top);
    ASSERT_GT(sign.bottom - sign.top, 20);
    const int yA = g->baseline + d.w->axisHeight(0);
    EXPECT_NEAR((sign.top + sign.bottom - 1) / 2.0, yA, 1.0);
}

TEST(EqTemplatePictures, AMatrixInParenthesesInksEachCellInsideItsBox) {
    std::vector<eqtest::Text> cells;
    for (const char* c : {"1", "22", "3", "4", "5", "666", "7", "8", "9"}) cells.push_back(digits(c));
    const eqtest::Text matrix = eqtest::templateGroup(EQT_ARRAY, 2, cells, 3, 3);
    const eqtest::Text row = eqtest::templateGroup(EQT_FENCE, 17, {matrix});
    Drawn d(row, 260, 200, "equation_matrix_zoom2.png");
    const qEqGroup* fence = d.tem();
    const qEqGroup* body = fence->firstChild;
    const qEqGroup* arr = body->firstChild;
    int count = 0;
    for (const qEqGroup* c = arr->firstChild; c; c = c->next, ++count) {
        const zRect ink = d.inkOfAlone(c);
        ASSERT_GT(ink.right, ink.left) << count;
        EXPECT_GE(ink.left, c->left) << count;
        EXPECT_LE(ink.right, c->right) << count;
        EXPECT_GE(ink.top, c->top) << count;
        EXPECT_LE(ink.bottom - 1, c->bottom) << count;
    }
    EXPECT_EQ(count, 9);
    // Every ink pixel between the parentheses belongs to a cell.
    for (int y = fence->top; y < fence->bottom; ++y)
        for (int x = body->left; x < body->right; ++x) {
            if (!d.at(x, y)) continue;
            bool in = false;
            for (const qEqGroup* c = arr->firstChild; c; c = c->next)
                in = in || (x >= c->left && x < c->right && y >= c->top && y <= c->bottom);
            EXPECT_TRUE(in) << x << "," << y;
            if (!in) return;
        }
    // Both parentheses inked from the top of the matrix to its bottom.
    const zRect left = d.inkIn(fence->left, fence->top, body->left, fence->bottom);
    const zRect right = d.inkIn(body->right, fence->top, fence->right, fence->bottom);
    EXPECT_LE(left.top, arr->top);
    EXPECT_GE(left.bottom, arr->bottom);
    EXPECT_LE(right.top, arr->top);
}

TEST(EqTemplatePictures, ParenthesesGrowFromGlyphsToPiecesWithoutABreak) {
    // A row of a smaller size; one row (the text font's cell and the margins
    // are already taller than the symbol font's cell); two and three
    // stacked rows.
    const std::vector<eqtest::Text> bodies = {
        digits("1"), digits("1"), eqtest::templateGroup(EQT_ROWS, 2, {digits("1"), digits("2")}),
        eqtest::templateGroup(EQT_ROWS, 2, {digits("1"), digits("2"), digits("3")})};
    const char* names[] = {"equation_paren0_zoom2.png", "equation_paren1_zoom2.png", "equation_paren2_zoom2.png",
                           "equation_paren3_zoom2.png"};
    int regimes[3] = {0, 0, 0};
    for (size_t k = 0; k < bodies.size(); ++k) {
        SCOPED_TRACE(k);
        const eqtest::Text text = eqtest::equation({eqtest::templateGroup(EQT_FENCE, 17, {bodies[k]})});
        eqtest::Runs runs = eqtest::defaultRuns(text.size());
        // The first body at 60 per cent: its slot (positions 5 to 7).
        if (k == 0) runs.r[2] = {{100, 5}, {60, 3}, {100, text.size() - 8}};
        Drawn d(eqtest::record(text, runs), 160, 200, names[k]);
        const qEqGroup* fence = d.tem();
        qEqWriter& w = *d.w;
        w.selectFont(0, 2, 100, 255);
        const int T = w.measureDisplay->textMetrics().height;
        const int H = fence->bottom - fence->top;
        const int regime = H <= T ? 0 : (H <= 4 * T / 3 ? 1 : 2);
        ++regimes[regime];
        ASSERT_FALSE(d.display.glyphs.empty());
        const Picture::Glyphs& first = d.display.glyphs.front();
        if (regime < 2) {
            EXPECT_EQ(first.bytes, "(");
            EXPECT_EQ(first.pixels, w.scaledSize(0, regime == 0 ? 100 : 117));
        } else {
            EXPECT_EQ(static_cast<unsigned char>(first.bytes[0]), 230);
        }
        // No blank row through either side from its ink top to its bottom.
        // (The symbol face's right pieces ink a few pixels past their
        // advance, so the bands reach past the box.)
        const qEqGroup* body = fence->firstChild;
        for (const auto& band : {std::pair<int, int>{fence->left - 6, body->left}, std::pair<int, int>{body->right, fence->right + 6}}) {
            const zRect ink = d.inkIn(band.first, fence->top - 4, band.second, fence->bottom + 4);
            ASSERT_GT(ink.bottom - ink.top, 10);
            for (int y = ink.top; y < ink.bottom; ++y) {
                bool any = false;
                for (int x = band.first; x < band.second && !any; ++x) any = d.image.pixel(x, y) != zRGB(255, 255, 255);
                EXPECT_TRUE(any) << "blank row " << y;
                if (!any) break;
            }
        }
    }
    EXPECT_EQ(regimes[0], 1);
    EXPECT_EQ(regimes[1], 1);
    EXPECT_EQ(regimes[2], 2);
}

}  // namespace

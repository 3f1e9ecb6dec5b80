// Big symbols and integrals (template codes 13-25): a sum, product,
// integral or any symbol-font sign centred on the axis before its body,
// with limits below, at its lower right, above and below or as scripts;
// runs of integral signs (18-22) and contour integrals (23-25) with an
// ellipse across the signs.
#include <algorithm>
#include <string>

#include "equations/display/qeqtemplatekinds.h"
#include "equations/qeqwriter.h"

using namespace eqtem;

namespace {

// These gaps are unscaled; each use passes them through S with the level, so the spacing follows
// the size of the template.
constexpr int kBigSymbolGap = 12;
constexpr int kOverGap = 4;
// Both measuring and painting select the sign font at this percentage. If the two differed, the
// stored offset and the room left for the sign would not fit the sign that is drawn.
constexpr int kSignPercent = 150;
constexpr unsigned char kIntegral = 242;

// The sign's ink box g at the level and g' (g centred on the axis).
struct Sign {
    // Left, top, right and bottom as symbolBox gives them, not yet moved to the axis. g[0] is
    // where the ink starts relative to the drawing position, which is why the templates store its
    // negative as their offset.
    int32_t g[4] = {0, 0, 0, 0};
    int top = 0, bottom = 0;  // g' top and bottom
    // Width of the ink, not the advance; runs of signs need both.
    int width = 0;            // wg
};

// Only the vertical place is corrected here. With ink from -30 to 10 and the axis at -8, the
// centre is -10, dy is 2 and the sign runs from -28 to 12. paintSigns repeats this centring, so a
// change here must be made there too.
Sign signOf(qEqWriter& w, int level, unsigned char glyphByte) {
    Sign s;
    w.symbolBox(glyphByte, level, s.g);
    const int dy = A(w, level) - (s.g[1] + s.g[3]) / 2;
    s.top = s.g[1] + dy;
    s.bottom = s.g[3] + dy;
    s.width = s.g[2] - s.g[0];
    return s;
}

// Number of integral signs of codes 18-25: palettes give 1-3; any other
// byte is held to 1-10 (the run's room; contours divide by it).
int signCount(int variant) { return std::clamp(variant, 1, EQ_MAX_INTEGRAL_SIGNS); }

// E(k): the advance of k integral signs in the selected font.
int runWidth(qEqWriter& w, int k) {
    // Measures in whatever font is selected now, so a caller must have selected the sign font
    // first. Without a measuring display a run has no width.
    if (!w.measureDisplay) return 0;
    return w.measureDisplay->textExtent(std::string(size_t(k), char(kIntegral))).cx;
}

// The shift is the difference from the present edge, so the slot lands at y wherever measuring
// left it.
void moveTopTo(qEqGroup* g, int y) { g->shiftY(y - g->top); }
void moveBottomTo(qEqGroup* g, int y) { g->shiftY(y - g->bottom); }

// A limit at the sign's lower right: its top 2/3 of its height above the
// sign's bottom, never above the axis.
void placeSubLimit(qEqGroup* u, const Sign& s, int ax) { moveTopTo(u, std::max(s.bottom - 2 * height(u) / 3, ax)); }
// At the upper right: its bottom 2/3 of its height below the sign's top,
// never below the axis.
void placeSuperLimit(qEqGroup* o, const Sign& s, int ax) { moveBottomTo(o, std::min(s.top + 2 * height(o) / 3, ax)); }

}  // namespace

// ---------------------------------------------------------------- one sign

void qEqTemSym::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    // Without its slot the template leaves the box as it came and stores no offset; the other
    // measures here do the same.
    qEqGroup* b = slotAt(group, 0);
    if (!b) return;
    measureSlot(w, b);
    // Selected after the slots are measured, since measuring them may choose fonts of their own.
    w.selectFont(level, symbolFont, kSignPercent, kRegular);
    // The cast brings a sign-extended byte back to 0-255: -14 becomes 242 and so compares equal to
    // kIntegral.
    const unsigned char c = static_cast<unsigned char>(variant);
    const Sign s = signOf(w, level, c);
    box[1] = std::min(s.top - 1, b->top);
    box[3] = std::max(s.bottom + 1, b->bottom);
    // Signs other than the integral stand twice as far from the body.
    const int gap = S(w, level, kBigSymbolGap) * (c == kIntegral ? 1 : 2);
    b->shiftX(s.width + gap);
    box[2] = b->right;
    // Painting adds this to the group's left edge. Ink that starts 3 right of the drawing position
    // gives -3, so it begins exactly at the edge.
    storeOffset(w, group, -s.g[0]);
}

// Draws one sign taken from variant when count is 0, otherwise a run of count integral signs in a
// single text call, so that the signs are spaced by the font's advances as runWidth measured them.
// It reads the offset stored by measure, which must have run before.
void qEqTemSym::paintSigns(int variant, qEqGroup* group, qEqWriter& w, int level, int baselineY, int count) const {
    w.selectFont(level, symbolFont, kSignPercent, kRegular);
    const unsigned char c = count > 0 ? kIntegral : static_cast<unsigned char>(variant);
    int32_t g[4] = {0, 0, 0, 0};
    w.symbolBox(c, level, g);
    // Text is placed by the top of its cell, hence the ascent. With the baseline at 100, the axis
    // at -8, an ink centre of -10 and an ascent of 40, y is 62 and the ink is centred on 92, the
    // axis.
    const int y = baselineY + A(w, level) - (g[1] + g[3]) / 2 - ascentOf(w);
    const int x = group->left + storedOffset(w, group);
    if (!w.paintDisplay) return;
    if (count > 0) w.paintDisplay->textOut(x, y, std::string(size_t(count), char(kIntegral)));
    else glyph(w, x, y, c);
}

// The slots go first; paintSigns then selects the sign font itself, so it does not matter which
// font they leave behind.
void qEqTemSym::paint(int variant, qEqGroup* group, qEqWriter& w, int level, int baselineY) const {
    for (qEqGroup* s = group->firstChild; s; s = s->next) s->paint(w);
    paintSigns(variant, group, w, level, baselineY, 0);
}

void qEqTemUnderSym::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* b = slotAt(group, 0);
    qEqGroup* u = slotAt(group, 1);
    if (!b || !u) return;
    measureSlot(w, u);
    measureSlot(w, b);
    w.selectFont(level, symbolFont, kSignPercent, kRegular);
    const unsigned char c = static_cast<unsigned char>(variant);
    const bool integral = c == kIntegral;
    const Sign s = signOf(w, level, c);
    // The limit hangs below the sign, so its bottom stands in for the sign's in box[3].
    moveTopTo(u, s.bottom + S(w, level, kUnderGap));
    box[1] = std::min(s.top, b->top);
    box[3] = std::max(b->bottom, u->bottom);
    const int wu = width(u);
    // d is how far the sign is moved right to stand centred over a wider limit: a sign of 20 over
    // a limit of 50 gives 15. The limit then keeps its place at the left; a narrower limit is
    // moved instead, and under an integral a quarter of the sign further left.
    int d = 0;
    if (s.width < wu) d = (wu - s.width) / 2;
    else u->shiftX((s.width - wu) / 2 - (integral ? s.width / 4 : 0));
    const int gap = S(w, level, kBigSymbolGap);
    if (d + s.width < wu && u->top <= b->bottom) {
        // The limit reaches into the body's height: the body follows it.
        b->shiftX(wu + gap);
        box[2] = b->right;
    } else {
        // The limit lies wholly below the body or is no wider than the sign, so the body follows
        // the sign and may stand above the limit's right end. With the widths 20 and 50 it starts
        // from 35 rather than 50.
        b->shiftX(d + s.width + (integral ? gap : 2 * gap));
        // The limit may reach further right than a short body.
        box[2] = std::max(b->right, u->right);
    }
    // The indent is added to the ink correction, so the ink starts d right of the group's left
    // edge.
    storeOffset(w, group, d - s.g[0]);
}

void qEqTemSubSym::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* b = slotAt(group, 0);
    qEqGroup* u = slotAt(group, 1);
    if (!b || !u) return;
    measureSlot(w, u);
    measureSlot(w, b);
    w.selectFont(level, symbolFont, kSignPercent, kRegular);
    const unsigned char c = static_cast<unsigned char>(variant);
    const Sign s = signOf(w, level, c);
    placeSubLimit(u, s, A(w, level));
    box[1] = std::min(s.top, b->top);
    // The sign's bottom needs no term: the limit's top is at most two thirds of its height above
    // it, so its bottom reaches at least as low.
    box[3] = std::max(b->bottom, u->bottom);
    const int gap = S(w, level, kBigSymbolGap);
    // An integral's limit starts from the middle of the sign, tucked in beside its foot. With a
    // width of 20 and a gap of 6 it stands at 16, beside another sign at 23.
    u->shiftX(c == kIntegral ? s.width / 2 + gap : s.width + gap / 2);
    b->shiftX(u->right + gap);
    box[2] = b->right;
    storeOffset(w, group, -s.g[0]);
}

void qEqTemUnderOverSym::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    // With three slots the order is upper limit, body, lower limit; with two it is body, then
    // limit.
    qEqGroup* o = slotAt(group, 0);
    qEqGroup* b = slotAt(group, 1);
    qEqGroup* u = slotAt(group, 2);
    if (!o || !b || !u) return;
    measureSlot(w, o);
    measureSlot(w, u);
    measureSlot(w, b);
    w.selectFont(level, symbolFont, kSignPercent, kRegular);
    const unsigned char c = static_cast<unsigned char>(variant);
    const bool integral = c == kIntegral;
    const Sign s = signOf(w, level, c);
    moveBottomTo(o, s.top - S(w, level, kOverGap));
    moveTopTo(u, s.bottom + S(w, level, kUnderGap));
    box[1] = std::min(o->top, b->top);
    box[3] = std::max(b->bottom, u->bottom);
    const int wo = width(o), wu = width(u);
    // The widest of the three sets the column in which the sign and both limits are centred.
    const int M = std::max({wo, wu, s.width});
    // An integral's limits follow its slant: the upper one right, the
    // lower one left by a quarter of the sign.
    if (M > wo) o->shiftX((M - wo) / 2 + (integral ? s.width / 4 : 0));
    if (M > wu) u->shiftX((M - wu) / 2 - (integral ? s.width / 4 : 0));
    // The widths are halved separately, so the result can be one more than half their difference:
    // 50 and 21 give 15, not 14.
    const int d = M > s.width ? int16_t(M / 2 - s.width / 2) : 0;
    const int gap = S(w, level, kBigSymbolGap);
    // It is enough that one of the limits reaches into the body's height, touching included; the
    // body then clears the whole column. Otherwise it stands close to the sign, between the
    // limits.
    if (d + s.width < M && (o->bottom >= b->top || u->top <= b->bottom)) {
        b->shiftX(M + gap);
        box[2] = b->right;
    } else {
        b->shiftX(d + s.width + (integral ? gap : 2 * gap));
        // Either limit may overhang a narrow body here, so all three right edges count.
        box[2] = std::max({o->right, b->right, u->right});
    }
    storeOffset(w, group, d - s.g[0]);
}

void qEqTemSubSuperSym::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* o = slotAt(group, 0);
    qEqGroup* b = slotAt(group, 1);
    qEqGroup* u = slotAt(group, 2);
    if (!o || !b || !u) return;
    measureSlot(w, o);
    measureSlot(w, u);
    measureSlot(w, b);
    w.selectFont(level, symbolFont, kSignPercent, kRegular);
    const unsigned char c = static_cast<unsigned char>(variant);
    const Sign s = signOf(w, level, c);
    const int ax = A(w, level);
    placeSuperLimit(o, s, ax);
    placeSubLimit(u, s, ax);
    // The upper limit's bottom is at most two thirds of its height below the sign's top, so its
    // own top covers the sign's.
    box[1] = std::min(o->top, b->top);
    box[3] = std::max(b->bottom, u->bottom);
    const int gap = S(w, level, kBigSymbolGap);
    if (c != kIntegral) {
        o->shiftX(s.width + gap / 2);
        u->shiftX(s.width + gap / 2);
    } else {
        // The upper limit clears the whole integral while the lower one starts from its middle,
        // following the slant; the body then follows whichever ends further right.
        o->shiftX(s.width + gap);
        u->shiftX(s.width / 2 + gap);
    }
    b->shiftX(gap + std::max(o->right, u->right));
    box[2] = b->right;
    storeOffset(w, group, -s.g[0]);
}

// ---------------------------------------------------------------- runs of integral signs

void qEqTemMultiInt::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* b = slotAt(group, 0);
    if (!b) return;
    measureSlot(w, b);
    w.selectFont(level, symbolFont, kSignPercent, kRegular);
    const Sign s = signOf(w, level, kIntegral);
    const int n = signCount(variant);
    box[1] = std::min(s.top, b->top);
    box[3] = std::max(s.bottom, b->bottom);
    // All advances but the last, plus the ink of one sign. With advances of 20 for one sign and 60
    // for three, and ink 26 wide, the run is 66 wide.
    const int W = runWidth(w, n) - runWidth(w, 1) + s.width;
    b->shiftX(W + S(w, level, kBigSymbolGap));
    box[2] = b->right;
    storeOffset(w, group, -s.g[0]);
}

void qEqTemMultiInt::paint(int variant, qEqGroup* group, qEqWriter& w, int level, int baselineY) const {
    for (qEqGroup* s = group->firstChild; s; s = s->next) s->paint(w);
    // The count is at least 1, so paintSigns takes the run and variant does not choose the glyph.
    paintSigns(variant, group, w, level, baselineY, signCount(variant));
}

void qEqTemMultiUnderInt::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* b = slotAt(group, 0);
    qEqGroup* u = slotAt(group, 1);
    if (!b || !u) return;
    measureSlot(w, u);
    measureSlot(w, b);
    w.selectFont(level, symbolFont, kSignPercent, kRegular);
    const Sign s = signOf(w, level, kIntegral);
    const int n = signCount(variant);
    const int W = runWidth(w, n) - runWidth(w, 1) + s.width;
    moveTopTo(u, s.bottom + S(w, level, kUnderGap));
    box[1] = std::min(s.top, b->top);
    box[3] = std::max(b->bottom, u->bottom);
    const int wu = width(u);
    int d = 0;
    // As with one sign, but W, the width of the whole run, takes the place of the sign's width.
    if (W < wu) d = (wu - W) / 2;
    else u->shiftX((W - wu) / 2 - s.width / 4);
    const int gap = S(w, level, kBigSymbolGap);
    if (d + W <= wu && u->top <= b->bottom) {
        b->shiftX(wu + gap);
        box[2] = b->right;
    } else {
        b->shiftX(d + W + gap);
        box[2] = std::max(b->right, u->right);
    }
    storeOffset(w, group, d - s.g[0]);
}

void qEqTemMultiSubInt::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* b = slotAt(group, 0);
    qEqGroup* u = slotAt(group, 1);
    if (!b || !u) return;
    measureSlot(w, u);
    measureSlot(w, b);
    w.selectFont(level, symbolFont, kSignPercent, kRegular);
    const Sign s = signOf(w, level, kIntegral);
    const int n = signCount(variant);
    placeSubLimit(u, s, A(w, level));
    box[1] = std::min(s.top, b->top);
    box[3] = std::max(b->bottom, u->bottom);
    const int gap = S(w, level, kBigSymbolGap);
    // Half of the last sign's ink: the signs before it add their advances. With 20 and 60 for one
    // and three signs, ink 26 and a gap of 6, the limit stands at 13 + 40 + 6 = 59.
    u->shiftX(s.width / 2 + runWidth(w, n) - runWidth(w, 1) + gap);
    b->shiftX(u->right + gap);
    box[2] = b->right;
    storeOffset(w, group, -s.g[0]);
}

void qEqTemMultiUnderOverInt::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* o = slotAt(group, 0);
    qEqGroup* b = slotAt(group, 1);
    qEqGroup* u = slotAt(group, 2);
    if (!o || !b || !u) return;
    measureSlot(w, o);
    measureSlot(w, u);
    measureSlot(w, b);
    w.selectFont(level, symbolFont, kSignPercent, kRegular);
    const Sign s = signOf(w, level, kIntegral);
    // The whole advance of the run here, not the ink of its last sign.
    const int W = runWidth(w, signCount(variant));
    moveBottomTo(o, s.top - S(w, level, kOverGap));
    moveTopTo(u, s.bottom + S(w, level, kUnderGap));
    box[1] = std::min(o->top, b->top);
    box[3] = std::max(b->bottom, u->bottom);
    const int wo = width(o), wu = width(u);
    const int M = std::max({wo, wu, W});
    if (M > wo) o->shiftX((M - wo) / 2 + s.width / 4);
    if (M > wu) u->shiftX((M - wu) / 2 - s.width / 4);
    const int d = M > W ? M / 2 - W / 2 : 0;
    const int gap = S(w, level, kBigSymbolGap);
    // When d + W equals M both branches put the body at the same x; they differ only in which
    // right edges count.
    if (d + W <= M && (o->bottom >= b->top || u->top <= b->bottom)) {
        b->shiftX(M + gap);
        box[2] = b->right;
    } else {
        b->shiftX(d + W + gap);
        box[2] = std::max({o->right, b->right, u->right});
    }
    storeOffset(w, group, d - s.g[0]);
}

void qEqTemMultiSubSuperInt::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* o = slotAt(group, 0);
    qEqGroup* b = slotAt(group, 1);
    qEqGroup* u = slotAt(group, 2);
    if (!o || !b || !u) return;
    measureSlot(w, o);
    measureSlot(w, u);
    measureSlot(w, b);
    w.selectFont(level, symbolFont, kSignPercent, kRegular);
    const Sign s = signOf(w, level, kIntegral);
    const int ax = A(w, level);
    placeSuperLimit(o, s, ax);
    placeSubLimit(u, s, ax);
    box[1] = std::min(o->top, b->top);
    box[3] = std::max(b->bottom, u->bottom);
    const int gap = S(w, level, kBigSymbolGap);
    const int W = s.width - runWidth(w, 1) + runWidth(w, signCount(variant));
    o->shiftX(W + gap);
    // Back by half a sign from the upper limit, which leaves the lower one beside the foot of the
    // last sign.
    u->shiftX(W + gap - s.width / 2);
    b->shiftX(gap + std::max(o->right, u->right));
    box[2] = b->right;
    storeOffset(w, group, -s.g[0]);
}

// ---------------------------------------------------------------- contour integrals

namespace {

// The ellipse across the signs: code 23 (tall) a - w high from x + w,
// codes 24 and 25 9a/10 high from x + a - h; both end at E(n).
void contour(qEqWriter& w, qEqGroup* group, int level, int baselineY, int n, bool withLimit) {
    if (!w.paintDisplay) return;
    // Contour selects no font of its own: it relies on the sign font still being selected by the
    // paint of the signs just before it.
    const int E = runWidth(w, n);
    // The mean advance of one sign. signCount keeps n at 1 or more, so the division holds.
    const int a = E / n;
    const int pen = std::max(1, S(w, level, kThinLine));
    const int yA = baselineY + A(w, level);
    zRect r;
    if (withLimit) {
        // With a of 30, h is 27 and the ellipse runs from 13 above the axis to 14 below. Adding h
        // to the top, rather than h / 2 to the axis, keeps the full height when h is odd.
        const int h = 9 * a / 10;
        r = zRect{group->left + a - h, yA - h / 2, group->left + E, yA - h / 2 + h};
    } else {
        const int top = yA - (a - pen) / 2;
        r = zRect{group->left + pen, top, group->left + E, top + a - pen};
    }
    PenScope scope(w, pen);
    // The brush is popped by hand, so push and pop must stay paired around the ellipse.
    w.paintDisplay->pushBrush(zBrush{true});
    w.paintDisplay->ellipse(r);
    w.paintDisplay->popBrush();
}

}  // namespace

void qEqTemContInt::paint(int variant, qEqGroup* group, qEqWriter& w, int level, int baselineY) const {
    // The signs come first, both to lie under the ellipse and to leave their font selected for
    // contour to measure with.
    qEqTemMultiInt::paint(variant, group, w, level, baselineY);
    contour(w, group, level, baselineY, signCount(variant), false);
}

void qEqTemContUnderInt::paint(int variant, qEqGroup* group, qEqWriter& w, int level, int baselineY) const {
    qEqTemMultiInt::paint(variant, group, w, level, baselineY);
    // The last argument picks the lower ellipse, nine tenths of the mean advance high, used by
    // both contour kinds that have a limit.
    contour(w, group, level, baselineY, signCount(variant), true);
}

void qEqTemContSubInt::paint(int variant, qEqGroup* group, qEqWriter& w, int level, int baselineY) const {
    qEqTemMultiInt::paint(variant, group, w, level, baselineY);
    contour(w, group, level, baselineY, signCount(variant), true);
}

// Fractions and radicals (template codes 4-7): stacked, slanted and inline
// fractions (code 5 with both slots a level smaller), and the root sign
// with and without an index. Their marks are strokes only.
#include <algorithm>

#include "equations/display/qeqtemplatekinds.h"
#include "equations/qeqwriter.h"

using namespace eqtem;

namespace {

// Lays out and draws fractions and root signs around slots holding nested groups. The measure
// methods shift the measured slots into place in a frame starting at x 0 and report the enclosing
// box; the paint methods draw the slots, then the strokes. The slanted stroke and the root sign
// also need an offset that measure stores with the group, so a measure has to come first. Both
// halves repeat the same constants and proportions, and a change to one must be matched in the
// other.
constexpr int kSlantGap = 12;
constexpr int kFractionOverhang = 10;
constexpr int kSlashGap = 10;
constexpr int kRuleThickness = 5;
constexpr int kRadicalWidth = 66;
constexpr int kRadicalStroke = 4;

enum { kStacked = 1, kSlanted = 2, kInline = 3 };

}  // namespace

// ---------------------------------------------------------------- fractions

void qEqTemFraction::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    // A fraction missing either slot leaves box as the caller set it.
    qEqGroup* n = slotAt(group, 0);
    qEqGroup* e = slotAt(group, 1);
    if (!n || !e) return;
    measureSlot(w, n);
    measureSlot(w, e);
    const int L0 = slotLevel(code(), level, 0);
    const int ax = A(w, level);
    const int wn = width(n), we = width(e), hn = height(n), he = height(e);
    if (variant == kStacked) {
        const int g = S(w, L0, kFractionGap);
        n->shiftY(ax - g - n->bottom);
        // Twice the gap below the bar as above it.
        e->shiftY(ax + 2 * g - e->top);
        // Half the spare width centres each slot: widths 40 and 60 with an overhang of 5 give 70,
        // so they move by 15 and 5.
        const int right = std::max(wn, we) + 2 * S(w, L0, kFractionOverhang);
        n->shiftX((right - wn) / 2);
        e->shiftX((right - we) / 2);
        box[0] = 0;
        box[1] = n->top;
        box[2] = right;
        box[3] = e->bottom;
    } else if (variant == kSlanted) {
        const int a = S(w, L0, kFractionGap), b = S(w, L0, kSlantGap), c = S(w, L0, kFractionOverhang);
        n->shiftY(ax + a - n->bottom);
        e->shiftY(ax - a - e->top);
        // X is where the stroke crosses the axis. It clears the numerator plus half the gap, or
        // the stroke's lower half, which runs half a pixel sideways per pixel of height. With he
        // 40, a 4, b 6, c 5 and wn 10 it is max(23, 13) = 23, pushing the numerator right by 10.
        const int X = std::max(c + (he - a) / 2, b / 2 + wn);
        const int X2 = std::max(c + (hn - a) / 2, we + b / 2);
        if (b / 2 + wn < X) n->shiftX(X - (b / 2 + wn));
        e->shiftX(X + b / 2);
        box[0] = 0;
        box[1] = n->top;
        box[2] = X + X2;
        box[3] = e->bottom;
        storeOffset(w, group, X);
    } else if (variant == kInline) {
        const int H = std::max(hn, he);
        // The slash leans by a quarter of the height, so the taller slot decides how much room
        // lies between the two.
        e->shiftX(wn + S(w, L0, kSlashGap) + H / 4);
        box[0] = std::min(n->left, e->left);
        box[1] = std::min(n->top, e->top);
        box[2] = std::max(n->right, e->right);
        box[3] = std::max(n->bottom, e->bottom);
    }
}

void qEqTemFraction::paint(int variant, qEqGroup* group, qEqWriter& w, int level, int baselineY) const {
    qEqGroup* n = slotAt(group, 0);
    qEqGroup* e = slotAt(group, 1);
    if (n) n->paint(w);
    if (e) e->paint(w);
    const int L0 = slotLevel(code(), level, 0);
    const int yA = baselineY + A(w, level);
    if (variant == kStacked) {
        const int pen = std::max(1, S(w, level, kRuleThickness));
        // Half the pen is taken off each end so that the stroke's thickness does not eat into the
        // overhang.
        const int inset = pen / 2 + S(w, L0, kFractionOverhang);
        PenScope scope(w, pen);
        line(w, group->left + inset, yA, group->right - inset, yA);
    } else if (variant == kSlanted) {
        // The stroke's place comes from the last measure (0 without one).
        const int a = S(w, L0, kFractionGap);
        // Adding group->left makes the stroke follow the group wherever it was moved after
        // measuring.
        const int X = storedOffset(w, group) + group->left;
        PenScope scope(w, S(w, level, kThinLine));
        line(w, X - 1 - (group->bottom - a - yA) / 2, group->bottom - a, X + (yA - group->top) / 2, group->top);
    } else if (variant == kInline && n) {
        const int x0 = n->right + S(w, L0, kSlashGap) / 2;
        PenScope scope(w, S(w, level, kThinLine));
        line(w, x0, group->bottom, x0 + (group->bottom - group->top) / 4, group->top);
    }
}

// ---------------------------------------------------------------- radicals

void qEqTemSqrt::measure(int, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    const bool indexed = slotCount() > 1;
    qEqGroup* i = indexed ? slotAt(group, 0) : nullptr;
    qEqGroup* r = slotAt(group, indexed ? 1 : 0);
    if (!r) return;
    if (i) measureSlot(w, i);
    measureSlot(w, r);
    const int D = S(w, level, kDelimiterUnit), g = S(w, level, kFractionGap), R = S(w, level, kRadicalWidth);
    int32_t top = r->top - 2 * g;
    const int32_t bottom = r->bottom;
    // Taken before a tall index can raise top, because the sign spans the radicand alone.
    const int h = bottom - top;
    int d = 0, c = R;
    if (i) {
        i->shiftY(r->bottom - 9 * h / 20 - D / 10 - i->bottom);
        top = std::min(top, i->top);
        const int q = 3 * R / 16, wi = width(i), r5 = 5 * R / 16;
        if (wi / 2 <= q) {
            // A narrow index is centred over the sign's 3/16 point.
            i->shiftX(q - wi / 2);
        } else if (wi / 2 > R - r5 - q) {
            // A wide one pushes the sign right, ending 5/16 before its end.
            d = r5 + wi - R;
            c = r5 + wi;
        } else {
            // In between, the index stays at 0 and the sign moves until its 3/16 point lies under
            // the index's middle. With R 64 and wi 40, d is 20 - 12 = 8 and c is 72.
            d = wi / 2 - q;
            c = d + R;
        }
    }
    const int X = c + D / 5;
    const int rw = width(r);
    r->shiftX(X);
    box[0] = 0;
    box[1] = top;
    box[2] = X + rw + (D / 5) / 2;
    box[3] = bottom;
    storeOffset(w, group, int16_t(d));
}

void qEqTemSqrt::paint(int, qEqGroup* group, qEqWriter& w, int level, int) const {
    const bool indexed = slotCount() > 1;
    qEqGroup* i = indexed ? slotAt(group, 0) : nullptr;
    qEqGroup* r = slotAt(group, indexed ? 1 : 0);
    if (!r) return;
    r->paint(w);
    if (i) i->paint(w);
    const int R = S(w, level, kRadicalWidth);
    const int X0 = group->left + storedOffset(w, group);
    const int B = group->bottom;
    // Rebuilt upwards from the radicand's height, since group->top may belong to a tall index
    // instead of the sign.
    const int T = B - 2 * S(w, level, kFractionGap) - height(r);
    const int h = B - T;
    const int yh = B - 9 * h / 20;
    const int a = 3 * R / 16, b = 5 * R / 16;
    const int pen = std::max(1, S(w, level, kRadicalStroke));
    const int hw = pen / 2;
    {
        PenScope scope(w, pen);
        line(w, X0, yh + a, X0 + a, yh - hw);
        line(w, X0 + a + b, B, X0 + R, T);
        line(w, X0 + R, T, group->right - hw, T);
    }
    // The down stroke is heavier than the others: a pen of 4 gives 60 / 8 = 7.
    PenScope scope(w, 15 * pen / 8);
    line(w, X0 + a + b - hw, B, X0 + a, yh);
}

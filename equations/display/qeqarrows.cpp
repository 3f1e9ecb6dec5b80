// Arrows and lines (template codes 26-28): a horizontal arrow of symbol
// font glyphs - heads and repeated extenders - with its label above or
// below, and one or two lines over and under a body.
#include <algorithm>
#include <cstdint>

#include "equations/display/qeqtemplatekinds.h"
#include "equations/qeqwriter.h"

using namespace eqtem;

namespace {

constexpr int kArrowLabelMargin = 60;
constexpr int kOverLineGap = 0;
constexpr int kUnderLineGap = 6;
constexpr int kDoubleLineGap = 6;
constexpr unsigned char kLeftArrow = 172;
constexpr unsigned char kRightArrow = 174;
constexpr unsigned char kExtender = 190;

void selectArrowFont(qEqWriter& w, int level) { w.selectFont(level, kSymbolFont, 100, kRegular); }

}  // namespace

void qEqTemOverArrow::measure(int, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* t = slotAt(group, 0);
    if (!t) return;
    measureSlot(w, t);
    selectArrowFont(w, level);
    t->shiftY(A(w, level) - S(w, level, kFractionGap) - t->bottom);
    const int wt = width(t);
    // Never shorter than the left arrow's glyph.
    const int W0 = std::max(2 * S(w, level, kArrowLabelMargin) + wt, advance(w, kLeftArrow));
    box[1] = t->top;
    box[3] = descentOf(w);
    box[2] = 2 * G(w, level) + W0;
    t->shiftX((box[2] - wt) / 2);
}

void qEqTemUnderArrow::measure(int, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* t = slotAt(group, 0);
    if (!t) return;
    measureSlot(w, t);
    selectArrowFont(w, level);
    t->shiftY(A(w, level) + 2 * S(w, level, kUnderGap) - t->top);
    const int wt = width(t);
    box[1] = -ascentOf(w);
    box[3] = t->bottom;
    box[2] = 2 * G(w, level) + 2 * S(w, level, kArrowLabelMargin) + wt;
    t->shiftX((box[2] - wt) / 2);
}

void qEqTemOverArrow::paint(int variant, qEqGroup* group, qEqWriter& w, int level, int baselineY) const {
    if (qEqGroup* t = slotAt(group, 0)) t->paint(w);
    // The head's byte comes sign-extended: 174 arrives as -82.
    const int arrow = variant & 0xFF;
    selectArrowFont(w, level);
    const int y = baselineY - ascentOf(w);
    const int x1 = group->left + G(w, level), x2 = group->right - G(w, level);
    const int e = advance(w, kExtender);
    const int wl = advance(w, kLeftArrow), wr = advance(w, kRightArrow);
    // An arrow is as wide as its slot, so arrows over arrows hold far more
    // extenders than show: only those near the display's visible box (a
    // few glyphs' room either side) are drawn.
    const zRect seen = w.paintDisplay ? w.paintDisplay->visibleBox() : zRect{};
    const int64_t room = 2 * int64_t(std::max({e, wl, wr, 1}));
    auto extender = [&](int64_t x) {
        if (x + room > seen.left && x - room < seen.right) glyph(w, int(x), y, kExtender);
    };
    if (arrow == kLeftArrow) {
        glyph(w, x1, y, kLeftArrow);
        // Laid from the tip toward the head, at x2 - k e for k from 1 until
        // one reaches the head; the last may overlap it. A face without the
        // extender (e 0) draws the head alone.
        if (e > 0) {
            const int64_t count = std::max<int64_t>(1, (int64_t(x2) - x1 - wl + e - 1) / e);
            const int64_t from = std::max<int64_t>(1, (int64_t(x2) - room - seen.right) / e);
            const int64_t to = std::min<int64_t>(count, (int64_t(x2) + room - seen.left) / e + 1);
            for (int64_t k = from; k <= to; ++k) extender(int64_t(x2) - k * e);
        }
        return;
    }
    const int xh = x2 - wr;
    int from = x1;
    if (arrow != kRightArrow) {
        glyph(w, x1, y, kLeftArrow);
        from = x1 + wl;
    }
    glyph(w, xh, y, kRightArrow);
    if (e > 0 && from < xh) {
        // At from + k e for k from 0 while before the head.
        const int64_t count = (int64_t(xh) - 1 - from) / e;
        const int64_t first = std::max<int64_t>(0, (int64_t(seen.left) - room - from) / e);
        const int64_t last = std::min<int64_t>(count, (int64_t(seen.right) + room - from) / e + 1);
        for (int64_t k = first; k <= last; ++k) extender(int64_t(from) + k * e);
    }
}

// ---------------------------------------------------------------- lines

void qEqTemUnderOverLine::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* b = slotAt(group, 0);
    if (!b) return;
    measureSlot(w, b);
    box[0] = b->left;
    box[1] = b->top;
    box[2] = b->right;
    box[3] = b->bottom;
    // Three lines or more draw one and take no room.
    const int over = variant / 16, under = variant % 16;
    if (over == 1) box[1] -= S(w, level, kOverLineGap);
    else if (over == 2) box[1] -= S(w, level, kOverLineGap + kDoubleLineGap);
    if (under == 1) box[3] += S(w, level, kUnderLineGap);
    else if (under == 2) box[3] += S(w, level, kUnderLineGap + kDoubleLineGap);
}

void qEqTemUnderOverLine::paint(int variant, qEqGroup* group, qEqWriter& w, int level, int) const {
    if (qEqGroup* b = slotAt(group, 0)) b->paint(w);
    const int over = variant / 16, under = variant % 16;
    if (over < 1 && under < 1) return;
    PenScope scope(w, S(w, level, kThinLine));
    const int l = group->left, r = group->right;
    if (over >= 1) line(w, l, group->top, r, group->top);
    if (over == 2) line(w, l, group->top + S(w, level, kDoubleLineGap), r, group->top + S(w, level, kDoubleLineGap));
    if (under == 2) {
        line(w, l, group->bottom, r, group->bottom);
        line(w, l, group->bottom - S(w, level, kDoubleLineGap), r, group->bottom - S(w, level, kDoubleLineGap));
    } else if (under >= 1) {
        line(w, l, group->bottom, r, group->bottom);
    }
}

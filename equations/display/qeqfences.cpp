// Fences and bra-kets (template codes 2 and 3): one slot, or a bra and a
// ket, between delimiters that are drawn as lines (angles and bars) or set
// as glyphs - the short ones from the text font, taller ones stacked from
// the symbol font's top, extension and bottom pieces.
#include <algorithm>
#include <cstdint>

#include "equations/display/qeqtemplatekinds.h"
#include "equations/qeqwriter.h"

using namespace eqtem;

namespace {

constexpr int kFenceMargin = 20;
constexpr int kTextFont = 0;
constexpr uint8_t kBold = 223;

// Kinds of a fence side.
enum { kNone, kParen, kBracket, kBrace, kAngle, kDoubleBar, kBar };

struct Pieces {
    unsigned char top, extension, bottom, middle;
};
// Left and right pieces of parentheses, brackets and braces.
constexpr Pieces kLeftPieces[3] = {{230, 231, 232, 0}, {233, 234, 235, 0}, {236, 239, 238, 237}};
constexpr Pieces kRightPieces[3] = {{246, 247, 248, 0}, {249, 250, 251, 0}, {252, 239, 254, 253}};
constexpr char kLeftChars[3] = {'(', '[', '{'};
constexpr char kRightChars[3] = {')', ']', '}'};
// The glyph whose width is a tall side's width.
constexpr unsigned char kLeftWidthGlyph[3] = {231, 234, 237};
constexpr unsigned char kRightWidthGlyph[3] = {247, 250, 253};

// Where a side's pieces start. The symbol face's pieces ink past their
// advance, and some before their origin: the right side stands a width E
// in from the edge or further, the left one at the edge or further in, so
// that no ink falls outside the group (an equation drawn into a picture
// of its own size would lose it).
struct Span {
    int before = 0, reach = 0;
};
Span piecesSpan(qEqWriter& w, int E, const Pieces& p) {
    Span s{0, E};
    for (unsigned char c : {p.top, p.extension, p.bottom, p.middle}) {
        const zRect ink = c ? inkBox(w, c) : zRect{};
        if (ink.isEmpty()) continue;
        s.before = std::max(s.before, -ink.left);
        s.reach = std::max(s.reach, ink.right);
    }
    return s;
}
int piecesX(qEqWriter& w, int edge, int E, const Pieces& p, bool right) {
    const Span s = piecesSpan(w, E, p);
    return right ? edge - s.reach : edge + s.before;
}

bool symmetricKind(int k) { return k == kParen || k == kBrace || k == kAngle; }

// Documents measure on the printer's display, whose delimiters are bold.
bool printing(const qEqWriter& w) {
    if (!w.measureDisplay) return false;
    const zDisplayKind k = w.measureDisplay->kind();
    return k == zDisplayKind::Printer || k == zDisplayKind::Pdf || k == zDisplayKind::Measure;
}

// The box made symmetric about the axis ax.
void makeSymmetric(int ax, int32_t& top, int32_t& bottom) {
    const int up = ax - top, down = bottom - ax;
    if (up > down) bottom += up - down;
    else if (down > up) top -= down - up;
}

// A tall delimiter stacked at x from top to bottom: the top piece, the
// extensions every q = 3T/4 (never less than 1, so that the walk ends),
// the last ones pulled back to end at bottom - q, the rest of the last
// extension's cell wiped with the display's brush (fillX, fillWidth; a
// fill width of -1 spans the last piece drawn), then the bottom piece.
// Answers the width of the last piece drawn before the bottom one.
int stackPieces(qEqWriter& w, int x, int top, int bottom, int T, const Pieces& p, int fillX, int fillWidth) {
    // The top piece's ink may reach above its cell and the bottom one's
    // below: the stack starts and ends that far inside.
    const zRect topInk = inkBox(w, p.top), bottomInk = inkBox(w, p.bottom);
    if (!topInk.isEmpty()) top += std::max(0, -topInk.top);
    if (!bottomInk.isEmpty()) bottom -= std::max(0, bottomInk.bottom - T);
    glyph(w, x, top, p.top);
    int lastWidth = advance(w, p.top);
    const int q = std::max(1, 3 * T / 4);
    const int lim = bottom - q;
    int last = top;
    const bool brace = p.middle != 0;
    if (brace ? lim - (top + q) > q : lim > top + q) {
        // Extensions at top + k q for k from 1 to count, the last pulled
        // back. A side is as tall as what it fences, so a deep nest of
        // fences holds far more pieces than show: only those whose cells
        // (with a cell's room either side) meet the display's visible box
        // are drawn.
        const int64_t count = (int64_t(lim) - 1 - top) / q;
        last = int(top + q * count);
        lastWidth = advance(w, p.extension);
        const zRect seen = w.paintDisplay ? w.paintDisplay->visibleBox() : zRect{};
        const int64_t room = 2 * int64_t(std::max(T, 1));
        auto draw = [&](int64_t at) {
            if (at + room > seen.top && at - room < seen.bottom) glyph(w, x, int(at), p.extension);
        };
        const int64_t from = std::max<int64_t>(1, (int64_t(seen.top) - room - top) / q);
        const int64_t to = std::min<int64_t>(count - 1, (int64_t(seen.bottom) + room - top) / q + 1);
        for (int64_t k = from; k <= to; ++k) draw(top + q * k);
        const int64_t pos = top + q * count;
        draw(count > 1 && pos + q > lim ? lim - q : pos);
    }
    // A brace short of its first extension may leave nothing to wipe.
    const zRect wipe{fillX, lim, fillX + (fillWidth < 0 ? lastWidth : fillWidth), last + T};
    if (w.paintDisplay && !wipe.isEmpty()) w.paintDisplay->fillRect(wipe);
    glyph(w, x, bottom - T, p.bottom);
    return lastWidth;
}

// One side of a fence (right: mirrored at the group's right edge). The
// symbol font is selected with flags when it is called.
void paintSide(qEqWriter& w, qEqGroup* g, int level, int baselineY, int kind, bool right, uint8_t flags, int T) {
    const int top = g->top, bottom = g->bottom, H = bottom - top;
    const int yA = baselineY + A(w, level);
    const int m = S(w, level, kFenceMargin) / 2;
    const int pen = std::max(1, S(w, level, kThinLine));
    const int edge = right ? g->right : g->left;
    const int dir = right ? -1 : 1;
    if (kind == kBar || kind == kDoubleBar || kind == kAngle) {
        // The right edge is the first column past the group: lines stand
        // on the last one inside it.
        const int edge = right ? g->right - 1 : g->left;
        PenScope scope(w, pen);
        if (kind == kAngle) {
            line(w, edge, yA, edge + dir * (H / 8), top + m);
            line(w, edge, yA, edge + dir * (H / 8), bottom - m);
        } else {
            const int x = edge + dir * (pen / 2);
            line(w, x, top + m, x, bottom - m);
            if (kind == kDoubleBar) line(w, x + dir * (T / 10), top + m, x + dir * (T / 10), bottom - m);
        }
        return;
    }
    if (kind < kParen || kind > kBrace) return;
    const int i = kind - kParen;
    if (H <= 4 * T / 3) {
        w.selectFont(level, kTextFont, H <= T ? 100 : 117, flags);
        const unsigned char c = static_cast<unsigned char>(right ? kRightChars[i] : kLeftChars[i]);
        glyph(w, right ? edge - advance(w, c) : edge, baselineY - ascentOf(w), c);
        return;
    }
    const Pieces& p = right ? kRightPieces[i] : kLeftPieces[i];
    const int E = right ? advance(w, kRightWidthGlyph[i]) : 0;
    const int x = piecesX(w, edge, E, p, right);
    const int width = stackPieces(w, x, top, bottom, T, p, x, right ? 2 * E : -1);
    if (kind == kBrace) {
        const int fillW = right ? 2 * E : width;
        const zRect wipe{x, yA - T / 3, x + fillW, yA + T / 3};
        if (w.paintDisplay && !wipe.isEmpty()) w.paintDisplay->fillRect(wipe);
        glyph(w, x, yA - T / 2, p.middle);
    }
}

}  // namespace

// ---------------------------------------------------------------- fence

void qEqTemFence::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* body = slotAt(group, 0);
    if (!body) return;
    measureSlot(w, body);
    const int lk = variant / 16, rk = variant % 16;
    const int m = S(w, level, kFenceMargin) / 2;
    int32_t top = body->top - m, bottom = body->bottom + m;
    if (symmetricKind(lk) || symmetricKind(rk)) makeSymmetric(A(w, level), top, bottom);
    w.selectFont(level, kSymbolFont, 100, kRegular);
    const int T = cellHeight(w);
    const int H = bottom - top;
    const int t = S(w, level, kDelimiterUnit);
    const bool tall = H > 4 * T / 3;
    if (!tall) w.selectFont(level, kTextFont, H <= T ? 100 : 117, kRegular);
    auto sideWidth = [&](int kind, bool right) {
        switch (kind) {
        case kParen: case kBracket: case kBrace: {
            const int i = kind - kParen;
            if (tall) {
                // The measured width holds the pieces' ink.
                const int E = advance(w, right ? kRightWidthGlyph[i] : kLeftWidthGlyph[i]);
                const Span s = piecesSpan(w, E, right ? kRightPieces[i] : kLeftPieces[i]);
                return right ? s.reach : s.before + E;
            }
            return advance(w, static_cast<unsigned char>(right ? kRightChars[i] : kLeftChars[i]));
        }
        case kAngle: return (H + t) / 8;
        case kDoubleBar: return t / 2;
        case kBar: return t / 3;
        default: return 0;
        }
    };
    const int lw = sideWidth(lk, false), rw = sideWidth(rk, true);
    body->shiftX(lw);
    box[0] = 0;
    box[1] = top;
    box[2] = body->right + rw;
    box[3] = bottom;
}

void qEqTemFence::paint(int variant, qEqGroup* group, qEqWriter& w, int level, int baselineY) const {
    qEqGroup* body = slotAt(group, 0);
    const uint8_t flags = printing(w) ? kBold : kRegular;
    w.selectFont(level, kSymbolFont, 100, flags);
    const int T = cellHeight(w);
    paintSide(w, group, level, baselineY, variant / 16, false, flags, T);
    if (body) body->paint(w);
    w.selectFont(level, kSymbolFont, 100, flags);
    paintSide(w, group, level, baselineY, variant % 16, true, flags, T);
}

// ---------------------------------------------------------------- bra-ket

void qEqTemBraKet::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    qEqGroup* bra = slotAt(group, 0);
    qEqGroup* ket = slotAt(group, 1);
    if (!bra || !ket) return;
    measureSlot(w, bra);
    measureSlot(w, ket);
    int32_t top = std::min(bra->top, ket->top);
    int32_t bottom = std::max(bra->bottom, ket->bottom) + S(w, level, kFenceMargin);
    makeSymmetric(A(w, level), top, bottom);
    const int H = bottom - top;
    const int t = S(w, level, kDelimiterUnit);
    int d, dRight;
    if (variant == 1) {
        d = dRight = (H + t) / 8;
    } else {
        // Measured against font 0 at 117 % (painted against the symbol
        // font's cell): the two tests differ.
        w.selectFont(level, kTextFont, 117, kRegular);
        const int T1 = cellHeight(w);
        if (H > 5 * T1 / 4) {
            w.selectFont(level, kSymbolFont, 100, kRegular);
            // The widths hold the pieces' ink.
            d = advance(w, 231);
            dRight = std::max(d, piecesSpan(w, advance(w, 247), kRightPieces[0]).reach);
            d += piecesSpan(w, d, kLeftPieces[0]).before;
        } else {
            if (T1 > H) w.selectFont(level, kTextFont, 100, kRegular);
            d = dRight = advance(w, '(');
        }
    }
    const int braWidth = width(bra), ketWidth = width(ket);
    bra->shiftX(d);
    ket->shiftX(bra->right + t - ket->left);
    box[0] = 0;
    box[1] = top;
    box[2] = t + braWidth + d + dRight + ketWidth;
    box[3] = bottom;
}

void qEqTemBraKet::paint(int variant, qEqGroup* group, qEqWriter& w, int level, int baselineY) const {
    qEqGroup* bra = slotAt(group, 0);
    qEqGroup* ket = slotAt(group, 1);
    if (bra) bra->paint(w);
    if (ket) ket->paint(w);
    const int top = group->top, bottom = group->bottom, H = bottom - top;
    const int yA = baselineY + A(w, level);
    const int pen = std::max(1, S(w, level, kThinLine));
    int barTop, barBottom;
    if (variant == 1) {
        const int m = S(w, level, kFenceMargin) / 2;
        PenScope scope(w, pen);
        line(w, group->left, yA, group->left + H / 8, top + m);
        line(w, group->left, yA, group->left + H / 8, bottom - m);
        line(w, group->right, yA, group->right - H / 8, top + m);
        line(w, group->right, yA, group->right - H / 8, bottom - m);
        barTop = top + m;
        barBottom = bottom - m;
    } else {
        const uint8_t flags = printing(w) ? kBold : kRegular;
        w.selectFont(level, kSymbolFont, 100, flags);
        const int T = cellHeight(w);
        if (H <= 4 * T / 3) {
            w.selectFont(level, kTextFont, H <= T ? 100 : 117, flags);
            glyph(w, group->left, baselineY - ascentOf(w), '(');
            glyph(w, group->right - advance(w, ')'), baselineY - ascentOf(w), ')');
            barTop = top + T / 4;
            barBottom = bottom - T / 4;
        } else {
            const int E = advance(w, 247);
            const int left = piecesX(w, group->left, E, kLeftPieces[0], false);
            const int x = piecesX(w, group->right, E, kRightPieces[0], true);
            stackPieces(w, left, top, bottom, T, kLeftPieces[0], left, E);
            stackPieces(w, x, top, bottom, T, kRightPieces[0], x, E);
            barTop = top + T / 8;
            barBottom = bottom - T / 8;
        }
    }
    if (!bra) return;
    PenScope scope(w, pen);
    const int x = bra->right + S(w, level, kDelimiterUnit) / 2;
    line(w, x, barTop, x, barBottom);
}

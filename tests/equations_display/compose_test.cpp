// Composed characters and hats drawn through a capturing display: the
// glyphs, their bytes, fonts and places, the strokes and fills, and the
// room the hats take above a letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/equations_display/eqdisplay_helpers.h"

namespace {

using eqdisp::CaptureDisplay;
using eqdisp::EqDoc;
using eqdisp::makeWriter;
using eqdisp::snapshotAt;

// Keeps the writer alive beside the position of its one inserted character: the test works through
// a reference to *w, so this must outlive that reference.
struct Composed {
    std::unique_ptr<qEqWriter> w;
    int pos = -1;
};

// One character of code c in the Symbol font (document font 2): codes 19
// and 20 as operators, the others as symbols.
Composed composed(EqDoc& doc, zDisplay* display, int c) {
    Composed r;
    r.w = makeWriter(doc, display, 1, 12);
    r.w->buildSymbolMetrics();
    // Read before the insertion, so that it names the place the character goes into.
    r.pos = r.w->caret;
    EXPECT_EQ(c == 19 || c == 20 ? r.w->insertOperator(c) : r.w->insertSymbol(c, 2, 0), 1);
    // Sets the font run for this one position. insertOperator takes no font, so codes 19 and 20
    // get theirs only here.
    r.w->fontNumber.set(r.pos, 2, 1);
    return r;
}

// A one-byte string for codes above 127 too: char(b) gives the same byte that the drawn text
// holds, whatever the sign of char.
std::string byte(int b) { return std::string(1, char(b)); }

// Each code is measured first and then painted from the same snapshot, because painting needs the
// layoutA and layoutB that measuring leaves in it. The expected places are worked out again from
// the font's own widths and metrics, with integer division throughout.
TEST(EqCompose, SpecialCharactersAreComposedFromGlyphsDotsAndStrokes) {
    EqDoc doc;
    CaptureDisplay printer(zDisplayKind::Printer, 600);
    const int X = 300, B = 800;
    for (int c = 14; c <= 26; ++c) {
        SCOPED_TRACE(c);
        Composed e = composed(doc, &printer, c);
        qEqWriter& w = *e.w;
        qEqCharInfo info = snapshotAt(w, e.pos);
        int32_t box[4];
        const bool op = c == 19 || c == 20;
        if (op) w.measureOperator(0, X, info, box);
        else w.measureLetter(0, X, info, box);
        const zFont& f = printer.font();
        EXPECT_EQ(f.faceName(), "Symbol");
        // Text is placed by the top of its cell, so a glyph standing on baseline B is logged at B
        // less the ascent.
        const int T = B - f.metrics().ascent;
        const int la = info.layoutA, lb = info.layoutB, A = w.axisHeight(0);
        // The measured values are kept in the runs.
        EXPECT_EQ(w.layoutA.valueAt(e.pos), la);
        EXPECT_EQ(w.layoutB.valueAt(e.pos), lb);
        // Drops whatever was logged so far, so that the counts below are of painting alone.
        printer.clear();
        int32_t x = X;
        if (op) w.paintOperator(0, B, x, info);
        else w.paintLetter(0, B, x, info);
        EXPECT_EQ(x, box[2]);  // drawing advances as measuring did
        auto& t = printer.texts;
        for (const auto& text : t) EXPECT_EQ(text.face, "Symbol");
        switch (c) {
        case 14:
            ASSERT_EQ(t.size(), 1u);
            EXPECT_EQ(t[0].bytes, ",");
            // The comma is moved in by an eighth of the width difference, but the advance is that
            // of x: with widths 50 and 26 it starts at X + 3 and x moves on by 50.
            EXPECT_EQ(t[0].x, X + (f.advance('x') - f.advance(',')) / 8);
            EXPECT_EQ(t[0].y, T);
            EXPECT_EQ(x - X, f.advance('x'));
            break;
        case 15:
        case 16: {
            int32_t prime[4];
            w.symbolBox(162, 0, prime);
            // The gap is half a prime's ink width and at least 1, so very narrow primes still
            // stand apart. Ink 20 wide gives a step of 10 and primes at X, X + 30 and X + 60.
            const int pw = prime[2] - prime[0], step = std::max(pw / 2, 1);
            const size_t k = c == 15 ? 2 : 3;
            ASSERT_EQ(t.size(), k);
            for (size_t i = 0; i < k; ++i) {
                EXPECT_EQ(t[i].bytes, byte(162));
                EXPECT_EQ(t[i].x, X + int(i) * (pw + step));
            }
            // The advance counts a gap after the last prime too, and the left edge of the ink box.
            EXPECT_EQ(x - X, prime[0] + int(k) * (pw + step));
            break;
        }
        case 17:
        case 18: {
            ASSERT_EQ(t.size(), 1u);
            EXPECT_EQ(t[0].bytes, c == 17 ? "h" : "l");
            EXPECT_EQ(t[0].x, X);
            EXPECT_GT(la, 0);  // the ink top of the base glyph
            ASSERT_EQ(printer.lines.size(), 1u);
            const auto& bar = printer.lines[0];
            const int g = w.scaledSize(0, 12);
            EXPECT_EQ(bar.width, std::max(1, g / 3));
            EXPECT_EQ(bar.y0, bar.y1);
            // Two thirds of the letter's advance; code 18 then loses an eighth. An advance of 33
            // gives 22, and for code 18 22 - 2 = 20.
            int length = 2 * f.advance(c == 17 ? 'h' : 'l') / 3;
            // la counts from below the internal leading, so the leading is added to the cell top
            // before going down by g from the letter's ink top.
            int y = T + la + g + f.metrics().internalLeading;
            if (c == 18) {
                y += g / 3;
                length -= length / 8;
            }
            EXPECT_EQ(bar.y0, y);
            EXPECT_EQ(bar.x1 - bar.x0, length);
            break;
        }
        case 19: {
            ASSERT_EQ(t.size(), 2u);
            EXPECT_EQ(t[0].bytes, "+");
            EXPECT_EQ(t[1].bytes, "-");
            EXPECT_EQ(t[1].x, X);
            // The minus's ink bottom lands the sign gap above the plus's ink top.
            EXPECT_EQ((t[1].y + lb) - (t[0].y + la), -w.scaledSize(0, 8));
            EXPECT_GT(la, lb - f.metrics().ascent / 2);
            break;
        }
        case 20: {
            ASSERT_EQ(t.size(), 3u);
            int s = f.advance(92) / 2;
            // Rounded down to an even number: an advance of 46 gives 23, then 22. The same s is
            // the rise from the first dot to the second and the distance from the second to the
            // third.
            if (s % 2) s -= 1;
            for (const auto& dot : t) EXPECT_EQ(dot.bytes, byte(215));
            EXPECT_EQ(t[0].y + la, B);  // the first dot's ink bottom on the baseline
            EXPECT_EQ(t[0].x, X - lb + s);
            EXPECT_EQ(t[1].y, t[0].y - s);
            EXPECT_EQ(t[2].x - t[1].x, s);
            break;
        }
        case 21: {
            ASSERT_EQ(t.size(), 3u);
            // Three dots in one column, a quarter of glyph 188's advance apart. y grows downward,
            // so the second dot is below the first and the third above it.
            const int q = f.advance(188) / 4;
            EXPECT_EQ(t[0].x, X + f.advance('0') / 2 - lb);
            EXPECT_EQ(t[0].y, B - la + A);
            EXPECT_EQ(t[1].x, t[0].x);
            EXPECT_EQ(t[1].y - t[0].y, q);
            EXPECT_EQ(t[0].y - t[2].y, q);
            break;
        }
        case 22:
            ASSERT_EQ(t.size(), 1u);
            EXPECT_EQ(t[0].bytes, byte(188));
            EXPECT_EQ(t[0].x, X);
            EXPECT_EQ(t[0].y, B - la + A);
            break;
        case 23:
        case 24: {
            ASSERT_EQ(t.size(), 3u);
            // turn mirrors the diagonal: the second dot is always the lower one, to the right of
            // the first for 23 and to the left for 24, with the third opposite it.
            const int s = f.advance(188) / 2, q = s / 2, turn = c == 23 ? 1 : -1;
            EXPECT_EQ(t[0].x, X + s - lb);
            EXPECT_EQ(t[1].x - t[0].x, turn * q);
            EXPECT_EQ(t[1].y - t[0].y, q);
            EXPECT_EQ(t[2].x - t[0].x, -turn * q);
            EXPECT_EQ(t[2].y - t[0].y, -q);
            break;
        }
        case 25:
        case 26: {
            ASSERT_EQ(t.size(), 2u);
            const char sign = c == 25 ? '<' : '>';
            EXPECT_EQ(t[0].bytes, std::string(1, sign));
            EXPECT_EQ(t[1].bytes, std::string(1, sign));
            EXPECT_EQ(t[0].x, X);
            // The second sign ends where the advance of glyph 92 would end: widths 60 and 33 put
            // it at X + 27, overlapping the first.
            EXPECT_EQ(t[1].x, X + f.advance(92) - f.advance(uint8_t(sign)));
            break;
        }
        default: break;
        }
    }
}

// Predicts the whole stack from the ink boxes of the reference glyphs, then walks the logged
// texts, fills and polygons in drawing order with one index for each list.
TEST(EqCompose, HatsStackUpwardFromTheLettersInkAndRaiseItsBox) {
    EqDoc doc;
    CaptureDisplay printer(zDisplayKind::Printer, 600);
    const int X = 200, B = 900;
    const std::vector<std::vector<int>> stacks = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    for (const auto& stack : stacks) {
        SCOPED_TRACE(stack[0]);
        auto w = makeWriter(doc, &printer, 1, 12);
        w->buildSymbolMetrics();
        const int pos = w->caret;
        ASSERT_EQ(w->insertVariable('x'), 1);
        // A hat is addressed by the place after its letter, while the snapshot below is taken at
        // the letter itself.
        for (int code : stack) ASSERT_EQ(w->addHat(pos + 1, code), 1);
        qEqCharInfo info = snapshotAt(*w, pos);
        ASSERT_EQ(info.hats[3], stack[3]);
        // Must come before measuring, so that the letter is measured in the same italic it is
        // drawn in.
        w->resolveAutoStyle(info, 1);  // a single letter: italic
        int32_t box[4];
        w->measureLetter(0, X, info, box);
        // Copied while the letter's font is still selected; selectFont further down puts another
        // one on the display.
        const zTextMetrics letter = printer.textMetrics();
        const int la = info.layoutA, lb = info.layoutB;
        EXPECT_GT(la, 0);
        EXPECT_GT(lb, 0);
        // Four hats need more room than an x has above its ink.
        const int gap = w->scaledSize(0, 14);
        int need = 0;
        // The glyph whose ink box sizes each hat. Codes 6 to 8 draw no glyph and only borrow the
        // box of 152 for their proportions.
        auto refOf = [](int code) { return code == 1 ? 136 : code >= 3 && code <= 5 ? 183 : 152; };
        for (int code : stack) {
            int32_t ref[4];
            w->symbolBox(uint8_t(refOf(code)), 0, ref);
            need += ref[3] - ref[1] + gap;
        }
        // The box grows only by what the space above the ink lacks, so the next check holds only
        // if the stack overflows it. With la 30 and four hats of 12 + 8 each, need is 80 and the
        // top rises by 50.
        ASSERT_GT(need, la);
        EXPECT_EQ(box[1], letter.internalLeading - letter.ascent - (need - la));

        printer.clear();
        int32_t x = X;
        w->paintLetter(0, B, x, info);
        EXPECT_EQ(x, box[2]);
        ASSERT_FALSE(printer.texts.empty());
        EXPECT_EQ(printer.texts[0].bytes, "x");
        EXPECT_TRUE(printer.texts[0].italic);
        const int emTop = B - letter.ascent + letter.internalLeading;
        const int c = lb + X;
        // y is the bottom edge of the next hat, starting one gap above the letter's ink.
        int y = la + emTop - gap;
        // Text 0 is the letter, so the hats' glyphs start at 1.
        size_t text = 1, fill = 0, polygon = 0;
        w->selectFont(0, 0, 100, 0xEA);
        const int ascent = printer.textMetrics().ascent;
        for (int code : stack) {
            SCOPED_TRACE(code);
            int32_t r[4];
            w->symbolBox(uint8_t(refOf(code)), 0, r);
            const int rw = r[2] - r[0], rh = r[3] - r[1];
            // r[3] is the ink bottom relative to the baseline: for y 500, r[3] -20 and ascent 90
            // the baseline is 520 and the cell top 430.
            const int gy = y - r[3] - ascent;
            std::vector<int> xs;
            // Centres the ink, not the advance, on c. With rw 8, code 4 has ink starting at c - 14
            // and c + 6, and code 5 at c - 20, c - 4 and c + 12; both groups reach equally far on
            // each side.
            if (code <= 3) xs = {c - (r[0] + rw / 2)};
            if (code == 4) xs = {c - (r[0] + 7 * rw / 4), c - (r[0] + 7 * rw / 4) + 5 * rw / 2};
            if (code == 5) xs = {c - (r[0] + 5 * rw / 2), c - (r[0] + 5 * rw / 2) + 2 * rw, c - (r[0] + 5 * rw / 2) + 4 * rw};
            for (int hx : xs) {
                ASSERT_LT(text, printer.texts.size());
                EXPECT_EQ(printer.texts[text].bytes, byte(refOf(code)));
                EXPECT_EQ(printer.texts[text].face, "Times New Roman");
                EXPECT_FALSE(printer.texts[text].italic);
                EXPECT_EQ(printer.texts[text].x, hx);
                EXPECT_EQ(printer.texts[text].y, gy);
                ++text;
            }
            if (code >= 6) {
                ASSERT_LT(fill, printer.fills.size());
                const zRect& bar = printer.fills[fill++];
                EXPECT_EQ(bar.bottom, y);
                if (code == 6) {
                    EXPECT_EQ(bar.bottom - bar.top, std::max(1, 2 * rh / 3));
                    EXPECT_EQ(bar.right - bar.left, 5 * rw / 4);
                } else {
                    // An odd thickness leaves a middle row, with as many rows above it as below.
                    EXPECT_EQ((bar.bottom - bar.top) % 2, 1);
                    EXPECT_EQ(bar.right - bar.left, 3 * rw / 4);
                    ASSERT_LT(polygon, printer.polygons.size());
                    const auto& head = printer.polygons[polygon++];
                    ASSERT_EQ(head.size(), 3u);
                    // The head points right for 7, left for 8.
                    if (code == 7) EXPECT_GT(head[1].x, head[0].x);
                    else EXPECT_LT(head[1].x, head[0].x);
                }
            }
            // Moves up by the full reference height plus the gap, the same amount that need
            // counted, even where the bar drawn is thinner.
            y = y + r[1] - r[3] - gap;
        }
        // Every logged item must have been matched, so an extra glyph, bar or head fails here.
        EXPECT_EQ(text, printer.texts.size());
        EXPECT_EQ(fill, printer.fills.size());
        EXPECT_EQ(polygon, printer.polygons.size());
    }
}

}  // namespace

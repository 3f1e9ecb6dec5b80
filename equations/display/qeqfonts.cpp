// The writer's fonts and the measuring and drawing of equation text: the
// font of a position from its attributes, automatic italic and the
// upright function names, the italic correction, strings, letters,
// operators, spaces and tab stops.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "docmodel/qdocinfo.h"
#include "equations/display/qeqeditor.h"
#include "equations/display/qeqink.h"
#include "equations/qeqcharinfo.h"
#include "equations/qeqcharkind.h"
#include "equations/qeqdlg.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqwriter.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"

namespace {

// Upper limit of a font's pixel size; it keeps the size within the 16 bits of selectedFontSize,
// whatever level and percentage are asked for.
constexpr int kMaxFontPixels = 16384;

// Spacing parameters by their index in qEqWriter::spacing.
constexpr int kItalicCorrection = 19;
constexpr int kHatGap = 25;
constexpr int kBarOffset = 26;
constexpr int kSignGap = 27;
// Space codes 1 to 4 take their widths from this index on (29 to 32), so the four entries must
// stay together.
constexpr int kSpaceWidth1 = 29;
constexpr int kTabStep = 33;

// Kept in capitals because isFunctionName capitalizes the text before comparing; a name longer
// than seven letters would not fit its buffer.
const char* const kFunctionNames[] = {
    "LN",   "ACOS", "ACOT", "ASIN", "ATAN", "ACOSH", "ACOTH", "ASINH", "ATANH", "COS",
    "COT",  "CSC",  "COSH", "COTH", "CSCH", "ERF",   "EXP",   "FFT",   "IMAG",  "LOG",
    "LIM",  "MAX",  "MIN",  "REAL", "SEC",  "SIN",   "SECH",  "SINH",  "TAN",   "TANH"};

// Bits 0, 2 and 4 clear: the byte selectFontFor builds for a style that is neither bold, italic
// nor underlined.
constexpr uint8_t kPlainStyleByte = 0xEA;
constexpr unsigned char kMiddleDot = 215;
constexpr unsigned char kEllipsis = 188;

// The glyph whose ink box gives a hat its size.
unsigned char hatReferenceOf(int code) {
    // Codes 4 and 5 repeat the glyph of code 3. Codes 6 to 8 are drawn as shapes and borrow just
    // the ink size of glyph 152.
    if (code == 1) return 136;
    if (code >= 3 && code <= 5) return 183;
    return 152;
}

bool isDisplayPrinting(const zDisplay* d) {
    const zDisplayKind k = d->kind();
    return k == zDisplayKind::Printer || k == zDisplayKind::Pdf || k == zDisplayKind::Measure;
}

}  // namespace

// Selects one font on the measuring and the painting display alike, so that text is painted with
// the widths it was measured with. Answers 0 when the font cannot be had; the earlier selection
// and its record then stay.
int qEqWriter::selectFont(int level, int fontNum, int percent, uint8_t styleByte) {
    const int pixels = std::clamp(scaledSize(level, percent), 1, kMaxFontPixels);
    // This shortcut relies on the three recorded values. Code that selects a font on a display
    // directly, or exchanges a display, must invalidate them, or a later call leaves the wrong
    // font selected.
    if (fontNum == selectedFontNumber && pixels == selectedFontSize && styleByte == selectedFontStyle) return 1;
    if (!document || !measureDisplay) return 0;
    qEqEditor* service = qEqEditor::current();
    if (!service) return 0;
    const int face = document->fontTable.item(fontNum < 0 ? 0 : fontNum).listIndex;
    if (face < 0) return 0;
    // The measuring display picks the cache, even when painting goes to another display: a
    // document measured for the printer keeps printer fonts on the screen.
    zFont* font = isDisplayPrinting(measureDisplay) ? service->printerFont(face, pixels, styleByte)
                                                    : service->screenFont(face, pixels, styleByte);
    if (!font) return 0;
    measureDisplay->selectFont(font);
    if (paintDisplay && paintDisplay != measureDisplay) paintDisplay->selectFont(font);
    // Recorded after the displays have taken the font, so a failed call cannot satisfy the
    // shortcut above next time.
    selectedFontNumber = int16_t(fontNum);
    selectedFontSize = int16_t(pixels);
    selectedFontStyle = styleByte;
    return 1;
}

// Turns a character's attributes into a font selection and answers whether its style is italic.
// The answer and lastDrawnItalic follow the style bits even when selectFont fails.
int qEqWriter::selectFontFor(int level, const qEqCharInfo& info) {
    int fontNum = info.fontNumber;
    if (fontNum < 0) {
        if (info.kind == EQK_OPERATOR || info.kind == EQK_SYMBOL) fontNum = 2;
        else if (info.kind == EQK_GREEK) fontNum = greekFont;
        else fontNum = standardFont;
    }
    // Three bit pairs under two set bits; the cleared bit of each pair says
    // which way it goes.
    uint8_t styleByte = 0xFF;
    // Style bits 4, 2 and 8 are bold, italic and underline. Style 6 (bold and italic) goes from
    // 0xFF to 0xDF, 0xD7 and then 0xD6.
    styleByte &= uint8_t(~((info.style & 4) ? 0x20 : 0x10));
    styleByte &= uint8_t(~((info.style & 2) ? 0x08 : 0x04));
    styleByte &= uint8_t(~((info.style & 8) ? 0x02 : 0x01));
    selectFont(level, fontNum, info.size, styleByte);
    lastDrawnItalic = (info.style & 2) ? 1 : 0;
    return lastDrawnItalic;
}

// Decides whether a run of letters is set upright, comparing without regard to case: sin, Sin and
// SIN all match.
bool qEqWriter::isFunctionName(int pos, int length) {
    // A run of maxNameLength letters or more counts as a name whatever it spells. This test comes
    // before the range check, so it reads no text.
    if (length >= maxNameLength) return true;
    if (length < 2 || pos < 0 || pos + length > textLength()) return false;
    char name[8] = {};
    // Leaves room for the closing zero that strcmp needs: at most seven letters are copied.
    if (length >= int(sizeof name)) return false;
    for (int i = 0; i < length; ++i) name[i] = char(std::toupper(charAtPos(pos + i)));
    for (const char* candidate : kFunctionNames)
        if (std::strcmp(candidate, name) == 0) return true;
    return false;
}

// Settles italic (style bit 2) for characters with automatic style (bit 1), in info and in the
// style layer together. Bit 1 stays set, so the choice is made anew when the text changes: a lone
// x goes from 1 to 3, the letters of sin from 3 to 1.
void qEqWriter::resolveAutoStyle(qEqCharInfo& info, int length) {
    // Code 17 is a single character that becomes italic under automatic style whatever its kind;
    // the name test does not apply to it.
    if (info.character == 17) {
        if ((info.style & 1) && !(info.style & 2)) {
            info.style |= 2;
            style.set(info.position, info.style, 1);
        }
        return;
    }
    if (info.kind != EQK_VARIABLE || !(info.style & 1)) return;
    const bool name = isFunctionName(info.position, length);
    uint8_t next = info.style;
    if (name) next &= uint8_t(~2u);
    else next |= 2;
    if (next == info.style) return;
    info.style = next;
    style.set(info.position, next, length);
}

// Extra room between a slanted character and a closing sign after it, as in f followed by a
// parenthesis. It reads the selected font, so the sign's own font must be selected first, as the
// callers here do.
int qEqWriter::italicCorrectionAt(int level, const qEqCharInfo& info) {
    const unsigned char c = info.character;
    // Primes (codes 15 and 16) close like the prime glyph they are made of.
    bool closing = c == ')' || c == ']' || c == '}' || c == '"' || c == '\'' || c == '`' || c == 15 || c == 16;
    // These two codes are closing signs in a symbol font alone; in a text font the same bytes are
    // other characters.
    if (!closing && (c == 162 || c == 176) && measureDisplay) closing = measureDisplay->font().isSymbol();
    if (!closing || !info.group || !info.group->endsItalic || info.position < 1) return 0;
    // A range test on the kind codes: it depends on the order in which the kinds are numbered.
    const unsigned before = kindAt(info.position - 1);
    if (before < EQK_DIGIT || before > EQK_SYMBOL) return 0;
    const unsigned char letter = charAtPos(info.position - 1);
    // Lower-case variables other than d and f get no correction, so x before a parenthesis stays
    // close while f is moved away.
    if (before == EQK_VARIABLE && std::islower(letter) && letter != 'd' && letter != 'f') return 0;
    return scaledSize(level, spacing[kItalicCorrection]);
}

namespace {

// The byte whose glyph gives a composed character its width (and for most
// its shape); other control codes stand for themselves.
unsigned char baseGlyphOf(unsigned char code) {
    switch (code) {
    case 14: return 'x';
    case 15: case 16: return 162;
    case 17: return 'h';
    case 18: return 'l';
    case 19: return '+';
    case 20: case 25: case 26: return 92;
    case 21: return '0';
    case 22: case 23: case 24: return 188;
    default: return code;
    }
}

// The box is relative to the baseline, with y growing downward, and leaves out the internal
// leading: ascent 20, leading 4 and descent 5 give a top of -16 and a bottom of 5.
void cellBox(const zTextMetrics& m, int x, int advance, int32_t box[4]) {
    box[0] = x;
    box[1] = m.internalLeading - m.ascent;
    box[2] = x + advance;
    box[3] = m.descent;
}

}  // namespace

// Measures a run of characters sharing one set of attributes. The bytes are read straight from the
// text layer, so position plus length must lie within the text.
void qEqWriter::measureString(int level, int x, int length, qEqCharInfo& info, int32_t box[4]) {
    selectFontFor(level, info);
    const zTextMetrics& m = measureDisplay->textMetrics();
    const std::string_view text(reinterpret_cast<const char*>(layer(0)) + info.position, size_t(length));
    cellBox(m, x, measureDisplay->font().textWidth(text), box);
    // The correction is added at the right here, while paintString puts it before the text; the
    // total width is the same.
    box[2] += italicCorrectionAt(level, info);
}

// Width of a double (15) or triple (16) prime built from glyph 162; w and step are handed back for
// placing the copies. With ink from 1 to 7, w is 6 and step 3, so code 15 gives 1 + 2 * 9 = 19 and
// code 16 gives 28.
int qEqWriter::primeAdvance(int level, const qEqCharInfo& info, int& w, int& step) {
    int32_t box[4] = {};
    symbolBox(162, level, box);
    w = box[2] - box[0];
    step = std::max(w / 2, 1);
    const int k = info.character == 15 ? 2 : 3;
    return box[0] + k * (w + step);
}

// Measures the ink positions that painting needs and keeps them in info and in the layout layers.
// What A and B mean depends on the character, so each case here must agree with paintSpecial and
// paintHats, which read the values without measuring.
void qEqWriter::cacheInkValues(qEqCharInfo& info, bool letter) {
    // A value other than 0 in A counts as measured already; a relayout forces new values because
    // the font size may differ.
    if (info.layoutA != 0 && !relayoutNeeded) return;
    const unsigned char c = info.character;
    const zFont& f = measureDisplay->font();
    const int height = f.metrics().height;
    int a = info.layoutA, b = info.layoutB;
    int32_t box[4];
    if (c >= 32) {
        // Ordinary characters need their ink top and centre just for placing hats.
        if (!info.hats[0]) return;
        measureInkTop(c, a, b);
    } else if (letter && (c == 17 || c == 18)) {
        measureInkTop(baseGlyphOf(c), a, b);
    } else if (letter && (c == 21 || c == 23 || c == 24)) {
        measureInkBox(kMiddleDot, nullptr, f.advance(kMiddleDot), height, box, 40);
        // The centre of the dot's ink within its cell; paintSpecial subtracts it to put a dot's
        // centre on a chosen point.
        a = (box[1] + box[3]) / 2;
        b = (box[0] + box[2]) / 2;
    } else if (letter && c == 22) {
        measureInkBox(kEllipsis, nullptr, f.advance(kEllipsis), height, box, 40);
        a = (box[1] + box[3]) / 2;
    } else if (!letter && c == 19) {
        // One bitmap of the base glyph's size serves both signs.
        qEqInkBitmap* ink = createInkBitmap(f.advance('+'), height);
        measureInkBox('+', ink, f.advance('+'), height, box, 20);
        // A is the ink top of the plus and B the ink bottom of the minus; paintSpecial uses their
        // difference to set the minus just above the plus.
        a = box[1];
        measureInkBox('-', ink, f.advance('+'), height, box, 50);
        b = box[3];
        deleteInkBitmap(ink);
    } else if (!letter && c == 20) {
        measureInkBox(kMiddleDot, nullptr, f.advance(kMiddleDot), height, box, 40);
        // Here A is the bottom of the dot's ink, not its centre, so that the lowest dot can stand
        // on the baseline.
        a = box[3];
        b = (box[0] + box[2]) / 2;
    } else {
        return;
    }
    info.layoutA = int16_t(a);
    info.layoutB = int16_t(b);
    layoutA.set(info.position, int16_t(a), 1);
    layoutB.set(info.position, int16_t(b), 1);
}

// Raises the top of the box when the hats need more than the free space above the ink (layoutA).
// With 5 pixels free and two hats of height 4 with gaps of 2, the need is 12 and the top rises by
// 7. Call it after cacheInkValues, which fills layoutA.
void qEqWriter::raiseForHats(int level, qEqCharInfo& info, int32_t box[4]) {
    if (!info.hats[0]) return;
    const int room = info.layoutA;
    int need = 0;
    // At most four hats; the first zero code ends the list.
    for (int i = 0; i < 4 && info.hats[i]; ++i) {
        int32_t ref[4] = {};
        symbolBox(hatReferenceOf(info.hats[i]), level, ref);
        need += ref[3] - ref[1] + scaledSize(level, spacing[kHatGap]);
    }
    if (room < need) box[1] -= need - room;
}

void qEqWriter::measureLetter(int level, int x, qEqCharInfo& info, int32_t box[4]) {
    selectFontFor(level, info);
    const zTextMetrics& m = measureDisplay->textMetrics();
    const zFont& font = measureDisplay->font();
    const unsigned char c = info.character;
    int advance;
    if (c == 15 || c == 16) {
        int w = 0, step = 0;
        advance = primeAdvance(level, info, w, step) + italicCorrectionAt(level, info);
    } else {
        advance = font.advance(baseGlyphOf(c));
        // Composed characters get no italic correction, in agreement with paintGlyphOrSpecial.
        if (c >= 32) advance += italicCorrectionAt(level, info);
        cacheInkValues(info, true);
    }
    cellBox(m, x, advance, box);
    raiseForHats(level, info, box);
}

void qEqWriter::measureOperator(int level, int x, qEqCharInfo& info, int32_t box[4]) {
    selectFontFor(level, info);
    cellBox(measureDisplay->textMetrics(), x, measureDisplay->font().advance(baseGlyphOf(info.character)), box);
    cacheInkValues(info, false);
    raiseForHats(level, info, box);
}

void qEqWriter::measureSpace(int level, int x, qEqCharInfo& info, int32_t box[4]) {
    selectFontFor(level, info);
    const unsigned char c = info.character;
    const int w = c >= 1 && c <= 4 ? scaledSize(level, spacing[kSpaceWidth1 + c - 1]) : measureDisplay->font().advance(c);
    cellBox(measureDisplay->textMetrics(), x, w, box);
}

void qEqWriter::measureTab(int level, int groupLeft, int x, qEqCharInfo& info, int32_t box[4]) {
    selectFontFor(level, info);
    // At least one pixel: a small base size in a reduced view rounds the
    // step to 0.
    const int d = std::max(1, unscaledSize(spacing[kTabStep]));
    cellBox(measureDisplay->textMetrics(), x, 0, box);
    // The first stop strictly beyond x, counted from the group's left edge. With left 10 and step
    // 20, x = 29 goes to 30, and x = 30, already on a stop, goes to 50.
    box[2] = groupLeft + d * ((x - groupLeft) / d + 1);
}

// Marks for spaces and tabs belong to editing: they need the dialog's option and a window to paint
// in, so printouts and pictures stay without them.
bool qEqWriter::showsSpaceMarks() {
    return dialog && dialog->showSpaces() && paintDisplay && paintDisplay->kind() == zDisplayKind::Window;
}

// Paints a run and moves x past it. The nudge shifts the ink alone, upward for a positive dy, so
// the characters that follow keep their places.
void qEqWriter::paintString(int level, int baselineY, int32_t& x, int length, qEqCharInfo& info) {
    selectFontFor(level, info);
    x += italicCorrectionAt(level, info);
    const int dx = nudgePixelsX(info.offsetX), dy = nudgePixelsY(info.offsetY);
    const int top = baselineY - measureDisplay->textMetrics().ascent;
    const std::string_view text(reinterpret_cast<const char*>(layer(0)) + info.position, size_t(length));
    paintDisplay->textOut(x + dx, top - dy, text);
    x += measureDisplay->font().textWidth(text);
}

void qEqWriter::paintLetter(int level, int baselineY, int32_t& x, qEqCharInfo& info) {
    const unsigned char c = info.character;
    if (c != 15 && c != 16) {
        paintGlyphOrSpecial(level, baselineY, x, info, true);
        return;
    }
    selectFontFor(level, info);
    const int dx = nudgePixelsX(info.offsetX), dy = nudgePixelsY(info.offsetY);
    const int top = baselineY - measureDisplay->textMetrics().ascent;
    int w = 0, step = 0;
    const int advance = primeAdvance(level, info, w, step);
    x += italicCorrectionAt(level, info);
    const char prime = char(162);
    // The copies stand w + step apart, the pitch primeAdvance counted, so the ink stays within the
    // measured width.
    for (int k = 0; k < (c == 15 ? 2 : 3); ++k)
        paintDisplay->textOut(x + dx + k * (w + step), top - dy, std::string_view(&prime, 1));
    x += advance;
}

void qEqWriter::paintOperator(int level, int baselineY, int32_t& x, qEqCharInfo& info) {
    paintGlyphOrSpecial(level, baselineY, x, info, false);
}

void qEqWriter::paintGlyphOrSpecial(int level, int baselineY, int32_t& x, qEqCharInfo& info, bool letter) {
    selectFontFor(level, info);
    const zTextMetrics& m = measureDisplay->textMetrics();
    const int dx = nudgePixelsX(info.offsetX), dy = nudgePixelsY(info.offsetY);
    const int top = baselineY - m.ascent;
    const unsigned char c = info.character;
    if (letter && c >= 32) x += italicCorrectionAt(level, info);
    const int start = x;
    const char byte = char(c);
    if (c >= 32) paintDisplay->textOut(x + dx, top - dy, std::string_view(&byte, 1));
    else paintSpecial(level, baselineY - dy, x + dx, top - dy, info);
    // The advance must be read before paintHats, which selects another font.
    x += measureDisplay->font().advance(baseGlyphOf(c));
    // Hats start from the cell's top without its internal leading, and from the character's left
    // before x moved on; both carry the nudge.
    if (info.hats[0]) paintHats(level, info, start + dx, top + m.internalLeading - dy);
}

// Draws the composed characters from glyphs and lines. The caller has already applied the nudge to
// x, top and baselineY. Glyphs are placed by the top of their cell, hence the subtraction of ink
// offsets from the wanted points.
void qEqWriter::paintSpecial(int level, int baselineY, int x, int top, qEqCharInfo& info) {
    const unsigned char c = info.character;
    const zFont& f = measureDisplay->font();
    const int B = baselineY, X = x, T = top, A = axisHeight(level);
    const int la = info.layoutA, lb = info.layoutB;
    auto glyph = [&](int gx, int gy, unsigned char b) {
        const char ch = char(b);
        paintDisplay->textOut(gx, gy, std::string_view(&ch, 1));
    };
    switch (c) {
    case 14: glyph(X + (f.advance('x') - f.advance(',')) / 8, T, ','); break;
    case 17:
    case 18: {
        const unsigned char base = baseGlyphOf(c);
        glyph(X, T, base);
        const int g = scaledSize(level, spacing[kBarOffset]);
        paintDisplay->setPen(zPen{zPenStyle::Solid, std::max(1, g / 3), paintDisplay->textColor()});
        // The bar lies g below the letter's ink top, which layoutA counts from below the internal
        // leading.
        int y = T + la + g + f.metrics().internalLeading;
        int length = 2 * f.advance(base) / 3;
        int from = lb + X - length / 2;
        if (c == 18) {
            y += g / 3;
            length -= length / 8;
            // The bar of code 18 is shorter and stands further right. With an advance of 24, code
            // 17 draws from 8 left to 8 right of the centre, code 18 from 6 left to 8 right.
            from = lb + X - length / 2 + length / 8;
        }
        paintDisplay->moveTo(from, y);
        paintDisplay->lineTo(from + length, y);
        break;
    }
    case 19: {
        glyph(X, T, '+');
        int g = scaledSize(level, spacing[kSignGap]);
        // A gap of 0 or 1 pixel grows by one, so the two signs do not touch at small sizes.
        if (g <= 1) g += 1;
        // Puts the ink bottom of the minus g above the ink top of the plus: with A = 8, B = 12 and
        // g = 2 it is drawn 6 pixels higher than the plus.
        glyph(X, T - g + la - lb, '-');
        break;
    }
    case 20: {
        int s = f.advance(baseGlyphOf(c)) / 2;
        // An even s makes s / 2 exact, so the lower dot stands midway under the upper two: s = 9
        // becomes 8, with dots at 8 below and at 4 and 12 above.
        if (s % 2) s -= 1;
        glyph(X - lb + s, B - la, kMiddleDot);
        glyph(X - lb + s / 2, B - la - s, kMiddleDot);
        glyph(X - lb + s / 2 + s, B - la - s, kMiddleDot);
        break;
    }
    case 21: {
        const int cx = X + f.advance('0') / 2 - lb;
        // Subtracting layoutA puts the centre of the middle dot on the axis, not the top of its
        // cell.
        const int y0 = B - la + A;
        const int q = f.advance(kEllipsis) / 4;
        glyph(cx, y0, kMiddleDot);
        glyph(cx, y0 + q, kMiddleDot);
        glyph(cx, y0 - q, kMiddleDot);
        break;
    }
    case 22: glyph(X, B - la + A, kEllipsis); break;
    case 23:
    case 24: {
        const int s = f.advance(kEllipsis) / 2, q = s / 2;
        const int xc = X + s - lb, yc = B - la + A;
        // With y growing downward, 1 makes the dots fall from left to right and -1 makes them
        // rise.
        const int turn = c == 23 ? 1 : -1;
        glyph(xc, yc, kMiddleDot);
        glyph(xc + turn * q, yc + q, kMiddleDot);
        glyph(xc - turn * q, yc - q, kMiddleDot);
        break;
    }
    case 25:
    case 26: {
        const unsigned char sign = c == 25 ? '<' : '>';
        glyph(X, T, sign);
        // The second sign ends where the advance of the width glyph ends, so the pair fills
        // exactly the measured width.
        glyph(X + f.advance(baseGlyphOf(c)) - f.advance(sign), T, sign);
        break;
    }
    default: break;
    }
}

void qEqWriter::paintHats(int level, qEqCharInfo& info, int x, int emTop) {
    // Hats are drawn from font 0 in plain style, so they do not vary with the character's own
    // font. The character's font is no longer selected on return.
    selectFont(level, 0, 100, kPlainStyleByte);
    const int ascent = measureDisplay->textMetrics().ascent;
    const int gap = scaledSize(level, spacing[kHatGap]);
    // y is the bottom of the hat being drawn. It starts one gap above the letter's ink, and the
    // hats stack upward from there.
    int y = info.layoutA + emTop - gap;
    const int c = info.layoutB + x;
    const zColor colour = paintDisplay->textColor();
    auto glyph = [&](int gx, int gy, unsigned char b) {
        const char ch = char(b);
        paintDisplay->textOut(gx, gy, std::string_view(&ch, 1));
    };
    for (int i = 0; i < 4 && info.hats[i]; ++i) {
        const int code = info.hats[i];
        const unsigned char ref = hatReferenceOf(code);
        int32_t box[4] = {};
        symbolBox(ref, level, box);
        const int l = box[0], t = box[1], r = box[2], b = box[3];
        const int w = r - l, h = b - t;
        const int gy = y - b - ascent;  // the glyph's ink bottom lands on y
        switch (code) {
        case 1:
        case 2:
        case 3: glyph(c - (l + w / 2), gy, ref); break;
        case 4: {
            // Two copies 5w/2 apart, centred as a pair: with w = 4 their ink runs from c - 7 to c
            // - 3 and from c + 3 to c + 7.
            const int x1 = c - (l + 7 * w / 4);
            glyph(x1, gy, ref);
            glyph(x1 + 5 * w / 2, gy, ref);
            break;
        }
        case 5: {
            // Three copies with a gap of w between them, 5w in all: with w = 4 the ink runs from c
            // - 10 to c + 10.
            const int x1 = c - (l + 5 * w / 2);
            glyph(x1, gy, ref);
            glyph(x1 + 2 * w, gy, ref);
            glyph(x1 + 4 * w, gy, ref);
            break;
        }
        case 6: {
            const int thick = std::max(1, 2 * h / 3);
            const int W = 5 * w / 4, x0 = c - W / 2;
            paintDisplay->setPen(zPen{zPenStyle::Solid, 1, colour});
            paintDisplay->pushBrush(zBrush{false, colour, 0});
            paintDisplay->fillRect(zRect{x0, y - thick, x0 + W, y});
            paintDisplay->popBrush();
            break;
        }
        case 7:
        case 8: {
            int thick = 2 * h / 3;
            // An odd thickness gives the shaft a middle row for the tip: h = 7 gives 4, then 3.
            // The limit of 1 comes afterwards, since a thickness of 0 has just become -1.
            if (thick % 2 == 0) thick -= 1;
            thick = std::max(1, thick);
            int x0 = c - 5 * w / 8;
            // Makes room for the head on the left. With w = 16, code 7 has its shaft from c - 10
            // to c + 2 and its tip at c + 10; code 8 has its shaft from c - 2 to c + 10 and its
            // tip at c - 11.
            if (code == 8) x0 += w / 2;
            paintDisplay->setPen(zPen{zPenStyle::Solid, 1, colour});
            paintDisplay->pushBrush(zBrush{false, colour, 0});
            paintDisplay->fillRect(zRect{x0, y - thick, x0 + 3 * w / 4, y});
            if (code == 7) x0 += 3 * w / 4;
            const int e = std::max(1, h / 2);
            const int bx = code == 7 ? x0 : x0 - 1;
            const int tip = code == 7 ? bx + w / 2 : bx - w / 2;
            // The base of the head reaches e rows above and below the shaft, whose lowest row is y
            // - 1; hence the -1 at the bottom.
            paintDisplay->polygon({zPoint{bx, y - thick - e}, zPoint{tip, (2 * y - thick) / 2}, zPoint{bx, y + e - 1}});
            paintDisplay->popBrush();
            break;
        }
        default: break;
        }
        // Moves up by the reference glyph's height and a gap for each code, shapes included: the
        // same sum raiseForHats reserved.
        y = y + t - b - gap;
    }
}

void qEqWriter::paintSpace(int level, int baselineY, int32_t& x, qEqCharInfo& info) {
    int32_t box[4];
    // Measuring again gives the same advance as layout did, and x moves on whether or not a mark
    // is shown.
    measureSpace(level, x, info, box);
    const int oldX = x;
    x = box[2];
    if (!showsSpaceMarks()) return;
    paintDisplay->setPen(zPen{zPenStyle::Solid, 1, paintDisplay->textColor()});
    paintDisplay->moveTo(oldX + 1, baselineY - zoom - 1);
    paintDisplay->lineTo(oldX + 1, baselineY - 1);
    paintDisplay->lineTo(x - 1, baselineY - 1);
    paintDisplay->lineTo(x - 1, baselineY - zoom - 2);
}

void qEqWriter::paintTab(int level, int baselineY, int groupLeft, int32_t& x, qEqCharInfo& info) {
    int32_t box[4];
    measureTab(level, groupLeft, x, info, box);
    const int oldX = x;
    x = box[2];
    // A tab one pixel wide has no room for an arrow.
    if (!showsSpaceMarks() || x - oldX <= 1) return;
    paintDisplay->setPen(zPen{zPenStyle::Solid, 1, paintDisplay->textColor()});
    paintDisplay->moveTo(oldX + 1, baselineY - 4);
    paintDisplay->lineTo(x, baselineY - 4);
    paintDisplay->moveTo(x - 2, baselineY - 5);
    paintDisplay->lineTo(x - 2, baselineY - 2);
    // The taller stroke of the arrow head stands at x - 3; in a tab of two pixels it would fall to
    // the left of the tab's start.
    if (x - oldX > 2) {
        paintDisplay->moveTo(x - 3, baselineY - 6);
        paintDisplay->lineTo(x - 3, baselineY - 1);
    }
}

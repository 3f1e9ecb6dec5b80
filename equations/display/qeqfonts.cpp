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
#include "equations/qeqcharinfo.h"
#include "equations/qeqcharkind.h"
#include "equations/qeqdlg.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqwriter.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"

namespace {

constexpr int kMaxFontPixels = 16384;

// Spacing parameters by their index in qEqWriter::spacing.
constexpr int kItalicCorrection = 19;
constexpr int kSpaceWidth1 = 29;
constexpr int kTabStep = 33;

const char* const kFunctionNames[] = {
    "LN",   "ACOS", "ACOT", "ASIN", "ATAN", "ACOSH", "ACOTH", "ASINH", "ATANH", "COS",
    "COT",  "CSC",  "COSH", "COTH", "CSCH", "ERF",   "EXP",   "FFT",   "IMAG",  "LOG",
    "LIM",  "MAX",  "MIN",  "REAL", "SEC",  "SIN",   "SECH",  "SINH",  "TAN",   "TANH"};

bool isDisplayPrinting(const zDisplay* d) {
    const zDisplayKind k = d->kind();
    return k == zDisplayKind::Printer || k == zDisplayKind::Pdf || k == zDisplayKind::Measure;
}

}  // namespace

int qEqWriter::selectFont(int level, int fontNum, int percent, uint8_t styleByte) {
    const int pixels = std::clamp(scaledSize(level, percent), 1, kMaxFontPixels);
    if (fontNum == selectedFontNumber && pixels == selectedFontSize && styleByte == selectedFontStyle) return 1;
    if (!document || !measureDisplay) return 0;
    qEqEditor* service = qEqEditor::current();
    if (!service) return 0;
    const int face = document->fontTable.item(fontNum < 0 ? 0 : fontNum).listIndex;
    if (face < 0) return 0;
    zFont* font = isDisplayPrinting(measureDisplay) ? service->printerFont(face, pixels, styleByte)
                                                    : service->screenFont(face, pixels, styleByte);
    if (!font) return 0;
    measureDisplay->selectFont(font);
    if (paintDisplay && paintDisplay != measureDisplay) paintDisplay->selectFont(font);
    selectedFontNumber = int16_t(fontNum);
    selectedFontSize = int16_t(pixels);
    selectedFontStyle = styleByte;
    return 1;
}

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
    styleByte &= uint8_t(~((info.style & 4) ? 0x20 : 0x10));
    styleByte &= uint8_t(~((info.style & 2) ? 0x08 : 0x04));
    styleByte &= uint8_t(~((info.style & 8) ? 0x02 : 0x01));
    selectFont(level, fontNum, info.size, styleByte);
    lastDrawnItalic = (info.style & 2) ? 1 : 0;
    return lastDrawnItalic;
}

bool qEqWriter::isFunctionName(int pos, int length) {
    if (length >= maxNameLength) return true;
    if (length < 2 || pos < 0 || pos + length > textLength()) return false;
    char name[8] = {};
    if (length >= int(sizeof name)) return false;
    for (int i = 0; i < length; ++i) name[i] = char(std::toupper(charAtPos(pos + i)));
    for (const char* candidate : kFunctionNames)
        if (std::strcmp(candidate, name) == 0) return true;
    return false;
}

void qEqWriter::resolveAutoStyle(qEqCharInfo& info, int length) {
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

int qEqWriter::italicCorrectionAt(int level, const qEqCharInfo& info) {
    const unsigned char c = info.character;
    bool closing = c == ')' || c == ']' || c == '}' || c == '"' || c == '\'' || c == '`';
    if (!closing && (c == 162 || c == 176) && measureDisplay) closing = measureDisplay->font().isSymbol();
    if (!closing || !info.group || !info.group->endsItalic || info.position < 1) return 0;
    const unsigned before = kindAt(info.position - 1);
    if (before < EQK_DIGIT || before > EQK_SYMBOL) return 0;
    const unsigned char letter = charAtPos(info.position - 1);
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

void cellBox(const zTextMetrics& m, int x, int advance, int32_t box[4]) {
    box[0] = x;
    box[1] = m.internalLeading - m.ascent;
    box[2] = x + advance;
    box[3] = m.descent;
}

}  // namespace

void qEqWriter::measureString(int level, int x, int length, qEqCharInfo& info, int32_t box[4]) {
    selectFontFor(level, info);
    const zTextMetrics& m = measureDisplay->textMetrics();
    const std::string_view text(reinterpret_cast<const char*>(layer(0)) + info.position, size_t(length));
    cellBox(m, x, measureDisplay->font().textWidth(text), box);
    box[2] += italicCorrectionAt(level, info);
}

void qEqWriter::measureLetter(int level, int x, qEqCharInfo& info, int32_t box[4]) {
    selectFontFor(level, info);
    const zTextMetrics& m = measureDisplay->textMetrics();
    const zFont& font = measureDisplay->font();
    int advance = font.advance(baseGlyphOf(info.character));
    if (info.character >= 32) advance += italicCorrectionAt(level, info);
    cellBox(m, x, advance, box);
}

void qEqWriter::measureOperator(int level, int x, qEqCharInfo& info, int32_t box[4]) {
    selectFontFor(level, info);
    cellBox(measureDisplay->textMetrics(), x, measureDisplay->font().advance(baseGlyphOf(info.character)), box);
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
    box[2] = groupLeft + d * ((x - groupLeft) / d + 1);
}

bool qEqWriter::showsSpaceMarks() {
    return dialog && dialog->showSpaces() && paintDisplay && paintDisplay->kind() == zDisplayKind::Window;
}

void qEqWriter::paintString(int level, int baselineY, int32_t& x, int length, qEqCharInfo& info) {
    selectFontFor(level, info);
    x += italicCorrectionAt(level, info);
    const int dx = info.offsetX * zoom / 4, dy = info.offsetY * zoom / 4;
    const int top = baselineY - measureDisplay->textMetrics().ascent;
    const std::string_view text(reinterpret_cast<const char*>(layer(0)) + info.position, size_t(length));
    paintDisplay->textOut(x + dx, top - dy, text);
    x += measureDisplay->font().textWidth(text);
}

void qEqWriter::paintLetter(int level, int baselineY, int32_t& x, qEqCharInfo& info) {
    if (info.character >= 32) {
        paintString(level, baselineY, x, 1, info);
        return;
    }
    paintOperator(level, baselineY, x, info);
}

void qEqWriter::paintOperator(int level, int baselineY, int32_t& x, qEqCharInfo& info) {
    selectFontFor(level, info);
    const int dx = info.offsetX * zoom / 4, dy = info.offsetY * zoom / 4;
    const int top = baselineY - measureDisplay->textMetrics().ascent;
    const char c = char(info.character);
    if (info.character >= 32) paintDisplay->textOut(x + dx, top - dy, std::string_view(&c, 1));
    x += measureDisplay->font().advance(baseGlyphOf(info.character));
}

void qEqWriter::paintSpace(int level, int baselineY, int32_t& x, qEqCharInfo& info) {
    int32_t box[4];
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
    if (!showsSpaceMarks() || x - oldX <= 1) return;
    paintDisplay->setPen(zPen{zPenStyle::Solid, 1, paintDisplay->textColor()});
    paintDisplay->moveTo(oldX + 1, baselineY - 4);
    paintDisplay->lineTo(x, baselineY - 4);
    paintDisplay->moveTo(x - 2, baselineY - 5);
    paintDisplay->lineTo(x - 2, baselineY - 2);
    if (x - oldX > 2) {
        paintDisplay->moveTo(x - 3, baselineY - 6);
        paintDisplay->lineTo(x - 3, baselineY - 1);
    }
}

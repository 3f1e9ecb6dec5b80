// Glyph ink: a glyph rasterised one bit per pixel and scanned for the box
// of its ink, or for the top of its ink and the middle of its top stroke;
// and the big-symbol metrics built from such boxes once per display and
// base size, shared through the equation service.
#include "equations/display/qeqink.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "equations/display/qeqeditor.h"
#include "equations/qeqwriter.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"

namespace {

// Finds where a glyph's ink really lies by drawing it into an off-screen bitmap and searching the
// pixels, and builds the table of symbol boxes and axis heights from such measurements. The normal
// search packs the bitmap into 32-bit words and scans those; a sampling search stands in when the
// bits are marked unreadable. buildSymbolMetrics fills the writer's sizes, first trying the tables
// held by the equation service, and symbolBox and axisHeight then only look values up, so they
// depend on a build having run. When no bitmap can be made, the font's own cell dimensions are
// used instead.
long g_symbolBuilds = 0;

constexpr uint8_t kPlainStyle = 0xEA;

// Reference glyphs in table order.
constexpr unsigned char kReferenceGlyphs[EQ_REFERENCE_GLYPHS] = {213, 229, 242, 136, 152, 183, 162};

// The tables hold three levels; deeper ones share the entry of level 2.
int levelIndex(int level) { return std::clamp(level, 0, 2); }

// PDF and measuring displays count as printers here, so they share the printer tables of the
// service.
bool isPrinterKind(const zDisplay* d) {
    const zDisplayKind k = d->kind();
    return k == zDisplayKind::Printer || k == zDisplayKind::Pdf || k == zDisplayKind::Measure;
}

// Rows of 32-bit words, a set bit ink; bit 31 of a word is its leftmost
// pixel (the first byte holds the leftmost eight, most significant first).
struct InkWords {
    int wordsPerRow = 0, rows = 0;
    std::vector<uint32_t> words;
    uint32_t at(int row, int i) const { return words[size_t(row) * size_t(wordsPerRow) + size_t(i)]; }
};

InkWords readWords(const zBitmap& bitmap) {
    InkWords ink;
    const int w = bitmap.width(), h = bitmap.height();
    // Rounded up: a bitmap 33 pixels wide takes two words a row. The unused bits at the end stay 0
    // from the assign below, so padding is not taken for ink.
    ink.wordsPerRow = (w + 31) / 32;
    ink.rows = h;
    ink.words.assign(size_t(ink.wordsPerRow) * size_t(h), 0);
    // A row at a time: reading pixel by pixel costs a scan-line lookup each,
    // and a document lays out hundreds of equations.
    std::vector<uint8_t> rgb(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        // Only the red byte is tested below, which is enough because the ink is white on black.
        bitmap.rowRgb(y, rgb.data());
        for (int x = 0; x < w; ++x)
            if (rgb[size_t(x) * 3] >= 128) ink.words[size_t(y) * size_t(ink.wordsPerRow) + size_t(x / 32)] |= 0x80000000u >> (x % 32);
    }
    return ink;
}

void scanWords(const InkWords& ink, int32_t box[4]) {
    const int full = 32 * ink.wordsPerRow;
    for (int y = 0; y < ink.rows; ++y) {
        bool any = false;
        for (int i = 0; i < ink.wordsPerRow && !any; ++i) any = ink.at(y, i) != 0;
        if (any) {
            box[1] = y;
            break;
        }
    }
    for (int y = ink.rows - 1; y >= 0; --y) {
        bool any = false;
        for (int i = 0; i < ink.wordsPerRow && !any; ++i) any = ink.at(y, i) != 0;
        if (any) {
            box[3] = y;
            break;
        }
    }
    // The leftmost ink pixel over all rows, and the rightmost.
    int left = full, blankRight = full;
    for (int y = 0; y < ink.rows; ++y) {
        for (int i = 0; i < ink.wordsPerRow; ++i)
            if (uint32_t word = ink.at(y, i)) {
                // The test for a non-zero word is needed, as __builtin_clz and __builtin_ctz are
                // undefined for 0. Ink at column 35 is bit 28 of word 1, giving 32 + 3 = 35.
                left = std::min(left, 32 * i + __builtin_clz(word));
                break;
            }
        for (int i = ink.wordsPerRow - 1; i >= 0; --i)
            if (uint32_t word = ink.at(y, i)) {
                blankRight = std::min(blankRight, 32 * (ink.wordsPerRow - 1 - i) + __builtin_ctz(word));
                break;
            }
    }
    if (left < full) box[0] = left;
    // blankRight counts blank columns from the padded end of the row, so the difference is one
    // past the last ink. With two words and ink ending at column 35, that is 64 - 28 = 36.
    if (blankRight < full) box[2] = full - blankRight;
}

// The first line from one end with ink, lines `lines` long `along` pixels:
// coarse steps first, then line by line from one step back; with no ink
// at all the middle.
template <typename HasInk>
int sampleEdge(int lines, int along, int divisor, HasInk hasInk) {
    int step = std::max(1, lines / divisor);
    int inStep = std::max(1, along / divisor);
    for (;;) {
        for (int k = 0; k < lines; k += step) {
            if (!hasInk(k, inStep)) continue;
            if (step < 2) return k;
            k = std::max(-1, k - step - 1);
            step = 1;
        }
        if (step < 2) return lines / 2;
        // Nothing was hit, so both spacings are halved and the whole range is tried again.
        step /= 2;
        if (inStep > 1) inStep /= 2;
    }
}

}  // namespace

void eqSampleInkBox(const zBitmap& bitmap, int inkRed, int divisor, int32_t box[4]) {
    const int w = bitmap.width(), h = bitmap.height();
    // The red byte must match exactly here, unlike the threshold used by the word scan.
    auto ink = [&](int x, int y) { return int(zRed(bitmap.pixel(x, y))) == inkRed; };
    auto row = [&](int y, int step) {
        for (int x = 0; x < w; x += step)
            if (ink(x, y)) return true;
        return false;
    };
    auto column = [&](int x, int step) {
        for (int y = 0; y < h; y += step)
            if (ink(x, y)) return true;
        return false;
    };
    box[1] = sampleEdge(h, w, divisor, [&](int k, int s) { return row(k, s); });
    // The bottom and right edges reuse the same search with the index mirrored. With no ink the
    // edges meet near the middle instead of keeping the caller's values: a height of 40 gives top
    // 20 and bottom 19.
    box[3] = h - 1 - sampleEdge(h, w, divisor, [&](int k, int s) { return row(h - 1 - k, s); });
    box[0] = sampleEdge(w, h, divisor, [&](int k, int s) { return column(k, s); });
    box[2] = w - 1 - sampleEdge(w, h, divisor, [&](int k, int s) { return column(w - 1 - k, s); });
}

void eqScanInkBox(const zBitmap& bitmap, int32_t box[4]) { scanWords(readWords(bitmap), box); }

qEqInkFaults& eqInkFaults() {
    static qEqInkFaults faults;
    return faults;
}

long eqSymbolTableBuilds() { return g_symbolBuilds; }

qEqInkBitmap* qEqWriter::createInkBitmap(int width, int height) {
    // Callers must cope with a null result, which also covers a bad size and failed memory. A
    // bitmap that is returned belongs to the caller and goes back through deleteInkBitmap.
    if (!ownDisplay || eqInkFaults().noBitmap) return nullptr;
    if (width < 1 || height < 1 || long(width) * long(height) > EQ_MAX_INK_PIXELS) return nullptr;
    auto* ink = new (std::nothrow) qEqInkBitmap(width, height);
    if (!ink) return nullptr;
    if (ink->bitmap.isNull()) {
        delete ink;
        return nullptr;
    }
    ink->display.setTextColor(zRGB(255, 255, 255));
    ink->display.setBackMode(zBackMode::Transparent);
    ink->display.pushBrush(zBrush{false, zRGB(0, 0, 0), 0});
    if (measureDisplay) ink->display.selectFont(&measureDisplay->font());
    return ink;
}

void qEqWriter::deleteInkBitmap(qEqInkBitmap* ink) {
    if (!ink) return;
    // The font was lent by the measuring display, so it is deselected before the ink display goes
    // away.
    ink->display.selectFont(nullptr);
    delete ink;
}

void qEqWriter::measureInkBox(unsigned char glyph, qEqInkBitmap* given, int width, int height, int32_t box[4],
                              int divisor) {
    // The whole cell is the fallback: it stands if no bitmap can be made, and the word scan leaves
    // it in place for an edge without ink.
    box[0] = 0;
    box[1] = 0;
    box[2] = width;
    box[3] = height;
    qEqInkBitmap* ink = given ? given : createInkBitmap(width, height);
    if (!ink) return;
    zDisplay& d = ink->display;
    const char c = char(glyph);
    if (d.acquire()) {
        // The whole bitmap is cleared, not just width by height, because a given one still shows
        // the glyph measured before.
        d.fillRect(zRect{0, 0, ink->bitmap.width(), ink->bitmap.height()});
        d.textOut(0, 0, std::string_view(&c, 1));
        d.release();
    }
    if (eqInkFaults().noBits) eqSampleInkBox(ink->bitmap, zRed(d.textColor()), std::max(1, divisor), box);
    else eqScanInkBox(ink->bitmap, box);
    if (!given) deleteInkBitmap(ink);
}

void qEqWriter::measureInkTop(unsigned char glyph, int& inkTop, int& centre) {
    const char c = char(glyph);
    const zFont& font = measureDisplay->font();
    const int w = font.advance(glyph), h = font.metrics().height;
    const int leading = font.metrics().internalLeading;
    // Half an advance of extra width leaves room for ink reaching past the glyph's cell.
    const int W = w + w / 2;
    inkTop = leading;
    centre = w / 2;
    qEqInkBitmap* ink = createInkBitmap(W, h);
    if (ink) {
        zDisplay& d = ink->display;
        // The colours are swapped against createInkBitmap's: black ink on white, so isInk looks
        // for a red byte of 0.
        d.setTextColor(zRGB(0, 0, 0));
        d.replaceTopBrush(zBrush{false, zRGB(255, 255, 255), 0});
        if (d.acquire()) {
            d.fillRect(zRect{0, 0, W, h});
            d.textOut(0, 0, std::string_view(&c, 1));
            d.release();
        }
        auto isInk = [&](int x, int y) { return zRed(ink->bitmap.pixel(x, y)) == 0; };
        const int rowStep = std::max(1, h / 20), colStep = std::max(1, W / 20);
        // The search starts below the internal leading; on a hit the step becomes 0, so y stays on
        // the row that was found.
        int y = inkTop;
        bool found = false;
        for (; y < h && !found; y += found ? 0 : rowStep)
            for (int x = 0; x < W && !found; x += colStep) found = isInk(x, y);
        inkTop = y;
        if (found && y + 1 < h) {
            int x1 = -1, x2 = -1;
            for (int x = 0; x < W && x1 < 0; x += colStep)
                if (isInk(x, y + 1)) x1 = x;
            for (int x = W - 1; x >= 0 && x2 < 0; x -= colStep)
                if (isInk(x, y + 1)) x2 = x;
            // A stroke wider than half the advance gives its own middle. A narrower one is
            // averaged with the cell's middle: with w 40 and ink from 10 to 14, (40 + 24) / 4 =
            // 16, halfway between 12 and 20.
            if (x1 >= 0 && x2 >= 0) centre = x2 - x1 > w / 2 ? (x1 + x2) / 2 : (w + x1 + x2) / 4;
        }
        deleteInkBitmap(ink);
    }
    inkTop -= leading;
}

void qEqWriter::symbolBox(unsigned char glyph, int level, int32_t box[4]) const {
    for (int g = 0; g < EQ_REFERENCE_GLYPHS; ++g)
        if (kReferenceGlyphs[g] == glyph) {
            // A glyph outside the reference list leaves box untouched.
            for (int k = 0; k < 4; ++k) box[k] = sizes.boxes[g][levelIndex(level)][k];
            return;
        }
}

int qEqWriter::axisHeight(int level) const { return sizes.axis[levelIndex(level)]; }

void qEqWriter::buildSymbolMetrics() {
    relayoutNeeded = 1;
    if (!measureDisplay) return;
    const int key = unscaledSize(100);
    qEqEditor* service = qEqEditor::current();
    const bool printer = isPrinterKind(measureDisplay);
    // The shared tables are used and filled only at zoom 1, with key telling the base sizes apart.
    if (zoom == 1 && service) {
        qEqSizeTables cached;
        cached.key = key;
        if (printer ? service->getPrinterSizes(cached) : service->getScreenSizes(cached)) {
            sizes = cached;
            return;
        }
        // Built before for this size, on this kind of display: the same
        // table, taken as if just built (the cache above takes it too).
        if ((printer || measureDisplay->kind() == zDisplayKind::Window) && service->findBuiltSizes(printer, cached)) {
            sizes = cached;
            if (printer) service->putPrinterSizes(sizes);
            else service->putScreenSizes(sizes);
            return;
        }
    }
    ++g_symbolBuilds;
    sizes = qEqSizeTables();
    sizes.key = key;
    selectedFontNumber = selectedFontSize = -1;

    const zFont* font = nullptr;
    auto extentOf = [&](unsigned char b, int& w, int& h) {
        w = font->advance(b);
        h = font->metrics().height;
    };
    int widths[6] = {}, heights[6] = {};
    selectFont(0, 2, 150, kPlainStyle);
    font = &measureDisplay->font();
    for (int g = 0; g < 3; ++g) extentOf(kReferenceGlyphs[g], widths[g], heights[g]);
    selectFont(0, 0, 100, kPlainStyle);
    font = &measureDisplay->font();
    for (int g = 3; g < 6; ++g) extentOf(kReferenceGlyphs[g], widths[g], heights[g]);
    const int most = *std::max_element(widths, widths + 6);
    // One bitmap serves the loop below, so it is sized from level 0, with a third more width to
    // match the widened glyph. Heights 0 and 3 are enough because each stands for one of the two
    // fonts.
    qEqInkBitmap* ink = createInkBitmap(most + most / 3, std::max(heights[0], heights[3]) + 2);

    auto store = [&](int g, int level, int32_t box[4], int ascent) {
        int32_t* to = sizes.boxes[g][level];
        to[0] = box[0];
        // Rows counted from the cell's top become distances from the baseline: with an ascent of
        // 30, rows 5 to 34 are stored as -25 to 4.
        to[1] = box[1] - ascent;
        to[2] = box[2];
        to[3] = box[3] - ascent;
    };
    auto measure = [&](int g, int level, int widen, int divisor) {
        const zFont& f = measureDisplay->font();
        // The bitmap's display is given the current font each time, since selectFont has changed
        // the measuring display's in the meantime.
        if (ink) ink->display.selectFont(&f);
        const unsigned char b = kReferenceGlyphs[g];
        int32_t box[4];
        const int w = f.advance(b);
        measureInkBox(b, ink, w + (widen ? w / 3 : 0), f.metrics().height, box, divisor);
        store(g, level, box, f.metrics().ascent);
    };
    for (int level = 0; level <= 2; ++level) {
        selectFont(level, 2, 150, kPlainStyle);
        measure(0, level, 0, 20);
        measure(1, level, 0, 20);
        measure(2, level, 1, 20);
        selectFont(level, 2, 100, kPlainStyle);
        measure(6, level, 0, 30);
        {
            const zFont& f = measureDisplay->font();
            if (ink) ink->display.selectFont(&f);
            int32_t box[4];
            measureInkBox('-', ink, f.advance('-'), f.metrics().height, box, 50);
            // The axis is the middle of the minus sign's ink measured from the baseline, negative
            // above it. Rows 18 to 20 with an ascent of 30 give 20 - 30 - 1 = -11.
            sizes.axis[level] = int16_t(box[3] - f.metrics().ascent - (box[3] - box[1]) / 2);
        }
        selectFont(level, 0, 100, kPlainStyle);
        measure(3, level, 0, 30);
        measure(4, level, 0, 30);
        measure(5, level, 0, 40);
    }
    deleteInkBitmap(ink);
    if (zoom == 1 && service) {
        // A display that is neither a window nor a printer kind stores nothing, so its sizes do
        // not reach the others.
        if (measureDisplay->kind() == zDisplayKind::Window) {
            service->putScreenSizes(sizes);
            service->keepBuiltSizes(false, sizes);
        } else if (printer) {
            service->putPrinterSizes(sizes);
            service->keepBuiltSizes(true, sizes);
        }
    }
}

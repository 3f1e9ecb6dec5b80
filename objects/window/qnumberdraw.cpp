// Numbers with a raised exponent on a display. The text is split in a
// scratch copy on the stack (number texts are short; a longer one is
// copied to the heap), so callers keep their text.
#include "objects/window/qnumberdraw.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "objects/qnumbertext.h"
#include "objects/window/qobjectfonts.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"

namespace {

// A writable copy of a number text.
class Scratch {
public:
    explicit Scratch(const char* text) {
        if (!text) text = "";
        const std::size_t n = std::strlen(text);
        // The NUL needs a byte too, so at most 63 characters fit in small_; 64 or more go to the
        // heap.
        if (n < sizeof small_) {
            std::memcpy(small_, text, n + 1);
            p_ = small_;
        } else {
            big_.assign(text, n);
            p_ = big_.data();
        }
    }
    char* data() { return p_; }

private:
    char small_[64];
    std::string big_;
    // Points into this same object, so a Scratch must not be copied or moved, and must outlive the
    // parts split from it.
    char* p_;
};

// Measures with the font selected just for the call and then restores the previous one, so the
// display's selection is unchanged. No display gives a zero extent; a null font measures in
// whatever font is selected.
qTextSize extentIn(const zFont* font, zDisplay* on, std::string_view text) {
    if (!on) return {};
    const zFont* old = nullptr;
    if (font) old = on->selectFont(font);
    const zSize s = on->textExtent(text);
    if (font) on->selectFont(old);
    return {s.cx, s.cy};
}

// The font pointers are borrowed from the views' font cache, not owned, and hold good while the
// caller's qObjectFontsHold lives. Pieces the number does not have stay null.
struct Pieces {
    qObjectFont signFont, expFont;
    const zFont* number = nullptr;
    const zFont* sign = nullptr;
    const zFont* exponent = nullptr;
};

Pieces fontsFor(const qDocInfo& info, const qObjectFont& font, const qNumberParts& parts, const char* text) {
    Pieces p;
    p.number = objectFont(info, font, 0);
    if (parts.exponent) {
        p.expFont = font;
        // The 7 point minimum applies only when the document's current display is a window, so the
        // same number can have a smaller exponent elsewhere.
        p.expFont.size = static_cast<int8_t>(qExponentPoints(font.size, drawsOnScreen(info)));
        p.exponent = objectFont(info, p.expFont, 0);
        if (parts.hasSign(text)) {
            p.signFont = font;
            p.signFont.font = 2;  // the document's Symbol face
            p.sign = objectFont(info, p.signFont, 0);
        }
    }
    return p;
}

// The previous font is selected again after each piece, so the caller's selection survives the
// whole number.
void drawPiece(zDisplay& d, const zFont* font, int x, int y, std::string_view text) {
    const zFont* old = nullptr;
    if (font) old = d.selectFont(font);
    d.textOut(x, y, text);
    if (font) d.selectFont(old);
}

const char kSign[] = "\xB4";

}  // namespace

qTextSize measureTextRun(const qDocInfo& info, const qObjectFont& font, const char* text, int length) {
    // Taken before the first objectFont call: the cache is emptied only when an outermost hold
    // begins, so fonts fetched under this one stay valid.
    const qObjectFontsHold fontsHeld;
    if (!text) text = "";
    // A negative length also means the whole text. A positive one is not checked against the NUL,
    // so the caller must keep it within the text.
    const std::size_t n = length > 0 ? std::size_t(length) : std::strlen(text);
    return extentIn(objectFont(info, font, 0), measuringDisplayOf(info), std::string_view(text, n));
}

int measureNumber(const qDocInfo& info, const qObjectFont& font, const char* text) {
    const qObjectFontsHold fontsHeld;
    Scratch s(text);
    const qNumberParts parts = formatNumberParts(s.data());
    const Pieces f = fontsFor(info, font, parts, s.data());
    // May be null; every piece then measures 0 and so does the number.
    zDisplay* on = measuringDisplayOf(info);
    int width = 0;
    if (parts.mantissaLength > 0)
        width += extentIn(f.number, on, std::string_view(s.data(), std::size_t(parts.mantissaLength))).width;
    if (parts.exponent) {
        // The width is the sum of the pieces drawAlignedNumber places side by side, so both must
        // count the same ones.
        width += extentIn(f.number, on, "10").width;
        width += extentIn(f.exponent, on, std::string_view(parts.exponent, std::size_t(parts.exponentLength))).width;
        if (parts.hasSign(s.data())) width += extentIn(f.sign, on, kSign).width;
    }
    return width;
}

int drawAlignedNumber(const qDocInfo& info, zDisplay& display, const qObjectFont& font, int x, int y, int alignment,
                      const char* text) {
    const qObjectFontsHold fontsHeld;
    Scratch s(text);
    const qNumberParts parts = formatNumberParts(s.data());
    const Pieces f = fontsFor(info, font, parts, s.data());
    zDisplay* on = measuringDisplayOf(info);
    // Without a measuring display the drawn one stands in, since the pieces are placed by their
    // widths.
    if (!on) on = &display;
    const std::string_view mantissa(s.data(), std::size_t(parts.mantissaLength));
    const std::string_view exponent(parts.exponent ? parts.exponent : "", std::size_t(parts.exponentLength));
    const bool sign = parts.hasSign(s.data());
    // Sizes start at zero, so a piece that is absent adds nothing to the total or to the offsets
    // below.
    qTextSize m, ten, e, t;
    if (parts.mantissaLength > 0) m = extentIn(f.number, on, mantissa);
    if (parts.exponent) {
        ten = extentIn(f.number, on, "10");
        e = extentIn(f.exponent, on, exponent);
        if (sign) t = extentIn(f.sign, on, kSign);
    }
    const int total = m.width + t.width + ten.width + e.width;
    // With x = 100 and a total of 40, alignment 1 starts at 60 and alignment 2 at 80.
    if (alignment == 1) x -= total;
    else if (alignment == 2) x -= total / 2;
    if (parts.mantissaLength > 0) drawPiece(display, f.number, x, y, mantissa);
    if (parts.exponent) {
        // From left to right come mantissa, sign, "10" and exponent; the sign is drawn last, but
        // its room is already left here.
        drawPiece(display, f.number, x + m.width + t.width, y, "10");
        // The exponent's cell top stands 13 % of the height of "10" above it.
        const int raise = static_cast<int>(std::floor(ten.height * 0.13 + 0.5));
        // A "10" cell 20 high gives floor(2.6 + 0.5) = 3, so the exponent's top is at y - 3.
        drawPiece(display, f.exponent, x + m.width + t.width + ten.width, y - raise, exponent);
        // The sign's cell bottom on the bottom of the "10" cell.
        if (sign) drawPiece(display, f.sign, x + m.width, y + ten.height - t.height, kSign);
    }
    return total;
}

// The font cache of the printer display: the printer's default font stands
// for index -1.
#include "ui/qprinterdisplay.h"

// Remembers index, size and style of the font last selected, so that a repeated request is
// answered by comparing three values. Both constructors go through resetFont, so a display made
// from another shares its printer but starts with the default font.
qPrinterDisplay::qPrinterDisplay(const std::string& pdfPath) : zPrinterDisplay(pdfPath) { resetFont(); }

qPrinterDisplay::qPrinterDisplay(const qPrinterDisplay& same) : zPrinterDisplay(same, SamePrinter{}) { resetFont(); }

qPrinterDisplay::~qPrinterDisplay() { selectFont(nullptr); }

void qPrinterDisplay::resetFont() {
    selectFont(nullptr);
    fontIndex_ = -1;
    fontSize_ = 0;
    fontStyle_ = 0;
}

void qPrinterDisplay::resetState() {
    zPrinterDisplay::resetState();
    resetFont();
}

int qPrinterDisplay::isFontChange(int index, int size, uint8_t style) const {
    // Size and style do not count for the default font: (-1, 12, 1) answers 0 when fontIndex_ is
    // already -1.
    if (index < 0) return fontIndex_ >= 0 ? 1 : 0;
    return (index == fontIndex_ && size == fontSize_ && style == fontStyle_) ? 0 : 1;
}

int qPrinterDisplay::selectFontCached(int index, int size, uint8_t style, const zFont* font) {
    // Done before the comparison, so an index without a font object is never stored as the current
    // one.
    if (!font) index = -1;
    if (index < 0) {
        if (fontIndex_ < 0) return 0;
        selectFont(nullptr);
        fontIndex_ = -1;
        fontSize_ = 0;
        fontStyle_ = 0;
        return 1;
    }
    if (index == fontIndex_ && size == fontSize_ && style == fontStyle_) return 0;
    selectFont(font);
    fontIndex_ = index;
    fontSize_ = size;
    fontStyle_ = style;
    return 1;
}

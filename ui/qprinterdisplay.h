// The printer display of the print manager: the toolkit's printer display
// with a cache of the font selected into it, so that the document model
// selects a printer font only when index, size or style change.
#pragma once

#include <cstdint>
#include <string>

#include "platform/qt/zdisplay.h"

class qPrinterDisplay : public zPrinterDisplay {
public:
    // The default printer (empty path), or a PDF file standing in for one.
    explicit qPrinterDisplay(const std::string& pdfPath = {});
    // The same printer as another printer display.
    explicit qPrinterDisplay(const qPrinterDisplay& same);
    // Restores the display's default font.
    ~qPrinterDisplay() override;

    // Whether selecting (index, size, style) would change the font: for a
    // negative index (the default font), 1 when another font is selected;
    // otherwise 0 exactly when index, size and style are the current ones.
    int isFontChange(int index, int size, uint8_t style) const;
    // Selects the font object for (index, size, style) unless it is the
    // current one; no font object, or a negative index, selects the
    // default font. Answers 1 when it selected a font, 0 when the font was
    // already selected.
    int selectFontCached(int index, int size, uint8_t style, const zFont* font);
    // The default font selected, the cache cleared (index -1).
    void resetFont();
    // The fresh state with the cache cleared too.
    void resetState() override;
    // The font list was rebuilt: the current font is at index now (-1 when
    // its face is gone), nothing selected anew.
    void moveFontIndex(int index) { fontIndex_ = index; }

    int fontIndex() const { return fontIndex_; }
    int fontSize() const { return fontSize_; }
    uint8_t fontStyle() const { return fontStyle_; }
    // The number the next print job gives its first page.
    int currentPage = 1;

private:
    int fontIndex_ = -1;
    int fontSize_ = 0;
    uint8_t fontStyle_ = 0;
};

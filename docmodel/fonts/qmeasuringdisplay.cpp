/*
 * Passes a font on to its measuring display only when face, height or style differs from the
 * recorded selection, and updates that record with each change.
 */
#include "docmodel/fonts/qmeasuringdisplay.h"

#include "platform/qt/zdisplay.h"

qMeasuringDisplay::qMeasuringDisplay() : display_(std::make_unique<zMeasureDisplay>()) {}

// Defined here because unique_ptr needs the complete zMeasureDisplay to delete it.
qMeasuringDisplay::~qMeasuringDisplay() = default;

zDisplay& qMeasuringDisplay::display() { return *display_; }

int qMeasuringDisplay::isFontChange(int faceIndex, int height, uint8_t style) const {
    return (faceIndex != face_ || height != height_ || style != style_) ? 1 : 0;
}

int qMeasuringDisplay::selectFontCached(const zFont* font, int faceIndex, int height, uint8_t style) {
    if (faceIndex < 0 || !font) {
        // A negative face_ means the default font is already selected.
        if (face_ < 0) return 0;
        display_->selectFont(nullptr);
        ++selections_;
        face_ = -1;
        height_ = 0;
        style_ = 0;
        return 1;
    }
    if (!isFontChange(faceIndex, height, style)) return 0;
    display_->selectFont(font);
    ++selections_;
    face_ = faceIndex;
    height_ = height;
    style_ = style;
    return 1;
}

// qMeasuringDisplay: the display lines are measured on, with its own record
// of the font selected into it, so that measuring selects a font only when
// the face, height or style really changes. It is always the fixed virtual
// 600-dpi measuring display of the toolkit: line breaks never depend on a
// monitor, a printer or the toolkit's platform.
#pragma once

#include <cstdint>
#include <memory>

class zDisplay;
class zFont;
class zMeasureDisplay;

class qMeasuringDisplay {
public:
    qMeasuringDisplay();
    ~qMeasuringDisplay();
    qMeasuringDisplay(const qMeasuringDisplay&) = delete;
    qMeasuringDisplay& operator=(const qMeasuringDisplay&) = delete;

    zDisplay& display();
    // 1 when selecting (face index, height, style) would change the font.
    int isFontChange(int faceIndex, int height, uint8_t style) const;
    // Selects font unless face, height and style are the current ones; a
    // negative face index or no font restores the default font. 1 when the
    // selection changed.
    int selectFontCached(const zFont* font, int faceIndex, int height, uint8_t style);
    // Selections made so far (tests: a repeated request selects nothing).
    long selections() const { return selections_; }

private:
    std::unique_ptr<zMeasureDisplay> display_;
    int face_ = -1;
    int height_ = 0;
    uint8_t style_ = 0;
    long selections_ = 0;
};

// A font of the window toolkit: a face, a height in pixels, weight, italic,
// underline and escapement. Faces are named as documents and settings name
// them (the Windows names); the toolkit resolves them to installed
// families: Arial to Liberation Sans, Times New Roman to Liberation Serif,
// Courier New to Liberation Mono, Symbol to Standard Symbols PS.
//
// Metrics are the font's own, unhinted, at the pixel size: each 1252 byte
// has an integer advance (design advance scaled and rounded), a run's width
// is the sum of its advances (no kerning, no ligatures), and ascent and
// descent are the font's Windows metrics scaled and rounded. Every display
// draws a glyph exactly at the sum of the advances before it, so what is
// measured is what is drawn, on any device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/zgeom.h"

enum : int { zFW_NORMAL = 400, zFW_BOLD = 700 };

// Character sets and pitch-and-family bits as fonts report them.
enum : uint8_t {
    zANSI_CHARSET = 0,
    zSYMBOL_CHARSET = 2,
    zDEFAULT_PITCH = 0,
    zFIXED_PITCH = 1,
    zVARIABLE_PITCH = 2,
    zFF_ROMAN = 0x10,
    zFF_SWISS = 0x20,
    zFF_MODERN = 0x30,
    zFF_DECORATIVE = 0x50,
};

struct zTextMetrics {
    int height = 0;           // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;  // height - em
    int externalLeading = 0;  // the gap the font asks between lines
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int overhang = 0;         // 0 for outline fonts; kept in every formula
    int weight = zFW_NORMAL;
    bool italic = false;
    bool underline = false;
    uint8_t pitchAndFamily = 0;  // bit 0 set: variable pitch
    uint8_t charSet = zANSI_CHARSET;
};

// One font of a face as a display lists it.
struct zFontDesc {
    std::string face;
    uint8_t pitchAndFamily = 0;
    uint8_t charSet = zANSI_CHARSET;
};

class zFont {
public:
    // height < 0: the em (character height) is -height pixels; height > 0:
    // the cell (ascent + descent) is height pixels; 0: 16 pixels.
    // escapement: tenths of a degree, counter-clockwise.
    explicit zFont(const std::string& face, int height = -16, int weight = zFW_NORMAL, bool italic = false,
                   bool underline = false, int escapement = 0, uint8_t charSet = zANSI_CHARSET,
                   uint8_t pitchAndFamily = 0);
    ~zFont();
    zFont(const zFont&) = delete;
    zFont& operator=(const zFont&) = delete;

    const std::string& faceName() const;  // as given
    std::string familyName() const;       // the installed family drawn
    int height() const;                   // as given
    int pixelSize() const;                // the em in pixels
    int weight() const;
    bool italic() const;
    bool underline() const;
    int escapement() const;
    uint8_t charSet() const;
    bool isSymbol() const;  // bytes are symbol glyphs, not 1252 characters
    bool isFixedPitch() const;

    // Integer advance of one byte; width of a run (sum of its advances).
    int advance(uint8_t byte) const;
    // The box of a byte's ink in whole pixels (rounded outwards), from the
    // top left of the cell where text drawing puts it; empty when it has
    // no ink. Some faces ink past the advance or above the cell (the
    // pieces of tall delimiters).
    zRect inkBox(uint8_t byte) const;
    int textWidth(std::string_view text) const;
    const zTextMetrics& metrics() const;

    // The desktop's fixed-pitch font at its own size (the editors' default
    // screen font), as a font of ours.
    static std::unique_ptr<zFont> desktopFixed();
    // The desktop's interface face (the one dialogs show) at `points`,
    // normal weight, as a font of ours.
    static std::unique_ptr<zFont> desktopUi(int points);
    // The installed family a face name resolves to.
    static std::string familyFor(const std::string& face);
    // The fonts of a face as a display enumerates them (one entry, or none
    // when the face is not installed).
    static std::vector<zFontDesc> enumerate(const std::string& face);

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// The clipboard: private formats for the editors' own data, text, and the
// two forms of a picture: a recording (played into an SVG document sized
// in millimetres) and a bitmap (PNG). Text is 1252 on our side and Unicode
// on the desktop's; line ends CR LF are exported as LF, and a lone LF
// comes back as CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The private formats, named after the product word.
inline constexpr const char* zCF_EDITOR = "application/x-tavoret-editor";
inline constexpr const char* zCF_DOCUMENT = "application/x-tavoret-document";
inline constexpr const char* zCF_EQUATION = "application/x-tavoret-equation";
// The picture forms.
inline constexpr const char* zCF_PICTURE = "image/svg+xml";
inline constexpr const char* zCF_BITMAP = "image/png";

class zBitmap;
class zMetafile;

// One clipboard content in several formats at once.
class zClipboardData {
public:
    void setPrivate(const std::string& format, std::string bytes) { formats_.emplace_back(format, std::move(bytes)); }
    void setText(std::string cp1252) {
        text_ = std::move(cp1252);
        hasText_ = true;
    }
    // A recording played into an SVG document of xExt by yExt hundredths
    // of a millimetre (the recording's frame filling it); false when it
    // cannot be played.
    bool setPicture(const zMetafile& picture, int32_t xExt, int32_t yExt);
    // A bitmap as PNG; false for an empty one.
    bool setBitmap(const zBitmap& bitmap);
    const std::vector<std::pair<std::string, std::string>>& formats() const { return formats_; }
    bool empty() const { return formats_.empty() && !hasText_; }
    bool hasText() const { return hasText_; }
    const std::string& text() const { return text_; }

private:
    std::vector<std::pair<std::string, std::string>> formats_;
    std::string text_;
    bool hasText_ = false;
};

class zClipboard {
public:
    // Replaces the clipboard's content.
    static bool set(const zClipboardData& data);
    static bool setText(std::string_view cp1252);
    static void clear();
    static bool hasFormat(const std::string& format);
    static bool hasText();
    // The bytes of a private format (empty when absent).
    static std::string privateData(const std::string& format);
    // The text as 1252; characters without a byte become '?'.
    static std::string text();
    static bool hasPicture();
    static bool hasBitmap();
    // The picture as a recording of the SVG document, and its size in
    // hundredths of a millimetre (0 by 0 when the document gives none).
    // False when there is none or it is no SVG document.
    static bool picture(zMetafile& into, int32_t& xExt, int32_t& yExt);
    // The bitmap; false when there is none or it cannot be read.
    static bool bitmap(zBitmap& into);
};

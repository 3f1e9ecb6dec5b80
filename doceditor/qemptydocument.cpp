// A new document's format records and their reduced, body-less form.
#include "doceditor/qemptydocument.h"

#include "docmodel/qdocrecord.h"
#include "docmodel/qstylefile.h"
#include "foundation/qstream.h"

namespace {

// Two-bit states of the keep byte and the character style bits.
constexpr uint8_t keepBits(uint8_t together, uint8_t withNext) {
    // Bits 0-1 take the first state and bits 2-3 the second: keepBits(1, 1) is 1 | 4 = 5. Nothing
    // masks the arguments, so each must lie within 0 to 3.
    return static_cast<uint8_t>(together | (withNext << 2));
}
constexpr uint8_t charBits(uint8_t underline, uint8_t italic, uint8_t bold) {
    return static_cast<uint8_t>(underline | (italic << 2) | (bold << 4));
}

}  // namespace

qEmptyDocument::qEmptyDocument(qRgb text, qRgb background, const std::string& styleFile) {
    // Fonts and colours come before the styles: readStyleFile is handed both tables, and the
    // built-in styles refer to fonts by position.
    setDefaultFonts();
    setDefaultColors(text, background);
    setDefaultStyles(styleFile);
}

// The order of the faces matters: the title styles use font index 1 (Arial) and makeDraft uses 3
// (Courier New).
void qEmptyDocument::setDefaultFonts() {
    fonts.maxCount = 222;
    for (const char* face : {"Times New Roman", "Arial", "Symbol", "Courier New"}) fonts.findOrAdd(face, -1);
}

void qEmptyDocument::setDefaultColors(qRgb text, qRgb background) {
    colors.maxCount = 222;
    // Text equal to its background could not be read, so the background becomes the text's
    // complement: 0, 0, 0 for both gives a background of 255, 255, 255.
    if (text.red == background.red && text.green == background.green && text.blue == background.blue)
        background = qRgb{static_cast<uint8_t>(~text.red), static_cast<uint8_t>(~text.green),
                          static_cast<uint8_t>(~text.blue), 0};
    // Keeps the third entry apart from the background: on 192 grey it becomes 128 grey.
    const bool grey192 = background.red == 192 && background.green == 192 && background.blue == 192;
    const qRgb grey = grey192 ? qRgb{128, 128, 128, 0} : qRgb{192, 192, 192, 0};
    // The three fixed entries are added even when two of them are equal:
    // searching starts past the ones already there.
    for (const qRgb& c : {text, background, grey}) {
        colors.firstOpen = colors.count;
        colors.findOrAdd(c);
    }
    colors.firstOpen = 3;
}

void qEmptyDocument::setDefaultStyles(const std::string& styleFile) {
    qStyleAttr& d = styles.defaultStyle;
    d.para.base.keep = keepBits(0, 0);
    d.para.base.align = 0;
    d.para.base.spaceBefore = d.para.base.spaceAfter = d.para.base.lineSpacing = 0;
    d.para.base.leftIndent = d.para.base.rightIndent = d.para.base.firstIndent = 0;
    d.chars = qCharAttr{0, 12, 0, 0, charBits(STATE_OFF, STATE_OFF, STATE_OFF)};

    if (!styleFile.empty()) {
        // Read into a local table, so a failed read leaves styles as it was and the built-in ones
        // below apply.
        qStyleTable read;
        if (readStyleFile(read, styleFile, fonts, colors)) {
            read.copyTo(styles);
            styles.defaultStyle.copyFrom(d);
            return;
        }
    }
    // Every style starts as a copy of the default; the title calls then overwrite only what sets
    // styles 1 to 3 apart.
    for (int i = 0; i < styles.count; ++i) styles.styles[i].copyFrom(d);
    auto title = [&](int i, uint8_t keep, uint8_t before, uint8_t after, uint8_t size, uint8_t bold) {
        if (styles.count <= i) return;
        qStyleAttr& s = styles.styles[i];
        s.para.base.keep = keep;
        s.para.base.spaceBefore = before;
        s.para.base.spaceAfter = after;
        s.chars.fontIndex = 1;
        s.chars.size = size;
        s.chars.styleBits = charBits(STATE_OFF, STATE_OFF, bold);
    };
    title(1, keepBits(STATE_ON, STATE_ON), 10, 2, 12, STATE_ON);
    title(2, keepBits(STATE_ON, STATE_ON), 4, 0, 10, STATE_ON);
    title(3, keepBits(STATE_ON, 0), 0, 0, 10, STATE_OFF);
}

void qEmptyDocument::makeDraft() {
    qStyleAttr& first = (styles.styles && styles.count > 0) ? styles.styles[0] : styles.defaultStyle;
    first.chars.fontIndex = 3;
    first.chars.size = 10;
    isDraft = true;
}

int qEmptyDocument::writeFormatOnly(qFileStream& stream) const {
    // The flags are replaced on a copy, so the document's own page setup keeps its flags. The
    // first write that fails ends the chain with 0.
    qPageSetup setup = pageSetup;
    setup.flags = PSF_NO_BODY;
    if (!setup.write(stream) || !styles.write(stream) || !fonts.write(stream) || !colors.write(stream)) return 0;
    return stream.good() ? 1 : 0;
}

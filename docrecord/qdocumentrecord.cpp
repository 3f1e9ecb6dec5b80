// A document record: a new document's format records, the whole record
// read and written, and its RTF export.
#include "docrecord/qdocumentrecord.h"

#include "docmodel/qparaformat.h"
#include "docmodel/qrtfout.h"

#include "docmodel/qdocrecord.h"
#include "docmodel/qstylefile.h"
#include "foundation/qstream.h"

#include <new>
#include <utility>

namespace {

// Two-bit states of the keep byte and the character style bits.
constexpr uint8_t keepBits(uint8_t together, uint8_t withNext) {
    return static_cast<uint8_t>(together | (withNext << 2));
}
// Underline takes bits 0-1, italic bits 2-3 and bold bits 4-5, so charBits(0, 0, 1) gives 16.
// Arguments are not masked: a value above 3 would spill into the next field.
constexpr uint8_t charBits(uint8_t underline, uint8_t italic, uint8_t bold) {
    return static_cast<uint8_t>(underline | (italic << 2) | (bold << 4));
}

}  // namespace

// Fonts and colors come before the styles, because reading a style file works with both tables.
qDocumentRecord::qDocumentRecord(qRgb text, qRgb background, const std::string& styleFile)
    : text_(text), background_(background) {
    setDefaultFonts();
    setDefaultColors();
    setDefaultStyles(styleFile);
    clearDocument();
}

void qDocumentRecord::setDefaultFonts() {
    fonts.maxCount = 222;
    // The order matters, since styles refer to faces by index: in an empty list Arial becomes 1,
    // used by the title styles, and Courier New 3, used by makeDraft.
    for (const char* face : {"Times New Roman", "Arial", "Symbol", "Courier New"}) fonts.findOrAdd(face, -1);
}

void qDocumentRecord::setDefaultColors() {
    colors.maxCount = 222;
    colors.setFixedColors(text_, background_);
}

void qDocumentRecord::setDefaultStyles(const std::string& styleFile) {
    qStyleAttr& d = styles.defaultStyle;
    d.para.base.keep = keepBits(0, 0);
    d.para.base.align = ALIGN_LEFT;
    d.para.base.spaceBefore = d.para.base.spaceAfter = d.para.base.lineSpacing = 0;
    d.para.base.leftIndent = d.para.base.rightIndent = d.para.base.firstIndent = 0;
    d.chars = qCharAttr{0, 12, 0, 0, charBits(STATE_OFF, STATE_OFF, STATE_OFF)};

    if (!styleFile.empty()) {
        // The file is read into a separate table, so a failed read leaves the record's styles as
        // they were and the built-in ones below are used.
        qStyleTable read;
        read.defaultStyle.copyFrom(d);
        if (readStyleFile(read, styleFile, fonts, colors)) {
            read.copyTo(styles);
            // The built-in default style is put back, so a style file can change the numbered
            // styles but not the default.
            styles.defaultStyle.copyFrom(d);
            return;
        }
    }
    for (int i = 0; i < styles.count; ++i) styles.styles[i].copyFrom(d);
    // Sets only what differs from the default just copied in. Styles past the table's end are
    // skipped: with a count of 2, style 1 is set and styles 2 and 3 are not.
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

void qDocumentRecord::makeDraft() {
    // With no style table the default style takes the draft font instead.
    qStyleAttr& first = (styles.styles && styles.count > 0) ? styles.styles[0] : styles.defaultStyle;
    first.chars.fontIndex = 3;
    first.chars.size = 10;
    isDraft = true;
}

// The const view selects the other overload; a plain call would come back here without end.
int qDocumentRecord::writeFormatOnly(qFileStream& stream) { return std::as_const(*this).writeFormatOnly(stream); }

int qDocumentRecord::writeFormatOnly(qFileStream& stream) const {
    // The no-body flag is set on a copy, so the record's own page setup stays as it is. The write
    // then stops at the first part that fails.
    qPageSetup setup = pageSetup;
    setup.flags = static_cast<uint16_t>(setup.flags | PSF_NO_BODY);
    if (!setup.write(stream) || !styles.write(stream) || !fonts.write(stream) || !colors.write(stream)) return 0;
    return stream.good() ? 1 : 0;
}

void qDocumentRecord::applyColorOptions() { colors.setFixedColors(text_, background_); }

int qDocumentRecord::readDocument(qFileStream& stream) {
    // A record that does not begin with its page setup changes nothing.
    const int ok = readDocumentRecord(doc, stream);
    if (!ok) return 0;
    // The flag describes a stream holding formats only; it is cleared here and before each full
    // write, so that it does not stay with a whole document.
    doc.setup.flags = static_cast<uint16_t>(doc.setup.flags & ~PSF_NO_BODY);
    applyColorOptions();
    // Nothing scans the text here for the faces it uses: every face read is
    // kept, so the record is written back as it was read.
    for (int i = 0; i < fonts.count; ++i) fonts.items[i].used = 1;
    modified = false;
    // A 0 from here differs from the early return: the record has already been changed by then.
    return stream.good() ? 1 : 0;
}

int qDocumentRecord::writeToProgramFile(qFileStream& stream) {
    doc.setup.flags = static_cast<uint16_t>(doc.setup.flags & ~PSF_NO_BODY);
    return writeDocumentRecord(doc, stream) && stream.good() ? 1 : 0;
}

int qDocumentRecord::writeDocumentFile(qFileStream& stream) {
    doc.setup.flags = static_cast<uint16_t>(doc.setup.flags & ~PSF_NO_BODY);
    if (!writeFrozenObjectTable) return writeToProgramFile(stream);
    // The object table writer is swapped for this one write and put back before the result is
    // looked at, so a failed write restores it too. Without a frozen writer the program file form
    // is used.
    auto fileForm = doc.writeObjectTable;
    doc.writeObjectTable = writeFrozenObjectTable;
    const int ok = writeDocumentRecord(doc, stream);
    doc.writeObjectTable = fileForm;
    return ok && stream.good() ? 1 : 0;
}

int qDocumentRecord::writeRtf(std::FILE* out) {
    qRtfOut rtf(out);
    const int ok = writeRtfDocument(doc, rtf);
    // Flushed before good() is asked, so that a failure in writing the last output counts in the
    // result.
    rtf.flush();
    return ok && rtf.good() ? 1 : 0;
}

// Leaves each section with one empty paragraph rather than an empty list. Returns 0 as soon as a
// paragraph's format cannot be allocated, before the later sections are reached.
int qDocumentRecord::clearDocument() {
    for (qParagraphList& s : doc.sections) {
        s.clear();
        auto l = std::make_unique<qEditLine>();
        l->info = new (std::nothrow) qParaSpec;
        if (!l->info) return 0;
        s.push_back(std::move(l));
    }
    return 1;
}

// The section must be a valid index, as it is used unchecked. After clearDocument the first call
// leaves one paragraph in the section, not two.
void qDocumentRecord::addParagraph(int section, const std::string& text, uint8_t style) {
    qParagraphList& s = doc.sections[std::size_t(section)];
    // A section's lone empty paragraph gives way to the first one added.
    if (s.size() == 1 && s[0]->length == 0) s.clear();
    doc.addParagraph(section, text, style);
    modified = true;
}

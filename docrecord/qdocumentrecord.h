// qDocumentRecord: a document as its file record holds it, without a window
// and without layout - the page setup, the style, font and colour tables,
// the object table and the paragraphs of the seven sections. A new one has
// the format records a new document editor sets up. It reads and writes the
// record byte for byte with the document model's records (program files,
// Report and Draft files, the reduced Draft of saved programs and module
// files) and exports RTF through the model's paragraph RTF.
//
// Objects: the object table is read and written through the hooks of the
// sections record (the toolkit side installs the kind registry's readers);
// without them only an empty table is taken. Nothing here needs a window;
// fonts are named, not looked up in the application's font list.
#pragma once

#include <string>

#include "output/qprogramdocument.h"
#include "docmodel/qdocsections.h"

class qFileStream;

class qDocumentRecord : public qProgramDocument {
public:
    qDocSections doc;
    qPageSetup& pageSetup = doc.setup;
    qStyleTable& styles = doc.styles;
    qFontTable& fonts = doc.fonts;
    qColorTable& colors = doc.colors;
    bool isDraft = false;
    bool modified = false;
    // The object table's self-contained form for Report and Draft files;
    // without it the file form is written.
    std::function<int(qFileStream&)> writeFrozenObjectTable;

    // text and background: the document options' colours (black on white
    // by default); they also replace colour entries 0 to 2 of every
    // document read. styleFile: the path of "Default.sty" to take the
    // styles from; empty, missing or unreadable gives the built-in styles.
    explicit qDocumentRecord(qRgb text = qRgb{0, 0, 0, 0}, qRgb background = qRgb{255, 255, 255, 0},
                             const std::string& styleFile = std::string());
    qDocumentRecord(const qDocumentRecord&) = delete;
    qDocumentRecord& operator=(const qDocumentRecord&) = delete;

    // Makes the document a Draft: the first style (the default style when
    // the table is empty) takes font 3 at 10 points.
    void makeDraft();
    // The page setup with PSF_NO_BODY, then the style, font and colour
    // tables; 1 when the stream's error word is still clear.
    int writeFormatOnly(qFileStream& stream) override;
    int writeFormatOnly(qFileStream& stream) const;

    int readDocument(qFileStream& stream) override;
    int writeToProgramFile(qFileStream& stream) override;
    int writeDocumentFile(qFileStream& stream) override;
    int writeRtf(std::FILE* out) override;
    int clearDocument() override;
    bool isModified() const override { return modified; }
    void markSaved() override { modified = false; }

    // Appends a paragraph of the given style to a section (tests, tools).
    void addParagraph(int section, const std::string& text, uint8_t style = 0);

private:
    qRgb text_, background_;
    void setDefaultFonts();
    void setDefaultColors();
    void setDefaultStyles(const std::string& styleFile);
    // Colour entries 0 to 2 from the document options.
    void applyColorOptions();
};

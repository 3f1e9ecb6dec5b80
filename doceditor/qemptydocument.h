// qEmptyDocument: the format records of a new, empty document - page setup,
// styles, fonts and colours as a new document editor sets them up - and
// writeFormatOnly, which stores them with the page setup flagged as having
// no body. A new module file carries its empty Report and Draft in this
// form; nothing here needs a window (fonts are named, not looked up in the
// application's font list, so their list positions are -1).
#pragma once

#include <string>

#include "docmodel/qcolortable.h"
#include "docmodel/qfonttable.h"
#include "docmodel/qpagesetup.h"
#include "docmodel/qstyletable.h"

class qFileStream;

class qEmptyDocument {
public:
    qPageSetup pageSetup;
    qStyleTable styles;
    qFontTable fonts;
    qColorTable colors;
    bool isDraft = false;

    // text and background: the document options' colours (black on white
    // by default). styleFile: the path of "Default.sty" to take the styles
    // from; empty, missing or unreadable gives the built-in styles.
    explicit qEmptyDocument(qRgb text = qRgb{0, 0, 0, 0}, qRgb background = qRgb{255, 255, 255, 0},
                            const std::string& styleFile = std::string());
    qEmptyDocument(const qEmptyDocument&) = delete;
    qEmptyDocument& operator=(const qEmptyDocument&) = delete;

    // Makes the document a Draft: the first style (the default style when
    // the table is empty) takes font 3 at 10 points.
    void makeDraft();
    // The page setup with PSF_NO_BODY, then the style, font and colour
    // tables; 1 when the stream's error word is still clear.
    int writeFormatOnly(qFileStream& stream) const;

private:
    void setDefaultFonts();
    void setDefaultColors(qRgb text, qRgb background);
    void setDefaultStyles(const std::string& styleFile);
};

// qEquation: the document object that holds one equation (kind letter
// "E"). It keeps the equation record on a tape it owns, the extents of the
// last layout on the printer and on the screen with the key that layout was
// made for (printer name, printer resolution, the document's scales and
// font size), and a bitmap of the equation for window displays. Every job
// on the equation itself - layout, measuring, painting, editing, fonts - is
// the equation service's (qEqEditor); this class answers what the
// document's line engine, editor, files, clipboard and RTF writer ask of
// an object.
//
// A numbered equation ("Equation") is full width: it takes the room the
// line engine gives it and shows its number at the right. An expression
// ("Expression") stands in the text with its baseline on the text's.
#pragma once

#include <cstdint>
#include <string>

#include "docmodel/objects/qobject.h"
#include "foundation/qstream.h"

class qEquation : public qObject {
public:
    // Records longer than this, or shorter than a record's fixed part, are
    // refused by the readers before anything is allocated for them.
    static constexpr int32_t MIN_RECORD = 5;
    static constexpr int32_t MAX_RECORD = 1048576;
    // A screen box larger than this on a side gets no cached bitmap: the
    // equation is painted straight into the window.
    static constexpr int MAX_BITMAP_SIDE = 16384;

    // An object for a document (null: a temporary the clipboard reader
    // reads into and drops), with defaults off; init makes it a new one.
    explicit qEquation(qDocInfo* document);
    ~qEquation() override;

    // A new equation: numbered or an expression, laid out first for a
    // document font size of points. The record stays empty, so the first
    // service job builds the empty equation.
    void init(int numberedEquation, int points);

    char kindLetter() override { return 'E'; }
    void kindName(std::string& out) override;
    int pixelWidth(zDisplay* display) override;
    int pixelHeight(zDisplay* display) override;
    int pixelBaseline(zDisplay* display) override;
    void computeExtents(int& printerWidthOut, int& printerAscent, int& printerDescent, int& displayWidth,
                        int& displayDescent) override;
    int editInDialog(zWindow* parent, qTape& before, qTape& after, qExModule* module, int standalone) override;
    void paint(int x, int bottom, int widthPx, int heightPx, int descent, const qDrawTarget& target,
               int equationNumber) override;
    void loadSettings(const uint8_t* bytes, int length, qExModule* module) override;
    void markUsedFontsAndColors() override;
    void remapFonts(const qFontTable& from, qFontTable& document) override;
    int read(qFileStream& stream) override;
    int write(qFileStream& stream) override;
    int writeFrozen(qFileStream& stream) override;
    void readFromTape(qTape& tape) override;
    void writeToTape(qTape& tape) override;
    int writeRtf(qRtfOut& out) override;
    int writeRtfWithNumber(qRtfOut& out, int number) override;
    int tapeSize() override;

    // The record's bytes and length (its tape's written part).
    const uint8_t* recordBytes() const { return record.buffer(); }
    int32_t recordLength() const { return int32_t(record.position()); }
    int isNumbered() const { return numbered; }

    // Screen bitmaps drawn, and computeExtents calls that laid out again or
    // found the last layout good, by all equations since start (tests and
    // benchmarks count them).
    static long bitmapsDrawn();
    static long layoutsMade();
    static long layoutsReused();

    // ---- the layout kept (see the class comment) ----
    qTape record;
    uint8_t numbered = 0;
    std::string layoutPrinterName;
    int16_t layoutPrinterDpiX = 0, layoutPrinterDpiY = 0;
    double layoutScaleX = 0, layoutScaleY = 0;
    int32_t printerWidth = 0, printerHeight = 0;
    int32_t screenWidth = 0, screenHeight = 0;
    int32_t printerBaseline = 0, screenBaseline = 0;
    int32_t printerLayoutWidth = 0, printerLayoutHeight = 0;
    int32_t screenLayoutWidth = 0, screenLayoutHeight = 0;
    int32_t bitmapWidth = 0, bitmapHeight = 0;
    int32_t docSizeUsed = 0;
    int32_t inheritsSize = 0;

private:
    // Replaces the record by n bytes (n within the limits); false when the
    // tape could not take them.
    bool takeRecord(const uint8_t* bytes, int32_t n);
    // After a read or a settings load: the next computeExtents lays out.
    void forgetLayout();
    // The box and the pixel sizes from the layout extents.
    void updateBox();
    // The document's printer name, resolution and scales as the layout key.
    void storeLayoutKey();
    bool layoutIsCurrent() const;
    // The equation into its own bitmap for window displays.
    void drawBitmap();

    qDocInfo* document_ = nullptr;
    // A numbered equation's box holds a line of the font at its place: its
    // height (external leading and height) on the screen and on the
    // printer as the line engine had it selected at the last measurement,
    // and the screen scale then (-1: not measured yet).
    int32_t lineFontScreen = -1, lineFontPrinter = -1;
    double lineFontScale = -1;
};

// Registers the equation's object kind ('E') and its maker of new
// equations; the shell calls it at start-up, tests before they read or make
// documents with equations.
void registerEquationKind();

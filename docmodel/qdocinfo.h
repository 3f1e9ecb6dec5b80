// qDocInfo: the information block every document editor embeds and hands to
// the line engine and the embedded objects - the mapping between document
// millimetres and device pixels, the page block, the style, colour and font
// tables, the displays the document is drawn and measured on, and the state
// of font selection with a font cache for each display.
//
// Lines are measured on one fixed virtual 600-dpi display (printerDisplay
// and measureDisplay, 600/25.4 pixels per mm both ways) and line heights are
// snapped to a fixed 96-dpi unit (screenYScale), so line breaks and page
// breaks never depend on a monitor, a printer or the toolkit's platform.
// xScale and yScale are the real display's.
//
// The coordinate conversions and the tables are toolkit-free; the font
// operations (createFont, selectFont, selectFontCached, refreshFontIndexes)
// are defined with the toolkit layer (docmodel/fonts/, target
// docmodel_fonts), where attachDocumentDisplays makes the displays and
// fonts.
#pragma once

#include <cstdint>
#include <string>

#include "docmodel/qcolortable.h"
#include "docmodel/qfonttable.h"
#include "docmodel/qstyletable.h"

class zDisplay;
class zFont;
class qFontServer;
class qMeasuringDisplay;
class qLineDevices;

// The font record of embedded objects (graphs, tables, variable views).
struct qObjectFont {
    uint8_t style = 0;  // bit 0 bold, bit 1 italic, bit 2 underline
    int16_t font = 0;   // font-table index
    int8_t size = 0;    // points
};

inline constexpr double MEASURE_DPI = 600.0;
inline constexpr double SNAP_DPI = 96.0;
inline constexpr double SNAP_FACTOR = 0.9999;

class qDocInfo {
public:
    void* objectList = nullptr;   // the document's object table
    qLineDevices* lineDevices = nullptr;  // not owned; null: the displays below
    int32_t viewWords[2] = {0, 0};
    int32_t showSpecialChars = 0;
    int32_t pageNumberBase = 1;
    double xScale = 0;            // pixels per mm of the display mapped to
    double yScale = 0;
    double screenYScale = SNAP_DPI / 25.4;    // the snapping unit
    double printerXScale = MEASURE_DPI / 25.4;  // the measuring display
    double printerYScale = MEASURE_DPI / 25.4;
    double pageWidth = 0;
    double bodyHeight = 0;
    double pageHeight = 0;
    double printerPage[4] = {0, 0, 0, 0};
    double leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
    double pageMargins[4] = {0, 0, 0, 0};
    double editorDoubles[2] = {0, 0};
    double xOrigin = 0;
    double yOrigin = 0;
    int32_t scrollSteps[3] = {0, 0, 0};
    int32_t deviceY = 0;
    int32_t deviceX = 0;
    double tabInterval = 0;
    int16_t useInches = 0;        // lengths shown in inches, else centimetres
    int16_t newTabKind = 0;       // qTabKind of the stop a click on the ruler sets
    qStyleTable styleTable;
    qColorTable colorTable;
    qFontTable fontTable;
    zDisplay* currentDisplay = nullptr;
    zDisplay* printerDisplay = nullptr;
    zDisplay* screenDisplay = nullptr;
    qMeasuringDisplay* measureDisplay = nullptr;  // owned (made with the fonts)
    std::string printerName;
    zFont* defaultFont = nullptr;     // owned (made with the fonts)
    int32_t curFontIndex = -1;
    int32_t curFontPixels = 0;
    int32_t lastFontPoints = 0;
    uint8_t curFontStyle = 0;
    qFontServer* screenFonts = nullptr;   // owned (made with the fonts)
    qFontServer* printerFonts = nullptr;

    qDocInfo() = default;
    ~qDocInfo();
    qDocInfo(const qDocInfo&) = delete;
    qDocInfo& operator=(const qDocInfo&) = delete;

    void docPointToDevice(double x, double y, int32_t& px, int32_t& py) const;
    void devicePointToDoc(int32_t px, int32_t py, double& x, double& y) const;
    double snapUpToPixels(double mm) const;
    // floor(points x 0.3527... x scale + 0.5); 0 for points <= 0.
    static int32_t pointsToPixels(double points, double scale);

    zFont* createFont(const qObjectFont& font, int escapement, int forPrinter);
    int selectFont(int fontIndex, int points, uint8_t style);
    int selectFontCached(int fontIndex, int points, uint8_t style);
    void refreshFontIndexes();

    // Set by the toolkit side when it makes the fonts: releases defaultFont,
    // the two caches and the measuring display.
    void (*releaseFonts)(qDocInfo&) = nullptr;
};

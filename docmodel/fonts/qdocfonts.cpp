/*
 * Gives a qDocInfo its displays and font caches and selects document fonts on them. Drawing goes
 * through selectFont, at the current display's scale; measuring goes through selectFontCached, at
 * the fixed measuring scale. Both turn a font-table index into a face-list position with
 * listIndexOf, take the font from their own cache and skip a selection already in force.
 * attachDocumentDisplays has to run first, since it creates the caches and the measuring display.
 * One application-wide face list serves all documents.
 */
#include "docmodel/fonts/qdocfonts.h"

#include <cmath>
#include <new>

#include "docmodel/fonts/qmeasuringdisplay.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qfacelist.h"
#include "platform/qt/qfontserver.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"
#include "platform/qt/zfontlist.h"
#include "platform/qt/zstringlist.h"

namespace {
// The application's font list as the font caches see it: a list of face
// names, found again by name with case ignored.
class qFaceListView : public zStringList {
public:
    int count() const override { return g_fontComboBox.count(); }
    std::string itemText(int index) const override { return g_fontComboBox.at(index); }
    int findStringExact(const std::string& text) const override { return g_fontComboBox.findExact(text); }
};

// One static view serves every font cache, so the address given to bindFaceCombo stays valid after
// the document that bound it is gone.
qFaceListView& faceListView() {
    static qFaceListView view;
    return view;
}

void releaseDocumentFonts(qDocInfo& info) {
    delete info.screenFonts;
    delete info.printerFonts;
    delete info.defaultFont;
    delete info.measureDisplay;
    // Cleared so that a second release deletes only null pointers. printerDisplay is not deleted:
    // it points into measureDisplay, which has just gone.
    info.screenFonts = info.printerFonts = nullptr;
    info.defaultFont = nullptr;
    info.measureDisplay = nullptr;
    info.printerDisplay = nullptr;
}

// The face-list position a font-table index stands for: the item's, else
// item 0's (the default item's when the table is empty). When that face is
// missing too, the list's first face stands in: measuring and drawing then
// use the same substitute at the size asked for, whatever font was
// selected before.
int listIndexOf(const qDocInfo& info, int fontIndex) {
    int li = info.fontTable.item(fontIndex).listIndex;
    if (li < 0) li = info.fontTable.item(0).listIndex;
    if (li < 0 && g_fontComboBox.count() > 0) li = 0;
    return li;
}
}  // namespace

void attachDocumentDisplays(qDocInfo& info, zDisplay* screen) {
    // On a repeated attach the earlier fonts and measuring display are freed before new ones
    // replace them.
    if (info.releaseFonts) info.releaseFonts(info);
    info.screenDisplay = info.currentDisplay = screen;
    if (screen) {
        // Pixels per millimetre: a 96-dpi screen gives 96 / 25.4, about 3.78. Without a screen the
        // scales stay as they were.
        info.xScale = screen->logPixelsX() / 25.4;
        info.yScale = screen->logPixelsY() / 25.4;
    }
    info.screenYScale = SNAP_DPI / 25.4;
    info.printerXScale = info.printerYScale = MEASURE_DPI / 25.4;
    info.measureDisplay = new qMeasuringDisplay;
    info.printerDisplay = &info.measureDisplay->display();
    info.defaultFont = new zFont("Arial", -16);
    info.screenFonts = new qFontServer;
    info.printerFonts = new qFontServer;
    info.screenFonts->bindFaceCombo(&faceListView());
    info.printerFonts->bindFaceCombo(&faceListView());
    // Index -1 records that no document font is selected, so the next selectFont with a valid
    // index cannot be skipped as a repeat.
    info.curFontIndex = -1;
    info.curFontPixels = 0;
    info.curFontStyle = 0;
    info.releaseFonts = releaseDocumentFonts;
}

void fillFontList() { g_fontComboBox.faces = zInstalledFaces(); }

const zStringList& applicationFaceList() { return faceListView(); }

void enterDefaultDocumentFonts(qFontTable& table, const std::function<int(const std::string&)>& listIndex) {
    // -2 matches neither a list position nor -1, so the first face is entered as found. The raw
    // position is remembered, not the -1 entered for it: lookups of 3, 7, 7, 4 enter 3, 7, -1, 4.
    int previous = -2;
    for (const char* face : {"Times New Roman", "Arial", "Symbol", "Courier New"}) {
        int li = listIndex ? listIndex(face) : g_fontComboBox.selectString(face);
        table.findOrAdd(face, li == previous ? -1 : li);
        previous = li;
    }
}

qFaceFacts faceFactsOf(const zDisplay* display) {
    // The lambda keeps the bare pointer, so the display must outlive it. When it returns false,
    // both output arguments are untouched.
    return [display](const std::string& face, uint8_t& pitchAndFamily, uint8_t& charset) {
        if (!display) return false;
        std::vector<zFontDesc> fonts = display->enumFonts(face);
        if (fonts.empty()) return false;
        // The RTF font table reads pitch as a text metric has it: bit 0 set
        // for a variable pitch (the toolkit lists faces with the font
        // request's pitch constants).
        pitchAndFamily = uint8_t((fonts[0].pitchAndFamily & 0xF0) |
                                 ((fonts[0].pitchAndFamily & 3) == zVARIABLE_PITCH ? 1 : 0));
        charset = fonts[0].charSet;
        return true;
    };
}

// ---------------------------------------------------------------- qDocInfo

zFont* qDocInfo::createFont(const qObjectFont& font, int escapement, int forPrinter) {
    // A negative index stands for item 0. The font is newly allocated on each call, outside the
    // caches, and the result is null when memory runs out.
    int index = font.font < 0 ? 0 : font.font;
    const std::string& face = fontTable.item(index).name;
    int height = pointsToPixels(font.size, forPrinter ? printerYScale : yScale);
    return new (std::nothrow) zFont(face, -height, (font.style & 1) ? zFW_BOLD : zFW_NORMAL, (font.style & 2) != 0,
                                    (font.style & 4) != 0, escapement);
}

int qDocInfo::selectFont(int fontIndex, int points, uint8_t style) {
    if (fontIndex < 0) return 0;
    lastFontPoints = points;
    int pixels = pointsToPixels(points, yScale);
    // Compared in pixels, not points, so a changed yScale leads to a new selection even at the
    // same point size.
    if (fontIndex == curFontIndex && pixels == curFontPixels && style == curFontStyle) return 0;
    zFont* font = screenFonts ? screenFonts->getFont(listIndexOf(*this, fontIndex), pixels, style, 0) : nullptr;
    if (font) {
        if (currentDisplay) currentDisplay->selectFont(font);
        curFontIndex = fontIndex;
        curFontPixels = pixels;
        curFontStyle = style;
        return 1;
    }
    // No font could be had: the default font is selected once and recorded as -1. If index 2 was
    // current, this call returns 1 and the next failing one returns 0.
    if (curFontIndex >= 0) {
        if (currentDisplay) currentDisplay->selectFont(defaultFont);
        curFontIndex = -1;
        curFontPixels = 0;
        curFontStyle = 0;
        return 1;
    }
    return 0;
}

int qDocInfo::selectFontCached(int fontIndex, int points, uint8_t style) {
    if (!measureDisplay) return selectFont(fontIndex, points, style);
    // Unlike selectFont, which ignores a negative index, measuring takes item 0 for it.
    if (fontIndex < 0) fontIndex = 0;
    int li = listIndexOf(*this, fontIndex);
    lastFontPoints = points;
    int pixels = pointsToPixels(points, printerYScale);
    // The key is the face-list position, not the font-table index, so two table entries that
    // resolve to the same face share one selection. Asking first also spares the cache lookup on a
    // repeat.
    if (!measureDisplay->isFontChange(li, pixels, style)) return 0;
    zFont* font = printerFonts ? printerFonts->getFont(li, pixels, style, 0) : nullptr;
    if (!font) return 0;
    return measureDisplay->selectFontCached(font, li, pixels, style);
}

void qDocInfo::refreshFontIndexes() {
    // The table looks up its faces before both caches are bound again to the same view.
    fontTable.resolveFontIndexes();
    if (screenFonts) screenFonts->bindFaceCombo(&faceListView());
    if (printerFonts) printerFonts->bindFaceCombo(&faceListView());
}

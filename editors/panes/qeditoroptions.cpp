// The program editors' options: defaults, fonts, colours, the block-mark
// bitmap and the "editor" settings line. The dialog is in qeditoropdlg.cpp.
#include "editors/panes/qeditoroptions.h"

#include <cmath>

#include "foundation/qoptionline.h"
#include "foundation/qtavinfo.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "ui/qblockdisp.h"
#include "ui/qcolorbox.h"

namespace {

// A window display's resolution, which the options use without one.
constexpr int kScreenDpi = 96;

// The usual colour of block marks. The three methods that set markColor change to black when the
// background is this same grey, so that marks stay visible.
constexpr zColor kGrey128 = zRGB(128, 128, 128);

int codeOf(const zColor& c) {
    qColorPalette palette;
    return colorToIndex(palette, qColor4From(c));
}

// code must be 1 to 16: code 1 is entry 0 and 16 is entry 15. Code 0, automatic, would give an
// index far outside the table, so callers check the range first.
zColor standardColor(int code) { return zColorFrom(standardColors()[static_cast<std::size_t>(code - 1)]); }

}  // namespace

// The fourth byte is set to 0, and zColorFrom drops it on the way back.
qColor4 qColor4From(zColor c) {
    return qColor4{static_cast<uint8_t>(zRed(c)), static_cast<uint8_t>(zGreen(c)), static_cast<uint8_t>(zBlue(c)), 0};
}

zColor zColorFrom(const qColor4& c) { return zRGB(c.red, c.green, c.blue); }

// The bitmap comes after colours and font because it needs the cell size and the mark colours.
// display serves the bitmap alone.
void qEditorOptions::makeDefaults(const zDisplay* display) {
    textCode = keywordCode = commentCode = backgroundCode = 0;
    setDefaultColors();
    setDefaultFont();
    markBitmap = makeMarkBitmap(display);
    undoLevels = 25;
}

// screenFont and keywordFont only borrow from the owned fonts, so both are set again as soon as
// the old ones are replaced. Keywords share the normal font here, hence boldKeywords 0.
void qEditorOptions::setDefaultFont() {
    ownKeywordFont.reset();
    ownNormalFont = zFont::desktopFixed();
    screenFont = keywordFont = ownNormalFont.get();
    const zTextMetrics& m = ownNormalFont->metrics();
    charWidth = m.aveCharWidth;
    charHeight = m.height;
    faceName = "Default";
    pointSize = 10;
    boldKeywords = 0;
}

void qEditorOptions::setFont(const zDisplay* display, const std::string& face, int32_t points, int32_t bold) {
    const int dpi = display ? display->logPixelsY() : kScreenDpi;
    // Points to pixels, rounded to the nearest: 10 points at 96 dpi give 13.33, plus 0.5 is 13.83,
    // cut to 13.
    const int h = static_cast<int>(std::trunc(static_cast<double>(dpi) * points / 72.0 + 0.5));
    auto normal = std::make_unique<zFont>(face, -h, zFW_NORMAL);
    std::unique_ptr<zFont> bolder;
    if (bold) bolder = std::make_unique<zFont>(face, -h, zFW_BOLD);
    const zTextMetrics& m = normal->metrics();
    if (bolder) {
        const zTextMetrics& b = bolder->metrics();
        // Keywords must keep the cell grid: a bold face of another cell
        // would push the text after them off its columns.
        if (b.aveCharWidth != m.aveCharWidth || b.height != m.height) bolder.reset();
    }
    charWidth = m.aveCharWidth;
    charHeight = m.height;
    // Frees the fonts that screenFont and keywordFont still point to; both must be set again
    // before anything draws.
    ownNormalFont = std::move(normal);
    ownKeywordFont = std::move(bolder);
    screenFont = ownNormalFont.get();
    // When the bold face was dropped, keywords use the normal font, while boldKeywords still
    // records what was asked for and is saved that way.
    keywordFont = ownKeywordFont ? ownKeywordFont.get() : ownNormalFont.get();
    faceName = face;
    pointSize = points;
    boldKeywords = bold;
}

void qEditorOptions::setDefaultColors() {
    const zApp& app = zApp::instance();
    textCode = 0;
    text = app.sysColor(zCOLOR_WINDOWTEXT);
    backgroundCode = 0;
    background = app.sysColor(zCOLOR_WINDOW);
    // Blue keywords and green comments turn red on a background of their own colour, where they
    // could not be read.
    keyword = background == zRGB(0, 0, 255) ? zRGB(255, 0, 0) : zRGB(0, 0, 255);
    keywordCode = codeOf(keyword);
    comment = background == zRGB(0, 128, 0) ? zRGB(255, 0, 0) : zRGB(0, 128, 0);
    commentCode = codeOf(comment);
    backgroundCopy = background;
    textCopy = text;
    markColor = background == kGrey128 ? zRGB(0, 0, 0) : kGrey128;
}

// Both arrays run in the order text, keyword, comment, background. Codes and colours are stored as
// given, without a check that they match, and the mark bitmap is not redrawn.
void qEditorOptions::setColors(const int32_t codes[4], const zColor colors[4]) {
    textCode = codes[0];
    keywordCode = codes[1];
    commentCode = codes[2];
    backgroundCode = codes[3];
    text = colors[0];
    keyword = colors[1];
    comment = colors[2];
    background = colors[3];
    backgroundCopy = background;
    textCopy = text;
    markColor = background == kGrey128 ? zRGB(0, 0, 0) : kGrey128;
}

// Code 0 means automatic: text, keyword and comment follow the window text colour, the background
// the window colour. Colours under other codes stay.
void qEditorOptions::refreshAutoColors() {
    const zApp& app = zApp::instance();
    const zColor t = app.sysColor(zCOLOR_WINDOWTEXT);
    if (textCode == 0) text = t;
    if (keywordCode == 0) keyword = t;
    if (commentCode == 0) comment = t;
    if (backgroundCode == 0) background = app.sysColor(zCOLOR_WINDOW);
    backgroundCopy = background;
    textCopy = text;
    markColor = background == kGrey128 ? zRGB(0, 0, 0) : kGrey128;
}

// The borrowed pointers are cleared before their fonts go. setFont or setDefaultFont must run
// before the fonts are used again.
void qEditorOptions::releaseFonts() {
    screenFont = keywordFont = nullptr;
    ownKeywordFont.reset();
    ownNormalFont.reset();
}

// Only answers the new bitmap; storing it in markBitmap is left to the caller.
int qEditorOptions::makeMarkBitmap(const zDisplay* display) const {
    return makeBlockMarkBitmap(const_cast<zDisplay*>(display), charWidth, charHeight, qColor4From(markColor),
                               qColor4From(background), qColor4From(backgroundCopy), qColor4From(textCopy));
}

// The order must match readLine: face, size, bold, the four codes, then red, green and blue for
// each code that is 17, then the undo levels. With only the keyword at 17 and pure red, 255, 0 and
// 0 stand between the codes and the levels.
std::string qEditorOptions::settingsLine() const {
    qOptionLineWriter w;
    w.text(faceName).text(",").text(std::to_string(pointSize));
    w.number(boldKeywords).number(textCode).number(keywordCode).number(commentCode).number(backgroundCode);
    const int32_t codes[4] = {textCode, keywordCode, commentCode, backgroundCode};
    const zColor colors[4] = {text, keyword, comment, background};
    for (int i = 0; i < 4; ++i)
        if (codes[i] == 17) w.number(zRed(colors[i])).number(zGreen(colors[i])).number(zBlue(colors[i]));
    w.number(undoLevels);
    return w.line();
}

void qEditorOptions::readLine(const std::string& stored) {
    const std::string line = qOptionBufferLine(stored);
    if (line.empty()) return;
    qOptionLineReader r(line);
    const std::string face = r.nameUntil(',', 79);
    const char separator = r.take();
    int32_t points = pointSize, bold = boldKeywords;
    r.number(points);
    r.number(bold);
    // Drops the whole line, colours and undo levels included, before anything has changed. Sizes 4
    // and 127 pass, 3 and 128 do not.
    if (separator != ',' || points < 4 || points > 127) return;
    if (face != faceName || points != pointSize || bold != boldKeywords) {
        // "Default" names the desktop's fixed font, which no face name finds.
        if (face == "Default") setDefaultFont();
        else setFont(nullptr, face, points, bold);
    }
    int32_t codes[4] = {textCode, keywordCode, commentCode, backgroundCode};
    zColor colors[4] = {text, keyword, comment, background};
    // All four codes come before the first colour values, so they are read in a loop of their own.
    for (int32_t& c : codes) r.number(c);
    for (int i = 0; i < 4; ++i) {
        // The three values must be taken from the line here, or the numbers after them would be
        // read out of place.
        if (codes[i] == 17) {
            int32_t rgb[3] = {zRed(colors[i]), zGreen(colors[i]), zBlue(colors[i])};
            for (int32_t& v : rgb) r.number(v);
            colors[i] = zRGB(rgb[0], rgb[1], rgb[2]);
        } else if (codes[i] >= 1 && codes[i] <= 16) {
            colors[i] = standardColor(codes[i]);
        } else if (codes[i] > 17) {
            // Text and background fall back to automatic; keyword and comment
            // keep the colour they have, under its own code.
            codes[i] = (i == 0 || i == 3) ? 0 : codeOf(colors[i]);
        }
    }
    // Stored before refreshAutoColors, which decides by these fields and not by the local array.
    textCode = codes[0];
    keywordCode = codes[1];
    commentCode = codes[2];
    backgroundCode = codes[3];
    refreshAutoColors();
    // Automatic entries take the colours just refreshed, the others those read from the line. With
    // text code 0 and keyword code 5, text is the system colour and keyword is standard entry 4.
    const zColor autoColors[4] = {textCode == 0 ? text : colors[0], keywordCode == 0 ? keyword : colors[1],
                                  commentCode == 0 ? comment : colors[2], backgroundCode == 0 ? background : colors[3]};
    setColors(codes, autoColors);
    makeMarkBitmap();
    // Read into a copy, so undoLevels changes only when number reports success.
    int32_t levels = undoLevels;
    if (r.number(levels)) undoLevels = levels;
}

// If no text comes back for the setting, readLine leaves all options as they are.
void qEditorOptions::read(const qTavInfo& info) {
    std::string line;
    info.readSetting("editor", line);
    readLine(line);
}

// The key must stay the same as the one in read.
bool qEditorOptions::write(const qTavInfo& info) const { return info.appendSetting("editor", settingsLine().c_str()); }

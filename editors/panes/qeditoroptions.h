// qEditorOptions: the font, colours and undo depth of every program
// editor, the message pane and the input-file editor, with their settings
// line "editor" and the Editor Options dialog (qeditoropdlg.h). One
// instance serves the application (qProgEditor::options()); the shell
// gives it its defaults (makeDefaults), reads its line at start-up and
// writes it at exit. Leans on the toolkit's fonts, the colour box's
// standard colours and the block-mark bitmap of ui/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/zfont.h"
#include "platform/qt/zgeom.h"

class qTavInfo;
class zDisplay;
class zWindow;

struct qEditorOptions {
    // The fonts the editors are built with: the keyword font is the normal
    // font unless keywords are bold and the bold face keeps the cell.
    zFont* screenFont = nullptr;
    zFont* keywordFont = nullptr;
    zColor text = zRGB(0, 0, 0);
    zColor keyword = zRGB(0, 0, 128);
    zColor comment = zRGB(0, 128, 0);
    zColor background = zRGB(255, 255, 255);
    zColor selectedText = zRGB(255, 255, 255);
    zColor selectionBackground = zRGB(0, 0, 128);
    int undoLevels = 25;

    // ---- what the dialog and the settings line keep ----
    // 1 when the block-mark bitmap could be made with these options.
    int32_t markBitmap = 0;
    // The normal font's average character width and height.
    int32_t charWidth = 0, charHeight = 0;
    // "Default": the desktop's fixed font at its own size, 10 points.
    std::string faceName = "Default";
    int32_t pointSize = 10;
    int32_t boldKeywords = 0;
    // Colour codes: 0 automatic, 1-16 standard, 17 custom.
    int32_t textCode = 0, keywordCode = 11, commentCode = 3, backgroundCode = 0;
    // Copies of the background and text colours, and the mark colour the
    // block marks are drawn in (black on a grey-128 background).
    zColor backgroundCopy = zRGB(255, 255, 255), textCopy = zRGB(0, 0, 0), markColor = zRGB(128, 128, 128);
    // The fonts these options made (screenFont and keywordFont point into
    // them once the options chose a font; null until then).
    std::unique_ptr<zFont> ownNormalFont, ownKeywordFont;

    // The defaults of a new session: automatic text and background, blue
    // keywords, green comments, the "Default" font, 25 undo levels, and
    // the block-mark bitmap made for them. display: the main window's
    // (null: the desktop's colours at 96 dots per inch).
    void makeDefaults(const zDisplay* display = nullptr);
    // "Default" at 10 points, not bold: one font object around the desktop's
    // fixed font; the cell from its metrics.
    void setDefaultFont();
    // A face at a point size, with bold keywords or not. The keyword font
    // falls back to the normal one when its average width or height differs.
    void setFont(const zDisplay* display, const std::string& face, int32_t points, int32_t bold);
    // Automatic text and background, keyword blue (red on a blue
    // background), comment green (red on a green one).
    void setDefaultColors();
    // Stores the four codes and colours (normal text, keyword, comment,
    // background); the copies and the mark colour follow.
    void setColors(const int32_t codes[4], const zColor colors[4]);
    // Every colour whose code is 0 takes the desktop's colour now (text
    // colour for text, keyword and comment, base colour for background).
    void refreshAutoColors();
    // Shut-down: the fonts go (and the editors' pointers with them) while
    // the toolkit still lives.
    void releaseFonts();
    // Makes the application's block-mark bitmap for these options; 1 when
    // it was made.
    int makeMarkBitmap(const zDisplay* display = nullptr) const;

    // The "editor" line, and taking one (an empty line changes nothing, nor
    // does one whose size is outside 4 to 127).
    std::string settingsLine() const;
    void readLine(const std::string& line);
    // Reads the "editor" section (a missing one changes nothing) and
    // appends it.
    void read(const qTavInfo& info);
    bool write(const qTavInfo& info) const;

    // Runs the Editor Options dialog over the parent (null: the main
    // window); 1 when the user pressed OK and the options took the choices.
    int edit(zWindow* parent = nullptr);
};

// Red, green and blue of a toolkit colour as a colour box's colour, and back.
struct qColor4;
qColor4 qColor4From(zColor c);
zColor zColorFrom(const qColor4& c);

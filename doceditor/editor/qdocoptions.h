// What a document editor takes from the application shell: the document
// options (view and layout defaults of new documents, document colours,
// undo depth), the font list of the format bar, the install folder where
// "Default.sty" lives, and how the editor's ruler is made. The shell fills
// one qDocEditorEnv at start-up; until it exists, editors and tests use the
// built-in defaults below (black on white, ruler shown, widow and orphan
// control on, 25 undo levels).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "docmodel/qcolortable.h"

class qDocEditor;
class qProgStatusBar;
class qDocInfo;
class qDocRuler;
class qDocBar;
class qDocSpeller;
class qTavInfo;
class zWindow;

// The shell's document options, fields in the order of its settings line.
struct qDocumentOptions {
    int32_t built = 1;
    int32_t viewRuler = 1;
    int32_t viewMargins = 0;
    int32_t viewWholePage = 0;
    int32_t viewSpecialChars = 0;
    int32_t avoidWidows = 1;
    int32_t avoidOrphans = 1;
    int32_t updateFields = 1;
    int32_t usePrinterPage = 1;
    int32_t units = 0;  // 0 inch, 1 centimetre
    qRgb foreground{0, 0, 0, 0};
    qRgb background{255, 255, 255, 0};
    qRgb fieldColor{128, 128, 128, 0};
    qRgb markerColor{255, 0, 0, 0};
    int32_t foregroundCode = 0;
    int32_t backgroundCode = 0;
    int32_t fieldCode = 8;
    int32_t undoLevels = 25;

    // Foreground and background automatic (codes 0) with the desktop's text
    // and base colours (without a desktop, black on white).
    void setDefaultColors(bool fromDesktop = true);
    // The defaults of a new session: the default colours, the field colour
    // grey 128 (192 on a grey-128 background), the marker colour red (green
    // on a red background), the view and layout switches above, 25 undo
    // levels.
    void makeDefaults(bool fromDesktop = true);
    // The "document" settings line, and taking one (an empty line changes
    // nothing; a field that cannot be read keeps its value, and so do the
    // fields after it).
    std::string settingsLine() const;
    void readLine(const std::string& line);
    // Reads the "document" section (a missing one changes nothing) and
    // appends it.
    void read(const qTavInfo& info);
    bool write(const qTavInfo& info) const;
    // Runs the Document Options dialog over the parent (null: the main
    // window); 1 when the user pressed OK and the options took the choices.
    int edit(zWindow* parent = nullptr);
};

// What the print manager tells of its printer (all in printer pixels):
// whether it is ready, its logical resolution, the printable area, the
// physical page and the printing offset, and the device name.
struct qPrinterFacts {
    int ready = 0;
    int dpiX = 0, dpiY = 0;
    int printableWidth = 0, printableHeight = 0;
    int pageWidth = 0, pageHeight = 0;
    int offsetX = 0, offsetY = 0;
    std::string name;
};

struct qDocEditorEnv {
    qDocumentOptions options;
    // The format bar's font list: the index of a face name, -1 when absent.
    // Empty: the installed faces in the toolkit's order.
    std::function<int(const std::string&)> fontListIndex;
    // Where "Default.sty" is looked for (ends with a slash; empty: none).
    std::string installDir;
    // Makes the editor's ruler; null when it cannot (the editor then fails
    // with status 0x2). Empty: the editor's own ruler strip.
    std::function<std::unique_ptr<qDocRuler>(qDocEditor&, qDocInfo&, int height)> makeRuler;
    // The screen resolution in dots per inch; 0 or below: the display's.
    // (A display that reports none is what a resolution of -1 stands for.)
    int dpiX = 0, dpiY = 0;
    // Shows a message on the application's status bar (empty: none).
    std::function<void(const std::string&)> statusMessage;
    // The application's status bar: messages and the page of pages go
    // there when it is set.
    qProgStatusBar* statusBar = nullptr;
    // The print manager's printer (empty: no printer, the page is A4).
    std::function<qPrinterFacts()> printerFacts;
    // The application's document bar: it shows the attributes at the caret
    // or over the selection (null: none).
    qDocBar* docBar = nullptr;
    // The application-wide typing mode: 1 insert, 0 overwrite.
    int32_t insertMode = 1;
    // The application's speller (empty: none, never open). isOpen: a
    // spelling check of some document holds it; isDialogActive: its dialog
    // waits for the user's answer; close ends it. service: the speller
    // that spelling checks use (null: none); the three answers fall back
    // on it when they are empty.
    struct Speller {
        std::function<bool()> isOpen;
        std::function<bool()> isDialogActive;
        std::function<void()> close;
        qDocSpeller* service = nullptr;
    } speller;
    // Whether the equation service can take an equation (empty: not ready,
    // and Insert Equation and Expression stay grayed).
    std::function<bool()> equationReady;
};

// The speller's and the equation service's answers (false without one).
bool docSpellerOpen();
bool docSpellerDialogActive();
// The speller of spelling checks (null: none).
qDocSpeller* docSpeller();
bool docEquationReady();

// Stores the typing mode and shows "Insert" or "Overwrite" on the status bar
// (the Insert key passes the negation of the current mode).
void applyInsertMode(int insert);
// The typing mode: 1 insert, 0 overwrite.
int docInsertMode();

// The application's environment for document editors (defaults until the
// shell sets it).
qDocEditorEnv& docEditorEnv();

// qMain: the application's main frame, the program frame (qProgramFrame)
// grown into the whole start-up and shut-down. Its constructor shows the
// splash, builds the global objects (createGlobals: print manager, date
// texts, equation service, speller, the five option objects, the bars),
// places the frame from the "desktop" settings line, and reopens the
// programs that were open when Tavoret last closed, or the programs named
// on the command line; a missing global object stops the start-up with
// "Error while initializing Tavoret: Quitting!" and its code, and then
// nothing is written to the settings file. Its destructor writes the
// settings file and the option lines (destroyGlobals).
//
// While Tavoret runs, qMain places new program windows in a cascade, numbers
// untitled programs from the open ones, refuses New and Open when memory is
// very low, and switches menus and bars back to their no-program state at
// the first idle moment after the last program window closed (a New before
// that only beeps). It answers the desktop session's question before a
// log-out and repaints the documents when the local date changes.
//
// appMain is the window program's whole main routine.
//
// Leans on program/panes/qprogramframe (menus, bars, commands), the option
// objects of program/, editors/panes/, doceditor/editor/, equations/ and
// shell/, the speller, the print manager and the equation service.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "program/panes/qprogramframe.h"
#include "shell/qdictionaryoptions.h"

class qPrintManager;
class qSpeller;
class zSplashWindow;

// The start-up failure code: 0x200 and one bit a missing global object.
enum : int {
    qSTARTUP_BASE = 0x200,
    qSTARTUP_SETTINGS = 0x001,
    qSTARTUP_PRINT_MANAGER = 0x002,
    qSTARTUP_CLIPBOARD = 0x004,
    qSTARTUP_SPELLER = 0x008,
    qSTARTUP_EQUATIONS = 0x010,
    qSTARTUP_DATE = 0x020,
    qSTARTUP_MENUS = 0x040,
    qSTARTUP_BARS = 0x080,
    qSTARTUP_OPTIONS = 0x100,
};

// What the start-up takes from outside; tests replace the clock and make
// global objects fail.
struct qStartup {
    // The program paths of the command line.
    std::vector<std::string> paths;
    // Milliseconds of a clock for the splash's least time (null: the steady
    // clock).
    std::function<int64_t()> clock;
    // The clock of the local date (null: the system's).
    std::function<std::time_t()> dateClock;
    // Global objects whose making fails (qSTARTUP_ bits), as when memory is
    // short: the start-up then reports them.
    int failing = 0;
    // Where the print manager prints when the desktop has no printer: a PDF
    // file (empty: "Tavoret.pdf" in the user's home folder).
    std::string pdfPrinterPath;
};

class qMain : public qProgramFrame {
public:
    static constexpr int kSplashMs = 1000;
    static constexpr int kCascadeStep = 20;
    static constexpr int kCascadeLimit = 60;
    // How long the status line keeps the place a print into a PDF went.
    static constexpr int kPrintedMessageMs = 5000;

    qMain(qTavInfo& info, qStartup startup = {});
    ~qMain() override;

    // 0 after a good start-up, else the failure code (the message was
    // shown and the loop told to quit).
    int startupCode() const { return startupCode_; }
    // The text the failure code is shown in.
    static std::string failureText(int code);

    // Opens the program at path in a new window at the next cascade place
    // (a new untitled program for an empty path), minimised and not
    // activated with minimized set; quiet: a missing file says nothing.
    // 0 only when a window was built but could not load its file; a refusal
    // (memory, a pending menu reset: a beep) answers 1.
    int openProgramFile(const std::string& path, bool minimized, bool quiet) override;
    // One more than the highest untitled number among the open programs.
    int nextUntitledNumber() const;
    int programCount() const { return static_cast<int>(programWindows().size()); }
    // Every program window asked to close under the caption; with remember
    // set the active one first, and the closed titled ones are kept to
    // reopen. False when one refused (those closed before it stay closed).
    bool queryCloseAll(const std::string& caption, bool remember);
    // Close All is the frame's own: every window asked in turn under
    // "Close All", nothing remembered; the rest as the program frame has it.
    int onCommand(int id, int code) override;
    bool onClose() override;
    // The system's fonts changed: the font-name list rebuilt (the printer's
    // current font kept on its name), the document bar's font box, the
    // equation fonts and every program window's documents.
    void onFontsChanged() override;
    void destroyProgram(qProgram* program) override;
    // Help About: the About box, modally.
    void showAbout() override;

    // The menu reset after the last program window closed.
    void scheduleMenuReset();
    void runPendingMenuReset();
    void resetMenus();
    bool menuResetPending() const { return menuResetPending_; }
    int cascadeX() const { return cascadeX_; }
    int cascadeY() const { return cascadeY_; }
    // The local date changed: every program's documents repaint (their
    // date fields). Checked once a minute.
    void checkDate();
    // The desktop session asks before it ends: false when a window refused.
    bool queryEndSession();

    // The global objects of the shell.
    qDictionaryOptions dictionary;
    qSpeller* speller() const { return speller_.get(); }
    qPrintManager* printManagerMade() const { return printManager_.get(); }
    const std::string& dictionaryFolder() const { return dictFolder_; }

private:
    int createGlobals();
    void destroyGlobals();
    void place();
    void reopenPrograms();
    void recordPlacement();

    qStartup startup_;
    int startupCode_ = 0;
    int cascadeX_ = 0, cascadeY_ = 0;
    bool menuResetPending_ = false;
    bool idleTask_ = false;
    bool equationsStarted_ = false;
    int dateTimer_ = 0;
    int dateStamp_ = 0;
    std::string dictFolder_;
    std::unique_ptr<qPrintManager> printManager_;
    std::unique_ptr<qSpeller> speller_;
};

// The window program: the toolkit, the user interface, the main frame and
// its message loop; answers the process's exit code.
int appMain(int argc, char** argv);

// qProgramFrame: an MDI main frame that hosts program windows - the menu
// bar built from the command table (one QAction a command id through
// zMenu), the accelerators (one QShortcut each, sending the id with code 1),
// the program tool bar and status bar, and what a program window asks of
// its frame (qMainFrame). Tests host their windows in it, and apps/tavoret
// until the application shell's main frame takes its place.
//
// Menus ask the active program window for their states as they open
// (qProgram::updateMenus). Commands the frame does not answer itself (New,
// Open, Close All, Exit, the recent files, the options, help, the child
// list of the Window menu) go to the active program window's onCommand.
//
// Leans on ui/qmdiframe (the frame bases), ui/qappmenu, the bars, the
// settings store (qTavInfo: recent files, programs to reopen) and qProgram.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "program/panes/qcharmapwindow.h"
#include "program/panes/qmainframe.h"
#include "program/panes/qprogcommands.h"
#include "program/panes/qprogram.h"
#include "program/qdesktopoptions.h"
#include "ui/qappmenu.h"
#include "ui/qdocbar.h"
#include "ui/qhelpfile.h"
#include "ui/qhelpviewer.h"
#include "ui/qmdiframe.h"

class qTavInfo;

class qProgramFrame : public qMDIAppFrame, public qMainFrame {
public:
    // info: the settings store (recent files, programs to reopen); the
    // caller keeps it for the frame's life.
    // makeBars: the program bar, the document bar and the status bar are
    // made now (else the shell's start-up makes them with makeBars).
    explicit qProgramFrame(qTavInfo& info, const std::string& title = "Tavoret", bool makeBars = true);
    ~qProgramFrame() override;

    // What a program window of this frame shares with the others.
    qProgramBars bars();
    qAppMenu& menu(qMenuId id) { return *menus_[static_cast<std::size_t>(id)]; }
    qToolBar& toolBar() { return *toolBar_; }
    // The document bar, under the program bar.
    qDocBar& docBar() { return *docBar_; }
    qProgStatusBar& statusBar() { return *statusBar_; }
    qTavInfo& info() { return info_; }

    // ---- program windows ----
    // A new untitled program "Program<n>", shown and activated; null when
    // it could not be built.
    qProgram* newProgram();
    // The program file at path in a new window (its reason shown when it
    // cannot be opened, "File not found." only unless quiet); null then.
    qProgram* openProgram(const std::string& path, bool quiet = false);
    // Takes a window made elsewhere and shows it (minimised without
    // activation when minimized is set); null for a window whose
    // construction failed (it is destroyed).
    qProgram* adopt(std::unique_ptr<qProgram> program, bool minimized = false);
    // Every program window asked to close, in creation order, its questions
    // under the caption ("Close All", or "Exit" when the frame closes);
    // false when one refused.
    bool closeAll(const std::string& caption = "Close All");
    // The printer changed: every program window follows.
    void notifyPrinterChanged();

    int onCommand(int id, int code) override;
    void onChildActivated(zMDIChildFrame* child) override;
    void onChildClosed(zMDIChildFrame* child) override;
    void onSystemColorsChanged() override;
    void onFontsChanged() override;
    // Exit: the open programs are remembered for the next start, then every
    // window is asked to close; the settings file is written when all went.
    bool onClose() override;

    // ---- qMainFrame ----
    zMenu* menuHolding(int id) const override;
    void setProgramMenus() override;
    void setDocumentMenus() override;
    void addRecentFile(const std::string& path) override;
    qLastPrograms& programsToReopen() override;
    int broadcastFileSaved(qProgram* sender, const std::string& path) override;
    std::vector<qProgram*> programWindows() const override;
    qProgram* activeProgram() const override;
    void programActivated(qProgram* program) override;
    void destroyProgram(qProgram* program) override;
    int showHelpContents() override;
    int showHelpSearch() override;
    int showHelpKeyword(const std::string& keyword) override;
    int showHelpTopic(int topic) override;
    int showHelpPopup(int topic) override;
    bool charMapOpen() const override { return charMapShown; }
    void attachCharMap(qDocumentPane* document) override;
    bool panesAutoSize() const override { return desktop.panesAutoSize != 0; }
    bool ignoreCompilerWarnings() const override { return desktop.ignoreWarnings != 0; }
    uint64_t availableMemory() const override;

    // ---- state a user changes through the menus (tests set it) ----
    // The desktop options: panes auto-size and the compiler warnings are
    // the Options menu's; the shell reads and writes their settings line.
    qDesktopOptions desktop;
    // The menu form the bar shows: 0 program editor, 1 document (Insert,
    // Format and Tools shown; Delete Line, Block and Fold, Go to Line and Go
    // to Execution point hidden; Go to Page shown).
    int menuForm = 0;
    // The help file ("tavoret.hlp" in the install directory) and the one
    // help viewer of the application, which serves it.
    qHelpFile helpFile;
    qHelpViewer& helpViewer() { return *helpViewer_; }
    // The Character Map window: whether it is open and the document it
    // follows.
    bool charMapShown = false;
    qDocumentPane* charMapDocument = nullptr;
    // Tools Character Map: makes the one map when none is open (the
    // installed factory's; none without one) and points it at the active
    // program window's document (qprogramframe_charmap.cpp).
    void openCharMap();
    // The map closed: the next command makes a new one.
    void forgetCharMap();
    qCharMapWindow* charMap() const { return charMap_.get(); }
    // The commands that first ask for memory (New, Open, Printer Setup,
    // the Options commands, Dictionary, Character Map).
    static bool isGuardedCommand(int id);
    static constexpr uint64_t kMemoryGuardBytes = 262144;
    // At least 256 KiB available: true; else "Memory is very low." and
    // false.
    bool memoryGuard();
    // File Open: the open-file form over the five kinds a program window
    // opens, starting in openFolder; a file that does not load asks again.
    void fileOpen();
    // Opens the file at path in a new program window (a new untitled
    // program for an empty path); 0 only when a window was built but could
    // not load the file. The shell's main frame adds placement, the memory
    // guard and the menu reset's refusal.
    virtual int openProgramFile(const std::string& path, bool minimized, bool quiet);
    // Printer Setup: the print manager's setup dialog, then every program
    // window follows the printer at the next turn of the loop; without a
    // printer "No Printers Installed!".
    void printerSetup();
    bool printerChangePending = false;
    // Help About.
    virtual void showAbout();
    // The program bar, the document bar and the status bar built and shown,
    // or removed, by the desktop flags.
    void showProgramBar();
    void showDocumentBar();
    void showStatusBar();
    void showBars();
    // The folder File Open starts in (ends with '/'; empty: the current one).
    std::string openFolder;
    // Exit writes the recent files and the programs to reopen (the shell's
    // main frame writes them with its options when it goes).
    bool writeSettingsOnClose = true;
    // Replaces the memory probe (null: availablePageFileMemory).
    std::function<uint64_t()> memoryProbe;
    // The path Open asks for (null: the open-file form).
    std::function<std::string()> openPathProbe;
    // The Tools menu's Dictionary command (null: the command does nothing).
    std::function<void()> dictionaryCommand;
    // Options Editor: the Editor Options dialog; on OK every program
    // window takes the new font, colours and undo depth.
    void editEditorOptions();
    // Options Document: the installed documents' options dialog; on OK
    // every program window's Report and Draft take the colours and undo
    // depth (the view switches reach documents made from now on).
    void editDocumentOptions();

protected:
    // Makes the three bars; false when one could not be made.
    bool makeBars();
    bool barsMade() const { return toolBar_ && docBar_ && statusBar_; }
    // Takes a window made elsewhere and shows it with its frame at rect of
    // the client area (maximised when the others are), or minimised
    // without activation; null for a window whose construction failed.
    qProgram* adoptAt(std::unique_ptr<qProgram> program, const zRect& rect, bool minimized);
    // Every program window destroyed now, the last first.
    void destroyAllPrograms();

private:
    std::unique_ptr<qProgram>* find(const qProgram* program);
    void removeNow(qProgram* program);
    void updateOptionChecks();
    void showMenuForm(int form);

    qTavInfo& info_;
    // The menus by qMenuId; the Window menu is the frame base's.
    std::array<qAppMenu*, qMenuCount> menus_{};
    std::vector<std::unique_ptr<qAppMenu>> ownMenus_;
    // The Window menu's Editor pop-up: Main and the modules' entries.
    qAppMenu* editorMenu_ = nullptr;
    std::unique_ptr<qToolBar> toolBar_;
    std::unique_ptr<qDocBar> docBar_;
    std::unique_ptr<qProgStatusBar> statusBar_;
    std::unique_ptr<qHelpViewer> helpViewer_;
    qProgram* active_ = nullptr;
    int untitledCount_ = 0;
    // A window was maximised when the next one began to be made.
    bool maximizeNext_ = false;
    std::vector<qProgram*> dying_;
    // Last: the windows go before the bars and menus they use.
    std::vector<std::unique_ptr<qProgram>> programs_;
    // The Character Map, and the one that closed (kept until the next
    // command: it reports its closing from its own code).
    std::unique_ptr<qCharMapWindow> charMap_, closedCharMap_;
};

// qProgram: the program window, one per open program - an MDI child whose
// client area holds three areas split by two bars: the bottom area (the
// message pane), the document area (Report and Draft over their tab strip)
// and the module area (the program pane of the shown part over the module
// tab strip). This class holds what the window's panes, tabs, splitters,
// reports, caption, command states, module dialog and inspector rely on;
// compiling, running and the program file are the run control's.
//
// It leans on the message pane (qMsgEditor), the module tree (qModuleEntry,
// qModuleList), the shared program tool bar and status bar, and the module
// editors through qModuleEditor (each also a qPane).
//
// qproglayout.cpp: pane layout, splitters and bar drags.
// qprogreports.cpp: reports, caption and command states.
// qprogtabs.cpp: module tabs, module menu, tab selection, module actions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/qfilename.h"
#include "editors/panes/qprogramsite.h"
#include "program/panes/qmsgeditor.h"
#include "program/panes/qprogcommands.h"
#include "program/qmodulehost.h"
#include "program/qprogfileheader.h"
#include "program/qprogramfile.h"
#include "ui/qmdiframe.h"

class qDocumentPane;
class qMainFrame;
class qEditor;
class qExecutor;
class qInputCursor;
class qRunHost;
class qInspDlg;
class qModuleDlg;
class qModuleEntry;
class qModuleList;
class qPane;
class qProgStatusBar;
class qSeparator;
class qSplitCursor;
class qTabCtrl;
class qDocBar;
class qLastFiles;
struct qOpenTabs;
class qMenu;
class qToolBar;
class zMenu;
class qBreakList;
class qExModule;

// What a program window shares with the others: the main frame's program
// tool bar, status bar and Window menu, its other menus and its document
// bar (any may be missing in tests).
struct qProgramBars {
    qToolBar* toolBar = nullptr;
    qProgStatusBar* statusBar = nullptr;
    zMenu* windowMenu = nullptr;
    std::vector<zMenu*> menus;
    qDocBar* docBar = nullptr;
    // The main frame's recently used files and the File menu that lists
    // them (program files opened, saved under a name, closed).
    qLastFiles* recentFiles = nullptr;
    qMenu* fileMenu = nullptr;
    // The Window menu's Editor pop-up, where the modules' entries go (null:
    // the Window menu itself).
    zMenu* editorMenu = nullptr;
};

// Tool-bar items the window sets, by index.
enum : int {
    qTB_SAVE_MODULE = 3, qTB_MODULES = 4, qTB_BLOCK = 11, qTB_FIND = 12, qTB_FIND_AGAIN = 13,
    qTB_REPLACE = 14, qTB_REPLACE_AGAIN = 15, qTB_RUN = 16, qTB_STEP_OVER = 17, qTB_STEP_INTO = 18,
    qTB_PAUSE = 19, qTB_STOP = 20, qTB_CALLING = 21, qTB_CALLED = 22, qTB_MESSAGE = 27, qTB_REPORT_DRAFT = 28,
};


class qProgram : public qMDIChildFrame, public qModuleHost, public qMsgPaneHost, public qProgramSite {
public:
    // The icon resource of a program window.
    enum : int { kProgramIcon = 3120 };
    // An untitled program when header is null (the defaults of a new
    // program); untitledNumber n > 0 shows "Program<n>".
    qProgram(zMDIAppFrame* frame, const qProgramBars& bars, const qProgFileHeader* header, int untitledNumber,
             const std::string& programPath = {});
    ~qProgram() override;

    // ---- members (the run control writes the run state) ----
    uint32_t loadStatus = 0x4000;
    int32_t isActive = 0;
    int32_t documentOnly = 0;
    int32_t closing = 0;
    int32_t executionErrorsPending = 0;
    int32_t running = 0, stepping = 0, paused = 0;
    int32_t requestPending = 0, runRequested = 0, stepRequested = 0, pauseRequested = 0, stopRequested = 0;
    struct RunCopy {
        int32_t running = 0, stepping = 0, paused = 0, executionErrorsPending = 0, errorLine = -1;
    } mainCopy, extraCopy;
    int32_t untitledNumber = 0;
    int32_t errorLine = -1;
    int32_t shownPart = 0;
    int32_t extraOpen = 0;
    qModuleDlg* moduleDialog = nullptr;
    qInspDlg* inspector = nullptr;
    qMsgEditor* messagePane = nullptr;
    qPane* bottomPane = nullptr;
    qModuleEditor* currentEditor = nullptr;
    qModuleEditor* mainEditor = nullptr;
    qModuleEditor* inputEditor = nullptr;
    qModuleEditor* extraEditor = nullptr;
    // ---- document panes: made by qDocumentPane's factory (the document
    // editor when installed, else the stand-in) ----
    qDocumentPane* report = nullptr;
    qDocumentPane* draft = nullptr;
    qDocumentPane* shownDocument = nullptr;
    qExecutor* currentExecutor = nullptr;
    qExecutor* mainExecutor = nullptr;
    qExecutor* extraExecutor = nullptr;
    qModuleEntry* mainModule = nullptr;    // owned
    qModuleEntry* extraModule = nullptr;   // not owned here
    qModuleList* moduleList = nullptr;     // the main module's list
    qModuleList* shownModuleList = nullptr;
    qFileName programFile, reportFile, inputFile;
    qProgFileHeader header;
    int32_t relativeModules = 0;

    // Layout.
    int32_t stacked = -1;  // -1 until the first layout
    float bottomFraction = 0, documentFraction = 0.5f, upperFraction = 1, moduleFraction = 0.5f;
    float rememberedBottomFraction = 0.2f;
    qSeparator* bottomSeparator = nullptr;
    qSeparator* middleSeparator = nullptr;
    std::unique_ptr<qSplitCursor> splitCursor;
    qTabCtrl* documentTabs = nullptr;
    qTabCtrl* moduleTabs = nullptr;

    // Module tab table: entry k is the module shown under tab key k.
    std::vector<std::string> tabNames;
    std::vector<qModuleEntry*> moduleTable;
    int32_t tabCount = 0;

    qProgramBars bars;

    // ---- the client area ----
    int clientWidth() const { return clientW_; }
    int clientHeight() const { return clientH_; }
    // Geometry of an area (tests and the run control).
    zRect bottomRect() const;
    zRect documentAreaRect() const { return docArea_; }
    zRect moduleAreaRect() const { return modArea_; }
    void onClientSize(int width, int height) override;

    // ---- panes ----
    void setActivePane(qPane* pane) override;
    qPane* paneOf(qModuleEditor* editor) const;
    void focusPane(qPane* pane);
    bool isPaneActive(qPane* pane) const;
    void focusCurrentEditor();

    // ---- layout and splitters ----
    void layoutStacked();
    void layoutSideBySide();
    void relayout();
    void togglePanes();
    void maximizePane();
    void showBottomPane(qPane* pane);
    void updateMessagePaneState();
    // Mouse handlers of a bar drag, in client coordinates; 1 when handled.
    int onMouseMove(int x, int y);
    int onButtonUp(int x, int y);
    int onCommand(int id, int code) override;

    // ---- reports, caption, command states ----
    void reportOpenFailure(const std::string& reason);
    void reportNewerVersion(int32_t version);
    void reportModuleListUnreadable();
    void reportDocumentUnreadable();
    void reportFatalError(const std::string& text);
    void reportDllError(const std::string& text);
    void writeRunErrorLine(int32_t code);
    // What the run slice does with a run-time error: the message-pane line,
    // then the DLL, fatal or ordinary box by the code.
    void reportRunFailure(int32_t code);
    void reportLinkErrors();
    void goToSelectedMessage();
    std::string displayName(bool fullPath) const;
    void refreshModifiedState();
    void updateRunState();
    void updateCallButtons();
    void updatePaneButtons(qPane* pane);
    // The views' pass at REFRESH, Run, Pause and Stop: live objects whose
    // variables changed mark themselves (the shown document redraws them
    // at once), then the change marks are cleared; the bindings stay.
    void refreshDocumentObjects();
    // The documents brought up to date with the run so far, as the user
    // is to see them when it rests (Pause, Stop) or while a box of the run
    // is up over them: live objects take their data's new extents (the
    // layout follows), then the views' pass above.
    void refreshDocumentsAtRest();
    void refreshDocumentsForRun();
    // Both documents take the main module as it is now and bind their
    // objects to its variables (none while it has no linked code).
    void bindDocumentObjects();
    // Both documents let go of the main module's variables before they go
    // (a compile replacing its code, the window closing).
    void releaseDocumentObjects();
    int reloadModuleTree();
    // After Save Program As moved a program whose main module's file other
    // entries share: they keep using the file at the old path.
    void detachMainModuleChain(const std::string& oldPath);
    void openModuleDialog();
    int inspectorClosed();
    bool isEditable() const;
    std::string caption() const;

    // ---- modules, tabs and menus ----
    static int moduleDepth(const qModuleEntry* entry);
    int showModule(qModuleEntry* entry, int activate);
    int rebuildModuleTabs();
    void updateMainExtraTabLabels();
    void rebuildModuleMenu(bool checkShown);
    void onModuleTabSelected(int key, bool keepFocus = false);
    void onDocumentTabSelected(int key);
    // The action the module dialog or pane put into the shown list: 0 done,
    // -1 a close was cancelled, 1 a module could not be opened.
    int onModuleListAction();
    // Opening a module (action 3) comes with the program file's module
    // reader; until then the window records the request here.
    std::function<int(qModuleEntry*)> openModuleHandler;
    int lastOpenRequest = -1;
    // The view row (0-based) of a text line in the current editor.
    int viewRowOf(int line) const;
    // Moves the current editor's caret to a text line and column.
    void editorGoToLine(int line, int column);

    // ---- qModuleHost ----
    void releaseModuleEditor(qModuleEditor* editor, qModuleEntry* successor) override;
    void forgetCompiledModule(qProc* proc) override;
    void removeModuleMessages(qModule* module) override;
    void getFolder(std::string& out) override;
    void setWaitCursor(bool on) override;
    void showStatusMessage(const std::string& text) override;
    std::unique_ptr<qModuleEditor> makeModuleEditor() override;
    void setRelativeModules(int flag) override { relativeModules = flag; }
    int panesFlag() override { return 0; }

    // ---- qMsgPaneHost ----
    void showPaneStatus(const std::string& message) override;
    void followMessage() override;

    // ---- qProgramSite (what the program panes ask of their window) ----
    void updateCaption() override;
    void setModified(bool on) override;
    void setLineColumn(int line, int column) override;
    void setStatusMessage(const std::string& text) override;
    void enableButton(int item, bool on) override;
    void enableMenuItem(int id, bool on) override;
    void openInspector(qExFunction* function, const char* name) override;
    // Offers to recompile the current module when it changed since it was
    // compiled; nonzero when it was recompiled. After No the question waits
    // for the next new inspector.
    int confirmRecompile() override;
    // Keyword help of the module editors: the main frame's help file at
    // the keyword.
    void showKeywordHelp(const std::string& keyword) override;
    int32_t recompileDeclined = 0;
    // Compiles the current module (the window's compile command); nonzero
    // when it compiled.
    std::function<int()> recompileHandler;
    // The module pane of a module editor (null: none).
    qEditor* editorPane(qModuleEditor* editor) const;

    // Makes the module editors of this window (a program pane in the
    // module area, hidden; the default makes qEditorModule); tests may set
    // another before the window is built.
    using EditorFactory = std::function<std::unique_ptr<qModuleEditor>(qProgram& program, zWindow* parent)>;
    static void setEditorFactory(EditorFactory f);

    // ---- program files (qprogram_files.cpp) ----
    // Opening a program file, or a Report or Draft file, in a window;
    // saving the program, its modules, documents, input file, executable
    // and library through the one save protocol; Save As and Save All; the
    // notices about files saved by other windows.
    //
    // Opens the file at path in a new window: null when it could not be
    // opened, the reason shown ("File not found." only unless quiet; what
    // stands there when it is no regular file, which is never read; the
    // system's reason when it cannot be opened, "The file is empty.", or
    // "Read error." - and no window, so that no empty program can
    // overwrite it). The path heads the recent files before the file is
    // looked at, so a file that fails to open is listed too. status (may
    // be null) gets the construction status: 0 for a window.
    static std::unique_ptr<qProgram> openFile(zMDIAppFrame* frame, const qProgramBars& bars, const std::string& path,
                                              bool quiet = false, uint32_t* status = nullptr);
    int32_t noProgramPanes = 0;    // a document-only window: no program area, tabs or message pane
    int32_t fileVersion = 0;       // the version the program file was read with
    int32_t savedElsewhere = 0;    // another window saved this program's own file
    int32_t inputNameChanged = 0;  // the input file got another name since the last save
    std::string inputPathSaved;    // the input file the program file names (as read or last saved)
    std::vector<std::string> queuedSaves;  // files saved elsewhere while this program ran
    qFileName draftFile{".drf"}, executableFile{".qex"}, libraryFile{".qlb"}, frozenFile{".frz"};
    // Whether saves must wait: a document-only window, a program running,
    // paused or with a request pending.
    bool isBusy() const;
    int saveProgram();
    int saveModule(qModuleEntry* entry);
    int saveAll();
    // kind: a qSaveAsKind (program 0, module 1, Report 2, Draft 3,
    // executable 4, library 5, input file 7).
    int saveAs(int kind);
    int saveReport();
    int saveDraft();
    int saveInputFile();
    int createExecutable();
    int createLibrary();
    // The Open Input File dialog into the input-file editor.
    int openInputFile();
    // Makes the input-file editor when there is none and reads inputFile.
    int loadInputFile();
    // A module's text from its file into a new editor of the entry (the
    // modules dialog's Open Module); "Cannot Open File" when it fails.
    int openModuleText(qModuleEntry* entry);
    // Another window (null: the run's queue) saved the file at path.
    int notifyFileSaved(qProgram* sender, const std::string& path);
    // Tells every other program window of this frame; 1 when all took it.
    int broadcastFileSaved(const std::string& path);
    // When the program stops: every file saved elsewhere meanwhile, told
    // again with no sender; the queue is emptied.
    void serveQueuedSaves();
    // The parts the program file holds, from this window.
    qProgramParts programParts();
    // The Report or Draft as the file's readers and writers see it.
    qProgramDocument* documentOf(qDocumentPane* document) const;
    // What the file side owns: the Extra module's entry (with its editor)
    // and the input file's editor; released before the panes they live on.
    std::unique_ptr<qModuleEntry> extraOwned_;
    std::unique_ptr<qModuleEditor> inputOwned_;
    void registerWindow(bool open);
    // Puts a path at the top of the recently used files and their menu.
    static void addRecentFile(const qProgramBars& bars, const std::string& path);
    void releaseFileParts();
    // A document-only window: the document fills the client area.
    void layoutDocumentOnly();

    // ==== closing, module files and the guards of changing commands
    // (qprogram_close.cpp) ====
    // Asks about every changed part before the window closes, under the
    // closing command's caption ("Close", "Close All", "Exit"); saves what
    // the user wants saved. 1: the window may close; 0: it stays.
    int queryClose(const std::string& caption);
    // 1 when nothing runs, is paused or waits for a request; else says
    // "You must stop the Program (Extra module) before you " + what.
    int requireStopped(const std::string& what);
    // 1 when the text of the part shown may be changed now.
    int isShownPartIdle() const;
    // The main or the Extra program is running or paused (its executor
    // current or not).
    bool mainActive() const;
    bool extraActive() const;
    // The modules dialog's Open of a module whose file is missing: asks
    // "Create new?"; 1 go on (a new file made, or No: the read that follows
    // says the file cannot be opened), 0 the file could not be made.
    int offerToCreateModule(qModuleEntry* owner);
    // The close box (the frame destroys a window that agreed) and the
    // Close command (the window asks its frame to destroy it; without a
    // frame it is only hidden). A window with a slice on the stack refuses.
    bool onClose() override;
    int closeWindow();

    // ==== commands (qprogram_commands.cpp) ====
    // onCommand (above) answers the window's commands and passes the others
    // to the active pane. The running program's popup menu sets the run
    // host's choice field to -1 while it is up; a command that arrives then
    // is the choice (its id + 1), and nothing runs.
    int32_t& commandLock();
    // Free memory as the guarded commands and the editors see it; tests
    // set memoryProbe to stand in for the system's figure.
    std::function<uint64_t()> memoryProbe;
    uint64_t availableMemory() override;
    // The shown module editor or document, when it is the active pane,
    // takes the command; 0 when none does.
    int forwardCommand(int id, int code);
    // The main or the Extra program is executing (not merely paused).
    bool mainActiveRunning() const;
    bool extraActiveRunning() const;
    // "<what> while the program (or Extra module) is running   ".
    std::string runningText(const std::string& what) const;
    void saveShownPart(bool accelerator);
    void saveCommand(bool accelerator);
    void closeShownModule();
    void openExtraModule();
    void closeExtraModule();
    void newOrOpenInputFile(bool open);
    void closeInputFile();
    void stopCommand();
    // Print: the module text or the shown document, when a printer is set up.
    void printCommand();
    void goToExecutionPoint();
    void stepError(bool next);

    // The client pane every area lives on.
    zPane* client() const { return client_.get(); }

    // ==== compile, make and link (qprogram_make.cpp); run control in idle
    // slices (qprogram_run.cpp) ====
    int32_t relinkNeeded = 0;   // a module was compiled since the last link
    int32_t linkFailed = 1;     // the last link failed, or none was made
    int32_t making = 0;         // a make is in progress: no boxes per module
    int32_t stepMode = 0;       // 0 Run and Step Over, 1 Step Into
    int32_t sliceState = 6;     // the run state the last slice left (qSliceState)
    int32_t idleHandlerOn = 0;  // runSlice is on the idle list
    int32_t pauseArgument = 0;  // show-line of a pending pause
    int32_t reportWithoutViewers = 0;
    int32_t outputFailed = 0;
    // The desktop option "Ignore Compiler Warnings".
    bool ignoreCompilerWarnings = false;
    // Replaces Save As (saveAs) of an executable (4) or a library (5)
    // after Create Executable or Create Library's make (tests); nonzero
    // when it saved.
    std::function<int(int kind)> saveAsHandler;
    // The folder the running program's relative paths start from.
    std::string runFolder;

    // 0 compiled (warnings not announced by a box), -1 errors, a box shown,
    // refused, or out of memory; 0 also when it did nothing.
    int compileModule();
    // The question after a make's warnings or notices: 1 go on, 0 stop.
    int askIgnoreMessages(int warnings);
    // Every changed module of the tree compiled; 1 when all compiled.
    int compileChangedModules(int& warnings, int& notices);
    // Compiles what changed, links and starts the current executor on the
    // program (or the Extra module when it is shown); 1 when ready to run.
    int makeProgram(int tolerateMissingDlls);
    int canSwitchExecutor() const;
    void switchExecutor();
    // The switch itself, whatever runs (a make or the close question stops
    // the other executor's program through it).
    void swapExecutorState();
    // The module editors of the run (main: tabs 0.., Extra: the Extra
    // module's editor and tabs 1..) and the groups of operations on them.
    std::vector<qEditor*> runEditors() const;
    void lockModuleEditors();
    void unlockModuleEditors();
    void setModuleEditorsReadOnly();
    void clearModuleSelections();
    void clearExecutionLines();
    void clearCallSiteLines();
    int anyLineStops() const;
    void createExecutableCommand();
    void createLibraryCommand();

    void runProgram();
    void stepProgram();
    void pauseProgram(int showLine);
    void stopProgram(int force);
    void setIdleHandler(int on);
    // One idle round of the run: a request served or a slice run; nonzero
    // when it worked (a slice that found WAIT waiting did not).
    int runSlice();
    // The run's task on the idle list: runSlice, then, while the slices end
    // at each statement for the inspector's Watch alone, more of them in
    // the same round, up to a frame of the Watch refresh's pace (the
    // loop's events, the inspector's refresh and the documents' work come
    // between rounds); nonzero when it worked.
    int runSlices();
    // The last slice ended at a statement only because Watch asks for each,
    // and nothing waits for the loop: the next slice may follow at once.
    bool watchedSliceGoesOn() const;
    int confirmCloseWhileRunning();
    void showInspectedFrame();
    // A slice's run-time error: the message line, the box by its kind, and
    // the pause or stop that follows.
    void reportRunError(int32_t code);
    // The ordinary run-error box ("Error at line ...").
    void showRunErrorBox(int32_t code);
    // An executor of this window is inside execute (a modal dialog of the
    // program, a nested run or a library call is up): nothing may unwind,
    // recompile or destroy it until the slice returns.
    bool executeOnStack() const { return sliceDepth_ > 0; }
    // The editor pane that shows a module entry, or null.
    qEditor* entryPane(qModuleEntry* entry) const;
    // The run host's breakpoint answer (qRunHost::stopsAtLine).
    bool stopsAtLine(const qExModule* module, int32_t line);

    // ==== the main frame, activation, menus and options
    // (qprogram_frame.cpp, qprogram_activate.cpp, qprogram_menus.cpp) ====
    // The frame's services (null when the frame offers none: the calls are
    // skipped).
    qMainFrame* mainFrame = nullptr;
    // The MDI activation (the frame's subWindowActivated): isActive, the
    // menu ranges, bars, module menu, run state and the active pane.
    void onMdiActivate(bool active) override;
    // The window itself took the focus: it becomes the active child and
    // hands the focus to its remembered active pane (1), if it has one.
    int onFocus(bool gained) override;
    // Another program window (or its modules dialog) is the active child:
    // the shared menus and bars speak for it.
    bool sharedBarsElsewhere() const;
    // The active pane loses its active look (another window took over).
    void deactivatePanes();
    // Shown minimised without being activated.
    void minimize();
    // Enables, grays and checks the menu entries (a menu is opening).
    void updateMenus();
    // What the frame passes on to every window.
    void repaintDocuments();
    void refreshColors();
    void reloadFonts();
    void applyEditorOptions();
    void applyDocumentOptions();
    void attachCharMap();
    void printerChanged();
    // On exit: a program opened from a file goes on the list of programs
    // to reopen (at most 8; its path as it is, case kept), with the module
    // files open in its tabs and the part it shows.
    void rememberOpenProgram();
    // The module files open in a tab, in tab order, and the part shown.
    void openTabs(qOpenTabs& tabs) const;
    // After a reopen: the module files that are still there and that the
    // program's module tree names open in their tabs again, quietly, and
    // the part shown then is shown again when it is open; the focus stays.
    void restoreOpenTabs(const qOpenTabs& tabs);
    // 1 after showing the help topic of the selected message, else 0.
    int helpOnMessage();
    // The keyword help at the module editor's caret, or 0.
    int helpOnKeyword();
    // The Inspect command: the word at the caret (not in the input file).
    void inspectAtCaret();
    // The desktop option "Panes Auto-Size" (off without a frame).
    bool panesAutoSize() const;

    // ---- construction parts (qprogram.cpp) ----
    // Tests make the n-th part a window's construction asks for fail, as
    // an allocation failure would (counted from 0 for each window; -1:
    // none). partsAsked: how many parts the last construction asked for.
    static int failPartAt;
    static int partsAsked;
    // A part of the window, or null when it could not be made.
    template <class T, class... A>
    std::unique_ptr<T> makePart(A&&... args);
    std::unique_ptr<qModuleEditor> makeModuleEditorPart();
    std::unique_ptr<qDocumentPane> makeDocumentPart(const std::string& title);

private:
    void makeRunControl();
    void endRunControl();
    // The Report or the Draft has deferred work queued.
    bool documentsBusy() const;
    void hurryDocuments();
    void stopExtraForMainChange(bool resetExecutor);
    // Destroys the Extra module's code (it borrows the main program's
    // variables and links).
    void dropExtraCode();
    void runSetUp(bool step);
    // The desktop option "panes auto-size" at a run's start and when its
    // output arrives.
    void autoSizeForRun();
    void focusShownDocument();
    void clearRequests() { requestPending = runRequested = stepRequested = pauseRequested = stopRequested = 0; }

    std::unique_ptr<qExecutor> mainExecOwned_, extraExecOwned_;
    std::unique_ptr<qRunHost> runHost_;
    // The Input tab's text as the running program reads it (READ INPUT,
    // READLN, EOF): the executors look through inputCursor_, which points
    // at inputReader_ while the input file is open and is null otherwise.
    qInputCursor* inputCursor_ = nullptr;
    std::unique_ptr<qInputCursor> inputReader_;
    // Points the reader at the input file's pane (rewound to its start),
    // or drops it when no input file is open.
    void bindInputReader(bool rewind);
    int sliceDepth_ = 0;
    // The breakpoint lookup's cache: the last module asked about.
    const qExModule* breakModule_ = nullptr;
    const qBreakList* breakList_ = nullptr;
public:

private:
    friend class qSeparator;
    void placeChildren();
    void placeEditor(qModuleEditor* editor);
    // The main module's editor becomes the current one (active when the
    // one it replaces was).
    void showMainEditor();
    // Selects a module tab without running the selection handler.
    void selectModuleTabQuietly(int key);
    int shownKeyOf(const qModuleEntry* entry) const;

    std::unique_ptr<zPane> client_;
    std::unique_ptr<qMsgEditor> messageOwned_;
    std::unique_ptr<qDocumentPane> reportOwned_, draftOwned_;
    std::unique_ptr<qSeparator> bottomSepOwned_, middleSepOwned_;
    std::unique_ptr<qTabCtrl> docTabsOwned_, modTabsOwned_;
    std::unique_ptr<qModuleEditor> mainEditorOwned_;
    std::unique_ptr<qModuleList> moduleListOwned_;
    std::unique_ptr<qModuleDlg> moduleDialogOwned_;
    std::unique_ptr<qModuleDlg> closedDialog_;  // closed, deleted at the next chance
    std::unique_ptr<qInspDlg> closedInspector_;  // the same for the inspector
    int clientW_ = 0, clientH_ = 0;
    int bottomH_ = 0;
    zRect docArea_{}, modArea_{};
};

template <class T, class... A>
std::unique_ptr<T> qProgram::makePart(A&&... args) {
    const int index = partsAsked++;
    if (index == failPartAt) return nullptr;
    try {
        return std::make_unique<T>(std::forward<A>(args)...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

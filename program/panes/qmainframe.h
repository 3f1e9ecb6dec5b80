// qMainFrame: what a program window asks of the main frame that hosts it -
// menus by command id and the two menu forms, the recently used files and
// the list of programs to reopen, the notice of a saved file to every other
// window, the active child, help, the Character Map window, the
// desktop options and the memory probe. The window reaches it through
// qProgram::mainFrame (null when its frame offers none: then every call it
// would make is skipped).
//
// qProgramFrame (the QMdiArea frame of tests and apps/tavoret) implements
// it; the application shell's main frame implements it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class qDocumentPane;
class qLastPrograms;
class qProgram;
class zMenu;

class qMainFrame {
public:
    virtual ~qMainFrame() = default;

    // ---- menus by id ----
    // The menu of the bar that holds the command id, or null.
    virtual zMenu* menuHolding(int id) const = 0;
    // Enables or grays an item; ids no menu holds are skipped.
    void enableItem(int id, bool on);
    void checkItem(int id, bool on);
    bool isItemEnabled(int id) const;
    bool isItemChecked(int id) const;
    // Every existing item from first to last (inclusive).
    void enableRange(int first, int last, bool on);

    // ---- menu forms ----
    // The menu bar of a program editor, or of a document.
    virtual void setProgramMenus() = 0;
    virtual void setDocumentMenus() = 0;

    // ---- recent files ----
    // Puts the path at the top of the File menu's recently used files.
    virtual void addRecentFile(const std::string& path) = 0;
    // The settings store's list of programs to reopen at the next start.
    virtual qLastPrograms& programsToReopen() = 0;

    // ---- windows ----
    // Tells every other program window that a file was saved
    // (qProgram::notifyFileSaved), stopping at the first that answers 0,
    // then activates the sender; 1 when all were told.
    virtual int broadcastFileSaved(qProgram* sender, const std::string& path) = 0;
    // The program windows of the frame, in creation order.
    virtual std::vector<qProgram*> programWindows() const = 0;
    // The MDI-active program window, or null.
    virtual qProgram* activeProgram() const = 0;
    // A program window took the activation (its onMdiActivate).
    virtual void programActivated(qProgram* program) = 0;
    // Destroys a program window at the next turn of the message loop, never
    // while its own code is on the stack; asking twice destroys it once.
    virtual void destroyProgram(qProgram* program) = 0;

    // ---- help (the frame's help file, qHelpFile) ----
    // The contents; the keyword search with an empty field; a keyword's
    // topic (or the search at the nearest keyword). Nonzero when shown.
    virtual int showHelpContents() = 0;
    virtual int showHelpSearch() = 0;
    virtual int showHelpKeyword(const std::string& keyword) = 0;
    // The help topic with that number, in the viewer or in a pop-up;
    // nothing is shown for 0 or below, and the number is the answer.
    virtual int showHelpTopic(int topic) = 0;
    virtual int showHelpPopup(int topic) = 0;

    // ---- Character Map ----
    virtual bool charMapOpen() const = 0;
    // Attaches the Character Map window to a document (null: none).
    virtual void attachCharMap(qDocumentPane* document) = 0;

    // ---- desktop options ----
    virtual bool panesAutoSize() const = 0;
    virtual bool ignoreCompilerWarnings() const = 0;

    // ---- memory guard ----
    // Available memory plus free swap in bytes (availablePageFileMemory);
    // a frame may answer another figure (tests of the guard).
    virtual uint64_t availableMemory() const;
};

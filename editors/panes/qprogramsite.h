// qProgramSite: what a program editor asks of the program window that owns
// it, and of the shell around that window: becoming the active pane, the
// caption, the status bar and the program bar, the Edit menu, the variable
// inspector, the recompile question, the message pane's error list,
// keyword help, the shared insert mode and the free-memory figure. The
// program window implements it; the editor never sees the window's class.
// Every operation has a quiet default, so an editor without a window (a
// test, a loader) needs none.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/qnumtext.h"
#include "ui/qinsertmode.h"

class qExFunction;
class qModule;
class qPane;

// How a line change reaches the error list.
enum class qLineShift { Inserted, Deleted, Restored };

class qProgramSite {
public:
    virtual ~qProgramSite() = default;

    // The pane became (or stays) the window's active pane; the window tells
    // the old one deactivate and the new one activate.
    virtual void setActivePane(qPane*) {}
    // The window's caption follows the modified state.
    virtual void updateCaption() {}
    // The status bar's modified mark, caret position (1-based) and mode text.
    virtual void setModified(bool) {}
    virtual void setLineColumn(int, int) {}
    virtual void setStatusMessage(const std::string&) {}
    // The program bar's buttons by item number, and the main menu's Edit
    // and Search items by command id (enabled or grayed).
    virtual void enableButton(int, bool) {}
    virtual void enableMenuItem(int, bool) {}
    // The variable inspector on a function (null: the module has no code)
    // and a variable name (null: the function itself).
    virtual void openInspector(qExFunction*, const char*) {}
    // Asks whether to recompile a module changed since its compilation;
    // non-zero when it recompiled.
    virtual int confirmRecompile() { return 0; }
    // The message pane's error list shifts the entries of a module.
    virtual void shiftErrors(qModule*, int, qLineShift) {}
    // Opens the help file at a keyword.
    virtual void showKeywordHelp(const std::string&) {}
    // The one insert/overwrite mode of the application (program editors
    // and documents alike).
    virtual void applyInsertMode(int flag) { qSetAppInsertMode(flag); }
    virtual int insertMode() { return qAppInsertMode(); }
    // Bytes of memory still free; the pane refuses large commands below a
    // threshold.
    virtual uint64_t availableMemory() { return availablePageFileMemory(); }
};

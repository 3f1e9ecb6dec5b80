// qModuleHost: what module entries and module lists ask of the program
// window that owns them. The program window implements it; tests fake it.
// Nothing here needs a window: the entries stay a plain data structure.
#pragma once

#include <memory>
#include <string>

class qModule;
class qModuleEntry;
class qModuleEditor;
class qProc;

class qModuleHost {
public:
    virtual ~qModuleHost() = default;

    // The tab that showed a module through this editor now shows the
    // successor entry, or nothing (successor null); the window stops using
    // the editor when it was its current one.
    virtual void releaseModuleEditor(qModuleEditor* editor, qModuleEntry* successor) = 0;
    // The compiled-code holder is about to be destroyed: the executors, the
    // inspector and the main module's routes let go of it.
    virtual void forgetCompiledModule(qProc* proc) = 0;
    // Removes the entry's lines from the message pane.
    virtual void removeModuleMessages(qModule* module) = 0;
    // The program's folder, ending in '/'; empty when the program has none
    // (an untitled program: the caller falls back to the current directory).
    virtual void getFolder(std::string& out) = 0;
    // The wait cursor over the program window, on and off.
    virtual void setWaitCursor(bool on) = 0;
    // A text in the status bar's message field ("Module saved").
    virtual void showStatusMessage(const std::string& text) = 0;
    // An empty module editor, not shown, as the module panes make them (line
    // length 500, editable); null when it cannot be made.
    virtual std::unique_ptr<qModuleEditor> makeModuleEditor() = 0;
    // The program window's copy of the relative-folders flag follows the
    // top list's.
    virtual void setRelativeModules(int flag) = 0;
    // The desktop option every writer of program and module files passes to
    // the header's defaults.
    virtual int panesFlag() = 0;
};

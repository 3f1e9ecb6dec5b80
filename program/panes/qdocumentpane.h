// qDocumentPane: what a program window asks of its Report and Draft - the
// pane it shows under the document tabs, the program output the executor
// writes through, the document the program file reads and writes, and the
// calls of a run (editing off and on, output mode, live objects bound,
// refreshed and sized, pending work hurried).
//
// The window makes both through the installed factory: the document
// editor's pane once the application (or a test) installs it, otherwise
// the stand-in (qDocStandIn), so that the window's own code and tests need
// no document editor. qPane is a virtual base so that an editor pane can
// be a qDocumentPane and a document editor in one window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/qpane.h"

class qObjectList;
class qCompiledModule;
class qProgram;
class qProgramDocument;
class qProgramOutput;

class qDocumentPane : public virtual qPane {
public:
    explicit qDocumentPane(zWindow* parent) : qPane(parent) {}
    ~qDocumentPane() override = default;

    // Shown in the status line and in messages ("Report", "Draft",
    // "Document").
    std::string title;
    // The window the pane reports its focus to.
    qProgram* program = nullptr;
    // A live object changed its data extent (the program's REFRESH then
    // lays the document out again); cleared when the sizes are refreshed.
    bool dataExtentChanged = false;
    // The document holds a viewer of program data (set when its objects
    // are bound).
    bool hasViewers = false;

    // Construction status: 0 ready; the window fails to build otherwise.
    virtual uint32_t paneStatus() const { return 0; }
    // What the executor writes through.
    virtual qProgramOutput& output() = 0;
    // What the program file reads and writes.
    virtual qProgramDocument& document() = 0;
    bool isModified() const;

    // Deferred work is queued: program output and compiles wait for it.
    virtual bool isBusy() const = 0;
    // The body holds no text (the run's auto-size rules look at the Report).
    virtual bool isBodyEmpty() = 0;
    // Asks the document to complete its queued work soon, although it is
    // not editable while a program runs.
    virtual void hurry() = 0;
    // The program's output mode (between the start of a run or step and
    // the next pause or stop).
    virtual void beginProgramOutput() = 0;
    virtual void endProgramOutput() = 0;
    virtual void setEditable(bool on) = 0;
    virtual void clearSelection() = 0;
    virtual void makeDraft() = 0;
    // The program's main module, whose variables live objects bind to.
    virtual void setMainModule(const qCompiledModule* /*module*/) {}
    virtual void bindObjects() = 0;
    virtual void unbindObjects() = 0;
    // Shows the part of the document its file stored as the view's origin
    // (done once, when the window opens).
    virtual void scrollToOrigin() {}
    virtual void refreshObjectSizes() = 0;
    // Whether a live object's data extent changed since the sizes were
    // last refreshed: flagged, or asked of the objects themselves.
    virtual bool objectExtentsChanged() { return dataExtentChanged; }
    // Live objects whose variables changed mark themselves for a redraw;
    // repaintNow (the shown document) redraws them at once, the other
    // document draws its marks when it is shown.
    virtual void markChangedObjects(bool repaintNow) = 0;
    // The change marks of the variables the objects show are cleared once
    // the objects took them in; the bindings stay for the next pass.
    virtual void clearObjectChanges() = 0;
    // The table of the document's embedded objects, which the compiler
    // asks whether a variable is shown (null: a document without one).
    virtual const qObjectList* objectList() const { return nullptr; }

    // The document's menu entries as a menu opens (when this pane is the
    // active one); answers 0.
    virtual int refreshCommandStates() { return 0; }
    // Print under the title (the document's print dialog, then the job).
    virtual void print(const std::string& /*title*/) {}

    // ---- what the main frame passes on through the program window ----
    // The document options' colours after a change of the system colours;
    // the font indexes after a change of the installed fonts; the document
    // options; the printable page after a change of the printer.
    virtual void applyColorOptions() {}
    virtual void refreshFontIndexes() {}
    virtual void applyOptions() {}
    virtual void updatePrinterPage() {}

    // Makes the Report or the Draft of a window (title "Report" or
    // "Draft"); null: the stand-in.
    using Factory = std::function<std::unique_ptr<qDocumentPane>(zWindow* parent, const std::string& title)>;
    static void setFactory(Factory f);
    static const Factory& factory();
    static std::unique_ptr<qDocumentPane> make(zWindow* parent, const std::string& title);

    // The Document Options dialog of the installed documents (run over the
    // parent): 1 when the user changed the options. Without one the command
    // does nothing (0).
    using OptionsEditor = std::function<int(zWindow* parent)>;
    static void setOptionsEditor(OptionsEditor e);
    static int editOptions(zWindow* parent);
    // The system colours changed: the installed documents' options take the
    // desktop's text and base colours as automatic foreground and
    // background (nothing without documents installed).
    static void setColorOptionsReset(std::function<void()> reset);
    static void resetColorOptions();
};

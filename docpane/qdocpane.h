// qDocPane: a document editor as the Report or the Draft of a program
// window - the window's document-pane interface (qDocumentPane) answered by
// a qDocEditor: program output, the calls of a run, live objects and the
// focus reported to the window. installDocumentEditorPanes makes every
// program window built afterwards use it; the application installs it at
// start, tests that need real documents do too.
#pragma once

#include <memory>
#include <string>

#include "doceditor/editor/qdoceditor.h"
#include "program/panes/qdocumentpane.h"
#include "ui/qrepmsgdlg.h"

class qDocPane : public qDocEditor, public qDocumentPane {
public:
    qDocPane(zWindow* parent, const std::string& title);
    ~qDocPane() override;

    uint32_t paneStatus() const override { return statusWord; }
    qProgramOutput& output() override { return *this; }
    // The program file reads and writes the editor's own record.
    qProgramDocument& document() override { return *this; }

    bool isBusy() const override { return qDocEditor::isBusy() != 0; }
    bool isBodyEmpty() override { return qDocEditor::isBodyEmpty() != 0; }
    void hurry() override;
    void beginProgramOutput() override { qDocEditor::beginProgramOutput(); }
    void endProgramOutput() override { qDocEditor::endProgramOutput(); }
    // Editing on or off: the editor's cursor, caret and ruler follow; in
    // the pane that has the focus the bars follow at once.
    void setEditable(bool on) override;
    void clearSelection() override { qDocEditor::clearSelection(); }
    void makeDraft() override;
    void setMainModule(const qCompiledModule* module) override { mainModule = module; }
    void bindObjects() override;
    void unbindObjects() override { qDocEditor::unbindObjects(); }
    void scrollToOrigin() override { qDocEditor::scrollToOrigin(); }
    void refreshObjectSizes() override;
    bool objectExtentsChanged() override;
    void markChangedObjects(bool repaintNow) override { qDocEditor::markChangedObjects(repaintNow ? 1 : 0); }
    void clearObjectChanges() override { qDocEditor::clearObjectChanges(); }
    const qObjectList* objectList() const override { return &objectTable; }

    // ---- focus, bars and menus (qdocpane_bars.cpp) ----
    // Gaining the focus makes this the window's active pane and hands the
    // shared bars to it; what the user chose in the document bar's boxes
    // meanwhile reaches the document.
    int onFocus(bool gained) override;
    // The pane's window was activated: the pane takes the focus when it
    // lacks it, the bars are refreshed and it becomes the window's active
    // pane. Only the pane the activation is for acts: the active pane of
    // the active program window (or a pane without one). Answers 0, so the
    // toolkit's own activation handling follows.
    int onActivate(bool active);
    int onActivation(bool active) override { return onActivate(active); }
    // The document's menu entries (updateMenuStates); answers 0.
    int refreshCommandStates() override;
    // The menu rules: each entry enabled, grayed or checked from the
    // editable mode, the selection, the clipboard, the undo state, the
    // speller and the equation service, in an order where a later rule
    // overrides a range rule before it.
    void updateMenuStates();
    // The program bar's editing buttons and the document bar from the
    // editor's state, then the status bar's "Modified" and the caption.
    void syncBars();
    // Undo, Redo, Cut, Copy and Paste as the menus and the program bar both
    // show them: the editable mode, the selection, the clipboard, the undo
    // state, and Undo and Redo held while a spelling check waits.
    struct EditStates {
        bool undo, redo, cut, copy, paste;
    };
    EditStates editStates();
    // The program bar's five editing buttons by those rules.
    void syncEditButtons();
    // The bars by the editable mode: enabled and synced, or grayed.
    void enableBars();
    // enableBars, then Save, Find and Find Again enabled; the caret's
    // formatting shown when this pane was not yet the active one.
    void refreshBars();
    // The style, font and size chosen in the document bar's boxes since
    // they were last read, applied to the document.
    void applyDocBarChoices();
    void onUndoStateChanged() override;
    void onSelectionChanged() override;
    void onPasteStateChanged() override;
    // The caret and the selection anchor differ, or an object is selected.
    bool hasSelection();
    // The document bar the pane works with: its window's, else the
    // application's.
    qDocBar* formatBar() const override;
    // Whether the pane has the keyboard focus.
    bool hasFocus() const { return paneHasFocus() != 0; }

    // ---- commands (qdocpane_commands.cpp) ----
    // The command dispatcher of menus, accelerators (code 1) and bar
    // buttons (code with zCODE_CONTROL): 1 when the pane handled the
    // command (refusals included), else the document bar's answer.
    int onCommand(int id, int code) override;
    // The choice of the Field or Viewer popup, through the dispatcher.
    void fieldCommand(int commandId) override;
    // Free memory as the window's probe sees it (the system's without a
    // window).
    uint64_t availableMemory() const;

    // ---- find, replace and go to page (qdocpane_find.cpp) ----
    // Find, Find Again, Replace and Replace Again (8301-8304).
    void findCommand(int id);
    // Go to Page (8308).
    void goToPageCommand();

    // ---- printing and the pane's idle task (qdocpane_print.cpp) ----
    // Print: a beep while the editor is busy; the document's Print dialog;
    // the job at once, or from the idle task once layout is done.
    void print(const std::string& title) override;
    // The job with the dialog's range, under "Document: " + printTitle.
    void printNow();
    // Registers (1) or removes (0) the pane's idle task; twice does
    // nothing.
    void setIdleTask(int on);
    // One step of the idle task; answers 1 when a spelling check has more
    // to do at once, else 0.
    int onIdle();

    // The title of the last print job's document.
    std::string printTitle;
    // A confirmed print waits until the editor is no longer busy.
    int32_t printPending = 0;
    // The pane's idle task is registered.
    int32_t inIdleList = 0;
    // A spelling check started from this pane is running (the speller
    // then holds Undo and Redo while its dialog waits).
    int32_t spellingActive = 0;
    // The running check is Word spelling; the next idle step checks the
    // next word; the next idle step ends the check.
    int32_t wordSpelling = 0;
    int32_t spellNextPending = 0;
    int32_t spellFinishPending = 0;

    // ---- spelling (qdocpane_spell.cpp) ----
    // Document spelling from the caret and Word spelling of the word at
    // the caret; the check goes on in the idle task's steps.
    void spellDocument();
    void spellWord();
    // One step of the check; 1 when it has more to do at once (the next
    // idle round then runs without a rest).
    int spellStep();
    // Closes the speller and ends the editor's side of the check.
    void endSpelling();
    void resetSpellState() { beginSpelling(); }

    // ---- what the main frame passes on through the program window ----
    void applyColorOptions() override { qDocEditor::applyColorOptions(); }
    void refreshFontIndexes() override;
    void applyOptions() override { qDocEditor::applyOptions(); }
    void updatePrinterPage() override { qDocEditor::updatePrinterPage(); }

    // ---- the find and replace steps behind findCommand (qdocpane_find.cpp) ----
    void find();
    void findAgain();
    void replace();
    void replaceAgain();
    // Replace Again without Verify: the next match, or Replace All.
    void replaceWithoutConfirm();
    // With Verify: the modeless box asks about each match, answered in
    // the pane's idle steps (replaceStep).
    void startConfirmedReplace();
    void replaceStep();
    // Ends a confirmed replace: selection cleared, box gone, repainted.
    void endConfirmedReplace();
    // "String '...' not found" with the direction, captioned Find or
    // Replace.
    void showNotFound(const std::string& text, bool up, const char* caption);
    // The box's frame in the pane's client pixels (empty before it exists).
    zRect replaceBoxRect() const;
    void setReplaceTask(bool on);
    int32_t replaceConfirming = 0;     // a confirmed replace runs
    int32_t replaceSearchPending = 0;  // its next search waits for the editor
    std::unique_ptr<qRepMsgDlg> replaceDialog;
    // The confirmed replace's idle task, removed before the box goes.
    struct ReplaceTask {
        int32_t registered = 0;
        ~ReplaceTask();
    } replaceTask;
private:
    // Toggles a document-bar attribute from its current value (-1 mixed
    // and 0 become 1, anything else 0).
    void toggleFromBar(int barEntry, void (qDocBar::*show)(int), void (qDocEditor::*apply)(int));
    void chooseAlignmentFromBar(int alignment);
    void chooseTabKindFromBar(int kind);
    // Table B's commands after the memory guard.
    void runGuardedCommand(int id);
    // The document bar's font and style lists, filled once the document
    // model's lists exist.
    void fillBarLists(qDocBar* bar);
};

// Program windows built from now on get document editors as their Report
// and Draft; uninstallDocumentEditorPanes goes back to the stand-ins.
void installDocumentEditorPanes();
void uninstallDocumentEditorPanes();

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
    void setEditable(bool on) override;
    void clearSelection() override { qDocEditor::clearSelection(); }
    void makeDraft() override;
    void setMainModule(qProc* proc) override { mainProc = proc; }
    void bindObjects() override;
    void unbindObjects() override { qDocEditor::unbindObjects(); }
    void scrollToOrigin() override { qDocEditor::scrollToOrigin(); }
    void refreshObjectSizes() override;
    void markChangedObjects(bool repaintNow) override { qDocEditor::markChangedObjects(repaintNow ? 1 : 0); }

    int onFocus(bool gained) override;
    // The Edit commands of the clipboard and Select All, as the program
    // window passes them on; 0 for the commands the pane does not take yet.
    int onCommand(int id, int code) override;
    // The caption items of the Field popup.
    void fieldCommand(int commandId) override;

    // ---- what the main frame passes on through the program window ----
    void applyColorOptions() override { qDocEditor::applyColorOptions(); }
    void refreshFontIndexes() override;
    void applyOptions() override { qDocEditor::applyOptions(); }
    void updatePrinterPage() override { qDocEditor::updatePrinterPage(); }

    // ---- find, replace and go to page (qdocpane_find.cpp) ----
    // Find, Find Again, Replace and Replace Again (8301-8304): the shared
    // find and replace settings, their dialogs and the editor's search.
    void findCommand(int id);
    // Go to Page (8308): the page typed into the dialog.
    void goToPageCommand();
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
};

// Program windows built from now on get document editors as their Report
// and Draft; uninstallDocumentEditorPanes goes back to the stand-ins.
void installDocumentEditorPanes();
void uninstallDocumentEditorPanes();

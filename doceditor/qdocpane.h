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

};

// Program windows built from now on get document editors as their Report
// and Draft; uninstallDocumentEditorPanes goes back to the stand-ins.
void installDocumentEditorPanes();
void uninstallDocumentEditorPanes();

// qEditorModule: a module's text as the module tree holds it (qModuleEditor)
// on the program pane that shows it (qEditor). The entry owns this object,
// which owns the pane; the program window places and shows the pane.
#pragma once

#include <memory>

#include "editors/panes/qeditor.h"
#include "program/qmoduleeditor.h"

class qEditorModule : public qModuleEditor {
public:
    // A module pane (line length 500, editable), hidden.
    qEditorModule(zWindow* parent, qProgramSite* site);
    ~qEditorModule() override;

    qEditor& pane() const { return *pane_; }

    // Writes the record; the text counts as saved only once the whole file
    // is in place (markSaved).
    int writeRecord(qFileStream& stream) override;
    // Reads a record: the text counts as saved, and as compiled unless the
    // record says it changed since its compile.
    int readRecord(qFileStream& stream) override;
    int lineCount() const override;
    void markNotCompiled() override;
    void markSaved() override;
    bool isModified() const override;
    bool changedSinceCompiled() const override;
    void setCompiledModule(qProc* proc) override;
    qProc* compiledModule() const override;
    void setErrorLine(int line) override;
    void takeFocus() override;

private:
    std::unique_ptr<qEditor> pane_;
};

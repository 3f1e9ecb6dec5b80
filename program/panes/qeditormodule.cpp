// A module's text on its program pane.
#include "program/panes/qeditormodule.h"

qEditorModule::qEditorModule(zWindow* parent, qProgramSite* site)
    : pane_(std::make_unique<qEditor>(parent, site, 0, 500, 0)) {
    pane_->hide();
}

qEditorModule::~qEditorModule() = default;

int qEditorModule::writeRecord(qFileStream& stream) { return pane_->writeRecord(stream); }

void qEditorModule::markSaved() { pane_->undoList.markA = pane_->undoList.current; }

bool qEditorModule::isModified() const { return pane_->isModified() != 0; }

bool qEditorModule::changedSinceCompiled() const {
    return !pane_->compiledModule || pane_->undoList.markB < 0 || pane_->undoList.current != pane_->undoList.markB;
}

void qEditorModule::setCompiledModule(qProc* proc) { pane_->compiledModule = proc; }

qProc* qEditorModule::compiledModule() const { return pane_->compiledModule; }

void qEditorModule::setErrorLine(int line) { pane_->setErrorLine(line); }

void qEditorModule::takeFocus() { pane_->setFocus(); }

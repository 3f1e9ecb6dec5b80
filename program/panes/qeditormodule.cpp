// A module's text on its program pane.
#include "program/panes/qeditormodule.h"

#include "editors/qeditorrecord.h"

qEditorModule::qEditorModule(zWindow* parent, qProgramSite* site)
    : pane_(std::make_unique<qEditor>(parent, site, 0, 500, 0)) {
    pane_->hide();
}

qEditorModule::~qEditorModule() = default;

int qEditorModule::writeRecord(qFileStream& stream) {
    // Whatever the pane's write does to markA is undone here, so writing the record alone doesn't
    // count as saving; markSaved moves that mark.
    const int32_t saved = pane_->undoList.markA;
    const int r = pane_->writeRecord(stream);
    pane_->undoList.markA = saved;
    return r;
}

int qEditorModule::readRecord(qFileStream& stream) {
    if (!pane_->readRecord(stream)) return 0;
    // markB is the undo position the compiled state belongs to, and -1 matches none. A record
    // without the not-compiled flag sets it to the position right after reading.
    pane_->undoList.markB = (pane_->recordFlags & qRecordNotCompiled) ? -1 : pane_->undoList.current;
    return 1;
}

int qEditorModule::lineCount() const { return pane_->lineCount(); }

void qEditorModule::markNotCompiled() { pane_->undoList.markB = -1; }

void qEditorModule::markSaved() {
    // The typing step in progress ends here: the next key starts a new
    // one, so the text counts as changed again.
    pane_->closeUndoStep();
    pane_->undoList.markA = pane_->undoList.current;
}

bool qEditorModule::isModified() const { return pane_->isModified() != 0; }

bool qEditorModule::changedSinceCompiled() const {
    // An unchanged text needs all three: a compiled module, a mark, and the undo position at that
    // mark. Without a module from setCompiledModule even a freshly read text counts as changed.
    return !pane_->compiledModule || pane_->undoList.markB < 0 || pane_->undoList.current != pane_->undoList.markB;
}

void qEditorModule::setCompiledModule(qProc* proc) { pane_->compiledModule = proc; }

qProc* qEditorModule::compiledModule() const { return pane_->compiledModule; }

void qEditorModule::setErrorLine(int line) { pane_->setErrorLine(line); }

void qEditorModule::takeFocus() { pane_->setFocus(); }

// qTextRecord: a module text without a window - the program editor's text
// model with its fold list and the editor record's two marks (saved and
// compiled). It reads and writes the editor record exactly as the program
// pane does (tag 11, flags, the compact text, the fold list when there is
// one), so tavrun, the file tests and the fuzz targets read program files
// through the same record the window writes.
#pragma once

#include <string>
#include <vector>

#include "editors/qfoldlist.h"
#include "editors/qprogtext.h"
#include "program/qmoduleeditor.h"

class qTextRecord : public qModuleEditor {
public:
    qProgText text{500};
    qFoldList folds;
    bool modified = false;
    bool notCompiled = true;  // the record's "changed since compiled" mark
    qProc* compiled = nullptr;

    qTextRecord() = default;
    // A text of the given lines (no block marks), modified and not compiled.
    explicit qTextRecord(const std::vector<std::string>& lines);

    int writeRecord(qFileStream& stream) override;
    int readRecord(qFileStream& stream) override;
    void markSaved() override { modified = false; }
    bool isModified() const override { return modified; }
    bool changedSinceCompiled() const override { return notCompiled; }
    void markNotCompiled() override { notCompiled = true; }
    void setCompiledModule(qProc* proc) override { compiled = proc; }
    qProc* compiledModule() const override { return compiled; }
    int lineCount() const override { return const_cast<qProgText&>(text).lineCount(); }

    // The text's lines, one string each.
    std::vector<std::string> lines();
};

// Stand-ins for the program window around a module tree, shared by the
// module tests, the module-file fuzz target and the module-save benchmark:
// a module editor over the program editor's text model and a module host
// that records what the tree asks of its window. No test framework here,
// so that the fuzz target and the benchmark can include it too.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editors/qprogtext.h"
#include "foundation/qstream.h"
#include "program/qmoduleeditor.h"
#include "program/qmoduleentry.h"
#include "program/qmodulehost.h"

// A module editor over the program editor's text model. Its record is the
// editor record of a program pane holding lines without block marks: tag 11,
// the flags byte (2: changed since compiled), then the compact text (tag 15,
// 16-bit count, each line a 16-bit length and its bytes).
class StandInEditor : public qModuleEditor {
public:
    qProgText text{500};
    bool modified = false;
    bool changed = true;  // since compiled
    qProc* compiled = nullptr;

    explicit StandInEditor(const std::vector<std::string>& lines = {}) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i == 0)
                text.insertText(0, 0, lines[0].c_str());
            else
                text.insertLine(int(i), lines[i].c_str(), int(lines[i].size()));
        }
    }
    int writeRecord(qFileStream& s) override {
        s.writeByte(11).writeByte(changed ? 2 : 0).writeByte(15).writeInt16(text.lineCount());
        for (int i = 0; i < text.lineCount(); ++i) {
            const int n = text.lineLength(i);
            s.writeInt16(n);
            if (n > 0) s.writeRaw(text.charPtr(i, 0), std::size_t(n));
        }
        return s.good() ? 1 : 0;
    }
    void markSaved() override { modified = false; }
    bool isModified() const override { return modified; }
    bool changedSinceCompiled() const override { return changed; }
    void setCompiledModule(qProc* proc) override { compiled = proc; }
    qProc* compiledModule() const override { return compiled; }
};

// The program window as the module tree sees it: every request recorded.
class StandInHost : public qModuleHost {
public:
    std::string folder;
    std::vector<std::pair<qModuleEditor*, qModuleEntry*>> released;
    std::vector<qProc*> forgotten;
    std::vector<qModule*> removedMessages;
    int waitOn = 0, waitOff = 0;
    std::vector<std::string> status;
    int relative = -1;
    int panes = 1;

    void releaseModuleEditor(qModuleEditor* editor, qModuleEntry* successor) override {
        released.emplace_back(editor, successor);
    }
    void forgetCompiledModule(qProc* proc) override { forgotten.push_back(proc); }
    void removeModuleMessages(qModule* module) override { removedMessages.push_back(module); }
    void getFolder(std::string& out) override { out = folder; }
    void setWaitCursor(bool on) override { (on ? waitOn : waitOff)++; }
    void showStatusMessage(const std::string& text) override { status.push_back(text); }
    // A new editor's empty text has nothing to compile.
    std::unique_ptr<qModuleEditor> makeModuleEditor() override {
        auto e = std::make_unique<StandInEditor>();
        e->changed = false;
        return e;
    }
    void setRelativeModules(int flag) override { relative = flag; }
    int panesFlag() override { return panes; }
};

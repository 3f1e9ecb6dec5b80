// What the module tests share: a program window faked through the module
// host, a module editor over the program editor's text model, and small
// helpers for files and bytes.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../common/tavtest.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "interp/qexmodule.h"
#include "editors/qprogtext.h"
#include "foundation/qstream.h"
#include "program/qmoduleeditor.h"
#include "program/qmoduleentry.h"
#include "program/qmodulehost.h"
#include "program/qmodulelist.h"

using Bytes = std::vector<unsigned char>;

inline Bytes fileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

inline bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

// A module editor over the program editor's text model. Its record is the
// editor record of a program pane holding lines without block marks: tag 11,
// the flags byte, then the compact text (tag 15, 16-bit count, each line a
// 16-bit length and its bytes).
class TextEditor : public qModuleEditor {
public:
    qProgText text{500};
    bool modified = false;
    bool changed = true;  // since compiled
    qProc* compiled = nullptr;

    explicit TextEditor(const std::vector<std::string>& lines = {}) {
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

class FakeHost : public qModuleHost {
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
        auto e = std::make_unique<TextEditor>();
        e->changed = false;
        return e;
    }
    void setRelativeModules(int flag) override { relative = flag; }
    int panesFlag() override { return panes; }
};

// A program: the main module entry of a program file in a scratch folder,
// with its top module list.
struct Program {
    FakeHost host;
    std::string dir;
    std::unique_ptr<qModuleEntry> main;
    qModuleList* top = nullptr;

    explicit Program(const std::string& folder) : dir(folder + "/") {
        host.folder = dir;
        main = std::make_unique<qModuleEntry>(nullptr, (dir + "main.tav").c_str(), nullptr, 1700, &host);
        main->subModules = std::make_unique<qModuleList>(&host, main.get(), 0, 1700);
        top = main->subModules.get();
    }
    ~Program() {
        // The tree goes first, the host it reports to last.
        main.reset();
    }

    // Adds an entry for `file` at the end of the top list.
    qModuleEntry* add(const char* name, const std::string& file) {
        EXPECT_EQ(top->insertEntry(top->count(), name, file.c_str()), 1);
        return top->entries.back();
    }
};

// Compiles the entry's editor text into its own holder; the text then
// counts as compiled.
inline bool compileEntry(qModuleEntry& e) {
    auto* ed = static_cast<TextEditor*>(e.editor.get());
    e.proc = std::make_unique<qProc>(&e, 1);
    qMessageLog log("M");
    e.proc->compile(&ed->text, &log, nullptr, nullptr);
    if (!e.proc->exModule) return false;
    e.proc->exModule->status = 1;  // ready, as the program window marks it after compiling
    ed->changed = false;
    ed->setCompiledModule(e.proc.get());
    return true;
}

// Writes a module file for `file` in the program's folder through a scratch
// entry: its text, its module list (files named relative to the folder) and,
// when `compiled`, its code.
inline void writeModuleFile(Program& p, const std::string& file, const std::vector<std::string>& uses,
                            const std::vector<std::string>& text = {"FUNCTION f(x) = x * 2"},
                            bool compiled = false) {
    qModuleList scratch(&p.host, p.main.get(), 0, 1700);
    ASSERT_EQ(scratch.insertEntry(0, "W", file.c_str()), 1);
    qModuleEntry* e = scratch.entries[0];
    std::filesystem::remove(p.dir + file);
    ASSERT_EQ(e->createFile(), 1);
    e->editor = std::make_unique<TextEditor>(text);
    e->subModules = std::make_unique<qModuleList>(nullptr, e, 0, 1700);
    for (const std::string& u : uses)
        ASSERT_EQ(e->subModules->insertEntry(e->subModules->count(), nullptr, u.c_str()), 1);
    if (compiled) {
        ASSERT_TRUE(compileEntry(*e));
    }
    ASSERT_EQ(e->saveFile(), 1);
    std::filesystem::remove(p.dir + std::filesystem::path(file).stem().string() + ".qbk");
}

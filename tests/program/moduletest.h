// What the module tests share: a program of module entries around the
// stand-in window and editor (standinmodule.h), and small helpers for files
// and bytes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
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
#include "standinmodule.h"

using Bytes = std::vector<unsigned char>;

inline bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

// A program: the main module entry of a program file in a scratch folder,
// with its top module list.
struct Program {
    StandInHost host;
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
    auto* ed = static_cast<StandInEditor*>(e.editor.get());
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
    e->editor = std::make_unique<StandInEditor>(text);
    e->subModules = std::make_unique<qModuleList>(nullptr, e, 0, 1700);
    for (const std::string& u : uses)
        ASSERT_EQ(e->subModules->insertEntry(e->subModules->count(), nullptr, u.c_str()), 1);
    if (compiled) {
        ASSERT_TRUE(compileEntry(*e));
    }
    ASSERT_EQ(e->saveFile(), 1);
    std::filesystem::remove(p.dir + std::filesystem::path(file).stem().string() + ".qbk");
}

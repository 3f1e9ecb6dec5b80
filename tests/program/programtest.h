// What the program-file tests share: a program's parts over window-free
// stand-ins (document records, a text record, the module list, the
// compiled code), and reading a little-endian field of a file's bytes.
#pragma once

#include "docrecord/qdocumentrecord.h"
#include "moduletest.h"
#include "program/qprogramfile.h"
#include "program/qtextrecord.h"

struct Parts {
    StandInHost host;
    qDocumentRecord report, draft;
    std::unique_ptr<qModuleEntry> main;
    qTextRecord* editor = nullptr;
    qTextRecord extra;
    std::unique_ptr<qProc> proc;
    bool withExtra = false;

    explicit Parts(std::vector<std::string> lines = {"x = 1", "PRINT x"}) {
        host.folder = tavTestTmp() + "/";
        draft.makeDraft();
        main = std::make_unique<qModuleEntry>(nullptr, nullptr, nullptr, 1700, &host);
        main->subModules = std::make_unique<qModuleList>(&host, main.get(), 1, 1700);
        auto e = std::make_unique<qTextRecord>(lines);
        editor = e.get();
        main->editor = std::move(e);
        proc = std::make_unique<qProc>(main.get(), 0);
        extra.text.clear();
    }
    ~Parts() {
        proc.reset();
        main.reset();
    }
    // Compiles the main text; it then counts as compiled.
    bool compile() {
        proc = std::make_unique<qProc>(main.get(), 0);
        qMessageLog log("");
        proc->compile(&editor->text, &log, nullptr, nullptr);
        if (!proc->exModule) return false;
        proc->exModule->status = 1;
        editor->notCompiled = false;
        return true;
    }
    // The main text becomes one line, edited since it was saved and compiled.
    void setText(const std::string& line) {
        editor->text.clear();
        editor->text.insertLine(0, line.c_str(), int(line.size()));
        editor->modified = true;
        editor->notCompiled = true;
    }
    qProgramParts parts() {
        qProgramParts p;
        p.report = &report;
        p.draft = &draft;
        p.mainEditor = editor;
        p.moduleList = main->subModules.get();
        p.mainProc = proc.get();
        p.extraEditor = withExtra ? &extra : nullptr;
        return p;
    }
};

// Fuzz target: a program file from outside bytes, read as the program
// window opens one - header, input path, Report and Draft (document
// records), main text, module list with its module files, compiled code,
// Extra text, and the frozen second body. The readers must refuse what
// they cannot read without reading past what the file holds; a file that
// reads is saved again and read back. The Report and Draft read their
// objects with every kind tavoret registers, so program files holding
// graphs, images, tables, variable views, pictures and equations go
// through the real readers. Only the scratch folder exists for the
// harness.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "compiler/qcompile.h"
#include "docrecord/qdocumentrecord.h"
#include "foundation/qstream.h"
#include "platform/qui.h"
#include "foundation/qfileops.h"
#include "program/qmoduleentry.h"
#include "program/qmodulehost.h"
#include "program/qmodulelist.h"
#include "program/qprogramfile.h"
#include "program/qtextrecord.h"
#include "program_fuzz.h"
#include "tests/fuzz/fuzz_kinds.h"
#include "tests/fuzz/view_record_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = fuzzScratch("progfuzz");
    const std::string path = folder + "p.tav";
    if (!fuzzWrite(path, data, size)) return 0;
    FuzzHost host;
    host.folder = folder;
    registerTavoretKinds();
    FuzzObjectTable reportObjects(&viewfuzz::doc().info), draftObjects(&viewfuzz::doc().info);
    qDocumentRecord report, draft;
    reportObjects.attach(report.doc);
    draftObjects.attach(draft.doc);
    auto main = std::make_unique<qModuleEntry>(nullptr, path.c_str(), nullptr, 1700, &host);
    auto text = std::make_unique<qTextRecord>();
    qTextRecord* mainText = text.get();
    main->editor = std::move(text);
    qTextRecord extra;
    {
        qFileStream in(path, 'r');
        qProgFileHeader h;
        std::string reason, input;
        if (qReadProgramHeader(in, h, reason)) {
            main->subModules = std::make_unique<qModuleList>(&host, main.get(), (h.flags & FH_RELATIVE_MODULES) ? 1 : 0, 1700);
            main->proc = std::make_unique<qProc>(main.get(), 0);
            qProgramParts parts;
            parts.report = &report;
            parts.draft = &draft;
            parts.mainEditor = mainText;
            parts.moduleList = main->subModules.get();
            parts.mainProc = main->proc.get();
            parts.extraEditor = &extra;
            qProgramRead r;
            if (h.flags & FH_DOCUMENT) {
                qReadStandaloneDocument(in, report, r);
            } else if (qReadProgramFileBody(in, h, parts, input, r)) {
                in.close();
                qProgFileHeader out;
                qProgramWindowState st;
                if (!qSaveProgramFile(folder + "q.tav", out, st, parts, input, nullptr)) std::abort();
                qTextRecord back;
                if (!qReadMainModuleText(folder + "q.tav", back)) std::abort();
                if (back.lines() != mainText->lines()) std::abort();
            }
        }
    }
    if (main->subModules) main->subModules->unloadAll();
    main.reset();
    return 0;
}

// tavexamples: writes example programs (module texts, .tvm) as program files
// (.tav) the window opens, at build time, with the program file writer.
//   tavexamples [--report TEXT [--documents PERCENT] [--margins LEFT,RIGHT]]
//               FOLDER MAIN.tvm [MODULE.tvm ...]
// writes FOLDER/MAIN.tav naming each MODULE as MODULE.tav beside it (each a
// program file of its own text). With --report, each line of the text file
// TEXT becomes a paragraph of the main program's Report (the first in the
// main title's style); --documents gives the documents that share of the
// window's width beside the program text (else the window's default), and
// --margins the Report's left and right margins in millimetres (a narrower
// text, whose lines then read whole in a narrow pane).
// Exit status 0 when every file was written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apps/tavrun/runner.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "docrecord/qdocumentrecord.h"
#include "docmodel/qdocsections.h"
#include "docmodel/qpagesetup.h"
#include "interp/qexmodule.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "program/qprogramfile.h"
#include "program/qtextrecord.h"

namespace {

namespace fs = std::filesystem;

bool loadText(const std::string& path, qTextRecord& record) {
    std::string error;
    if (!qLoadModuleText(path, record.text, error)) {
        std::fprintf(stderr, "tavexamples: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    record.modified = true;
    return true;
}

// The file carries the module's code with its text, so it opens compiled.
void compile(qModuleEntry& e, qTextRecord& text, bool isMain) {
    e.proc = std::make_unique<qProc>(&e, isMain ? 0 : 1);
    qMessageLog log(isMain ? std::string() : e.name);
    e.proc->compile(&text.text, &log, nullptr, nullptr);
    if (!e.proc->exModule) return;
    e.proc->exModule->status = 1;
    text.notCompiled = false;
}

bool save(const std::string& path, qProgramParts& parts, const qProgramWindowState& state) {
    qProgFileHeader header;
    if (qSaveProgramFile(path, header, state, parts, "", nullptr) == 1) return true;
    std::fprintf(stderr, "tavexamples: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string reportText;
    if (argc >= 3 && std::strcmp(argv[1], "--report") == 0) {
        reportText = argv[2];
        argv += 2;
        argc -= 2;
    }
    int documentsPercent = 0;
    if (argc >= 3 && std::strcmp(argv[1], "--documents") == 0) {
        documentsPercent = std::atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    double leftMargin = -1, rightMargin = -1;
    if (argc >= 3 && std::strcmp(argv[1], "--margins") == 0) {
        if (std::sscanf(argv[2], "%lf,%lf", &leftMargin, &rightMargin) != 2 || leftMargin < 0 || rightMargin < 0) {
            std::fprintf(stderr, "tavexamples: --margins takes LEFT,RIGHT in millimetres, not %s\n", argv[2]);
            return 2;
        }
        argv += 2;
        argc -= 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: tavexamples [--report TEXT [--documents PERCENT] [--margins LEFT,RIGHT]] "
                             "FOLDER MAIN.tvm [MODULE.tvm ...]\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string mainPath = dir + "/" + fs::path(argv[2]).stem().string() + ".tav";

    qDocumentRecord report, draft;
    draft.makeDraft();
    if (!reportText.empty()) {
        std::ifstream in(reportText);
        if (!in) {
            std::fprintf(stderr, "tavexamples: cannot read %s\n", reportText.c_str());
            return 1;
        }
        // Style 1 is the main title's.
        uint8_t style = 1;
        for (std::string line; std::getline(in, line); style = 0) report.addParagraph(SECTION_BODY, line, style);
        if (leftMargin >= 0) {
            qPageSetup& page = report.pageSetup;
            if (leftMargin + rightMargin >= page.pageWidth - 10) {
                std::fprintf(stderr, "tavexamples: margins %g and %g leave no text width\n", leftMargin, rightMargin);
                return 2;
            }
            page.leftMargin = leftMargin;
            page.rightMargin = rightMargin;
        }
    }
    auto main = std::make_unique<qModuleEntry>(nullptr, mainPath.c_str(), nullptr, 1700, nullptr);
    auto mainText = std::make_unique<qTextRecord>();
    qTextRecord* mainRecord = mainText.get();
    if (!loadText(argv[2], *mainText)) return 1;
    main->editor = std::move(mainText);
    main->subModules = std::make_unique<qModuleList>(nullptr, main.get(), 0, 1700);
    main->subModules->setFolder(dir + "/");
    int status = 0;
    for (int i = 3; i < argc && status == 0; ++i) {
        const std::string stem = fs::path(argv[i]).stem().string();
        if (main->subModules->insertEntry(main->subModules->count(), stem.c_str(), (stem + ".tav").c_str()) != 1) {
            status = 1;
            break;
        }
        qModuleEntry* e = main->subModules->entries.back();
        auto text = std::make_unique<qTextRecord>();
        if (!loadText(argv[i], *text)) status = 1;
        compile(*e, *text, false);
        e->editor = std::move(text);
    }
    if (status == 0) {
        compile(*main, *mainRecord, true);
        qProgramParts parts;
        parts.report = &report;
        parts.draft = &draft;
        parts.mainEditor = mainRecord;
        parts.moduleList = main->subModules.get();
        parts.mainProc = main->proc.get();
        qProgramWindowState state;
        state.relativeModules = true;
        if (documentsPercent > 0 && documentsPercent < 100) state.documentShare = float(documentsPercent) * 0.01f;
        if (!save(mainPath, parts, state)) status = 1;
        for (qModuleEntry* e : main->subModules->entries) {
            if (status != 0) break;
            qModuleList none(nullptr, nullptr, 0, 1700);
            qProgramParts p;
            p.mainEditor = e->editor.get();
            p.moduleList = &none;
            p.mainProc = e->proc.get();
            if (!save(dir + "/" + e->name + ".tav", p, qProgramWindowState{})) status = 1;
        }
    }
    main->subModules->unloadAll();
    return status;
}

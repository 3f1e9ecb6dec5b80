// Fuzz target: a module file from outside bytes. The header reader, the
// module list reader, instance resolution and the compiled-code reader must
// refuse what they cannot read without reading past what the file holds;
// a file that loads is then saved, which copies its documents up to the
// header's text position (any value) into a new file beside it. Only files
// in the scratch folder exist for the harness.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "foundation/qstream.h"
#include "foundation/qfileops.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "program/qprogfileheader.h"
#include "platform/qui.h"
#include "program_fuzz.h"
#include "tests/program/standinmodule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = fuzzScratch("modfuzz");
    const std::string path = folder + "m.tav";
    std::filesystem::remove(folder + "m.qbk");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 0;
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    {
        qProgFileHeader h;
        qFileStream in(path, 'r');
        h.read(in);
    }
    StandInHost host;
    host.folder = folder;
    auto mainEntry = std::make_unique<qModuleEntry>(nullptr, (folder + "main.tav").c_str(), nullptr, 1700, &host);
    mainEntry->subModules = std::make_unique<qModuleList>(&host, mainEntry.get(), 0, 1700);
    qModuleList* top = mainEntry->subModules.get();
    top->insertEntry(0, "M", "m.tav");
    top->insertEntry(1, "Again", "./m.tav");
    top->resolveInstances(top);
    qModuleEntry* m = top->entries[0];
    if (m->flags & MODULE_FILE_EXISTS) {
        auto editor = std::make_unique<StandInEditor>();
        editor->changed = false;
        m->firstInstance()->editor = std::move(editor);
        m->firstInstance()->saveFile();
    }
    mainEntry.reset();
    return 0;
}

// Fuzz target: an executable or library from outside bytes, read as the
// run-time player reads it - header, input path, module list, main code
// with the executable's tag-only function records, and the compiled
// module tree. Nothing is linked (a file may name any library).
#include <cstdint>
#include <string>

#include "compiler/qcompile.h"
#include "foundation/qstream.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "program/qprogramfile.h"
#include "program_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = fuzzScratch("exefuzz");
    const std::string path = folder + "p.qex";
    if (!fuzzWrite(path, data, size)) return 0;
    qFileStream in(path, 'r');
    qProgFileHeader h;
    std::string reason;
    if (!qReadProgramHeader(in, h, reason)) return 0;
    qCompiledProgram program;
    qReadCompiledProgram(in, h, program);
    if (program.main && program.main->subModules) program.main->subModules->unloadAll();
    return 0;
}

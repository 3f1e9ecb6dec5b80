// Program files: saving a program whose main module has 100,000 lines
// through the whole protocol (kept old file, temporary file, sync, rename,
// backup) against fwrite and fsync of the same bytes; reading that program
// back; and an executable read and linked against compiling its program.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "docrecord/qdocumentrecord.h"
#include "foundation/qstream.h"
#include "interp/qexmodule.h"
#include "interp/qlinker.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "program/qprogramfile.h"
#include "program/qtextrecord.h"

namespace {

// Times saving, reading, compiling and linking of program files on generated text. Each benchmark
// builds a Program, a main module held in memory, and passes its pieces to the save and read
// functions as qProgramParts. A benchmark that reads a file writes that file itself before its
// timed loop, so each can be run alone through a filter. The files share one directory, emptied
// when its path is first asked for and left in place at the end.
std::string benchDir() {
    static const std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / "tavoret_program_file_bench").string() + "/";
        // Runs once per process, inside the static's initialiser: a later call only returns the
        // path and leaves files already written alone.
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// A main module without a window. It owns its entry, text and documents; whatever parts() hands
// out points into it, so it must outlive any use of them.
struct Program {
    qDocumentRecord report, draft;
    std::unique_ptr<qModuleEntry> main;
    // Borrowed: main->editor owns the record.
    qTextRecord* text = nullptr;

    explicit Program(int lines, bool functions) {
        draft.makeDraft();
        main = std::make_unique<qModuleEntry>(nullptr, nullptr, nullptr, 1700, nullptr);
        main->subModules = std::make_unique<qModuleList>(nullptr, main.get(), 0, 1700);
        auto t = std::make_unique<qTextRecord>();
        // Taken before the move below, which leaves t null.
        text = t.get();
        main->editor = std::move(t);
        text->text.suspendRecording();
        for (int i = 0; i < lines; ++i) {
            const std::string line = functions
                                         ? "FUNCTION f" + std::to_string(i) + "(x) = SIN(x * " + std::to_string(i) + ") + 1.5e-3"
                                         : "y" + std::to_string(i) + " = SIN(x * " + std::to_string(i) + ") + 1.5e-3";
            if (i == 0)
                text->text.insertText(0, 0, line.c_str());
            else
                text->text.insertLine(i, line.c_str(), int(line.size()));
        }
        text->text.resumeRecording();
        main->proc = std::make_unique<qProc>(main.get(), 0);
    }
    // The qProc was given a pointer to the entry, so it goes first, while the entry is still
    // whole.
    ~Program() {
        main->proc.reset();
        main.reset();
    }
    // Starts from a new qProc each time, so repeated calls each compile the whole text. Success is
    // judged by whether a code module came out; on failure the marks below stay unset.
    bool compile() {
        main->proc = std::make_unique<qProc>(main.get(), 0);
        qMessageLog log;
        main->proc->compile(&text->text, &log, nullptr, nullptr);
        if (!main->proc->exModule) return false;
        main->proc->exModule->status = 1;
        text->notCompiled = false;
        return true;
    }
    // Pointers only, no copies. compile() replaces main->proc, so parts taken before a compile
    // must not be used after it: their mainProc would point to a deleted qProc.
    qProgramParts parts() {
        qProgramParts p;
        p.report = &report;
        p.draft = &draft;
        p.mainEditor = text;
        p.moduleList = main->subModules.get();
        p.mainProc = main->proc.get();
        return p;
    }
};

void BM_SaveProgram(benchmark::State& state) {
    Program p(100000, false);
    const std::string path = benchDir() + "big.tav";
    // The program is built once, outside the loop. From the second save on, the path already holds
    // a file, so the old one has to be kept too.
    for (auto _ : state) {
        qProgFileHeader h;
        if (!qSaveProgramFile(path, h, qProgramWindowState{}, p.parts(), "", nullptr)) state.SkipWithError("save");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_SaveProgram)->Unit(benchmark::kMillisecond);

// The same bytes, written once with fwrite and fsync.
void BM_FwriteFsync(benchmark::State& state) {
    Program p(100000, false);
    const std::string path = benchDir() + "big.tav", copy = benchDir() + "copy.tav";
    qProgFileHeader h;
    qSaveProgramFile(path, h, qProgramWindowState{}, p.parts(), "", nullptr);
    std::ifstream f(path, std::ios::binary);
    // Held in memory before the loop, so that only the writing is timed.
    const std::string bytes((std::istreambuf_iterator<char>(f)), {});
    for (auto _ : state) {
        std::FILE* out = std::fopen(copy.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        // Moves stdio's buffer to the kernel first: fsync covers only what the kernel has, and
        // without this the tail would be written by fclose after the sync.
        std::fflush(out);
        ::fsync(::fileno(out));
        std::fclose(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_FwriteFsync)->Unit(benchmark::kMillisecond);

void BM_OpenProgram(benchmark::State& state) {
    const std::string path = benchDir() + "open.tav";
    {
        // The scope destroys the writer's program before the timing begins.
        Program p(100000, false);
        qProgFileHeader h;
        qSaveProgramFile(path, h, qProgramWindowState{}, p.parts(), "", nullptr);
    }
    for (auto _ : state) {
        // A fresh empty target each turn; building and destroying it is part of the measured time.
        Program q(0, false);
        qFileStream in(path, 'r');
        qProgFileHeader h;
        std::string reason, input;
        qProgramRead r;
        // The header must be read first: the body reader continues on the same stream and needs h
        // filled.
        if (!qReadProgramHeader(in, h, reason) || !qReadProgramFileBody(in, h, q.parts(), input, r))
            state.SkipWithError("read");
    }
}
BENCHMARK(BM_OpenProgram)->Unit(benchmark::kMillisecond);

// The executable's program: 5,000 functions.
constexpr int kFunctions = 5000;

void BM_CompileProgram(benchmark::State& state) {
    Program p(kFunctions, true);
    for (auto _ : state)
        if (!p.compile()) state.SkipWithError("compile");
}
BENCHMARK(BM_CompileProgram)->Unit(benchmark::kMillisecond);

void BM_ReadAndLinkExecutable(benchmark::State& state) {
    const std::string path = benchDir() + "big.qex";
    {
        Program p(kFunctions, true);
        if (!p.compile()) return;
        qExModule* m = p.main->exModule();
        // The writer's module is reset and linked before it is saved; the loop below links each
        // module it reads anew.
        qLinker::resetRunState(*m, true);
        qLinker::allocLinkedModules(*m, 0);
        qLinker::linkModule(*m, nullptr, false);
        qCreateExecutable(path, p.parts(), "", true, nullptr);
    }
    for (auto _ : state) {
        qFileStream in(path, 'r');
        qProgFileHeader h;
        qCompiledProgram prog;
        if (!h.read(in) || !qReadCompiledProgram(in, h, prog)) {
            state.SkipWithError("read");
            break;
        }
        qExModule* m = prog.main->exModule();
        // The link tables come first; if they cannot be prepared, the link is not tried.
        if (!prog.main->prepareLinkTables(1) || !qLinker::linkModule(*m, nullptr, false)) state.SkipWithError("link");
    }
}
BENCHMARK(BM_ReadAndLinkExecutable)->Unit(benchmark::kMillisecond);

// What tavrun does before the run, for the same 10,000-line text: a module
// text file (.tvm) read line by line and compiled, against a program file
// (.tav) read (seeking past its documents to the main text) and compiled.
constexpr int kRunLines = 10000;

void BM_TvmReadAndCompile(benchmark::State& state) {
    const std::string path = benchDir() + "run.tvm";
    {
        Program p(kRunLines, false);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        for (const std::string& l : p.text->lines()) std::fprintf(f, "%s\n", l.c_str());
        std::fclose(f);
    }
    for (auto _ : state) {
        std::ifstream f(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)), {});
        Program q(0, false);
        q.text->text.suspendRecording();
        // Emptied so that the first line read goes in at index 0.
        q.text->text.clear();
        std::size_t pos = 0;
        int n = 0;
        // Cuts at newlines without copying. For "ab\ncd" the first piece is 0 to 2 and pos becomes
        // 3; no further newline is found, so end is 5 and "cd" is the last line. A final newline
        // leaves pos at the size and adds no empty line.
        while (pos < bytes.size()) {
            std::size_t end = bytes.find('\n', pos);
            if (end == std::string::npos) end = bytes.size();
            q.text->text.insertLine(n++, bytes.data() + pos, int(end - pos));
            pos = end + 1;
        }
        q.text->text.resumeRecording();
        if (!q.compile()) state.SkipWithError("compile");
    }
}
BENCHMARK(BM_TvmReadAndCompile)->Unit(benchmark::kMillisecond);

void BM_TavReadAndCompile(benchmark::State& state) {
    const std::string path = benchDir() + "run.tav";
    {
        Program p(kRunLines, false);
        qProgFileHeader h;
        qSaveProgramFile(path, h, qProgramWindowState{}, p.parts(), "", nullptr);
    }
    for (auto _ : state) {
        Program q(0, false);
        qProgramParts parts = q.parts();
        // Changes only this copy of the parts; q keeps its own documents, and the reader gets no
        // records to fill for them.
        parts.report = parts.draft = nullptr;
        qFileStream in(path, 'r');
        qProgFileHeader h;
        std::string reason, input;
        qProgramRead r;
        // The order matters: the body fills q.text through parts.mainEditor, and compile() then
        // reads that same record.
        if (!qReadProgramHeader(in, h, reason) || !qReadProgramFileBody(in, h, parts, input, r) || !q.compile())
            state.SkipWithError("read");
    }
}
BENCHMARK(BM_TavReadAndCompile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

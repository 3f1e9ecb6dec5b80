// Saving a module file: the whole protocol (the old file kept on the disk
// under a second name that becomes the backup, the new file written beside
// it, synced and renamed over the old one, the folder synced) against
// writing the same bytes once with fwrite and fsync. BM_SaveModuleByCopy
// takes the old file's copy path of file systems without hard links, which
// writes the bytes twice.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "foundation/qstream.h"
#include "foundation/qfileops.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "tests/program/standinmodule.h"

namespace {

constexpr int kLines = 100000;

struct Fixture {
    StandInHost host;
    std::unique_ptr<qModuleEntry> main;
    qModuleEntry* module = nullptr;
    std::string dir, path;

    Fixture() {
        dir = (std::filesystem::temp_directory_path() / "tavoret_module_save_bench").string() + "/";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        host.folder = dir;
        main = std::make_unique<qModuleEntry>(nullptr, (dir + "main.tav").c_str(), nullptr, 1700, &host);
        main->subModules = std::make_unique<qModuleList>(&host, main.get(), 0, 1700);
        main->subModules->insertEntry(0, "Big", "big.tav");
        module = main->subModules->entries[0];
        path = dir + "big.tav";
        module->createFile();
        auto editor = std::make_unique<StandInEditor>();
        for (int i = 0; i < kLines; ++i) {
            const std::string line = "y" + std::to_string(i) + " = SIN(x * " + std::to_string(i) + ") + 1.5e-3";
            if (i == 0)
                editor->text.insertText(0, 0, line.c_str());
            else
                editor->text.insertLine(i, line.c_str(), int(line.size()));
        }
        module->editor = std::move(editor);
        module->saveFile();
    }
    ~Fixture() {
        main.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_SaveModuleProtocol(benchmark::State& state) {
    Fixture f;
    for (auto _ : state)
        if (!f.module->saveFile()) state.SkipWithError("save failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(f.path)));
    state.counters["file_bytes"] = double(std::filesystem::file_size(f.path));
}
BENCHMARK(BM_SaveModuleProtocol)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The file operations of a file system without hard links.
class CopyingOps : public qFileOps {
public:
    bool keep(const std::string& from, const std::string& to) override { return remove(to) && copy(from, to); }
};

void BM_SaveModuleByCopy(benchmark::State& state) {
    Fixture f;
    CopyingOps ops;
    qFileOps* previous = qSetModuleFileOps(&ops);
    for (auto _ : state)
        if (!f.module->saveFile()) state.SkipWithError("save failed");
    qSetModuleFileOps(previous);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(f.path)));
}
BENCHMARK(BM_SaveModuleByCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_FwriteFsyncOnce(benchmark::State& state) {
    Fixture f;
    std::ifstream in(f.path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string out = f.dir + "plain.bin";
    for (auto _ : state) {
        std::FILE* file = std::fopen(out.c_str(), "wb");
        bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        ok = ok && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
        if (file) ok = std::fclose(file) == 0 && ok;
        if (!ok) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_FwriteFsyncOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

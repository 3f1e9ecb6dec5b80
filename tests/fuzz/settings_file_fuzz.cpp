// Fuzz target: the settings file (Tavoret.ini) from outside bytes, as
// tavoret reads it at start. Whatever the bytes: the lists of recent files
// and programs read within their bounds, every section's line reads, the
// file written back from what was read reads back to the same lists and
// the same memory limit (a size, or 0 for the default), and each program's
// module tabs read within their bounds and come back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/qtavinfo.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        const std::string f = fuzzOwnPath("inifuzz");
        std::filesystem::create_directories(f);
        return f + "/";
    }();
    const std::string path = folder + "Tavoret.ini";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    qTavInfo info(folder, path);
    for (const char* section : {"desktop", "editor", "document", "dictionary", "eqeditor", "memory", "threads"}) {
        char buffer[256] = {};
        info.readSetting(section, buffer, int(sizeof buffer));
        if (buffer[sizeof buffer - 1] != 0) std::abort();
        std::string value;
        info.readSetting(section, value);
    }
    if (info.lastFiles.count < 0 || info.programs.count < 0 || info.programs.count > qLastPrograms::maxPrograms)
        std::abort();
    if (!info.writeIniFile()) return 0;
    qTavInfo back(folder, path);
    if (back.lastFiles.count != info.lastFiles.count || back.programs.count != info.programs.count) std::abort();
    if (back.memoryBudget() != info.memoryBudget()) std::abort();
    for (int32_t i = 0; i < info.lastFiles.count; ++i)
        if (back.lastFiles.at(i) != info.lastFiles.at(i)) std::abort();
    for (int32_t i = 0; i < info.programs.count; ++i) {
        if (back.programs.slots[i] != info.programs.slots[i]) std::abort();
        // Each program's module tabs: within bounds, and back the same.
        const qOpenTabs& tabs = info.programs.tabs[i];
        const int32_t n = static_cast<int32_t>(tabs.modules.size());
        if (n > qOpenTabs::maxModules || tabs.shown < -2 || tabs.shown > n) std::abort();
        if (back.programs.tabs[i].modules != tabs.modules || back.programs.tabs[i].shown != tabs.shown) std::abort();
    }
    return 0;
}

// What the program-file fuzz targets share: a scratch folder of the
// process's own, file operations that see only it and do not wait for the
// disk, and a module host that shows nothing.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/qui.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "foundation/qfileops.h"
#include "program/qheadlessmodulehost.h"

class FuzzOps : public qFileOps {
public:
    std::string folder;
    bool exists(const std::string& path) override {
        return path.compare(0, folder.size(), folder) == 0 && qFileOps::exists(path);
    }
    bool sync(qFileStream& s) override { return s.handle && s.good() && std::fflush(s.handle) == 0; }
    bool syncFolder(const std::string&) override { return true; }
};

using FuzzHost = qHeadlessModuleHost;

// The scratch folder (made once), with the file operations and a silent
// user interface installed.
inline std::string fuzzScratch(const char* name) {
    static qHeadlessUI ui(nullptr);
    static FuzzOps ops;
    static std::string folder;
    if (folder.empty()) {
        folder = fuzzOwnPath(name) + "/";
        std::filesystem::create_directories(folder);
        ops.folder = folder;
        qSetModuleFileOps(&ops);
        qSetUI(&ui);
    }
    ui.clearRequests();
    return folder;
}

inline bool fuzzWrite(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

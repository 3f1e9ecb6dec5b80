// Fuzz target: a personal dictionary file from outside bytes, as the
// speller reads it. Whatever the bytes: the reader takes every readable
// entry (or finds the file damaged), and what it took is written as a
// dictionary file that reads back whole to the same entries.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/qpersonaldict.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        const std::string f = fuzzOwnPath("dictfuzz");
        std::filesystem::create_directories(f);
        return f + "/";
    }();
    const std::string in = folder + "in.dic", out = folder + "out.dic";
    std::FILE* f = std::fopen(in.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    qDictEntries entries;
    const qDictRead r = readPersonalDict(in, entries);
    if (r == qDictRead::missing) std::abort();
    if (entries.empty()) return 0;
    if (!writePersonalDict(out, entries)) std::abort();
    qDictEntries back;
    if (readPersonalDict(out, back) != qDictRead::ok || back != entries) std::abort();
    return 0;
}

// The data-file statements' readers over any file: READ of numbers, arrays,
// Boolean, complex and string values, READTAB of columns and READLN of
// lines from a text file, and READ of the same values from a binary file.
// A file that does not hold what is asked for gives an error, never a crash
// or an access out of bounds.
#include "fuzz_program.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/fuzz/fuzz_scratch.h"

namespace {

// A folder of this process's own for the data file, removed at the end.
const std::string& folder() {
    static const std::string path = [] {
        const std::string made = fuzzOwnPath("datafuzz");
        std::filesystem::create_directories(made);
        return made + "/";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzProgram program(
        "HIDEERROR\n"
        "FILE f = \"fuzz.dat\"\n"
        "READ f a, b\n"
        "ARRAY v = 0, 0, 0\n"
        "READ f v\n"
        "MATRIX m =\n\x14" "1, 2\n3, 4\x15\n"
        "READ f m\n"
        "t = TRUE\n"
        "READ f t\n"
        "z = 1i\n"
        "READ f z\n"
        "s = \"\"\n"
        "READ f s\n"
        "ARRAY c1 = 0, 0, 0, 0\n"
        "ARRAY c2 = 0, 0, 0, 0\n"
        "READTAB f c1, c2\n"
        "READLN f s\n"
        "atEnd = EOF(f)\n"
        "CLOSE f\n"
        "BINFILE g = \"fuzz.dat\"\n"
        "READ g a, v, t, z, s\n"
        "CLOSE g\n");
    const std::string path = folder() + "fuzz.dat";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    program.run(nullptr, folder());
    return 0;
}

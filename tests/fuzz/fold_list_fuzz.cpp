// Fuzz target: a fold-list record from outside bytes (a program or module
// file). The reader must fail cleanly or give a list that the check either
// drops or accepts; an accepted list converts rows and lines without going
// outside the text and writes back the very bytes it was read from.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editors/qfoldlist.h"
#include "foundation/qstream.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {
std::string scratchPath(const char* what) {
    return fuzzOwnPath("foldfuzz_" + std::string(what));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes give the text's line count the list must fit.
    const int lines = (data[0] | (data[1] << 8)) & 0x3FFF;
    const std::string in = scratchPath("in"), out = scratchPath("out");
    std::FILE* f = std::fopen(in.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 2, 1, size - 2, f);
    std::fclose(f);
    qFoldList list;
    long consumed = 0;
    {
        qFileStream s(in, 'r');
        if (!list.read(s) || !list.isValidFor(lines)) return 0;
        consumed = 17 + 8L * (list.foldCount + list.outerCount);
    }
    {
        qFileStream s(out, 'w');
        if (!list.write(s)) std::abort();
    }
    std::FILE* back = std::fopen(out.c_str(), "rb");
    std::vector<uint8_t> bytes(size_t(consumed) + 1);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), back);
    std::fclose(back);
    if (long(n) != consumed) std::abort();
    for (long i = 0; i < consumed; ++i)
        if (bytes[size_t(i)] != data[2 + i]) std::abort();
    // Conversions (they move the stored cursor, so they come after the
    // rewrite).
    const int rows = lines - list.hiddenLines;
    if (rows < 1) std::abort();
    for (int r = 0; r < rows; ++r) {
        const int t = list.viewLineToTextLine(r);
        if (t < 0 || t >= lines || list.textLineToViewLine(t) != r) std::abort();
    }
    return 0;
}

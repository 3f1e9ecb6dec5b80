// tavrun's module-file reader over any bytes: lines with block-mark
// columns (bytes 16 to 21), the editor's line limit and the check that the
// marks nest. A file it accepts is compiled from the program editor's text
// as tavrun compiles it.
#include "apps/tavrun/runner.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "editors/qprogtext.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    qProgText text(500);
    std::string error;
    const bool loaded = qLoadModuleBytes(bytes, "fuzz.tvm", text, error);
    // The reader checks the marks line by line as it reads; the text model's
    // own check of the lines it holds must come to the same verdict and line.
    const std::string::size_type at = error.find("block marks of line ");
    if (loaded || at != std::string::npos) {
        int bad = -1;
        const bool consistent = text.marksAreConsistent(&bad);
        if (loaded != consistent) __builtin_trap();
        if (!loaded && error.compare(at + 20, std::string::npos, std::to_string(bad + 1) + " do not fit those around it") != 0)
            __builtin_trap();
    }
    if (!loaded) return 0;
    qMessageLog log;
    qProc proc(nullptr);
    proc.compile(&text, &log, nullptr, nullptr);
    return 0;
}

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
    if (!qLoadModuleBytes(bytes, "fuzz.tvm", text, error)) return 0;
    qMessageLog log;
    qProc proc(nullptr);
    proc.compile(&text, &log, nullptr, nullptr);
    return 0;
}

// The compiler over any module text: bytes as the program editor hands them
// to the lexer, block codes (20, 21) included. Every pass must end with or
// without messages, never crash, never read or write out of bounds, and a
// module compiled without errors must build and write its compiled form.
// The last pass run early in place of an inference pass must compile the
// text as the passes one after the other do: the same messages, the same
// counts and the same module.
#include "compiler/qcharsource.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "foundation/qstream.h"
#include "interp/qexmodule.h"
#include "tests/compiler/compile_test_util.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The source ends at its first 0 byte, as the editor's text has none.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    qStringCharSource source(text);
    qMessageLog log;
    qProc proc(nullptr);
    const int r = proc.compile(&source, &log, nullptr, nullptr);
    if (r >= 0 && !proc.hasErrors && proc.exModule) {
        qFileStream s;
        s.handle = std::tmpfile();
        if (s.handle) {
            s.error = 0;
            proc.exModule->writeModule(s, false);
        }
    }
    const std::string apart = compiledModuleText(text, false, [](qParser& p) { p.lastPassTriedEarly = false; });
    if (compiledModuleText(text, false, [](qParser& p) { p.lastPassTriedEarly = true; }) != apart) {
        std::fprintf(stderr, "the early last pass compiled the text otherwise:\n%s\n", apart.c_str());
        std::abort();
    }
    return 0;
}

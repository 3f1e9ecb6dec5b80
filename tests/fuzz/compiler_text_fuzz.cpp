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

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string compiledAs(const std::string& text, bool early) {
    qStringCharSource source(text);
    qMessageLog log;
    qParser parser(&source, &log, nullptr, nullptr, nullptr, 0);
    parser.lastPassTriedEarly = early;
    compileModule(parser);
    std::string out = std::to_string(parser.errorCount) + " " + std::to_string(parser.warningCount) + " " +
                      std::to_string(parser.noticeCount) + "\n";
    for (const auto& e : log.entries()) out += std::to_string(e.shownLine) + " " + e.text + "\n";
    if (parser.errorCount != 0 || !parser.isPrepared()) return out;
    qExModule module(nullptr);
    if (!buildExModuleFromParser(module, nullptr, parser)) return out + "no module";
    qFileStream s;
    s.handle = std::tmpfile();
    if (!s.handle) return out;
    s.error = 0;
    module.writeModule(s, false);
    std::fflush(s.handle);
    std::rewind(s.handle);
    for (int c; (c = std::fgetc(s.handle)) != EOF;) out += static_cast<char>(c);
    return out;
}

}  // namespace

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
    const std::string apart = compiledAs(text, false);
    if (compiledAs(text, true) != apart) {
        std::fprintf(stderr, "the early last pass compiled the text otherwise:\n%s\n", apart.c_str());
        std::abort();
    }
    return 0;
}

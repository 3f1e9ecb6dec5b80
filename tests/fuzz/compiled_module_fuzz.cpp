// Compiled code comes from program, library and executable files, so its
// reader must survive any bytes: a damaged or truncated section is refused,
// never crashes, never reads out of bounds, and what is accepted writes back
// in a form that reads back to the same module.
#include "foundation/qstream.h"
#include "interp/qalloc.h"
#include "interp/qexmodule.h"
#include "interp/qvar.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> writeBack(const qExModule& m) {
    std::vector<uint8_t> out;
    qFileStream s;
    s.handle = std::tmpfile();
    if (!s.handle) return out;
    s.error = 0;
    if (!m.writeModule(s, false)) return out;
    std::fflush(s.handle);
    long end = std::ftell(s.handle);
    std::rewind(s.handle);
    out.resize(static_cast<std::size_t>(end));
    if (end > 0 && std::fread(out.data(), 1, out.size(), s.handle) != out.size()) out.clear();
    return out;
}

bool readModule(const uint8_t* data, std::size_t size, qExModule& m, std::size_t& consumed) {
    qFileStream s;
    s.handle = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!s.handle) return false;
    s.error = 0;
    bool ok = m.readModule(s);
    consumed = ok ? static_cast<std::size_t>(std::ftell(s.handle)) : 0;
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the reader: a whole module or a variable record
    // on a memory tape (the clipboard and undo form).
    if (data[0] == 0xA5) {
        qTape tape(data + 1, static_cast<uint32_t>(size - 1));
        while (tape.good() && tape.remaining() > 0) {
            qVar v;
            v.readFromTape(tape);
            if (tape.good() && v.data) {
                qTape out;
                v.writeToTape(out);
            }
        }
        return 0;
    }
    qExModule m(nullptr);
    std::size_t consumed = 0;
    if (!readModule(data, size, m, consumed)) return 0;
    if (!m.validate()) std::abort();  // an accepted module passed every check
    m.findVariable("x", true);
    m.findVariable("f:x", true);
    // What was accepted writes back, and the written form reads and writes
    // back to the very same bytes (the reader normalises nothing twice).
    std::vector<uint8_t> first = writeBack(m);
    if (first.empty()) std::abort();
    qExModule again(nullptr);
    std::size_t used = 0;
    if (!readModule(first.data(), first.size(), again, used) || used != first.size()) std::abort();
    if (writeBack(again) != first) std::abort();
    (void)consumed;
    return 0;
}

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

// Walks every op of every program function the way the interpreter reaches
// its tables: each variable, constant, function, label and formal operand
// is used as an index, so an index the reader let through shows up as an
// out-of-bounds read under the address sanitizer.
volatile uintptr_t sink = 0;

void touch(const void* p) { sink = sink + reinterpret_cast<uintptr_t>(p); }

void walkOps(const qExModule& m, qExFunction& f, qExOpArray* head, bool formal) {
    const qExFunction& mainF = *m.main();
    bool mainScope = false;
    for (qExOpArray* c = head; c; c = c->next) {
        for (int i = 0; i < c->count; ++i) {
            const qExOp op = *c->opAt(i);
            const int v = op.operand;
            switch (op.opcode) {
            case 12: touch(m.constants[v]); break;
            case 47: mainScope = true; break;
            case 48: mainScope = false; break;
            case 54: case 55: case 56:
                touch(f.code.targets[v].chunk);
                if (f.code.targets[v].index < f.code.targets[v].chunk->count)
                    touch(f.code.targets[v].chunk->opAt(f.code.targets[v].index));
                break;
            case 57: case 58: case 60: touch(m.functions[v]); break;
            case 31: for (int k = 1; k <= v; ++k) touch(f.vars[k]); break;
            case 223: case 225: case 227: case 229:
                if (!formal) {
                    qExOpArray* list = f.code.formalLists[v];
                    walkOps(m, f, list, true);
                }
                break;
            default:
                if (op.opcode == 109 && v == -1) break;
                if ((op.opcode >= 13 && op.opcode <= 15) || (op.opcode >= 17 && op.opcode <= 28) ||
                    (op.opcode >= 32 && op.opcode <= 46) || (op.opcode >= 49 && op.opcode <= 51) ||
                    (op.opcode >= 78 && op.opcode <= 87) || (op.opcode >= 103 && op.opcode <= 111 && op.opcode != 109) ||
                    (op.opcode >= 122 && op.opcode <= 127) || op.opcode == 109)
                    touch(mainScope ? mainF.vars[v] : f.vars[v]);
                break;
            }
        }
    }
}

void exercise(qExModule& m) {
    for (int i = 0; i < m.functionCount; ++i) {
        qExFunction& f = *m.functions[i];
        if (f.tag != qExFunction::TAG_PROGRAM) continue;
        walkOps(m, f, f.code.first, false);
        // Reset, a recursive activation and its return, as a run does them.
        f.resetRunState(true);
        qExFunction* copy = qNew<qExFunction>();
        if (copy) {
            copy->copyForRecursion(f);
            if (copy->hasCode) {
                while (!copy->code.atEnd()) touch(copy->code.fetch());
                copy->leave();
            }
            qDelete(copy);
        }
        f.leave();
    }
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
    exercise(m);
    (void)consumed;
    return 0;
}

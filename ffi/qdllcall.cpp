// callDllFunction and its helpers: checking and converting the operands,
// packing and unpacking structures, the variable modes, the copy-back and
// the result. Leans on qnativecall (the prepared call and the frame) and on
// the interpreter's variables and operand stack.
#include "ffi/qdllcall.h"

#include "ffi/qnativecall.h"
#include "ffi/qnativeconvert.h"
#include "interp/qdllerror.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexstack.h"
#include "interp/qvaluemake.h"
#include "interp/qvar.h"
#include "values/qdataarray.h"
#include "values/qmatherror.h"
#include "values/qruntimeerror.h"
#include "values/qstrarray.h"

#include <algorithm>
#include <cfenv>
#include <new>
#include <type_traits>
#include <cstring>
#include <vector>

namespace {

using namespace qNative;

enum Shape { SCALAR, VECTOR, MATRIX };

Shape shapeOf(const qDllParam& e) { return e.dims == 0 ? SCALAR : e.dims == 1 ? VECTOR : MATRIX; }

// One entry's operand and what was handed to the library for it.
struct Arg {  // trivially destructible: made in place on the call's frame
    qVar* v = nullptr;
    uint8_t tag = 0;          // native form this argument needs (0: none)
    bool converted = false;   // this argument converted the payload in place
    bool isString = false;    // a String's characters: re-measured afterwards
    bool inStruct = false;
    uint8_t kind = 0;
    Shape shape = SCALAR;
    double* block = nullptr;  // converted vector or scalar payload
    uint32_t count = 0;
    void** rows = nullptr;    // converted matrix rows
    uint32_t rowCount = 0;
    uint32_t rowLength = 0;
    void* ptr = nullptr;      // the address passed (or stored in a field)
    uint32_t offset = 0;      // a field's place in its structure's block
    uint32_t fieldSize = 0;
    unsigned char* structBlock = nullptr;  // closing brace: the block
    alignas(16) unsigned char value[16];  // written before it is read
};

static_assert(std::is_trivially_destructible_v<Arg>);

struct Call {
    qExecutor& ex;
    qExFunction& f;
    qExStack& stack;
    int entries;  // parameters
    Arg* args;    // index by entry (1 .. entries)
    int err = 0;
    const char* errVar = nullptr;
    std::vector<std::vector<char*>> stringTables;  // rank-1 String arrays (rare)

    int fail(int code, const qVar* v) {
        if (err == 0) {
            err = code;
            errVar = v ? v->reportName() : nullptr;
        }
        return code;
    }
};

bool namesDllFunction(const qVar* v) {
    return v->type == VT_FUNCTION && v->callback && v->callback->dllFunction == 0 && v->callback->entry;
}
bool namesProgramFunction(const qVar* v) {
    return v->type == VT_FUNCTION && v->callback && v->callback->dllFunction != 0 && v->callback->entry;
}

// The leaf rows of an array of rank 2 or more, with their lists made when
// the array kept none.
bool leafRows(qVar* v, void**& rows, uint32_t& count, int* err) {
    if (!v->data || v->data->kind() != qDataKind::DataArray) return false;
    auto* a = static_cast<qDataArray*>(v->data);
    if (!a->leafBlocks()) a->prepareRowPointers(v->dims, v->rank, v->type, err);
    if (*err > RTE_LAST_WARNING || !a->leafBlocks()) return false;
    rows = a->leafBlocks();
    count = a->leafCount();
    return true;
}

uint32_t fieldSizeOf(const qDllParam& e) {
    if (e.nativeType == DLL_STRUCTURE) return 0;
    if (e.nativeType == DLL_FUNCTION) return sizeof(void*);
    if (e.dims == 0 && e.byValue) return static_cast<uint32_t>(elementSize(e.nativeType));
    if (e.extent1 == 0) return sizeof(void*);
    uint64_t n = static_cast<uint64_t>(elementSize(e.nativeType)) * static_cast<uint32_t>(e.extent1);
    if (e.dims >= 2) n *= static_cast<uint32_t>(e.extent2);
    return static_cast<uint32_t>(std::min<uint64_t>(n, 0x7FFFFFFF));
}

// ------------------------------------------------------------ by value

// A scalar handed over by value, into `dest` (the argument's own copy or its
// place in a structure).
int byValue(Call& c, Arg& a, int kind, void* dest, bool apply) {
    qVar* v = a.v;
    if (v->rank != 0 && v->type != VT_FUNCTION) return c.fail(RTE_DIMENSION, v);
    if (kind == DLL_COMPLEX) {
        if (v->type != VT_COMPLEX) return c.fail(RTE_TYPE, v);
        if (apply) {
            const double re = v->data->realValue(), im = v->data->imagValue();
            std::memcpy(dest, &re, 8);
            std::memcpy(static_cast<char*>(dest) + 8, &im, 8);
        }
        return 0;
    }
    if (kind == DLL_DOUBLE) {
        if (v->type != VT_REAL) return c.fail(RTE_TYPE, v);
        if (apply) {
            const double x = v->data->realValue();
            std::memcpy(dest, &x, 8);
        }
        return 0;
    }
    if (!convertsInPlace(kind)) return 0;
    if (v->type == VT_FUNCTION) {
        // A library function's address is pointer-sized: PTR only.
        if (kind != DLL_PTR || !namesDllFunction(v)) return c.fail(RTE_TYPE, v);
        if (apply) {
            const uint64_t p = reinterpret_cast<uintptr_t>(v->callback->entry);
            std::memcpy(dest, &p, 8);
        }
        return 0;
    }
    if (v->type == VT_BOOLEAN && (kind == DLL_CHAR || kind == DLL_UCHAR)) {
        if (apply) *static_cast<char*>(dest) = v->data->boolValue();
        return 0;
    }
    if (v->type != VT_REAL) return c.fail(RTE_TYPE, v);
    if (apply) {
        bool bad = false;
        store(kind, v->data->realValue(), dest, bad);
        raiseIfBad(bad);
    }
    return 0;
}

// ------------------------------------------------------------ by address

// Whether an earlier argument of this call plans a native form of the same
// payload that `kind` cannot share.
bool tagConflicts(const Call& c, const Arg& a, int kind) {
    for (int k = 1; k <= c.entries; ++k) {
        const Arg& b = c.args[k];
        if (&b == &a) continue;
        if (b.v == a.v && b.tag && !tagServes(b.tag, kind)) return true;
    }
    return false;
}

// Converts a Real payload in place (once per call and variable) and notes
// what must be widened back.
void convertPayload(Arg& a, int kind) {
    qVar* v = a.v;
    if (v->reserved != 0) return;  // already native (an earlier argument or an outer call)
    bool bad = false;
    if (a.rows) {
        for (uint32_t r = 0; r < a.rowCount; ++r) narrow(kind, static_cast<double*>(a.rows[r]), a.rowLength, bad);
    } else {
        narrow(kind, a.block, a.count, bad);
    }
    raiseIfBad(bad);
    v->reserved = static_cast<uint8_t>(kind);
    a.converted = true;
    a.tag = static_cast<uint8_t>(kind);
}

// A Boolean or String array's table of rows (or strings), unconverted.
int rowTable(Call& c, Arg& a) {
    void** rows = nullptr;
    uint32_t n = 0;
    int e = 0;
    if (!leafRows(a.v, rows, n, &e)) return c.fail(e > 4 ? e : RTE_OUT_OF_MEMORY, a.v);
    a.ptr = rows;
    return 0;
}

// What the library receives for an argument passed by its address: a
// scalar's payload, a vector's first element, a matrix's row table, a
// String's characters or a String array's pointer table.
int byAddress(Call& c, Arg& a, int kind, Shape shape, bool apply) {
    qVar* v = a.v;
    const int t = v->type;
    const bool constant = v->kind == VK_CONSTANT;
    const bool chars = kind == DLL_CHAR || kind == DLL_UCHAR;
    if (kind == DLL_COMPLEX) {
        if (t != VT_COMPLEX) return c.fail(RTE_TYPE, v);
        if (v->rank != 0) return c.fail(RTE_DIMENSION, v);
        if (constant) return c.fail(RTE_TYPE, v);
        if (apply) a.ptr = v->data->dataPointer();
        return 0;
    }
    if (kind != DLL_DOUBLE && !convertsInPlace(kind)) return 0;
    switch (shape) {
    case SCALAR:
        if (v->rank != 0) return c.fail(RTE_DIMENSION, v);
        if (t == VT_FUNCTION && kind == DLL_PTR && namesDllFunction(v)) {
            if (apply) {
                const uint64_t p = reinterpret_cast<uintptr_t>(v->callback->entry);
                std::memcpy(a.value, &p, 8);
                a.ptr = a.value;
            }
            return 0;
        }
        if (constant) return c.fail(RTE_TYPE, v);
        if (t == VT_BOOLEAN && chars) {
            if (apply) a.ptr = v->data->dataPointer();
            return 0;
        }
        if (t != VT_REAL) return c.fail(RTE_TYPE, v);
        a.block = static_cast<double*>(v->data->dataPointer());
        a.count = 1;
        break;
    case VECTOR:
        if (t == VT_STRING && chars) {
            if (v->rank != 0) return c.fail(RTE_DIMENSION, v);
            if (constant && a.inStruct) return c.fail(RTE_TYPE, v);
            a.isString = true;
            if (apply) a.ptr = v->data->dataPointer();
            return 0;
        }
        if (t == VT_BOOLEAN && chars) {
            if (v->rank > 1) return c.fail(RTE_DIMENSION, v);
            if (constant && v->rank == 0) return c.fail(RTE_TYPE, nullptr);
            if (apply) a.ptr = v->rank == 0 ? v->data->dataPointer() : v->data->boolData();
            return 0;
        }
        if (t != VT_REAL) return c.fail(RTE_TYPE, v);
        if (v->rank > 1) return c.fail(RTE_DIMENSION, v);
        if (constant && v->rank == 0) return c.fail(RTE_TYPE, nullptr);
        a.block = v->rank == 0 ? static_cast<double*>(v->data->dataPointer()) : v->data->realData();
        a.count = v->rank == 0 ? 1 : v->dims[0];
        break;
    case MATRIX: {
        if (t == VT_STRING && chars) {
            if (v->rank < 1) return c.fail(RTE_DIMENSION, v);
            a.isString = true;
            if (!apply) return 0;
            if (v->rank == 1) {
                auto* s = static_cast<qStrArray*>(v->data);
                if (s->pointerList()) {
                    a.ptr = s->pointerList();
                } else {
                    std::vector<char*> table(v->dims[0] ? v->dims[0] : 1);
                    for (uint32_t i = 0; i < v->dims[0]; ++i) table[i] = s->stringData()[i].data();
                    c.stringTables.push_back(std::move(table));
                    a.ptr = c.stringTables.back().data();
                }
                return 0;
            }
            return rowTable(c, a);
        }
        if (t == VT_BOOLEAN && chars) {
            if (v->rank < 2) return c.fail(RTE_DIMENSION, v);
            return apply ? rowTable(c, a) : 0;
        }
        if (t != VT_REAL) return c.fail(RTE_TYPE, v);
        if (v->rank < 2) return c.fail(RTE_DIMENSION, v);
        int e = 0;
        if (!leafRows(v, a.rows, a.rowCount, &e)) return c.fail(e > 4 ? e : RTE_OUT_OF_MEMORY, v);
        a.rowLength = v->dims[v->rank - 1];
        break;
    }
    }
    // A Real payload.
    if (kind == DLL_DOUBLE) {
        if (apply) a.ptr = a.rows ? static_cast<void*>(a.rows) : static_cast<void*>(a.block);
        return 0;
    }
    if (!tagServes(v->reserved, kind) || tagConflicts(c, a, kind)) return c.fail(RTE_TYPE, v);
    if (!apply) {
        a.tag = v->reserved ? v->reserved : static_cast<uint8_t>(kind);
        return 0;
    }
    convertPayload(a, kind);
    a.ptr = a.rows ? static_cast<void*>(a.rows) : static_cast<void*>(a.block);
    return 0;
}

// ------------------------------------------------------------ inline fields

int inlineField(Call& c, Arg& a, const qDllParam& e, unsigned char* dest, bool apply) {
    qVar* v = a.v;
    const int kind = e.nativeType;
    const bool chars = kind == DLL_CHAR || kind == DLL_UCHAR;
    const uint32_t n1 = static_cast<uint32_t>(e.extent1);
    const int el = elementSize(kind);
    if (e.dims == 1) {
        if (v->type == VT_STRING && chars) {
            if (v->rank != 0) return c.fail(RTE_DIMENSION, v);
            if (apply) {
                // At most L-1 characters and a NUL: the library always finds
                // the end of the text within its buffer.
                const std::string& s = v->data->stringValue();
                std::memset(dest, 0, n1);
                std::memcpy(dest, s.data(), std::min<std::size_t>(s.size(), n1 ? n1 - 1 : 0));
            }
            return 0;
        }
        if (v->type == VT_BOOLEAN && chars) {
            if (v->rank != 1) return c.fail(RTE_DIMENSION, v);
            if (v->dims[0] != n1) return c.fail(RTE_LENGTH_MISMATCH, v);
            if (apply) std::memcpy(dest, v->data->boolData(), n1);
            return 0;
        }
        if (v->type != VT_REAL || kind == DLL_COMPLEX) return c.fail(RTE_TYPE, v);
        if (v->rank != 1) return c.fail(RTE_DIMENSION, v);
        if (v->dims[0] != n1) return c.fail(RTE_LENGTH_MISMATCH, v);
        if (apply) {
            bool bad = false;
            const double* d = v->data->realData();
            for (uint32_t i = 0; i < n1; ++i) store(kind, d[i], dest + static_cast<std::size_t>(i) * el, bad);
            raiseIfBad(bad);
        }
        return 0;
    }
    const uint32_t n2 = static_cast<uint32_t>(e.extent2);
    if (v->type == VT_STRING && chars) {
        if (v->rank < 1) return c.fail(RTE_DIMENSION, v);
        if (v->elementCount() != n1) return c.fail(RTE_LENGTH_MISMATCH, v);
        if (apply) {
            std::memset(dest, 0, static_cast<std::size_t>(n1) * n2);
            for (uint32_t r = 0; r < n1; ++r) {
                const std::string& s = v->data->stringAt(r);
                std::memcpy(dest + static_cast<std::size_t>(r) * n2, s.data(),
                            std::min<std::size_t>(s.size(), n2 ? n2 - 1 : 0));
            }
        }
        return 0;
    }
    const bool boolean = v->type == VT_BOOLEAN && chars;
    if (v->type != VT_REAL && !boolean) return c.fail(RTE_TYPE, v);
    if (v->rank < 2) return c.fail(RTE_DIMENSION, v);
    void** rows = nullptr;
    uint32_t count = 0;
    int err = 0;
    if (!leafRows(v, rows, count, &err)) return c.fail(err > RTE_LAST_WARNING ? err : RTE_OUT_OF_MEMORY, v);
    if (count != n1 || v->dims[v->rank - 1] != n2) return c.fail(RTE_LENGTH_MISMATCH, v);
    if (apply) {
        bool bad = false;
        for (uint32_t r = 0; r < n1; ++r) {
            unsigned char* out = dest + static_cast<std::size_t>(r) * n2 * el;
            if (boolean) {
                std::memcpy(out, rows[r], n2);
                continue;
            }
            const double* d = static_cast<const double*>(rows[r]);
            for (uint32_t i = 0; i < n2; ++i) store(kind, d[i], out + static_cast<std::size_t>(i) * el, bad);
        }
        raiseIfBad(bad);
    }
    return 0;
}

// ------------------------------------------------------------ one entry

int operandUsable(Call& c, const qVar* v) {
    if (!v) return c.fail(RTE_STACK, nullptr);
    if (!v->data && v->type != VT_FUNCTION && v->type != VT_STRUCTURE) return c.fail(RTE_UNDEFINED_VARIABLE, v);
    return 0;
}

// A field of a structure whose block starts at `block`.
int field(Call& c, int k, unsigned char* block, bool apply) {
    Arg& a = c.args[k];
    const qDllParam& e = c.f.dllParams[k];
    if (operandUsable(c, a.v)) return c.err;
    unsigned char* dest = block ? block + a.offset : nullptr;
    if (e.nativeType == DLL_FUNCTION) {
        if (!namesProgramFunction(a.v)) return c.fail(RTE_TYPE, a.v);
        if (apply) std::memcpy(dest, &a.v->callback->entry, sizeof(void*));
        return 0;
    }
    if (e.dims == 0 && e.byValue) return byValue(c, a, e.nativeType, dest, apply);
    if (e.dims == 0 || e.extent1 == 0) {
        if (byAddress(c, a, e.nativeType, shapeOf(e), apply)) return c.err;
        if (apply) std::memcpy(dest, &a.ptr, sizeof(void*));
        return 0;
    }
    return inlineField(c, a, e, dest, apply);
}

// A closing brace: the Structure operand's block, filled from the fields
// between the braces.
int structure(Call& c, int open, int close, bool apply) {
    Arg& s = c.args[close];
    if (!s.v) return c.fail(RTE_STACK, nullptr);
    if (s.v->type != VT_STRUCTURE) return c.fail(RTE_TYPE, s.v);
    uint32_t size = 0;
    for (int k = open + 1; k < close; ++k) {
        c.args[k].offset = size;
        c.args[k].fieldSize = fieldSizeOf(c.f.dllParams[k]);
        size += c.args[k].fieldSize;
    }
    for (int k = open + 1; k < close && !apply; ++k)
        if (field(c, k, nullptr, false)) return c.err;
    if (!apply) return 0;
    qVar* v = s.v;
    // The block is kept between calls; a block of another size (the same
    // variable given to another declaration) is made anew.
    if (!v->data || v->rank != 1 || !v->dims || v->dims[0] != size || !v->data->boolData()) {
        int err = 0;
        v->releaseData();
        v->rank = 1;
        v->reallocDims(&err);
        if (err > RTE_LAST_WARNING) return c.fail(err, v);
        v->dims[0] = size ? size : 1;
        v->data = qMakeZeroValue(VT_BOOLEAN, 1, v->dims, &err);
        if (!v->data || !v->data->isValid() || err > RTE_LAST_WARNING) {
            v->releaseData();
            return c.fail(RTE_OUT_OF_MEMORY, v);
        }
    }
    s.structBlock = reinterpret_cast<unsigned char*>(v->data->boolData());
    s.ptr = s.structBlock;
    for (int k = open + 1; k < close; ++k)
        if (field(c, k, s.structBlock, true)) return c.err;
    return 0;
}

// The argument of a top-level entry.
int topLevel(Call& c, int k, bool apply) {
    Arg& a = c.args[k];
    const qDllParam& e = c.f.dllParams[k];
    const int code = c.f.dllFunc.typeCodes[k];
    if (e.nativeType == DLL_STRUCTURE || e.nativeType == DLL_VOID || e.nativeType == DLL_ADDRESS) return 0;
    if (operandUsable(c, a.v)) return c.err;
    if (e.nativeType == DLL_FUNCTION) {
        if (!namesProgramFunction(a.v)) return c.fail(RTE_TYPE, a.v);
        if (apply) a.ptr = a.v->callback->entry;
        return 0;
    }
    if (code != DLL_ADDRESS) return byValue(c, a, e.nativeType, a.value, apply);
    return byAddress(c, a, e.nativeType, shapeOf(e), apply);
}

// Runs `step` over the entries from the last to the first, structures as
// one unit at their closing brace.
template <class Step, class Structure>
int walkDown(Call& c, Step step, Structure whole) {
    for (int k = c.entries; k >= 1; --k) {
        if (c.f.dllParams[k].nativeType == DLL_STRUCTURE) {
            int open = k - 1;
            while (open >= 1 && c.f.dllParams[open].nativeType != DLL_STRUCTURE) --open;
            if (open < 1) return c.fail(RTE_INTERNAL, nullptr);
            if (whole(open, k)) return c.err;
            k = open;
            continue;
        }
        if (step(k)) return c.err;
    }
    return 0;
}

// ------------------------------------------------------------ after the call

void widenBack(Arg& a) {
    if (a.rows) {
        for (uint32_t r = 0; r < a.rowCount; ++r) widen(a.tag, static_cast<double*>(a.rows[r]), a.rowLength);
    } else if (a.block) {
        widen(a.tag, a.block, a.count);
    }
}

// Ends a converted payload: widened back after a good call, zeroed after a
// failed one (no variable is left holding native bytes).
void settle(Arg& a, bool good) {
    if (!a.converted) return;
    a.converted = false;
    qVar* v = a.v;
    if (good) widenBack(a);
    else v->clearData();
    v->reserved = 0;
}

// Reads a structure's fields back into their variables.
void unpack(Call& c, int open, int close) {
    unsigned char* block = c.args[close].structBlock;
    if (!block) return;
    for (int k = open + 1; k < close; ++k) {
        Arg& a = c.args[k];
        const qDllParam& e = c.f.dllParams[k];
        qVar* v = a.v;
        unsigned char* p = block + a.offset;
        if (c.err > RTE_LAST_WARNING || c.err < 0) {
            settle(a, false);
            continue;
        }
        if (!v || v->isTemporary() || v->kind == VK_CONSTANT || v->type == VT_FUNCTION ||
            e.nativeType == DLL_FUNCTION) {
            settle(a, true);
            continue;
        }
        if (e.dims == 0 && e.byValue) {
            if (e.nativeType == DLL_COMPLEX) {
                double re, im;
                std::memcpy(&re, p, 8);
                std::memcpy(&im, p + 8, 8);
                v->data->setReal(re);
                v->data->setImag(im);
            } else if (v->type == VT_BOOLEAN) {
                char b = static_cast<char>(*p);
                v->data->setBool(&b);
            } else if (v->type == VT_REAL) {
                v->data->setReal(load(e.nativeType, p));
            }
            v->markChanged();
            continue;
        }
        if (e.dims == 0 || e.extent1 == 0) {
            void* now;
            std::memcpy(&now, p, sizeof now);
            if ((v->type == VT_REAL || v->type == VT_COMPLEX) && now != a.ptr) {
                c.fail(RTE_INTERNAL, v);
                settle(a, false);
                continue;
            }
            settle(a, true);
            if (a.isString && v->data) v->data->trimToCString(v->dims);
            v->markChanged();
            continue;
        }
        // Inline arrays: the variable must still have the field's shape.
        const uint32_t n1 = static_cast<uint32_t>(e.extent1), n2 = static_cast<uint32_t>(e.extent2);
        const int el = elementSize(e.nativeType);
        if (v->type == VT_STRING) {
            if (e.dims == 1) {
                if (n1) p[n1 - 1] = 0;
                v->data->setString(std::string(reinterpret_cast<char*>(p), strnlen(reinterpret_cast<char*>(p), n1)));
            } else {
                if (v->elementCount() != n1) { c.fail(RTE_LENGTH_MISMATCH, v); continue; }
                for (uint32_t r = 0; r < n1; ++r) {
                    char* s = reinterpret_cast<char*>(p) + static_cast<std::size_t>(r) * n2;
                    if (n2) s[n2 - 1] = 0;
                    v->data->setStringAt(r, std::string(s, strnlen(s, n2)));
                }
            }
            v->markChanged();
            continue;
        }
        if (e.dims == 1) {
            if (v->rank != 1) { c.fail(RTE_DIMENSION, v); continue; }
            if (v->dims[0] != n1) { c.fail(RTE_LENGTH_MISMATCH, v); continue; }
            if (v->type == VT_BOOLEAN) std::memcpy(v->data->boolData(), p, n1);
            else
                for (uint32_t i = 0; i < n1; ++i)
                    v->data->realData()[i] = load(e.nativeType, p + static_cast<std::size_t>(i) * el);
            v->markChanged();
            continue;
        }
        void** rows = nullptr;
        uint32_t count = 0;
        int err = 0;
        if (v->rank < 2) { c.fail(RTE_DIMENSION, v); continue; }
        if (!leafRows(v, rows, count, &err) || count != n1 || v->dims[v->rank - 1] != n2) {
            c.fail(RTE_LENGTH_MISMATCH, v);
            continue;
        }
        for (uint32_t r = 0; r < n1; ++r) {
            const unsigned char* in = p + static_cast<std::size_t>(r) * n2 * (v->type == VT_BOOLEAN ? 1 : el);
            if (v->type == VT_BOOLEAN) std::memcpy(rows[r], in, n2);
            else
                for (uint32_t i = 0; i < n2; ++i)
                    static_cast<double*>(rows[r])[i] = load(e.nativeType, in + static_cast<std::size_t>(i) * el);
        }
        v->markChanged();
    }
}

void copyBack(Call& c) {
    for (int k = 1; k <= c.entries; ++k) {
        const qDllParam& e = c.f.dllParams[k];
        if (e.nativeType == DLL_STRUCTURE) {
            int close = k + 1;
            while (close <= c.entries && c.f.dllParams[close].nativeType != DLL_STRUCTURE) ++close;
            if (close > c.entries) break;
            unpack(c, k, close);
            k = close;
            continue;
        }
        Arg& a = c.args[k];
        if (!a.v) continue;
        const bool good = c.err >= 0 && c.err <= RTE_LAST_WARNING;
        const bool program = !a.v->isTemporary();
        if (!program || c.f.dllFunc.typeCodes[k] != DLL_ADDRESS) {
            settle(a, good);
            continue;
        }
        settle(a, good);
        if (good) {
            if (a.isString && a.v->data) a.v->data->trimToCString(a.v->dims);
            a.v->markChanged();
        }
    }
}

// The native result into the return variable.
void storeResult(qExFunction& f, int kind, const void* ret, bool failed) {
    qVar* r = f.vars ? f.vars[0] : nullptr;
    if (!r || !r->data || kind == DLL_VOID) return;
    if (kind == DLL_COMPLEX) {
        double re = 0, im = 0;
        if (!failed) {
            std::memcpy(&re, ret, 8);
            std::memcpy(&im, static_cast<const char*>(ret) + 8, 8);
        }
        r->data->setReal(re);
        r->data->setImag(im);
        return;
    }
    double x = 0.0;
    if (!failed) {
        // Integer results come back widened to a register (ffi_arg).
        switch (kind) {
        case DLL_CHAR: x = static_cast<int8_t>(*static_cast<const ffi_sarg*>(ret)); break;
        case DLL_UCHAR: x = static_cast<uint8_t>(*static_cast<const ffi_arg*>(ret)); break;
        case DLL_SHORT: x = static_cast<int16_t>(*static_cast<const ffi_sarg*>(ret)); break;
        case DLL_USHORT: x = static_cast<uint16_t>(*static_cast<const ffi_arg*>(ret)); break;
        case DLL_INT: x = static_cast<int32_t>(*static_cast<const ffi_sarg*>(ret)); break;
        case DLL_UINT: x = static_cast<uint32_t>(*static_cast<const ffi_arg*>(ret)); break;
        default: x = load(kind, ret); break;
        }
    }
    r->data->setReal(x);
}

// Reads or writes a library variable (DVAR).
int variableAccess(Call& c, void* address) {
    qExFunction& f = c.f;
    qVar* r = f.vars ? f.vars[0] : nullptr;
    if (f.dllFunc.popBytes == DLL_POP_READ_VAR) {
        const int kind = f.dllParams[0].nativeType;
        if (!r || !r->data) return c.fail(RTE_INTERNAL, nullptr);
        if (kind == DLL_ADDRESS) {
            r->data->setReal(static_cast<double>(reinterpret_cast<uintptr_t>(address)));
        } else if (kind == DLL_COMPLEX) {
            double re, im;
            std::memcpy(&re, address, 8);
            std::memcpy(&im, static_cast<char*>(address) + 8, 8);
            r->data->setReal(re);
            r->data->setImag(im);
        } else if (elementSize(kind) > 0) {
            r->data->setReal(load(kind, address));
        } else {
            return c.fail(RTE_TYPE, nullptr);
        }
        return 0;
    }
    if (c.entries < 1) return c.fail(RTE_STACK, nullptr);
    Arg& a = c.args[1];
    if (operandUsable(c, a.v)) return c.err;
    const int kind = f.dllParams[1].nativeType;
    if (kind == DLL_COMPLEX || kind == DLL_DOUBLE || convertsInPlace(kind)) {
        alignas(16) unsigned char tmp[16];
        if (byValue(c, a, kind, tmp, false)) return c.err;
        byValue(c, a, kind, tmp, true);
        std::memcpy(address, tmp, static_cast<std::size_t>(elementSize(kind)));
        return 0;
    }
    return c.fail(RTE_TYPE, a.v);
}

// The operands off the stack and the one result on.
void finish(Call& c, int operandCount) {
    qExecutor& ex = c.ex;
    c.stack.popN(operandCount);
    qExFunction& f = c.f;
    qVar* r = f.vars ? f.vars[0] : nullptr;
    if (!r) {
        if (ex.errorCode == 0) ex.errorCode = RTE_INTERNAL;
        return;
    }
    qVar* out = r;
    if (f.dllParams[0].nativeType != DLL_VOID && r->data) {
        out = c.stack.takeTemp(r->type);
        if (out) {
            out->data->setReal(r->data->realValue());
            if (r->type == VT_COMPLEX) out->data->setImag(r->data->imagValue());
        } else {
            int err = 0;
            out = r->clone(&err);
            if (!out) {
                if (ex.errorCode <= RTE_LAST_WARNING) ex.errorCode = err > RTE_LAST_WARNING ? err : RTE_OUT_OF_MEMORY;
                return;
            }
        }
    }
    if (!c.stack.push(out)) {
        if (out != r) c.stack.release(out);
        if (ex.errorCode <= RTE_LAST_WARNING) ex.errorCode = RTE_STACK;
    }
}

constexpr int kLocalEntries = 32;
// The first code of the libraries' own errors, which carry their own text.
constexpr int kCrashErrorCode = 37;

}  // namespace

namespace qNativeBridge {

void callDllFunction(qExecutor& ex, qExFunction& f) {
    qExFunction* caller = ex.currentInstance;
    qExStack* stack = caller ? caller->operandStack : nullptr;
    if (!stack || !f.dllParams || !f.dllFunc.typeCodes) {
        ex.errorCode = RTE_INTERNAL;
        return;
    }
    const int n = f.paramCount;
    // Only the entries this declaration has are made (a call allocates
    // nothing unless it has more than kLocalEntries parameters).
    alignas(Arg) unsigned char local[sizeof(Arg) * kLocalEntries];
    std::vector<Arg> spill;
    Arg* args = reinterpret_cast<Arg*>(local);
    if (n + 1 > kLocalEntries) {
        spill.resize(static_cast<std::size_t>(n) + 1);
        args = spill.data();
    } else {
        for (int k = 0; k <= n; ++k) new (&args[k]) Arg;  // member initialisers only, no zeroing
    }
    Call c{ex, f, *stack, n, args, 0, nullptr, {}};

    // Operands: one per entry but the opening braces, the last entry's on
    // top of the stack.
    int operands = 0;
    bool inside = false;
    for (int k = 1; k <= n; ++k) {
        if (f.dllParams[k].nativeType == DLL_STRUCTURE) {
            inside = !inside;
            if (inside) continue;
        }
        ++operands;
    }
    {
        int pos = stack->top - operands + 1;
        inside = false;
        for (int k = 1; k <= n; ++k) {
            if (f.dllParams[k].nativeType == DLL_STRUCTURE) {
                inside = !inside;
                if (inside) continue;
            }
            args[k].v = pos >= 0 && pos <= stack->top ? stack->items[pos] : nullptr;
            args[k].inStruct = inside;
            ++pos;
        }
    }

    // Every operand is checked before any payload changes.
    const char* foreignName = nullptr;
    if (f.dllFunc.popBytes >= 0) {
        walkDown(c, [&](int k) { return topLevel(c, k, false); },
                 [&](int open, int close) { return structure(c, open, close, false); });
        // A constant String for a CHAR vector reaches the library as a copy.
        for (int k = 1; c.err == 0 && k <= n; ++k) {
            Arg& a = args[k];
            const qDllParam& e = f.dllParams[k];
            if (!a.v || a.inStruct || a.v->kind != VK_CONSTANT || a.v->type != VT_STRING || e.dims != 1) continue;
            int err = 0;
            qVar* copy = a.v->clone(&err);
            if (!copy) {
                c.fail(err > RTE_LAST_WARNING ? err : RTE_OUT_OF_MEMORY, a.v);
                break;
            }
            for (int p = 0; p <= stack->top; ++p)
                if (stack->items[p] == a.v) {
                    stack->items[p] = copy;
                    break;
                }
            a.v = copy;
        }
    }

    alignas(16) unsigned char ret[32] = {};
    qDllCallFrame frame;
    frame.executor = &ex;
    frame.function = f.name;
    if (c.err == 0) {
        if (f.dllFunc.popBytes < 0) {
            variableAccess(c, f.dllFunc.entry);
        } else {
            walkDown(c, [&](int k) { return topLevel(c, k, true); },
                     [&](int open, int close) { return structure(c, open, close, true); });
            qNativeCall* call = c.err == 0 ? prepared(f) : nullptr;
            if (c.err == 0 && !call) c.fail(RTE_OUT_OF_MEMORY, nullptr);
            if (call && call->checkedEntry != f.dllFunc.entry) {
                // FREEDLL and a new link may bind another library's code.
                call->unwinds = hasUnwindInfo(f.dllFunc.entry);
                call->checkedEntry = f.dllFunc.entry;
            }
            if (c.err == 0) {
                void* localValues[kLocalEntries];
                std::vector<void*> spillValues;
                void** values = localValues;
                if (call->argCount > kLocalEntries) {
                    spillValues.resize(static_cast<std::size_t>(call->argCount));
                    values = spillValues.data();
                }
                for (int k = 1; k <= n; ++k) {
                    const int pos = call->argOfEntry[k];
                    if (pos < 0) continue;
                    Arg& a = args[k];
                    values[pos] = f.dllFunc.typeCodes[k] == DLL_ADDRESS ? static_cast<void*>(&a.ptr)
                                                                        : static_cast<void*>(a.value);
                }
                // What the program wrote so far is out before the library
                // runs: should it crash, that output is not lost with it.
                ex.showOutputSoFar();
                invoke(*call, f.dllFunc.entry, ret, values, frame);
                if (frame.crashSignal != 0) {
                    // The library's own error code range: the run ends with
                    // its text, as with an error it reported itself.
                    qRecordDllError(kCrashErrorCode, crashText(f.name, frame.crashSignal).c_str());
                    frame.errorCode = kCrashErrorCode;
                    frame.errorVar = nullptr;
                }
                const int foreign = foreignThreadReported() ? takeForeignThreadReport(foreignName) : 0;
                if (frame.errorCode == 0 && foreign != 0) {
                    frame.errorCode = foreign;
                    frame.errorVar = foreignName;
                }
                if (frame.errorCode != 0) {
                    c.fail(frame.errorCode, nullptr);
                    c.errVar = frame.errorVar;
                }
            }
        }
    }
    // Only the flags that count: an inexact result (nearly every call)
    // needs no clearing, which is costly.
    // A maths-library fault pending from the call goes before the
    // library's own report.
    if (qMathErrorCell() != 0) {
        if (ex.errorCode == 0) ex.errorCode = qMathErrorCell();
        qMathErrorCell() = 0;
    }
    if (faultFlagUp()) ex.takeFpuStatus();
    // A numeric warning of the conversions or of the library stands unless
    // something worse happened.
    // A library's negative code is an error too, shown with its text.
    const bool warning = c.err > 0 && c.err <= RTE_LAST_WARNING;
    if (c.err != 0 && (ex.errorCode <= RTE_LAST_WARNING || frame.callbackFailed) && !(warning && ex.errorCode > 0)) {
        ex.errorCode = c.err;
        ex.errorVarName = c.errVar;
        // Fatal codes are reported without latching: the name goes along.
        if (c.err >= RTE_FIRST_FATAL || c.err < 0) ex.latchedVarName = c.errVar;
    }
    const bool failed = (c.err != 0 && !warning) || ex.errorCode > RTE_LAST_WARNING || ex.errorCode < 0;
    if (failed && c.err >= 0 && c.err <= RTE_LAST_WARNING) c.err = ex.errorCode > RTE_LAST_WARNING || ex.errorCode < 0 ? ex.errorCode : RTE_INTERNAL;
    if (f.dllFunc.popBytes >= 0) {
        copyBack(c);
        if (c.err > RTE_LAST_WARNING && ex.errorCode <= RTE_LAST_WARNING) {
            // An error found while reading back (a replaced pointer).
            ex.errorCode = c.err;
            ex.errorVarName = c.errVar;
        }
        storeResult(f, f.dllParams[0].nativeType, ret, failed);
    } else if (failed && f.dllFunc.popBytes == DLL_POP_READ_VAR && f.vars && f.vars[0] && f.vars[0]->data) {
        f.vars[0]->data->setReal(0.0);
    }
    finish(c, operands);
}

}  // namespace qNativeBridge

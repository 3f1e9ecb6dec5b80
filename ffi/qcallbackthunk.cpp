// Callback closures and the callback entry: building a closure per
// Function variable at link time, turning a library's call of it into a
// nested run of the program function, and handing the result back.
#include "ffi/qcallbackthunk.h"

#include "ffi/qnativecall.h"
#include "ffi/qnativeconvert.h"
#include "interp/qalloc.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexstack.h"
#include "interp/qlinker.h"
#include "interp/qvar.h"
#include "values/qdataarray.h"
#include "values/qruntimeerror.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace {

using namespace qNative;

// Everything one callback address needs at call time. buildThunk fills it at link time, and libffi
// hands its address back to thunkEntry as user data. The thunk owns closure and argTypes; target
// and desc are borrowed and must outlive it, since destroyThunk leaves them alone.
struct Thunk {
    ffi_closure* closure = nullptr;
    // The address the library calls, and the key in thunks(). It may differ from closure, the
    // writable side of the same allocation, which is the pointer to free.
    void* code = nullptr;
    // libffi keeps pointers to this struct and to argTypes, so both must stay in place for as long
    // as the closure can be called.
    ffi_cif cif;
    ffi_type** argTypes = nullptr;
    qExFunction* target = nullptr;
    qBackFunc* desc = nullptr;
    int resultKind = 0;
};

// Guards the map only. thunkEntry reaches its Thunk through the closure's user data and never
// takes this lock.
std::mutex gThunkMutex;
// Live thunks by code address. The map is allocated once and never deleted, so it still exists for
// a releaseThunk that runs during static destruction at program exit.
std::unordered_map<void*, Thunk*>& thunks() {
    static auto* m = new std::unordered_map<void*, Thunk*>();
    return *m;
}

void* defaultClosureAlloc(std::size_t size, void** code) { return ffi_closure_alloc(size, code); }
qNativeBridge::qClosureAllocator gAlloc = &defaultClosureAlloc;

// Callbacks receive values and addresses; kind 10 never stands by value.
ffi_type* scalarType(int kind) { return kind == DLL_ADDRESS ? nullptr : qNativeBridge::ffiTypeOf(kind); }

bool isChar(int kind) { return kind == DLL_CHAR; }

// ------------------------------------------------------------ argument variables

enum { FIXED = 0, PARAMETER = 1, MAIN_LEVEL = 2 };

// Gives a description's variable the type and shape of its entry (rank and
// extents as given), with a new zeroed value.
bool shapeVariable(qVar* v, int type, int rank, uint32_t e1, uint32_t e2, int* err) {
    // The old data goes first, because it was made for the type and rank about to be overwritten.
    v->releaseData();
    v->type = static_cast<uint8_t>(type);
    v->rank = static_cast<int8_t>(rank);
    v->reallocDims(err);
    if (*err > RTE_LAST_WARNING) return false;
    // An extent is never below 1: a library length of 0 still gives a one-element array. The real
    // length stays in actual1 and actual2, which bound the copying.
    if (rank >= 1) v->dims[0] = std::max<uint32_t>(e1, 1);
    if (rank >= 2) v->dims[1] = std::max<uint32_t>(e2, 1);
    v->createData(err);
    return *err <= RTE_LAST_WARNING && v->data;
}

// A CHAR entry with a dimension is text, while a CHAR scalar is a plain number. Complex exists for
// scalars only.
int typeOfEntry(const qBackFunc& d, int i) {
    if (isChar(d.kinds[i]) && d.dimCounts[i] >= 1) return VT_STRING;
    if (d.kinds[i] == DLL_COMPLEX && d.dimCounts[i] == 0) return VT_COMPLEX;
    return VT_REAL;
}
// The program-side rank. Text swallows one dimension, since a string holds its characters itself:
// CHAR with 1 dimension gives rank 0 and with 2 gives rank 1, while a DOUBLE matrix keeps rank 2.
int rankOfEntry(const qBackFunc& d, int i) {
    const int dims = std::min<int>(d.dimCounts[i], 2);
    return isChar(d.kinds[i]) ? std::max(dims - 1, 0) : dims;
}

// Builds the variable that entry i's values pass through, or returns null with nothing left behind
// when memory runs out.
qVar* makeArgumentVariable(const qBackFunc& d, int i) {
    qVar* v = qVar::allocate();
    if (!v) return nullptr;
    int first = FIXED, second = FIXED;
    qBackFuncSizeSources(d.sizeKinds[i], d.dimCounts[i], first, second);
    // Only fixed sizes are known at link time. An extent taken from a parameter or a main-level
    // variable starts at 1, and argumentsIn reshapes the variable once a call supplies the size.
    const uint32_t e1 = first == FIXED ? static_cast<uint32_t>(std::max(d.size1[i], 1)) : 1;
    const uint32_t e2 = second == FIXED ? static_cast<uint32_t>(std::max(d.size2[i], 1)) : 1;
    const int type = typeOfEntry(d, i);
    const int rank = rankOfEntry(d, i);
    int err = 0;
    v->kind = VK_VARIABLE;
    // A CHAR matrix is R strings: its first extent is the row count.
    if (!shapeVariable(v, type, rank, e1, e2, &err)) {
        qVar::destroy(v);
        return nullptr;
    }
    v->flags |= VF_PROGRAM;
    return v;
}

// Fills the gaps in d.vars and keeps variables that are already there, so linking the same
// description again reuses them. Structure braces carry no value and get no variable. After a
// false return the variables made so far stay in d.vars, for the description's owner to release.
bool makeVariables(qBackFunc& d) {
    for (int i = 0; i < d.count; ++i) {
        if (d.kinds[i] == DLL_STRUCTURE || d.vars[i]) continue;
        d.vars[i] = makeArgumentVariable(d, i);
        if (!d.vars[i]) return false;
    }
    return true;
}

// A frame for a callback entered again while its description is in use:
// the declaration arrays shared, sizes and variables its own.
qBackFunc* copyForCall(const qBackFunc& d) {
    auto* c = qNew<qBackFunc>();
    if (!c) return nullptr;
    // Marks a per-call copy, apart from the 0 (free) and 1 (in use) that serve switches on the
    // original.
    c->state = 2;
    c->count = d.count;
    c->argCount = d.argCount;
    c->kinds = d.kinds;
    c->dimCounts = d.dimCounts;
    c->byValue = d.byValue;
    c->sizeKinds = d.sizeKinds;
    c->size1 = d.size1;
    c->size2 = d.size2;
    c->mainVars = d.mainVars;
    c->actual1 = qNewArray<int32_t>(d.count);
    c->actual2 = qNewArray<int32_t>(d.count);
    // makeVariables takes a non-null slot as already built, so this array has to start out all
    // null.
    c->vars = qNewArray<qVar*>(d.count);
    if (!c->actual1 || !c->actual2 || !c->vars || !makeVariables(*c)) {
        qDelete(c);
        return nullptr;
    }
    return c;
}

// ------------------------------------------------------------ the entry

struct Failure {
    int code = 0;
    const char* var = nullptr;
};

// Works out one extent for the current call. A parameter source reads the variable of another
// entry, and an entry before this one already holds this call's value because argumentsIn converts
// in order. A missing variable or one without data sets f.code, with the name when there is one,
// and the 0 returned then means nothing.
uint32_t sizeFrom(const qBackFunc& d, int source, int32_t field, Failure& f) {
    if (source == FIXED) return static_cast<uint32_t>(std::max(field, 0));
    qVar* v = nullptr;
    if (source == PARAMETER) v = field >= 0 && field < d.count ? d.vars[field] : nullptr;
    else v = d.mainVars && field >= 0 ? d.mainVars[field] : nullptr;
    if (!v || !v->data) {
        f.code = RTE_UNDEFINED_VARIABLE;
        f.var = v ? v->reportName() : nullptr;
        return 0;
    }
    const double x = v->data->realValue();
    // Written as a negated test so that NaN also gives 0. Fractions are cut, so 2.7 gives 2, and
    // large values stop at qMaxExtent before the cast, which could not represent them otherwise.
    if (!(x > 0)) return 0;
    return static_cast<uint32_t>(std::min<double>(x, qMaxExtent));
}

// Where entry i's native value lies: for a top-level entry the argument
// libffi hands over, for a field its place in the structure.
struct Cursor {
    void** args;
    int pos = 0;
    unsigned char* base = nullptr;  // the structure being read, or null
    uint32_t offset = 0;

    // A structure's brace: the opening one stands for the structure's
    // address among the arguments, the closing one returns to them.
    bool structureMarker(const qBackFunc& d, int i) {
        if (d.kinds[i] != DLL_STRUCTURE) return false;
        // byValue tells the two braces apart: 0 opens the structure and uses up one native
        // argument, anything else closes it and uses up none.
        if (d.byValue[i] == 0) {
            void* p;
            std::memcpy(&p, args[pos++], sizeof p);
            base = static_cast<unsigned char*>(p);
            offset = 0;
        } else {
            base = nullptr;
        }
        return true;
    }

    // The address of the entry's own native slot.
    void* slot(const qBackFunc& d, int i) {
        if (!base) return args[pos++];
        void* p = base + offset;
        // Fields are taken as lying back to back: a by-value scalar advances by its own size,
        // everything else by one pointer. argumentsIn and argumentsOut each walk with a fresh
        // Cursor and must ask for a slot for every non-brace entry, or all later entries would be
        // read from the wrong place.
        offset += d.byValue[i] && d.dimCounts[i] == 0 ? elementSize(d.kinds[i]) : sizeof(void*);
        return p;
    }
};

// Loads the pointer stored in a slot. memcpy is used because a structure field need not be aligned
// for a pointer.
void* pointerAt(void* slot) {
    void* p;
    std::memcpy(&p, slot, sizeof p);
    return p;
}

// The entry's native value into its variable.
void readIn(const qBackFunc& d, int i, void* slot) {
    qVar* v = d.vars[i];
    const int kind = d.kinds[i];
    const uint32_t a1 = static_cast<uint32_t>(d.actual1[i]), a2 = static_cast<uint32_t>(d.actual2[i]);
    // Addresses and functions are not converted; their variable is still pushed as an argument,
    // just without a new value.
    if (kind == DLL_ADDRESS || kind == DLL_FUNCTION || !v->data) return;
    if (d.dimCounts[i] == 0) {
        // A by-value scalar lies in the slot itself; by reference the slot holds its address. A
        // null address leaves the variable with what it held before, as it does for arrays below.
        void* p = d.byValue[i] ? slot : pointerAt(slot);
        if (!p) return;
        if (kind == DLL_COMPLEX) {
            double re, im;
            std::memcpy(&re, p, 8);
            std::memcpy(&im, static_cast<char*>(p) + 8, 8);
            v->data->setReal(re);
            v->data->setImag(im);
        } else {
            v->data->setReal(load(kind, p));
        }
        return;
    }
    void* p = pointerAt(slot);
    if (!p) return;
    const int el = elementSize(kind);
    if (isChar(kind)) {
        // Library text is read within its known length only.
        if (d.dimCounts[i] == 1) {
            const char* s = static_cast<const char*>(p);
            // With a1 = 4 the text "abcdef" arrives as "abcd", and a text that ends earlier stops
            // at its NUL. A length of 0 means the size is not known, so the NUL alone ends it.
            v->data->setString(std::string(s, a1 ? strnlen(s, a1) : std::strlen(s)));
        } else {
            char** rows = static_cast<char**>(p);
            // Bounded by both counts, as the variable has one element even when a1 is 0.
            for (uint32_t r = 0; r < a1 && r < v->elementCount(); ++r)
                if (rows[r]) v->data->setStringAt(r, std::string(rows[r], a2 ? strnlen(rows[r], a2) : std::strlen(rows[r])));
        }
        return;
    }
    if (d.dimCounts[i] == 1) {
        double* out = v->data->realData();
        if (!out) return;
        if (kind == DLL_DOUBLE) std::memcpy(out, p, static_cast<std::size_t>(a1) * 8);
        else
            for (uint32_t j = 0; j < a1; ++j) out[j] = load(kind, static_cast<char*>(p) + static_cast<std::size_t>(j) * el);
        return;
    }
    // A matrix is a table of row pointers on both sides, so it is copied row by row, and a row
    // missing on either side is skipped. argumentsIn has already given the variable at least a1
    // rows of a2 elements, which is what keeps the memcpy inside them.
    if (v->data->kind() != qDataKind::DataArray) return;
    qData** rows = v->data->rowTable();
    void** in = static_cast<void**>(p);
    for (uint32_t r = 0; r < a1; ++r) {
        double* out = rows && rows[r] ? rows[r]->realData() : nullptr;
        if (!out || !in[r]) continue;
        if (kind == DLL_DOUBLE) std::memcpy(out, in[r], static_cast<std::size_t>(a2) * 8);
        else
            for (uint32_t j = 0; j < a2; ++j) out[j] = load(kind, static_cast<char*>(in[r]) + static_cast<std::size_t>(j) * el);
    }
}

// Whether the variable still has the entry's shape after the run; if not,
// it is made anew in that shape (so the next callback finds it usable) and
// the error is given.
int checkShape(const qBackFunc& d, int i, bool& goOn) {
    qVar* v = d.vars[i];
    const uint32_t a1 = static_cast<uint32_t>(d.actual1[i]), a2 = static_cast<uint32_t>(d.actual2[i]);
    const int dims = d.dimCounts[i];
    const int type = typeOfEntry(d, i);
    int code = 0;
    goOn = false;
    if (!v->data) {
        code = RTE_UNDEFINED_VARIABLE;
        goOn = dims == 0;  // the others are still written back
    } else if (dims == 0) {
        if (v->rank != 0) return RTE_DIMENSION;  // fails at once, variable kept
        return 0;
    } else if (isChar(d.kinds[i])) {
        const int want = dims == 1 ? 0 : 1;
        // Only too few elements are an error. For a1 = 4 a five-element array passes, and writeOut
        // then sends its first four.
        if (v->type != VT_STRING || v->rank != want) code = RTE_DIMENSION;
        else if (dims == 2 && v->dims[0] < a1) code = RTE_LENGTH_MISMATCH;
    } else if (dims == 1) {
        if (v->rank != 1) code = RTE_DIMENSION;
        else if (v->dims[0] < a1) code = RTE_LENGTH_MISMATCH;
    } else {
        if (v->rank < 2) code = RTE_DIMENSION;
        else if (v->dims[0] < a1 || v->dims[1] < a2) code = RTE_LENGTH_MISMATCH;
    }
    // From here on the variable is rebuilt. If the function shrank a 5-element array to 3, the
    // caller gets RTE_LENGTH_MISMATCH and the variable is a new array of 5 for the next callback.
    if (code == 0) return 0;
    int err = 0;
    const int rank = rankOfEntry(d, i);
    if (!shapeVariable(v, type, rank, a1, a2, &err)) return RTE_OUT_OF_MEMORY;
    return code;
}

// A by-reference entry's variable into the library's memory.
void writeOut(const qBackFunc& d, int i, void* slot) {
    qVar* v = d.vars[i];
    const int kind = d.kinds[i];
    const uint32_t a1 = static_cast<uint32_t>(d.actual1[i]), a2 = static_cast<uint32_t>(d.actual2[i]);
    if (kind == DLL_ADDRESS || kind == DLL_FUNCTION || !v->data) return;
    void* p = pointerAt(slot);
    if (!p) return;
    // Collects conversion trouble over the whole entry; it is acted on only after the last element
    // has been stored.
    bool bad = false;
    const int el = elementSize(kind);
    if (d.dimCounts[i] == 0) {
        if (kind == DLL_COMPLEX) {
            const double re = v->data->realValue(), im = v->data->imagValue();
            std::memcpy(p, &re, 8);
            std::memcpy(static_cast<char*>(p) + 8, &im, 8);
        } else {
            store(kind, v->data->realValue(), p, bad);
        }
        raiseIfBad(bad);
        return;
    }
    if (isChar(kind)) {
        // At most L-1 characters and a NUL, the rest of the buffer cleared.
        auto put = [](char* buf, uint32_t len, const std::string& s) {
            if (!buf || len == 0) return;
            // Room for the NUL is kept: a ten-character string going into a buffer of 8 sends 7
            // characters, and the memset clears the last byte. The len == 0 test above also keeps
            // len - 1 from wrapping around.
            const std::size_t n = std::min<std::size_t>(s.size(), len - 1);
            std::memcpy(buf, s.data(), n);
            std::memset(buf + n, 0, len - n);
        };
        if (d.dimCounts[i] == 1) {
            put(static_cast<char*>(p), a1, v->data->stringValue());
        } else {
            char** rows = static_cast<char**>(p);
            for (uint32_t r = 0; r < a1; ++r) put(rows[r], a2, v->data->stringAt(r));
        }
        return;
    }
    if (d.dimCounts[i] == 1) {
        const double* in = v->data->realData();
        if (kind == DLL_DOUBLE) std::memcpy(p, in, static_cast<std::size_t>(a1) * 8);
        else
            for (uint32_t j = 0; j < a1; ++j) store(kind, in[j], static_cast<char*>(p) + static_cast<std::size_t>(j) * el, bad);
        raiseIfBad(bad);
        return;
    }
    // No shape test is needed here, because argumentsOut calls checkShape before every writeOut,
    // and that has made sure of a1 rows and a2 columns.
    qData** rows = v->data->rowTable();
    void** out = static_cast<void**>(p);
    for (uint32_t r = 0; r < a1; ++r) {
        const double* in = rows && rows[r] ? rows[r]->realData() : nullptr;
        if (!in || !out[r]) continue;
        if (kind == DLL_DOUBLE) std::memcpy(out[r], in, static_cast<std::size_t>(a2) * 8);
        else
            for (uint32_t j = 0; j < a2; ++j) store(kind, in[j], static_cast<char*>(out[r]) + static_cast<std::size_t>(j) * el, bad);
    }
    raiseIfBad(bad);
}

// Sizes, reshaping and conversion of every argument, each variable pushed.
int argumentsIn(qBackFunc& d, void** args, qExStack& stack, Failure& f) {
    Cursor cur{args};
    // Entry 0 describes the result, so the arguments start at 1. They are pushed in declaration
    // order, the fields of a structure as separate arguments and its braces not at all.
    for (int i = 1; i < d.count; ++i) {
        if (cur.structureMarker(d, i)) continue;
        qVar* v = d.vars[i];
        if (!v) return RTE_OUT_OF_MEMORY;
        void* slot = cur.slot(d, i);
        if (d.dimCounts[i] >= 1) {
            int first = FIXED, second = FIXED;
            qBackFuncSizeSources(d.sizeKinds[i], d.dimCounts[i], first, second);
            const uint32_t l1 = sizeFrom(d, first, d.size1[i], f);
            const uint32_t l2 = d.dimCounts[i] >= 2 ? sizeFrom(d, second, d.size2[i], f) : 0;
            // Checked before the sizes are stored, since sizeFrom also answers 0 on failure and
            // that would pass for an empty array.
            if (f.code) return f.code;
            d.actual1[i] = static_cast<int32_t>(l1);
            d.actual2[i] = static_cast<int32_t>(l2);
            const int rank = rankOfEntry(d, i);
            // Compares with the same floor of 1 that shapeVariable applies. Without it a length of
            // 0 would never match the stored extent of 1, and the variable would be rebuilt on
            // every call. Keeping a matching variable avoids an allocation per callback.
            const bool differs = (rank >= 1 && (!v->dims || v->rank != rank || v->dims[0] != std::max<uint32_t>(l1, 1))) ||
                                 (rank >= 2 && v->dims[1] != std::max<uint32_t>(l2, 1)) || !v->data;
            if (differs) {
                int err = 0;
                if (!shapeVariable(v, typeOfEntry(d, i), rank, l1, l2, &err)) return err > RTE_LAST_WARNING ? err : RTE_OUT_OF_MEMORY;
            }
        } else if (!v->data) {
            int err = 0;
            if (!shapeVariable(v, typeOfEntry(d, i), 0, 0, 0, &err)) return RTE_OUT_OF_MEMORY;
        }
        // Converted before the next entry is looked at, because that entry may take its size from
        // this value.
        readIn(d, i, slot);
        if (!stack.push(v)) return RTE_STACK;
    }
    return 0;
}

// Runs after the program function and walks the entries just as argumentsIn did, so each slot
// matches its variable again. By-value entries have their shape checked too but are not written
// back. Most errors stop the walk at once, leaving later entries unwritten; an undefined scalar
// lets it go on and is returned at the end.
int argumentsOut(qBackFunc& d, void** args) {
    Cursor cur{args};
    int late = 0;  // a scalar without a value: reported after the others
    for (int i = 1; i < d.count; ++i) {
        if (cur.structureMarker(d, i)) continue;
        void* slot = cur.slot(d, i);
        bool goOn = false;
        const int code = checkShape(d, i, goOn);
        if (code) {
            if (!goOn) return code;
            if (!late) late = code;
            continue;
        }
        if (!d.byValue[i]) writeOut(d, i, slot);
    }
    return late;
}

// The program function's result into the library's return slot; popped.
void returnResult(qExStack& stack, int kind, void* ret, qDllCallFrame& frame) {
    qVar* r = stack.peek();
    // A missing or undefined result is noted in the frame but does not fail the callback: the
    // library gets the zeros thunkEntry put into ret and may go on calling.
    int code = 0;
    if (!r) code = RTE_STACK;
    else if (!r->data && kind != DLL_VOID) code = RTE_UNDEFINED_VARIABLE;
    if (code == 0 && kind != DLL_VOID) {
        const double x = r->data->realValue();
        bool bad = false;
        switch (kind) {
        case DLL_CHAR: case DLL_SHORT: case DLL_INT:
            *static_cast<ffi_sarg*>(ret) = static_cast<ffi_sarg>(
                kind == DLL_CHAR ? static_cast<int8_t>(toInt32(x, bad))
                : kind == DLL_SHORT ? static_cast<int16_t>(toInt32(x, bad)) : toInt32(x, bad));
            break;
        case DLL_UCHAR: case DLL_USHORT: case DLL_UINT: {
            // libffi expects an integer result narrower than a register to fill a whole ffi_arg,
            // hence the widening after the cut to the declared type: a w of 300 returned as
            // DLL_UCHAR gives 44. The signed kinds above use ffi_sarg so that the sign is
            // extended.
            const int64_t w = toInt64(x, bad);
            *static_cast<ffi_arg*>(ret) = kind == DLL_UCHAR ? static_cast<uint8_t>(w)
                                          : kind == DLL_USHORT ? static_cast<uint16_t>(w) : static_cast<uint32_t>(w);
            break;
        }
        case DLL_FLOAT: { const float v = static_cast<float>(x); std::memcpy(ret, &v, 4); break; }
        case DLL_DOUBLE: std::memcpy(ret, &x, 8); break;
        case DLL_PTR: { const uint64_t v = toPtr(x, bad); std::memcpy(ret, &v, 8); break; }
        case DLL_COMPLEX: {
            const double im = r->data->imagValue();
            std::memcpy(ret, &x, 8);
            std::memcpy(static_cast<char*>(ret) + 8, &im, 8);
            break;
        }
        default: break;
        }
        raiseIfBad(bad);
    }
    // An error recorded earlier in the same DLL call is kept.
    if (code && frame.errorCode == 0) frame.errorCode = code;
    stack.pop();
}

// Bytes of ret that may be cleared. Narrow results still count as a full ffi_arg, the space libffi
// provides for them; a complex result is two doubles.
std::size_t returnSize(int kind) {
    if (kind == DLL_VOID) return 0;
    if (kind == DLL_COMPLEX) return 16;
    return sizeof(ffi_arg);
}

// Serves one callback on the executor of the DLL call in progress.
int serve(qExecutor& ex, Thunk& t, void** args, void* ret, qDllCallFrame& frame, Failure& f) {
    qExFunction* here = ex.currentInstance;
    qExStack* stack = here ? here->operandStack : nullptr;
    if (!stack || !t.desc) return RTE_INTERNAL;
    qBackFunc* d = t.desc;
    qBackFunc* copy = nullptr;
    // A library may call back while the program function of an earlier callback is still running.
    // The outer call is then using the description's variables and sizes, so the inner one works
    // on a copy of its own.
    if (d->state == 0) {
        d->state = 1;
    } else {
        copy = copyForCall(*d);
        if (!copy) return RTE_OUT_OF_MEMORY;
    }
    qBackFunc& use = copy ? *copy : *d;
    // The level to return to on failure. It also covers a result already pushed when argumentsOut
    // is the step that fails.
    const int entryTop = stack->top;
    int code = 0;
    // Makes room for every entry plus the result before anything is pushed. With top 10, count 3
    // and lastIndex 12 the need is 14 against 13 slots, so the stack grows to 14.
    if (stack->top + use.count + 1 > stack->lastIndex + 1 && !stack->grow(stack->top + use.count + 1))
        code = RTE_OUT_OF_MEMORY;
    // The arguments made into program variables and back are the program's
    // work; memory it cannot have fails the callback with error 35 here:
    // no exception may cross the library's frames.
    try {
        if (!code) code = argumentsIn(use, args, *stack, f);
        if (!code) {
            // Results from 0 to 4 let the callback go on to its write-back; anything else is its
            // error code.
            const int r = ex.runCallback(t.target);
            if (r > 4 || r < 0) {
                code = r;
                // The error belongs to the statement that called the
                // library: what the nested run latched is given up, its
                // name kept.
                f.var = ex.latchedCode != 0 ? ex.latchedVarName : ex.errorVarName;
                ex.latchedCode = 0;
                ex.latchedVarName = nullptr;
            }
        }
        if (!code) code = argumentsOut(use, args);
    } catch (const std::bad_alloc&) {
        code = RTE_OUT_OF_MEMORY;
    } catch (const std::length_error&) {
        code = RTE_OUT_OF_MEMORY;
    }
    // Arguments the callback never took (it failed before binding them) are
    // the description's variables: off the stack before a copy goes.
    if (code)
        while (stack->top > entryTop) stack->pop();
    // The original is given back on success and on failure alike; left at 1, it would make each
    // later callback build a copy. The result is not lost with the copy, since it is on the
    // operand stack.
    if (copy) qDelete(copy);
    else d->state = 0;
    if (code) return code;
    returnResult(*stack, t.resultKind, ret, frame);
    return 0;
}

// The C entry point behind every closure. It finds the DLL call in progress, runs serve on that
// call's executor and turns a failure into the frame's error. A frame without an executor means
// that the program function must not run.
void thunkEntry(ffi_cif*, void* ret, void** args, void* user) {
    auto* t = static_cast<Thunk*>(user);
    // Cleared first, so that each early return below gives the library a zero result and not
    // whatever the slot held.
    if (const std::size_t n = returnSize(t->resultKind)) std::memset(ret, 0, n);
    qDllCallFrame* frame = qNativeBridge::currentFrame();
    if (!frame || !frame->executor) {
        // Not the thread of a DLL call of the running program: nothing of
        // the program runs here.
        qNativeBridge::recordForeignThread(t->target && t->target->name ? t->target->name : "callback", 0, nullptr);
        return;
    }
    // Once a callback has failed, further ones in the same DLL call return zero without running
    // the program, as the library may keep calling until it finishes by itself.
    if (frame->callbackFailed) return;
    Failure f;
    int code;
    {
        // The library's call lifted the run's scope; the callback is the
        // program's work again.
        qMemRunScope run;
        code = serve(*frame->executor, *t, args, ret, *frame, f);
    }
    if (!code) return;
    frame->callbackFailed = true;
    // The first error wins, and its variable name is stored with it so that the two stay a pair.
    if (frame->errorCode == 0) {
        frame->errorCode = code;
        frame->errorVar = f.var;
    }
    if (const std::size_t n = returnSize(t->resultKind)) std::memset(ret, 0, n);
    // Thrown only when the frame says it can be unwound. Otherwise control returns to the library
    // normally, and the failure travels in the frame.
    if (frame->unwinds) throw qDllError{};
}

// Also takes a half-built thunk from buildThunk. The memory goes back through ffi_closure_free
// whichever allocator supplied it, so one set with setClosureAllocator must hand out blocks that
// function accepts.
void destroyThunk(Thunk* t) {
    if (!t) return;
    if (t->closure) ffi_closure_free(t->closure);
    qFree(t->argTypes);
    qDelete(t);
}

// Looks up a function by index and follows its route to another module, one step only. owner
// receives the module the result belongs to, which after a route is not m. Returns null for an
// index out of range; a route with a bad index is ignored and the function itself returned.
qExFunction* rerouted(qExModule& m, int index, qExModule** owner) {
    if (!m.functions || index < 0 || index >= m.functionCount) return nullptr;
    qExFunction* f = m.functions[index];
    if (owner) *owner = &m;
    if (f && f->routeIndex >= 0 && f->routeModule && f->routeModule->functions &&
        f->routeIndex < f->routeModule->functionCount) {
        if (owner) *owner = f->routeModule;
        f = f->routeModule->functions[f->routeIndex];
    }
    return f;
}

// Describes the native signature to libffi and prepares a closure for it. Returns null on any
// failure, with everything made so far released. The caller registers the thunk in the map.
Thunk* buildThunk(qExFunction* target, qBackFunc* desc) {
    auto* t = qNew<Thunk>();
    if (!t) return nullptr;
    t->target = target;
    t->desc = desc;
    t->resultKind = desc->kinds[0];
    const int n = desc->count;
    t->argTypes = qNewArray<ffi_type*>(n > 0 ? n : 1);
    if (!t->argTypes) {
        destroyThunk(t);
        return nullptr;
    }
    // Counts native arguments, which can be fewer than entries, since a structure arrives as one
    // pointer whatever its fields. A by-value double followed by an opening brace, two fields and
    // a closing brace makes two arguments: a double and a pointer.
    int count = 0;
    bool inside = false;
    for (int i = 1; i < n; ++i) {
        const int k = desc->kinds[i];
        if (k == DLL_STRUCTURE) {
            if (desc->byValue[i] == 0) t->argTypes[count++] = &ffi_type_pointer;
            inside = desc->byValue[i] == 0;
            continue;
        }
        if (inside) continue;
        // Arrays, by-reference values and kinds without a scalar type are all passed as pointers.
        ffi_type* s = desc->dimCounts[i] == 0 && desc->byValue[i] ? scalarType(k) : nullptr;
        t->argTypes[count++] = s ? s : &ffi_type_pointer;
    }
    ffi_type* rt = t->resultKind == DLL_VOID ? &ffi_type_void : scalarType(t->resultKind);
    if (!rt || ffi_prep_cif(&t->cif, FFI_DEFAULT_ABI, static_cast<unsigned>(count), rt, t->argTypes) != FFI_OK) {
        destroyThunk(t);
        return nullptr;
    }
    void* code = nullptr;
    t->closure = static_cast<ffi_closure*>(gAlloc(sizeof(ffi_closure), &code));
    if (!t->closure || ffi_prep_closure_loc(t->closure, &t->cif, &thunkEntry, t, code) != FFI_OK) {
        destroyThunk(t);
        return nullptr;
    }
    t->code = code;
    return t;
}

}  // namespace

namespace qNativeBridge {

// Passing null restores the default. The setting is not locked and applies to thunks built
// afterwards.
void setClosureAllocator(qClosureAllocator allocator) { gAlloc = allocator ? allocator : &defaultClosureAlloc; }

// Takes the thunk out of the map under the lock and destroys it after the lock is released. An
// address that is not in the map is ignored, which matters for callbacks that hold a library
// function's own address. The library must no longer call the entry.
void releaseThunk(void* entry) {
    Thunk* t = nullptr;
    {
        std::lock_guard<std::mutex> lock(gThunkMutex);
        auto it = thunks().find(entry);
        if (it == thunks().end()) return;
        t = it->second;
        thunks().erase(it);
    }
    destroyThunk(t);
}

// Gives each callback variable of a program function an address to hand to its library. A false
// return stops at the first failure and leaves the callbacks linked before it in place; only some
// failures also put a message in the pane.
bool makeCallbackThunk(qExFunction& instance, qExModule& module, qLinkMessageSink* pane, qModule* owner) {
    if (instance.isDll()) {
        // Bound: its call interface is made now, so that calls allocate
        // nothing.
        if (instance.dllParams && instance.dllFunc.typeCodes && instance.dllFunc.popBytes >= 0 &&
            !prepared(instance)) {
            if (pane) pane->addLinkError(-1, LM_OUT_OF_MEMORY, lmTextOutOfMemory, owner);
            return false;
        }
        return true;
    }
    if (!instance.vars) return true;
    // Skips index 0 and the parameters: with paramCount 2 the search starts at index 3. A negative
    // count searches all variables.
    const int first = instance.paramCount >= 0 ? instance.paramCount + 1 : 0;
    for (int i = first; i < instance.varCount; ++i) {
        qVar* v = instance.vars[i];
        if (!v || v->type != VT_FUNCTION || !v->callback) continue;
        qCallbackRef& ref = *v->callback;
        qExFunction* named = rerouted(module, ref.targetFunction, nullptr);
        if (!named) return false;
        if (named->isDll()) {
            // A library function used as the callback needs no closure, so its own address is
            // passed on directly.
            ref.entry = named->dllFunc.entry;
            ref.dllFunction = 0;
            continue;
        }
        // Relinking replaces the earlier closure, which would otherwise stay in the map with
        // nothing referring to it.
        if (ref.entry) releaseThunk(ref.entry);
        ref.entry = nullptr;
        qExModule* receiverModule = nullptr;
        qExFunction* receiver = rerouted(module, ref.dllFunction, &receiverModule);
        if (!receiver || !receiver->isDll() || !receiver->dllParams || ref.dllParameter < 1 ||
            ref.dllParameter > receiver->paramCount)
            return false;
        qBackFunc* desc = receiver->dllParams[ref.dllParameter].callback;
        if (!desc || !desc->complete()) return false;
        qExFunction* mainOfReceiver = receiverModule ? receiverModule->main() : nullptr;
        // Main-level sizes are read from the main function of the module that holds the receiving
        // DLL function, which after a route may not be the module being linked.
        desc->mainVars = mainOfReceiver ? mainOfReceiver->vars : nullptr;
        // The counts must agree because argumentsIn pushes one value per non-brace entry, and the
        // program function takes them as its parameters.
        if (desc->argCount != named->paramCount) {
            if (pane)
                pane->addLinkError(-1, LM_CALLBACK_PARAMETER_COUNT,
                                   qLinker::callbackCountText(v->reportName(), named->paramCount, receiver->name,
                                                              desc->argCount),
                                   owner);
            return false;
        }
        const int rk = desc->kinds[0];
        if (rk != DLL_VOID && !scalarType(rk)) return false;
        // Variables are made before the closure, so a callback address is handed out only when its
        // arguments have somewhere to go.
        Thunk* t = makeVariables(*desc) ? buildThunk(named, desc) : nullptr;
        if (!t) {
            if (pane) pane->addLinkError(-1, LM_OUT_OF_MEMORY, lmTextOutOfMemory, owner);
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(gThunkMutex);
            // Registered under the code address, since that is all ref.entry keeps and all
            // releaseThunk is given.
            thunks()[t->code] = t;
        }
        ref.entry = t->code;
    }
    return true;
}

}  // namespace qNativeBridge

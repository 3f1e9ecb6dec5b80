// Prepared libffi calls, the per-thread DLL call frame, the unwind-table
// lookup and the error function libraries receive.
#include "ffi/qnativecall.h"

#include "interp/qalloc.h"
#include "interp/qdllerror.h"
#include "interp/qexfunction.h"
#include "values/qruntimeerror.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <signal.h>

// The unwinder's own lookup of the frame description covering an address
// (exported by the system's unwinder, libgcc_s).
struct qDwarfEhBases {
    void* tbase;
    void* dbase;
    void* func;
};
extern "C" const void* _Unwind_Find_FDE(void* pc, qDwarfEhBases* bases);

namespace {

thread_local qDllCallFrame* tFrame = nullptr;

// Catching a library's crash. While a native call runs, the signals of a
// dying process are caught on a stack of their own (so that a library
// that overflows its stack is caught too) and jump back to the innermost
// call in progress, which ends with the signal in its frame. The handlers
// the process had are put back when the outermost call returns; a call
// made from a callback inside another one only adds its own jump target.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kCrashSignalCount = sizeof kCrashSignals / sizeof kCrashSignals[0];

struct CrashGuard {
    sigjmp_buf jump;
    volatile int signal = 0;
};

thread_local CrashGuard* tGuard = nullptr;
thread_local int tGuardDepth = 0;
thread_local struct sigaction tPrevious[kCrashSignalCount];
thread_local stack_t tPreviousAltStack;
thread_local void* tAltStack = nullptr;
// Generous: the sanitizers' handlers and the jump need room too.
constexpr std::size_t kAltStackBytes = std::size_t{256} << 10;

void onCrash(int signal, siginfo_t*, void*) {
    CrashGuard* g = tGuard;
    if (!g) {
        // Not inside a library call of this thread: die as the process would.
        std::signal(signal, SIG_DFL);
        raise(signal);
        return;
    }
    g->signal = signal;
    siglongjmp(g->jump, 1);
}

void armCrashHandlers() {
    if (!tAltStack) tAltStack = std::malloc(kAltStackBytes);
    stack_t alt{};
    alt.ss_sp = tAltStack;
    alt.ss_size = kAltStackBytes;
    alt.ss_flags = 0;
    if (!tAltStack || sigaltstack(&alt, &tPreviousAltStack) != 0) tPreviousAltStack.ss_flags = SS_DISABLE;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = onCrash;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < kCrashSignalCount; ++i) sigaction(kCrashSignals[i], &sa, &tPrevious[i]);
}

void restoreCrashHandlers() {
    for (int i = 0; i < kCrashSignalCount; ++i) sigaction(kCrashSignals[i], &tPrevious[i], nullptr);
    sigaltstack(&tPreviousAltStack, nullptr);
}

const char* signalWords(int signal) {
    switch (signal) {
    case SIGSEGV: return "invalid memory access (SIGSEGV)";
    case SIGBUS: return "bus error (SIGBUS)";
    case SIGFPE: return "arithmetic fault (SIGFPE)";
    case SIGILL: return "illegal instruction (SIGILL)";
    case SIGABRT: return "aborted (SIGABRT)";
    default: return "signal";
    }
}

// What other threads reported, for the program's thread to pick up.
std::mutex gForeignMutex;
int gForeignCode = 0;
std::string gForeignText;
bool gForeignHasText = false;

}  // namespace

ffi_type* qNativeBridge::ffiTypeOf(int kind) {
    switch (kind) {
    case DLL_CHAR: return &ffi_type_sint8;
    case DLL_UCHAR: return &ffi_type_uint8;
    case DLL_SHORT: return &ffi_type_sint16;
    case DLL_USHORT: return &ffi_type_uint16;
    case DLL_INT: return &ffi_type_sint32;
    case DLL_UINT: return &ffi_type_uint32;
    case DLL_FLOAT: return &ffi_type_float;
    case DLL_DOUBLE: return &ffi_type_double;
    case DLL_COMPLEX: return &ffi_type_complex_double;
    case DLL_ADDRESS: return &ffi_type_pointer;
    case DLL_PTR: return &ffi_type_uint64;
    default: return nullptr;
    }
}

namespace qNativeBridge {

std::atomic<bool> gForeignPending{false};

bool hasUnwindInfo(void* address) {
    if (!address) return false;
    qDwarfEhBases bases{};
    return _Unwind_Find_FDE(address, &bases) != nullptr;
}

void releasePrepared(void* native) {
    auto* c = static_cast<qNativeCall*>(native);
    if (!c) return;
    qFree(c->argTypes);
    qFree(c->argOfEntry);
    qDelete(c);
}

qNativeCall* prepared(qExFunction& f) {
    qDllFunc& d = f.dllFunc;
    auto* c = static_cast<qNativeCall*>(d.native);
    if (c && c->ready) return c;
    if (!c) {
        c = qNew<qNativeCall>();
        if (!c) return nullptr;
        d.native = c;
    }
    const int n = d.slotCount;
    if (n < 1 || !d.typeCodes) return nullptr;
    if (!c->argOfEntry) c->argOfEntry = qNewArray<int16_t>(n);
    if (!c->argTypes) c->argTypes = qNewArray<ffi_type*>(n);
    if (!c->argOfEntry || !c->argTypes) return nullptr;
    int count = 0;
    for (int i = 1; i < n; ++i) {
        ffi_type* t = ffiTypeOf(d.typeCodes[i]);
        c->argOfEntry[i] = static_cast<int16_t>(t ? count : -1);
        if (t) c->argTypes[count++] = t;
    }
    c->argOfEntry[0] = -1;
    c->argCount = count;
    c->resultKind = d.typeCodes[0];
    ffi_type* rt = d.popBytes >= 0 ? ffiTypeOf(c->resultKind) : nullptr;
    if (!rt || c->resultKind == DLL_ADDRESS) rt = &ffi_type_void;
    if (ffi_prep_cif(&c->cif, FFI_DEFAULT_ABI, static_cast<unsigned>(count), rt, c->argTypes) != FFI_OK)
        return nullptr;
    c->unwinds = hasUnwindInfo(d.entry);
    c->checkedEntry = d.entry;
    c->ready = true;
    return c;
}

qDllCallFrame* currentFrame() { return tFrame; }

// The call itself, with its jump target; kept apart from the C++ frames
// above it so that the jump skips no destructor of ours.
__attribute__((noinline)) void guardedCall(qNativeCall& call, void* entry, void* result, void** args,
                                           CrashGuard& guard) {
    if (sigsetjmp(guard.jump, 1) != 0) return;
    try {
        ffi_call(&call.cif, FFI_FN(entry), result, args);
    } catch (const qDllError&) {
        // The library's frames are gone; the frame holds the code.
    }
}

void invoke(qNativeCall& call, void* entry, void* result, void** args, qDllCallFrame& frame) {
    frame.outer = tFrame;
    frame.unwinds = call.unwinds;
    frame.crashSignal = 0;
    tFrame = &frame;
    CrashGuard guard;
    CrashGuard* const outerGuard = tGuard;
    if (tGuardDepth++ == 0) armCrashHandlers();
    tGuard = &guard;
    {
        // The library's own code is not the program's work: what it
        // allocates does not meet the run's budget (its callbacks do).
        qMemWindowScope library;
        guardedCall(call, entry, result, args, guard);
    }
    tGuard = outerGuard;
    if (--tGuardDepth == 0) restoreCrashHandlers();
    frame.crashSignal = guard.signal;
    tFrame = frame.outer;
}

std::string crashText(const char* function, int signal) {
    return std::string("Library function ") + (function && *function ? function : "?") + " crashed: " +
           signalWords(signal);
}

extern "C" void qDllErrorCallback(int32_t code, const char* text) {
    qDllCallFrame* f = tFrame;
    if (!f) {
        recordForeignThread(nullptr, code, text);
        return;
    }
    if (code != 0) {
        qRecordDllError(code, text);
        if (f->errorCode == 0) {
            f->errorCode = code;
            f->errorVar = nullptr;
        }
    }
    // The report never returns to the library, code 0 included (which
    // ends the call without an error).
    // A library without unwind tables is left by the jump of the call's
    // crash guard, with no signal recorded.
    if (f->unwinds) throw qDllError{};
    if (tGuard) siglongjmp(tGuard->jump, 1);
}

void recordForeignThread(const char* what, int code, const char* text) {
    std::lock_guard<std::mutex> lock(gForeignMutex);
    if (gForeignPending.load()) return;  // the first report stands
    if (what) {
        gForeignCode = RTE_INTERNAL;
        gForeignText = what;
        gForeignHasText = true;
    } else {
        if (code == 0) return;
        gForeignCode = code;
        gForeignHasText = text != nullptr;
        gForeignText = text ? text : "";
    }
    gForeignPending.store(true);
}

int takeForeignThreadReport(const char*& name) {
    name = nullptr;
    if (!gForeignPending.load(std::memory_order_relaxed)) return 0;
    std::lock_guard<std::mutex> lock(gForeignMutex);
    const int code = gForeignCode;
    // The text is kept in the record the executor reads (a copy), the name
    // of a refused callback in a buffer that lives until the next report.
    static std::string nameKeep;
    if (code == RTE_INTERNAL) {
        nameKeep = gForeignText;
        name = nameKeep.c_str();
    } else {
        qRecordDllError(code, gForeignHasText ? gForeignText.c_str() : nullptr);
    }
    gForeignPending.store(false);
    gForeignCode = 0;
    return code;
}

}  // namespace qNativeBridge

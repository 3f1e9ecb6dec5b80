// The native side of a user-library call over libffi: one prepared call
// interface per declaration (made when the declaration is bound, kept in its
// descriptor), the call itself inside the handler that catches qDllError,
// the call frame that tells callbacks and the error function which DLL call
// of which executor is in progress on this thread, and the error function
// that libraries receive.
//
// Unwinding: a library's error report or a failed callback throws qDllError
// through the library's frames back to the call. A library without unwind
// tables would make that throw abort the process. Its error report jumps
// back to the call instead (its C frames hold nothing to clean up), so the
// report ends the call at once whichever way the library was built; a
// failed callback, whose own frames lie in between, is recorded, the
// library goes on (callbacks answer zero) and the error is reported when
// the call returns.
#pragma once

#include "interp/qdllparam.h"

#include <ffi.h>

#include <atomic>
#include <cstdint>
#include <string>

class qExecutor;
class qExFunction;

// Raised to unwind a failed DLL call or callback through the library's
// frames to the call in progress. Carries nothing: the code is in the frame.
struct qDllError {};

// A declaration's prepared call.
struct qNativeCall {
    ffi_cif cif;
    int argCount = 0;            // native arguments (entries with a type code)
    ffi_type** argTypes = nullptr;
    int16_t* argOfEntry = nullptr;  // entry -> native argument position, -1 none
    int resultKind = 0;
    bool unwinds = true;         // the export has unwind information
    void* checkedEntry = nullptr;  // the entry `unwinds` was found for
    bool ready = false;
};

// The DLL call in progress on this thread (null: none).
struct qDllCallFrame {
    qExecutor* executor = nullptr;
    qDllCallFrame* outer = nullptr;
    bool unwinds = true;
    int errorCode = 0;               // a library's error or a failed callback
    const char* errorVar = nullptr;  // the variable that error concerns
    bool callbackFailed = false;     // later callbacks of this call run nothing
    const char* function = nullptr;  // the declaration's name, for messages
    int crashSignal = 0;             // the signal the library's code died of
};

namespace qNativeBridge {

// The libffi type of a native kind passed by value (null: none); an
// address (10) is a pointer.
ffi_type* ffiTypeOf(int kind);

// The prepared call of a declaration, made on first need (null: memory or
// an unsupported declaration).
qNativeCall* prepared(qExFunction& f);
void releasePrepared(void* native);

// Whether the code at `address` has unwind information (asked once per
// declaration).
bool hasUnwindInfo(void* address);

// The innermost DLL call of this thread.
qDllCallFrame* currentFrame();

// Runs the native call inside the qDllError handler with `frame` current.
// Returns normally also after a qDllError, and after the library's code
// died of a signal (a bad address, a division by zero, an abort, its stack
// overflowing): the signal is in frame.crashSignal, and the library's state
// is whatever it was when it died.
void invoke(qNativeCall& call, void* entry, void* result, void** args, qDllCallFrame& frame);

// The message of a call that died of a signal: "Library function NAME
// crashed: WHAT (SIGNAME)".
std::string crashText(const char* function, int signal);

// The error function a library receives (its address goes into the
// library's "TavoretError" variable).
extern "C" void qDllErrorCallback(int32_t code, const char* text);

// Called on a thread with no DLL call in progress: nothing of the program
// runs; the next DLL call (or the one in progress) ends with error 34
// naming `what`. With a code, the error function's report is kept for it.
void recordForeignThread(const char* what, int code, const char* text);
// Whether another thread recorded something (a cheap look, every call).
extern std::atomic<bool> gForeignPending;
inline bool foreignThreadReported() { return gForeignPending.load(std::memory_order_relaxed); }
// Takes what other threads recorded since the last call: the error code
// (0: nothing) with the name or text it concerns.
int takeForeignThreadReport(const char*& name);

}  // namespace qNativeBridge

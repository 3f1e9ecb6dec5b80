// Callbacks: a program function handed to a user library. Every variable of
// type Function that names a program function gets, at link time, one
// libffi closure whose user data is the program function and the callback
// description of the declaration that receives it. When the library calls
// the closure, the native arguments become the description's variables, the
// program function runs nested on the executor of the DLL call in progress,
// by-reference arguments are written back and the result is returned in
// native form. A failure unwinds to that DLL call as qDllError.
#pragma once

#include <cstddef>

class qExFunction;
class qExModule;
class qLinkMessageSink;
class qModule;

namespace qNativeBridge {

// The linker's callback maker (also prepares the native call of every DLL
// declaration it is shown).
bool makeCallbackThunk(qExFunction& instance, qExModule& module, qLinkMessageSink* pane, qModule* owner);

// Releases the closure whose code address a callback reference holds.
void releaseThunk(void* entry);

// The closure allocation (ffi_closure_alloc); tests put a failing one in.
using qClosureAllocator = void* (*)(std::size_t size, void** code);
void setClosureAllocator(qClosureAllocator allocator);

}  // namespace qNativeBridge

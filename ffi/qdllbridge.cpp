// Installs the bridge's routines in the interpreter's hooks.
#include "ffi/qdllbridge.h"

#include "ffi/qcallbackthunk.h"
#include "ffi/qdllcall.h"
#include "ffi/qnativecall.h"
#include "interp/qexecutor.h"
#include "interp/qlinker.h"
#include "interp/qvar.h"

namespace qNativeBridge {

void install() {
    qExecutor::setDllCaller(&callDllFunction);
    qLinker::setCallbackThunkMaker(&makeCallbackThunk);
    // The cast drops the function's type, so the compiler cannot check its signature here.
    qLinker::setDllErrorCallback(reinterpret_cast<void*>(&qDllErrorCallback));
    // Must stay paired with makeCallbackThunk, because the code addresses it frees belong to
    // libffi closures.
    qSetThunkReleaser(&releaseThunk);
    qSetDllNativeReleaser(&releasePrepared);
}

}  // namespace qNativeBridge

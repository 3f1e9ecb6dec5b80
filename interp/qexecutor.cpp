#include "interp/qexecutor.h"

#include "foundation/qmemory.h"
#include "foundation/qnumtext.h"
#include "interp/qalloc.h"
#include "interp/qdllerror.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexstack.h"
#include "interp/qopcodes.h"
#include "platform/qwin1252.h"
#include "values/qmatherror.h"
#include "values/qruntimeerror.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

qDllErrorState& qDllErrors() {
    static qDllErrorState state;
    return state;
}

void qRecordDllError(int code, const char* text) {
    qDllErrorState& s = qDllErrors();
    s.pendingDllError = code;
    s.hasText = text != nullptr;
    s.lastText = text ? text : "";
}

void qClearPendingErrors() {
    qMathErrorCell() = 0;
    qDllErrors().pendingDllError = 0;
}

qExecutor::qExecutor(qProgramOutput* output, qProgramOutput* report, qInputCursor** inputEditor) {
    reset();
    outputDocument = output;
    reportDocument = report;
    inputEditorRef = inputEditor;
    recursionBudget = qRecursionBudget(availablePageFileMemory());
    buildConstants(&errorCode);
    constantsBuilt = errorCode == 0 ? 1 : 0;
}

qExecutor::~qExecutor() {
    for (int i = C_COUNT - 1; i >= 0; --i) constants[i].releaseData();
}

void qExecutor::buildConstants(int* err) {
    // Each constant is built even after an earlier one failed.
    int e = 0;
    constants[C_TRUE].makeTrue(&e);
    if (e) *err = e;
    e = 0;
    constants[C_FALSE].makeFalse(&e);
    if (e) *err = e;
    e = 0;
    constants[C_PI].makePi(&e);
    if (e) *err = e;
    e = 0;
    constants[C_E].makeE(&e);
    if (e) *err = e;
    e = 0;
    constants[C_MAXNUM].makeMaxNum(&e);
    if (e) *err = e;
    e = 0;
    constants[C_ERRVAL].makeZero(&e);
    if (e) *err = e;
    e = 0;
    constants[C_MENU].makeZero(&e);
    if (e) *err = e;
    for (qVar& c : constants) c.flags |= VF_PROGRAM;
}

void qExecutor::reset() {
    if (runStanding) unwind();
    latchedCode = 0;
    errorCode = 0;
    stopAfterBinding = false;
    latchedVarName = nullptr;
    errorVarName = nullptr;
    errorModule = nullptr;
    errorLine = -1;
    stopOnError = 1;
    stopRequest = yieldRequest = pollRequest = 0;
    sliceDeadline = 0;
    waiting = outputWritten = 0;
    waitStart = waitTicks = 0;
    fetchNext = 1;
    ticksPerSecond = 1000;
    outWidth = 0;
    outPrecision = 4;
    outFormat = 0;
    outZero = 1e-15;
    countRegister = 0;
    firstIndex = 1;
    pendingRouteModule = nullptr;
    pendingRouteIndex = 0;
    dllCallDepth = 0;
    runModule = currentModule = nullptr;
    currentInstance = inspectedInstance = nullptr;
    locals = nullptr;
    operandStack = nullptr;
    indexStack = nullptr;
    opReader = nullptr;
}

qModule* qExecutor::currentOwner() const { return currentModule ? currentModule->owner : nullptr; }

void qExecutor::startRun(qExModule* module, const std::string& folder) {
    reset();
    // The run's memory is counted from here: what the window, the compiled
    // code and earlier runs hold is not the run's.
    qMemStartRun();
    qClearPendingErrors();
    runModule = currentModule = module;
    currentInstance = inspectedInstance = module ? module->main() : nullptr;
    loadRegisters();
    runName = folder;
    runStanding = module != nullptr;
    std::feclearexcept(FE_ALL_EXCEPT);
}

bool qExecutor::unwind() {
    if (!runModule) return true;
    while (currentInstance) {
        qExFunction* f = currentInstance;
        f->leave();
        currentInstance = f->caller;
        f->caller = nullptr;
        if (f->isRecursionCopy()) {
            dropRecursionCopy(f);
        } else {
            f->borrowed = 0;
            f->nested = 0;
        }
    }
    const bool written = runModule->closeFiles();
    recursionBytes = 0;
    runStanding = false;
    currentModule = runModule;
    currentInstance = inspectedInstance = runModule->main();
    loadRegisters();
    return written;
}

void qExecutor::dropRecursionCopy(qExFunction* copy, bool left) {
    if (!copy) return;
    recursionBytes -= copy->recursionCharge;
    copy->recursionCharge = 0;
    if (recursionBytes < 0) recursionBytes = 0;
    if (copy->original && copy->original->keepSpareCopy(copy, left)) return;
    qDelete(copy);
}

int64_t qRecursionBudget(uint64_t availableBytes) {
    constexpr int64_t kMin = int64_t{16} << 20;
    constexpr int64_t kMax = int64_t{256} << 20;
    if (availableBytes == 0) return kMax;
    const int64_t share = static_cast<int64_t>(availableBytes / 8);
    return share < kMin ? kMin : share > kMax ? kMax : share;
}

bool qExecutor::latchError() {
    if (errorCode == 0) return false;
    if (errorCode >= RTE_FIRST_FATAL || errorCode < 0) return true;
    if (latchedCode == 0) {
        latchedCode = errorCode;
        latchedVarName = errorVarName;
        errorModule = currentOwner();
        errorLine = currentInstance ? currentInstance->line : -1;
    }
    if (stopOnError == 0) {
        errorCode = 0;
        qClearPendingErrors();
    }
    return false;
}

int32_t qExecutor::statementErrorCheck() {
    if (latchedCode == 0) return 0;
    if (stopOnError != 1 && latchedCode != RTE_USER_BREAK) return 0;
    int32_t code = latchedCode;
    latchedCode = 0;
    errorCode = 0;
    qClearPendingErrors();
    return code;
}

void qExecutor::refuseName(std::string_view name, const char* what) {
    errorCode = RTE_FILE_OPEN;
    errorVarName = qNameRefusal(name, what);
}

void qExecutor::resetError() {
    qClearPendingErrors();
    latchedCode = 0;
    errorCode = 0;
    // The forgotten error's variable goes with it: a later error names
    // only its own.
    latchedVarName = nullptr;
    errorVarName = nullptr;
    std::feclearexcept(FE_ALL_EXCEPT);
}

const std::string& qExecutor::runtimeErrorText(int32_t code) const {
    static const std::string* const table = [] {
        static std::string t[qRuntimeErrorCount];
        for (int i = 0; i < qRuntimeErrorCount; ++i) t[i] = qRuntimeErrorText(i);
        return t;
    }();
    if (code >= 1 && code <= 36) return table[code];
    if (code <= 0) return table[0];
    return customErrorText;
}

int32_t qExecutor::reportedErrorLine(int32_t code) const {
    if (code == RTE_OUTPUT) return currentInstance ? currentInstance->line : -1;
    return errorLine;
}

void qExecutor::clearReportedError() {
    customErrorText.clear();
    latchedVarName = nullptr;
    errorVarName = nullptr;
}

int32_t qExecutor::runtimeErrorHelpId(int32_t code) {
    if (code >= 1 && code <= 36) return static_cast<int16_t>(qRuntimeErrorHelpTopic(code));
    return 0;
}

int32_t qExecutor::viewCallingFunction() {
    if (!inspectedInstance || !inspectedInstance->caller) return 0;
    inspectedInstance->caller->inspectorCallee = inspectedInstance;
    inspectedInstance = inspectedInstance->caller;
    return 1;
}

int32_t qExecutor::viewCalledFunction() {
    if (!inspectedInstance || !inspectedInstance->inspectorCallee || inspectedInstance == currentInstance) {
        inspectedInstance = currentInstance;
        return 0;
    }
    inspectedInstance = inspectedInstance->inspectorCallee;
    return 1;
}

void qExecutor::applyOutputSetting(int op, int16_t value) {
    switch (op) {
    case OP_SET_WIDTH: outWidth = value; break;
    case OP_SET_PRECISION: outPrecision = value; break;
    case OP_SET_FORMAT:
        if (value == 0) outFormat = 0;
        else if (value >= 2 && value <= 4) outFormat = (outFormat & ~0x0006) | value;
        else if (value >= 0x0800 && value <= 0x1000) outFormat = (outFormat & ~0x1800) | value;
        else if (value > 0) outFormat |= value;
        else outFormat &= ~static_cast<int32_t>(-static_cast<int32_t>(value));
        break;
    case OP_SET_ZERO: {
        // 10^-value correctly rounded, read from its decimal form (the C
        // library's pow is picked by the processor's features).
        char text[24];
        std::snprintf(text, sizeof text, "1e%lld", -static_cast<long long>(value));
        outZero = std::strtod(text, nullptr);
        break;
    }
    case OP_SET_FIRST_INDEX: firstIndex = value; break;
    default: break;
    }
}

void qExecutor::takeFpuStatus() {
    // Only a fault flag makes an error; clearing saves and reloads the whole
    // x87 environment, so it waits for one (inexact, up after nearly every
    // function, is left up until then, and so are underflow and denormal).
    const int raised = qFpFaultFlags();
    if (raised == 0) return;
    std::feclearexcept(FE_ALL_EXCEPT);
    // A numeric fault replaces a pending warning or error of the program, but
    // never a fatal code (32 and above) or a library's own error.
    if (errorCode >= RTE_FIRST_FATAL || errorCode < 0) return;
    if (raised & FE_OVERFLOW) errorCode = RTE_NUMERIC_OVERFLOW;
    else if (raised & FE_DIVBYZERO) errorCode = RTE_DIVISION_BY_ZERO;
    else if (raised & FE_INVALID) errorCode = RTE_NUMERIC_ERROR;
}

int32_t raiseRuntimeError(qExecutor& ex, int32_t* outState) {
    // The error that ends the run is the one reported, with its own
    // variable (or none), not the variable of a hidden error kept before.
    ex.latchedVarName = ex.errorVarName;
    if (ex.currentInstance && (ex.inNestedRun() || ex.dllCallDepth > 0)) {
        // Native frames below (a library's call, a numerical routine) still
        // hold instances of the run, recursion copies among them: the
        // nested run removes what is above its own entry and hands the
        // error on, and the run is unwound once the error reaches the
        // outermost slice.
        ex.errorModule = ex.currentOwner();
        ex.errorLine = ex.currentInstance->line;
    } else if (ex.currentInstance) {
        ex.errorModule = ex.currentOwner();
        ex.errorLine = ex.currentInstance->line;
        ex.unwind();
    } else {
        ex.unwind();
        ex.errorModule = ex.currentOwner();
        ex.errorLine = ex.currentInstance ? ex.currentInstance->line : -1;
    }
    int32_t code = ex.errorCode;
    if (code >= 37) {
        ex.errorCode = -1;
        code = -1;
    }
    if (code < 0) {
        qDllErrorState& d = qDllErrors();
        if (!d.hasText) {
            d.lastText = "Unknown error";
            d.hasText = true;
        }
        ex.customErrorText = d.lastText;
    }
    ex.latchedCode = 0;
    ex.errorCode = 0;
    ex.stopOnError = 1;
    if (outState) *outState = 0;
    return code < 0 ? code - 9999 : -code;
}

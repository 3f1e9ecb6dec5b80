/*
 * Runs an executor one time slice per call and turns the slice's result and run state into a
 * Status for the caller. The constructor starts the run, so step() can follow at once, and
 * runToRest() only repeats it. Errors of the slice and of the output document both end in fail(),
 * which unwinds the executor.
 */
#include "interp/qrunstep.h"

#include "output/qprogramoutput.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qrunerrorline.h"
#include "interp/qslicestate.h"
#include "values/qruntimeerror.h"


qRunStep::qRunStep(qExecutor& ex, qExModule* module, const std::string& folder, const char* moduleName)
    : ex_(ex), moduleName_(moduleName ? moduleName : "Main") {
    ex_.startRun(module, folder);
}

qRunStep::Status qRunStep::fail(int32_t code) {
    lastError = code;
    const int32_t line = ex_.reportedErrorLine(code);
    // Built before the error is cleared, since its text and variable name come from the executor.
    messages.push_back(qRunErrorLine(moduleName_, code, line + 1, ex_.runtimeErrorText(code),
                                     code == RTE_OUTPUT ? nullptr : ex_.latchedVarName));
    ex_.clearReportedError();
    ex_.unwind();
    return FAILED;
}

qRunStep::Status qRunStep::step() {
    int state = 0;
    const int r = ex_.execute(stepMode, &state);
    // The output-error flag of the Draft becomes error 23 after the slice,
    // unless the slice reported an error of its own.
    ex_.outputWritten = 0;
    if (ex_.outputDocument && ex_.outputDocument->outputError) {
        // Cleared even when the slice failed by itself, so a later step does not report it.
        ex_.outputDocument->outputError = 0;
        if (r >= 0) return fail(RTE_OUTPUT);
    }
    // Errors come back negated: -31 fails with code 31.
    if (r < 0) return fail(-r);
    switch (r) {
    case 1: return WAITING;
    case 2: idleRegistered = false; return IN_DIALOG;
    case 3: idleRegistered = true; return RUNNING;
    default: break;
    }
    switch (state) {
    case SLICE_LINE:
    case SLICE_STEP_LINE: {
        const int32_t line = ex_.currentInstance ? ex_.currentInstance->line : -1;
        // A breakpoint pauses at either kind of line mark, whatever stepMode is.
        if ((stepMode != 0 && state == SLICE_STEP_LINE) || breakpoints.count(line)) return PAUSED;
        return RUNNING;
    }
    case SLICE_END: return ENDED;
    case SLICE_PAUSE: return PAUSED;
    case SLICE_REFRESH: return REFRESH;
    case SLICE_SHOW_REPORT: return SHOW_REPORT;
    case SLICE_SHOW_DRAFT: return SHOW_DRAFT;
    default: return RUNNING;
    }
}

qRunStep::Status qRunStep::runToRest(long maxCalls) {
    Status s = RUNNING;
    for (long i = 0; i < maxCalls; ++i) {
        s = step();
        if (s == PAUSED || s == ENDED || s == FAILED || s == IN_DIALOG) return s;
    }
    return s;
}

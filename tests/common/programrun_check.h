// The run of tests/common/programrun.h for tests: a run that does not start
// or does not end within its slices fails the test at the caller's line,
// saying which, so that no test goes on as if the program had ended.
#pragma once

#include <gtest/gtest.h>

#include "tests/common/programrun.h"

// tavRunProgram; a failure of the test at the caller's line when the run
// did not start (its constants could not be built) or did not end within
// options.maxSlices slices (the end is returned either way).
inline tavRunEnd tavRunToEnd(tavCompiledProgram& program, const tavRunOptions& options = {},
                             const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    const tavRunEnd end = tavRunProgram(program, options);
    if (!end.started)
        ADD_FAILURE_AT(file, line) << "tavRunToEnd: the run did not start (its constants were not built)";
    else if (!end.ended)
        ADD_FAILURE_AT(file, line) << "tavRunToEnd: the run did not end in " << options.maxSlices << " slices";
    return end;
}

// qSliceState: why a time slice of the interpreter loop ended
// (qExecutor::execute's run state).
#pragma once

#include <cstdint>

// The run state a time slice leaves, which says why it ended: at a line
// mark (the step mode on entry, then the current instance's step flag),
// at a slice point, at the end of the run, at PAUSE, at REFRESH, or to show
// the Report or the Draft.
enum qSliceState : int32_t {
    SLICE_LINE = 0,
    SLICE_STEP_LINE = 1,
    SLICE_YIELD = 2,
    SLICE_END = 3,
    SLICE_PAUSE = 4,
    SLICE_REFRESH = 5,
    SLICE_SHOW_REPORT = 7,
    SLICE_SHOW_DRAFT = 8,
};

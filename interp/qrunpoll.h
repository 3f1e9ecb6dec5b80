// qRunPoll: the executor's side of the polling seam of long value
// operations (qWorkPoll). Between units of work it lets the run host handle
// every pending event of the window system, turns a stop request into a
// stop, and asks whether to interrupt when the user pressed Escape.
// Leans on qExecutor (its host and stop request) and the UI service.
#pragma once

#include "interp/qexecutor.h"
#include "values/qworkpoll.h"

class qRunPoll : public qWorkPoll {
public:
    explicit qRunPoll(qExecutor& ex) : ex_(ex) {}
    bool stopRequested() override;

private:
    qExecutor& ex_;
};

// qRunStep: the run step that drives an executor from idle processing, the
// way the program window does: it calls qExecutor::execute once per idle
// call and acts on the result and the run state. The program window builds
// its own on the same protocol; this one serves windowless runs (the
// player, tests) and reports errors as message-pane lines.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class qExecutor;
class qExModule;

class qRunStep {
public:
    enum Status {
        RUNNING,      // call again from the next idle call
        WAITING,      // the current instruction waits: call again
        IN_DIALOG,    // a modal dialog is open: the step left the idle list
        PAUSED,       // PAUSE, a breakpoint or a single step
        REFRESH,      // REFRESH (op 2): the window refreshes its views, then calls again
        ENDED,        // the end of the run
        FAILED,       // a run-time error ended the run
        SHOW_REPORT,  // the window is to show the Report, then call again
        SHOW_DRAFT,   // the window is to show the Draft, then call again
    };

    qRunStep(qExecutor& ex, qExModule* module, const std::string& folder, const char* moduleName = "Main");

    // One idle call.
    Status step();
    // Steps until the run pauses, ends or fails (waiting, refreshes and page
    // switches are served); at most maxCalls calls.
    Status runToRest(long maxCalls = 1000000);

    // Single-step mode of the window: a line mark of an instance whose
    // step flag is set pauses.
    int stepMode = 0;
    std::set<int32_t> breakpoints;
    bool idleRegistered = true;
    // The message lines written for errors, as the message pane shows them.
    std::vector<std::string> messages;
    int32_t lastError = 0;

private:
    Status fail(int32_t code);

    qExecutor& ex_;
    std::string moduleName_;
};

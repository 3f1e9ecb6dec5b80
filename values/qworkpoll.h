// qWorkPoll: how a long value operation lets the program's window breathe
// and the user stop it. The value layer sees no window: the interpreter
// implements this over its run host, the tests with a scripted one.
#pragma once

class qWorkPoll {
public:
    virtual ~qWorkPoll() = default;
    // Called between units of work (the output rows of the diffraction
    // integral): the host handles what is pending. Answers true when the
    // user asked to stop; the operation then ends with RTE_USER_BREAK.
    virtual bool stopRequested() = 0;
};

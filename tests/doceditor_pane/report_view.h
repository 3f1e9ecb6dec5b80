// Shared steps of the tests that put a live view into a program window's
// Report and run a program under it: the view's code written at the start
// of the body, the Report shown alone in the document area, and the loop
// turned until a run has come to rest.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "docpane/qdocpane.h"
#include "docmodel/qparatext.h"
#include "platform/qt/zapp.h"
#include "program/panes/qprogram.h"
#include "tests/common/settle.h"

// Writes object 0 of the Report's table at the start of the body, straight
// into the store (no undo record), and lays it out. The Report's first
// layout pass is over first (how far it gets while a fixture settles depends
// on the machine), so the code is laid out only because it is asked for, as
// an edit of the editor itself would ask.
inline void writeFirstObjectAtBodyStart(qDocPane* r) {
    tavWaitFor([r] { return !r->isBusy(); });
    ASSERT_FALSE(r->isBusy());
    const std::string text = std::string{char(PC_OBJECT), 32, 32, 0};
    r->suspendRecording();
    r->insertChars(r->bodyStart(), 0, text.data(), int(text.size()));
    r->resumeRecording();
    r->relayoutAll(0);
}

// The Report alone in the program window's document area, its tab chosen.
inline void showReportAlone(qProgram* p) {
    p->bottomFraction = 0;
    p->upperFraction = 1;
    p->documentFraction = 1;
    p->moduleFraction = 0;
    p->relayout();
    p->onDocumentTabSelected(0);
}

// Turns the loop until the program's run has ended and neither of its
// documents has work left; false, and a failure of the test, when that
// never comes.
inline bool runToRest(qProgram* p) {
    return tavWaitFor([p] {
        return !p->running && !p->requestPending && !static_cast<qDocPane*>(p->draft)->isBusy() &&
               !static_cast<qDocPane*>(p->report)->isBusy();
    });
}

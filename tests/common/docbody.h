// The body of a real document editor set for a test: the paragraphs
// replaced by these texts, one paragraph each, without undo records, and
// the body laid out again. The caller then runs the idle work its fixture
// runs (the layout pass finishes there).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "doceditor/editor/qdoceditor.h"
#include "tests/common/settle.h"

// False when the editor refused an insertion or a deletion.
inline bool tavSetBody(qDocEditor& ed, const std::vector<std::string>& paras) {
    ed.suspendRecording();
    const int first = ed.bodyStart();
    bool ok = true;
    for (std::size_t i = 0; i < paras.size() && ok; ++i)
        ok = ed.insertLine(first + int(i), paras[i].data(), int(paras[i].size()));
    const int n = int(paras.size());
    while (ok && ed.paraSpec(first + n)) ok = ed.deleteLine(first + n);
    ed.resumeRecording();
    ed.relayoutSection(DOC_SECTION_BODY);
    return ok;
}

// Runs the editor's idle steps until a step finds nothing to do, at most
// `limit` of them; the count of steps that found work. When every one of
// them found work, a failure of the test at the caller's line: the idle
// work did not end within them (a layout pass that starts itself again).
inline int tavIdleSteps(qDocEditor& ed, int limit = 100000, const char* file = __builtin_FILE(),
                        int line = __builtin_LINE()) {
    int n = 0;
    while (n < limit) {
        if (!ed.idleStep()) return n;
        ++n;
    }
    ADD_FAILURE_AT(file, line) << "tavIdleSteps: the editor's idle work was not done after " << limit
                               << " steps";
    return n;
}

// Runs the editor's idle steps until its idle work (the layout pass, the
// numbering, the spelling) is done, at most `steps` of them; false, and a
// failure of the test at the caller's line, when work is left after them.
inline bool tavSettle(qDocEditor& ed, int steps = 200000, const char* file = __builtin_FILE(),
                      int line = __builtin_LINE()) {
    for (int i = 0; i < steps && ed.idleTaskActive; ++i) ed.idleStep();
    if (!ed.idleTaskActive) return true;
    ADD_FAILURE_AT(file, line) << "tavSettle: the editor's idle work was not done after " << steps << " steps";
    return false;
}

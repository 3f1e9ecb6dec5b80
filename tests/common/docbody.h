// The body of a real document editor set for a test: the paragraphs
// replaced by these texts, one paragraph each, without undo records, and
// the body laid out again. The caller then runs the idle work its fixture
// runs (the layout pass finishes there).
#pragma once

#include <string>
#include <vector>

#include "doceditor/editor/qdoceditor.h"

inline void tavSetBody(qDocEditor& ed, const std::vector<std::string>& paras) {
    ed.suspendRecording();
    const int first = ed.bodyStart();
    for (std::size_t i = 0; i < paras.size(); ++i) ed.insertLine(first + int(i), paras[i].data(), int(paras[i].size()));
    const int n = int(paras.size());
    while (ed.paraSpec(first + n)) ed.deleteLine(first + n);
    ed.resumeRecording();
    ed.relayoutSection(DOC_SECTION_BODY);
}

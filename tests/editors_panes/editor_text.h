// Replacing a text editor's whole text in tests and benchmarks, without the
// fixture's QTest machinery, so that benchmarks can use it too.
#pragma once

#include <cstddef>
#include <string>

#include "editors/panes/qtexteditor.h"

// Replaces an editor's text (lines separated by '\n'), with no undo
// history, the caret at the start.
inline void setEditorText(qTextEditor& ed, const std::string& text) {
    ed.clearAll();
    std::size_t start = 0;
    int line = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        const std::string piece = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        ed.qTextStream::insertLine(line++, piece.data(), int(piece.size()));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    ed.undoList.reset();
    if (ed.ops) ed.ops->clear();
    ed.updateScrollRange();
    ed.placeCaret(0, 0);
}

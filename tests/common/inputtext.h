// An Input text as the window holds it: the program editor's lines, its read
// cursor at the start.
#pragma once

#include <string>
#include <vector>

#include "editors/qprogtext.h"

inline void tavFillInputText(qProgText& text, const std::vector<std::string>& lines) {
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        text.insertLine(i, lines[i].data(), static_cast<int>(lines[i].size()));
    // The editor's own empty line after them.
    text.deleteLine(static_cast<int>(lines.size()));
    text.rewindRead();
}

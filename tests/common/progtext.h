// Program texts as the program editor stores them, for tests that hand a
// program to a window or a module without typing it.
#pragma once

#include <string>
#include <vector>

// The lines of one block between the editor's block marks: a lone line is
// marked as both first and last, a longer block as first, inner and last.
inline std::string tavBlockLines(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const char mark = lines.size() == 1 ? '\x13' : i == 0 ? '\x14' : i + 1 == lines.size() ? '\x15' : '\x12';
        out += std::string("\x10") + mark + lines[i] + "\n";
    }
    return out;
}

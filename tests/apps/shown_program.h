// Programs and Draft texts as pages and the README show them, against what
// tavrun reads and writes: block marks drawn as the editor draws them, the
// Draft's line ends. Pages, module texts and tavrun's output are all UTF-8.
#pragma once

#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tavrun_test {

// A program as a page shows it (block marks drawn as the editor draws them:
// per level a blank, or ` for a disabled block, and a bracket) to the
// module text tavrun reads (per level the mark bytes 16/17 and 18 to 21).
inline std::string moduleTextOf(const std::string& shown) {
    static const std::pair<const char*, char> brackets[] = {
        {"\u250c", 20}, {"\u2502", 18}, {"\u2514", 21}, {"[", 19}};
    std::string out;
    std::istringstream in(shown);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t i = 0;
        for (;;) {
            if (i >= line.size() || (line[i] != ' ' && line[i] != '`')) break;
            bool found = false;
            for (const auto& [glyph, mark] : brackets)
                if (line.compare(i + 1, std::strlen(glyph), glyph) == 0) {
                    out += static_cast<char>(line[i] == ' ' ? 16 : 17);
                    out += mark;
                    i += 1 + std::strlen(glyph);
                    found = true;
                    break;
                }
            if (!found) break;
        }
        out += line.substr(i) + "\n";
    }
    return out;
}

// The Draft as the pages show it: a line break inside a paragraph starts a
// new line, blanks at line ends go, and so do the form feeds of new pages.
inline std::string shownDraft(const std::string& out) {
    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r') {
            if (i + 1 < out.size() && out[i + 1] == '\n') ++i;
            text += '\n';
        } else if (out[i] != '\f') {
            text += out[i];
        }
    }
    std::istringstream in(text);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
    return joined;
}

}  // namespace tavrun_test

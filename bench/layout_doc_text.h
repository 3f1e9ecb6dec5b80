// The text of the document-model benchmarks' 1,000-page document: paragraph
// i of deterministic mixed content (font and size codes, a bold run, a tab,
// figure and page-number fields) of one to five lines, shared by the line
// engine's benchmark and the document editor's.
#pragma once

#include <string>

namespace layoutdoc {

inline const char* const kWords[] = {"the", "matrix", "of", "eigenvalues", "converges", "quickly", "when", "each",
                              "step", "halves", "error", "and", "results", "appear", "in", "report", "with",
                              "tables", "graphs", "values", "computed", "from", "data", "files", "so", "that",
                              "every", "figure", "shows", "variable", "interpolation", "a", "smooth", "curve"};

inline std::string code(int c, int op) { return std::string{char(c), char(op), '\0'}; }

// Paragraph i: deterministic mixed content, one to five lines (pages of
// paragraphs of one height would carry a shift of one paragraph forever).
inline std::string makeText(unsigned i) {
    unsigned seed = i * 2654435761u + 12345u;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::string t;
    if (i % 3 == 1) t += code(1, 32 + 0);        // Times New Roman
    if (i % 4 == 2) t += code(2, 32 + 10);       // 10 points
    int words = 10 + int(next() % 34);
    for (int w = 0; w < words; ++w) {
        if (w) t += ' ';
        if (w == 3) t += code(3, 0x1A);          // bold on
        t += kWords[next() % (sizeof kWords / sizeof *kWords)];
        if (w == 6) t += code(3, 0x2A);          // bold off
        if (w == 9) t += std::string{char(9), ' ', ' ', ' ', ' ', '\0'};  // tab
        if (w == 11 && i % 2 == 0) t += std::string{char(15)} + std::to_string(i % 97 + 1) + '\0';  // figure number
        if (w == 13 && i % 5 == 0) t += std::string{char(26), '\0'};  // page number
    }
    t += '.';
    return t;
}

}  // namespace layoutdoc

// The plain Draft: text kept paragraph by paragraph under the Draft's
// limits; graphs and tables as the line naming their variables.
#include "output/qplaindraft.h"

// Collects program output in memory as a list of paragraphs, with graphs and tables turned into
// lines of text. The append calls all end in addChar, which splits at line feeds and enforces both
// limits. The first refused character sets outputError, and further text is dropped until clear().
// The list is never empty, because addChar writes to its last paragraph.
qPlainDraft::qPlainDraft(std::size_t paragraphLimit, std::size_t paragraphCountLimit)
    : paragraphLimit_(paragraphLimit), paragraphCountLimit_(paragraphCountLimit) {
    paragraphs_.emplace_back();
}

void qPlainDraft::addChar(char c) {
    if (outputError) return;
    if (c == '\n') {
        if (paragraphs_.size() >= paragraphCountLimit_) {
            outputError = 1;
            return;
        }
        paragraphs_.emplace_back();
        return;
    }
    std::string& p = paragraphs_.back();
    // The limit leaves the line feed out of the count: with a limit of 3, "abcd" keeps "abc" and
    // sets the error.
    if (p.size() >= paragraphLimit_) {
        outputError = 1;
        return;
    }
    p.push_back(c);
}

void qPlainDraft::appendProgramText(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length && !outputError; ++i) addChar(text[i]);
}

namespace {
const char* nameOf(const char* name) { return name ? name : "*"; }
}  // namespace

std::string qPlainDraft::graphLine(const char* const* const names[4], int curves) {
    std::string line = "[graph";
    for (int i = 0; i < curves; ++i) {
        line += i ? "; " : " ";
        for (int k = 0; k < 4; ++k) {
            if (k) line += ',';
            // The operand is the first index and the curve the second; no curves at all gives
            // "[graph]".
            line += nameOf(names[k][i]);
        }
    }
    line += "]\n";
    return line;
}

std::string qPlainDraft::tableLine(const char* const* const names[2], int columns) {
    std::string line = "[table";
    for (int i = 0; i < columns; ++i) {
        line += i ? "; " : " ";
        line += nameOf(names[0][i]);
        line += ',';
        line += nameOf(names[1][i]);
    }
    line += "]\n";
    return line;
}

void qPlainDraft::appendProgramGraph(qVar* const* const*, const char* const* const names[4], int curves) {
    const std::string line = graphLine(names, curves);
    // Counts the call even when the limits refuse its line.
    ++graphCount;
    appendProgramText(line.data(), line.size());
}

void qPlainDraft::appendProgramTable(qVar* const* const*, const char* const* const names[2], int columns) {
    const std::string line = tableLine(names, columns);
    ++tableCount;
    appendProgramText(line.data(), line.size());
}

void qPlainDraft::clear() {
    // The graph and table counts and pendingWork are kept.
    paragraphs_.clear();
    paragraphs_.emplace_back();
    outputError = 0;
}

std::string qPlainDraft::text() const {
    std::string out;
    for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
        // Line feeds go only between paragraphs, so text that ended in one has an empty last
        // paragraph and gets it back.
        if (i) out += '\n';
        out += paragraphs_[i];
    }
    return out;
}

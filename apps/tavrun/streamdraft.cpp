// tavrun's Draft as a checked output stream (see streamdraft.h). Graphs and
// tables are written as the line the plain Draft keeps for them.
#include "apps/tavrun/streamdraft.h"

#include "output/qplaindraft.h"

void qStreamDraft::write(const char* bytes, std::size_t length) {
    if (failed_ || length == 0) return;
    if (std::fwrite(bytes, 1, length, out_) != length || std::ferror(out_)) {
        failed_ = true;
        outputError = 1;
    }
}

void qStreamDraft::appendProgramText(const char* text, std::size_t length) {
    if (length == 0) return;
    write(text, length);
    lineOpen_ = text[length - 1] != '\n';
}

void qStreamDraft::appendProgramGraph(qVar* const* const*, const char* const* const names[4], int curves) {
    const std::string line = qPlainDraft::graphLine(names, curves);
    appendProgramText(line.data(), line.size());
}

void qStreamDraft::appendProgramTable(qVar* const* const*, const char* const* const names[2], int columns) {
    const std::string line = qPlainDraft::tableLine(names, columns);
    appendProgramText(line.data(), line.size());
}

void qStreamDraft::clear() {
    if (lineOpen_) {
        write("\n", 1);
        lineOpen_ = false;
    }
}

bool qStreamDraft::flush() {
    if (!failed_ && (std::fflush(out_) != 0 || std::ferror(out_))) {
        failed_ = true;
        outputError = 1;
    }
    return !failed_;
}

bool qStreamDraft::finish() {
    clear();
    return flush();
}

// Shared helpers of the line-store tests.
#pragma once

#include <string>
#include <vector>

#include "foundation/qtextstream.h"

namespace linestore_test {

// Copies the lines out through charPtr and lineLength. An empty line has a null pointer, hence the
// "" in its place, and the explicit length keeps newlines and zero bytes inside a line.
inline std::vector<std::string> linesOf(qTextStream& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.lineCount(); ++i) {
        const char* p = s.charPtr(i, 0);
        out.emplace_back(p ? p : "", std::size_t(s.lineLength(i)));
    }
    return out;
}

// Appends to whatever the store already holds. Recording is suspended meanwhile, so a test's undo
// log starts with its own edits and not with this setup.
inline void fill(qTextStream& s, const std::vector<std::string>& lines) {
    s.suspendRecording();
    for (const auto& l : lines) s.insertLine(s.lineCount(), l.c_str(), int(l.size()));
    s.resumeRecording();
}

// A store that counts its hook calls, as an editor that keeps a view would.
class HookedStream : public qTextStream {
public:
    using qTextStream::qTextStream;
    int tooLong = 0, tooMany = 0, noMemory = 0;
    std::vector<std::string> events;

    int lineTooLong() override { ++tooLong; return 0; }
    int tooManyLines() override { ++tooMany; return 0; }
    int outOfMemory() override { ++noMemory; return 0; }
    void charsRestored(int line, int column, int count) override {
        events.push_back("restored " + std::to_string(line) + "," + std::to_string(column) + "," + std::to_string(count));
    }
    void charsRemoving(int line, int column, int count) override {
        events.push_back("removing " + std::to_string(line) + "," + std::to_string(column) + "," + std::to_string(count));
    }
    void lineRestored(int line) override { events.push_back("line restored " + std::to_string(line)); }
    void lineRemoving(int line) override { events.push_back("line removing " + std::to_string(line)); }
};

}  // namespace linestore_test

#include "interp/qinputcursor.h"

namespace {

// The text as the Input pane holds it: its line store keeps no blanks at
// the end of a line, so neither does a run without the window, or READLN
// INPUT would read a file's line differently in the two.
std::string withoutTrailingBlanks(const std::string& text) {
    std::string held;
    held.reserve(text.size());
    std::size_t b = 0;
    while (b <= text.size()) {
        std::size_t e = text.find('\n', b);
        const bool last = e == std::string::npos;
        if (last) e = text.size();
        std::size_t end = e;
        if (end > b && text[end - 1] == '\r') --end;
        std::size_t kept = end;
        while (kept > b && text[kept - 1] == ' ') --kept;
        held.append(text, b, kept - b);
        if (last) break;
        held.push_back('\n');
        b = e + 1;
    }
    return held;
}

}  // namespace

qLineInputCursor::qLineInputCursor(const std::string& text) : src_(withoutTrailingBlanks(text)) {}

void qLineInputCursor::seekRead(long line, long column) {
    src_.seek(static_cast<std::size_t>(line < 0 ? 0 : line), static_cast<std::size_t>(column < 0 ? 0 : column));
}

void qLineInputCursor::nextReadLine() { src_.nextLine(); }

long qLineInputCursor::cursorLine() const { return static_cast<long>(src_.line()); }

long qLineInputCursor::lineLength(long line) const {
    return line < 0 ? 0 : static_cast<long>(src_.lineLength(static_cast<std::size_t>(line)));
}

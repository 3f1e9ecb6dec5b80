#include "interp/qinputcursor.h"

qLineInputCursor::qLineInputCursor(const std::string& text) : src_(text) {
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

void qLineInputCursor::seekRead(long line, long column) {
    if (line < 0) line = 0;
    if (column < 0) column = 0;
    pastEnd_ = line >= static_cast<long>(lines_.size());
    src_.seek(static_cast<std::size_t>(line), static_cast<std::size_t>(column));
}

void qLineInputCursor::nextReadLine() { seekRead(cursorLine() + 1, 0); }

long qLineInputCursor::cursorLine() const {
    return pastEnd_ ? static_cast<long>(lines_.size()) : static_cast<long>(src_.line());
}

long qLineInputCursor::lineLength(long line) const {
    if (line < 0 || line >= static_cast<long>(lines_.size())) return 0;
    return static_cast<long>(lines_[static_cast<std::size_t>(line)].size());
}

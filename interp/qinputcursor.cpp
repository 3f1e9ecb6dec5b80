#include "interp/qinputcursor.h"

qLineInputCursor::qLineInputCursor(const std::string& text) : src_(text) {}

void qLineInputCursor::seekRead(long line, long column) {
    if (line < 0) line = 0;
    if (column < 0) column = 0;
    pastEnd_ = line >= lineCount();
    src_.seek(static_cast<std::size_t>(line), static_cast<std::size_t>(column));
}

void qLineInputCursor::nextReadLine() { seekRead(cursorLine() + 1, 0); }

long qLineInputCursor::cursorLine() const {
    return pastEnd_ ? lineCount() : static_cast<long>(src_.line());
}

long qLineInputCursor::lineLength(long line) const {
    return line < 0 ? 0 : static_cast<long>(src_.lineLength(static_cast<std::size_t>(line)));
}

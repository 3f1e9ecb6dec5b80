#include "values/qtextsource.h"

#include <cstdlib>

#include "values/qscan.h"

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

qLineTextSource::qLineTextSource(const std::string& text) {
    std::size_t b = 0;
    for (;;) {
        std::size_t e = text.find('\n', b);
        std::string l = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines_.push_back(l);
        if (e == std::string::npos) break;
        b = e + 1;
    }
    // A text that ends with a line feed has no further line to read.
    if (lines_.size() > 1 && lines_.back().empty()) lines_.pop_back();
    end_ = lines_.size() == 1 && lines_[0].empty();
}

bool qLineTextSource::nextLine() {
    if (line_ + 1 >= lines_.size()) {
        col_ = cur().size();
        end_ = true;
        return false;
    }
    ++line_;
    col_ = 0;
    return true;
}

void qLineTextSource::seek(std::size_t line, std::size_t column) {
    if (line >= lines_.size()) {
        line_ = lines_.size() - 1;
        col_ = cur().size();
        end_ = true;
        return;
    }
    line_ = line;
    col_ = column < cur().size() ? column : cur().size();
    end_ = false;
}

void qLineTextSource::skipBlanks(bool acrossLines) {
    if (end_) return;
    for (;;) {
        while (col_ < cur().size() && isBlank(cur()[col_])) ++col_;
        if (col_ < cur().size() || !acrossLines) return;
        if (!nextLine()) return;
    }
}

// The lines as one scan cursor: '\n' stands between two lines, and the
// look-ahead stops at a line's end.
class qLineTextSource::Cursor {
public:
    explicit Cursor(qLineTextSource& s) : s_(s) {}
    int peek(int ahead) const {
        const std::string& l = s_.cur();
        const std::size_t at = s_.col_ + static_cast<std::size_t>(ahead);
        if (at < l.size()) return static_cast<unsigned char>(l[at]);
        return s_.line_ + 1 < s_.lines_.size() ? '\n' : qScanEnd;
    }
    void take() {
        if (s_.col_ < s_.cur().size()) ++s_.col_;
        else s_.nextLine();
    }

private:
    qLineTextSource& s_;
};

int qLineTextSource::skipToNumber() {
    if (end_) return 0;
    Cursor c(*this);
    if (qScanToNumberIn(c)) return 1;
    col_ = cur().size();
    end_ = true;
    return 0;
}

int qLineTextSource::skipToDigit() {
    if (end_) return 0;
    Cursor c(*this);
    if (qScanToDigitIn(c)) return 1;
    col_ = cur().size();
    end_ = true;
    return 0;
}

void qLineTextSource::readNumber(double* value) {
    if (end_ || col_ >= cur().size()) {
        end_ = true;
        return;
    }
    Cursor c(*this);
    if (!qTakeNumberIn(c, *value)) end_ = true;
}

void qLineTextSource::readChar(char* c) {
    if (end_ || col_ >= cur().size()) {
        *c = '0';
        end_ = true;
        return;
    }
    *c = cur()[col_++];
}

void qLineTextSource::readWord(std::string& word) {
    word.clear();
    if (end_) return;
    const std::string& l = cur();
    while (col_ < l.size() && !isBlank(l[col_])) word.push_back(l[col_++]);
}

void qLineTextSource::readRestOfLine(std::string& text) {
    text.clear();
    const std::string& l = cur();
    const bool taken = !end_ && col_ < l.size();
    const bool last = line_ + 1 >= lines_.size();
    if (taken) text = l.substr(col_);
    // Past the last line the cursor stays at its end, from where a further
    // read of a non-empty last line takes nothing. At the end of any other
    // line (where a READ stopped) the rest of the line is the empty text.
    nextLine();
    end_ = !taken && !l.empty() && last;
}

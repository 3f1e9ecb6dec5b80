#include "values/qtextsource.h"

#include <cstdlib>

#include "values/qscan.h"

namespace {
// The blanks a read stops at, as in the program editor's Input text.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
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
}

const std::string& qLineTextSource::cur() const {
    static const std::string pastTheEnd;
    return line_ < lines_.size() ? lines_[line_] : pastTheEnd;
}

void qLineTextSource::nextLine() {
    if (line_ < lines_.size()) ++line_;
    col_ = 0;
}

void qLineTextSource::seek(std::size_t line, std::size_t column) {
    line_ = line < lines_.size() ? line : lines_.size();
    col_ = line_ < lines_.size() ? column : 0;
    if (col_ > cur().size()) nextLine();
}

void qLineTextSource::skipBlanks(bool acrossLines) {
    while (line_ < lines_.size()) {
        if (col_ < cur().size()) {
            if (!isBlank(cur()[col_])) return;
            ++col_;
        } else {
            if (!acrossLines) return;
            nextLine();
        }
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
        else if (s_.line_ + 1 < s_.lines_.size()) s_.nextLine();
    }

private:
    qLineTextSource& s_;
};

int qLineTextSource::skipTo(bool digitsOnly) {
    if (line_ < lines_.size()) {
        Cursor c(*this);
        if (digitsOnly ? qScanToDigitIn(c) : qScanToNumberIn(c)) return 1;
    }
    // At the end the cursor stands past the last line.
    line_ = lines_.size();
    col_ = 0;
    end_ = true;
    return 0;
}

void qLineTextSource::readNumber(double* value) {
    Cursor c(*this);
    double v = 0.0;
    const bool read = line_ < lines_.size() && col_ < cur().size() && qTakeNumberIn(c, v);
    end_ = !read;
    *value = v;
}

void qLineTextSource::readChar(char* c) {
    if (col_ >= cur().size()) {
        *c = '0';
        end_ = true;
        return;
    }
    *c = cur()[col_++];
}

void qLineTextSource::readWord(std::string& word) {
    word.clear();
    const std::string& l = cur();
    while (col_ < l.size() && !isBlank(l[col_])) word.push_back(l[col_++]);
    end_ = word.empty();
}

void qLineTextSource::readRestOfLine(std::string& text) {
    const std::string& l = cur();
    text = col_ < l.size() ? l.substr(col_) : std::string();
    // Nothing left to take is the end of the text past the last line or at
    // the end of a non-empty last line; at the end of any other line (where
    // a READ stopped) the rest of the line is the empty text.
    const bool pastEnd = line_ >= lines_.size();
    const bool lastLine = line_ + 1 >= lines_.size();
    end_ = text.empty() && (pastEnd || (!l.empty() && lastLine));
    nextLine();
}

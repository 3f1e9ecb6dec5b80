#include "values/qtextsource.h"

#include <cstdlib>

namespace {
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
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

int qLineTextSource::skipTo(bool signsStart) {
    if (end_) return 0;
    for (;;) {
        if (col_ >= cur().size()) {
            if (!nextLine()) return 0;
            continue;
        }
        const std::string& l = cur();
        char c = l[col_];
        if (isLetter(c)) {
            while (col_ < l.size() && (isLetter(l[col_]) || isDigit(l[col_]))) ++col_;
            if (col_ < l.size()) ++col_;  // the character that ends the word goes with it
            continue;
        }
        if (isDigit(c)) return 1;
        if (signsStart && (c == '+' || c == '-' || c == '.')) {
            std::size_t k = col_ + 1;
            if (c != '.' && k < l.size() && l[k] == '.') ++k;
            if (k < l.size() && isDigit(l[k])) return 1;
        }
        ++col_;
    }
}

int qLineTextSource::skipToNumber() { return skipTo(true); }
int qLineTextSource::skipToDigit() { return skipTo(false); }

void qLineTextSource::readNumber(double* value) {
    if (end_ || col_ >= cur().size()) {
        end_ = true;
        return;
    }
    const std::string& l = cur();
    std::size_t k = col_;
    bool point = false, expo = false;
    if (l[k] == '+' || l[k] == '-') ++k;
    while (k < l.size()) {
        char c = l[k];
        if (isDigit(c)) {
            ++k;
        } else if (c == '.' && !point && !expo) {
            point = true;
            ++k;
        } else if ((c == 'e' || c == 'E') && !expo) {
            expo = true;
            ++k;
            if (k < l.size() && (l[k] == '+' || l[k] == '-')) ++k;
        } else {
            break;
        }
    }
    if (k == col_) {
        end_ = true;
        return;
    }
    std::string num = l.substr(col_, k - col_);
    *value = std::strtod(num.c_str(), nullptr);
    col_ = k;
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
    if (taken) text = l.substr(col_);
    // Past the last line the cursor stays at its end, from where a further
    // read of a non-empty last line takes nothing.
    nextLine();
    end_ = !taken && !l.empty();
}

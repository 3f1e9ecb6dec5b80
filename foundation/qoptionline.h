// The number lines of the option objects' settings sections: decimal
// integers separated by one blank, written and read the same whatever the
// process locale. A reader stops at the first number it cannot read; the
// caller's field keeps its value then, and so do all later fields, as a
// stream reader that has failed reads nothing more.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reads numbers (and a name up to a separator) from the front of a line.
class qOptionLineReader {
public:
    explicit qOptionLineReader(std::string_view line) : line_(line) {}

    // Skips blanks, then reads an optional sign and decimal digits into
    // value. False, value unchanged, when no number is there or it does not
    // fit 32 bits; every later read fails too.
    bool number(int32_t& value);
    // Up to `limit` characters before the first `stop` (or the end).
    std::string nameUntil(char stop, std::size_t limit);
    // The next character, consumed; '\0' at the end.
    char take();
    bool failed() const { return failed_; }

private:
    std::string_view line_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Appends numbers to a line, a blank before each but the line's first item.
class qOptionLineWriter {
public:
    qOptionLineWriter& number(int32_t value);
    // Appends text as it is, with no blank.
    qOptionLineWriter& text(std::string_view value);
    const std::string& line() const { return line_; }

private:
    std::string line_;
};

// A settings line as an option reader sees it: the stored line cut to the
// 127 characters of the readers' buffer.
std::string qOptionBufferLine(const std::string& stored);

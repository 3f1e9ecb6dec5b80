// Number lines of the option sections, with std::from_chars and
// std::to_chars so that the process locale never changes a digit.
#include "foundation/qoptionline.h"

#include <charconv>

// The sign is parsed by hand because from_chars rejects a leading plus.
bool qOptionLineReader::number(int32_t& value) {
    if (failed_) return false;
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
    std::size_t p = pos_;
    bool negative = false;
    if (p < line_.size() && (line_[p] == '+' || line_[p] == '-')) {
        negative = line_[p] == '-';
        ++p;
    }
    // from_chars takes no sign of its own before a magnitude we range-check.
    int64_t magnitude = 0;
    const char* first = line_.data() + p;
    const char* last = line_.data() + line_.size();
    const auto [end, ec] = std::from_chars(first, last, magnitude);
    // A second sign is refused here: in "--5" from_chars would accept "-5" as the magnitude.
    if (ec != std::errc() || end == first || *first == '-' || *first == '+') {
        failed_ = true;
        return false;
    }
    // 64 bits let "-2147483648" through: its magnitude exceeds INT32_MAX, but the negated value
    // fits.
    const int64_t v = negative ? -magnitude : magnitude;
    if (v < INT32_MIN || v > INT32_MAX) {
        failed_ = true;
        return false;
    }
    value = static_cast<int32_t>(v);
    pos_ = static_cast<std::size_t>(end - line_.data());
    return true;
}

// The stop character is left unread, so the caller consumes it with take.
std::string qOptionLineReader::nameUntil(char stop, std::size_t limit) {
    std::string out;
    while (pos_ < line_.size() && line_[pos_] != stop && out.size() < limit) out += line_[pos_++];
    return out;
}

char qOptionLineReader::take() { return pos_ < line_.size() ? line_[pos_++] : '\0'; }

qOptionLineWriter& qOptionLineWriter::number(int32_t value) {
    // The longest value, "-2147483648", has 11 characters, so the conversion can't run out of
    // room.
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    if (!line_.empty()) line_ += ' ';
    line_.append(buf, r.ptr);
    return *this;
}

qOptionLineWriter& qOptionLineWriter::text(std::string_view value) {
    line_.append(value);
    return *this;
}

// Shorter lines come back whole; a number that crosses the cut loses its last digits and still
// reads as a number.
std::string qOptionBufferLine(const std::string& stored) { return stored.substr(0, 127); }

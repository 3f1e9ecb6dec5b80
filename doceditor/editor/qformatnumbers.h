// The number texts of the format dialogs: lengths shown with two decimals
// and texts read back as decimal numbers, both with a point whatever the
// process's locale (a user's "1.5" is one and a half everywhere).
#pragma once

#include <charconv>
#include <cstddef>
#include <string>

// The value with two decimals, as "%.2f" in the C locale writes it.
inline std::string formatTwoDecimals(double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.00");
}

// The leading decimal number of a text (blanks before it skipped, an
// optional sign); `found` tells whether there was one. 0 when none.
inline double leadingDecimal(const std::string& text, bool* found = nullptr) {
    std::size_t i = text.find_first_not_of(" \t");
    double v = 0;
    bool ok = false;
    if (i != std::string::npos) {
        if (text[i] == '+') ++i;
        const char* first = text.data() + i;
        const auto r = std::from_chars(first, text.data() + text.size(), v, std::chars_format::fixed);
        ok = r.ec == std::errc();
        if (!ok) v = 0;
    }
    if (found) *found = ok;
    return v;
}

// Whether the text is empty or only blanks.
inline bool blankText(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

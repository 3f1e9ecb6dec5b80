/*
 * Formats numbers and strings for output and reads them back for the value kinds. Flags and
 * precision are put on a stream first and stay in force for the numbers written after. Strings
 * bypass that formatting and are padded by hand, and reading relies on the scanners of qscan.h.
 */
#include "values/qvalueio.h"

#include <cstdio>

#include "values/qscan.h"

void qApplyOutFormat(std::ios_base& s, int flags) {
    std::ios_base::fmtflags f{};
    if (flags & QOF_SKIPWS) f |= std::ios_base::skipws;
    if (flags & QOF_LEFT) f |= std::ios_base::left;
    if (flags & QOF_RIGHT) f |= std::ios_base::right;
    if (flags & QOF_INTERNAL) f |= std::ios_base::internal;
    if (flags & QOF_DEC) f |= std::ios_base::dec;
    if (flags & QOF_OCT) f |= std::ios_base::oct;
    if (flags & QOF_HEX) f |= std::ios_base::hex;
    if (flags & QOF_SHOWBASE) f |= std::ios_base::showbase;
    if (flags & QOF_SHOWPOINT) f |= std::ios_base::showpoint;
    if (flags & QOF_UPPERCASE) f |= std::ios_base::uppercase;
    if (flags & QOF_SHOWPOS) f |= std::ios_base::showpos;
    if (flags & QOF_SCIENTIFIC) f |= std::ios_base::scientific;
    if (flags & QOF_FIXED) f |= std::ios_base::fixed;
    if (flags & QOF_UNITBUF) f |= std::ios_base::unitbuf;
    s.flags(f);
}

void qApplyOutSettings(std::ios_base& s, int flags, int precision) {
    qApplyOutFormat(s, flags);
    s.precision(precision);
}

std::ostream& qWriteNumber(std::ostream& out, double x, int width, const double* zero) {
    // The insertion resets the width to 0, so it must be set again for each number.
    out.width(width);
    out << qZeroRule(x, zero);
    if (width == 0) out << ' ';
    return out;
}

std::ostream& qPadAfter(std::ostream& out, std::size_t length, int width) {
    if (width == 0) {
        out.put(' ');
    } else {
        // Length 3 in width 5 gives two blanks; length 7 gives none.
        for (std::size_t k = length; k < static_cast<std::size_t>(width); ++k) out.put(' ');
    }
    return out;
}

std::ostream& qWritePadded(std::ostream& out, const char* text, std::size_t length, int width) {
    // Unformatted output ignores the stream's own width and passes null bytes through.
    out.write(text, static_cast<std::streamsize>(length));
    return qPadAfter(out, length, width);
}

bool qReadNumber(std::istream& in, double& x) { return scanAndReadNumber(in, x); }

bool qReadDigit(std::istream& in, char& b) {
    if (!scanToDigit(in)) return false;
    int c = in.get();
    // On failure b keeps its old value.
    if (c == std::char_traits<char>::eof()) return false;
    b = (c == '0') ? 0 : 1;
    return true;
}

std::string qFormatG(double x) {
    char buf[64];
    // Six significant digits keep even -1.23457E-308 well within the buffer.
    int n = std::snprintf(buf, sizeof buf, "%G", qUnsignedNan(x));
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

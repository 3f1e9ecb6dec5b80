// Splitting a number text at its exponent letter and writing the typeset
// number as RTF.
#include "objects/qnumbertext.h"

#include <cmath>
#include <cstring>
#include <string>

#include "docmodel/qrtfout.h"

// Splits a number text inside its own buffer, writes the pieces as RTF and sizes the exponent.
// "2.5E-03" becomes the mantissa "2.5" and the exponent "-3"; the exponent points into the buffer,
// which must be writable and outlive the parts. The RTF writer therefore splits a copy of its own.
qNumberParts formatNumberParts(char* text) {
    qNumberParts parts;
    const int length = static_cast<int>(std::strlen(text));
    char* e = std::strrchr(text, 'E');
    // A plain "1" returns here and so keeps its mantissa.
    if (!e) {
        parts.mantissaLength = length;
        return parts;
    }
    *e = 0;
    parts.mantissaLength = static_cast<int>(e - text);
    char* start = e + 1;
    int n = length - parts.mantissaLength - 1;
    bool negative = false;
    if (n > 0 && (*start == '-' || *start == '+')) {
        negative = *start == '-';
        ++start;
        --n;
    }
    if (n > 0) {
        // An exponent made only of zeros keeps its last one.
        while (n > 1 && *start == '0') {
            ++start;
            --n;
        }
        if (negative) {
            // The byte before start is the old sign or a dropped zero, so the '-' stays inside the
            // buffer.
            --start;
            *start = '-';
            ++n;
        }
        parts.exponent = start;
        parts.exponentLength = n;
    }
    if (parts.mantissaLength == 1 && text[0] == '1') {
        parts.mantissaLength = 0;
    } else if (parts.mantissaLength == 2 && text[0] == '-' && text[1] == '1') {
        text[1] = 0;
        parts.mantissaLength = 1;
    }
    return parts;
}

void writeRtfNumber(qRtfOut& out, const char* text, int fieldWidth) {
    std::string scratch(text);
    const int length = static_cast<int>(scratch.size());
    // Blanks are counted on the unsplit text: "2.5E-03" has 7 bytes, so a width of 10 gives 3.
    for (int i = length; i < fieldWidth; ++i) out.put(' ');
    qNumberParts parts = formatNumberParts(scratch.data());
    if (parts.mantissaLength > 0) out.write(std::string_view(scratch.data(), std::size_t(parts.mantissaLength)));
    if (!parts.exponent) return;
    if (parts.hasSign(scratch.data())) {
        out.write("{\\f2 ");
        out.put('\xB4');
        out.put('}');
    }
    out.write("10{\\super ");
    out.write(std::string_view(parts.exponent, std::size_t(parts.exponentLength)));
    out.put('}');
}

int qExponentPoints(int size, bool onScreen) {
    // Size 12 gives 7; size 10 gives 6, lifted to 7 on the screen.
    int e = static_cast<int>(std::floor(size * 0.6 + 0.5));
    if (onScreen && e < 7) e = 7;
    return e;
}

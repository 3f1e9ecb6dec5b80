// Number texts of table cells and variable views (see qcelltext.h).
#include "objects/qcelltext.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

int cellPrecision(int precision) { return precision > 16 ? 16 : precision < 0 ? 0 : precision; }

// printf's "%.*f", "%.*E" and "%.*G" through std::to_chars, which is
// specified to give the same digits and is several times faster: a table
// of 16 000 cells formats each of them on every paint and RTF export.
std::string formatCellNumber(double v, int format, int precision) {
    // A NaN is shown without a sign, as the program's output prints it:
    // its sign bit depends on how it was computed.
    if (std::isnan(v)) v = std::fabs(v);
    const int p = cellPrecision(precision);
    std::chars_format kind = std::chars_format::general;
    int digits = p;
    if (format == CELL_DECIMAL) {
        kind = std::chars_format::fixed;
    } else if (format == CELL_SCIENTIFIC) {
        kind = std::chars_format::scientific;
    } else {
        const double a = std::fabs(v);
        digits = p + 1;
        if (a < 1) digits = p;
        else if (a < 10) digits = p + 1;
        else if (a < 100) digits = p + 2;
        else if (a < 1000) digits = p + 3;
        else if (a < 10000) digits = p + 4;
        else if (a < 100000) digits = p + 5;
        // "%.0G" counts one significant digit.
        if (digits == 0) digits = 1;
    }
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, kind, digits);
    if (r.ec != std::errc()) {
        std::snprintf(buf, sizeof buf, format == CELL_DECIMAL ? "%.*f" : format == CELL_SCIENTIFIC ? "%.*E" : "%.*G",
                      digits, v);
        return buf;
    }
    std::string out(buf, r.ptr);
    // The exponent letter, INF and NAN in capitals, as "%E" and "%G" write
    // them (and "%f" writes "inf" and "nan").
    if (format != CELL_DECIMAL)
        for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

qCellText makeCellText(double re, double im, int width, int padding, int precision, int format) {
    qCellText c;
    const int space = width - padding;
    const int limit = (re == 0 || im == 0) ? space : space / 2 - 2;
    if (limit <= 0) {
        c.real = "*";
        return c;
    }
    if (re != 0 || im == 0) c.real = formatCellNumber(re, format, precision);
    if (im != 0) {
        if (re != 0) {
            if (im > 0) {
                c.sign = '+';
            } else {
                c.sign = '-';
                im = -im;
            }
        }
        c.imag = formatCellNumber(im, format, precision);
    }
    int needed = int(c.real.size()) + (c.real.find('E') != std::string::npos ? 2 : 0);
    if (!c.imag.empty()) needed += int(c.imag.size()) + (c.imag.find('E') != std::string::npos ? 6 : 4);
    if (space < needed) {
        c.real.assign(std::size_t(limit), '*');
        if (!c.imag.empty()) c.imag.assign(std::size_t(limit), '*');
    }
    return c;
}

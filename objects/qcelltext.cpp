// Number texts of table cells and variable views (see qcelltext.h).
#include "objects/qcelltext.h"

#include <cmath>
#include <cstdio>
#include <cstring>

int cellPrecision(int precision) { return precision > 16 ? 16 : precision < 0 ? 0 : precision; }

std::string formatCellNumber(double v, int format, int precision) {
    const int p = cellPrecision(precision);
    char buf[400];
    if (format == CELL_DECIMAL) {
        std::snprintf(buf, sizeof buf, "%.*f", p, v);
    } else if (format == CELL_SCIENTIFIC) {
        std::snprintf(buf, sizeof buf, "%.*E", p, v);
    } else {
        const double a = std::fabs(v);
        int digits = p + 1;
        if (a < 1) digits = p;
        else if (a < 10) digits = p + 1;
        else if (a < 100) digits = p + 2;
        else if (a < 1000) digits = p + 3;
        else if (a < 10000) digits = p + 4;
        else if (a < 100000) digits = p + 5;
        std::snprintf(buf, sizeof buf, "%.*G", digits, v);
    }
    return buf;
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

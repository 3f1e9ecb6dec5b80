// Texts of the numbers a table cell or a variable view shows: the general
// format of "Auto" (a count of significant digits chosen by the magnitude,
// so that between 1 and 100000 the precision counts decimals), "%.*f" of
// "Decimal" and "%.*E" of "Scientific", and a numeric cell split into its
// real text, sign and imaginary text with the overflow rule that turns a
// cell too narrow for its number into stars. Window-free: the table and the
// variable view draw these texts, and their RTF forms write them.
#pragma once

#include <string>

enum : int { CELL_AUTO = 0, CELL_DECIMAL = 1, CELL_SCIENTIFIC = 2 };

// Precision as the texts use it: above 16 counts as 16, below 0 as 0.
int cellPrecision(int precision);

// v in the format (general rule for Auto) with the precision (capped).
std::string formatCellNumber(double v, int format, int precision);

// The three parts of a numeric cell.
struct qCellText {
    std::string real;  // formatted real part, stars, or empty
    std::string imag;  // formatted imaginary part without the "i", stars, or empty
    char sign = 0;     // '+' or '-' between the parts, or 0

    bool realIsStars() const { return !real.empty() && real[0] == '*'; }
    bool imagIsStars() const { return !imag.empty() && imag[0] == '*'; }
};

// A cell of width characters with padding, for the value re + im i.
qCellText makeCellText(double re, double im, int width, int padding, int precision, int format);

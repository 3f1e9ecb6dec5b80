// The texts of tick labels before they are typeset: the general form, whose
// precision grows with the magnitude so that whole numbers up to 99999 keep
// their digits, and the form of a decade of a logarithmic scale.
#pragma once

#include <string>

// "%.*LG" with the precision raised by 1 for magnitudes from 1 up to below
// 10 and from 100000 up, by 2 below 100, 3 below 1000, 4 below 10000 and
// 5 below 100000; magnitudes below 1 keep it.
std::string formatGeneralTick(long double value, int precision);
// "%.0LE" from 100000 up or not above 1e-05, else "%LG".
std::string formatDecadeTick(long double value);

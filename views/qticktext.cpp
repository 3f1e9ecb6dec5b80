// Tick-label texts of the general and the decade forms.
#include "views/qticktext.h"

#include <cmath>
#include <cstdio>

std::string formatGeneralTick(long double value, int precision) {
    const long double a = std::fabs(value);
    int p = precision;
    // %LG counts significant digits, so adding the integer digits makes precision count decimals:
    // 123.456 with precision 2 gets p = 5 and prints 123.46.
    if (a >= 100000.0L) p += 1;
    else if (a >= 10000.0L) p += 5;
    else if (a >= 1000.0L) p += 4;
    else if (a >= 100.0L) p += 3;
    else if (a >= 10.0L) p += 2;
    else if (a >= 1.0L) p += 1;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.*LG", p, value);
    return buf;
}

std::string formatDecadeTick(long double value) {
    char buf[96];
    // The sign is kept in this test, so zero and negative values also take the exponent form: 0
    // prints as 0E+00.
    if (value >= 100000.0L || value <= 1e-05L) std::snprintf(buf, sizeof buf, "%.0LE", value);
    else std::snprintf(buf, sizeof buf, "%LG", value);
    return buf;
}

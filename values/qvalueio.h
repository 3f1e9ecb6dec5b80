// Helpers shared by the value kinds' text input and output.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

// The output-format flags that programs set (OUTFORMAT) keep the language's
// own bit values; they are translated to the stream library's flags only
// where a stream is formatted.
enum qOutFormatFlag : int {
    QOF_SKIPWS = 0x1,
    QOF_LEFT = 0x2,
    QOF_RIGHT = 0x4,
    QOF_INTERNAL = 0x8,
    QOF_DEC = 0x10,
    QOF_OCT = 0x20,
    QOF_HEX = 0x40,
    QOF_SHOWBASE = 0x80,
    QOF_SHOWPOINT = 0x100,
    QOF_UPPERCASE = 0x200,
    QOF_SHOWPOS = 0x400,
    QOF_SCIENTIFIC = 0x800,
    QOF_FIXED = 0x1000,
    QOF_UNITBUF = 0x2000,
};

// Replaces the stream's format flags by the translation of the language's.
void qApplyOutFormat(std::ios_base& stream, int flags);
// Sets flags and precision as the write statements do.
void qApplyOutSettings(std::ios_base& stream, int flags, int precision);

// A NaN as it is printed: without a sign. Which sign bit an operation
// leaves on a NaN is an accident of the instructions that made it (the
// quick and the general interpreter paths differ, and so do processors),
// and a printed "-nan" beside a "nan" for the same result would only
// mislead.
inline double qUnsignedNan(double x) { return x != x ? std::fabs(x) : x; }

// The zero rule: with a threshold at most 0.9, numbers strictly inside it
// print as 0. The comparison is made in extended precision. What it gives
// is what is printed, so a NaN leaves it without its sign.
inline double qZeroRule(double x, const double* zero) {
    if (zero && *zero <= 0.9) {
        long double t = *zero;
        long double v = x;
        if (v > -t && v < t) return 0.0;
    }
    return qUnsignedNan(x);
}

// One number under the output rules: field width, zero rule, and a blank
// after it when the width is 0.
std::ostream& qWriteNumber(std::ostream& out, double x, int width, const double* zero);
// A string under the blank rule: with width 0 one blank follows; otherwise
// blanks pad the text to width characters (never cut, left-aligned).
std::ostream& qWritePadded(std::ostream& out, const char* text, std::size_t length, int width);
// The blanks of that rule after a text of length characters already
// written, whatever bytes its characters took.
std::ostream& qPadAfter(std::ostream& out, std::size_t length, int width);

// Scan to the next number and read it by the rule of qscan.h. false when
// no number is left (x unchanged then).
bool qReadNumber(std::istream& in, double& x);
// Scan to the next digit and read one character: '0' is false, others true.
bool qReadDigit(std::istream& in, char& b);

// The text stream that formatToString (and program output) writes into: it
// grows as needed, so no output is cut at any length.
class qFormatStream : public std::ostringstream {
public:
    std::string text() const { return str(); }
};

// Upper 32 bits of a double (sign, exponent and top of the mantissa): the
// sign and zero tests of the real kinds look only at these.
inline int32_t qHighWord(double x) {
    uint64_t u;
    std::memcpy(&u, &x, 8);
    return static_cast<int32_t>(u >> 32);
}
inline uint32_t qHighWordU(double x) { return static_cast<uint32_t>(qHighWord(x)); }
// Zero when the upper word without the sign bit is 0 (+0, -0 and magnitudes
// below 2^-1042).
inline bool qIsZeroHigh(double x) { return (qHighWordU(x) & 0x7FFFFFFFu) == 0; }
// Negative and not -0.0: the upper word read unsigned exceeds 0x80000000.
inline bool qIsNegHigh(double x) { return qHighWordU(x) > 0x80000000u; }

// Domain tests over a block of doubles, shared by every kind whose domain is
// decided by real parts (real arrays, and complex arrays by their real
// block): 1 when any of the n elements lies where a built-in refuses it.
// NaN lies outside every unit interval and inside none.
namespace qDomain {
// Block by block: the test of a whole block has no branch per element, so
// that it runs on vectors; it reads the bits only and raises no flag.
inline int anyNegative(const double* v, uint32_t n) {
    constexpr uint32_t kBlock = 256;
    uint32_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        // The upper word h exceeds 0x80000000 exactly when h & (h - 1) has
        // its sign bit: of the words with the sign bit, 0x80000000 alone
        // loses it on the subtraction. Taken on the whole 64 bits, whose
        // lower word does not reach the upper one.
        uint64_t any = 0;
        for (uint32_t k = 0; k < kBlock; ++k) {
            uint64_t u;
            std::memcpy(&u, v + i + k, 8);
            any |= u & (u - 0x100000000ULL);
        }
        if (any >> 63) return 1;
    }
    for (; i < n; ++i)
        if (qIsNegHigh(v[i])) return 1;
    return 0;
}
inline int anyNonPositive(const double* v, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (qHighWord(v[i]) <= 0) return 1;
    return 0;
}
// The unit tests below pass whole blocks by the magnitude bits m of their
// elements (those of |x|, ordered as |x| is, a NaN above infinity): the
// sign bit of a difference of two such words, both below 2^63, tells
// which is the smaller. A block that may hold the element sought, or a NaN,
// is then compared element by element as a whole array once was, so that
// the answer and the flags a NaN's comparison raises stay the same.
constexpr uint64_t kDomainMagnitude = 0x7FFFFFFFFFFFFFFFULL;
constexpr uint64_t kDomainOne = 0x3FF0000000000000ULL;
constexpr uint64_t kDomainInfinity = 0x7FF0000000000000ULL;
constexpr uint32_t kDomainBlock = 256;
inline int anyOutsideClosedUnit(const double* v, uint32_t n) {
    uint32_t i = 0;
    for (; i + kDomainBlock <= n; i += kDomainBlock) {
        uint64_t any = 0;  // sign bit: some m above 1's, a NaN too
        for (uint32_t k = 0; k < kDomainBlock; ++k) {
            uint64_t u;
            std::memcpy(&u, v + i + k, 8);
            any |= kDomainOne - (u & kDomainMagnitude);
        }
        if (any >> 63) break;  // the answer lies in this block
    }
    for (; i < n; ++i)
        if (!(v[i] <= 1.0 && v[i] >= -1.0)) return 1;
    return 0;
}
inline int anyOutsideOpenUnit(const double* v, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (!(v[i] < 1.0 && v[i] > -1.0)) return 1;
    return 0;
}
inline int anyInsideOpenUnit(const double* v, uint32_t n) {
    uint32_t i = 0;
    for (; i + kDomainBlock <= n; i += kDomainBlock) {
        uint64_t any = 0;  // sign bit: some m below 1's, or a NaN
        for (uint32_t k = 0; k < kDomainBlock; ++k) {
            uint64_t u;
            std::memcpy(&u, v + i + k, 8);
            const uint64_t m = u & kDomainMagnitude;
            any |= (m - kDomainOne) | (kDomainInfinity - m);
        }
        if (any >> 63)
            for (uint32_t k = i; k < i + kDomainBlock; ++k)
                if (-1.0 < v[k] && v[k] < 1.0) return 1;
    }
    for (; i < n; ++i)
        if (-1.0 < v[i] && v[i] < 1.0) return 1;
    return 0;
}
inline int anyInsideClosedUnit(const double* v, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (-1.0 <= v[i] && v[i] <= 1.0) return 1;
    return 0;
}
}  // namespace qDomain

// The number text used by NUMTOSTR: printf's "%G".
std::string qFormatG(double x);

// Tick spacing of a scale: round steps (1, 2 or 5 times a power of ten) and
// end values for an automatic scale, and the check of a typed step. The
// arithmetic is 80-bit; what goes into floor, ceil and fmod is rounded to a
// double first, as the C library's double functions take it.
#include <cmath>

#include "foundation/qnumtext.h"
#include "views/qgraphrecords.h"

void qGraphScale::niceTicks(long double low, long double high, long double length, bool vertical, bool compact) {
    const long double target = vertical ? 10.0L : 20.0L;
    const long double smallest = vertical ? 6.0L : (compact ? 8.0L : 12.0L);
    if (length < target) length = target;

    if (flags & LOGARITHMIC) {
        computedLow = low;
        if (low == high) {
            computedHigh = low + 1.0L;
            computedStep = 1.0L;
            return;
        }
        computedHigh = high;
        const double labels = std::floor(static_cast<double>(length / smallest));
        const double decades = std::ceil(static_cast<double>(high - low));
        double step = std::floor(decades / labels);
        if (std::fmod(decades, labels) > 0.5) step += 1.0;
        if (step > decades) step = decades;
        computedStep = step;
        return;
    }

    if (low == high) {
        const long double d = low == 0.0L ? 1.0L : 0.1L * std::fabs(low);
        low -= d;
        high += d;
    }

    const long double l = std::log10(target * (high - low) / length);
    long double e = std::floor(static_cast<double>(l));
    const long double m = std::pow(10.0L, l - e);
    static const long double factors[4] = {1.0L, 2.0L, 5.0L, 10.0L};
    int at = 0;
    if (m >= 7.07L) {
        e += 1.0L;
    } else if (m >= 3.16L) {
        at = 2;
    } else if (m >= 1.41L) {
        at = 1;
    }
    const long double power = std::pow(10.0L, e);

    long double step = 0, a = 0, b = 0;
    for (;; ++at) {
        step = power * factors[at];
        const long double inverse = 1.0L / step;
        a = std::floor(static_cast<double>(low * inverse));
        b = std::ceil(static_cast<double>(high * inverse));
        if (a == b) b = a + 1.0L;
        const long double spacing = length / (b - a);
        if (spacing >= smallest || at == 3) break;
    }
    computedLow = step * a;
    computedHigh = step * b;
    computedStep = step;

    // Balance the ends: the high end may stop half a step short of the last
    // tick, or reach half a step past it, so that neither end carries much
    // more empty room than the other.
    const long double over = computedHigh - high;
    const long double under = low - computedLow;
    const long double half = step / 2.0L;
    const long double quarter = step / 4.0L;
    if (over <= half) {
        if (under > half && under - over > quarter) computedHigh += half;
    } else if (over - under > quarter) {
        computedHigh -= half;
    }
}

void qGraphScale::parseStep(long double length) {
    by = parseLongDouble(byText.c_str());
    if (by == 0.0L) return;  // the renderer chooses the step itself
    if (by < 0.0L) by = -by;
    const long double range = to - from;
    if (by > range) {
        by = range;
        return;
    }
    long double n = std::trunc(length);
    if (n < 1.0L) n = 1.0L;
    // More than one major tick per millimetre: let the renderer choose.
    if (by < range / n) by = 0.0L;
}

namespace {

// How far, in decades, a logarithm may stand from a whole number and still
// be taken for it: far above the error of log10l and of reading a decimal
// text (some 1e-18 of a decade). A limit that close to a power of ten (a
// relative 2.3e-12) is the power on any axis: no pixel tells them apart.
constexpr long double kDecadeTolerance = 1e-12L;

// log10(v) as the whole number it nearly is, or itself.
long double snappedLog(long double v) {
    const long double l = std::log10(v);
    const long double whole = std::nearbyint(l);
    return std::fabs(l - whole) <= kDecadeTolerance ? whole : l;
}

}  // namespace

long double qGraphScale::decadeBelow(long double v) { return std::floor(snappedLog(v)); }

long double qGraphScale::decadeAbove(long double v) { return std::ceil(snappedLog(v)); }

// The error of the inverse hyperbolic kernels' pairs (values/qddexplog_kernels.inc)
// before they are rounded: hi + lo against the exact value in quadruple
// precision (libquadmath), in units of the last place of hi, over sweeps of
// the regions where the kernels are least accurate (next to 1 for ACOSH,
// next to +-1 and around the switch to the series for ATANH, every binade,
// the switches to the large forms) and over the speed table's operands.
// The kernels hand an element back to the extended path when lo lies within
// a band of half a unit; the band must stay well above the largest error
// this prints. The pairs are the same on every lane set (the same steps,
// each rounded alike), so the one-double lanes stand for them all.
//
// usage: ddexplog_pair_error [arguments per function, default 20000000]
#include <quadmath.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "values/qddouble.h"
#define QDD_NS qddpairerror
#include "values/qddexplog_kernels.inc"

namespace {

using K = qddpairerror::Kernels<qDdScalar>;

uint64_t state = 0x9E3779B97F4A7C15ULL;
uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}
double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
double binade(int e) { return std::ldexp(1 + unit(), e); }

struct Worst {
    double err = 0, at = 0;
    long count = 0, band8 = 0, band10 = 0;
};

void measure(int fn, double x, Worst& w) {
    double hi, lo;
    bool redo;
    __float128 exact;
    if (fn == 0) {
        K::asinhPair(x, hi, lo, redo);
        exact = asinhq(fabsq(static_cast<__float128>(x)));
    } else if (fn == 1) {
        K::acoshPair(x, hi, lo, redo);
        exact = acoshq(static_cast<__float128>(x));
    } else {
        K::atanhPair(x, hi, lo, redo);
        exact = atanhq(fabsq(static_cast<__float128>(x)));
    }
    if (redo) return;
    int e;
    std::frexp(hi, &e);
    const double ulp = std::ldexp(1.0, e - 53);
    const double err = static_cast<double>(
        ((static_cast<__float128>(hi) - exact) + static_cast<__float128>(lo)) / static_cast<__float128>(ulp));
    ++w.count;
    if (std::fabs(err) > w.err) {
        w.err = std::fabs(err);
        w.at = x;
    }
    const double l = std::fabs(lo) / ulp;
    w.band8 += l >= 0.5 - 0x1p-8;
    w.band10 += l >= 0.5 - 0x1p-10;
}

double argument(int fn, long i) {
    const int kind = static_cast<int>(i % 5);
    if (fn == 0) {
        switch (kind) {
        case 0: return binade(static_cast<int>(next() % 2024) - 1000);
        case 1: return binade(-40 + static_cast<int>(next() % 20));  // the series' switch
        case 2: return binade(20 + static_cast<int>(next() % 16));   // the large form's
        case 3: return binade(-8 + static_cast<int>(next() % 16));
        default: return -20 + 40 * unit();
        }
    }
    if (fn == 1) {
        switch (kind) {
        case 0: return 1 + static_cast<double>(i / 5 + 1) * 0x1p-52;  // next to 1
        case 1: return 1 + binade(-static_cast<int>(next() % 53) - 1);
        case 2: return binade(static_cast<int>(next() % 1024));
        case 3: return binade(20 + static_cast<int>(next() % 16));
        default: return 1.001 + unit() * 998.999;
        }
    }
    switch (kind) {
    case 0: return 1 - static_cast<double>(i / 5 + 1) * 0x1p-53;  // next to 1
    case 1: return 1 - binade(-static_cast<int>(next() % 53) - 2);
    case 2: return binade(-static_cast<int>(next() % 1000) - 1);
    case 3: return binade(-12 + static_cast<int>(next() % 10));  // the series' switch
    default: return -0.999 + 1.998 * unit();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 20000000;
    const char* names[] = {"ASINH", "ACOSH", "ATANH"};
    for (int fn = 0; fn < 3; ++fn) {
        Worst w;
        for (long i = 0; i < n; ++i) measure(fn, argument(fn, i), w);
        std::printf("%s: %ld arguments, largest error %.3g units = 2^%.2f at %a; within 2^-8 of half a unit "
                    "%.4f%%, within 2^-10 %.4f%%\n",
                    names[fn], w.count, w.err, std::log2(w.err), w.at, 100.0 * w.band8 / w.count,
                    100.0 * w.band10 / w.count);
    }
}

// The trigonometric kernels (qexttrig.h): the 128-bit build of the vector
// kernels (qexttrigkernel.inc, every x86-64 machine has it), the choice of
// the widest width at run time, the scalar answers of the special lanes and
// the exact reduction of large arguments.
#include "values/qexttrig.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

#include "values/qddouble.h"
#include "values/qexttrigisa.h"
#include "values/qisacap.h"

namespace qtr128 {
typedef double Vec __attribute__((vector_size(16), aligned(8)));
typedef long long VecI __attribute__((vector_size(16), aligned(8)));
#define QTR_TWO_BY_PI
#include "values/qexttrig_tables.inc"
inline Vec sqrtV(Vec v) { return _mm_sqrt_pd(v); }
}  // namespace qtr128

// Without the fused multiply-add: Dekker's product error (the factors here
// are far from the ends of the exponent range).
#define QTR_W 2
#define QTR_NS qtr128
#define QTR_FUSED 0
#include "values/qexttrigkernel.inc"
#undef QTR_W
#undef QTR_NS

// One value alone: vectors of one lane, plain scalar instructions.
namespace qtr64 {
typedef double Vec __attribute__((vector_size(8), aligned(8)));
typedef long long VecI __attribute__((vector_size(8), aligned(8)));
#include "values/qexttrig_tables.inc"
}  // namespace qtr64

#define QTR_W 1
#define QTR_NS qtr64
#include "values/qexttrigkernel.inc"

namespace {

using qtr128::kTrigHalfPi;
using qtr128::kTrigTwoByPiBits;
constexpr double kHalfPi = 1.5707963267948966;

const qTrigKernels kKernels128 = QTR_KERNELS_OF(qtr128);

const qTrigKernels* widestKernels(int lanes) {
#if QTR_X86
    if (lanes >= 8 && __builtin_cpu_supports("avx512f")) return &qTrigKernelsAvx512;
    if (lanes >= 4 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return &qTrigKernelsAvx2;
#else
    (void)lanes;
#endif
    return &kKernels128;
}

const qTrigKernels kKernelsOne = QTR_KERNELS_OF(qtr64);

// The one-lane kernels for values alone: with the fused multiply-add where
// the wider vectors are chosen (the machine has it then), else Dekker's.
const qTrigKernels* singleKernels(const qTrigKernels* wide) {
#if QTR_X86
    if (wide != &kKernels128) return &qTrigKernelsFmaOne;
#endif
    (void)wide;
    return &kKernelsOne;
}

// The widest the machine has, within the cap TAV_ISA sets.
std::atomic<const qTrigKernels*> gKernels{widestKernels(qIsaCapLanes())};
std::atomic<const qTrigKernels*> gSingles{singleKernels(widestKernels(qIsaCapLanes()))};

const qTrigKernels& kernels() { return *gKernels.load(std::memory_order_relaxed); }
const qTrigKernels& singles() { return *gSingles.load(std::memory_order_relaxed); }

// Faults made at run time, so that they raise their flags. The x86 default
// NaN has its sign bit set.
double invalidNaN() {
    volatile double zero = 0.0;
    return zero / zero;
}

// pi/2 - a for |a| < 2^-27, rounded once (the first difference's error
// kept exactly, pi/2 being the larger).
double halfPiLess(double a) {
    const double s = kTrigHalfPi[0] - a;
    const double e = (kTrigHalfPi[0] - s) - a;
    return s + (e + kTrigHalfPi[1]);
}

}  // namespace

// A NaN comes back quiet (x + x raises invalid for a signalling one); the
// comparisons x != x raise nothing for a quiet one. Infinities of the
// periodic functions give the default NaN with the invalid flag, through
// x / x as the C library does; the tiniest arguments (|x| < 2^-27, for the
// cotangent 2^-500) the values their results round to.
double qtrSinSpecial(double x) { return std::isfinite(x) ? x : x / x; }
double qtrCosSpecial(double x) { return std::isfinite(x) ? 1.0 : x / x; }
double qtrTanSpecial(double x) { return std::isfinite(x) ? x : x - x; }
double qtrCotSpecial(double x) { return 1.0 / qtrTanSpecial(x); }
// 1 over the sine's and cosine's: the tiniest give 1/x (csc; +-0 the
// infinity of that sign with the zero-divide flag, below about 2^-1024 the
// overflow's) and 1 (sec), infinities and NaN a NaN as the sine has it.
double qtrSecSpecial(double x) { return 1.0 / qtrCosSpecial(x); }
double qtrCscSpecial(double x) { return 1.0 / qtrSinSpecial(x); }
double qtrAsinSpecial(double x) {
    if (x != x) return x + x;
    if (std::fabs(x) > 1.0) return invalidNaN();
    return x;  // |x| < 2^-27: asin x rounds to x
}
double qtrAcosSpecial(double x) {
    if (x != x) return x + x;
    if (std::fabs(x) > 1.0) return invalidNaN();
    return halfPiLess(x);  // |x| < 2^-27
}
double qtrAtanSpecial(double x) {
    if (x != x) return x + x;
    if (std::fabs(x) > 1.0) return std::copysign(kHalfPi, x);  // |x| > 2^500
    return x;
}
double qtrAcotSpecial(double x) {
    if (x != x) return x + x;
    const double a = std::fabs(x);
    if (a > 1.0) return 1.0 / x;  // |x| > 2^500: atan(1/x) rounds to 1/x
    // Zero and the magnitudes whose upper word is zero give pi/2.
    if (a < 0x1p-1042) return kHalfPi;
    return std::copysign(halfPiLess(a), x);
}
// atan2 where a part lies outside [2^-500, 2^500]: the standard quadrant
// results at zeros and infinities; finite parts scaled by one power of two
// into the kernel's range (exactly), or where their ratio lies beyond
// 2^490 the limit the rounded result takes (y/x, +-pi/2 or +-pi). Written
// out rather than the C library's atan2, which it picks by the processor's
// features.
double qtrAtan2Special(double y, double x) {
    if (x != x || y != y) {
        // x's NaN if x is one, else y's, quiet; a signalling NaN of either
        // raises the invalid flag (as the sum x + y gives them, whose
        // operands the compiler may otherwise swap).
        const volatile double one = 1.0;
        const volatile double probe = x * one + y * one;
        (void)probe;
        return x != x ? x * one : y * one;
    }
    constexpr double kPi = 0x1.921fb54442d18p+1, kQuarterPi = 0x1.921fb54442d18p-1,
                     kThreeQuarterPi = 0x1.2d97c7f3321d2p+1;
    const double ay = std::fabs(y), ax = std::fabs(x);
    const bool xNeg = std::signbit(x);
    double r;
    if (ay == 0) {
        r = xNeg ? kPi : 0.0;
    } else if (ax == __builtin_inf() && ay == __builtin_inf()) {
        r = xNeg ? kThreeQuarterPi : kQuarterPi;
    } else if (ax == 0 || ay == __builtin_inf()) {
        r = kHalfPi;
    } else if (ax == __builtin_inf()) {
        r = xNeg ? kPi : 0.0;
    } else {
        int ey, ex;
        std::frexp(ay, &ey);
        std::frexp(ax, &ex);
        if (ey - ex > 490) r = kHalfPi;
        else if (ex - ey > 490) r = xNeg ? kPi : ay / ax;
        else {
            const int k = ey > ex ? ey : ex;
            return qTrigAtan2(std::ldexp(y, -k), std::ldexp(x, -k));
        }
    }
    return std::signbit(y) ? -r : r;
}

long long qtrReduceLarge(double x, double& rHi, double& rLo) {
    // |x| = m 2^e with m an integer of 53 bits and e >= -32. Of x 2/pi =
    // sum m g(i) 2^(e - i) (g(i) the bits of 2/pi), the terms with i <= e - 2
    // are multiples of 4: a window of 192 bits from i = e - 1 on gives the
    // product P = m * window, x 2/pi = P 2^-190 (mod 4), short by less than
    // 2^-137. The table's bit i + 63 is g(i).
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    const uint64_t m = (bits & 0x000FFFFFFFFFFFFFULL) | 0x0010000000000000ULL;
    const int e = static_cast<int>((bits >> 52) & 0x7FF) - 1075;
    const int pos = e + 62;
    const int w = pos >> 6, sh = pos & 63;
    auto word = [&](int k) {
        const uint64_t a = kTrigTwoByPiBits[w + k], b = kTrigTwoByPiBits[w + k + 1];
        return sh ? (a << sh) | (b >> (64 - sh)) : a;
    };
    using u128 = unsigned __int128;
    const u128 p0 = static_cast<u128>(m) * word(2), p1 = static_cast<u128>(m) * word(1),
               p2 = static_cast<u128>(m) * word(0);
    u128 t = (p0 >> 64) + static_cast<uint64_t>(p1);
    uint64_t f0 = static_cast<uint64_t>(p0), f1 = static_cast<uint64_t>(t);
    t = (t >> 64) + (p1 >> 64) + static_cast<uint64_t>(p2);
    const uint64_t r2 = static_cast<uint64_t>(t);
    const uint64_t r3 = static_cast<uint64_t>((t >> 64) + (p2 >> 64));
    // The integer part is P >> 190 (bit 62 of the third word on), the
    // fraction F the 190 bits below; a fraction of 1/2 or more is taken
    // as F - 1 with k one more.
    long long q = static_cast<long long>(((r2 >> 62) | (r3 << 2)) & 3);
    uint64_t f2 = r2 & ((1ULL << 62) - 1);
    const bool negative = (f2 >> 61) != 0;
    if (negative) {
        f0 = ~f0;
        f1 = ~f1;
        f2 = ~f2 & ((1ULL << 62) - 1);
        if (++f0 == 0 && ++f1 == 0) ++f2;
        q = (q + 1) & 3;
    }
    // |F| 2^-190 as a pair, its 32-bit pieces added from the lowest up with
    // every rounding error kept.
    const double pieces[6] = {std::ldexp(static_cast<double>(f0 & 0xFFFFFFFFu), -190),
                              std::ldexp(static_cast<double>(f0 >> 32), -158),
                              std::ldexp(static_cast<double>(f1 & 0xFFFFFFFFu), -126),
                              std::ldexp(static_cast<double>(f1 >> 32), -94),
                              std::ldexp(static_cast<double>(f2 & 0xFFFFFFFFu), -62),
                              std::ldexp(static_cast<double>(f2 >> 32), -30)};
    double hi = 0.0, lo = 0.0;
    for (double v : pieces) {
        const double s = hi + v;
        const double bb = s - hi;
        lo += (hi - (s - bb)) + (v - bb);
        hi = s + lo;
        lo -= hi - s;
    }
    // r = f pi/2, the high product exact by Dekker's splitting.
    const double p = hi * kTrigHalfPi[0];
    const qtr128::Vec ph = {hi, 0.0}, pp = {kTrigHalfPi[0], 0.0}, pr = {p, 0.0};
    const double pe = qtr128::Lanes::productError(ph, pp, pr)[0];
    const double rl = pe + (hi * kTrigHalfPi[1] + lo * kTrigHalfPi[0]);
    rHi = p + rl;
    rLo = rl - (rHi - p);
    if (negative) {
        rHi = -rHi;
        rLo = -rLo;
    }
    if (x < 0) {
        rHi = -rHi;
        rLo = -rLo;
        q = (4 - q) & 3;
    }
    return q;
}

void qTrigSinBlock(const double* in, double* out, uint32_t n) { kernels().sin(in, out, n); }
void qTrigCosBlock(const double* in, double* out, uint32_t n) { kernels().cos(in, out, n); }
void qTrigTanBlock(const double* in, double* out, uint32_t n) { kernels().tan(in, out, n); }
void qTrigCotBlock(const double* in, double* out, uint32_t n) { kernels().cot(in, out, n); }
void qTrigSecBlock(const double* in, double* out, uint32_t n) { kernels().sec(in, out, n); }
void qTrigCscBlock(const double* in, double* out, uint32_t n) { kernels().csc(in, out, n); }
void qTrigAsinBlock(const double* in, double* out, uint32_t n) { kernels().asin(in, out, n); }
void qTrigAcosBlock(const double* in, double* out, uint32_t n) { kernels().acos(in, out, n); }
void qTrigAtanBlock(const double* in, double* out, uint32_t n) { kernels().atan(in, out, n); }
void qTrigAcotBlock(const double* in, double* out, uint32_t n) { kernels().acot(in, out, n); }
void qTrigAtan2Block(const double* y, const double* x, double* out, uint32_t n) { kernels().atan2(y, x, out, n); }

// One value alone runs through the one-lane kernels: a vector would compute
// lanes that nobody reads. Every width gives the same bits.
namespace {
using OneArgument = void (*qTrigKernels::*)(const double*, double*, unsigned);
double alone(OneArgument f, double x) {
    double r;
    (singles().*f)(&x, &r, 1);
    return r;
}
}  // namespace
double qTrigSin(double x) { return alone(&qTrigKernels::sin, x); }
double qTrigCos(double x) { return alone(&qTrigKernels::cos, x); }
double qTrigTan(double x) { return alone(&qTrigKernels::tan, x); }
double qTrigCot(double x) { return alone(&qTrigKernels::cot, x); }
double qTrigSec(double x) { return alone(&qTrigKernels::sec, x); }
double qTrigCsc(double x) { return alone(&qTrigKernels::csc, x); }
double qTrigAsin(double x) { return alone(&qTrigKernels::asin, x); }
double qTrigAcos(double x) { return alone(&qTrigKernels::acos, x); }
double qTrigAtan(double x) { return alone(&qTrigKernels::atan, x); }
double qTrigAcot(double x) { return alone(&qTrigKernels::acot, x); }
double qTrigAtan2(double y, double x) {
    double r;
    singles().atan2(&y, &x, &r, 1);
    return r;
}

int qTrigWidth() {
    const qTrigKernels* k = gKernels.load(std::memory_order_relaxed);
#if QTR_X86
    if (k == &qTrigKernelsAvx512) return 8;
    if (k == &qTrigKernelsAvx2) return 4;
#endif
    (void)k;
    return 2;
}
int qTrigChooseWidth(int lanes) {
    const qTrigKernels* wide = widestKernels(lanes > 0 ? lanes : qIsaCapLanes());
    gKernels.store(wide, std::memory_order_relaxed);
    gSingles.store(singleKernels(wide), std::memory_order_relaxed);
    return qTrigWidth();
}

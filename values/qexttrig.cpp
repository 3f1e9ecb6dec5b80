// The trigonometric kernels (qexttrig.h): the 128-bit build of the vector
// kernels (qexttrigkernel.inc, every x86-64 machine has it), the choice of
// the widest width at run time, and the scalar answers of the special lanes.
#include "values/qexttrig.h"

#include <atomic>
#include <cmath>
#include <emmintrin.h>

#include "values/qexttrigisa.h"

namespace qtr128 {
typedef double Vec __attribute__((vector_size(16), aligned(8)));
typedef long long VecI __attribute__((vector_size(16), aligned(8)));
#include "values/qexttrig_tables.inc"
inline Vec sqrtV(Vec v) { return _mm_sqrt_pd(v); }
// Dekker's exact product error: each factor split into two halves of 26 and
// 27 bits (Veltkamp), whose partial products are exact. The factors here are
// far from the ends of the exponent range, where the splitting would fail.
inline Vec splitHigh(Vec a) {
    const Vec t = a * 134217729.0;
    return t - (t - a);
}
inline Vec productError(Vec a, Vec b, Vec p) {
    const Vec ah = splitHigh(a), bh = splitHigh(b);
    const Vec al = a - ah, bl = b - bh;
    return ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}
}  // namespace qtr128

#define QTR_W 2
#define QTR_NS qtr128
#include "values/qexttrigkernel.inc"

namespace {

using qtr128::kTrigHalfPi;
constexpr double kHalfPi = 1.5707963267948966;

const qTrigKernels kKernels128 = {qtr128::asinBlock, qtr128::acosBlock, qtr128::atanBlock, qtr128::acotBlock,
                                  qtr128::atan2Block};

const qTrigKernels* widestKernels(int lanes) {
#if QTR_X86
    if (lanes >= 8 && __builtin_cpu_supports("avx512f")) return &qTrigKernelsAvx512;
    if (lanes >= 4 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return &qTrigKernelsAvx2;
#else
    (void)lanes;
#endif
    return &kKernels128;
}

std::atomic<const qTrigKernels*> gKernels{widestKernels(8)};

const qTrigKernels& kernels() { return *gKernels.load(std::memory_order_relaxed); }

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
// comparisons x != x raise nothing for a quiet one.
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
double qtrAtan2Special(double y, double x) { return std::atan2(y, x); }

void qTrigAsinBlock(const double* in, double* out, uint32_t n) { kernels().asin(in, out, n); }
void qTrigAcosBlock(const double* in, double* out, uint32_t n) { kernels().acos(in, out, n); }
void qTrigAtanBlock(const double* in, double* out, uint32_t n) { kernels().atan(in, out, n); }
void qTrigAcotBlock(const double* in, double* out, uint32_t n) { kernels().acot(in, out, n); }
void qTrigAtan2Block(const double* y, const double* x, double* out, uint32_t n) { kernels().atan2(y, x, out, n); }

namespace {
template <void (*Block)(const double*, double*, uint32_t)>
double single(double x) {
    double r;
    Block(&x, &r, 1);
    return r;
}
}  // namespace
double qTrigAsin(double x) { return single<qTrigAsinBlock>(x); }
double qTrigAcos(double x) { return single<qTrigAcosBlock>(x); }
double qTrigAtan(double x) { return single<qTrigAtanBlock>(x); }
double qTrigAcot(double x) { return single<qTrigAcotBlock>(x); }
double qTrigAtan2(double y, double x) {
    double r;
    qTrigAtan2Block(&y, &x, &r, 1);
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
    gKernels.store(widestKernels(lanes > 0 ? lanes : 8), std::memory_order_relaxed);
    return qTrigWidth();
}

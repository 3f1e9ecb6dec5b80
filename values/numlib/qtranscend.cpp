// Gamma, log-gamma, error function and Bessel functions. Intermediate
// arithmetic is 80-bit extended; each stored result is rounded to a double.
#include "values/numlib/qtranscend.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "values/qextmath.h"
#include "values/qworkpoll.h"

namespace {

// A recurrence of a large order takes as many steps as the order (seconds
// from an order of about 10^8): every so many steps it asks whether the
// user stopped the run (qworkpoll.h). A stopped routine returns at once and
// leaves the rest of its output unwritten; the built-in's handler takes the
// stop and ends the statement with "User Break".
constexpr std::uint64_t kStepsBetweenPolls = std::uint64_t(1) << 16;
inline bool stopAtStep(std::uint64_t step) { return (step & (kStepsBetweenPolls - 1)) == 0 && qWorkPollStop(); }

#include "values/numlib/bessel_coeffs.inc"

using cplx = std::complex<long double>;

// The complex exponential and logarithm from the long double functions of
// qextmath.h (the C library's cexpl and clogl run on the x87 unit's
// transcendental instructions, whose last bits vary between processors).
cplx cExp(cplx z) {
    long double s, c;
    qLdSinCos(z.imag(), s, c);
    const long double e = qLdExp(z.real());
    return cplx(e * c, e * s);
}

cplx cLog(cplx z) {
    const long double a = std::fabs(z.real()), b = std::fabs(z.imag());
    const long double m = a > b ? a : b, n = a > b ? b : a;
    long double mod = m;
    if (m != 0 && n != 0 && m != __builtin_infl()) {
        const long double q = n / m;
        mod = m * std::sqrt(1.0L + q * q);
    }
    return cplx(qLdLog(mod), qLdAtan2(z.imag(), z.real()));
}

// Lanczos coefficients (stored as extended values equal to these doubles).
const long double kLanczos[9] = {
    0.9999999999999435,   1975.3739023578855,    -4397.382392792268,
    3462.632845986697,    -1156.9851431658958,   154.5381505100547,
    -6.25367161553258,    0.03464273480352836,   -6.824061213847588e-07,
};
const long double kLnSqrt2Pi = 0.9189385332046728;
const long double kPi = 3.141592653589793;
const long double kSqrtPi = 1.772453850905516;
const long double kTwoOverPi = 0.6366197723675814;
const long double kPiOver4 = 0.7853981633974483;
const long double kThreePiOver4 = 2.356194490192345;

long double lanczosSum(long double z) {
    long double a = kLanczos[0];
    for (int i = 1; i <= 8; ++i) a += kLanczos[i] / (z + i);
    return a;
}

cplx lanczosSumComplex(cplx z) {
    cplx a = kLanczos[0];
    for (int i = 1; i <= 8; ++i) a += kLanczos[i] / (z + static_cast<long double>(i));
    return a;
}

const double kInf = std::numeric_limits<double>::infinity();

// Horner sums of the high parts and of the low parts, added.
template <std::size_t N>
long double splitPoly(const double (&c)[N][2], long double y) {
    long double hi = c[N - 1][0], lo = c[N - 1][1];
    for (std::size_t k = N - 1; k-- > 0;) {
        hi = hi * y + c[k][0];
        lo = lo * y + c[k][1];
    }
    return hi + lo;
}

template <std::size_t N, std::size_t M>
long double splitRational(const double (&num)[N][2], const double (&den)[M][2], long double y) {
    return splitPoly(num, y) / splitPoly(den, y);
}

// Large-argument form shared by J and Y: amplitude sqrt(2 / (pi x)), the two
// rational functions of w = (8/x)^2 and the phase xi.
struct Asymptotic {
    long double p, zq, cosXi, sinXi, amp;
};

Asymptotic asymptotic(long double ax, int order) {
    Asymptotic r;
    const long double z = 8.0L / ax;
    const long double w = z * z;
    const long double xi = ax - (order == 0 ? kPiOver4 : kThreePiOver4);
    if (order == 0) {
        r.p = splitRational(kP0Num, kP0Den, w);
        r.zq = z * splitRational(kQ0Num, kQ0Den, w);
    } else {
        r.p = splitRational(kP1Num, kP1Den, w);
        r.zq = z * splitRational(kQ1Num, kQ1Den, w);
    }
    qLdSinCos(xi, r.sinXi, r.cosXi);
    r.amp = std::sqrt(kTwoOverPi / ax);
    return r;
}

long double besselJ0Ext(long double x) {
    const long double ax = std::fabs(x);
    if (ax < 8.0L) return splitRational(kJ0SmallNum, kJ0SmallDen, x * x);
    const Asymptotic a = asymptotic(ax, 0);
    return a.amp * (a.p * a.cosXi - a.zq * a.sinXi);
}

long double besselJ1Ext(long double x) {
    const long double ax = std::fabs(x);
    if (ax < 8.0L) return x * splitRational(kJ1SmallNum, kJ1SmallDen, x * x);
    const Asymptotic a = asymptotic(ax, 1);
    const long double v = a.amp * (a.p * a.cosXi - a.zq * a.sinXi);
    return x < 0 ? -v : v;
}

long double besselY0Ext(long double x) {
    if (x < 8.0L)
        return splitRational(kY0SmallNum, kY0SmallDen, x * x) + kTwoOverPi * qLdLog(x) * besselJ0Ext(x);
    const Asymptotic a = asymptotic(x, 0);
    return a.amp * (a.p * a.sinXi + a.zq * a.cosXi);
}

long double besselY1Ext(long double x) {
    if (x < 8.0L)
        return x * splitRational(kY1SmallNum, kY1SmallDen, x * x) +
               kTwoOverPi * (besselJ1Ext(x) * qLdLog(x) - 1.0L / x);
    const Asymptotic a = asymptotic(x, 1);
    return a.amp * (a.p * a.sinXi + a.zq * a.cosXi);
}

// x <= 0 (or a positive value below about 2^-1042, or a negative NaN): the
// second kind has its pole there.
bool besselYPole(double x) { return static_cast<std::int32_t>(qnum::upperWord(x)) < 1; }

// pi to the full 80-bit precision, for the reflection's sin(pi x): the
// double pi above is off by 1.2e-16, which near a pole (where pi x is tiny
// or close to a multiple of pi) becomes the whole relative error.
const long double kPiFull = 3.14159265358979323846264338327950288L;

// sin(pi x) reduced before it is scaled by pi: every step of the reduction
// is exact, so the result is exactly 0 at the integers, exactly +-1 at the
// half-integers, and accurate to the last bits near both.
long double sinPi(double x) {
    long double r = std::fmod(static_cast<long double>(x), 2.0L);  // (-2, 2)
    if (r > 1.0L) r -= 2.0L;
    else if (r < -1.0L) r += 2.0L;  // [-1, 1]
    if (r > 0.5L) r = 1.0L - r;
    else if (r < -0.5L) r = -1.0L - r;  // [-1/2, 1/2], same sine
    return qLdSin(kPiFull * r);
}

// sin(pi w) for complex w = (a / pi, b / pi) given a = pi Re w, b = pi Im w.
cplx sinOf(long double a, long double b) {
    long double s, c;
    qLdSinCos(a, s, c);
    return cplx(s * qLdCosh(b), c * qLdSinh(b));
}

} // namespace

long double lanczosGamma(long double z) {
    const long double a = lanczosSum(z);
    const long double t = z + 8.5L;
    return qLdExp(qLdLog(t) * (t - 8.0L) - t + kLnSqrt2Pi) * a;
}

long double lanczosGammaLn(long double z) {
    const long double a = lanczosSum(z);
    const long double t = z + 8.5L;
    return (t - 8.0L) * qLdLog(t) - t + kLnSqrt2Pi + qLdLog(a);
}

cplx lanczosGammaComplex(cplx z) {
    const cplx a = lanczosSumComplex(z);
    const cplx t = z + 8.5L;
    return cExp(cLog(t) * (t - 8.0L) - t + kLnSqrt2Pi) * a;
}

cplx lanczosGammaLnComplex(cplx z) {
    const cplx a = lanczosSumComplex(z);
    const cplx t = z + 8.5L;
    return (t - 8.0L) * cLog(t) - t + kLnSqrt2Pi + cLog(a);
}

cplx gammaComplex(cplx z) {
    const long double x = z.real(), y = z.imag();
    if (x >= 1.0L) return lanczosGammaComplex(z - 1.0L);
    // Reflection; no pole test: at the non-positive integers sin(pi w) is a
    // rounding residue and the result is merely very large.
    const cplx w(1.0L - x, -y);
    const long double a = kPi * (1.0L - x), b = -kPi * y;
    return cplx(a, b) / (lanczosGammaComplex(w) * sinOf(a, b));
}

cplx gammaLnComplex(cplx z) {
    const long double x = z.real(), y = z.imag();
    if (x >= 1.0L) return lanczosGammaLnComplex(z - 1.0L);
    const cplx w(1.0L - x, -y);
    const long double a = kPi * (1.0L - x), b = -kPi * y;
    return cLog(cplx(a, b) / sinOf(a, b)) - lanczosGammaLnComplex(w);
}

double gammaReal(double x) {
    if (!(x < 1.0)) return static_cast<double>(lanczosGamma(static_cast<long double>(x) - 1.0L));
    if (std::floor(x) == x) return kInf; // pole: a value, not a floating-point condition
    // sin(pi w) = sin(pi (1 - x)) = sin(pi x), taken from x itself: 1 - x
    // would lose the low bits of a tiny x.
    const long double w = 1.0L - x;
    return static_cast<double>(kPiFull * w / (lanczosGamma(w) * sinPi(x)));
}

double gammaLnReal(double x) {
    if (!(x < 1.0)) return static_cast<double>(lanczosGammaLn(static_cast<long double>(x) - 1.0L));
    if (std::floor(x) == x) return kInf;
    const long double w = 1.0L - x;
    // Where gamma(x) < 0 the quotient is negative and its logarithm raises
    // the invalid-operation flag (reported as a numeric error).
    return static_cast<double>(qLdLog(kPiFull * w / sinPi(x)) - lanczosGammaLn(w));
}

double erfReal(double x) {
    const long double u = static_cast<long double>(x) * x;
    long double mag;
    if (u > 35.0L) {
        mag = 1.0L;
    } else if (u < 4.0L) {
        long double d = 0.6666666666666666 * u;
        long double s = 1.0L + d;
        for (int k = 1; k < 100 && d > 1e-15 * s; ++k) {
            d = d * u / (k + 1.5L);
            s += d;
        }
        mag = 2.0L * qLdExp(-u) * s * std::sqrt(u) / kSqrtPi;
    } else {
        // Q(1/2, u) by the modified Lentz method.
        const long double tiny = 1e-300;
        long double b = u + 0.5L, c = 1e300, d = 1.0L / b, h = d;
        for (int i = 1; i <= 99; ++i) {
            const long double an = -i * (i - 0.5L);
            b += 2.0L;
            d = an * d + b;
            if (std::fabs(d) < tiny) d = tiny;
            c = b + an / c;
            if (std::fabs(c) < tiny) c = tiny;
            d = 1.0L / d;
            const long double delta = d * c;
            h *= delta;
            if (std::fabs(delta - 1.0L) < 1e-15) break;
        }
        mag = 1.0L - qLdExp(-u) * h * std::sqrt(u) / kSqrtPi;
    }
    return static_cast<double>(x < 0 ? -mag : mag);
}

double besselJ0(double x) { return static_cast<double>(besselJ0Ext(x)); }
double besselJ1(double x) { return static_cast<double>(besselJ1Ext(x)); }
double besselY0(double x) { return static_cast<double>(besselY0Ext(x)); }
double besselY1(double x) { return static_cast<double>(besselY1Ext(x)); }

void gammaArray(const qData*, const double* in, double* out, long n) {
    for (long k = 0; k < n; ++k) out[k] = gammaReal(in[k]);
}

void gammaLnArray(const qData*, const double* in, double* out, long n) {
    for (long k = 0; k < n; ++k) out[k] = gammaLnReal(in[k]);
}

void gammaComplexArray(const qData*, const double* inRe, const double* inIm, double* outRe,
                       double* outIm, long n) {
    for (long k = 0; k < n; ++k) {
        const cplx r = gammaComplex(cplx(inRe[k], inIm[k]));
        outRe[k] = static_cast<double>(r.real());
        outIm[k] = static_cast<double>(r.imag());
    }
}

void gammaLnComplexArray(const qData*, const double* inRe, const double* inIm, double* outRe,
                         double* outIm, long n) {
    for (long k = 0; k < n; ++k) {
        const cplx r = gammaLnComplex(cplx(inRe[k], inIm[k]));
        outRe[k] = static_cast<double>(r.real());
        outIm[k] = static_cast<double>(r.imag());
    }
}

void erfArray(const qData*, const double* in, double* out, long n) {
    for (long k = 0; k < n; ++k) out[k] = erfReal(in[k]);
}

void besselJArray(const qData*, unsigned order, const double* in, double* out, long n) {
    if (order == 0) {
        for (long k = 0; k < n; ++k) out[k] = besselJ0(in[k]);
        return;
    }
    if (order == 1) {
        for (long k = 0; k < n; ++k) out[k] = besselJ1(in[k]);
        return;
    }
    const std::uint64_t m = order;
    // Start order of Miller's downward recurrence (even).
    const std::uint64_t start = 2 * ((m + static_cast<std::uint64_t>(std::sqrt(300.0 * static_cast<double>(m)))) / 2);
    for (long k = 0; k < n; ++k) {
        const double x = in[k];
        const long double a = std::fabs(static_cast<long double>(x));
        long double r;
        if (a == 0.0L) {
            r = 0.0L;
        } else if (static_cast<long double>(m) < a) {
            const long double t = 2.0L / a;
            long double jm = besselJ0Ext(a), j = besselJ1Ext(a);
            for (std::uint64_t i = 1; i < m; ++i) {
                const long double jp = static_cast<long double>(i) * t * j - jm;
                jm = j;
                j = jp;
                if (stopAtStep(i)) return;
            }
            r = j;
        } else {
            const long double t = 2.0L / a;
            long double bj = 1.0L, bjp = 0.0L, ans = 0.0L, sum = 0.0L;
            bool even = false;
            for (std::uint64_t i = start; i >= 1; --i) {
                const long double bjm = static_cast<long double>(i) * t * bj - bjp;
                bjp = bj;
                bj = bjm;
                if (std::fabs(bj) > 1e100) {
                    bj *= 1e-100;
                    bjp *= 1e-100;
                    ans *= 1e-100;
                    sum *= 1e-100;
                }
                if (even) sum += bj;
                even = !even;
                if (i == m) ans = bjp;
                if (stopAtStep(i)) return;
            }
            r = ans / (2.0L * sum - bj);
        }
        if ((m & 1) && x < 0) r = -r;
        out[k] = static_cast<double>(r);
    }
}

void besselYArray(const qData*, unsigned order, const double* in, double* out, long n) {
    for (long k = 0; k < n; ++k) {
        const double x = in[k];
        if (besselYPole(x)) {
            out[k] = -kInf;
            continue;
        }
        if (order == 0) {
            out[k] = besselY0(x);
            continue;
        }
        long double ym = besselY0Ext(x), y = besselY1Ext(x);
        const long double t = 2.0L / x;
        for (std::uint64_t i = 1; i < order; ++i) {
            const long double yp = static_cast<long double>(i) * t * y - ym;
            ym = y;
            y = yp;
            if (stopAtStep(i)) return;
        }
        out[k] = static_cast<double>(y);
    }
}

void reserved1Array(const qData*, unsigned, const double*, double*, long) {}
void reserved2Array(const qData*, unsigned, const double*, double*, long) {}
double reserved1Order0(double) { return 0.0; }
double reserved1Order1(double) { return 0.0; }
double reserved2Order0(double) { return 0.0; }
double reserved2Order1(double) { return 0.0; }

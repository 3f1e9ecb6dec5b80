// Element kernels of the complex array kind: one complex element in, one
// out. Each function treats an element whose imaginary part is zero by the
// real formula (imaginary result 0) where that formula is defined, and every
// other element by the complex formula, so one array may mix both kinds of
// element. Intermediates are carried in extended precision.
#pragma once

#include <cmath>

#include "values/qmatherror.h"
#include "values/qextmath.h"
#include "values/qexttrig.h"
#include "values/qreal.h"
#include "values/qvalueio.h"

struct qCplx {
    double re;
    double im;
};

namespace qcm {
using ld = long double;
constexpr double kHalfPi = 1.5707963267948966;
constexpr ld kLog10e = 0.434294481903251827651128918916605082L;

// A part is zero when its upper word without the sign is zero (+0, -0 and
// magnitudes below 2^-1042).
inline bool zero(double x) { return qIsZeroHigh(x); }

struct C {
    ld re;
    ld im;
};
inline C mul(C a, C b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline C add(C a, C b) { return {a.re + b.re, a.im + b.im}; }
inline C sub(C a, C b) { return {a.re - b.re, a.im - b.im}; }
inline ld absC(C a) { return std::sqrt(a.re * a.re + a.im * a.im); }
inline ld argC(C a) { return qLdAtan2(a.im, a.re); }
// n * conj(d) / |d|^2: the quotient form whose signed zeros decide the side
// of a branch cut.
inline C quot(C n, C d) {
    ld m = d.re * d.re + d.im * d.im;
    return {(n.re * d.re + n.im * d.im) / m, (n.im * d.re - n.re * d.im) / m};
}
// A real number added to / taken from a complex one: the imaginary part is
// not touched, so its signed zero survives (as in z*z + 1 of asinh).
inline C addReal(C a, ld r) { return {a.re + r, a.im}; }
inline C recip(C a) {
    ld m = a.re * a.re + a.im * a.im;
    return {a.re / m, -a.im / m};
}
inline C lnC(C z) { return {qLdLog(absC(z)), argC(z)}; }
// Principal square root: modulus sqrt|z|, argument half of arg z. Taken in
// the form sqrt((|z| + |x|) / 2) so that a zero part comes out exactly zero
// (cos(pi/2) is not): on a negative real z = x +- 0i the root is exactly
// +-i sqrt(-x), and the sign of the zero still picks the side of the cut.
inline C sqrtC(C z) {
    if (z.re == 0 && z.im == 0) return {0, z.im};
    ld t = std::sqrt((absC(z) + std::fabs(z.re)) / 2);
    if (z.re >= 0) return {t, z.im / (2 * t)};
    return {std::fabs(z.im) / (2 * t), std::copysign(t, z.im)};
}
inline C expC(C z) {
    ld e = qLdExp(z.re), s, c;
    qLdSinCos(z.im, s, c);
    return {e * c, e * s};
}
inline qCplx out(C z) { return {static_cast<double>(z.re), static_cast<double>(z.im)}; }
inline qCplx real(double x) { return {x, 0.0}; }

inline C sinC(ld x, ld y) {
    ld s, c;
    qLdSinCos(x, s, c);
    return {s * qLdCosh(y), c * qLdSinh(y)};
}
inline C cosC(ld x, ld y) {
    ld s, c;
    qLdSinCos(x, s, c);
    return {c * qLdCosh(y), -s * qLdSinh(y)};
}
inline C tanC(ld x, ld y) {
    ld s, c, E = qLdExp(y);
    qLdSinCos(x, s, c);
    ld P = E + 1 / E, M = 1 / E - E, D = (c * P) * (c * P) + (s * M) * (s * M);
    return {4 * s * c / D, -P * M / D};
}
inline C sinhC(ld x, ld y) {
    ld a = qLdExp(x), s, c;
    qLdSinCos(y, s, c);
    return {c * (a - 1 / a) / 2, s * (a + 1 / a) / 2};
}
inline C coshC(ld x, ld y) {
    ld a = qLdExp(x), s, c;
    qLdSinCos(y, s, c);
    return {c * (a + 1 / a) / 2, s * (a - 1 / a) / 2};
}
inline C tanhC(ld x, ld y) {
    ld a = qLdExp(x), s, c;
    qLdSinCos(y, s, c);
    ld P = a + 1 / a, M = a - 1 / a, D = (P * c) * (P * c) + (M * s) * (M * s);
    return {P * M / D, 4 * s * c / D};
}
// w = sqrt(1 - z^2); the imaginary part of 1 - z^2 is formed as -(2xy), so
// its signed zero puts real arguments beyond 1 on the upper side of the cut.
inline C oneMinusSquareRoot(ld x, ld y) { return sqrtC(C{1 - (x * x - y * y), -(2 * x * y)}); }
inline C atanC(ld x, ld y) {
    ld q = x * x + (1 + y) * (1 + y);
    C u{(1 - x * x - y * y) / q, 2 * x / q};
    return {argC(u) / 2, -qLdLog(absC(u)) / 2};
}
}  // namespace qcm

inline qCplx qcSqrt(double x, double y) {
    if (qcm::zero(y)) {
        if (x < 0.0) return {0.0, std::sqrt(-x)};
        return qcm::real(std::sqrt(x));
    }
    return qcm::out(qcm::sqrtC({x, y}));
}
inline qCplx qcLn(double x, double y) {
    if (qcm::zero(y) && x >= 0.0) return qcm::real(qRealLn(x));
    return qcm::out(qcm::lnC({x, y}));
}
inline qCplx qcLog10(double x, double y) {
    if (qcm::zero(y) && x >= 0.0) return qcm::real(qRealLog10(x));
    qcm::C l = qcm::lnC({x, y});
    return qcm::out({l.re * qcm::kLog10e, l.im * qcm::kLog10e});
}
inline qCplx qcExp(double x, double y) {
    if (qcm::zero(y)) return qcm::real(qRealExp(x));
    return qcm::out(qcm::expC({x, y}));
}
inline qCplx qcSin(double x, double y) {
    return qcm::zero(y) ? qcm::real(qTrigSin(x)) : qcm::out(qcm::sinC(x, y));
}
inline qCplx qcCos(double x, double y) {
    return qcm::zero(y) ? qcm::real(qTrigCos(x)) : qcm::out(qcm::cosC(x, y));
}
inline qCplx qcTan(double x, double y) {
    return qcm::zero(y) ? qcm::real(qTrigTan(x)) : qcm::out(qcm::tanC(x, y));
}
inline qCplx qcCot(double x, double y) {
    return qcm::zero(y) ? qcm::real(qTrigCot(x)) : qcm::out(qcm::recip(qcm::tanC(x, y)));
}
inline qCplx qcSec(double x, double y) {
    return qcm::zero(y) ? qcm::real(qTrigSec(x)) : qcm::out(qcm::recip(qcm::cosC(x, y)));
}
inline qCplx qcCsc(double x, double y) {
    return qcm::zero(y) ? qcm::real(qTrigCsc(x)) : qcm::out(qcm::recip(qcm::sinC(x, y)));
}
inline qCplx qcAsin(double x, double y) {
    if (qcm::zero(y) && x >= -1.0 && x <= 1.0) return qcm::real(qRealAsin(x));
    // -i * ln(i z + w)
    qcm::C w = qcm::oneMinusSquareRoot(x, y);
    qcm::C l = qcm::lnC({-static_cast<qcm::ld>(y) + w.re, static_cast<qcm::ld>(x) + w.im});
    return qcm::out({l.im, -l.re});
}
inline qCplx qcAcos(double x, double y) {
    if (qcm::zero(y) && x >= -1.0 && x <= 1.0) return qcm::real(qRealAcos(x));
    // -i * ln(z + i w)
    qcm::C w = qcm::oneMinusSquareRoot(x, y);
    qcm::C l = qcm::lnC({x - w.im, y + w.re});
    return qcm::out({l.im, -l.re});
}
inline qCplx qcAtan(double x, double y) {
    if (qcm::zero(y)) return qcm::real(qRealAtan(x));
    return qcm::out(qcm::atanC(x, y));
}
inline qCplx qcAcot(double x, double y) {
    if (qcm::zero(x) && qcm::zero(y)) return {qcm::kHalfPi, 0.0};
    // w = 1 / z by Smith's method
    double wr, wi;
    if (std::fabs(x) >= std::fabs(y)) {
        double q = y / x;
        wr = 1.0 / (x + y * q);
        wi = -q * wr;
    } else {
        double q = x / y;
        wi = -1.0 / (y + x * q);
        wr = q * -wi;
    }
    if (wi == 0.0) return qcm::real(qRealAtan(wr));
    return qcm::out(qcm::atanC(wr, wi));
}
inline qCplx qcSinh(double x, double y) {
    return qcm::zero(y) ? qcm::real(qRealSinh(x)) : qcm::out(qcm::sinhC(x, y));
}
inline qCplx qcCosh(double x, double y) {
    return qcm::zero(y) ? qcm::real(qRealCosh(x)) : qcm::out(qcm::coshC(x, y));
}
inline qCplx qcTanh(double x, double y) {
    return qcm::zero(y) ? qcm::real(qRealTanh(x)) : qcm::out(qcm::tanhC(x, y));
}
inline qCplx qcCoth(double x, double y) {
    return qcm::zero(y) ? qcm::real(1.0 / qRealTanh(x)) : qcm::out(qcm::recip(qcm::tanhC(x, y)));
}
inline qCplx qcSech(double x, double y) {
    return qcm::zero(y) ? qcm::real(1.0 / qRealCosh(x)) : qcm::out(qcm::recip(qcm::coshC(x, y)));
}
inline qCplx qcCsch(double x, double y) {
    return qcm::zero(y) ? qcm::real(1.0 / qRealSinh(x)) : qcm::out(qcm::recip(qcm::sinhC(x, y)));
}
inline qCplx qcAsinh(double x, double y) {
    if (qcm::zero(y)) return qcm::real(qRealAsinh(x));
    qcm::C z{x, y};
    qcm::C s = qcm::sqrtC(qcm::addReal(qcm::mul(z, z), 1));
    qcm::C l = qcm::lnC(qcm::sub(s, z));
    return qcm::out({-l.re, -l.im});
}
inline qCplx qcAcosh(double x, double y) {
    if (qcm::zero(y)) {
        // the real axis: the logarithm forms of a real argument, so that the
        // segment [-1, 1) lies on one side of the cut, as i * acos(x)
        qcm::ld v = x;
        if (x >= 1.0) return qcm::real(qRealAcosh(x));
        if (x < -1.0) {
            qcm::C l = qcm::lnC({v - std::sqrt(v * v - 1), 0});
            return qcm::out({-l.re, -l.im});
        }
        if (x >= -1.0) {
            qcm::C l = qcm::lnC({v, -std::sqrt(1 - v * v)});
            return qcm::out({-l.re, -l.im});
        }
    }
    qcm::C z{x, y};
    qcm::C s = qcm::sqrtC(qcm::addReal(qcm::mul(z, z), -1));
    qcm::C l = qcm::lnC(qcm::sub(z, s));
    return qcm::out({-l.re, -l.im});
}
inline qCplx qcAtanh(double x, double y) {
    if (qcm::zero(y) && x >= -1.0 && x <= 1.0) return qcm::real(qRealAtanh(x));
    qcm::C z{x, y};
    // 1 - z and 1 + z as complex differences: their zeros put atanh(2) at
    // -pi/2 i and atanh(-2) at +pi/2 i (the function stays odd)
    qcm::C l = qcm::lnC(qcm::quot(qcm::sub({1, 0}, z), qcm::add({1, 0}, z)));
    return qcm::out({-0.5L * l.re, -0.5L * l.im});
}
inline qCplx qcAcoth(double x, double y) {
    if (qcm::zero(y) && (x <= -1.0 || x >= 1.0)) return qcm::real(qRealAcoth(x));
    qcm::C z{x, y};
    qcm::C l = qcm::lnC(qcm::quot(qcm::addReal(z, 1), qcm::addReal(z, -1)));
    return qcm::out({0.5L * l.re, 0.5L * l.im});
}

// Smith's quotient (nr + i ni) / (dr + i di); the |dr| >= |di| branch takes
// the ties. Every intermediate stays in 80-bit extended precision until the
// parts are stored. For a divisor shared by every element of an array (a
// scalar), the ratio and the denominator are held as doubles, as they are
// computed once for the whole array.
inline qCplx qcDivide(double nr, double ni, double dr, double di, bool sharedDivisor = false) {
    using L = long double;
    const bool first = std::fabs(di) > std::fabs(dr);
    L r = first ? static_cast<L>(dr) / di : static_cast<L>(di) / dr;
    L den = first ? di + dr * r : dr + di * r;
    if (sharedDivisor) {
        r = static_cast<double>(r);
        den = static_cast<double>(den);
    }
    const L t = 1.0L / den;
    if (first) return {static_cast<double>((nr * r + ni) * t), static_cast<double>((ni * r - nr) * t)};
    return {static_cast<double>((nr + ni * r) * t), static_cast<double>((ni - nr * r) * t)};
}

// z^w for one element. `realOnly` tells that only the real part was
// computed (real base and exponent, and a non-negative base or an integral
// exponent): the caller leaves the imaginary part as it is.
inline qCplx qcPower(double x, double y, double u, double v, bool& realOnly) {
    realOnly = false;
    if (qcm::zero(y) && qcm::zero(v) && (!(x < 0.0) || std::floor(u) == u)) {
        realOnly = true;
        return {qMathPow(x, u), 0.0};
    }
    bool baseZero = x == 0.0 && y == 0.0;
    if (baseZero && u > 0.0) return {0.0, 0.0};
    qcm::ld argz = baseZero ? 0.0L : qLdAtan2(y, x);
    double modz = std::sqrt(x * x + y * y);
    if (qcm::zero(v)) {
        qcm::ld m = qMathPow(modz, u), a = u * argz, s, c;
        qLdSinCos(a, s, c);
        return qcm::out({m * c, m * s});
    }
    // exp(w ln z)
    qcm::C l{qMathLog(modz), argz};
    return qcm::out(qcm::expC(qcm::mul({u, v}, l)));
}

// The sign of an element as the in-place form leaves it; `written` bits
// tell which parts change (1 real, 2 imaginary).
inline qCplx qcSign(double x, double y, int& written) {
    written = 0;
    bool zx = qcm::zero(x), zy = qcm::zero(y);
    if (zx && zy) return {x, y};
    if (y == 0.0) {
        written = 1;
        return {qHighWord(x) > 0 ? 1.0 : -1.0, y};
    }
    if (!zx) {
        written = 3;
        qcm::ld m = std::sqrt(static_cast<qcm::ld>(x) * x + static_cast<qcm::ld>(y) * y);
        return {static_cast<double>(x / m), static_cast<double>(y / m)};
    }
    written = 2;
    return {x, y <= 0.0 ? -1.0 : 1.0};
}

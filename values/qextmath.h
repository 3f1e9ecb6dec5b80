// Extended-precision kernels of the elementary functions of real numbers:
// the exponential, the natural and decimal logarithms and the arc sine,
// cosine and cotangent of a double,
// computed in long double (64-bit mantissa) by table reduction and a short
// polynomial, and accurate to well within one unit of that mantissa over the
// whole range of double arguments. They stand in for the C library's long
// double functions (expl, log2l, atan2l), which go through the x87 unit's slow
// transcendental instructions, and they keep those functions' special
// values and status flags: a pole raises the zero-divide flag, a negative
// logarithm or an infinity's difference the invalid flag, a result beyond
// the long double range the overflow (or underflow) flag. Underflow and
// inexact are raised as the arithmetic happens to raise them.
#pragma once

#include <cstdint>

// e^x. NaN gives NaN, +inf +inf, -inf 0; beyond the long double range
// +inf with the overflow flag, or 0 with the underflow flag.
long double qExtExp(double x);

// ln x. +0 and -0 give -inf with the zero-divide flag; a negative x
// (-inf too) a NaN with the invalid flag; NaN and +inf themselves.
long double qExtLn(double x);

// log10 x, with the special values of qExtLn.
long double qExtLog10(double x);

// Arc sine and arc cosine of x in [-1, 1] (outside, a NaN with the invalid
// flag), and the arc cotangent atan(1/x) with acot(0) = pi/2 and
// acot(+-inf) = +-0.
long double qExtAsin(double x);
long double qExtAcos(double x);
long double qExtAcot(double x);

// The inverse hyperbolic functions, rounded once to the double nearest the
// exact value (they carry it as a pair of long doubles, to about 2^-90):
// asinh of any x; acosh of x >= 1 (below, NaN with the invalid flag);
// atanh of |x| <= 1, +-inf with the zero-divide flag at +-1 and NaN with the
// invalid flag beyond; acoth of |x| >= 1 the same way round, with +-0 at
// +-inf. NaN gives NaN (a signalling one quiet, with the invalid flag).
double qExtAsinh(double x);
double qExtAcosh(double x);
double qExtAtanh(double x);
double qExtAcoth(double x);

// Long double functions of long double arguments, from IEEE arithmetic
// alone, for the work values the complex and special functions keep in
// extended precision: they stand in for the C library's (expl, logl, sinl,
// cosl, atan2l, sinhl, coshl, powl), whose x87 transcendental instructions
// give other last bits on other processors. Within a unit or two of the
// long double's last place; the C library's special values and flags.
// (Arguments of sine and cosine beyond the doubles, 2^1024 on, are first
// brought below 2 pi by the long double 2 pi, a fixed convention.)
long double qLdExp(long double x);
long double qLdLog(long double x);
void qLdSinCos(long double x, long double& sn, long double& cs);
long double qLdSin(long double x);
long double qLdCos(long double x);
long double qLdAtan2(long double y, long double x);
long double qLdSinh(long double x);
long double qLdCosh(long double x);
long double qLdPow(long double x, long double y);

// x^y of doubles, rounded once to the double nearest the exact value but
// where that lies within about 2^-25 units of a halfway point (the power is
// carried as a pair of long doubles), with the C library's special values
// and flags (pow(0, y < 0) an infinity with the zero-divide flag, a
// negative x with a non-integral y NaN with the invalid flag, overflow and
// underflow flagged).
double qExtPow(double x, double y);

// The same over blocks, each result rounded to a double: out[i] = f(in[i])
// for i < n, in and out the same block or apart. Bit for bit the rounded
// single-value results, with the same flags. (The arcs of real arrays and
// scalars round the double-double kernels of qexttrig.h instead, once.)
void qExtLnBlock(const double* in, double* out, uint32_t n);
void qExtLog10Block(const double* in, double* out, uint32_t n);
void qExtExpBlock(const double* in, double* out, uint32_t n);

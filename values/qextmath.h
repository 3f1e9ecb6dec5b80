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

// The same over blocks, each result rounded to a double: out[i] = f(in[i])
// for i < n, in and out the same block or apart. Bit for bit the rounded
// single-value results, with the same flags. (The arcs of real arrays and
// scalars round the double-double kernels of qexttrig.h instead, once.)
void qExtLnBlock(const double* in, double* out, uint32_t n);
void qExtLog10Block(const double* in, double* out, uint32_t n);
void qExtExpBlock(const double* in, double* out, uint32_t n);

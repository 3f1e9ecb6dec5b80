// Vector kernels of the exponential, the logarithms, the hyperbolic
// functions and their inverses of real arrays, in double-double arithmetic
// (pairs good to about 2^-65, against the 2^-64 of the extended-precision
// kernels), on the widest lanes the machine has.
//
// EXP, LN, LOG10, ASINH, ACOSH and ATANH keep the extended-precision
// results: where one rounds to the same double as the exact value - every
// element but those whose exact value lies within 2^-8 of a unit of the
// last place from a point halfway between two doubles (2^-10 for the
// inverse hyperbolic functions) - the kernels give that double; the rest, and every argument outside the plain range (NaN,
// infinities, zeros, subnormals, poles, results that overflow or leave the
// normal range), are handed to the extended path element by element, which
// gives them their special values and flags. So the doubles and the
// overflow, zero-divide and invalid flags are those of the extended path,
// element for element, while nearly every element takes the vector path.
//
// ACOTH, SINH, COSH and TANH give the kernels' own results, rounded once,
// in the scalar forms too: the extended form 0.5 ln((x + 1)/(x - 1)) of
// ACOTH loses most of its digits for large |x|, and the maths library's
// double hyperbolic functions were right only to within a unit or two. Their
// specials and flags stay those of the forms they replace (the logarithm
// form outside |x| > 1, but +-0 at +-inf; the library's from 711 on and for
// NaN).
#pragma once

#include <cstdint>

enum class qDdFn : int { Exp, Ln, Log10, Asinh, Acosh, Atanh, Acoth, Sinh, Cosh, Tanh, Count };

// out[i] = f(in[i]) for i < n; in and out the same block or apart. Runs on
// the widest lane set the machine has.
void qDdBlock(qDdFn f, const double* in, double* out, uint32_t n);

// The same on a given lane set (8, 4 or 1 doubles; 0 when the machine or
// the build lacks it): the tests run every set on the same arguments.
bool qDdBlockOn(int width, qDdFn f, const double* in, double* out, uint32_t n);
// The same without handing the doubtful elements back: each element of the
// plain range as the kernel itself rounds it (the tests of its accuracy).
bool qDdRawBlockOn(int width, qDdFn f, const double* in, double* out, uint32_t n);

// f of one double, as the block form gives it.
double qDdOne(qDdFn f, double x);

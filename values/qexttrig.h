// Kernels of the trigonometric element functions of real numbers: sine,
// cosine, tangent, cotangent, secant and cosecant (1 / tan x, 1 / cos x and
// 1 / sin x each as a whole), arc sine, arc cosine, arc tangent, arc
// cotangent and the two-argument arc tangent, over blocks of doubles and for
// one double. Arguments of any size are reduced by pi/2 exactly. They carry
// each value as a double-double (about 106 bits) from exact reductions to the last
// rounding, so that a result is the double nearest to the exact value but
// where that value lies within about 2^-66 of a point halfway between two
// doubles (well inside one unit of the 64-bit mantissa of the extended
// format they stand in for). The blocks run on the widest vectors the
// machine has (chosen at run time), and every width gives the same bits;
// the single-value forms are one-element blocks, so that an element
// computed alone or inside an array comes out the same.
//
// Special values and flags: NaN gives NaN (a signalling one quiet, with the
// invalid flag), and so does an infinity of sin, cos, tan, cot, sec and csc
// (with the invalid flag); cot(+-0) and csc(+-0) are +-inf with the
// zero-divide flag (and an argument below 2^-1024 or so an infinity with the
// overflow flag, as 1 / x); sec(+-0) is 1; an argument outside [-1, 1] of
// asin and acos a NaN with the invalid flag; acot(+-0), and of the magnitudes whose upper word is
// zero but for the sign, gives pi/2 and acot(+-inf) +-0; atan(+-inf) is
// +-pi/2; atan2 gives the standard quadrant results at zeros and
// infinities. No overflow, zero-divide or invalid flag is raised otherwise.
#pragma once

#include <cstdint>

void qTrigSinBlock(const double* in, double* out, uint32_t n);
void qTrigCosBlock(const double* in, double* out, uint32_t n);
void qTrigTanBlock(const double* in, double* out, uint32_t n);
void qTrigCotBlock(const double* in, double* out, uint32_t n);
void qTrigSecBlock(const double* in, double* out, uint32_t n);
void qTrigCscBlock(const double* in, double* out, uint32_t n);
void qTrigAsinBlock(const double* in, double* out, uint32_t n);
void qTrigAcosBlock(const double* in, double* out, uint32_t n);
void qTrigAtanBlock(const double* in, double* out, uint32_t n);
void qTrigAcotBlock(const double* in, double* out, uint32_t n);
// out[i] = atan2(y[i], x[i]).
void qTrigAtan2Block(const double* y, const double* x, double* out, uint32_t n);

double qTrigSin(double x);
double qTrigCos(double x);
double qTrigTan(double x);
double qTrigCot(double x);
double qTrigSec(double x);
double qTrigCsc(double x);
double qTrigAsin(double x);
double qTrigAcos(double x);
double qTrigAtan(double x);
double qTrigAcot(double x);
double qTrigAtan2(double y, double x);

// The vector width the kernels run on, in doubles: 8, 4 or 2 (2 is every
// x86-64 machine's, and stands for the scalar build elsewhere). Choosing a
// width the machine lacks, or 0, chooses the widest it has; the answer is
// the width chosen. For tests that compare the widths.
int qTrigWidth();
int qTrigChooseWidth(int lanes);

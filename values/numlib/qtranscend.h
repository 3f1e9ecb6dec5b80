// Special functions of the array language: gamma and log-gamma (real and
// complex, Lanczos form with reflection), the error function, and Bessel
// functions of the first and second kind of integer order. Each routine works
// element by element on blocks of doubles; source and destination may be the
// same block. No routine stores an error code: floating-point conditions met on
// the way stay in the floating-point status for the interpreter to fold.
#pragma once

#include "values/numlib/qnumcommon.h"

#include <complex>

// Single-value forms, in 80-bit extended precision.
long double lanczosGamma(long double z);   // gamma(z + 1)
long double lanczosGammaLn(long double z); // ln gamma(z + 1)
std::complex<long double> lanczosGammaComplex(std::complex<long double> z);
std::complex<long double> lanczosGammaLnComplex(std::complex<long double> z);
std::complex<long double> gammaComplex(std::complex<long double> z);
std::complex<long double> gammaLnComplex(std::complex<long double> z);
double gammaReal(double x);
double gammaLnReal(double x);
double erfReal(double x);
double besselJ0(double x);
double besselJ1(double x);
double besselY0(double x);
double besselY1(double x);

// Array routines called by the value kinds.
void gammaArray(const qData* owner, const double* in, double* out, long n);
void gammaComplexArray(const qData* owner, const double* inRe, const double* inIm,
                       double* outRe, double* outIm, long n);
void gammaLnArray(const qData* owner, const double* in, double* out, long n);
void gammaLnComplexArray(const qData* owner, const double* inRe, const double* inIm,
                         double* outRe, double* outIm, long n);
void erfArray(const qData* owner, const double* in, double* out, long n);
void besselJArray(const qData* owner, unsigned order, const double* in, double* out, long n);
void besselYArray(const qData* owner, unsigned order, const double* in, double* out, long n);

// The two reserved element functions: they leave the blocks untouched.
void reserved1Array(const qData* owner, unsigned order, const double* in, double* out, long n);
void reserved2Array(const qData* owner, unsigned order, const double* in, double* out, long n);
double reserved1Order0(double x);
double reserved1Order1(double x);
double reserved2Order0(double x);
double reserved2Order1(double x);

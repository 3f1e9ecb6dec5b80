// Tables of samples (x[i], y[i]): bracketing search, piecewise-linear
// interpolation, the natural cubic spline, and least-squares fits (straight
// line, Chebyshev series optionally turned into powers of x, basis functions).
// Abscissas must be strictly monotonic; the direction comes from the first
// two. Errors: RTE_NOT_MONOTONIC (5), RTE_OUT_OF_MEMORY (35), and through the
// least-squares solve RTE_SINGULAR_MATRIX (24) and RTE_NOT_CONVERGING (3).
// Blocks that a preparing routine returns belong to the caller (qFree).
#pragma once

#include "values/numlib/qnumcommon.h"

long bracketAscending(const qData* owner, double X, const double* v, long lo, long hi);
long bracketDescending(const qData* owner, double X, const double* v, long lo, long hi);

// Segment i of the table (0 .. n-2) holding X, by bisection.
long segmentOf(double X, const double* x, long n);

void linearSlopes(const qData* owner, const double* y, const double* x, long n, double** slope, int* err);
void linearEvaluate(const qData* owner, const double* y, const double* x, long n, const double* slopes, double* out,
                    const double* X, long m);

void naturalSpline(const double* x, const double* y, long n, double** b, double** c, double** d, int* err);
// The form the value kinds call.
void naturalSpline(const qData* owner, const double* y, const double* x, long n, double** b, double** c, double** d,
                   int* err);
void splineEvaluate(const qData* owner, const double* y, const double* x, long n, const double* b, const double* c,
                    const double* d, double* out, const double* X, long m);

void fitStraightLine(const qData* owner, const double* x, const double* y, const double* sigma, long n, double* out);
void fitChebyshev(const qData* owner, bool toPowers, const double* x, const double* y, const double* sigma, long n,
                  double* out, int m, int* err);
void chebyshevToPower(double* c, int m, int* err, double scale, double centre);
// rows: n blocks of m doubles (overwritten); out: m coefficients.
void fitBasisFunctions(const qData* owner, double* const* rows, int m, const double* y, const double* sigma, long n,
                       double* out, int* err);

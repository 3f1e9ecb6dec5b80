// Matrix routines of the numerical library: LU decomposition of real and
// complex square matrices (Crout's method with implicit partial pivoting in
// 80-bit extended precision) and the solve, inverse and determinant built on
// it; the Golub-Reinsch singular value decomposition and the least-squares
// solve through it.
//
// A matrix is a list of row pointers (a complex matrix: a list of real rows
// and a list of imaginary rows). Errors go to the caller's error word:
// RTE_SINGULAR_MATRIX (24), RTE_NOT_CONVERGING (3), RTE_OUT_OF_MEMORY (35).
// A routine goes on to its later steps only while the error word is 4 or less.
#pragma once

#include "values/numlib/qnumcommon.h"

// sqrt(a^2 + b^2) without destructive overflow or underflow.
double scaledHypot(double a, double b);
long double scaledHypot(long double a, long double b);

// LU of the n by n matrix a into the extended rows lu (row exchanges recorded
// in pivot, their parity in sign). Error 24 for a zero row, a zero pivot or a
// ratio of smallest to largest pivot magnitude below 2^-52; 35 when the
// scaling block cannot be had.
void luDecompose(const double* const* a, long double* const* lu, int* pivot, int n, int* sign, int* err);
// The LU's marks in the worker pool's trace (qWorkTraceSpan): a panel's
// factorisation, the substitution of LINSOL, a task's wait for the tasks it
// reads from.
enum { kLuTracePanel = 1, kLuTraceSubstitute = 2, kLuTraceWait = 3 };
// Solves L U x = P b in place.
void luBackSubstitute(const long double* const* lu, const int* pivot, double* b, int n);

void luDecomposeComplex(const double* const* aRe, const double* const* aIm, long double* const* luRe,
                        long double* const* luIm, int* pivot, int n, int* sign, int* err);
void luBackSubstituteComplex(const long double* const* luRe, const long double* const* luIm,
                             const int* pivot, double* bRe, double* bIm, int n);

void solveLinear(const qData* owner, const double* const* a, double* b, int n, int* err);
void solveLinearComplex(const qData* owner, const double* const* aRe, const double* const* aIm,
                        double* bRe, double* bIm, int n, int* err);
void solveLinearRealComplex(const qData* owner, const double* const* a, double* bRe, double* bIm, int n,
                            int* err);

// result = inverse of a; the result rows may be a's own rows.
void invertMatrix(const qData* owner, const double* const* a, double* const* result, int n, int* err);
void invertMatrixComplex(const qData* owner, const double* const* aRe, const double* const* aIm,
                         double* const* resultRe, double* const* resultIm, int n, int* err);

void determinant(const qData* owner, const double* const* a, double* result, int n, int* err);
void determinantComplex(const qData* owner, const double* const* aRe, const double* const* aIm,
                        double* resultRe, double* resultIm, int n, int* err);

// a (m by n) = U diag(w) V^T; a's rows are replaced by U (m by n), v holds n
// rows of n. The singular values are not sorted.
void svdDecompose(const qData* owner, double* const* a, double* const* v, double* w, int m, int n, int* err);
// x = V diag(1/w) U^T b, zero singular values contributing nothing.
void svdBackSubstitute(const double* const* u, const double* const* v, const double* w, const double* b,
                       double* x, int m, int n, int* err);
// Least-squares x of a x = b; a's rows are destroyed.
void solveLeastSquaresSvd(const qData* owner, double* const* a, const double* b, double* x, int m, int n,
                          int* err);
// The same on a copy of a.
void solveLeastSquaresSvdCopy(const qData* owner, const double* const* a, const double* b, double* x, int m,
                              int n, int* err);

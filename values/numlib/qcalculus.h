// Calculus of the numerical library. Sampled data (the model being the
// natural cubic spline): first root, running integral, definite integral and
// derivative at the knots. Program functions, evaluated through nested runs
// of the interpreter: a root near a start value (Brent), a definite integral
// (Simpson from trapezoids of halved step) and a derivative (Ridders).
// Errors: RTE_NOT_CONVERGING (3), RTE_OUT_OF_MEMORY (35), RTE_NOT_MONOTONIC
// (5) from the spline, and whatever the evaluation of a program function
// reports (RTE_USER_BREAK when the user stops the run).
#pragma once

#include "values/numlib/qnumcommon.h"

// How the routines reach a program function. The interpreter implements it
// with a nested run: the function runs once on the whole block of abscissas
// and leaves its values in the block in their place. Failure (the function's
// own error, a stop by the user, no value) is reported through *err.
class qFunctionEvaluator {
public:
    virtual ~qFunctionEvaluator() = default;
    virtual void evaluate(double* block, int n, int* err) = 0;
};

double sampledRoot(const qData* owner, const double* y, const double* x, long n, int* err);
void splineRunningIntegral(const qData* owner, const double* y, const double* x, double* out, long n, int* err);
double splineIntegral(const qData* owner, const double* y, const double* x, long n, int* err);
double splineIntegralBetween(const qData* owner, const double* y, const double* x, long n, double L1, double L2,
                             int* err);
void splineDerivative(const qData* owner, const double* y, const double* x, double* out, long n, int* err);

double findFunctionRoot(const qData* owner, qFunctionEvaluator& f, double x0, double tol, int* err);
// fa holds f(a) on entry and f(b) on return.
double integrateFunction(const qData* owner, qFunctionEvaluator& f, double a, double b, double* fa, double eps,
                         int* err);
double differentiateFunction(const qData* owner, qFunctionEvaluator& f, double x, int* err);

// Roots near each of n start values, element by element, for the value
// operations: a non-convergence of one element is cleared before the next and
// reported at the end (3); an error of 5 or more (an interruption, a lack of
// memory) ends the work and is kept; otherwise the code held on entry stands.
void findFunctionRoots(const qData* owner, qFunctionEvaluator& f, const double* x0, double* out, long n, double tol,
                       int* err);

// Handlers of LINTERP, INTERP, FITLINE, FITCHEBY, FITPOLY, FITBASIS and
// POLY: they check shapes and types, make the result and hand the element
// blocks to the value operations (the numerical library does the work).
// They lean on the built-in frame for placement and the floating-point fold.
#include "interp/qnumericbuiltins.h"

#include "values/qruntimeerror.h"

#include <cmath>

namespace {

using F = qBuiltinFrame;

// y, x, t: y interpolated at t, by straight lines or the natural spline.
void interpolate(qExecutor& ex, bool spline) {
    F f(ex, 3);
    if (f.pending()) return f.finish();
    ex.errorVarName = nullptr;
    F::clearMathError();
    qVar* y = f.arg(0);
    qVar* x = f.arg(1);
    qVar* t = f.arg(2);
    if (!y || !x || !t) {
        f.error(RTE_STACK);
        return f.fail();
    }
    // The checks run left to right and stop at the first failure, so an undefined y or x is
    // reported before a wrong type, and a wrong type before a wrong shape. No rank is asked of t:
    // the result takes its shape, whatever that is.
    if (!f.checkVar(y, F::Defined) || !f.checkVar(x, F::Defined) || !f.checkVar(y, F::Numeric | F::RealOnly) ||
        !f.checkVar(x, F::Numeric | F::RealOnly) || !f.checkVar(t, F::RealOnly) || !f.checkVar(y, F::Vector) ||
        !f.checkVar(x, F::Vector))
        return f.fail();
    const uint32_t n = y->dims[0];
    // Two points are the least that define a line. A y of 5 values with an x of 4 fails here, and
    // so do a y and x of one value each; both cases name x.
    if (x->dims[0] != n || n < 2) {
        f.error(RTE_LENGTH_MISMATCH, x);
        return f.fail();
    }
    // A null r without an error means that t's own block can take the result. With an error
    // latched there is nothing to compute, and t is placed as the last argument.
    qVar* r = ex.unaryResultTemp(t, 0);
    if (ex.errorCode > RTE_LAST_WARNING) {
        f.discard(r);
        f.placeLast();
        return f.fold();
    }
    const double* yv = y->data->realData();
    const double* xv = x->data->realData();
    // Without r the values of t are overwritten one way or the other, so t must not be read again
    // as input after this point.
    if (!r) {
        if (spline) t->data->splineInterpInPlace(yv, xv, n, t->dims, &ex.errorCode);
        else t->data->linInterpInPlace(yv, xv, n, t->dims, &ex.errorCode);
    } else {
        if (spline) r->data->splineInterp(yv, xv, n, *t->data, r->dims, &ex.errorCode);
        else r->data->linInterp(yv, xv, n, *t->data, r->dims, &ex.errorCode);
    }
    // Only this error is the fault of x, so only here is its name set; it was cleared at the
    // start. Any other code the interpolation leaves goes on to the placement and the fold below.
    if (ex.errorCode == RTE_NOT_MONOTONIC) {
        ex.errorVarName = x->reportName();
        f.discard(r);
        return f.placeLast();
    }
    if (r) f.place(r);
    else f.placeLast();
    f.fold();
}

// The checks every fit makes of a data vector.
bool dataVector(F& f, const qVar* v) { return f.checkVar(v, F::Defined | F::Numeric | F::RealOnly | F::Vector); }

// The optional weights s (argument i): null when omitted; false after an
// error. The common length n was checked before.
bool weights(F& f, int i, uint32_t n, const qVar** s) {
    *s = f.arg(i);
    // Omitted weights count as success with *s null, which the callers pass on as a null pointer.
    // The callers test the argument's slot with qArgSlotExists first, since a null argument alone
    // does not tell an omitted one from a short stack.
    if (!*s) return true;
    if (!dataVector(f, *s)) return false;
    if ((*s)->dims[0] != n) return f.error(RTE_LENGTH_MISMATCH, *s);
    // Zero is refused as well as negative values: weights 1, 0, 2 fail.
    if ((*s)->data->anyNonPositive((*s)->dims)) return f.error(RTE_MUST_BE_POSITIVE, *s);
    return true;
}

// The fit's result vector of `count` coefficients computed by `fit`; the
// result replaces the first argument.
template <class Fit> void finishFit(F& f, uint32_t count, Fit fit) {
    const uint32_t dims[1] = {count};
    qVar* r = f.newTemp(VT_REAL, 1, dims);
    if (!r) return f.fail();
    // The arguments are still in the frame while the fit runs, so the pointers it captured stay
    // valid; the result is placed only afterwards.
    fit(r);
    qPlaceOrDrop(f, r);
}

void fitPolynomial(qExecutor& ex, int powers) {
    F f(ex, 4);
    if (f.pending()) return f.finish();
    ex.errorVarName = nullptr;
    F::clearMathError();
    qVar* x = f.arg(0);
    qVar* y = f.arg(1);
    qVar* n = f.arg(2);
    if (!x || !y || !n || !qArgSlotExists(f, 3)) {
        f.error(RTE_STACK);
        return f.fail();
    }
    if (!dataVector(f, x) || !dataVector(f, y) || !f.checkVar(n, F::Defined | F::Numeric | F::RealOnly | F::Scalar))
        return f.fail();
    const uint32_t points = x->dims[0];
    if (y->dims[0] != points || points < 2) {
        f.error(RTE_LENGTH_MISMATCH, y);
        return f.fail();
    }
    const qVar* s = nullptr;
    if (!weights(f, 3, points, &s)) return f.fail();
    const double v = n->data->realValue();
    const double degree = std::floor(v);
    // Written as a negated conjunction so that a NaN, for which every comparison is false, is
    // refused too. With 5 points, degree 4 passes and gives 5 terms, degree 5 fails, and 2.5 fails
    // because its floor is 2.
    if (!(degree >= 0 && degree <= 2147483647.0 && v == degree && degree < points)) {
        f.error(RTE_BAD_DEGREE, n);
        return f.fail();
    }
    const uint32_t terms = static_cast<uint32_t>(degree) + 1;
    finishFit(f, terms, [&](qVar* r) {
        r->data->fitPolynomial(powers, static_cast<int>(terms), x->data->realData(), y->data->realData(),
                               s ? s->data->realData() : nullptr, x->dims, &ex.errorCode);
    });
}

}  // namespace

void builtinLinInterp(qExecutor& ex) { interpolate(ex, false); }
void builtinInterp(qExecutor& ex) { interpolate(ex, true); }

void builtinFitLine(qExecutor& ex) {
    F f(ex, 3);
    if (f.pending()) return f.finish();
    ex.errorVarName = nullptr;
    F::clearMathError();
    qVar* x = f.arg(0);
    qVar* y = f.arg(1);
    if (!x || !y || !qArgSlotExists(f, 2)) {
        f.error(RTE_STACK);
        return f.fail();
    }
    if (!dataVector(f, x) || !dataVector(f, y)) return f.fail();
    const uint32_t points = x->dims[0];
    if (y->dims[0] != points || points < 2) {
        f.error(RTE_LENGTH_MISMATCH, y);
        return f.fail();
    }
    const qVar* s = nullptr;
    if (!weights(f, 2, points, &s)) return f.fail();
    // A line always has two coefficients, so the points alone limit this fit and no degree is
    // checked.
    finishFit(f, 2, [&](qVar* r) {
        r->data->fitLine(x->data->realData(), y->data->realData(), s ? s->data->realData() : nullptr, x->dims);
    });
}

void builtinFitCheby(qExecutor& ex) { fitPolynomial(ex, 0); }
void builtinFitPoly(qExecutor& ex) { fitPolynomial(ex, 1); }

void builtinFitBasis(qExecutor& ex) {
    F f(ex, 3);
    if (f.pending()) return f.finish();
    ex.errorVarName = nullptr;
    F::clearMathError();
    qVar* B = f.arg(0);
    qVar* y = f.arg(1);
    if (!B || !y || !qArgSlotExists(f, 2)) {
        f.error(RTE_STACK);
        return f.fail();
    }
    if (!f.checkVar(B, F::Defined | F::Numeric | F::RealOnly) || !dataVector(f, y)) return f.fail();
    // B is a matrix with a row for each point and a column for each coefficient, so dataVector
    // cannot check it and its rank is tested apart.
    if (B->rank != 2) {
        f.error(RTE_DIMENSION, B);
        return f.fail();
    }
    const uint32_t points = B->dims[0];
    if (y->dims[0] != points || points < 2) {
        f.error(RTE_LENGTH_MISMATCH, y);
        return f.fail();
    }
    const qVar* s = nullptr;
    if (!weights(f, 2, points, &s)) return f.fail();
    // More coefficients than points are refused: a 10 by 3 matrix gives 3 coefficients, a 3 by 4
    // one fails.
    if (B->dims[1] > points) {
        f.error(RTE_BAD_DEGREE, B);
        return f.fail();
    }
    // The solver overwrites the rows it is given: a program variable's
    // value must come through unchanged.
    qVar* work = B;
    // The holder keeps the clone until the handler returns, thus past the fit. A temporary B needs
    // no clone, as its rows may be overwritten.
    qVarHolder copy;
    if (!B->isTemporary()) {
        copy.reset(B->clone(&ex.errorCode));
        work = copy.get();
        if (!work) {
            // A code the clone has already latched is kept; out of memory is reported only when
            // there is none.
            if (ex.errorCode <= RTE_LAST_WARNING) f.error(RTE_OUT_OF_MEMORY);
            return f.fail();
        }
    }
    finishFit(f, B->dims[1], [&](qVar* r) {
        r->data->fitBasis(*work->data, y->data->realData(), s ? s->data->realData() : nullptr, work->dims,
                          &ex.errorCode);
    });
}

void builtinPoly(qExecutor& ex) {
    F f(ex, 2);
    if (f.pending()) return f.finish();
    F::clearMathError();
    qVar* c = f.arg(0);
    qVar* t = f.arg(1);
    if (!f.check(0, F::Defined | F::Numeric)) return f.fail();
    // A scalar c passes as well as a vector; only a matrix or higher is refused.
    if (c->rank >= 2) {
        f.error(RTE_DIMENSION, c);
        return f.fail();
    }
    if (!t) {
        f.error(RTE_STACK);
        return f.fail();
    }
    // Neither argument is held to real values here, so the result takes the larger of the two type
    // codes.
    const int wanted = c->type > t->type ? c->type : t->type;
    qVar* r = ex.unaryResultTemp(t, wanted);
    if (ex.errorCode > RTE_LAST_WARNING) {
        f.discard(r);
        f.placeLast();
        return f.fold();
    }
    // As in interpolate, a null r means the polynomial's values replace those of t, which then
    // stands as the result.
    if (!r) {
        t->data->polyInPlace(*c->data, c->dims, t->dims);
        f.placeLast();
    } else {
        r->data->poly(*c->data, c->dims, *t->data, r->dims);
        f.place(r);
    }
    f.fold();
}

// Handlers of DET, INV, TRACE, IDENT, LINSOL, LINSOLSVD, SVD, PACKCOMPLEX,
// UNPACKCOMPLEX and the hidden __HFDI: shape checks, the result variable,
// then the value operations (the numerical library's linear algebra, the
// nested arrays' diffraction integral polled through qRunPoll).
#include "interp/qnumericbuiltins.h"

#include "interp/qrunpoll.h"
#include "values/qruntimeerror.h"

#include <cmath>

namespace {

using F = qBuiltinFrame;

// A square matrix argument 0 (the matrix functions).
bool squareMatrix(F& f) {
    if (!f.check(0, F::Defined | F::Numeric)) return false;
    const qVar* a = f.arg(0);
    if (a->rank != 2) return f.error(RTE_DIMENSION, a);
    if (a->dims[0] != a->dims[1]) return f.error(RTE_MATRIX_NOT_SQUARE, a);
    return true;
}

// The system A x = b of LINSOL (square) and LINSOLSVD: b a vector with
// one element per row of the matrix A.
bool systemChecks(F& f, qVar* a, qVar* b, unsigned realOnly, bool square) {
    if (!a || !b) return f.error(RTE_STACK);
    if (!f.checkVar(a, F::Defined) || !f.checkVar(b, F::Defined) || !f.checkVar(a, F::Numeric | realOnly) ||
        !f.checkVar(b, F::Numeric | realOnly | F::Vector))
        return false;
    if (a->rank != 2) return f.error(RTE_DIMENSION, a);
    if (square && a->dims[0] != a->dims[1]) return f.error(RTE_MATRIX_NOT_SQUARE, a);
    if (b->dims[0] != a->dims[0]) return f.error(RTE_LENGTH_MISMATCH, b);
    return true;
}

// DET, INV and TRACE: a square matrix in; `make` makes the result, which
// `compute` fills from it.
template <class Make, class Compute> void squareMatrixFunction(qExecutor& ex, Make make, Compute compute) {
    F f(ex, 1);
    if (f.pending()) return f.finish();
    if (!squareMatrix(f)) return f.fail();
    qVar* a = f.arg(0);
    qVar* r = make(f, a);
    if (!r) return f.fail();
    compute(r, a);
    qPlaceOrDrop(f, r);
}

// The packing statements: source below, target on top; neither is left.
void packStatement(qExecutor& ex, bool pack) {
    F f(ex, 2);
    if (f.pending()) return f.dropAll();
    F::clearMathError();
    qVar* source = f.arg(0);
    qVar* target = f.arg(1);
    const int targetType = pack ? VT_REAL : VT_COMPLEX;
    const int sourceType = pack ? VT_COMPLEX : VT_REAL;
    auto bail = [&] {
        f.dropAll();
        f.fold();
    };
    // Present, defined and of the one type the operation takes.
    auto ready = [&](qVar* v, int type) {
        if (!v) return f.error(RTE_STACK);
        if (!f.checkVar(v, F::Defined)) return false;
        if (v->type != type) return f.error(RTE_TYPE, v);
        return true;
    };
    if (!ready(target, targetType) || !ready(source, sourceType)) return bail();
    if (source->rank != target->rank || source->rank == 0) {
        f.error(RTE_DIMENSION, target);
        return bail();
    }
    // Every leading extent must agree too: the rows are paired by index.
    const int last = source->rank - 1;
    bool fits = pack ? target->dims[last] == 2 * source->dims[last] : target->dims[last] == source->dims[last] / 2;
    for (int i = 0; i < last; ++i) fits = fits && target->dims[i] == source->dims[i];
    if (!fits) {
        f.error(RTE_LENGTH_MISMATCH, target);
        return bail();
    }
    // Both operations run on the real array with the real array's shape.
    if (pack) target->data->packComplex(*source->data, target->dims);
    else source->data->unpackComplex(*target->data, source->dims);
    target->markChanged();
    f.dropAll();
    f.fold();
}

void packFunction(qExecutor& ex, bool pack) {
    F f(ex, 1);
    if (f.pending()) return f.finish();
    F::clearMathError();
    if (!f.check(0, F::Defined)) return f.fail();
    qVar* x = f.arg(0);
    if (x->rank == 0) {
        f.error(RTE_DIMENSION, x);
        return f.fail();
    }
    if (x->type != (pack ? VT_COMPLEX : VT_REAL)) {
        f.error(RTE_TYPE, x);
        return f.fail();
    }
    uint32_t dims[qMaxRank];
    for (int i = 0; i < x->rank; ++i) dims[i] = x->dims[i];
    uint32_t& last = dims[x->rank - 1];
    if (pack && last > qMaxExtent / 2) {
        f.error(RTE_OUT_OF_MEMORY);
        return f.fail();
    }
    last = pack ? last * 2 : last / 2;
    qVar* r = f.newTemp(pack ? VT_REAL : VT_COMPLEX, x->rank, dims, x->kind);
    if (!r) return f.fail();
    if (pack) r->data->packComplex(*x->data, r->dims);
    else x->data->unpackComplex(*r->data, x->dims);
    qPlaceOrDrop(f, r);
}

}  // namespace

// The determinant and the trace are scalars whatever happens: after an
// error - a singular matrix, or an argument that is not a square matrix at
// all - a scalar still replaces the argument (the determinant's result, or
// 0 of the argument's type, Real for one that is not a number), so that a
// program going on under HIDEERROR never finds the matrix where the number
// should be.
template <class Compute> void scalarOfSquareMatrix(qExecutor& ex, Compute compute) {
    F f(ex, 1);
    if (f.pending()) return f.finish();
    const bool square = squareMatrix(f);
    qVar* a = f.arg(0);
    if (!a) return f.fail();
    const int type = a->data && qIsNumeric(a->type) ? a->type : VT_REAL;
    qVar* r = f.newScalar(type);
    if (!r) return f.fail();
    if (square) {
        compute(r, a);
    } else {
        // A pooled scalar may still hold an earlier value.
        r->data->zeroElements(r->dims);
    }
    f.place(r);
    f.fold();
}

void builtinDet(qExecutor& ex) {
    scalarOfSquareMatrix(ex, [&](qVar* r, qVar* a) { r->data->det(*a->data, a->dims, &ex.errorCode); });
}

void builtinInv(qExecutor& ex) {
    squareMatrixFunction(
        ex, [](F& f, qVar* a) { return f.newLike(a, a->type); },
        [&](qVar* r, qVar* a) { r->data->inverse(*a->data, r->dims, &ex.errorCode); });
}

void builtinTrace(qExecutor& ex) {
    scalarOfSquareMatrix(ex, [](qVar* r, qVar* a) { r->data->trace(*a->data, a->dims); });
}

// IDENT computes nothing in floating point: no fold.
void builtinIdent(qExecutor& ex) {
    F f(ex, 1);
    if (f.pending()) return f.finish();
    if (!f.check(0, F::Defined | F::Numeric | F::RealOnly | F::Scalar)) return f.finish();
    qVar* n = f.arg(0);
    const double v = n->data->realValue();
    if (std::floor(v) != v) {
        f.error(RTE_INDEX_NOT_INTEGER, n);
        return f.finish();
    }
    const double d = v - ex.firstIndex;
    if (d < 0) {
        f.error(RTE_INDEX_OUT_OF_RANGE, n);
        return f.finish();
    }
    if (d + 1 > qMaxExtent) {
        f.error(RTE_OUT_OF_MEMORY);
        return f.finish();
    }
    const uint32_t m = static_cast<uint32_t>(d) + 1;
    const uint32_t dims[2] = {m, m};
    qVar* r = f.newTemp(VT_REAL, 2, dims, VK_MATRIX);
    if (!r) return f.finish();
    r->data->identity(r->dims);
    f.place(r);
}

void builtinLinSol(qExecutor& ex) {
    F f(ex, 2);
    if (f.pending()) return f.finish();
    qVar* a = f.arg(0);
    qVar* b = f.arg(1);
    if (!systemChecks(f, a, b, 0, true)) return f.fail();
    qVar* r = f.newLike(b, a->type > b->type ? a->type : b->type);
    if (!r) return f.fail();
    r->data->linSol(*a->data, *b->data, a->dims, &ex.errorCode);
    // The solution takes the matrix's place whatever the solve reported: a
    // singular matrix (24) leaves it holding b's values, in b's shape, for
    // a program that hides the error.
    f.place(r);
    f.fold();
}

void builtinLinSolSvd(qExecutor& ex) {
    F f(ex, 2);
    if (f.pending()) return f.finish();
    qVar* a = f.arg(0);
    qVar* b = f.arg(1);
    if (!systemChecks(f, a, b, F::RealOnly, false)) return f.fail();
    const uint32_t dims[1] = {a->dims[1]};
    qVar* r = f.newTemp(b->type, 1, dims, b->kind);
    if (!r) return f.fail();
    r->data->linSolSvd(*a->data, *b->data, a->dims, &ex.errorCode);
    // A rank-deficient system is reported (24) with its least-squares
    // solution of least norm, which the program may still use.
    if (ex.errorCode == RTE_SINGULAR_MATRIX) {
        f.place(r);
        return f.fold();
    }
    qPlaceOrDrop(f, r);
}

void builtinSvd(qExecutor& ex) {
    F f(ex, 1);
    if (f.pending()) return f.finish();
    if (!f.check(0, F::Defined | F::Numeric | F::RealOnly)) return f.fail();
    qVar* a = f.arg(0);
    if (a->rank != 2) {
        f.error(RTE_DIMENSION, a);
        return f.fail();
    }
    const uint32_t m = a->dims[0], n = a->dims[1];
    if (uint64_t(m) + n + 1 > qMaxExtent) {
        f.error(RTE_OUT_OF_MEMORY);
        return f.fail();
    }
    const uint32_t dims[2] = {m + n + 1, n};
    qVar* r = f.newTemp(a->type, 2, dims, a->kind);
    if (!r) return f.fail();
    r->data->svd(*a->data, r->dims, &ex.errorCode);
    qPlaceOrDrop(f, r);
}

void builtinPackComplex(qExecutor& ex) {
    if (ex.operand != 0) packStatement(ex, true);
    else packFunction(ex, true);
}

void builtinUnpackComplex(qExecutor& ex) {
    if (ex.operand != 0) packStatement(ex, false);
    else packFunction(ex, false);
}

void builtinHfdi(qExecutor& ex) {
    F f(ex, 7);
    if (f.pending()) return f.finish();
    ex.errorVarName = nullptr;
    F::clearMathError();
    for (int i = 0; i < 7; ++i)
        if (!f.arg(i)) {
            f.error(RTE_STACK);
            return f.fail();
        }
    for (int i = 0; i < 7; ++i)
        if (!f.check(i, F::Defined | F::Numeric)) return f.fail();
    for (int i = 1; i < 7; ++i)
        if (!f.check(i, F::RealOnly)) return f.fail();
    qVar* a = f.arg(0);
    if (a->rank != 2) {
        f.error(RTE_DIMENSION, a);
        return f.fail();
    }
    if (!f.check(1, F::Scalar) || !f.check(2, F::Scalar)) return f.fail();
    for (int i = 3; i < 7; ++i)
        if (!f.check(i, F::Vector)) return f.fail();
    qVar* s = f.arg(1);
    qVar* t = f.arg(2);
    qVar* u = f.arg(3);
    qVar* v = f.arg(4);
    qVar* w = f.arg(5);
    qVar* z = f.arg(6);
    if (u->dims[0] != a->dims[1]) {
        f.error(RTE_LENGTH_MISMATCH, u);
        return f.fail();
    }
    if (v->dims[0] != a->dims[0]) {
        f.error(RTE_LENGTH_MISMATCH, v);
        return f.fail();
    }
    if (!(t->data->realValue() > 0)) {
        f.error(RTE_MUST_BE_POSITIVE, t);
        return f.fail();
    }
    const uint32_t dims[2] = {z->dims[0], w->dims[0]};
    // Storage starts zeroed: with the planes at distance 0 the integral is
    // the zero field, and nothing is computed.
    qVar* r = f.newTemp(VT_COMPLEX, 2, dims, a->kind);
    if (!r) return f.fail();
    if (s->data->realValue() != 0) {
        qRunPoll poll(ex);
        r->data->hfdi(r->dims, *a->data, a->dims, *s->data, *t->data, *u->data, *v->data, *w->data, *z->data,
                      &ex.errorCode, &poll);
    }
    qPlaceOrDrop(f, r);
}

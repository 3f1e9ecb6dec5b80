// Handlers of FFT, IFFT, FFTS, IFFTS and SHIFFT, as functions (a new value)
// and as statements (the named variable transformed - through a copy that
// takes its place, so that a stopped transform leaves it as it was - and
// marked changed), over all dimensions or along one. The transforms are the value
// operations; the executor's fftPrepare routines check, copy and promote.
#include "interp/qnumericbuiltins.h"

#include "interp/qstatementwrite.h"
#include "values/qdataarray.h"
#include "values/qruntimeerror.h"
#include "values/qworkpoll.h"

#include <cmath>

namespace {

using F = qBuiltinFrame;

// After rows of a nested array moved: its leaf lists follow them.
void collectRows(qVar* v) {
    if (v->rank >= 2 && v->data && v->data->kind() == qDataKind::DataArray)
        static_cast<qDataArray*>(v->data)->collectRowPointers(v->dims);
}

// The end of a transform: a function leaves one item (the copy when one was
// made), a statement none.
void leave(F& f, qVar* copy, bool statement) {
    if (statement) {
        f.discard(copy);
        f.dropAll();
    } else if (copy && f.ex.errorCode <= RTE_LAST_WARNING) {
        f.place(copy);
    } else {
        f.discard(copy);
        f.finish();
    }
}

// The value a transform works on: a function's copy (none for a temporary,
// transformed in place), prepare(0); a statement's too, a fresh record of
// the statement's write (qStatementWrite), so that a long transform stopped
// half way (values/qworkpoll.h) leaves the variable as it was - the copy
// takes the variable's place at the end. Only when memory has no room for
// the copy does a statement work on the variable itself, prepare(1), with
// the Stop held (the write's fallback).
template <class Prepare> qVar* transformedCopy(F& f, qStatementWrite* w, qVar* x, Prepare prepare) {
    const int before = f.ex.errorCode;
    qVar* copy = prepare(0);
    // A real variable becomes complex: in place it needs the room a copy
    // would, so a refusal stands.
    if (!w || x->type != VT_COMPLEX || !w->refused(before)) return copy;
    f.discard(copy);
    w->held(x);
    return prepare(1);
}

// A statement's transformed copy takes the variable's place unless the
// transform failed or was stopped.
void settle(F& f, qVar* x, qVar* copy, bool statement) {
    if (!statement) return;
    if (copy && f.ex.errorCode <= RTE_LAST_WARNING && !qWorkPollAfter(0)) x->takeOver(*copy);
    x->markChanged();
}

// FFT, IFFT, FFTS, IFFTS over every dimension; the operand tells the shifted
// forms.
void transformAll(qExecutor& ex, int direction, bool statement) {
    F f(ex, 1);
    if (f.pending()) return statement ? f.dropAll() : f.finish();
    const bool shifted = ex.operand != 0;
    F::clearMathError();
    qVar* x = f.arg(0);
    qStatementWrite w(ex);
    qVar* copy = transformedCopy(f, statement ? &w : nullptr, x, [&](int inPlace) { return ex.fftPrepare(x, inPlace); });
    if (ex.errorCode <= RTE_LAST_WARNING) {
        qVar* v = copy ? copy : x;
        if (shifted && direction < 0) {
            v->data->fftShiftInPlace(v->dims);
            collectRows(v);
        }
        v->data->fftInPlace(v->rank, v->dims, direction, &ex.errorCode);
        if (shifted && direction > 0 && ex.errorCode <= RTE_LAST_WARNING) {
            v->data->fftShiftInPlace(v->dims);
            collectRows(v);
        }
        settle(f, x, copy, statement);
    }
    leave(f, copy, statement);
    f.fold();
}

// The same along dimension k (the second argument).
void transformAlong(qExecutor& ex, int direction, bool statement) {
    F f(ex, 2);
    if (f.pending()) return statement ? f.dropAll() : f.finish();
    const bool shifted = ex.operand != 0;
    F::clearMathError();
    qVar* x = f.arg(0);
    int k = 0;
    qStatementWrite w(ex);
    qVar* copy = transformedCopy(f, statement ? &w : nullptr, x,
                                 [&](int inPlace) { return ex.fftPrepareAlong(x, f.arg(1), &k, inPlace); });
    if (ex.errorCode <= RTE_LAST_WARNING) {
        qVar* v = copy ? copy : x;
        const int rank = v->rank;
        if (shifted && direction < 0) v->data->fftShiftDimInPlace(rank - k + 1, rank, v->dims);
        v->data->fftDimInPlace(k, rank, v->dims, direction, &ex.errorCode);
        if (shifted && direction > 0 && ex.errorCode <= RTE_LAST_WARNING)
            v->data->fftShiftDimInPlace(rank - k + 1, rank, v->dims);
        if (k < rank) collectRows(v);
        settle(f, x, copy, statement);
    }
    leave(f, copy, statement);
    f.fold();
}

// The SHIFFT statement on x: shift(into, from) moves the elements of
// `from` shifted into `into`, or those of `into` itself when from is null.
// A Stop must not leave x half shifted: the statement's write
// (qStatementWrite) shifts into a new value that takes x's place once
// whole; tiny work, or work memory has no room for a new value for, in
// place with the Stop held.
template <class Shift> void shiftStatement(F& f, qVar* x, Shift shift) {
    qStatementWrite w(f.ex);
    if (x->rank >= 1 && qWorkPollActive() && !qStatementWrite::tiny(x->elementCount(), 0)) {
        const int before = f.ex.errorCode;
        if (qVar* r = f.newLike(x, x->type)) {
            shift(*r->data, x->data);
            collectRows(r);
            if (f.ex.errorCode <= RTE_LAST_WARNING && !qWorkPollStopped()) {
                const uint8_t kind = x->kind;
                x->takeOver(*r);
                x->kind = kind;
                x->markChanged();
            }
            f.discard(r);
            return;
        }
        if (!w.refused(before)) return;
    }
    w.held(x);
    shift(*x->data, nullptr);
    collectRows(x);
    w.finish();
}

void shiftAll(qExecutor& ex, bool statement) {
    F f(ex, 1);
    if (f.pending()) return statement ? f.dropAll() : f.finish();
    qVar* x = f.arg(0);
    if (statement) {
        if (f.check(0, F::Defined | F::Numeric)) shiftStatement(f, x, [&](qData& into, const qData* from) {
                if (from) into.fftShift(*from, x->dims);
                else into.fftShiftInPlace(x->dims);
            });
        return f.dropAll();
    }
    qVar* r = ex.unaryResultTemp(x, 0);
    if (ex.errorCode > RTE_LAST_WARNING) {
        f.discard(r);
        return f.finish();
    }
    if (!r) {
        x->data->fftShiftInPlace(x->dims);
        collectRows(x);
        return f.finish();
    }
    if (x->rank == 0) {
        // A single element is its own shift.
        r->data->setReal(x->data->realValue());
        r->data->setImag(x->data->imagValue());
    } else {
        r->data->fftShift(*x->data, r->dims);
        collectRows(r);
    }
    f.place(r);
}

void shiftAlong(qExecutor& ex, bool statement) {
    F f(ex, 2);
    if (f.pending()) return statement ? f.dropAll() : f.finish();
    qVar* x = f.arg(0);
    qVar* k = f.arg(1);
    auto bail = [&] { return statement ? f.dropAll() : f.finish(); };
    if (!x || !k) {
        f.error(RTE_STACK);
        return bail();
    }
    if (!f.checkVar(x, F::Defined) || !f.checkVar(k, F::Defined) || !f.checkVar(x, F::Numeric)) return bail();
    if (k->type != VT_REAL) {
        f.error(RTE_TYPE, k);
        return bail();
    }
    if (!f.checkVar(x, F::Array) || !f.checkVar(k, F::Scalar)) return bail();
    const double kv = k->data->realValue();
    if (kv != std::floor(kv) || kv < 1 || kv > x->rank) {
        f.error(RTE_DIMENSION, k);
        return bail();
    }
    const int dim = static_cast<int>(kv), rank = x->rank;
    if (statement) {
        shiftStatement(f, x, [&](qData& into, const qData* from) {
            if (from) into.fftShiftDim(*from, rank - dim + 1, rank, x->dims);
            else into.fftShiftDimInPlace(rank - dim + 1, rank, x->dims);
        });
        return f.dropAll();
    }
    qVar* r = f.newLike(x, x->type);
    if (!r) return f.finish();
    r->data->fftShiftDim(*x->data, rank - dim + 1, rank, r->dims);
    f.place(r);
}

}  // namespace

void builtinShift(qExecutor& ex) { shiftAll(ex, false); }
void builtinShiftAlong(qExecutor& ex) { shiftAlong(ex, false); }
void builtinShiftStatement(qExecutor& ex) { shiftAll(ex, true); }
void builtinShiftStatementAlong(qExecutor& ex) { shiftAlong(ex, true); }
void builtinFft(qExecutor& ex) { transformAll(ex, 1, false); }
void builtinIfft(qExecutor& ex) { transformAll(ex, -1, false); }
void builtinFftAlong(qExecutor& ex) { transformAlong(ex, 1, false); }
void builtinIfftAlong(qExecutor& ex) { transformAlong(ex, -1, false); }
void builtinFftStatement(qExecutor& ex) { transformAll(ex, 1, true); }
void builtinIfftStatement(qExecutor& ex) { transformAll(ex, -1, true); }
void builtinFftStatementAlong(qExecutor& ex) { transformAlong(ex, 1, true); }
void builtinIfftStatementAlong(qExecutor& ex) { transformAlong(ex, -1, true); }

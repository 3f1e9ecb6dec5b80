// Handlers of AROOT, AINTEG, ADEFINT and ADERIV (sampled data y over
// abscissas x) and of ROOT, INTEG, DEFINT and DERIV (a formal expression of
// the program, evaluated by the numerical routines through nested runs of
// the interpreter: qExecutor::runNested behind qNestedEvaluator).
#include "interp/qnumericbuiltins.h"

#include "interp/qexfunction.h"
#include "values/qfuncref.h"
#include "values/qruntimeerror.h"

namespace {

using F = qBuiltinFrame;

constexpr double kDefaultTolerance = 1e-6;

// y and x of a sampled form: both vectors of one length of at least 2;
// x always Real, y Real too where realY is set.
bool sampleChecks(F& f, qVar* y, qVar* x, bool realY) {
    if (!y || !x) return f.error(RTE_STACK);
    if (!f.checkVar(y, F::Defined) || !f.checkVar(x, F::Defined)) return false;
    if (!f.checkVar(x, F::Numeric | F::RealOnly) || !f.checkVar(y, F::Numeric | (realY ? unsigned(F::RealOnly) : 0u)))
        return false;
    if (!f.checkVar(y, F::Vector) || !f.checkVar(x, F::Vector)) return false;
    if (y->dims[0] != x->dims[0] || y->dims[0] < 2) return f.error(RTE_LENGTH_MISMATCH, x);
    return true;
}

// The end of a sampled form: a routine that finds x not monotonic names x;
// any other outcome folds the floating-point faults.
void sampledEnd(F& f, qVar* x, qVar* r) {
    if (f.ex.errorCode == RTE_NOT_MONOTONIC) {
        f.ex.errorVarName = x->reportName();
        f.discard(r);
        return f.finish();
    }
    qPlaceOrDrop(f, r);
}

// AINTEG and ADERIV: y's shape, in place on a temporary y.
void sampledRunning(qExecutor& ex, bool integral) {
    F f(ex, 2);
    if (f.pending()) return f.finish();
    F::clearMathError();
    qVar* y = f.arg(0);
    qVar* x = f.arg(1);
    if (!sampleChecks(f, y, x, false)) return f.fail();
    qVar* r = ex.unaryResultTemp(y, 0);
    if (ex.errorCode > RTE_LAST_WARNING) {
        f.discard(r);
        return f.fail();
    }
    const double* xv = x->data->realData();
    if (!r) {
        if (integral) y->data->integSamplesInPlace(xv, y->dims, &ex.errorCode);
        else y->data->derivSamplesInPlace(xv, y->dims, &ex.errorCode);
    } else {
        if (integral) r->data->integSamples(*y->data, xv, r->dims, &ex.errorCode);
        else r->data->derivSamples(*y->data, xv, r->dims, &ex.errorCode);
    }
    sampledEnd(f, x, r);
}

// The tolerance argument i: omitted (a null item), 0 or less give the
// default. False after an error.
bool tolerance(F& f, int i, double* tol) {
    *tol = kDefaultTolerance;
    if (!qArgSlotExists(f, i)) return f.error(RTE_STACK);
    const qVar* t = f.arg(i);
    if (!t) return true;
    if (!f.checkVar(t, F::Defined | F::Numeric | F::RealOnly | F::Scalar)) return false;
    const double v = t->data->realValue();
    if (v > 0) *tol = v;
    return true;
}

// The formal-expression forms: result r (null: in place on the first
// argument), then `evaluate` with the function reference inside the scope.
template <class Evaluate> void formalEnd(F& f, qVar* r, Evaluate evaluate) {
    qExecutor& ex = f.ex;
    {
        qFormalExpressionScope scope(ex);
        if (!scope.ready()) {
            f.error(RTE_INTERNAL);
        } else {
            qNestedEvaluator evaluator(ex);
            qFuncRef ref;
            ref.evaluator = &evaluator;
            evaluate(ref);
        }
    }
    qPlaceOrDrop(f, r);
}

}  // namespace

void builtinARoot(qExecutor& ex) {
    F f(ex, 2);
    if (f.pending()) return f.finish();
    F::clearMathError();
    qVar* y = f.arg(0);
    qVar* x = f.arg(1);
    if (!sampleChecks(f, y, x, true)) return f.fail();
    qVar* r = f.newTemp(VT_REAL, 0, nullptr);
    if (!r) return f.fail();
    r->data->rootOfSamples(y->data->realData(), x->data->realData(), y->dims, &ex.errorCode);
    sampledEnd(f, x, r);
}

void builtinAInteg(qExecutor& ex) { sampledRunning(ex, true); }
void builtinADeriv(qExecutor& ex) { sampledRunning(ex, false); }

void builtinADefInt(qExecutor& ex) {
    const bool limits = ex.operand != 0;
    F f(ex, limits ? 4 : 2);
    if (f.pending()) return f.finish();
    F::clearMathError();
    qVar* y = f.arg(0);
    qVar* x = f.arg(1);
    if (!sampleChecks(f, y, x, true)) return f.fail();
    qVar* a = limits ? f.arg(2) : nullptr;
    qVar* b = limits ? f.arg(3) : nullptr;
    if (limits && (!f.check(2, F::Defined | F::Numeric | F::RealOnly | F::Scalar) ||
                   !f.check(3, F::Defined | F::Numeric | F::RealOnly | F::Scalar)))
        return f.fail();
    qVar* r = f.newTemp(VT_REAL, 0, nullptr);
    if (!r) return f.fail();
    r->data->defIntSamples(y->data->realData(), x->data->realData(), y->dims, a ? a->data : nullptr,
                           b ? b->data : nullptr, &ex.errorCode);
    sampledEnd(f, x, r);
}

void builtinRoot(qExecutor& ex) {
    F f(ex, 2);
    if (f.pending()) return f.finish();
    F::clearMathError();
    qVar* x0 = f.arg(0);
    if (x0 && x0->data && !f.checkVar(x0, F::Numeric | F::RealOnly)) return f.fail();
    qVar* r = ex.unaryResultTemp(x0, 0);
    double tol = kDefaultTolerance;
    if (ex.errorCode > RTE_LAST_WARNING || !tolerance(f, 1, &tol)) {
        f.discard(r);
        return f.fail();
    }
    formalEnd(f, r, [&](const qFuncRef& ref) {
        if (r && r->data) r->data->rootOfFunction(ref, *x0->data, r->dims, tol, &ex.errorCode);
        else if (!r) x0->data->rootOfFunctionInPlace(ref, x0->dims, tol, &ex.errorCode);
    });
}

void builtinInteg(qExecutor& ex) {
    F f(ex, 2);
    if (f.pending()) return f.finish();
    F::clearMathError();
    qVar* x = f.arg(0);
    if (x && x->data && !f.checkVar(x, F::Numeric | F::RealOnly)) return f.fail();
    qVar* r = ex.unaryResultTemp(x, 0);
    double tol = kDefaultTolerance;
    if (ex.errorCode <= RTE_LAST_WARNING && x->rank != 1) f.error(RTE_DIMENSION, x);
    if (ex.errorCode > RTE_LAST_WARNING || !tolerance(f, 1, &tol)) {
        f.discard(r);
        return f.fail();
    }
    qFuncContext ctx;
    ctx.err = &ex.errorCode;
    formalEnd(f, r, [&](const qFuncRef& ref) {
        if (r && r->data) r->data->integFunction(ref, *x->data, r->dims, tol, &ctx);
        else if (!r) x->data->integFunctionInPlace(ref, x->dims, tol, &ctx);
    });
}

void builtinDefInt(qExecutor& ex) {
    F f(ex, 3);
    if (f.pending()) return f.finish();
    F::clearMathError();
    qVar* a = f.arg(0);
    qVar* b = f.arg(1);
    if ((a && a->data && !f.checkVar(a, F::Numeric | F::RealOnly)) ||
        (b && b->data && !f.checkVar(b, F::Numeric | F::RealOnly)))
        return f.fail();
    qVar* r = ex.binaryResultTemp(a, b);
    double tol = kDefaultTolerance;
    if (ex.errorCode <= RTE_LAST_WARNING && a->rank != b->rank) f.error(RTE_DIMENSION, b);
    // Each lower limit pairs with its upper one: limit arrays of different
    // lengths (one of them empty, say) have no pairing.
    if (ex.errorCode <= RTE_LAST_WARNING && a->rank >= 1 && qVar::dimsDiffer(*a, *b)) f.error(RTE_LENGTH_MISMATCH, b);
    if (ex.errorCode > RTE_LAST_WARNING || !tolerance(f, 2, &tol)) {
        f.discard(r);
        return f.fail();
    }
    qFuncContext ctx;
    ctx.err = &ex.errorCode;
    qVar* target = r ? r : a;
    formalEnd(f, r, [&](const qFuncRef& ref) {
        // The copying form also in place: the lower limit is read before
        // each element is written.
        if (target->data) target->data->defIntFunction(ref, *a->data, *b->data, target->dims, tol, &ctx);
    });
}

void builtinDeriv(qExecutor& ex) {
    F f(ex, 1);
    if (f.pending()) return f.finish();
    F::clearMathError();
    qVar* x = f.arg(0);
    if (x && x->data && !f.checkVar(x, F::Numeric | F::RealOnly)) return f.fail();
    qVar* r = ex.unaryResultTemp(x, 0);
    if (ex.errorCode > RTE_LAST_WARNING) {
        f.discard(r);
        return f.fail();
    }
    formalEnd(f, r, [&](const qFuncRef& ref) {
        if (r && r->data) r->data->derivFunction(ref, *x->data, r->dims, &ex.errorCode);
        else if (!r) x->data->derivFunctionInPlace(ref, x->dims, &ex.errorCode);
    });
}

qFormalExpressionScope::qFormalExpressionScope(qExecutor& ex) : fn_(ex.currentInstance) {
    if (!fn_ || ex.operand < 0 || ex.operand >= fn_->code.formalListCount || !fn_->code.formalLists ||
        !fn_->formalArgument) {
        fn_ = nullptr;
        return;
    }
    qExOpList& code = fn_->code;
    first_ = code.first;
    current_ = code.current;
    position_ = code.position;
    nested_ = fn_->nested;
    code.first = code.current = code.formalLists[ex.operand];
    code.position = 0;
    fn_->nested = 1;
}

qFormalExpressionScope::~qFormalExpressionScope() {
    if (!fn_) return;
    fn_->nested = nested_;
    fn_->code.first = first_;
    fn_->code.current = current_;
    fn_->code.position = position_;
}

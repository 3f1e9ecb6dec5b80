// The built-in handler frame: argument checks in their fixed order, result
// temporaries, result placement and the floating-point fold.
#include "interp/qbuiltinframe.h"
#include "values/qmatherror.h"

#include "values/qmatherror.h"
#include "values/qruntimeerror.h"

#include <cmath>
#include <exception>

qBuiltinFrame::qBuiltinFrame(qExecutor& e, int argc)
    : ex(e), stack(*e.operandStack), argc_(argc), base_(e.operandStack->top - (argc - 1)) {}

bool qBuiltinFrame::check(int i, unsigned checks) {
    const qVar* v = arg(i);
    if (!v) return error(RTE_STACK);
    return checkVar(v, checks);
}

bool qBuiltinFrame::checkVar(const qVar* v, unsigned checks) {
    if (!v) return error(RTE_STACK);
    if ((checks & Defined) && !v->data) return error(RTE_UNDEFINED_VARIABLE, v);
    if ((checks & Numeric) && !qIsNumeric(v->type)) return error(RTE_TYPE, v);
    if ((checks & RealOnly) && v->type == VT_COMPLEX) return error(RTE_COMPLEX_ILLEGAL, v);
    if ((checks & Scalar) && v->rank != 0) return error(RTE_DIMENSION, v);
    if ((checks & Array) && v->rank == 0) return error(RTE_DIMENSION, v);
    if ((checks & Vector) && v->rank != 1) return error(RTE_DIMENSION, v);
    if ((checks & NonEmpty) && v->rank == 1 && v->dims && v->dims[0] == 0) return error(RTE_EMPTY_ARRAY, v);
    return true;
}

bool qBuiltinFrame::wholeNumber(int i, bool allowNegative, int32_t* value) {
    if (!check(i, Defined | Numeric | RealOnly | Scalar)) return false;
    const qVar* n = arg(i);
    const double v = n->data->realValue();
    const double f = std::floor(v);
    const double low = allowNegative ? -2147483648.0 : 0.0;
    if (v != f || f < low || f > 2147483647.0) return error(RTE_NON_INTEGER_ORDER, n);
    *value = static_cast<int32_t>(f);
    return true;
}

qVar* qBuiltinFrame::newTemp(int type, int rank, const uint32_t* dims, int kind) {
    qVar* v = qVar::allocate();
    if (!v) {
        error(RTE_OUT_OF_MEMORY);
        return nullptr;
    }
    int err = 0;
    v->initShaped(kind, type, rank, dims, &err);
    if (err) {
        qVar::destroy(v);
        error(err > RTE_LAST_WARNING ? err : RTE_OUT_OF_MEMORY);
        return nullptr;
    }
    track(v);
    return v;
}

qVar* qBuiltinFrame::newScalar(int type) {
    if (qVar* p = stack.takeTemp(type)) {
        track(p);
        return p;
    }
    return newTemp(type, 0, nullptr);
}

qVar* qBuiltinFrame::newLike(const qVar* like, int type) {
    qVar* v = qVar::allocate();
    if (!v) {
        error(RTE_OUT_OF_MEMORY);
        return nullptr;
    }
    int err = 0;
    v->initLike(like, type, &err);
    if (err) {
        qVar::destroy(v);
        error(err > RTE_LAST_WARNING ? err : RTE_OUT_OF_MEMORY);
        return nullptr;
    }
    track(v);
    return v;
}

void qBuiltinFrame::releaseUnplaced() {
    // On the normal way out every result was placed or discarded, or the
    // handler handed it on itself: only an exception leaves any to free.
    if (std::uncaught_exceptions() == 0) return;
    for (qVar*& v : made_) stack.releaseUnlessHeld(v);
}

void qBuiltinFrame::place(qVar* r) {
    untrack(r);
    // With fewer items than arguments the first argument's place is the
    // bottom of the stack.
    const int at = base_ < 0 ? 0 : base_;
    while (stack.top > at) stack.pop();
    if (!r) return;
    if (stack.top < at) {
        // Nothing to replace: the result still takes the place, so that the
        // statement finds one item (the stack is never empty of a result).
        if (!stack.push(r)) qVar::destroy(r);
        return;
    }
    qVar* old = stack.items[at];
    stack.items[at] = r;
    if (old && old != r) stack.release(old);
}

void qBuiltinFrame::placeLast() {
    if (argc_ < 2 || base_ < 0 || stack.top <= base_) return place(nullptr);
    qVar* last = stack.items[stack.top];
    stack.items[stack.top--] = nullptr;
    place(last);
}

void qBuiltinFrame::dropAll() {
    const int at = base_ < 0 ? 0 : base_;
    while (stack.top >= at) stack.pop();
}

void qBuiltinFrame::clearMathError() { qMathErrorCell() = 0; }

void qBuiltinFrame::fold() {
    int32_t& cell = qMathErrorCell();
    if (cell != 0) {
        if (ex.errorCode >= 0 && ex.errorCode < RTE_FIRST_FATAL) ex.errorCode = cell;
        cell = 0;
    }
    ex.takeFpuStatus();
}

bool qBuiltinFrame::pushTemp(qVar* v) {
    untrack(v);
    if (stack.push(v)) return true;
    if (v && v->isTemporary()) qVar::destroy(v);
    return error(RTE_STACK);
}

// The built-in handler frame: argument checks in their fixed order, result
// temporaries, result placement and the floating-point fold.
#include "interp/qbuiltinframe.h"
#include "values/qmatherror.h"

#include "values/qmatherror.h"
#include "values/qruntimeerror.h"

#include <cmath>

qBuiltinFrame::qBuiltinFrame(qExecutor& e, int argc)
    : ex(e), stack(*e.operandStack), owner_(*e.operandStack), argc_(argc), base_(e.operandStack->top - (argc - 1)) {}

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

// A record held by the frame before its value is made: making the value
// may throw. Null with error 35 when it cannot be allocated.
qVar* qBuiltinFrame::newRecord() {
    qVar* v = qVar::allocate();
    if (!v) {
        error(RTE_OUT_OF_MEMORY);
        return nullptr;
    }
    stack.hold(v);
    return v;
}

qVar* qBuiltinFrame::newTemp(int type, int rank, const uint32_t* dims, int kind) {
    qVar* v = newRecord();
    if (!v) return nullptr;
    int err = 0;
    v->initShaped(kind, type, rank, dims, &err);
    if (err) {
        discard(v);
        error(err > RTE_LAST_WARNING ? err : RTE_OUT_OF_MEMORY);
        return nullptr;
    }
    return v;
}

qVar* qBuiltinFrame::newScalar(int type) {
    if (qVar* p = stack.takeTemp(type)) {
        stack.hold(p);
        return p;
    }
    return newTemp(type, 0, nullptr);
}

qVar* qBuiltinFrame::newLike(const qVar* like, int type) {
    qVar* v = newRecord();
    if (!v) return nullptr;
    int err = 0;
    v->initLike(like, type, &err);
    if (err) {
        discard(v);
        error(err > RTE_LAST_WARNING ? err : RTE_OUT_OF_MEMORY);
        return nullptr;
    }
    return v;
}

void qBuiltinFrame::place(qVar* r) {
    handOn(r);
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
    if (stack.push(v)) {
        handOn(v);
        return true;
    }
    discard(v);
    return error(RTE_STACK);
}

// The string and parity built-ins: STRLEN, STRUPPER, STRLOWER, STRPOS,
// STRSUB, STRINS, STRDEL, STRTONUM, NUMTOSTR, ODD and EVEN. The handlers
// check the arguments on the frame (qBuiltinFrame) and call one value
// operation; the string work itself, positions out of range included, is
// the string kinds' (qStr, qStrArray). None folds floating-point status but
// ODD and EVEN.
#include "interp/qstringbuiltins.h"

#include "foundation/qmemory.h"
#include "interp/qbuiltinframe.h"
#include "values/qruntimeerror.h"

#include <cfenv>
#include <cstdint>
#include <initializer_list>

namespace {

using F = qBuiltinFrame;

qDims dimsOf(const qVar* v) { return v && v->rank > 0 ? v->dims : nullptr; }

// The common checks of several arguments, one check over all of them before
// the next: first every argument present (36), then every one defined (26).
bool presentAndDefined(F& f, std::initializer_list<int> args) {
    for (int i : args)
        if (f.missing(i)) return f.error(RTE_STACK);
    for (int i : args)
        if (!f.check(i, F::Defined)) return false;
    return true;
}

// Argument i of type String (wantString) or Real, else 25 naming it.
bool typed(F& f, int i, bool wantString) {
    const qVar* v = f.arg(i);
    const bool ok = wantString ? v->type == VT_STRING : (v->type == VT_REAL || v->type == VT_INTEGER);
    return ok || f.error(RTE_TYPE, v);
}

// A further argument is a scalar, applied to every element of s, or an array
// of s's rank; anything else is 8 naming it.
bool shaped(F& f, int i, const qVar* s) {
    const qVar* v = f.arg(i);
    return v->rank == 0 || v->rank == s->rank || f.error(RTE_DIMENSION, v);
}

// The function forms: a new temporary shaped like the first argument with
// the result type (never in place), filled by `work`, put where the first
// argument was.
template <typename Work>
void finishFunction(F& f, int resultType, Work work) {
    qVar* r = f.newLike(f.arg(0), resultType);
    if (!r) return f.finish();
    work(*r->data);
    if (f.pending()) {
        f.discard(r);
        return f.finish();
    }
    f.place(r);
}

// STRLEN, STRUPPER, STRLOWER, STRTONUM: one String argument.
template <typename Work>
void oneStringFunction(qExecutor& ex, int resultType, Work work) {
    F f(ex, 1);
    if (f.pending()) return f.finish();
    ex.errorVarName = nullptr;
    if (!presentAndDefined(f, {0}) || !typed(f, 0, true)) return f.finish();
    const qVar* s = f.arg(0);
    finishFunction(f, resultType, [&](qData& r) { work(r, *s->data, dimsOf(s)); });
}

// A statement that changes a program's String variable: the views bound to
// it must redraw.
void markChanged(qVar* s) {
    if (s && !s->isTemporary()) s->markChanged();
}

// The texts of strings are not blocks of the allocation point: the
// lengths STRLEN asks for are held to the run's memory budget here, so that
// STRLEN(s, 1e10) is the allocation error and not a process that takes all
// the memory.
bool lengthsFitTheBudget(const qVar* s, const qVar* n) {
    const std::uint64_t budget = qMemBudget();
    if (budget == 0 || !s->data || !n->data) return true;
    const uint32_t count = s->elementCount();
    const uint32_t lengths = n->rank > 0 ? n->elementCount() : 1;
    long double total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const double want = n->rank > 0 ? (i < lengths ? n->data->realAt(i) : 0.0) : n->data->realValue();
        if (want > 0) total += want;
    }
    return total + static_cast<long double>(qMemHeldBytes()) <= static_cast<long double>(budget);
}

void strLenStatement(qExecutor& ex) {
    F f(ex, 2);
    if (!f.pending()) {
        ex.errorVarName = nullptr;
        if (presentAndDefined(f, {0, 1}) && typed(f, 0, true) && typed(f, 1, false) && shaped(f, 1, f.arg(0))) {
            qVar* s = f.arg(0);
            const qVar* n = f.arg(1);
            if (!lengthsFitTheBudget(s, n)) {
                f.error(RTE_OUT_OF_MEMORY, s);
            } else {
                s->data->setLength(*n->data, dimsOf(s), dimsOf(n));
                markChanged(s);
            }
        }
    }
    f.dropAll();
}

// ODD and EVEN: a Boolean shaped like x from the test result maker.
void parity(qExecutor& ex, bool odd) {
    F f(ex, 1);
    if (f.pending()) return f.finish();
    F::clearMathError();
    ex.errorVarName = nullptr;
    if (!f.check(0, F::Defined | F::Numeric)) return f.fail();
    qVar* x = f.arg(0);
    qVar* r = ex.testResultTemp(x);
    if (!r) return f.fail();
    // An empty x gives an empty result, which has no value to fill.
    if (r->data) {
        if (odd) r->data->isOdd(*x->data, dimsOf(x));
        else r->data->isEven(*x->data, dimsOf(x));
    }
    f.place(r);
    f.fold();
}

}  // namespace

void builtinStrLen(qExecutor& ex) {
    if (ex.operand != 0) return strLenStatement(ex);
    oneStringFunction(ex, VT_REAL, [](qData& r, const qData& s, qDims d) { r.strLen(s, d); });
}

void builtinStrUpper(qExecutor& ex) {
    oneStringFunction(ex, VT_STRING, [](qData& r, const qData& s, qDims d) { r.strUpper(s, d); });
}

void builtinStrLower(qExecutor& ex) {
    oneStringFunction(ex, VT_STRING, [](qData& r, const qData& s, qDims d) { r.strLower(s, d); });
}

void builtinStrToNum(qExecutor& ex) {
    oneStringFunction(ex, VT_REAL, [](qData& r, const qData& s, qDims d) { r.strToNum(s, d); });
    // Reading "1e999" raises overflow: a text that reads as infinity is no
    // fault of the program's arithmetic.
    std::feclearexcept(FE_ALL_EXCEPT);
}

void builtinNumToStr(qExecutor& ex) {
    F f(ex, 1);
    if (f.pending()) return f.finish();
    ex.errorVarName = nullptr;
    if (!f.check(0, F::Defined | F::Numeric)) return f.finish();
    const qVar* x = f.arg(0);
    finishFunction(f, VT_STRING, [&](qData& r) { x->data->numToStr(r, dimsOf(x)); });
}

void builtinStrPos(qExecutor& ex) {
    F f(ex, 2);
    if (f.pending()) return f.finish();
    ex.errorVarName = nullptr;
    if (!presentAndDefined(f, {0, 1}) || !typed(f, 0, true) || !typed(f, 1, true) || !shaped(f, 1, f.arg(0)))
        return f.finish();
    const qVar* s = f.arg(0);
    const qVar* t = f.arg(1);
    finishFunction(f, VT_REAL, [&](qData& r) { r.strPos(*s->data, *t->data, dimsOf(s), dimsOf(t)); });
}

void builtinStrSub(qExecutor& ex) {
    const bool counted = ex.operand != 0;
    F f(ex, counted ? 3 : 2);
    if (f.pending()) return f.finish();
    ex.errorVarName = nullptr;
    const bool ok = counted ? presentAndDefined(f, {0, 1, 2}) : presentAndDefined(f, {0, 1});
    if (!ok || !typed(f, 0, true) || !typed(f, 1, false) || (counted && !typed(f, 2, false)) ||
        !shaped(f, 1, f.arg(0)) || (counted && !shaped(f, 2, f.arg(0))))
        return f.finish();
    const qVar* s = f.arg(0);
    const qVar* p = f.arg(1);
    const qVar* n = counted ? f.arg(2) : nullptr;
    finishFunction(f, VT_STRING, [&](qData& r) {
        r.strSub(*s->data, *p->data, n ? n->data : nullptr, dimsOf(s), dimsOf(p), dimsOf(n));
    });
}

void builtinStrIns(qExecutor& ex) {
    F f(ex, 3);
    if (!f.pending()) {
        ex.errorVarName = nullptr;
        if (presentAndDefined(f, {0, 1, 2}) && typed(f, 0, true) && typed(f, 1, false) && typed(f, 2, true) &&
            shaped(f, 1, f.arg(0)) && shaped(f, 2, f.arg(0))) {
            qVar* s = f.arg(0);
            const qVar* p = f.arg(1);
            const qVar* t = f.arg(2);
            s->data->strIns(*p->data, *t->data, dimsOf(s), dimsOf(p), dimsOf(t));
            markChanged(s);
        }
    }
    f.dropAll();
}

void builtinStrDel(qExecutor& ex) {
    const bool counted = ex.operand != 0;
    F f(ex, counted ? 3 : 2);
    if (!f.pending()) {
        ex.errorVarName = nullptr;
        // The count, on top, is checked first.
        bool ok = !counted || (f.check(2, F::Defined) && typed(f, 2, false));
        ok = ok && presentAndDefined(f, {0, 1}) && typed(f, 0, true) && typed(f, 1, false) &&
             shaped(f, 1, f.arg(0)) && (!counted || shaped(f, 2, f.arg(0)));
        if (ok) {
            qVar* s = f.arg(0);
            const qVar* p = f.arg(1);
            const qVar* n = counted ? f.arg(2) : nullptr;
            s->data->strDel(*p->data, n ? n->data : nullptr, dimsOf(s), dimsOf(p), dimsOf(n));
            markChanged(s);
        }
    }
    f.dropAll();
}

void builtinOdd(qExecutor& ex) { parity(ex, true); }
void builtinEven(qExecutor& ex) { parity(ex, false); }

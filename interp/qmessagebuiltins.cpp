// The message built-ins over the message kinds of foundation/qmessage.h. The
// arguments are the title (below) and the text (on top), String scalars;
// every check is made over both before the next (36, 26, 25, 8).
#include "interp/qmessagebuiltins.h"

#include "foundation/qmessage.h"
#include "interp/qbuiltinframe.h"
#include "values/qruntimeerror.h"

namespace {

using F = qBuiltinFrame;

// Separate loops keep the order of errors independent of argument position: with a numeric title
// and an undefined text, the undefined text is reported, not the title's type. On false the error
// is already set, so callers only clean up.
bool checkMessageArgs(F& f) {
    for (int i = 0; i < 2; ++i)
        if (f.missing(i)) return f.error(RTE_STACK);
    for (int i = 0; i < 2; ++i)
        if (!f.check(i, F::Defined)) return false;
    for (int i = 0; i < 2; ++i)
        if (f.arg(i)->type != VT_STRING) return f.error(RTE_TYPE, f.arg(i));
    for (int i = 0; i < 2; ++i)
        if (!f.check(i, F::Scalar)) return false;
    return true;
}

template <typename Box>
void showOnly(qExecutor& ex) {
    // Constructing the temporary box shows it. The boxes take the text first, hence argument 1
    // before argument 0.
    F f(ex, 2);
    if (!f.pending()) {
        ex.errorVarName = nullptr;
        if (checkMessageArgs(f)) Box(f.arg(1)->data->stringValue(), f.arg(0)->data->stringValue());
    }
    // Reached on every path, so the two operands leave the stack even after an error.
    f.dropAll();
}

// The questions: the pressed button becomes 1, -1 or 0.
template <typename Box>
void ask(qExecutor& ex) {
    const bool function = ex.operand != 0;
    F f(ex, 2);
    if (f.pending()) return function ? f.finish() : f.dropAll();
    ex.errorVarName = nullptr;
    qVar* r = nullptr;
    // The result is made before the question is shown, so a failed allocation ends the call
    // without asking the user. From here a failing path must discard it.
    if (function) {
        r = f.newScalar(VT_REAL);
        if (!r) return f.finish();
    }
    if (!checkMessageArgs(f)) {
        f.discard(r);
        return function ? f.finish() : f.dropAll();
    }
    const Box box(f.arg(1)->data->stringValue(), f.arg(0)->data->stringValue());
    // The statement form still asks, but the answer is ignored.
    if (!function) return f.dropAll();
    double answer = 0.0;
    // Cancel matches neither branch and keeps 0.0.
    if (box.yes() || box.ok()) answer = 1.0;
    else if (box.no()) answer = -1.0;
    r->data->setReal(answer);
    f.place(r);
}

}  // namespace

// These three never read the operand, so they have no function form.
void builtinMessage(qExecutor& ex) { showOnly<qIMessage>(ex); }
void builtinWMessage(qExecutor& ex) { showOnly<qEMessage>(ex); }
void builtinSMessage(qExecutor& ex) { showOnly<qHMessage>(ex); }
void builtinYNMessage(qExecutor& ex) { ask<qYNMessage>(ex); }
void builtinYNCMessage(qExecutor& ex) { ask<qYNCMessage>(ex); }
void builtinOCMessage(qExecutor& ex) { ask<qOKCMessage>(ex); }

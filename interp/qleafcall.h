// Calls of leaf functions: a program function whose whole body is RETURN of
// real arithmetic (+ - * / MOD) over its parameters and the module's
// constants - f(x) = x * 0.5 + 1 - makes no frame worth entering; nor does
// one whose body first assigns such arithmetic to locals of its own, each
// assigned before it is read (t = a * b / RETURN t + 1). Its code
// is read once into a leaf plan (the postfix steps of its expression and
// the line marks passed before them), and the interpreter loop's quick
// path computes a call of it from the arguments on the caller's stack (a
// statement's plan, interp/qquickplan.h, from its registers),
// leaving what entering, binding, the line marks and the return would
// leave: the result item, the result variable's kind and change mark, the
// function's last line, the run state and the clock's mark count.
//
// The loop takes this way only where the instructions themselves would run
// on the quick path without a stop: no error pending or latched, no flag
// up, no breakpoints or stepping, line marks left before a clock reading,
// every argument and constant a plain real scalar, every local it assigns
// a real scalar variable already (as the loop's quick assignment needs),
// every step's result finite. Otherwise the call is entered as any other,
// with nothing done. A computed call leaves in its locals what the
// assignments would: the value last assigned, marked changed.
#pragma once

#include <cstdint>

class qExFunction;
struct qVar;

struct qLeafStep {
    // kPushParam, kPushConstant, kPushLocal, kAssignLocal, or the opcode of
    // the operator (OP_ADD to OP_MOD).
    int16_t op;
    // The parameter (1 to n) or the module constant pushed, or the local's
    // place in the plan's list of locals.
    int16_t index;
};

struct qLeafPlan {
    static constexpr int16_t kPushParam = -1;
    static constexpr int16_t kPushConstant = -2;
    static constexpr int16_t kPushLocal = -3;    // a local the plan assigned before
    static constexpr int16_t kAssignLocal = -4;  // the one item on the stack to a local
    static constexpr int kMaxSteps = 31;
    static constexpr int kMaxDepth = 8;
    static constexpr int kMaxLocals = 4;

    int16_t paramCount = 0;
    // Line marks the code passes before its expression, and the line the
    // last of them sets (the function's current line while it runs).
    int16_t marks = 0;
    int32_t lastLine = 0;
    int16_t stepCount = 0;
    int16_t depth = 0;  // most items the expression has on the stack
    // The locals the code assigns (their indexes among the function's
    // variables), by their place in the plan's list.
    int16_t localCount = 0;
    int16_t locals[kMaxLocals] = {};
    qLeafStep steps[kMaxSteps] = {};
};

// Whether local variable v may take the values a computed call assigns to
// it: a real scalar variable of the program, as the quick assignment needs.
bool qLeafLocalTakesReals(const qVar* v);

// The leaf plan of f, read from its code the first time it is asked for
// (kept with f); null when f is not a leaf function.
const qLeafPlan* qLeafPlanOf(qExFunction& f);

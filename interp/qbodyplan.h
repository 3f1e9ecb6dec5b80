// Recursive functions over real scalars run as body plans.
//
// A function such as fib(n) = IF n < 2 THEN n ELSE fib(n - 1) + fib(n - 2)
// spends nearly all of its time entering and leaving its own activations:
// each call takes a recursion copy, binds a temporary, passes line marks,
// dispatches a dozen instructions and hands its result back. When the
// whole body is line marks, pushes of its parameters and of real
// constants, + - * / MOD, comparisons that jump, jumps, calls of the
// function itself and RETURN of a value, its code is read once into a body
// plan (kept with the function), and the loop runs a call of it - with
// every call it makes, to any depth - as the plan, on plain doubles: a
// slot per parameter and per operand of each activation, no instance, no
// temporary, no dispatch of the general loop.
//
// The activations the plan keeps in its own slots become real ones again
// whenever anything but plain arithmetic is to happen: at the line mark
// that ends the time slice, before an instruction whose result is not
// finite or whose comparison meets a NaN (the instructions then compute it
// again and report what they find), before a call the recursion budget has
// no room for, at anything the plan does not run. Each activation is then
// made as the calls would have made it - a recursion copy charged to the
// budget, its arguments bound, its line, its place in the code, the items
// on its operand stack - so that the inspector, the error lines, pause,
// stop and the budget's stack error see exactly what entering every call
// would have left, and the loop goes on from there.
//
// The loop takes this way only where the instructions themselves would run
// on the quick path without a stop: no error pending or latched, no flag
// up, no breakpoints, stepping or nested run, the slice's deadline set.
#pragma once

#include <cstdint>
#include <vector>

class qExecutor;
class qExFunction;

struct qBodyStep {
    enum Kind : uint8_t { kLine, kBind, kParam, kConstant, kArith, kCompareJump, kJump, kCall, kReturnValue, kStop };
    uint8_t kind = kStop;
    // kCompareJump: jump when the comparison is true (the jump that
    // follows it is OP_JUMP_IF_TRUE).
    uint8_t jumpIfTrue = 0;
    int16_t op = 0;       // the opcode (the comparison's for kCompareJump)
    int16_t operand = 0;  // the line, parameter, constant or called entry
    int16_t depth = 0;    // items on the operand stack before the step
    // Where a jump goes (an op index); for kConstant the constant's place
    // in the plan's list.
    int16_t target = 0;
};

struct qBodyPlan {
    static constexpr int kMaxDepth = 8;
    static constexpr int kMaxConstants = 16;
    // What an operand-stack item is, by slot: a temporary an operator
    // made, a temporary a call returned, parameter i (kParamBase + i), or
    // module constant c (-1 - c).
    static constexpr int16_t kTemp = 0;
    static constexpr int16_t kCallResult = 1;
    static constexpr int16_t kParamBase = 1;

    int16_t paramCount = 0;
    int16_t maxDepth = 0;
    int16_t bindAt = 0;  // the op index of OP_BIND_PARAMS
    int16_t callEntry = -1;  // the function-table entry the calls name
    std::vector<qBodyStep> steps;   // one per op of the function's code
    std::vector<int16_t> slots;     // kMaxDepth per op: its items, bottom first
    std::vector<int16_t> constants; // the module constants the code pushes
    // Times the plan stopped at something it does not run (not the end of
    // a slice); past a few the function's calls are entered again.
    int32_t stops = 0;

    const int16_t* slotsAt(int index) const { return slots.data() + index * kMaxDepth; }
};

// The body plan of f (its code, kept with f), read the first time it is
// asked for; null when f's body is not one.
const qBodyPlan* qBodyPlanOf(qExFunction& f);

// The loop's registers as the plan takes and leaves them.
struct qBodyRun {
    int marksLeft;  // line marks that may pass without a clock reading
    int markless;   // jumps since the last line mark
    bool sliceDue;  // out: stopped for a slice point (too long without a mark)
};

// Runs the current instance - a function with a body plan, its arguments
// just bound, its reader at the op after the binding - as the plan, until
// it reaches its RETURN of a value (the value then on its operand stack)
// or the plan stops; every activation the plan holds then is made real and
// the innermost becomes the current instance, its reader at the op where
// the loop goes on. False, with nothing done, when the call cannot run as
// the plan.
bool qRunBodyPlan(qExecutor& ex, qBodyRun& r, int* runState);

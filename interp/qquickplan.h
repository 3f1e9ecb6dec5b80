// The interpreter loop's fast lane for statements over real scalars.
//
// A statement such as `s = s + i * 0.5` (or `s = s + f(i)` with f a leaf
// function, interp/qleafcall.h) is five or six instructions of the
// compiled code: pushes, operators and an assignment, each dispatched and
// checked by the loop on its own. The first time the loop meets such a
// statement, it is translated once into a plan: the variables it reads,
// its arithmetic, and where it stores or jumps. Running the plan costs one
// dispatch; its variables are checked the first time it runs in a call of
// the runner (nothing a plan does can change them). Plans are kept
// with the chunk of code they were made from (compiled code never changes
// once built), linked to the plans that follow them, so that a loop of
// such statements runs from plan to plan without the loop's general
// machinery.
//
// A plan is run only when it runs exactly as the instructions would:
// every variable a plain real scalar of the program, every result finite,
// and the operand stack with room for what the instructions would push.
// Otherwise the loop runs the instructions themselves, from the
// statement's first one, with nothing of the statement done.
#pragma once

#include "interp/qexop.h"

#include <cmath>
#include <cstdint>
#include <cstring>

class qExecutor;
class qData;

// The virtual table of a value object: the fast lanes work on the double of
// a qReal (and the byte of a qBool) only when the object is exactly one.
inline const void* qVtableOf(const qData* d) {
    const void* p;
    std::memcpy(&p, static_cast<const void*>(d), sizeof p);
    return p;
}
const void* qRealVtable();
const void* qBoolVtable();
const void* qRealArrayVtable();

// fmod(x, y), bit for bit, without the maths library's general loop when
// both are whole numbers below 2^53 (the usual i MOD 3). The quotient is
// then found by one division: x / y = q + r / y lies at least 1 / |y| from
// the next whole number, and its rounding error is below |x / y| 2^-53,
// which is less than that while |x| < 2^53; so trunc(x / y) is q exactly,
// q y (of magnitude at most |x|) is exact and so is x - q y. Cheaper than
// a 64-bit integer division. The remainder takes x's sign, a zero too.
inline double qQuickFmod(double x, double y) {
    constexpr double kExact = 9007199254740992.0;  // 2^53
    // Quiet comparisons: a NaN raises no flag here, as in fmod.
    if (std::isless(std::fabs(x), kExact) && std::isless(std::fabs(y), kExact) && y != 0) {
        const auto a = static_cast<int64_t>(x);
        const auto b = static_cast<int64_t>(y);
        if (static_cast<double>(a) == x && static_cast<double>(b) == y) {
            const auto q = static_cast<double>(static_cast<int64_t>(x / y));
            const double r = x - q * y;
            return r != 0 ? r : std::copysign(0.0, x);
        }
    }
    return std::fmod(x, y);
}

// One of + - * / MOD on two reals, as the instruction of that code computes
// it; any other code divides.
inline double qQuickArith(int op, double x, double y) {
    switch (op) {
    case OP_ADD: return x + y;
    case OP_SUB: return x - y;
    case OP_MUL: return x * y;
    case OP_MOD: return qQuickFmod(x, y);
    default: return x / y;
    }
}

// The loop's registers as the plan runner takes and leaves them.
struct qQuickRun {
    qExOpArray* chunk;  // in: the reader's chunk; out: the chunk stopped in
    int index;          // in: the op to start at; out: the op stopped at
    int room;           // items the operand stack can still take
    int indexRoom;      // entries the index stack can still take
    int marksLeft;      // line marks that may pass without a clock reading
    int markless;       // jumps and plans since the last line mark
    // No invalid-operation, zero-divide or overflow flag is up (in: known
    // to the loop; out: known to the runner).
    bool flagsClear;
    bool bailed;        // out: stopped at a statement it could not run
    bool sliceDue;      // out: stopped for a slice point (too long without a mark)
};

// Jumps or plans without a line mark between them after which the loop
// takes a slice point where it stands, so that a loop with no mark in it
// (10: GOTO 10) still ends its slices and answers a break.
inline constexpr int qMarklessStepsPerCheck = 1 << 16;

// With a clock whose readings may be spaced, line marks that pass after a
// reading before the next one (the loop's and the body plans' alike).
inline constexpr int qQuickMarksPerReading = 128;

// Runs plans from r.chunk/r.index on until one cannot run (bailed; its
// statement has not started) or a line mark must go to the loop (it has
// not run either). `labels` is the op list whose jump targets the code
// uses. Arithmetic runs only with the floating-point flags found clear
// (an older flag is the instructions' to report): the flags that finite
// results leave up are then only underflow or inexact, which are no
// program error.
void qRunQuickPlans(qExecutor& ex, const qExOpList& labels, qQuickRun& r, int* runState);

// Frees the plans made from a chunk (its destructor calls this).
void qDestroyQuickPlans(qQuickPlanTable* table);

// qBuiltinFrame: the frame every built-in handler keeps. It reads the
// handler's arguments in place on the operand stack, makes the common checks
// in their fixed order, makes result temporaries, puts the result where the
// first argument was and folds floating-point faults into the error code.
// It is the result owner (qexstack.h) of the handler: every result made
// while it is open, by its makers or the executor's, is given back when an
// exception leaves the handler before the result was placed or discarded.
// Leans on qExecutor (error registers, result makers), qExStack and qVar.
//
// Adding a handler:
//   1. Write `void fooHandler(qExecutor& ex)` in its family's file:
//
//        void fooHandler(qExecutor& ex) {
//            qBuiltinFrame f(ex, 2);               // two arguments, the last on top
//            if (f.pending()) return f.finish();   // an error of 5 or more: no work
//            qBuiltinFrame::clearMathError();      // when it computes in floating point
//            qVar* a = f.arg(0);                   // the first argument (deepest)
//            if (!f.check(0, qBuiltinFrame::Numeric | qBuiltinFrame::RealOnly))
//                return f.fail();                  // one item left, the fold made
//            qVar* r = f.newScalar(VT_REAL);       // null (and 35) when out of memory
//            ... compute into r ...
//            f.place(r);                           // r where a was, the rest popped
//            f.fold();                             // math-error cell, then x87 flags
//        }
//
//      A handler leaves exactly one item where its first argument was on
//      every path, errors included (none for a statement such as
//      RANDOMIZE: use argc 1 and `f.dropAll()`). `f.fail()` is `finish`
//      followed by `fold`; handlers that compute nothing in floating point
//      call `f.finish()` instead.
//   2. Declare it in the family header and give it its opcode's row in
//      interp/qbuiltintable.cpp (the table is constant data: the handlers
//      are there as soon as the interpreter library is linked).
#pragma once

#include "interp/qexecutor.h"
#include "interp/qexstack.h"
#include "interp/qvar.h"

#include <cstdint>

class qBuiltinFrame {
public:
    // The common checks, made by `check` in this order (missing, 36, always
    // first).
    enum Check : unsigned {
        Defined = 0x01,   // 26 "Undefined variable"
        Numeric = 0x02,   // 25 "Type error": String, Boolean, File
        RealOnly = 0x04,  // 6 "Complex is illegal"
        Scalar = 0x08,    // 8 "Dimension error": an array where a scalar is needed
        Array = 0x10,     // 8: a scalar where an array is needed
        Vector = 0x20,    // 8: anything but rank 1
        NonEmpty = 0x40,  // 29 "Array is empty": a vector of length 0
    };

    qBuiltinFrame(qExecutor& ex, int argc);
    qBuiltinFrame(const qBuiltinFrame&) = delete;
    qBuiltinFrame& operator=(const qBuiltinFrame&) = delete;

    qExecutor& ex;
    qExStack& stack;

private:
    // Every result the handler makes while the frame is open (with the
    // frame's makers or the executor's result routines) is held here until
    // it is placed, discarded or handed on; when an exception (memory the
    // run cannot have) leaves the handler, the ones still held go back.
    qResultOwner owner_;

public:

    // An error of 5 or more is pending: the handler does no work.
    bool pending() const { return ex.errorCode > RTE_LAST_WARNING; }
    int argc() const { return argc_; }
    // Argument i counted from the first (deepest, 0) to the last (top);
    // null when the stack holds no item there.
    qVar* arg(int i) const {
        const int at = base_ + i;
        return at >= 0 && at <= stack.top ? stack.items[at] : nullptr;
    }
    bool missing(int i) const { return !arg(i); }

    // Sets the error code and the name of the argument it is about (null:
    // none); answers false so that checks read `if (!...) return f.fail();`.
    bool error(int code, const qVar* about = nullptr) {
        ex.fail(code, about);
        return false;
    }
    // The checks of `checks` on argument i, in the fixed order; the missing
    // argument check (36) is always made. False after the first that fails.
    bool check(int i, unsigned checks);
    // The same on a variable that is not an argument (never missing).
    bool checkVar(const qVar* v, unsigned checks);
    // Argument i as a whole number (an order, a power of ten): defined (26),
    // numeric (25), not Complex (6), a scalar (8), then 22 "Non-integer
    // order" when it is not whole, or negative while `allowNegative` is
    // false, or outside the int32 range. Each names the argument.
    bool wholeNumber(int i, bool allowNegative, int32_t* value);

    // ------------------------------------------------------------ results
    // A new temporary (kind 2 unless given) or a pooled scalar; null with
    // error 35 when it cannot be allocated.
    qVar* newTemp(int type, int rank, const uint32_t* dims, int kind = VK_VARIABLE);
    qVar* newScalar(int type);
    qVar* newLike(const qVar* like, int type);
    // A result temporary that will not be used: back to its pool or freed.
    void discard(qVar*& r) {
        if (r) stack.release(r);
        r = nullptr;
    }
    // r handed on by the handler's own code (taken over by a variable,
    // left on the stack by hand): the frame no longer gives it back.
    void handOn(const qVar* r) { stack.forgetMade(r); }

    // Puts r where the first argument was (a temporary there is released,
    // a program variable just dropped) and pops every item above it. With r
    // null the work was done in place: only the pops. The stack ends one
    // item deep from the first argument's place.
    void place(qVar* r);
    void finish() { place(nullptr); }
    // The last argument takes the first argument's place (its own item is
    // taken off the top first); the items between are popped.
    void placeLast();
    // A statement with no result: pops every argument.
    void dropAll();

    // ------------------------------------------------- floating-point fold
    // Before the work of a handler that computes in floating point.
    static void clearMathError();
    // After it (and on its error paths): a non-zero math-error cell becomes
    // the error code, then the x87 flags are read, so that an overflow or
    // zero-divide flag overrides the cell's code.
    void fold();
    // finish() then fold(): the error exit of a computing handler.
    void fail() {
        finish();
        fold();
    }

    // A scalar Real temporary pushed above the top (36 when the stack is
    // full): handlers that push an intermediate.
    bool pushTemp(qVar* v);

private:
    qVar* newRecord();

    int argc_;
    int base_;  // stack index of the first argument (below 0 when missing)
};

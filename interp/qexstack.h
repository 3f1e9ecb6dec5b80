// The two stacks of a function instance: the operand stack with its pools of
// recycled scalar temporaries, and the index stack of pending index lists.
#pragma once

#include "interp/qvar.h"

#include <cstdint>

// Scalar temporaries that a full pool could not take, for a pool that is
// empty: the pools of one function's activations (a recursion) fill and
// drain unevenly, and without this reserve every call would make and
// destroy temporaries. Shared by all stacks (one thread runs them all);
// bounded, and emptied when the process ends.
class qScalarReserve {
public:
    // A kept temporary of that type (Boolean, Real, Complex), or null.
    static qVar* take(int type);
    // Keeps a scalar temporary of a pooled type; false when there is no
    // room (the caller destroys it).
    static bool keep(qVar* v);
    // Destroys every kept temporary.
    static void clear();
};

class qExStack;

// The temporaries an instruction or a built-in has made and not yet handed
// on. Every maker of results (the executor's result routines, the built-in
// frame's, the loop's) registers what it makes with the innermost owner open
// on the operand stack it works on; a temporary leaves its owner when the
// stack takes it back (recycle, release, pop) or when the maker's code hands
// it on (a frame's place). Memory the run cannot have throws std::bad_alloc
// from anywhere inside the value work; the owners the exception leaves then
// give back what they still hold and the stack does not, so that nothing a
// failed built-in or operator made outlives the run, and the budget sees
// its bytes again.
//
// The results themselves are listed by the stack (qExStack::made), outermost
// owner's first: an owner is the place in that list where its own begin.
// Every built-in call opens one, so opening, closing, holding and handing on
// the last result made are a few instructions each.
class qResultOwner {
public:
    // Opens on `stack`. Inline, with the common way out: every built-in
    // and operator opens one.
    explicit qResultOwner(qExStack& stack) noexcept;
    ~qResultOwner();
    qResultOwner(const qResultOwner&) = delete;
    qResultOwner& operator=(const qResultOwner&) = delete;

    // True when v was held here or by an owner inside this one (it is then
    // no longer).
    bool forget(const qVar* v) noexcept;
    // The results held here and by the owners open inside this one.
    int held() const;
    // Gives back every result held here that the stack does not hold (an
    // exception is leaving: an instruction's catch calls it, a frame's
    // destructor when it finds one in flight).
    void giveBack();

private:
    // The way out with results still listed: given back when an exception
    // is leaving, else dropped from the list (they were handed on).
    void leaveHolding();

    qExStack& stack_;
    int32_t floor_ = 0;       // where this owner's results begin in the list
    int32_t outerFloor_ = 0;  // the stack's floor before this owner opened
};

class qExStack {
public:
    qVar** items = nullptr;
    qVar** boolPool = nullptr;
    qVar** realPool = nullptr;
    qVar** complexPool = nullptr;
    qVar* emptySlot = nullptr;   // always null: the top of an empty stack
    int32_t lastIndex = -1;
    int32_t poolLastIndex = -1;
    int32_t top = -1;
    int32_t boolTop = -1;
    int32_t realTop = -1;
    int32_t complexTop = -1;
    // The results the open result owners hold, outermost owner's first: a
    // result handed on out of turn leaves a null. made[-1] is always null,
    // so that the quick look at the last one needs no test of the count.
    // The list starts in the stack's own places and grows into a block of
    // the run's memory when a built-in holds more.
    static constexpr int kMadeInPlace = 16;
    static constexpr int32_t kNoOwner = INT32_MAX;
    qVar** made = madeInPlace_ + 1;
    int32_t madeCount = 0;
    int32_t madeCapacity = kMadeInPlace;
    // Where the innermost open owner's results begin; kNoOwner when no owner
    // is open (nothing is then held).
    int32_t madeFloor = kNoOwner;
    bool ownerOpen() const { return madeFloor != kNoOwner; }
    // With no owner open: a list grown by an earlier run's built-in goes
    // back to the stack's own places (the run state's reset calls it, so
    // that every run starts with the same room).
    void trimMade();
    // Set by a reset of the run state: the pools are filled when the stack's
    // function is next entered (fillPools), so that loading a module of
    // thousands of functions, most of them never called in a run, makes no
    // temporaries for them.
    bool fillPending = false;

    // Capacity n (at least 1); usable only when `items` was allocated.
    explicit qExStack(int n);
    ~qExStack();
    qExStack(const qExStack&) = delete;
    qExStack& operator=(const qExStack&) = delete;

    bool usable() const { return items != nullptr; }
    int depth() const { return top + 1; }
    // The item `k` places below the top (0 = top); null below the bottom.
    qVar* peek(int k = 0) const { return top - k >= 0 ? items[top - k] : emptySlot; }
    // False (nothing pushed) when the stack is full: run-time error 36.
    bool push(qVar* v);

    // Inline: the interpreter loop takes and returns a pooled temporary for
    // nearly every scalar operation.
    qVar* takeTemp(int type) {
        int32_t* t = nullptr;
        qVar** pool = poolFor(type, t);
        if (!pool) return nullptr;
        if (*t < 0) return qScalarReserve::take(type);
        qVar* v = pool[*t];
        if (!v) return nullptr;  // an entry whose record could not be made
        pool[(*t)--] = nullptr;
        return v;
    }
    void recycle(qVar* v) {
        if (!v || !v->isTemporary()) return;
        if (madeCount > 0) forgetMade(v);
        if (v->rank != 0 || !v->data) {
            qVar::destroy(v);
            return;
        }
        int32_t* t = nullptr;
        qVar** pool = poolFor(v->type, t);
        if (pool && *t < poolLastIndex) {
            // A recycled temporary is nobody's variable any more.
            v->displayName = nullptr;
            v->flags = 0;
            pool[++*t] = v;
            return;
        }
        if (pool && qScalarReserve::keep(v)) return;
        qVar::destroy(v);
    }
    void pop() {
        if (top < 0) return;
        qVar* v = items[top];
        items[top--] = nullptr;
        recycle(v);
    }
    void popN(int n);
    bool grow(int newCapacity);
    // Tops each pool up to ten temporaries; clears fillPending.
    void fillPools();
    // A temporary that is not on the stack goes back to a pool or is
    // destroyed; program variables are left alone.
    void release(qVar* v) { recycle(v); }
    // A result a maker has just made: held by the innermost owner open on
    // this stack (if any) until the stack takes it or its maker hands it on.
    // When the list cannot grow for want of memory, v is given back and
    // std::bad_alloc thrown (the run's memory error at its line), so that
    // no result is ever left unheld.
    // (A null v is listed as an empty place: harmless, and no test here.)
    void hold(qVar* v) {
        if (madeFloor > madeCount) return;  // no owner open
        if (madeCount == madeCapacity) [[unlikely]] growMade(v);
        made[madeCount++] = v;
    }
    // v handed on by its maker (placed, taken over): no owner holds it. True
    // when one did. Mostly v is the innermost owner's last result.
    bool forgetMade(const qVar* v) noexcept {
        if (madeCount > madeFloor && made[madeCount - 1] == v) {
            --madeCount;
            return true;
        }
        return forgetMadeOutOfTurn(v);
    }
    // A temporary an instruction made, when an exception (memory the run
    // cannot have) leaves the instruction: released unless the stack holds
    // it by then. `v` is cleared either way.
    void releaseUnlessHeld(qVar*& v) {
        for (int i = 0; v && i <= top; ++i)
            if (items[i] == v) v = nullptr;
        if (v) release(v);
        v = nullptr;
    }

private:
    friend class qResultOwner;
    bool forgetMadeOutOfTurn(const qVar* v) noexcept;
    void growMade(qVar* v);
    qVar* madeInPlace_[kMadeInPlace + 1] = {};

    qVar** poolFor(int type, int32_t*& poolTop) {
        switch (type) {
        case VT_BOOLEAN: poolTop = &boolTop; return boolPool;
        case VT_REAL: poolTop = &realTop; return realPool;
        case VT_COMPLEX: poolTop = &complexTop; return complexPool;
        default: poolTop = nullptr; return nullptr;
        }
    }
};

inline qResultOwner::qResultOwner(qExStack& stack) noexcept
    : stack_(stack), floor_(stack.madeCount), outerFloor_(stack.madeFloor) {
    stack_.madeFloor = floor_;
}

inline qResultOwner::~qResultOwner() {
    if (stack_.madeCount != floor_) [[unlikely]] leaveHolding();
    stack_.madeFloor = outerFloor_;
}

struct qIndexEntry {
    int8_t count = 0;
    int8_t allScalar = 0;
    qVar* indexes[8] = {};

    void release(qExStack& stack);
};

class qIndexStack {
public:
    qIndexEntry* entries = nullptr;
    int32_t lastIndex = -1;
    int32_t top = -1;

    explicit qIndexStack(int n);
    ~qIndexStack();
    qIndexStack(const qIndexStack&) = delete;
    qIndexStack& operator=(const qIndexStack&) = delete;

    bool usable() const { return entries != nullptr; }
    qIndexEntry* topEntry() { return top >= 0 ? &entries[top] : nullptr; }
    int pushEntry(qExStack& stack, int n, int* err);
    int pushItem(qExStack& stack, int n, int* err) { return pushEntry(stack, n, err); }
    static void releaseItem(qIndexEntry& entry, qExStack& stack) { entry.release(stack); }
    // Releases the top entry's indexes and removes it.
    void dropTop(qExStack& stack);
};

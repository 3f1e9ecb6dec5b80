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
    qVar** poolFor(int type, int32_t*& poolTop) {
        switch (type) {
        case VT_BOOLEAN: poolTop = &boolTop; return boolPool;
        case VT_REAL: poolTop = &realTop; return realPool;
        case VT_COMPLEX: poolTop = &complexTop; return complexPool;
        default: poolTop = nullptr; return nullptr;
        }
    }
};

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

// The two stacks of a function instance: the operand stack with its pools of
// recycled scalar temporaries, and the index stack of pending index lists.
#pragma once

#include <cstdint>

struct qVar;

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

    qVar* takeTemp(int type);
    void recycle(qVar* v);
    void pop();
    void popN(int n);
    bool grow(int newCapacity);
    void fillPools();
    // A temporary that is not on the stack goes back to a pool or is
    // destroyed; program variables are left alone.
    void release(qVar* v) { recycle(v); }

private:
    qVar** poolFor(int type, int32_t*& poolTop);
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

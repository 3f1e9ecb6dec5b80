#include "interp/qexstack.h"

#include "interp/qalloc.h"
#include "interp/qvar.h"
#include "foundation/qmemory.h"
#include "values/qruntimeerror.h"

#include <cstring>
#include <exception>
#include <new>

namespace {

constexpr int kReserved = 64;

struct Reserve {
    qVar* kept[3][kReserved] = {};
    int count[3] = {};
    ~Reserve() { clear(); }
    void clear() {
        for (int k = 0; k < 3; ++k) {
            while (count[k] > 0) qVar::destroy(kept[k][--count[k]]);
        }
    }
};

Reserve& reserve() {
    static Reserve r;
    return r;
}

int reserveSlot(int type) {
    switch (type) {
    case VT_BOOLEAN: return 0;
    case VT_REAL: return 1;
    case VT_COMPLEX: return 2;
    default: return -1;
    }
}

}  // namespace

qVar* qScalarReserve::take(int type) {
    const int k = reserveSlot(type);
    Reserve& r = reserve();
    if (k < 0 || r.count[k] == 0) return nullptr;
    return r.kept[k][--r.count[k]];
}

bool qScalarReserve::keep(qVar* v) {
    const int k = v ? reserveSlot(v->type) : -1;
    Reserve& r = reserve();
    if (k < 0 || v->rank != 0 || !v->data || r.count[k] == kReserved) return false;
    v->displayName = nullptr;
    v->flags = 0;
    r.kept[k][r.count[k]++] = v;
    return true;
}

void qScalarReserve::clear() { reserve().clear(); }

void qResultOwner::leaveHolding() {
    // On the normal way out every result was placed, handed on or given
    // back, or sits on the stack: the list just forgets what is left (a
    // stale entry would be harmless now, but not once an outer owner reads
    // it). Only an exception leaves results that nothing else will free;
    // the interpreter runs no program code while one unwinds, so one in
    // flight is the one leaving this owner.
    if (std::uncaught_exceptions() > 0) giveBack();
    if (stack_.madeCount > floor_) stack_.madeCount = floor_;
}

void qResultOwner::giveBack() {
    qExStack& s = stack_;
    while (s.madeCount > floor_) {
        qVar* v = s.made[--s.madeCount];
        if (v) s.releaseUnlessHeld(v);
    }
}

bool qResultOwner::forget(const qVar* v) noexcept {
    if (!v) return false;
    for (int32_t i = stack_.madeCount - 1; i >= floor_; --i)
        if (stack_.made[i] == v) return stack_.forgetMade(v);
    return false;
}

int qResultOwner::held() const {
    int n = 0;
    for (int32_t i = floor_; i < stack_.madeCount; ++i) n += stack_.made[i] != nullptr;
    return n;
}

// v handed on, not the innermost owner's last result: its place is emptied
// (the list keeps its order, so that each owner's results stay above its
// floor); the last one goes with the empty places below it.
bool qExStack::forgetMadeOutOfTurn(const qVar* v) noexcept {
    if (!v) return false;
    for (int32_t i = madeCount - 1; i >= 0; --i) {
        if (made[i] != v) continue;
        made[i] = nullptr;
        if (i == madeCount - 1)
            while (madeCount > 0 && madeCount > madeFloor && !made[madeCount - 1]) --madeCount;
        return true;
    }
    return false;
}

void qExStack::trimMade() {
    if (ownerOpen() || made == madeInPlace_ + 1) return;
    qFree(made - 1);
    made = madeInPlace_ + 1;
    madeCount = 0;
    madeCapacity = kMadeInPlace;
}

void qExStack::growMade(qVar* v) {
    // Twice the room, counted by the budget as the run's; a run that has no
    // room for it fails here as at any other block.
    const int32_t capacity = madeCapacity * 2;
    auto** grown = static_cast<qVar**>(qAlloc(sizeof(qVar*) * (static_cast<std::size_t>(capacity) + 1)));
    if (!grown) {
        releaseUnlessHeld(v);
        throw std::bad_alloc();
    }
    grown[0] = nullptr;  // the sentinel before the first
    std::memcpy(grown + 1, made, sizeof(qVar*) * static_cast<std::size_t>(madeCount));
    if (made != madeInPlace_ + 1) qFree(made - 1);
    made = grown + 1;
    madeCapacity = capacity;
}

qExStack::qExStack(int n) {
    if (n < 1) return;
    items = qNewArray<qVar*>(n);
    boolPool = qNewArray<qVar*>(n + 10);
    realPool = qNewArray<qVar*>(n + 10);
    complexPool = qNewArray<qVar*>(n + 10);
    lastIndex = n - 1;
    poolLastIndex = n + 9;
}

qExStack::~qExStack() {
    for (int i = 0; i <= top && items; ++i) {
        qVar* v = items[i];
        if (v && v->isTemporary()) qVar::destroy(v);
    }
    for (qVar** pool : {boolPool, realPool, complexPool}) {
        if (!pool) continue;
        int32_t t = pool == boolPool ? boolTop : pool == realPool ? realTop : complexTop;
        for (int i = 0; i <= t; ++i) qVar::destroy(pool[i]);
    }
    if (made != madeInPlace_ + 1) qFree(made - 1);
    qFree(items);
    qFree(boolPool);
    qFree(realPool);
    qFree(complexPool);
}

bool qExStack::push(qVar* v) {
    if (!items || top >= lastIndex) return false;
    items[++top] = v;
    return true;
}

void qExStack::popN(int n) {
    for (int i = 0; i < n && top >= 0; ++i) pop();
}

bool qExStack::grow(int newCapacity) {
    if (newCapacity < top + 1 || newCapacity < 1) return false;
    qVar** bigger = qNewArray<qVar*>(newCapacity);
    if (!bigger) return false;
    if (items && top >= 0) std::memcpy(bigger, items, sizeof(qVar*) * (top + 1));
    qFree(items);
    items = bigger;
    lastIndex = newCapacity - 1;
    return true;
}

void qExStack::fillPools() {
    fillPending = false;
    const int limit = poolLastIndex - lastIndex - 1;
    const int types[3] = {VT_BOOLEAN, VT_REAL, VT_COMPLEX};
    for (int type : types) {
        int32_t* t = nullptr;
        qVar** pool = poolFor(type, t);
        if (!pool) continue;
        while (*t < limit) {
            qVar* v = qVar::allocate();
            if (!v) {
                pool[++*t] = nullptr;
                continue;
            }
            int err = 0;
            v->initShaped(VK_VARIABLE, type, 0, nullptr, &err);
            if (err > RTE_LAST_WARNING || !v->data) {
                qVar::destroy(v);
                break;
            }
            pool[++*t] = v;
        }
    }
}

void qIndexEntry::release(qExStack& stack) {
    for (int i = 0; i < count && i < 8; ++i) {
        stack.recycle(indexes[i]);
        indexes[i] = nullptr;
    }
    count = 0;
}

qIndexStack::qIndexStack(int n) {
    if (n < 1) return;
    entries = qNewArray<qIndexEntry>(n);
    if (entries) lastIndex = n - 1;
}

qIndexStack::~qIndexStack() { qFree(entries); }

int qIndexStack::pushEntry(qExStack& stack, int n, int* err) {
    if (stack.top < n - 1) {
        *err = RTE_STACK;
        return 0;
    }
    if (n <= 0) return 0;
    if (!entries || top >= lastIndex || n > 8) {
        *err = RTE_INDEX;
        return -1;
    }
    qIndexEntry& e = entries[++top];
    e.count = static_cast<int8_t>(n);
    e.allScalar = 1;
    for (int i = n - 1; i >= 0; --i) {
        qVar* v = stack.top >= 0 ? stack.items[stack.top] : nullptr;
        e.indexes[i] = v;
        if (!v || v->rank != 0) e.allScalar = 0;
        if (stack.top >= 0) stack.items[stack.top--] = nullptr;
    }
    for (int i = n; i < 8; ++i) e.indexes[i] = nullptr;
    return 0;
}

void qIndexStack::dropTop(qExStack& stack) {
    if (top < 0) return;
    entries[top].release(stack);
    --top;
}

// The statements that write a variable from the operand stack: plain,
// masked, list and indexed assignment, stacked rows, shape declarations,
// rank checks, and the append statements.

#include "interp/qalloc.h"
#include "interp/qexstack.h"
#include "interp/qvaluemake.h"
#include "interp/qvar.h"
#include "values/qruntimeerror.h"
#include "values/qworkpoll.h"

#include <cmath>
#include <cstring>

namespace {

// These qVar methods finish an assignment by taking its operands from the top of the stack and
// writing them into the variable. They report failure through err: a code above RTE_LAST_WARNING
// on entry means the operands are dropped and the variable is left alone, so the stack stays
// balanced after an earlier error. The list and indexed forms are composed from the plain ones: a
// temporary is built, pushed back as a single operand, and handed to the next simpler method,
// which pops it. Writers that succeed call markChanged, and the value under the stack top is read
// before its pop.
inline bool sameExtents(const qVar& a, const qVar& b) { return !qVar::dimsDiffer(a, b); }

// The common type of list items: the items' type when they agree, Complex
// when they differ.
inline int combineTypes(int a, int b) { return a == b ? a : VT_COMPLEX; }

}  // namespace

// Picks the cheapest way that is correct: a scalar overwrites a scalar of its own type in place, a
// value no program variable owns is taken over without copying, and a program variable's value is
// copied, into the existing storage if type and extents agree.
void qVar::assign(qExStack& stack, int* err, const char** errName) {
    qVar* v = stack.peek();
    if (*err > RTE_LAST_WARNING) { stack.pop(); return; }
    if (!v) { qSetError(err, errName, RTE_STACK, nullptr); stack.pop(); return; }
    if (!v->data) { qSetError(err, errName, RTE_UNDEFINED_VARIABLE, v); stack.pop(); return; }
    if (!qTypesCompatible(type, v->type)) { qSetError(err, errName, RTE_TYPE, v); stack.pop(); return; }
    // From here the type tests compare against a settled type, so a variable that had none can
    // still match v.
    if (type == 0) type = v->type;
    if (data && rank == 0 && v->rank == 0 && type == v->type && type != VT_STRING) {
        data->maskedAssign(*v->data, nullptr, nullptr, 0);
    } else if (!(v->flags & VF_PROGRAM_OWNED)) {
        takeOver(*v);
    } else if (data && type == v->type && sameExtents(*this, *v)) {
        // Constness does not travel with the value: copying a constant gives an ordinary variable,
        // while another kind is carried over.
        kind = v->kind == VK_CONSTANT ? VK_VARIABLE : v->kind;
        // Assigning a variable to itself has nothing to copy.
        if (v != this) data->maskedAssign(*v->data, dims, nullptr, 0);
    } else {
        copyFrom(*v, err);
    }
    markChanged();
    stack.pop();
}

// Expects the value on top and the Boolean mask right below it. A single pop is made on success
// and on failure alike, so the mask stays on the stack for the caller. The mask sets the shape: a
// value that is not a scalar, and a variable that already has a value, must match its rank and
// extents.
void qVar::maskedAssign(qExStack& stack, int* err, const char** errName, int flag) {
    if (*err > RTE_LAST_WARNING) { stack.pop(); return; }
    qVar* v = stack.peek(0);
    qVar* mask = stack.peek(1);
    // The error is recorded before the pop because it may name the operand that the pop removes.
    auto fail = [&](int code, const qVar* about) {
        qSetError(err, errName, code, about);
        stack.pop();
    };
    if (!v || !mask) return fail(RTE_STACK, nullptr);
    if (!v->data) return fail(RTE_UNDEFINED_VARIABLE, v);
    if (data && !qTypesCompatible(type, v->type)) return fail(RTE_TYPE, v);
    if (!mask->data) return fail(RTE_UNDEFINED_VARIABLE, mask);
    if (mask->type != VT_BOOLEAN) return fail(RTE_TYPE, mask);
    if (v->rank != 0 && v->rank != mask->rank) return fail(RTE_DIMENSION, mask);
    if (v->rank != 0 && !sameExtents(*v, *mask)) return fail(RTE_LENGTH_MISMATCH, mask);
    if (data && rank != mask->rank) return fail(RTE_DIMENSION, mask);
    if (data && !sameExtents(*this, *mask)) return fail(RTE_LENGTH_MISMATCH, mask);
    // A scalar is spread over the selected elements. For a variable without a value, an array of
    // the mask's shape and the scalar's type is made first, so there are elements to write into.
    if (v->rank == 0) {
        if (!data) {
            releaseData();
            kind = VK_VARIABLE;
            type = v->type;
            rank = mask->rank;
            if (rank > 0) {
                dims = qNewArray<uint32_t>(rank);
                if (!dims) return fail(RTE_OUT_OF_MEMORY, nullptr);
                std::memcpy(dims, mask->dims, sizeof(uint32_t) * rank);
            }
            createData(err);
            if (*err > RTE_LAST_WARNING) { stack.pop(); return; }
        } else if (type < v->type && qIsNumeric(type)) {
            // Real elements cannot hold a complex value, so the whole array is widened before the
            // selected ones are written.
            promoteToComplex(err);
            if (*err > RTE_LAST_WARNING) { stack.pop(); return; }
        }
        data->maskedAssign(*v->data, dims, mask->data, flag);
    } else if (data) {
        if (type < v->type && qIsNumeric(type)) {
            promoteToComplex(err);
            if (*err > RTE_LAST_WARNING) { stack.pop(); return; }
        }
        data->maskedAssign(*v->data, dims, mask->data, flag);
    } else {
        // A variable without a value starts as the whole right side. It must be its own copy if a
        // program variable owns that value, since the zeroing below would otherwise reach into
        // that variable. With value 5 6 7 and mask 1 0 1, a nonzero flag leaves 5 0 7 and flag 0
        // leaves 0 6 0.
        if (v->flags & VF_PROGRAM_OWNED) copyFrom(*v, err);
        else takeOver(*v);
        if (*err > RTE_LAST_WARNING) { stack.pop(); return; }
        // Keep what the mask selects, zero the rest.
        if (data) data->zeroWhereMask(dims, mask->data, flag == 0 ? 1 : 0);
    }
    markChanged();
    stack.pop();
}

// Makes this variable the result of a masked assignment to old, which itself is not modified. The
// fast path blends old and the new value in one pass; otherwise old is copied here and
// maskedAssign works on the copy.
void qVar::maskedAssignOver(const qVar& old, qExStack& stack, int* err, const char** errName, int flag) {
    if (*err > RTE_LAST_WARNING) { stack.pop(); return; }
    const qVar* v = stack.peek(0);
    const qVar* mask = stack.peek(1);
    // Initialising from old, or copying it, may replace the kind and the display name, so both are
    // saved and put back after either step.
    const uint8_t k = kind;
    const char* shown = displayName;
    initLikeToOverwrite(&old, old.type, err);
    kind = k;
    displayName = shown;
    if (*err > RTE_LAST_WARNING) { stack.pop(); return; }
    // The storage was made to be overwritten, so its elements mean nothing until the blend
    // succeeds or the copy below replaces them. A missing operand also takes the slow path, where
    // maskedAssign reports it.
    if (data && v && v->data && mask && mask->data && old.data &&
        data->maskedBlend(*old.data, *v->data, dims, mask->data, flag)) {
        markChanged();
        stack.pop();
        return;
    }
    copyFrom(old, err);
    kind = k;
    displayName = shown;
    if (*err > RTE_LAST_WARNING) { stack.pop(); return; }
    maskedAssign(stack, err, errName, flag);
}

// Joins n scalars and vectors into one vector and pops them all. A first pass checks the items and
// adds up the length, a second one copies. The old value is released before the checks, so a bad
// item leaves this variable without a value.
void qVar::buildList(qExStack& stack, int n, int* err, const char** errName) {
    if (n < 1) return;
    if (*err > RTE_LAST_WARNING) { stack.popN(n); return; }
    if (!stack.peek(n - 1)) { qSetError(err, errName, RTE_STACK, nullptr); stack.popN(n); return; }
    releaseData();
    kind = VK_VARIABLE;
    if (type == 0 && stack.peek()) type = stack.peek()->type;
    int t = type;
    // Summed in 64 bits so that many long items cannot wrap round before the comparison with
    // qMaxExtent.
    uint64_t length = 0;
    for (int k = 0; k < n; ++k) {
        const qVar* item = stack.peek(k);
        int code = 0;
        if (!item) code = RTE_STACK;
        else if (!item->data) code = RTE_UNDEFINED_VARIABLE;
        else if (!qTypesCompatible(type, item->type)) code = RTE_TYPE;
        else if (item->rank > 1) code = RTE_DIMENSION;
        if (code) { qSetError(err, errName, code, item); stack.popN(n); return; }
        t = combineTypes(t, item->type);
        length += item->rank == 0 ? 1 : item->dims[0];
    }
    if (length > qMaxExtent) { qSetError(err, errName, RTE_CAPACITY_EXCEEDED, nullptr); stack.popN(n); return; }
    type = static_cast<uint8_t>(t);
    rank = 1;
    dims = qNewArray<uint32_t>(1);
    if (!dims) { *err = RTE_OUT_OF_MEMORY; stack.popN(n); return; }
    dims[0] = static_cast<uint32_t>(length);
    createData(err);
    if (*err > RTE_LAST_WARNING || !data) { stack.popN(n); return; }
    // The top of the stack is the last item, so the vector is filled backwards. For 1, (2 3), 4
    // the length is 4: the 4 goes to position 3, the pair to position 1 and the 1 to position 0.
    uint32_t end = dims[0];
    for (int k = 0; k < n; ++k) {
        const qVar* item = stack.peek();
        uint32_t count = item->rank == 0 ? 1 : item->dims[0];
        end -= count;
        data->maskedCopyRange(end, *item->data, count, nullptr, 0);
        stack.pop();
    }
    markChanged();
}

void qVar::maskedAssignList(qExStack& stack, int n, int* err, const char** errName, int flag) {
    qVarHolder temp(allocate());
    if (!temp) {
        *err = RTE_OUT_OF_MEMORY;
        stack.popN(n);
        stack.pop();
        return;
    }
    temp->buildList(stack, n, err, errName);
    // Pushed even when buildList failed: maskedAssign then sees the error and its one pop removes
    // this temporary rather than the mask. Until the push succeeds the holder still owns it.
    if (!stack.push(temp.get())) {
        if (*err <= RTE_LAST_WARNING) qSetError(err, errName, RTE_STACK, nullptr);
        return;
    }
    temp.release();  // the stack's now
    maskedAssign(stack, err, errName, flag);
}

// Makes an array of one rank more than its items, the deepest item becoming row 0 and the top one
// row n - 1. Items are resized to common extents and their data is moved into the result, not
// copied.
void qVar::stackRows(qExStack& stack, int n, int* err, const char** errName) {
    if (n < 1) return;
    if (*err > RTE_LAST_WARNING) { stack.popN(n); return; }
    if (!stack.peek(n - 1)) { qSetError(err, errName, RTE_STACK, nullptr); stack.popN(n); return; }
    if (n > static_cast<int>(qMaxExtent)) { qSetError(err, errName, RTE_CAPACITY_EXCEEDED, nullptr); stack.popN(n); return; }
    const qVar* topItem = stack.peek();
    releaseData();
    kind = VK_VARIABLE;
    type = topItem->type;
    const int r = topItem->rank + 1;
    if (r > qMaxRank) { qSetError(err, errName, RTE_DIMENSION, topItem); stack.popN(n); return; }
    rank = static_cast<int8_t>(r);
    dims = qNewArray<uint32_t>(r);
    if (!dims) { *err = RTE_OUT_OF_MEMORY; stack.popN(n); return; }
    dims[0] = static_cast<uint32_t>(n);
    int t = type;
    for (int k = 0; k < n; ++k) {
        const qVar* item = stack.peek(k);
        int code = 0;
        if (!item) code = RTE_STACK;
        else if (!item->data) code = RTE_UNDEFINED_VARIABLE;
        else if (!qTypesCompatible(type, item->type)) code = RTE_TYPE;
        else if (item->rank != r - 1) code = RTE_DIMENSION;  // every row has the top row's rank
        if (code) { qSetError(err, errName, code, item); releaseData(); stack.popN(n); return; }
        t = combineTypes(t, item->type);
        // Trailing extents grow to the largest found: rows of lengths 2 and 3 give a 2 by 3
        // matrix. For scalar items r is 1 and the loop does not run.
        for (int d = 1; d < r; ++d)
            if (item->dims[d - 1] > dims[d]) dims[d] = item->dims[d - 1];
    }
    type = static_cast<uint8_t>(t);
    data = qMakeZeroValue(type, rank, dims, err);
    if (!data || !data->isValid()) {
        delete data;
        data = nullptr;
        *err = RTE_OUT_OF_MEMORY;
        releaseData();
        stack.popN(n);
        return;
    }
    // Row numbers fall as items are popped, so row + 1 operands are still on the stack at the
    // start of a turn; that is the count the error exits drop.
    for (int row = n - 1; row >= 0; --row) {
        qVar* item = stack.peek();
        if (!item->isTemporary()) {
            // A row that is a program variable is copied: its own value and
            // shape stay as they are.
            qVar* copy = item->clone(err);
            if (!copy) { releaseData(); stack.popN(row + 1); return; }
            // The copy takes the variable's slot, so the later pop disposes of the copy and not of
            // the variable.
            stack.items[stack.top] = copy;
            item = copy;
        }
        int before = *err;
        item->data->resize(item->dims, dims + 1, err);
        if (*err > RTE_LAST_WARNING && *err != before) { releaseData(); stack.popN(row + 1); return; }
        // The item's extents must describe its resized data before promoteToComplex walks it.
        if (item->rank > 0) std::memcpy(item->dims, dims + 1, sizeof(uint32_t) * item->rank);
        if (item->type < type) {
            item->promoteToComplex(err);
            if (*err > RTE_LAST_WARNING) { releaseData(); stack.popN(row + 1); return; }
        }
        data->setRowAt(static_cast<uint32_t>(row), item->data);
        // The result owns the row now; clearing the pointer keeps the pop from freeing it.
        item->data = nullptr;
        stack.pop();
    }
    data->prepareRowPointers(dims, rank, type, err);
    markChanged();
}

// Stores the top value into the elements chosen by entry. The value's rank may not exceed the
// number of indexes.
void qVar::assignSubArray(qExStack& stack, qIndexEntry* entry, int firstIndex, int* err,
                          const char** errName) {
    if (*err > RTE_LAST_WARNING) { stack.pop(); return; }
    if (!entry || entry->count < 1) { qSetError(err, errName, RTE_INDEX, this); stack.pop(); return; }
    qVar* v = stack.peek();
    if (!v) { qSetError(err, errName, RTE_STACK, nullptr); stack.pop(); return; }
    if (!v->data) { qSetError(err, errName, RTE_UNDEFINED_VARIABLE, v); stack.pop(); return; }
    if (!qTypesCompatible(type, v->type)) { qSetError(err, errName, RTE_TYPE, v); stack.pop(); return; }
    if (v->rank > entry->count) { qSetError(err, errName, RTE_DIMENSION, v); stack.pop(); return; }
    // When the variable is its own right side, the store would change or release the data it
    // reads, so it reads from a clone instead.
    if (v == this) {
        qVar* copy = clone(err);
        if (!copy) { stack.pop(); return; }
        stack.pop();
        stack.push(copy);  // a slot was just freed
        v = copy;
    }
    if (type == 0) type = v->type;
    // A value whose rank differs from the index count is discarded, and storeSubArray starts from
    // a variable without data.
    if (data && rank != entry->count) releaseData();
    if (data && qIsNumeric(type) && type < v->type) {
        promoteToComplex(err);
        if (*err > RTE_LAST_WARNING) { stack.pop(); return; }
    }
    storeSubArray(*v, *entry, firstIndex, err, errName);
    stack.pop();
}

// Reads the indexed part, applies the masked assignment to it, then stores the whole part back. If
// the part is 10 20 30, the mask 1 0 1, the flag nonzero and the value 5, then 5 20 5 is written,
// so unselected elements keep their values.
void qVar::maskedAssignSubArray(qExStack& stack, qIndexEntry* entry, int firstIndex, int* err,
                                const char** errName, int flag) {
    if (*err > RTE_LAST_WARNING) { stack.pop(); return; }
    if (!entry || entry->count < 1) { qSetError(err, errName, RTE_INDEX, this); stack.pop(); return; }
    qVarHolder part(allocate());
    if (!part) { *err = RTE_OUT_OF_MEMORY; stack.pop(); return; }
    if (data) part->initSubArray(*this, *entry, firstIndex, err, errName);
    else part->initEmpty(0);
    // Pops the value and leaves the mask, so the part pushed next lies on top of the mask and
    // assignSubArray removes just the part.
    part->maskedAssign(stack, err, errName, flag);
    if (!stack.push(part.get())) {
        if (*err <= RTE_LAST_WARNING) qSetError(err, errName, RTE_STACK, nullptr);
        return;
    }
    part.release();  // the stack's now
    assignSubArray(stack, entry, firstIndex, err, errName);
}

void qVar::assignSubArrayList(qExStack& stack, int n, qIndexEntry* entry, int firstIndex, int* err,
                              const char** errName) {
    qVarHolder list(allocate());
    if (!list) { *err = RTE_OUT_OF_MEMORY; stack.popN(n); return; }
    list->buildList(stack, n, err, errName);
    if (!stack.push(list.get())) {
        if (*err <= RTE_LAST_WARNING) qSetError(err, errName, RTE_STACK, nullptr);
        return;
    }
    list.release();  // the stack's now
    assignSubArray(stack, entry, firstIndex, err, errName);
}

void qVar::maskedAssignSubArrayList(qExStack& stack, int n, qIndexEntry* entry, int firstIndex,
                                    int* err, const char** errName, int flag) {
    qVarHolder list(allocate());
    if (!list) { *err = RTE_OUT_OF_MEMORY; stack.popN(n); return; }
    list->buildList(stack, n, err, errName);
    // The n items have become one, which puts the mask directly beneath it, where maskedAssign
    // looks for it.
    if (!stack.push(list.get())) {
        if (*err <= RTE_LAST_WARNING) qSetError(err, errName, RTE_STACK, nullptr);
        return;
    }
    list.release();  // the stack's now
    maskedAssignSubArray(stack, entry, firstIndex, err, errName, flag);
}

// Gives the variable the extents in entry and fills it with the scalar on top of the stack. A
// positive required demands that many dimensions and makes the variable a matrix. Existing storage
// is reused when rank, extents and element type all agree.
void qVar::declareShape(qExStack& stack, qIndexEntry* entry, int required, int* err,
                        const char** errName) {
    if (*err > RTE_LAST_WARNING) { stack.pop(); return; }
    if (!entry || entry->count < 1) { qSetError(err, errName, RTE_INDEX, this); stack.pop(); return; }
    const int n = entry->count;
    if (required > 0 && required != n) { qSetError(err, errName, RTE_DIMENSION, this); stack.pop(); return; }
    qVar* v = stack.peek();
    auto failValue = [&](int code, const qVar* about) {
        qSetError(err, errName, code, about);
        markChanged();
        stack.pop();
    };
    if (!v) return failValue(RTE_STACK, nullptr);
    if (!v->data) return failValue(RTE_UNDEFINED_VARIABLE, v);
    if (type != 0 && !qTypesCompatible(type, v->type)) return failValue(RTE_TYPE, v);
    if (v->rank != 0) return failValue(RTE_DIMENSION, v);
    // The filler may be the variable itself, whose data is about to be freed or overwritten, so a
    // clone stands in for it.
    if (v == this) {
        qVar* copy = clone(err);
        if (!copy) { stack.pop(); return; }
        stack.pop();
        stack.push(copy);
        v = copy;
    }
    uint32_t extents[qMaxRank];
    static const char wholeName[] = "'*'";
    // Extents are collected and checked before the variable is touched, so a bad one leaves its
    // value as it was.
    for (int i = 0; i < n; ++i) {
        const qVar* x = entry->indexes[i];
        int code = 0;
        if (!x) { *err = RTE_DIMENSION; if (errName) *errName = wholeName; stack.pop(); return; }
        double e = 0;
        if (!x->data) code = RTE_UNDEFINED_VARIABLE;
        else if (x->type != VT_REAL) code = RTE_INDEX_NOT_INTEGER;
        else if (x->rank != 0) code = RTE_DIMENSION;
        else {
            // The order matters: 2.5 and NaN are not integers, -1 is out of range, and infinity
            // equals its own floor but is caught by the capacity test. The cast below thus
            // receives a whole number that fits. Zero is accepted.
            e = x->data->realValue();
            if (std::isnan(e) || e != std::floor(e)) code = RTE_INDEX_NOT_INTEGER;
            else if (e < 0) code = RTE_INDEX_OUT_OF_RANGE;
            else if (e >= qMaxExtent) code = RTE_CAPACITY_EXCEEDED;
        }
        if (code) { qSetError(err, errName, code, x); stack.pop(); return; }
        extents[i] = static_cast<uint32_t>(e);
    }
    if (data && rank != n) {
        releaseData();
    } else if (data) {
        bool differ = false;
        for (int i = 0; i < n; ++i) differ = differ || dims[i] != extents[i];
        // A kept object must hold the new element type: rebuilt otherwise.
        if (differ || type != v->type) {
            // Elements are freed by the old extents, so this must come before the new ones are
            // copied into dims.
            data->freeElements(dims);
            delete data;
            data = nullptr;
        }
    }
    type = v->type;
    if (!dims || rank != n) {
        qFree(dims);
        rank = static_cast<int8_t>(n);
        dims = qNewArray<uint32_t>(n);
        if (!dims) { *err = RTE_OUT_OF_MEMORY; stack.pop(); return; }
    }
    std::memcpy(dims, extents, sizeof(uint32_t) * n);
    if (required > 0) kind = VK_MATRIX;
    else if (kind == 0 || kind == VK_CONSTANT) kind = VK_VARIABLE;
    const qData& iv = *v->data;
    bool zero = false;
    switch (v->type) {
    case VT_STRING: zero = iv.stringValue().empty(); break;
    case VT_BOOLEAN: zero = iv.boolValue() == 0; break;
    case VT_COMPLEX: zero = iv.realValue() == 0.0 && iv.imagValue() == 0.0; break;
    default: zero = iv.realValue() == 0.0; break;
    }
    if (!data) {
        // A value filled with a figure other than zero is not zeroed first.
        if (zero) createData(err);
        else createDataToOverwrite(err);
        // A shape of many rows asks for Stop as they are made: a stopped
        // one is gone again, and the declaration takes its stop.
        if (qWorkPollTakeStop()) qSetError(err, errName, RTE_USER_BREAK, nullptr);
        // Covers a failed creation as well as a stop, before the fill touches data.
        if (*err > RTE_LAST_WARNING || !data) { stack.pop(); return; }
        if (!zero) data->fillFrom(dims, iv);
    } else if (zero && v->type != VT_STRING) {
        // (A string array's zero is the text 0: an empty filler is copied
        // as it is, so that the elements come out empty.)
        data->zeroElements(dims);
    } else {
        data->fillFrom(dims, iv);
    }
    // A large fill polls for Stop as it goes: a stopped one leaves the
    // variable without a value, and the statement ends as a user break.
    // (The interpreter declares a variable that has a value on a record of
    // its own that takes the variable's place once filled, so that a Stop
    // leaves the variable as it was.)
    if (qWorkPollTakeStop()) {
        // Half-filled storage must not pass for a value.
        releaseData();
        qSetError(err, errName, RTE_USER_BREAK, nullptr);
    }
    markChanged();
    stack.pop();
}

// Marks the variable as a matrix if its rank is the required one; otherwise the value is dropped
// along with the error.
void qVar::checkRank(int required, int* err) {
    if (rank == required) {
        kind = VK_MATRIX;
        return;
    }
    *err = RTE_DIMENSION;
    releaseData();
}

// The n operands are popped first, whatever the state, and an error already pending is not
// replaced by the kind error.
void qVar::refuseAppend(qExStack& stack, int n, int* err, const char** errName) {
    stack.popN(n);
    if (*err > RTE_LAST_WARNING) return;
    qSetError(err, errName, RTE_KIND, this);
}

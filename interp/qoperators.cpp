// Operator routines: before an operator or built-in computes, they check
// its operands and decide which variable receives the result.

#include "interp/qalloc.h"
#include "interp/qexecutor.h"
#include "interp/qexstack.h"
#include "values/qruntimeerror.h"

#include <cmath>

namespace {

// The run-time numeric types.
inline bool isNum(int t) { return t >= VT_INTEGER && t <= VT_COMPLEX; }
// Relies on the numeric type codes rising with width, so the larger code is the type that can hold
// both operands: an integer with a complex gives VT_COMPLEX.
inline int wider(int a, int b) { return a > b ? a : b; }

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, 6 & 5 is 4. Both 0
// and 1 are refused by the lower bound, so an extent of one does not pass.
bool isPowerOfTwo(uint32_t n) { return n >= 2 && (n & (n - 1)) == 0; }

}  // namespace

namespace {

// Makes the result records. Each is held by the innermost result owner open
// on the operand stack (the built-in's frame, the instruction's owner) from
// the moment it exists: making its value may throw, and so may the work
// that fills it.
struct Maker {
    qExecutor& ex;

    void hold(qVar* v) {
        if (v && ex.operandStack) ex.operandStack->hold(v);
    }
    // Null comes back only with RTE_OUT_OF_MEMORY set. The prepare routines also return null for
    // "use the operand itself", so a caller has to look at errorCode to tell the two apart.
    qVar* record() {
        qVar* v = qVar::allocate();
        if (!v) ex.errorCode = RTE_OUT_OF_MEMORY;
        hold(v);
        return v;
    }
    qVar* like(const qVar* other, int t) {
        qVar* v = record();
        // The initialiser reports through errorCode and the record is returned regardless, so a
        // result that is not null does not by itself mean success.
        if (v) v->initLike(other, t, &ex.errorCode);
        return v;
    }
    // A result the operator writes in full (a scalar with an array, or two
    // arrays of one shape).
    qVar* likeToOverwrite(const qVar* other, int t, bool complexToo = false) {
        qVar* v = record();
        if (v) v->initLikeToOverwrite(other, t, &ex.errorCode, complexToo);
        return v;
    }
    qVar* likeAtLeast(const qVar* other, int t, const uint32_t* extents) {
        qVar* v = record();
        if (v) v->initLikeAtLeast(other, t, extents, &ex.errorCode);
        return v;
    }
    qVar* shaped(int kind, int t, int rank, const uint32_t* dims) {
        qVar* v = record();
        if (v) v->initShaped(kind, t, rank, dims, &ex.errorCode);
        return v;
    }
    // A null here sets no error: it means that there is no operand stack or that the stack gave no
    // temporary. Callers then go on to allocate a record.
    qVar* pooled(int t) {
        qVar* v = ex.operandStack ? ex.operandStack->takeTemp(t) : nullptr;
        hold(v);
        return v;
    }
    qVar* pooledOrNewScalar(int t) {
        if (qVar* p = pooled(t)) return p;
        return shaped(VK_VARIABLE, t, 0, nullptr);
    }
};

}  // namespace

// Returns the record to compute into, or null. Null with no error pending means that the left
// operand, a temporary, takes the result itself. Operands are checked left before right within
// each test, which settles the variable an error names when both are bad.
qVar* qExecutor::prepareArithResult(qVar* a, qVar* b, bool overwritten) {
    // Codes up to RTE_LAST_WARNING let the operator run; anything above is a pending error, which
    // must not be overwritten by a second one.
    if (errorCode > RTE_LAST_WARNING) return nullptr;
    errorVarName = nullptr;
    if (!a || !b) { fail(RTE_STACK, nullptr); return nullptr; }
    if (!a->data) { fail(RTE_UNDEFINED_VARIABLE, a); return nullptr; }
    if (!b->data) { fail(RTE_UNDEFINED_VARIABLE, b); return nullptr; }
    if (!isNum(a->type)) { fail(RTE_TYPE, a); return nullptr; }
    if (!isNum(b->type)) { fail(RTE_TYPE, b); return nullptr; }
    // Ranks have to agree only between two arrays, since a scalar combines with an array of any
    // rank. Extents may still differ and are dealt with below.
    if (a->rank >= 1 && b->rank >= 1 && a->rank != b->rank) { fail(RTE_DIMENSION, nullptr); return nullptr; }
    const int m = wider(a->type, b->type);
    Maker make{*this};
    if (a->rank == 0 && b->rank == 0) {
        // A temporary scalar is reused only if it is wide enough: a complex temporary plus a real
        // stays in place, while a real temporary plus a complex asks the pool for a complex one.
        if (a->isTemporary() && a->type >= b->type) return nullptr;
        if (qVar* p = make.pooled(m)) return p;
    }
    // The shape comes from the right operand, so the left scalar cannot hold the result even when
    // it is a temporary. A temporary right operand is not reused.
    if (a->rank == 0 && b->rank >= 1) return overwritten ? make.likeToOverwrite(b, m) : make.like(b, m);
    // Has to come before the reuse of a temporary left operand: with vectors of 5 and 3 elements,
    // the left one's block does not have the shape being asked for.
    if (a->rank == b->rank && qVar::dimsDiffer(*a, *b)) return make.likeAtLeast(a, m, b->dims);
    if (a->isTemporary()) {
        if (a->type < m) a->promoteToComplex(&errorCode);
        return nullptr;
    }
    return overwritten ? make.likeToOverwrite(a, m) : make.like(a, m);
}

// As in prepareArithResult, null without an error means that the operand itself takes the result.
// A t below 1 asks for the operand's own type.
qVar* qExecutor::prepareUnaryResult(qVar* a, int t, bool overwritten) {
    if (errorCode > RTE_LAST_WARNING) return nullptr;
    errorVarName = nullptr;
    if (!a) { fail(RTE_STACK, nullptr); return nullptr; }
    if (!a->data) { fail(RTE_UNDEFINED_VARIABLE, a); return nullptr; }
    if (!isNum(a->type)) { fail(RTE_TYPE, a); return nullptr; }
    if (t < 1) t = a->type;
    // Wider than needed is accepted too, so a complex temporary is reused for a real result; the
    // caller cannot assume that the operand's type equals t.
    if (a->isTemporary() && a->type >= t) return nullptr;
    Maker make{*this};
    if (a->rank == 0)
        if (qVar* p = make.pooled(t)) return p;
    return overwritten ? make.likeToOverwrite(a, t) : make.like(a, t);
}

namespace {

// The checks shared by the compound assignments: numeric or String.
bool assignChecks(qExecutor& ex, qVar* target, qVar* value, bool strings) {
    if (!value || !target) { ex.fail(RTE_STACK, nullptr); return false; }
    if (!target->data) { ex.fail(RTE_UNDEFINED_VARIABLE, target); return false; }
    if (!value->data) { ex.fail(RTE_UNDEFINED_VARIABLE, value); return false; }
    // String mode wants a String on both sides and numeric mode a number on both sides; nothing is
    // converted between the two.
    auto ok = [&](int t) { return strings ? t == VT_STRING : isNum(t); };
    if (!ok(target->type)) { ex.fail(RTE_TYPE, target); return false; }
    if (!ok(value->type)) { ex.fail(RTE_TYPE, value); return false; }
    if (target->rank >= 1 && value->rank >= 1 && target->rank != value->rank) {
        ex.fail(RTE_DIMENSION, nullptr);
        return false;
    }
    return true;
}

// Returns a new record when the target cannot take the result: a scalar target with an array
// value, arrays of differing extents, or fresh set. Otherwise it returns null and the target is
// computed in place, so an array target with a scalar value keeps its own block.
qVar* compoundResult(qExecutor& ex, qVar* target, qVar* value, bool strings, bool fresh) {
    if (ex.errorCode > RTE_LAST_WARNING) return nullptr;
    ex.errorVarName = nullptr;
    if (!assignChecks(ex, target, value, strings)) return nullptr;
    const int m = strings ? VT_STRING : wider(target->type, value->type);
    Maker make{ex};
    if (target->rank == 0 && value->rank >= 1) return make.like(value, m);
    // The line above has dealt with a scalar target, and assignChecks with unequal ranks, so both
    // are arrays of one rank here and their extents can be compared pair by pair.
    if (value->rank >= 1 && qVar::dimsDiffer(*target, *value)) return make.likeAtLeast(target, m, value->dims);
    // A fresh result of the target's shape is written in full (both parts
    // of a complex one): a real or complex one needs no zeroed block.
    if (fresh) return strings ? make.like(target, m) : make.likeToOverwrite(target, m, true);
    // The target's own value changes type before any arithmetic is done: a real target with a
    // complex value becomes complex here, so that the sum has room for its imaginary part.
    if (!strings && target->type < m) target->promoteToComplex(&ex.errorCode);
    return nullptr;
}

// Returns no record, so the value must fit the target as it stands. Shapes for which
// compoundResult would make a new record are errors here; a scalar value fits any target.
void compoundPartCheck(qExecutor& ex, qVar* target, qVar* value, bool strings) {
    if (ex.errorCode > RTE_LAST_WARNING) return;
    ex.errorVarName = nullptr;
    if (!assignChecks(ex, target, value, strings)) return;
    if (value->rank >= 1) {
        // assignChecks lets a scalar target pass with an array value, so the ranks are compared
        // again, this time without that exception.
        if (value->rank != target->rank) { ex.fail(RTE_DIMENSION, value); return; }
        if (qVar::dimsDiffer(*target, *value)) { ex.fail(RTE_LENGTH_MISMATCH, value); return; }
    }
    if (!strings && target->type < value->type) target->promoteToComplex(&ex.errorCode);
}

}  // namespace

qVar* qExecutor::prepareArithAssign(qVar* target, qVar* value, bool fresh) {
    return compoundResult(*this, target, value, false, fresh);
}
void qExecutor::checkArithAssignPart(qVar* target, qVar* value) { compoundPartCheck(*this, target, value, false); }
qVar* qExecutor::prepareConcatAssign(qVar* target, qVar* value, bool fresh) {
    return compoundResult(*this, target, value, true, fresh);
}
void qExecutor::checkConcatAssignPart(qVar* target, qVar* value) { compoundPartCheck(*this, target, value, true); }

// The result's rank is the sum of the operands' ranks: vectors of 3 and 4 elements give a 3 by 4
// result, a scalar and a vector give a vector, two scalars a scalar. A temporary operand is never
// reused, so null means that an error is set.
qVar* qExecutor::prepareOuterResult(qVar* a, qVar* b) {
    if (errorCode > RTE_LAST_WARNING) return nullptr;
    errorVarName = nullptr;
    if (!a || !b) { fail(RTE_STACK, nullptr); return nullptr; }
    if (!a->data) { fail(RTE_UNDEFINED_VARIABLE, a); return nullptr; }
    if (!b->data) { fail(RTE_UNDEFINED_VARIABLE, b); return nullptr; }
    if (!isNum(a->type)) { fail(RTE_TYPE, a); return nullptr; }
    if (!isNum(b->type)) { fail(RTE_TYPE, b); return nullptr; }
    if (a->rank > 1) { fail(RTE_DIMENSION, a); return nullptr; }
    if (b->rank > 1) { fail(RTE_DIMENSION, b); return nullptr; }
    // Left unset for two scalars, where the rank passed on is 0; only the first r entries are
    // meaningful.
    uint32_t dims[2];
    int r = a->rank + b->rank;
    if (r == 2) {
        dims[0] = a->dims[0];
        dims[1] = b->dims[0];
    } else if (r == 1) {
        dims[0] = a->rank ? a->dims[0] : b->dims[0];
    }
    Maker make{*this};
    // The result takes over the left operand's kind, except that a constant or a value without a
    // kind yields an ordinary variable.
    int kind = a->kind == VK_CONSTANT || a->kind == VK_NONE ? int(VK_VARIABLE) : a->kind;
    return make.shaped(kind, wider(a->type, b->type), r, dims);
}

// A vector counts as a row on the left and as a column on the right. Each case compares the inner
// extents and works out the outer ones; a single test after them reports a mismatch, naming no
// operand because neither alone is at fault.
qVar* qExecutor::prepareMatrixProduct(qVar* a, qVar* b) {
    if (errorCode > RTE_LAST_WARNING) return nullptr;
    errorVarName = nullptr;
    if (!a || !b) { fail(RTE_STACK, nullptr); return nullptr; }
    if (!a->data) { fail(RTE_UNDEFINED_VARIABLE, a); return nullptr; }
    if (!b->data) { fail(RTE_UNDEFINED_VARIABLE, b); return nullptr; }
    if (a->rank < 1 || a->rank > 2) { fail(RTE_DIMENSION, a); return nullptr; }
    if (b->rank < 1 || b->rank > 2) { fail(RTE_DIMENSION, b); return nullptr; }
    const int t = wider(a->type, b->type);
    uint32_t dims[2];
    // These defaults serve both products of a vector with a matrix, whose result is a vector of
    // matrix kind; the other two cases override them.
    int kind = VK_MATRIX, rank = 1;
    bool agree = false;
    if (a->rank == 1 && b->rank == 2) {
        // A vector of 3 times a 3 by 4 matrix gives a vector of 4.
        agree = a->dims[0] == b->dims[0];
        dims[0] = b->dims[1];
    } else if (a->rank == 1 && b->rank == 1) {
        agree = a->dims[0] == b->dims[0];
        kind = VK_VARIABLE;
        rank = 0;
    } else if (a->rank == 2 && b->rank == 2) {
        // A 2 by 3 matrix times a 3 by 4 one agrees on 3 and gives 2 by 4.
        agree = a->dims[1] == b->dims[0];
        rank = 2;
        dims[0] = a->dims[0];
        dims[1] = b->dims[1];
    } else {
        // The rank checks above leave only a matrix times a vector for this branch: 2 by 3 times a
        // vector of 3 gives a vector of 2.
        agree = a->dims[1] == b->dims[0];
        dims[0] = a->dims[0];
    }
    if (!agree) { fail(RTE_LENGTH_MISMATCH, nullptr); return nullptr; }
    Maker make{*this};
    return make.shaped(kind, t, rank, dims);
}

// With which 0 every extent is tested, otherwise only that one-based dimension. For an 8 by 6
// array, 0 gives 0, 1 gives 1 and 2 gives 0. A scalar, a null or a dimension out of range gives 0.
int32_t qExecutor::extentsArePowersOfTwo(int which, const qVar* a) {
    if (!a || a->rank == 0) return 0;
    if (which == 0) {
        for (int i = 0; i < a->rank; ++i)
            if (!isPowerOfTwo(a->dims[i])) return 0;
        return 1;
    }
    if (which < 1 || which > a->rank) return 0;
    return isPowerOfTwo(a->dims[which - 1]) ? 1 : 0;
}

namespace {

// Returns a complex copy to transform, or null when the operand itself is transformed: a
// temporary, or any operand if inPlace is set. In that case the operand is made complex, so a
// program variable passed in place changes its type.
qVar* fftResult(qExecutor& ex, qVar* a, int inPlace) {
    if (!a->isTemporary() && inPlace == 0) {
        qVar* copy = a->clone(&ex.errorCode);
        if (!copy) return nullptr;
        // The copy does not come from Maker, so it has to be handed to its owner here, before the
        // promotion that may throw.
        if (ex.operandStack) ex.operandStack->hold(copy);
        copy->promoteToComplex(&ex.errorCode);
        return copy;
    }
    a->promoteToComplex(&ex.errorCode);
    return nullptr;
}

}  // namespace

qVar* qExecutor::prepareFft(qVar* a, int inPlace) {
    if (errorCode > RTE_LAST_WARNING) return nullptr;
    errorVarName = nullptr;
    if (!a) { fail(RTE_STACK, nullptr); return nullptr; }
    if (!a->data) { fail(RTE_UNDEFINED_VARIABLE, a); return nullptr; }
    if (!isNum(a->type)) { fail(RTE_TYPE, a); return nullptr; }
    if (a->rank == 0) { fail(RTE_DIMENSION, a); return nullptr; }
    // Tested before fftResult runs, so an array of unsuitable length is neither copied nor made
    // complex.
    if (!extentsArePowersOfTwo(0, a)) { fail(RTE_LENGTH_NOT_POWER_OF_2, a); return nullptr; }
    return fftResult(*this, a, inPlace);
}

qVar* qExecutor::prepareFftAlong(qVar* a, qVar* dimension, int* outIndex, int inPlace) {
    if (errorCode > RTE_LAST_WARNING) return nullptr;
    errorVarName = nullptr;
    if (!a || !dimension) { fail(RTE_STACK, nullptr); return nullptr; }
    if (!a->data) { fail(RTE_UNDEFINED_VARIABLE, a); return nullptr; }
    if (!dimension->data) { fail(RTE_UNDEFINED_VARIABLE, dimension); return nullptr; }
    if (!isNum(a->type)) { fail(RTE_TYPE, a); return nullptr; }
    if (dimension->type != VT_REAL) { fail(RTE_TYPE, dimension); return nullptr; }
    if (a->rank == 0) { fail(RTE_DIMENSION, a); return nullptr; }
    // An array given as the dimension has no single value to read; the 0 only stands in until the
    // rank test below rejects it.
    double d = dimension->rank == 0 ? dimension->data->realValue() : 0;
    // Also stops a NaN, which differs from its own floor, and an infinity, which exceeds the rank.
    // The cast that follows therefore gets a whole number from 1 to the rank.
    if (dimension->rank != 0 || d != std::floor(d) || d < 1 || d > a->rank) {
        fail(RTE_DIMENSION, dimension);
        return nullptr;
    }
    const int k = static_cast<int>(d);
    if (!extentsArePowersOfTwo(k, a)) { fail(RTE_LENGTH_NOT_POWER_OF_2, a); return nullptr; }
    if (outIndex) *outIndex = k;
    return fftResult(*this, a, inPlace);
}

// Reads its operands from the stack without popping them: the dimension on top and the array below
// it, or the array alone. hasDimension goes both ways, and on return tells the caller whether to
// reduce along one dimension or over everything.
qVar* qExecutor::prepareReduction(qVar** outA, qVar** outDimension, int* outIndex, int* hasDimension) {
    if (errorCode > RTE_LAST_WARNING) return nullptr;
    errorVarName = nullptr;
    qExStack* s = operandStack;
    qVar* a = nullptr;
    qVar* dim = nullptr;
    if (*hasDimension) {
        dim = s ? s->peek(0) : nullptr;
        a = s ? s->peek(1) : nullptr;
        if (!dim || !a) { fail(RTE_STACK, nullptr); return nullptr; }
    } else {
        a = s ? s->peek(0) : nullptr;
        if (!a) { fail(RTE_STACK, nullptr); return nullptr; }
    }
    // Handed out before the value checks, so the caller has the operands even if one of them is
    // then refused.
    if (outA) *outA = a;
    if (outDimension) *outDimension = dim;
    if (!a->data) { fail(RTE_UNDEFINED_VARIABLE, a); return nullptr; }
    // A vector or scalar is reduced whole. The dimension given with it is then not checked at all,
    // so an undefined or out-of-range one raises no error here.
    if (*hasDimension && a->rank < 2) *hasDimension = 0;
    Maker make{*this};
    if (*hasDimension) {
        if (!dim->data) { fail(RTE_UNDEFINED_VARIABLE, dim); return nullptr; }
        if (dim->type != VT_REAL) { fail(RTE_TYPE, dim); return nullptr; }
        if (dim->rank != 0) { fail(RTE_DIMENSION, dim); return nullptr; }
        double d = dim->data->realValue();
        // A dimension the array does not have is an error about the array.
        if (d != std::floor(d) || d < 1 || d > a->rank) { fail(RTE_DIMENSION, a); return nullptr; }
        const int k = static_cast<int>(d);
        if (outIndex) *outIndex = k;
        // Collects the extents other than the one reduced: a 4 by 5 by 6 array along dimension 2
        // gives 4 by 6. The array has at least two dimensions here, so at least one extent
        // remains.
        uint32_t dims[qMaxRank];
        int r = 0;
        for (int i = 0; i < a->rank; ++i)
            if (i != k - 1) dims[r++] = a->dims[i];
        int kind = a->kind == VK_CONSTANT || a->kind == VK_NONE ? int(VK_VARIABLE) : a->kind;
        return make.shaped(kind, a->type, r, dims);
    }
    // An empty vector has no element to start the reduction from.
    if (a->rank == 1 && a->dims[0] == 0) { fail(RTE_EMPTY_ARRAY, a); return nullptr; }
    return make.shaped(VK_VARIABLE, a->type, 0, nullptr);
}

namespace {

// The two-operand rule for a fixed result type without pooled scalars
// (String concatenation) or with pooled Boolean scalars (logic).
qVar* fixedTypeResult(qExecutor& ex, qVar* a, qVar* b, int t, bool pool) {
    Maker make{ex};
    if (a->rank == 0 && b->rank == 0) {
        // No width test is needed, unlike in prepareArithResult: pairChecks has already required
        // both operands to be of type t.
        if (a->isTemporary()) return nullptr;
        if (pool)
            if (qVar* p = make.pooled(t)) return p;
    }
    if (a->rank == 0 && b->rank >= 1) return make.like(b, t);
    // Differing extents must be caught before a temporary left operand is reused, since its block
    // has only its own shape.
    if (a->rank == b->rank && qVar::dimsDiffer(*a, *b)) return make.likeAtLeast(a, t, b->dims);
    if (a->isTemporary()) return nullptr;
    return make.like(a, t);
}

bool pairChecks(qExecutor& ex, qVar* a, qVar* b, int required) {
    if (!a || !b) { ex.fail(RTE_STACK, nullptr); return false; }
    if (!a->data) { ex.fail(RTE_UNDEFINED_VARIABLE, a); return false; }
    if (!b->data) { ex.fail(RTE_UNDEFINED_VARIABLE, b); return false; }
    if (a->type != required) { ex.fail(RTE_TYPE, a); return false; }
    if (b->type != required) { ex.fail(RTE_TYPE, b); return false; }
    if (a->rank >= 1 && b->rank >= 1 && a->rank != b->rank) { ex.fail(RTE_DIMENSION, nullptr); return false; }
    return true;
}

}  // namespace

qVar* qExecutor::prepareConcatResult(qVar* a, qVar* b) {
    if (errorCode > RTE_LAST_WARNING) return nullptr;
    errorVarName = nullptr;
    if (!pairChecks(*this, a, b, VT_STRING)) return nullptr;
    return fixedTypeResult(*this, a, b, VT_STRING, false);
}

qVar* qExecutor::prepareLogicResult(qVar* a, qVar* b) {
    if (errorCode > RTE_LAST_WARNING) return nullptr;
    errorVarName = nullptr;
    if (!pairChecks(*this, a, b, VT_BOOLEAN)) return nullptr;
    return fixedTypeResult(*this, a, b, VT_BOOLEAN, true);
}

namespace {

// Null without an error means that the temporary operand is overwritten in place; its type is
// already the result's. Scalars are not taken from the pool, not even Boolean ones.
qVar* unaryOfType(qExecutor& ex, qVar* a, int t) {
    if (ex.errorCode > RTE_LAST_WARNING) return nullptr;
    ex.errorVarName = nullptr;
    if (!a) { ex.fail(RTE_STACK, nullptr); return nullptr; }
    if (!a->data) { ex.fail(RTE_UNDEFINED_VARIABLE, a); return nullptr; }
    if (a->type != t) { ex.fail(RTE_TYPE, a); return nullptr; }
    if (a->isTemporary()) return nullptr;
    Maker make{ex};
    return make.like(a, t);
}

}  // namespace

qVar* qExecutor::prepareStringUnaryResult(qVar* a) { return unaryOfType(*this, a, VT_STRING); }
qVar* qExecutor::prepareNotResult(qVar* a) { return unaryOfType(*this, a, VT_BOOLEAN); }

namespace {

// Numeric types compare with one another; any other type only with itself, so a String against a
// number is a type error.
bool typesMatch(const qVar* a, const qVar* b) {
    return (isNum(a->type) && isNum(b->type)) || a->type == b->type;
}

}  // namespace

qVar* qExecutor::prepareCompareResult(qVar* a, qVar* b, int ordered) {
    if (errorCode > RTE_LAST_WARNING) return nullptr;
    errorVarName = nullptr;
    if (!a || !b) { fail(RTE_STACK, nullptr); return nullptr; }
    if (!a->data) { fail(RTE_UNDEFINED_VARIABLE, a); return nullptr; }
    if (!b->data) { fail(RTE_UNDEFINED_VARIABLE, b); return nullptr; }
    if (!typesMatch(a, b)) { fail(RTE_TYPE, nullptr); return nullptr; }
    if (a->rank >= 1 && b->rank >= 1 && a->rank != b->rank) { fail(RTE_DIMENSION, nullptr); return nullptr; }
    // Order is defined only along one axis: both operands wholly real or both wholly imaginary. So
    // 3i < 5i passes, 2+3i is refused, and so is 3i < 2. A complex zero counts as real and cannot
    // be ordered against 3i. Equality tests skip all this.
    if (ordered && (a->type == VT_COMPLEX || b->type == VT_COMPLEX)) {
        const bool aReal = a->data->allImagZero(a->dims) != 0;
        const bool bReal = b->data->allImagZero(b->dims) != 0;
        if (!aReal && !a->data->allRealZero(a->dims)) { fail(RTE_COMPLEX_ILLEGAL, a); return nullptr; }
        if (!bReal && !b->data->allRealZero(b->dims)) { fail(RTE_COMPLEX_ILLEGAL, b); return nullptr; }
        if (aReal != bReal) { fail(RTE_COMPLEX_ILLEGAL, nullptr); return nullptr; }
    }
    Maker make{*this};
    // The result is a new record even if an operand is a temporary. A scalar right operand has no
    // extents to offer, hence the null.
    if (a->rank >= 1) return make.likeAtLeast(a, VT_BOOLEAN, b->rank >= 1 ? b->dims : nullptr);
    if (b->rank == 0)
        if (qVar* p = make.pooled(VT_BOOLEAN)) return p;
    return make.like(b, VT_BOOLEAN);
}

// Only the value must be a scalar; the set may have any rank, and an empty one raises no error
// here.
qVar* qExecutor::prepareInResult(qVar* value, qVar* set) {
    if (errorCode > RTE_LAST_WARNING) return nullptr;
    errorVarName = nullptr;
    if (!value || !set) { fail(RTE_STACK, nullptr); return nullptr; }
    if (!value->data) { fail(RTE_UNDEFINED_VARIABLE, value); return nullptr; }
    if (!set->data) { fail(RTE_UNDEFINED_VARIABLE, set); return nullptr; }
    if (!typesMatch(value, set)) { fail(RTE_TYPE, nullptr); return nullptr; }
    if (value->rank >= 1) { fail(RTE_DIMENSION, nullptr); return nullptr; }
    Maker make{*this};
    return make.pooledOrNewScalar(VT_BOOLEAN);
}

// Positions are reported as reals: one scalar for a vector, and for a higher rank a vector with
// one entry per dimension, so a search in a matrix gives a vector of 2.
qVar* qExecutor::prepareIndexResult(qVar* value, qVar* array) {
    if (errorCode > RTE_LAST_WARNING) return nullptr;
    errorVarName = nullptr;
    if (!value) { fail(RTE_STACK, nullptr); return nullptr; }
    if (!value->data) { fail(RTE_UNDEFINED_VARIABLE, value); return nullptr; }
    if (value->rank >= 1) { fail(RTE_DIMENSION, value); return nullptr; }
    if (!array) { fail(RTE_STACK, nullptr); return nullptr; }
    if (!array->data) { fail(RTE_UNDEFINED_VARIABLE, array); return nullptr; }
    if (!typesMatch(value, array)) { fail(RTE_TYPE, nullptr); return nullptr; }
    if (array->rank == 0) { fail(RTE_DIMENSION, array); return nullptr; }
    if (array->rank == 1 && array->dims[0] == 0) { fail(RTE_EMPTY_ARRAY, array); return nullptr; }
    Maker make{*this};
    if (array->rank == 1) return make.shaped(VK_VARIABLE, VT_REAL, 0, nullptr);
    const uint32_t r = static_cast<uint32_t>(array->rank);
    return make.shaped(VK_VARIABLE, VT_REAL, 1, &r);
}

// A complex operand is accepted as long as all its imaginary parts are zero; the type test comes
// first, so other types are not scanned for them.
qVar* qExecutor::prepareParityResult(qVar* a) {
    if (errorCode > RTE_LAST_WARNING) return nullptr;
    errorVarName = nullptr;
    if (!a) { fail(RTE_STACK, nullptr); return nullptr; }
    if (!a->data) { fail(RTE_UNDEFINED_VARIABLE, a); return nullptr; }
    if (!isNum(a->type)) { fail(RTE_TYPE, nullptr); return nullptr; }
    if (a->type == VT_COMPLEX && !a->data->allImagZero(a->dims)) { fail(RTE_COMPLEX_ILLEGAL, a); return nullptr; }
    Maker make{*this};
    if (a->rank >= 1) return make.like(a, VT_BOOLEAN);
    return make.pooledOrNewScalar(VT_BOOLEAN);
}

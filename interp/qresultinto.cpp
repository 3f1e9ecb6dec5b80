// Array results written into the variable they are assigned to: the look
// ahead that decides when an operator may take the target's block (see the
// header for why it must be this careful).

#include "interp/qresultinto.h"

#include "interp/qexecutor.h"
#include "interp/qexmodule.h"
#include "interp/qexop.h"
#include "interp/qopcodes.h"
#include "interp/qquickplan.h"
#include "interp/qstatementwrite.h"
#include "interp/qvar.h"

#include <cstdint>

namespace {

// Instructions after the operator that are looked at, at most.
constexpr int kLookAhead = 24;
// Operands the rest of the statement may push.
constexpr int kMaxPushed = 8;

// A real vector, or a real matrix of vector rows, of the given shape with
// element blocks of its own: what a fresh result of that shape would be.
bool realArrayShaped(const qVar* v, const qVar* shape) {
    if (!v || v->type != VT_REAL || v->rank != shape->rank || !v->dims || !v->data || qVar::dimsDiffer(*v, *shape))
        return false;
    if (v->rank == 1) return qVtableOf(v->data) == qRealArrayVtable();
    if (v->data->kind() != qDataKind::DataArray) return false;
    for (uint32_t i = 0; i < v->dims[0]; ++i) {
        const qData* row = v->data->elementAt(i);
        if (!row || qVtableOf(row) != qRealArrayVtable()) return false;
    }
    return true;
}

// The operators that work in place on a real temporary: no allocation, no
// type change, no error above the numeric warnings.
bool inPlaceOperator(int op) { return op >= OP_ADD && op <= OP_MOD; }

// Reads the ops after the reader's position, across chunks, as the op
// reader would fetch them.
struct Ahead {
    const qExOpArray* chunk;
    int position;
    bool next(qExOp& o) {
        while (chunk && position >= chunk->count && chunk->next) {
            chunk = chunk->next;
            position = 0;
        }
        if (!chunk || position >= chunk->count || !chunk->opData()) return false;
        o = chunk->opData()[position++];
        return true;
    }
};

// The rest of the statement after an operation whose fresh result would be
// shaped like `shape`: pushes each followed by an operator that takes them,
// negations, then the assignment to a program variable holding a real array
// of that shape in blocks of its own that no later operand is. That
// variable, or null. Null too when the statement is to write a fresh block
// (qStatementWrite::intoVariable): the whole chain writes into the
// variable's memory, so a Stop that comes in the middle can only be taken
// at the assignment, which only work that is tiny, or that memory has no
// room for elsewhere, may do.
qVar* targetAhead(const qExecutor& ex, const qVar* shape) {
    if (!shape || shape->rank < 1 || shape->rank > 2 || !shape->dims) return nullptr;
    for (int i = 0; i < shape->rank; ++i)
        if (shape->dims[i] == 0) return nullptr;
    const bool matrixKind = shape->kind == VK_MATRIX;
    Ahead ahead{ex.opReader->current, ex.opReader->position};
    const qVar* pushed[kMaxPushed];
    int pushedCount = 0;
    qVar* target = nullptr;
    uint64_t steps = 1;
    for (int n = 0; n < kLookAhead && !target; ++n) {
        qExOp o;
        if (!ahead.next(o)) return nullptr;
        switch (o.opcode) {
        case OP_PUSH_LOCAL:
        case OP_PUSH_CONSTANT: {
            const qVar* x = nullptr;
            if (o.opcode == OP_PUSH_LOCAL) {
                if (!ex.locals || o.operand < 0 || o.operand >= ex.localCount) return nullptr;
                x = ex.locals[o.operand];
            } else {
                const qExModule* m = ex.currentModule;
                if (!m || !m->constants || o.operand < 0 || o.operand >= m->constantCount) return nullptr;
                x = m->constants[o.operand];
            }
            if (!x || !x->data || x->type != VT_REAL) return nullptr;
            if (x->rank != 0 && !realArrayShaped(x, shape)) return nullptr;
            qExOp taker;
            if (!ahead.next(taker) || !inPlaceOperator(taker.opcode)) return nullptr;
            if (taker.opcode == OP_MUL && matrixKind && x->kind == VK_MATRIX) return nullptr;
            if (pushedCount == kMaxPushed) return nullptr;
            pushed[pushedCount++] = x;
            ++steps;
            break;
        }
        case OP_NEG:
            ++steps;
            break;
        case OP_ASSIGN:
            if (!ex.locals || o.operand < 0 || o.operand >= ex.localCount) return nullptr;
            target = ex.locals[o.operand];
            if (!target) return nullptr;
            break;
        default:
            return nullptr;
        }
    }
    if (!target) return nullptr;

    // A program variable holding a real array of the result's shape in
    // blocks of its own (not a user library's memory, no callback).
    if ((target->flags & VF_PROGRAM_OWNED) == 0 || target->reserved != 0 || target->callback) return nullptr;
    if (target->kind != VK_VARIABLE && target->kind != VK_MATRIX) return nullptr;
    if (!realArrayShaped(target, shape)) return nullptr;
    // The operation's own operands may be the target: each element is read
    // before its place is written. A later operand may not.
    for (int k = 0; k < pushedCount; ++k)
        if (pushed[k] == target || pushed[k]->data == target->data) return nullptr;
    const uint64_t n = target->elementCount();
    const uint64_t rows = target->rank == 2 ? target->dims[0] : 0;
    if (!qStatementWrite::intoVariable(n, steps, n * sizeof(double) + rows * 64)) return nullptr;
    return target;
}

}  // namespace

qVar* qResultTargetFor(const qExecutor& ex, int op, const qVar* a, const qVar* b) {
    if (!ex.resultsIntoTargets || ex.errorCode > RTE_LAST_WARNING || !inPlaceOperator(op) || !ex.opReader || !a || !b) return nullptr;
    if (!a->data || !b->data || a->type != VT_REAL || b->type != VT_REAL) return nullptr;
    // Where the operator would take a fresh block shaped like one operand:
    // a scalar with an array, or a program array with a scalar or with an
    // array of its shape (a temporary left array is computed in place).
    const qVar* shape = nullptr;
    if (a->rank == 0 && b->rank >= 1) {
        shape = b;
    } else if (a->rank >= 1 && !a->isTemporary() &&
               (b->rank == 0 || (b->rank == a->rank && !qVar::dimsDiffer(*a, *b)))) {
        shape = a;
    }
    // The linear product of two vectors declared as such is no element-wise
    // operator.
    if (op == OP_MUL && a->kind == VK_MATRIX && b->kind == VK_MATRIX) return nullptr;
    return targetAhead(ex, shape);
}

qVar* qElementResultTargetFor(const qExecutor& ex, const qVar* x) {
    if (!ex.resultsIntoTargets || ex.errorCode > RTE_LAST_WARNING || !ex.opReader || !x || !x->data) return nullptr;
    // A temporary operand is computed in place; a program array would take
    // a fresh block of its own shape.
    if (x->type != VT_REAL || x->rank < 1 || x->isTemporary()) return nullptr;
    return targetAhead(ex, x);
}

void qAdoptResultBlocks(qVar* r, qVar* target, const qVar* shape) {
    r->initEmpty(VT_REAL);
    r->kind = shape->kind == VK_MATRIX ? VK_MATRIX : VK_VARIABLE;
    r->rank = target->rank;
    r->dims = target->dims;
    r->data = target->data;
    target->dims = nullptr;
    target->data = nullptr;
    target->rank = 0;
}

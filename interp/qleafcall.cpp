// Reading a program function's code into its leaf plan (interp/qleafcall.h).
#include "interp/qleafcall.h"

#include "interp/qexfunction.h"
#include "interp/qexop.h"
#include "interp/qexstack.h"
#include "interp/qopcodes.h"
#include "interp/qquickplan.h"
#include "interp/qvar.h"

#include <new>

namespace {

// The plan of code that binds all of its n parameters, passes only line
// marks, assigns expressions of pushes and arithmetic operators to its own
// locals (each assigned before it is read) and returns one such
// expression; false for any other code.
bool readLeaf(const qExFunction& f, qLeafPlan& plan) {
    if (f.tag != qExFunction::TAG_PROGRAM || !f.hasCode || f.isRecursionCopy() || f.formalArgument ||
        f.paramCount < 1 || f.varCount < f.paramCount + 1 || !f.vars || !f.code.first)
        return false;
    const qExOpArray* chunk = f.code.first;
    const qExOp* ops = chunk->opData();
    const int count = chunk->count;
    int i = 0;
    auto isMark = [&](int j) { return ops[j].opcode == OP_LINE || ops[j].opcode == OP_LINE_ALT; };
    auto skipMarks = [&] {
        while (i < count && isMark(i)) {
            plan.lastLine = ops[i].operand;
            ++plan.marks;
            ++i;
        }
    };
    skipMarks();
    if (i >= count || ops[i].opcode != OP_BIND_PARAMS || ops[i].operand != f.paramCount) return false;
    ++i;
    skipMarks();
    plan.paramCount = f.paramCount;
    // The place of local variable n in the plan's list, or -1.
    auto localPlace = [&](int n) {
        for (int k = 0; k < plan.localCount; ++k)
            if (plan.locals[k] == n) return k;
        return -1;
    };
    int depth = 0;
    int operators = 0;  // in the expression being read
    for (; i < count; ++i) {
        const qExOp op = ops[i];
        if (op.opcode == OP_RETURN_VALUE) break;
        if (isMark(i)) {
            // Only between statements, where nothing is on the stack.
            if (depth != 0) return false;
            plan.lastLine = op.operand;
            ++plan.marks;
            continue;
        }
        if (plan.stepCount >= qLeafPlan::kMaxSteps) return false;
        qLeafStep& s = plan.steps[plan.stepCount++];
        s.index = op.operand;
        if (op.opcode == OP_PUSH_LOCAL && op.operand >= 1 && op.operand <= f.paramCount) {
            s.op = qLeafPlan::kPushParam;
            if (++depth > qLeafPlan::kMaxDepth) return false;
            if (depth > plan.depth) plan.depth = static_cast<int16_t>(depth);
        } else if (op.opcode == OP_PUSH_LOCAL) {
            // A local of its own, which must have been assigned before.
            const int k = op.operand > f.paramCount && op.operand < f.varCount ? localPlace(op.operand) : -1;
            if (k < 0) return false;
            s.op = qLeafPlan::kPushLocal;
            s.index = static_cast<int16_t>(k);
            if (++depth > qLeafPlan::kMaxDepth) return false;
            if (depth > plan.depth) plan.depth = static_cast<int16_t>(depth);
        } else if (op.opcode == OP_PUSH_CONSTANT) {
            if (op.operand < 0) return false;
            s.op = qLeafPlan::kPushConstant;
            if (++depth > qLeafPlan::kMaxDepth) return false;
            if (depth > plan.depth) plan.depth = static_cast<int16_t>(depth);
        } else if (op.opcode >= OP_ADD && op.opcode <= OP_MOD) {
            if (depth < 2) return false;
            s.op = op.opcode;
            --depth;
            ++operators;
        } else if (op.opcode == OP_ASSIGN) {
            // A whole statement: local := the one item on the stack.
            if (depth != 1 || op.operand <= f.paramCount || op.operand >= f.varCount) return false;
            int k = localPlace(op.operand);
            if (k < 0) {
                if (plan.localCount >= qLeafPlan::kMaxLocals) return false;
                k = plan.localCount++;
                plan.locals[k] = op.operand;
            }
            s.op = qLeafPlan::kAssignLocal;
            s.index = static_cast<int16_t>(k);
            depth = 0;
            operators = 0;
        } else {
            return false;
        }
    }
    // The expression ends in one value that an operator made (a temporary
    // from the pools, as the instructions leave it), and fits the
    // function's operand stack (its size is fixed with the code).
    return i < count && depth == 1 && operators > 0 && f.operandStack &&
           f.operandStack->lastIndex + 1 >= plan.depth;
}

}  // namespace

const qLeafPlan* qLeafPlanOf(qExFunction& f) {
    if (f.leafState == qExFunction::LEAF_YES) return f.leafPlan;
    if (f.leafState == qExFunction::LEAF_NO) return nullptr;
    qLeafPlan plan;
    if (!readLeaf(f, plan)) {
        f.leafState = qExFunction::LEAF_NO;
        return nullptr;
    }
    // A cache beside the code, outside the program's own allocations: when
    // it cannot be made the calls are entered as any other.
    f.leafPlan = new (std::nothrow) qLeafPlan(plan);
    f.leafState = f.leafPlan ? qExFunction::LEAF_YES : qExFunction::LEAF_NO;
    return f.leafPlan;
}

bool qLeafLocalTakesReals(const qVar* v) {
    return v && v->type == VT_REAL && v->rank == 0 && v->data && qVtableOf(v->data) == qRealVtable() &&
           v->kind == VK_VARIABLE && !v->callback && !v->isTemporary();
}

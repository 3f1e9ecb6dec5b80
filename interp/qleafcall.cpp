// Reading a program function's code into its leaf plan (interp/qleafcall.h).
#include "interp/qleafcall.h"

#include "interp/qexfunction.h"
#include "interp/qexop.h"
#include "interp/qexstack.h"
#include "interp/qopcodes.h"

#include <new>

namespace {

// The plan of code that binds all of its n parameters, passes only line
// marks, and returns one expression of pushes and arithmetic operators;
// false for any other code.
bool readLeaf(const qExFunction& f, qLeafPlan& plan) {
    if (f.tag != qExFunction::TAG_PROGRAM || !f.hasCode || f.isRecursionCopy() || f.formalArgument ||
        f.paramCount < 1 || f.varCount != f.paramCount + 1 || !f.vars || !f.code.first)
        return false;
    const qExOpArray* chunk = f.code.first;
    const qExOp* ops = chunk->opData();
    const int count = chunk->count;
    int i = 0;
    auto skipMarks = [&] {
        while (i < count && (ops[i].opcode == OP_LINE || ops[i].opcode == OP_LINE_ALT)) {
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
    int depth = 0;
    int operators = 0;
    for (; i < count; ++i) {
        const qExOp op = ops[i];
        if (op.opcode == OP_RETURN_VALUE) break;
        if (plan.stepCount >= qLeafPlan::kMaxSteps) return false;
        qLeafStep& s = plan.steps[plan.stepCount++];
        s.index = op.operand;
        if (op.opcode == OP_PUSH_LOCAL) {
            if (op.operand < 1 || op.operand > f.paramCount) return false;
            s.op = qLeafPlan::kPushParam;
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

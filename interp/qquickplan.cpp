#include "interp/qquickplan.h"

#include "interp/qbuiltintable.h"
#include "interp/qelementbuiltins.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexstack.h"
#include "interp/qleafcall.h"
#include "interp/qslicestate.h"
#include "interp/qvar.h"
#include "values/qbool.h"
#include "values/qmatherror.h"
#include "values/qreal.h"
#include "values/qrealarray.h"

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

const void* qRealVtable() {
    static const void* const table = [] {
        qReal probe;
        return qVtableOf(&probe);
    }();
    return table;
}

const void* qRealArrayVtable() {
    static const void* const table = [] {
        qRealArray probe(0);
        return qVtableOf(&probe);
    }();
    return table;
}

const void* qBoolVtable() {
    static const void* const table = [] {
        qBool probe;
        return qVtableOf(&probe);
    }();
    return table;
}

namespace {

enum Form : uint8_t {
    F_NONE,      // the loop runs the op itself
    F_NOP,       // nothing but the line mark before it
    F_JUMP,      // an unconditional jump
    F_STORE,     // an expression assigned, or added (...) to a local
    F_COMPARE,   // two expressions compared, and the conditional jump after
    F_STORE_ELEMENT,  // an expression assigned to an element of a real array
};

// How a plan computes, by the shape of its expressions (v0 ... v3 the
// variables in the order pushed, o0 and o1 its steps' operators); the
// general form runs the steps in register form.
enum Shape : uint8_t {
    K_NONE, K_NOP, K_JUMP,
    K_VALUE_1,    // v0
    K_VALUE_2,    // v0 o0 v1
    K_VALUE_L,    // (v0 o0 v1) o1 v2
    K_VALUE_R,    // v0 o1 (v1 o0 v2)
    K_VALUE_G,
    K_COMPARE_11,  // v0 : v1
    K_COMPARE_21,  // (v0 o0 v1) : v2
    K_COMPARE_12,  // v0 : (v1 o0 v2)
    K_COMPARE_22,  // (v0 o0 v1) : (v2 o1 v3)
    K_COMPARE_G,
    K_STORE_ELEMENT,
};

// The steps' operations: the arithmetic operators in their opcode order,
// negation, the element reads and the element functions of every real
// number (SIN, EXP, ...).
enum StepOp : uint8_t {
    S_ADD, S_SUB, S_MUL, S_DIV, S_MOD, S_POW,  // r[dst] = r[a] op r[b]
    S_NEG,                                     // r[dst] = -r[a]
    S_LOAD1,  // r[dst] = element r[a] of the real vector `var`
    S_LOAD2,  // r[dst] = element (r[a], r[b]) of the real matrix `var`
    S_FN,     // r[dst] = the element function of opcode `var` of r[a]
    S_CALL,   // r[dst] = leaf function `var` of r[a], r[b], r[c] (its parameters)
};

// Work in register form: r[dst] = r[a] op r[b].
struct Step {
    uint8_t op, dst, a, b;
    int16_t var;  // S_LOAD1, S_LOAD2: the local read; S_FN: the opcode; S_CALL: the function
    uint8_t c = 0;  // S_CALL: the third argument's register
};

constexpr int kMaxOperands = 8;
constexpr int kMaxSteps = 12;
// Index lists pending at once, and indexes in one list.
constexpr int kMaxIndexLists = 3;
constexpr int kMaxIndexes = 2;
// Calls of leaf functions in one statement, and their parameters.
constexpr int kMaxCalls = 4;
constexpr int kMaxCallParams = 3;
// Jumps to a mark-free jump are followed at most this often when linking.
constexpr int kJumpHops = 4;
// A statement whose runner calls, this many in a row, each ran it alone
// (an IF's test before a RETURN or a call, say) costs more through the
// runner's set-up than the loop's own quick instructions take: the loop
// runs its instructions from then on. Plans that reach it from another
// plan still run it.
constexpr int kShortRunsToStep = 16;
// Only a statement that short: v0 : v1 (n < 2), v0 or v0 o0 v1 stored; the
// loop's instructions take such a one in a single step or two.
inline bool shortShape(Shape k) { return k == K_COMPARE_11 || k == K_VALUE_1 || k == K_VALUE_2; }

struct Plan {
    Form form = F_NONE;
    Shape shape = K_NONE;
    uint8_t code = 0;          // STORE: 0, or 1 + the compound op; COMPARE: the comparison
    uint8_t operandCount = 0;
    uint8_t stepCount = 0;
    uint8_t depth = 0;         // most items the instructions have on the operand stack
    uint8_t indexDepth = 0;    // most entries they have on the index stack
    // What the instructions would do besides computing: clear the
    // math-error cell (the binary operators) and the error-variable name
    // (every operator).
    bool clearsCell = false;
    bool clearsName = false;
    uint8_t callCount = 0;     // calls of leaf functions among the steps
    // F_STORE_ELEMENT: the registers of the element's index list.
    uint8_t indexCount = 0;
    uint8_t indexes[kMaxIndexes] = {};
    uint8_t result = 0;        // the register stored, or the left side compared
    uint8_t right = 0;         // the right side compared
    bool jumpIfTrue = false;
    uint8_t mark = 0;          // the line mark before the statement (0: none)
    // The plan after it compares the variable it has just stored with a
    // variable (a FOR loop's step and test): that plan runs at once.
    bool thenCompare = false;
    // Runner calls in a row that started at this plan and ran no other
    // statement after it (see kShortRunsToStep).
    uint8_t shortRuns = 0;
    // The runner call in which all its variables were last found plain
    // real scalars of the program (and in range): nothing a plan does
    // changes that, so within one call they are checked once.
    uint64_t checkedIn = 0;
    int16_t index = 0;         // the op the plan starts at
    int16_t body = 0;          // the statement's first op (after its mark)
    int16_t markLine = 0;
    int16_t target = 0;        // the assigned local
    int16_t highestLocal = -1;
    int16_t highestConstant = -1;
    int16_t operands[kMaxOperands] = {};  // a local k, or a constant as ~k
    // Where the operands' doubles and the assigned local's double live, as
    // found in the runner call `checkedIn`: valid for the rest of that call.
    const double* values[kMaxOperands] = {};
    double* into = nullptr;
    Step steps[kMaxSteps] = {};
    qExOpArray* chunk = nullptr;
    // Where it goes on after it, and to its label; the plans there once
    // linked.
    qExOpArray* nextChunk = nullptr;
    qExOpArray* jumpChunk = nullptr;
    int16_t nextIndex = 0;
    int16_t jumpIndex = 0;
    Plan* next = nullptr;
    Plan* jump = nullptr;
};

}  // namespace

class qQuickPlanTable {
public:
    std::vector<Plan*> at;  // by op index, one past the last op included
    std::vector<uint8_t> none;  // by op index: 1 where the plan made is F_NONE
    std::deque<Plan> plans;
};

void qDestroyQuickPlans(qQuickPlanTable* table) { delete table; }

namespace {

// The module whose code the runner translates: a call's function index is
// an entry of its table. Set by the runner (calls never overlap).
qExModule* gPlanModule = nullptr;

bool labelPlace(const qExOpList& labels, int label, qExOpArray*& chunk, int16_t& index) {
    if (label < 0 || label >= labels.targetCount || !labels.targets) return false;
    const qExJumpTarget& t = labels.targets[label];
    if (!t.chunk || t.index < 0 || t.index > t.chunk->count) return false;
    chunk = t.chunk;
    index = t.index;
    return true;
}

// Where the code goes on after op `index` of `chunk`: the next op, or the
// first of the next chunk (the op reader's order).
void placeAfter(qExOpArray* chunk, int index, qExOpArray*& toChunk, int16_t& toIndex) {
    if (index >= chunk->count && chunk->next) {
        toChunk = chunk->next;
        toIndex = 0;
    } else {
        toChunk = chunk;
        toIndex = static_cast<int16_t>(index);
    }
}

bool stepIs(const Step& s, int dst, int a, int b) { return s.dst == dst && s.a == a && s.b == b; }

Shape shapeOf(const Plan& p) {
    const int n = p.operandCount;
    const int steps = p.stepCount;
    const Step* s = p.steps;
    if (p.form == F_STORE_ELEMENT) return K_STORE_ELEMENT;
    for (int j = 0; j < steps; ++j)
        if (s[j].op >= S_NEG) return p.form == F_STORE ? K_VALUE_G : K_COMPARE_G;
    if (p.form == F_STORE) {
        if (p.result != 0) return K_VALUE_G;
        if (n == 1 && steps == 0) return K_VALUE_1;
        if (n == 2 && steps == 1 && stepIs(s[0], 0, 0, 1)) return K_VALUE_2;
        if (n == 3 && steps == 2 && stepIs(s[0], 0, 0, 1) && stepIs(s[1], 0, 0, 2)) return K_VALUE_L;
        if (n == 3 && steps == 2 && stepIs(s[0], 1, 1, 2) && stepIs(s[1], 0, 0, 1)) return K_VALUE_R;
        return K_VALUE_G;
    }
    if (p.result != 0) return K_COMPARE_G;
    if (n == 2 && steps == 0 && p.right == 1) return K_COMPARE_11;
    if (n == 3 && steps == 1 && stepIs(s[0], 0, 0, 1) && p.right == 2) return K_COMPARE_21;
    if (n == 3 && steps == 1 && stepIs(s[0], 1, 1, 2) && p.right == 1) return K_COMPARE_12;
    if (n == 4 && steps == 2 && stepIs(s[0], 0, 0, 1) && stepIs(s[1], 2, 2, 3) && p.right == 2)
        return K_COMPARE_22;
    return K_COMPARE_G;
}

// The plan for a statement made of pushes, the arithmetic operators,
// negation, element reads of real arrays and the element functions of
// every real number, ending in an assignment (to a
// local or to an element of one) or a comparison with its conditional
// jump; F_NONE when the ops are not of that form or need more registers
// than a plan has.
void translateExpression(Plan& p, const qExOp* ops, int count, const qExOpList& labels) {
    uint8_t stack[kMaxOperands + 1];
    int sp = 0;
    // Pending index lists: their registers, innermost last.
    uint8_t lists[kMaxIndexLists][kMaxIndexes];
    uint8_t listCount[kMaxIndexLists];
    int lp = 0;
    auto addStep = [&](uint8_t op, uint8_t dst, uint8_t a, uint8_t b, int var) {
        if (p.stepCount == kMaxSteps) return false;
        p.steps[p.stepCount++] = Step{op, dst, a, b, static_cast<int16_t>(var), 0};
        return true;
    };
    int i = p.body;
    for (; i < count; ++i) {
        const int op = ops[i].opcode;
        const int k = ops[i].operand;
        if (op == OP_PUSH_LOCAL || op == OP_PUSH_CONSTANT) {
            if (p.operandCount == kMaxOperands || k < 0) return;
            if (op == OP_PUSH_LOCAL) {
                p.operands[p.operandCount] = static_cast<int16_t>(k);
                if (k > p.highestLocal) p.highestLocal = static_cast<int16_t>(k);
            } else {
                p.operands[p.operandCount] = static_cast<int16_t>(~k);
                if (k > p.highestConstant) p.highestConstant = static_cast<int16_t>(k);
            }
            stack[sp++] = p.operandCount++;
            if (sp > p.depth) p.depth = static_cast<uint8_t>(sp);
        } else if (op >= OP_ADD && op <= OP_POW) {
            if (sp < 2) return;
            const uint8_t b = stack[--sp];
            const uint8_t a = stack[sp - 1];
            if (!addStep(static_cast<uint8_t>(S_ADD + (op - OP_ADD)), a, a, b, 0)) return;
            p.clearsCell = p.clearsName = true;
        } else if (op == OP_NEG) {
            if (sp < 1) return;
            const uint8_t a = stack[sp - 1];
            if (!addStep(S_NEG, a, a, a, 0)) return;
            p.clearsName = true;
        } else if (qScalarElementOpsOf(op)) {
            if (sp < 1) return;
            const uint8_t a = stack[sp - 1];
            if (!addStep(S_FN, a, a, a, op)) return;
            p.clearsCell = p.clearsName = true;
        } else if (op == OP_CALL) {
            // A call of a leaf function (interp/qleafcall.h), computed as
            // the loop's quick path computes it; its arguments are the top
            // items, as many as its parameters.
            qExFunction* f = gPlanModule && k >= 0 && k < gPlanModule->functionCount ? gPlanModule->functions[k]
                                                                                     : nullptr;
            const qLeafPlan* leaf = f ? qLeafPlanOf(*f) : nullptr;
            if (!leaf || leaf->paramCount < 1 || leaf->paramCount > kMaxCallParams || sp < leaf->paramCount ||
                p.callCount == kMaxCalls)
                return;
            const int n = leaf->paramCount;
            const uint8_t a = stack[sp - n];
            const uint8_t b = n > 1 ? stack[sp - n + 1] : a;
            const uint8_t c = n > 2 ? stack[sp - n + 2] : a;
            if (!addStep(S_CALL, a, a, b, k)) return;
            p.steps[p.stepCount - 1].c = c;
            ++p.callCount;
            sp -= n - 1;
            p.clearsCell = p.clearsName = true;
        } else if (op == OP_PUSH_INDEX) {
            if (k < 1 || k > kMaxIndexes || sp < k || lp == kMaxIndexLists) return;
            listCount[lp] = static_cast<uint8_t>(k);
            for (int j = k - 1; j >= 0; --j) lists[lp][j] = stack[--sp];
            ++lp;
            if (lp > p.indexDepth) p.indexDepth = static_cast<uint8_t>(lp);
        } else if (op == OP_PUSH_INDEXED) {
            if (lp < 1 || k < 0) return;
            --lp;
            const uint8_t a = lists[lp][0];
            const uint8_t b = listCount[lp] == 2 ? lists[lp][1] : a;
            if (!addStep(listCount[lp] == 2 ? S_LOAD2 : S_LOAD1, a, a, b, k)) return;
            if (k > p.highestLocal) p.highestLocal = static_cast<int16_t>(k);
            stack[sp++] = a;
            if (sp > p.depth) p.depth = static_cast<uint8_t>(sp);
        } else {
            break;
        }
    }
    if (i >= count) return;
    const int op = ops[i].opcode;
    const int k = ops[i].operand;
    if (op == OP_ASSIGN_INDEXED) {
        if (sp != 1 || lp != 1 || k < 0) return;
        p.target = static_cast<int16_t>(k);
        if (k > p.highestLocal) p.highestLocal = static_cast<int16_t>(k);
        p.result = stack[0];
        p.indexCount = listCount[0];
        for (int j = 0; j < listCount[0]; ++j) p.indexes[j] = lists[0][j];
        placeAfter(p.chunk, i + 1, p.nextChunk, p.nextIndex);
        p.form = F_STORE_ELEMENT;
        p.shape = shapeOf(p);
        return;
    }
    if (lp != 0) return;
    if (op == OP_ASSIGN || (op >= OP_ADD_ASSIGN && op <= OP_DIV_ASSIGN)) {
        if (sp != 1 || k < 0) return;
        p.target = static_cast<int16_t>(k);
        if (k > p.highestLocal) p.highestLocal = static_cast<int16_t>(k);
        p.result = stack[0];
        p.code = static_cast<uint8_t>(op == OP_ASSIGN ? 0 : op - OP_ADD_ASSIGN + 1);
        // A compound assignment is an operator of its own.
        if (p.code != 0) p.clearsName = true;
        placeAfter(p.chunk, i + 1, p.nextChunk, p.nextIndex);
        p.form = F_STORE;
        p.shape = shapeOf(p);
        return;
    }
    if (op >= OP_GT && op <= OP_NE && sp == 2 && i + 1 < count) {
        const int follower = ops[i + 1].opcode;
        if (follower != OP_JUMP_IF_FALSE && follower != OP_JUMP_IF_TRUE) return;
        if (!labelPlace(labels, ops[i + 1].operand, p.jumpChunk, p.jumpIndex)) return;
        p.result = stack[0];
        p.right = stack[1];
        p.code = static_cast<uint8_t>(op - OP_GT);
        p.jumpIfTrue = follower == OP_JUMP_IF_TRUE;
        p.clearsName = true;
        placeAfter(p.chunk, i + 2, p.nextChunk, p.nextIndex);
        p.form = F_COMPARE;
        p.shape = shapeOf(p);
    }
}

void translate(Plan& p, const qExOpList& labels) {
    qExOpArray* const chunkOf = p.chunk;
    const int indexOf = p.index;
    const qExOp* ops = p.chunk->opData();
    const int count = p.chunk->count;
    p.body = p.index;
    if (p.index >= count) return;
    const qExOp& o = ops[p.index];
    switch (o.opcode) {
    case OP_LINE_ALT: case OP_LINE: case OP_SLICE_POINT:
        // A mark and the statement after it make one plan.
        if (p.index + 1 < count) {
            const int after = ops[p.index + 1].opcode;
            if (after == OP_PUSH_LOCAL || after == OP_PUSH_CONSTANT) {
                p.body = static_cast<int16_t>(p.index + 1);
                translateExpression(p, ops, count, labels);
                if (p.form != F_NONE) {
                    p.mark = static_cast<uint8_t>(o.opcode);
                    p.markLine = o.operand;
                    return;
                }
                p = Plan{};
                p.chunk = chunkOf;
                p.index = static_cast<int16_t>(indexOf);
            }
        }
        p.form = F_NOP;
        p.shape = K_NOP;
        p.mark = static_cast<uint8_t>(o.opcode);
        p.markLine = o.operand;
        p.body = static_cast<int16_t>(p.index + 1);
        placeAfter(p.chunk, p.index + 1, p.nextChunk, p.nextIndex);
        return;
    case OP_JUMP:
        if (labelPlace(labels, o.operand, p.jumpChunk, p.jumpIndex)) {
            p.form = F_JUMP;
            p.shape = K_JUMP;
        }
        return;
    case OP_PUSH_LOCAL: case OP_PUSH_CONSTANT:
        translateExpression(p, ops, count, labels);
        return;
    default:
        return;
    }
}

// The plan of the op at `index` of `chunk`, made when first asked for;
// null when there is no memory for it.
Plan* planAt(qExOpArray* chunk, int index, const qExOpList& labels) {
    if (!chunk || index < 0 || index > chunk->count) return nullptr;
    try {
        qQuickPlanTable* t = chunk->quickPlans;
        if (!t) {
            t = new qQuickPlanTable;
            chunk->quickPlans = t;
            t->at.assign(static_cast<size_t>(chunk->count) + 1, nullptr);
            t->none.assign(static_cast<size_t>(chunk->count) + 1, 0);
            chunk->planless = t->none.data();
            chunk->planlessCount = static_cast<int16_t>(chunk->count + 1);
        }
        if (t->at.size() != static_cast<size_t>(chunk->count) + 1 || t->none.size() != t->at.size()) return nullptr;
        if (Plan* p = t->at[index]) return p;
        Plan made;
        made.chunk = chunk;
        made.index = static_cast<int16_t>(index);
        translate(made, labels);
        t->plans.push_back(made);
        if (made.form == F_NONE) t->none[index] = 1;
        return t->at[index] = &t->plans.back();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The plan at a place, past jumps that do nothing else.
Plan* linkTo(qExOpArray* chunk, int index, const qExOpList& labels) {
    Plan* p = planAt(chunk, index, labels);
    for (int hops = 0; p && p->form == F_JUMP && hops < kJumpHops; ++hops) {
        Plan* to = planAt(p->jumpChunk, p->jumpIndex, labels);
        if (!to || to == p) break;
        p = to;
    }
    return p;
}

// The steps' arithmetic; a result that is not finite stops the plan.
// The same functions the value objects call, so that the results are
// theirs bit for bit.
inline double arith(int op, double x, double y) {
    switch (op) {
    case S_ADD: return x + y;
    case S_SUB: return x - y;
    case S_MUL: return x * y;
    case S_DIV: return x / y;
    case S_MOD: return qQuickFmod(x, y);
    default: return qMathPow(x, y);
    }
}

// The zero-based position of index x in an extent, as the element read and
// write find it; false where they would report an error (or, writing, grow
// the array).
inline bool positionIn(double x, int firstIndex, uint32_t extent, uint32_t& at) {
    const double first = firstIndex;
    // Quiet comparisons: a NaN index raises no flag on the general path.
    if (!(std::isgreaterequal(x, first) && std::isless(x, first + static_cast<double>(extent)))) return false;
    const double p = x - first;  // exact: both are integers below 2^53
    at = static_cast<uint32_t>(p);
    return static_cast<double>(at) == p;
}

inline bool compare(int op, double x, double y) {
    switch (op) {
    case OP_GT - OP_GT: return x > y;
    case OP_LT - OP_GT: return x < y;
    case OP_GE - OP_GT: return x >= y;
    case OP_LE - OP_GT: return x <= y;
    case OP_EQ - OP_GT: return x == y;
    default: return x != y;
    }
}

}  // namespace

// Counts the runner's calls. Calls never overlap: plans run on the thread
// of the executors, and nothing inside a call runs another.
uint64_t gRunnerCall = 0;

void qRunQuickPlans(qExecutor& ex, const qExOpList& labels, qQuickRun& r, int* runState) {
    const uint64_t call = ++gRunnerCall;
    gPlanModule = ex.currentModule;
    // The plan made before, looked up at once (planAt makes it the first
    // time, and refuses a table that no longer fits its chunk).
    Plan* p = nullptr;
    if (const qQuickPlanTable* t = r.chunk ? r.chunk->quickPlans : nullptr;
        t && r.index >= 0 && r.index <= r.chunk->count && t->at.size() == static_cast<size_t>(r.chunk->count) + 1)
        p = t->at[static_cast<size_t>(r.index)];
    if (!p) p = planAt(r.chunk, r.index, labels);
    if (!p) {
        r.bailed = true;
        return;
    }
    Plan* const first = p;
    // Statements run in this call besides the first (marks and jumps
    // alone are not counted).
    int ranAfterFirst = 0;
    // Nothing a plan does changes the registers, the slice state or the
    // module's tables: they are read once.
    qVar* const* const locals = ex.locals;
    const int localCount = ex.localCount;
    const qExModule* const m = ex.currentModule;
    qVar* const* const constants = m ? m->constants : nullptr;
    const int constantCount = m && constants ? m->constantCount : 0;
    const void* const realTable = qRealVtable();
    // No mark passes with an error latched, a yield asked for or no slice
    // deadline set.
    const bool marksMayPass = ex.latchedCode == 0 && !ex.yieldRequest && ex.sliceDeadline != 0;
    qExFunction* const instance = ex.currentInstance;
    const int room = r.room;
    int marksLeft = marksMayPass ? r.marksLeft : 0;
    int markless = r.markless;

    // The first four bytes of a variable (flags, kind, type, rank) read as
    // one word: a real scalar that is not a matrix.
    static_assert(offsetof(qVar, flags) == 0 && offsetof(qVar, kind) == 1 && offsetof(qVar, type) == 2 &&
                  offsetof(qVar, rank) == 3);
    auto head = [](const qVar* v) {
        uint32_t w;
        std::memcpy(&w, static_cast<const void*>(v), sizeof w);
        return w;
    };
    auto realScalarHead = [](uint32_t w) {
        return (w & 0xFFFF0000u) == (uint32_t{VT_REAL} << 16) && ((w >> 8) & 0xFFu) != VK_MATRIX;
    };
    auto assignable = [&](const qVar* v) {
        return v && realScalarHead(head(v)) && v->data && qVtableOf(v->data) == realTable;
    };
    // A value the instructions would read as it is: a real scalar (not a
    // matrix) held by the program. The check, once per plan and call, is
    // apart from the read, so that the read stays inline and the plan
    // pointer and the call number in registers.
    auto firstOperand = [locals, constants, realTable, realScalarHead, head](Plan* q, int j, double& x) {
        const int k = q->operands[j];
        const qVar* v = k >= 0 ? locals[k] : constants[~k];
        if (!v) return false;
        const uint32_t w = head(v);
        if (!realScalarHead(w) || (w & VF_PROGRAM) == 0 || !v->data || qVtableOf(v->data) != realTable)
            return false;
        q->values[j] = &static_cast<const qReal*>(v->data)->value;
        x = *q->values[j];
        return true;
    };
    auto operand = [&](int j, double& x) __attribute__((always_inline)) {
        if (p->checkedIn == call) {
            x = *p->values[j];
            return true;
        }
        return firstOperand(p, j, x);
    };
    auto inRange = [&](const Plan* q) {
        return q->checkedIn == call || (q->highestLocal < localCount && q->highestConstant < constantCount &&
                                        q->depth <= room && q->indexDepth <= r.indexRoom);
    };
    bool flagsClear = r.flagsClear;
    auto flagsFoundClear = [&]() {
        if (!flagsClear) flagsClear = qFpFaultFlags() == 0;
        return flagsClear;
    };
    auto step = [&](int j, double x, double y, double& z) {
        if (!flagsFoundClear()) return false;
        // A negative real base (-0 too) under a fractional exponent gives a
        // complex result, computed without the invalid flag that pow would
        // raise here.
        if (p->steps[j].op == S_POW && std::floor(y) != y && std::signbit(x)) return false;
        z = arith(p->steps[j].op, x, y);
        return std::isfinite(z);
    };
    const void* const realArrayTable = qRealArrayVtable();
    const int firstIndex = ex.firstIndex;
    // The element block of a real array local of the given rank (checked
    // at every use: an element read takes no time to be checked).
    auto realArray = [&](int k, int rank) -> const qVar* {
        const qVar* v = locals[k];
        if (!v || v->type != VT_REAL || v->rank != rank || !v->data || !v->dims) return nullptr;
        return v;
    };
    // The element of a real vector or matrix at the given indexes; null
    // where the instructions would report an error.
    auto elementOf = [&](const qVar* v, double x, double y, bool matrix) -> double* {
        uint32_t i, j;
        if (!positionIn(x, firstIndex, v->dims[0], i)) return nullptr;
        const qData* row = v->data;
        if (matrix) {
            if (!positionIn(y, firstIndex, v->dims[1], j)) return nullptr;
            row = v->data->elementAt(i);
            i = j;
        }
        if (!row || qVtableOf(row) != realArrayTable) return nullptr;
        double* block = static_cast<const qRealArray*>(row)->qRealArray::realData();
        return block ? block + i : nullptr;
    };
    // Calls of leaf functions: computed where the loop's quick path would
    // compute them (see leafCall in the loop), what they leave besides
    // their value done once the statement has run whole.
    const bool callsMayRun = ex.leafCalls && marksMayPass && !ex.lineStops && ex.stepMode == 0 &&
                             (!instance || !instance->routeModule || instance->routeModule == m);
    qExFunction* called[kMaxCalls];
    // The values each call assigned to its locals, stored when the
    // statement has run whole (in call order: the last call's stay).
    double calledLocals[kMaxCalls][qLeafPlan::kMaxLocals];
    int calledCount = 0;
    int calledMarks = 0;
    auto leafCall = [&](const Step& s, const double* reg, double& z) __attribute__((noinline)) {
        if (!callsMayRun || !flagsFoundClear()) return false;
        qExFunction* const f = s.var < m->functionCount ? m->functions[s.var] : nullptr;
        if (!f || f->leafState != qExFunction::LEAF_YES || f->borrowed != 0 || (f->routeIndex >= 0 && f->routeModule))
            return false;
        const qLeafPlan& lp = *f->leafPlan;
        const int k = lp.paramCount;
        if (k < 1 || k > kMaxCallParams || calledMarks + lp.marks > marksLeft) return false;
        qVar* const ret = f->vars[0];
        if (!ret || ret->type != VT_REAL || ret->data || ret->rank != 0) return false;
        for (int i = 1; i <= k; ++i)
            if (f->vars[i]) return false;
        for (int i = 0; i < lp.localCount; ++i)
            if (!qLeafLocalTakesReals(f->vars[lp.locals[i]])) return false;
        double* const loc = calledLocals[calledCount];
        // The pooled temporary the call's value would arrive in.
        const qExStack* const st = ex.operandStack;
        const qVar* const r = st && st->realPool && st->realTop >= 0 ? st->realPool[st->realTop] : nullptr;
        if (!r || !r->data || qVtableOf(r->data) != realTable) return false;
        const double args[kMaxCallParams] = {reg[s.a], reg[s.b], reg[s.c]};
        double w[qLeafPlan::kMaxDepth];
        int d = 0;
        for (int j = 0; j < lp.stepCount; ++j) {
            const qLeafStep& e = lp.steps[j];
            if (e.op == qLeafPlan::kPushParam) {
                w[d++] = args[e.index - 1];
                continue;
            }
            if (e.op == qLeafPlan::kPushConstant) {
                const qVar* c = e.index < constantCount ? constants[e.index] : nullptr;
                if (!c || !realScalarHead(head(c)) || !c->data || qVtableOf(c->data) != realTable) return false;
                w[d++] = static_cast<const qReal*>(c->data)->value;
                continue;
            }
            if (e.op == qLeafPlan::kPushLocal) {
                w[d++] = loc[e.index];
                continue;
            }
            if (e.op == qLeafPlan::kAssignLocal) {
                loc[e.index] = w[--d];
                continue;
            }
            const double x = w[d - 2];
            const double y = w[d - 1];
            const double v = arith(S_ADD + (e.op - OP_ADD), x, y);
            if (!std::isfinite(v)) {
                // The instructions compute it again and report what they
                // find; the flags were clear before.
                std::feclearexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
                return false;
            }
            w[--d - 1] = v;
        }
        z = w[0];
        called[calledCount++] = f;
        calledMarks += lp.marks;
        return true;
    };
    // What the calls leave besides their values, as the loop's quick path
    // leaves it: the result variable's kind and change mark, the function's
    // last line, the marks passed, the run state, the inspected frame.
    auto callsLeave = [&]() {
        const qExStack* const st = ex.operandStack;
        const uint8_t kind = st->realPool[st->realTop]->kind;
        for (int j = 0; j < calledCount; ++j) {
            qExFunction* const f = called[j];
            const qLeafPlan& lp = *f->leafPlan;
            f->vars[0]->kind = kind;
            f->vars[0]->markChanged();
            for (int i = 0; i < lp.localCount; ++i) {
                qVar* const v = f->vars[lp.locals[i]];
                static_cast<qReal*>(v->data)->value = calledLocals[j][i];
                v->markChanged();
            }
            if (lp.marks > 0) {
                f->line = lp.lastLine;
                marksLeft -= lp.marks;
                markless = 0;
                *runState = SLICE_LINE;
            }
        }
        ex.inspectedInstance = instance;
    };
    // The steps of the general register form.
    auto runSteps = [&](double* reg) {
        calledCount = 0;
        calledMarks = 0;
        for (int j = 0; j < p->stepCount; ++j) {
            const Step& s = p->steps[j];
            switch (s.op) {
            case S_NEG:
                reg[s.dst] = -reg[s.a];
                if (!std::isfinite(reg[s.dst])) return false;
                break;
            case S_FN: {
                // The handler's own value operation, as the loop's quick
                // instruction applies it, while the table holds the handler.
                const qScalarElementOps* e = qScalarElementOpsOf(s.var);
                if (!e || gBuiltinHandlers.at[s.var] != e->handler || !flagsFoundClear()) return false;
                int32_t& cell = qMathErrorCell();
                cell = 0;
                qReal v(reg[s.a]);
                (v.*e->inPlace)(nullptr);
                // A fault of these functions gives an infinity, a NaN or a
                // zero (see quickScalarElement): only then is the status
                // read. The statement's instructions report what it found.
                if (!std::isfinite(v.value) || (v.value == 0.0 && qFpFaultFlags() != 0) || cell != 0) {
                    flagsClear = false;
                    return false;
                }
                reg[s.dst] = v.value;
                break;
            }
            case S_CALL:
                if (!leafCall(s, reg, reg[s.dst])) return false;
                break;
            case S_LOAD1:
            case S_LOAD2: {
                const bool matrix = s.op == S_LOAD2;
                const qVar* v = realArray(s.var, matrix ? 2 : 1);
                const double* e = v ? elementOf(v, reg[s.a], reg[s.b], matrix) : nullptr;
                if (!e) return false;
                reg[s.dst] = *e;
                break;
            }
            default:
                if (!step(j, reg[s.a], reg[s.b], reg[s.dst])) return false;
                break;
            }
        }
        return true;
    };

    bool bailed = false;
    double z = 0, x = 0, y = 0;
    // Where the loop goes on from.
    qExOpArray* outChunk = nullptr;
    int outIndex = 0;
    for (;;) {
        if (p->mark) {
            if (marksLeft <= 0) goto stop;
            // A breakpoint's line is the loop's to stop at.
            if (ex.lineStops && p->mark != OP_SLICE_POINT && ex.host &&
                ex.host->stopsAtLine(ex.currentModule, p->markLine))
                goto stop;
            --marksLeft;
            markless = 0;
            if (p->mark != OP_SLICE_POINT) {
                instance->line = p->markLine;
                *runState = instance->stepFlag;
            }
        } else if (++markless >= qMarklessStepsPerCheck) {
            r.sliceDue = true;
            goto stop;
        }
        if (p != first && p->form >= F_STORE) ++ranAfterFirst;
        if (p->form >= F_STORE && !inRange(p)) goto bailBody;
        switch (p->shape) {
        case K_NOP:
            goto onward;
        case K_JUMP:
            if (!p->jump && !(p->jump = linkTo(p->jumpChunk, p->jumpIndex, labels))) goto stop;
            p = p->jump;
            continue;
        case K_VALUE_1:
            if (!operand(0, z)) goto bailBody;
            goto store;
        case K_VALUE_2: {
            double a, b;
            if (!operand(0, a) || !operand(1, b) || !step(0, a, b, z)) goto bailBody;
            goto store;
        }
        case K_VALUE_L: {
            double a, b, c, t;
            if (!operand(0, a) || !operand(1, b) || !operand(2, c) || !step(0, a, b, t) || !step(1, t, c, z))
                goto bailBody;
            goto store;
        }
        case K_VALUE_R: {
            double a, b, c, t;
            if (!operand(0, a) || !operand(1, b) || !operand(2, c) || !step(0, b, c, t) || !step(1, a, t, z))
                goto bailBody;
            goto store;
        }
        case K_COMPARE_11:
            if (!operand(0, x) || !operand(1, y)) goto bailBody;
            goto compared;
        case K_COMPARE_21: {
            double a, b;
            if (!operand(0, a) || !operand(1, b) || !operand(2, y) || !step(0, a, b, x)) goto bailBody;
            goto compared;
        }
        case K_COMPARE_12: {
            double b, c;
            if (!operand(0, x) || !operand(1, b) || !operand(2, c) || !step(0, b, c, y)) goto bailBody;
            goto compared;
        }
        case K_COMPARE_22: {
            double a, b, c, d;
            if (!operand(0, a) || !operand(1, b) || !operand(2, c) || !operand(3, d) || !step(0, a, b, x) ||
                !step(1, c, d, y))
                goto bailBody;
            goto compared;
        }
        case K_VALUE_G:
        case K_COMPARE_G:
        case K_STORE_ELEMENT: {
            double reg[kMaxOperands];
            for (int j = 0; j < p->operandCount; ++j)
                if (!operand(j, reg[j])) goto bailBody;
            if (!runSteps(reg)) goto bailBody;
            if (p->shape == K_VALUE_G) {
                z = reg[p->result];
                goto store;
            }
            if (p->shape == K_STORE_ELEMENT) {
                const qVar* t = realArray(p->target, p->indexCount);
                double* e = t ? elementOf(t, reg[p->indexes[0]], reg[p->indexes[p->indexCount - 1]],
                                          p->indexCount == 2)
                              : nullptr;
                if (!e) goto bailBody;
                if (p->callCount) callsLeave();
                *e = reg[p->result];
                locals[p->target]->markChanged();
                p->checkedIn = call;
                if (p->clearsCell) qMathErrorCell() = 0;
                if (p->clearsName) ex.errorVarName = nullptr;
                goto onward;
            }
            x = reg[p->result];
            y = reg[p->right];
            goto compared;
        }
        default:
            goto bail;
        }

    store: {
        qVar* t = locals[p->target];
        if (p->checkedIn != call) {
            if (!assignable(t)) goto bailBody;
            p->into = &static_cast<qReal*>(t->data)->value;
            p->checkedIn = call;
        }
        double& into = *p->into;
        if (p->code != 0) {
            if (!flagsFoundClear()) goto bailBody;
            z = arith(p->code - 1, into, z);
            if (!std::isfinite(z)) goto bailBody;
        }
        if (p->callCount) callsLeave();
        into = z;
        t->markChanged();
        if (p->clearsCell) qMathErrorCell() = 0;
        if (p->clearsName) ex.errorVarName = nullptr;
        if (p->thenCompare && (t->flags & VF_PROGRAM) != 0) {
            // The comparison's left side is the value just stored.
            double* const stored = p->into;
            p = p->next;
            if (!inRange(p) || !operand(1, y)) goto bailBody;
            p->values[0] = stored;
            x = z;
            goto compared;
        }
        goto onward;
    }

    compared:
        // An ordered comparison with a NaN may raise the invalid flag: the
        // instructions report that.
        if (std::isnan(x) || std::isnan(y)) goto bailBody;
        if (p->callCount) callsLeave();
        p->checkedIn = call;
        if (p->clearsCell) qMathErrorCell() = 0;
        ex.errorVarName = nullptr;
        if (compare(p->code, x, y) == p->jumpIfTrue) {
            if (!p->jump && !(p->jump = linkTo(p->jumpChunk, p->jumpIndex, labels))) {
                // No memory for the plan there: the loop goes on from the
                // label.
                outChunk = p->jumpChunk;
                outIndex = p->jumpIndex;
                goto out;
            }
            p = p->jump;
            continue;
        }

    onward:
        // On to the plan after this one.
        if (!p->next) {
            Plan* after = linkTo(p->nextChunk, p->nextIndex, labels);
            if (!after) {
                outChunk = p->nextChunk;
                outIndex = p->nextIndex;
                goto out;
            }
            p->next = after;
            p->thenCompare = p->form == F_STORE && after->shape == K_COMPARE_11 && !after->mark &&
                             after->operands[0] == p->target;
        }
        p = p->next;
    }
bailBody:
    // The statement's mark has run, the statement has not.
    outChunk = p->chunk;
    outIndex = p->body;
    bailed = true;
    goto out;
bail:
    bailed = true;
stop:
    outChunk = p->chunk;
    outIndex = p->index;
out:
    if (ranAfterFirst > 0 || !shortShape(first->shape)) {
        first->shortRuns = 0;
    } else if (++first->shortRuns >= kShortRunsToStep) {
        first->shortRuns = 0;
        qQuickPlanTable* const t = first->chunk ? first->chunk->quickPlans : nullptr;
        if (t && first->index >= 0 && static_cast<size_t>(first->index) < t->none.size()) t->none[first->index] = 1;
    }
    r.chunk = outChunk;
    r.index = outIndex;
    r.marksLeft = marksLeft;
    r.markless = markless;
    r.flagsClear = flagsClear;
    r.bailed = bailed;
}

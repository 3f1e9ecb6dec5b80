// Reading a recursive function's code into its body plan, and running its
// calls as the plan (interp/qbodyplan.h).
#include "interp/qbodyplan.h"

#include "interp/qalloc.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexop.h"
#include "interp/qexstack.h"
#include "interp/qopcodes.h"
#include "interp/qquickplan.h"
#include "interp/qslicestate.h"
#include "values/qmatherror.h"
#include "values/qreal.h"
#include "values/qruntimeerror.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Times a plan may stop at something it does not run before its
// function's calls are entered again.
constexpr int32_t kStopsBeforeGivingUp = 64;

const void* const gRealTable = qRealVtable();

// A real scalar of the program the plan can read as a double.
bool plainReal(const qVar* v) {
    return v && v->type == VT_REAL && v->rank == 0 && v->data && qVtableOf(v->data) == gRealTable &&
           v->kind != VK_MATRIX && !v->callback;
}

// Reads f's code into p; false when it is not a body plan's. Every op gets
// a step; the items on the operand stack before each reachable op are
// found by following the code from its first op, and must be the same
// whichever way an op is reached.
bool readBody(const qExFunction& f, qBodyPlan& p) {
    if (f.tag != qExFunction::TAG_PROGRAM || !f.hasCode || f.isRecursionCopy() || f.formalArgument ||
        f.paramCount < 1 || f.varCount != f.paramCount + 1 || !f.vars || !f.code.first || f.code.first->next ||
        f.code.formalListCount != 0 || !f.operandStack || !f.paramOwned || !f.savedDisplayNames)
        return false;
    const qExOpArray* chunk = f.code.first;
    const qExOp* ops = chunk->opData();
    const int count = chunk->count;
    const int k = f.paramCount;
    if (count <= 0 || count > 4096) return false;
    p.paramCount = static_cast<int16_t>(k);
    p.steps.assign(count, qBodyStep{});
    p.slots.assign(static_cast<size_t>(count) * qBodyPlan::kMaxDepth, qBodyPlan::kTemp);
    std::vector<int8_t> depthAt(count, -1);
    std::vector<int> work;
    int16_t entries[qBodyPlan::kMaxDepth] = {};
    // The op at index i reached with `depth` items `items`.
    auto reach = [&](int i, int depth, const int16_t* items) {
        if (i < 0 || i >= count || depth < 0 || depth > qBodyPlan::kMaxDepth) return false;
        int16_t* at = p.slots.data() + static_cast<size_t>(i) * qBodyPlan::kMaxDepth;
        if (depthAt[i] >= 0) {
            if (depthAt[i] != depth) return false;
            for (int s = 0; s < depth; ++s)
                if (at[s] != items[s]) return false;
            return true;
        }
        depthAt[i] = static_cast<int8_t>(depth);
        for (int s = 0; s < depth; ++s) at[s] = items[s];
        work.push_back(i);
        return true;
    };
    auto label = [&](int n) {
        if (n < 0 || n >= f.code.targetCount || !f.code.targets) return -1;
        const qExJumpTarget& t = f.code.targets[n];
        return t.chunk == chunk && t.index >= 0 && t.index < count ? static_cast<int>(t.index) : -1;
    };
    // The binding: after the first line marks, and nowhere else.
    int bind = 0;
    while (bind < count && (ops[bind].opcode == OP_LINE || ops[bind].opcode == OP_LINE_ALT)) ++bind;
    if (bind >= count || ops[bind].opcode != OP_BIND_PARAMS || ops[bind].operand != k) return false;
    p.bindAt = static_cast<int16_t>(bind);
    bool calls = false;
    if (!reach(0, 0, entries)) return false;
    while (!work.empty()) {
        const int i = work.back();
        work.pop_back();
        const qExOp op = ops[i];
        const int depth = depthAt[i];
        int16_t items[qBodyPlan::kMaxDepth + 1];
        std::memcpy(items, p.slotsAt(i), sizeof(int16_t) * qBodyPlan::kMaxDepth);
        qBodyStep& s = p.steps[i];
        s.op = op.opcode;
        s.operand = op.operand;
        s.depth = static_cast<int16_t>(depth);
        if (depth > p.maxDepth) p.maxDepth = static_cast<int16_t>(depth);
        switch (op.opcode) {
        case OP_LINE:
        case OP_LINE_ALT:
            s.kind = qBodyStep::kLine;
            if (!reach(i + 1, depth, items)) return false;
            break;
        case OP_BIND_PARAMS:
            if (i != bind || depth != 0) return false;
            s.kind = qBodyStep::kBind;
            if (!reach(i + 1, depth, items)) return false;
            break;
        case OP_PUSH_LOCAL:
            if (op.operand < 1 || op.operand > k || i < bind || depth >= qBodyPlan::kMaxDepth) return false;
            s.kind = qBodyStep::kParam;
            items[depth] = static_cast<int16_t>(qBodyPlan::kParamBase + op.operand);
            if (!reach(i + 1, depth + 1, items)) return false;
            break;
        case OP_PUSH_CONSTANT: {
            qExModule* m = f.boundModule;
            if (op.operand < 0 || depth >= qBodyPlan::kMaxDepth || (m && op.operand >= m->constantCount)) return false;
            s.kind = qBodyStep::kConstant;
            items[depth] = static_cast<int16_t>(-1 - op.operand);
            int place = 0;
            while (place < static_cast<int>(p.constants.size()) && p.constants[place] != op.operand) ++place;
            if (place == static_cast<int>(p.constants.size())) p.constants.push_back(op.operand);
            if (place >= qBodyPlan::kMaxConstants) return false;
            s.target = static_cast<int16_t>(place);
            if (!reach(i + 1, depth + 1, items)) return false;
            break;
        }
        case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD:
            if (depth < 2) return false;
            s.kind = qBodyStep::kArith;
            items[depth - 2] = qBodyPlan::kTemp;
            if (!reach(i + 1, depth - 1, items)) return false;
            break;
        case OP_GT: case OP_LT: case OP_GE: case OP_LE: case OP_EQ: case OP_NE: {
            // Only as the test of a conditional jump, which takes the
            // Boolean at once.
            if (depth < 2 || i + 1 >= count) return false;
            const qExOp j = ops[i + 1];
            if (j.opcode != OP_JUMP_IF_FALSE && j.opcode != OP_JUMP_IF_TRUE) return false;
            const int to = label(j.operand);
            if (to < 0) return false;
            s.kind = qBodyStep::kCompareJump;
            s.jumpIfTrue = j.opcode == OP_JUMP_IF_TRUE ? 1 : 0;
            s.target = static_cast<int16_t>(to);
            if (!reach(i + 2, depth - 2, items) || !reach(to, depth - 2, items)) return false;
            break;
        }
        case OP_JUMP: {
            const int to = label(op.operand);
            if (to < 0) return false;
            s.kind = qBodyStep::kJump;
            s.target = static_cast<int16_t>(to);
            if (!reach(to, depth, items)) return false;
            break;
        }
        case OP_CALL: {
            // Calls of the function itself (a parameter passed on is bound
            // by reference; nothing in the body assigns to one).
            if (depth < k || (p.callEntry >= 0 && p.callEntry != op.operand)) return false;
            qExModule* m = f.boundModule;
            if (!m || op.operand < 0 || op.operand >= m->functionCount || m->functions[op.operand] != &f) return false;
            p.callEntry = op.operand;
            s.kind = qBodyStep::kCall;
            items[depth - k] = qBodyPlan::kCallResult;
            calls = true;
            if (!reach(i + 1, depth - k + 1, items)) return false;
            break;
        }
        case OP_RETURN_VALUE:
            if (depth != 1) return false;
            s.kind = qBodyStep::kReturnValue;
            break;
        case OP_RETURN:
            // A return without a value leaves it to the instructions.
            s.kind = qBodyStep::kStop;
            break;
        default:
            return false;
        }
    }
    return calls && f.operandStack->lastIndex + 1 >= p.maxDepth;
}

// The scratch the plans run on: the slots of the activations and their
// records, kept between runs (one thread runs every plan).
struct qBodyFrame {
    int32_t line;
    int32_t callAt;  // the op index of the call it is making
};
struct qBodyScratch {
    double* values = nullptr;
    qBodyFrame* frames = nullptr;
    int capacity = 0;  // activations
    int width = 0;     // slots per activation the values were laid out for

    ~qBodyScratch() {
        std::free(values);
        std::free(frames);
    }
    // Room for `n` activations of `w` slots; false when it cannot be made
    // (what is there is kept).
    bool reserve(int n, int w) {
        if (n <= capacity && w <= width) return true;
        int c = capacity > 0 ? capacity : 64;
        while (c < n) c *= 2;
        const int ww = w > width ? w : width;
        auto* v = static_cast<double*>(std::realloc(values, sizeof(double) * static_cast<size_t>(c) * ww));
        if (!v) return false;
        values = v;
        auto* fr = static_cast<qBodyFrame*>(std::realloc(frames, sizeof(qBodyFrame) * static_cast<size_t>(c)));
        if (!fr) return false;
        frames = fr;
        capacity = c;
        width = ww;
        return true;
    }
};
qBodyScratch gScratch;

// A real temporary of `st` holding x: from its pools, or made.
qVar* realTemp(qExStack& st, double x, int* err) {
    qVar* t = st.takeTemp(VT_REAL);
    if (t && (!t->data || qVtableOf(t->data) != gRealTable || t->rank != 0 || t->name)) {
        st.recycle(t);
        t = nullptr;
    }
    if (!t) {
        t = qVar::allocate();
        if (!t) {
            *err = RTE_OUT_OF_MEMORY;
            return nullptr;
        }
        int e = 0;
        t->initShaped(VK_VARIABLE, VT_REAL, 0, nullptr, &e);
        if (e != 0 || !t->data || qVtableOf(t->data) != gRealTable) {
            qVar::destroy(t);
            *err = RTE_OUT_OF_MEMORY;
            return nullptr;
        }
    }
    static_cast<qReal*>(t->data)->value = x;
    t->flags = 0;
    t->displayName = nullptr;
    return t;
}

// The item that slot kind `what` with value x stands for in activation f
// of module m: the parameter or constant itself, or a temporary of f's
// stack (a constant's copy when it is an argument). Null with *err set
// when no temporary can be made.
qVar* itemFor(int16_t what, double x, qExFunction& f, qExModule& m, bool argument, int* err) {
    if (what >= qBodyPlan::kParamBase + 1) return f.vars[what - qBodyPlan::kParamBase];
    if (what < 0 && !argument) return m.constants[-1 - what];
    qVar* t = realTemp(*f.operandStack, x, err);
    if (t && what < 0) t->kind = VK_VARIABLE;
    return t;
}

}  // namespace

const qBodyPlan* qBodyPlanOf(qExFunction& f) {
    if (f.bodyState == qExFunction::LEAF_YES) return f.bodyPlan;
    if (f.bodyState == qExFunction::LEAF_NO) return nullptr;
    auto* plan = new (std::nothrow) qBodyPlan;
    bool ok = false;
    if (plan) {
        // A plan's tables are a cache beside the code: when they cannot be
        // made the calls are entered as any other.
        try {
            ok = readBody(f, *plan);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        delete plan;
        f.bodyState = qExFunction::LEAF_NO;
        return nullptr;
    }
    f.bodyPlan = plan;
    f.bodyState = qExFunction::LEAF_YES;
    return plan;
}

bool qRunBodyPlan(qExecutor& ex, qBodyRun& r, int* runState) {
    qExFunction* const f0 = ex.currentInstance;
    if (!f0 || f0->nested != 0 || !f0->vars) return false;
    qExFunction& f = f0->original ? *f0->original : *f0;
    if (f.bodyState == qExFunction::LEAF_NO) return false;
    const qBodyPlan* const p = qBodyPlanOf(f);
    qExModule* const m = ex.currentModule;
    if (!p || !m || f.borrowed == 0 || f.bodyState != qExFunction::LEAF_YES) return false;
    const qExOpList* const reader = ex.opReader;
    if (!reader || reader->current != f0->code.first || f0->code.first != f.code.first) return false;
    const int start = reader->position;
    if (start <= p->bindAt || start >= static_cast<int>(p->steps.size())) return false;
    // The calls go to the function itself, as they would now.
    if (p->callEntry < 0 || p->callEntry >= m->functionCount || m->functions[p->callEntry] != &f ||
        (f.routeIndex >= 0 && f.routeModule) || f.boundModule != m)
        return false;
    // The activation starts with empty stacks and its result variable
    // without a value; its parameters and the constants are plain reals.
    const int k = p->paramCount;
    if (f0->operandStack != ex.operandStack || !ex.operandStack || ex.operandStack->top >= 0 ||
        (ex.indexStack && ex.indexStack->top >= 0) || f0->varCount != k + 1)
        return false;
    const qVar* const ret = f0->vars[0];
    if (!ret || ret->type != VT_REAL || ret->data || ret->rank != 0) return false;
    for (int i = 1; i <= k; ++i)
        if (!plainReal(f0->vars[i])) return false;
    // The constants the code pushes, by their place in the plan's list.
    double constants[qBodyPlan::kMaxConstants];
    const int constantCount = static_cast<int>(p->constants.size());
    for (int c = 0; c < constantCount; ++c) {
        const int at = p->constants[c];
        if (at >= m->constantCount || !plainReal(m->constants[at])) return false;
        constants[c] = static_cast<const qReal*>(m->constants[at]->data)->value;
    }
    const int width = k + p->maxDepth;
    if (!gScratch.reserve(64, width)) return false;

    const int64_t footprint = f.cachedRecursionFootprint();
    const bool spaced = ex.clock->readingsMayBeSpaced();
    const qBodyStep* const steps = p->steps.data();
    int marksLeft = r.marksLeft;
    int markless = r.markless;
    // Nothing else runs while the plan does: the registers it changes are
    // kept here and stored when it stops.
    int64_t bytes = ex.recursionBytes;
    const int64_t budget = ex.recursionBudget;
    bool yield = ex.yieldRequest != 0;
    bool sliceDue = false;
    bool computed = false;
    bool marked = false;
    // Stopped before something the plan does not run, or that the
    // instructions must compute again (not at the end of its work or of a
    // slice).
    bool unplanned = false;

    double* values = gScratch.values;
    qBodyFrame* frames = gScratch.frames;
    frames[0].line = f0->line;
    frames[0].callAt = 0;
    for (int i = 1; i <= k; ++i) values[i - 1] = static_cast<const qReal*>(f0->vars[i]->data)->value;
    int d = 0;
    int pc = start;
    double* fr = values;
    for (;;) {
        const qBodyStep& s = steps[pc];
        switch (s.kind) {
        case qBodyStep::kLine:
            // As the quick line mark and the general one: a requested
            // yield ends the slice here (the loop does it), the clock is
            // read when the marks allowed without a reading are used up.
            if (yield) goto stop;
            if (marksLeft > 0) {
                --marksLeft;
            } else {
                const int64_t now = ex.clock->now();
                if (now >= ex.sliceDeadline) {
                    ex.sliceDeadline = 0;
                    ex.yieldRequest = 1;
                    yield = true;
                }
                marksLeft = spaced ? qQuickMarksPerReading : 0;
            }
            frames[d].line = s.operand;
            markless = 0;
            marked = true;
            ++pc;
            continue;
        case qBodyStep::kBind:
            ++pc;
            continue;
        case qBodyStep::kParam:
            fr[k + s.depth] = fr[s.operand - 1];
            ++pc;
            continue;
        case qBodyStep::kConstant:
            fr[k + s.depth] = constants[s.target];
            ++pc;
            continue;
        case qBodyStep::kArith: {
            const double x = fr[k + s.depth - 2];
            const double y = fr[k + s.depth - 1];
            const double z = qQuickArith(s.op, x, y);
            if (!std::isfinite(z)) {
                // The instruction computes it again and reports what it
                // finds; the flags were clear before.
                std::feclearexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
                unplanned = true;
                goto stop;
            }
            fr[k + s.depth - 2] = z;
            computed = true;
            ++pc;
            continue;
        }
        case qBodyStep::kCompareJump: {
            const double x = fr[k + s.depth - 2];
            const double y = fr[k + s.depth - 1];
            if (std::isnan(x) || std::isnan(y)) {
                unplanned = true;
                goto stop;
            }
            bool c;
            switch (s.op) {
            case OP_GT: c = x > y; break;
            case OP_LT: c = x < y; break;
            case OP_GE: c = x >= y; break;
            case OP_LE: c = x <= y; break;
            case OP_EQ: c = x == y; break;
            default: c = x != y; break;
            }
            computed = true;
            pc = c == (s.jumpIfTrue != 0) ? s.target : pc + 2;
            continue;
        }
        case qBodyStep::kJump:
            pc = s.target;
            if (++markless >= qMarklessStepsPerCheck) {
                sliceDue = true;
                goto stop;
            }
            continue;
        case qBodyStep::kCall: {
            // The budget's stack error is the call's own.
            if (bytes + footprint > budget) {
                unplanned = true;
                goto stop;
            }
            if (d + 2 > gScratch.capacity) {
                if (!gScratch.reserve(d + 2, width)) goto stop;
                values = gScratch.values;
                frames = gScratch.frames;
                fr = values + static_cast<size_t>(d) * width;
            }
            bytes += footprint;
            frames[d].callAt = pc;
            double* const callee = fr + width;
            for (int i = 0; i < k; ++i) callee[i] = fr[s.depth + i];
            fr = callee;
            ++d;
            frames[d].line = 0;
            frames[d].callAt = 0;
            pc = 0;
            continue;
        }
        case qBodyStep::kReturnValue: {
            if (d == 0) goto stop;
            const double z = fr[k];
            bytes -= footprint;
            --d;
            fr -= width;
            pc = frames[d].callAt;
            fr[steps[pc].depth] = z;  // slot depth - k of the caller
            ++pc;
            continue;
        }
        default:
            unplanned = true;
            goto stop;
        }
    }

stop:
    ex.recursionBytes = bytes;
    if (computed) {
        qMathErrorCell() = 0;
        ex.errorVarName = nullptr;
    }
    if (marked) *runState = SLICE_LINE;
    r.marksLeft = marksLeft;
    r.markless = markless;
    r.sliceDue = sliceDue;
    if (unplanned && ++f.bodyPlan->stops >= kStopsBeforeGivingUp) f.bodyState = qExFunction::LEAF_NO;

    // Every activation the plan holds is made real, outermost first. A copy
    // that cannot be made leaves its caller before the call, which the
    // loop then makes (and reports) itself.
    qExFunction* made[2] = {f0, nullptr};
    qExFunction* caller = f0;
    int last = d;
    int stopAt = pc;
    int err = 0;
    for (int j = 0; j <= last; ++j) {
        qExFunction* const a = j == 0 ? f0 : made[1];
        const double* const slotsOf = values + static_cast<size_t>(j) * width;
        a->line = frames[j].line;
        // The next activation, when there is one, made before this one's
        // items are placed (its arguments come off this one's stack).
        qExFunction* next = nullptr;
        if (j < last) {
            next = f.takeSpareCopy();
            if (!next) {
                next = qNew<qExFunction>();
                if (next) next->copyForRecursion(f);
            }
            if (!next || !next->hasCode) {
                qDelete(next);
                next = nullptr;
                ex.recursionBytes -= footprint * (last - j);
                last = j;
                stopAt = frames[j].callAt;
            }
        }
        const int at = j < last ? frames[j].callAt : stopAt;
        const qBodyStep& s = steps[at];
        const int16_t* const kinds = p->slotsAt(at);
        const bool nextBound = next && (j + 1 < last || stopAt > p->bindAt);
        const int kept = nextBound ? s.depth - k : s.depth;
        a->code.current = a->code.first;
        a->code.position = static_cast<int16_t>(j < last ? at + 1 : at);
        for (int i = 0; i < kept; ++i) {
            qVar* item = itemFor(kinds[i], slotsOf[k + i], *a, *m, false, &err);
            if (item && kinds[i] == qBodyPlan::kCallResult) item->kind = VK_VARIABLE;
            if (item && !a->operandStack->push(item)) {
                if (item->isTemporary()) qVar::destroy(item);
                err = RTE_STACK;
            }
        }
        if (!next) break;
        next->recursionCharge = footprint;
        if (a->nested != 0) next->nested = 1;
        next->caller = a;
        next->stepFlag = ex.stepMode != 0 ? 1 : 0;
        if (nextBound) {
            // Last argument first, as the binding takes them off the stack.
            for (int i = k; i >= 1; --i) {
                qVar* item = itemFor(kinds[s.depth - k + i - 1], slotsOf[s.depth + i - 1], *a, *m, true, &err);
                if (!item) continue;
                next->vars[i] = item;
                next->savedDisplayNames[i] = item->displayName;
                item->displayName = next->paramNames ? next->paramNames[i] : nullptr;
                next->paramOwned[i] = item->isTemporary() ? 1 : 0;
                item->flags |= VF_PROGRAM;
            }
        }
        made[1] = next;
        caller = next;
    }
    ex.currentInstance = ex.inspectedInstance = caller;
    ex.loadRegisters();
    ex.fetchNext = 1;
    if (err != 0) ex.errorCode = err;
    return true;
}

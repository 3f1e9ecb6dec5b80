// The interpreter loop: qExecutor::execute fetches one instruction after the
// other from the current function instance and dispatches on its opcode. It
// never runs a program to its end in one call: it returns at the line mark
// after the slice deadline, at an instruction that needs the window or the
// user, at the end of the run, or with an error.
//
// Results: 0 the slice ended (the run state says why), 1 the current
// instruction waits (call again after the window's messages), 2 a modal
// dialog of this executor is still open (stop calling), 3 that dialog has
// closed (resume calling), -1 ... -36 the run stopped with that run-time
// error, -10000 the run stopped with an error a user library reported.
//
// Run states: a qSliceState (qslicestate.h).
#include "interp/qexecutor.h"

#include "foundation/qmemory.h"
#include "output/qprogramoutput.h"
#include "interp/qalloc.h"
#include "interp/qbodyplan.h"
#include "interp/qbuiltintable.h"
#include "interp/qdllerror.h"
#include "interp/qelementbuiltins.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexop.h"
#include "interp/qexreadpoll.h"
#include "interp/qrunpoll.h"
#include "interp/qexstack.h"
#include "interp/qleafcall.h"
#include "interp/qquickplan.h"
#include "interp/qresultinto.h"
#include "interp/qslicestate.h"
#include "interp/qstatementwrite.h"
#include "platform/qui.h"
#include "values/qbool.h"
#include "values/qmatherror.h"
#include "values/qreal.h"
#include "values/qruntimeerror.h"
#include "values/qstr.h"

#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

qDllCaller gDllCaller = nullptr;

// Read once while the program loads, before main runs.
const std::chrono::steady_clock::time_point gProcessStart = std::chrono::steady_clock::now();

class qSteadyRunClock : public qRunClock {
public:
    int64_t now() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    // Counted in the same whole milliseconds as now(), so that CLOCK
    // readings around a WAIT differ by at least the time WAIT measured.
    int64_t sinceStart() override {
        using namespace std::chrono;
        return now() - duration_cast<milliseconds>(gProcessStart.time_since_epoch()).count();
    }
    bool readingsMayBeSpaced() const override { return true; }
};

// Keeps the floating-point flags of the program's arithmetic across work
// that only looks at values (writing numbers out compares them, and a
// comparison with a NaN raises the invalid flag under some compilers).
class qFpFlagsKept {
public:
    qFpFlagsKept() { std::fegetexceptflag(&flags_, FE_ALL_EXCEPT); }
    ~qFpFlagsKept() { std::fesetexceptflag(&flags_, FE_ALL_EXCEPT); }
    qFpFlagsKept(const qFpFlagsKept&) = delete;
    qFpFlagsKept& operator=(const qFpFlagsKept&) = delete;

private:
    std::fexcept_t flags_;
};

// The small steps of the quick instructions must be inlined into the loop,
// or the locals they share would live in memory.
#define QUICK_INLINE __attribute__((always_inline))

// The end of a quick arithmetic instruction: its own flags can only be up
// when its result is not finite, older ones only when fpClean is off; a
// flag found makes an error code, which the top of the loop latches.
#define QUICK_FP_CHECK(z)                 \
    {                                     \
        if (!fpClean || !std::isfinite(z)) { \
            takeFpuStatus();              \
            fpClean = true;               \
            continue;                     \
        }                                 \
        goto next;                        \
    }

// With a clock whose readings may be spaced, a line mark reads it only when
// an instruction other than the quick scalar ones ran since the last
// reading, or after this many line marks of quick ones.
constexpr int kQuickMarksPerReading = qQuickMarksPerReading;

// What qExecutor::generalStep tells the loop.
constexpr int kStepReturn = 1;     // execute returns the given result
constexpr int kStepClockRead = 2;  // a line mark read the clock

// What the loop may assume after an instruction of the general path
// (without them the flags are read by the next quick arithmetic, and the
// next line mark reads the clock):
constexpr uint8_t kTakesNoTime = 1;    // it ends in bounded time
constexpr uint8_t kRaisesNoFlag = 2;   // it raises no invalid, zero-divide or overflow flag
constexpr uint8_t kLeavesNoFlag = 4;   // it reads and clears the flags at its end
constexpr uint8_t kOnScalars = 8;      // the first two only when its operands are scalars
constexpr uint8_t kEntersCode = 16;    // the first two only when it entered a program function

// The element functions of one argument whose end folds the math errors
// and reads the flags (SIN, EXP, LN, ...).
constexpr bool foldingElementFunction(int op) {
    switch (op) {
    case OP_FN_LN: case OP_FN_LOG10: case OP_FN_SIN: case OP_FN_COS: case OP_FN_TAN: case OP_FN_COT:
    case OP_FN_ASIN: case OP_FN_ACOS: case OP_FN_ATAN: case OP_FN_ACOT: case OP_FN_SINH: case OP_FN_COSH:
    case OP_FN_TANH: case OP_FN_COTH: case OP_FN_ASINH: case OP_FN_ACOSH: case OP_FN_ATANH: case OP_FN_ACOTH:
    case OP_FN_SEC: case OP_FN_CSC: case OP_FN_SECH: case OP_FN_CSCH: case OP_FN_EXP: case OP_FN_GAMMA:
    case OP_FN_GAMMALN:
        return true;
    default:
        return false;
    }
}

constexpr uint8_t generalTraits(int op) {
    if (foldingElementFunction(op)) return kTakesNoTime | kLeavesNoFlag | kOnScalars;
    switch (op) {
    case OP_LINE_ALT: case OP_LINE:
    case OP_PUSH_CONSTANT: case OP_PUSH_LOCAL: case OP_PUSH_NULL: case OP_PUSH_INDEX: case OP_SET_COUNT:
    case OP_JUMP: case OP_JUMP_IF_FALSE: case OP_JUMP_IF_TRUE: case OP_POP:
    case OP_SCOPE_MAIN: case OP_SCOPE_OWN: case OP_SELECT_FUNCTION: case OP_HIDE_ERRORS: case OP_SHOW_ERRORS:
    case OP_RETURN: case OP_RETURN_VALUE:
        return kTakesNoTime | kRaisesNoFlag;
    // Element and scalar moves copy; negation and NOT raise nothing.
    case OP_PUSH_INDEXED: case OP_ASSIGN: case OP_ASSIGN_INDEXED: case OP_NEG: case OP_NOT:
        return kTakesNoTime | kRaisesNoFlag | kOnScalars;
    case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD: case OP_POW:
    case OP_ADD_ASSIGN: case OP_SUB_ASSIGN: case OP_MUL_ASSIGN: case OP_DIV_ASSIGN:
        return kTakesNoTime | kLeavesNoFlag | kOnScalars;
    case OP_GT: case OP_LT: case OP_GE: case OP_LE: case OP_EQ: case OP_NE: case OP_CASE_EQ:
        return kTakesNoTime | kOnScalars;
    // A call of a DLL function runs native code; a program function's
    // binding only moves variables.
    case OP_CALL:
        return kTakesNoTime | kRaisesNoFlag | kEntersCode;
    // Binding arguments moves them, but copies a constant (an array
    // constant may be large).
    case OP_BIND_PARAMS:
        return kTakesNoTime | kRaisesNoFlag | kOnScalars;
    default:
        return 0;
    }
}

// Ticks of a time slice (62.5 ms; deadlines are cut to whole ticks).
constexpr double kSliceTicks = 62.5;

bool isFloatReal(const qVar* v) { return v->type == VT_INTEGER || v->type == VT_REAL; }

// The quick instructions work on the double of a real scalar (and the byte
// of a Boolean one) directly, once they know that the value object is
// exactly a qReal (qBool). Any other object is left to the general path.
const void* const gRealTable = qRealVtable();
const void* const gBoolTable = qBoolVtable();

}  // namespace

qRunClock& qSteadyClock() {
    static qSteadyRunClock clock;
    return clock;
}

void qExecutor::setBuiltinHandler(int opcode, qBuiltinHandler handler) {
    // Only an opcode that runs has a handler (the loop calls it unasked).
    if (qOpcodeRuns(opcode)) gBuiltinHandlers.at[opcode] = handler;
}

qBuiltinHandler qExecutor::builtinHandler(int opcode) {
    return opcode >= 0 && opcode <= OP_LAST ? gBuiltinHandlers.at[opcode] : nullptr;
}

void qExecutor::setDllCaller(qDllCaller caller) { gDllCaller = caller; }
qDllCaller qExecutor::dllCaller() { return gDllCaller; }

const volatile std::sig_atomic_t qExecutor::kNeverInterrupted = 0;

bool qExecutor::inNestedRun() const { return currentInstance && currentInstance->nested != 0; }

namespace {

// A stop that came while the statement before a line mark (or the run's
// last statement, at its end) ran, outside a nested run: the interrupt
// flag, or what the host holds when the statement ran a poll interval or
// more without asking it (a library call, work that does not pace itself;
// Stop pressed meanwhile waits in the window's queue). Such a stop is a
// user break at that statement, so that no statement after it runs, and
// the last one's is not lost when the run ends. The clock reading is the
// mark's own.
//
// The test every mark makes: false (and the statement after the mark timed
// from now) when the interrupt flag is down and the statement was short.
inline bool stopMayHaveCome(qExecutor& ex, int64_t now) {
    // (kNoMark lies after every reading: no statement is timed.)
    if (!*ex.interruptFlag && now - ex.markTicks < qWorkPollMillis) [[likely]] {
        ex.markTicks = now;
        return false;
    }
    return true;
}

// Then, outside a nested run and with no error that ends the run anyway:
// whether a stop came.
[[gnu::noinline]] bool stopCame(qExecutor& ex, int64_t now, bool atEnd) {
    // At a function's opening mark the parameters have no values yet: the
    // question waits for the function's next mark.
    if (!atEnd && ex.opcode != OP_SLICE_POINT && ex.parametersBindNext()) return false;
    ex.markTicks = now;
    if (*ex.interruptFlag) return true;
    const bool stop = qWorkPollAskNow() && qWorkPollTakeStop();
    ex.stopNotes.workStopped = 0;
    return stop;
}

// The user break of such a stop, at the statement it came in (the current
// instance's line, not yet moved on); the result execute returns.
int32_t userBreakAtStatement(qExecutor& ex) {
    ex.latchedCode = 0;
    ex.errorCode = 0;
    qClearPendingErrors();
    ex.latchedVarName = nullptr;
    ex.errorVarName = nullptr;
    ex.errorModule = ex.currentOwner();
    ex.errorLine = ex.currentInstance ? ex.currentInstance->line : -1;
    return -RTE_USER_BREAK;
}

}  // namespace

// ------------------------------------------------------------------ helpers
namespace {

// The loop's view of the executor: small steps shared by many cases.
struct Loop {
    qExecutor& ex;

    qExStack& st() { return *ex.operandStack; }
    qVar* top(int k = 0) { return ex.operandStack->peek(k); }
    // Missing item below the bottom (as opposed to a pushed null item).
    bool missing(int k) const { return ex.operandStack->top - k < 0; }

    void push(qVar* v) {
        if (!ex.operandStack->push(v)) {
            if (v && v->isTemporary()) {
                st().forgetMade(v);
                qVar::destroy(v);
            }
            ex.errorCode = RTE_STACK;
        }
    }
    // Replaces the item k places below the top; a temporary that was there
    // goes back to the pools.
    void replace(int k, qVar* v) {
        qExStack& s = st();
        int i = s.top - k;
        if (i < 0) {
            if (v && v->isTemporary()) {
                s.forgetMade(v);
                qVar::destroy(v);
            }
            return;
        }
        qVar* old = s.items[i];
        s.items[i] = v;
        if (old && old != v) s.release(old);
    }
    void dropTemp(qVar*& v) {
        if (v) st().release(v);
        v = nullptr;
    }
    qVar* local(int i) {
        if (!ex.locals || i < 0 || i >= ex.localCount) return nullptr;
        return ex.locals[i];
    }
    // A record for a result, held by the instruction's owner (withResult).
    qVar* newTemp() {
        qVar* v = qVar::allocate();
        if (!v) ex.errorCode = RTE_OUT_OF_MEMORY;
        else st().hold(v);
        return v;
    }
    // A pooled scalar for a result, held as newTemp's records are.
    qVar* takeTemp(int type) {
        qVar* v = st().takeTemp(type);
        if (v) st().hold(v);
        return v;
    }
};

// Runs one instruction's routine in a result owner: whatever the routine's
// makers make (its result temporary `r` and any other) and neither the stack
// holds nor the routine gave back goes back when an exception leaves it.
template <class Routine>
void withResult(Loop& L, Routine&& routine) {
    qResultOwner owner(L.st());
    qVar* r = nullptr;
    try {
        routine(r);
    } catch (...) {
        owner.giveBack();
        throw;
    }
}

}  // namespace

// The binary arithmetic and logical operators: compute in place into a
// temporary left operand, or into a prepared result that replaces it.
static void binaryOperatorInto(qExecutor& ex, Loop& L, int op, qVar*& r) {
    qVar* b = L.top(0);
    qVar* a = L.top(1);
    if (op == OP_MUL && a && b && a->kind == VK_MATRIX && b->kind == VK_MATRIX) {
        r = ex.linearProductTemp(a, b);
        if (ex.errorCode > RTE_LAST_WARNING) {
            L.dropTemp(r);
        } else if (r && r->data && a->data && b->data) {
            r->data->linearProduct(*a->data, *b->data, a->dims, b->dims, a->rank);
            L.replace(1, r);
            if (qWorkPollTakeStop()) ex.errorCode = RTE_USER_BREAK;
        }
        L.st().pop();
        ex.takeFpuStatus();
        return;
    }
    if (qVar* target = qResultTargetFor(ex, op, a, b)) {
        // The result goes into the block the assignment would release; a
        // temporary takes it over so that the rest of the statement works
        // in place on it and the assignment hands it back.
        const int before = ex.errorCode;
        if ((r = L.newTemp())) {
            ex.errorVarName = nullptr;
            // From here to the assignment the variable's own memory holds
            // the work: a Stop waits for the assignment.
            ex.holdStopToAssign();
            qData& z = *target->data;
            switch (op) {
            case OP_ADD: z.add(*a->data, *b->data, a->dims, b->dims); break;
            case OP_SUB: z.subtract(*a->data, *b->data, a->dims, b->dims); break;
            case OP_MUL: z.multiply(*a->data, *b->data, a->dims, b->dims); break;
            case OP_DIV: z.divide(*a->data, *b->data, a->dims, b->dims); break;
            default: z.modulo(*a->data, *b->data, a->dims, b->dims); break;
            }
            // The temporary a fresh result would be: shaped and kinded like
            // the array operand.
            qAdoptResultBlocks(r, target, a->rank != 0 ? a : b);
            L.replace(1, r);
            L.st().pop();
            ex.takeFpuStatus();
            return;
        }
        ex.errorCode = before;  // the fresh block below meets the same shortage
    }
    switch (op) {
    case OP_CONCAT: r = ex.stringResultTemp(a, b); break;
    case OP_AND: case OP_XOR: case OP_OR: r = ex.logicalResultTemp(a, b); break;
    default: r = ex.prepareArithResult(a, b, true); break;
    }
    if (ex.errorCode <= RTE_LAST_WARNING && op == OP_MOD && b && b->type == VT_COMPLEX && b->data &&
        !b->data->allImagZero(b->dims)) {
        ex.fail(RTE_COMPLEX_ILLEGAL, b);
    }
    if (ex.errorCode <= RTE_LAST_WARNING && op == OP_POW) {
        // A negative real base under a fractional or array exponent gives
        // complex results.
        bool fractional = b->rank > 0 || (b->data && std::floor(b->data->realValue()) != b->data->realValue());
        qVar* base = r ? r : a;
        if (isFloatReal(base) && isFloatReal(a) && fractional && a->data->anyNegative(a->dims))
            base->promoteToComplex(&ex.errorCode);
    }
    if (ex.errorCode > RTE_LAST_WARNING) {
        L.dropTemp(r);
    } else if (!r) {
        const qData& y = *b->data;
        qData& x = *a->data;
        switch (op) {
        case OP_ADD: case OP_CONCAT: x.addInPlace(y, a->dims); break;
        case OP_SUB: x.subtractInPlace(y, a->dims); break;
        case OP_MUL: x.multiplyInPlace(y, a->dims); break;
        case OP_DIV: x.divideInPlace(y, a->dims); break;
        case OP_MOD: x.moduloInPlace(y, a->dims); break;
        case OP_POW: x.powerInPlace(y, a->dims); break;
        case OP_AND: x.logicalAndInPlace(y, a->dims); break;
        case OP_XOR: x.logicalXorInPlace(y, a->dims); break;
        case OP_OR: x.logicalOrInPlace(y, a->dims); break;
        default: break;
        }
        a->markChanged();
    } else {
        const qData& x = *a->data;
        const qData& y = *b->data;
        qData& z = *r->data;
        switch (op) {
        case OP_ADD: case OP_CONCAT: z.add(x, y, a->dims, b->dims); break;
        case OP_SUB: z.subtract(x, y, a->dims, b->dims); break;
        case OP_MUL: z.multiply(x, y, a->dims, b->dims); break;
        case OP_DIV: z.divide(x, y, a->dims, b->dims); break;
        case OP_MOD: z.modulo(x, y, a->dims, b->dims); break;
        case OP_POW: z.power(x, y, a->dims, b->dims); break;
        case OP_AND: z.logicalAnd(x, y, a->dims, b->dims); break;
        case OP_XOR: z.logicalXor(x, y, a->dims, b->dims); break;
        case OP_OR: z.logicalOr(x, y, a->dims, b->dims); break;
        default: break;
        }
        L.replace(1, r);
    }
    L.st().pop();
    if (op == OP_CONCAT || op == OP_AND || op == OP_XOR || op == OP_OR) return;
    // A fault the maths library reported for the power; a fatal code or a
    // user library's own error is never replaced by a numeric one.
    if (op == OP_POW && qMathErrorCell() != 0 && ex.errorCode >= 0 && ex.errorCode < RTE_FIRST_FATAL) {
        ex.errorCode = qMathErrorCell();
        qMathErrorCell() = 0;
    }
    ex.takeFpuStatus();
}

static void binaryOperator(qExecutor& ex, Loop& L, int op) {
    withResult(L, [&](qVar*& r) { binaryOperatorInto(ex, L, op, r); });
}

// s = s & t with s a String scalar variable and t a String scalar: the
// assignment that follows appends to s's own text, which grows by doubling,
// instead of building a fresh copy of s for every append (quadratic in a
// loop). Errors are impossible with these operands, so the result, the
// variable and its change mark are those of the two instructions; anything
// else is left to them (false).
static bool appendInPlace(qExecutor& ex, Loop& L) {
    if (ex.errorCode != 0 || !ex.opReader) return false;
    const qExOp next = ex.opReader->peekOp();
    if (next.opcode != OP_ASSIGN) return false;
    qVar* b = L.top(0);
    qVar* a = L.top(1);
    qVar* target = L.local(next.operand);
    if (!a || !b || a != target || a->isTemporary()) return false;
    auto stringScalar = [](const qVar* v) {
        return v->type == VT_STRING && v->rank == 0 && v->data && v->data->kind() == qDataKind::Str;
    };
    if (a->kind != VK_VARIABLE || !stringScalar(a) || !stringScalar(b)) return false;
    ex.errorVarName = nullptr;
    qStrAppend(static_cast<qStr*>(a->data)->text, static_cast<const qStr*>(b->data)->text);
    L.st().pop();
    L.st().pop();
    ex.opReader->fetch();
    a->markChanged();
    return true;
}

static void unaryOperatorInto(qExecutor& ex, Loop& L, int op, qVar*& r) {
    qVar* a = L.top(0);
    r = op == OP_NOT ? ex.notResultTemp(a) : ex.unaryResultTemp(a, 0);
    if (ex.errorCode > RTE_LAST_WARNING) {
        L.dropTemp(r);
        return;
    }
    if (!r) {
        switch (op) {
        case OP_FACTORIAL: a->data->factorialInPlace(a->dims, &ex.errorCode); break;
        case OP_NEG: a->data->negateInPlace(a->dims); break;
        default: a->data->logicalNotInPlace(a->dims); break;
        }
        return;
    }
    switch (op) {
    case OP_FACTORIAL: r->data->factorial(*a->data, r->dims, &ex.errorCode); break;
    case OP_NEG: r->data->negate(*a->data, r->dims); break;
    default: r->data->logicalNot(*a->data, r->dims); break;
    }
    L.replace(0, r);
}

static void unaryOperator(qExecutor& ex, Loop& L, int op) {
    withResult(L, [&](qVar*& r) { unaryOperatorInto(ex, L, op, r); });
}

static void comparisonInto(qExecutor& ex, Loop& L, int op, qVar*& r) {
    qVar* b = L.top(0);
    qVar* a = L.top(1);
    const int ordering = op >= OP_GT && op <= OP_LE ? 1 : 0;
    r = ex.compareResultTemp(a, b, ordering);
    if (ex.errorCode > RTE_LAST_WARNING || !r) {
        L.dropTemp(r);
    } else {
        const qData& x = *a->data;
        const qData& y = *b->data;
        qData& z = *r->data;
        switch (op) {
        case OP_GT: z.greater(x, y, a->dims, b->dims); break;
        case OP_LT: z.less(x, y, a->dims, b->dims); break;
        case OP_GE: z.greaterEqual(x, y, a->dims, b->dims); break;
        case OP_LE: z.lessEqual(x, y, a->dims, b->dims); break;
        case OP_NE: z.notEqual(x, y, a->dims, b->dims); break;
        default: z.equal(x, y, a->dims, b->dims); break;
        }
    }
    if (op == OP_CASE_EQ) {
        // The selector stays under the result for the next label; after an
        // error the label's item stands in for the result.
        if (r) L.replace(0, r);
        return;
    }
    if (r) L.replace(1, r);
    L.st().pop();
}

static void comparison(qExecutor& ex, Loop& L, int op) {
    withResult(L, [&](qVar*& r) { comparisonInto(ex, L, op, r); });
}

static void containsOperatorInto(qExecutor& ex, Loop& L, qVar*& r) {
    qVar* c = L.top(0);
    qVar* e = L.top(1);
    r = ex.containsResultTemp(e, c);
    if (ex.errorCode > RTE_LAST_WARNING || !r) {
        L.dropTemp(r);
    } else {
        char found = static_cast<char>(c->data->contains(*e->data, c->dims) ? 1 : 0);
        r->data->setBool(&found);
        L.replace(1, r);
    }
    L.st().pop();
}

static void containsOperator(qExecutor& ex, Loop& L) {
    withResult(L, [&](qVar*& r) { containsOperatorInto(ex, L, r); });
}

// The bytes of text a write of `v`'s elements copies, counted as far as
// decides whether the write is tiny (qStatementWrite).
static uint64_t textOf(const qVar* v) {
    return v ? qStatementWrite::textBytes(*v, qStatementWrite::kTinyBytes) : 0;
}

// CLEAR of one variable: an array's zeros (strings "0") go into a fresh
// record of its shape that takes its place once whole (qStatementWrite),
// so that a Stop while they are made leaves the old elements; a scalar,
// a tiny array, numbers up to a flat write's limit or an array memory has
// no room for a second of is cleared in place.
static void clearVariable(qExecutor& ex, qVar* v) {
    if (!v->data || v->rank < 1) {
        v->clearData();
        return;
    }
    qStatementWrite w(ex);
    const uint64_t n = v->elementCount();
    const uint64_t bytes = n * qStatementWrite::elementBytes(v->type);
    const bool inPlace = qStatementWrite::tinyCounted(n, [&] { return textOf(v); }) ||
                         (v->type != VT_STRING && qStatementWrite::flat(bytes));
    qVar* into = w.whole(v, false, inPlace, bytes);
    if (!into) return;
    if (into != v) {
        int err = 0;
        const int before = ex.errorCode;
        const uint8_t kind = into->kind;
        const char* shown = into->displayName;
        into->initLike(v, v->type, &err);
        into->kind = kind;
        into->displayName = shown;
        // A cleared string holds "0", not the empty string of a new array.
        if (err <= RTE_LAST_WARNING && into->data && v->type == VT_STRING) into->clearData();
        if (err == RTE_USER_BREAK) return;
        if (err > RTE_LAST_WARNING || !into->data) {
            ex.errorCode = err;
            if (!w.refused(before)) return;
            into = w.held(v);
        }
    }
    if (into == v) v->clearData();
    w.finish();
}

// Runs write(into), a statement that writes the whole of the variable
// `target` (an array copied into it, a masked assignment, a shape
// declaration), through the statement's write (qStatementWrite): a fresh
// record of its own - a copy of the target's value when `keepOld` (the
// elements the statement does not write stay) - that takes the target's
// place once whole; the target itself when the write is tiny or memory has
// no room for the record (`freshBytes`, what the written value takes)
// and the value fits the target's memory (`inPlaceFits`).
// write pops what the statement takes (`popped` operands); when a Stop
// came before anything was written, the `operands` are popped here. A
// write into the fresh record that memory refuses its strings runs again
// into the target (qStatementWrite::run).
template <class Write>
static void writeWhole(qExecutor& ex, qVar* target, bool keepOld, bool tinyWrite, uint64_t freshBytes, bool inPlaceFits,
                       int operands, Write write, int popped) {
    qStatementWrite w(ex);
    qVar* into = w.whole(target, keepOld, tinyWrite, freshBytes, inPlaceFits);
    if (!into) {
        ex.operandStack->popN(operands);
        return;
    }
    w.run(into, write, ex.operandStack, popped);
    w.finish();
}

// A copy of strings over the strings of `target` in place, their old text
// journalled (qStatementWrite::copyStrings), for a statement whose own write
// is write(target): run with the Stop held when memory refused a string.
// False when the copy declined: the statement then writes its own way.
// `stopOperands`: what a Stop before anything was written pops (as
// writeWhole does); copied(): what the statement makes of the variable
// besides its strings (its kind).
template <class Write, class Copied>
static bool copyStringsInPlace(qExecutor& ex, qVar* target, const qVar& source, const qVar* mask, int invert,
                               int stopOperands, Write write, Copied copied) {
    qStatementWrite w(ex);
    switch (w.copyStrings(target, source, mask, invert)) {
    case qStatementWrite::Copy::Declined: return false;
    case qStatementWrite::Copy::Refused:
        w.held(target);
        write(target);
        break;
    case qStatementWrite::Copy::Stopped: ex.operandStack->popN(stopOperands); break;
    case qStatementWrite::Copy::Copied:
        copied();
        ex.operandStack->popN(1);
        break;
    }
    w.finish();
    return true;
}

// Whether a compound assignment is plain arithmetic that leaves its target's
// numbers of their own type, a few floating-point operations an element (a
// complex division by complex numbers scales its operands: not plain).
static bool plainArithmetic(int op, int targetType, int valueType) {
    if (op == OP_CONCAT_ASSIGN) return false;
    if (targetType == VT_REAL) return valueType == VT_REAL;
    return targetType == VT_COMPLEX && (valueType == VT_REAL || (valueType == VT_COMPLEX && op != OP_DIV_ASSIGN));
}

static void compoundAssignInto(qExecutor& ex, Loop& L, int op, qVar* target, qVar*& r) {
    qVar* x = L.top(0);
    if (op == OP_MUL_ASSIGN && target->kind == VK_MATRIX && x && x->kind == VK_MATRIX) {
        if (ex.errorCode <= RTE_LAST_WARNING) {
            if (target->rank == 0 || x->rank != 2) {
                ex.fail(RTE_DIMENSION, target->rank == 0 ? target : x);
            } else {
                r = ex.linearProductTemp(target, x);
                if (r && r->data && ex.errorCode <= RTE_LAST_WARNING) {
                    r->data->linearProduct(*target->data, *x->data, target->dims, x->dims, target->rank);
                    if (qWorkPollTakeStop())
                        ex.errorCode = RTE_USER_BREAK;
                    else
                        target->moveFrom(*r);
                }
            }
        }
        L.dropTemp(r);
    } else {
        // An array target that the value fits is computed into a fresh
        // result that takes the target's place only when it is whole
        // (qStatementWrite); a tiny one, plain arithmetic of numbers up to
        // a flat write's limit, or one memory has no room for twice, in the
        // target's own memory with the Stop held. Strings are appended to
        // in place, their old lengths journalled.
        const bool strings = op == OP_CONCAT_ASSIGN;
        bool fresh = false;
        qStatementWrite w(ex);
        if (target->data && target->rank >= 1 && x && x->data && (x->rank == 0 || !qVar::dimsDiffer(*target, *x)) &&
            qWorkPollActive()) {
            const uint64_t n = target->elementCount();
            const uint64_t copies = x->rank == 0 ? n : 1;
            if (strings)
                w.appending(target, qStatementWrite::textBytes(*x, UINT64_MAX) * copies,
                            qStatementWrite::tinyCounted(n, [&] { return textOf(target) + textOf(x) * copies; }));
            else if (qStatementWrite::tiny(n, 0) ||
                     (plainArithmetic(op, target->type, x->type) &&
                      qStatementWrite::flat(n * qStatementWrite::elementBytes(target->type), true)))
                w.held(target);
            else
                fresh = true;
        }
        const int before = ex.errorCode;
        r = strings ? ex.stringCompoundTemp(target, x, fresh) : ex.compoundResultTemp(target, x, fresh);
        // (A target the value makes complex needs the room in place too: a
        // refusal stands.)
        if (fresh && target->type >= x->type && w.refused(before)) {
            L.dropTemp(r);
            w.held(target);
            fresh = false;
            r = strings ? ex.stringCompoundTemp(target, x, false) : ex.compoundResultTemp(target, x, false);
        }
        auto inPlace = [&] {
            qData& t = *target->data;
            const qData& y = *x->data;
            switch (op) {
            case OP_ADD_ASSIGN: case OP_CONCAT_ASSIGN: t.addInPlace(y, target->dims); break;
            case OP_SUB_ASSIGN: t.subtractInPlace(y, target->dims); break;
            case OP_MUL_ASSIGN: t.multiplyInPlace(y, target->dims); break;
            default: t.divideInPlace(y, target->dims); break;
            }
        };
        if (ex.errorCode > RTE_LAST_WARNING) {
            L.dropTemp(r);
        } else if (!r) {
            inPlace();
        } else {
            const qData& t = *target->data;
            const qData& y = *x->data;
            qData& z = *r->data;
            switch (op) {
            case OP_ADD_ASSIGN: case OP_CONCAT_ASSIGN: z.add(t, y, target->dims, x->dims); break;
            case OP_SUB_ASSIGN: z.subtract(t, y, target->dims, x->dims); break;
            case OP_MUL_ASSIGN: z.multiply(t, y, target->dims, x->dims); break;
            default: z.divide(t, y, target->dims, x->dims); break;
            }
            // The target keeps its name, flags and declared kind; a result
            // that a Stop left unfinished is dropped.
            if (!qWorkPollStopped()) {
                uint8_t kind = target->kind;
                target->moveFrom(*r);
                if (kind == VK_MATRIX || kind == VK_CONSTANT) target->kind = kind;
            }
            L.dropTemp(r);
        }
        w.finish();
    }
    L.st().pop();
    target->markChanged();
    if (op != OP_CONCAT_ASSIGN) ex.takeFpuStatus();
}

static void compoundAssign(qExecutor& ex, Loop& L, int op, qVar* target) {
    withResult(L, [&](qVar*& r) { compoundAssignInto(ex, L, op, target, r); });
}

static void broadcastOperatorInto(qExecutor& ex, Loop& L, int op, qVar*& r) {
    qVar* b = L.top(0);
    qVar* a = L.top(1);
    r = ex.broadcastResultTemp(a, b);
    if (r && ex.errorCode <= RTE_LAST_WARNING) {
        const qData& x = *a->data;
        const qData& y = *b->data;
        qData& z = *r->data;
        if (r->rank == 2) {
            uint32_t na = a->extent(0), nb = b->extent(0);
            switch (op) {
            case OP_ADD_BROADCAST: z.addBroadcast(x, na, y, nb); break;
            case OP_SUB_BROADCAST: z.subtractBroadcast(x, na, y, nb); break;
            case OP_MUL_BROADCAST: z.multiplyBroadcast(x, na, y, nb); break;
            case OP_DIV_BROADCAST: z.divideBroadcast(x, na, y, nb); break;
            default: z.powerBroadcast(x, na, y, nb); break;
            }
        } else {
            switch (op) {
            case OP_ADD_BROADCAST: z.add(x, y, a->dims, b->dims); break;
            case OP_SUB_BROADCAST: z.subtract(x, y, a->dims, b->dims); break;
            case OP_MUL_BROADCAST: z.multiply(x, y, a->dims, b->dims); break;
            case OP_DIV_BROADCAST: z.divide(x, y, a->dims, b->dims); break;
            default: z.power(x, y, a->dims, b->dims); break;
            }
        }
    }
    if (ex.errorCode > RTE_LAST_WARNING) L.dropTemp(r);
    if (r) L.replace(1, r);
    L.st().pop();
    ex.takeFpuStatus();
}

static void broadcastOperator(qExecutor& ex, Loop& L, int op) {
    withResult(L, [&](qVar*& r) { broadcastOperatorInto(ex, L, op, r); });
}

static void indexedCompoundAssignInto(qExecutor& ex, Loop& L, int op, qVar* target, qVar*& part) {
    qVar* x = L.top(0);
    qIndexEntry* entry = ex.indexStack ? ex.indexStack->topEntry() : nullptr;
    if (!entry) {
        if (ex.errorCode <= RTE_LAST_WARNING) ex.fail(RTE_INDEX, target);
        L.st().pop();
        return;
    }
    if (ex.errorCode <= RTE_LAST_WARNING) {
        part = L.newTemp();
        if (part) part->initSubArray(*target, *entry, ex.firstIndex, &ex.errorCode, &ex.errorVarName);
    }
    if (part && ex.errorCode <= RTE_LAST_WARNING) {
        if (op == OP_INDEXED_CONCAT_ASSIGN) ex.checkIndexedStringOperands(part, x);
        else ex.checkIndexedOperands(part, x);
    }
    if (part && ex.errorCode <= RTE_LAST_WARNING && part->data && x && x->data) {
        qData& p = *part->data;
        switch (op) {
        case OP_INDEXED_ADD_ASSIGN: case OP_INDEXED_CONCAT_ASSIGN: p.addInPlace(*x->data, part->dims); break;
        case OP_INDEXED_SUB_ASSIGN: p.subtractInPlace(*x->data, part->dims); break;
        case OP_INDEXED_MUL_ASSIGN: p.multiplyInPlace(*x->data, part->dims); break;
        default: p.divideInPlace(*x->data, part->dims); break;
        }
        // The part computed whole, and not stopped: stored back through the
        // statement's write, which keeps the old elements it covers.
        if (ex.errorCode <= RTE_LAST_WARNING && !qWorkPollStopped()) {
            const uint64_t n = part->elementCount();
            qStatementWrite w(ex);
            if (qVar* into = w.part(target, *entry, ex.firstIndex, n, textOf(part))) {
                into->storeSubArray(*part, *entry, ex.firstIndex, &ex.errorCode, &ex.errorVarName);
                w.finish();
            }
        }
    }
    L.dropTemp(part);
    ex.indexStack->dropTop(*ex.operandStack);
    L.st().pop();
    if (op != OP_INDEXED_CONCAT_ASSIGN) ex.takeFpuStatus();
}

static void indexedCompoundAssign(qExecutor& ex, Loop& L, int op, qVar* target) {
    withResult(L, [&](qVar*& part) { indexedCompoundAssignInto(ex, L, op, target, part); });
}

// ------------------------------------------------------ calls and returns

// Enters entry n of the current module's function table. Returns 1 when
// execute must return `result` at once.
static int callFunction(qExecutor& ex, int n, int* result) {
    if (ex.latchedCode != 0 && ex.stopOnError == 1) {
        int32_t code = ex.latchedCode;
        ex.errorCode = 0;
        ex.latchedCode = 0;
        qClearPendingErrors();
        if (!ex.inNestedRun()) ex.fetchNext = 0;
        *result = -code;
        return 1;
    }
    ex.fetchNext = 1;
    qExFunction* caller = ex.currentInstance;
    qExModule* module = ex.currentModule;
    if (!module || n < 0 || n >= module->functionCount || !module->functions[n]) {
        ex.errorCode = RTE_INTERNAL;
        return 0;
    }
    qExFunction* f = module->functions[n];
    if (f->routeIndex >= 0 && f->routeModule) {
        module = f->routeModule;
        if (f->routeIndex >= module->functionCount || !module->functions[f->routeIndex]) {
            ex.errorCode = RTE_INTERNAL;
            return 0;
        }
        f = module->functions[f->routeIndex];
    }
    ex.currentModule = module;
    if (f->isDll()) {
        ex.currentModule = caller->routeModule ? caller->routeModule : ex.currentModule;
        if (!f->dllFunc.entry || !gDllCaller) {
            // A library function that was never bound cannot be skipped
            // silently: its result would be missing from the expression.
            ex.errorVarName = f->name;
            ex.errorCode = RTE_INTERNAL;
            return 0;
        }
        // Counted while it lasts, also when the memory budget ends it.
        struct Depth {
            int32_t& n;
            ~Depth() { --n; }
        } depth{++ex.dllCallDepth};
        gDllCaller(ex, *f);
        return 0;
    }
    if (!f->hasCode) {
        ex.errorVarName = f->name;
        ex.errorCode = RTE_INTERNAL;
        return 0;
    }
    qExFunction* callee = f;
    if (f->borrowed != 0) {
        // A recursive call: the activation is a copy, which the budget must
        // still have room for.
        // The frame that calls holds its arrays until the call returns: a
        // recursion whose frames each hold a large array reaches the
        // budget after as many calls as the memory allows.
        // So do the array temporaries it passes (the arguments) and those
        // waiting on its stack for the call's result.
        const bool holdsLocals = caller->varCount > (caller->paramCount >= 0 ? caller->paramCount + 1 : 1);
        const int64_t frame = f->cachedRecursionFootprint();
        const int64_t arrays = (holdsLocals ? caller->localsFootprint() : 0) + caller->pendingFootprint();
        const int64_t footprint = frame + arrays;
        if (ex.recursionBytes + footprint > ex.recursionBudget) {
            ex.currentModule = caller->routeModule ? caller->routeModule : ex.currentModule;
            // Mostly arrays: the recursion ran out of memory for its values,
            // not of depth.
            ex.errorCode = arrays > frame ? RTE_OUT_OF_MEMORY : RTE_STACK;
            ex.errorVarName = nullptr;
            return 0;
        }
        callee = f->takeSpareCopy();
        if (!callee) {
            callee = qNew<qExFunction>();
            if (callee) callee->copyForRecursion(*f);
        }
        if (!callee || !callee->hasCode) {
            qDelete(callee);
            ex.currentModule = caller->routeModule ? caller->routeModule : ex.currentModule;
            ex.errorCode = RTE_OUT_OF_MEMORY;
            return 0;
        }
        callee->recursionCharge = footprint;
        ex.recursionBytes += footprint;
    } else {
        f->borrowed = 1;
    }
    if (caller->nested != 0) callee->nested = 1;
    callee->caller = caller;
    callee->stepFlag = ex.stepMode != 0 ? 1 : 0;
    ex.currentInstance = ex.inspectedInstance = callee;
    ex.loadRegisters();
    return 0;
}

// A pooled real temporary of the caller's stack holding the value of `c`,
// a real scalar constant of the program; null (nothing taken) for any other
// item, or when no pooled temporary is at hand.
static qVar* pooledRealCopy(qExStack& cs, const qVar& c) {
    static const void* const realTable = qRealVtable();
    if (c.type != VT_REAL || c.rank != 0 || !c.data || c.isTemporary() || c.callback ||
        qVtableOf(c.data) != realTable)
        return nullptr;
    qVar* t = cs.takeTemp(VT_REAL);
    if (!t) return nullptr;
    if (!t->data || qVtableOf(t->data) != realTable || t->rank != 0 || t->name) {
        cs.recycle(t);
        return nullptr;
    }
    static_cast<qReal*>(t->data)->value = static_cast<const qReal*>(c.data)->value;
    t->type = VT_REAL;
    t->kind = VK_VARIABLE;
    t->flags = 0;
    t->displayName = nullptr;
    return t;
}

// Whether binding n arguments only moves them: no array constant among
// them is copied (the arguments wait on the caller's stack).
static bool argumentsMoveOnly(const qExecutor& ex, int n) {
    const qExFunction* f = ex.currentInstance;
    const qExStack* cs = f && f->caller ? f->caller->operandStack : nullptr;
    bool moveOnly = cs && n >= 0 && cs->top >= n - 1;
    for (int k = 0; k < n && moveOnly; ++k) {
        const qVar* v = cs->items[cs->top - k];
        moveOnly = !v || v->rank == 0 || v->kind != VK_CONSTANT;
    }
    return moveOnly;
}

// Parameter i of f takes over item, the top of the caller's operand stack,
// under the parameter's name: a temporary becomes the callee's to free, a
// variable is bound by reference. The stack's top is taken off.
static inline void bindParam(qExFunction* f, qExStack& cs, int i, qVar* item) {
    f->vars[i] = item;
    f->savedDisplayNames[i] = item->displayName;
    item->displayName = f->paramNames ? f->paramNames[i] : nullptr;
    if (item->isTemporary()) {
        item->flags |= VF_PROGRAM;
        f->paramOwned[i] = 1;
    } else {
        f->paramOwned[i] = 0;
    }
    cs.items[cs.top--] = nullptr;
}

// True when it only moved the arguments (it copied no array constant and
// ended without an error).
static bool bindParams(qExecutor& ex, int n) {
    qExFunction* f = ex.currentInstance;
    if (n <= 0 || !f) return true;
    qExStack* cs = f->caller ? f->caller->operandStack : nullptr;
    if (n > f->paramCount || n >= f->varCount) {
        ex.errorCode = RTE_INTERNAL;
        return false;
    }
    bool moveOnly = true;
    for (int i = n; i >= 1; --i) {
        if (!cs || cs->top < 0 || !cs->items[cs->top]) {
            ex.errorCode = RTE_STACK;
            ex.errorVarName = f->name;
            return false;
        }
        // The compiler binds the arguments once a call; a damaged executable
        // may bind again, which would lose the argument the first binding
        // took over (freed only when the call ends).
        if (f->paramOwned && f->paramOwned[i] == 1) {
            ex.errorCode = RTE_INTERNAL;
            ex.errorVarName = f->name;
            return false;
        }
        qVar* item = cs->items[cs->top];
        qVar* copy = nullptr;
        if (item->kind == VK_CONSTANT && (copy = pooledRealCopy(*cs, *item)) != nullptr) {
            // A real constant goes in as a pooled temporary holding its
            // value, which the callee's pools take back when it leaves: a
            // call such as g(i, 0.5) then makes and destroys nothing.
            cs->items[cs->top] = copy;
            item = copy;
        } else if (item->kind == VK_CONSTANT) {
            if (item->rank != 0) moveOnly = false;
            copy = item->clone(&ex.errorCode);
            if (!copy) return false;
            copy->kind = VK_VARIABLE;
            if (item->isTemporary()) qVar::destroy(item);
            cs->items[cs->top] = copy;
            item = copy;
        }
        bindParam(f, *cs, i, item);
    }
    return moveOnly;
}

// RETURN x of a real scalar from a function whose result variable is a
// real scalar: the item the caller receives, made as assigning x to the
// result variable and handing its value on would make it, but from a
// temporary x itself or from a pooled temporary (a call allocates
// nothing). Null, with nothing done, when the general way must do it.
static qVar* quickReturnValue(qExecutor& ex, qExFunction&, qVar& ret) {
    static const void* const realTable = qRealVtable();
    qExStack& st = *ex.operandStack;
    qVar* x = st.peek();
    if (!x || x->type != VT_REAL || x->rank != 0 || !x->data || qVtableOf(x->data) != realTable) return nullptr;
    if (ret.type != VT_REAL || ret.data || ret.rank != 0) return nullptr;
    qVar* r;
    // The kind the assignment gives the result variable, and the variable
    // hands on.
    const uint8_t kind = x->kind == VK_CONSTANT && !x->isTemporary() ? uint8_t(VK_VARIABLE) : x->kind;
    if (x->isTemporary()) {
        r = x;
        st.items[st.top--] = nullptr;
    } else if (!(x->flags & VF_PROGRAM_OWNED)) {
        return nullptr;
    } else {
        // From the function's own pools, which its argument goes back to
        // when it leaves: a call leaves every pool as it found it.
        r = st.takeTemp(VT_REAL);
        if (!r || !r->data || qVtableOf(r->data) != realTable) {
            if (r) st.recycle(r);
            return nullptr;
        }
        static_cast<qReal*>(r->data)->value = static_cast<const qReal*>(x->data)->value;
        st.pop();
    }
    ret.kind = kind;
    r->kind = kind;
    r->flags = 0;
    r->displayName = ret.name;
    ret.markChanged();
    return r;
}

// After a call the function's pool of real temporaries and its caller's
// are evened out towards their filling: a result leaves the function's
// stack for the caller's, and arguments the function took over come back
// to its own pool, so that otherwise a function called in a loop drains
// its pool into its caller's (and a recursion the deep frames' pools into
// the shallow ones'), and every call then passes through the shared
// reserve, or makes a temporary.
static inline void balanceRealPools(qExStack* callee, qExStack* caller) {
    if (!callee || !caller || callee == caller || !callee->realPool || !caller->realPool) return;
    const int calleeFill = callee->poolLastIndex - callee->lastIndex - 1;
    const int callerFill = caller->poolLastIndex - caller->lastIndex - 1;
    auto move = [](qExStack& from, qExStack& to) {
        qVar* v = from.realPool[from.realTop];
        if (!v || to.realTop >= to.poolLastIndex) return false;
        from.realPool[from.realTop--] = nullptr;
        to.realPool[++to.realTop] = v;
        return true;
    };
    while (callee->realTop > calleeFill && caller->realTop < callerFill && move(*callee, *caller)) {
    }
    while (callee->realTop < calleeFill && caller->realTop > callerFill && move(*caller, *callee)) {
    }
}

// What qExFunction::leave does, for an instance whose stacks are empty
// (its value has just gone to its caller): the arguments it owns go back
// to its pools (a real scalar inline), the others get their display names
// back, and the code starts again at its first op.
__attribute__((always_inline)) static inline void leaveAfterQuickReturn(qExFunction& f) {
    qExStack* const st = f.operandStack;
    if (!st || st->top >= 0 || (f.indexStack && f.indexStack->top >= 0) || !f.vars) {
        f.leave();
        return;
    }
    const int last = f.paramCount < f.varCount - 1 ? f.paramCount : f.varCount - 1;
    for (int i = 1; i <= last; ++i) {
        qVar* const v = f.vars[i];
        if (!v) continue;
        if (f.paramOwned && f.paramOwned[i] == 1) {
            if (v->rank == 0 && v->data && v->kind == VK_VARIABLE && !v->name && !v->callback) {
                v->flags = 0;
                if (v->type == VT_REAL && st->realPool && st->realTop < st->poolLastIndex) {
                    v->displayName = nullptr;
                    st->realPool[++st->realTop] = v;
                } else {
                    st->recycle(v);
                }
            } else {
                qVar::destroy(v);
            }
            f.vars[i] = nullptr;
            f.paramOwned[i] = 0;
        } else if (f.savedDisplayNames) {
            v->displayName = f.savedDisplayNames[i];
            f.vars[i] = nullptr;
        }
    }
    f.code.rewind();
    f.stepFlag = 1;
}

// Returns 1 when execute must return 0 (the entry function of a callback
// run has ended).
static int returnFromFunction(qExecutor& ex, bool withValue) {
    qExFunction* f = ex.currentInstance;
    if (!f || !f->caller) {
        ex.errorCode = RTE_INTERNAL;
        return 0;
    }
    qVar* ret = f->vars && f->varCount > 0 ? f->vars[0] : nullptr;
    qVar* r = nullptr;
    if (withValue && ret && f->paramCount >= 0 && ex.errorCode == 0) r = quickReturnValue(ex, *f, *ret);
    if (withValue && !r) {
        if (ret) ret->assign(*ex.operandStack, &ex.errorCode, &ex.errorVarName);
        else ex.operandStack->pop();
    }
    const uint8_t nested = f->nested;
    if (r) {
        // Done above.
    } else if (f->paramCount >= 0 && ret) {
        r = qVar::allocate();
        if (!r) {
            ex.errorCode = RTE_OUT_OF_MEMORY;
        } else if (ret->data) {
            r->takeReturnValue(*ret);
            ret->markChanged();
        } else {
            r->type = ret->type;
            r->displayName = ret->name;
            if (ret->type > 0 && ex.errorCode <= RTE_LAST_WARNING) {
                ex.errorCode = RTE_NO_RETURN_VALUE;
                ex.errorVarName = ret->name;
            }
        }
    }
    f->finishCall();
    qExFunction* caller = f->caller;
    balanceRealPools(f->operandStack, caller->operandStack);
    f->caller = nullptr;
    if (f->isRecursionCopy()) {
        ex.dropRecursionCopy(f, true);
    } else {
        f->borrowed = 0;
        f->nested = 0;
    }
    ex.currentInstance = ex.inspectedInstance = caller;
    if (caller->routeModule) ex.currentModule = caller->routeModule;
    ex.loadRegisters();
    if (r) {
        Loop L{ex};
        L.push(r);
    }
    return nested == qExFunction::BORROWED_COPY ? 1 : 0;
}

static void selectFunction(qExecutor& ex, int n) {
    qExModule* m = ex.currentModule;
    if (!m || n < 0 || n >= m->functionCount || !m->functions[n]) {
        ex.errorCode = RTE_INTERNAL;
        return;
    }
    qExFunction* f = m->functions[n];
    ex.pendingRouteModule = f->boundModule;
    ex.pendingRouteIndex = static_cast<int16_t>(f->boundIndex >= 0 ? f->boundIndex : n);
}

static void bindFunctionParam(qExecutor& ex, int n) {
    qExModule* m = ex.currentModule;
    if (!m || n < 0 || n >= m->functionCount || !m->functions[n]) {
        ex.errorCode = RTE_INTERNAL;
        return;
    }
    qExFunction* f = m->functions[n];
    const int16_t s = f->boundIndex;
    qExModule* sm = f->boundModule;
    int16_t idx = ex.pendingRouteIndex;
    if (sm == ex.pendingRouteModule && ((s >= 0 && s == n) || (s < 0 && ex.pendingRouteIndex == n))) {
        ex.pendingRouteIndex = -1;
        idx = -1;
    }
    f->routeModule = ex.pendingRouteModule;
    f->routeIndex = idx;
    if (s >= 0 && sm && s < sm->functionCount && sm->functions[s]) {
        sm->functions[s]->routeModule = ex.pendingRouteModule;
        sm->functions[s]->routeIndex = ex.pendingRouteIndex;
    }
}

// SIN, EXP, ... of the real scalar in `slot` for the loop's quick path
// (kept out of the loop, whose registers it would crowd): the handler's own
// value operation and fold, computed in place on a temporary, into a pooled
// temporary for a variable. 0: not done, nothing changed (the general path
// runs it); 1 done; 2 done with an error code set. The fault flags are
// clear after it either way. `clean` says that they were clear before it:
// then a finite, non-zero result needs no reading of the status, which
// costs more than many a function. None of these functions raises
// overflow, zero divide or invalid and still gives such a result: the
// library's and our own kernels raise them only with an infinity or a NaN,
// and the reciprocal forms (1/tan, 1/cosh, ...) turn an overflowing or
// zero divisor into a zero or an infinity.
__attribute__((noinline)) static int quickScalarElement(qExecutor& ex, int opc, int n, qVar*& slot, bool clean) {
    const qScalarElementOps* const e = qScalarElementOpsOf(opc);
    if (!e || gBuiltinHandlers.at[opc] != e->handler) return 0;
    qVar* const x = slot;
    if (!x || x->type != VT_REAL || x->rank != 0 || !x->data || qVtableOf(x->data) != gRealTable) return 0;
    qVar* r = nullptr;
    if (!x->isTemporary()) {
        qExStack& st = *ex.operandStack;
        if (st.realTop < 0 || !st.realPool) return 0;
        r = st.realPool[st.realTop];
        if (!r || !r->data || qVtableOf(r->data) != gRealTable) return 0;
        st.realPool[st.realTop--] = nullptr;
    }
    ex.opcode = static_cast<int16_t>(opc);
    ex.operand = static_cast<int16_t>(n);
    qMathErrorCell() = 0;
    ex.errorVarName = nullptr;
    if (!r) {
        (x->data->*e->inPlace)(x->dims);
    } else {
        (r->data->*e->copy)(*x->data, r->dims);
        slot = r;
    }
    int32_t& cell = qMathErrorCell();
    if (cell != 0) {
        ex.errorCode = cell;
        cell = 0;
    }
    const double z = static_cast<const qReal*>(slot->data)->value;
    if (!clean || !std::isfinite(z) || z == 0.0) ex.takeFpuStatus();
    return ex.errorCode != 0 ? 2 : 1;
}

// ------------------------------------------------------------- the loop

bool qExecutor::parametersBindNext() const {
    qExOpArray* chunk = opReader ? opReader->current : nullptr;
    int at = opReader ? opReader->position : 0;
    while (chunk && at >= chunk->count) {
        chunk = chunk->next;
        at = 0;
    }
    return chunk && at >= 0 && chunk->opAt(at)->opcode == OP_BIND_PARAMS;
}

int qExecutor::execute(int stepModeIn, int* runState) {
    int localState = 0;
    if (!runState) runState = &localState;
    // Every block the program's work asks for meets the memory budget here.
    // One it cannot have ends the run with error 35 at the current line, as
    // a value past the budget does: the instruction that asked leaves its
    // target as it was, and the frames the exception left own what they
    // held, so that unwinding the run gives everything back.
    qMemRunScope runScope;
    try {
        return executeSlice(stepModeIn, runState);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    errorCode = RTE_OUT_OF_MEMORY;
    errorVarName = nullptr;
    fetchNext = 1;
    return raiseRuntimeError(*this, runState);
}

int qExecutor::executeSlice(int stepModeIn, int* runState) {
    stepMode = stepModeIn;
    *runState = stepModeIn;
    // A read of a data file without end asks whether to stop.
    qExReadPoll readPoll(*this);
    qReadPollScope readPollScope(&readPoll);
    // So does a long numerical kernel (a product, an LU, an inverse).
    qRunPoll workPoll(*this);
    qWorkPollScope workPollScope(&workPoll, workPollMillis);
    // A statement is timed from a line mark of this slice (a nested run
    // leaves the timing of the statement that called it alone).
    if (!inNestedRun()) markTicks = kNoMark;
    // A hold that a statement left when the slice ended (the loop releases
    // it at the statement's assignment; this is the net under that): its
    // kept Stop goes back to the window's request for the next poll.
    struct HoldNet {
        qExecutor& ex;
        ~HoldNet() {
            if (!ex.stopNotes.heldToAssign) return;
            if (qWorkPollHeld()) ex.stopRequest = 1;
            ex.releaseStopHeldToAssign();
            qWorkPollTakeStop();
            ex.stopNotes.workStopped = 0;
        }
    } holdNet{*this};
    // Flags raised by other code since the last slice are not the program's.
    std::feclearexcept(FE_ALL_EXCEPT);
    if (!currentInstance || !opReader || !operandStack) {
        errorCode = RTE_INTERNAL;
        return raiseRuntimeError(*this, runState);
    }
    // No invalid-operation, zero-divide or overflow flag can be up: every
    // instruction since the flags were last found clear was a quick one
    // with a finite result. The flags were cleared above.
    bool fpClean = true;
    // Line marks that may still pass without a clock reading: only quick
    // instructions ran since the last one (0 after any other instruction).
    int marksLeft = 0;

    // The quick instructions keep the op reader's position and the operand
    // stack's top in these locals; the other instructions find them stored
    // back in the reader and the stack, and the locals are loaded again
    // after them (they may call, return, jump or run nested code).
    // (The reader's current chunk stays in the reader: a quick jump sets it
    // there.)
    const qExOp* pc = nullptr;
    const qExOp* chunkEnd = nullptr;
    qVar** items = nullptr;
    int top = -1;
    auto loadRegs = [&]() QUICK_INLINE {
        const qExOpArray* chunk = opReader ? opReader->current : nullptr;
        if (chunk) {
            const qExOp* base = chunk->opData();
            pc = base + opReader->position;
            chunkEnd = base + chunk->count;
        } else {
            pc = chunkEnd = nullptr;
        }
        items = operandStack ? operandStack->items : nullptr;
        top = items ? operandStack->top : -1;
    };
    auto saveRegs = [&]() QUICK_INLINE {
        if (opReader && opReader->current)
            opReader->position = static_cast<int16_t>(pc - opReader->current->opData());
        if (items) operandStack->top = top;
    };
    // Room for one more item (a stack whose array is missing has none).
    auto room = [&]() QUICK_INLINE { return items && top < operandStack->lastIndex; };
    auto jumpLocal = [&](int label) QUICK_INLINE {
        const qExJumpTarget& t = opReader->targets[label];
        qExOpArray* chunk = t.chunk;
        opReader->current = chunk;
        pc = chunk->opData() + t.index;
        chunkEnd = chunk->opData() + chunk->count;
    };
    auto validLabel = [&](int label) QUICK_INLINE {
        return label >= 0 && label < opReader->targetCount && opReader->targets[label].chunk;
    };
    auto realScalar = [&](const qVar* v) QUICK_INLINE {
        return v->type == VT_REAL && v->rank == 0 && v->data && qVtableOf(v->data) == gRealTable;
    };
    auto realOf = [](const qVar* v) QUICK_INLINE { return static_cast<const qReal*>(v->data)->value; };
    // Pops the top item; a temporary goes back to the pools (a real or
    // Boolean scalar one inline, as qExStack::recycle would).
    auto recycleQuick = [&](qVar* v) QUICK_INLINE {
        if (!v || !v->isTemporary()) return;
        qExStack& st = *operandStack;
        if (v->rank == 0 && v->data) {
            if (v->type == VT_REAL && st.realPool && st.realTop < st.poolLastIndex) {
                v->displayName = nullptr;
                v->flags = 0;
                st.realPool[++st.realTop] = v;
                return;
            }
            if (v->type == VT_BOOLEAN && st.boolPool && st.boolTop < st.poolLastIndex) {
                v->displayName = nullptr;
                v->flags = 0;
                st.boolPool[++st.boolTop] = v;
                return;
            }
        }
        st.recycle(v);
    };
    auto popTop = [&]() QUICK_INLINE {
        qVar* v = items[top];
        items[top--] = nullptr;
        recycleQuick(v);
    };

    // a op b for + - * / MOD on real scalars (MOD: the fmod the value
    // objects use; its only flag, invalid, comes with a result that is not
    // finite); a is the stack item at `slot`, b is the item above it or a
    // program variable that is not on the stack. False, with nothing changed, when the general path must do it.
    // On success the result is in place (a temporary a) or in a pooled
    // temporary that replaced a; b is still to be popped by the caller.
    auto quickArith = [&](int op, qVar* a, qVar* b, int slot, double& z) QUICK_INLINE -> bool {
        if (!a || !b || !realScalar(a) || !realScalar(b)) return false;
        if (op == OP_MUL && a->kind == VK_MATRIX && b->kind == VK_MATRIX) return false;
        qReal* into;
        const bool inPlace = a->isTemporary();
        if (inPlace) {
            into = static_cast<qReal*>(a->data);
        } else {
            // The result goes to a pooled temporary; without one the
            // general path makes a new one.
            qExStack& st = *operandStack;
            if (st.realTop < 0 || !st.realPool) return false;
            qVar* r = st.realPool[st.realTop];
            if (!r || !r->data || qVtableOf(r->data) != gRealTable) return false;
            st.realPool[st.realTop--] = nullptr;
            items[slot] = r;
            into = static_cast<qReal*>(r->data);
        }
        qMathErrorCell() = 0;
        errorVarName = nullptr;
        const double x = realOf(a);
        const double y = realOf(b);
        z = qQuickArith(op, x, y);
        into->value = z;
        if (inPlace) a->markChanged();
        return true;
    };
    // The variable a push instruction would push (null: the general path
    // must run it).
    auto pushedVariable = [&](const qExOp& op) QUICK_INLINE -> qVar* {
        if (op.opcode == OP_PUSH_LOCAL) {
            if (static_cast<unsigned>(op.operand) >= static_cast<unsigned>(localCount)) return nullptr;
            return locals[op.operand];
        }
        qExModule* m = currentModule;
        if (!m || static_cast<unsigned>(op.operand) >= static_cast<unsigned>(m->constantCount)) return nullptr;
        return m->constants[op.operand];
    };
    // a op b, both on top of the stack, followed by an assignment of the
    // result to a real scalar local: the result is stored at once. The
    // pooled temporary the result would pass through is still filled, and
    // the pool ends as the two instructions would leave it (b popped back
    // first, then that temporary). Only for a left operand that is not a
    // temporary (one that computes in place passes through no pool).
    auto quickArithAssign = [&](int op, qVar* a, qVar* b, int local, double& z) QUICK_INLINE -> bool {
        if (static_cast<unsigned>(local) >= static_cast<unsigned>(localCount)) return false;
        qVar* t = locals[local];
        if (!t || !a || !b || a->isTemporary() || !realScalar(t) || !realScalar(a) || !realScalar(b))
            return false;
        if (op == OP_MUL && a->kind == VK_MATRIX && b->kind == VK_MATRIX) return false;
        qExStack& st = *operandStack;
        const int k = st.realTop;
        if (k < 0 || !st.realPool) return false;
        qVar* r = st.realPool[k];
        if (!r || !r->data || qVtableOf(r->data) != gRealTable) return false;
        const bool bBack = b->isTemporary();
        if (bBack && k >= st.poolLastIndex) return false;  // the temporary would not fit back
        qMathErrorCell() = 0;
        errorVarName = nullptr;
        const double x = realOf(a);
        const double y = realOf(b);
        z = qQuickArith(op, x, y);
        static_cast<qReal*>(r->data)->value = z;
        static_cast<qReal*>(t->data)->value = z;
        t->markChanged();
        items[top] = nullptr;
        items[top - 1] = nullptr;
        top -= 2;
        r->displayName = nullptr;
        r->flags = 0;
        if (bBack) {
            b->displayName = nullptr;
            b->flags = 0;
            st.realPool[k] = b;
            st.realPool[k + 1] = r;
            st.realTop = k + 1;
        }
        return true;
    };
    // The compound assignments on a real scalar local with a real scalar
    // value x; x is still to be popped by the caller when on the stack.
    auto quickCompound = [&](int op, int local, qVar* x, double& z) QUICK_INLINE -> bool {
        if (static_cast<unsigned>(local) >= static_cast<unsigned>(localCount)) return false;
        qVar* t = locals[local];
        if (!t || !x || !realScalar(t) || !realScalar(x)) return false;
        if (op == OP_MUL_ASSIGN && t->kind == VK_MATRIX && x->kind == VK_MATRIX) return false;
        errorVarName = nullptr;
        double& v = static_cast<qReal*>(t->data)->value;
        const double y = realOf(x);
        switch (op) {
        case OP_ADD_ASSIGN: v += y; break;
        case OP_SUB_ASSIGN: v -= y; break;
        case OP_MUL_ASSIGN: v *= y; break;
        default: v /= y; break;
        }
        z = v;
        t->markChanged();
        return true;
    };
    // A comparison of real scalars, a at `slot` and b above it or off the
    // stack (b is still to be popped by the caller); `follow` is the op
    // after the comparison, where the loop goes on. When a conditional
    // jump follows, it is done at once and the Boolean result, which it
    // would pop straight back into the pool, is never made.
    auto quickCompare = [&](int op, qVar* a, qVar* b, int slot, const qExOp* follow) QUICK_INLINE -> bool {
        if (!a || !b || !realScalar(a) || !realScalar(b)) return false;
        qExStack& st = *operandStack;
        const int follower = follow < chunkEnd ? follow->opcode : -1;
        const bool jumpFollows = follower == OP_JUMP_IF_FALSE || follower == OP_JUMP_IF_TRUE;
        if (jumpFollows && !validLabel(follow->operand)) return false;
        // A jump that follows takes the result at once: it needs no
        // temporary (a recursion copy's pools may have none yet).
        qVar* r = nullptr;
        if (!jumpFollows) {
            if (st.boolTop < 0 || !st.boolPool) return false;
            r = st.boolPool[st.boolTop];
            if (!r || !r->data || qVtableOf(r->data) != gBoolTable) return false;
        }
        errorVarName = nullptr;
        const double x = realOf(a);
        const double y = realOf(b);
        bool c;
        switch (op) {
        case OP_GT: c = x > y; break;
        case OP_LT: c = x < y; break;
        case OP_GE: c = x >= y; break;
        case OP_LE: c = x <= y; break;
        case OP_EQ: c = x == y; break;
        default: c = x != y; break;
        }
        // An ordered comparison with a NaN may raise the invalid flag,
        // which the next arithmetic instruction reports.
        if (std::isnan(x) || std::isnan(y)) fpClean = false;
        if (jumpFollows) {
            // The left operand leaves the stack; b, when on it, moves down
            // into its slot for the caller to pop.
            if (slot < top) items[slot] = items[top];
            items[top--] = nullptr;
            recycleQuick(a);
            pc = follow + 1;
            if (c == (follower == OP_JUMP_IF_TRUE)) jumpLocal(follow->operand);
            return true;
        }
        st.boolPool[st.boolTop--] = nullptr;
        static_cast<qBool*>(r->data)->value = c ? 1 : 0;
        items[slot] = r;
        recycleQuick(a);  // the left operand leaves before the right one
        pc = follow;
        return true;
    };

    const qExOp* noFuseAt = nullptr;  // a statement the plans could not run
    // Jumps and plans since the last line mark (see slicePoint below).
    int markless = 0;

    // A call of leaf function n computed without entering it
    // (interp/qleafcall.h): false, with nothing changed, when the call must
    // be entered.
    auto leafCall = [&](int n) QUICK_INLINE -> bool {
        // A function known to be no leaf is told first (a recursion calls
        // one at every step).
        qExModule* const m = currentModule;
        if (!m || static_cast<unsigned>(n) >= static_cast<unsigned>(m->functionCount)) return false;
        qExFunction* const f = m->functions[n];
        if (!f || f->leafState == qExFunction::LEAF_NO) return false;
        if (!leafCalls || !fpClean || lineStops || stepMode != 0 || latchedCode != 0 || yieldRequest ||
            sliceDeadline == 0)
            return false;
        if (f->borrowed != 0 || (f->routeIndex >= 0 && f->routeModule)) return false;
        const qLeafPlan* const p = f->leafState == qExFunction::LEAF_YES ? f->leafPlan : qLeafPlanOf(*f);
        if (!p || marksLeft < p->marks) return false;
        const int k = p->paramCount;
        qVar* const ret = f->vars[0];
        if (top < k - 1 || !ret || ret->type != VT_REAL || ret->data || ret->rank != 0) return false;
        qExStack& st = *operandStack;
        if (st.realTop < 0 || !st.realPool) return false;
        qVar* const r = st.realPool[st.realTop];
        if (!r || !r->data || qVtableOf(r->data) != gRealTable) return false;
        auto plain = [&](const qVar* v) QUICK_INLINE {
            return v && realScalar(v) && v->kind != VK_MATRIX && !v->callback;
        };
        for (int i = 1; i <= k; ++i)
            if (!plain(items[top - k + i]) || f->vars[i]) return false;
        for (int i = 0; i < p->localCount; ++i)
            if (!qLeafLocalTakesReals(f->vars[p->locals[i]])) return false;
        double reg[qLeafPlan::kMaxDepth];
        double loc[qLeafPlan::kMaxLocals];
        int d = 0;
        for (int j = 0; j < p->stepCount; ++j) {
            const qLeafStep& s = p->steps[j];
            if (s.op == qLeafPlan::kPushParam) {
                reg[d++] = realOf(items[top - k + s.index]);
                continue;
            }
            if (s.op == qLeafPlan::kPushConstant) {
                if (s.index >= m->constantCount || !plain(m->constants[s.index])) return false;
                reg[d++] = realOf(m->constants[s.index]);
                continue;
            }
            if (s.op == qLeafPlan::kPushLocal) {
                reg[d++] = loc[s.index];
                continue;
            }
            if (s.op == qLeafPlan::kAssignLocal) {
                loc[s.index] = reg[--d];
                continue;
            }
            const double x = reg[d - 2];
            const double y = reg[d - 1];
            const double z = qQuickArith(s.op, x, y);
            if (!std::isfinite(z)) {
                // The instructions will compute it again and report what
                // they find; the flags were clear before.
                std::feclearexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
                return false;
            }
            reg[--d - 1] = z;
        }
        // What the call would have left: the arguments gone (a temporary
        // back to the pools), the result in a pooled temporary named after
        // the result variable, the line marks passed.
        st.realPool[st.realTop--] = nullptr;
        for (int i = 0; i < k; ++i) popTop();
        for (int i = 0; i < p->localCount; ++i) {
            qVar* const v = f->vars[p->locals[i]];
            static_cast<qReal*>(v->data)->value = loc[i];
            v->markChanged();
        }
        static_cast<qReal*>(r->data)->value = reg[0];
        r->flags = 0;
        r->displayName = ret->name;
        items[++top] = r;
        ret->kind = r->kind;
        ret->markChanged();
        qMathErrorCell() = 0;
        errorVarName = nullptr;
        if (p->marks > 0) {
            f->line = p->lastLine;
            marksLeft -= p->marks;
            markless = 0;
            *runState = SLICE_LINE;
        }
        inspectedInstance = currentInstance;
        if (currentInstance->routeModule) currentModule = currentInstance->routeModule;
        return true;
    };


    // After a call has entered a function: its OP_BIND_PARAMS, and the line
    // mark before it, done here as their quick instructions do them when
    // every argument is a variable or a temporary (a constant is copied by
    // the instruction itself). False, with nothing done, otherwise.
    auto enterLineAndBind = [&]() QUICK_INLINE -> bool {
        if (pc >= chunkEnd) return false;
        const bool mark = pc->opcode == OP_LINE || pc->opcode == OP_LINE_ALT;
        const qExOp* const bind = mark ? pc + 1 : pc;
        if (bind >= chunkEnd || bind->opcode != OP_BIND_PARAMS) return false;
        if (lineStops || stepMode != 0 || !quickScalars ||
            (mark && (marksLeft <= 0 || latchedCode != 0 || yieldRequest || sliceDeadline == 0)))
            return false;
        qExFunction* const f = currentInstance;
        const int k = bind->operand;
        qExStack* const cs = f->caller ? f->caller->operandStack : nullptr;
        if (k <= 0 || k > f->paramCount || k >= f->varCount || !cs || cs->top < k - 1 || !f->paramOwned ||
            !f->savedDisplayNames)
            return false;
        for (int i = 0; i < k; ++i) {
            const qVar* v = cs->items[cs->top - i];
            if (!v || v->kind == VK_CONSTANT || f->paramOwned[k - i] == 1) return false;
        }
        if (mark) {
            --marksLeft;
            markless = 0;
            f->line = pc->operand;
            *runState = f->stepFlag;
        }
        opcode = OP_BIND_PARAMS;
        operand = static_cast<int16_t>(k);
        for (int i = k; i >= 1; --i) {
            bindParam(f, *cs, i, cs->items[cs->top]);
        }
        pc = bind + 1;
        return true;
    };

    loadRegs();
    for (;;) {
        int opc, n;
        if (errorCode != 0 && latchError()) {
            saveRegs();
            return raiseRuntimeError(*this, runState);
        }
        if (!fetchNext) {
            opc = opcode;
            n = operand;
            goto general;
        }
        // While an error code stays set (up to the statement's line mark)
        // every instruction takes the general path, which knows how to
        // skip work; the quick instructions run with no error pending.
        if (errorCode != 0 || !quickScalars) {
            if (pc < chunkEnd) {
                opc = pc->opcode;
                n = pc->operand;
                ++pc;
                goto general;
            }
            goto slowFetch;
        }

    next:
        if (pc < chunkEnd) {
            opc = pc->opcode;
            n = pc->operand;
            ++pc;
        } else {
        slowFetch:
            if (!opReader) {
                opcode = 0;
                operand = 0;
                errorCode = RTE_INTERNAL;
                continue;
            }
            saveRegs();
            const qExOp* op = opReader->fetch();
            opc = op->opcode;
            n = op->operand;
            loadRegs();
            if (errorCode != 0 || !quickScalars) goto general;
        }

        // ------------------------------------------ the quick instructions
        // Each either does the whole work of its instruction, exactly as
        // the general path below would, and goes on with the next one, or
        // leaves the instruction to the general path before changing
        // anything. No error code is pending here, and a quick instruction
        // that may set one (the floating-point check) goes back to the top
        // of the loop.
        switch (opc) {
        case OP_PUSH_LOCAL:
        case OP_PUSH_CONSTANT: {
            const qExOpArray* const here = opReader->current;
            const int hereAt = static_cast<int>(pc - 1 - here->opData());
            if (pc - 1 == noFuseAt) {
                noFuseAt = nullptr;
            } else if (hereAt < here->planlessCount && here->planless[hereAt]) {
                // A statement no plan runs (it calls a function, say).
                noFuseAt = nullptr;
            } else {
                // Whole statements from here as plans; the operand stack
                // stays as it is, and the reader's chunk follows the jumps.
                qExOpArray* chunk = opReader->current;
                const qExOp* base = chunk->opData();
                const int at = static_cast<int>(pc - 1 - base);
                const int indexRoom = indexStack ? indexStack->lastIndex - indexStack->top : 0;
                qQuickRun r{chunk,    at,      operandStack->lastIndex - top, indexRoom, marksLeft,
                            markless, fpClean, false,                         false};
                qRunQuickPlans(*this, *opReader, r, runState);
                marksLeft = r.marksLeft;
                markless = r.markless;
                fpClean = r.flagsClear;
                if (r.sliceDue) {
                    opReader->current = r.chunk;
                    base = r.chunk->opData();
                    pc = base + r.index;
                    chunkEnd = base + r.chunk->count;
                    goto slicePoint;
                }
                if (r.chunk != chunk || r.index != at) {
                    opReader->current = r.chunk;
                    base = r.chunk->opData();
                    pc = base + r.index;
                    chunkEnd = base + r.chunk->count;
                    if (r.bailed) noFuseAt = pc;
                    goto next;
                }
                noFuseAt = nullptr;
            }
            qVar* v;
            if (opc == OP_PUSH_LOCAL) {
                if (static_cast<unsigned>(n) >= static_cast<unsigned>(localCount)) break;
                v = locals[n];
                if (!v) break;
            } else {
                qExModule* m = currentModule;
                if (!m || static_cast<unsigned>(n) >= static_cast<unsigned>(m->constantCount)) break;
                v = m->constants[n];
            }
            if (!room()) break;
            // A pushed program variable that the next instruction takes at
            // once as its right operand need not go onto the stack: its
            // pop would leave it alone anyway.
            if (pc < chunkEnd && v && !v->isTemporary()) {
                const int next = pc->opcode;
                double z;
                if (next >= OP_ADD && next <= OP_MOD) {
                    if (top >= 0 && quickArith(next, items[top], v, top, z)) {
                        ++pc;
                        QUICK_FP_CHECK(z);
                    }
                } else if (next >= OP_GT && next <= OP_NE) {
                    if (top >= 0 && quickCompare(next, items[top], v, top, pc + 1)) goto next;
                } else if (next >= OP_ADD_ASSIGN && next <= OP_DIV_ASSIGN) {
                    if (quickCompound(next, pc->operand, v, z)) {
                        ++pc;
                        QUICK_FP_CHECK(z);
                    }
                } else if ((next == OP_PUSH_LOCAL || next == OP_PUSH_CONSTANT) && pc + 1 < chunkEnd) {
                    // Two pushes and the operator that takes them both: v
                    // goes onto the stack, the second one need not.
                    const int after = pc[1].opcode;
                    qVar* w = pushedVariable(pc[0]);
                    if (w && !w->isTemporary() && top + 1 < operandStack->lastIndex) {
                        if (after >= OP_ADD && after <= OP_MOD) {
                            items[++top] = v;
                            if (quickArith(after, v, w, top, z)) {
                                pc += 2;
                                QUICK_FP_CHECK(z);
                            }
                            goto next;
                        }
                        if (after >= OP_GT && after <= OP_NE) {
                            items[++top] = v;
                            quickCompare(after, v, w, top, pc + 2);
                            goto next;
                        }
                    }
                }
            }
            items[++top] = v;
            goto next;
        }
        case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD: {
            double z;
            if (top < 1) break;
            if (pc < chunkEnd && pc->opcode == OP_ASSIGN &&
                quickArithAssign(opc, items[top - 1], items[top], pc->operand, z)) {
                ++pc;
                QUICK_FP_CHECK(z);
            }
            if (!quickArith(opc, items[top - 1], items[top], top - 1, z)) break;
            popTop();
            QUICK_FP_CHECK(z);
        }
        case OP_ADD_ASSIGN: case OP_SUB_ASSIGN: case OP_MUL_ASSIGN: case OP_DIV_ASSIGN: {
            double z;
            if (top < 0 || !quickCompound(opc, n, items[top], z)) break;
            popTop();
            QUICK_FP_CHECK(z);
        }
        case OP_GT: case OP_LT: case OP_GE: case OP_LE: case OP_EQ: case OP_NE: {
            if (top < 1 || !quickCompare(opc, items[top - 1], items[top], top - 1, pc)) break;
            popTop();
            goto next;
        }
        case OP_JUMP_IF_FALSE: case OP_JUMP_IF_TRUE: {
            if (top < 0) break;
            qVar* b = items[top];
            if (!b || b->type != VT_BOOLEAN || b->rank != 0 || !b->data || qVtableOf(b->data) != gBoolTable) break;
            const bool jump = (static_cast<const qBool*>(b->data)->value != 0) == (opc == OP_JUMP_IF_TRUE);
            if (jump && !validLabel(n)) break;
            errorVarName = nullptr;
            popTop();
            if (jump) jumpLocal(n);
            goto next;
        }
        case OP_JUMP:
            if (!validLabel(n)) break;
            jumpLocal(n);
            if (++markless >= qMarklessStepsPerCheck) goto slicePoint;
            goto next;
        case OP_ASSIGN: {
            if (top < 0 || static_cast<unsigned>(n) >= static_cast<unsigned>(localCount)) break;
            qVar* t = locals[n];
            qVar* v = items[top];
            if (!t || !v || !realScalar(t) || !realScalar(v)) break;
            static_cast<qReal*>(t->data)->value = realOf(v);
            t->markChanged();
            popTop();
            goto next;
        }
        // Calls and returns of program functions: the general path's own
        // work without its dispatch; afterwards the loop assumes what the
        // general path would (a call that entered no code - a DLL's, one
        // that failed - may have taken time or raised a flag, and so may
        // the copy of a constant array argument).
        case OP_CALL: {
            // A latched error stops the run here: the general path says so.
            if (latchedCode != 0 && stopOnError == 1) break;
            if (leafCall(n)) goto next;
            saveRegs();
            opcode = static_cast<int16_t>(opc);
            operand = static_cast<int16_t>(n);
            const qExFunction* const caller = currentInstance;
            int result = 0;
            callFunction(*this, n, &result);
            if (currentInstance == caller) {
                marksLeft = 0;
                fpClean = false;
                loadRegs();
                continue;
            }
            loadRegs();
            // Entered: the callee's first line mark and the binding of its
            // arguments follow at once, as their quick instructions would
            // run them.
            if (errorCode != 0 || !enterLineAndBind()) continue;
            // A recursive function over real scalars: the call, with every
            // call it makes, as its body plan (interp/qbodyplan.h).
            if (bodyPlans && fpClean && latchedCode == 0 && !yieldRequest && sliceDeadline != 0 &&
                (currentInstance->original ? currentInstance->original : currentInstance)->bodyState !=
                    qExFunction::LEAF_NO) {
                saveRegs();
                qBodyRun body{marksLeft, markless, false};
                if (qRunBodyPlan(*this, body, runState)) {
                    marksLeft = body.marksLeft;
                    markless = body.markless;
                    loadRegs();
                    if (body.sliceDue) goto slicePoint;
                    continue;
                }
            }
            goto next;
        }
        case OP_BIND_PARAMS: {
            // A breakpoint waits for this binding: the general path stops.
            if (stopAfterBinding) break;
            // Binding works on the caller's stack and the parameters: the
            // registers of the loop stay as they are.
            opcode = static_cast<int16_t>(opc);
            operand = static_cast<int16_t>(n);
            // (Saved all the same: a copy of a constant argument may meet
            // the memory budget, whose failure leaves the loop.)
            saveRegs();
            if (!bindParams(*this, n) || errorCode != 0) {
                marksLeft = 0;
                fpClean = false;
                continue;
            }
            goto next;
        }
        case OP_RETURN_VALUE:
            // RETURN of a real scalar, the only item on the stack, from a
            // function whose result variable is a real scalar: a temporary
            // is itself the result the caller receives, a variable of the
            // program (a parameter, say) gives its value to a pooled
            // temporary; either with the result variable's name, as
            // returnFromFunction hands it on.
            if (top == 0 && localCount > 0) {
                qExFunction* const f = currentInstance;
                qVar* const ret = locals[0];
                qVar* const x = items[0];
                qExFunction* const caller = f->caller;
                if (caller && f->paramCount >= 0 && ret && ret->type == VT_REAL && !ret->data && ret->rank == 0 &&
                    f->nested != qExFunction::BORROWED_COPY && x && realScalar(x) &&
                    (!indexStack || indexStack->top < 0)) {
                    qVar* r = nullptr;
                    uint8_t kind = x->kind;
                    if (x->isTemporary()) {
                        r = x;
                    } else if (x->flags & VF_PROGRAM_OWNED) {
                        qExStack& st = *operandStack;
                        qVar* const t = st.realPool && st.realTop >= 0 ? st.realPool[st.realTop] : nullptr;
                        if (t && t->data && qVtableOf(t->data) == gRealTable) {
                            st.realPool[st.realTop--] = nullptr;
                            static_cast<qReal*>(t->data)->value = realOf(x);
                            if (kind == VK_CONSTANT) kind = VK_VARIABLE;
                            r = t;
                        }
                    }
                    if (r) {
                        opcode = static_cast<int16_t>(opc);
                        operand = static_cast<int16_t>(n);
                        items[top--] = nullptr;
                        ret->kind = kind;
                        r->kind = kind;
                        r->flags = 0;
                        r->displayName = ret->name;
                        ret->markChanged();
                        saveRegs();
                        leaveAfterQuickReturn(*f);
                        balanceRealPools(f->operandStack, caller->operandStack);
                        f->caller = nullptr;
                        if (f->isRecursionCopy()) {
                            dropRecursionCopy(f, true);
                        } else {
                            f->borrowed = 0;
                            f->nested = 0;
                        }
                        currentInstance = inspectedInstance = caller;
                        if (caller->routeModule) currentModule = caller->routeModule;
                        loadRegisters();
                        loadRegs();
                        if (!room()) {
                            qVar::destroy(r);
                            errorCode = RTE_STACK;
                            continue;
                        }
                        items[++top] = r;
                        goto next;
                    }
                }
            }
            [[fallthrough]];
        case OP_RETURN:
            saveRegs();
            opcode = static_cast<int16_t>(opc);
            operand = static_cast<int16_t>(n);
            if (returnFromFunction(*this, opc == OP_RETURN_VALUE)) return 0;
            loadRegs();
            continue;
        // SIN, EXP, ... of a real scalar, without the general path's
        // dispatch (quickScalarElement).
        case OP_FN_SIN: case OP_FN_COS: case OP_FN_TAN: case OP_FN_COT: case OP_FN_SEC: case OP_FN_CSC:
        case OP_FN_ATAN: case OP_FN_ACOT: case OP_FN_SINH: case OP_FN_COSH: case OP_FN_TANH: case OP_FN_COTH:
        case OP_FN_SECH: case OP_FN_CSCH: case OP_FN_ASINH: case OP_FN_EXP: {
            if (top < 0) break;
            const int done = quickScalarElement(*this, opc, n, items[top], fpClean);
            if (done == 0) break;
            fpClean = true;
            if (done == 2) continue;
            goto next;
        }
        case OP_LINE_ALT: case OP_LINE: case OP_SLICE_POINT:
            if (marksLeft <= 0 || latchedCode != 0 || yieldRequest || sliceDeadline == 0) break;
            // A breakpoint's line goes to the general path, which ends the slice.
            if (lineStops && opc != OP_SLICE_POINT && host && host->stopsAtLine(currentModule, n)) break;
            --marksLeft;
            markless = 0;
            if (opc != OP_SLICE_POINT) {
                currentInstance->line = n;
                *runState = currentInstance->stepFlag;
            }
            goto next;
        default:
            break;
        }

    general:
        // ------------------------------------------ the general path
        saveRegs();
        opcode = static_cast<int16_t>(opc);
        operand = static_cast<int16_t>(n);
        {
            // An instruction that may take long has the next line mark read
            // the clock; one that may raise a flag has the next quick
            // arithmetic read the flags. A slice point always reads the clock.
            uint8_t traits = fetchNext ? generalTraits(opc) : 0;
            if (traits & kOnScalars) {
                auto scalar = [](const qVar* v) { return !v || v->rank == 0; };
                const int operands = opc == OP_PUSH_INDEXED || opc == OP_BIND_PARAMS         ? 0
                                     : opc == OP_ASSIGN || opc == OP_ASSIGN_INDEXED || opc == OP_NEG ||
                                               opc == OP_NOT || (opc >= OP_ADD_ASSIGN && opc <= OP_DIV_ASSIGN) ||
                                               foldingElementFunction(opc)
                                         ? 1
                                         : 2;
                bool scalars = top >= operands - 1;
                for (int k = 0; k < operands && scalars; ++k) scalars = scalar(items[top - k]);
                if (opc == OP_BIND_PARAMS) scalars = argumentsMoveOnly(*this, n);
                if (opc >= OP_ADD_ASSIGN && opc <= OP_DIV_ASSIGN)
                    scalars = scalars && static_cast<unsigned>(n) < static_cast<unsigned>(localCount) &&
                              scalar(locals[n]);
                if (opc == OP_PUSH_INDEXED || opc == OP_ASSIGN_INDEXED) {
                    const qIndexEntry* e = indexStack ? indexStack->topEntry() : nullptr;
                    scalars = scalars && e && e->allScalar;
                }
                if (!scalars) traits = 0;
            }
            const qExFunction* const caller = currentInstance;
            int out = 0;
            const int step = generalStep(n, runState, &out);
            if (step == kStepReturn) return out;
            if ((traits & kEntersCode) && currentInstance == caller) traits = 0;
            if (!(traits & kTakesNoTime)) marksLeft = 0;
            if (traits & kLeavesNoFlag) fpClean = true;
            else if (!(traits & kRaisesNoFlag)) fpClean = false;
            if (step == kStepClockRead && clock->readingsMayBeSpaced()) marksLeft = kQuickMarksPerReading;
        }
        loadRegs();
        if (opc == OP_LINE || opc == OP_LINE_ALT || opc == OP_SLICE_POINT) {
            markless = 0;
        } else if (opc == OP_JUMP && ++markless >= qMarklessStepsPerCheck) {
            goto slicePoint;
        }
        continue;

    slicePoint:
        // A loop without a line mark in it (10: GOTO 10) still ends its
        // slices, answers a break and lets the window in: every so many
        // jumps or plans without a mark count as a slice point, where the
        // code stands.
        markless = 0;
        opc = OP_SLICE_POINT;
        n = 0;
        goto general;
    }
}

// One instruction of the general path, with the executor's registers (op
// reader, stacks, opcode and operand) up to date. kStepReturn: execute
// returns *out; kStepClockRead: a line mark read the clock; else 0.
int qExecutor::generalStep(int n, int* runState, int* out) {
    Loop L{*this};
    bool clockRead = false;
    auto leave = [](int* to, int value) {
        *to = value;
        return kStepReturn;
    };
    if (opcode >= 0 && opcode <= OP_LAST && qOpcodeTakesLocal(opcode) && !L.local(n)) {
        // Code that names a variable the instance does not have.
        errorCode = RTE_INTERNAL;
        return 0;
    }
    switch (opcode) {
    // ---------------------------------------------- the loop's own ops
    case OP_END: {
        if (inNestedRun()) {
            // Nothing to end inside a nested run; at the end of the code
            // it would spin for ever.
            if (opReader->atEnd()) errorCode = RTE_INTERNAL;
            break;
        }
        qExFunction* mainOfModule = currentModule ? currentModule->main() : nullptr;
        if (currentModule != runModule && currentInstance == mainOfModule && opReader->atEnd() &&
            currentInstance->caller) {
            returnFromFunction(*this, false);
            break;
        }
        *runState = SLICE_END;
        const int32_t endLine = currentInstance ? currentInstance->line : -1;
        qModule* endOwner = currentOwner();
        // A stop that came in the last statement ends the run as a user
        // break there, unless that statement's own error does.
        const int64_t now = clock->now();
        if ((latchedCode == 0 || stopOnError == 0) && stopMayHaveCome(*this, now) && stopCame(*this, now, true)) {
            latchedCode = RTE_USER_BREAK;
            latchedVarName = nullptr;
            errorLine = endLine;
            errorModule = endOwner;
        }
        // The implicit close of the data files: bytes that cannot reach
        // their file fail the run like a failed write.
        if (!unwind() && latchedCode == 0) {
            latchedCode = RTE_FILE_WRITE;
            latchedVarName = nullptr;
            errorLine = endLine;
            errorModule = endOwner;
        }
        if (latchedCode != 0) {
            int32_t code = latchedCode;
            latchedCode = 0;
            errorCode = 0;
            qClearPendingErrors();
            return leave(out, -code);
        }
        return leave(out, 0);
    }
    case OP_PAUSE: {
        if (inNestedRun()) break;
        *runState = SLICE_PAUSE;
        if (opReader->peekOp().opcode == OP_LINE) {
            const qExOp* next = opReader->fetch();
            currentInstance->line = next->operand;
        }
        if (latchedCode != 0 && stopOnError == 1) {
            int32_t code = latchedCode;
            latchedCode = 0;
            errorCode = 0;
            qClearPendingErrors();
            return leave(out, -code);
        }
        return leave(out, 0);
    }
    case OP_REFRESH:
        // REFRESH: the window refreshes its views (the STOP statement
        // compiles to OP_END).
        if (inNestedRun()) break;
        *runState = SLICE_REFRESH;
        return leave(out, 0);
    case OP_LINE_ALT:
    case OP_LINE:
    case OP_SLICE_POINT: {
        const int64_t now = clock->now();
        clockRead = true;
        if (stopMayHaveCome(*this, now)) [[unlikely]] {
            const bool latchedEnds = (latchedCode != 0 && stopOnError == 1) || latchedCode == RTE_USER_BREAK;
            if (latchedEnds || inNestedRun()) {
                markTicks = now;
            } else if (stopCame(*this, now, false)) {
                *runState = currentInstance->stepFlag;
                return leave(out, userBreakAtStatement(*this));
            }
        }
        if (opcode != OP_SLICE_POINT) {
            currentInstance->line = n;
            *runState = currentInstance->stepFlag;
        }
        if ((latchedCode != 0 && stopOnError == 1) || latchedCode == RTE_USER_BREAK) {
            int32_t code = latchedCode;
            latchedCode = 0;
            errorCode = 0;
            qClearPendingErrors();
            return leave(out, -code);
        }
        const bool nested = inNestedRun();
        // A bound breakpoint ends the slice before its line runs (a nested
        // run cannot stop: it runs to its end). At a function's opening
        // mark the parameters have no values yet: the stop comes after the
        // binding that follows it, still before anything of the line runs.
        if (lineStops && opcode != OP_SLICE_POINT && !nested && host && host->stopsAtLine(currentModule, n)) {
            if (!parametersBindNext()) return leave(out, 0);
            stopAfterBinding = true;
        }
        // A yield due here (a step, the inspector's Watch, the slice's time)
        // would stop the call before its parameters have values (or a
        // second time, after a breakpoint's stop): at a function's opening
        // mark the slice ends after the binding instead.
        if (yieldRequest && !stopAfterBinding && !nested && opcode != OP_SLICE_POINT && parametersBindNext())
            stopAfterBinding = true;
        if (yieldRequest && !stopAfterBinding) {
            if (!nested) {
                yieldRequest = 0;
                if (opcode == OP_SLICE_POINT) *runState = SLICE_YIELD;
                return leave(out, 0);
            }
            if (pollRequest) return leave(out, 0);
        }
        if (sliceDeadline == 0) {
            sliceDeadline = static_cast<int64_t>(static_cast<double>(now) + kSliceTicks);
        } else if (now >= sliceDeadline) {
            sliceDeadline = 0;
            yieldRequest = 1;
            if (nested) pollRequest = 1;
        }
        break;
    }
    case OP_NESTED_END:
        return leave(out, 0);
    case OP_SHOW_REPORT:
        *runState = SLICE_SHOW_REPORT;
        return leave(out, 0);
    case OP_SHOW_DRAFT:
        *runState = SLICE_SHOW_DRAFT;
        return leave(out, 0);
    case OP_FREEDLL: {
        if (qBuiltinHandler h = gBuiltinHandlers.at[OP_FREEDLL]) {
            h(*this);
        } else {
            // No library bridge: there is nothing loaded to release.
            if (n == 1) L.st().pop();
        }
        if (errorCode != 0 && latchError()) return leave(out, raiseRuntimeError(*this, runState));
        return leave(out, 0);
    }

    // ---------------------------------------------- error control
    case OP_HIDE_ERRORS: stopOnError = 0; break;
    case OP_SHOW_ERRORS: stopOnError = 1; break;
    case OP_RESET_ERROR: resetError(); break;
    case OP_PUSH_ERRVAL:
        if (!constants[C_ERRVAL].data) {
            errorCode = RTE_OUT_OF_MEMORY;  // the register was never built
            break;
        }
        constants[C_ERRVAL].data->setReal(static_cast<double>(latchedCode));
        L.push(&constants[C_ERRVAL]);
        break;
    case OP_WAIT: {
        if (fetchNext) {
            qVar* s = L.top();
            if (L.missing(0) || !s) {
                errorCode = RTE_STACK;
                break;
            }
            if (errorCode <= RTE_LAST_WARNING) {
                if (!s->data) fail(RTE_UNDEFINED_VARIABLE, s);
                else if (!isFloatReal(s)) fail(RTE_TYPE, s);
                else if (s->rank != 0) fail(RTE_DIMENSION, s);
            }
            if (errorCode <= RTE_LAST_WARNING) {
                // A length beyond the tick counter waits as long as the
                // counter reaches (about 24 days: until the user stops it)
                // rather than wrap into no wait and a stray invalid
                // operation; NaN waits not at all. Quiet comparisons: no
                // flag from the test itself.
                const double seconds = s->data->realValue();
                constexpr int32_t kLongest = std::numeric_limits<int32_t>::max();
                waitTicks = std::isgreaterequal(seconds, double(kLongest) / ticksPerSecond) ? kLongest
                            : std::isgreater(seconds, 0.0) ? static_cast<int32_t>(seconds * ticksPerSecond)
                                                           : 0;
                if (waitTicks > 0) {
                    waitStart = clock->now();
                    waiting = 1;
                    fetchNext = 0;
                }
            }
            L.st().pop();
        } else if (clock->now() - waitStart >= waitTicks) {
            waiting = 0;
            fetchNext = 1;
        }
        if (!fetchNext) return leave(out, 1);
        break;
    }
    case OP_BEEP: qUI().beep(); break;

    // ---------------------------------------------- variables
    case OP_PUSH_CONSTANT:
        if (!currentModule || n < 0 || n >= currentModule->constantCount) {
            errorCode = RTE_INTERNAL;
            break;
        }
        L.push(currentModule->constants[n]);
        break;
    case OP_PUSH_LOCAL: L.push(L.local(n)); break;
    case OP_PUSH_INDEXED: {
        qIndexEntry* entry = indexStack->topEntry();
        if (!entry) {
            errorCode = RTE_INDEX;
            break;
        }
        qVar* src = L.local(n);
        withResult(L, [&](qVar*& r) {
            if (entry->allScalar && src && src->data) {
                r = L.takeTemp(src->type);
                if (r) r->elementAt(*src, *entry, firstIndex, &errorCode, &errorVarName);
            }
            if (!r) {
                r = L.newTemp();
                if (r && src) r->initSubArray(*src, *entry, firstIndex, &errorCode, &errorVarName);
            }
            if (r) L.push(r);
        });
        indexStack->dropTop(*operandStack);
        break;
    }
    case OP_PUSH_COPY: {
        qVar* v = L.local(n);
        if (!v || !v->data) {
            if (errorCode <= RTE_LAST_WARNING) fail(RTE_UNDEFINED_VARIABLE, v);
            // The argument slot still gets its item: an undefined copy,
            // so that a call goes on under HIDEERROR with the parameter
            // undefined rather than binding the wrong argument.
            qVar* c = L.newTemp();
            if (c) {
                c->initEmpty(v ? v->type : 0);
                c->kind = VK_VARIABLE;
                L.push(c);
            }
            break;
        }
        withResult(L, [&](qVar*& c) {
            c = L.newTemp();
            if (!c) return;
            c->copyFrom(*v, &errorCode);
            c->flags = 0;
            L.push(c);
        });
        break;
    }
    case OP_PUSH_NULL: L.push(nullptr); break;
    case OP_ASSIGN: {
        qVar* t = L.local(n);
        qVar* v = L.top(0);
        // A program array is copied element by element (a temporary is
        // taken over whole, and a scalar is one element); numbers over an
        // array of their shape and type are a flat write.
        if (errorCode <= RTE_LAST_WARNING && t && v && v != t && v->data && v->rank >= 1 &&
            (v->flags & VF_PROGRAM_OWNED)) {
            const bool fits = t->data && !qVar::dimsDiffer(*t, *v) && t->type == v->type;
            const uint64_t bytes = qStatementWrite::recordBytes(*v);
            const bool tinyWrite = qStatementWrite::tinyCounted(v->elementCount(), [&] { return textOf(v); });
            // Strings over strings of their shape are copied into the room
            // they have.
            if (fits && !tinyWrite && v->type == VT_STRING &&
                copyStringsInPlace(
                    *this, t, *v, nullptr, 0, 1,
                    [&](qVar* into) { into->assign(*operandStack, &errorCode, &errorVarName); },
                    [&] { t->kind = v->kind == VK_CONSTANT ? static_cast<uint8_t>(VK_VARIABLE) : v->kind; }))
                break;
            writeWhole(*this, t, false, tinyWrite || (fits && v->type != VT_STRING && qStatementWrite::flat(bytes)),
                       bytes, fits, 1,
                       [&](qVar* into) { into->assign(*operandStack, &errorCode, &errorVarName); }, 1);
        } else if (t) {
            t->assign(*operandStack, &errorCode, &errorVarName);
        } else {
            L.st().pop();
        }
        break;
    }
    case OP_ASSIGN_WHERE:
    case OP_ASSIGN_ELSEWHERE: {
        qVar* t = L.local(n);
        qVar* mask = L.top(1);
        const int selectWhen = opcode == OP_ASSIGN_WHERE ? 1 : 0;
        if (errorCode <= RTE_LAST_WARNING && t && mask && mask->rank >= 1) {
            const qVar* value = L.top(0);
            const uint64_t n = mask->elementCount();
            const bool inPlaceFits = !value || !value->data || value->type <= t->type;
            // Numbers chosen by the mask over numbers of the same type are
            // a flat write.
            const bool flat = t->data && t->type != VT_STRING && value && value->data && value->type == t->type &&
                              qStatementWrite::flat(n * qStatementWrite::elementBytes(t->type));
            const bool tinyWrite =
                flat || qStatementWrite::tinyCounted(
                            n, [&] { return textOf(t) + textOf(value) * (value && value->rank == 0 ? n : 1); });
            // Strings chosen over strings are copied into the room they have.
            if (!tinyWrite && t->type == VT_STRING && value && value->type == VT_STRING &&
                copyStringsInPlace(
                    *this, t, *value, mask, selectWhen ? 0 : 1, 2,
                    [&](qVar* into) { into->assignMasked(*operandStack, &errorCode, &errorVarName, selectWhen); },
                    [] {}))
                break;
            // A real vector under a mask of its shape, given real values:
            // the fresh record is written in one pass, the value where the
            // mask selects and the old element elsewhere, instead of a copy
            // of the old value first.
            const bool blend = t->type == VT_REAL && t->rank == 1 && t->data && mask->type == VT_BOOLEAN &&
                               mask->rank == 1 && mask->data && !qVar::dimsDiffer(*t, *mask) && value && value->data &&
                               value->type == VT_REAL && (value->rank == 0 || !qVar::dimsDiffer(*t, *value));
            writeWhole(
                *this, t, !blend, tinyWrite, blend ? n * sizeof(double) : 0, inPlaceFits, 2,
                [&](qVar* into) {
                    if (blend && into != t)
                        into->maskedAssignOver(*t, *operandStack, &errorCode, &errorVarName, selectWhen ? 0 : 1);
                    else
                        into->assignMasked(*operandStack, &errorCode, &errorVarName, selectWhen);
                },
                1);
        } else if (t) {
            t->assignMasked(*operandStack, &errorCode, &errorVarName, selectWhen);
        } else {
            L.st().pop();
        }
        break;
    }
    case OP_ASSIGN_LIST: {
        qVar* target = L.local(n);
        withResult(L, [&](qVar*& list) {
            list = L.newTemp();
            if (!list) {
                operandStack->popN(countRegister);
                return;
            }
            list->buildList(*operandStack, countRegister, &errorCode, &errorVarName);
            if (errorCode <= RTE_LAST_WARNING && list->data) {
                uint8_t kind = target->kind;
                target->moveFrom(*list);
                if (kind == VK_MATRIX) target->kind = kind;
                else target->kind = VK_VARIABLE;
                target->markChanged();
            }
            L.dropTemp(list);
        });
        break;
    }
    case OP_ASSIGN_LIST_WHERE:
    case OP_ASSIGN_LIST_ELSEWHERE: {
        qVar* t = L.local(n);
        auto write = [&](qVar* into) {
            into->assignListMasked(*operandStack, countRegister, &errorCode, &errorVarName,
                                   opcode == OP_ASSIGN_LIST_WHERE ? 1 : 0);
        };
        if (errorCode <= RTE_LAST_WARNING && t->data && t->rank >= 1) {
            // A masked assignment of a list: through the statement's write,
            // as one of an array (the list's items and its mask are popped
            // when a Stop came first).
            const uint64_t count = t->elementCount();
            writeWhole(*this, t, true, qStatementWrite::tinyCounted(count, [&] { return textOf(t); }), 0, true,
                       countRegister + 1, write,
                       countRegister + 1);
        } else {
            write(t);
        }
        break;
    }
    case OP_ASSIGN_INDEXED:
    case OP_ASSIGN_INDEXED_WHERE:
    case OP_ASSIGN_INDEXED_ELSEWHERE:
    case OP_ASSIGN_INDEXED_LIST:
    case OP_ASSIGN_INDEXED_LIST_WHERE:
    case OP_ASSIGN_INDEXED_LIST_ELSEWHERE: {
        qIndexEntry* entry = indexStack->topEntry();
        const bool list = opcode >= OP_ASSIGN_INDEXED_LIST;
        if (!entry) {
            if (errorCode <= RTE_LAST_WARNING) fail(RTE_INDEX, L.local(n));
            operandStack->popN(list ? countRegister : 1);
            break;
        }
        qVar* t = L.local(n);
        auto store = [&](qVar* into) {
            switch (opcode) {
            case OP_ASSIGN_INDEXED:
                into->assignIndexed(*operandStack, entry, firstIndex, &errorCode, &errorVarName);
                break;
            case OP_ASSIGN_INDEXED_WHERE:
            case OP_ASSIGN_INDEXED_ELSEWHERE:
                into->assignIndexedMasked(*operandStack, entry, firstIndex, &errorCode, &errorVarName,
                                          opcode == OP_ASSIGN_INDEXED_WHERE ? 1 : 0);
                break;
            case OP_ASSIGN_INDEXED_LIST:
                into->assignIndexedList(*operandStack, countRegister, entry, firstIndex, &errorCode,
                                        &errorVarName);
                break;
            default:
                into->assignIndexedListMasked(*operandStack, countRegister, entry, firstIndex, &errorCode,
                                              &errorVarName, opcode == OP_ASSIGN_INDEXED_LIST_WHERE ? 1 : 0);
                break;
            }
        };
        if (errorCode <= RTE_LAST_WARNING && t && t->data && t->rank >= 1) {
            // The elements the indexes select, written through the
            // statement's write: a Stop among them must not leave some
            // written.
            double count = 1;
            for (int i = 0; i < entry->count; ++i) {
                const qVar* e = entry->indexes[i];
                count *= e && e->data ? static_cast<double>(e->elementCount()) : static_cast<double>(t->extent(i));
            }
            const uint64_t n = count < 1e18 ? static_cast<uint64_t>(count) : UINT64_MAX;
            // The text the values copy: a scalar's into every element.
            uint64_t bytes = 0;
            const int operands = list ? countRegister : 1;
            for (int i = 0; i < operands && !L.missing(i); ++i)
                if (const qVar* v = L.top(i)) bytes += textOf(v) * (v->rank == 0 ? n : 1);
            qStatementWrite w(*this);
            if (qVar* into = w.part(t, *entry, firstIndex, n, bytes)) {
                store(into);
                w.finish();
            } else {
                operandStack->popN(operands);
            }
        } else if (t) {
            store(t);
        }
        indexStack->dropTop(*operandStack);
        break;
    }
    case OP_PUSH_ROWS:
    case OP_PUSH_LIST: {
        withResult(L, [&](qVar*& v) {
            v = L.newTemp();
            if (!v) {
                operandStack->popN(n);
                return;
            }
            if (opcode == OP_PUSH_ROWS) v->buildRows(*operandStack, n, &errorCode, &errorVarName);
            else v->buildList(*operandStack, n, &errorCode, &errorVarName);
            L.push(v);
        });
        break;
    }
    case OP_BIND_PARAMS:
        bindParams(*this, n);
        if (stopAfterBinding) {
            stopAfterBinding = false;
            if (errorCode == 0) {
                // The stop is also the yield that waited for it.
                yieldRequest = 0;
                return leave(out, 0);
            }
        }
        break;
    case OP_DROP_ASSIGN: case OP_DROP_ASSIGN_WHERE: case OP_DROP_ASSIGN_ELSEWHERE:
    case OP_DROP_ASSIGN_LIST: case OP_DROP_ASSIGN_LIST_WHERE: case OP_DROP_ASSIGN_LIST_ELSEWHERE:
    case OP_DROP_ASSIGN_INDEXED: case OP_DROP_ASSIGN_INDEXED_WHERE: case OP_DROP_ASSIGN_INDEXED_ELSEWHERE:
    case OP_DROP_ASSIGN_INDEXED_LIST: case OP_DROP_ASSIGN_INDEXED_LIST_WHERE:
    case OP_DROP_ASSIGN_INDEXED_LIST_ELSEWHERE: {
        // Appending to a variable is refused with error 16; the operands
        // are popped and an index list is released.
        const int slot = (opcode - OP_DROP_ASSIGN) / 3;  // 0 plain, 1 list, 2 indexed, 3 indexed list
        const int count = (slot == 1 || slot == 3) ? countRegister : 1;
        L.local(n)->refuseAppend(*operandStack, count, &errorCode, &errorVarName);
        if (slot >= 2) {
            if (indexStack->topEntry()) indexStack->dropTop(*operandStack);
            else if (errorCode <= RTE_LAST_WARNING) fail(RTE_INDEX, L.local(n));
        }
        break;
    }
    case OP_DIM:
    case OP_DIM_VECTOR:
    case OP_DIM_MATRIX: {
        qIndexEntry* entry = indexStack->topEntry();
        qVar* t = L.local(n);
        qVar* v = L.top(0);
        auto declare = [&](qVar* into) {
            into->dimension(*operandStack, entry, &errorCode, &errorVarName, opcode - OP_DIM);
        };
        if (errorCode <= RTE_LAST_WARNING && t && t->data && entry && v && v->data) {
            // A variable that has a value keeps it when a Stop ends the fill.
            double count = 1;
            for (int i = 0; i < entry->count; ++i) {
                const qVar* e = entry->indexes[i];
                count *= e && e->data && e->type == VT_REAL && e->rank == 0 ? std::fabs(e->data->realValue()) : 0.0;
            }
            const uint64_t n = count < 1e18 ? static_cast<uint64_t>(count) : UINT64_MAX;
            const double bytes = count * static_cast<double>(qStatementWrite::elementBytes(v->type) + textOf(v));
            // The same shape and type are refilled in place when memory has
            // no room for a new value; another needs a new value anyway.
            bool sameShape = t->rank == entry->count && t->type == v->type;
            for (int i = 0; sameShape && i < entry->count; ++i)
                sameShape = static_cast<double>(t->extent(i)) ==
                            (entry->indexes[i] && entry->indexes[i]->data ? entry->indexes[i]->data->realValue() : -1);
            const bool tinyWrite = qStatementWrite::tinyCounted(n, [&] { return n * textOf(v); });
            const int required = opcode - OP_DIM;
            // Strings over strings of the same shape are filled into the
            // room they have (the kind as the declaration sets it).
            const bool filled = sameShape && !tinyWrite && v->type == VT_STRING && v->rank == 0 &&
                                (required == 0 || required == entry->count) &&
                                copyStringsInPlace(*this, t, *v, nullptr, 0, 1, declare, [&] {
                                    if (required > 0) t->kind = VK_MATRIX;
                                    else if (t->kind == 0 || t->kind == VK_CONSTANT) t->kind = VK_VARIABLE;
                                });
            if (!filled)
                writeWhole(*this, t, false, tinyWrite, bytes < 1e18 ? static_cast<uint64_t>(bytes) : UINT64_MAX,
                           sameShape, 1, declare, 1);
        } else if (t) {
            declare(t);
        }
        if (entry) indexStack->dropTop(*operandStack);
        break;
    }
    case OP_SCOPE_MAIN: {
        qExFunction* m = currentModule ? currentModule->main() : nullptr;
        if (m) {
            locals = m->vars;
            localCount = m->varCount;
        }
        break;
    }
    case OP_SCOPE_OWN:
        locals = currentInstance->vars;
        localCount = currentInstance->varCount;
        break;
    case OP_MAKE_ORDINARY: L.local(n)->kind = VK_VARIABLE; break;
    case OP_DECLARE_VECTOR: L.local(n)->declareShape(&errorCode, 1); break;
    case OP_DECLARE_MATRIX: L.local(n)->declareShape(&errorCode, 2); break;
    case OP_PUSH_INDEX: indexStack->pushItem(*operandStack, n, &errorCode); break;
    case OP_SET_COUNT: countRegister = n; break;
    case OP_POP: operandStack->pop(); break;
    case OP_CLEAR_VARS:
    case OP_FREE_VARS:
        for (int i = 0; i < n; ++i) {
            if (L.missing(0)) break;
            if (qVar* v = L.top()) {
                if (opcode == OP_CLEAR_VARS) clearVariable(*this, v);
                else v->releaseData();
            }
            operandStack->pop();
        }
        break;
    case OP_PUSH_TRUE: L.push(&constants[C_TRUE]); break;
    case OP_PUSH_FALSE: L.push(&constants[C_FALSE]); break;
    case OP_PUSH_PI: L.push(&constants[C_PI]); break;
    case OP_PUSH_E: L.push(&constants[C_E]); break;
    case OP_PUSH_MAXNUM: L.push(&constants[C_MAXNUM]); break;
    case OP_PUSH_SAMPLES: L.push(currentInstance->formalArgument); break;

    // ---------------------------------------------- control flow
    case OP_JUMP:
        if (!opReader->jumpTo(n)) errorCode = RTE_INTERNAL;
        break;
    case OP_JUMP_IF_FALSE:
    case OP_JUMP_IF_TRUE: {
        qVar* b = L.top();
        if (L.missing(0)) {
            errorCode = RTE_STACK;
            break;
        }
        if (errorCode <= RTE_LAST_WARNING) {
            errorVarName = nullptr;
            if (!b || !b->data) fail(RTE_UNDEFINED_VARIABLE, b);
            else if (b->type != VT_BOOLEAN) fail(RTE_TYPE, b);
            else if (b->rank > 0) fail(RTE_DIMENSION, b);
            else if ((b->data->boolValue() != 0) == (opcode == OP_JUMP_IF_TRUE)) {
                if (!opReader->jumpTo(n)) errorCode = RTE_INTERNAL;
            }
        }
        operandStack->pop();
        break;
    }
    case OP_SELECT_FUNCTION: selectFunction(*this, n); break;
    case OP_BIND_FUNCTION_PARAM: bindFunctionParam(*this, n); break;
    case OP_CALL: {
        int result = 0;
        if (callFunction(*this, n, &result)) return leave(out, result);
        break;
    }
    case OP_RETURN_VALUE:
    case OP_RETURN:
        if (returnFromFunction(*this, opcode == OP_RETURN_VALUE)) return leave(out, 0);
        break;

    // ---------------------------------------------- operators
    case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD: case OP_POW:
    case OP_CONCAT: case OP_AND: case OP_XOR: case OP_OR:
        if (opcode == OP_CONCAT && appendInPlace(*this, L)) break;
        qMathErrorCell() = 0;
        binaryOperator(*this, L, opcode);
        break;
    case OP_FACTORIAL: case OP_NEG: case OP_NOT: unaryOperator(*this, L, opcode); break;
    case OP_ADD_BROADCAST: case OP_SUB_BROADCAST: case OP_MUL_BROADCAST: case OP_DIV_BROADCAST:
    case OP_POW_BROADCAST:
        broadcastOperator(*this, L, opcode); break;
    case OP_ADD_ASSIGN: case OP_SUB_ASSIGN: case OP_MUL_ASSIGN: case OP_DIV_ASSIGN: case OP_CONCAT_ASSIGN:
        compoundAssign(*this, L, opcode, L.local(n));
        break;
    case OP_INDEXED_ADD_ASSIGN: case OP_INDEXED_SUB_ASSIGN: case OP_INDEXED_MUL_ASSIGN: case OP_INDEXED_DIV_ASSIGN:
    case OP_INDEXED_CONCAT_ASSIGN:
        indexedCompoundAssign(*this, L, opcode, L.local(n));
        break;
    case OP_GT: case OP_LT: case OP_GE: case OP_LE: case OP_EQ: case OP_NE: case OP_CASE_EQ:
        comparison(*this, L, opcode);
        break;
    case OP_IN: containsOperator(*this, L); break;
    case OP_SEQ2: case OP_SEQ3: case OP_SEQ_COUNT: {
        const int count = opcode == OP_SEQ2 ? 2 : 3;
        withResult(L, [&](qVar*& v) {
            v = L.newTemp();
            if (!v) {
                operandStack->popN(count);
                return;
            }
            if (opcode == OP_SEQ2) v->buildSequence2(*operandStack, &errorCode, &errorVarName);
            else if (opcode == OP_SEQ3) v->buildSequence3(*operandStack, &errorCode, &errorVarName);
            else v->buildSequenceCount(*operandStack, &errorCode, &errorVarName);
            L.push(v);
        });
        break;
    }

    // ---------------------------------------------- output settings
    case OP_SET_WIDTH: case OP_SET_PRECISION: case OP_SET_FORMAT: case OP_SET_ZERO: case OP_SET_FIRST_INDEX:
        applyOutputSetting(opcode, operand); break;

    // ---------------------------------------------- program output
    case OP_PRINT: case OP_PRINTLN: case OP_PRINTPG: case OP_GRAPH: case OP_TABLE: {
        const int items = opcode == OP_GRAPH ? 4 * n : opcode == OP_TABLE ? 2 * n : n;
        if (inNestedRun()) {
            operandStack->popN(items);
            break;
        }
        if (outputDocument) {
            outputDocument->programOutput = 1;
            if (outputDocument->hasPendingWork()) {
                fetchNext = 0;
                return leave(out, 1);
            }
        }
        fetchNext = 1;
        outputWritten = 1;
        {
            // Writing a number out compares it (with NaN too); those flags
            // are not the program's arithmetic, older ones are.
            const qFpFlagsKept kept;
            if (opcode == OP_GRAPH) outputGraph(n);
            else if (opcode == OP_TABLE) outputTable(n);
            else printItems(n, opcode - OP_PRINT);
        }
        takeFpuStatus();
        break;
    }
    case OP_CLEAR_OUTPUT:
        if (inNestedRun() || !outputDocument) break;
        outputDocument->programOutput = 1;
        {
            qMemWindowScope window;
            outputDocument->clear();
        }
        break;

    // ---------------------------------------------- Input text
    case OP_SEEK_INPUT: seekInput(); std::feclearexcept(FE_ALL_EXCEPT); break;
    case OP_READ_INPUT: readInput(countRegister); takeFpuStatus(); break;
    case OP_READTAB_INPUT: readInputTable(countRegister); takeFpuStatus(); break;
    case OP_READLN_INPUT: readInputLine(); std::feclearexcept(FE_ALL_EXCEPT); break;
    case OP_EOF: {
        qVar* f = n >= 0 ? L.local(n) : nullptr;
        if (n >= 0 && !f) {
            errorCode = RTE_INTERNAL;
            break;
        }
        {
            char atEnd = static_cast<char>(f ? f->atEndOfFile(&errorCode, &errorVarName) : isInputAtEnd());
            qVar* r = operandStack->takeTemp(VT_BOOLEAN);
            if (!r) {
                r = L.newTemp();
                if (r) r->initShaped(VK_VARIABLE, VT_BOOLEAN, 0, nullptr, &errorCode);
            }
            if (r && r->data) r->data->setBool(&atEnd);
            if (r) L.push(r);
        }
        break;
    }

    // ---------------------------------------------- data files
    case OP_OPEN_FILE:
    case OP_OPEN_BINFILE: {
        qVar* f = L.local(n);
        f->openFile(*operandStack, opcode == OP_OPEN_BINFILE ? 1 : 0, &errorCode, &errorVarName);
        f->setFileFolder(runName, &errorCode, &errorVarName);
        break;
    }
    case OP_CLOSE_FILE: L.local(n)->closeFile(&errorCode, &errorVarName); break;
    case OP_SEEK_FILE: L.local(n)->seekFile(*operandStack, &errorCode, &errorVarName); break;
    case OP_DELETE_FILE: L.local(n)->deleteFile(&errorCode, &errorVarName); break;
    case OP_READ_FILE: L.local(n)->readValues(*operandStack, countRegister, &errorCode, &errorVarName); std::feclearexcept(FE_ALL_EXCEPT); break;
    case OP_READTAB_FILE: L.local(n)->readTable(*operandStack, countRegister, &errorCode, &errorVarName); std::feclearexcept(FE_ALL_EXCEPT); break;
    case OP_READLN_FILE: L.local(n)->readLineOf(*operandStack, &errorCode, &errorVarName); std::feclearexcept(FE_ALL_EXCEPT); break;
    case OP_WRITE_FILE:
    case OP_WRITELN_FILE:
        {
            const qFpFlagsKept kept;
            L.local(n)->writeValues(*operandStack, countRegister, outPrecision, outWidth, outFormat, &outZero,
                                    &errorCode, &errorVarName, opcode == OP_WRITELN_FILE ? 1 : 0);
        }
        if (opcode == OP_WRITE_FILE) takeFpuStatus();
        else std::feclearexcept(FE_ALL_EXCEPT);
        break;
    case OP_WRITETAB_FILE:
        {
            const qFpFlagsKept kept;
            L.local(n)->writeTable(*operandStack, countRegister, outPrecision, outWidth, outFormat, &outZero,
                                   &errorCode, &errorVarName);
        }
        takeFpuStatus();
        break;
    case OP_FILE_SIZE:
    case OP_FILE_POS: {
        // SIZE(f) and POS(f): a Real result, 0 after an error.
        qVar* f = L.local(n);
        const double value = opcode == OP_FILE_SIZE ? f->fileSize(&errorCode, &errorVarName)
                                           : f->filePosition(&errorCode, &errorVarName);
        qVar* r = operandStack->takeTemp(VT_REAL);
        if (!r) {
            r = L.newTemp();
            if (r) r->initShaped(VK_VARIABLE, VT_REAL, 0, nullptr, &errorCode);
        }
        if (r && r->data) r->data->setReal(value);
        if (r) L.push(r);
        break;
    }
    case OP_FILE_EXISTS: {
        char exists = static_cast<char>(L.local(n)->fileExists(&errorCode, &errorVarName));
        qVar* r = operandStack->takeTemp(VT_BOOLEAN);
        if (!r) {
            r = L.newTemp();
            if (r) r->initShaped(VK_VARIABLE, VT_BOOLEAN, 0, nullptr, &errorCode);
        }
        if (r && r->data) r->data->setBool(&exists);
        if (r) L.push(r);
        break;
    }

    // ---------------------------------------------- dialogs and menu
    case OP_INPUT_DIALOG:
    case OP_FILE_OPEN_DIALOG:
    case OP_FILE_SAVE_DIALOG: {
        if (!fetchNext) return leave(out, 2);
        if (inNestedRun()) {
            if (opcode == OP_INPUT_DIALOG) {
                operandStack->popN(2 * n);
            } else {
                operandStack->popN(3);
                qVar* r = L.newTemp();
                if (r) r->initShaped(VK_VARIABLE, VT_STRING, 0, nullptr, &errorCode);
                if (r) L.push(r);
            }
            break;
        }
        fetchNext = 0;
        if (opcode == OP_INPUT_DIALOG) inputDialog(n);
        else fileDialogHandler(opcode == OP_FILE_SAVE_DIALOG);
        fetchNext = 1;
        std::feclearexcept(FE_ALL_EXCEPT);
        return leave(out, 3);
    }
    case OP_MENU: {
        if (!constants[C_MENU].data) {
            operandStack->popN(3);
            errorCode = RTE_OUT_OF_MEMORY;  // the register was never built
            break;
        }
        if (inNestedRun()) {
            operandStack->popN(3);
            constants[C_MENU].data->setReal(0.0);
            L.push(&constants[C_MENU]);
            break;
        }
        if (fetchNext) {
            fetchNext = 0;
            menuHandler();
            std::feclearexcept(FE_ALL_EXCEPT);
            if (errorCode >= 4) {
                // No menu was shown: the expression still gets its value.
                fetchNext = 1;
                constants[C_MENU].data->setReal(0.0);
                L.push(&constants[C_MENU]);
                break;
            }
            return leave(out, 1);
        }
        int32_t& field = menuChoiceField();
        int32_t choice = field < 0 ? 0 : field;
        field = 0;
        constants[C_MENU].data->setReal(static_cast<double>(choice));
        L.push(&constants[C_MENU]);
        fetchNext = 1;
        break;
    }

    default:
        // Only opcodes that run have handlers (setBuiltinHandler and the
        // table's own check see to it).
        if (qBuiltinHandler h = static_cast<unsigned>(opcode) <= OP_LAST ? gBuiltinHandlers.at[opcode] : nullptr) {
            h(*this);
        } else {
            // An opcode that does not run, or a built-in whose handler is
            // not installed in this build.
            errorCode = RTE_INTERNAL;
        }
        break;
    }
    if (anyStopNote()) [[unlikely]] takeStopNotes();
    return clockRead ? kStepClockRead : 0;
}

// After an instruction that left a note about Stop (anyStopNote).
void qExecutor::takeStopNotes() {
    // A Stop held while a result was written into the assigned variable's
    // memory is taken once the assignment has made the variable whole (or
    // the statement ended otherwise).
    if (stopNotes.heldToAssign && (opcode == OP_ASSIGN || errorCode > RTE_LAST_WARNING)) releaseStopHeldToAssign();
    // Work over large operands - a built-in, an operator, an assignment -
    // asks for Stop as it goes (values/qworkpoll.h); one that was stopped
    // is a user break at its statement, whatever its unfinished result held
    // or raised, and the statement's assignment does not happen.
    // (The executor's poll notes each stop it gives: most instructions
    // find no note and call nothing.)
    if (stopNotes.workStopped) {
        stopNotes.workStopped = 0;
        if (qWorkPollTakeStop()) {
            errorVarName = nullptr;
            errorCode = RTE_USER_BREAK;
        }
    }
}

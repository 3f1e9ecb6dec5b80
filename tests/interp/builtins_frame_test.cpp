// The built-in handler frame seen from the operand stack: what programs
// cannot show directly. Every opcode of the element-wise, array and
// reduction families reaches its handler; every handler leaves exactly one
// item where its first argument was, errors included; temporaries are
// worked on in place and program variables never; the floating-point fold
// lets an x87 flag override the math-error cell.
#include "interp/qbuiltinframe.h"
#include "values/qmatherror.h"
#include "interp/qbuiltintable.h"
#include "values/qmatherror.h"
#include "interp/qelementbuiltins.h"
#include "interp/qopcodes.h"
#include "loop_helpers.h"
#include "test_helpers.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The opcodes of these families and how many arguments each takes
// (with the operand its case passes).
struct BuiltinOp {
    int opcode;
    int operand;
    int argc;
};

std::vector<BuiltinOp> familyOps() {
    std::vector<BuiltinOp> ops;
    for (int op = OP_FN_DIM; op <= OP_FN_BESSK; ++op) {
        int argc = 1;
        if (op == OP_FN_INDEX || op == OP_FN_ATAN2 || op == OP_FN_BESSJ || op == OP_FN_BESSY) argc = 2;
        if (op == OP_RANDOMIZE || op == OP_FN_BESSI || op == OP_FN_BESSK) argc = 0;
        ops.push_back({op, 0, argc});
    }
    ops.push_back({OP_FN_TRANSPOSE, 0, 1});
    // The two-argument forms selected by the operand.
    for (int op : {OP_FN_SUM, OP_FN_PROD, OP_FN_MEAN, OP_FN_STDEV, OP_FN_VAR, OP_FN_ROUND, OP_FN_FLOOR,
                   OP_FN_CEIL, OP_FN_TRUNC})
        ops.push_back({op, 1, 2});
    ops.push_back({OP_FN_INDEX, 1, 1});
    return ops;
}

const char* kProgramHead =
    "const v reals 0.5 0.25 0.75\n"
    "const two real 2\n"
    "const b bools 0 1 1\n"
    "function MAIN -1 r\n"
    " LINE 1\n";

std::string programFor(const BuiltinOp& o) {
    std::string text = kProgramHead;
    if (o.opcode == OP_FN_INDEX && o.operand != 0) {
        text += " CONST b\n";
    } else if (o.argc == 2 && (o.opcode == OP_FN_INDEX || o.opcode == OP_FN_BESSJ || o.opcode == OP_FN_BESSY)) {
        text += " CONST two\n CONST v\n";
    } else if (o.argc == 2) {
        text += " CONST v\n CONST two\n";
    } else if (o.argc == 1) {
        text += " CONST v\n";
    }
    text += " OP " + std::to_string(o.opcode) + " " + std::to_string(o.operand) + "\n";
    if (o.argc > 0 && o.opcode != OP_RANDOMIZE_SEED) text += " ASSIGN r\n";
    text += " LINE 2\n END\n";
    return text;
}

TEST(BuiltinTable, EveryOpcodeOfTheFamiliesReachesItsHandler) {
    for (const BuiltinOp& o : familyOps()) {
        EXPECT_NE(qExecutor::builtinHandler(o.opcode), nullptr) << o.opcode;
        TestRun t(programFor(o));
        // The arguments are valid for every one of them: the run ends
        // normally, never with 34 "Internal error" of an empty slot.
        EXPECT_EQ(t.run(), 0) << "opcode " << o.opcode << " operand " << o.operand;
        EXPECT_EQ(t.state, 3) << o.opcode;
        if (o.argc > 0 && o.opcode != OP_RANDOMIZE_SEED) {
            qVar* r = t.var("r");
            ASSERT_NE(r, nullptr);
            EXPECT_NE(r->data, nullptr) << o.opcode;
        }
    }
}

// An executor with an operand stack and nothing to run.
struct Bench {
    TestRun t{"function MAIN -1 p q\n LINE 1\n END\n"};
    qExecutor& ex = t.ex;
    qExStack& stack = *t.ex.operandStack;

    // A variable of the program given a real value (a vector for more than
    // one element).
    qVar* program(const char* name, std::vector<double> values) {
        qVar* v = t.var(name);
        int err = 0;
        const uint32_t n = static_cast<uint32_t>(values.size());
        v->releaseData();
        char* keptName = v->name;
        const uint8_t keptFlags = v->flags;
        v->initShaped(VK_VARIABLE, VT_REAL, n > 1 ? 1 : 0, n > 1 ? &n : nullptr, &err);
        v->name = keptName;
        v->flags = keptFlags;
        for (uint32_t i = 0; i < n; ++i) {
            if (n > 1) v->data->setRealAt(i, &values[i]);
            else v->data->setReal(values[i]);
        }
        return v;
    }
    void call(int opcode, int operand = 0) {
        ex.operand = static_cast<int16_t>(operand);
        qExecutor::builtinHandler(opcode)(ex);
    }
    ~Bench() {
        while (stack.top >= 0) stack.pop();
        std::feclearexcept(FE_ALL_EXCEPT);
        qMathErrorCell() = 0;
    }
};

TEST(BuiltinFrame, EveryHandlerLeavesOneItemWhereItsFirstArgumentWasOnEveryPath) {
    for (const BuiltinOp& o : familyOps()) {
        for (int pending : {0, static_cast<int>(RTE_TYPE)}) {
            Bench b;
            qVar* below = b.program("p", {9});
            ASSERT_TRUE(b.stack.push(below));
            // Undefined arguments: each handler fails its checks (or, with
            // an error pending, does no work at all).
            qVar* undefined = b.t.var("q");
            undefined->releaseData();
            for (int i = 0; i < o.argc; ++i) ASSERT_TRUE(b.stack.push(undefined));
            b.ex.errorCode = pending;
            b.call(o.opcode, o.operand);
            const std::string what = "opcode " + std::to_string(o.opcode) + " operand " +
                                     std::to_string(o.operand) + " pending " + std::to_string(pending);
            // Statements without a result take their arguments; the others
            // leave one item above the untouched item below.
            const bool statement = o.opcode == OP_RANDOMIZE_SEED;
            const int expectedDepth = o.argc == 0 || statement ? 1 : 2;
            EXPECT_EQ(b.stack.depth(), expectedDepth) << what;
            EXPECT_EQ(b.stack.items[0], below) << what;
            EXPECT_EQ(below->data->realValue(), 9.0) << what;
            if (pending) {
                EXPECT_EQ(b.ex.errorCode, pending) << what;
            } else if (o.argc > 0 && o.opcode != OP_FN_REAL) {
                EXPECT_EQ(b.ex.errorCode, RTE_UNDEFINED_VARIABLE) << what;
            }
        }
    }
}

TEST(BuiltinFrame, ATemporaryIsWorkedOnInPlaceAndAProgramVariableNever) {
    Bench b;
    qVar* v = b.program("p", {0.5, 1.5});
    ASSERT_TRUE(b.stack.push(v));
    b.call(OP_FN_SIN);
    ASSERT_EQ(b.stack.depth(), 1);
    qVar* r = b.stack.peek();
    EXPECT_NE(r, v);
    EXPECT_TRUE(r->isTemporary());
    EXPECT_EQ(v->data->realAt(0), 0.5);
    EXPECT_EQ(r->data->realAt(1), std::sin(1.5));
    // The temporary is the next built-in's operand: no new result.
    b.call(OP_FN_EXP);
    EXPECT_EQ(b.stack.peek(), r);
    EXPECT_EQ(r->data->realAt(1), std::exp(std::sin(1.5)));
    EXPECT_EQ(b.ex.errorCode, 0);

    // ABS of a complex temporary needs a Real result; of a Real one not.
    qVar* c = complexTemp(3, 4);
    b.stack.pop();
    ASSERT_TRUE(b.stack.push(c));
    b.call(OP_FN_ABS);
    qVar* a = b.stack.peek();
    EXPECT_NE(a, c);
    EXPECT_EQ(a->type, VT_REAL);
    EXPECT_EQ(a->data->realValue(), 5.0);
    b.call(OP_FN_ABS);
    EXPECT_EQ(b.stack.peek(), a);

    // REAL of a Real array is the array itself.
    b.stack.pop();
    ASSERT_TRUE(b.stack.push(v));
    b.call(OP_FN_REAL);
    EXPECT_EQ(b.stack.peek(), v);
    // IMAG of a Real program variable: a zero temporary.
    b.call(OP_FN_IMAG);
    EXPECT_NE(b.stack.peek(), v);
    EXPECT_EQ(b.stack.peek()->data->realAt(1), 0.0);
    EXPECT_EQ(v->data->realAt(1), 1.5);
}

TEST(BuiltinFrame, WithAnErrorPendingLnLeavesItsOperandAndAtan2PopsX) {
    Bench b;
    qVar* y = realTemp(-2);
    ASSERT_TRUE(b.stack.push(y));
    b.ex.errorCode = RTE_TYPE;
    b.call(OP_FN_LN);
    ASSERT_EQ(b.stack.depth(), 1);
    EXPECT_EQ(b.stack.peek(), y);
    EXPECT_EQ(y->type, VT_REAL);  // not promoted, not computed
    EXPECT_EQ(y->data->realValue(), -2.0);

    ASSERT_TRUE(b.stack.push(realTemp(1)));
    b.call(OP_FN_ATAN2);
    ASSERT_EQ(b.stack.depth(), 1);
    EXPECT_EQ(b.stack.peek(), y);
    EXPECT_EQ(y->data->realValue(), -2.0);
    EXPECT_EQ(b.ex.errorCode, RTE_TYPE);
}

TEST(BuiltinFrame, TheOverflowFlagOverridesTheMathErrorCell) {
    struct Case {
        int cell;
        int flag;
        int expected;
    };
    const Case cases[] = {
        {RTE_NUMERIC_ERROR, 0, RTE_NUMERIC_ERROR},
        {RTE_NUMERIC_ERROR, FE_OVERFLOW, RTE_NUMERIC_OVERFLOW},
        {RTE_NUMERIC_ERROR, FE_DIVBYZERO, RTE_DIVISION_BY_ZERO},
        {RTE_NUMERIC_OVERFLOW, FE_INVALID, RTE_NUMERIC_ERROR},
        {0, FE_OVERFLOW | FE_INVALID, RTE_NUMERIC_OVERFLOW},
        {0, FE_UNDERFLOW | FE_INEXACT, 0},
    };
    for (const Case& c : cases) {
        Bench b;
        qBuiltinFrame f(b.ex, 0);
        qMathErrorCell() = c.cell;
        std::feclearexcept(FE_ALL_EXCEPT);
        if (c.flag) std::feraiseexcept(c.flag);
        f.fold();
        EXPECT_EQ(b.ex.errorCode, c.expected) << c.cell << " " << c.flag;
        EXPECT_EQ(qMathErrorCell(), 0);
        EXPECT_EQ(std::fetestexcept(kFpFaultFlags), 0);
    }
    // A handler folds what its own work raised: EXP(1000) overflows.
    Bench b;
    ASSERT_TRUE(b.stack.push(realTemp(1000)));
    b.call(OP_FN_EXP);
    EXPECT_EQ(b.ex.errorCode, RTE_NUMERIC_OVERFLOW);
    EXPECT_EQ(b.stack.depth(), 1);
}

TEST(BuiltinFrame, TheBesselFormsWithoutAKeywordChangeNothing) {
    for (int op : {OP_FN_BESSI, OP_FN_BESSK}) {
        Bench b;
        qVar* x = realTemp(3);
        qVar* y = realTemp(4);
        ASSERT_TRUE(b.stack.push(x));
        ASSERT_TRUE(b.stack.push(y));
        b.ex.errorCode = RTE_NUMERIC_ERROR;
        b.call(op);
        EXPECT_EQ(b.stack.depth(), 2);
        EXPECT_EQ(b.stack.items[0], x);
        EXPECT_EQ(b.stack.items[1], y);
        EXPECT_EQ(x->data->realValue(), 3.0);
        EXPECT_EQ(y->data->realValue(), 4.0);
        EXPECT_EQ(b.ex.errorCode, RTE_NUMERIC_ERROR);
    }
}

TEST(BuiltinFrame, BesselLeavesXWhereTheOrderWasAfterAnError) {
    Bench b;
    qVar* n = realTemp(2.5);
    qVar* x = b.program("p", {1, 2});
    ASSERT_TRUE(b.stack.push(n));
    ASSERT_TRUE(b.stack.push(x));
    b.call(OP_FN_BESSJ);
    EXPECT_EQ(b.ex.errorCode, RTE_NON_INTEGER_ORDER);
    ASSERT_EQ(b.stack.depth(), 1);
    EXPECT_EQ(b.stack.peek(), x);
}

TEST(BuiltinFrame, AMissingArgumentIsAStackError) {
    Bench b;
    b.call(OP_FN_SIN);
    EXPECT_EQ(b.ex.errorCode, RTE_STACK);
    EXPECT_EQ(b.stack.depth(), 0);
    b.ex.errorCode = 0;
    ASSERT_TRUE(b.stack.push(realTemp(1)));
    b.call(OP_FN_ATAN2);
    EXPECT_EQ(b.ex.errorCode, RTE_STACK);
    EXPECT_EQ(b.stack.depth(), 1);
}

}  // namespace

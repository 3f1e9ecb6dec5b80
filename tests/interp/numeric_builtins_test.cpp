// The numerical built-ins' handlers on an operand stack: their table rows,
// what each path leaves on the stack, the statement forms' changed marks and
// the polling of the diffraction integral through a scripted run host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "output/qplaindraft.h"
#include "foundation/qmessage.h"
#include "interp/qexecutor.h"
#include "interp/qexstack.h"
#include "interp/qinputcursor.h"
#include "interp/qnumericbuiltins.h"
#include "platform/qui.h"
#include "test_helpers.h"

namespace {

// A temporary array of the given shape, filled from `values` row-major
// (imaginary parts from `imag` for a complex one).
qVar* arrayTemp(int type, std::vector<uint32_t> dims, const std::vector<double>& values,
                const std::vector<double>& imag = {}) {
    qVar* v = qVar::allocate();
    int err = 0;
    v->initShaped(dims.size() == 2 ? VK_MATRIX : VK_VARIABLE, type, static_cast<int>(dims.size()), dims.data(), &err);
    EXPECT_EQ(err, 0);
    const uint32_t cols = dims.back(), rows = dims.size() == 2 ? dims[0] : 1;
    for (uint32_t i = 0; i < rows; ++i) {
        qData* row = dims.size() == 2 ? v->data->rowTable()[i] : v->data;
        for (uint32_t j = 0; j < cols; ++j) {
            row->realData()[j] = values[i * cols + j];
            if (type == VT_COMPLEX) row->imagData()[j] = imag.empty() ? 0.0 : imag[i * cols + j];
        }
    }
    return v;
}

qVar* programArray(const char* name, const std::vector<double>& values) {
    qVar* v = qVar::allocate();
    int err = 0;
    const uint32_t n = static_cast<uint32_t>(values.size());
    v->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
    v->name = qStrDup(name);
    v->flags = VF_PROGRAM;
    for (uint32_t i = 0; i < n; ++i) v->data->realData()[i] = values[i];
    return v;
}

// A run host whose event handling is scripted per call: an Escape release
// or a stop request at a chosen call.
class ScriptedHost : public qRunHost {
public:
    ScriptedHost(qExecutor& ex, int escapeAt, int stopAt) : ex_(ex), escapeAt_(escapeAt), stopAt_(stopAt) {}
    void pumpOneMessage() override {}
    bool pumpPendingEvents() override {
        ++calls;
        if (calls == stopAt_) ex_.stopRequest = 1;
        return calls == escapeAt_;
    }
    int calls = 0;

private:
    qExecutor& ex_;
    int escapeAt_, stopAt_;
};

struct Bench {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    qPlainDraft draft, report;
    qInputCursor* input = nullptr;
    qExecutor ex{&draft, &report, &input};
    qExStack stack{32};
    Bench() {
        ex.operandStack = &stack;
        }
    ~Bench() {
        while (stack.depth() > 0) stack.pop();
        ex.operandStack = nullptr;
    }
    void push(qVar* v) { ASSERT_TRUE(stack.push(v)); }
    void call(int opcode, int operand = 0) {
        ex.opcode = static_cast<int16_t>(opcode);
        ex.operand = static_cast<int16_t>(operand);
        qBuiltinHandler h = qExecutor::builtinHandler(opcode);
        ASSERT_NE(h, nullptr) << opcode;
        h(ex);
    }
};

TEST(NumericBuiltins, TableRowsReachTheirHandlers) {
    Bench b;
    for (int op = 201; op <= 242; ++op) {
        if (op == 230) continue;  // TRANSPOSE belongs to the array built-ins
        EXPECT_NE(qExecutor::builtinHandler(op), nullptr) << op;
    }
    // The never-emitted second forms run the first forms' handlers.
    EXPECT_EQ(qExecutor::builtinHandler(202), qExecutor::builtinHandler(201));
    EXPECT_EQ(qExecutor::builtinHandler(204), qExecutor::builtinHandler(203));
    EXPECT_NE(qExecutor::builtinHandler(201), qExecutor::builtinHandler(203));
    // 202 computes what 201 computes.
    for (int op : {201, 202}) {
        b.push(arrayTemp(VT_REAL, {3}, {10, 20, 30}));
        b.push(arrayTemp(VT_REAL, {3}, {1, 2, 3}));
        b.push(realTemp(2.5));
        b.call(op);
        EXPECT_EQ(b.ex.errorCode, 0);
        ASSERT_EQ(b.stack.depth(), 1);
        EXPECT_EQ(b.stack.peek()->data->realValue(), 25.0);
        b.stack.pop();
    }
    // 235 and 236 leave the stack and the error code alone.
    qVar* x = realTemp(1);
    qVar* y = realTemp(2);
    b.push(x);
    b.push(y);
    b.ex.errorCode = 3;
    for (int op : {235, 236}) {
        b.call(op);
        EXPECT_EQ(b.stack.depth(), 2);
        EXPECT_EQ(b.stack.peek(0), y);
        EXPECT_EQ(b.stack.peek(1), x);
        EXPECT_EQ(b.ex.errorCode, 3);
    }
}

TEST(NumericBuiltins, StatementFormsChangeTheVariableAndLeaveNothing) {
    Bench b;
    qVar* a = programArray("a", {1, 2, 3, 4});
    // The function form leaves a as it was.
    b.push(a);
    b.call(214);
    ASSERT_EQ(b.stack.depth(), 1);
    EXPECT_NE(b.stack.peek(), a);
    EXPECT_EQ(b.stack.peek()->type, VT_COMPLEX);
    EXPECT_EQ(a->type, VT_REAL);
    EXPECT_EQ(a->flags & VF_CHANGED, 0);
    b.stack.pop();
    // The statement form makes a Complex, transforms it and marks it.
    b.push(a);
    b.call(218);
    EXPECT_EQ(b.stack.depth(), 0);
    EXPECT_EQ(a->type, VT_COMPLEX);
    EXPECT_EQ(a->flags & VF_CHANGED, VF_CHANGED);
    EXPECT_EQ(a->data->realAt(0), 10.0);
    EXPECT_EQ(a->data->imagAt(1), -2.0);
    qVar::destroy(a);
}

TEST(NumericBuiltins, EveryErrorPathLeavesOneItemForAFunctionAndNoneForAStatement) {
    struct Case {
        const char* what;
        int opcode, operand;
        std::vector<double> x;  // a program variable
        bool withK;
        double k;
        int code;
        int depth;
    };
    const Case cases[] = {
        {"FFT of 6", 214, 0, {1, 2, 3, 4, 5, 6}, false, 0, RTE_LENGTH_NOT_POWER_OF_2, 1},
        {"FFT statement of 6", 218, 0, {1, 2, 3, 4, 5, 6}, false, 0, RTE_LENGTH_NOT_POWER_OF_2, 0},
        {"FFT along 2 of a vector", 216, 0, {1, 2}, true, 2, RTE_DIMENSION, 1},
        {"FFT statement along 2", 220, 0, {1, 2}, true, 2, RTE_DIMENSION, 0},
        {"SHIFFT along 0", 211, 0, {1, 2}, true, 0, RTE_DIMENSION, 1},
        {"SHIFFT statement along 1.5", 213, 0, {1, 2}, true, 1.5, RTE_DIMENSION, 0},
    };
    for (const Case& c : cases) {
        Bench b;
        qVar* x = programArray("x", c.x);
        b.push(x);
        if (c.withK) b.push(realTemp(c.k));
        b.call(c.opcode, c.operand);
        EXPECT_EQ(b.ex.errorCode, c.code) << c.what;
        EXPECT_EQ(b.stack.depth(), c.depth) << c.what;
        EXPECT_EQ(x->type, VT_REAL) << c.what;
        while (b.stack.depth() > 0) b.stack.pop();
        qVar::destroy(x);
    }
    // The packing statement with a target of the wrong length names it.
    Bench b;
    qVar* target = programArray("r", {0, 0, 0});
    b.push(arrayTemp(VT_COMPLEX, {2}, {1, 2}, {3, 4}));
    b.push(target);
    b.call(240, 1);
    EXPECT_EQ(b.ex.errorCode, RTE_LENGTH_MISMATCH);
    EXPECT_STREQ(b.ex.errorVarName, "r");
    EXPECT_EQ(b.stack.depth(), 0);
    qVar::destroy(target);
}

// __HFDI of a 3x4 field onto a 5x2 grid: five output rows, five polls.
struct HfdiRun {
    Bench b;
    ScriptedHost host;
    // answer: the button the question box is answered with (0: none asked).
    HfdiRun(int escapeAt, int stopAt, int32_t answer = 0) : host(b.ex, escapeAt, stopAt) {
        b.ex.host = &host;
        if (answer) b.ui.answerButton(answer);
        b.push(arrayTemp(VT_COMPLEX, {3, 4}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                         {0.5, 0, -1, 0, 2, 0, 0, 1, 0, 0, 0, -0.5}));
        b.push(realTemp(2.0));
        b.push(realTemp(0.3));
        b.push(arrayTemp(VT_REAL, {4}, {-0.3, -0.1, 0.1, 0.3}));
        b.push(arrayTemp(VT_REAL, {3}, {-0.2, 0.0, 0.2}));
        b.push(arrayTemp(VT_REAL, {2}, {-0.5, 0.5}));
        b.push(arrayTemp(VT_REAL, {5}, {-1, -0.5, 0, 0.5, 1}));
        b.call(242);
    }
    std::vector<double> result() {
        std::vector<double> out;
        qVar* r = b.stack.peek();
        for (uint32_t q = 0; q < 5; ++q)
            for (uint32_t d = 0; d < 2; ++d) {
                out.push_back(r->data->rowTable()[q]->realAt(d));
                out.push_back(r->data->rowTable()[q]->imagAt(d));
            }
        return out;
    }
};

TEST(NumericBuiltins, HfdiPollsTheHostOncePerRowAndAsksOnEscape) {
    HfdiRun plain(-1, -1);
    EXPECT_EQ(plain.b.ex.errorCode, 0);
    EXPECT_EQ(plain.host.calls, 5);
    ASSERT_EQ(plain.b.stack.depth(), 1);
    EXPECT_EQ(plain.b.stack.peek()->type, VT_COMPLEX);
    EXPECT_TRUE(plain.b.ui.requests().empty());
    const std::vector<double> full = plain.result();

    // Escape after row 2, answered No: the work goes on to the full result.
    {
        HfdiRun no(2, -1, qIDNO);
        const qHeadlessUI& ui = no.b.ui;
        EXPECT_EQ(no.b.ex.errorCode, 0);
        EXPECT_EQ(no.host.calls, 5);
        ASSERT_EQ(ui.requests().size(), 1u);
        EXPECT_EQ(ui.requests()[0].text, "Interrupt Process?");
        EXPECT_EQ(ui.requests()[0].caption, "Tavoret");
        EXPECT_EQ(ui.requests()[0].style, qYNMessage::style);
        ASSERT_EQ(no.b.stack.depth(), 1);
        EXPECT_EQ(no.result(), full);
    }
    // Answered Yes: 31, and the result is dropped (one item left).
    {
        HfdiRun yes(2, -1, qIDYES);
        const qHeadlessUI& ui = yes.b.ui;
        EXPECT_EQ(yes.b.ex.errorCode, RTE_USER_BREAK);
        EXPECT_EQ(yes.host.calls, 2);
        EXPECT_EQ(ui.requests().size(), 1u);
        ASSERT_EQ(yes.b.stack.depth(), 1);
        EXPECT_EQ(yes.b.stack.peek()->rank, 2);
        EXPECT_EQ(yes.b.stack.peek()->dims[0], 3u);  // A, not the 5x2 result
    }
    // A stop request (the window's Stop, SIGINT in tavrun) ends it unasked.
    {
        HfdiRun stop(-1, 3);
        const qHeadlessUI& ui = stop.b.ui;
        EXPECT_EQ(stop.b.ex.errorCode, RTE_USER_BREAK);
        EXPECT_EQ(stop.host.calls, 3);
        EXPECT_TRUE(ui.requests().empty());
        EXPECT_EQ(stop.b.ex.stopRequest, 0);
    }
}

TEST(NumericBuiltins, HfdiWithThePlanesAtDistanceZeroIsTheZeroField) {
    Bench b;
    b.push(arrayTemp(VT_REAL, {1, 1}, {2}));
    b.push(realTemp(0.0));
    b.push(realTemp(0.5));
    b.push(arrayTemp(VT_REAL, {1}, {0}));
    b.push(arrayTemp(VT_REAL, {1}, {0}));
    b.push(arrayTemp(VT_REAL, {3}, {0, 1, 2}));
    b.push(arrayTemp(VT_REAL, {2}, {0, 1}));
    b.call(242);
    EXPECT_EQ(b.ex.errorCode, 0);
    ASSERT_EQ(b.stack.depth(), 1);
    qVar* r = b.stack.peek();
    ASSERT_EQ(r->type, VT_COMPLEX);
    ASSERT_EQ(r->rank, 2);
    EXPECT_EQ(r->dims[0], 2u);
    EXPECT_EQ(r->dims[1], 3u);
    for (uint32_t q = 0; q < 2; ++q)
        for (uint32_t d = 0; d < 3; ++d) {
            EXPECT_EQ(r->data->rowTable()[q]->realAt(d), 0.0);
            EXPECT_EQ(r->data->rowTable()[q]->imagAt(d), 0.0);
        }
}

}  // namespace

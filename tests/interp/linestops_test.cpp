// Breakpoints through the run host: while lineStops is set every line
// instruction asks qRunHost::stopsAtLine - on the quick path, in statement
// plans and on the general path alike - and a yes ends the slice before
// the line runs. Also the one form of run-error lines.
#include "loop_helpers.h"

#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexstack.h"
#include "interp/qrunerrorline.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stops at `line` while the loop variable (local 1) has the value `at`,
// as a breakpoint list answers: the same yes however often it is asked.
struct CountingHost : qRunHost {
    qExecutor* ex = nullptr;
    int32_t line = -1;
    double at = 0;
    int asked = 0;
    bool said = false;  // a slice may also end by time on the line: only a yes counts
    void pumpOneMessage() override {}
    bool stopsAtLine(const qExModule*, int32_t l) override {
        ++asked;
        if (l != line) return false;
        qVar* i = ex->currentInstance->vars[1];
        bool yes = i && i->data && i->data->realAt(0) == at;
        said = said || yes;
        return yes;
    }
};

// s = s + i * 0.5 for i = 1 to 1000, the body on line 3 of its own.
const std::string kLoop =
    "const zero real 0\nconst one real 1\nconst half real 0.5\nconst n real 1000\n"
    "function MAIN -1 s i\n LINE 1\n CONST zero\n ASSIGN s\n CONST one\n ASSIGN i\n"
    "@top:\n LINE 2\n LOCAL i\n CONST n\n GT\n JT @done\n LINE 3\n LOCAL s\n LOCAL i\n CONST half\n MUL\n"
    " ADD\n ASSIGN s\n CONST one\n ADDTO i\n JUMP @top\n@done:\n LINE 4\n END\n";

double local(TestRun& t, int k) {
    qVar* v = t.ex.currentInstance->vars[k];
    return v && v->data ? v->data->realAt(0) : -1;
}

TEST(LineStops, AYesEndsTheSliceBeforeTheLineOnEveryPath) {
    for (bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "quick" : "general");
        TestRun t(kLoop);
        t.ex.clock = &qSteadyClock();  // spaced readings: the quick path keeps line marks
        for (int i = 0; i < t.module->functionCount; ++i)
            if (t.module->functions[i]->operandStack) t.module->functions[i]->operandStack->fillPools();
        t.ex.quickScalars = quick;
        CountingHost host;
        host.ex = &t.ex;
        host.line = 3;
        host.at = 500;
        t.ex.host = &host;
        t.ex.lineStops = true;
        int r = 0;
        for (int k = 0; k < 100000; ++k) {
            r = t.step();
            if (r != 0 || t.state == 3 || host.said) break;
        }
        ASSERT_EQ(r, 0);
        EXPECT_EQ(t.ex.currentInstance->line, 3);
        EXPECT_EQ(t.state, int(t.ex.currentInstance->stepFlag));
        // The 500th turn's body has not run: s is the sum to 499.
        EXPECT_EQ(local(t, 1), 500.0);
        EXPECT_EQ(local(t, 0), 0.5 * 499 * 500 / 2);
        // Going on, the run ends; every line was asked about.
        host.line = -1;
        EXPECT_EQ(t.run(), 0);
        EXPECT_GE(host.asked, 1000);
    }
}

// fib(n) = IF n < 2 THEN n ELSE fib(n - 1) + fib(n - 2), its test on line
// 10; r = fib(7) in the main program.
const std::string kRecursion =
    "const one real 1\nconst two real 2\nconst seven real 7\n"
    "function MAIN -1 r\n LINE 1\n CONST seven\n CALL FIB\n ASSIGN r\n LINE 2\n END\n"
    "function FIB 1 FIB:real n\n BIND 1\n LINE 10\n LOCAL n\n CONST two\n LT\n JF @more\n LOCAL n\n RETV\n"
    "@more:\n LINE 11\n LOCAL n\n CONST one\n SUB\n CALL FIB\n LOCAL n\n CONST two\n SUB\n CALL FIB\n ADD\n RETV\n";

TEST(LineStops, ABreakpointInARecursiveFunctionStopsInEveryActivationItHolds) {
    // fib(7) reaches n = 1 in 13 activations, each a copy at its own depth;
    // a breakpoint there stops in each of them, however often the same
    // test ran before (the quick path changes its ways as it warms up).
    for (bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "quick" : "general");
        TestRun t(kRecursion);
        t.ex.clock = &qSteadyClock();
        for (int i = 0; i < t.module->functionCount; ++i)
            if (t.module->functions[i]->operandStack) t.module->functions[i]->operandStack->fillPools();
        t.ex.quickScalars = quick;
        CountingHost host;
        host.ex = &t.ex;
        host.line = 10;
        host.at = 1;
        t.ex.host = &host;
        t.ex.lineStops = true;
        int stops = 0;
        std::vector<int> depths;
        int r = 0;
        for (int k = 0; k < 100000; ++k) {
            host.said = false;
            r = t.step();
            if (r != 0 || t.state == 3) break;
            if (!host.said) continue;
            ++stops;
            EXPECT_EQ(t.ex.currentInstance->line, 10);
            EXPECT_EQ(local(t, 1), 1.0);
            int depth = 0;
            for (const qExFunction* f = t.ex.currentInstance; f->caller; f = f->caller) ++depth;
            depths.push_back(depth);
            EXPECT_EQ(t.ex.currentInstance->isRecursionCopy(), depth > 1);
        }
        ASSERT_EQ(r, 0);
        EXPECT_EQ(t.state, 3);
        EXPECT_EQ(t.real("r"), 13.0);
        EXPECT_EQ(stops, 13);
        // The depths of the n = 1 activations in the order the recursion
        // meets them.
        EXPECT_EQ(depths, (std::vector<int>{7, 6, 6, 6, 5, 6, 5, 5, 6, 5, 5, 5, 4}));
        EXPECT_EQ(t.ex.recursionBytes, 0);
    }
}

TEST(LineStops, OffAsksNothing) {
    TestRun t(kLoop);
    t.ex.clock = &qSteadyClock();
    CountingHost host;
    host.line = 3;
    t.ex.host = &host;
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(host.asked, 0);
}

TEST(RunErrorLine, OneFormForEveryWriter) {
    struct Case {
        int32_t code;
        int32_t shown;
        const char* var;
        const char* text;
        std::string line;
    };
    const Case cases[] = {
        {2, 5, nullptr, "Division by zero", "Main - Execution Error (line 5): Division by zero"},
        {2, 5, "x", "Division by zero", "Main - Execution Error (line 5): Division by zero (x)"},
        {2, 5, "", "Division by zero", "Main - Execution Error (line 5): Division by zero"},
        {31, 7, "x", "User Break", "Main - (line 7): User Break"},
        {0, 1, nullptr, "Error", "Main - (line 1): Error"},
        {10001, 3, nullptr, "custom failure", "Main - Execution Error (line 3): custom failure"},
    };
    for (const Case& c : cases) EXPECT_EQ(qRunErrorLine("Main", c.code, c.shown, c.text, c.var), c.line);
    EXPECT_TRUE(qRunErrorIsPlain(RTE_USER_BREAK));
    EXPECT_TRUE(qRunErrorIsPlain(-1));
    EXPECT_FALSE(qRunErrorIsPlain(RTE_STACK));
}

}  // namespace

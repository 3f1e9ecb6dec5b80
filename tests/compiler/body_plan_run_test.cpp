// Compiled recursive functions whose calls run as body plans: which code
// the compiler gives a plan (fib as users write it, factorial, a second
// argument that is a call, a parameter passed on by reference) and which
// not (a local of its own, a call of another function); and each program
// run with plans and with every call entered, slices ending every few
// hundred line marks: the same output and error, and after every slice the
// same call stack - each activation's line, place in the code, parameters
// and operand stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "compile_test_util.h"
#include "interp/qbodyplan.h"
#include "interp/qexecutor.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexstack.h"
#include "interp/qlinker.h"
#include "output/qplaindraft.h"
#include "tests/common/tavtest.h"
#include "values/qruntimeerror.h"

namespace {

// Read every 128 line marks, as the process's clock is; each reading
// moves on by `step` milliseconds.
struct SteppedClock : qRunClock {
    int64_t t = 1000;
    int64_t step = 0;
    int64_t now() override {
        const int64_t r = t;
        t += step;
        return r;
    }
    bool readingsMayBeSpaced() const override { return true; }
};

std::string describeItem(const qVar* v) {
    if (!v) return "null";
    std::string s = v->isTemporary() ? "t" : "p";
    s += std::to_string(v->kind) + ":" + (v->displayName ? v->displayName : "-");
    if (!v->data) return s + "=undef";
    char text[64];
    std::snprintf(text, sizeof text, "=%.17g", v->data->realValue());
    return s + text;
}

std::string callStackOf(const qExecutor& ex) {
    std::string s = "bytes " + std::to_string(ex.recursionBytes) + "\n";
    for (const qExFunction* f = ex.currentInstance; f; f = f->caller) {
        s += std::string(f->name ? f->name : "MAIN") + " line " + std::to_string(f->line) + " at " +
             std::to_string(f->code.position) + " stack";
        for (int i = 0; f->operandStack && i <= f->operandStack->top; ++i)
            s += " " + describeItem(f->operandStack->items[i]);
        s += " params";
        for (int i = 1; i <= f->paramCount && f->vars && i < f->varCount; ++i)
            s += " " + describeItem(f->vars[i]);
        s += "\n";
    }
    return s;
}

struct PlannedRun {
    std::string draft;
    int error = 0;
    int errorLine = -1;
    std::vector<std::string> stacks;
    std::string planned;  // the names of the functions with a body plan
};

PlannedRun runWithPlans(const std::string& text, bool plans, int64_t step)
{
    PlannedRun o;
    qProc proc(nullptr);
    qMessageLog log;
    qStringCharSource source(blockText(text));
    EXPECT_GE(proc.compile(&source, &log, nullptr, nullptr), 0) << text;
    if (!proc.exModule)
        return o;
    qPlainDraft draft;
    qExecutor ex(&draft, nullptr, nullptr);
    SteppedClock clock;
    clock.step = step;
    ex.clock = &clock;
    ex.bodyPlans = plans;
    EXPECT_TRUE(qLinker::linkModule(*proc.exModule, nullptr, true));
    qLinker::resetRunState(*proc.exModule, true);
    ex.startRun(proc.exModule, tavTestTmp());
    for (int slice = 0; slice < 100000; ++slice) {
        int state = 0;
        const int result = ex.execute(0, &state);
        o.stacks.push_back(callStackOf(ex));
        if (result < 0) {
            o.error = -result;
            o.errorLine = ex.errorLine;
            break;
        }
        if (result == 0 && state == 3)
            break;
    }
    o.draft = draft.text();
    for (int i = 1; i < proc.exModule->functionCount; ++i) {
        qExFunction* f = proc.exModule->functions[i];
        if (f && f->name && qBodyPlanOf(*f))
            o.planned += f->name;
    }
    ex.reset();
    return o;
}

struct PlanCase {
    const char* text;
    const char* planned;  // the functions with a plan
    const char* draft;
    int error;
};

const PlanCase planCases[] = {
    {"function fib(n)\n  if n < 2 then return n\n  return fib(n - 1) + fib(n - 2)\nprint fib(18)", "fib", "2584 ", 0},
    {"function fact(n)\n  if n <= 1 then\n    return 1\n  return n * fact(n - 1)\n"
     "s = 0\nfor k = 1 to 200 do s = s + fact(k MOD 20)\noutprec 17\nprint s",
     "fact", "", 0},
    // The second argument is a call's result, the first of the inner call
    // a parameter passed on by reference.
    {"function ack(m, n)\n  if m = 0 then return n + 1\n  if n = 0 then return ack(m - 1, 1)\n"
     "  return ack(m - 1, ack(m, n - 1))\nprint ack(2, 3)",
     "ack", "9 ", 0},
    // One parameter passed on for two: bound twice, the last argument
    // first.
    {"function t(n, u, v)\n  if n < 1 then return u + v\n  return t(n - 1, v, v) + u\nprint t(2000, 1, 2)", "t",
     "4003 ", 0},
    // A local of its own, another function called.
    {"function own(n)\n  k = n - 1\n  if n < 1 then return 0\n  return own(k) + 1\n"
     "function other(n)\n  if n < 1 then return 0\n  return sq(n) + other(n - 1)\n"
     "function sq(x)\n  return x * x\nprint own(300), other(200)",
     "", "300 2.687e+06 ", 0},
    // Overflow deep inside, and a division by zero at the bottom.
    {"function up(n)\n  if n <= 0 then return 1e300\n  return up(n - 1) * 10\nprint 1\nprint up(30)", "up", "1 inf ",
     RTE_NUMERIC_OVERFLOW},
    {"function h(n)\n  if n < 2 then\n    return n / (n - n)\n  return h(n - 1) + h(n - 2)\nprint 1\nprint h(16)", "h",
     "1 ", RTE_DIVISION_BY_ZERO},
};

}  // namespace

TEST(BodyPlanRun, CompiledRecursionRunsAsEnteredCallsRunIt)
{
    for (const PlanCase& c : planCases) {
        for (int64_t step : {int64_t{0}, int64_t{7}, int64_t{40}}) {
            const PlannedRun plan = runWithPlans(c.text, true, step);
            const PlannedRun entered = runWithPlans(c.text, false, step);
            EXPECT_EQ(plan.planned, c.planned) << c.text;
            if (*c.draft)
                EXPECT_EQ(plan.draft, c.draft) << c.text;
            EXPECT_EQ(plan.error, c.error) << c.text;
            EXPECT_EQ(plan.draft, entered.draft) << c.text;
            EXPECT_EQ(plan.error, entered.error) << c.text;
            EXPECT_EQ(plan.errorLine, entered.errorLine) << c.text;
            ASSERT_EQ(plan.stacks.size(), entered.stacks.size()) << c.text << " step " << step;
            for (std::size_t i = 0; i < plan.stacks.size(); ++i)
                ASSERT_EQ(plan.stacks[i], entered.stacks[i]) << c.text << " step " << step << " slice " << i;
        }
    }
}

TEST(BodyPlanRun, SlicesEndInsideTheRecursion)
{
    // fib(18) with a slice every few hundred line marks: most slices end
    // with the recursion standing, activations deep.
    const PlannedRun plan =
        runWithPlans("function fib(n)\n  if n < 2 then return n\n  return fib(n - 1) + fib(n - 2)\nprint fib(18)", true, 40);
    int deep = 0;
    for (const std::string& s : plan.stacks) {
        int frames = 0;
        for (std::size_t at = 0; (at = s.find("fib line", at)) != std::string::npos; ++at)
            ++frames;
        if (frames >= 5)
            ++deep;
    }
    EXPECT_GT(plan.stacks.size(), 20u);
    EXPECT_GT(deep, 10);
}

// Recursive functions run as body plans, against the same calls entered one
// by one (the executor's bodyPlans off) and against the general path:
// random recursive programs from a fixed seed - base cases and recursive
// cases of random arithmetic, one or two parameters, results that
// overflow or divide by zero, NaN in comparisons, returns without a value,
// small recursion budgets, errors stopping the run or hidden - give the
// same output, result, error, line and name; and every time a slice ends
// inside the recursion the call stack is the same, activation by
// activation: its line, its place in the code, its parameters and its
// operand stack, as the inspector and the loop find them.
#include "loop_helpers.h"

#include "interp/qbodyplan.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexstack.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// A clock that lets line marks pass between readings, as the process's
// own does, and moves on by `step` at each reading.
struct SpacedClock : FakeClock {
    bool readingsMayBeSpaced() const override { return true; }
};

enum class Way { Plan, Entered, General };

// The operand-stack item or variable v as text: whose it is, its kind,
// type, display name and value.
std::string describe(const qVar* v) {
    if (!v) return "null";
    std::string s = v->isTemporary() ? "t" : "p";
    s += std::to_string(v->kind) + ":" + std::to_string(v->type) + ":";
    s += v->displayName ? v->displayName : "-";
    if (!v->data) return s + "=undef";
    char text[64];
    std::snprintf(text, sizeof text, "=%.17g", v->data->realValue());
    return s + text;
}

// The call stack from the current activation to MAIN.
std::string callStack(const qExecutor& ex) {
    std::string s = "bytes " + std::to_string(ex.recursionBytes) + " yield " + std::to_string(ex.yieldRequest) +
                    " inspected " + (ex.inspectedInstance == ex.currentInstance ? "current" : "other") + "\n";
    for (const qExFunction* f = ex.currentInstance; f; f = f->caller) {
        s += std::string(f->name ? f->name : "MAIN") + (f->isRecursionCopy() ? " copy" : "") + " line " +
             std::to_string(f->line) + " at " + std::to_string(f->code.position) + " stack";
        for (int i = 0; f->operandStack && i <= f->operandStack->top; ++i)
            s += " " + describe(f->operandStack->items[i]);
        s += " vars";
        for (int i = 0; i < f->varCount && f->vars; ++i) {
            s += " " + describe(f->vars[i]);
            if (i >= 1 && i <= f->paramCount && f->paramOwned) s += f->paramOwned[i] ? "/own" : "/ref";
        }
        s += "\n";
    }
    return s;
}

struct PlanOutcome {
    int result = 0;
    std::string out;
    int errorLine = 0;
    std::string errorName;
    int64_t bytesAfter = 0;
    std::vector<std::string> stacks;  // the call stack after every slice
};

PlanOutcome planOutcome(const std::string& text, Way way, int64_t budget, int64_t step, bool spaced,
                        int* plans = nullptr) {
    TestRun t(text);
    SpacedClock spacedClock;
    spacedClock.step = step;
    t.clock.step = step;
    if (spaced) t.ex.clock = &spacedClock;
    if (budget > 0) t.ex.recursionBudget = budget;
    for (int i = 0; i < t.module->functionCount; ++i)
        if (t.module->functions[i]->operandStack) t.module->functions[i]->operandStack->fillPools();
    t.ex.quickScalars = way != Way::General;
    t.ex.bodyPlans = way == Way::Plan;
    PlanOutcome o;
    for (int call = 0; call < 100000; ++call) {
        o.result = t.step();
        o.stacks.push_back(callStack(t.ex));
        if (o.result < 0 || o.result == 2) break;
        if (o.result == 0 && (t.state == 3 || t.state == 4 || t.state == 5)) break;
    }
    o.out = t.out();
    o.errorLine = t.ex.errorLine;
    o.errorName = t.ex.latchedVarName ? t.ex.latchedVarName : "";
    t.ex.unwind();
    o.bytesAfter = t.ex.recursionBytes;
    if (plans)
        for (int i = 1; i < t.module->functionCount; ++i)
            if (qBodyPlanOf(*t.module->functions[i])) ++*plans;
    return o;
}

std::string withoutNanSigns(std::string s) {
    for (std::size_t at; (at = s.find("-nan")) != std::string::npos;) s.erase(at, 1);
    return s;
}

// A random recursive program: R(a) or R(a, b) returns, while a is below a
// bound, a random expression of its parameters and constants (zeros,
// infinities, NaN, huge and tiny values among them), else a random
// expression that holds one to three calls R(a - 1) or R(a - 2) (with a
// second argument of its own, a constant or a parameter passed on by
// reference), with or without line marks, typed real or
// not; a second test may compare b, now and then NaN, and a path may end
// without a value. MAIN calls R on a few values and prints the results.
std::string randomRecursion(unsigned& seed, bool hideErrors) {
    auto next = [&](std::size_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % static_cast<unsigned>(n);
    };
    const char* const values[] = {"0", "-0", "1.5", "-2", "3", "1e200", "-1e-200", "0.25", "1e308", "7",
                                  "inf", "nan", "5e-324", "10", "0.5", "1"};
    const char* const ops[] = {"ADD", "SUB", "MUL", "DIV", "MOD"};
    const char* const tests[] = {"GT", "LT", "GE", "LE", "EQ", "NE"};
    std::string text;
    for (int c = 0; c < 5; ++c) text += "const c" + std::to_string(c) + " real " + values[next(16)] + "\n";
    text += "const one real 1\nconst two real 2\nconst bound real " + std::to_string(1 + next(3)) + "\n";
    for (int s = 0; s < 3; ++s) text += "const start" + std::to_string(s) + " real " + std::to_string(3 + next(7)) + "\n";
    const int params = 1 + static_cast<int>(next(2));
    auto expression = [&](int operands, const std::function<void()>& leaf) {
        int depth = 0, pushed = 0;
        while (pushed < operands || depth > 1) {
            if (pushed < operands && (depth < 2 || next(2))) {
                leaf();
                ++pushed;
                ++depth;
            } else {
                text += std::string(" ") + ops[next(5)] + "\n";
                --depth;
            }
        }
    };
    auto simple = [&] {
        if (next(3)) text += params == 2 && next(2) ? " LOCAL b\n" : " LOCAL a\n";
        else text += " CONST c" + std::to_string(next(5)) + "\n";
    };
    // One call: the first argument brings a down, the second is any value.
    auto call = [&] {
        text += " LOCAL a\n" + std::string(next(2) ? " CONST one\n" : " CONST two\n") + " SUB\n";
        if (params == 2) {
            const unsigned second = next(4);
            if (second < 2) {
                expression(2, simple);
            } else if (second == 2) {
                text += " CONST c" + std::to_string(next(5)) + "\n";
            } else {
                // A parameter passed on: bound by reference.
                text += next(2) ? " LOCAL b\n" : " LOCAL a\n";
            }
        }
        text += " CALL R\n";
    };
    text += "function MAIN -1 x y z\n LINE 1\n";
    if (hideErrors) text += " HIDEERR\n";
    const char* const vars[] = {"x", "y", "z"};
    for (int s = 0; s < 3; ++s) {
        text += " LINE " + std::to_string(2 + s) + "\n CONST start" + std::to_string(s) + "\n";
        if (params == 2) text += " CONST c" + std::to_string(next(5)) + "\n";
        text += " CALL R\n ASSIGN " + std::string(vars[s]) + "\n";
    }
    text += " LINE 6\n OUTPREC 17\n LOCAL x\n LOCAL y\n LOCAL z\n PRINT 3\n END\n";
    text += "function R " + std::to_string(params) + " R" + (next(3) ? ":real" : "") + " a" +
            (params == 2 ? " b" : "") + "\n";
    if (next(2)) text += " LINE 10\n";
    text += " BIND " + std::to_string(params) + "\n LINE 11\n";
    // The base case.
    const bool below = next(2);
    text += std::string(" LOCAL a\n CONST bound\n ") + (below ? "LT" : "GE") + "\n " + (below ? "JF" : "JT") +
            " @rec\n";
    if (next(2)) text += " LINE 12\n";
    expression(1 + static_cast<int>(next(3)), simple);
    text += " RETV\n@rec:\n LINE 13\n";
    // A test of b (NaN now and then), or of a, on the way to the
    // recursive case; one of its ways may return nothing.
    if (next(2)) {
        text += std::string(params == 2 ? " LOCAL b\n" : " LOCAL a\n") + " CONST c" + std::to_string(next(5)) +
                "\n " + tests[next(6)] + "\n JF @deep\n LINE 14\n";
        if (next(5) == 0) {
            text += " RET\n";
        } else {
            expression(1 + static_cast<int>(next(2)), simple);
            text += " RETV\n";
        }
        text += "@deep:\n LINE 15\n";
    }
    if (next(4) == 0) text += " JUMP @on\n LINE 16\n@on:\n";
    const int calls = 1 + static_cast<int>(next(3));
    expression(calls + static_cast<int>(next(2)), [&, made = 0]() mutable {
        if (made < calls) {
            call();
            ++made;
        } else {
            simple();
        }
    });
    text += " RETV\n LINE 17\n RET\n";
    return text;
}

// The memory one recursion copy of R in `text` is charged.
int64_t copyFootprint(const std::string& text) {
    TestRun t(text);
    return t.module->functions[1]->recursionFootprint();
}

}  // namespace

TEST(BodyPlans, RandomRecursionRunsAsEnteredCallsRunIt) {
    // From a fixed seed: with errors stopping the run and hidden, a budget
    // that ends deep recursions with a stack error or room for all, slices
    // ending after a few line marks or never, a clock read now and then
    // or at every line mark.
    unsigned seed = 4711;
    int plans = 0;
    for (int program = 0; program < 100; ++program) {
        const std::string text = randomRecursion(seed, program % 2 == 1);
        const int64_t footprint = copyFootprint(text);
        const int64_t budget = program % 4 == 2 ? footprint * (2 + program % 7) : 0;
        const int64_t step = program % 3 == 0 ? 0 : 20 + program % 40;
        const bool spaced = program % 5 != 4;
        const PlanOutcome plan = planOutcome(text, Way::Plan, budget, step, spaced, &plans);
        const PlanOutcome entered = planOutcome(text, Way::Entered, budget, step, spaced);
        EXPECT_EQ(plan.result, entered.result) << text;
        EXPECT_EQ(plan.out, entered.out) << text;
        EXPECT_EQ(plan.errorLine, entered.errorLine) << text;
        EXPECT_EQ(plan.errorName, entered.errorName) << text;
        EXPECT_EQ(plan.bytesAfter, 0) << text;
        EXPECT_EQ(entered.bytesAfter, 0) << text;
        ASSERT_EQ(plan.stacks.size(), entered.stacks.size()) << text;
        for (std::size_t i = 0; i < plan.stacks.size(); ++i)
            ASSERT_EQ(plan.stacks[i], entered.stacks[i]) << "slice " << i << "\n" << text;
        // The general path reads the clock at other marks: its slices end
        // elsewhere, its results do not.
        const PlanOutcome general = planOutcome(text, Way::General, budget, step, spaced);
        EXPECT_EQ(plan.result, general.result) << text;
        EXPECT_EQ(withoutNanSigns(plan.out), withoutNanSigns(general.out)) << text;
        EXPECT_EQ(plan.errorLine, general.errorLine) << text;
        EXPECT_EQ(plan.errorName, general.errorName) << text;
    }
    // Most of the functions had a plan: the plans were run.
    EXPECT_GT(plans, 60);
}

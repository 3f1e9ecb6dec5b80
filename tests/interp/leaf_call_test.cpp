// Calls of leaf functions computed on the quick path without entering them,
// against the same calls entered (the executor's leafCalls off) and against
// the general path: the same output, result, error, line and name, the same
// last line of every function and kind of its result variable; which code
// is a leaf; breakpoints in a leaf still stop the run inside it.
#include "loop_helpers.h"

#include "foundation/qmemory.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexstack.h"
#include "interp/qleafcall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

struct LeafSpacedClock : FakeClock {
    bool readingsMayBeSpaced() const override { return true; }
};

enum class CallWay { Leaf, Entered, General };

struct LeafOutcome {
    int result = 0;
    std::string out;
    int errorLine = 0;
    std::string errorName;
    std::vector<int> lines;  // each function's last line
    std::vector<int> kinds;  // each function's result-variable kind
    // Each function's own locals: value (bits) and change mark, or "-"
    // when it holds none.
    std::vector<std::string> locals;
    // The same with every NaN as "nan": the general path's operators may
    // give a NaN of the other sign (see expectSameOnEveryWay).
    std::vector<std::string> localsAnyNan;
    bool operator==(const LeafOutcome& o) const {
        return result == o.result && out == o.out && errorLine == o.errorLine && errorName == o.errorName &&
               lines == o.lines && kinds == o.kinds && locals == o.locals;
    }
};

struct LeafRun : TestRun {
    LeafSpacedClock spaced;
    LeafRun(const std::string& text, CallWay way) : TestRun(text) {
        spaced.step = 1;
        ex.clock = &spaced;
        for (int i = 0; i < module->functionCount; ++i)
            if (module->functions[i]->operandStack) module->functions[i]->operandStack->fillPools();
        ex.quickScalars = way != CallWay::General;
        ex.leafCalls = way == CallWay::Leaf;
    }
};

LeafOutcome leafOutcome(const std::string& text, CallWay way, int* leaves = nullptr) {
    LeafRun t(text, way);
    LeafOutcome o;
    o.result = t.run(100000);
    o.out = t.out();
    o.errorLine = t.ex.errorLine;
    o.errorName = t.ex.latchedVarName ? t.ex.latchedVarName : "";
    for (int i = 1; i < t.module->functionCount; ++i) {
        qExFunction* f = t.module->functions[i];
        o.lines.push_back(f->line);
        o.kinds.push_back(f->vars && f->varCount > 0 && f->vars[0] ? f->vars[0]->kind : -1);
        for (int v = f->paramCount + 1; f->vars && v < f->varCount; ++v) {
            const qVar* x = f->vars[v];
            if (!x || x->type != VT_REAL || x->rank != 0 || !x->data) {
                o.locals.push_back("-");
                o.localsAnyNan.push_back("-");
                continue;
            }
            const double value = x->data->realValue();
            uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            const std::string mark = (x->flags & VF_CHANGED) ? " changed" : "";
            o.locals.push_back(std::to_string(bits) + mark);
            o.localsAnyNan.push_back((std::isnan(value) ? std::string("nan") : std::to_string(bits)) + mark);
        }
        if (leaves && qLeafPlanOf(*f)) ++*leaves;
    }
    return o;
}

void expectSameOnEveryWay(const std::string& text, int* leaves) {
    const LeafOutcome leaf = leafOutcome(text, CallWay::Leaf, leaves);
    const LeafOutcome entered = leafOutcome(text, CallWay::Entered);
    const LeafOutcome general = leafOutcome(text, CallWay::General);
    EXPECT_EQ(leaf, entered) << text << "\nleaf: " << leaf.result << " line " << leaf.errorLine << " "
                             << leaf.errorName << " " << leaf.out << "\nentered: " << entered.result << " line "
                             << entered.errorLine << " " << entered.errorName << " " << entered.out;
    EXPECT_EQ(leaf.result, general.result) << text;
    // The general path's operators may give a NaN of the other sign than
    // the quick instructions' (entered or computed alike); printed, a NaN
    // has no sign, so the outputs are the same.
    EXPECT_EQ(leaf.out, general.out) << text;
    EXPECT_EQ(leaf.errorLine, general.errorLine) << text;
    EXPECT_EQ(leaf.errorName, general.errorName) << text;
    EXPECT_EQ(leaf.lines, general.lines) << text;
    EXPECT_EQ(leaf.localsAnyNan, general.localsAnyNan) << text;
}

// A random program whose functions L1 (one parameter), L2 (two) and L3
// (three) return random expressions of their parameters and of constants
// (zeros, infinities, NaN, huge and tiny values: overflow, division by
// zero and invalid operations happen), with or without line marks, typed
// real or untyped; MAIN loops over statements that add calls of them to
// its variables, the arguments being its variables, constants and
// expressions (temporaries), calls nested in calls. With `hideErrors` an
// error does not stop the run. With `withLocals` a function may first
// assign expressions to its locals t and u (a later one may read an
// earlier one) and return an expression that reads them.
std::string randomLeafProgram(unsigned& seed, bool hideErrors, bool withLocals = false) {
    auto next = [&](std::size_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % static_cast<unsigned>(n);
    };
    const char* const values[] = {"0", "-0", "1.5", "-2", "3", "1e200", "-1e-200", "0.25", "1e308", "7",
                                  "inf", "nan", "5e-324", "10"};
    const char* const ops[] = {"ADD", "SUB", "MUL", "DIV", "MOD"};
    std::string text;
    for (int c = 0; c < 5; ++c) text += "const c" + std::to_string(c) + " real " + values[next(14)] + "\n";
    text += "const one real 1\nconst rounds real 4\n";
    auto expression = [&](int operands, auto&& leaf) {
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
    auto constant = [&] { text += " CONST c" + std::to_string(next(5)) + "\n"; };
    const char* const vars[] = {"x", "y", "z"};
    std::function<void(int)> mainLeaf = [&](int nesting) {
        const unsigned kind = next(nesting < 2 ? 7 : 3);
        if (kind == 0) {
            text += std::string(" LOCAL ") + vars[next(3)] + "\n";
        } else if (kind < 3) {
            constant();
        } else {
            const int params = 1 + static_cast<int>(kind - 3) % 3;
            for (int p = 0; p < params; ++p) {
                if (next(3) == 0) expression(2, [&] { mainLeaf(nesting + 1); });
                else mainLeaf(nesting + 1);
            }
            text += " CALL L" + std::to_string(params) + "\n";
        }
    };
    text += "function MAIN -1 x y z i\n LINE 1\n";
    if (hideErrors) text += " HIDEERR\n";
    text += " CONST c0\n ASSIGN x\n CONST c1\n ASSIGN y\n CONST c2\n ASSIGN z\n CONST one\n ASSIGN i\n"
            "@top:\n LOCAL i\n CONST rounds\n GT\n JT @done\n";
    int line = 10;
    const int statements = 1 + static_cast<int>(next(4));
    for (int s = 0; s < statements; ++s) {
        if (next(3)) text += " LINE " + std::to_string(line++) + "\n";
        expression(1 + static_cast<int>(next(3)), [&] { mainLeaf(0); });
        const char* const assigns[] = {"ASSIGN", "ADDTO", "SUBTO"};
        text += std::string(" ") + assigns[next(3)] + " " + vars[next(3)] + "\n";
    }
    text += " SLICE\n CONST one\n ADDTO i\n JUMP @top\n@done:\n LINE 2\n OUTPREC 17\n LOCAL x\n LOCAL y\n"
            " LOCAL z\n PRINT 3\n END\n";
    const char* const params[] = {"a", "b", "c"};
    for (int k = 1; k <= 3; ++k) {
        const std::string name = "L" + std::to_string(k);
        text += "function " + name + " " + std::to_string(k) + " " + name + (next(4) ? ":real" : "");
        for (int p = 0; p < k; ++p) text += std::string(" ") + params[p];
        if (withLocals) text += " t u";
        text += "\n";
        const int lineAt = 20 + 10 * k;
        if (next(2)) text += " LINE " + std::to_string(lineAt) + "\n";
        text += " BIND " + std::to_string(k) + "\n";
        for (int m = static_cast<int>(next(3)); m > 0; --m) text += " LINE " + std::to_string(lineAt + m) + "\n";
        // The locals assigned so far (t, then u), which later expressions
        // may read.
        int assigned = 0;
        auto operand = [&] {
            const unsigned pick = next(assigned > 0 ? 4 : 3);
            if (pick == 3) text += std::string(" LOCAL ") + (next(static_cast<std::size_t>(assigned)) ? "u" : "t") + "\n";
            else if (pick) text += std::string(" LOCAL ") + params[next(static_cast<std::size_t>(k))] + "\n";
            else constant();
        };
        for (int a = withLocals ? static_cast<int>(next(3)) : 0; a > 0; --a) {
            expression(1 + static_cast<int>(next(4)), operand);
            const bool toU = assigned > 0 && next(2);
            text += std::string(" ASSIGN ") + (toU ? "u" : "t") + "\n";
            if (assigned == 0 || (assigned == 1 && toU)) ++assigned;
            if (next(2)) text += " LINE " + std::to_string(lineAt + 5 + a) + "\n";
        }
        expression(1 + static_cast<int>(next(5)), operand);
        text += " RETV\n RET\n";
    }
    return text;
}

}  // namespace

TEST(LeafCalls, RandomLeafProgramsRunAsEnteredCallsRunThem) {
    // From a fixed seed, with errors stopping the run and hidden: computing
    // a leaf's call leaves everything as entering it does.
    unsigned seed = 2718;
    int leaves = 0;
    for (int program = 0; program < 300; ++program)
        expectSameOnEveryWay(randomLeafProgram(seed, program % 2 == 1), &leaves);
    // Most of the functions were leaves: the computed calls were tried.
    EXPECT_GT(leaves, 300);
}

TEST(LeafCalls, LeavesThatAssignTheirOwnLocalsRunAsEnteredCallsRunThem) {
    // The same with functions that assign expressions to their own locals
    // before they return: the locals hold what the assignments would have
    // left, changed, whichever way the calls ran.
    unsigned seed = 31415;
    int leaves = 0;
    for (int program = 0; program < 300; ++program)
        expectSameOnEveryWay(randomLeafProgram(seed, program % 2 == 1, true), &leaves);
    EXPECT_GT(leaves, 300);
}

TEST(LeafCalls, LeafCallsInsideWholeStatementsRunAsEnteredCallsRunThem) {
    // Statements that hold calls of leaves run whole as the loop's plans
    // (a comparison and its jump, an element stored, element reads as
    // arguments, three parameters, four calls, calls nested in calls), and
    // statements the plans leave alone (five calls, a call of a function
    // that is not a leaf, a result that overflows after the calls): each as
    // the same calls entered and the general path run it.
    const char* const statements[] = {
        " LOCAL i\n CALL L1\n CONST three\n GT\n JF @s\n CONST one\n ADDTO s\n@s:\n",
        " LOCAL s\n CALL L1\n LOCAL i\n CALL L1\n LT\n JT @s\n CONST one\n SUBTO s\n@s:\n",
        " LOCAL i\n INDEX 1\n LOCAL i\n CALL L1\n CONST half\n MUL\n ASSIGNIDX v\n",
        " LOCAL s\n LOCAL i\n INDEX 1\n INDEXED v\n CALL L1\n ADD\n ASSIGN s\n",
        " LOCAL s\n LOCAL i\n CONST half\n LOCAL s\n CALL L3\n ADD\n ASSIGN s\n",
        " LOCAL i\n CALL L1\n LOCAL i\n CONST half\n CALL L2\n ADD\n LOCAL s\n CALL L1\n ADD\n LOCAL i\n"
        " CALL L1\n ADD\n ADDTO s\n",
        " LOCAL i\n CALL L1\n LOCAL i\n CONST half\n CALL L2\n ADD\n LOCAL s\n CALL L1\n ADD\n LOCAL i\n"
        " CALL L1\n ADD\n LOCAL i\n CALL L1\n ADD\n ADDTO s\n",
        " LOCAL s\n LOCAL i\n CONST half\n CALL L2\n CALL L1\n LOCAL i\n CONST one\n ADD\n CALL L1\n"
        " CONST half\n CALL L2\n ADD\n ASSIGN s\n",
        " LOCAL s\n LOCAL i\n CALL L1\n ADD\n LOCAL i\n CALL NL\n ADD\n ASSIGN s\n",
        " LOCAL i\n CALL L1\n CONST big\n MUL\n LOCAL s\n ADD\n ASSIGN s\n",
        " LOCAL i\n CONST zero\n CALL L2\n CONST one\n CALL L2\n ASSIGN s\n",
    };
    int leaves = 0;
    for (const char* statement : statements) {
        for (bool hideErrors : {false, true}) {
            const std::string text =
                std::string("const zero real 0\nconst one real 1\nconst half real 0.5\nconst three real 3\n"
                            "const big real 1e306\nconst n real 6\nconst vec reals 1 2 3 4 5 6\n"
                            "function MAIN -1 s i v\n LINE 1\n") +
                (hideErrors ? " HIDEERR\n" : "") +
                " CONST zero\n ASSIGN s\n CONST vec\n ASSIGN v\n CONST one\n ASSIGN i\n"
                "@top:\n LOCAL i\n CONST n\n GT\n JT @done\n LINE 2\n" +
                statement +
                " CONST one\n ADDTO i\n JUMP @top\n@done:\n LINE 3\n OUTPREC 17\n LOCAL s\n LOCAL v\n PRINT 2\n"
                " END\n"
                "function L1 1 L1:real a\n LINE 10\n BIND 1\n LINE 11\n LOCAL a\n CONST half\n MUL\n CONST one\n"
                " ADD\n RETV\n"
                "function L2 2 L2:real a b\n BIND 2\n LOCAL a\n LOCAL b\n DIV\n CONST one\n SUB\n RETV\n"
                "function L3 3 L3 a b c\n LINE 30\n BIND 3\n LOCAL a\n LOCAL b\n MUL\n LOCAL c\n SUB\n RETV\n"
                "function NL 1 NL:real a\n LINE 40\n BIND 1\n LINE 41\n LOCAL a\n RETV\n";
            expectSameOnEveryWay(text, &leaves);
        }
    }
    EXPECT_GT(leaves, 0);
}

TEST(LeafCalls, WhichCodeIsALeaf) {
    struct Case {
        const char* body;  // the function's code after its header line
        const char* header;
        bool leaf;
    };
    const Case cases[] = {
        {" BIND 1\n LINE 5\n LOCAL a\n CONST h\n MUL\n CONST one\n ADD\n RETV\n RET\n", "F 1 F:real a", true},
        {" LINE 4\n BIND 2\n LINE 5\n LOCAL a\n LOCAL b\n MOD\n RETV\n", "F 2 F:real a b", true},
        {" BIND 1\n LOCAL a\n LOCAL a\n SUB\n RETV\n", "F 1 F a", true},
        // A lone parameter, a power, a negation, a call, a local of its own,
        // an assignment, a jump, parameters left unbound, none at all.
        {" BIND 1\n LINE 5\n LOCAL a\n RETV\n", "F 1 F:real a", false},
        {" BIND 1\n LOCAL a\n CONST h\n POW\n RETV\n", "F 1 F:real a", false},
        {" BIND 1\n LOCAL a\n NEG\n CONST h\n ADD\n RETV\n", "F 1 F:real a", false},
        {" BIND 1\n LOCAL a\n CALL G\n CONST h\n ADD\n RETV\n", "F 1 F:real a", false},
        {" BIND 1\n LOCAL a\n LOCAL t\n ADD\n RETV\n", "F 1 F:real a t", false},
        {" BIND 1\n LOCAL a\n CONST h\n ADDTO a\n LOCAL a\n CONST h\n ADD\n RETV\n", "F 1 F:real a", false},
        {" BIND 1\n LINE 5\n LOCAL a\n CONST h\n LT\n JF @x\n@x:\n LOCAL a\n CONST h\n ADD\n RETV\n",
         "F 1 F:real a", false},
        {" BIND 1\n LOCAL a\n LOCAL b\n ADD\n RETV\n", "F 2 F:real a b", false},
        {" LINE 5\n CONST h\n CONST one\n ADD\n RETV\n", "F 0 F:real", false},
        // Locals of its own assigned before they are read, with line marks
        // between the statements; a local read before it is assigned, a
        // parameter assigned, a local returned alone, an assignment with
        // more than its value on the stack.
        {" BIND 2\n LOCAL a\n LOCAL b\n MUL\n ASSIGN t\n LINE 6\n LOCAL t\n CONST one\n ADD\n RETV\n",
         "F 2 F:real a b t", true},
        {" BIND 1\n LOCAL a\n ASSIGN t\n LOCAL t\n CONST h\n MUL\n ASSIGN u\n LOCAL u\n LOCAL t\n SUB\n RETV\n",
         "F 1 F a t u", true},
        {" BIND 1\n LOCAL t\n CONST one\n ADD\n ASSIGN t\n LOCAL t\n CONST one\n ADD\n RETV\n", "F 1 F:real a t",
         false},
        {" BIND 1\n LOCAL a\n CONST h\n MUL\n ASSIGN a\n LOCAL a\n CONST one\n ADD\n RETV\n", "F 1 F:real a", false},
        {" BIND 1\n LOCAL a\n CONST h\n MUL\n ASSIGN t\n LOCAL t\n RETV\n", "F 1 F:real a t", false},
        {" BIND 1\n LOCAL a\n LOCAL a\n ASSIGN t\n CONST one\n ADD\n RETV\n", "F 1 F:real a t", false},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("const h real 0.5\nconst one real 1\nfunction MAIN -1\n LINE 1\n END\n"
                                             "function G 1 G:real a\n BIND 1\n LOCAL a\n RETV\n"
                                             "function ") +
                                 c.header + "\n" + c.body;
        TestRun t(text);
        qExFunction* f = t.module->functions[2];
        EXPECT_EQ(qLeafPlanOf(*f) != nullptr, c.leaf) << text;
        // Asked again, the same answer from what was kept.
        EXPECT_EQ(qLeafPlanOf(*f) != nullptr, c.leaf) << text;
    }
}

TEST(LeafCalls, ABreakpointInALeafStopsTheRunInsideIt) {
    // With breakpoints set the calls are entered: a breakpoint on the leaf's
    // line ends the slice there, with the leaf the current instance.
    const std::string text =
        "const zero real 0\nconst one real 1\nconst half real 0.5\nconst n real 50\n"
        "function MAIN -1 s i\n LINE 1\n CONST zero\n ASSIGN s\n CONST one\n ASSIGN i\n"
        "@top:\n LOCAL i\n CONST n\n GT\n JT @done\n LINE 2\n LOCAL s\n LOCAL i\n CALL F\n ADD\n ASSIGN s\n"
        " CONST one\n ADDTO i\n JUMP @top\n@done:\n LINE 3\n END\n"
        "function F 1 F:real x\n LINE 10\n BIND 1\n LINE 11\n LOCAL x\n CONST half\n MUL\n CONST one\n ADD\n"
        " RETV\n";
    struct AtLine : qRunHost {
        int asked = 0;
        void pumpOneMessage() override {}
        bool stopsAtLine(const qExModule*, int32_t l) override {
            ++asked;
            return l == 11 && asked > 40;
        }
    };
    TestRun t(text);
    for (int i = 0; i < t.module->functionCount; ++i)
        if (t.module->functions[i]->operandStack) t.module->functions[i]->operandStack->fillPools();
    t.ex.clock = &qSteadyClock();
    AtLine host;
    t.ex.host = &host;
    t.ex.lineStops = true;
    int r = 0;
    for (int k = 0; k < 100000; ++k) {
        r = t.step();
        if (r != 0 || t.state == 3 || t.ex.currentInstance == t.module->functions[1]) break;
    }
    EXPECT_EQ(r, 0);
    EXPECT_GT(host.asked, 40);
    EXPECT_EQ(t.ex.currentInstance, t.module->functions[1]);
    EXPECT_EQ(t.ex.currentInstance->line, 11);
    // Without the breakpoints the rest runs on, computed, to the same sum.
    t.ex.lineStops = false;
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.state, 3);
    double s = 0;
    for (int i = 1; i <= 50; ++i) s += i * 0.5 + 1;
    EXPECT_EQ(t.real("s"), s);
}

TEST(LeafCalls, ABreakpointInALeafCalledFromAWholeStatementStopsTheRunInsideIt) {
    // The statement calling the leaf is one the loop's plans run whole, and
    // the clock lets line marks pass: with breakpoints set the call is still
    // entered, and a breakpoint on the leaf's line stops the run there.
    const std::string text =
        "const zero real 0\nconst one real 1\nconst half real 0.5\nconst n real 200\n"
        "function MAIN -1 s i\n LINE 1\n CONST zero\n ASSIGN s\n CONST one\n ASSIGN i\n"
        "@top:\n LOCAL i\n CONST n\n GT\n JT @done\n LINE 2\n LOCAL s\n LOCAL i\n CALL F\n ADD\n ASSIGN s\n"
        " CONST one\n ADDTO i\n JUMP @top\n@done:\n LINE 3\n END\n"
        "function F 1 F:real x\n LINE 10\n BIND 1\n LINE 11\n LOCAL x\n CONST half\n MUL\n CONST one\n ADD\n"
        " RETV\n";
    struct AtLeafLine : qRunHost {
        int asked = 0;
        void pumpOneMessage() override {}
        bool stopsAtLine(const qExModule*, int32_t l) override { return l == 11 && ++asked > 100; }
    };
    LeafRun t(text, CallWay::Leaf);
    AtLeafLine host;
    t.ex.host = &host;
    t.ex.lineStops = true;
    int r = 0;
    for (int k = 0; k < 100000; ++k) {
        r = t.step();
        if (r != 0 || t.state == 3 || t.ex.currentInstance == t.module->functions[1]) break;
    }
    EXPECT_EQ(r, 0);
    EXPECT_GT(host.asked, 100);
    ASSERT_EQ(t.ex.currentInstance, t.module->functions[1]);
    EXPECT_EQ(t.ex.currentInstance->line, 11);
    t.ex.lineStops = false;
    EXPECT_EQ(t.run(100000), 0);
    EXPECT_EQ(t.state, 3);
    double s = 0;
    for (int i = 1; i <= 200; ++i) s += i * 0.5 + 1;
    EXPECT_EQ(t.real("s"), s);
}

TEST(LeafCalls, AComputedCallAllocatesNothingAndLeavesThePoolsWhole) {
    // A thousand computed calls with temporaries and constants as
    // arguments, a pause, a thousand more: once warm, no allocation, and
    // every pooled temporary back where it was.
    const std::string text =
        "const zero real 0\nconst one real 1\nconst half real 0.5\nconst n real 1000\n"
        "function MAIN -1 s i r\n LINE 1\n CONST zero\n ASSIGN s\n CONST zero\n ASSIGN r\n"
        "@again:\n CONST one\n ASSIGN i\n"
        "@top:\n LOCAL i\n CONST n\n GT\n JT @done\n LINE 3\n LOCAL s\n LOCAL i\n CONST one\n ADD\n CONST half\n"
        " CALL G\n ADD\n ASSIGN s\n CONST one\n ADDTO i\n JUMP @top\n"
        "@done:\n LINE 4\n CONST one\n ADDTO r\n PAUSE\n LOCAL r\n CONST one\n GT\n JF @again\n LINE 5\n END\n"
        "function G 2 G:real x y\n BIND 2\n LINE 20\n LOCAL x\n LOCAL y\n MUL\n CONST one\n SUB\n RETV\n";
    LeafRun t(text, CallWay::Leaf);
    EXPECT_EQ(t.run(100000), 0);
    EXPECT_EQ(t.state, 4);
    qExStack& st = *t.module->functions[0]->operandStack;
    const int realsBefore = st.realTop;
    const unsigned long long before = qMemAllocationCount();
    EXPECT_EQ(t.run(100000), 0);
    EXPECT_EQ(t.state, 4);
    EXPECT_EQ(qMemAllocationCount() - before, 0u);
    EXPECT_EQ(st.realTop, realsBefore);
    EXPECT_EQ(st.top, -1);
    double s = 0;
    for (int round = 0; round < 2; ++round)
        for (int i = 1; i <= 1000; ++i) s = s + ((i + 1.0) * 0.5 - 1);
    EXPECT_EQ(t.real("s"), s);
    EXPECT_EQ(t.module->functions[1]->line, 20);
    ASSERT_NE(qLeafPlanOf(*t.module->functions[1]), nullptr);
}

// The loop's quick path for real scalars against its general path: the
// same programs run with the quick path on and off must print the same,
// end with the same result and latch the same error, line and name, over
// the edge cases of double arithmetic (signed zeros, infinities, NaN,
// overflow, division by zero) and the sticky floating-point flags.
#include "loop_helpers.h"

#include "foundation/qmemory.h"
#include "interp/qelementbuiltins.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "interp/qexstack.h"
#include "interp/qquickplan.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// 1, 3 and 4 also index the vector v (3 elements) and the matrix m (3 by
// 3): inside, at the end and one past it.
const char* const kValues[] = {"0",   "-0",  "1.5", "-2",   "1e308", "-1e308", "5e-324",
                               "inf", "-inf", "nan", "1",   "3",     "4"};

std::string constants(const char* a, const char* b) {
    return std::string("const a real ") + a + "\nconst b real " + b +
           "\nconst one real 1\nconst zero real 0\nconst vec reals 1 2 3\n"
           "const mat matrix 3 3 1 2 3 4 5 6 7 8 9\n";
}

struct Outcome {
    int result = 0;
    std::string out;
    int errorLine = 0;
    std::string errorName;
    bool operator==(const Outcome& o) const {
        return result == o.result && out == o.out && errorLine == o.errorLine && errorName == o.errorName;
    }
};

// The pools filled as a run's reset fills them: the quick path takes its
// results from there.
void prepare(TestRun& t, bool quick) {
    for (int i = 0; i < t.module->functionCount; ++i)
        if (t.module->functions[i]->operandStack) t.module->functions[i]->operandStack->fillPools();
    t.ex.quickScalars = quick;
}

Outcome runWith(const std::string& text, bool quick) {
    TestRun t(text);
    prepare(t, quick);
    Outcome o;
    o.result = t.run();
    o.out = t.out();
    o.errorLine = t.ex.errorLine;
    o.errorName = t.ex.latchedVarName ? t.ex.latchedVarName : "";
    return o;
}

void expectSamePaths(const std::string& text) {
    const Outcome quick = runWith(text, true);
    const Outcome general = runWith(text, false);
    EXPECT_EQ(quick.result, general.result) << text;
    EXPECT_EQ(quick.out, general.out) << text;
    EXPECT_EQ(quick.errorLine, general.errorLine) << text;
    EXPECT_EQ(quick.errorName, general.errorName) << text;
}

// Each body runs after the two constants a and b, with x and y locals;
// statements are separated by line marks so that errors latch per line.
const char* const kBodies[] = {
    // fused push and operator, result assigned
    "CONST a\n CONST b\n ADD\n ASSIGN x\n",
    "CONST a\n CONST b\n SUB\n ASSIGN x\n",
    "CONST a\n CONST b\n MUL\n ASSIGN x\n",
    "CONST a\n CONST b\n DIV\n ASSIGN x\n",
    // both operands on the stack, the right one a temporary
    "CONST a\n CONST b\n CONST one\n MUL\n ADD\n ASSIGN x\n",
    "CONST a\n CONST b\n CONST one\n MUL\n DIV\n ASSIGN x\n",
    // a temporary left operand computes in place
    "CONST a\n CONST one\n MUL\n CONST b\n MUL\n ASSIGN x\n",
    "CONST a\n CONST one\n MUL\n CONST b\n DIV\n ASSIGN x\n",
    // compound assignments, fused and with a temporary value
    "CONST a\n ASSIGN x\n LINE 2\n CONST b\n ADDTO x\n",
    "CONST a\n ASSIGN x\n LINE 2\n CONST b\n SUBTO x\n",
    "CONST a\n ASSIGN x\n LINE 2\n CONST b\n MULTO x\n",
    "CONST a\n ASSIGN x\n LINE 2\n CONST b\n CONST one\n MUL\n DIVTO x\n",
    // comparisons with and without a following jump; an ordered
    // comparison with a NaN leaves its flag to the next arithmetic
    "CONST a\n CONST b\n GT\n JF @l\n CONST one\n ASSIGN y\n@l:\n CONST one\n CONST one\n ADD\n ASSIGN x\n",
    "CONST a\n CONST b\n LT\n JT @l\n CONST one\n ASSIGN y\n@l:\n CONST one\n CONST one\n ADD\n ASSIGN x\n",
    "CONST a\n CONST b\n GE\n JF @l\n CONST one\n ASSIGN y\n@l:\n CONST one\n CONST one\n ADD\n ASSIGN x\n",
    "CONST a\n CONST b\n LE\n JT @l\n CONST one\n ASSIGN y\n@l:\n CONST one\n CONST one\n ADD\n ASSIGN x\n",
    "CONST a\n CONST b\n EQ\n JF @l\n CONST one\n ASSIGN y\n@l:\n CONST one\n CONST one\n ADD\n ASSIGN x\n",
    "CONST a\n CONST b\n NE\n JF @l\n CONST one\n ASSIGN y\n@l:\n CONST one\n CONST one\n ADD\n ASSIGN x\n",
    "CONST a\n CONST one\n MUL\n CONST b\n GT\n PRINT 1\n CONST one\n CONST one\n MUL\n ASSIGN x\n",
    "CONST a\n CONST b\n CONST one\n MUL\n LE\n ASSIGN z\n",
    // whole statements of every shape: (a o b) o c, a o (b o c), four
    // variables, a program variable read, an expression added to a local
    "CONST a\n CONST b\n SUB\n CONST b\n DIV\n ASSIGN x\n",
    "CONST a\n CONST b\n CONST b\n MUL\n SUB\n ASSIGN x\n",
    "CONST a\n CONST b\n CONST one\n ADD\n CONST b\n MUL\n DIV\n ASSIGN x\n",
    "CONST a\n ASSIGN x\n LINE 2\n LOCAL x\n CONST b\n ADD\n ASSIGN y\n",
    "CONST a\n ASSIGN x\n LINE 2\n CONST b\n CONST b\n MUL\n SUBTO x\n",
    // five variables: more than one plan holds
    "CONST a\n CONST b\n CONST a\n CONST b\n CONST one\n ADD\n ADD\n ADD\n ADD\n ASSIGN x\n",
    // comparisons of expressions: (a o b) : c, a : (b o c), (a o b) : (c o d), and deeper
    "CONST a\n CONST b\n SUB\n CONST b\n GT\n JF @l\n CONST one\n ASSIGN y\n@l:\n CONST one\n ASSIGN x\n",
    "CONST a\n CONST b\n CONST one\n SUB\n LT\n JT @l\n CONST one\n ASSIGN y\n@l:\n CONST one\n ASSIGN x\n",
    "CONST a\n CONST one\n SUB\n CONST b\n CONST one\n SUB\n GT\n JF @l\n CONST one\n ASSIGN y\n@l:\n"
    " CONST one\n ASSIGN x\n",
    "CONST a\n CONST b\n CONST one\n ADD\n MUL\n CONST b\n GE\n JF @l\n CONST one\n ASSIGN y\n@l:\n"
    " CONST one\n ASSIGN x\n",
    // MOD, powers and negation, alone, in expressions and in comparisons
    "CONST a\n CONST b\n MOD\n ASSIGN x\n",
    "CONST a\n CONST b\n POW\n ASSIGN x\n",
    "CONST a\n NEG\n ASSIGN x\n",
    "CONST a\n CONST b\n NEG\n POW\n CONST one\n ADD\n ASSIGN x\n",
    "CONST a\n CONST one\n ADD\n CONST b\n MOD\n CONST zero\n EQ\n JF @l\n CONST one\n ASSIGN y\n@l:\n"
    " CONST one\n ASSIGN x\n",
    "CONST a\n CONST b\n POW\n CONST b\n NEG\n LT\n JT @l\n CONST one\n ASSIGN y\n@l:\n CONST one\n ASSIGN x\n",
    "CONST a\n ASSIGN x\n LINE 2\n CONST b\n CONST b\n MOD\n ADDTO x\n",
    // element reads and writes of a real vector and a real matrix
    "CONST a\n INDEX 1\n INDEXED v\n ASSIGN x\n",
    "CONST a\n INDEX 1\n INDEXED v\n CONST b\n MUL\n CONST one\n INDEX 1\n INDEXED v\n ADD\n ASSIGN x\n",
    "CONST a\n CONST b\n INDEX 2\n INDEXED m\n ASSIGN x\n",
    "CONST a\n INDEX 1\n CONST b\n ASSIGNIDX v\n",
    "CONST a\n INDEX 1\n CONST a\n CONST one\n SUB\n INDEX 1\n INDEXED v\n CONST b\n MUL\n ASSIGNIDX v\n",
    "CONST b\n CONST a\n INDEX 2\n CONST b\n CONST a\n INDEX 2\n INDEXED m\n NEG\n ASSIGNIDX m\n",
    "CONST a\n INDEX 1\n INDEXED v\n CONST b\n GT\n JF @l\n CONST one\n ASSIGN y\n@l:\n CONST one\n ASSIGN x\n",
    "FIRSTINDEX 0\n CONST a\n INDEX 1\n CONST b\n INDEX 1\n INDEXED v\n ASSIGNIDX v\n",
};

}  // namespace

TEST(QuickPath, SameAsGeneralPathOnEdgeCases) {
    for (const char* a : kValues) {
        for (const char* b : kValues) {
            for (const char* body : kBodies) {
                for (const char* errors : {"", "HIDEERR\n "}) {
                    // x starts defined, so that assignments to it take the
                    // quick path too (an undefined target takes the general one).
                    const std::string text = constants(a, b) + "function MAIN -1 x y z v m\n LINE 1\n OUTPREC 17\n " +
                                             errors + "CONST zero\n ASSIGN x\n CONST vec\n ASSIGN v\n CONST mat\n"
                                             " ASSIGN m\n " + body +
                                             " LINE 3\n LOCAL x\n LOCAL y\n LOCAL v\n LOCAL m\n PRINT 4\n LINE 4\n END\n";
                    expectSamePaths(text);
                }
            }
        }
    }
}

TEST(QuickPath, ErrorsOfTheQuickPath) {
    // Overflow, division by zero and an invalid operation on the quick
    // path report 1, 2 and 4, latched at their statement's line.
    struct Case {
        const char* a;
        const char* b;
        const char* op;
        int error;
    };
    const Case cases[] = {
        {"1e308", "1e308", "ADD", RTE_NUMERIC_OVERFLOW},
        {"1e308", "10", "MUL", RTE_NUMERIC_OVERFLOW},
        {"1", "0", "DIV", RTE_DIVISION_BY_ZERO},
        {"0", "0", "DIV", RTE_NUMERIC_ERROR},
        {"inf", "-inf", "ADD", RTE_NUMERIC_ERROR},
        {"inf", "1", "ADD", 0},
        {"nan", "1", "ADD", 0},
    };
    for (const Case& c : cases) {
        const std::string text = constants(c.a, c.b) + "function MAIN -1 x y z\n LINE 1\n CONST one\n ASSIGN x\n LINE 5\n CONST a\n CONST b\n " +
                                 c.op + "\n ASSIGN x\n LINE 6\n END\n";
        for (bool quick : {true, false}) {
            TestRun t(text);
            prepare(t, quick);
            EXPECT_EQ(t.run(), -c.error) << c.a << " " << c.op << " " << c.b << (quick ? " quick" : " general");
            if (c.error != 0) { EXPECT_EQ(t.ex.errorLine, 5); }
        }
    }
}

TEST(QuickPath, ALongLoopGivesTheSameSums) {
    // The benchmark's loop: every pooled temporary is taken and recycled
    // many times over, and the clock is read at the slice points.
    const std::string text = std::string(
                                 "const zero real 0\nconst one real 1\nconst half real 0.5\nconst n real 1000\n"
                                 "function MAIN -1 s i\n LINE 1\n CONST zero\n ASSIGN s\n CONST one\n ASSIGN i\n"
                                 "@top:\n LOCAL i\n CONST n\n GT\n JT @done\n LOCAL s\n LOCAL i\n CONST half\n MUL\n"
                                 " ADD\n ASSIGN s\n SLICE\n CONST one\n ADDTO i\n JUMP @top\n@done:\n LINE 2\n END\n");
    for (bool quick : {true, false}) {
        TestRun t(text);
        prepare(t, quick);
        EXPECT_EQ(t.run(100000), 0);
        EXPECT_EQ(t.real("s"), 250250.0);
        EXPECT_EQ(t.real("i"), 1001.0);
    }
}

namespace {

// A clock whose readings may be spaced, as the real one: line marks after
// whole statements pass without a reading, 128 at a time.
struct SpacedClock : FakeClock {
    bool readingsMayBeSpaced() const override { return true; }
};

struct SpacedRun : TestRun {
    SpacedClock spaced;
    SpacedRun(const std::string& text, bool quick) : TestRun(text) {
        spaced.step = 1;
        ex.clock = &spaced;
        prepare(*this, quick);
    }
};

// s = s + i * 0.5 for i = 1 .. n, with a line mark per statement; `extra`
// runs after the sum in each round.
std::string sumLoop(int n, const std::string& extra = "") {
    return "const zero real 0\nconst one real 1\nconst half real 0.5\nconst n real " + std::to_string(n) +
           "\nconst five real 5\nconst text string abc\nconst vec reals 1 2 3\nconst big real 1e300\n"
           "function MAIN -1 s i t\n LINE 1\n CONST zero\n ASSIGN s\n CONST one\n ASSIGN i\n CONST one\n ASSIGN t\n"
           "@top:\n LINE 2\n LOCAL i\n CONST n\n GT\n JT @done\n"
           " LINE 3\n LOCAL s\n LOCAL i\n CONST half\n MUL\n ADD\n ASSIGN s\n" +
           extra +
           " SLICE\n CONST one\n ADDTO i\n JUMP @top\n@done:\n LINE 9\n LOCAL s\n PRINT 1\n END\n";
}

}  // namespace

namespace {

// Runs a looping program with the quick path off and on (a clock whose
// readings may be spaced): both must print, end and fail alike.
void expectSameOnBothPaths(const std::string& text) {
    Outcome general;
    for (bool quick : {false, true}) {
        SpacedRun t(text, quick);
        Outcome o;
        o.result = t.run(100000);
        o.out = t.out();
        o.errorLine = t.ex.errorLine;
        o.errorName = t.ex.latchedVarName ? t.ex.latchedVarName : "";
        if (!quick) general = o;
        else EXPECT_EQ(o, general) << text << "\nquick: " << o.result << " line " << o.errorLine << " " << o.out
                                   << "\ngeneral: " << general.result << " line " << general.errorLine << " "
                                   << general.out;
    }
}

}  // namespace

TEST(QuickPath, WholeStatementsPassLineMarksAndStillEndSlices) {
    // Many rounds of plans in one call of the loop: the clock is read
    // every 128 marks, and the slice still ends on time.
    for (bool quick : {true, false}) {
        SpacedRun t(sumLoop(200000), quick);
        int slices = 0;
        int r = 0;
        for (int calls = 0; calls < 100000; ++calls) {
            r = t.step();
            if (r != 0 || t.state == 3) break;
            if (t.state == 2) ++slices;
        }
        EXPECT_EQ(r, 0);
        EXPECT_EQ(t.state, 3);
        EXPECT_GT(slices, 2) << (quick ? "quick" : "general");
        EXPECT_EQ(t.real("s"), 200000.0 * 200001.0 / 4);
        EXPECT_EQ(t.real("i"), 200001.0);
    }
}

TEST(QuickPath, AStatementWhoseVariableChangesKindLeavesItToTheInstructions) {
    // In round 5 a variable of a whole statement stops being a real scalar
    // (a vector, a string) or its result stops being finite: from there
    // on the instructions run it, with their results and errors.
    struct Case {
        const char* name;
        std::string extra;
        int error;
        int line;
    };
    const std::string round5 = " LINE 4\n LOCAL i\n CONST five\n EQ\n JF @skip\n LINE 5\n";
    const Case cases[] = {
        {"vector", round5 + " CONST vec\n ASSIGN s\n@skip:\n", 0, 0},
        {"string", round5 + " CONST text\n ASSIGN s\n@skip:\n", RTE_TYPE, 5},
        {"overflow", " LINE 4\n LOCAL t\n CONST big\n MUL\n ASSIGN t\n", RTE_NUMERIC_OVERFLOW, 4},
    };
    for (const Case& c : cases) {
        const std::string text = sumLoop(10, c.extra);
        Outcome general;
        for (bool quick : {false, true}) {
            SpacedRun t(text, quick);
            Outcome o;
            o.result = t.run(100000);
            o.out = t.out();
            o.errorLine = t.ex.errorLine;
            o.errorName = t.ex.latchedVarName ? t.ex.latchedVarName : "";
            if (!quick) {
                general = o;
                EXPECT_EQ(o.result, -c.error) << c.name;
                if (c.error != 0) { EXPECT_EQ(o.errorLine, c.line) << c.name; }
            } else {
                EXPECT_EQ(o, general) << c.name << ": " << o.result << " line " << o.errorLine << " " << o.out
                                      << " / " << general.result << " line " << general.errorLine << " "
                                      << general.out;
            }
        }
    }
}

TEST(QuickPath, WholeStatementsAcrossChunksOfCode) {
    // 400 statements x = x + 1 in a loop of 3 rounds: the code fills
    // several chunks, and statements and the loop's jump cross them.
    std::string body;
    for (int k = 0; k < 400; ++k) body += " LINE " + std::to_string(10 + k) + "\n LOCAL x\n CONST one\n ADD\n ASSIGN x\n";
    const std::string text = "const zero real 0\nconst one real 1\nconst three real 3\n"
                             "function MAIN -1 x i\n LINE 1\n CONST zero\n ASSIGN x\n CONST one\n ASSIGN i\n"
                             "@top:\n LOCAL i\n CONST three\n GT\n JT @done\n" +
                             body + " SLICE\n CONST one\n ADDTO i\n JUMP @top\n@done:\n LINE 2\n END\n";
    for (bool quick : {true, false}) {
        SpacedRun t(text, quick);
        EXPECT_EQ(t.run(100000), 0);
        EXPECT_EQ(t.real("x"), 1200.0) << (quick ? "quick" : "general");
        ASSERT_NE(t.module->functions[0]->code.first, nullptr);
        EXPECT_NE(t.module->functions[0]->code.first->next, nullptr);
    }
}

TEST(QuickPath, AUserBreakStopsALoopOfWholeStatementsAtItsLine) {
    for (bool quick : {true, false}) {
        SpacedRun t(sumLoop(100000000), quick);
        int r = 0;
        for (int calls = 0; calls < 10; ++calls) {
            r = t.step();
            if (r != 0 || t.state == 2) break;
        }
        ASSERT_EQ(t.state, 2);
        // The line a Stop between slices reports: the loop's, kept up to
        // date by the marks the plans passed.
        const int line = t.ex.currentInstance->line;
        EXPECT_TRUE(line == 2 || line == 3) << line;
        EXPECT_GT(t.real("i"), 10.0);
        t.ex.latchedCode = RTE_USER_BREAK;
        EXPECT_EQ(t.step(), -RTE_USER_BREAK);
        EXPECT_TRUE(t.ex.currentInstance->line == 2 || t.ex.currentInstance->line == 3);
    }
}

TEST(QuickPath, AFlagLeftUpByAnotherInstructionIsReportedByTheNextArithmetic) {
    // A built-in that leaves the overflow flag up without reporting it: the
    // next arithmetic statement reports it, plan or no plan.
    constexpr int kBuiltin = 150;
    const qBuiltinHandler installed = qExecutor::builtinHandler(kBuiltin);
    qExecutor::setBuiltinHandler(kBuiltin, [](qExecutor&) { std::feraiseexcept(FE_OVERFLOW); });
    const std::string text = constants("1", "2") +
                             "function MAIN -1 x\n LINE 1\n CONST one\n ASSIGN x\n LINE 2\n OP 150\n"
                             " LINE 3\n LOCAL x\n CONST one\n ADD\n ASSIGN x\n LINE 4\n END\n";
    for (bool quick : {true, false}) {
        TestRun t(text);
        prepare(t, quick);
        EXPECT_EQ(t.run(), -RTE_NUMERIC_OVERFLOW) << (quick ? "quick" : "general");
        EXPECT_EQ(t.ex.errorLine, 3);
    }
    qExecutor::setBuiltinHandler(kBuiltin, installed);
}

TEST(QuickPath, ALoopWithoutALineMarkStillEndsItsSlicesAndAnswersABreak) {
    // A loop that never came back would hang the test: fail it instead.
    alarm(120);
    const char* const loops[] = {
        // a jump to itself (10: GOTO 10)
        "@l:\n JUMP @l\n",
        // a plan, and the jump back that linking plans goes past
        "@l:\n CONST one\n ASSIGN x\n JUMP @l\n",
        // an instruction plans leave to the loop, then a plan and the jump
        "@l:\n OUTPREC 5\n CONST one\n ASSIGN x\n JUMP @l\n",
    };
    for (const char* loop : loops) {
        const std::string text = constants("1", "2") + "function MAIN -1 x\n LINE 1\n CONST zero\n ASSIGN x\n" +
                                 loop + " END\n";
        for (bool quick : {true, false}) {
            SpacedRun t(text, quick);
            t.spaced.step = 100;  // the second reading is past the slice's end
            EXPECT_EQ(t.step(), 0) << loop;
            EXPECT_EQ(t.state, 2) << loop;
            t.ex.latchedCode = RTE_USER_BREAK;
            EXPECT_EQ(t.step(), -RTE_USER_BREAK) << loop;
            EXPECT_EQ(t.ex.currentInstance->line, 1);
        }
    }
    alarm(0);
}

namespace {

// What a random program may hold. Every program loops three rounds over
// straight-line statements on the real scalars x, y and z: compound
// assignments of postfix expressions, and comparisons feeding jumps; with
// `arrays` also element reads and writes of a real vector v and a 2 by 3
// matrix m (indexes constant, the round counter or one past it), with
// `negation` negated operands. The values are printed at the end.
struct ProgramShape {
    std::vector<const char*> values;  // the constants c0, c1, ... draw from these
    std::vector<const char*> ops;     // binary operators of the expressions
    int constants = 4;
    int statements = 6;  // per round, 1 to this many
    int operands = 5;    // per assigned expression, 1 to this many
    bool arrays = false;
    bool negation = false;
    // Opcodes of element functions (SIN, EXP, ...) applied to operands.
    std::vector<int> functions;
};

// The next program of the shape; `seed` (a linear congruential generator)
// moves on, so that a fixed first seed gives a fixed series of programs.
std::string randomProgram(unsigned& seed, const ProgramShape& shape) {
    auto next = [&](std::size_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % static_cast<unsigned>(n);
    };
    const char* const vars[] = {"x", "y", "z"};
    const char* const compounds[] = {"ASSIGN", "ADDTO", "SUBTO", "MULTO", "DIVTO"};
    const char* const comparisons[] = {"GT", "LT", "GE", "LE", "EQ", "NE"};
    std::string text;
    auto constant = [&] { text += " CONST c" + std::to_string(next(shape.constants)) + "\n"; };
    for (int c = 0; c < shape.constants; ++c)
        text += "const c" + std::to_string(c) + " real " + shape.values[next(shape.values.size())] + "\n";
    text += "const zero real 0\nconst one real 1\nconst rounds real 3\n";
    if (shape.arrays) text += "const vec reals 0.5 -1 2 8\nconst mat matrix 2 3 1 -2 3 0.25 5 -6\n";
    text += shape.arrays ? "function MAIN -1 x y z i v m\n" : "function MAIN -1 x y z i\n";
    text += " LINE 1\n CONST c0\n ASSIGN x\n CONST c1\n ASSIGN y\n CONST c2\n ASSIGN z\n";
    if (shape.arrays) text += " CONST vec\n ASSIGN v\n CONST mat\n ASSIGN m\n";
    text += " CONST one\n ASSIGN i\n@top:\n LOCAL i\n CONST rounds\n GT\n JT @done\n";
    // An index: a constant, the round counter or one past it.
    auto index = [&]() {
        switch (next(4)) {
        case 0: text += " LOCAL i\n"; break;
        case 1: text += " LOCAL i\n CONST one\n ADD\n"; break;
        default: constant(); break;
        }
    };
    auto element = [&](bool matrix) {
        index();
        if (matrix) index();
        text += matrix ? " INDEX 2\n" : " INDEX 1\n";
    };
    auto expression = [&](int operands) {
        int depth = 0, pushed = 0;
        while (pushed < operands || depth > 1) {
            if (pushed < operands && (depth < 2 || next(2))) {
                switch (next(shape.arrays ? 5 : 2)) {
                case 0: text += std::string(" LOCAL ") + vars[next(3)] + "\n"; break;
                case 1:
                    if (shape.arrays) {
                        const bool matrix = next(2);
                        element(matrix);
                        text += matrix ? " INDEXED m\n" : " INDEXED v\n";
                        break;
                    }
                    [[fallthrough]];
                default: constant(); break;
                }
                if (shape.negation && next(6) == 0) text += " NEG\n";
                if (!shape.functions.empty() && next(3) == 0)
                    text += " OP " + std::to_string(shape.functions[next(shape.functions.size())]) + "\n";
                ++pushed;
                ++depth;
            } else {
                text += std::string(" ") + shape.ops[next(shape.ops.size())] + "\n";
                --depth;
            }
        }
    };
    int line = 10;
    int label = 0;
    const int statements = 1 + static_cast<int>(next(shape.statements));
    for (int s = 0; s < statements; ++s) {
        if (next(2)) text += " LINE " + std::to_string(line++) + "\n";
        const unsigned form = next(shape.arrays ? 5 : 4);
        if (form == 0) {
            expression(1 + static_cast<int>(next(2)));
            expression(1 + static_cast<int>(next(2)));
            const std::string l = "@s" + std::to_string(label++);
            text += std::string(" ") + comparisons[next(6)] + "\n " + (next(2) ? "JT " : "JF ") + l + "\n";
            text += " CONST one\n ADDTO z\n" + l + ":\n";
        } else if (form == 1 && shape.arrays) {
            const bool matrix = next(2);
            element(matrix);
            expression(1 + static_cast<int>(next(shape.operands - 1)));
            text += matrix ? " ASSIGNIDX m\n" : " ASSIGNIDX v\n";
        } else {
            expression(1 + static_cast<int>(next(shape.operands)));
            text += std::string(" ") + compounds[next(5)] + " " + vars[next(3)] + "\n";
        }
    }
    text += " SLICE\n CONST one\n ADDTO i\n JUMP @top\n@done:\n LINE 2\n OUTPREC 17\n LOCAL x\n LOCAL y\n LOCAL z\n";
    text += shape.arrays ? " LOCAL v\n LOCAL m\n PRINT 5\n END\n" : " PRINT 3\n END\n";
    return text;
}

}  // namespace

TEST(QuickPath, RandomScalarProgramsRunAsTheGeneralPathRunsThem) {
    // Straight-line statements and comparisons over real scalars, from a
    // fixed seed, in a loop of a few rounds: plans, the quick instructions
    // and the general path must agree on every output and error.
    ProgramShape shape;
    shape.values = {"0", "-0", "1.5", "-2", "3", "1e200", "-1e-200", "7", "0.25", "1e308"};
    shape.ops = {"ADD", "SUB", "MUL", "DIV"};
    unsigned seed = 12345;
    for (int program = 0; program < 300; ++program) expectSameOnBothPaths(randomProgram(seed, shape));
}

TEST(QuickPath, RandomProgramsWithPowersModAndElementsRunAsTheGeneralPathRunsThem) {
    // MOD, powers, negation and element reads and writes of a real vector
    // and matrix among the arithmetic, from a fixed seed: indexes inside,
    // at the edges of and outside the arrays, fractional and negative
    // bases, zero divisors. Plans, the quick instructions and the general
    // path must agree on every output, error, line and name.
    ProgramShape shape;
    shape.values = {"0", "-0", "1.5", "-2", "3", "1e200", "-1e-200", "2", "0.5", "1", "-3", "4"};
    shape.ops = {"ADD", "SUB", "MUL", "DIV", "MOD", "POW"};
    shape.constants = 5;
    shape.statements = 5;
    shape.operands = 4;
    shape.arrays = true;
    shape.negation = true;
    unsigned seed = 271828;
    for (int program = 0; program < 400; ++program) expectSameOnBothPaths(randomProgram(seed, shape));
}

TEST(QuickPath, RandomProgramsWithElementFunctionsRunAsTheGeneralPathRunsThem) {
    // SIN, EXP, SECH and the other element functions of every real number
    // on operands of the arithmetic, from a fixed seed, with arguments
    // where they overflow (EXP of 711), overflow inside and still give a
    // finite result (SECH and CSCH of 1e308 are 0), give zeros, infinities
    // and NaNs. Plans, the quick instructions and the general path must
    // agree on every output, error, line and name.
    ProgramShape shape;
    // No NaN among the constants: the sign of a NaN that arithmetic hands on
    // is not the same on every path.
    shape.values = {"0", "-0", "1.5", "-2", "711", "1e308", "-1e308", "5e-324", "inf", "0.25", "-711", "1e-310"};
    shape.ops = {"ADD", "SUB", "MUL", "DIV"};
    for (int op = 0; op <= OP_LAST; ++op)
        if (qScalarElementOpsOf(op)) shape.functions.push_back(op);
    ASSERT_EQ(shape.functions.size(), 16u);
    shape.constants = 5;
    shape.negation = true;
    unsigned seed = 314159;
    for (int program = 0; program < 400; ++program) expectSameOnBothPaths(randomProgram(seed, shape));
}

TEST(QuickPath, AnElementFunctionFaultingToAZeroStopsAPlanAtItsLine) {
    // SECH of 1e308 + 0 is 1 / cosh = 0 with the overflow flag: the
    // statement, a plan in a loop, reports it at its own line.
    for (const int op : {static_cast<int>(OP_FN_SECH), static_cast<int>(OP_FN_CSCH), static_cast<int>(OP_FN_EXP)}) {
        const std::string text = constants(op == OP_FN_EXP ? "-1e308" : "1e308", "2") +
                                 "function MAIN -1 x y i\n LINE 1\n CONST a\n ASSIGN x\n CONST one\n ASSIGN i\n"
                                 "@top:\n LOCAL i\n CONST b\n GT\n JT @done\n LINE 2\n LOCAL i\n"
                                 " OP " + std::to_string(OP_FN_SIN) + "\n ASSIGN y\n LINE 3\n LOCAL x\n CONST zero\n ADD\n"
                                 " OP " + std::to_string(op) + "\n ASSIGN y\n CONST one\n ADDTO i\n JUMP @top\n"
                                 "@done:\n LINE 4\n LOCAL y\n PRINT 1\n END\n";
        expectSameOnBothPaths(text);
        SpacedRun t(text, true);
        if (op == OP_FN_EXP) {
            // e^-1e308 is a zero without a fault.
            EXPECT_EQ(t.run(100000), 0);
        } else {
            EXPECT_EQ(t.run(100000), -RTE_NUMERIC_OVERFLOW) << op;
            EXPECT_EQ(t.ex.errorLine, 3) << op;
        }
    }
}

namespace {

int gPlanSinCalls = 0;

}  // namespace

TEST(QuickPath, AReplacedElementFunctionHandlerIsCalledFromAPlanStatement) {
    // s = s + SIN(i * 0.5) in a loop of 20: every round calls the handler
    // the table holds, not the standard value operation.
    const qBuiltinHandler standard = qExecutor::builtinHandler(OP_FN_SIN);
    qExecutor::setBuiltinHandler(OP_FN_SIN, [](qExecutor& ex) {
        ++gPlanSinCalls;
        ex.operandStack->peek()->data->setReal(2.0);
    });
    gPlanSinCalls = 0;
    SpacedRun t(sumLoop(20, " LINE 4\n LOCAL t\n LOCAL i\n CONST half\n MUL\n OP " + std::to_string(OP_FN_SIN) +
                                "\n ADD\n ASSIGN t\n"),
                true);
    const int result = t.run(100000);
    qExecutor::setBuiltinHandler(OP_FN_SIN, standard);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gPlanSinCalls, 20);
    EXPECT_EQ(t.real("t"), 41.0);
}

namespace {

// The quick remainder is fmod's bit for bit (any NaN for a NaN).
::testing::AssertionResult sameRemainder(double x, double y) {
    const double expected = std::fmod(x, y);
    const double got = qQuickFmod(x, y);
    if (std::isnan(expected) ? std::isnan(got) : std::memcmp(&expected, &got, sizeof got) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << x << " MOD " << y << ": " << got << ", fmod " << expected;
}

}  // namespace

TEST(QuickPath, TheQuickRemainderIsTheMathsLibrarysBitForBit) {
    // Whole numbers take the integer remainder; the sign of x, zero
    // results included, and everything else go through fmod.
    const double values[] = {0.0, -0.0, 1, -1, 3, -3, 6, -6, 7.5, -7.5, 1e300, -1e300, 9007199254740991.0,
                             -9007199254740991.0, 9007199254740992.0, 4503599627370497.0, 1e-310, 2, 10,
                             std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (double x : values)
        for (double y : values) EXPECT_TRUE(sameRemainder(x, y));
}

TEST(QuickPath, TheQuickRemainderOfRandomWholeNumbersIsTheMathsLibrarysBitForBit) {
    // Whole numbers of every size up to 2^53 and both signs, from a fixed
    // seed, with dividends placed one below, at and one above a multiple of
    // the divisor (where a rounded quotient would be off by one).
    uint64_t seed = 0x9E3779B97F4A7C15u;
    auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    auto whole = [&] {
        const int bits = 1 + static_cast<int>(next() % 53);
        const double v = static_cast<double>(next() >> (64 - bits));
        return next() & 1 ? -v : v;
    };
    for (int k = 0; k < 200000; ++k) {
        const double y = whole();
        double x = whole();
        if (k % 3 == 1 && y != 0) {
            const double q = std::trunc(x / y);
            x = q * y + static_cast<double>(static_cast<int>(next() % 3) - 1);
            if (!(std::fabs(x) < 9007199254740992.0)) continue;
        }
        ASSERT_TRUE(sameRemainder(x, y));
    }
}

namespace {

// Counts its readings; the slice never ends.
struct CountingClock : FakeClock {
    int readings = 0;
    bool readingsMayBeSpaced() const override { return true; }
    int64_t now() override {
        ++readings;
        return FakeClock::now();
    }
};

// fib(15) by recursion, 1973 calls with a line mark or two each; with
// `arrayArgument` every call also passes the array constant vec.
std::string recursiveFib(bool arrayArgument) {
    const std::string pass = arrayArgument ? " CONST vec\n" : "";
    const std::string params = arrayArgument ? "2 FIB k v\n BIND 2\n" : "1 FIB k\n BIND 1\n";
    return "const one real 1\nconst two real 2\nconst n real 15\nconst vec reals 1 2 3\n"
           "function MAIN -1 r\n LINE 1\n CONST n\n" + pass + " CALL FIB\n ASSIGN r\n LINE 2\n END\n"
           "function FIB " + params +
           " LINE 10\n LOCAL k\n CONST two\n LT\n JF @more\n LINE 11\n LOCAL k\n RETV\n"
           "@more:\n LINE 12\n LOCAL k\n CONST one\n SUB\n" + pass + " CALL FIB\n"
           " LOCAL k\n CONST two\n SUB\n" + pass + " CALL FIB\n ADD\n RETV\n";
}

}  // namespace

TEST(QuickPath, CallsOfProgramFunctionsKeepTheClockReadingsSpaced) {
    // Binding scalar arguments takes no time: the line marks of a recursion
    // read the clock once per 128 of them, not after every call. A constant
    // array argument is copied, and the next line mark reads the clock.
    auto readings = [](bool arrayArgument) {
        TestRun t(recursiveFib(arrayArgument));
        CountingClock clock;
        t.ex.clock = &clock;
        prepare(t, true);
        EXPECT_EQ(t.run(), 0);
        EXPECT_EQ(t.real("r"), 610.0);
        return clock.readings;
    };
    EXPECT_LT(readings(false), 100);
    EXPECT_GT(readings(true), 1973);
}

namespace {

// A random program of calls: MAIN loops three rounds over statements that
// assign expressions holding calls of program functions to x, y and z, or
// call a function for nothing. F1(a) may add to its parameter (passed by
// reference: the caller's variable changes) before it returns an
// expression of it; F2(a, b) returns an expression holding a call of F1;
// REC(k) calls itself down to k < 1; NOVAL returns no value from its typed
// result variable (error 27) and PROC returns nothing at all; SIN, EXP
// and LN now and then take a value. Arguments are
// the caller's variables (the array v among them, which F1 may add to),
// constants (a real or the array vec: copied), and expressions
// (temporaries the callee takes over). A function's code may begin with a
// line mark before its binding, as compiled code does. With `hideErrors`
// an error does not stop the run, and the statements after it run with it
// pending.
std::string randomCallProgram(unsigned& seed, bool hideErrors) {
    auto next = [&](std::size_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % static_cast<unsigned>(n);
    };
    const char* const values[] = {"0", "-0", "1.5", "-2", "3", "1e200", "-1e-200", "0.25", "1e308", "7"};
    const char* const ops[] = {"ADD", "SUB", "MUL", "DIV"};
    std::string text;
    for (int c = 0; c < 4; ++c) text += "const c" + std::to_string(c) + " real " + values[next(10)] + "\n";
    text += "const zero real 0\nconst one real 1\nconst rounds real 3\nconst depth real 4\n"
            "const vec reals 0.5 -1 2\n";
    // A postfix expression of `operands` operands drawn from `leaf`.
    auto expression = [&](int operands, auto&& leaf) {
        int depth = 0, pushed = 0;
        while (pushed < operands || depth > 1) {
            if (pushed < operands && (depth < 2 || next(2))) {
                leaf();
                ++pushed;
                ++depth;
            } else {
                text += std::string(" ") + ops[next(4)] + "\n";
                --depth;
            }
        }
    };
    auto constant = [&] { text += " CONST c" + std::to_string(next(4)) + "\n"; };
    // Now and then SIN, EXP or LN of a leaf (EXP may overflow, LN of a
    // negative number is complex).
    auto elementFunction = [&] {
        if (next(5) == 0) text += std::string(" OP ") + (next(3) == 0 ? "169" : next(2) ? "190" : "167") + "\n";
    };
    // An argument in MAIN: a variable, a constant, or an expression.
    const char* const vars[] = {"x", "y", "z"};
    std::function<void(int)> mainLeaf;
    auto argument = [&](int nesting) {
        switch (next(5)) {
        case 0: text += std::string(" LOCAL ") + vars[next(3)] + "\n"; break;
        case 1: constant(); break;
        case 2:
            if (next(8) == 0) {
                text += " CONST vec\n";
                break;
            }
            if (next(8) == 0) {
                text += " LOCAL v\n";
                break;
            }
            [[fallthrough]];
        default: expression(1 + static_cast<int>(next(3)), [&] { mainLeaf(nesting + 1); }); break;
        }
    };
    mainLeaf = [&](int nesting) {
        const unsigned kind = next(nesting < 2 ? 8 : 3);
        if (kind == 0) {
            text += std::string(" LOCAL ") + vars[next(3)] + "\n";
        } else if (kind < 3) {
            constant();
        } else if (kind < 5) {
            argument(nesting);
            text += " CALL F1\n";
        } else if (kind == 5) {
            argument(nesting);
            argument(nesting);
            text += " CALL F2\n";
        } else if (kind == 6) {
            text += next(2) ? " CONST depth\n" : " LOCAL i\n";
            text += " CALL REC\n";
        } else {
            text += next(4) == 0 ? " CALL NOVAL\n" : " CONST one\n";
        }
        elementFunction();
    };
    text += "function MAIN -1 x y z i v\n LINE 1\n";
    if (hideErrors) text += " HIDEERR\n";
    text += " CONST c0\n ASSIGN x\n CONST c1\n ASSIGN y\n CONST c2\n ASSIGN z\n CONST one\n ASSIGN i\n"
            " CONST vec\n ASSIGN v\n@top:\n LOCAL i\n CONST rounds\n GT\n JT @done\n";
    int line = 10;
    const int statements = 1 + static_cast<int>(next(5));
    for (int s = 0; s < statements; ++s) {
        if (next(3)) text += " LINE " + std::to_string(line++) + "\n";
        if (next(6) == 0) {
            text += " CALL PROC\n POP\n";
            continue;
        }
        if (next(4) == 0) {
            // A comparison of two expressions feeding a jump (a complex
            // operand, from LN, is a type error naming it).
            const std::string l = "@s" + std::to_string(s);
            expression(1 + static_cast<int>(next(2)), [&] { mainLeaf(0); });
            expression(1 + static_cast<int>(next(2)), [&] { mainLeaf(0); });
            text += std::string(next(2) ? " GT\n" : " LE\n") + (next(2) ? " JT " : " JF ") + l + "\n";
            text += " CONST one\n ADDTO z\n" + l + ":\n";
            continue;
        }
        expression(1 + static_cast<int>(next(4)), [&] { mainLeaf(0); });
        const char* const assigns[] = {"ASSIGN", "ADDTO", "SUBTO"};
        text += std::string(" ") + assigns[next(3)] + " " + vars[next(3)] + "\n";
    }
    text += " SLICE\n CONST one\n ADDTO i\n JUMP @top\n@done:\n LINE 2\n OUTPREC 17\n LOCAL x\n LOCAL y\n"
            " LOCAL z\n LOCAL v\n PRINT 4\n END\n";
    // The start of a function's code: its binding, or a line mark and then
    // its binding.
    auto head = [&](const char* bind, int line) {
        if (next(2)) text += " LINE " + std::to_string(line - 1) + "\n";
        text += std::string(" ") + bind + "\n LINE " + std::to_string(line) + "\n";
    };
    // F1(a): perhaps a += an expression, then RETURN an expression of a.
    auto paramLeaf = [&](const char* const* names, int count) {
        return [&, names, count] {
            if (next(2)) text += std::string(" LOCAL ") + names[next(static_cast<std::size_t>(count))] + "\n";
            else constant();
        };
    };
    static const char* const kA[] = {"a"};
    static const char* const kAB[] = {"a", "b"};
    text += "function F1 1 F1:real a\n";
    head("BIND 1", 20);
    if (next(2)) {
        expression(1 + static_cast<int>(next(2)), paramLeaf(kA, 1));
        text += " ADDTO a\n LINE 21\n";
    }
    expression(1 + static_cast<int>(next(3)), paramLeaf(kA, 1));
    text += " RETV\n";
    // F2(a, b): RETURN an expression holding F1 of an expression.
    // F2 and REC have a typed result variable or an untyped one.
    text += next(2) ? "function F2 2 F2:real a b\n" : "function F2 2 F2 a b\n";
    head("BIND 2", 30);
    expression(1 + static_cast<int>(next(2)), paramLeaf(kAB, 2));
    elementFunction();
    text += " CALL F1\n";
    expression(1 + static_cast<int>(next(2)), paramLeaf(kAB, 2));
    text += std::string(" ") + ops[next(4)] + "\n RETV\n";
    // REC(k): k < 1 ? k : REC(k - 1) op an expression of k.
    text += next(2) ? "function REC 1 REC:real k\n" : "function REC 1 REC k\n";
    head("BIND 1", 40);
    text += " LOCAL k\n CONST one\n LT\n JF @more\n LINE 41\n"
            " LOCAL k\n RETV\n@more:\n LINE 42\n LOCAL k\n CONST one\n SUB\n CALL REC\n";
    static const char* const kK[] = {"k"};
    expression(1 + static_cast<int>(next(2)), paramLeaf(kK, 1));
    text += std::string(" ") + ops[next(4)] + "\n RETV\n";
    text += "function NOVAL 0 NOVAL:real\n LINE 50\n RET\n";
    text += "function PROC 0 PROC\n LINE 60\n RET\n";
    return text;
}

}  // namespace

TEST(QuickPath, RandomProgramsOfCallsRunAsTheGeneralPathRunsThem) {
    // Calls, parameter binding and returns on the quick path against the
    // general path, from a fixed seed: the same output, result, error,
    // line and name, with errors stopping the run and with errors hidden.
    unsigned seed = 4711;
    for (int program = 0; program < 400; ++program) expectSameOnBothPaths(randomCallProgram(seed, program % 2 == 1));
}

TEST(QuickPath, AnErrorInsideACalledFunctionNamesItsParameterAtItsLine) {
    // The call entered with its line mark and binding done at once: an
    // argument of every kind (a string, an array, a real variable, a
    // temporary, a constant) reaches the function by reference under the
    // parameter's name (an array or a real variable of the caller changes
    // with the parameter), and an error there is reported at the
    // function's line naming the parameter, as on the general path.
    struct Case {
        const char* argument;
        const char* name;  // the name the error gives ("": none)
        const char* out;   // what the run prints without an error
    };
    const Case cases[] = {
        {" LOCAL t\n", "a", ""},
        {" LOCAL t\n CONST text\n CAT\n", "a", ""},
        {" CONST text\n", "a", ""},
        {" LOCAL v\n", "", "4 6 8 abc 2 3 4 "},
        {" LOCAL x\n", "", "6 abc 1 2 3 "},
        {" LOCAL x\n CONST one\n ADD\n", "", "8 abc 1 2 3 "},
        {" CONST two\n", "", "6 abc 1 2 3 "},
    };
    for (const Case& c : cases) {
        for (bool hideErrors : {false, true}) {
            const std::string text =
                std::string("const one real 1\nconst two real 2\nconst text string abc\nconst vec reals 1 2 3\n"
                            "function MAIN -1 x t v\n LINE 1\n") +
                (hideErrors ? " HIDEERR\n" : "") +
                " CONST two\n ASSIGN x\n CONST text\n ASSIGN t\n CONST vec\n ASSIGN v\n LINE 2\n" + c.argument +
                " CALL F\n ASSIGN x\n LINE 3\n OUTPREC 17\n LOCAL x\n LOCAL t\n LOCAL v\n PRINT 3\n END\n"
                "function F 1 F a\n LINE 19\n BIND 1\n LINE 20\n CONST one\n ADDTO a\n LINE 21\n LOCAL a\n"
                " CONST two\n MUL\n RETV\n";
            expectSameOnBothPaths(text);
            SpacedRun t(text, true);
            t.run(100000);
            const std::string named = t.ex.latchedVarName ? t.ex.latchedVarName : "";
            EXPECT_EQ(named, c.name) << c.argument;
            if (*c.name) EXPECT_EQ(t.ex.errorLine, 20) << c.argument;
            else EXPECT_EQ(t.out(), c.out) << c.argument;
        }
    }
}

TEST(QuickPath, ACallInALoopAllocatesNothing) {
    // s = s + f(i) + g(i, 0.5), 100 rounds, a pause, 100 more: once the
    // first rounds have warmed the pools, the next make no allocation at
    // all (the constant argument, the results and the frames all come
    // back to be used again).
    const std::string text =
        "const zero real 0\nconst one real 1\nconst half real 0.5\nconst n real 100\n"
        "function MAIN -1 s i r\n LINE 1\n CONST zero\n ASSIGN s\n CONST zero\n ASSIGN r\n"
        "@again:\n CONST one\n ASSIGN i\n"
        "@top:\n LOCAL i\n CONST n\n GT\n JT @done\n LINE 2\n LOCAL s\n LOCAL i\n CALL F\n ADD\n"
        " LOCAL i\n CONST half\n CALL G\n ADD\n ASSIGN s\n CONST one\n ADDTO i\n JUMP @top\n"
        "@done:\n LINE 3\n CONST one\n ADDTO r\n PAUSE\n LOCAL r\n CONST one\n GT\n JF @again\n LINE 4\n END\n"
        "function F 1 F:real x\n BIND 1\n LINE 10\n LOCAL x\n CONST half\n MUL\n CONST one\n ADD\n RETV\n"
        "function G 2 G:real x y\n BIND 2\n LINE 20\n LOCAL x\n LOCAL y\n MUL\n CONST one\n SUB\n RETV\n";
    for (bool quick : {true, false}) {
        TestRun t(text);
        prepare(t, quick);
        EXPECT_EQ(t.run(100000), 0);
        EXPECT_EQ(t.state, 4);
        EXPECT_EQ(t.real("s"), 5050.0);
        const unsigned long long before = qMemAllocationCount();
        EXPECT_EQ(t.run(100000), 0);
        EXPECT_EQ(t.state, 4);
        EXPECT_EQ(qMemAllocationCount() - before, 0u) << (quick ? "quick" : "general");
        EXPECT_EQ(t.real("s"), 10100.0);
    }
}

TEST(QuickPath, RecursionOnTheQuickPathAllocatesNothingOnceWarm) {
    // fib(15), a pause, fib(15) again: the second computation reuses the
    // first's recursion copies and pooled temporaries.
    const std::string text =
        "const one real 1\nconst two real 2\nconst n real 15\n"
        "function MAIN -1 r\n LINE 1\n CONST n\n CALL FIB\n ASSIGN r\n PAUSE\n LINE 2\n CONST n\n CALL FIB\n"
        " ASSIGN r\n PAUSE\n LINE 3\n END\n"
        "function FIB 1 FIB:real k\n BIND 1\n LINE 10\n LOCAL k\n CONST two\n LT\n JF @more\n LINE 11\n"
        " LOCAL k\n RETV\n@more:\n LINE 12\n LOCAL k\n CONST one\n SUB\n CALL FIB\n"
        " LOCAL k\n CONST two\n SUB\n CALL FIB\n ADD\n RETV\n";
    for (bool quick : {true, false}) {
        TestRun t(text);
        prepare(t, quick);
        EXPECT_EQ(t.run(100000), 0);
        EXPECT_EQ(t.state, 4);
        EXPECT_EQ(t.real("r"), 610.0);
        const unsigned long long before = qMemAllocationCount();
        EXPECT_EQ(t.run(100000), 0);
        EXPECT_EQ(t.state, 4);
        EXPECT_EQ(t.real("r"), 610.0);
        EXPECT_EQ(qMemAllocationCount() - before, 0u) << (quick ? "quick" : "general");
    }
}

TEST(QuickPath, ScalarElementFunctionsKeepTheClockReadingsSpaced) {
    // s = s + SIN(i * 0.001) takes no time on a scalar: the line marks of
    // the loop read the clock once per 128 of them. SIN of an array may take
    // long, and the next line mark reads the clock.
    auto readings = [](bool array) {
        const std::string text = std::string("const zero real 0\nconst one real 1\nconst k real 0.001\n"
                                             "const n real 1000\nconst vec reals 1 2 3\n"
                                             "function MAIN -1 s i v\n LINE 1\n CONST zero\n ASSIGN s\n"
                                             " CONST vec\n ASSIGN v\n CONST one\n ASSIGN i\n"
                                             "@top:\n LOCAL i\n CONST n\n GT\n JT @done\n LINE 2\n") +
                                 (array ? " LOCAL v\n OP 169\n ASSIGN v\n"
                                        : " LOCAL s\n LOCAL i\n CONST k\n MUL\n OP 169\n ADD\n ASSIGN s\n") +
                                 " CONST one\n ADDTO i\n JUMP @top\n@done:\n LINE 3\n END\n";
        TestRun t(text);
        CountingClock clock;
        t.ex.clock = &clock;
        prepare(t, true);
        EXPECT_EQ(t.run(), 0);
        if (!array) EXPECT_NEAR(t.real("s"), 460.1183913161221, 1e-9);
        return clock.readings;
    };
    EXPECT_LT(readings(false), 100);
    EXPECT_GT(readings(true), 1000);
}

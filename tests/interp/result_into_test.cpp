// Array results written into the assigned variable's block against fresh
// result blocks: every statement must end with the same outputs, errors,
// lines, names and variables either way, an error in the middle of the
// statement must leave the target as it was, and the block is reused
// exactly where the rest of the statement can neither fail nor read the
// target.
#include "loop_helpers.h"

#include "interp/qexfunction.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

const char* const kSetup =
    "const one real 1\nconst two real 2\nconst three real 3\nconst zero real 0\n"
    "const va reals 1 2 3 4\nconst vb reals 0.5 -1 8 -3\nconst vy reals 4 0 -2 7\nconst vw reals 1 2 3\n"
    "const vbig reals 1 800 -3 1000\nconst ci complex 0 1\nconst mat matrix 2 2 1 2 3 4\nconst text string abc\n"
    "function MAIN -1 y a b w m u str c r\n"
    " LINE 1\n CONST va\n ASSIGN a\n CONST vb\n ASSIGN b\n CONST vy\n ASSIGN y\n CONST vw\n ASSIGN w\n"
    " CONST mat\n ASSIGN m\n CONST text\n ASSIGN str\n";

// A program: the setup, `pre` on line 1, a pause, the statement on line 2,
// another pause, then y printed on line 3. F(p, q) runs `body` on line 20.
std::string program(const std::string& pre, const std::string& statement, const std::string& body = "") {
    return std::string(kSetup) + pre + " PAUSE\n LINE 2\n" + statement +
           "\n PAUSE\n LINE 3\n LOCAL y\n PRINT 1\n END\n" +
           "function F 2 F p q\n BIND 2\n LINE 20\n" + (body.empty() ? " CONST one\n ASSIGN p\n" : body + "\n") +
           " CONST one\n RETV\n";
}

// What a run leaves: its results, output, latched error and the variable y.
struct State {
    std::string text;
    const qData* yBlockBefore = nullptr;
    const qData* yBlockAfter = nullptr;
};

std::string describe(const qVar* v) {
    std::ostringstream s;
    if (!v) return "none";
    s << "kind " << int(v->kind) << " type " << int(v->type) << " rank " << int(v->rank) << ":";
    if (!v->data) return s.str() + " undefined";
    auto elements = [&](const qData* d, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            if (v->type == VT_REAL) s << ' ' << d->realAt(i);
            else if (v->type == VT_COMPLEX) s << ' ' << d->realAt(i) << '|' << d->imagAt(i);
        }
    };
    if (v->rank == 2) {
        for (uint32_t r = 0; r < v->dims[0]; ++r) {
            s << " [";
            elements(v->data->elementAt(r), v->dims[1]);
            s << " ]";
        }
    } else {
        elements(v->data, v->elementCount());
    }
    return s.str();
}

State runWith(const std::string& text, bool into) {
    TestRun t(text);
    t.ex.resultsIntoTargets = into;
    State st;
    std::ostringstream s;
    int r = t.run();  // up to the first pause
    s << "first " << r << " state " << t.state;
    st.yBlockBefore = t.var("y")->data;
    r = t.run();  // the statement, up to the second pause or an error
    st.yBlockAfter = t.var("y")->data;
    s << " then " << r << " state " << t.state << " y " << describe(t.var("y")) << " c " << describe(t.var("c"));
    if (t.state == 4) {
        r = t.run();
        s << " end " << r << " state " << t.state;
    }
    s << " out [" << t.out() << "] line " << t.ex.errorLine << " name "
      << (t.ex.latchedVarName ? t.ex.latchedVarName : "");
    st.text = s.str();
    return st;
}

enum Block {
    INTO,       // the result is written into y's block
    FRESH,      // y takes a fresh block
    UNTOUCHED,  // y is not assigned
};

struct Case {
    const char* about;
    const char* pre;
    const char* statement;
    const char* body;  // F's statement, when the statement calls F
    Block block;       // what becomes of y's block
};

const Case kCases[] = {
    {"y = a * 2 + 1", "", " LOCAL a\n CONST two\n MUL\n CONST one\n ADD\n ASSIGN y", "", INTO},
    {"y = a + b", "", " LOCAL a\n LOCAL b\n ADD\n ASSIGN y", "", INTO},
    {"y = y * 2 - a (the target read by the first operator)", "",
     " LOCAL y\n CONST two\n MUL\n LOCAL a\n SUB\n ASSIGN y", "", INTO},
    {"y = -(2 - y)", "", " CONST two\n LOCAL y\n SUB\n NEG\n ASSIGN y", "", INTO},
    {"y = y * y", "", " LOCAL y\n LOCAL y\n MUL\n ASSIGN y", "", INTO},
    {"y = a MOD 3 / b", "", " LOCAL a\n CONST three\n MOD\n LOCAL b\n DIV\n ASSIGN y", "", INTO},
    {"y = a / y with a zero in y: error 2 and y assigned", "", " LOCAL a\n LOCAL y\n DIV\n ASSIGN y", "", INTO},
    {"y = a / 0 under HIDEERROR", " HIDEERR\n", " LOCAL a\n CONST zero\n DIV\n ASSIGN y", "", INTO},
    {"y = a * 2 + y (the target read later)", "", " LOCAL a\n CONST two\n MUL\n LOCAL y\n ADD\n ASSIGN y", "",
     FRESH},
    {"y = a * 2 + m: error 8 leaves y", "", " LOCAL a\n CONST two\n MUL\n LOCAL m\n ADD\n ASSIGN y", "", UNTOUCHED},
    {"y = a * 2 + m under HIDEERROR", " HIDEERR\n", " LOCAL a\n CONST two\n MUL\n LOCAL m\n ADD\n ASSIGN y", "",
     FRESH},
    {"y = a * 2 + u: error 26 leaves y", "", " LOCAL a\n CONST two\n MUL\n LOCAL u\n ADD\n ASSIGN y", "", UNTOUCHED},
    {"y = a * 2 + str: error 25 leaves y", "", " LOCAL a\n CONST two\n MUL\n LOCAL str\n ADD\n ASSIGN y", "",
     UNTOUCHED},
    {"y = a * 2 + w (a shorter vector)", "", " LOCAL a\n CONST two\n MUL\n LOCAL w\n ADD\n ASSIGN y", "", FRESH},
    {"y = a * 2 ^ 2 (a power after)", "", " LOCAL a\n CONST two\n MUL\n CONST two\n POW\n ASSIGN y", "", FRESH},
    {"y = a * i (a complex result)", "", " LOCAL a\n CONST ci\n MUL\n ASSIGN y", "", FRESH},
    {"y = w * 2 (another length)", "", " LOCAL w\n CONST two\n MUL\n ASSIGN y", "", FRESH},
    {"c = a * 2 (an undefined target)", "", " LOCAL a\n CONST two\n MUL\n ASSIGN c", "", UNTOUCHED},
    {"y = a * b with both declared vectors (a linear product)", " DECLV a\n DECLV b\n",
     " LOCAL a\n LOCAL b\n MUL\n ASSIGN y", "", FRESH},
    {"y declared a vector, y = a * 2 + 1 (y takes a's kind)", " DECLV y\n",
     " LOCAL a\n CONST two\n MUL\n CONST one\n ADD\n ASSIGN y", "", INTO},
    {"y = a * 2 + F(y, y) (a call after)", "",
     " LOCAL a\n CONST two\n MUL\n LOCAL y\n LOCAL y\n CALL F\n ADD\n ASSIGN y", "", FRESH},
    {"F(y, y) with p = q * 2 + 1: both names for y", "", " LOCAL y\n LOCAL y\n CALL F\n ASSIGN r",
     " LOCAL q\n CONST two\n MUL\n CONST one\n ADD\n ASSIGN p", INTO},
    {"F(y, y) with p = 2 * p + q: the target read later", "", " LOCAL y\n LOCAL y\n CALL F\n ASSIGN r",
     " CONST two\n LOCAL p\n MUL\n LOCAL q\n ADD\n ASSIGN p", FRESH},
    {"F(a, y) with q = p + 1: a target passed by reference", "", " LOCAL a\n LOCAL y\n CALL F\n ASSIGN r",
     " LOCAL p\n CONST one\n ADD\n ASSIGN q", INTO},
    // element functions (OP 166 SQRT, 167 LN, 173 ASIN, 183 ACOSH, 190 EXP,
    // 161 SIGN, 160 CONJ)
    {"y = SQRT(a)", "", " LOCAL a\n OP 166\n ASSIGN y", "", INTO},
    {"y = EXP(y) (the target is the operand)", "", " LOCAL y\n OP 190\n ASSIGN y", "", INTO},
    {"y = -LN(a) * 2 + b", "", " LOCAL a\n OP 167\n NEG\n CONST two\n MUL\n LOCAL b\n ADD\n ASSIGN y", "", INTO},
    {"y = SIGN(b)", "", " LOCAL b\n OP 161\n ASSIGN y", "", INTO},
    {"y = EXP(vbig): overflow, error 1, y assigned", "", " CONST vbig\n OP 190\n ASSIGN y", "", INTO},
    {"y = SQRT(b) (negative elements: a complex result)", "", " LOCAL b\n OP 166\n ASSIGN y", "", FRESH},
    {"y = ASIN(a) (outside the unit: complex)", "", " LOCAL a\n OP 173\n ASSIGN y", "", FRESH},
    {"y = ACOSH(a)", "", " LOCAL a\n OP 183\n ASSIGN y", "", INTO},
    {"y = CONJ(a) (not an element function that writes all)", "", " LOCAL a\n OP 160\n ASSIGN y", "", FRESH},
    {"y = SQRT(a) + y (the target read later)", "", " LOCAL a\n OP 166\n LOCAL y\n ADD\n ASSIGN y", "", FRESH},
    {"y = SQRT(a) + m: error 8 leaves y", "", " LOCAL a\n OP 166\n LOCAL m\n ADD\n ASSIGN y", "", UNTOUCHED},
    {"y = SQRT(w) (another length)", "", " LOCAL w\n OP 166\n ASSIGN y", "", FRESH},
    {"y = SQRT(u): error 26 leaves y", "", " LOCAL u\n OP 166\n ASSIGN y", "", UNTOUCHED},
    {"y = SQRT(str): error 25 leaves y", "", " LOCAL str\n OP 166\n ASSIGN y", "", UNTOUCHED},
    {"y = SQRT(a * 2) (a temporary operand, in place)", "", " LOCAL a\n CONST two\n MUL\n OP 166\n ASSIGN y", "",
     FRESH},
    {"y = SQRT(m) on matrices", " CONST mat\n ASSIGN y\n", " LOCAL m\n OP 166\n ASSIGN y", "", INTO},
    {"y = EXP(m) - m on matrices", " CONST mat\n ASSIGN y\n", " LOCAL m\n OP 190\n LOCAL m\n SUB\n ASSIGN y", "",
     INTO},
    {"y = SQRT(a) on a matrix y (another shape)", " CONST mat\n ASSIGN y\n", " LOCAL a\n OP 166\n ASSIGN y", "",
     FRESH},
    // y a matrix
    {"y = m * 2 + 1 on matrices", " CONST mat\n ASSIGN y\n",
     " LOCAL m\n CONST two\n MUL\n CONST one\n ADD\n ASSIGN y", "", INTO},
    {"y = 2 - y on a matrix", " CONST mat\n ASSIGN y\n", " CONST two\n LOCAL y\n SUB\n ASSIGN y", "", INTO},
    {"y = m / y - m on matrices", " CONST mat\n ASSIGN y\n",
     " LOCAL m\n LOCAL y\n DIV\n LOCAL m\n SUB\n ASSIGN y", "", INTO},
    {"y = m * 2 + a: error 8 leaves the matrix", " CONST mat\n ASSIGN y\n",
     " LOCAL m\n CONST two\n MUL\n LOCAL a\n ADD\n ASSIGN y", "", UNTOUCHED},
    {"y = m * y with both declared matrices (a linear product)", " CONST mat\n ASSIGN y\n DECLM y\n DECLM m\n",
     " LOCAL m\n LOCAL y\n MUL\n ASSIGN y", "", FRESH},
    {"y = a * 2 on a matrix y (another shape)", " CONST mat\n ASSIGN y\n", " LOCAL a\n CONST two\n MUL\n ASSIGN y",
     "", FRESH},
};

}  // namespace

TEST(ResultInto, SameAsFreshResultBlocks) {
    for (const Case& c : kCases) {
        const std::string text = program(c.pre, c.statement, c.body);
        const State into = runWith(text, true);
        const State fresh = runWith(text, false);
        EXPECT_EQ(into.text, fresh.text) << c.about;
        EXPECT_EQ(into.yBlockAfter == into.yBlockBefore, c.block != FRESH) << c.about << "\n" << into.text;
        EXPECT_EQ(fresh.yBlockAfter == fresh.yBlockBefore, c.block == UNTOUCHED) << c.about;
    }
}

TEST(ResultInto, AnErrorInTheStatementLeavesTheTargetAsItWas) {
    for (const char* statement : {" LOCAL a\n CONST two\n MUL\n LOCAL m\n ADD\n ASSIGN y",
                                  " LOCAL a\n CONST two\n MUL\n LOCAL u\n ADD\n ASSIGN y"}) {
        TestRun t(program("", statement));
        ASSERT_EQ(t.run(), 0);
        ASSERT_EQ(t.state, 4);
        const int r = t.run();
        EXPECT_LT(r, 0) << statement;
        EXPECT_EQ(describe(t.var("y")), "kind 2 type 5 rank 1: 4 0 -2 7") << statement;
    }
}

TEST(ResultInto, ALoopOfStatementsKeepsOneBlock) {
    // y = a * 2 + 1 in a loop: after the first round y keeps its block.
    TestRun t(std::string(kSetup) +
              " LINE 2\n CONST zero\n ASSIGN r\n@top:\n LOCAL r\n CONST three\n GE\n JT @done\n"
              " LINE 3\n LOCAL y\n CONST two\n MUL\n CONST one\n ADD\n ASSIGN y\n CONST one\n ADDTO r\n"
              " PAUSE\n JUMP @top\n@done:\n LINE 4\n END\n");
    std::vector<const qData*> blocks;
    int r = 0;
    for (int round = 0; round < 3; ++round) {
        r = t.run();
        ASSERT_EQ(r, 0);
        ASSERT_EQ(t.state, 4);
        blocks.push_back(t.var("y")->data);
    }
    EXPECT_EQ(blocks[0], blocks[1]);
    EXPECT_EQ(blocks[1], blocks[2]);
    // 4 0 -2 7 three times through 2y + 1.
    EXPECT_EQ(describe(t.var("y")), "kind 2 type 5 rank 1: 39 7 -9 63");
}

namespace {

// A random program from `seed` (a linear congruential generator): three
// rounds of statements assigning postfix expressions over the vectors a, b,
// y (4 elements) and w (3), the scalar s, the matrix m, the undefined u and
// constants to y, a or m, some of them under element functions, some under
// HIDEERROR, with line marks between.
std::string randomProgram(unsigned& seed) {
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const char* const operands[] = {"LOCAL a", "LOCAL b", "LOCAL y", "LOCAL y", "LOCAL w", "LOCAL s", "LOCAL m",
                                    "LOCAL u", "CONST two", "CONST zero", "CONST half", "CONST vb", "CONST mat"};
    const char* const ops[] = {"ADD", "SUB", "MUL", "DIV", "MOD", "POW", "ADD", "MUL"};
    const char* const functions[] = {"OP 166", "OP 167", "OP 173", "OP 190", "OP 161"};
    const char* const targets[] = {"y", "y", "a", "m"};
    std::string text =
        "const one real 1\nconst two real 2\nconst zero real 0\nconst half real 0.5\nconst rounds real 3\n"
        "const va reals 1 2 3 4\nconst vb reals 0.5 -1 8 -3\nconst vy reals 4 0 -2 7\nconst vw reals 1 2 3\n"
        "const mat matrix 2 2 1 2 3 4\n"
        "function MAIN -1 y a b w s m u i\n LINE 1\n CONST va\n ASSIGN a\n CONST vb\n ASSIGN b\n CONST vy\n ASSIGN y\n"
        " CONST vw\n ASSIGN w\n CONST half\n ASSIGN s\n CONST mat\n ASSIGN m\n CONST one\n ASSIGN i\n";
    if (next(3) == 0) text += " HIDEERR\n";
    text += "@top:\n LOCAL i\n CONST rounds\n GT\n JT @done\n";
    int line = 10;
    const unsigned statements = 1 + next(4);
    for (unsigned k = 0; k < statements; ++k) {
        text += " LINE " + std::to_string(line++) + "\n";
        const unsigned count = 1 + next(4);
        unsigned pushed = 0, depth = 0;
        while (pushed < count || depth > 1) {
            if (pushed < count && (depth < 2 || next(2))) {
                text += std::string(" ") + operands[next(next(4) == 0 ? 13 : 7)] + "\n";
                if (next(8) == 0) text += " NEG\n";
                // An element function: SQRT, LN, ASIN, EXP, SIGN (complex
                // results from negative or large elements, overflows).
                if (next(4) == 0) text += std::string(" ") + functions[next(5)] + "\n";
                ++pushed;
                ++depth;
            } else {
                text += std::string(" ") + ops[next(8)] + "\n";
                --depth;
            }
        }
        text += std::string(" ASSIGN ") + targets[next(4)] + "\n";
    }
    text += " SLICE\n CONST one\n ADDTO i\n JUMP @top\n@done:\n LINE 2\n OUTPREC 17\n"
            " LOCAL y\n LOCAL a\n LOCAL m\n PRINT 3\n END\n";
    return text;
}

std::string outcome(const std::string& text, bool into) {
    TestRun t(text);
    t.ex.resultsIntoTargets = into;
    std::ostringstream s;
    s << t.run(100000) << " state " << t.state << " out [" << t.out() << "] line " << t.ex.errorLine << " name "
      << (t.ex.latchedVarName ? t.ex.latchedVarName : "") << " y " << describe(t.var("y")) << " a "
      << describe(t.var("a")) << " m " << describe(t.var("m"));
    return s.str();
}

}  // namespace

TEST(ResultInto, RandomStatementsRunAsWithFreshBlocks) {
    // From a fixed seed: targets read before, after and not at all, errors
    // of rank, type and undefined operands in the middle of statements, with
    // and without HIDEERROR, powers that turn results complex.
    unsigned seed = 20261214;
    for (int program = 0; program < 400; ++program) {
        const std::string text = randomProgram(seed);
        EXPECT_EQ(outcome(text, true), outcome(text, false)) << text;
    }
}

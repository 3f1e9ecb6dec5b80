// Every operator of the loop on every kind of operand, the compound
// assignments (plain and on indexed parts) and the broadcasting operators.
#include "loop_helpers.h"

#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every program built in these tests starts with this text, so the constants can be pushed by name
// and a test may add const lines of its own after it. A matrix line gives the extents first and
// then the elements row by row: mat is the rows 1 2 and 3 4. The pairs differ on purpose: rw is
// one element shorter than rv, mbig one column wider than mat, and c20 is a complex value whose
// imaginary part is zero.
const char* kConstants = R"(
const r3 real 3
const r4 real 4
const r7 real 7
const r2 real 2
const half real 0.5
const third real 0.3333333333333333
const m8 real -8
const c12 complex 1 2
const c23 complex 2 3
const c20 complex 2 0
const t bool 1
const f bool 0
const s1 string abc
const s2 string def
const rv reals 1 2 3
const rw reals 10 20
const cv complexes 1 1 2 0
const bv bools 1 0 1
const bw bools 1 1 0
const sv strings x y z
const five real 5
const mat matrix 2 2 1 2 3 4
const mbig matrix 2 3 1 1 1 1 1 1
const smat smatrix 1 2 p q
)";

// One operator applied to named constants of kConstants. Exactly one outcome is checked: the
// printed text when printed is set, otherwise the error.
struct OpCase {
    const char* left;   // null for a unary operator
    const char* right;
    const char* op;
    const char* printed;  // the result as PRINT writes it; null when an error
    // The positive RTE_ code; the run gives it back negated. Read only when printed is null.
    int error;
};

// Builds a one-statement program, runs it and returns what it printed. The left operand is pushed
// first, so the right one is on top of the stack when the operator runs; a unary operator finds
// just its single operand there.
std::string run(const OpCase& c, int* result) {
    // Six significant digits keep the expected text short, as in 1.73205.
    std::string body = "  OUTPREC 6\n";
    if (c.left) body += std::string("  CONST ") + c.left + "\n";
    body += std::string("  CONST ") + c.right + "\n  " + c.op + "\n  PRINT 1\n";
    TestRun t(std::string(kConstants) + "function MAIN -1\n  LINE 1\n" + body + "  LINE 2\n  END\n");
    *result = t.run();
    return t.out();
}

TEST(Operators, EveryOperatorOnEveryKind) {
    // Expected texts carry a space after each element. Worked values: (1+2i)(2+3i) is 2-6 plus
    // (3+4)i, printed -4+7i; -8 to the power one third is the principal root, 2 at 60 degrees, so
    // 1+1.73205i and not -2. MOD refuses a complex operand with an imaginary part (c23) but takes
    // c20, and its result stays complex.
    const OpCase cases[] = {
        // arithmetic on reals, complex values and arrays
        {"r3", "r4", "ADD", "7 ", 0},
        {"r3", "c12", "ADD", "4+2i ", 0},
        {"rv", "r3", "ADD", "4 5 6 ", 0},
        {"r3", "rv", "SUB", "2 1 0 ", 0},
        {"rv", "rw", "ADD", "11 22 3 ", 0},  // the shorter operand reads as zeros
        {"rv", "cv", "ADD", "2+1i 4+0i 3+0i ", 0},
        {"c12", "c23", "MUL", "-4+7i ", 0},
        {"r7", "r2", "DIV", "3.5 ", 0},
        {"r7", "r3", "MOD", "1 ", 0},
        {"r7", "c23", "MOD", nullptr, RTE_COMPLEX_ILLEGAL},
        {"r7", "c20", "MOD", "1+0i ", 0},
        {"r2", "r4", "POW", "16 ", 0},
        {"m8", "r3", "POW", "-512 ", 0},       // an integer exponent stays real
        {"m8", "third", "POW", "1+1.73205i ", 0},  // a fractional one goes complex
        {"rv", "r2", "POW", "1 4 9 ", 0},
        {nullptr, "five", "FACT", "120 ", 0},
        {nullptr, "rv", "NEG", "-1 -2 -3 ", 0},
        {nullptr, "c12", "NEG", "-1-2i ", 0},
        {"s1", "r3", "ADD", nullptr, RTE_TYPE},
        {"t", "r3", "ADD", nullptr, RTE_TYPE},
        // strings
        {"s1", "s2", "CAT", "abcdef ", 0},
        {"sv", "s1", "CAT", "xabc yabc zabc ", 0},
        {"s1", "r3", "CAT", nullptr, RTE_TYPE},
        // comparisons
        {"r3", "r4", "LT", "T ", 0},
        {"r3", "r4", "GE", "F ", 0},
        {"rv", "r2", "GT", "F F T ", 0},
        {"rv", "r2", "LE", "T T F ", 0},
        {"c12", "c12", "EQ", "T ", 0},
        {"c12", "c23", "NE", "T ", 0},
        {"c12", "c23", "LT", nullptr, RTE_COMPLEX_ILLEGAL},
        {"s1", "s2", "LT", "T ", 0},
        {"s1", "r3", "EQ", nullptr, RTE_TYPE},
        // membership
        {"r2", "rv", "IN", "T ", 0},
        {"r7", "rv", "IN", "F ", 0},
        {"s1", "sv", "IN", "F ", 0},
        {"rv", "rv", "IN", nullptr, RTE_DIMENSION},
        {"s1", "rv", "IN", nullptr, RTE_TYPE},
        // logic
        {"t", "f", "AND", "F ", 0},
        {"t", "f", "OR", "T ", 0},
        {"t", "t", "XOR", "F ", 0},
        {"bv", "bw", "AND", "T F F ", 0},
        {"bv", "bw", "XOR", "F T T ", 0},
        {nullptr, "bv", "NOT", "F T F ", 0},
        {"t", "r3", "AND", nullptr, RTE_TYPE},
        {nullptr, "r3", "NOT", nullptr, RTE_TYPE},
        // nested arrays (matrices), complex and string arrays
        {"mat", "r2", "MUL", "2 4 \r6 8 \r", 0},  // rows end with a line break
        {"mat", "mat", "ADD", "2 4 \r6 8 \r", 0},
        {"mat", "mbig", "ADD", "2 3 1 \r4 5 1 \r", 0},  // the larger extent in every dimension
        {"mat", "rv", "ADD", nullptr, RTE_DIMENSION},
        {"mat", "c12", "ADD", "2+2i 3+2i \r4+2i 5+2i \r", 0},
        {"mat", "r2", "GT", "F F \rT T \r", 0},
        {nullptr, "mat", "NEG", "-1 -2 \r-3 -4 \r", 0},
        {"cv", "c12", "MUL", "-1+3i 2+4i ", 0},
        {"cv", "cv", "EQ", "T T ", 0},
        {"c12", "cv", "IN", "F ", 0},
        {"smat", "s1", "CAT", "pabc qabc \r", 0},
        {"sv", "sv", "EQ", "T T T ", 0},
        {"bv", "t", "OR", "T T T ", 0},
    };
    for (const OpCase& c : cases) {
        int result = 0;
        std::string out = run(c, &result);
        // Names the failing row, since all rows share one test body.
        std::string what = std::string(c.left ? c.left : "") + " " + c.op + " " + c.right;
        if (c.printed) {
            EXPECT_EQ(result, 0) << what;
            EXPECT_EQ(out, c.printed) << what;
        } else {
            // The output is not compared here: for an error only the code counts.
            EXPECT_EQ(result, -c.error) << what;
        }
    }
}

// LOCAL puts the variable itself on the stack, so the first ADD must not store its sum in a or b.
// Its result is a temporary, which the second ADD may reuse: 3+3 gives 6, then 6+3 gives 9 in the
// last element.
TEST(Operators, AddingProgramVariablesMakesATemporaryThenComputesInPlace) {
    TestRun t(std::string(kConstants) + R"(
function MAIN -1 a b c r
  LINE 1
  CONST rv
  ASSIGN a
  CONST rv
  ASSIGN b
  CONST rv
  ASSIGN c
  LOCAL a
  LOCAL b
  ADD
  LOCAL c
  ADD
  ASSIGN r
  LINE 2
  END
)");
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.var("a")->data->realAt(2), 3.0);
    EXPECT_EQ(t.var("b")->data->realAt(2), 3.0);
    EXPECT_EQ(t.var("r")->data->realAt(2), 9.0);
}

// The same MUL depends on how its operands were declared. With m as rows 1 2 and 3 4 and v as 1 1,
// the declared product is 1+2=3 and 3+4=7. ORDINARY then takes the declaration off m before it is
// multiplied by itself.
TEST(Operators, DeclaredMatricesMultiplyAsLinearAlgebraOthersElementwise) {
    const char* text = R"(
const one real 1
const two real 2
const three real 3
const four real 4
function MAIN -1 m v p q
  LINE 1
  CONST one
  CONST two
  LIST 2
  CONST three
  CONST four
  LIST 2
  ROWS 2
  ASSIGN m
  CONST one
  CONST one
  COUNT 2
  ASSIGNLIST v
  DECLM m
  DECLV v
  LOCAL m
  LOCAL v
  MUL
  ASSIGN p
  ORDINARY m
  LOCAL m
  LOCAL m
  MUL
  ASSIGN q
  LINE 2
  END
)";
    TestRun t(text);
    EXPECT_EQ(t.run(), 0);
    qVar* p = t.var("p");
    ASSERT_EQ(p->rank, 1);
    EXPECT_EQ(p->data->realAt(0), 3.0);
    EXPECT_EQ(p->data->realAt(1), 7.0);
    qVar* q = t.var("q");
    ASSERT_EQ(q->rank, 2);
    // Elementwise this is 4*4=16; the linear algebra product would give 3*2+4*4=22.
    EXPECT_EQ(q->data->elementAt(1)->realAt(1), 16.0);
}

// CASEEQ takes the label but leaves the selector below its answer. Each POP after a failed test
// therefore drops only the answer, the third test still compares with 3, and the last POP drops
// the selector itself.
TEST(Operators, CaseSelectorSurvivesEveryLabelTest) {
    TestRun t(std::string(kConstants) + R"(
function MAIN -1 hits
  LINE 1
  CONST r3
  CONST r2
  CASEEQ
  POP
  CONST r4
  CASEEQ
  POP
  CONST r3
  CASEEQ
  ASSIGN hits
  POP
  LINE 2
  END
)");
    EXPECT_EQ(t.run(), 0);
    EXPECT_EQ(t.var("hits")->data->boolValue(), 1);
    EXPECT_EQ(t.ex.operandStack->top, -1);
}

// OADD pairs each element of the left operand with each of the right: x[i][j] is a[i]+b[j], giving
// rows 11 21 31 and 12 22 32. A scalar operand adds no dimension, so y stays a vector, 3 6. A
// matrix paired with a vector is refused.
TEST(Operators, BroadcastingMakesAllPairings) {
    TestRun t(std::string(kConstants) + R"(
const a reals 1 2
const b reals 10 20 30
const m matrix 2 2 1 2 3 4
function MAIN -1 x y
  LINE 1
  CONST a
  CONST b
  OADD
  ASSIGN x
  CONST a
  CONST r3
  OMUL
  ASSIGN y
  LINE 2
  CONST m
  CONST a
  OADD
  POP
  LINE 3
  END
)");
    EXPECT_EQ(t.run(), -RTE_DIMENSION);
    qVar* x = t.var("x");
    ASSERT_EQ(x->rank, 2);
    EXPECT_EQ(x->dims[0], 2u);
    EXPECT_EQ(x->dims[1], 3u);
    EXPECT_EQ(x->data->elementAt(0)->realAt(0), 11.0);
    EXPECT_EQ(x->data->elementAt(0)->realAt(2), 31.0);
    EXPECT_EQ(x->data->elementAt(1)->realAt(2), 32.0);
    qVar* y = t.var("y");
    ASSERT_EQ(y->rank, 1);
    EXPECT_EQ(y->data->realAt(1), 6.0);
    EXPECT_EQ(t.ex.errorLine, 2);
}

// ------------------------------------------------------------ compound

TEST(Compound, PlainCompoundAssignments) {
    // Traced: v is 1 2 3 plus 5, so 6 7 8; x is 3 plus 1+2i, so 4+2i; w is 1 2 3 times 10 20 0, so
    // 10 40 0, and halved 5 20 0.
    TestRun t(std::string(kConstants) + R"(
function MAIN -1 v x s w
  LINE 1
  CONST rv
  ASSIGN v
  CONST five
  ADDTO v
  CONST r3
  ASSIGN x
  CONST c12
  ADDTO x
  CONST s1
  ASSIGN s
  CONST s2
  CATTO s
  CONST rv
  ASSIGN w
  CONST rw
  MULTO w
  CONST r2
  DIVTO w
  LINE 2
  END
)");
    EXPECT_EQ(t.run(), 0);
    qVar* v = t.var("v");
    EXPECT_EQ(v->data->realAt(0), 6.0);
    EXPECT_TRUE(v->flags & VF_CHANGED);
    qVar* x = t.var("x");
    EXPECT_EQ(x->type, VT_COMPLEX);  // a Complex value made the variable Complex
    EXPECT_EQ(x->data->imagValue(), 2.0);
    EXPECT_EQ(t.var("s")->data->stringValue(), "abcdef");
    qVar* w = t.var("w");
    EXPECT_EQ(w->data->realAt(0), 5.0);
    EXPECT_EQ(w->data->realAt(1), 20.0);
    EXPECT_EQ(w->data->realAt(2), 0.0);  // the shorter operand reads as zero
}

TEST(Compound, IndexedPartsChangeAloneAndWithoutIndexItIsError33) {
    TestRun t(std::string(kConstants) + R"(
function MAIN -1 v words
  LINE 1
  CONST rv
  ASSIGN v
  CONST sv
  ASSIGN words
  CONST five
  CONST r2
  INDEX 1
  IADDTO v
  CONST r3
  CONST r3
  INDEX 1
  IMULTO v
  CONST s1
  CONST r2
  INDEX 1
  ICATTO words
  LINE 2
  CONST five
  IADDTO v
  LINE 3
  END
)");
    EXPECT_EQ(t.run(), -RTE_INDEX);
    qVar* v = t.var("v");
    EXPECT_EQ(v->data->realAt(0), 1.0);
    EXPECT_EQ(v->data->realAt(1), 7.0);
    EXPECT_EQ(v->data->realAt(2), 9.0);
    qVar* sv = t.var("words");
    EXPECT_EQ(sv->data->stringAt(0), "x");
    EXPECT_EQ(sv->data->stringAt(1), "yabc");
    EXPECT_EQ(t.ex.errorLine, 2);
    // The value pushed for the refused assignment must not stay behind on the stack.
    EXPECT_EQ(t.ex.operandStack->top, -1);
}

TEST(Compound, LinearProductCompoundNeedsAMatrixOperand) {
    // Both vectors have three elements, so the extents are not the cause of the error: it is the
    // DECLV declarations that make MULTO a linear product instead of the elementwise one that
    // plain arrays get.
    TestRun t(std::string(kConstants) + R"(
function MAIN -1 v w
  LINE 1
  CONST rv
  ASSIGN v
  CONST rv
  ASSIGN w
  DECLV v
  DECLV w
  LOCAL w
  MULTO v
  LINE 2
  END
)");
    EXPECT_EQ(t.run(), -RTE_DIMENSION);
}

}  // namespace

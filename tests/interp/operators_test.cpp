/*
 * Checks how qExecutor judges operands and sets up a result variable before any arithmetic is
 * done. Each test builds operands by hand, calls a prepare or check method directly, and looks at
 * the shape, type or error that comes back, not at computed values. A non-null return is a new
 * result that the test must own, while null means either a result placed in an operand or a
 * failure, so errorCode has to be read to tell them apart. That code persists between calls and an
 * old error can suppress the next call, so tests clear it after an expected failure.
 */
#include "interp/qexecutor.h"
#include "interp/qexstack.h"

#include "test_helpers.h"
#include "values/qboolarray.h"
#include "values/qrealarray.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Without a name the vector stays a temporary; with one it gets VF_PROGRAM and counts as a program
// variable, whose name error reports can give.
qVar* realVec(uint32_t n, const char* name = nullptr) {
    qVar* v = qVar::allocate();
    int err = 0;
    v->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
    if (name) {
        v->name = qStrDup(name);
        v->flags = VF_PROGRAM;
    }
    return v;
}

qVar* program(qVar* v, const char* name) {
    v->name = qStrDup(name);
    v->flags = VF_PROGRAM;
    return v;
}

struct OperatorFixture : ::testing::Test {
    qExecutor ex{nullptr, nullptr, nullptr};
    qExStack stack{8};
    std::vector<qVar*> owned;
    void SetUp() override { ex.operandStack = &stack; }
    void TearDown() override {
        for (qVar* v : owned) qVar::destroy(v);
    }
    // Null passes through unrecorded, so a call that may return null can be wrapped directly. Hand
    // each variable over just once, because TearDown destroys every entry and a duplicate would be
    // destroyed twice.
    qVar* keep(qVar* v) {
        if (v) owned.push_back(v);
        return v;
    }
};

TEST_F(OperatorFixture, ScalarResultsInPlacePooledOrPromoted) {
    // A temporary Real plus a Complex with the Complex pool empty: the
    // temporary becomes Complex and takes the result in place.
    qVar* t = keep(realTemp(1));
    qVar* c = keep(complexTemp(0, 2));
    // Null together with errorCode 0 means the result went into t, which changed from Real to
    // Complex to hold it.
    EXPECT_EQ(ex.prepareArithResult(t, c), nullptr);
    EXPECT_EQ(ex.errorCode, 0);
    EXPECT_EQ(t->type, VT_COMPLEX);

    // A program scalar plus a scalar takes a pooled scalar and leaves the
    // variable alone.
    stack.fillPools();
    qVar* x = keep(program(realTemp(4), "x"));
    // Here the temporary is on the right, and a separate result still comes back.
    qVar* r = ex.prepareArithResult(x, keep(realTemp(1)));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(stack.realTop, 8);
    EXPECT_EQ(r->type, VT_REAL);
    EXPECT_EQ(x->data->realValue(), 4);
    keep(r);
}

TEST_F(OperatorFixture, ArrayShapes) {
    qVar* v3 = keep(realVec(3, "v3"));
    qVar* v5 = keep(realVec(5, "v5"));
    // Extents 3 and 5 give the longer one, 5. Index 4 lies beyond v3 and reads 0 in the prepared
    // result.
    qVar* r = keep(ex.prepareArithResult(v3, v5));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->extent(0), 5u);
    EXPECT_EQ(r->data->realAt(4), 0);

    qVar* s = keep(realTemp(2));
    // The scalar temporary cannot hold three elements, so this time a new vector is returned.
    qVar* r2 = keep(ex.prepareArithResult(s, v3));
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(r2->extent(0), 3u);

    // A compound addition of a vector to a scalar variable: a new vector.
    qVar* x = keep(program(realTemp(1), "x"));
    qVar* r3 = keep(ex.prepareArithAssign(x, v3));
    ASSERT_NE(r3, nullptr);
    EXPECT_EQ(r3->rank, 1);

    // Into a sub-array of three elements from a vector of another length.
    qVar* part = keep(realVec(3));
    // The verdict arrives only through errorCode: 3 elements against 5 is a mismatch.
    ex.checkArithAssignPart(part, v5);
    EXPECT_EQ(ex.errorCode, RTE_LENGTH_MISMATCH);
    ex.errorCode = 0;

    // (+) of a vector and a scalar: the vector's length; two vectors make a
    // matrix (whose value needs the nested kind).
    qVar* outer = keep(ex.prepareOuterResult(v3, keep(realTemp(2))));
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->rank, 1);
    EXPECT_EQ(outer->extent(0), 3u);
    qVar* m = keep(ex.prepareOuterResult(v3, v5));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->rank, 2);
    ex.errorCode = 0;
}

struct ErrorCase {
    const char* what;
    int code;
    const char* name;
};

TEST_F(OperatorFixture, CheckOrderAndNames) {
    // u has a type but is never given a value, which is what the checks report as undefined.
    qVar* u = keep(program(qVar::allocate(), "u"));
    u->type = VT_REAL;
    qVar* s = keep(program(stringTemp("a"), "s"));
    qVar* x = keep(program(realTemp(1), "x"));
    qVar* v = keep(realVec(3, "v"));
    qVar* b = keep(program(qVar::allocate(), "b"));
    int e = 0;
    b->makeTrue(&e);
    // Unlike u, this variable has a value object, but one of length zero, so it is reported as
    // empty and not as undefined.
    qVar* empty = keep(program(qVar::allocate(), "e"));
    empty->type = VT_REAL;
    empty->rank = 1;
    empty->dims = qNewArray<uint32_t>(1);
    empty->data = new qRealArray(0);
    qVar* c = keep(program(complexTemp(1, 2), "c"));
    qVar* ci = keep(program(complexTemp(0, 2), "ci"));
    qVar* ci3 = keep(program(complexTemp(0, 3), "ci3"));
    qVar* three = keep(program(realTemp(3), "three"));

    // Code and name are cleared first so that a row cannot inherit the previous row's error. A
    // missing name becomes an empty string, which lets rows state that no variable is named.
    auto run = [&](auto&& call) -> std::pair<int, std::string> {
        ex.errorCode = 0;
        ex.errorVarName = nullptr;
        keep(call());
        return {ex.errorCode, ex.errorVarName ? ex.errorVarName : ""};
    };
    // The calls run while the table is being initialised, in row order. With 1 as the last
    // argument a comparison needs an ordering: 1+2i against 3 fails and names c, 2i against 3
    // fails without a name, and 2i against 3i passes. With 0, 1+2i against 3 is accepted.
    struct Row {
        const char* what;
        std::pair<int, std::string> got;
        int code;
        const char* name;
    } rows[] = {
        {"missing operand", run([&] { return ex.prepareArithResult(nullptr, x); }), RTE_STACK, ""},
        {"undefined left first", run([&] { return ex.prepareArithResult(u, s); }), RTE_UNDEFINED_VARIABLE, "u"},
        {"non-numeric", run([&] { return ex.prepareArithResult(x, s); }), RTE_TYPE, "s"},
        {"ordered complex", run([&] { return ex.prepareCompareResult(c, three, 1); }), RTE_COMPLEX_ILLEGAL, "c"},
        {"imaginary vs real", run([&] { return ex.prepareCompareResult(ci, three, 1); }), RTE_COMPLEX_ILLEGAL, ""},
        {"two imaginary", run([&] { return ex.prepareCompareResult(ci, ci3, 1); }), 0, ""},
        {"unordered complex", run([&] { return ex.prepareCompareResult(c, three, 0); }), 0, ""},
        {"compare types", run([&] { return ex.prepareCompareResult(x, s, 0); }), RTE_TYPE, ""},
        {"index of empty", run([&] { return ex.prepareIndexResult(x, empty); }), RTE_EMPTY_ARRAY, "e"},
        {"index of scalar", run([&] { return ex.prepareIndexResult(x, three); }), RTE_DIMENSION, "three"},
        {"parity complex", run([&] { return ex.prepareParityResult(c); }), RTE_COMPLEX_ILLEGAL, "c"},
        {"not of real", run([&] { return ex.prepareNotResult(x); }), RTE_TYPE, "x"},
        {"logic types", run([&] { return ex.prepareLogicResult(b, x); }), RTE_TYPE, "x"},
        {"concat types", run([&] { return ex.prepareConcatResult(s, x); }), RTE_TYPE, "x"},
        {"fft of 3", run([&] { return ex.prepareFft(v, 0); }), RTE_LENGTH_NOT_POWER_OF_2, "v"},
        {"in with vector", run([&] { return ex.prepareInResult(v, v); }), RTE_DIMENSION, ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.got.first, r.code) << r.what;
        EXPECT_EQ(r.got.second, r.name) << r.what;
    }
    // With an error above 4 on entry nothing is done.
    ex.errorCode = RTE_TYPE;
    // Undefined operands would normally give RTE_UNDEFINED_VARIABLE; the unchanged RTE_TYPE shows
    // that the checks never ran.
    EXPECT_EQ(ex.prepareArithResult(u, u), nullptr);
    EXPECT_EQ(ex.errorCode, RTE_TYPE);
    ex.errorCode = 0;
}

TEST_F(OperatorFixture, Reductions) {
    qVar* v = keep(realVec(4, "v"));
    stack.push(v);
    stack.push(keep(realTemp(2)));
    // has goes in as 1 because a dimension lies on the stack above the array, and comes back as 0
    // when that dimension is ignored.
    int has = 1, k = 0;
    qVar* a = nullptr;
    qVar* d = nullptr;
    qVar* r = keep(ex.prepareReduction(&a, &d, &k, &has));
    EXPECT_EQ(has, 0);  // SUM(v, 2) of a vector ignores the 2
    EXPECT_EQ(a, v);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rank, 0);
    // Resetting top empties the stack without pop; the variables remain in owned for TearDown.
    stack.top = -1;

    qVar* empty = keep(program(qVar::allocate(), "e"));
    empty->type = VT_REAL;
    empty->rank = 1;
    empty->dims = qNewArray<uint32_t>(1);
    empty->data = new qRealArray(0);
    stack.push(empty);
    has = 0;
    EXPECT_EQ(ex.prepareReduction(&a, &d, &k, &has), nullptr);
    EXPECT_EQ(ex.errorCode, RTE_EMPTY_ARRAY);
    stack.top = -1;
    ex.errorCode = 0;
}

TEST_F(OperatorFixture, MatrixProductShapes) {
    // This matrix is a local object, so it must not be passed to keep.
    qVar a;
    a.kind = VK_MATRIX;
    a.type = VT_REAL;
    a.rank = 2;
    a.dims = qNewArray<uint32_t>(2);
    a.dims[0] = 2;
    a.dims[1] = 3;
    a.data = new qRealArray(1);  // any value object: only the shape matters here
    qVar* v3 = keep(realVec(3));
    qVar* v2 = keep(realVec(2));
    // A 2x3 matrix times a 3-vector leaves the 2 rows; with the 2-vector the inner extents 3 and 2
    // disagree.
    qVar* r = keep(ex.prepareMatrixProduct(&a, v3));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rank, 1);
    EXPECT_EQ(r->extent(0), 2u);
    EXPECT_EQ(ex.prepareMatrixProduct(&a, v2), nullptr);
    EXPECT_EQ(ex.errorCode, RTE_LENGTH_MISMATCH);
    ex.errorCode = 0;
    // Two vectors of equal length reduce to a scalar, hence rank 0.
    qVar* dot = keep(ex.prepareMatrixProduct(v3, v3));
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->rank, 0);
    EXPECT_EQ(dot->kind, VK_VARIABLE);
}

TEST(OperatorPowers, ExtentsArePowersOfTwo) {
    uint32_t n = 8;
    qVar v;
    int err = 0;
    v.initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
    EXPECT_EQ(qExecutor::extentsArePowersOfTwo(0, &v), 1);
    EXPECT_EQ(qExecutor::extentsArePowersOfTwo(1, &v), 1);
    // A vector has no second dimension, so asking for it yields 0 although 8 is a power of two.
    EXPECT_EQ(qExecutor::extentsArePowersOfTwo(2, &v), 0);
    qVar one;
    n = 1;
    one.initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
    // Extent 1 is refused even though it is 2 to the power 0; a bare single-bit test would wrongly
    // accept it.
    EXPECT_EQ(qExecutor::extentsArePowersOfTwo(0, &one), 0);
    qVar s;
    s.initShaped(VK_VARIABLE, VT_REAL, 0, nullptr, &err);
    EXPECT_EQ(qExecutor::extentsArePowersOfTwo(0, &s), 0);
}

}  // namespace

/*
 * Exercises the qVar operations that take their operands from a qExStack: plain, masked and
 * indexed assignment, list building, shape declaration and ranges, and also the complex
 * conversions done in place. A test typically pushes operands from left to right, calls the
 * operation on a target, and then checks err, the variable name reported and stack.top, which
 * shows whether the operands were consumed. Indexes are first gathered into an entry of a
 * qIndexStack, which is passed along and dropped afterwards. Program variables outlive their pop
 * and are destroyed by the test. The last test repeats three operations with failing allocations.
 */
#include "interp/qexstack.h"
#include "interp/qvar.h"

#include "test_helpers.h"
#include "values/qboolarray.h"
#include "values/qrealarray.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A temporary of rank 1 whose single extent is the number of values; the elements are written
// straight into the data object.
qVar* realVec(std::vector<double> values) {
    qVar* v = qVar::allocate();
    int err = 0;
    uint32_t n = static_cast<uint32_t>(values.size());
    v->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
    for (uint32_t i = 0; i < n; ++i) v->data->realData()[i] = values[i];
    return v;
}

// The same for Boolean elements, 1 for true and 0 for false; used for masks.
qVar* boolVec(std::vector<char> values) {
    qVar* v = qVar::allocate();
    int err = 0;
    uint32_t n = static_cast<uint32_t>(values.size());
    v->initShaped(VK_VARIABLE, VT_BOOLEAN, 1, &n, &err);
    for (uint32_t i = 0; i < n; ++i) v->data->boolData()[i] = values[i];
    return v;
}

// Reads the first extent only, so it suits rank 1 variables that already have a data object.
std::vector<double> varElements(const qVar& v) {
    std::vector<double> out;
    for (uint32_t i = 0; i < v.extent(0); ++i) out.push_back(v.data->realAt(i));
    return out;
}

// The fixture does not clear err between calls: after an expected error a test sets it back to 0
// itself, or the next check would see the old code.
struct Ops : ::testing::Test {
    qExStack stack{16};
    int err = 0;
    const char* name = nullptr;
};

TEST_F(Ops, AssignFromTemporaryMovesTheObject) {
    qVar* x = namedVar("x", VT_REAL);
    qVar* t = realTemp(3);
    // Noted before the assignment, since t belongs to the stack from the push on and must not be
    // used after it.
    qData* obj = t->data;
    stack.push(t);
    x->assign(stack, &err, &name);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(x->data, obj);
    EXPECT_EQ(stack.top, -1);
    EXPECT_EQ(x->flags & VF_CHANGED, VF_CHANGED);

    // Two program scalars: the element is copied, both objects stay.
    qVar* y = namedVar("y", VT_REAL);
    y->createData(&err);
    y->data->setReal(8);
    qData* yObj = y->data;
    stack.push(y);
    // A program variable keeps its value after being read, so its object cannot be moved as the
    // temporary's was. The two pointer checks show that 8 went from one object into the other.
    x->assign(stack, &err, &name);
    EXPECT_EQ(x->data, obj);
    EXPECT_EQ(y->data, yObj);
    EXPECT_EQ(x->data->realValue(), 8);
    qVar::destroy(x);
    qVar::destroy(y);
}

TEST_F(Ops, AssignChecks) {
    qVar* s = namedVar("s", VT_STRING);
    stack.push(realTemp(1));
    s->assign(stack, &err, &name);
    EXPECT_EQ(err, RTE_TYPE);
    EXPECT_EQ(stack.top, -1);  // popped in every case
    err = 0;
    qVar* u = namedVar("u", VT_REAL);
    // A variable without a value can be pushed; the error comes only when the assignment reads it,
    // and then names u, not the target s.
    stack.push(u);
    s->assign(stack, &err, &name);
    EXPECT_EQ(err, RTE_UNDEFINED_VARIABLE);
    EXPECT_STREQ(name, "u");
    err = 0;
    // The stack is empty by now, so there is no value to take.
    s->assign(stack, &err, &name);
    EXPECT_EQ(err, RTE_STACK);

    // An untyped target takes the value's type; a Complex program vector
    // replaces a Real one by a deep copy.
    qVar fresh;
    err = 0;
    stack.push(complexTemp(1, 2));
    fresh.assign(stack, &err, &name);
    EXPECT_EQ(fresh.type, VT_COMPLEX);
    qVar::destroy(s);
    qVar::destroy(u);
}

TEST_F(Ops, MaskedAssignIntoUndefinedVariable) {
    // The flag chooses which mask elements select: 0 writes where the mask is true, 1 where it is
    // false. As x has no value yet, it is created with the mask's length and zeros elsewhere, so
    // the 5 gives 5, 0, 5 or 0, 5, 0.
    for (int flag : {0, 1}) {
        qVar* x = namedVar("x", VT_REAL);
        qVar* mask = boolVec({1, 0, 1});
        // The mask goes below the value. Only the value is consumed, which is why each part of
        // this test pops the mask itself.
        stack.push(mask);
        stack.push(realTemp(5));
        err = 0;
        x->maskedAssign(stack, &err, &name, flag);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(stack.peek(), mask);  // the mask stays
        EXPECT_EQ(varElements(*x), flag == 0 ? (std::vector<double>{5, 0, 5}) : (std::vector<double>{0, 5, 0}));
        stack.pop();
        qVar::destroy(x);
    }
    // An array value of another length than the mask.
    qVar* x = namedVar("x", VT_REAL);
    stack.push(boolVec({1, 0, 1}));
    stack.push(realVec({1, 2}));
    err = 0;
    x->maskedAssign(stack, &err, &name, 0);
    EXPECT_EQ(err, RTE_LENGTH_MISMATCH);
    stack.pop();
    // A mask that is not Boolean.
    stack.push(realVec({1, 2}));
    stack.push(realTemp(1));
    err = 0;
    x->maskedAssign(stack, &err, &name, 0);
    EXPECT_EQ(err, RTE_TYPE);
    stack.pop();
    qVar::destroy(x);
}

TEST_F(Ops, BuildListConcatenatesScalarsAndVectors) {
    qVar list;
    stack.push(realTemp(1));
    stack.push(realVec({2, 3}));
    stack.push(realTemp(4));
    // The 3 counts stack items, not elements: a scalar, a vector of two and a scalar make four
    // elements, in the order pushed.
    list.buildList(stack, 3, &err, &name);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(stack.top, -1);
    EXPECT_EQ(list.type, VT_REAL);
    EXPECT_EQ(varElements(list), (std::vector<double>{1, 2, 3, 4}));

    qVar bad;
    stack.push(realTemp(1));
    stack.push(stringTemp("a"));
    // A string does not fit a list begun with a number. Both items are consumed all the same.
    bad.buildList(stack, 2, &err, &name);
    EXPECT_EQ(err, RTE_TYPE);
    EXPECT_EQ(stack.top, -1);
}

TEST_F(Ops, DeclareShapeKeepsOrRebuildsTheObject) {
    qVar* x = namedVar("x", VT_REAL);
    qIndexStack idx(2);
    auto declare = [&](double r, double c, double value) {
        stack.push(realTemp(r));
        stack.push(realTemp(c));
        // pushEntry gathers the two numbers just pushed into one index entry, so the fill value
        // can only be pushed after it. The entry must stay until declareShape has read it.
        ASSERT_EQ(idx.pushEntry(stack, 2, &err), 0);
        stack.push(realTemp(value));
        x->declareShape(stack, idx.topEntry(), 0, &err, &name);
        idx.dropTop(stack);
    };
    // Rank 2 needs the nested kind; rank 1 shows the same rules.
    auto declare1 = [&](double n, double value, int required) {
        stack.push(realTemp(n));
        ASSERT_EQ(idx.pushEntry(stack, 1, &err), 0);
        stack.push(realTemp(value));
        // In these calls required 0 accepts the single index and leaves the kind a plain variable,
        // 1 accepts it and makes the variable a matrix, and 2 insists on two indexes.
        x->declareShape(stack, idx.topEntry(), required, &err, &name);
        idx.dropTop(stack);
    };
    declare1(3, 0, 0);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(x->kind, VK_VARIABLE);
    EXPECT_EQ(varElements(*x), (std::vector<double>{0, 0, 0}));
    qData* obj = x->data;
    declare1(3, 7, 0);
    EXPECT_EQ(x->data, obj);  // same extents: object kept, refilled
    EXPECT_EQ(varElements(*x), (std::vector<double>{7, 7, 7}));
    // A new length cannot reuse the object, so x is rebuilt with four elements.
    declare1(4, 1, 1);
    EXPECT_EQ(x->extent(0), 4u);
    EXPECT_EQ(x->kind, VK_MATRIX);
    declare(2, 3, 1);
    EXPECT_EQ(err, 0);  // a matrix of ones
    EXPECT_EQ(x->rank, 2);
    // The last element of the 2 by 3 matrix: row 1, column 2, counted from 0.
    EXPECT_EQ(x->data->elementAt(1)->realAt(2), 1.0);
    err = 0;
    // err is cleared before each refused shape, so each code comes from its own call.
    declare1(-1, 1, 0);
    EXPECT_EQ(err, RTE_INDEX_OUT_OF_RANGE);
    err = 0;
    declare1(2.5, 1, 0);
    EXPECT_EQ(err, RTE_INDEX_NOT_INTEGER);
    err = 0;
    declare1(2, 1, 2);  // MATRIX with one index
    EXPECT_EQ(err, RTE_DIMENSION);
    qVar::destroy(x);
}

TEST_F(Ops, CheckRankAndAppendRefusal) {
    qVar* v = realVec({1, 2});
    // A matching rank also turns the plain vector into a matrix. A wrong rank reports the error
    // and drops the data, so no value of the wrong shape stays behind.
    v->checkRank(1, &err);
    EXPECT_EQ(v->kind, VK_MATRIX);
    v->checkRank(2, &err);
    EXPECT_EQ(err, RTE_DIMENSION);
    EXPECT_EQ(v->data, nullptr);
    qVar::destroy(v);

    // "x << 1, 2" keeps the stack balanced and says why nothing happened.
    qVar* x = namedVar("x", VT_REAL);
    stack.push(realTemp(1));
    stack.push(realTemp(2));
    err = 0;
    // The 2 is the number of values to take off the stack.
    x->refuseAppend(stack, 2, &err, &name);
    EXPECT_EQ(stack.top, -1);
    EXPECT_EQ(err, RTE_KIND);
    EXPECT_STREQ(name, "x");
    EXPECT_EQ(x->data, nullptr);
    qVar::destroy(x);
}

TEST_F(Ops, IndexedAssignment) {
    qVar* x = namedVar("x", VT_REAL);
    qIndexStack idx(2);
    stack.push(realTemp(3));
    ASSERT_EQ(idx.pushEntry(stack, 1, &err), 0);
    stack.push(realTemp(7));
    // Indexes count from 1, and an undefined variable is made just long enough: x[3] = 7 creates
    // three elements with zeros before the 7.
    x->assignSubArray(stack, idx.topEntry(), 1, &err, &name);
    idx.dropTop(stack);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(varElements(*x), (std::vector<double>{0, 0, 7}));
    // x[2] = x: the value is copied before the write.
    stack.push(realTemp(2));
    ASSERT_EQ(idx.pushEntry(stack, 1, &err), 0);
    // The variable is target and value at once, and its three elements do not fit the one place
    // selected.
    stack.push(x);
    x->assignSubArray(stack, idx.topEntry(), 1, &err, &name);
    idx.dropTop(stack);
    EXPECT_EQ(err, RTE_DIMENSION);  // a vector into one element
    EXPECT_EQ(stack.top, -1);
    err = 0;
    // Without an index entry the call reports RTE_INDEX, although the stack holds no value either.
    x->assignSubArray(stack, nullptr, 1, &err, &name);
    EXPECT_EQ(err, RTE_INDEX);
    qVar::destroy(x);
}

// One row of the Ranges table: the operands in push order and either the points expected or, with
// err not 0, just the code.
struct RangeCase {
    const char* what;
    int op;  // 100 .., 101 BY, 102 LEN
    std::vector<double> operands;
    std::vector<double> expect;
    int err;
};

TEST_F(Ops, Ranges) {
    // With BY the number of steps is span / step + 0.05 rounded down. From 0 to 1 by 0.3 that is
    // 3.38, so 3 steps and 4 points; from 0 to 0.9999 by 0.25 it is 4.05, so the fifth point is 1,
    // slightly past the end. LEN 5 divides the span by 4, giving 0.25. A count below 1, a zero
    // step or a step in the wrong direction leaves the start alone.
    const RangeCase cases[] = {
        {"by quarter", 101, {0, 1, 0.25}, {0, 0.25, 0.5, 0.75, 1}, 0},
        {"by 0.3", 101, {0, 1, 0.3}, {0, 0.3, 0.6, 0.9}, 0},
        {"tolerance", 101, {0, 0.9999, 0.25}, {0, 0.25, 0.5, 0.75, 1}, 0},
        {"negated step", 101, {5, 1, 1}, {5, 4, 3, 2, 1}, 0},
        {"wrong direction", 101, {1, 5, -1}, {1}, 0},
        {"zero step", 101, {2, 9, 0}, {2}, 0},
        {"len 5", 102, {0, 1, 5}, {0, 0.25, 0.5, 0.75, 1}, 0},
        {"len 0", 102, {0, 1, 0}, {0}, 0},
        {"len -3", 102, {0, 1, -3}, {0}, 0},
        {"len 2.5", 102, {0, 1, 2.5}, {}, RTE_TYPE},
    };
    for (const RangeCase& c : cases) {
        for (double x : c.operands) stack.push(realTemp(x));
        qVar r;
        err = 0;
        if (c.op == 101) r.makeRangeBy(stack, &err, &name);
        else r.makeRangeLen(stack, &err, &name);
        EXPECT_EQ(stack.top, -1) << c.what;
        EXPECT_EQ(err, c.err) << c.what;
        // After an error there are no points to compare.
        if (c.err) continue;
        std::vector<double> got = varElements(r);
        ASSERT_EQ(got.size(), c.expect.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expect[i], 1e-12) << c.what;
    }
    stack.push(realTemp(1));
    stack.push(realTemp(2));
    qVar r;
    err = 0;
    r.makeRange(stack, &err, &name);
    // Without BY or LEN a range has 100 equal steps, so 101 points: from 1 to 2 the step is 0.01
    // and the last point is exactly 2.
    ASSERT_EQ(r.extent(0), 101u);
    EXPECT_EQ(r.data->realAt(0), 1);
    EXPECT_DOUBLE_EQ(r.data->realAt(1), 1.01);
    EXPECT_EQ(r.data->realAt(100), 2);

    // A named program variable, so that the error can report v as the operand that is not a
    // scalar.
    qVar* v = realVec({1, 2});
    v->name = qStrDup("v");
    v->flags = VF_PROGRAM;
    stack.push(realTemp(1));
    stack.push(v);
    qVar bad;
    bad.makeRange(stack, &err, &name);
    EXPECT_EQ(err, RTE_DIMENSION);
    EXPECT_STREQ(name, "v");
    qVar::destroy(v);
}

// A BY range is the running sum of its step in extended precision, each
// point rounded to double; ranges of whole numbers are filled point by
// point from a + i s instead. The table holds both kinds, and ranges whose
// ends sit at and just past 2^53, where the sum stops being exact: every
// point must be the running sum's, bit for bit (a zero's sign included).
TEST_F(Ops, RangeByEqualsTheRunningSum) {
    // From here on a double holds even whole numbers only: big + 1 is stored as big again, while
    // the extended sum still tells the two apart.
    const double big = 9007199254740992.0;  // 2^53
    struct Case {
        double a, b, s;
    };
    const Case cases[] = {
        {1, 1000, 1},           {-0.0, 5, 1},          {0, -7, 1},          {-3, 3, 1},
        {5, -5, -2},            {-0.0, -4, -1},        {2, 2, 0},           {1e6, 1e6 + 4096, 3},
        {big - 10, big, 1},     {big - 10, big + 4, 1}, {-big, -big + 6, 1}, {big - 12, big, 4},
        {0, big, big / 4},      {0.5, 10.5, 1},        {0, 1, 0.1},         {1, 100, 1.5},
        {-1e15, -1e15 + 50, 7}, {3, 1e4, 9},
        // Long enough to be filled in several blocks (the fill asks about
        // Stop between them): the sum goes on across them.
        {0, 3e6, 1},            {0.5, 2.2e6 + 0.5, 1}, {0, 2.5e5, 0.1},
    };
    for (const Case& c : cases) {
        stack.push(realTemp(c.a));
        stack.push(realTemp(c.b));
        stack.push(realTemp(c.s));
        qVar r;
        err = 0;
        r.makeRangeBy(stack, &err, &name);
        ASSERT_EQ(err, 0) << c.a << " " << c.b << " " << c.s;
        const std::vector<double> got = varElements(r);
        // The running sum, as the range's definition gives it.
        long double step = c.s;
        const long double span = static_cast<long double>(c.b) - c.a;
        // A positive step on a falling range is turned round, so 0 to -7 by 1 counts down. A
        // negative step on a rising range is not; it gives a single point.
        if (span < 0 && step > 0) step = -step;
        // The number of steps, one less than the number of points: 0 to 1 by 0.1 gives 10.05, so
        // 10 steps and 11 points. A zero step is caught first, before it could be divided by.
        const long double count = step == 0 || (span >= 0 && step < 0) ? 0 : std::floor(span / step + 0.05L);
        ASSERT_EQ(got.size(), static_cast<std::size_t>(count) + 1) << c.a << " " << c.b << " " << c.s;
        if (got.size() == 1) step = 0;
        long double sum = c.a;
        // The sum itself stays in extended precision and only each point is rounded; adding up
        // rounded points would drift away from the expected bits.
        for (std::size_t i = 0; i < got.size(); ++i, sum += step) {
            const double want = static_cast<double>(sum);
            // memcmp tells -0.0 from 0.0, which == would not. The check stops at the first wrong
            // point, as the longest range has 3000001 of them.
            ASSERT_EQ(std::memcmp(&got[i], &want, sizeof want), 0)
                << c.a << " " << c.b << " " << c.s << " point " << i << ": " << got[i] << " against " << want;
        }
    }
}

TEST_F(Ops, ComplexScalarConversions) {
    qVar* t = realTemp(2);
    // The conversions work in place: the variable stays the same object while its type changes and
    // the missing imaginary part becomes 0.
    t->promoteToComplex(&err);
    EXPECT_EQ(t->type, VT_COMPLEX);
    EXPECT_EQ(t->data->realValue(), 2);
    EXPECT_EQ(t->data->imagValue(), 0);
    qVar::destroy(t);
    qVar* c = complexTemp(3, 4);
    // The imaginary part moves into the real place, so 3 + 4i becomes the Real 4, not a Complex
    // with a zero real part.
    c->keepImagPart(&err);
    EXPECT_EQ(c->type, VT_REAL);
    EXPECT_EQ(c->data->realValue(), 4);
    qVar::destroy(c);
    qVar* d = complexTemp(3, 4);
    d->keepRealPart(&err);
    EXPECT_EQ(d->data->realValue(), 3);
    qVar::destroy(d);
}

}  // namespace

namespace {

// The loop's WHERE form passes the mask value that selects.
TEST_F(Ops, LoopNamesKeepTheMaskSense) {
    qVar* x = namedVar("x", VT_REAL);
    qVar* mask = boolVec({1, 0});
    stack.push(mask);
    stack.push(realTemp(6));
    // The flag here is the opposite of maskedAssign's: 1 writes where the mask is true. The second
    // call, with 0, fills only the other place and keeps the 6, and both calls share the one mask
    // left on the stack.
    x->assignMasked(stack, &err, &name, 1);
    EXPECT_EQ(varElements(*x), (std::vector<double>{6, 0}));
    stack.push(realTemp(2));
    x->assignMasked(stack, &err, &name, 0);
    EXPECT_EQ(varElements(*x), (std::vector<double>{6, 2}));
    stack.pop();
    qVar::destroy(x);
}

}  // namespace

namespace {

// Every allocation of these operations may fail: the result is then error
// 35, never a crash, a leak or a half-written target reported as success.
TEST(OutOfMemory, VariableOperationsReportAndRecover) {
    // Each round passes another skip to the failure scope, so the failure falls at a different
    // point of the three operations, or after them.
    for (long skip = 0; skip < 12; ++skip) {
        qExStack stack(8);
        int err = 0;
        const char* name = nullptr;
        qVar* a = realVec({1, 2, 3});
        qVar* v = realVec({3, 1});
        qVar* x = namedVar("x", VT_REAL);
        qIndexEntry e;
        e.count = 1;
        // The index vector 3, 1 selects elements in that order: reading a with it gives 3 and then
        // 1, and storing w through it puts 7 into x[3] and 8 into x[1].
        e.indexes[0] = v;
        qVar* w = realVec({7, 8});
        // The operands are built before the scope opens, so that only the operations under test
        // meet a failing allocation.
        stack.push(realTemp(1));
        stack.push(realTemp(2));
        stack.push(realTemp(0.5));
        {
            qMemFailureScope fail(skip);
            qVar part;
            part.initSubArray(*a, e, 1, &err, &name);
            if (err == 0) EXPECT_EQ(part.data->realAt(0), 3);
            else EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
            // Cleared before the next operation, so each one is judged by itself even when the one
            // before ran out of memory.
            err = 0;
            qVar range;
            range.makeRangeBy(stack, &err, &name);
            EXPECT_TRUE(err == 0 || err == RTE_OUT_OF_MEMORY);
            // The three operands are consumed even when the range could not be built.
            EXPECT_EQ(stack.top, -1);
            err = 0;
            x->storeSubArray(*w, e, 1, &err, &name);
            if (err == 0) EXPECT_EQ(x->data->realAt(2), 7);
            else EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
        }
        // The scope has ended by now. These variables were never handed to the stack, so each
        // round destroys its own.
        qVar::destroy(w);
        qVar::destroy(a);
        qVar::destroy(v);
        qVar::destroy(x);
    }
}

}  // namespace

/*
 * Exercises the operand stack, with the pools that recycle its scalar temporaries, and the index
 * stack that takes its entries from it. A popped temporary scalar goes to the pool of its type and
 * can be handed out again, while strings are destroyed and program variables are merely dropped.
 * Index entries move operands off the operand stack, and dropping an entry returns its scalars to
 * the pools. Every top field holds the position of the last element, so -1 means empty and 9 means
 * ten elements.
 */
#include "interp/qexstack.h"

#include "interp/qvar.h"
#include "test_helpers.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

namespace {

TEST(OperandStack, PoppedRealTemporaryIsRecycled) {
    // An empty pool draws on the process's reserve, which earlier runs may
    // have filled: it starts empty here.
    qScalarReserve::clear();
    qExStack s(5);
    ASSERT_TRUE(s.usable());
    qVar* t = realTemp(2.5);
    ASSERT_TRUE(s.push(t));
    s.pop();
    EXPECT_EQ(s.top, -1);
    EXPECT_EQ(s.takeTemp(VT_REAL), t);   // that very variable, value kept
    EXPECT_EQ(t->data->realValue(), 2.5);
    qVar::destroy(t);
    // Taking a temporary does not create one: with the pool and the reserve both empty, the caller
    // gets null and has to allocate for itself.
    EXPECT_EQ(s.takeTemp(VT_INTEGER), nullptr);
    EXPECT_EQ(s.takeTemp(VT_IMAGINARY), nullptr);
    EXPECT_EQ(s.takeTemp(VT_REAL), nullptr);  // empty pool
}

TEST(OperandStack, PoolsFillToTenAndAbsorbUpToCapacityPlusTen) {
    qExStack s(5);
    s.fillPools();
    EXPECT_EQ(s.boolTop, 9);
    EXPECT_EQ(s.realTop, 9);
    EXPECT_EQ(s.complexTop, 9);
    // A stack of 5 has pools of 5 + 10 = 15 places. Ten are filled already and seven more arrive,
    // which makes 17, two more than fit.
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(s.push(realTemp(i)));
        s.pop();
    }
    EXPECT_EQ(s.realTop, 14);  // 15 pooled; the last two were destroyed
    qVar* fromPool = s.takeTemp(VT_COMPLEX);
    ASSERT_NE(fromPool, nullptr);
    EXPECT_EQ(fromPool->type, VT_COMPLEX);
    EXPECT_EQ(fromPool->rank, 0);
    EXPECT_TRUE(fromPool->isTemporary());
    qVar::destroy(fromPool);
}

TEST(OperandStack, ProgramVariablesStringsAndArraysOnPop) {
    qExStack s(4);
    qVar* prog = namedVar("x", VT_REAL);
    int err = 0;
    // The variable gets data first, so that the check after the pop can tell a dropped variable
    // from a freed one.
    prog->createData(&err);
    ASSERT_TRUE(s.push(prog));
    ASSERT_TRUE(s.push(stringTemp("abc")));
    s.pop();  // destroyed: never pooled
    // Three empty pools at -1 each add up to -3, so the string went into none of them.
    EXPECT_EQ(s.boolTop + s.realTop + s.complexTop, -3);
    s.pop();  // the program variable is only dropped
    EXPECT_NE(prog->data, nullptr);
    EXPECT_EQ(s.top, -1);
    s.pop();  // empty: nothing happens
    EXPECT_EQ(s.top, -1);
    EXPECT_EQ(s.peek(), nullptr);
    qVar::destroy(prog);
}

TEST(OperandStack, PushOnFullStackAndPopN) {
    qExStack s(2);
    ASSERT_TRUE(s.push(realTemp(1)));
    ASSERT_TRUE(s.push(realTemp(2)));
    qVar* extra = realTemp(3);
    // A refused push leaves the variable with the caller, who has to destroy it.
    EXPECT_FALSE(s.push(extra));
    qVar::destroy(extra);
    // Asking for more than the stack holds stops at empty: both values are pooled and the other
    // three pops do nothing.
    s.popN(5);
    EXPECT_EQ(s.top, -1);
    EXPECT_EQ(s.realTop, 1);
    // The argument is the new size, not an increment, so the last index becomes 4 - 1 = 3.
    ASSERT_TRUE(s.grow(4));
    EXPECT_EQ(s.lastIndex, 3);
}

TEST(IndexStack, PushEntryRules) {
    qExStack s(6);
    qIndexStack idx(1);
    int err = 0;
    ASSERT_TRUE(s.push(realTemp(1)));
    ASSERT_TRUE(s.push(realTemp(2)));
    // Three operands are asked for and two are there. The return value is 0 as on success, so the
    // failure shows only in err.
    EXPECT_EQ(idx.pushEntry(s, 3, &err), 0);
    EXPECT_EQ(err, RTE_STACK);
    EXPECT_EQ(s.top, 1);  // nothing moved
    EXPECT_EQ(idx.top, -1);
    err = 0;
    EXPECT_EQ(idx.pushEntry(s, 0, &err), 0);
    EXPECT_EQ(idx.top, -1);
    EXPECT_EQ(err, 0);

    // first index, whole-dimension marker, last index
    qVar* last = s.peek();
    // A null operand stands for a whole dimension. It is pushed last and then swapped into the
    // middle: first, last, null becomes first, null, last.
    ASSERT_TRUE(s.push(nullptr));
    std::swap(s.items[1], s.items[2]);
    EXPECT_EQ(idx.pushEntry(s, 3, &err), 0);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(idx.top, 0);
    qIndexEntry& e = idx.entries[0];
    EXPECT_EQ(e.count, 3);
    EXPECT_EQ(e.allScalar, 0);
    EXPECT_EQ(e.indexes[1], nullptr);
    EXPECT_EQ(e.indexes[2], last);
    EXPECT_EQ(s.top, -1);

    ASSERT_TRUE(s.push(realTemp(4)));
    // The index stack was built with one place, which the entry above occupies.
    EXPECT_EQ(idx.pushEntry(s, 1, &err), -1);  // index stack full
    EXPECT_EQ(err, RTE_INDEX);
    idx.dropTop(s);
    EXPECT_EQ(idx.top, -1);
    EXPECT_EQ(s.realTop, 1);  // the two scalar indexes went to the pool
    s.popN(1);
}

TEST(IndexStack, MoreThanEightIndexesIsAnIndexError) {
    qExStack s(10);
    qIndexStack idx(2);
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(s.push(realTemp(i)));
    int err = 0;
    EXPECT_EQ(idx.pushEntry(s, 9, &err), -1);
    EXPECT_EQ(err, RTE_INDEX);
    err = 0;
    // The refused call left all nine operands where they were. This one takes the top two, 7 and
    // 8, and stores the deeper one first, so indexes[1] is 8.
    EXPECT_EQ(idx.pushEntry(s, 2, &err), 0);
    EXPECT_EQ(idx.entries[0].allScalar, 1);
    EXPECT_EQ(idx.entries[0].indexes[1]->data->realValue(), 8);
    idx.dropTop(s);
}

}  // namespace

// The editor's small containers: the deferred-operation queue, the
// typed-character queue (eight printable characters a node, control
// characters alone) and the short array with its cursor, growth limits and
// tape form; allocation failures leave each container as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "docmodel/qcharopq.h"
#include "docmodel/qdocopq.h"
#include "docmodel/qshortarray.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"

namespace {

// Pops until the queue reports that it is empty, so the queue comes back with no nodes. Each
// string is built from the length pop gives, because a full node fills all eight bytes of buf and
// leaves no room for a terminator.
std::vector<std::string> drain(qCharOpQ& q) {
    std::vector<std::string> nodes;
    char buf[8];
    int n = 0;
    while (q.pop(buf, n)) nodes.emplace_back(buf, std::size_t(n));
    return nodes;
}

TEST(CharOpQ, PrintableCharactersFillNodesOfEight) {
    qCharOpQ q;
    for (char c : std::string("abcdefghi")) ASSERT_TRUE(q.addChar(uint8_t(c)));
    EXPECT_EQ(q.opened, 1);  // "i" opened the second node
    EXPECT_EQ(drain(q), (std::vector<std::string>{"abcdefgh", "i"}));
    EXPECT_EQ(q.head, nullptr);
    EXPECT_EQ(q.tail, nullptr);
}

TEST(CharOpQ, ControlCharactersStandAlone) {
    qCharOpQ q;
    q.addChar('a');
    // opened tells how the last addChar ended: 1 when it made a node, 0 when the character joined
    // the tail. 'a' opens a node, 'b' joins it, and 13 has to open another although the tail holds
    // only two characters.
    EXPECT_EQ(q.opened, 1);
    q.addChar('b');
    EXPECT_EQ(q.opened, 0);
    q.addChar(13);
    EXPECT_EQ(q.opened, 1);
    q.addChar('c');
    EXPECT_EQ(q.opened, 1);  // nothing joins a control character
    q.addChar(8);
    q.addChar(8);
    EXPECT_EQ(drain(q), (std::vector<std::string>{"ab", "\r", "c", "\b", "\b"}));
}

TEST(CharOpQ, FailedNodeLeavesTheQueueAsItWas) {
    qCharOpQ q;
    q.addChar('x');
    {
        qMemFailureScope fail(0, -1);
        EXPECT_FALSE(q.addChar(13));
        EXPECT_TRUE(q.addChar('y'));  // joins the tail: no node needed
    }
    EXPECT_EQ(drain(q), (std::vector<std::string>{"xy"}));
    char buf[8] = {'k'};
    // 77 is a marker: a pop that finds nothing returns false and leaves n as it was.
    int n = 77;
    EXPECT_FALSE(q.pop(buf, n));
    EXPECT_EQ(n, 77);
}

TEST(DocOpQ, FirstInFirstOutWithFrontPushesAndLookups) {
    qDocOpQ q;
    int32_t c = 0, a = 0, b = 0;
    EXPECT_FALSE(q.peek(c, a, b));
    ASSERT_TRUE(q.pushFront(9, 1, 2));  // on an empty queue: also the tail
    EXPECT_EQ(q.head, q.tail);
    ASSERT_TRUE(q.append(5, 10, 20));
    ASSERT_TRUE(q.append(6, 10, 21));
    // Goes in front of operation 9, so the order is now 7, 9, 5, 6.
    ASSERT_TRUE(q.pushFront(7, 0, 0));
    EXPECT_TRUE(q.contains(6));
    EXPECT_FALSE(q.contains(8));
    // containsOp matches the code and the first operand; containsExact matches the second operand
    // too. 10 and 20 stand together only under code 5, so asking for them under 6 finds nothing.
    EXPECT_TRUE(q.containsOp(5, 10));
    EXPECT_FALSE(q.containsOp(5, 11));
    EXPECT_TRUE(q.containsExact(6, 10, 21));
    EXPECT_FALSE(q.containsExact(6, 10, 20));
    ASSERT_TRUE(q.peek(c, a, b));
    EXPECT_EQ(c, 7);
    // Each operation is packed into one number, two decimal digits for each operand: 5, 10, 20
    // becomes 51020.
    std::vector<int32_t> order;
    while (q.pop(c, a, b)) order.push_back(c * 10000 + a * 100 + b);
    EXPECT_EQ(order, (std::vector<int32_t>{70000, 90102, 51020, 61021}));
    EXPECT_EQ(q.head, nullptr);
    EXPECT_EQ(q.tail, nullptr);
}

TEST(DocOpQ, PopOfTheOnlyOperationEmptiesHeadAndTail) {
    qDocOpQ q;
    q.append(1, 2, 3);
    int32_t c = 0, a = 0, b = 0;
    ASSERT_TRUE(q.pop(c, a, b));
    EXPECT_EQ(q.head, nullptr);
    EXPECT_EQ(q.tail, nullptr);
    // Markers again: a failed pop must not write to its outputs.
    c = a = b = -4;
    EXPECT_FALSE(q.pop(c, a, b));
    EXPECT_EQ(c, -4);
    // The queue works again after it was emptied.
    q.append(4, 0, 0);
    EXPECT_EQ(q.head, q.tail);
}

TEST(DocOpQ, FailedNodeLeavesTheQueueAsItWas) {
    qDocOpQ q;
    q.append(1, 0, 0);
    {
        qMemFailureScope fail(0, -1);
        EXPECT_FALSE(q.append(2, 0, 0));
        EXPECT_FALSE(q.pushFront(3, 0, 0));
    }
    // The first operation is still both ends of the queue, so neither refused node was linked in
    // at the back or the front.
    EXPECT_EQ(q.head, q.tail);
    EXPECT_FALSE(q.contains(2));
    EXPECT_FALSE(q.contains(3));
}

// Copies the first count values only; slots between count and capacity hold nothing that may be
// compared.
std::vector<int16_t> valuesOf(const qShortArray& a) { return std::vector<int16_t>(a.values, a.values + a.count); }

TEST(ShortArray, ShiftRangeChangesOnlyValuesAboveLowUpToHigh) {
    qShortArray a;
    for (int16_t v : {5, 6, 7, 8, 9, -3}) a.push(v);
    // The low bound is excluded and the high bound included: 6, 7 and 8 move up by 2 while 5 and 9
    // stay. Each value moves once, so the 6 that became 8 is not shifted again.
    a.shiftRange(5, 8, 2);
    EXPECT_EQ(valuesOf(a), (std::vector<int16_t>{5, 8, 9, 10, 9, -3}));
    a.shiftRange(-4, -3, -1);  // signed comparisons
    EXPECT_EQ(a.values[5], -4);
}

TEST(ShortArray, NextDistinctSkipsRepeatsAndStopsAtTheEnd) {
    qShortArray a;
    for (int16_t v : {3, 3, 4}) a.push(v);
    // nextDistinct compares against the caller's v, so v must start with a value other than the
    // first one, 3, for the first call to report it.
    int16_t v = 0;
    EXPECT_TRUE(a.nextDistinct(v));
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(a.nextDistinct(v));  // a repeat; the cursor still moves
    EXPECT_EQ(a.cursor, 2);
    EXPECT_TRUE(a.nextDistinct(v));
    EXPECT_EQ(v, 4);
    // A repeat and the end both return false. The cursor tells them apart: 2 is still below the
    // count, 3 is the end, and there it no longer moves.
    EXPECT_FALSE(a.nextDistinct(v));
    EXPECT_EQ(a.cursor, 3);
}

TEST(ShortArray, IndexOfAddsTheCursor) {
    qShortArray a;
    EXPECT_EQ(a.indexOf(0), -1);  // empty
    for (int16_t v : {4, 4, 9, -1}) a.push(v);
    // The cursor is only added to the index found; it does not limit the search, which succeeds
    // even with a cursor past the count. 9 stands at index 2 and gives 2 + 7 = 9; of the two 4s
    // the first counts, giving 0 + 7.
    a.cursor = 7;
    EXPECT_EQ(a.indexOf(9), 9);
    EXPECT_EQ(a.indexOf(4), 7);
    EXPECT_EQ(a.indexOf(-1), 10);
    EXPECT_EQ(a.indexOf(5), -1);
}

TEST(ShortArray, PushGrowsByTenAndAddUniqueKeepsValuesOnce) {
    qShortArray a;
    // push returns the index of the new value. The eleventh value finds ten slots full and takes
    // the capacity to 20.
    EXPECT_EQ(a.push(11), 0);
    EXPECT_EQ(a.capacity, 10);
    for (int i = 1; i < 10; ++i) EXPECT_EQ(a.push(int16_t(i)), i);
    EXPECT_EQ(a.push(99), 10);
    EXPECT_EQ(a.capacity, 20);
    a.addUnique(99);
    a.addUnique(11);
    EXPECT_EQ(a.count, 11);
    a.addUnique(100);
    EXPECT_EQ(a.count, 12);
    EXPECT_EQ(a.values[11], 100);
}

// push grows by 10 while the capacity is at most 32747; addUnique
// reserves 10 more while that stays within 32767 values. From an empty
// array both stop at a multiple of ten; a reserved odd capacity lets push
// reach 32757.
int fill(qShortArray& a, bool unique) {
    int added = 0;
    while (true) {
        const int before = a.count;
        // Starting at -20000 keeps the values different and inside 16 bits: 32760 of them end at
        // 12759. A repeat would leave the count unchanged and look like a full array.
        if (unique) a.addUnique(int16_t(added - 20000));
        else a.push(int16_t(added));
        if (a.count == before) return added;
        ++added;
    }
}

TEST(ShortArray, GrowthLimitsOfPushAndAddUnique) {
    qShortArray a;
    // Steps of ten lead from 32740 to 32750, which is above 32747, so push stops there. addUnique
    // takes one more step to 32760, since 32770 would pass 32767.
    EXPECT_EQ(fill(a, false), 32750);
    EXPECT_FALSE(a.grow());
    qShortArray b;
    EXPECT_EQ(fill(b, true), 32760);
    EXPECT_EQ(b.capacity, 32760);
    qShortArray c;
    // 32747 is the largest capacity that push still grows, so exactly one more step of ten is
    // made.
    ASSERT_TRUE(c.reserve(32747));
    EXPECT_EQ(fill(c, false), 32757);
}

TEST(ShortArray, ReserveIsExactAndRefusesBeyondTheLimit) {
    qShortArray a;
    a.push(1);
    EXPECT_FALSE(a.reserve(-1));
    EXPECT_TRUE(a.reserve(5));
    EXPECT_EQ(a.capacity, 10);  // room already
    // reserve asks for room beyond the values already held: 1 + 12 = 13 slots, not rounded to ten.
    // By the same sum 1 + 32767 passes the limit and is refused.
    EXPECT_TRUE(a.reserve(12));
    EXPECT_EQ(a.capacity, 13);
    EXPECT_FALSE(a.reserve(32767));
    EXPECT_EQ(a.capacity, 13);
    {
        qMemFailureScope fail(0, -1);
        EXPECT_FALSE(a.reserve(20));
        EXPECT_FALSE(a.grow());
    }
    EXPECT_EQ(a.capacity, 13);
    EXPECT_EQ(valuesOf(a), (std::vector<int16_t>{1}));
}

TEST(ShortArray, TapeFormRoundTripsAndEmptyOrShortTapesLeaveNoBlock) {
    qShortArray a;
    for (int16_t v : {258, -2, 7}) a.push(v);
    qTape tape;
    a.writeToTape(tape);
    // A 16-bit count and then the values, low byte first: 258 is 0x0102 and is written as 2, 1.
    const std::vector<uint8_t> expect{3, 0, 2, 1, 0xFE, 0xFF, 7, 0};
    EXPECT_EQ(std::vector<uint8_t>(tape.buffer(), tape.buffer() + tape.position()), expect);

    qShortArray b;
    b.push(99);
    b.cursor = 4;
    qTape in(tape.buffer(), tape.position());
    b.readFromTape(in);
    EXPECT_EQ(valuesOf(b), (std::vector<int16_t>{258, -2, 7}));
    // Reading takes a block of exactly the count, so the ten slots that push had made are gone.
    EXPECT_EQ(b.capacity, 3);
    EXPECT_EQ(b.cursor, 4);  // the cursor stays

    const uint8_t zero[2] = {0, 0};
    qTape z(zero, 2);
    b.readFromTape(z);
    EXPECT_EQ(b.count, 0);
    EXPECT_EQ(b.values, nullptr);

    // Five bytes end inside the second value. Nothing of the partial read is kept, and the values
    // from before are gone too.
    qTape cut(expect.data(), 5);  // the count says 3, two values stand
    b.readFromTape(cut);
    EXPECT_TRUE(cut.failed());
    EXPECT_EQ(b.count, 0);
    EXPECT_EQ(b.values, nullptr);
}

}  // namespace

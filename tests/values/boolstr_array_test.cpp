/*
 * Checks arrays of booleans and of strings element by element: operators, searches, sorts, text
 * and binary forms, and what happens when memory runs out. Small helper-made arrays go through one
 * operation and come back as vectors to compare. The helpers' arrays carry their own shape, which
 * each call receives beside the data; a null shape goes with a scalar operand. Several tests reuse
 * one array from step to step, so their order matters. The failure tests refuse a chosen
 * allocation within a scope and then look at the null result, error code or validity flag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "values/qbool.h"
#include "values/qreal.h"
#include "values/qstr.h"
#include "values/qtextsource.h"
#include "value_test_util.h"

TEST(BoolArray, LogicalOperatorsWithTails) {
    struct Case {
        void (qData::*op)(const qData&, const qData&, qDims, qDims);
        // Expected for {1,0,1} with {1,1}: the shorter operand's missing third element counts as
        // false, so AND gives 0 there while OR and XOR give 1.
        std::vector<int> want;
    } cases[] = {
        {&qData::logicalAnd, {1, 0, 0}},
        {&qData::logicalOr, {1, 1, 1}},
        {&qData::logicalXor, {0, 1, 1}},
    };
    for (auto& c : cases) {
        auto a = boolVec({1, 0, 1}), b = boolVec({1, 1});
        auto r = boolVec({9, 9, 9});  // a reused result: every element is written
        ((*r).*c.op)(*a, *b, a.dims, b.dims);
        EXPECT_EQ(bools(*r, 3), c.want);
    }
    auto a = boolVec({1, 0, 1});
    auto r = boolVecN(3);
    // XOR with a true scalar inverts the array, {1,0,1} to {0,1,0}; the scalar stands on the left
    // here and on the right in the OR below.
    r->logicalXor(qBool(1), *a, nullptr, a.dims);
    EXPECT_EQ(bools(*r, 3), (std::vector<int>{0, 1, 0}));
    r->logicalOr(*a, qBool(1), a.dims, nullptr);
    EXPECT_EQ(bools(*r, 3), (std::vector<int>{1, 1, 1}));
    r->logicalAnd(qBool(0), *a, nullptr, a.dims);
    EXPECT_EQ(bools(*r, 3), (std::vector<int>{0, 0, 0}));
    a->logicalNotInPlace(a.dims);
    EXPECT_EQ(bools(*a, 3), (std::vector<int>{0, 1, 0}));
}

TEST(BoolArray, SearchesSortAndReductions) {
    // With no true element, the first of the equal ones is taken, index 0.
    EXPECT_EQ(boolVec({0, 0})->locMax(boolVec({0, 0}).dims), 0);
    auto b = boolVec({0, 1, 1});
    EXPECT_EQ(b->locMax(b.dims), 1);
    auto c = boolVec({1, 0});
    EXPECT_EQ(c->locMin(c.dims), 1);
    auto s = boolVec({1, 0, 1, 0});
    s->sortInPlace(s.dims);
    EXPECT_EQ(bools(*s, 4), (std::vector<int>{0, 0, 1, 1}));
    qBool r(0);
    b->max(b.dims, r);
    EXPECT_EQ(r.value, 1);
    // Starting from 1 means a result of 0 can only have come from the array, whose first element
    // is false.
    r.value = 1;
    b->min(b.dims, r);
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(b->locate(b.dims, qBool(1)), 1);
    EXPECT_EQ(boolVec({1, 1})->contains(qBool(0), boolVec({1, 1}).dims), 0);
}

TEST(BoolArray, Parity) {
    // 2.5 is neither odd nor even, and the negative -3 is still odd. The last two values exceed
    // the signed 32-bit range, so a test that went through such an integer would get their parity
    // wrong.
    auto x = realVec({3, 4, 2.5, -3, 3e9, 3000000001.0});
    auto odd = boolVecN(6), even = boolVecN(6);
    odd->isOdd(*x, x.dims);
    even->isEven(*x, x.dims);
    EXPECT_EQ(bools(*odd, 6), (std::vector<int>{1, 0, 0, 1, 0, 1}));
    EXPECT_EQ(bools(*even, 6), (std::vector<int>{0, 1, 0, 0, 1, 0}));
}

TEST(BoolArray, TextForms) {
    auto p = boolVecN(4);
    // Three words for four elements: "10" reads as true, "x1" and "0" as false, and the element
    // without a word ends up false.
    const char* argv[] = {"10 x1 0"};
    p->parseFrom(p.dims, 1, argv);
    EXPECT_EQ(bools(*p, 4), (std::vector<int>{1, 0, 0, 0}));
    auto t = boolVec({1, 0});
    std::ostringstream out;
    int w = 0;
    t->writeText(t.dims, out, &w, nullptr);
    EXPECT_EQ(out.str(), "T F ");
    // The string starts non-empty to show that the formatted elements are appended to it, as 1 and
    // 0 rather than the T and F of writeText.
    qStr s("x");
    t->formatToString(t.dims, s, 4, 0, 0, nullptr);
    EXPECT_EQ(s.text, "x1 0 ");
    EXPECT_EQ(t->payloadSize(t.dims), 2);
    // Only three elements are wanted, so reading ends before the 7; "a2" counts as false and the
    // word "true" as true.
    qLineTextSource src("a2 true 0\n 7");
    auto r = boolVecN(3);
    r->readText(r.dims, src);
    EXPECT_EQ(bools(*r, 3), (std::vector<int>{0, 1, 0}) );
}

TEST(BoolArray, OutOfMemory) {
    auto t = boolVec({1, 0});
    int err = 0;
    // One allocation succeeds and the next is refused, so the failure strikes when the new array
    // is already partly made.
    qMemFailureScope fail(1);
    EXPECT_EQ(t->newEmpty(t.dims, &err), nullptr);
    EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
}

TEST(StrArray, ConcatenationBroadcast) {
    auto ab = strVec({"A", "B"});
    auto r = strVecN(2);
    r->add(*ab, qStr("X"), ab.dims, nullptr);
    EXPECT_EQ(strs(*r, 2), (std::vector<std::string>{"AX", "BX"}));
    r->add(qStr("X"), *ab, nullptr, ab.dims);
    EXPECT_EQ(strs(*r, 2), (std::vector<std::string>{"XA", "XB"}));
    // The second operand lacks a third string, which counts as empty: "C" stays "C".
    auto abc = strVec({"A", "B", "C"}), n12 = strVec({"1", "2"});
    auto r3 = strVecN(3);
    r3->add(*abc, *n12, abc.dims, n12.dims);
    EXPECT_EQ(strs(*r3, 3), (std::vector<std::string>{"A1", "B2", "C"}));
    abc->addInPlace(qStr("!"), abc.dims);
    EXPECT_EQ(strs(*abc, 3), (std::vector<std::string>{"A!", "B!", "C!"}));
}

TEST(StrArray, ZeroMaskSortSearch) {
    auto a = strVec({"x", "y"});
    a->zeroElements(a.dims);
    EXPECT_EQ(strs(*a, 2), (std::vector<std::string>{"0", "0"}));
    auto m = boolVec({1, 0});
    // With a last argument of 1 the elements where the mask is false are cleared, here the second.
    // Clearing leaves an empty string, unlike zeroElements, which writes "0".
    a->zeroWhereMask(a.dims, m.v.get(), 1);
    EXPECT_EQ(strs(*a, 2), (std::vector<std::string>{"0", ""}));
    // Order follows character codes: the capital "B" precedes all lower-case letters, and "a"
    // precedes the longer "ab".
    auto s = strVec({"b", "B", "a", "ab"});
    s->sortInPlace(s.dims);
    EXPECT_EQ(strs(*s, 4), (std::vector<std::string>{"B", "a", "ab", "b"}));
    auto l = strVec({"b", "c", "c"});
    EXPECT_EQ(l->locMax(l.dims), 1);
    EXPECT_EQ(l->locMin(l.dims), 0);
    auto one = strVec({"z"});
    EXPECT_EQ(one->locMax(one.dims), 0);
    EXPECT_EQ(l->locate(l.dims, qStr("c")), 1);
    // A string that is not found gives the array's length, 3, not a negative index.
    EXPECT_EQ(l->locate(l.dims, qStr("q")), 3);
    qStr r("b");
    l->max(l.dims, r);
    EXPECT_EQ(r.text, "c");
    auto cmp = boolVecN(3);
    cmp->greater(*l, qStr("b"), l.dims, nullptr);
    EXPECT_EQ(bools(*cmp, 3), (std::vector<int>{0, 1, 1}));
    auto shorter = strVec({"b"});
    cmp->equal(*l, *shorter, l.dims, shorter.dims);  // missing strings are empty
    EXPECT_EQ(bools(*cmp, 3), (std::vector<int>{1, 0, 0}));
}

TEST(StrArray, PerElementStringFunctions) {
    auto src = strVec({"HELLO", "AB"});
    // Positions count from 0, and a null length takes the rest of the string: "HELLO" from 1 is
    // "ELLO", while 5 lies past the end of "AB" and gives an empty string.
    auto start = realVec({1, 5});
    auto r = strVecN(2);
    r->strSub(*src, *start, nullptr, src.dims, start.dims, nullptr);
    EXPECT_EQ(strs(*r, 2), (std::vector<std::string>{"ELLO", ""}));
    auto three = strVecN(3);
    three->setStringAt(2, "keep");
    three->strSub(*src, qReal(0), nullptr, src.dims, nullptr, nullptr);  // src has only 2
    EXPECT_EQ(strs(*three, 3), (std::vector<std::string>{"HELLO", "AB", "keep"}));
    auto d = strVec({"ABCDE", "XYZ"});
    // Two characters go from position 1: "ABCDE" becomes "ADE" and "XYZ" becomes "X". The next
    // calls work on these results.
    qReal one(1), two(2);
    d->strDel(one, &two, d.dims, nullptr, nullptr);
    EXPECT_EQ(strs(*d, 2), (std::vector<std::string>{"ADE", "X"}));
    d->strIns(qReal(1), qStr("--"), d.dims, nullptr, nullptr);
    EXPECT_EQ(strs(*d, 2), (std::vector<std::string>{"A--DE", "X--"}));
    d->setLength(qReal(2), d.dims, nullptr);
    EXPECT_EQ(strs(*d, 2), (std::vector<std::string>{"A-", "X-"}));
    d->strUpper(*strVec({"ab", "cD"}), d.dims);
    EXPECT_EQ(strs(*d, 2), (std::vector<std::string>{"AB", "CD"}));
    auto lens = realVecN(2);
    lens->strLen(*src, lens.dims);
    EXPECT_EQ(elems(*lens, 2), (std::vector<double>{5, 2}));
    auto pos = realVecN(2);
    auto hay = strVec({"abc", "xyz"});
    pos->strPos(*hay, qStr("b"), hay.dims, nullptr);
    EXPECT_EQ(elems(*pos, 2), (std::vector<double>{1, -1}));
    // The sevens are there to survive: text that is no number leaves its element as it was.
    auto nums = realVec({7, 7});
    nums->strToNum(*strVec({" 2.5", "no"}), nums.dims);
    EXPECT_EQ(elems(*nums, 2), (std::vector<double>{2.5, 7}));
    auto txt = strVecN(2);
    // Here the real array is the source and the argument receives the text, the reverse of the
    // calls above.
    realVec({1e6, 0.0001})->numToStr(*txt, txt.dims);
    EXPECT_EQ(strs(*txt, 2), (std::vector<std::string>{"1E+06", "0.0001"}));
}

TEST(StrArray, PointerListFollowsTheStrings) {
    auto a = strVec({"short", "x"}, true);
    // This pointer is kept across the next three changes, so they must update the entries in place
    // and not move the list itself.
    char** list = a->pointerList();
    ASSERT_NE(list, nullptr);
    a->setStringAt(1, std::string(200, 'q'));  // moves the characters to the heap
    // On character pointers this compares addresses, not text, so an entry still addressing the
    // old characters fails.
    EXPECT_EQ(list[1], a->stringAt(1).c_str());
    a->strUpper(*strVec({"a", std::string(300, 'b').c_str()}), a.dims);
    EXPECT_STREQ(list[0], "A");
    EXPECT_EQ(list[1], a->stringAt(1).c_str());
    // Short strings hold their characters inside the string object, so sorting can change which
    // address belongs to an index.
    a->sortInPlace(a.dims);
    EXPECT_EQ(list[0], a->stringAt(0).c_str());
    int err = 0;
    uint32_t three[1] = {3};
    a->resizeConverted(a.dims, three, 1, VT_STRING, &err);
    EXPECT_EQ(err, 0);
    ASSERT_NE(a->pointerList(), nullptr);
    EXPECT_EQ(a->pointerList()[2], a->stringAt(2).c_str());
    // The helper's shape is separate from the array and does not follow the resize, so it is set
    // by hand before the calls below use it.
    a.dims[0] = 3;
    std::unique_ptr<qData> c(a->convertedCopy(a.dims, 1, VT_STRING, &err));
    ASSERT_NE(c, nullptr);
    EXPECT_NE(static_cast<qStrArray*>(c.get())->pointerList(), nullptr);
    {
        qMemFailureScope fail(0);
        qStrArray broken(4, true);
        // A constructor has no error word to fill; the refused allocation shows only in the
        // validity flag.
        EXPECT_EQ(broken.isValid(), 0);
    }
    // The copy's list, its object or the block of its long string refused:
    // no copy, and nothing of it kept (the sanitizer build sees a leak).
    for (long skip : {0L, 1L, 2L}) {
        int e2 = 0;
        qMemFailureScope fail(skip);
        EXPECT_EQ(a->convertedCopy(a.dims, 1, VT_STRING, &e2), nullptr) << skip;
        EXPECT_EQ(e2, RTE_OUT_OF_MEMORY) << skip;
    }
    {
        int e3 = 0;
        uint32_t five[1] = {5};
        qMemFailureScope fail(0);
        a->resize(a.dims, five, &e3);
        EXPECT_EQ(e3, RTE_OUT_OF_MEMORY);
        // A refused resize must leave the old array usable.
        EXPECT_EQ(a->isValid(), 1);
    }
}

// A copy of many strings fills its pointer list block by block as it makes
// them: every entry addresses its own string's characters, short strings
// (kept in the string itself) and long ones alike.
TEST(StrArray, ACopysPointerListAddressesEveryCopiedString) {
    const uint32_t n = 150000;  // several blocks of the paced copy
    qStrArray source(n, true);
    // Two of three strings are short numbers, the third has 20 to 69 equal letters: i = 4 gives
    // "4", i = 53 is short too, and i = 3 gives 23 times "d".
    for (uint32_t i = 0; i < n; ++i)
        source.setStringAt(i, i % 3 ? std::to_string(i) : std::string(20 + i % 50, char('a' + i % 26)));
    uint32_t dims[1] = {n};
    int err = 0;
    std::unique_ptr<qData> c(source.convertedCopy(dims, 1, VT_STRING, &err));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(err, 0);
    const auto& copy = static_cast<const qStrArray&>(*c);
    char** list = copy.pointerList();
    ASSERT_NE(list, nullptr);
    for (uint32_t i = 0; i < n; ++i) {
        ASSERT_EQ(copy.stringAt(i), source.stringAt(i)) << i;
        // Comparing addresses catches a list that still points into the source, whose text would
        // be equal.
        ASSERT_EQ(list[i], copy.stringAt(i).c_str()) << i;
    }
}

TEST(StrArray, TextFormsAndPayload) {
    auto p = strVecN(3);
    const char* argv[] = {" one  two"};
    p->parseFrom(p.dims, 1, argv);
    EXPECT_EQ(strs(*p, 3), (std::vector<std::string>{"one", "two", ""}));
    auto ab = strVec({"A", "B"});
    qStr s;
    ab->formatToString(ab.dims, s, 4, 7, 0, nullptr);
    EXPECT_EQ(s.text, "A B ");
    std::ostringstream out;
    // The width pads each element on the right to three characters.
    int w = 3;
    ab->writeText(ab.dims, out, &w, nullptr);
    EXPECT_EQ(out.str(), "A  B  ");
    EXPECT_EQ(ab->payloadSize(ab.dims), 8);
    qTape tape(0);
    ab->writeTape(ab.dims, tape);
    // Each string takes four bytes: a two-byte length, low byte first, its one character and a
    // zero byte. Two strings make the payload size of 8.
    const unsigned char want[] = {1, 0, 'A', 0, 1, 0, 'B', 0};
    ASSERT_EQ(tape.position(), 8u);
    EXPECT_EQ(std::memcmp(tape.buffer(), want, 8), 0);
    auto back = strVecN(2);
    qTape in(tape.buffer(), tape.position());
    EXPECT_EQ(back->readTape(back.dims, in), 1);
    EXPECT_EQ(strs(*back, 2), (std::vector<std::string>{"A", "B"}));
    // Only two words are available, so the third element keeps "k3".
    auto r = strVec({"k1", "k2", "k3"});
    qStr src("  x y ");
    int pos = 0;
    r->readElementFrom(r.dims, src, &pos);
    EXPECT_EQ(strs(*r, 3), (std::vector<std::string>{"x", "y", "k3"}));
    // Whole lines are taken, inner spaces included, unlike the word-by-word reading above.
    qLineTextSource lines("first line\nsecond one\n");
    auto rl = strVecN(2);
    rl->readString(rl.dims, lines);
    EXPECT_EQ(strs(*rl, 2), (std::vector<std::string>{"first line", "second one"}));
}

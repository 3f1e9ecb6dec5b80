/*
 * Runs the real array value through arithmetic, comparisons, reductions, masks, text, tapes, files
 * and rounding, and compares the results with numbers worked out by hand, stored in data files or
 * got from single values. An array does not carry its length into these calls: the caller passes
 * dims beside it, and null dims mark a scalar operand. Result arrays are allocated to their final
 * size first, and the operation then fills them. Reductions go on from whatever the result value
 * already holds, so a test that reuses one has to preset it. Allocation failures are injected by a
 * scope object and last until its block ends.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "values/qbool.h"
#include "values/qreal.h"
#include "values/qstr.h"
#include "value_test_util.h"
#include "tests/common/tavtest.h"

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Reads raw 8-byte doubles in the byte order of the host until a read comes up short. A missing
// file gives an empty vector and no error, so callers have to check the size.
std::vector<double> readF8(const char* name) {
    std::ifstream in(std::string(TAV_TEST_DATA) + "/" + name, std::ios::binary);
    std::vector<double> v;
    double x;
    while (in.read(reinterpret_cast<char*>(&x), 8)) v.push_back(x);
    return v;
}

// Reads pairs of a name and a number until a pair does not parse; a repeated name keeps its last
// number. Looking up an absent name in the map gives 0 without complaint, which is why the caller
// first checks the number of entries.
std::map<std::string, double> readExpected() {
    std::ifstream in(std::string(TAV_TEST_DATA) + "/reduce_expected.txt");
    std::map<std::string, double> m;
    std::string k;
    double v;
    while (in >> k >> v) m[k] = v;
    return m;
}

// A minimal rank-2 real value for the products: a row table over arrays.
class TestMatrix : public qData {
public:
    // The arrays are moved into rows before their addresses are taken. The table borrows these
    // pointers and rows owns the arrays, so a change to rows would mean building the table again.
    explicit TestMatrix(std::vector<Vec<qRealArray>> r) : rows(std::move(r)) {
        for (auto& x : rows) table.push_back(x.v.get());
    }
    qDataKind kind() const override { return qDataKind::DataArray; }
    // The cast is needed because a const method hands out a table of mutable pointers. The result
    // points into the table vector and is good as long as that vector is neither changed nor
    // destroyed.
    qData** rowTable() const override { return const_cast<qData**>(table.data()); }
    std::vector<Vec<qRealArray>> rows;
    std::vector<qData*> table;
};
}  // namespace

TEST(RealArray, CreationZeroFilledAndValidity) {
    auto a = realVecN(4);
    EXPECT_EQ(a->isValid(), 1);
    EXPECT_EQ(elems(*a, 4), std::vector<double>(4, 0.0));
    // The first argument is the number of allocations let through before one fails. The array
    // object itself is on the stack, so the first allocation is its element block. The constructor
    // has no error argument, and the failure shows in isValid.
    qMemFailureScope fail(0);
    qRealArray b(10);
    EXPECT_EQ(b.isValid(), 0);
}

TEST(RealArray, OutOfMemoryInCloneNewEmptyAndResize) {
    auto a = realVec({1, 2, 3});
    for (long skip : {0L, 1L}) {  // the object, then its element block
        int err = 0;
        // Skipping 0 makes the object itself fail, skipping 1 lets the object through and fails
        // its elements. Both must end in a null result with the error set, not in a copy without
        // elements.
        qMemFailureScope fail(skip);
        EXPECT_EQ(a->clone(a.dims, &err), nullptr) << skip;
        EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
    }
    {
        int err = 0;
        // The second argument is the number of allocations that fail. It takes two here, because
        // resize answers a failed reallocation by trying a fresh block, as the case with one
        // failure shows.
        qMemFailureScope fail(0, 2);  // reallocation and the fallback block
        uint32_t big[1] = {1000};
        a->resize(a.dims, big, &err);
        EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
    }
    // The failed resize has kept the old block with its contents, so the array can still be used
    // at its old length.
    EXPECT_EQ(elems(*a, 3), (std::vector<double>{1, 2, 3}));
    {
        int err = 0;
        qMemFailureScope fail(0, 1);  // reallocation fails, a fresh block is used
        uint32_t five[1] = {5};
        // On this path resize has to do by hand what a reallocation does by itself: carry the
        // three old elements over, then zero the two new ones.
        a->resize(a.dims, five, &err);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(elems(*a, 5), (std::vector<double>{1, 2, 3, 0, 0}));
    }
}

TEST(RealArray, ResizeKeepsAndZeroFills) {
    auto a = realVec({1, 2, 3});
    int err = 0;
    double* before = a->realData();
    // With equal old and new lengths the block stays where it is, so pointers into it remain good.
    a->resize(a.dims, a.dims, &err);
    EXPECT_EQ(a->realData(), before);
    uint32_t n6[1] = {6}, n2[1] = {2};
    a->resize(a.dims, n6, &err);
    EXPECT_EQ(elems(*a, 6), (std::vector<double>{1, 2, 3, 0, 0, 0}));
    // The old length given is 6, the result of the resize before, and not the 3 the array was
    // created with.
    a->resize(n6, n2, &err);
    EXPECT_EQ(elems(*a, 2), (std::vector<double>{1, 2}));
    EXPECT_EQ(err, 0);
}

// Where one operand is shorter, its missing elements count as 0 and the result has the longer
// length. So {1, 2} - {10, 20, 30} ends in 0 - 30 = -30, {1, 2, 3} / {1, 1} ends in 3 / 0 =
// infinity, and {2, 0} to the power {3} ends in 0^0 = 1. Modulo is the special case: 8 modulo a
// missing element gives 0, not NaN.
TEST(RealArray, UnequalLengthTails) {
    struct Case {
        const char* name;
        void (qData::*op)(const qData&, const qData&, qDims, qDims);
        std::vector<double> a, b, want;
    } cases[] = {
        {"add", &qData::add, {1, 2, 3}, {10, 20}, {11, 22, 3}},
        {"add b longer", &qData::add, {1}, {10, 20}, {11, 20}},
        {"subtract", &qData::subtract, {1, 2}, {10, 20, 30}, {-9, -18, -30}},
        {"subtract a longer", &qData::subtract, {1, 2, 3}, {1}, {0, 2, 3}},
        {"multiply", &qData::multiply, {1, 2, 3}, {2, 2}, {2, 4, 0}},
        {"divide", &qData::divide, {1, 2, 3}, {1, 1}, {1, 2, kInf}},
        {"divide b longer", &qData::divide, {4}, {2, 5}, {2, 0}},
        {"modulo", &qData::modulo, {7, 8, 9}, {4}, {3, 0, 0}},
        {"power", &qData::power, {2, 0}, {3}, {8, 1}},
        {"power b longer", &qData::power, {2}, {3, 4}, {8, 0}},
    };
    for (auto& c : cases) {
        auto a = realVecFrom(c.a), b = realVecFrom(c.b);
        // The operations do not size their result, so it gets the length of the expected vector,
        // which is that of the longer operand.
        auto r = realVecN(static_cast<uint32_t>(c.want.size()));
        // The exception flags are sticky. They are cleared before each operation so that the check
        // below does not see a division by zero left from earlier.
        std::feclearexcept(FE_ALL_EXCEPT);
        ((*r).*c.op)(*a, *b, a.dims, b.dims);
        EXPECT_EQ(elems(*r, r.dims[0]), c.want) << c.name;
        // The comparison takes the whole name, so "divide b longer", where no divisor is 0, is
        // left out. The infinity must come with the status flag set, as a true division by zero
        // gives it.
        if (std::string(c.name) == "divide") EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
    }
}

TEST(RealArray, ScalarOperandsAndInPlace) {
    auto a = realVec({1, 2, 3});
    qReal two(2);
    auto r = realVecN(3);
    // Null dims belong to the scalar on the left: 2 - {1, 2, 3} gives {1, 0, -1}.
    r->subtract(two, *a, nullptr, a.dims);
    EXPECT_EQ(elems(*r, 3), (std::vector<double>{1, 0, -1}));
    r->divide(*a, two, a.dims, nullptr);
    EXPECT_EQ(elems(*r, 3), (std::vector<double>{0.5, 1, 1.5}));
    // The steps build on each other: {1, 2, 3} * 2 = {2, 4, 6}, then + 1 = {3, 5, 7}, which the
    // power below takes as its bases.
    a->multiplyInPlace(two, a.dims);
    a->addInPlace(qReal(1), a.dims);
    EXPECT_EQ(elems(*a, 3), (std::vector<double>{3, 5, 7}));
    auto b = realVec({1, 1, 2});
    // One dims serves both operands in the in-place form, so b has the length of a. Only the last
    // exponent is not 1: 7^2 = 49.
    a->powerInPlace(*b, a.dims);
    EXPECT_EQ(elems(*a, 3), (std::vector<double>{3, 5, 49}));
    auto z = realVec({5, 0});
    // A zero exponent gives 1 for every base here, 0 included.
    z->powerInPlace(qReal(0), z.dims);
    EXPECT_EQ(elems(*z, 2), (std::vector<double>{1, 1}));
    a->negateInPlace(a.dims);
    EXPECT_EQ(elems(*a, 3), (std::vector<double>{-3, -5, -49}));
    auto row = realVec({1, 2, 4});
    auto br = realVecN(3);
    // The index 1 picks the single dividend 16 out of {8, 16}, and this is divided by each of the
    // three row elements: 16/1, 16/2, 16/4.
    br->divideBroadcast(*realVec({8, 16}), 1, *row, 3);
    EXPECT_EQ(elems(*br, 3), (std::vector<double>{16, 8, 4}));
}

// An element that fails is written as 0 and the loop goes on. Here 171 overflows first and -2 is a
// numeric error after it, so the one error variable ends with the code for -2. The pair 12 and 13
// straddles the largest factorial that fits 32 bits, and 0.5 goes through gamma(1.5).
TEST(RealArray, FactorialElementwise) {
    auto a = realVec({0, 3, 12, 13, 170, 171, -2, 0.5});
    int err = 0;
    a->factorialInPlace(a.dims, &err);
    EXPECT_EQ(err, RTE_NUMERIC_ERROR);  // the last error wins
    std::vector<double> want = {1, 6, 479001600, 6227020800.0, 7.257415615307999e306, 0, 0,
                                std::tgamma(1.5)};
    auto got = elems(*a, 8);
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << i;
    EXPECT_EQ(got[4], 7.257415615307999e306);  // exact through extended precision
}

// The last argument is 0 for matrix times vector and for the dot product, and 1 for vector times
// matrix. The matrix reaches the kernel through its row table, the result has one element per row
// in the first case and one per column in the second.
TEST(RealArray, LinearProducts) {
    std::vector<Vec<qRealArray>> rows;
    rows.push_back(realVec({1, 2, 3}));
    rows.push_back(realVec({4, 5, 6}));
    TestMatrix m(std::move(rows));
    // Rows come first, then columns.
    uint32_t md[2] = {2, 3};
    auto v3 = realVec({1, 0, -1});
    auto r2 = realVecN(2);
    // Each result element is a row times {1, 0, -1}: 1 - 3 = -2 and 4 - 6 = -2.
    r2->linearProduct(m, *v3, md, v3.dims, 0);
    EXPECT_EQ(elems(*r2, 2), (std::vector<double>{-2, -2}));
    auto v2 = realVec({1, 1});
    auto r3 = realVecN(3);
    // With the vector {1, 1} on the left the product adds up the columns: 1 + 4, 2 + 5, 3 + 6.
    r3->linearProduct(*v2, m, v2.dims, md, 1);
    EXPECT_EQ(elems(*r3, 3), (std::vector<double>{5, 7, 9}));
    qReal dot;
    // A scalar result takes the dot product 1*3 + 2*4. The dims of v2 are borrowed because they
    // hold the length 2 that both temporaries have.
    dot.linearProduct(*realVec({1, 2}), *realVec({3, 4}), v2.dims, v2.dims, 0);
    EXPECT_EQ(dot.value, 11.0);
}

// Zero and sign are not judged the same way by every test. The tests by position see -0.0 as
// negative and not as zero, and 1e-320 as zero, while anyNegative over an array does not count
// -0.0. Code that swaps one form for another changes the answer for these inputs.
TEST(RealArray, SignTestsAndComparisonsIntoBooleans) {
    auto z = realVec({0, -0.0, 1e-320, -1, kNaN});
    EXPECT_EQ(z->anyNegative(z.dims), 1);
    auto pz = realVec({0, -0.0});
    EXPECT_EQ(pz->anyNegative(pz.dims), 0);
    auto tiny = realVec({1e-320});
    EXPECT_EQ(tiny->anyNonPositive(tiny.dims), 1);
    EXPECT_EQ(z->isZeroAt(1), 0);
    EXPECT_EQ(z->isNegativeAt(1), 1);
    EXPECT_EQ(z->isZeroAt(2), 1);

    // Missing elements count as 0 here too: {1, 2} > {0, 5, -1} ends in 0 > -1, which is true, and
    // {1, 2} < {0, 5, 0} ends in 0 < 0, which is false. A NaN makes every comparison false but
    // notEqual, even against another NaN.
    struct Case {
        void (qData::*op)(const qData&, const qData&, qDims, qDims);
        std::vector<double> a, b;
        std::vector<int> want;
    } cases[] = {
        {&qData::greater, {1, 2, 3}, {0, 5}, {1, 0, 1}},
        {&qData::greater, {1, 2}, {0, 5, -1}, {1, 0, 1}},
        {&qData::greaterEqual, {1, 2}, {0, 5, 0}, {1, 0, 1}},
        {&qData::less, {1, 2}, {0, 5, 0}, {0, 1, 0}},
        {&qData::equal, {1, kNaN}, {1, kNaN, 0}, {1, 0, 1}},
        {&qData::notEqual, {1, kNaN}, {1, kNaN}, {0, 1}},
        {&qData::lessEqual, {kNaN, 2}, {1, 2}, {0, 1}},
    };
    for (auto& c : cases) {
        auto a = realVecFrom(c.a), b = realVecFrom(c.b);
        auto r = boolVecN(static_cast<uint32_t>(c.want.size()));
        ((*r).*c.op)(*a, *b, a.dims, b.dims);
        EXPECT_EQ(bools(*r, r.dims[0]), c.want);
    }
    // scalar on the left
    auto b = realVec({1, 3});
    auto r = boolVecN(2);
    r->greater(qReal(2), *b, nullptr, b.dims);
    EXPECT_EQ(bools(*r, 2), (std::vector<int>{1, 0}));
    // Into a Boolean array -0.0 does count as negative, unlike in anyNegative above.
    r->testNegative(*realVec({-1, -0.0}), r.dims);
    EXPECT_EQ(bools(*r, 2), (std::vector<int>{1, 1}));
}

TEST(RealArray, ContainsAndLocate) {
    auto a = realVec({1, 2, kNaN});
    EXPECT_EQ(a->contains(qReal(2), a.dims), 1);
    EXPECT_EQ(a->contains(qReal(5), a.dims), 0);  // the NaN element matches nothing
    EXPECT_EQ(a->contains(qReal(kNaN), a.dims), 0);
    // An empty array holds nothing, not even the 0 that a missing element stands for in
    // arithmetic.
    auto e = realVecN(0);
    EXPECT_EQ(e->contains(qReal(0), e.dims), 0);
    // In double arithmetic 0.1 + 1e-17 is the next double after 0.1, since doubles there are about
    // 1.39e-17 apart and the sum lies past the middle. That locate still finds it shows that it
    // accepts a tiny difference and does not ask for equality.
    auto l = realVec({0.3, 0.1 + 1e-17});
    EXPECT_EQ(l->locate(l.dims, qReal(0.1)), 1);
    auto m = realVec({1, 2});
    // A value that is not found gives the length, one past the last index, so callers must compare
    // the result with the length before they use it.
    EXPECT_EQ(m->locate(m.dims, qReal(5)), 2);
    auto z = realVec({3, -0.0, 0});
    // -0.0 matches 0, and of the two matches the first is reported.
    EXPECT_EQ(z->locate(z.dims, qReal(0)), 1);
    // A NaN is not found even where the array holds one, so the answer is the length 3.
    EXPECT_EQ(a->locate(a.dims, qReal(kNaN)), 3);
    int where = -1;
    m->locateWrap(m.dims, qReal(2), &where);
    EXPECT_EQ(where, 1);
}

TEST(RealArray, ReductionsMatchNumpy) {
    auto x = readF8("reduce_input.f8");
    auto p = readF8("prod_input.f8");
    auto sorted = readF8("reduce_sorted.f8");
    auto want = readExpected();
    // These assertions end the test early if a data file is missing or short. Otherwise x[0] and
    // the first 50 elements would be read from a vector that does not have them.
    ASSERT_EQ(x.size(), 1000u);
    ASSERT_EQ(want.size(), 8u);
    auto a = realVecFrom(x);
    qReal r;
    a->sum(a.dims, r);
    EXPECT_EQ(r.value, want["sum_extended"]);
    EXPECT_NE(r.value, want["sum_plain_double"]);  // the data tells the two apart
    auto pa = realVecFrom(p);
    // Each reduction continues from the value in r, which still holds the sum. The product needs 1
    // to start from, and max and min below start from the first element.
    r.value = 1.0;
    pa->product(pa.dims, r);
    EXPECT_EQ(r.value, want["prod_extended"]);
    r.value = x[0];
    a->max(a.dims, r);
    EXPECT_EQ(r.value, want["max"]);
    r.value = x[0];
    a->min(a.dims, r);
    EXPECT_EQ(r.value, want["min"]);
    EXPECT_EQ(a->locMax(a.dims), static_cast<int>(want["locmax"]));
    EXPECT_EQ(a->locMin(a.dims), static_cast<int>(want["locmin"]));
    auto s = realVecN(1000);
    // The copying sort leaves its source alone, so the in-place sort below still gets unsorted
    // input.
    s->sortedCopy(*a, s.dims);
    EXPECT_EQ(elems(*s, 1000), sorted);
    // This has to come after locMax and locMin, whose expected indexes refer to the unsorted
    // order.
    a->sortInPlace(a.dims);
    EXPECT_EQ(elems(*a, 1000), sorted);

    // Sample variance of the first 50 composed from the value operations.
    std::vector<double> head(x.begin(), x.begin() + 50);
    auto h = realVecFrom(head);
    qReal mean;
    h->sum(h.dims, mean);
    mean.value /= 50;
    h->subtractInPlace(mean, h.dims);
    auto sq = realVecN(50);
    sq->multiply(*h, *h, h.dims, h.dims);
    qReal ss;
    sq->sum(sq.dims, ss);
    // Dividing by 49 = 50 - 1 gives the sample variance. The tolerance is relative, because mean,
    // differences and squares are each rounded to double on the way, unlike in the single
    // reductions above.
    EXPECT_NEAR(ss.value / 49, want["var_ddof1"], 1e-12 * want["var_ddof1"]);
}

TEST(RealArray, ReductionsWithNaNAndPresets) {
    qReal r;
    auto a = realVec({kNaN, 3});
    // A NaN as starting value stays, because 3 does not compare greater than it. A NaN among the
    // elements is passed over for the same reason, as the next case shows: from 3, {3, NaN, 5}
    // gives 5.
    r.value = kNaN;
    a->max(a.dims, r);
    EXPECT_TRUE(std::isnan(r.value));
    auto b = realVec({3, kNaN, 5});
    r.value = 3;
    b->max(b.dims, r);
    EXPECT_EQ(r.value, 5.0);
    r.value = 3;
    b->min(b.dims, r);
    EXPECT_EQ(r.value, 3.0);  // a NaN is not less than 3
    EXPECT_EQ(b->locMin(b.dims), 0);
    auto t = realVec({2, 7, 7});
    // Equal extremes give the index of the first one.
    EXPECT_EQ(t->locMax(t.dims), 1);
    auto u = realVec({4, 1, 1});
    EXPECT_EQ(u->locMin(u.dims), 1);
    auto e = realVecN(0);
    // An empty array adds nothing, and the preset comes back unchanged.
    r.value = 42;
    e->sum(e.dims, r);
    EXPECT_EQ(r.value, 42.0);
    auto s = realVec({3, kNaN, -1, 2, kNaN});
    // NaNs are sorted behind the numbers. They are checked apart from the rest because a vector
    // comparison with a NaN in it fails.
    s->sortInPlace(s.dims);
    auto got = elems(*s, 5);
    EXPECT_EQ(std::vector<double>(got.begin(), got.begin() + 3), (std::vector<double>{-1, 2, 3}));
    EXPECT_TRUE(std::isnan(got[3]) && std::isnan(got[4]));
    double lo, hi;
    auto mm = realVec({2, kNaN, -1, 5});
    // The upper bound goes from 2 to NaN, to -1 and then to 5, so the largest number wins here
    // only because it comes after the NaN.
    mm->minMax(mm.dims, &lo, &hi);
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(hi, 5.0);
    auto w = realVec({1, 2});
    mm->extentWithWidth(mm.dims, *w, w.dims, &lo, &hi);
    EXPECT_EQ(lo, -1.0);  // elements beyond the widths have width 0
    EXPECT_EQ(hi, 5.0);
    // The upper bound is replaced unless it is already at least the element:
    // a NaN element becomes it, the next element replaces the NaN again; the
    // lower bound never takes a NaN.
    auto last = realVec({2, 5, kNaN});
    last->minMax(last.dims, &lo, &hi);
    EXPECT_EQ(lo, 2.0);
    EXPECT_TRUE(std::isnan(hi));
    // Half the width is added on each side, so 2 with width 1 covers 1.5 to 2.5. A scalar width
    // with null dims holds for each element.
    last->extentWithWidth(last.dims, qReal(1), nullptr, &lo, &hi);
    EXPECT_EQ(lo, 1.5);
    EXPECT_TRUE(std::isnan(hi));
    auto inner = realVec({2, kNaN, 1});
    inner->minMax(inner.dims, &lo, &hi);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 1.0);  // the NaN took the bound, then 1 replaced it
    // The lower bound goes from 1.5 to 0.5. The upper bound goes from 2.5 to NaN and then to 1 +
    // 0.5 = 1.5, although 2.5 was larger.
    inner->extentWithWidth(inner.dims, qReal(1), nullptr, &lo, &hi);
    EXPECT_EQ(lo, 0.5);
    EXPECT_EQ(hi, 1.5);
    auto two = realVec({2, 4});
    two->extentWithWidth(two.dims, qReal(1), nullptr, &lo, &hi);
    EXPECT_EQ(lo, 1.5);
    EXPECT_EQ(hi, 4.5);
}

// SUM adds every element in order to one 80-bit sum: 2^64 + 1 rounds back
// to 2^64 three times, so the sum is 0, as the additions written out give.
TEST(RealArray, SumAddsInOrderInExtendedPrecision) {
    // The 80-bit format has a 64-bit significand, so its values step by 2 from 2^64 on. Adding 1
    // is a tie and goes back to the even 2^64. A sum that gathered the ones first would come out
    // above 0.
    const double big = std::ldexp(1.0, 64);
    qReal r;
    auto a = realVec({big, 1, 1, 1, -big});
    a->sum(a.dims, r);
    EXPECT_EQ(r.value, 0.0);
    // In order, long double: 1 + 2^-60 survives where double would drop it.
    auto b = realVec({1, std::ldexp(1.0, -60), std::ldexp(1.0, -60), -1});
    // The sum starts from the 0 the case above left in r. The two small terms add up to 2 * 2^-60
    // = 2^-59, and this is what remains once 1 is taken off.
    b->sum(b.dims, r);
    EXPECT_EQ(r.value, std::ldexp(1.0, -59));
    // The preset of the result is the first addend.
    r.value = big;
    auto c = realVec({1, 1, 1, -big});
    c->sum(c.dims, r);
    EXPECT_EQ(r.value, 0.0);
}

TEST(RealArray, IndexTrue) {
    auto mask = boolVec({0, 1, 1, 0});
    auto r = realVecN(4);
    // The result needs room for as many indexes as the mask has elements. The call then lowers
    // dims[0] to the number of true ones, here from 4 to 2.
    r->indexTrue(r.dims, *mask);
    EXPECT_EQ(r.dims[0], 2u);
    EXPECT_EQ(elems(*r, 2), (std::vector<double>{1, 2}));
    auto none = boolVec({0, 0});
    auto e = realVecN(2);
    // With no true element the length becomes 0, but the array keeps being valid.
    e->indexTrue(e.dims, *none);
    EXPECT_EQ(e.dims[0], 0u);
    EXPECT_EQ(e->isValid(), 1);
}

TEST(RealArray, MaskedAssignment) {
    auto a = realVec({1, 2, 3});
    auto src = realVec({10, 20, 30});
    auto mask = boolVec({1, 0, 1});
    // Source and target use the same position: elements 0 and 2 are taken over from src, element 1
    // stays. The last argument set to 1 turns the mask round, so the next call reaches element 1
    // alone.
    a->maskedAssign(*src, a.dims, mask.v.get(), 0);
    EXPECT_EQ(elems(*a, 3), (std::vector<double>{10, 2, 30}));
    a->maskedAssign(qReal(7), a.dims, mask.v.get(), 1);
    EXPECT_EQ(elems(*a, 3), (std::vector<double>{10, 7, 30}));
    auto all = boolVec({1, 1, 1});
    a->maskedAssign(qReal(0), a.dims, all.v.get(), 1);  // inverted all-true selects nothing
    EXPECT_EQ(elems(*a, 3), (std::vector<double>{10, 7, 30}));
    // A Boolean scalar has no element block: it selects nothing, whatever
    // its value and the sense.
    for (int value : {0, 1})
        for (int invert : {0, 1}) {
            qBool scalar(static_cast<char>(value));
            a->maskedAssign(qReal(0), a.dims, &scalar, invert);
            EXPECT_EQ(elems(*a, 3), (std::vector<double>{10, 7, 30})) << value << invert;
            a->maskedAssign(*src, a.dims, &scalar, invert);
            EXPECT_EQ(elems(*a, 3), (std::vector<double>{10, 7, 30})) << value << invert;
        }
    // Turned round, {1, 0, 1} selects the middle element.
    a->zeroWhereMask(a.dims, mask.v.get(), 1);
    EXPECT_EQ(elems(*a, 3), (std::vector<double>{10, 0, 30}));
    auto b = realVec({1, 2, 3, 4});
    // A null mask holds nothing back. From index 1 the scalar writes a single element although the
    // third argument is 3, whereas the array {7, 8} below fills indexes 2 and 3.
    b->maskedCopyRange(1, qReal(9), 3, nullptr, 0);
    EXPECT_EQ(elems(*b, 4), (std::vector<double>{1, 9, 3, 4}));
    b->maskedCopyRange(2, *realVec({7, 8}), 2, nullptr, 0);
    EXPECT_EQ(elems(*b, 4), (std::vector<double>{1, 9, 7, 8}));
    // The first index is the target, the last one the source: src[2] = 30 goes to b[0].
    b->copyElement(0, *src, 2);
    EXPECT_EQ(b->realAt(0), 30.0);
}

TEST(RealArray, TextForms) {
    auto a = realVec({1, 2.5});
    std::ostringstream o0, o8;
    int w0 = 0, w8 = 8;
    double zero = 1e-15;
    // Width 0 puts a blank after each number. With width 8 the numbers are right-aligned in their
    // columns and no blank follows.
    a->writeText(a.dims, o0, &w0, &zero);
    a->writeText(a.dims, o8, &w8, &zero);
    EXPECT_EQ(o0.str(), "1 2.5 ");
    EXPECT_EQ(o8.str(), "       1     2.5");
    auto t = realVec({1e-16, -1e-16});
    std::ostringstream z, one;
    t->writeText(t.dims, z, &w0, &zero);
    // With a threshold of 1.0 the tiny numbers are printed in full and not as 0, although they lie
    // far below it. The usual 1e-15 turns them into 0.
    double big = 1.0;
    t->writeText(t.dims, one, &w0, &big);
    EXPECT_EQ(z.str(), "0 0 ");
    EXPECT_EQ(one.str(), "1e-16 -1e-16 ");
    auto p = realVecN(3);
    const char* argv[] = {"x=3, y=4"};
    // The numbers are picked out of the text around them. The third element, for which the text
    // has no number, is 0.
    p->parseFrom(p.dims, 1, argv);
    EXPECT_EQ(elems(*p, 3), (std::vector<double>{3, 4, 0}));
    qStr s("A:");
    // The array form appends to what the string already holds.
    a->formatToString(a.dims, s, 4, 0, 0, &zero);
    EXPECT_EQ(s.text, "A:1 2.5 ");
    auto r = realVec({9, 9, 9});
    qStr src("1 2");
    int pos = 0;
    // Elements past the last number in the text keep their value, and pos ends at the end of the
    // text.
    r->readElementFrom(r.dims, src, &pos);
    EXPECT_EQ(elems(*r, 3), (std::vector<double>{1, 2, 9}));
    EXPECT_EQ(pos, 3);
}

TEST(RealArray, FormatToStringGrowsWithoutACap) {
    auto big = realVecN(20000);  // 40000 characters: more than any fixed buffer of old
    // A mark in the last element shows that the text reaches the end. Each number takes two
    // characters, which with the leading x makes 20000 * 2 + 1 = 40001.
    big->realData()[19999] = 7;
    qStr s("x");
    double zero = 1e-15;
    big->formatToString(big.dims, s, 4, 0, 0, &zero);
    ASSERT_EQ(s.text.size(), 40001u);
    EXPECT_EQ(s.text.substr(s.text.size() - 4), "0 7 ");
    // Equal lengths mean that no NUL has got in between the numbers.
    EXPECT_EQ(std::strlen(s.text.c_str()), s.text.size());
}

TEST(RealArray, PayloadBytes) {
    auto a = realVec({1.0});
    EXPECT_EQ(a->payloadSize(a.dims), 8);
    qTape tape(0);
    ASSERT_EQ(a->writeTape(a.dims, tape), 1);
    // 1.0 has the bits 0x3FF0000000000000, stored with the lowest byte first.
    const unsigned char want[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    ASSERT_EQ(tape.position(), 8u);
    EXPECT_EQ(std::memcmp(tape.buffer(), want, 8), 0);
    auto b = realVecN(1);
    qTape in(tape.buffer(), 8);
    EXPECT_EQ(b->readTape(b.dims, in), 1);
    EXPECT_EQ(b->realAt(0), 1.0);
    // Half an element is not enough: the read reports 0 and the old value stays.
    qTape shortTape(want, 4);
    EXPECT_EQ(b->readTape(b.dims, shortTape), 0);
    EXPECT_EQ(b->realAt(0), 1.0);
}

TEST(RealArray, FileStreamPayload) {
    std::string path = tavTestTmp() + "/realarray.bin";
    auto a = realVec({1.5, -2});
    {
        qFileStream f(path, 'w');
        EXPECT_EQ(a->writeFile(a.dims, f), 1);
        // An empty array has nothing to write, and this counts as success.
        auto e = realVecN(0);
        EXPECT_EQ(e->writeFile(e.dims, f), 1);
        f.close();
    }
    auto b = realVecN(2), c = realVecN(1);
    qFileStream f(path, 'r');
    EXPECT_EQ(b->readFile(b.dims, f), 1);
    EXPECT_EQ(elems(*b, 2), (std::vector<double>{1.5, -2}));
    EXPECT_EQ(c->readFile(c.dims, f), 0);  // nothing left: the error word is set
    EXPECT_EQ(c->readFile(c.dims, f), 0);
}

TEST(RealArray, LargeResultsMatchElementByElement) {
    // The second operand is one element shorter, so the large path also has to handle a missing
    // element: the last result is a's own (n - 1) * 0.25.
    const uint32_t n = (1u << 20) + 3;  // the streaming path and its odd tail
    auto a = realVecN(n), b = realVecN(n - 1), r = realVecN(n);
    for (uint32_t i = 0; i < n; ++i) a->realData()[i] = i * 0.25;
    for (uint32_t i = 0; i + 1 < n; ++i) b->realData()[i] = 1.0 / (i + 1);
    r->subtract(*a, *b, a.dims, b.dims);
    // One flag gathers the comparisons, so a failure gives one message and not a million.
    bool same = true;
    for (uint32_t i = 0; i + 1 < n; ++i) same = same && r->realAt(i) == i * 0.25 - 1.0 / (i + 1);
    EXPECT_TRUE(same);
    EXPECT_EQ(r->realAt(n - 1), (n - 1) * 0.25);
    r->multiply(*a, qReal(2), a.dims, nullptr);
    EXPECT_EQ(r->realAt(n - 1), (n - 1) * 0.5);
    EXPECT_EQ(r->realAt(7), 3.5);
    qReal s(1000.0);  // the preset starts the sum
    auto small = realVec({1, 2, 3, 4, 5});
    small->sum(small.dims, s);
    EXPECT_EQ(s.value, 1015.0);
}

TEST(RealArray, ResizeAfterTheElementsWereFreed) {
    auto a = realVec({1, 2});
    a->freeElements(a.dims);
    EXPECT_EQ(a->isValid(), 0);
    int err = 0;
    uint32_t three[1] = {3};
    // The old dims still say 2 although there is no block to copy from. Resize must then make
    // fresh zero elements; a string array, below, gets empty strings.
    a->resize(a.dims, three, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(elems(*a, 3), (std::vector<double>{0, 0, 0}));
    auto s = strVec({"a"});
    s->freeElements(s.dims);
    s->resize(s.dims, three, &err);
    EXPECT_EQ(strs(*s, 3), (std::vector<std::string>{"", "", ""}));
}

// ROUND, FLOOR, CEIL and TRUNC of an array give, element by element, what
// they give for the same number alone, in both forms and at every step, on
// halves and the doubles next to them, on the edges of exact integers and
// on doubles of every size; and ROUND is exactly floor(x + 0.5) there.
TEST(RealArray, RoundingAgreesWithTheNumberOnEveryInput) {
    // From 2^52 on doubles are whole numbers, and x + 0.5 in double arithmetic is a tie that can
    // go up: 2^52 + 1 would turn into 2^52 + 2. Rounding must leave such numbers as they are.
    std::vector<double> xs = {0.0, -0.0, kInf, -kInf, kNaN, 0x1p52, 0x1p52 + 1, 0x1p52 + 3, -0x1p52 - 1, 0x1p53 + 2,
                              1e300, -1e-300, 5e-324};
    for (double k : {0.0, 1.0, 2.0, 7.0, 1023.0, 0x1p30, 0x1p51 - 1}) {
        for (double s : {1.0, -1.0}) {
            const double half = s * (k + 0.5);
            xs.push_back(half);
            xs.push_back(std::nextafter(half, kInf));
            xs.push_back(std::nextafter(half, -kInf));
        }
    }
    // The fixed start makes each run use the same numbers, so a failure can be repeated.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 2000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits fit a double exactly and give a mantissa from 0 to just under 1. With
        // exponents from -70 to 69 and a sign from the lowest bit, the inputs cover both sides of
        // the whole numbers.
        const double mantissa = static_cast<double>(state >> 11) * 0x1p-53;
        const int exponent = static_cast<int>((state >> 3) % 140) - 70;
        xs.push_back((state & 1 ? -1 : 1) * std::ldexp(mantissa, exponent));
    }
    const uint32_t n = static_cast<uint32_t>(xs.size());
    using InPlace = void (qData::*)(qDims, double);
    using Copy = void (qData::*)(const qData&, qDims, double);
    const struct {
        const char* name;
        InPlace inPlace;
        Copy copy;
    } fns[] = {{"round", &qData::roundInPlace, &qData::round},
               {"floor", &qData::floorInPlace, &qData::floor},
               {"ceil", &qData::ceilInPlace, &qData::ceil},
               {"trunc", &qData::truncInPlace, &qData::trunc}};
    // Comparing the bytes tells -0.0 from 0.0, which == would not. Two NaNs count as the same
    // whatever their bits.
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, 8) == 0; };
    for (const auto& f : fns)
        for (double step : {1.0, 1e-2, 10.0, 1e-5, 1e5}) {
            // The arrays are built anew for each function and step, because the in-place form
            // overwrites its input.
            qRealArray source(n), inPlace(n), copied(n);
            const qDims dims = &n;
            std::memcpy(source.realData(), xs.data(), 8 * n);
            std::memcpy(inPlace.realData(), xs.data(), 8 * n);
            (inPlace.*f.inPlace)(dims, step);
            (copied.*f.copy)(source, dims, step);
            for (uint32_t i = 0; i < n; ++i) {
                // The number rounded alone in place is the reference, and the other three results
                // must match it bit for bit.
                qReal one(xs[i]), other;
                (one.*f.inPlace)(nullptr, step);
                (other.*f.copy)(qReal(xs[i]), nullptr, step);
                ASSERT_TRUE(same(inPlace.realData()[i], one.realValue()) && same(copied.realData()[i], one.realValue()) &&
                            same(other.realValue(), one.realValue()))
                    << f.name << " of " << xs[i] << " step " << step << ": number " << one.realValue() << ", array "
                    << inPlace.realData()[i] << " / " << copied.realData()[i];
            }
        }
    // Exactly floor(x + 0.5): the double just below a half rounds down.
    const double below[][2] = {{0.49999999999999994, 0}, {-0.49999999999999994, 0}, {0x1p52 + 1, 0x1p52 + 1},
                               {0x1p52 + 3, 0x1p52 + 3}, {-2.5, -2}, {2.5, 3}, {std::nextafter(2.5, 0.0), 2}};
    // Halves go up, not away from zero: -2.5 gives floor(-2.0) = -2 and 2.5 gives 3. For
    // 0.49999999999999994 a sum rounded to double would already be 1, so the expected 0 needs an
    // exact sum.
    for (const auto& c : below) {
        qReal r(c[0]);
        r.roundInPlace(nullptr, 1.0);
        EXPECT_EQ(r.realValue(), c[1]) << c[0];
    }
}

/*
 * Builds nested arrays as trees of rows, runs their operations on them and compares every kind of
 * result with values worked out by hand or read from a text file of expected numbers. A helper
 * keeps each array together with its dimension vector, because the array's own methods are handed
 * the dimensions on each call. Real test values go in through the flat lists of leaf blocks and
 * are read back by walking the row tree, so a comparison also shows that lists and tree point to
 * the same memory. Operations that resize or convert rows must leave those lists matching the
 * rows, which several tests check by comparing pointers. Memory failures are forced by scoped
 * objects, and the error code and the state left behind are then examined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "values/qbool.h"
#include "values/qcomplex.h"
#include "values/qcomplexarray.h"
#include "values/qdataarray.h"
#include "values/qdatafile.h"
#include "values/qtextsource.h"
#include "values/qvalueio.h"
#include "values/qreal.h"
#include "values/qstr.h"
#include "value_test_util.h"
#include "tests/common/tavtest.h"

namespace {
// A nested value with its dimension vector, released as a variable would.
struct Nested {
    // Must describe the current shape of v at all times, since the destructor and the reading
    // helpers rely on it. A test that resizes v sets this itself afterwards.
    std::vector<uint32_t> dims;
    qDataArray* v = nullptr;
    Nested() = default;
    // d must hold at least one extent, as dims[0] is the number of outer rows. Tests of failures
    // pass err to see the code, and a code already set there keeps buildShape from building
    // anything.
    Nested(std::vector<uint32_t> d, int type, int* err = nullptr) : dims(std::move(d)) {
        int local = 0;
        int* e = err ? err : &local;
        v = new qDataArray(dims[0]);
        // v keeps its pointer when the object exists but is not valid, so the destructor still
        // releases it.
        if (!v || !v->isValid()) {
            *e = RTE_OUT_OF_MEMORY;
            return;
        }
        v->buildShape(dims.data(), rank(), type, e);
    }
    // Clearing o.v leaves one owner. Otherwise both destructors would release the same rows.
    Nested(Nested&& o) noexcept : dims(std::move(o.dims)), v(o.v) { o.v = nullptr; }
    // Swapping hands the old value to o together with its own dimensions, so o's destructor
    // releases it with the shape that belongs to it.
    Nested& operator=(Nested&& o) noexcept {
        std::swap(dims, o.dims);
        std::swap(v, o.v);
        return *this;
    }
    // The rows go first, while the object that holds their table still exists. v is null after a
    // move or a plain default construction, and then there is nothing to do.
    ~Nested() {
        if (!v) return;
        v->freeElements(dims.data());
        delete v;
    }
    int rank() const { return static_cast<int>(dims.size()); }
    qDims d() const { return dims.data(); }
    qDataArray* operator->() const { return v; }
    qDataArray& operator*() const { return *v; }
};

// The elements in row-major order, walking the row tree (not the lists).
void walk(const qData& a, qDims dims, int rank, std::vector<double>& out, bool imag = false) {
    // At rank 1 the node is a leaf and dims[0] counts its elements, not rows.
    if (rank == 1) {
        for (uint32_t i = 0; i < dims[0]; ++i) out.push_back(imag ? a.imagAt(i) : a.realAt(i));
        return;
    }
    // dims + 1 drops the outer extent: with {2, 3, 4} each of the 2 rows is walked as {3, 4}, and
    // each of its 3 rows as {4}.
    for (uint32_t i = 0; i < dims[0]; ++i) walk(*a.rowTable()[i], dims + 1, rank - 1, out, imag);
}
// Needs no leaf lists, so it can also read a clone, which has none.
std::vector<double> flat(const Nested& n, bool imag = false) {
    std::vector<double> out;
    walk(*n.v, n.d(), n.rank(), out, imag);
    return out;
}
// Fills the leaf rows in row-major order through the leaf lists.
void fill(Nested& n, const std::vector<double>& values) {
    // Leaf r takes the values from r * last on: with {2, 3, 4}, leaf 5 starts at value 20. The
    // vector must therefore hold leafCount() * last numbers, and the rows must store doubles.
    uint32_t last = n.dims.back();
    for (uint32_t r = 0; r < n->leafCount(); ++r)
        std::memcpy(n->leafBlocks()[r], values.data() + std::size_t(r) * last, last * sizeof(double));
}

// One expected result: its extents, then its elements in row-major order.
struct Oracle {
    std::vector<uint32_t> dims;
    std::vector<double> values;
};
// Each line holds a name without spaces, the rank, that many extents and then the elements. A file
// that cannot be opened gives an empty map, and a name that occurs twice keeps its last line.
std::map<std::string, Oracle> readOracle() {
    std::ifstream in(std::string(TAV_TEST_DATA) + "/nested_expected.txt");
    std::map<std::string, Oracle> m;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string name;
        int rank;
        s >> name >> rank;
        Oracle o;
        // The number of elements is the product of the extents, so it is known only once all of
        // them are read.
        std::size_t count = 1;
        for (int k = 0; k < rank; ++k) {
            uint32_t e;
            s >> e;
            o.dims.push_back(e);
            count *= e;
        }
        o.values.resize(count);
        for (double& x : o.values) s >> x;
        m[name] = o;
    }
    return m;
}
Nested realFrom(const Oracle& o) {
    Nested n(o.dims, VT_REAL);
    fill(n, o.values);
    return n;
}
// The tolerance is relative for wanted values above 1 in size and absolute below: with tol 1e-14,
// a wanted 200 may be off by 2e-12 and a wanted 0.01 by 1e-14. The default of 0 asks for equality.
// The size check leaves the helper early, so the loop cannot run past the shorter vector.
void expectClose(const std::vector<double>& got, const std::vector<double>& want, double tol = 0) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol * std::max(1.0, std::fabs(want[i]))) << "element " << i;
}
}  // namespace

// ------------------------------------------------------------- structure

TEST(DataArray, ShapeTreeAndLeafLists) {
    // The lists have one entry per innermost row: 2 * 3 = 6 rows of 4 elements. k counts them in
    // row-major order, so the row at p = 1, q = 2 is entry 5.
    Nested a({2, 3, 4}, VT_REAL);
    ASSERT_EQ(a->isValid(), 1);
    EXPECT_EQ(a->leafCount(), 6u);
    int k = 0;
    for (uint32_t p = 0; p < 2; ++p) {
        qData* mid = a->elementAt(p);
        ASSERT_EQ(mid->kind(), qDataKind::DataArray);
        for (uint32_t q = 0; q < 3; ++q) {
            qData* leaf = mid->elementAt(q);
            ASSERT_EQ(leaf->kind(), qDataKind::RealArray);
            EXPECT_EQ(a->leafBlocks()[k++], leaf->realData()) << p << "," << q;
        }
    }
    EXPECT_EQ(a->leafImagBlocks(), nullptr);
    EXPECT_EQ(flat(a), std::vector<double>(24, 0.0));
    // constant-time row access: the row table itself
    EXPECT_EQ(a->elementAt(1), a->rowTable()[1]);
    EXPECT_EQ(a->realAt(3), 0.0);

    // For strings every element counts as a leaf, 2 * 3 = 6, whereas the 2 by 2 complex array
    // below has one leaf per row, 2.
    Nested s({2, 3}, VT_STRING);
    EXPECT_EQ(s->leafCount(), 6u);
    Nested c({2, 2}, VT_COMPLEX);
    EXPECT_EQ(c->leafCount(), 2u);
    ASSERT_NE(c->leafImagBlocks(), nullptr);
    double one = 1.0, two = 2.0;
    c->elementAt(1)->setRealAt(0, &one);
    c->elementAt(1)->setImagAt(0, &two);
    // Taken before the conversion, to show that the row goes on using its imaginary block as its
    // real data instead of getting a new one.
    double* imagRow1 = c->elementAt(1)->imagData();
    int err = 0;
    // The rows change first and the lists follow. After the second call the imaginary blocks stand
    // in the main list and the imaginary list is gone.
    c->rowsToImagPart(c.d(), 2, &err);
    c->keepImagRowPointers();
    EXPECT_EQ(err, 0);
    EXPECT_EQ(c->elementAt(1)->kind(), qDataKind::RealArray);
    EXPECT_EQ(c->elementAt(1)->realData(), imagRow1);
    EXPECT_EQ(c->leafBlocks()[1], imagRow1);
    EXPECT_EQ(c->leafImagBlocks(), nullptr);
    EXPECT_EQ(flat(c), (std::vector<double>{0, 0, 2, 0}));
}

TEST(DataArray, BuildFailures) {
    // An outer extent of 0 is an error, but an inner one of 0 is a valid shape whose rows are
    // empty.
    int err = 0;
    Nested zero({0, 2}, VT_REAL, &err);
    EXPECT_EQ(err, RTE_DIMENSION);
    err = 0;
    Nested emptyRows({2, 0}, VT_REAL, &err);  // rows of no elements
    EXPECT_EQ(err, 0);
    double lo, hi;
    emptyRows->minMax(emptyRows.d(), &lo, &hi);  // nothing is read: no extent
    EXPECT_GT(lo, hi);
    err = RTE_TYPE;  // entered with an error: nothing is built
    Nested none({2, 2}, VT_REAL, &err);
    EXPECT_EQ(none->leafBlocks(), nullptr);
    EXPECT_EQ(none->elementAt(0), nullptr);
    // Each round lets one more allocation through before the failure, so the build breaks off at a
    // later point each time and the destructor meets a different half-built tree. The loop ends
    // early once the build needs no more than skip allocations.
    for (long skip = 0; skip < 12; ++skip) {
        err = 0;
        qMemFailureScope fail(skip);
        Nested n({3, 2, 2}, VT_COMPLEX, &err);
        if (err == 0) break;
        EXPECT_EQ(err, RTE_OUT_OF_MEMORY) << skip;
    }
    err = 0;
    uint32_t huge[3] = {65536, 65536, 1};
    qDataArray big(1);
    // The right side is 65536: the product 1073676288 still fits 32 bits, so the division gives
    // the factor back exactly.
    EXPECT_EQ(big.leafRowCount(huge, 3, VT_REAL, &err), 65536u * 16383u / 16383u);
    err = 0;
    big.leafRowCount(huge, 3, VT_STRING, &err);  // 2^32 strings would not fit one block
    EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
}

// A value past the memory budget is refused before any of its rows is
// built, not after its rows have filled the budget; one within it is built.
TEST(DataArray, AShapePastTheBudgetIsRefusedBeforeItsRows) {
    // 64 MiB is 67108864 bytes. An element takes 8 bytes, or 16 if complex, so 3000 by 3000 reals
    // (72000000 bytes) are just too many and 2000 by 2000 (32000000) fit.
    tavMemRoom budget(std::uint64_t{64} << 20);
    struct Case {
        std::vector<uint32_t> dims;
        int type;
        bool fits;
    };
    const std::vector<Case> cases = {
        {{100000, 100000}, VT_REAL, false},  // 80 GB
        {{3000, 3000}, VT_REAL, false},      // 72 MB
        {{3000, 1500}, VT_COMPLEX, false},   // 72 MB
        {{1000, 1000, 100}, VT_REAL, false}, // 800 MB
        {{2000, 2000}, VT_REAL, true},       // 32 MB
        {{2000, 1000}, VT_COMPLEX, true},    // 32 MB
    };
    for (const Case& c : cases) {
        int err = 0;
        // Counted before the value is made, so that its own allocations are included. The bound of
        // 2 holds whatever the number of rows, so one row built before the refusal could break it.
        const unsigned long long before = qMemAllocationCount();
        Nested n(c.dims, c.type, &err);
        if (c.fits) {
            EXPECT_EQ(err, 0) << c.dims[0] << " x " << c.dims[1];
        } else {
            EXPECT_EQ(err, RTE_OUT_OF_MEMORY) << c.dims[0] << " x " << c.dims[1];
            // The value and its table of rows, no row.
            EXPECT_LE(qMemAllocationCount() - before, 2u) << c.dims[0] << " x " << c.dims[1];
        }
    }
}

TEST(DataArray, PromoteToComplexKeepsRealParts) {
    Nested a({2, 2}, VT_REAL);
    fill(a, {1, 2, 3, 4});
    // Kept to show that promotion leaves the real block where it is and adds only an imaginary
    // block of zeros.
    double* row0 = a->elementAt(0)->realData();
    int err = 0;
    a->promoteRowsToComplex(a.d(), 2, &err);
    // Promotion changes the rows, and this call brings the lists in line with them, now with an
    // imaginary list as well. The way back below has the same two steps, rows and then lists.
    a->prepareRowPointers(a.d(), 2, VT_COMPLEX, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(a->elementAt(0)->kind(), qDataKind::ComplexArray);
    EXPECT_EQ(a->elementAt(0)->realData(), row0);
    EXPECT_EQ(flat(a), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(flat(a, true), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(a->leafImagBlocks()[1], a->elementAt(1)->imagData());
    a->rowsToRealPart(a.d(), 2, &err);
    a->keepRealRowPointers();
    EXPECT_EQ(a->elementAt(1)->kind(), qDataKind::RealArray);
    EXPECT_EQ(flat(a), (std::vector<double>{1, 2, 3, 4}));
}

TEST(DataArray, CopiesAndConvertedCopy) {
    Nested a({2, 3}, VT_REAL);
    fill(a, {1, 2, 3, 4, 5, 6});
    int err = 0;
    // Filled in by hand because clone returns a bare pointer. The dimensions are set too, as the
    // destructor needs them to release the copy.
    Nested c;
    c.dims = a.dims;
    c.v = static_cast<qDataArray*>(a->clone(a.d(), &err));
    EXPECT_EQ(flat(c), flat(a));
    EXPECT_NE(c->elementAt(0)->realData(), a->elementAt(0)->realData());
    // A clone comes without leaf lists, while convertedCopy below makes them for its own rows.
    EXPECT_EQ(c->leafBlocks(), nullptr);
    Nested e;
    e.dims = a.dims;
    e.v = static_cast<qDataArray*>(a->newEmpty(a.d(), &err));
    EXPECT_EQ(flat(e), std::vector<double>(6, 0.0));
    Nested k;
    k.dims = a.dims;
    k.v = static_cast<qDataArray*>(a->convertedCopy(a.d(), 2, VT_REAL, &err));
    ASSERT_NE(k->leafBlocks(), nullptr);
    EXPECT_EQ(k->leafBlocks()[1], k->elementAt(1)->realData());
    // Each of these five rounds must fail, so cloning this array takes at least five allocations.
    for (long skip = 0; skip < 5; ++skip) {
        err = 0;
        qMemFailureScope fail(skip);
        // a copy that runs out of memory is not handed out half made
        EXPECT_EQ(a->clone(a.d(), &err), nullptr) << skip;
        EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
    }
}

// ------------------------------------------------------------ arithmetic

TEST(DataArray, ElementwiseWithTailsMatchesNumpy) {
    auto o = readOracle();
    ASSERT_FALSE(o.empty());
    struct Op {
        // The symbol is part of the name under which the expected result is stored, as in
        // \"A2+B2\".
        const char* sym;
        void (qData::*fn)(const qData&, const qData&, qDims, qDims);
    } ops[] = {{"+", &qData::add}, {"-", &qData::subtract}, {"*", &qData::multiply}};
    for (const char* pair : {"2", "3"}) {
        Nested a = realFrom(o[std::string("A") + pair]);
        Nested b = realFrom(o[std::string("B") + pair]);
        for (const Op& op : ops) {
            std::string name = std::string("A") + pair + op.sym + "B" + pair;
            const Oracle& want = o[name];
            // The result takes its shape from the expected data, because the operands may differ
            // in shape.
            Nested r(want.dims, VT_REAL);
            (r.v->*op.fn)(*a, *b, a.d(), b.d());
            expectClose(flat(r), want.values);
        }
    }
    // a scalar reaches every element, on either side
    Nested a = realFrom(o["A2"]);
    Nested r(a.dims, VT_REAL);
    // A scalar has no dimensions, so null stands in their place.
    r->subtract(qReal(1.0), *a, nullptr, a.d());
    std::vector<double> want;
    for (double x : o["A2"].values) want.push_back(1.0 - x);
    expectClose(flat(r), want);
    a->addInPlace(qReal(0.5), a.d());
    want.clear();
    for (double x : o["A2"].values) want.push_back(x + 0.5);
    expectClose(flat(a), want);
}

TEST(DataArray, PowerDivideAndComparisonTails) {
    Nested a({2, 2}, VT_REAL), b({3, 2}, VT_REAL);
    fill(a, {2, 3, 4, 5});
    fill(b, {2, 2, 1, 0, -1, 7});
    Nested p({3, 2}, VT_REAL);
    // a has no row 2. A missing base gives 0 there, even for the exponent -1, where a plain power
    // of zero would be infinite.
    p->power(*a, *b, a.d(), b.d());
    EXPECT_EQ(flat(p), (std::vector<double>{4, 9, 4, 1, 0, 0}));
    Nested q({3, 2}, VT_REAL);
    // Here the exponents are missing in row 2 and count as 0, so -1 and 7 both give 1.
    q->power(*b, *a, b.d(), a.d());
    EXPECT_EQ(flat(q), (std::vector<double>{4, 8, 1, 0, 1, 1}));
    Nested dv({3, 2}, VT_REAL);
    // The missing divisors of row 2 count as 0, so -1 and 7 become infinities of their own sign.
    dv->divide(*b, *a, b.d(), a.d());
    std::vector<double> f = flat(dv);
    EXPECT_EQ(f[4], -HUGE_VAL);
    EXPECT_EQ(f[5], HUGE_VAL);

    Nested g({3, 2}, VT_BOOLEAN);
    g->greater(*b, *a, b.d(), a.d());
    std::vector<int> gb;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) gb.push_back(g->elementAt(r)->boolAt(c));
    EXPECT_EQ(gb, (std::vector<int>{0, 0, 0, 0, 0, 1}));  // row 2: where b's row 2 is positive

    Nested m({2, 2}, VT_BOOLEAN);
    m->elementAt(0)->setBoolAt(1, "\1");
    // The scalar stands once on each side. True makes every element true, and false leaves m as it
    // is, with its single true element at row 0, column 1.
    for (int side = 0; side < 2; ++side) {
        for (char t : {char(1), char(0)}) {
            Nested r({2, 2}, VT_BOOLEAN);
            qBool s(t);
            if (side == 0)
                r->logicalOr(s, *m, nullptr, m.d());
            else
                r->logicalOr(*m, s, m.d(), nullptr);
            std::vector<int> got;
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) got.push_back(r->elementAt(i)->boolAt(j));
            EXPECT_EQ(got, (t ? std::vector<int>{1, 1, 1, 1} : std::vector<int>{0, 1, 0, 0})) << side;
        }
    }
}

TEST(DataArray, MatrixProductByRows) {
    Nested a({2, 3}, VT_REAL), b({3, 2}, VT_REAL);
    fill(a, {1, 2, 3, 4, 5, 6});
    fill(b, {7, 8, 9, 10, 11, 12});
    Nested r({2, 2}, VT_REAL);
    // The first element is 1*7 + 2*9 + 3*11 = 58 and the last 4*8 + 5*10 + 6*12 = 154.
    r->linearProduct(*a, *b, a.d(), b.d(), 0);
    EXPECT_EQ(flat(r), (std::vector<double>{58, 64, 139, 154}));
}

// ------------------------------------------------ reductions along a dim

TEST(DataArray, SumsAlongEachDimensionMatchNumpy) {
    auto o = readOracle();
    for (const char* name : {"A2", "A3"}) {
        Nested a = realFrom(o[name]);
        for (int k = 1; k <= a.rank(); ++k) {
            const Oracle& want = o["sum" + std::to_string(k) + "(" + name + ")"];
            int err = 0;
            // Summing a matrix leaves a single row, which is a plain real array and not a tree, so
            // it needs a result object of another type than the rank-3 case.
            if (want.dims.size() == 1) {
                auto r = realVecN(want.dims[0]);
                a->sumAlong(a.rank(), a.d(), *r, want.dims.data(), k, &err);
                EXPECT_EQ(err, 0);
                // Not compared for equality, since the last bits of a sum depend on the order of
                // the additions.
                expectClose(elems(*r, want.dims[0]), want.values, 1e-14);
            } else {
                Nested r(want.dims, VT_REAL);
                a->sumAlong(a.rank(), a.d(), *r, want.dims.data(), k, &err);
                EXPECT_EQ(err, 0);
                expectClose(flat(r), want.values, 1e-14);
            }
        }
    }
}

TEST(DataArray, ComplexSumAndProductAlong) {
    Nested a({2, 2}, VT_COMPLEX);
    // [[1+1i, 2], [3, 1-1i]]
    double v[4][2] = {{1, 1}, {2, 0}, {3, 0}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        a->elementAt(i / 2)->setRealAt(i % 2, &v[i][0]);
        a->elementAt(i / 2)->setImagAt(i % 2, &v[i][1]);
    }
    int err = 0;
    uint32_t two[1] = {2};
    qComplexArray r(2);
    // Dimension -1 adds across the rows: (1+i) + 3 = 4+i and 2 + (1-i) = 3-i. The product along -2
    // below works within each row.
    a->sumAlong(2, a.d(), r, two, -1, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(r.realAt(0), 4);
    EXPECT_EQ(r.imagAt(0), 1);
    EXPECT_EQ(r.realAt(1), 3);
    EXPECT_EQ(r.imagAt(1), -1);
    a->productAlong(2, a.d(), r, two, -2, &err);
    EXPECT_EQ(r.realAt(0), 2);  // (1+i)*2
    EXPECT_EQ(r.imagAt(0), 2);
    EXPECT_EQ(r.realAt(1), 3);  // 3*(1-i)
    EXPECT_EQ(r.imagAt(1), -3);
    r.freeElements(two);
    // The reduction works from the leaf lists. A clone has none, so the call reports an internal
    // error.
    Nested noLists;
    noLists.dims = {2, 2};
    noLists.v = static_cast<qDataArray*>(a->clone(a.d(), &err));
    qComplexArray r2(2);
    noLists->sumAlong(2, noLists.d(), r2, two, -1, &err);
    EXPECT_EQ(err, RTE_INTERNAL);
}

TEST(DataArray, TranspositionThroughRowsMatchesNumpy) {
    auto o = readOracle();
    Nested a = realFrom(o["A2"]);
    const Oracle& want = o["T(A2)"];
    Nested t(want.dims, VT_REAL);
    // copyElement takes the target index, the source row and the source index, so row j of t
    // receives a[i][j] at position i.
    for (uint32_t i = 0; i < a.dims[0]; ++i)
        for (uint32_t j = 0; j < a.dims[1]; ++j) t->rowTable()[j]->copyElement(i, *a->rowTable()[i], j);
    expectClose(flat(t), want.values);
}

// ----------------------------------------------------------------- resize

TEST(DataArray, ResizeKeepsRowObjects) {
    Nested a({3, 4}, VT_REAL);
    fill(a, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    qData* rows[3] = {a->elementAt(0), a->elementAt(1), a->elementAt(2)};
    std::vector<uint32_t> to = {5, 2};
    int err = 0;
    // The call needs the old extents as well as the new ones, so a.dims may change only after it.
    // The reads and the release that follow need the new ones.
    a->resize(a.d(), to.data(), &err);
    a.dims = to;
    EXPECT_EQ(err, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a->elementAt(i), rows[i]);
    EXPECT_EQ(a->elementAt(4)->kind(), qDataKind::RealArray);
    // Each old row keeps its first 2 of 4 elements, and the two added rows are zero.
    EXPECT_EQ(flat(a), (std::vector<double>{1, 2, 5, 6, 9, 10, 0, 0, 0, 0}));
    // the lists follow the new shape
    ASSERT_EQ(a->leafCount(), 5u);
    for (uint32_t r = 0; r < 5; ++r) EXPECT_EQ(a->leafBlocks()[r], a->elementAt(r)->realData());

    Nested b({3, 4}, VT_REAL);
    fill(b, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    std::vector<uint32_t> one = {1, 4};
    b->resize(b.d(), one.data(), &err);
    b.dims = one;
    EXPECT_EQ(flat(b), (std::vector<double>{1, 2, 3, 4}));

    // growing a rank-3 array in every dimension
    Nested c({2, 2, 2}, VT_REAL);
    fill(c, {1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<uint32_t> big = {3, 3, 3};
    c->resize(c.d(), big.data(), &err);
    c.dims = big;
    EXPECT_EQ(err, 0);
    // Element (p, q, r) now stands at 9p + 3q + r, so the old (0,1,0) with value 3 is at 3 and the
    // old (1,0,0) with value 5 is at 9.
    std::vector<double> f = flat(c);
    EXPECT_EQ(f.size(), 27u);
    EXPECT_EQ(f[0], 1);
    EXPECT_EQ(f[1], 2);
    EXPECT_EQ(f[3], 3);
    EXPECT_EQ(f[9], 5);
    EXPECT_EQ(f[26], 0);
}

// After a failure midway the rows would have different lengths, so the array gives up all its rows
// and becomes invalid instead of keeping a mixed shape. Releasing it again does nothing, and a
// further resize is refused with another error code.
TEST(DataArray, ResizeOutOfMemoryTakesTheArrayDown) {
    Nested a({3, 4}, VT_REAL);
    std::vector<uint32_t> to = {3, 1000};
    int err = 0;
    {
        qMemFailureScope fail(1, -1);  // the last row resizes, the next one cannot
        a->resize(a.d(), to.data(), &err);
    }
    EXPECT_EQ(err, RTE_OUT_OF_MEMORY);
    EXPECT_EQ(a->isValid(), 0);
    EXPECT_EQ(a->leafBlocks(), nullptr);
    a->freeElements(a.d());  // nothing left to release
    err = 0;
    a->resize(a.d(), to.data(), &err);
    EXPECT_EQ(err, RTE_COMPILER_INTERNAL);
}

// ---------------------------------------------------------- half swaps

TEST(DataArray, HalfSwapOfRows) {
    for (uint32_t n : {4u, 5u}) {
        Nested a({n, 2}, VT_REAL);
        std::vector<double> v;
        for (uint32_t i = 0; i < n; ++i) {
            // The first element of each row is its old index, so the order of the rows can be read
            // off after the swap.
            v.push_back(i);
            v.push_back(10 + i);
        }
        fill(a, v);
        Nested copy({n, 2}, VT_REAL);
        copy->fftShiftDim(*a, 2, 2, copy.d());  // the outer dimension only
        a->fftShiftDimInPlace(2, 2, a.d());
        std::vector<double> order;
        for (uint32_t i = 0; i < n; ++i) order.push_back(a->elementAt(i)->realAt(0));
        // With an odd count the middle row stays in place: of 5 rows, 0 and 1 change places with 3
        // and 4, and row 2 does not move.
        EXPECT_EQ(order, (n == 4 ? std::vector<double>{2, 3, 0, 1} : std::vector<double>{3, 4, 2, 0, 1}));
        EXPECT_EQ(flat(copy), flat(a));
        EXPECT_EQ(a->leafBlocks()[0], a->elementAt(0)->realData());  // lists follow the rows
    }
    Nested m({2, 3}, VT_REAL);
    fill(m, {1, 2, 3, 4, 5, 6});
    Nested all({2, 3}, VT_REAL);
    // Over all dimensions the rows swap to 4 5 6, 1 2 3, and then each row swaps its outer
    // elements around the middle one, giving 6 5 4, 3 2 1.
    all->fftShift(*m, m.d());
    m->fftShiftInPlace(m.d());
    EXPECT_EQ(flat(m), (std::vector<double>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(flat(all), flat(m));
    m->fftShiftDimInPlace(1, 2, m.d());  // the last dimension: the rows swap their elements
    EXPECT_EQ(flat(m), (std::vector<double>{4, 5, 6, 1, 2, 3}));
}

// -------------------------------------------------------- rows' operations

TEST(DataArray, ExtentsValuesAndElementFunctions) {
    Nested a({2, 3}, VT_REAL);
    fill(a, {4, -1, 9, 2, 8, 0.5});
    EXPECT_EQ(a->realValue(), 4);
    double lo, hi;
    a->minMax(a.d(), &lo, &hi);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 9);
    qReal s(0);
    a->sum(a.d(), s);
    EXPECT_EQ(s.value, 22.5);
    // Starts below every element, so the 9 can only come from the array.
    qReal mx(-HUGE_VAL);
    a->max(a.d(), mx);
    EXPECT_EQ(mx.value, 9);
    Nested r({2, 3}, VT_REAL);
    // Must run before the in-place form, which overwrites the a that it reads. The root of -1 is
    // checked with isnan because NaN equals nothing, not even itself.
    r->sqrt(*a, a.d());
    a->sqrtInPlace(a.d());
    std::vector<double> x = flat(a), y = flat(r);
    EXPECT_TRUE(std::isnan(x[1]) && std::isnan(y[1]));
    EXPECT_EQ(x[0], 2);
    EXPECT_EQ(y[2], 3);
    int pos[2] = {-1, -1};
    Nested l({2, 3}, VT_REAL);
    fill(l, {1, 2, 3, 4, 5, 6});
    l->locateWrap(l.d(), qReal(5), pos);
    EXPECT_EQ(pos[0], 1);
    EXPECT_EQ(pos[1], 1);
    // A value that is not found gives the number of rows, 2, as its row, which is one past the
    // last valid index.
    l->locateWrap(l.d(), qReal(7), pos);
    EXPECT_EQ(pos[0], 2);
    EXPECT_EQ(l->contains(qReal(6), l.d()), 1);
    EXPECT_EQ(l->contains(qReal(7), l.d()), 0);
}

TEST(DataArray, TextAndPayload) {
    Nested a({2, 2}, VT_REAL);
    fill(a, {1, 2, 3, 4});
    qStr s("m:");
    double zero = 1e-15;
    // Appends to the text already in s. Each element is followed by a space and each row by one
    // more, while writeText below ends a row with a carriage return.
    a->formatToString(a.d(), s, 4, 0, 0, &zero);
    EXPECT_EQ(s.text, "m:1 2  3 4  ");
    std::ostringstream o;
    int w = 0;
    a->writeText(a.d(), o, &w, &zero);
    EXPECT_EQ(o.str(), "1 2 \r3 4 \r");
    EXPECT_EQ(a->payloadSize(a.d()), 32);
    qTape t(0);
    ASSERT_EQ(a->writeTape(a.d(), t), 1);
    Nested b({2, 2}, VT_REAL);
    // Reads back the bytes just written: 4 elements of 8 bytes, 32 in all. A complex array of the
    // same shape takes twice that.
    qTape rd(t.buffer(), 32);
    ASSERT_EQ(b->readTape(b.d(), rd), 1);
    EXPECT_EQ(flat(b), flat(a));
    Nested c({2, 2}, VT_COMPLEX);
    EXPECT_EQ(c->payloadSize(c.d()), 64);
}

namespace {
}  // namespace

// A complex matrix in data files: text rows of pairs ending in a line feed;
// binary rows of the real block, then the imaginary block.
TEST(DataArray, ComplexMatrixInDataFiles) {
    Nested c({2, 2}, VT_COMPLEX);
    double v[8] = {1, 2, 3, 4, 5, 6, 7, 8};  // (re, im) pairs in row-major order
    for (int k = 0; k < 4; ++k) {
        // Element k is at row k / 2, column k % 2, so k = 3 puts 7+8i at row 1, column 1.
        c->elementAt(k / 2)->setRealAt(k % 2, &v[2 * k]);
        c->elementAt(k / 2)->setImagAt(k % 2, &v[2 * k + 1]);
    }
    std::string dir = tavTestTmp();
    double zero = 1e-15;
    {
        qDataFile f("cmatrix.txt", 0);
        f.setFolder(dir);
        f.zeroElements(nullptr);
        ASSERT_FALSE(f.bad());
        qApplyOutSettings(f.stream(), 0, 4);
        c->writeDataFile(c.d(), f, 0, &zero);
        f.close();
        EXPECT_EQ(tavFileBytes(f.path()), "1 2 3 4 \n5 6 7 8 \n");
    }
    {
        qDataFile f("cmatrix.bin", 1);
        f.setFolder(dir);
        f.zeroElements(nullptr);
        c->writeDataFile(c.d(), f, 0, &zero);
        f.close();
        std::string bytes = tavFileBytes(f.path());
        ASSERT_EQ(bytes.size(), 64u);
        double got[8];
        std::memcpy(got, bytes.data(), 64);
        // Row 0 is 1+2i, 3+4i and is stored as 1 3 and then 2 4. Row 1 follows in the same way.
        EXPECT_EQ(std::vector<double>(got, got + 8), (std::vector<double>{1, 3, 2, 4, 5, 7, 6, 8}));
        qDataFile in("cmatrix.bin", 1);
        in.setFolder(dir);
        in.open();
        ASSERT_FALSE(in.bad());
        Nested back({2, 2}, VT_COMPLEX);
        EXPECT_EQ(back->readDataFile(back.d(), in), 1);
        EXPECT_EQ(flat(back), flat(c));
        EXPECT_EQ(flat(back, true), flat(c, true));
    }
    // the program's input text: pairs found by the lenient scan
    qLineTextSource text("z = 1, 2; then 3 4\nand 5 6 7 8");
    Nested t({2, 2}, VT_COMPLEX);
    // Words and punctuation between the numbers are skipped, and the line break may fall between
    // two elements: 5 6 7 8 on the second line fill row 1.
    t->readText(t.d(), text);
    EXPECT_EQ(flat(t), (std::vector<double>{1, 3, 5, 7}));
    EXPECT_EQ(flat(t, true), (std::vector<double>{2, 4, 6, 8}));
}

// Complex rows combined with a real matrix of another shape.
TEST(DataArray, ComplexRowsWithRealOperand) {
    Nested c({2, 2}, VT_COMPLEX), r({3, 1}, VT_REAL);
    double one = 1, two = 2, ten = 10, seven = 7;
    c->elementAt(0)->setRealAt(0, &one);
    c->elementAt(0)->setImagAt(0, &two);
    r->elementAt(0)->setRealAt(0, &ten);
    r->elementAt(2)->setRealAt(0, &seven);
    // The result takes the larger extent in each dimension, 3 by 2, and elements missing from an
    // operand count as 0: 1+2i plus 10 gives 11+2i, and row 2 is 0 + 7.
    Nested sum({3, 2}, VT_COMPLEX);
    sum->add(*c, *r, c.d(), r.d());
    EXPECT_EQ(flat(sum), (std::vector<double>{11, 0, 0, 0, 7, 0}));
    EXPECT_EQ(flat(sum, true), (std::vector<double>{2, 0, 0, 0, 0, 0}));
    Nested q({3, 2}, VT_COMPLEX);
    q->divide(*c, *r, c.d(), r.d());  // c's second element divides by a missing zero
    std::vector<double> f = flat(q);
    EXPECT_EQ(f[0], 0.1);
    EXPECT_TRUE(std::isnan(f[1]));  // 0 / 0 in the dividend's tail
}

// Boolean leaves do not hold doubles, so the sum is refused before anything is written and the
// result keeps its zeros.
TEST(DataArray, SumAlongRefusesListsThatAreNotNumbers) {
    Nested b({2, 3}, VT_BOOLEAN);
    auto r = realVecN(3);
    uint32_t rd[1] = {3};
    int err = 0;
    b->sumAlong(2, b.d(), *r, rd, 1, &err);
    EXPECT_EQ(err, RTE_INTERNAL);
    EXPECT_EQ(elems(*r, 3), std::vector<double>(3, 0.0));
}

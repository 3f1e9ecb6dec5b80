/*
 * Checks reading, writing and transposing parts of arrays through index entries. An entry lists
 * one index per dimension: a scalar, a vector of positions, or null for the whole dimension.
 * Reading builds a new variable from the selection, while writing stores into the target and
 * enlarges it where an index lies beyond its extents. Errors come back through a code and a name,
 * which the tests reset between calls that are expected to fail. The helpers build the variables
 * by hand, and Owned destroys them when a test ends.
 */
#include "interp/qexstack.h"
#include "interp/qvar.h"

#include "test_helpers.h"
#include "values/qrealarray.h"
#include "values/qruntimeerror.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// A rank-2 Real value as a table of rows, standing in for the nested array
// kind: rows are real vectors, reached through elementAt, reshaped through
// resizeConverted.
class RowTable : public qData {
public:
    // The table owns its rows: they are deleted in freeElements, which the destructor calls too.
    std::vector<qData*> rows;
    ~RowTable() override { freeElements(nullptr); }
    qDataKind kind() const override { return qDataKind::DataArray; }
    // A position past the last row gives null, not an error.
    qData* elementAt(uint32_t i) override { return i < rows.size() ? rows[i] : nullptr; }
    void freeElements(qDims) override {
        for (qData* r : rows) delete r;
        rows.clear();
    }
    void resizeConverted(qDims oldDims, qDims newDims, int, int, int* err) override {
        // Existing rows are widened first, each with the dimensions that follow the row count;
        // missing rows are then added at the new width. From 3 by 2 to 5 by 4, three rows go from
        // 2 to 4 columns and two new rows of 4 follow. Surplus rows are not removed, so this
        // serves growth only.
        for (qData* r : rows) r->resize(oldDims + 1, newDims + 1, err);
        while (rows.size() < newDims[0]) rows.push_back(new qRealArray(newDims[1]));
    }
};

// Builds an r by c Real matrix named a from values given row by row. Element i, j is read from
// values[i * c + j], so the list must hold at least r * c numbers.
qVar* matrix(uint32_t r, uint32_t c, std::vector<double> values) {
    qVar* m = namedVar("a", VT_REAL);
    m->rank = 2;
    m->dims = qNewArray<uint32_t>(2);
    m->dims[0] = r;
    m->dims[1] = c;
    auto* t = new RowTable;
    for (uint32_t i = 0; i < r; ++i) {
        auto* row = new qRealArray(c);
        for (uint32_t j = 0; j < c; ++j) row->realData()[j] = values[i * c + j];
        t->rows.push_back(row);
    }
    m->data = t;
    return m;
}

// Builds a named Real vector and marks it as a program variable. The name matters in the error
// checks, since a failed call reports it.
qVar* vec(std::vector<double> values, const char* name = "v") {
    qVar* v = qVar::allocate();
    int err = 0;
    uint32_t n = static_cast<uint32_t>(values.size());
    v->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
    v->name = qStrDup(name);
    v->flags = VF_PROGRAM;
    for (uint32_t i = 0; i < n; ++i) v->data->realData()[i] = values[i];
    return v;
}

qVar* scalar(double x) {
    qVar* v = realTemp(x);
    return v;
}

// The entry only points at the variables, which stay with whoever made them. The same variable may
// therefore appear twice, and a null pointer selects a whole dimension.
qIndexEntry entryOf(std::vector<qVar*> indexes) {
    qIndexEntry e;
    e.count = static_cast<int8_t>(indexes.size());
    for (std::size_t i = 0; i < indexes.size(); ++i) e.indexes[i] = indexes[i];
    return e;
}

// Reads along the first dimension only, so it suits vectors; an element of a matrix is a row, not
// a number.
std::vector<double> elements(const qVar& v) {
    std::vector<double> out;
    for (uint32_t i = 0; i < v.extent(0); ++i) out.push_back(v.data->realAt(i));
    return out;
}

// Returns the pointer it is given, so a variable can be registered in the expression that creates
// it. Each one must be registered just once, since the destructor destroys every entry of the
// list.
struct Owned {
    std::vector<qVar*> vars;
    qVar* operator()(qVar* v) { vars.push_back(v); return v; }
    ~Owned() { for (qVar* v : vars) qVar::destroy(v); }
};

TEST(SubArrayRead, RepeatedVectorReadsTheDiagonal) {
    Owned own;
    qVar* a = own(matrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    qVar* v = own(vec({1, 3}));
    qIndexEntry e = entryOf({v, v});
    qVar r;
    int err = 0;
    const char* name = nullptr;
    // The same variable stands in both places, so the positions are taken in pairs: [1,1] gives 1
    // and [3,3] gives 9. The result is a vector of 2, not a 2 by 2 selection.
    r.initSubArray(*a, e, 1, &err, &name);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(r.rank, 1);
    EXPECT_EQ(r.extent(0), 2u);
    EXPECT_EQ(elements(r), (std::vector<double>{1, 9}));
    EXPECT_TRUE(r.isTemporary());
    EXPECT_EQ(r.flags & VF_CHANGED, 0);

    // A vector with the same contents computed separately is not a repeat.
    qVar* w = own(vec({1, 3}, "w"));
    qIndexEntry e2 = entryOf({v, w});
    qVar r2;
    r2.initSubArray(*a, e2, 1, &err, &name);
    EXPECT_EQ(r2.rank, 2);  // a 2 by 2 selection (its value needs the nested kind)

    // On a 5 by 3 array, v = [4] is valid in rows but not in columns.
    qVar* b = own(matrix(5, 3, std::vector<double>(15, 0)));
    qVar* four = own(vec({4}));
    qIndexEntry e3 = entryOf({four, four});
    qVar r3;
    err = 0;
    r3.initSubArray(*b, e3, 1, &err, &name);
    EXPECT_EQ(err, RTE_INDEX_OUT_OF_RANGE);
    EXPECT_STREQ(name, "v");
}

TEST(SubArrayRead, RowsElementsAndMatrixKind) {
    Owned own;
    qVar* a = own(matrix(2, 3, {1, 2, 3, 4, 5, 6}));
    a->kind = VK_MATRIX;
    qVar* two = own(scalar(2));
    qVar* three = own(scalar(3));
    int err = 0;
    const char* name = nullptr;
    // Row 2 with the whole second dimension gives 4, 5, 6, and the result keeps the matrix kind.
    // With both indexes scalar nothing is left of the shape, so the result below is a plain
    // variable of rank 0.
    qIndexEntry row = entryOf({two, nullptr});
    qVar r;
    r.initSubArray(*a, row, 1, &err, &name);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(r.kind, VK_MATRIX);
    EXPECT_EQ(elements(r), (std::vector<double>{4, 5, 6}));
    qIndexEntry one = entryOf({two, three});
    qVar s;
    s.initSubArray(*a, one, 1, &err, &name);
    EXPECT_EQ(s.rank, 0);
    EXPECT_EQ(s.kind, VK_VARIABLE);
    EXPECT_EQ(s.data->realValue(), 6);

    // The single-element path into a pooled temporary.
    qVar* t = own(scalar(0));
    t->elementAt(*a, one, 1, &err, &name);
    EXPECT_EQ(t->data->realValue(), 6);
}

TEST(SubArrayRead, PositionRule) {
    Owned own;
    qVar* a = own(vec({10, 20, 30, 40}, "a"));
    // The position is the index minus firstIndex and must lie within the extent. Index 4 counted
    // from 1 is position 3 and gives 40, -2 counted from -2 is position 0 and gives 10, and 5
    // counted from 1 is one too far. NaN and the infinities are reported as out of range, not as
    // fractions.
    struct Case {
        double index;
        int firstIndex;
        int err;
        double value;
    } cases[] = {
        {0, 1, RTE_INDEX_OUT_OF_RANGE, 0},
        {0, 0, 0, 10},
        {-2, -2, 0, 10},
        {4, 1, 0, 40},
        {5, 1, RTE_INDEX_OUT_OF_RANGE, 0},
        {2.5, 1, RTE_INDEX_NOT_INTEGER, 0},
        {std::nan(""), 1, RTE_INDEX_OUT_OF_RANGE, 0},
        {std::numeric_limits<double>::infinity(), 1, RTE_INDEX_OUT_OF_RANGE, 0},
        {-std::numeric_limits<double>::infinity(), 1, RTE_INDEX_OUT_OF_RANGE, 0},
    };
    for (const Case& c : cases) {
        qVar* x = own(scalar(c.index));
        qIndexEntry e = entryOf({x});
        qVar r;
        int err = 0;
        const char* name = nullptr;
        r.initSubArray(*a, e, c.firstIndex, &err, &name);
        EXPECT_EQ(err, c.err) << c.index << " from " << c.firstIndex;
        if (!c.err) EXPECT_EQ(r.data->realValue(), c.value);
    }
}

TEST(SubArrayRead, RefusedIndexes) {
    Owned own;
    qVar* a = own(vec({1, 2, 3}, "a"));
    qVar* b = own(namedVar("b", VT_BOOLEAN));
    int err = 0;
    // The boolean gets a value, so that it is refused for its type and not for being undefined.
    // The complex index below has imaginary part 0 and is refused all the same.
    b->makeTrue(&err);
    qVar* c = own(complexTemp(1, 0));
    c->name = qStrDup("c");
    qVar* m = own(matrix(2, 2, {1, 1, 1, 1}));
    qVar* undefinedIdx = own(namedVar("u", VT_REAL));
    qVar* s = own(realTemp(1));
    s->name = qStrDup("s");
    qVar* one = own(scalar(1));
    // The expected name tells who is blamed: for a wrong type or an undefined value it is the
    // index, for a wrong rank or number of indexes it is the array.
    struct Case {
        const char* what;
        const qVar* source;
        std::vector<qVar*> idx;
        int err;
        const char* name;
    } cases[] = {
        {"boolean index", a, {b}, RTE_INDEX_NOT_INTEGER, "b"},
        {"complex index", a, {c}, RTE_INDEX_NOT_INTEGER, "c"},
        {"rank-2 index", a, {m}, RTE_DIMENSION, "a"},
        {"undefined index", a, {undefinedIdx}, RTE_UNDEFINED_VARIABLE, "u"},
        {"scalar source", s, {one}, RTE_DIMENSION, "s"},
        {"two indexes on a vector", a, {one, one}, RTE_DIMENSION, "a"},
    };
    for (const Case& k : cases) {
        qIndexEntry e = entryOf(k.idx);
        qVar r;
        int code = 0;
        const char* name = nullptr;
        r.initSubArray(*k.source, e, 1, &code, &name);
        EXPECT_EQ(code, k.err) << k.what;
        EXPECT_STREQ(name, k.name) << k.what;
    }
}

TEST(SubArrayRead, VectorIndexOrderAndEmptySelection) {
    Owned own;
    qVar* a = own(vec({10, 20, 30}, "a"));
    // The selection follows the index vector, not the array: the order is kept and the repeated 3
    // delivers its element twice.
    qVar* v = own(vec({3, 1, 3}));
    qIndexEntry e = entryOf({v});
    qVar r;
    int err = 0;
    const char* name = nullptr;
    r.initSubArray(*a, e, 1, &err, &name);
    EXPECT_EQ(elements(r), (std::vector<double>{30, 10, 30}));

    // A defined vector without elements is assembled by hand. As an index it is valid and selects
    // nothing: the result is a vector of extent 0 with no error.
    qVar* empty = own(qVar::allocate());
    empty->rank = 1;
    empty->type = VT_REAL;
    empty->dims = qNewArray<uint32_t>(1);
    empty->data = new qRealArray(0);
    qIndexEntry e2 = entryOf({empty});
    qVar r2;
    r2.initSubArray(*a, e2, 1, &err, &name);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(r2.rank, 1);
    EXPECT_EQ(r2.extent(0), 0u);
}

TEST(SubArrayWrite, StoreGrowsAMatrixZeroFilled) {
    Owned own;
    qVar* x = own(matrix(3, 2, {1, 2, 3, 4, 5, 6}));
    qVar* five = own(scalar(5));
    qVar* four = own(scalar(4));
    qVar* value = own(scalar(9));
    // Row 5 and column 4 lie outside the 3 by 2 array, so both extents grow to the index. The old
    // values keep their row and column, and the gap is filled with 0.
    qIndexEntry e = entryOf({five, four});
    int err = 0;
    const char* name = nullptr;
    // The flag is cleared first, so that finding it set afterwards is the work of the store.
    x->flags &= static_cast<uint8_t>(~VF_CHANGED);
    x->storeSubArray(*value, e, 1, &err, &name);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(x->dims[0], 5u);
    EXPECT_EQ(x->dims[1], 4u);
    EXPECT_EQ(x->flags & VF_CHANGED, VF_CHANGED);
    const double expect[5][4] = {{1, 2, 0, 0}, {3, 4, 0, 0}, {5, 6, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 9}};
    for (uint32_t i = 0; i < 5; ++i)
        for (uint32_t j = 0; j < 4; ++j)
            EXPECT_EQ(x->data->elementAt(i)->realAt(j), expect[i][j]) << i << "," << j;

    // x[v, v] = 9 with v = [4] on a 5 by 3 array makes it 5 by 4.
    qVar* y = own(matrix(5, 3, std::vector<double>(15, 1)));
    qVar* v = own(vec({4}));
    qIndexEntry d = entryOf({v, v});
    y->storeSubArray(*value, d, 1, &err, &name);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(y->dims[0], 5u);
    EXPECT_EQ(y->dims[1], 4u);
    EXPECT_EQ(y->data->elementAt(3)->realAt(3), 9);
    EXPECT_EQ(y->data->elementAt(3)->realAt(2), 1);
    EXPECT_EQ(y->data->elementAt(0)->realAt(3), 0);

    // A row write and a whole-column mismatch.
    qVar* two = own(scalar(2));
    qIndexEntry row = entryOf({two, nullptr});
    qVar* zero = own(scalar(0));
    // A scalar value is spread over the whole selection, here the four columns of row 2.
    y->storeSubArray(*zero, row, 1, &err, &name);
    EXPECT_EQ(elements(*own(qVar::allocate())->initSubArray(*y, row, 1, &err, &name)),
              (std::vector<double>{0, 0, 0, 0}));
    qVar* w = own(vec({1, 2}, "w"));
    // Column 2 has five rows and w two values. A vector has to match the selection exactly, and
    // the error names the value, not the target.
    qIndexEntry col = entryOf({nullptr, two});
    y->storeSubArray(*w, col, 1, &err, &name);
    EXPECT_EQ(err, RTE_LENGTH_MISMATCH);
    EXPECT_STREQ(name, "w");
}

TEST(SubArrayWrite, VectorTargets) {
    Owned own;
    int err = 0;
    const char* name = nullptr;
    // The target has no value yet: storing at position 3 creates a vector of 3 with zeros before
    // the 7.
    qVar* x = own(namedVar("x", VT_REAL));
    qVar* three = own(scalar(3));
    qVar* seven = own(scalar(7));
    qIndexEntry e = entryOf({three});
    x->storeSubArray(*seven, e, 1, &err, &name);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(elements(*x), (std::vector<double>{0, 0, 7}));

    qVar* five = own(scalar(5));
    qVar* one = own(scalar(1));
    qIndexEntry e5 = entryOf({five});
    x->storeSubArray(*one, e5, 1, &err, &name);
    EXPECT_EQ(elements(*x), (std::vector<double>{0, 0, 7, 0, 1}));

    // Both values go to position 2, in order: 7 is written first and 8 replaces it.
    qVar* v = own(vec({2, 2}));
    qVar* w = own(vec({7, 8}, "w"));
    qIndexEntry ev = entryOf({v});
    x->storeSubArray(*w, ev, 1, &err, &name);
    EXPECT_EQ(x->data->realAt(1), 8);  // the last write stays

    // The target keeps its type when the value has a wider one: of 4 + 9i only the 4 reaches
    // position 3.
    qVar* c = own(complexTemp(4, 9));
    x->storeSubArray(*c, e, 1, &err, &name);
    EXPECT_EQ(x->type, VT_REAL);
    EXPECT_EQ(x->data->realAt(2), 4);  // real part only

    // Writing may grow the array, so an index too large is a question of capacity, not of range:
    // infinity gives the capacity error here but is out of range when read. Zero and NaN are out
    // of range in both. After each refusal the extent must still be 5, so the index is checked
    // before anything is resized.
    struct Case {
        const char* what;
        double index;
        int err;
    } cases[] = {{"zero", 0, RTE_INDEX_OUT_OF_RANGE},
                 {"past the capacity", 536870881.0, RTE_CAPACITY_EXCEEDED},
                 {"nan", std::nan(""), RTE_INDEX_OUT_OF_RANGE},
                 {"infinite", std::numeric_limits<double>::infinity(), RTE_CAPACITY_EXCEEDED},
                 {"fraction", 1.5, RTE_INDEX_NOT_INTEGER}};
    for (const Case& k : cases) {
        qVar* i = own(scalar(k.index));
        qIndexEntry ek = entryOf({i});
        x->flags &= static_cast<uint8_t>(~VF_CHANGED);
        int code = 0;
        x->storeSubArray(*one, ek, 1, &code, &name);
        EXPECT_EQ(code, k.err) << k.what;
        EXPECT_EQ(x->flags & VF_CHANGED, 0) << k.what;  // a failed write marks nothing
        EXPECT_EQ(x->extent(0), 5u) << k.what;
    }

    // Three values meet an index vector with two positions, which is a mismatch even though both
    // positions are the same.
    qVar* shortW = own(vec({1, 2, 3}, "w3"));
    err = 0;
    x->storeSubArray(*shortW, ev, 1, &err, &name);
    EXPECT_EQ(err, RTE_LENGTH_MISMATCH);

    qVar* undefinedTarget = own(namedVar("z", VT_REAL));
    // A whole dimension takes its length from the target, and an undefined target has none, so
    // nothing can be stored through it.
    qIndexEntry whole = entryOf({nullptr});
    err = 0;
    undefinedTarget->storeSubArray(*one, whole, 1, &err, &name);
    EXPECT_EQ(err, RTE_DIMENSION);

    // x[1, 2] = w with w an array: the value has no free dimension to fill.
    qVar* fresh = own(namedVar("f", VT_REAL));
    qIndexEntry two = entryOf({one, one});
    err = 0;
    fresh->storeSubArray(*w, two, 1, &err, &name);
    EXPECT_EQ(err, RTE_DIMENSION);

    // An empty index vector stores nothing but still gives extent 1.
    qVar* empty = own(qVar::allocate());
    empty->rank = 1;
    empty->type = VT_REAL;
    empty->dims = qNewArray<uint32_t>(1);
    empty->data = new qRealArray(0);
    qIndexEntry ee = entryOf({empty});
    qVar* g = own(namedVar("g", VT_REAL));
    err = 0;
    g->storeSubArray(*seven, ee, 1, &err, &name);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(g->extent(0), 1u);
    EXPECT_EQ(g->data->realAt(0), 0);
}

}  // namespace

namespace {

TEST(Transpose, MatrixRowsBecomeColumns) {
    Owned own;
    qVar* a = own(matrix(2, 3, {1, 2, 3, 4, 5, 6}));
    // The target is prepared with the extents swapped, 3 by 2 for a source of 2 by 3. Element i, j
    // of the source lands at j, i, so the 6 from row 2, column 3 ends in row 3, column 2.
    qVar* t = own(matrix(3, 2, {0, 0, 0, 0, 0, 0}));
    int err = 0;
    t->transposeFrom(*a, &err);
    EXPECT_EQ(err, 0);
    const double expect[3][2] = {{1, 4}, {2, 5}, {3, 6}};
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t j = 0; j < 2; ++j) EXPECT_EQ(t->data->elementAt(i)->realAt(j), expect[i][j]);
    EXPECT_EQ(t->flags & VF_CHANGED, VF_CHANGED);
}

}  // namespace

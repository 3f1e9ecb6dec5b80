// qGraphTrace: typed names split into base names and rows, which variables
// a trace uses, binding through the module's lookup, the data extents with
// scalar, vector and matrix errors and row numbers, freezing (temporaries
// forgotten, a failed copy leaving the trace live), swapping, and the
// frozen data's stored forms (presence byte, variable records, cut
// anywhere).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "interp/qvar.h"
#include "tests/interp/test_helpers.h"
#include "views/qgraphtrace.h"

namespace {

// A real vector or matrix (rows of the given length) with the values.
qVar* realArray(std::vector<uint32_t> dims, const std::vector<double>& values, uint8_t flags = VF_PROGRAM) {
    qVar* v = qVar::allocate();
    int err = 0;
    v->initShaped(dims.size() == 2 ? VK_MATRIX : VK_VARIABLE, VT_REAL, int(dims.size()), dims.data(), &err);
    EXPECT_EQ(err, 0);
    const uint32_t cols = dims.back(), rows = dims.size() == 2 ? dims[0] : 1;
    for (uint32_t i = 0; i < rows; ++i) {
        qData* row = dims.size() == 2 ? v->data->rowTable()[i] : v->data;
        for (uint32_t j = 0; j < cols; ++j) row->realData()[j] = values[i * cols + j];
    }
    v->flags = flags;
    return v;
}

qVar* realScalar(double x, uint8_t flags = VF_PROGRAM) {
    qVar* v = realTemp(x);
    v->flags = flags;
    return v;
}

TEST(GraphTrace, NamesSplitAtTheRowSuffix) {
    struct Case {
        const char* typed;
        const char* base;
        int row;
    } cases[] = {
        {"f.2:x.3", "f.2:x", 3}, {"x.", "x", 0}, {"x", "x", 0}, {"y.12", "y", 12}, {"f:y.7a", "f:y", 7},
        {"f.2:x", "f.2:x", 0},   {"", "", 0},    {".5", "", 5}, {"a.b.4", "a", 0},
    };
    for (const Case& c : cases) {
        qGraphTrace t;
        t.setYName(c.typed);
        EXPECT_EQ(t.names[qGraphTrace::Y], c.typed);
        EXPECT_EQ(t.baseNames[qGraphTrace::Y], c.base) << c.typed;
        EXPECT_EQ(t.rows[qGraphTrace::Y], c.row) << c.typed;
    }
}

TEST(GraphTrace, ReadingSplitsTheNamesJustRead) {
    qGraphTrace a;
    a.setYName("g:m.2");
    a.setErrorName("e.1");
    a.legendLabel = "M";
    qTape tape;
    a.writeToTape(tape);
    qGraphTrace b;
    qTape in(tape.buffer(), tape.position());
    b.readFromTape(in);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(b.baseNames[0], "g:m");
    EXPECT_EQ(b.rows[0], 2);
    EXPECT_EQ(b.baseNames[2], "e");
    EXPECT_EQ(b.rows[2], 1);
    EXPECT_EQ(b.legendLabel, "M");
}

TEST(GraphTrace, UsesVariable) {
    qGraphTrace t;
    t.setYName("f:y.2");
    t.setXName("x");
    struct Case {
        const char* function;
        const char* variable;
        int uses;
    } cases[] = {
        {nullptr, nullptr, 1}, {"f", nullptr, 1}, {nullptr, "x", 1}, {nullptr, "y", 0}, {"f", "y", 1},
        {"f", "x", 0},         {"g", "y", 0},     {nullptr, "f:y", 1}, {"", "y", 0},     {"f", "Y", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.usesVariable(c.function, c.variable), c.uses)
            << (c.function ? c.function : "(null)") << " " << (c.variable ? c.variable : "(null)");
    qGraphTrace empty;
    EXPECT_EQ(empty.usesVariable(nullptr, ""), 0);
}

TEST(GraphTrace, BindsThroughTheModulesLookup) {
    qExFunction* mainF = programFunction(nullptr, -1, {namedVar("x", VT_REAL), namedVar("y", VT_REAL)}, {});
    qExFunction* f = programFunction("f", 0, {namedVar("f", VT_REAL), namedVar("t", VT_REAL)}, {});
    qExModule* m = moduleOf({mainF, f});
    qGraphTrace t;
    t.setYName("f:t.2");
    t.setXName("x");
    t.setErrorName("nothing");
    t.bindVariables(m);
    EXPECT_EQ(t.current[0], f->vars[1]);
    EXPECT_EQ(t.current[1], mainF->vars[0]);
    EXPECT_EQ(t.current[2], nullptr);
    // Frozen: the lookup refreshes the saved references only.
    t.swapFrozen();  // current <-> saved where saved is set: none, so only the bit
    EXPECT_TRUE(t.isFrozen());
    EXPECT_EQ(t.current[0], f->vars[1]);
    t.current[0] = t.current[1] = nullptr;  // (not copies: the test owns nothing here)
    t.bindVariables(m);
    EXPECT_EQ(t.saved[0], f->vars[1]);
    EXPECT_EQ(t.saved[1], mainF->vars[0]);
    t.swapFrozen();
    EXPECT_FALSE(t.isFrozen());
    t.bindVariables(nullptr);
    EXPECT_EQ(t.current[0], nullptr);
    qDelete(m);
}

struct ExtentCase {
    const char* what;
    std::vector<uint32_t> yDims;
    std::vector<double> y;
    int yRow;
    std::vector<uint32_t> eDims;  // empty with e empty: no error; {} with one value: scalar
    std::vector<double> e;
    double lo, hi;
};

TEST(GraphTrace, YExtentWithErrorsAndRows) {
    const std::vector<double> m23 = {1, 5, 3, -2, 8, 0};  // rows (1 5 3) and (-2 8 0)
    const ExtentCase cases[] = {
        {"vector", {3}, {4, -1, 2}, 0, {}, {}, -1, 4},
        {"matrix whole", {2, 3}, m23, 0, {}, {}, -2, 8},
        {"matrix row 2", {2, 3}, m23, 2, {}, {}, -2, 8},
        {"matrix row 1", {2, 3}, m23, 1, {}, {}, 1, 5},
        {"row beyond", {2, 3}, m23, 3, {}, {}, -2, 8},
        {"scalar error", {3}, {4, -1, 2}, 0, {}, {0.5}, -1.5, 4.5},
        {"vector error", {3}, {4, -1, 2}, 0, {3}, {1, 2, 3}, -3, 5},
        {"vector error, each row", {2, 3}, m23, 0, {3}, {1, 0, 4}, -4, 8},
        {"matrix error, whole", {2, 3}, m23, 0, {2, 3}, {0, 0, 0, 1, 3, 0}, -3, 11},
        {"matrix error, first row with a row", {2, 3}, m23, 1, {2, 3}, {2, 0, 0, 9, 9, 9}, -1, 5},
        {"scalar y", {}, {7}, 0, {}, {}, 7, 7},
    };
    for (const ExtentCase& c : cases) {
        qGraphTrace t;
        t.setYName("y." + std::to_string(c.yRow));
        qVar* y = c.yDims.empty() ? realScalar(c.y[0]) : realArray(c.yDims, c.y);
        qVar* e = nullptr;
        if (!c.e.empty()) e = c.eDims.empty() ? realScalar(c.e[0]) : realArray(c.eDims, c.e);
        t.current[0] = y;
        t.current[2] = e;
        long double lo = 1, hi = 0;
        t.mergeYExtent(lo, hi);
        EXPECT_DOUBLE_EQ(double(lo), c.lo) << c.what;
        EXPECT_DOUBLE_EQ(double(hi), c.hi) << c.what;
        t.current[0] = t.current[2] = nullptr;
        qVar::destroy(y);
        qVar::destroy(e);
    }
}

// Without errors the extent is taken by a loop of its own; with errors of
// zero the general one gives the same ends, also for NaNs, infinities and
// zeros of either sign (random vectors, fixed seed).
TEST(GraphTrace, YExtentWithoutErrorsEqualsTheOneWithZeroErrors) {
    std::mt19937 random(68);
    std::uniform_int_distribution<int> pick(0, 9);
    std::normal_distribution<double> normal(0.0, 100.0);
    const double odd[] = {NAN, -0.0, 0.0, INFINITY, -INFINITY};
    for (int round = 0; round < 200; ++round) {
        const uint32_t n = uint32_t(1 + round % 37);
        std::vector<double> values(n);
        // Every third round nothing above zero, so that a zero is the top.
        const double notAbove[] = {NAN, -0.0, -INFINITY, -5.0, -0.0};
        for (double& v : values)
            v = round % 3 == 0 ? notAbove[pick(random) % 5] : pick(random) < 4 ? odd[pick(random) % 5] : normal(random);
        long double ends[2][2];
        for (int withErrors = 0; withErrors < 2; ++withErrors) {
            qGraphTrace t;
            t.setYName("y");
            qVar* y = realArray({n}, values);
            qVar* e = withErrors ? realArray({n}, std::vector<double>(n, 0.0)) : nullptr;
            t.current[0] = y;
            t.current[2] = e;
            ends[withErrors][0] = 1;
            ends[withErrors][1] = 0;
            t.mergeYExtent(ends[withErrors][0], ends[withErrors][1]);
            t.current[0] = t.current[2] = nullptr;
            qVar::destroy(y);
            qVar::destroy(e);
        }
        for (int k = 0; k < 2; ++k) {
            const double plain = double(ends[1][k]), fast = double(ends[0][k]);
            EXPECT_TRUE(plain == fast || (std::isnan(plain) && std::isnan(fast))) << round << " " << k;
            EXPECT_EQ(std::signbit(plain), std::signbit(fast)) << round << " " << k;
        }
    }
}

TEST(GraphTrace, XExtentAndElementPositions) {
    qGraphTrace t;
    qVar* y = realArray({4}, {1, 2, 3, 4});
    qVar* xm = realArray({2, 3}, {10, 11, 12, -5, 50, 0});
    t.current[0] = y;
    t.current[1] = xm;
    // A vector Y with a matrix X uses the first row of X.
    long double lo = 1, hi = 0;
    t.mergeXExtent(lo, hi);
    EXPECT_EQ(lo, 10.0L);
    EXPECT_EQ(hi, 12.0L);
    t.setXName("x.2");
    lo = 1, hi = 0;
    t.mergeXExtent(lo, hi);
    EXPECT_EQ(lo, -5.0L);
    EXPECT_EQ(hi, 50.0L);
    // Without X the axis counts positions: 1 to the number of elements,
    // merged with what is there.
    t.current[1] = nullptr;
    lo = 3, hi = 2;
    t.mergeXExtent(lo, hi);
    EXPECT_EQ(lo, 1.0L);
    EXPECT_EQ(hi, 4.0L);
    lo = 0, hi = 9;
    t.mergeXExtent(lo, hi);
    EXPECT_EQ(lo, 0.0L);
    EXPECT_EQ(hi, 9.0L);
    t.current[0] = nullptr;
    qVar::destroy(y);
    qVar::destroy(xm);
}

TEST(GraphTrace, AStringYAddsNothing) {
    qGraphTrace t;
    qVar* s = stringTemp("abc");
    t.current[0] = s;
    long double lo = 5, hi = 6;
    t.mergeYExtent(lo, hi);
    t.mergeXExtent(lo, hi);
    EXPECT_EQ(lo, 5.0L);
    EXPECT_EQ(hi, 6.0L);
    t.current[0] = nullptr;
    qVar::destroy(s);
}

TEST(GraphTrace, FreezeCopiesAndForgetsTemporaries) {
    qVar* y = realArray({3}, {1, 2, 3});                 // a program variable
    qVar* x = realArray({3}, {0, 1, 2}, 0);              // a temporary
    qVar* s = stringTemp("no data for a graph");
    s->flags = VF_PROGRAM;
    qGraphTrace t;
    t.current[0] = y;
    t.current[1] = x;
    t.current[2] = s;
    t.freeze(true);
    ASSERT_TRUE(t.isFrozen());
    ASSERT_NE(t.current[0], nullptr);
    EXPECT_NE(t.current[0], y);
    EXPECT_EQ(t.current[0]->data->realData()[2], 3.0);
    ASSERT_NE(t.current[1], nullptr);
    EXPECT_NE(t.current[1], x);
    EXPECT_EQ(t.current[2], nullptr);  // not usable: no copy
    EXPECT_EQ(t.saved[0], y);
    EXPECT_EQ(t.saved[1], nullptr);  // the temporary is forgotten
    EXPECT_EQ(t.saved[2], s);
    t.freeze(true);  // already frozen: nothing happens
    EXPECT_EQ(t.saved[0], y);

    // Swapping shows the live data and back, copying nothing.
    qVar* copy = t.current[0];
    t.swapFrozen();
    EXPECT_FALSE(t.isFrozen());
    EXPECT_EQ(t.current[0], y);
    EXPECT_EQ(t.saved[0], copy);
    EXPECT_EQ(t.current[2], s);  // the live string, which had no copy
    t.swapFrozen();
    EXPECT_EQ(t.current[0], copy);
    // Swapped back slot by slot: the live variable is not left current
    // under the frozen bit, where unfreezing would destroy it as a copy.
    EXPECT_EQ(t.current[2], nullptr);
    EXPECT_EQ(t.saved[2], s);

    // The changed marks of the copies only.
    y->flags |= VF_CHANGED;
    copy->flags |= VF_CHANGED;
    t.clearChanged();
    EXPECT_EQ(copy->flags & VF_CHANGED_VIEWS, 0);
    EXPECT_EQ(y->flags & VF_CHANGED, VF_CHANGED);

    t.freeze(false);  // the copies go (ASan: no leak), the live ones stay
    EXPECT_FALSE(t.isFrozen());
    EXPECT_EQ(t.current[0], y);
    EXPECT_EQ(t.current[1], nullptr);
    EXPECT_EQ(t.current[2], s);
    EXPECT_EQ(t.saved[0], nullptr);
    t.current[0] = t.current[2] = nullptr;
    qVar::destroy(y);
    qVar::destroy(x);
    qVar::destroy(s);
}

TEST(GraphTrace, AFailedCopyLeavesTheTraceLive) {
    qVar* y = realArray({2, 3}, {1, 2, 3, 4, 5, 6});
    qVar* x = realArray({3}, {0, 1, 2});
    int failures = 0;
    for (long skip = 0; skip < 64; ++skip) {
        qGraphTrace t;
        t.current[0] = y;
        t.current[1] = x;
        {
            qMemFailureScope fail(skip);
            t.freeze(true);
        }
        if (t.isFrozen()) {
            // Enough allocations went well: frozen whole.
            EXPECT_NE(t.current[0], y);
            EXPECT_NE(t.current[1], x);
            t.freeze(false);
            t.current[0] = t.current[1] = nullptr;
            break;
        }
        // No copy kept (ASan: none leaked), the live variables current
        // again and never destroyed.
        ++failures;
        EXPECT_EQ(t.current[0], y);
        EXPECT_EQ(t.current[1], x);
        EXPECT_EQ(t.saved[0], nullptr);
        EXPECT_EQ(t.saved[1], nullptr);
        t.current[0] = t.current[1] = nullptr;
    }
    EXPECT_GT(failures, 1);
    EXPECT_EQ(y->data->rowTable()[1]->realData()[2], 6.0);
    qVar::destroy(y);
    qVar::destroy(x);
}

TEST(GraphTrace, FrozenDataRoundTripsAndFailsWhenCut) {
    qVar* y = realArray({2, 3}, {1, 2, 3, 4, 5, 6});
    qVar* e = realScalar(0.25);
    qGraphTrace t;
    t.current[0] = y;
    t.current[2] = e;
    t.freeze(true);
    ASSERT_TRUE(t.isFrozen());
    const uint8_t before = t.current[0]->flags;
    qTape tape;
    t.writeFrozenToTape(tape);
    ASSERT_TRUE(tape.good());
    EXPECT_EQ(t.current[0]->flags, before);  // the record bit is only set while writing
    EXPECT_EQ(tape.buffer()[0], 5);           // Y and error present
    EXPECT_EQ(int(tape.position()), t.tapeSize() - int(t.names[0].size() + t.names[1].size() + t.names[2].size() + t.legendLabel.size()) - 20);

    // The file form is the same bytes.
    const std::string path = std::string(TAV_TEST_TMP) + "/frozen.bin";
    {
        qFileStream f(path, 'w');
        t.writeFrozen(f);
        ASSERT_TRUE(f.good());
    }
    {
        qFileStream f(path, 'r');
        qGraphTrace back;
        back.readFrozen(f);
        ASSERT_TRUE(f.good());
        ASSERT_TRUE(back.isFrozen());
        ASSERT_NE(back.current[0], nullptr);
        EXPECT_EQ(back.current[1], nullptr);
        ASSERT_NE(back.current[2], nullptr);
        long double lo = 1, hi = 0;
        back.mergeYExtent(lo, hi);
        EXPECT_EQ(lo, 0.75L);
        EXPECT_EQ(hi, 6.25L);
        qTape again;
        back.writeFrozenToTape(again);
        ASSERT_EQ(again.position(), tape.position());
        EXPECT_EQ(0, std::memcmp(again.buffer(), tape.buffer(), tape.position()));
    }
    for (uint32_t cut = 0; cut < tape.position(); ++cut) {
        qGraphTrace back;
        qTape in(tape.buffer(), cut);
        back.readFrozenFromTape(in);
        EXPECT_TRUE(in.failed()) << "cut at " << cut;
    }
    t.freeze(false);
    t.current[0] = t.current[2] = nullptr;
    qVar::destroy(y);
    qVar::destroy(e);
}

TEST(GraphTrace, APresenceByteWithOtherBitsFails) {
    for (uint8_t presence : {8, 0x10, 0x81, 0xFF}) {
        uint8_t bytes[1] = {presence};
        qTape in(bytes, 1);
        qGraphTrace t;
        t.readFrozenFromTape(in);
        EXPECT_TRUE(in.failed()) << int(presence);
        EXPECT_EQ(t.current[0], nullptr);
    }
    uint8_t none[1] = {0};
    qTape in(none, 1);
    qGraphTrace t;
    t.readFrozenFromTape(in);
    EXPECT_TRUE(in.good());
}

}  // namespace

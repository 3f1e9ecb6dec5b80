// The diffraction integral of nested arrays against numpy's double sums
// (data/hfdi.txt, made by tests/apps/fixtures/numeric_builtins_fixture.py), its
// polling seam and its allocation failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qmemory.h"
#include "values/qdataarray.h"
#include "values/qreal.h"
#include "values/qworkpoll.h"
#include "value_test_util.h"

namespace {

// A matrix value with its dimensions, released as a variable would be.
struct Matrix {
    // Kept for the life of the matrix, because releasing the elements needs the shape again.
    uint32_t dims[2];
    qDataArray* v = nullptr;
    Matrix(uint32_t rows, uint32_t cols, int type) : dims{rows, cols} {
        int err = 0;
        v = new qDataArray(rows);
        v->buildShape(dims, 2, type, &err);
        EXPECT_EQ(err, 0);
    }
    ~Matrix() {
        // Comes after freeElements, which still needs the table held by v.
        v->freeElements(dims);
        delete v;
    }
    // A copy would share v, and both destructors would release it.
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;
    double re(uint32_t i, uint32_t j) const { return v->rowTable()[i]->realData()[j]; }
    double im(uint32_t i, uint32_t j) const {
        // A real matrix has no imaginary list, so its imaginary parts read as 0.
        const double* b = v->rowTable()[i]->imagData();
        return b ? b[j] : 0.0;
    }
    void set(const std::vector<double>& re, const std::vector<double>* im) {
        for (uint32_t i = 0; i < dims[0]; ++i) {
            // The source is stored row by row, so row i starts at i * dims[1]. The cast widens the
            // product before it can overflow 32 bits, and 8 is the size of a double in bytes.
            std::memcpy(v->rowTable()[i]->realData(), re.data() + std::size_t(i) * dims[1], dims[1] * 8);
            // Pass im only for a complex matrix; a real one has no list to copy into.
            if (im) std::memcpy(v->rowTable()[i]->imagData(), im->data() + std::size_t(i) * dims[1], dims[1] * 8);
        }
    }
};

// One reference case. The matrices are stored row by row: aRe and aIm have nR * nC values, rRe and
// rIm are the expected result with mR * mC.
struct Case {
    std::string name;
    uint32_t mR = 0, mC = 0, nR = 0, nC = 0;
    double s = 0, t = 0;
    std::vector<double> u, v, w, z, aRe, aIm, rRe, rIm;
};

// An empty line gives an empty list, and a token that is not a number counts as 0.
std::vector<double> numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> out;
    std::string tok;
    while (in >> tok) out.push_back(std::strtod(tok.c_str(), nullptr));
    return out;
}

std::vector<Case> readCases() {
    std::ifstream in(std::string(TAV_TEST_DATA) + "/hfdi.txt");
    std::vector<Case> cases;
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and comments are skipped only between cases. After a header the next eight
        // lines are taken as they come, so an empty one still counts as a list.
        if (line.empty() || line[0] == '#') continue;
        Case c;
        std::istringstream head(line);
        head >> c.name >> c.mR >> c.mC >> c.nR >> c.nC >> c.s >> c.t;
        // The order of these pointers is the order of the lines in the data file and has to change
        // together with it.
        std::vector<double>* parts[] = {&c.u, &c.v, &c.w, &c.z, &c.aRe, &c.aIm, &c.rRe, &c.rIm};
        for (auto* p : parts) {
            std::getline(in, line);
            *p = numbers(line);
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

const Case& findCase(const std::string& name) {
    // The file is read on the first call only, and the returned references stay valid for the rest
    // of the run.
    static const std::vector<Case> cases = readCases();
    for (const Case& c : cases)
        if (c.name == name) return c;
    ADD_FAILURE() << "no case " << name;
    // After the recorded failure the first case is returned so that the caller gets a valid
    // reference; with no cases at all, at() throws.
    return cases.at(0);
}

// A poll that answers "stop" at one output row and counts its calls.
class ScriptedPoll : public qWorkPoll {
public:
    explicit ScriptedPoll(int stopAtCall = -1) : stopAt_(stopAtCall) {}
    // Compares the number before the increment: a stop value of 1 answers "stop" at the second
    // call, and -1 matches none.
    bool stopRequested() override { return calls++ == stopAt_; }
    int calls = 0;

private:
    int stopAt_;
};

// Runs the operation for a case; complexA chooses the type of A.
struct HfdiRun {
    // The result outlives the constructor so that tests can read it; the input matrix and the
    // lists are released when the constructor ends.
    Matrix R;
    int err = 0;
    HfdiRun(const Case& c, bool complexA, qWorkPoll* poll) : R(c.mR, c.mC, VT_COMPLEX) {
        Matrix A(c.nR, c.nC, complexA ? VT_COMPLEX : VT_REAL);
        // For a real field the imaginary values of the case are left out.
        A.set(c.aRe, complexA ? &c.aIm : nullptr);
        qReal s(c.s), t(c.t);
        auto u = realVecFrom(c.u), v = realVecFrom(c.v), w = realVecFrom(c.w), z = realVecFrom(c.z);
        R.v->hfdi(R.dims, *A.v, A.dims, s, t, *u, *v, *w, *z, &err, poll);
    }
};

void expectMatches(const HfdiRun& run, const Case& c, double tol, uint32_t rows) {
    // The tolerance is relative to the largest expected part in the matrix, so small elements left
    // by cancellation are not held to their own relative precision.
    double scale = 0;
    for (double x : c.rRe) scale = std::max(scale, std::fabs(x));
    for (double x : c.rIm) scale = std::max(scale, std::fabs(x));
    // Checks only the first rows of the result, which lets an interrupted run be compared up to
    // where it stopped.
    for (uint32_t q = 0; q < rows; ++q)
        for (uint32_t d = 0; d < c.mC; ++d) {
            const std::size_t k = std::size_t(q) * c.mC + d;
            EXPECT_NEAR(run.R.re(q, d), c.rRe[k], tol * scale) << c.name << " (" << q << "," << d << ")";
            EXPECT_NEAR(run.R.im(q, d), c.rIm[k], tol * scale) << c.name << " (" << q << "," << d << ")";
        }
}

TEST(Hfdi, MatchesNumpysDoubleSums) {
    // point: one source point, (s / (i t)) A e^(ikr) / r^2; tworows: both
    // row weights are half the spacing.
    for (const char* name : {"point", "complex8x6", "tworows"}) {
        const Case& c = findCase(name);
        HfdiRun run(c, true, nullptr);
        EXPECT_EQ(run.err, 0) << name;
        expectMatches(run, c, 1e-12, c.mR);
    }
}

TEST(Hfdi, RealFieldAndComplexFieldWithZeroImaginaryPartsAgree) {
    const Case& c = findCase("real8x6");
    // Guards the premise of the test: the comparison means something only if the complex field
    // really has zero imaginary parts.
    for (double x : c.aIm) ASSERT_EQ(x, 0.0);
    HfdiRun real(c, false, nullptr), complex(c, true, nullptr);
    EXPECT_EQ(real.err, 0);
    EXPECT_EQ(complex.err, 0);
    expectMatches(real, c, 1e-12, c.mR);
    for (uint32_t q = 0; q < c.mR; ++q)
        for (uint32_t d = 0; d < c.mC; ++d) {
            EXPECT_DOUBLE_EQ(real.R.re(q, d), complex.R.re(q, d));
            EXPECT_DOUBLE_EQ(real.R.im(q, d), complex.R.im(q, d));
        }
}

TEST(Hfdi, PollsOncePerOutputRowAndStopsWithUserBreak) {
    const Case& c = findCase("complex8x6");
    ScriptedPoll goOn;
    HfdiRun full(c, true, &goOn);
    EXPECT_EQ(full.err, 0);
    // One call for each row, including the last.
    EXPECT_EQ(goOn.calls, static_cast<int>(c.mR));
    expectMatches(full, c, 1e-12, c.mR);

    ScriptedPoll stop(1);  // asked after row 1: rows 0 and 1 are done
    HfdiRun cut(c, true, &stop);
    EXPECT_EQ(cut.err, RTE_USER_BREAK);
    EXPECT_EQ(stop.calls, 2);
    expectMatches(cut, c, 1e-12, 2);
    // Rows after the stop must still hold the zeros they were created with.
    for (uint32_t q = 2; q < c.mR; ++q)
        for (uint32_t d = 0; d < c.mC; ++d) {
            EXPECT_EQ(cut.R.re(q, d), 0.0);
            EXPECT_EQ(cut.R.im(q, d), 0.0);
        }
}

TEST(Hfdi, EveryFailedWorkingBlockReportsOutOfMemoryAndLeavesTheResultZero) {
    const Case& c = findCase("complex8x6");
    Matrix A(c.nR, c.nC, VT_COMPLEX);
    A.set(c.aRe, &c.aIm);
    // One result serves all rounds, so a value written by a failed round would also show up in the
    // later ones.
    Matrix R(c.mR, c.mC, VT_COMPLEX);
    qReal s(c.s), t(c.t);
    auto u = realVecFrom(c.u), v = realVecFrom(c.v), w = realVecFrom(c.w), z = realVecFrom(c.z);
    // The complex field takes ten working blocks; each one fails in turn
    // (the sanitizer build checks that the others are released).
    for (long skip = 0; skip < 10; ++skip) {
        // Has to start at 0 in each round, since the operation does nothing while an error is
        // pending.
        int err = 0;
        {
            qMemFailureScope fail(skip);
            R.v->hfdi(R.dims, *A.v, A.dims, s, t, *u, *v, *w, *z, &err, nullptr);
        }
        EXPECT_EQ(err, RTE_OUT_OF_MEMORY) << "block " << skip;
        for (uint32_t q = 0; q < c.mR; ++q)
            for (uint32_t d = 0; d < c.mC; ++d) ASSERT_EQ(R.re(q, d), 0.0) << "block " << skip;
    }
    int err = 0;
    {
        // Ten allocations succeed and an eleventh would fail, so success here proves that the loop
        // above covered all of them.
        qMemFailureScope fail(10);
        R.v->hfdi(R.dims, *A.v, A.dims, s, t, *u, *v, *w, *z, &err, nullptr);
    }
    EXPECT_EQ(err, 0);
}

TEST(Hfdi, PendingErrorDoesNothing) {
    const Case& c = findCase("point");
    Matrix A(1, 1, VT_REAL);
    A.set(c.aRe, nullptr);
    Matrix R(c.mR, c.mC, VT_COMPLEX);
    qReal s(c.s), t(c.t);
    auto u = realVecFrom(c.u), v = realVecFrom(c.v), w = realVecFrom(c.w), z = realVecFrom(c.z);
    // Any code other than 0 set before the call must survive it, with no polling and no output.
    int err = RTE_SINGULAR_MATRIX;
    ScriptedPoll poll;
    R.v->hfdi(R.dims, *A.v, A.dims, s, t, *u, *v, *w, *z, &err, &poll);
    EXPECT_EQ(err, RTE_SINGULAR_MATRIX);
    EXPECT_EQ(poll.calls, 0);
    EXPECT_EQ(R.re(0, 0), 0.0);
}

}  // namespace

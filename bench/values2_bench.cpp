// Complex arrays and matrices against plain C++ loops over the same data:
// complex multiply and divide on 10^7 elements, and a + b, a * 2 and the sums
// along each dimension of a 2000 x 2000 matrix (a nested array of rows).
// Row access by index is timed for a small and a large matrix: the cost does
// not grow with the row count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "values/qcomplexarray.h"
#include "values/qdataarray.h"
#include "values/qreal.h"
#include "values/qrealarray.h"

namespace {
// Times the array classes against hand-written loops, mostly in pairs: a _Value benchmark calls a
// class method and its _PlainLoop partner does the same arithmetic. Complex partners share the
// same buffers, while matrices are held twice, as a nested array of rows and as flat vectors
// filled with the same numbers. The operands sit in function-local statics, built on first use
// outside the timed loop and reused by later benchmarks. So a and b must stay unchanged, while r
// is scratch that any benchmark may overwrite. Row access is timed on its own, with an array built
// for each run.
constexpr uint32_t kN = 10'000'000;

// The divisor b is never zero: its imaginary part runs from 2 to 8 and its real part lies above 0
// and at most 1. For i = 0 the operands are a = 1 + 1i and b = 1 + 2i.
struct Complex {
    uint32_t dims[1] = {kN};
    qComplexArray a{kN}, b{kN}, r{kN};
    Complex() {
        for (uint32_t i = 0; i < kN; ++i) {
            a.realData()[i] = 0.5 * i + 1.0;
            a.imagData()[i] = 1.0 - 0.25 * i;
            b.realData()[i] = 1.0 / (i + 1.0);
            b.imagData()[i] = 2.0 + (i % 7);
            r.realData()[i] = r.imagData()[i] = 0.0;  // the result's pages are mapped before timing
        }
    }
};
// Built on the first call and kept until exit, so the fill of six blocks of 10^7 doubles (480 MB)
// is paid once and not by each benchmark.
Complex& complexData() {
    static Complex d;
    return d;
}

// The cast makes the product 64-bit: at 10^7 items an iteration, a signed 32-bit count would
// overflow after 214 iterations.
void items(benchmark::State& state, int64_t n) { state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n); }

void BM_ComplexMultiply_Value(benchmark::State& state) {
    Complex& d = complexData();
    for (auto _ : state) {
        d.r.multiply(d.a, d.b, d.dims, d.dims);
        // Makes the compiler assume memory is read here, so the stores of each iteration have to
        // be carried out.
        benchmark::ClobberMemory();
    }
    items(state, kN);
}

void BM_ComplexMultiply_PlainLoop(benchmark::State& state) {
    Complex& d = complexData();
    // Pointers are fetched before the timed loop, which then holds only the arithmetic.
    const double *ar = d.a.realData(), *ai = d.a.imagData(), *br = d.b.realData(), *bi = d.b.imagData();
    double *rr = d.r.realData(), *ri = d.r.imagData();
    for (auto _ : state) {
        for (uint32_t i = 0; i < kN; ++i) {
            // The result has buffers of its own. Were rr the same block as ar, the next line would
            // read an already overwritten real part. For i = 0: 1*1 - 1*2 = -1 and 1*2 + 1*1 = 3.
            rr[i] = ar[i] * br[i] - ai[i] * bi[i];
            ri[i] = ar[i] * bi[i] + ai[i] * br[i];
        }
        benchmark::ClobberMemory();
    }
    items(state, kN);
}

void BM_ComplexDivide_Value(benchmark::State& state) {
    Complex& d = complexData();
    for (auto _ : state) {
        d.r.divide(d.a, d.b, d.dims, d.dims);
        benchmark::ClobberMemory();
    }
    items(state, kN);
}

// The same scaled (Smith) quotient written out by hand.
void BM_ComplexDivide_PlainLoop(benchmark::State& state) {
    Complex& d = complexData();
    const double *ar = d.a.realData(), *ai = d.a.imagData(), *br = d.b.realData(), *bi = d.b.imagData();
    double *rr = d.r.realData(), *ri = d.r.imagData();
    for (auto _ : state) {
        for (uint32_t i = 0; i < kN; ++i) {
            double nr = ar[i], ni = ai[i], dr = br[i], di = bi[i];
            // Dividing by the larger part of the divisor keeps |q| at most 1 and avoids squaring
            // dr and di, which could overflow. With this data |di| is at least 2 and |dr| at most
            // 1, so this branch is taken for each element.
            if (std::fabs(di) > std::fabs(dr)) {
                // For (1 + 1i) / (1 + 2i): q = 0.5, t = 1 / 2.5 = 0.4, giving (0.5 + 1) * 0.4 =
                // 0.6 and (0.5 - 1) * 0.4 = -0.2.
                double q = dr / di, t = 1.0 / (di + dr * q);
                rr[i] = (nr * q + ni) * t;
                ri[i] = (ni * q - nr) * t;
            } else {
                double q = di / dr, t = 1.0 / (dr + di * q);
                rr[i] = (nr + ni * q) * t;
                ri[i] = (ni - nr * q) * t;
            }
        }
        benchmark::ClobberMemory();
    }
    items(state, kN);
}

// ------------------------------------------------------------ matrices

constexpr uint32_t kRows = 2000, kCols = 2000;

struct Matrix {
    uint32_t dims[2] = {kRows, kCols};
    uint32_t vecDims[1] = {kRows};
    // The outer arrays have one slot a row; the rows themselves come from buildShape in the
    // constructor.
    qDataArray a{kRows}, b{kRows}, r{kRows};
    qRealArray sumRows{kRows}, sumCols{kCols};
    // the plain loops' data: one flat block each
    std::vector<double> fa, fb, fr;
    // fb and fr take their size from fa, which works because members are initialised in
    // declaration order and fa is declared first.
    Matrix() : fa(std::size_t(kRows) * kCols), fb(fa.size()), fr(fa.size()) {
        int err = 0;
        a.buildShape(dims, 2, VT_REAL, &err);
        b.buildShape(dims, 2, VT_REAL, &err);
        r.buildShape(dims, 2, VT_REAL, &err);
        for (uint32_t i = 0; i < kRows; ++i)
            for (uint32_t j = 0; j < kCols; ++j) {
                double x = std::sin(0.001 * i) + 0.5 * j, y = 1.0 / (1.0 + i + j);
                // One value goes to both layouts, so the partners work on equal numbers. Row 2,
                // column 3 is flat index 2 * 2000 + 3 = 4003.
                a.rowTable()[i]->realData()[j] = fa[std::size_t(i) * kCols + j] = x;
                b.rowTable()[i]->realData()[j] = fb[std::size_t(i) * kCols + j] = y;
                // Writes each result row once, so that first-touch page costs fall here and not in
                // a timed loop.
                r.rowTable()[i]->realData()[j] = 0.0;
            }
    }
    // The rows are released here, while the outer arrays still exist: members are destroyed only
    // after this body.
    ~Matrix() {
        a.freeElements(dims);
        b.freeElements(dims);
        r.freeElements(dims);
    }
};
Matrix& matrix() {
    static Matrix m;
    return m;
}

void BM_MatrixAdd_Value(benchmark::State& state) {
    Matrix& m = matrix();
    for (auto _ : state) {
        m.r.add(m.a, m.b, m.dims, m.dims);
        benchmark::ClobberMemory();
    }
    items(state, int64_t(kRows) * kCols);
}

void BM_MatrixAdd_PlainLoop(benchmark::State& state) {
    Matrix& m = matrix();
    const double *a = m.fa.data(), *b = m.fb.data();
    double* r = m.fr.data();
    for (auto _ : state) {
        for (std::size_t i = 0, n = m.fa.size(); i < n; ++i) r[i] = a[i] + b[i];
        benchmark::ClobberMemory();
    }
    items(state, int64_t(kRows) * kCols);
}

void BM_MatrixTimesScalar_Value(benchmark::State& state) {
    Matrix& m = matrix();
    qReal two(2.0);
    for (auto _ : state) {
        // The scalar has no dimensions, so nullptr stands where the second operand's dims would
        // go.
        m.r.multiply(m.a, two, m.dims, nullptr);
        benchmark::ClobberMemory();
    }
    items(state, int64_t(kRows) * kCols);
}

void BM_MatrixTimesScalar_PlainLoop(benchmark::State& state) {
    Matrix& m = matrix();
    const double* a = m.fa.data();
    double* r = m.fr.data();
    for (auto _ : state) {
        for (std::size_t i = 0, n = m.fa.size(); i < n; ++i) r[i] = a[i] * 2.0;
        benchmark::ClobberMemory();
    }
    items(state, int64_t(kRows) * kCols);
}

// SUM(a, 1): the column sums (the outer dimension collapses).
void BM_MatrixSumAlong1_Value(benchmark::State& state) {
    Matrix& m = matrix();
    int err = 0;
    uint32_t resultDims[1] = {kCols};
    for (auto _ : state) {
        // The dimension argument counts from 1, so 1 is the rows' dimension, and the result has
        // one element a column.
        m.a.sumAlong(2, m.dims, m.sumCols, resultDims, 1, &err);
        benchmark::ClobberMemory();
    }
    items(state, int64_t(kRows) * kCols);
}

void BM_MatrixSumAlong1_PlainLoop(benchmark::State& state) {
    Matrix& m = matrix();
    std::vector<double> out(kCols);
    for (auto _ : state) {
        // out accumulates, so it is cleared in each iteration; otherwise the sums of earlier
        // iterations would be added in.
        std::fill(out.begin(), out.end(), 0.0);
        for (uint32_t i = 0; i < kRows; ++i) {
            const double* row = m.fa.data() + std::size_t(i) * kCols;
            // Adds whole rows into out, which reads the block in storage order. Going down a
            // column would jump 16,000 bytes between elements.
            for (uint32_t j = 0; j < kCols; ++j) out[j] += row[j];
        }
        // out is a local vector; handing its pointer over makes its storage visible to the clobber
        // below, so the sums can't be dropped.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    items(state, int64_t(kRows) * kCols);
}

// SUM(a, 2): the row sums (the last dimension collapses).
void BM_MatrixSumAlong2_Value(benchmark::State& state) {
    Matrix& m = matrix();
    int err = 0;
    uint32_t resultDims[1] = {kRows};
    for (auto _ : state) {
        m.a.sumAlong(2, m.dims, m.sumRows, resultDims, 2, &err);
        benchmark::ClobberMemory();
    }
    items(state, int64_t(kRows) * kCols);
}

void BM_MatrixSumAlong2_PlainLoop(benchmark::State& state) {
    Matrix& m = matrix();
    std::vector<double> out(kRows);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kRows; ++i) {
            const double* row = m.fa.data() + std::size_t(i) * kCols;
            // The sum is kept in a local and stored once a row, so out needs no clearing between
            // iterations.
            double s = 0.0;
            for (uint32_t j = 0; j < kCols; ++j) s += row[j];
            out[i] = s;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    items(state, int64_t(kRows) * kCols);
}

// The matrix product of two 500 x 500 matrices, row by row.
constexpr uint32_t kP = 500;
struct Product {
    uint32_t dims[2] = {kP, kP};
    qDataArray a{kP}, b{kP}, r{kP};
    std::vector<double> fa, fb, fr;
    Product() : fa(std::size_t(kP) * kP), fb(fa.size()), fr(fa.size()) {
        int err = 0;
        a.buildShape(dims, 2, VT_REAL, &err);
        b.buildShape(dims, 2, VT_REAL, &err);
        r.buildShape(dims, 2, VT_REAL, &err);
        for (uint32_t i = 0; i < kP; ++i)
            for (uint32_t j = 0; j < kP; ++j) {
                // i + 2 * j is not symmetric, so a differs from its transpose.
                a.rowTable()[i]->realData()[j] = fa[std::size_t(i) * kP + j] = std::cos(0.01 * (i + 2 * j));
                b.rowTable()[i]->realData()[j] = fb[std::size_t(i) * kP + j] = 1.0 / (1.0 + i + j);
            }
    }
    ~Product() {
        a.freeElements(dims);
        b.freeElements(dims);
        r.freeElements(dims);
    }
};
Product& product() {
    static Product p;
    return p;
}

void BM_MatrixProduct_Value(benchmark::State& state) {
    Product& p = product();
    for (auto _ : state) {
        p.r.linearProduct(p.a, p.b, p.dims, p.dims, 0);
        benchmark::ClobberMemory();
    }
    // An item here is one multiply-add, not one element: 500^3 = 125 million an iteration.
    items(state, int64_t(kP) * kP * kP);
}

void BM_MatrixProduct_PlainLoop(benchmark::State& state) {
    Product& p = product();
    for (auto _ : state) {
        for (uint32_t i = 0; i < kP; ++i) {
            double* out = p.fr.data() + std::size_t(i) * kP;
            // The row is built up by additions over j, so it has to start at zero.
            std::fill(out, out + kP, 0.0);
            for (uint32_t j = 0; j < kP; ++j) {
                const double x = p.fa[std::size_t(i) * kP + j];
                const double* row = p.fb.data() + std::size_t(j) * kP;
                // Adds a[i][j] times row j of b to the result row. With k innermost, both out and
                // row are walked contiguously.
                for (uint32_t k = 0; k < kP; ++k) out[k] += x * row[k];
            }
        }
        benchmark::ClobberMemory();
    }
    items(state, int64_t(kP) * kP * kP);
}

// Row access by index: the same cost for 10 rows and for 2000 rows.
void BM_RowAccess(benchmark::State& state) {
    uint32_t rows = static_cast<uint32_t>(state.range(0));
    uint32_t dims[2] = {rows, 4};
    qDataArray a(rows);
    int err = 0;
    a.buildShape(dims, 2, VT_REAL, &err);
    uint32_t i = 0;
    double s = 0;
    for (auto _ : state) {
        s += a.elementAt(i)->realData()[1];
        // 7 shares no factor with 10 or 2000, so each row is visited before any repeats. For 10
        // rows the order is 0, 7, 4, 1, 8, 5, 2, 9, 6, 3.
        i = (i + 7) % rows;
    }
    // Uses the total, without which the reads in the loop could be removed.
    benchmark::DoNotOptimize(s);
    a.freeElements(dims);
}
}  // namespace

BENCHMARK(BM_ComplexMultiply_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComplexMultiply_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComplexDivide_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComplexDivide_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixAdd_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixAdd_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixTimesScalar_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixTimesScalar_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixSumAlong1_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixSumAlong1_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixSumAlong2_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixSumAlong2_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixProduct_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixProduct_PlainLoop)->Unit(benchmark::kMillisecond);
// The arguments are the row counts. No unit is set, so times appear in the library's default,
// nanoseconds.
BENCHMARK(BM_RowAccess)->Arg(10)->Arg(2000);

BENCHMARK_MAIN();

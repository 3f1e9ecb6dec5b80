// The kernels that run on the worker threads, on one thread and on all
// cores: the matrix product of 1000 by 1000 (and the row-by-row loop it
// replaced, and each vector width's kernel on one thread), LINSOL, INV and
// DET of 1000 (80-bit LU), element-wise addition, MAX and WHERE of 10^7
// elements; and the cost of the long kernels' stop poll (LINSOL with a poll
// installed that never stops, against none). The second argument of each
// benchmark is the thread count, 0 meaning all cores (for the kernels of
// one width: the width).
// bench/threads_vs_numpy.sh runs these next to numpy.
#include "foundation/qworkers.h"
#include "values/numlib/qlinalg.h"
#include "values/numlib/qmatmul.h"
#include "values/qboolarray.h"
#include "values/qreal.h"
#include "values/qrealarray.h"
#include "values/qworkpoll.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// The minimum over repetitions: a shared machine only ever slows a run down.
double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

struct Dense {
    int rows, cols;
    std::vector<double> data;
    std::vector<double*> ptrs;
    Dense(int r, int c, unsigned seed, double diag)
        : rows(r), cols(c), data(static_cast<std::size_t>(r) * c), ptrs(r) {
        std::mt19937_64 g(seed);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (int i = 0; i < r; ++i) {
            ptrs[i] = data.data() + static_cast<std::size_t>(i) * c;
            for (int j = 0; j < c; ++j) ptrs[i][j] = u(g) + (i == j ? diag : 0.0);
        }
    }
};

struct Threads {
    explicit Threads(const benchmark::State& s) {
        qSetWorkThreads(static_cast<int>(s.range(1)));
    }
    ~Threads() { qSetWorkThreads(0); }
};

void BM_Product(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Threads t(state);
    Dense a(n, n, 1, 0.0), b(n, n, 2, 0.0), c(n, n, 3, 0.0);
    for (auto _ : state) {
        matrixProduct(a.ptrs.data(), b.ptrs.data(), c.ptrs.data(), n, n, n);
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = qWorkThreads();
    state.counters["width"] = matrixProductWidth();
}

// The product on one thread with the kernel of one vector width (the second
// argument: 8, 4 or 2 doubles), where the machine runs it.
void BM_ProductKernel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    if (!matrixProductUseWidth(static_cast<int>(state.range(1)))) {
        state.SkipWithError("the machine lacks this vector width");
        return;
    }
    qSetWorkThreads(1);
    Dense a(n, n, 1, 0.0), b(n, n, 2, 0.0), c(n, n, 3, 0.0);
    for (auto _ : state) {
        matrixProduct(a.ptrs.data(), b.ptrs.data(), c.ptrs.data(), n, n, n);
        benchmark::ClobberMemory();
    }
    state.counters["width"] = matrixProductWidth();
    qSetWorkThreads(0);
    matrixProductUseWidth(0);
}

// The product as it was: row by row, the whole result row for every j.
void BM_ProductRowLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Dense a(n, n, 1, 0.0), b(n, n, 2, 0.0), c(n, n, 3, 0.0);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            double* out = c.ptrs[i];
            std::fill(out, out + n, 0.0);
            for (int j = 0; j < n; ++j) {
                const double x = a.ptrs[i][j];
                const double* row = b.ptrs[j];
                for (int k = 0; k < n; ++k) out[k] += x * row[k];
            }
        }
        benchmark::ClobberMemory();
    }
}

void BM_Solve(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Threads t(state);
    Dense a(n, n, 1, 10.0);
    std::vector<double> b0(n, 1.0), b(n);
    for (auto _ : state) {
        b = b0;
        int err = 0;
        solveLinear(nullptr, a.ptrs.data(), b.data(), n, &err);
        benchmark::DoNotOptimize(b.data());
        if (err) state.SkipWithError("solve failed");
    }
    state.counters["threads"] = qWorkThreads();
}

void BM_Inverse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Threads t(state);
    Dense a(n, n, 1, 10.0), out(n, n, 2, 0.0);
    for (auto _ : state) {
        int err = 0;
        invertMatrix(nullptr, a.ptrs.data(), out.ptrs.data(), n, &err);
        benchmark::ClobberMemory();
        if (err) state.SkipWithError("inverse failed");
    }
    state.counters["threads"] = qWorkThreads();
}

void BM_Determinant(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Threads t(state);
    Dense a(n, n, 1, 10.0);
    for (auto _ : state) {
        int err = 0;
        double d = 0.0;
        determinant(nullptr, a.ptrs.data(), &d, n, &err);
        benchmark::DoNotOptimize(d);
    }
    state.counters["threads"] = qWorkThreads();
}

// A poll that is asked as a run asks it (every 50 ms) and never stops.
class NeverStop : public qWorkPoll {
public:
    bool stopRequested() override { return false; }
};

void BM_SolvePolled(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Threads t(state);
    NeverStop poll;
    qWorkPollScope scope(&poll);
    Dense a(n, n, 1, 10.0);
    std::vector<double> b0(n, 1.0), b(n);
    for (auto _ : state) {
        b = b0;
        int err = 0;
        solveLinear(nullptr, a.ptrs.data(), b.data(), n, &err);
        benchmark::DoNotOptimize(b.data());
    }
}

void BM_AddArrays(benchmark::State& state) {
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    Threads t(state);
    qRealArray a(n), b(n), r(n);
    for (uint32_t i = 0; i < n; ++i) {
        a.realData()[i] = 0.5 * i;
        b.realData()[i] = 1.0 / (1.0 + i);
    }
    uint32_t dims[1] = {n};
    for (auto _ : state) {
        r.add(a, b, dims, dims);
        benchmark::ClobberMemory();
    }
    a.freeElements(dims);
    b.freeElements(dims);
    r.freeElements(dims);
}

// MAX of 10^7 elements (MIN runs the same loop mirrored).
void BM_MaxArray(benchmark::State& state) {
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    Threads t(state);
    qRealArray a(n);
    for (uint32_t i = 0; i < n; ++i) a.realData()[i] = -700.0 + 1400.0 * i / (n - 1);
    uint32_t dims[1] = {n};
    for (auto _ : state) {
        qReal r(a.realData()[0]);
        a.max(dims, r);
        benchmark::DoNotOptimize(r.realValue());
    }
    a.freeElements(dims);
}

// WHERE m y = x of 10^7 elements, the mask true about every other element
// without a pattern.
void BM_WhereArray(benchmark::State& state) {
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    Threads t(state);
    qRealArray x(n), y(n);
    qBoolArray m(n);
    for (uint32_t i = 0; i < n; ++i) {
        x.realData()[i] = -700.0 + 1400.0 * i / (n - 1);
        m.boolData()[i] = std::sin(x.realData()[i] * 1000.0) > 0.0;
    }
    uint32_t dims[1] = {n};
    for (auto _ : state) {
        y.maskedAssign(x, dims, &m, 0);
        benchmark::ClobberMemory();
    }
    x.freeElements(dims);
    y.freeElements(dims);
    m.freeElements(dims);
}

#define THREADED(B, n) BENCHMARK(B)->Args({n, 1})->Args({n, 0})->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum)
THREADED(BM_Product, 1000);
BENCHMARK(BM_ProductKernel)
    ->Args({1000, 8})
    ->Args({1000, 4})
    ->Args({1000, 2})
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", minimum);
BENCHMARK(BM_ProductRowLoop)->Arg(1000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);
THREADED(BM_Solve, 1000);
THREADED(BM_Inverse, 1000);
THREADED(BM_Determinant, 1000);
THREADED(BM_SolvePolled, 1000);
THREADED(BM_AddArrays, 10000000);
THREADED(BM_MaxArray, 10000000);
THREADED(BM_WhereArray, 10000000);

}  // namespace

BENCHMARK_MAIN();

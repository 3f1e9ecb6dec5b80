// Numerical library benchmarks: linear solve and inverse of 1000 by 1000
// (80-bit Crout LU), the LU factorisation alone, SVD of 500 by 300, FFT of 2^20
// points and of a 1024 by 1024 array; and this machine's x87 multiply-add rate,
// the bound the 80-bit LU is measured against (n^3/3 multiply-adds for n by n),
// with one 80-bit load per multiply-add, and on the LU's own register tile
// in both its forms; and whether the unit issues a multiply beside an add.
// bench/numlib_vs_octave.sh and bench/speed_vs_peers.sh run these next to
// their peers.
#include "values/numlib/qfft.h"
#include "values/numlib/qlinalg.h"
#include "values/numlib/qlutile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Every benchmark here also reports the minimum over its repetitions
// (--benchmark_repetitions): a shared machine only ever slows a run down,
// and the comparison scripts take the best run of the peers as well.
double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

struct Dense {
    int rows, cols;
    std::vector<double> data;
    std::vector<double*> ptrs;
    Dense(int r, int c, unsigned seed, double diag) : rows(r), cols(c), data(static_cast<std::size_t>(r) * c), ptrs(r) {
        std::mt19937_64 g(seed);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (int i = 0; i < r; ++i) {
            ptrs[i] = data.data() + static_cast<std::size_t>(i) * c;
            for (int j = 0; j < c; ++j) ptrs[i][j] = u(g) + (i == j ? diag : 0.0);
        }
    }
};

void BM_SolveLinear(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Dense a(n, n, 1, 10.0);
    std::vector<double> b0(n, 1.0), b(n);
    for (auto _ : state) {
        b = b0;
        int err = 0;
        solveLinear(nullptr, a.ptrs.data(), b.data(), n, &err);
        benchmark::DoNotOptimize(b.data());
        if (err) state.SkipWithError("solve failed");
    }
}
BENCHMARK(BM_SolveLinear)->Arg(1000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);

void BM_LuDecompose(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Dense a(n, n, 1, 10.0);
    std::vector<long double> lu(static_cast<std::size_t>(n) * n);
    std::vector<long double*> rows(n);
    for (int i = 0; i < n; ++i) rows[i] = lu.data() + static_cast<std::size_t>(i) * n;
    std::vector<int> pivot(n);
    for (auto _ : state) {
        int sign = 0, err = 0;
        luDecompose(a.ptrs.data(), rows.data(), pivot.data(), n, &sign, &err);
        benchmark::DoNotOptimize(lu.data());
        if (err) state.SkipWithError("LU failed");
    }
}
BENCHMARK(BM_LuDecompose)->Arg(1000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);

// The x87 unit's own multiply-add rate: four independent accumulators in
// st(0)..st(3) and both factors in st(4), st(5); each multiply-add copies
// one factor, multiplies it by the other and subtracts the product from one
// accumulator, so no multiply-add waits for another. Written in assembly: a
// compiler keeps so many long doubles partly in memory. 512 multiply-adds
// per iteration (items processed).
#if defined(__x86_64__) || defined(__i386__)
const long double kFactorA = 1.0000001L, kFactorB = 0.9999999L;

long double x87MulAdds(long rounds) {
    long double r;
    __asm__ volatile(
        "fldt %[b]\n\t"
        "fldt %[a]\n\t"
        "fldz\n\t"
        "fldz\n\t"
        "fldz\n\t"
        "fldz\n\t"
        "1:\n\t"
        "fld %%st(4)\n\t"
        "fmul %%st(6), %%st\n\t"
        "fsubrp %%st, %%st(1)\n\t"
        "fld %%st(4)\n\t"
        "fmul %%st(6), %%st\n\t"
        "fsubrp %%st, %%st(2)\n\t"
        "fld %%st(4)\n\t"
        "fmul %%st(6), %%st\n\t"
        "fsubrp %%st, %%st(3)\n\t"
        "fld %%st(4)\n\t"
        "fmul %%st(6), %%st\n\t"
        "fsubrp %%st, %%st(4)\n\t"
        "dec %[n]\n\t"
        "jnz 1b\n\t"
        "faddp\n\t"
        "faddp\n\t"
        "faddp\n\t"
        "fstp %%st(1)\n\t"
        "fstp %%st(1)\n\t"
        : "=t"(r), [n] "+r"(rounds)
        : [a] "m"(kFactorA), [b] "m"(kFactorB));
    return r;
}

// The same with one factor loaded from memory for every multiply-add (an
// 80-bit load, about a tenth of the rate of a 64-bit one on x86-64): the
// rate of an LU that takes each element of U from memory as it is.
long double x87LoadedMulAdds(const long double* u, long rounds) {
    long double r;
    __asm__ volatile(
        "fldt %[a]\n\t"
        "fldz\n\t"
        "fldz\n\t"
        "fldz\n\t"
        "fldz\n\t"
        "1:\n\t"
        "fldt (%[u])\n\t"
        "fmul %%st(5), %%st\n\t"
        "fsubrp %%st, %%st(1)\n\t"
        "fldt 16(%[u])\n\t"
        "fmul %%st(5), %%st\n\t"
        "fsubrp %%st, %%st(2)\n\t"
        "fldt 32(%[u])\n\t"
        "fmul %%st(5), %%st\n\t"
        "fsubrp %%st, %%st(3)\n\t"
        "fldt 48(%[u])\n\t"
        "fmul %%st(5), %%st\n\t"
        "fsubrp %%st, %%st(4)\n\t"
        "dec %[n]\n\t"
        "jnz 1b\n\t"
        "faddp\n\t"
        "faddp\n\t"
        "faddp\n\t"
        "fstp %%st(1)\n\t"
        : "=t"(r), [n] "+r"(rounds)
        : [a] "m"(kFactorA), [u] "r"(u)
        : "memory");
    return r;
}

void BM_X87MulAddRate(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(x87MulAdds(128));
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_X87MulAddRate)->ComputeStatistics("min", minimum);

void BM_X87LoadedMulAddRate(benchmark::State& state) {
    const long double u[4] = {0.5L, 0.25L, 0.75L, 0.125L};
    for (auto _ : state) benchmark::DoNotOptimize(x87LoadedMulAdds(u, 128));
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_X87LoadedMulAddRate)->ComputeStatistics("min", minimum);

// Whether the x87 unit issues a multiply beside an add: seven independent
// chains in st(1)..st(7), each taking one operation a round from st(0) =
// 1.0, as adds alone, multiplies alone, or adds and multiplies in turn,
// every value staying finite. Seven chains keep the latency (about six
// cycles) from bounding the rate. Where multiplies and adds issue side by
// side the mix runs near the sum of the two single rates; where they share
// one issue a cycle it runs at the rate of either, and the LU's tile, ten
// x87 operations for four multiply-adds (qlutile.h), can reach at most 80%
// of the multiply-add peak. 28 operations per round (items processed).
#define TAV_X87_SEVEN(a, b)                                                                                   \
    a " %%st, %%st(1)\n\t" b " %%st, %%st(2)\n\t" a " %%st, %%st(3)\n\t" b " %%st, %%st(4)\n\t" a            \
      " %%st, %%st(5)\n\t" b " %%st, %%st(6)\n\t" a " %%st, %%st(7)\n\t"
#define TAV_X87_CHAINS(a, b)                                                                                  \
    __asm__ volatile("fld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\t"                        \
                     "1:\n\t" TAV_X87_SEVEN(a, b) TAV_X87_SEVEN(b, a) TAV_X87_SEVEN(a, b) TAV_X87_SEVEN(b, a) \
                     "dec %[n]\n\tjnz 1b\n\t"                                                                 \
                     "faddp\n\tfaddp\n\tfaddp\n\tfaddp\n\tfaddp\n\tfaddp\n\tfaddp\n\t"                         \
                     : "=t"(r), [n] "+r"(rounds)                                                             \
                     :                                                                                      \
                     : "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)")
long double x87Chains(int kind, long rounds) {
    long double r;
    if (kind == 0)
        TAV_X87_CHAINS("fadd", "fadd");
    else if (kind == 1)
        TAV_X87_CHAINS("fmul", "fmul");
    else
        TAV_X87_CHAINS("fadd", "fmul");
    return r;
}
#undef TAV_X87_CHAINS
#undef TAV_X87_SEVEN

// state.range(0): 0 adds, 1 multiplies, 2 both in turn.
void BM_X87IssueRate(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(x87Chains(kind, 64));
    state.SetItemsProcessed(state.iterations() * 28 * 64);
    state.SetLabel(kind == 0 ? "fadd" : kind == 1 ? "fmul" : "fadd and fmul in turn");
}
BENCHMARK(BM_X87IssueRate)->DenseRange(0, 2)->ComputeStatistics("min", minimum);
#endif

#ifdef TAV_LU_X87_TILE
// The LU's own register tile (values/numlib/qlutile.h) on operands in the
// first-level cache: two rows by two columns, L as 80-bit loads, U as split
// doubles; 4 * 256 multiply-adds per call (items processed).
void BM_X87TileRate(benchmark::State& state) {
    const int depth = 256;
    std::vector<long double> l0(depth, 0.5L), l1(depth, 0.75L);
    std::vector<double> u(static_cast<std::size_t>(depth) * 4);
    for (int k = 0; k < depth; ++k) qlu::splitExtended(1.0L / (k + 3), &u[k * 4], &u[k * 4 + 1]);
    for (int k = 0; k < depth; ++k) qlu::splitExtended(1.0L / (k + 5), &u[k * 4 + 2], &u[k * 4 + 3]);
    long double x0[2], x1[2];
    for (auto _ : state) {
        x0[0] = x0[1] = x1[0] = x1[1] = 1.0L;
        qlu::tile2x2(x0, x1, l0.data(), l1.data(), u.data(), depth);
        benchmark::DoNotOptimize(x0);
        benchmark::DoNotOptimize(x1);
    }
    state.SetItemsProcessed(state.iterations() * 4 * depth);
}
BENCHMARK(BM_X87TileRate)->ComputeStatistics("min", minimum);

// The same tile with U as 80-bit loads (qlu::tile2x2Wide), the form the LU
// takes where it runs faster; the label says which form this machine's LU
// uses.
void BM_X87TileWideRate(benchmark::State& state) {
    const int depth = 256;
    std::vector<long double> l0(depth, 0.5L), l1(depth, 0.75L), u(static_cast<std::size_t>(depth) * 2);
    for (int k = 0; k < depth; ++k) {
        u[k * 2] = 1.0L / (k + 3);
        u[k * 2 + 1] = 1.0L / (k + 5);
    }
    long double x0[2], x1[2];
    for (auto _ : state) {
        x0[0] = x0[1] = x1[0] = x1[1] = 1.0L;
        qlu::tile2x2Wide(x0, x1, l0.data(), l1.data(), u.data(), depth);
        benchmark::DoNotOptimize(x0);
        benchmark::DoNotOptimize(x1);
    }
    state.SetItemsProcessed(state.iterations() * 4 * depth);
    state.SetLabel(qlu::wideLoadsFaster(true) ? "LU uses 80-bit loads" : "LU uses split pairs");
}
BENCHMARK(BM_X87TileWideRate)->ComputeStatistics("min", minimum);
#endif

void BM_InvertMatrix(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Dense a(n, n, 2, 10.0), out(n, n, 3, 0.0);
    for (auto _ : state) {
        int err = 0;
        invertMatrix(nullptr, a.ptrs.data(), out.ptrs.data(), n, &err);
        benchmark::DoNotOptimize(out.data.data());
        if (err) state.SkipWithError("inverse failed");
    }
}
BENCHMARK(BM_InvertMatrix)->Arg(1000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);

void BM_Svd(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    Dense a0(m, n, 4, 0.0), a(m, n, 4, 0.0), v(n, n, 5, 0.0);
    std::vector<double> w(n);
    for (auto _ : state) {
        state.PauseTiming();
        a.data = a0.data;
        state.ResumeTiming();
        int err = 0;
        svdDecompose(nullptr, a.ptrs.data(), v.ptrs.data(), w.data(), m, n, &err);
        benchmark::DoNotOptimize(w.data());
        if (err) state.SkipWithError("svd failed");
    }
}
BENCHMARK(BM_Svd)->Args({500, 300})->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);

void BM_Fft1D(benchmark::State& state) {
    const long n = state.range(0);
    std::mt19937_64 g(6);
    std::normal_distribution<double> u;
    std::vector<double> re0(n), im0(n), re(n), im(n);
    for (long k = 0; k < n; ++k) {
        re0[k] = u(g);
        im0[k] = u(g);
    }
    for (auto _ : state) {
        state.PauseTiming();
        re = re0;
        im = im0;
        state.ResumeTiming();
        int err = 0;
        fftComplex(nullptr, n, re.data(), im.data(), +1, &err);
        benchmark::DoNotOptimize(re.data());
    }
}
BENCHMARK(BM_Fft1D)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);

void BM_Fft2D(benchmark::State& state) {
    const long rows = state.range(0), cols = state.range(1);
    std::mt19937_64 g(7);
    std::normal_distribution<double> u;
    std::vector<double> re0(rows * cols), im0(rows * cols), re(rows * cols), im(rows * cols);
    for (long k = 0; k < rows * cols; ++k) {
        re0[k] = u(g);
        im0[k] = u(g);
    }
    std::vector<double*> pr(rows), pi(rows);
    for (long r = 0; r < rows; ++r) {
        pr[r] = re.data() + r * cols;
        pi[r] = im.data() + r * cols;
    }
    const std::uint32_t dims[2] = {static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(cols)};
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(re.data(), re0.data(), sizeof(double) * re.size());
        std::memcpy(im.data(), im0.data(), sizeof(double) * im.size());
        state.ResumeTiming();
        int err = 0;
        fftAllDimensions(nullptr, rows, 2, dims, pr.data(), pi.data(), +1, &err);
        benchmark::DoNotOptimize(re.data());
        if (err) state.SkipWithError("fft failed");
    }
}
BENCHMARK(BM_Fft2D)->Args({1024, 1024})->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);

} // namespace

BENCHMARK_MAIN();

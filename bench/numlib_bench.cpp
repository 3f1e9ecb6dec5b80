// Numerical library benchmarks: linear solve and inverse of 1000 by 1000
// (80-bit Crout LU), the LU factorisation alone, SVD of 500 by 300, FFT of 2^20
// points and of a 1024 by 1024 array; and this machine's x87 multiply-add rate,
// the bound the 80-bit LU is measured against (n^3/3 multiply-adds for n by n).
// bench/numlib_vs_octave.sh and bench/speed_vs_peers.sh run these next to
// their peers.
#include "values/numlib/qfft.h"
#include "values/numlib/qlinalg.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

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
BENCHMARK(BM_SolveLinear)->Arg(1000)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_LuDecompose)->Arg(1000)->Unit(benchmark::kMillisecond);

// Eight independent 80-bit multiply-add chains over a short vector held in
// cache: no dependency waits, so the time per multiply-add is the x87 unit's
// own rate. Items processed = multiply-adds.
void BM_X87MulAddRate(benchmark::State& state) {
    constexpr int kLen = 512;
    std::vector<long double> x(kLen), y(kLen);
    for (int i = 0; i < kLen; ++i) {
        x[i] = 1.0L + i * 1e-6L;
        y[i] = 1.0L - i * 1e-7L;
    }
    for (auto _ : state) {
        long double s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;
        for (int i = 0; i < kLen; i += 8) {
            s0 += x[i] * y[i];
            s1 += x[i + 1] * y[i + 1];
            s2 += x[i + 2] * y[i + 2];
            s3 += x[i + 3] * y[i + 3];
            s4 += x[i + 4] * y[i + 4];
            s5 += x[i + 5] * y[i + 5];
            s6 += x[i + 6] * y[i + 6];
            s7 += x[i + 7] * y[i + 7];
        }
        long double s = s0 + s1 + s2 + s3 + s4 + s5 + s6 + s7;
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * kLen);
}
BENCHMARK(BM_X87MulAddRate);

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
BENCHMARK(BM_InvertMatrix)->Arg(1000)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_Svd)->Args({500, 300})->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_Fft1D)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_Fft2D)->Args({1024, 1024})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

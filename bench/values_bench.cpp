// Element-wise arithmetic and reductions of real arrays on 10^7 elements,
// each next to a plain C++ loop over the same data.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "values/qreal.h"
#include "values/qrealarray.h"

namespace {
// Times element-wise arithmetic and summing of real arrays beside plain loops that read and write
// the very same buffers. The operands are built once, on first use, and shared by all the
// benchmarks here, so a and b must stay unchanged while r is overwritten freely. Each benchmark
// ends by reporting the elements it processed.
constexpr uint32_t kN = 10'000'000;

struct Data {
    uint32_t dims[1] = {kN};
    qRealArray a{kN}, b{kN}, r{kN};
    Data() {
        for (uint32_t i = 0; i < kN; ++i) {
            a.realData()[i] = 0.5 * i + 1.0;
            b.realData()[i] = 1.0 / (i + 1.0);
        }
    }
};

// The first benchmark to run pays for the fill, before its timed loop starts.
Data& data() {
    static Data d;
    return d;
}

// Counts elements: one iteration is kN items, however many passes over the array it makes.
void setBytes(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kN);
}

void BM_Add_Value(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        d.r.add(d.a, d.b, d.dims, d.dims);
        // Exposes the result pointer, so that the clobber after it covers the array's contents.
        benchmark::DoNotOptimize(d.r.realData());
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void BM_Add_PlainLoop(benchmark::State& state) {
    Data& d = data();
    const double* a = d.a.realData();
    const double* b = d.b.realData();
    double* r = d.r.realData();
    for (auto _ : state) {
        for (uint32_t i = 0; i < kN; ++i) r[i] = a[i] + b[i];
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

// a * 2 + 1 as the interpreter evaluates it: the product into a new
// temporary, then the sum in place on that temporary.
void BM_TimesTwoPlusOne_Value(benchmark::State& state) {
    Data& d = data();
    qReal two(2.0), one(1.0);
    for (auto _ : state) {
        // Rewrites the whole of r, so the 1 added below doesn't pile up over iterations. For i =
        // 0: 1 * 2 = 2, then 2 + 1 = 3.
        d.r.multiply(d.a, two, d.dims, nullptr);
        d.r.addInPlace(one, d.dims);
        benchmark::DoNotOptimize(d.r.realData());
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void BM_TimesTwoPlusOne_PlainLoop(benchmark::State& state) {
    Data& d = data();
    const double* a = d.a.realData();
    double* r = d.r.realData();
    for (auto _ : state) {
        // One pass without a stored intermediate; the two-loop variant below makes the same two
        // passes as the value version.
        for (uint32_t i = 0; i < kN; ++i) r[i] = a[i] * 2.0 + 1.0;
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void BM_TimesTwoPlusOne_PlainTwoLoops(benchmark::State& state) {
    Data& d = data();
    const double* a = d.a.realData();
    double* r = d.r.realData();
    for (auto _ : state) {
        for (uint32_t i = 0; i < kN; ++i) r[i] = a[i] * 2.0;
        // Has to follow the first loop, since it reads the products stored there.
        for (uint32_t i = 0; i < kN; ++i) r[i] = r[i] + 1.0;
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void BM_Sum_Value(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        // Made anew in each iteration, so each sum starts from zero.
        qReal s(0.0);
        d.a.sum(d.dims, s);
        benchmark::DoNotOptimize(s.value);
    }
    setBytes(state);
}

void BM_Sum_PlainLoop(benchmark::State& state) {
    Data& d = data();
    const double* a = d.a.realData();
    for (auto _ : state) {
        double s = 0.0;
        for (uint32_t i = 0; i < kN; ++i) s += a[i];
        // The sum is the loop's only result; unused, the whole loop could be removed.
        benchmark::DoNotOptimize(s);
    }
    setBytes(state);
}

void BM_Sum_PlainLoopExtended(benchmark::State& state) {
    Data& d = data();
    const double* a = d.a.realData();
    for (auto _ : state) {
        // Where long double is wider than double, each addition rounds less, at the price of wider
        // arithmetic.
        long double s = 0.0L;
        for (uint32_t i = 0; i < kN; ++i) s += a[i];
        benchmark::DoNotOptimize(s);
    }
    setBytes(state);
}
}  // namespace

BENCHMARK(BM_Add_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Add_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimesTwoPlusOne_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimesTwoPlusOne_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimesTwoPlusOne_PlainTwoLoops)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sum_Value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sum_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sum_PlainLoopExtended)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

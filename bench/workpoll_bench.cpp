// What asking for Stop costs the value operations of long built-ins: each
// operation run with no poll installed (one pass) and with a poll that
// never stops installed as a run installs it (paced blocks, a clock reading
// between two, the poll asked every qWorkPollMillis):
//   SUM of 10^7 reals (one thread), ABS of 10^7 (the workers), POLY of
//   10^7 with 2 coefficients (one thread, about the cheapest element),
//   BESSJ(500) of 2 * 10^4 (a dear element), SORT of 10^7, POLY of 10^6
//   with 20 coefficients.
#include <benchmark/benchmark.h>

#include "values/qreal.h"
#include "values/qrealarray.h"
#include "values/qworkpoll.h"

#include <cstdint>
#include <vector>

namespace {

class NeverStop : public qWorkPoll {
public:
    bool stopRequested() override { return false; }
};

std::vector<double> samples(uint32_t n, double lo, double hi) {
    std::vector<double> v(n);
    uint64_t s = 12345;
    for (double& x : v) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        x = lo + (hi - lo) * static_cast<double>(s >> 11) * 0x1.0p-53;
    }
    return v;
}

// Runs op() once per iteration, with the poll installed when polled.
template <class Op> void runPolled(benchmark::State& state, Op op) {
    NeverStop never;
    const bool polled = state.range(0) != 0;
    for (auto _ : state) {
        if (polled) {
            qWorkPollScope scope(&never);
            op();
        } else {
            op();
        }
    }
    state.SetLabel(polled ? "poll installed" : "no poll");
}

void BM_Sum(benchmark::State& state) {
    const auto x = samples(10000000, -1, 1);
    const uint32_t d[] = {10000000};
    qRealArray a(10000000, x.data());
    runPolled(state, [&] {
        qReal s(0.0);
        a.sum(d, s);
        benchmark::DoNotOptimize(s.value);
    });
}

void BM_AbsWorkers(benchmark::State& state) {
    const auto x = samples(10000000, -1, 1);
    const uint32_t d[] = {10000000};
    qRealArray a(10000000, x.data()), r(10000000);
    runPolled(state, [&] { r.abs(a, d); });
}

void BM_PolyLine(benchmark::State& state) {
    const auto x = samples(10000000, -1, 1);
    const double c[] = {0.5, 2.0};
    const uint32_t d[] = {10000000}, cd[] = {2};
    qRealArray a(10000000, x.data()), k(2, c), r(10000000);
    runPolled(state, [&] { r.poly(k, cd, a, d); });
}

void BM_BesselJ500(benchmark::State& state) {
    const auto x = samples(20000, 1, 1000);
    const uint32_t d[] = {20000};
    qRealArray a(20000, x.data()), r(20000);
    runPolled(state, [&] { r.besselJ(500, a, d); });
}

void BM_Sort(benchmark::State& state) {
    const auto x = samples(10000000, -1, 1);
    const uint32_t d[] = {10000000};
    qRealArray a(10000000, x.data()), r(10000000);
    runPolled(state, [&] { r.sortedCopy(a, d); });
}

void BM_Poly(benchmark::State& state) {
    const auto x = samples(1000000, -1, 1), c = samples(20, -1, 1);
    const uint32_t d[] = {1000000}, cd[] = {20};
    qRealArray a(1000000, x.data()), k(20, c.data()), r(1000000);
    runPolled(state, [&] { r.poly(k, cd, a, d); });
}

}  // namespace

BENCHMARK(BM_Sum)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbsWorkers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolyLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BesselJ500)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Poly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

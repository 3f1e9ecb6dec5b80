// Growing a string by doubling in a program (s = s & s, N times, to 2^N
// characters) against the same growth with std::string appends: the
// program's time per character must stay flat as N grows (linear time),
// within a small factor of std::string's.
#include <benchmark/benchmark.h>

#include <string>

#include "compiler/qcharsource.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "output/qplaindraft.h"
#include "interp/qexecutor.h"
#include "interp/qexmodule.h"
#include "interp/qlinker.h"

namespace {

void BM_ProgramDoubling(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    qStringCharSource source("s = \"a\"\nFOR i = 1 TO " + std::to_string(n) + " DO s = s & s\n");
    qMessageLog log;
    qProc proc(nullptr);
    if (proc.compile(&source, &log, nullptr, nullptr) < 0 || proc.hasErrors || !proc.exModule) {
        state.SkipWithError("the program did not compile");
        return;
    }
    qLinker::linkModule(*proc.exModule, nullptr, true);
    for (auto _ : state) {
        qPlainDraft draft;
        qExecutor ex(&draft, nullptr, nullptr);
        qLinker::resetRunState(*proc.exModule, true);
        ex.startRun(proc.exModule, "/tmp/");
        for (;;) {
            int runState = 0;
            const int r = ex.execute(0, &runState);
            if (r < 0) {
                state.SkipWithError("the run failed");
                return;
            }
            if (r == 0 && runState == 3)
                break;
        }
        ex.unwind();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t{1} << n));
}
BENCHMARK(BM_ProgramDoubling)->DenseRange(20, 26, 2)->Unit(benchmark::kMillisecond);

// s += s, N times.
void BM_StdStringDoubling(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::string s = "a";
        for (int i = 0; i < n; ++i)
            s += s;
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * (int64_t{1} << n));
}
BENCHMARK(BM_StdStringDoubling)->DenseRange(20, 26, 2)->Unit(benchmark::kMillisecond);

// One character appended at a time, to the same length.
void BM_StdStringAppendChars(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::string s;
        for (int64_t i = 0; i < (int64_t{1} << n); ++i)
            s += 'a';
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * (int64_t{1} << n));
}
BENCHMARK(BM_StdStringAppendChars)->DenseRange(20, 26, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

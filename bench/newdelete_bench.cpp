// A pair of the global operator new and delete (replaced in
// foundation/qmemnew.cpp, which counts every block for the budget) beside
// the C library's malloc and free of the same sizes, the cost the standard
// operators add next to nothing to: a short string's text, a list node, a
// medium work vector; outside a run, and in a run under a budget with room.
// The target: a pair within a few per cent of malloc and free.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "foundation/qmemory.h"

namespace {

void BM_NewDelete(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        void* p = ::operator new(bytes);
        benchmark::DoNotOptimize(p);
        ::operator delete(p, bytes);
    }
}

void BM_NewDeleteInRun(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    qMemBudgetScope budget(qMemHeldBytes() + (std::uint64_t{1} << 30));
    qMemRunScope run;
    for (auto _ : state) {
        void* p = ::operator new(bytes);
        benchmark::DoNotOptimize(p);
        ::operator delete(p, bytes);
    }
}

void BM_MallocFree(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(bytes);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}

// Many blocks live at once, freed in the order made: the heap's free lists
// and the thread's sum both move.
void BM_NewDeleteBatch(benchmark::State& state) {
    constexpr int kBlocks = 1000;
    void* blocks[kBlocks];
    for (auto _ : state) {
        for (int i = 0; i < kBlocks; ++i) blocks[i] = ::operator new(16 + (i % 8) * 8);
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBlocks; ++i) ::operator delete(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

void BM_MallocFreeBatch(benchmark::State& state) {
    constexpr int kBlocks = 1000;
    void* blocks[kBlocks];
    for (auto _ : state) {
        for (int i = 0; i < kBlocks; ++i) blocks[i] = std::malloc(16 + (i % 8) * 8);
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBlocks; ++i) std::free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

}  // namespace

BENCHMARK(BM_NewDelete)->Arg(24)->Arg(200)->Arg(3000)->Arg(40000);
BENCHMARK(BM_NewDeleteInRun)->Arg(24)->Arg(200);
BENCHMARK(BM_MallocFree)->Arg(24)->Arg(200)->Arg(3000)->Arg(40000);
BENCHMARK(BM_NewDeleteBatch);
BENCHMARK(BM_MallocFreeBatch);
BENCHMARK_MAIN();

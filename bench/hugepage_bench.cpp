// First touch of a fresh large block, as a large array's first statement
// meets it: the block is mapped anew, written once page by page, and given
// back, with and without the advice for transparent huge pages that the
// allocation point could give. Where the kernel's huge pages are "madvise"
// (the common default), advised blocks may make the first touch wait for
// the kernel to compact memory; unadvised ones take a fault per 4 KiB page.
// What counts is the worst of many runs, not the best: the report gives the
// maximum (and the minimum) over the repetitions.
//
// usage: hugepage_bench [--benchmark_repetitions=20]
#include <benchmark/benchmark.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

double maximum(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// state.range(0): MiB; state.range(1): 1 to advise huge pages.
void BM_FirstTouch(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    const bool advise = state.range(1) != 0;
    for (auto _ : state) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            state.SkipWithError("mmap failed");
            break;
        }
        if (advise) {
            // As the allocation point advises: the whole huge pages inside the block.
            const auto start = reinterpret_cast<std::uintptr_t>(p);
            const std::uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
            const std::uintptr_t to = (start + bytes) & ~(kHugePage - 1);
            if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
        }
        double* d = static_cast<double*>(p);
        const std::size_t n = bytes / sizeof(double);
        for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<double>(i);
        benchmark::ClobberMemory();
        munmap(p, bytes);
    }
}
BENCHMARK(BM_FirstTouch)
    ->Args({80, 0})
    ->Args({80, 1})
    ->Args({400, 0})
    ->Args({400, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ComputeStatistics("max", maximum)
    ->ComputeStatistics("min", minimum);

}  // namespace

BENCHMARK_MAIN();

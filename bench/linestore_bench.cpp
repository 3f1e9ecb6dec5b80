// Line store: loading text files, typing with merged operations, undoing a
// large deletion, and line lookups near the previous one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "foundation/qstream.h"
#include "foundation/qtextstream.h"

namespace {

// Writes a text file of the given number of lines and returns its path; the caller removes it. The
// generator has a fixed seed, so each run writes the same bytes and timings stay comparable.
std::string benchFile(int lines) {
    const std::string path = "/tmp/tavoret_linestore_bench_" + std::to_string(lines) + ".txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::mt19937 rng(1);
    static const char* words[] = {"x", "alpha", "beta", "=", "sin(", "t)", "+", "1.5e-3", "for", "i", "end;", "\t"};
    for (int i = 0; i < lines; ++i) {
        std::string line;
        // From 0 to 11 words; with 0 the line is just its newline, so blank lines are part of the
        // load too.
        const int n = int(rng() % 12);
        for (int k = 0; k < n; ++k) {
            // The 12 is the number of entries in words and has to change with that table.
            line += words[rng() % 12];
            line += ' ';
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
    return path;
}

void BM_LoadTextFile(benchmark::State& state) {
    const int lines = int(state.range(0));
    const std::string path = benchFile(lines);
    qTextStream store(true, true);
    for (auto _ : state) {
        qFileStream in(path, 't');
        // The same store takes every load, so the count matches only if a load replaces the text
        // of the one before it.
        if (!store.readTextFile(in) || store.lineCount() != lines) state.SkipWithError("load failed");
    }
    state.SetItemsProcessed(state.iterations() * lines);
    // The flags multiply the value by the iterations, divide by the time and invert the result,
    // which gives seconds per line: 100,000 lines in 10 ms come to 1e-7, printed as 100n.
    state.counters["ns_per_line"] =
        benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadTextFile)->Arg(100000)->Unit(benchmark::kMillisecond);

// 100,000 characters typed into lines of 60, with Enter at each line's end
// and the group closed at every blank, as an editor does per word.
void BM_TypeWithMerging(benchmark::State& state) {
    const int chars = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // A new store for each iteration keeps text and undo records from piling up; making and
        // deleting it stays outside the timing.
        auto* store = new qTextStream(true, true);
        state.ResumeTiming();
        int line = 0, column = 0;
        for (int i = 0; i < chars; ++i) {
            // Enter uses up one of the counted characters, so a full line takes 61 steps: 100,000
            // steps give 1,639 Enters and 98,361 letters and blanks.
            if (column == 60) {
                store->insertChar(line, column, '\n');
                ++line;
                column = 0;
                store->closeGroup();
                continue;
            }
            const char ch = (i % 7 == 6) ? ' ' : char('a' + i % 26);
            store->insertChar(line, column, ch);
            ++column;
            if (ch == ' ') store->closeGroup();
        }
        state.PauseTiming();
        delete store;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * chars);
    state.counters["ns_per_char"] =
        benchmark::Counter(double(chars), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypeWithMerging)->Arg(100000)->Unit(benchmark::kMillisecond);

// Undo of one deletion of 10,000 lines (one merged operation).
void BM_UndoLineDeletion(benchmark::State& state) {
    const int lines = int(state.range(0));
    qTextStream store(true, true);
    for (auto _ : state) {
        state.PauseTiming();
        store.clear();
        // The filling goes unrecorded, so that the deletion is the one edit undo has to take back.
        store.suspendRecording();
        for (int i = 0; i < lines; ++i) store.insertLine(i, "a line of program text;", 23);
        store.resumeRecording();
        store.deleteRange(0, 0, lines, 0);
        store.closeGroup();
        state.ResumeTiming();
        store.undo();
        state.PauseTiming();
        if (store.lineCount() != lines) state.SkipWithError("undo failed");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["ns_per_line"] =
        benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UndoLineDeletion)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A lookup next to the previous one costs the same in any store size; a
// lookup far away walks the blocks.
void BM_LookupNearPrevious(benchmark::State& state) {
    const int lines = int(state.range(0));
    qTextStream store(true, true);
    store.suspendRecording();
    for (int i = 0; i < lines; ++i) store.insertLine(i, "x", 1);
    // The lookups step through the last 300 lines and wrap: with 1,000 lines, 700 to 999 and then
    // 700 again. An Arg below 300 would make the start negative.
    int line = lines - 300;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.lineAt(line));
        line = line + 1 < lines ? line + 1 : lines - 300;
    }
}
BENCHMARK(BM_LookupNearPrevious)->Arg(1000)->Arg(100000)->Arg(1000000);

// The counterpart of BM_LookupNearPrevious: each lookup after the first is at the opposite end
// from the one before, so a remembered position is as far off as it can be.
void BM_LookupAlternatingEnds(benchmark::State& state) {
    const int lines = int(state.range(0));
    qTextStream store(true, true);
    store.suspendRecording();
    for (int i = 0; i < lines; ++i) store.insertLine(i, "x", 1);
    bool top = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.lineAt(top ? 0 : lines - 1));
        top = !top;
    }
}
BENCHMARK(BM_LookupAlternatingEnds)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();

// Equations: typing 2,000 characters one by one into an equation of 500,
// 2,000 and 5,000 positions, as the equation pane does (an edit step per
// keystroke, the inherited attributes, the four attribute records and the
// slot mark's, both layers into the line store, the tree shifted). Each
// keystroke must stay under 20 us. The runs are scanned from their first
// entry (an attribute change every 20 positions here), so the cost grows
// with the equation; the counters give the time per character and the
// share of the line store's own insertion of the two layer bytes, timed on
// a bare line store of the same text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "equations/qeqgrouplist.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "foundation/qtextstream.h"
#include "tests/equations/eqtext_builder.h"

namespace {

constexpr int kTyped = 2000;

eqtest::Bytes recordOfLength(int positions) {
    using eqtest::Text;
    const int letters = positions - 5;
    const Text t = eqtest::equation({Text().letters(std::string(std::size_t(letters), 'x'))});
    eqtest::Runs runs = eqtest::defaultRuns(t.size());
    // A size change every 20 positions: the runs hold entries to scan.
    runs.r[2].clear();
    for (int p = 0, k = 0; p < t.size(); p += 20, ++k) runs.r[2].push_back({k % 2 ? 90 : 100, std::min(20, t.size() - p)});
    return eqtest::record(t, runs);
}

double since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_TypeCharacters(benchmark::State& state) {
    const int positions = int(state.range(0));
    const eqtest::Bytes rec = recordOfLength(positions);
    qTape tape;
    tape.writeBytes(rec.data(), uint32_t(rec.size()));
    const int start = positions / 2;
    double typing = 0, store = 0;
    for (auto _ : state) {
        qEqWriter w(tape, nullptr, nullptr);
        if (!w.isValid()) std::abort();
        w.caret = int16_t(start);
        w.tree->locate(w, start);
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kTyped; ++i) {
            w.beginEditStep(43);
            if (!w.insertVariable('a' + i % 26)) std::abort();
        }
        w.endEditStep();
        const double spent = since(t0);
        typing += spent;
        state.SetIterationTime(spent);

        // The same two bytes per keystroke into a bare line store.
        qTextStream bare(false, false);
        bare.insertChars(0, 0, reinterpret_cast<const char*>(rec.data() + 4), positions);
        bare.insertChars(1, 0, reinterpret_cast<const char*>(rec.data() + 4 + positions), positions);
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kTyped; ++i) {
            bare.insertChar(0, start + i, char('a' + i % 26));
            bare.insertChar(1, start + i, char(122));
        }
        store += since(t1);
    }
    state.counters["positions"] = positions;
    state.counters["us_per_char"] = 1e6 * typing / (double(state.iterations()) * kTyped);
    state.counters["line_store_share_%"] = 100 * store / typing;
}
BENCHMARK(BM_TypeCharacters)->Arg(500)->Arg(2000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

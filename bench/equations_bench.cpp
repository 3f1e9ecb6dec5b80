// Equations: reading, checking and parsing a record of 30,000 positions
// with about 3,000 groups (a hundred rows of text and ten fractions each,
// an attribute change per row), as every job on an equation starts. The
// whole must stay under 5 ms; the counters give each step's share: reading
// the layers and runs, the record check, and the layout tree's parse.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "equations/qeqgrouplist.h"
#include "equations/qequationrecord.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "tests/equations/eqtext_builder.h"

namespace {

constexpr int kRows = 100;
constexpr int kFractionsPerRow = 10;
constexpr int kPositions = 30000;

const eqtest::Bytes& bigRecord() {
    static const eqtest::Bytes bytes = [] {
        using eqtest::Text;
        const Text fraction =
            eqtest::templateGroup(EQT_FRACTION, 1, {Text().letters("ab"), Text().letters("cd")});
        Text fractions;
        for (int f = 0; f < kFractionsPerRow; ++f) fractions.append(fraction).put('+', EQK_OPERATOR);
        // Letters at the start of each row fill the text up to the length wanted.
        const int filler = kPositions - eqtest::equation(std::vector<Text>(kRows, fractions)).size();
        std::vector<Text> rows;
        for (int r = 0; r < kRows; ++r) {
            const int n = filler / kRows + (r == kRows - 1 ? filler % kRows : 0);
            rows.push_back(Text().letters(std::string(std::size_t(n), 'x')).append(fractions));
        }
        const Text t = eqtest::equation(rows);
        eqtest::Runs runs = eqtest::defaultRuns(t.size());
        // One size change per row: a hundred entries in that run.
        runs.r[2].clear();
        const int per = t.size() / kRows;
        for (int r = 0; r < kRows; ++r) {
            const int len = r + 1 < kRows ? per : t.size() - per * (kRows - 1);
            for (int n = len; n > 0; n -= 255) runs.r[2].push_back({r % 2 ? 80 : 100, n > 255 ? 255 : n});
        }
        return eqtest::record(t, runs);
    }();
    return bytes;
}

double since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_ReadCheckParse(benchmark::State& state) {
    const eqtest::Bytes& rec = bigRecord();
    qTape tape;
    tape.writeBytes(rec.data(), uint32_t(rec.size()));
    double read = 0, check = 0, parse = 0;
    int groups = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        qEqWriter w(tape, nullptr);
        const double readAndCheck = since(t0);
        // The check once more on its own, to apportion the reading time.
        auto t1 = std::chrono::steady_clock::now();
        const bool ok = checkEquationText(w.layer(0), w.layer(1), w.textLength());
        const double checkOnly = since(t1);
        auto t2 = std::chrono::steady_clock::now();
        const int built = w.rebuildTree(0);
        const double parseOnly = since(t2);
        if (!ok || !built || !w.holdsRecord() || w.textLength() != kPositions) {
            std::fprintf(stderr, "record not read: status %d, %d positions\n", int(w.recordStatus), w.textLength());
            std::abort();
        }
        groups = w.tree->size();
        read += readAndCheck - checkOnly;
        check += checkOnly;
        parse += parseOnly;
        state.SetIterationTime(readAndCheck + parseOnly);
    }
    const double total = read + check + parse;
    state.counters["positions"] = kPositions;
    state.counters["groups"] = groups;
    state.counters["read_share_%"] = 100 * read / total;
    state.counters["check_share_%"] = 100 * check / total;
    state.counters["parse_share_%"] = 100 * parse / total;
}
BENCHMARK(BM_ReadCheckParse)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The document pane's menu rules as a menu opens, with a document of 1,000
// pages (20,000 paragraphs with attribute codes, fields and captions) as
// the program window's active Report in the frame of apps/tavoret,
// offscreen: the whole of the window's menu update (the window's own
// entries, then the document's rules), with the caret in the text and with
// a selection over the document. The bars' sync of the same pane, which a
// focus change runs, beside it.
// Run in a Release build: QT_QPA_PLATFORM=offscreen bench/docpane_menus_bench
#include <benchmark/benchmark.h>

#include <string>

#include "bench/frame_bench_util.h"

namespace {

constexpr unsigned kParagraphs = 20000;

struct Bench : ReportBench {
    Bench() : ReportBench("tavoret_docpane_menus_bench") {
        zApp::instance().processEvents();
        // The layout benchmark's text, with a figure caption and a figure
        // number field every tenth paragraph.
        const bool made = fillReport(kParagraphs, [](unsigned i) {
            std::string t = layoutdoc::makeText(i);
            if (i % 10 == 0) t += std::string("\x17\x20\x21", 3) + '\0' + std::string("\x0F" "12", 3) + '\0';
            return t;
        });
        if (!made) return;
        zApp::instance().processEvents();
        drainEditor(*report);
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_MenuRules(benchmark::State& state) {
    Bench& b = bench();
    if (!b.report) {
        state.SkipWithError("no document");
        return;
    }
    b.report->clearSelection();
    if (state.range(0)) b.report->selectAll();
    drainEditor(*b.report);
    for (auto _ : state) b.p->updateMenus();
    state.counters["pages"] = b.report->pages.pageCount;
}
BENCHMARK(BM_MenuRules)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SyncBars(benchmark::State& state) {
    Bench& b = bench();
    if (!b.report) {
        state.SkipWithError("no document");
        return;
    }
    b.report->clearSelection();
    drainEditor(*b.report);
    for (auto _ : state) b.report->syncBars();
}
BENCHMARK(BM_SyncBars)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

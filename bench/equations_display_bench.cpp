// Equations on the real fonts: the big-symbol table built cold at 12 pt on
// the 600-dpi measuring device (under 10 ms) and served from the service's
// cache (a copy), and one row of 200 characters in runs (letters, digits,
// operators) measured at zoom 1 on that device, run by run as the layout
// does (under 100 us). The row's counter gives the share of font selection
// in it, timed over the same runs with the measuring left out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qfacelist.h"
#include "equations/display/qeqeditor.h"
#include "equations/qeqcharinfo.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "platform/qt/zdisplay.h"

namespace {

struct Setup {
    qDocInfo info;
    zMeasureDisplay screen;
    std::unique_ptr<qEqEditor> service;
    Setup() {
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        attachDocumentDisplays(info, &screen);
        service = std::make_unique<qEqEditor>();
    }
    std::unique_ptr<qEqWriter> writer() {
        qTape empty;
        auto w = std::make_unique<qEqWriter>(empty, service->templates(), &info);
        w->measureDisplay = w->paintDisplay = info.printerDisplay;
        w->xPixelsPerMm = w->yPixelsPerMm = 600 / 25.4;
        w->zoom = 1;
        w->baseSize = 12;
        return w;
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_SymbolTableCold(benchmark::State& state) {
    auto w = setup().writer();
    qEqSizeTables other;
    other.key = -1;
    for (auto _ : state) {
        setup().service->putPrinterSizes(other);  // the cache holds another size
        w->buildSymbolMetrics();
        benchmark::DoNotOptimize(w->sizes.axis[0]);
    }
}
BENCHMARK(BM_SymbolTableCold)->Unit(benchmark::kMillisecond);

void BM_SymbolTableCached(benchmark::State& state) {
    auto w = setup().writer();
    w->buildSymbolMetrics();
    for (auto _ : state) {
        w->buildSymbolMetrics();
        benchmark::DoNotOptimize(w->sizes.axis[0]);
    }
}
BENCHMARK(BM_SymbolTableCached)->Unit(benchmark::kMicrosecond);

struct Run {
    int start, length;
};

void BM_MeasureRow200(benchmark::State& state) {
    auto w = setup().writer();
    w->buildSymbolMetrics();
    // "xy+12sin=" repeated: variable letters, operators and digits.
    const char* pattern = "vxvyo+d1d2vsvivnvxo=";
    while (w->textLength() < 205) {
        for (const char* p = pattern; *p; p += 2) {
            if (*p == 'v') w->insertVariable(p[1]);
            else if (*p == 'o') w->insertOperator(p[1]);
            else w->insertDigit(p[1]);
        }
    }
    std::vector<Run> runs;
    int characters = 0;
    for (int p = 0; p < w->textLength();) {
        w->caret = int16_t(p);
        qEqCharInfo first;
        first.peek(*w);
        int n = 1;
        if (first.kind >= 120 && first.kind <= 124) {
            while (p + n < w->textLength()) {
                w->caret = int16_t(p + n);
                qEqCharInfo next;
                next.peek(*w);
                if (!first.sameRun(next)) break;
                ++n;
            }
            if (characters < 200) runs.push_back({p, std::min(n, 200 - characters)});
            characters += n;
        }
        p += n;
    }
    auto measure = [&](bool measuring) {
        int32_t x = 0;
        w->selectedFontNumber = w->selectedFontSize = -1;
        for (const Run& r : runs) {
            w->caret = int16_t(r.start);
            qEqCharInfo info;
            info.peek(*w);
            if (!measuring) {
                w->selectFontFor(0, info);
                continue;
            }
            w->resolveAutoStyle(info, r.length);
            int32_t box[4];
            w->measureString(0, x, r.length, info, box);
            x = box[2];
        }
        return x;
    };
    for (auto _ : state) benchmark::DoNotOptimize(measure(true));
    // The share of font selection, over as many rows.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000; ++i) benchmark::DoNotOptimize(measure(true));
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000; ++i) benchmark::DoNotOptimize(measure(false));
    const auto t2 = std::chrono::steady_clock::now();
    state.counters["runs"] = double(runs.size());
    state.counters["fontSelectShare%"] = 100.0 * double((t2 - t1).count()) / double((t1 - t0).count());
}
BENCHMARK(BM_MeasureRow200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// What the editors pay for keeping the bars and the status line current:
// they call the setters on every caret move and selection change. An
// unchanged value must cost next to nothing and repaint nothing; a changed
// one repaints only its own pane or button (the counters report paints per
// call). And the time to build the program bar's strip with its 30
// pictures, first with the pictures rendered from their SVG files, then
// from the rendered cache. Run in a Release build with
// QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/qt/zapp.h"
#include "platform/qt/zresource.h"
#include "platform/qt/zstringlist.h"
#include "ui/qdocbar.h"
#include "ui/qmdiframe.h"
#include "ui/qprogbar.h"
#include "ui/qstatusbar.h"

namespace {

// One window with a status line and a document bar, shared by the benchmarks of this program.
// Values set by one benchmark are still there for the next, so each one settles the window before
// it reads a paint counter and reports only the difference. The member initializers fill the two
// lists before the constructor body hands out their addresses.
struct World {
    World() {
        zApp::instance().setScreenSize({1024, 768});
        frame = std::make_unique<qMDIAppFrame>("Tavoret");
        zApp::instance().setMainWindow(frame.get());
        frame->resize(1024, 600);
        frame->show();
        status = std::make_unique<qProgStatusBar>(frame.get());
        status->createLine();
        doc = std::make_unique<qDocBar>(frame.get());
        doc->setLists(&fonts, &styles);
        doc->createStrip();
        doc->enableAll();
        settle();
    }
    // Handling an event may queue another, so one round might leave repaints waiting. Counters are
    // read only after this, or late paints would fall into the wrong measurement.
    void settle() {
        for (int i = 0; i < 5; ++i) zApp::instance().processEvents();
    }
    zStringVector fonts{{"Arial", "Courier New", "Times New Roman"}};
    zStringVector styles{{"Normal", "Heading 1"}};
    std::unique_ptr<qMDIAppFrame> frame;
    std::unique_ptr<qProgStatusBar> status;
    std::unique_ptr<qDocBar> doc;
};

// Built on the first call, which each benchmark makes ahead of its timed loop. The object is never
// deleted, so no window is torn down during static destruction at exit.
World& world() {
    static World* w = new World;
    return *w;
}

// A running total since the panes were made; only the difference of two readings means anything.
int statusPaints(World& w) {
    int n = 0;
    for (int pane = 0; pane < 5; ++pane) n += w.status->line()->itemPaintCount(pane);
    return n;
}

int docPaints(World& w) {
    int n = 0;
    for (int i = 0; i < w.doc->itemCount(); ++i) n += w.doc->item(i).button->paintCount();
    return n;
}

void BM_StatusLineColumn_Unchanged(benchmark::State& state) {
    World& w = world();
    // Sets the measured value once and lets its repaint finish, so that the calls in the loop
    // repeat a value already shown.
    w.status->setLineColumn(12, 5);
    w.settle();
    const int before = statusPaints(w);
    for (auto _ : state) w.status->setLineColumn(12, 5);
    w.settle();
    state.counters["paints_per_call"] =
        benchmark::Counter(statusPaints(w) - before, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StatusLineColumn_Unchanged);

// The column grows by one with each call, so no call in the loop repeats the one before. Events
// are handled only after the loop: if 1000 calls end in a single repaint, own_paints_per_call is
// 0.001.
void BM_StatusLineColumn_Changed(benchmark::State& state) {
    World& w = world();
    w.settle();
    const int before = statusPaints(w), pane0 = w.status->line()->itemPaintCount(0);
    int column = 0;
    for (auto _ : state) w.status->setLineColumn(12, ++column);
    w.settle();
    const int own = w.status->line()->itemPaintCount(0) - pane0;
    state.counters["own_paints_per_call"] = benchmark::Counter(own, benchmark::Counter::kAvgIterations);
    // A plain total, not an average: if all panes together gained 7 paints and pane 0 gained 7,
    // this is 0.
    state.counters["other_paints"] = statusPaints(w) - before - own;
}
BENCHMARK(BM_StatusLineColumn_Changed);

void BM_StatusModifiedAndState_Unchanged(benchmark::State& state) {
    World& w = world();
    w.status->setModified(true);
    w.status->showRunning();
    w.status->setInsertMode(true);
    w.settle();
    const int before = statusPaints(w);
    // One iteration is three setter calls, so both the time and paints_per_call are for the three
    // together.
    for (auto _ : state) {
        w.status->setModified(true);
        w.status->showRunning();
        w.status->setInsertMode(true);
    }
    w.settle();
    state.counters["paints_per_call"] =
        benchmark::Counter(statusPaints(w) - before, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StatusModifiedAndState_Unchanged);

void BM_DocBarCaretSetters_Unchanged(benchmark::State& state) {
    World& w = world();
    // One caret move's worth of setters. The same push before the loop brings the bar to these
    // values, so the timed pushes change nothing.
    auto push = [&] {
        w.doc->setStyleIndex(1);
        w.doc->setFontIndex(2);
        w.doc->setFontSize(12);
        w.doc->setBold(1);
        w.doc->setItalic(0);
        w.doc->setUnderline(-1);
        w.doc->setAlignment(1);
        w.doc->setTabKind(0);
    };
    push();
    w.settle();
    const int before = docPaints(w);
    for (auto _ : state) push();
    w.settle();
    state.counters["paints_per_call"] = benchmark::Counter(docPaints(w) - before, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DocBarCaretSetters_Unchanged);

void BM_DocBarBold_Changed(benchmark::State& state) {
    World& w = world();
    w.settle();
    const int before = docPaints(w), bold = w.doc->item(0).button->paintCount();
    int v = 0;
    for (auto _ : state) {
        // The exclusive-or makes v run 1, 0, 1, 0. Settling inside the loop lets each change be
        // painted before the next, so the time includes the event handling.
        w.doc->setBold(v ^= 1);
        w.settle();
    }
    const int own = w.doc->item(0).button->paintCount() - bold;
    state.counters["own_paints_per_call"] = benchmark::Counter(own, benchmark::Counter::kAvgIterations);
    state.counters["other_paints"] = docPaints(w) - before - own;
}
BENCHMARK(BM_DocBarBold_Changed);

void BM_ProgBarBuild_FirstPictures(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied before every build, with the clock stopped, since the previous iteration's strip
        // has filled the cache again.
        zClearBitmapResourceCache();
        qProgBar bar(w.frame.get());
        state.ResumeTiming();
        bar.createStrip();
        state.PauseTiming();
        // Taken down off the clock; the destructor at the end of the iteration runs with the clock
        // on, but finds the strip already gone.
        bar.destroyStrip();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProgBarBuild_FirstPictures)->Unit(benchmark::kMillisecond);

void BM_ProgBarBuild_Cached(benchmark::State& state) {
    World& w = world();
    // One bar serves all iterations and the picture cache is left alone between them. When this
    // benchmark is run by itself, the first build may still have to render pictures.
    qProgBar bar(w.frame.get());
    for (auto _ : state) {
        bar.createStrip();
        state.PauseTiming();
        bar.destroyStrip();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProgBarBuild_Cached)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// What painting a graph costs at 1600 x 1000 pixels: a full paint (layout,
// frame, axes, labels) of a 10^6-point solid Line trace, a data-only
// repaint (mode 2) of 10^5 and of 10^6 points, beside QPainter::drawPolyline
// of the same mapped points into an image of the same size (the points
// mapped once, outside the timing). bench/graphline_vs_matplotlib.sh times
// matplotlib's Agg backend redrawing the same line. Run in a Release build
// with QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/objects/qobject.h"
#include "docmodel/qdocinfo.h"
#include "interp/qalloc.h"
#include "interp/qvar.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zpane.h"
#include "views/window/qgraph.h"

void qtPeerDrawPolyline(benchmark::State& state, const std::vector<int>& xy, int width, int height);

namespace {

constexpr int kWidth = 1600, kHeight = 1000;

// A document at 96 dpi whose graph is shown by a window.
struct Scene {
    qDocInfo info;
    zBitmap bitmap{64, 64};
    std::unique_ptr<zBitmapDisplay> display;
    std::unique_ptr<zPane> pane;
    std::unique_ptr<qGraph> graph;
    qVar* y = nullptr;
    explicit Scene(int n) {
        zMeasureDisplay ensureApplication;
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        info.colorTable.setFixedColors(qRgb{0, 0, 0, 0}, qRgb{255, 255, 255, 0});
        display = std::make_unique<zBitmapDisplay>(bitmap);
        attachDocumentDisplays(info, display.get());
        info.xScale = info.yScale = 96 / 25.4;
        pane = std::make_unique<zPane>(nullptr);
        graph = std::make_unique<qGraph>(&info, 1);
        qGraph& g = *graph;
        g.legend.flags = 0;
        // A noisy sine over the element numbers, both scales typed.
        y = qVar::allocate();
        int err = 0;
        uint32_t count = uint32_t(n);
        y->initShaped(VK_VARIABLE, VT_REAL, 1, &count, &err);
        y->name = qStrDup("y");
        y->flags = VF_PROGRAM;
        fill(0);
        typed(g.xAxes.scale, 0, n);
        typed(g.yAxes.scale, -1.5, 1.5);
        g.traces = new qGraphTrace[1];
        g.traceCount = 1;
        g.traces[0].current[qGraphTrace::Y] = y;
        g.traceStyles[0].flags = 1;
        g.traceStyles[0].lineStyle = 0;
        paint();
    }
    ~Scene() {
        graph.reset();
        qVar::destroy(y);
    }
    static void typed(qGraphScale& s, double from, double to) {
        s.flags = 0;
        s.fromText = std::to_string(from);
        s.toText = std::to_string(to);
        s.byText = std::to_string((to - from) / 5);
        s.from = from;
        s.to = to;
    }
    void fill(unsigned seed) {
        std::mt19937 random(seed);
        std::normal_distribution<double> noise(0.0, 0.1);
        const uint32_t n = y->extent(0);
        double* v = y->data->realData();
        for (uint32_t i = 0; i < n; ++i) v[i] = std::sin(i * 12.0 / n) + noise(random);
    }
    void paint() {
        qDrawTarget target{&pane->windowDisplay(), {0, 0, kWidth, kHeight}};
        graph->paint(0, kHeight, kWidth, kHeight, 0, target, 0);
    }
    // New data: the graph repaints its plot only.
    void changeData() {
        y->flags |= VF_CHANGED_VIEWS;
        graph->markForRefresh();
        graph->clearVariableChanges();
    }
    // The line's points as the graph maps them.
    std::vector<int> mappedPoints() const {
        const qGraph& g = *graph;
        const zRect& dr = g.layout.dataRect;
        const uint32_t n = y->extent(0);
        const double* v = y->data->realData();
        std::vector<int> xy(2 * std::size_t(n));
        for (uint32_t i = 0; i < n; ++i) {
            xy[2 * i] = dr.left + int(std::floor((i + 1 - g.xAxes.scale.from) * g.xPixelsPerUnit));
            xy[2 * i + 1] = dr.bottom - int(std::floor((v[i] - g.yAxes.scale.from) * g.yPixelsPerUnit));
        }
        return xy;
    }
};

void BM_GraphFullPaint(benchmark::State& state) {
    Scene s(int(state.range(0)));
    for (auto _ : state) {
        s.graph->invalidateLayout();
        s.paint();
    }
    state.counters["mode"] = s.graph->repaintMode;
}
BENCHMARK(BM_GraphFullPaint)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_GraphDataOnlyRepaint(benchmark::State& state) {
    Scene s(int(state.range(0)));
    for (auto _ : state) {
        s.changeData();
        s.paint();
    }
    state.counters["mode"] = s.graph->repaintMode;
}
BENCHMARK(BM_GraphDataOnlyRepaint)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same line drawn point by point (no merging of pixel columns).
void BM_GraphDataOnlyRepaintEveryPoint(benchmark::State& state) {
    Scene s(int(state.range(0)));
    s.graph->mergeColumns = false;
    for (auto _ : state) {
        s.changeData();
        s.paint();
    }
}
BENCHMARK(BM_GraphDataOnlyRepaintEveryPoint)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_QPainterDrawPolyline(benchmark::State& state) {
    Scene s(int(state.range(0)));
    const std::vector<int> xy = s.mappedPoints();
    qtPeerDrawPolyline(state, xy, kWidth, kHeight);
}
BENCHMARK(BM_QPainterDrawPolyline)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Copy of a live graph in a Report: a real Report pane offscreen holding a
// graph of 160 x 100 mm whose one trace is a program variable of 10^5,
// 10^6 or 10^7 points (a noisy wave, a dense band over the element
// numbers), drawn as a solid line 0.25 mm wide, as circles, diamonds or
// triangles of 1 mm, as bars filled and outlined (by 0.25 mm, or 0.02 mm:
// a pen of two recording pixels), as outlined bars alone, or as a line over X
// values that go back and forth (a zigzag: each point's X jittered by a
// few of the picture's columns). The
// graph is copied: the editor's record, the recording at 100
// pixels a millimetre played into the clipboard's SVG document and the
// cached bitmap as PNG (the paragraph holding the graph is selected). Each copy is timed whole (Copy and the idle steps
// after it); the counters give the clipboard's bytes of each form. The
// peer (BM_CopyEveryPoint) copies with the recording's sieve off, every
// point drawn, at 10^5 points.
//
// Run in a gcc Release build: QT_QPA_PLATFORM=offscreen ./graph_copy_bench
// (TAV_PICTURES=dir writes each case's SVG and PNG there).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "docpane/qdocpane.h"
#include "interp/qalloc.h"
#include "interp/qvar.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zclipboard.h"
#include "views/window/qgraph.h"

namespace {

using Clock = std::chrono::steady_clock;

qVar* vector(long n, const char* name) {
    qVar* v = qVar::allocate();
    int err = 0;
    uint32_t count = uint32_t(n);
    v->initShaped(VK_VARIABLE, VT_REAL, 1, &count, &err);
    v->name = qStrDup(name);
    v->flags = VF_PROGRAM;
    return v;
}

qVar* wave(long n) {
    qVar* v = vector(n, "y");
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    double* y = v->data->realData();
    for (long i = 0; i < n; ++i) y[i] = std::sin(double(i) / double(n) * 20) + 0.2 * noise(random);
    return v;
}

// 0..100 over the points, each jittered by about 1% of the range.
qVar* zigzag(long n) {
    qVar* v = vector(n, "x");
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    double* x = v->data->realData();
    for (long i = 0; i < n; ++i) x[i] = 100.0 * double(i) / double(n) + 1.0 * noise(random);
    return v;
}

enum Kind { kLine, kCircles, kBars, kOutlinedBars, kZigzag, kDiamonds, kTriangles, kThinBars, kKinds };
const char* const kKindNames[kKinds] = {"solid line", "circles",  "filled bars", "outlined bars",
                                        "zigzag line", "diamonds", "triangles",   "thinly outlined bars"};

void settle(qDocEditor& ed) {
    for (int i = 0; i < 1000000 && ed.idleTaskActive; ++i) ed.idleStep();
    zApp::instance().processEvents();
}

struct Copy {
    std::unique_ptr<qDocPane> pane;
    qVar* y = nullptr;
    qVar* x = nullptr;
    qGraph* graph = nullptr;

    Copy(long n, Kind kind, bool sieved) {
        pane = std::make_unique<qDocPane>(nullptr, "Report");
        pane->show();
        pane->setClientSize(1000, 800);
        zApp::instance().processEvents();
        y = wave(n);
        graph = new qGraph(&pane->docInfo, 1);
        graph->traces = new qGraphTrace[1];
        graph->traceCount = 1;
        graph->traces[0].setYName("y");
        graph->traces[0].current[qGraphTrace::Y] = y;
        if (kind == kZigzag) {
            x = zigzag(n);
            graph->traces[0].setXName("x");
            graph->traces[0].current[qGraphTrace::X] = x;
        }
        qTraceStyle& s = graph->traceStyles[0];
        const bool symbols = kind == kCircles || kind == kDiamonds || kind == kTriangles;
        s.flags = symbols ? 2 : kind == kBars || kind == kThinBars ? 1 | 4 : 1;
        s.traceType = kind == kBars || kind == kOutlinedBars || kind == kThinBars ? 2 : 0;
        s.lineStyle = 0;
        s.lineWidth = kind == kThinBars ? 0.02f : 0.25f;
        s.symbol = kind == kDiamonds ? 2 : kind == kTriangles ? 3 : 0;
        s.symbolSize = 1.0f;
        graph->mergeColumns = sieved;
        graph->setWidth(160);
        graph->setHeight(100);
        pane->objectTable.add(graph);
        const std::string text = "a" + std::string{char(PC_OBJECT), 32, 32, 0} + "b";
        pane->suspendRecording();
        pane->insertChars(pane->bodyStart(), 0, text.data(), int(text.size()));
        pane->resumeRecording();
        pane->relayoutSection(DOC_SECTION_BODY);
        settle(*pane);
        // The paragraph selected, the graph among it: Copy puts the
        // graph's pictures with the record.
        pane->caretInfo.caretPara = pane->bodyStart();
        pane->caretInfo.caretChar = 0;
        pane->caretInfo.caretLine = -1;
        pane->relocateCaret();
        pane->anchorSelection();
        pane->caretInfo.caretChar = int32_t(text.size());
        pane->caretInfo.caretLine = -1;
        pane->relocateCaret();
        pane->setMovingEnd();
        pane->updateSelection();
        zApp::instance().processEvents();
    }
    ~Copy() {
        pane.reset();
        qVar::destroy(y);
        if (x) qVar::destroy(x);
    }
    bool selected() const { return !pane->selInfo.empty(); }
};

void run(benchmark::State& state, bool sieved) {
    const long n = state.range(0);
    const Kind kind = Kind(state.range(1));
    Copy c(n, kind, sieved);
    if (!c.selected()) {
        state.SkipWithError("nothing is selected");
        return;
    }
    for (auto _ : state) {
        zClipboard::clear();
        const Clock::time_point t = Clock::now();
        c.pane->copy();
        settle(*c.pane);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t).count());
    }
    state.counters["points"] = double(n);
    state.counters["svg_bytes"] = double(zClipboard::privateData(zCF_PICTURE).size());
    state.counters["png_bytes"] = double(zClipboard::privateData(zCF_BITMAP).size());
    state.counters["record_bytes"] = double(zClipboard::privateData(zCF_DOCUMENT).size());
    state.SetLabel(kKindNames[kind]);
    // TAV_PICTURES=dir keeps the last copy's SVG document and PNG bitmap
    // there, to be looked at.
    if (const char* dir = std::getenv("TAV_PICTURES")) {
        const std::string name = std::string(dir) + "/" + kKindNames[kind] + " " + std::to_string(n) +
                                 (sieved ? "" : " every point");
        for (const auto& [format, ext] : {std::pair{zCF_PICTURE, ".svg"}, std::pair{zCF_BITMAP, ".png"}}) {
            const std::string bytes = zClipboard::privateData(format);
            if (FILE* f = std::fopen((name + ext).c_str(), "wb")) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
        }
    }
}

void BM_CopyGraph(benchmark::State& state) { run(state, true); }
void BM_CopyEveryPoint(benchmark::State& state) { run(state, false); }

BENCHMARK(BM_CopyGraph)
    ->ArgsProduct({{100000, 1000000, 10000000},
                   {kLine, kCircles, kBars, kOutlinedBars, kZigzag, kDiamonds, kTriangles, kThinBars}})
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyEveryPoint)
    ->ArgsProduct({{100000}, {kLine, kCircles, kBars, kOutlinedBars, kZigzag, kDiamonds, kTriangles, kThinBars}})
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// A live graph while its program runs, in a program window of the frame of
// apps/tavoret, offscreen: a 10^5-element vector filled in 100 chunks, each
// after about 20 ms of arithmetic, a REFRESH after each, with the Report
// showing a graph of it at 1600 x 1000 pixels (BM_RunWithLiveGraph) and
// showing nothing (BM_RunWithoutGraph). Each run is timed whole, from Run
// to the stopped program; the graph's paint at each REFRESH (the redraw
// of its picture and the copy to the window) is timed on its own and
// reported as the counters paint_mean_ms and paint_max_ms (wall time) and
// paint_cpu_mean_ms and paint_cpu_max_ms (the thread's CPU time), with the
// count of those paints (refreshes). The arithmetic's loop count is calibrated
// once so that a chunk takes about 20 ms on this machine.
// Run in a Release build: QT_QPA_PLATFORM=offscreen bench/liveview_bench
// (bench/liveview_vs_matplotlib.sh sets it beside matplotlib's Agg redraw).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "docpane/qdocpane.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparatext.h"
#include "editors/panes/qeditor.h"
#include "foundation/qtavinfo.h"
#include "interp/qexecutor.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "program/panes/qprogram.h"
#include "program/panes/qprogramframe.h"
#include "program/qmoduleentry.h"
#include "tests/editors_panes/editor_text.h"
#include "views/window/qgraph.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The CPU time of this thread in ms: a busy machine stretches the wall
// time of a paint, much less its CPU time.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The graph kind with the redraws at REFRESH timed.
class TimedGraph : public qGraph {
public:
    using qGraph::qGraph;
    static inline std::vector<double> redraws, redrawsCpu;
    void paint(int x, int bottom, int width, int height, int descent, const qDrawTarget& target,
               int number) override {
        const bool timed = target.refreshOnly && needsRefresh();
        const double cpu = threadCpuMs();
        const Clock::time_point t = Clock::now();
        qGraph::paint(x, bottom, width, height, descent, target, number);
        if (timed) {
            redraws.push_back(msSince(t));
            redrawsCpu.push_back(threadCpuMs() - cpu);
        }
    }
};

std::string blockOf(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const char mark = lines.size() == 1 ? '\x13' : i == 0 ? '\x14' : i + 1 == lines.size() ? '\x15' : '\x12';
        out += std::string("\x10") + mark + lines[i] + "\n";
    }
    return out;
}

// chunks chunks of 1000 elements, each after `work` passes of arithmetic.
std::string program(int chunks, long work) {
    return "ARRAY y = 1..100000 BY 1\ny = y * 0\na = 0\nFOR k = 0 TO " + std::to_string(chunks - 1) + "\n" +
           blockOf({"FOR j = 1 TO " + std::to_string(work) + " DO a = a + sqrt(j) * 0.5",
                    "FOR i = 1 TO 1000 DO y[k * 1000 + i] = sin((k * 1000 + i) / 5000) + k * 0.001",
                    "REFRESH"}) +
           "a = a * 0\n";
}

struct Bench {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    std::string dir = (std::filesystem::temp_directory_path() / "tavoret_liveview_bench").string() + "/";
    qTavInfo info{dir, dir + "Tavoret.ini"};
    std::unique_ptr<qProgramFrame> frame;
    long work = 0;

    Bench() {
        std::filesystem::create_directories(dir);
        registerViewKinds();
        registerObjectKind<TimedGraph>('G');
        installDocumentEditorPanes();
        frame = std::make_unique<qProgramFrame>(info);
        frame->desktop.ignoreWarnings = 1;
        frame->resize(1900, 1300);
        frame->show();
        zApp::instance().processEvents();
        // About 20 ms of arithmetic a chunk.
        const long trial = 200000;
        const double ms = run(false, 5, trial) / 5;
        work = std::max(1000L, long(double(trial) * 20.0 / std::max(ms, 0.1)));
    }

    // One window, its Report alone in the document area with a live graph
    // of y at 1600 x 1000 pixels (or without it), the program compiled;
    // the run's time in ms.
    double run(bool withGraph, int chunks, long passes, int* graphPixels = nullptr) {
        qProgram* p = frame->newProgram();
        if (!p) return -1;
        auto* report = static_cast<qDocPane*>(p->report);
        p->bottomFraction = 0;
        p->upperFraction = 1;
        p->documentFraction = 1;
        p->moduleFraction = 0;
        report->docInfo.pageWidth = 480;
        report->docInfo.pageHeight = 320;
        for (double& m : report->docInfo.pageMargins) m = 10;
        report->updatePageGeometry();
        if (withGraph) {
            auto* g = new TimedGraph(&report->docInfo, 1);
            g->traces = new qGraphTrace[1];
            g->traceCount = 1;
            g->traces[0].setYName("y");
            g->setWidth(1600.0 / report->docInfo.xScale);
            g->setHeight(1000.0 / report->docInfo.yScale);
            report->objectTable.add(g);
            const std::string text{char(PC_OBJECT), 32, 32, 0};
            report->suspendRecording();
            report->insertChars(report->bodyStart(), 0, text.data(), int(text.size()));
            report->resumeRecording();
            report->relayoutAll(0);
        }
        qEditor* main = p->editorPane(p->mainEditor);
        setEditorText(*main, program(chunks, passes));
        main->undoList.markB = -1;
        p->compileModule();
        p->relayout();
        p->onDocumentTabSelected(0);
        for (int i = 0; i < 200000 && report->isBusy(); ++i) zApp::instance().processEvents();
        zApp::instance().processEvents();
        if (graphPixels && withGraph) {
            auto* g = static_cast<TimedGraph*>(report->objectTable.objectAt(0));
            graphPixels[0] = g->screenWidth;
            graphPixels[1] = g->screenHeight;
        }
        TimedGraph::redraws.clear();
        TimedGraph::redrawsCpu.clear();
        const Clock::time_point t = Clock::now();
        p->runProgram();
        for (int i = 0; i < 100000000; ++i) {
            if (!p->running && !p->requestPending && !report->isBusy()) break;
            zApp::instance().processEvents();
        }
        const double ms = msSince(t);
        // A run that did not happen (a compile or run-time error) counts
        // as none.
        bool ran = p->messagePane->lineTotal() == 0;
        for (int i = 0; i < int(p->messagePane->lineTotal()); ++i)
            std::fprintf(stderr, "%s\n", p->messagePane->lineText(i).c_str());
        frame->destroyProgram(p);
        if (!ran) return -1;
        zApp::instance().processEvents();
        return ms;
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void runOnce(benchmark::State& state, bool withGraph) {
    Bench& b = bench();
    int pixels[2] = {0, 0};
    std::vector<double> redraws, redrawsCpu;
    for (auto _ : state) {
        const double ms = b.run(withGraph, 100, b.work, pixels);
        if (ms < 0) {
            state.SkipWithError("the program did not run");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        redraws.insert(redraws.end(), TimedGraph::redraws.begin(), TimedGraph::redraws.end());
        redrawsCpu.insert(redrawsCpu.end(), TimedGraph::redrawsCpu.begin(), TimedGraph::redrawsCpu.end());
    }
    // Every run reports every counter (the CSV form wants them all).
    double sum = 0, most = 0;
    for (double r : redraws) {
        sum += r;
        most = std::max(most, r);
    }
    state.counters["chunk_passes"] = double(b.work);
    state.counters["refreshes"] = double(redraws.size()) / double(state.iterations());
    state.counters["paint_mean_ms"] = redraws.empty() ? 0 : sum / double(redraws.size());
    state.counters["paint_max_ms"] = most;
    double cpuSum = 0, cpuMost = 0;
    for (double r : redrawsCpu) {
        cpuSum += r;
        cpuMost = std::max(cpuMost, r);
    }
    state.counters["paint_cpu_mean_ms"] = redrawsCpu.empty() ? 0 : cpuSum / double(redrawsCpu.size());
    state.counters["paint_cpu_max_ms"] = cpuMost;
    state.counters["graph_w"] = pixels[0];
    state.counters["graph_h"] = pixels[1];
}

void BM_RunWithLiveGraph(benchmark::State& state) { runOnce(state, true); }
void BM_RunWithoutGraph(benchmark::State& state) { runOnce(state, false); }

BENCHMARK(BM_RunWithoutGraph)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunWithLiveGraph)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

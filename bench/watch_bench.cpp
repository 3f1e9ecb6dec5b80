// A run of many short statements in a real program window, with the
// variable inspector open on the variable the loop changes and its Watch
// box ticked, against the same run with Watch unticked:
//     s = 0
//     FOR k = 1 TO n DO s = s + k
// Each statement of a watched run is a slice of its own; the counters give
// the run's time, the time a statement, the watched run's time as a
// multiple of the unwatched one's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "docpane/qdocpane.h"
#include "editors/panes/qeditor.h"
#include "foundation/qtavinfo.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zcontrols.h"
#include "platform/qui.h"
#include "program/panes/qinspdlg.h"
#include "program/panes/qprogram.h"
#include "program/panes/qprogramframe.h"
#include "tests/editors_panes/editor_text.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Bench {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    std::string dir = (std::filesystem::temp_directory_path() / "tavoret_watch_bench").string() + "/";
    qTavInfo info{dir, dir + "Tavoret.ini"};
    std::unique_ptr<qProgramFrame> frame;

    Bench() {
        std::filesystem::create_directories(dir);
        installDocumentEditorPanes();
        frame = std::make_unique<qProgramFrame>(info);
        frame->desktop.ignoreWarnings = 1;
        frame->resize(1200, 900);
        frame->show();
        zApp::instance().processEvents();
    }

    // One window, the program compiled, the inspector open on s with Watch
    // ticked or not; the run's time in ms through the toolkit's loop.
    double run(long statements, bool watched) {
        qProgram* p = frame->newProgram();
        if (!p) return -1;
        qEditor* main = p->editorPane(p->mainEditor);
        setEditorText(*main, "s = 0\nFOR k = 1 TO " + std::to_string(statements) + " DO s = s + k\n");
        main->undoList.markB = -1;
        p->compileModule();
        p->openInspector(nullptr, "s");
        qInspDlg* inspector = p->inspector;
        if (!inspector) return -1;
        inspector->watchBox->setChecked(watched);
        inspector->onWatchClicked();
        for (int i = 0; i < 1000; ++i) zApp::instance().processEvents();
        const Clock::time_point t = Clock::now();
        p->runProgram();
        for (long i = 0; i < 1000000000L; ++i) {
            if (!p->running && !p->requestPending) break;
            zApp::instance().processEvents();
        }
        const double ms = msSince(t);
        bool ran = p->messagePane->lineTotal() == 0;
        for (int i = 0; i < int(p->messagePane->lineTotal()); ++i)
            std::fprintf(stderr, "%s\n", p->messagePane->lineText(i).c_str());
        frame->destroyProgram(p);
        zApp::instance().processEvents();
        return ran ? ms : -1;
    }
};

// Made by the first run and ended before main returns: the window goes
// while the toolkit it was made in is still there.
std::unique_ptr<Bench>& benchSlot() {
    static std::unique_ptr<Bench> b;
    return b;
}

Bench& bench() {
    if (!benchSlot()) benchSlot() = std::make_unique<Bench>();
    return *benchSlot();
}

void watchRun(benchmark::State& state) {
    const long n = state.range(0);
    const bool watched = state.range(1) != 0;
    Bench& b = bench();
    double total = 0, unwatched = 0;
    int runs = 0;
    for (auto _ : state) {
        const double ms = b.run(n, watched);
        if (ms < 0) {
            state.SkipWithError("the program did not run");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        ++runs;
    }
    if (runs == 0) return;
    // The same run unwatched, once, for the ratio.
    unwatched = b.run(n, false);
    const double mean = total / runs;
    state.counters["run_ms"] = mean;
    state.counters["us_per_statement"] = mean * 1000.0 / double(n);
    state.counters["times_unwatched"] = unwatched > 0 ? mean / unwatched : 0;
}

}  // namespace

// Arguments: statements of the loop, watched (1) or not (0).
BENCHMARK(watchRun)
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (benchSlot()) {
        benchSlot()->frame.reset();
        benchSlot().reset();
        uninstallDocumentEditorPanes();
    }
    return 0;
}

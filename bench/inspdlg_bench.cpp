// A program run in slices from the idle list while the variable inspector
// watches the 1000x1000 matrix the loop changes, against the same run
// without an inspector. The slices are cut at every line (the worst case
// for the inspector, which refreshes after each), and at the normal
// 62.5 ms.
#include <benchmark/benchmark.h>

#include "compiler/qcharsource.h"
#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "output/qplaindraft.h"
#include "interp/qexecutor.h"
#include "interp/qexmodule.h"
#include "interp/qlinker.h"
#include "interp/qvar.h"
#include "values/qdata.h"

#include <malloc.h>

#include <cstdio>
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "program/panes/qdatapane.h"
#include "program/panes/qinspdlg.h"

namespace {

const char* kProgram =
    "matrix m[1000, 1000] : 0\n"
    "FOR i = 1 TO 60 DO m = m + 1\n";

void runProgram(benchmark::State& state, bool watched, bool lineSlices) {
    qHeadlessUI ui(nullptr);
    qUIScope scope(ui);
    zApp& app = zApp::instance();
    // Without this the C library hands the freed matrices back to the system
    // and faults them in again on every assignment - a cost of the
    // allocator, not of the run, that a dialog's allocations at the top of
    // the heap happen to hide. Every variant runs with the same setting.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    {
        // The toolkit's first dialog loads fonts and styles, and the first
        // run warms the allocator and the value pools: neither is timed.
        qInspDlg warm(nullptr, nullptr, nullptr, nullptr, "bench.tav", [] { return 0; });
        qProc proc(nullptr);
        qMessageLog log;
        qStringCharSource source(kProgram);
        proc.compile(&source, &log, nullptr, nullptr);
        if (proc.exModule) {
            qLinker::linkModule(*proc.exModule, nullptr, true);
            qLinker::resetRunState(*proc.exModule, true);
            qPlainDraft draft;
            qExecutor ex(&draft, nullptr, nullptr);
            ex.startRun(proc.exModule, ".");
            int runState = 0;
            while (ex.execute(0, &runState) >= 0 && runState != 3) {
            }
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        qProc proc(nullptr);
        qMessageLog log;
        qStringCharSource source(kProgram);
        proc.compile(&source, &log, nullptr, nullptr);
        if (!proc.exModule) {
            state.SkipWithError("the program did not compile");
            return;
        }
        qLinker::linkModule(*proc.exModule, nullptr, true);
        qLinker::resetRunState(*proc.exModule, true);
        qPlainDraft draft;
        qExecutor ex(&draft, nullptr, nullptr);
        ex.startRun(proc.exModule, ".");
        bool ended = false;
        int result = 0;
        app.addIdleTask(&ex, [&] {
            int runState = 0;
            if (lineSlices) ex.yieldRequest = 1;
            result = ex.execute(0, &runState);
            ex.inspectedInstance = ex.currentInstance;
            if (result < 0 || runState == 3) ended = true;
            return 1;
        });
        std::unique_ptr<qInspDlg> inspector;
        if (watched) {
            inspector = std::make_unique<qInspDlg>(nullptr, &ex, proc.exModule->main(), "m", "bench.tav",
                                                   [] { return 0; });
            inspector->setRunning(true);
            // An inspector is on the screen long before the run: its window
            // has been painted.
            inspector->updateWindow();
            inspector->dataPane->updateWindow();
        }
        state.ResumeTiming();
        while (!ended) app.runIdleRound();
        state.PauseTiming();
        app.removeIdleTask(&ex);
        if (watched && inspector->lengthLabel->label() != "1000x1000") state.SkipWithError("not watched");
        const qVar* m = proc.exModule->main()->findVariable("m", true);
        const uint32_t origin[1] = {0};
        qData* row = m && m->data ? qRowAt(m->data, origin, 1) : nullptr;
        if (result != 0 || !row || row->realAt(0) != 60.0) {
            std::fprintf(stderr, "result %d m %p row %p value %g\n", result, (const void*)m, (void*)row,
                         row ? row->realAt(0) : -1.0);
            state.SkipWithError("the loop did not run to its end");
            return;
        }
        inspector.reset();
        state.ResumeTiming();
    }
}

void BM_RunLineSlices(benchmark::State& s) { runProgram(s, false, true); }
void BM_RunLineSlicesWatched(benchmark::State& s) { runProgram(s, true, true); }
void BM_RunSlices(benchmark::State& s) { runProgram(s, false, false); }
void BM_RunSlicesWatched(benchmark::State& s) { runProgram(s, true, false); }

BENCHMARK(BM_RunLineSlices)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunLineSlicesWatched)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunSlices)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunSlicesWatched)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

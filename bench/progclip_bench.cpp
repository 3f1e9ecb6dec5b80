// A paste of one long line of plain text into the program editor (a module
// pane, lines of at most 500 characters): the line wraps onto new lines of
// the room each has left. 2, 4 and 100 MB, on a real pane shown offscreen,
// from the paste to the editor holding the text (undo step and caret
// included, the paint that follows left out).
// Run in a Release build: QT_QPA_PLATFORM=offscreen bench/progclip_bench
//
// Figures (Release, offscreen, 8 cores shared by some 40 busy processes),
// one paste each:
//   before, a search for the line's end after every wrap: 2 MB 1 s,
//     4 MB 6 s, 100 MB not ended after minutes;
//   after, the line's end found once: 2 MB 0.07 s, 4 MB 0.01 s (warm),
//     100 MB 3.0 s (209,716 lines).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "editor_bench_util.h"
#include "editors/panes/qprogeditor.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zfont.h"
#include "platform/qui.h"

namespace {

zFont& benchFont() {
    static zFont font("Courier New", -13);
    return font;
}

void BM_PasteOneLongLine(benchmark::State& state) {
    const size_t bytes = size_t(state.range(0)) << 20;
    std::string text(bytes, 'x');
    for (size_t i = 0; i < bytes; i += 7) text[i] = char('a' + i % 26);
    qProgEditor::options().screenFont = &benchFont();
    qProgEditor::options().keywordFont = &benchFont();
    // The box that says the long line was wrapped is answered at once.
    qHeadlessUI ui(nullptr);
    qUIScope scope(ui);
    for (auto _ : state) {
        state.PauseTiming();
        auto ed = std::make_unique<qProgEditor>(nullptr, nullptr, 0, 500, 0);
        ed->setClientSize(800, 600);
        showExposed(ed->widget());
        state.ResumeTiming();
        ed->pasteText(text);
        benchmark::DoNotOptimize(ed->lineCount());
        state.PauseTiming();
        if (ed->lineCount() < int(bytes / 500)) state.SkipWithError("the paste did not arrive whole");
        ed.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_PasteOneLongLine)->Arg(2)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    zApp::instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

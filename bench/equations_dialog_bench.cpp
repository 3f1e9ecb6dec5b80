// The equation dialog offscreen, its pane 800 x 400, on an equation of 200
// positions: one keystroke from the key event to painted pixels at zoom 2
// and 4, beside its peer - the same typing step, layout and paint run on
// the writer into a bitmap of the pane's size, without the pane - and the
// dialog opened on the equation to its first painted pane. Each keystroke
// types a letter in the middle of the equation; the letter is taken out
// again outside the timing, so every keystroke meets 200 positions.
//
// Run in a gcc Release build: QT_QPA_PLATFORM=offscreen ./equations_dialog_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "equations/display/qeqeditor.h"
#include "equations/panes/qeqdialog.h"
#include "equations/panes/qeqpane.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zpane.h"
#include "tests/equations/eqtext_builder.h"
#include "tests/equations_display/eqdisplay_helpers.h"
#include "bench/equations_dialog_bench_util.h"

// Qt after the document model: its qRgb function would hide the model's
// colour record.
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kPositions = 200;

struct Fixture {
    eqdisp::EqDoc doc;
    std::vector<uint8_t> record;
    Fixture() {
        using eqtest::Text;
        const Text t = eqtest::equation({Text().letters(std::string(kPositions - 5, 'x'))});
        record = eqtest::record(t, eqtest::defaultRuns(t.size()));
    }
    std::unique_ptr<qEqWriter> writer(int zoom) { return eqbench::writerOn(doc, record, zoom); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_KeystrokeInPane(benchmark::State& state) {
    const int zoom = int(state.range(0));
    auto w = fixture().writer(zoom);
    eqbench::inDialog(*w, [&](qEqDialog& d) {
        eqbench::sizePane(d, 800, 400);
        qEqPane* pane = d.pane();
        QWidget* keys = pane->widget();
        eqbench::caretToMiddle(*w, kPositions);
        pane->refresh();
        pane->updateWindow();
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            QTest::keyClick(keys, 'a');
            pane->updateWindow();
            state.SetIterationTime(eqbench::since(t0));
            // Back to 200 positions, untimed.
            w->caret = int16_t(w->caret - 1);
            w->deleteChars(1);
            pane->refresh();
            pane->updateWindow();
        }
        const zRect c = pane->clientRect();
        state.counters["pane_w"] = c.width();
        state.counters["pane_h"] = c.height();
    });
}
BENCHMARK(BM_KeystrokeInPane)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The peer: the typing step, layout and paint into an 800 x 400 bitmap.
void BM_KeystrokeOnWriter(benchmark::State& state) {
    const int zoom = int(state.range(0));
    auto w = fixture().writer(zoom);
    zBitmap bitmap(800, 400);
    zBitmapDisplay display(bitmap);
    eqbench::measureAndPaintOn(*w, display);
    eqbench::caretToMiddle(*w, kPositions);
    w->layout();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        w->beginEditStep(43);
        w->insertVariable('a');
        w->layout();
        display.acquire();
        display.fillRect(zRect{0, 0, 800, 400}, zRGB(255, 255, 255));
        w->paint();
        display.release();
        state.SetIterationTime(eqbench::since(t0));
        w->caret = int16_t(w->caret - 1);
        w->deleteChars(1);
        w->layout();
    }
}
BENCHMARK(BM_KeystrokeOnWriter)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMicrosecond);

// From the dialog's construction to the first paint of its pane.
void BM_OpenToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        auto w = fixture().writer(2);
        const auto t0 = std::chrono::steady_clock::now();
        double spent = 0;
        eqbench::inDialog(*w, [&](qEqDialog& d) {
            if (d.pane()->paintCount() == 0) d.pane()->updateWindow();
            spent = eqbench::since(t0);
        });
        state.SetIterationTime(spent);
    }
}
BENCHMARK(BM_OpenToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    zApp::instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

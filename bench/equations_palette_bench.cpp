// The equation dialog's palettes offscreen, the pane 800 x 400 (as near as
// the dialog's panel lets it: 918 x 397 offscreen), on an
// equation of 200 positions: a click on the stacked-fraction cell from the
// button's release to painted pixels (the page's highlight taken off, the
// fraction inserted, the pane laid out and painted), beside its peer - the
// same insertion through the writer followed by one layout and one paint
// into a bitmap of the pane's size - and a highlight moving between two
// cells while the button is held: its cost, the page's paints per move and
// the pixels they cover (two cells of 21 x 22 are 924). Each insertion is
// taken back outside the timing, so every click meets 200 positions. The
// argument picks the equation: 0 one long row, whose scroll range the
// fraction changes; 1 five rows that fit the pane.
//
// Run in a gcc Release build: QT_QPA_PLATFORM=offscreen ./equations_palette_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "equations/display/qeqeditor.h"
#include "equations/panes/qeqdialog.h"
#include "equations/panes/qeqpalettepictures.h"
#include "equations/panes/qeqpane.h"
#include "equations/panes/qeqtabctrl.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqtemplatecode.h"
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
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kPositions = 200;

// Two equations of 200 positions: one row of letters, wider than the pane,
// whose horizontal scroll range the fraction changes (so that the pane's
// scroll bar is repainted too), and five rows of letters that fit the pane
// before and after, so that the scroll bars stay as they are.
struct Fixture {
    eqdisp::EqDoc doc;
    std::vector<uint8_t> records[2];
    Fixture() {
        using eqtest::Text;
        const Text wide = eqtest::equation({Text().letters(std::string(kPositions - 5, 'x'))});
        records[0] = eqtest::record(wide, eqtest::defaultRuns(wide.size()));
        std::vector<Text> rows;
        for (int n : {37, 37, 37, 38, 38}) rows.push_back(Text().letters(std::string(std::size_t(n), 'x')));
        const Text fitting = eqtest::equation(rows);
        if (fitting.size() != kPositions) std::abort();
        records[1] = eqtest::record(fitting, eqtest::defaultRuns(fitting.size()));
    }
    std::unique_ptr<qEqWriter> writer(int which = 0) { return eqbench::writerOn(doc, records[which], 2); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

QPoint centreOf(qEqTabCtrl* p, int row, int column) {
    const zPoint c = p->cellCentre(row, column);
    return QPoint(c.x, c.y);
}

void moveHeld(QWidget* s, QPoint p) {
    QMouseEvent move(QEvent::MouseMove, p, s->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &move);
}

// The five pictures drawn at their first use (once per run: they are kept).
void BM_PalettePicturesFirstUse(benchmark::State& state) {
    qEqTemplates* templates = fixture().doc.service->templates();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int tab : {2, 3, 4, 5, 6})
            if (!palettePicture(tab, templates)) std::abort();
        state.SetIterationTime(eqbench::since(t0));
    }
    state.counters["pictures"] = palettePicturesDrawn();
}
BENCHMARK(BM_PalettePicturesFirstUse)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PaletteClickInPane(benchmark::State& state) {
    auto w = fixture().writer(int(state.range(0)));
    if (w->textLength() != kPositions) std::abort();
    eqbench::inDialog(*w, [&](qEqDialog& d) {
        eqbench::sizePane(d, 800, 400);
        qEqPane* pane = d.pane();
        qEqTabCtrl* palette = d.palette();
        QWidget* s = zPaneSurface(palette);
        const QPoint fraction = centreOf(palette, 1, 0);
        eqbench::caretToMiddle(*w, kPositions);
        pane->refresh();
        pane->updateWindow();
        for (auto _ : state) {
            QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, fraction);
            const auto t0 = std::chrono::steady_clock::now();
            QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, fraction);
            pane->updateWindow();
            state.SetIterationTime(eqbench::since(t0));
            // Back to 200 positions, untimed.
            w->undo();
            pane->refresh();
            pane->updateWindow();
            if (w->textLength() != kPositions) std::abort();
        }
        const zRect c = pane->clientRect();
        state.counters["pane_w"] = c.width();
        state.counters["pane_h"] = c.height();
    });
}
BENCHMARK(BM_PaletteClickInPane)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The peer: the insertion in a step, one layout and one paint of the
// whole 800 x 400 area.
void BM_PaletteInsertOnWriter(benchmark::State& state) {
    auto w = fixture().writer(int(state.range(0)));
    zBitmap bitmap(800, 400);
    zBitmapDisplay display(bitmap);
    eqbench::measureAndPaintOn(*w, display);
    eqbench::caretToMiddle(*w, kPositions);
    w->layout();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        w->beginEditStep(0);
        w->insertTemplate(EQT_FRACTION, 1, 0, 0, nullptr);
        w->endEditStep();
        w->layout();
        display.acquire();
        display.fillRect(zRect{0, 0, 800, 400}, zRGB(255, 255, 255));
        w->paint();
        display.release();
        state.SetIterationTime(eqbench::since(t0));
        w->undo();
        w->layout();
        if (w->textLength() != kPositions) std::abort();
    }
}
BENCHMARK(BM_PaletteInsertOnWriter)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The highlight moving between two neighbouring cells with the button held.
void BM_HighlightMove(benchmark::State& state) {
    auto w = fixture().writer();
    eqbench::inDialog(*w, [&](qEqDialog& d) {
        eqbench::sizePane(d, 800, 400);
        qEqTabCtrl* palette = d.palette();
        QWidget* s = zPaneSurface(palette);
        const QPoint a = centreOf(palette, 1, 0), b = centreOf(palette, 1, 1);
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, a);
        palette->updateWindow();
        const int paintsBefore = palette->paintCount();
        palette->clearPaintLog();
        int64_t moves = 0;
        bool toB = true;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            moveHeld(s, toB ? b : a);
            state.SetIterationTime(eqbench::since(t0));
            toB = !toB;
            ++moves;
        }
        int64_t pixels = 0;
        for (const zRect& r : palette->paintedRects()) pixels += int64_t(r.width()) * r.height();
        state.counters["paints_per_move"] = double(palette->paintCount() - paintsBefore) / double(moves);
        state.counters["pixels_per_move"] = double(pixels) / double(moves);
        // Released away from the cells: nothing is inserted.
        moveHeld(s, QPoint(1, 1));
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        if (w->textLength() != kPositions) std::abort();
    });
}
BENCHMARK(BM_HighlightMove)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    zApp::instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

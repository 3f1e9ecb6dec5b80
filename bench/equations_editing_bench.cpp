// Equation editing on the real fonts, an equation of 2,000 positions (a
// row of variable names, digits, operators and fractions) at zoom 2 on the
// 96-dpi screen: a size over the whole row with its relayout (under 2 ms),
// Undo and Redo of it each with its relayout (under 2 ms each), and a
// 1,000-position fragment pasted into it with its relayout (under 5 ms);
// each beside the peer of the same run, building the layout tree from the
// text and laying it out once (each within 3x of it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "equations/display/qeqeditor.h"
#include "equations/qeqdlg.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqtemplatecode.h"
#include "equations/qequationrecord.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "platform/qt/zdisplay.h"
#include "tests/equations_display/eqobject_helpers.h"

namespace {

constexpr int kPositions = 2000;

// The Size box: 18 points.
class SizeDialog : public eqobj::StandInDialog {
public:
    int size() override { return 18; }
    int italic() override { return -1; }
};

struct Setup {
    qDocInfo info;
    zMeasureDisplay screen;
    std::unique_ptr<qEqEditor> service;
    SizeDialog dialog;
    qTape record;
    std::vector<unsigned char> fragment;
    Setup() {
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        attachDocumentDisplays(info, &screen);
        info.xScale = info.yScale = 96 / 25.4;
        service = std::make_unique<qEqEditor>();
        qTape empty;
        qEqWriter w(empty, service->templates(), &info);
        // "xy+12" and a fraction a/bc, over and over.
        for (int i = 0; w.textLength() < kPositions - 10; ++i) {
            if (i % 10 == 9) {
                w.insertTemplate(EQT_FRACTION, 1, 0, 0, nullptr);
                w.insertVariable('a');
                w.moveDown();
                w.insertVariable('b');
                w.insertVariable('c');
                w.moveToSlotEnd(0);
            } else {
                for (char c : {'x', 'y'}) w.insertVariable(c);
                w.insertOperator('+');
                for (char c : {'1', '2'}) w.insertDigit(c);
            }
        }
        writeEquationRecord(record, w);
        // A stretch of about 1,000 positions from the row's start, ending
        // before a fraction.
        int to = 3;
        while (to < 1003) {
            if (w.kindAt(to) != 30) {
                ++to;
                continue;
            }
            for (int depth = 0;; ++to) {
                depth += w.kindAt(to) == 30 ? 1 : w.kindAt(to) == 31 ? -1 : 0;
                if (depth == 0) break;
            }
            ++to;
        }
        qTape block;
        w.writeClipBlock(block, 3, to);
        fragment.assign(block.buffer(), block.buffer() + block.position());
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

std::unique_ptr<qEqWriter> editor() {
    Setup& s = setup();
    auto w = std::make_unique<qEqWriter>(s.record, s.service->templates(), &s.info);
    if (!w->isValid() || w->textLength() < kPositions - 10) std::abort();
    w->measureDisplay = w->paintDisplay = &s.screen;
    w->xPixelsPerMm = w->yPixelsPerMm = 96 / 25.4;
    w->zoom = 2;
    w->dialog = &s.dialog;
    w->buildSymbolMetrics();
    w->layout();
    return w;
}

double since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The peer: the tree built from the text and laid out once.
double rebuildAndLayout(qEqWriter& w) {
    const int keep = w.caret;
    const auto t = std::chrono::steady_clock::now();
    w.rebuildTree(keep);
    w.caret = int16_t(keep);
    w.relayoutNeeded = 1;
    w.layout();
    return since(t);
}

void BM_SizeUndoRedo(benchmark::State& state) {
    double apply = 0, undo = 0, redo = 0, peer = 0;
    for (auto _ : state) {
        auto w = editor();
        w->tree->locate(*w, 3);
        w->caret = 3;
        w->selAnchor = 3;
        w->selEnd = w->textLength() - 2;
        auto t = std::chrono::steady_clock::now();
        w->beginEditStep(0);
        if (!w->applySize()) std::abort();
        w->endEditStep();
        w->layout();
        const double a = since(t);
        t = std::chrono::steady_clock::now();
        if (w->undoStep() <= 0) std::abort();
        w->layout();
        const double u = since(t);
        t = std::chrono::steady_clock::now();
        if (w->redoStep() <= 0) std::abort();
        w->layout();
        const double r = since(t);
        const double p = rebuildAndLayout(*w);
        apply += a;
        undo += u;
        redo += r;
        peer += p;
        state.SetIterationTime(a);
        w->dialog = nullptr;
    }
    const double n = double(state.iterations());
    state.counters["positions"] = kPositions;
    state.counters["apply_ms"] = 1e3 * apply / n;
    state.counters["undo_ms"] = 1e3 * undo / n;
    state.counters["redo_ms"] = 1e3 * redo / n;
    state.counters["peer_ms"] = 1e3 * peer / n;
    state.counters["apply_x_peer"] = apply / peer;
    state.counters["undo_x_peer"] = undo / peer;
    state.counters["redo_x_peer"] = redo / peer;
}
BENCHMARK(BM_SizeUndoRedo)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PasteFragment(benchmark::State& state) {
    const std::vector<unsigned char>& block = setup().fragment;
    double paste = 0, peer = 0;
    int fragment = 0;
    for (auto _ : state) {
        auto w = editor();
        const int before = w->textLength();
        w->tree->locate(*w, 3);
        w->caret = 3;
        const auto t = std::chrono::steady_clock::now();
        w->beginEditStep(0);
        if (!w->pasteClipBlock(block.data(), block.size(), nullptr)) std::abort();
        w->endEditStep();
        w->layout();
        const double a = since(t);
        fragment = w->textLength() - before;
        const double p = rebuildAndLayout(*w);
        paste += a;
        peer += p;
        state.SetIterationTime(a);
        w->dialog = nullptr;
    }
    const double n = double(state.iterations());
    state.counters["fragment"] = fragment;
    state.counters["paste_ms"] = 1e3 * paste / n;
    state.counters["peer_ms"] = 1e3 * peer / n;
    state.counters["paste_x_peer"] = paste / peer;
}
BENCHMARK(BM_PasteFragment)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

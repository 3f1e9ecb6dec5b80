// What a table costs: a 999 x 16 numeric table drawn whole (cell texts by
// the general format, numbers with raised exponents, rules and grid) and
// written as RTF into a file, beside QPainter::drawText of the same cell strings at the
// same places (bench/peers/qttablecells.cpp), and a variable view's
// refresh as a REFRESH pass asks it: marked, its value text made and
// painted. Run in a Release build with QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qrtfout.h"
#include "foundation/qmemory.h"
#include "interp/qalloc.h"
#include "interp/qvar.h"
#include "objects/window/qtable.h"
#include "objects/window/qtextview.h"
#include "platform/qt/zdisplay.h"
#include "values/qdata.h"

void qtPeerDrawCells(benchmark::State& state, const std::vector<std::string>& cells, int columns, int columnWidth,
                     int pitch, int pixelSize, int width, int height);

namespace {

constexpr int kRows = 999, kColumns = 16, kSide = 2000;

struct Doc {
    qDocInfo info;
    zBitmap bitmap{kSide, kSide};
    std::unique_ptr<zBitmapDisplay> display;
    std::vector<qVar*> vars;
    std::unique_ptr<qTable> table;
    Doc() {
        zMeasureDisplay ensureApplication;
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        info.colorTable.setFixedColors(qRgb{0, 0, 0, 0}, qRgb{255, 255, 255, 0});
        display = std::make_unique<zBitmapDisplay>(bitmap);
        attachDocumentDisplays(info, display.get());
        info.xScale = info.yScale = 96 / 25.4;
        table = std::make_unique<qTable>(&info, 1);
        table->columns.resize(kColumns);
        for (int c = 0; c < kColumns; ++c) {
            qVar* v = qVar::allocate();
            int err = 0;
            uint32_t n = kRows;
            v->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
            // Every magnitude band of the general format, exponents too.
            for (uint32_t i = 0; i < n; ++i) v->data->realData()[i] = (i + 1) * std::pow(10.0, c % 8 - 2) / 7.0;
            v->name = qStrDup(("c" + std::to_string(c)).c_str());
            v->flags = VF_PROGRAM;
            vars.push_back(v);
            qTableCol& col = table->columns[std::size_t(c)];
            col.setName(v->name);
            col.title = "c\\sb" + std::to_string(c);
            col.shown = v;
        }
        table->rowsShown = kRows;
        table->ownFlags |= qTable::HGRID;
        table->layout();
    }
    ~Doc() {
        table.reset();
        for (qVar* v : vars) qVar::destroy(v);
    }
};

Doc& doc() {
    static Doc d;
    return d;
}

void BM_TablePaint999x16(benchmark::State& state) {
    Doc& d = doc();
    qDrawTarget target{d.display.get(), {0, 0, kSide, kSide}, false};
    d.display->acquire();
    for (auto _ : state) {
        d.table->markForRefresh();
        d.table->paint(0, d.table->currentHeight, d.table->currentWidth, d.table->currentHeight, 0, target, 0);
    }
    d.display->release();
}
BENCHMARK(BM_TablePaint999x16)->Unit(benchmark::kMillisecond);

void BM_TableRtf999x16(benchmark::State& state) {
    Doc& d = doc();
    // As an export writes it: through the stream's buffer into a file.
    std::FILE* sink = std::fopen("/dev/null", "wb");
    for (auto _ : state) {
        qRtfOut out(sink);
        d.table->writeRtf(out);
        out.flush();
        benchmark::DoNotOptimize(out.position());
    }
    std::fclose(sink);
}
BENCHMARK(BM_TableRtf999x16)->Unit(benchmark::kMillisecond);

// The peer: the same strings, right-aligned at the same pitch.
void BM_QPainterDrawTextCells(benchmark::State& state) {
    Doc& d = doc();
    std::vector<std::string> cells;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const qTableCol& col = d.table->columns[std::size_t(c)];
            const qCellText t = d.table->cellText(col, *col.shown->data, uint32_t(r));
            cells.push_back(t.real);
        }
    const int columnWidth = d.table->currentWidth / kColumns;
    const int pitch = int(d.table->rowHeight * d.info.yScale);
    qtPeerDrawCells(state, cells, kColumns, columnWidth, pitch, qDocInfo::pointsToPixels(10, d.info.yScale), kSide,
                    kSide);
}
BENCHMARK(BM_QPainterDrawTextCells)->Unit(benchmark::kMillisecond);

// A REFRESH pass over a live variable view whose variable changed: marked,
// its value text made again and painted on the screen's bitmap.
void BM_VariableViewRefresh(benchmark::State& state) {
    Doc& d = doc();
    qText view(&d.info, 1);
    view.name = "c0";
    view.shown = d.vars[0];
    int pw = 0, pa = 0, pd = 0, dw = 0, dd = 0;
    view.computeExtents(pw, pa, pd, dw, dd);
    qDrawTarget target{d.display.get(), {0, 0, kSide, kSide}, true};
    d.display->acquire();
    double x = 1;
    for (auto _ : state) {
        d.vars[0]->data->setReal(x += 0.25);
        d.vars[0]->flags |= VF_CHANGED_VIEWS;
        view.markForRefresh();
        view.paint(10, 40, dw, view.currentHeight, dd, target, 0);
        view.clearVariableChanges();
    }
    d.display->release();
    view.shown = nullptr;
}
BENCHMARK(BM_VariableViewRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Equations laid out and painted whole, on the real fonts: a row of 200
// characters (variable names, digits, operators) laid out and painted into
// a 96-dpi image at zoom 2, as the equation pane draws it, beside a plain
// QPainter loop drawing the same runs at the same places (the peer; within
// 2x); and the service's layout of a 50-position equation for a document -
// the writer built from its record, both layouts (screen and 600-dpi
// printer) with the big-symbol tables cached (under 0.5 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "equations/display/qeqeditor.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zdisplay.h"

struct qtPeerRun {
    int x, top;
    std::string bytes;
    std::string face;
    int pixels;
    bool italic, bold;
};
void qtPeerDrawRuns(benchmark::State& state, const std::vector<qtPeerRun>& runs, int width, int height);

namespace {

struct Setup {
    qDocInfo info;
    zMeasureDisplay screen;
    std::unique_ptr<qEqEditor> service;
    Setup() {
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        attachDocumentDisplays(info, &screen);
        info.xScale = info.yScale = 96 / 25.4;
        service = std::make_unique<qEqEditor>();
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// A record of one row typed as "xy+12sin=" over and over up to `length`
// characters.
qTape& rowRecord(int length) {
    static std::vector<std::unique_ptr<qTape>> made(512);
    std::unique_ptr<qTape>& tape = made[size_t(length)];
    if (tape) return *tape;
    qTape empty;
    qEqWriter w(empty, setup().service->templates(), &setup().info);
    w.caret = 3;  // in the empty row
    const char* pattern = "vxvyo+d1d2vsvivnvxo=";
    for (int n = 0; n < length;)
        for (const char* p = pattern; *p && n < length; p += 2, ++n) {
            if (*p == 'v') w.insertVariable(p[1]);
            else if (*p == 'o') w.insertOperator(p[1]);
            else w.insertDigit(p[1]);
        }
    tape = std::make_unique<qTape>();
    writeEquationRecord(*tape, w);
    return *tape;
}

// Keeps what painting drew, for the peer.
class RunLog : public zBitmapDisplay {
public:
    std::vector<qtPeerRun> runs;
    explicit RunLog(zBitmap& b) : zBitmapDisplay(b) {}
    void textOut(int x, int y, std::string_view t) override {
        const zFont& f = font();
        runs.push_back({x, y, std::string(t), f.faceName(), f.pixelSize(), f.italic(), f.weight() >= 600});
        zBitmapDisplay::textOut(x, y, t);
    }
};

constexpr int kWidth = 3000, kHeight = 80;

std::unique_ptr<qEqWriter> paneWriter(zDisplay& display) {
    auto w = std::make_unique<qEqWriter>(rowRecord(200), setup().service->templates(), &setup().info);
    w->measureDisplay = w->paintDisplay = &display;
    w->xPixelsPerMm = w->yPixelsPerMm = 96 / 25.4;
    w->zoom = 2;
    w->buildSymbolMetrics();
    return w;
}

void BM_Row200LayoutAndPaintZoom2(benchmark::State& state) {
    zBitmap image(kWidth, kHeight, zRGB(255, 255, 255));
    zBitmapDisplay display(image);
    display.setBackMode(zBackMode::Transparent);
    auto w = paneWriter(display);
    display.acquire();
    for (auto _ : state) {
        w->layout();
        w->paint();
    }
    display.release();
    state.counters["characters"] = 200;
    state.counters["width"] = w->tree->root->right;
}
BENCHMARK(BM_Row200LayoutAndPaintZoom2)->Unit(benchmark::kMicrosecond);

void BM_Row200QtPeer(benchmark::State& state) {
    zBitmap image(kWidth, kHeight, zRGB(255, 255, 255));
    RunLog display(image);
    display.setBackMode(zBackMode::Transparent);
    auto w = paneWriter(display);
    w->layout();
    display.acquire();
    w->paint();
    display.release();
    state.counters["runs"] = double(display.runs.size());
    qtPeerDrawRuns(state, display.runs, kWidth, kHeight);
}
BENCHMARK(BM_Row200QtPeer)->Unit(benchmark::kMicrosecond);

void BM_LayoutInDisplay50(benchmark::State& state) {
    qTape& record = rowRecord(45);  // 45 characters and the 5 marks
    qEqDocExtents ext;
    setup().info.lastFontPoints = 12;
    setup().service->layoutInDisplay(record, &setup().info, ext);  // the tables cached
    for (auto _ : state) {
        setup().service->layoutInDisplay(record, &setup().info, ext);
        benchmark::DoNotOptimize(ext.printerWidth);
    }
    state.counters["positions"] = 50;
    state.counters["printerWidth"] = ext.printerWidth;
}
BENCHMARK(BM_LayoutInDisplay50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// What a graph's tick labels and titles cost: measuring and drawing a
// number with a raised exponent (fonts from the views' cache) beside
// QPainter::drawText of the same text into the same kind of image, and
// measuring a label of three runs. Run in a Release build with
// QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include <memory>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "objects/window/qlabeldraw.h"
#include "objects/window/qnumberdraw.h"
#include "platform/qt/zdisplay.h"

void qtPeerDrawText(benchmark::State& state, const char* text, int pixelSize);

namespace {

struct Doc {
    qDocInfo info;
    zBitmap bitmap{300, 100};
    std::unique_ptr<zBitmapDisplay> display;
    Doc() {
        zMeasureDisplay ensureApplication;
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        display = std::make_unique<zBitmapDisplay>(bitmap);
        attachDocumentDisplays(info, display.get());
    }
};

Doc& doc() {
    static Doc d;
    return d;
}

const qObjectFont kFont{0, 1, 10};  // Arial 10 pt

void BM_MeasureNumber(benchmark::State& state) {
    Doc& d = doc();
    for (auto _ : state) benchmark::DoNotOptimize(measureNumber(d.info, kFont, "1.23E+05"));
}
BENCHMARK(BM_MeasureNumber);

void BM_DrawAlignedNumber(benchmark::State& state) {
    Doc& d = doc();
    // Tick labels are drawn over the plot without filling their cells, as
    // the peer draws.
    d.display->setBackMode(zBackMode::Transparent);
    d.display->acquire();
    for (auto _ : state) benchmark::DoNotOptimize(drawAlignedNumber(d.info, *d.display, kFont, 150, 40, 2, "1.23E+05"));
    d.display->release();
}
BENCHMARK(BM_DrawAlignedNumber);

// The peer: Qt drawing the plain text of the number (bench/peers/), font
// made once, at the pixel size of 10 points on the 96-dpi bitmap.
void BM_QPainterDrawText(benchmark::State& state) {
    Doc& d = doc();
    qtPeerDrawText(state, "1.23E+05", qDocInfo::pointsToPixels(kFont.size, d.info.yScale));
}
BENCHMARK(BM_QPainterDrawText);

void BM_MeasureLabelThreeRuns(benchmark::State& state) {
    Doc& d = doc();
    for (auto _ : state) benchmark::DoNotOptimize(measureLabelText(d.info, kFont, 0, "Amplitude \\b x\\sp2"));
}
BENCHMARK(BM_MeasureLabelThreeRuns);

}  // namespace

BENCHMARK_MAIN();

// What painting an image costs: a 1000 x 1000 matrix at zoom 1 (a full
// paint into a new cached bitmap, a refresh of the image area alone, and
// the pixels alone) beside a plain loop mapping the same values through a
// 256-entry table into a QImage; a 4096 x 4096 matrix at zoom -4 (sums of
// 4 x 4 blocks). bench/image_vs_matplotlib.sh times matplotlib's imshow
// with set_data and canvas.draw() of the same matrix. Run in a Release
// build with QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "interp/qalloc.h"
#include "interp/qvar.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zpane.h"
#include "values/qdata.h"
#include "views/window/qimage.h"

void qtPeerMapImage(benchmark::State& state, const std::vector<const double*>& rows, int width, double from,
                    double to);

namespace {

// A document at 96 dpi whose image of an n x n matrix is shown by a window.
struct ImageScene {
    qDocInfo info;
    zBitmap bitmap{64, 64};
    std::unique_ptr<zBitmapDisplay> display;
    std::unique_ptr<zPane> pane;
    std::unique_ptr<qImage> image;
    qVar* m = nullptr;
    ImageScene(int n, int zoom) {
        zMeasureDisplay ensureApplication;
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        info.colorTable.setFixedColors(qRgb{0, 0, 0, 0}, qRgb{255, 255, 255, 0});
        display = std::make_unique<zBitmapDisplay>(bitmap);
        attachDocumentDisplays(info, display.get());
        info.xScale = info.yScale = 96 / 25.4;
        pane = std::make_unique<zPane>(nullptr);
        m = qVar::allocate();
        int err = 0;
        uint32_t dims[2] = {uint32_t(n), uint32_t(n)};
        m->initShaped(VK_VARIABLE, VT_REAL, 2, dims, &err);
        m->name = qStrDup("m");
        m->flags = VF_PROGRAM;
        for (int r = 0; r < n; ++r) {
            double* p = m->data->elementAt(uint32_t(r))->realData();
            for (int c = 0; c < n; ++c) p[c] = std::sin(r * 0.01) * std::cos(c * 0.013) + (r + c) * 1e-4;
        }
        image = std::make_unique<qImage>(&info, 1);
        image->binding.setImageName("m");
        image->binding.bound[qImageTrace::IMAGE] = m;
        image->zoom = int16_t(zoom);
        image->updatePixelsPerElement();
        image->windowWidth = image->windowHeight = zoom > 0 ? n * zoom : n / -zoom;
        image->computeScales(1);
        paint(false);
    }
    ~ImageScene() {
        image.reset();
        qVar::destroy(m);
    }
    void paint(bool refreshOnly) {
        int pw = 0, pa = 0, pd = 0, dw = 0, dd = 0;
        image->computeExtents(pw, pa, pd, dw, dd);
        zWinDisplay& w = pane->windowDisplay();
        const int width = image->pixelWidth(&w), height = image->pixelHeight(&w);
        qDrawTarget target{&w, {0, 0, 8000, 8000}, refreshOnly};
        image->paint(0, height, width, height, 0, target, 0);
    }
    std::vector<const double*> rows() const {
        std::vector<const double*> out;
        for (uint32_t r = 0; r < m->extent(0); ++r) out.push_back(m->data->elementAt(r)->realData());
        return out;
    }
};

void BM_ImageFullPaint1000Zoom1(benchmark::State& state) {
    ImageScene s(1000, 1);
    for (auto _ : state) {
        s.image->cachedBitmap.reset();
        s.image->changedParts = 0x0F;
        s.image->markForRefresh();
        s.paint(false);
    }
}
BENCHMARK(BM_ImageFullPaint1000Zoom1)->Unit(benchmark::kMillisecond);

// New data, X and Y unchanged: the image area alone (scope 2).
void BM_ImageRefresh1000Zoom1(benchmark::State& state) {
    ImageScene s(1000, 1);
    for (auto _ : state) {
        s.image->changedParts = qImage::MATRIX_STALE;
        s.image->qObject::markForRefresh();
        s.paint(true);
    }
    // Only the image area was redrawn, or this measured something else.
    // (A counter would break the CSV form image_vs_matplotlib.sh reads:
    // every row there must carry the same counters.)
    if (s.image->redrawScope != 2) state.SkipWithError("the refresh redrew the whole object");
}
BENCHMARK(BM_ImageRefresh1000Zoom1)->Unit(benchmark::kMillisecond);

// The cells alone, straight into the cached bitmap's rows.
void BM_ImagePixels1000Zoom1(benchmark::State& state) {
    ImageScene s(1000, 1);
    zBitmapDisplay d(*s.image->cachedBitmap);
    d.acquire();
    // The range the levels spread over, as a paint of new data finds it.
    s.image->computeValueScale();
    s.image->drawDisplay = &d;
    s.image->directBitmap = s.image->cachedBitmap.get();
    for (auto _ : state) s.image->drawPixels();
    s.image->directBitmap = nullptr;
    d.release();
}
BENCHMARK(BM_ImagePixels1000Zoom1)->Unit(benchmark::kMillisecond);

void BM_QImageTableLoop1000(benchmark::State& state) {
    ImageScene s(1000, 1);
    qtPeerMapImage(state, s.rows(), 1000, double(s.image->valueScale.from), double(s.image->valueScale.to));
}
BENCHMARK(BM_QImageTableLoop1000)->Unit(benchmark::kMillisecond);

void BM_ImageFullPaint4096ZoomMinus4(benchmark::State& state) {
    ImageScene s(4096, -4);
    for (auto _ : state) {
        s.image->cachedBitmap.reset();
        s.image->changedParts = 0x0F;
        s.image->markForRefresh();
        s.paint(false);
    }
}
BENCHMARK(BM_ImageFullPaint4096ZoomMinus4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

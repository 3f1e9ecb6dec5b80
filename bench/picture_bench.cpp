// Pictures of a large photograph and a played sequence, in a Release
// build. A 4000 x 3000 JPEG written first: decoding it with QImageReader
// alone (BM_QImageReaderDecode) beside reading it as a picture
// (BM_PictureReadJpeg: the same decoding and the bitmap it draws with);
// the first paint at 600 x 450 pixels on a window, which makes the cache
// (BM_PictureFirstPaint), and the later paints, which copy it
// (BM_PictureLaterPaint). BM_SequencePlay10s plays a linked sequence of
// three frames in a Report pane through the application's real loop for
// ten seconds and reports the process's CPU seconds (cpu_s) and the frames
// drawn (frames).
// Run: QT_QPA_PLATFORM=offscreen bench/picture_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "docpane/qdocpane.h"
#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "objects/window/qobjectkinds_register.h"
#include "objects/window/qpicture.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zbitmaprows.h"
#include "platform/qui.h"
#include "program/panes/qprogcommands.h"

// Qt last: its qRgb is a function, ours a type.
#include <QImage>
#include <QImageReader>
#include <QTimer>

namespace {

const std::string& photoPath() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "tavpicture_bench_photo.jpg").string();
        zBitmap b(4000, 3000);
        for (int y = 0; y < 3000; ++y) {
            uint32_t* row = zBitmapRowWords(b, y);
            for (int x = 0; x < 4000; ++x)
                row[x] = zBitmapRowWord(zRGB((x * 7 + y) & 255, (x ^ y) & 255, (x * y >> 6) & 255));
        }
        b.save(p);
        return p;
    }();
    return path;
}

// A bitmap display that answers as a window: pictures cache their
// rendering only on one.
class WindowLikeDisplay : public zBitmapDisplay {
public:
    explicit WindowLikeDisplay(zBitmap& b) : zBitmapDisplay(b) { kind_ = zDisplayKind::Window; }
};

struct BenchDoc {
    qDocInfo info;
    zBitmap screen{800, 600};
    std::unique_ptr<WindowLikeDisplay> display;
    BenchDoc() {
        zApp::instance();
        fillFontList();
        enterDefaultDocumentFonts(info.fontTable);
        display = std::make_unique<WindowLikeDisplay>(screen);
        attachDocumentDisplays(info, display.get());
        info.xScale = info.yScale = 96 / 25.4;
        info.pageWidth = 210;
        info.pageHeight = 297;
    }
};

BenchDoc& benchDoc() {
    static BenchDoc* d = new BenchDoc;
    return *d;
}

void BM_QImageReaderDecode(benchmark::State& state) {
    zApp::instance();
    const QString path = QString::fromStdString(photoPath());
    for (auto _ : state) {
        QImageReader reader(path);
        QImage img = reader.read();
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_QImageReaderDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PictureReadJpeg(benchmark::State& state) {
    BenchDoc& d = benchDoc();
    for (auto _ : state) {
        qPicture p(&d.info);
        p.kind = qPicture::BITMAP;
        if (!p.loadBitmapFile(photoPath())) state.SkipWithError("not read");
        benchmark::DoNotOptimize(p.bitmap.get());
    }
}
BENCHMARK(BM_PictureReadJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void paintOnce(qPicture& p, BenchDoc& d) {
    qDrawTarget target{d.display.get(), {0, 0, 800, 600}, false};
    d.display->acquire();
    p.paint(10, 460, 600, 450, 0, target, 0);
    d.display->release();
}

void BM_PictureFirstPaint(benchmark::State& state) {
    BenchDoc& d = benchDoc();
    qPicture p(&d.info);
    p.kind = qPicture::BITMAP;
    p.loadBitmapFile(photoPath());
    for (auto _ : state) {
        p.invalidateCache();
        paintOnce(p, d);
    }
}
BENCHMARK(BM_PictureFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PictureLaterPaint(benchmark::State& state) {
    BenchDoc& d = benchDoc();
    qPicture p(&d.info);
    p.kind = qPicture::BITMAP;
    p.loadBitmapFile(photoPath());
    paintOnce(p, d);
    for (auto _ : state) paintOnce(p, d);
}
BENCHMARK(BM_PictureLaterPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_SequencePlay10s(benchmark::State& state) {
    zApp::instance();
    qHeadlessUI ui(nullptr);
    qUIScope scope(ui);
    registerObjectKinds();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavpicture_bench_frames";
    std::filesystem::create_directories(dir);
    for (int i = 1; i <= 3; ++i) {
        zBitmap frame(160, 120, i == 1 ? zRGB(255, 0, 0) : i == 2 ? zRGB(0, 255, 0) : zRGB(0, 0, 255));
        frame.save((dir / ("frame" + std::to_string(i) + ".bmp")).string());
    }
    for (auto _ : state) {
        auto pane = std::make_unique<qDocPane>(nullptr, "Report");
        pane->show();
        pane->setClientSize(700, 500);
        // The same steps as a user's: text "ab", the caret after "a",
        // Insert Picture linked to the first frame, then the caret put in
        // front of the picture, which selects it.
        const auto settle = [&pane] {
            for (int i = 0; i < 200000 && pane->idleTaskActive; ++i) pane->idleStep();
        };
        pane->suspendRecording();
        pane->insertChars(pane->bodyStart(), 0, "ab", 2);
        pane->resumeRecording();
        pane->relayoutSection(DOC_SECTION_BODY);
        settle();
        pane->clearSelection();
        pane->caretInfo.caretPara = pane->bodyStart();
        pane->caretInfo.caretChar = 1;
        pane->caretInfo.caretLine = -1;
        pane->relocateCaret();
        pane->anchorSelection();
        ui.answerOpenFile((dir / "frame1.bmp").string());
        ui.answerButton(qIDNO);
        pane->onCommand(qCM_INSERT_PICTURE, 0);
        settle();
        pane->clearSelection();
        pane->placeCaretAtPoint(pane->docInfo.leftMargin + 2, pane->paraSpec(pane->bodyStart())->bottom - 1);
        pane->syncObjectAtCaret();
        auto* p = dynamic_cast<qPicture*>(pane->selectedObject);
        if (!p) {
            state.SkipWithError("no picture selected");
            break;
        }
        pane->resetSelectedCounter();
        int frames = 0;
        const int16_t start = p->currentFrame;
        (void)start;
        const double cpu0 = processCpuSeconds();
        QTimer::singleShot(10000, [] { zApp::instance().quit(0); });
        // Frames counted as they are drawn.
        int last = p->currentFrame;
        const int watch = zApp::instance().addTimer(100, 100, [&] {
            if (p->currentFrame != last) {
                ++frames;
                last = p->currentFrame;
            }
        });
        zApp::instance().run();
        zApp::instance().removeTimer(watch);
        state.counters["cpu_s"] = processCpuSeconds() - cpu0;
        state.counters["frames"] = frames;
        pane.reset();
    }
    unregisterObjectKind('P');
}
BENCHMARK(BM_SequencePlay10s)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// Caret navigation and selection in a real 1600 x 1000 document pane at
// 96 dpi with the focus and the application's document bar, on the layout
// benchmarks' text (20 paragraphs a page of mixed fonts, bold runs, tabs
// and fields; 10 pages): an arrow key with the format-bar sync (median and
// slowest of 2,000, with the paints it made and the rows they covered),
// PageDown and a wheel notch (median and slowest of 200 each), and Shift+Down
// extending a selection (the band it repainted against the line's height).
//
// Run in a gcc Release build: QT_QPA_PLATFORM=offscreen ./doceditor_navigate_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/doceditor_bench_util.h"
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocoptions.h"
#include "platform/qkeycodes.h"
#include "platform/qt/zapp.h"
#include "ui/qdocbar.h"
#include "ui/qmdiframe.h"
#include "ui/qpanescroller.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct Stats {
    double median, slowest;
};

Stats stats(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t.back()};
}

constexpr int kModExtended = 1, kModShift = 2;

}  // namespace

int main() {
    zApp::instance();
    qDocEditorEnv& env = docEditorEnv();
    env.dpiX = env.dpiY = 96;
    env.options.viewRuler = 0;
    env.options.viewMargins = 1;

    qMDIAppFrame frame("Tavoret");
    zApp::instance().setMainWindow(&frame);
    frame.resize(1024, 200);
    frame.show();
    qDocBar bar(&frame);
    bar.createStrip();
    bar.enableAll();
    env.docBar = &bar;

    const unsigned paragraphs = 200;
    std::unique_ptr<qDocEditor> ed = makeBenchEditor(paragraphs);
    auto drain = [&] { drainEditor(*ed); };
    const int body = ed->bodyStart();
    ed->relayoutSection(DOC_SECTION_BODY);
    drain();
    ed->setFocus();
    zApp::instance().processEvents();
    for (int i = 0; i < 50; ++i) zApp::instance().runIdleRound();  // the first-click guard and its task
    ed->endFirstClick();
    std::printf("%u paragraphs on %d pages; pane %s the focus\n", paragraphs, ed->pages.pageCount,
                ed->paneHasFocus() ? "has" : "lacks");

    // Arrow keys along the window's first paragraphs, the format bar synced.
    ed->placeCaretAt(body + 2, 0);
    ed->ensureCaretVisible();
    drain();
    std::vector<double> arrow;
    long paints = 0, rows = 0, widest = 0;
    for (int k = 0; k < 2000; ++k) {
        const long before = ed->paints;
        const int key = (k / 200) % 2 ? qVK_LEFT : qVK_RIGHT;
        auto t0 = Clock::now();
        ed->keyAction(key, kModExtended);
        arrow.push_back(ms(t0, Clock::now()));
        paints += ed->paints - before;
        if (ed->paints != before) {
            const zRect& r = ed->paintCtx.draw.paintRect;
            rows += r.bottom - r.top;
            widest = std::max<long>(widest, r.right - r.left);
        }
    }
    Stats a = stats(arrow);
    std::printf("arrow key with bar sync: median %.4f ms, slowest %.3f ms; %.2f paints a key, last paint rows "
                "%.1f a paint, widest %ld px (the caret's rectangle is 4 px wide)\n",
                a.median, a.slowest, double(paints) / 2000, paints ? double(rows) / double(paints) : 0.0, widest);

    // PageDown down the document and back by PageUp; a wheel notch.
    std::vector<double> page, wheel;
    for (int k = 0; k < 200; ++k) {
        const int key = (k / 20) % 2 ? qVK_PRIOR : qVK_NEXT;
        auto t0 = Clock::now();
        ed->keyAction(key, kModExtended);
        zApp::instance().processEvents();
        page.push_back(ms(t0, Clock::now()));
    }
    for (int k = 0; k < 200; ++k) {
        auto t0 = Clock::now();
        ed->sendWheel((k / 20) % 2 ? 120 : -120);
        zApp::instance().processEvents();
        wheel.push_back(ms(t0, Clock::now()));
    }
    Stats p = stats(page), w = stats(wheel);
    std::printf("PageDown/PageUp: median %.3f ms, slowest %.3f ms; wheel notch: median %.3f ms, slowest %.3f ms\n",
                p.median, p.slowest, w.median, w.slowest);

    // Shift+Down from a visible line: each band repainted against the line.
    ed->scroller().scrollToLine(0);
    ed->updateViewOrigin();
    ed->placeCaretAt(body + 1, 0);
    ed->ensureCaretVisible();
    ed->clearSelection();
    drain();
    std::vector<double> shift;
    ed->selectionBands.clear();
    for (int k = 0; k < 10; ++k) {
        auto t0 = Clock::now();
        ed->keyAction(qVK_DOWN, kModExtended | kModShift);
        shift.push_back(ms(t0, Clock::now()));
    }
    Stats sd = stats(shift);
    long bandRows = 0;
    for (const zRect& r : ed->selectionBands) bandRows += r.bottom - r.top;
    const double lineRows = ed->caretHeight;
    std::printf("Shift+Down: median %.3f ms, slowest %.3f ms; %zu bands of %.1f rows on average (caret height %.0f "
                "rows, window %d rows)\n",
                sd.median, sd.slowest, ed->selectionBands.size(),
                ed->selectionBands.empty() ? 0.0 : double(bandRows) / double(ed->selectionBands.size()), lineRows,
                ed->textClientRect().bottom - ed->textClientRect().top);
    env.docBar = nullptr;
    zApp::instance().setMainWindow(nullptr);
    return 0;
}

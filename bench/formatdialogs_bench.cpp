// The format dialogs and Define Styles, offscreen: each of the five
// dialogs built, filled and shown (best and median of 20, the first run
// apart: it makes the fonts), and Define Styles' OK over a document of
// 1,000 pages (20,000 paragraphs, all of style Normal): the rewrite of the
// changed style as one undo step, then the layout it starts continuing in
// idle steps (the step count and the slowest step).
//
// Run in a gcc Release build: QT_QPA_PLATFORM=offscreen ./formatdialogs_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/doceditor_bench_util.h"
#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qformatchardlg.h"
#include "doceditor/editor/qformatpagedlg.h"
#include "doceditor/editor/qformatparadlg.h"
#include "doceditor/editor/qstyledlgs.h"
#include "docmodel/fonts/qdocfonts.h"
#include "platform/qt/zapp.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Builds and shows a dialog (events processed, so that it is laid out and
// painted), then closes it: the time to the shown dialog.
void timeDialog(const char* name, const std::function<qFormDialog*()>& make) {
    std::vector<double> t;
    double first = 0;
    for (int i = 0; i < 21; ++i) {
        const auto t0 = Clock::now();
        std::unique_ptr<qFormDialog> d(make());
        d->layoutNow();
        d->show();
        zApp::instance().processEvents();
        const double elapsed = ms(t0, Clock::now());
        if (i == 0) first = elapsed;
        else t.push_back(elapsed);
    }
    std::sort(t.begin(), t.end());
    std::printf("%-18s built and shown: best %.2f ms, median %.2f ms (first %.2f ms)\n", name, t.front(),
                t[t.size() / 2], first);
}

}  // namespace

int main() {
    zApp::instance();
    fillFontList();
    qDocEditorEnv& env = docEditorEnv();
    env.dpiX = env.dpiY = 96;

    qParaAttr para;
    para.base = qParaAttrBase{0, 0, 6, 0, 0, 10.f, 0.f, 0.f};
    for (int i = 0; i < 10; ++i) para.tabs.setTab(0, 10.0 + 10 * i, 0.1);
    std::unique_ptr<qDocEditor> doc = makeBenchEditor(20);
    drainEditor(*doc);
    qDocInfo& info = doc->docInfo;
    timeDialog("Character Format", [] {
        return new qFormatCharDlg(nullptr, 1, 12, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, -1, 0, 0, 2, 0, 2, false);
    });
    timeDialog("Paragraph Format", [&] { return new qFormatParaDlg(nullptr, para, 0, 25, 185, false, false); });
    timeDialog("Page Format", [] { return new qFormatPageDlg(nullptr, qFormatPageDlg::Values{}, false); });
    timeDialog("Style", [] { return new qFormatStyleDlg(nullptr, 0, false); });
    timeDialog("Define Styles", [&] {
        return new qFormatDefStyleDlg(nullptr, 0, info.styleTable, &info.fontTable, &info.colorTable, false, false);
    });

    // Define Styles' OK on 1,000 pages: Normal's size changes.
    std::unique_ptr<qDocEditor> ed = makeBenchEditor(20000);
    drainEditor(*ed);
    for (int round = 0; round < 3; ++round) {
        qStyleTable styles;
        ed->docInfo.styleTable.copyTo(styles);
        styles.styles[0].chars.size = uint8_t(round % 2 ? 12 : 11);
        const auto t0 = Clock::now();
        ed->defineStylesApply(styles.styles, styles.count);
        const double rewrite = ms(t0, Clock::now());
        int steps = 0;
        double slowest = 0;
        const auto l0 = Clock::now();
        for (;;) {
            const auto s0 = Clock::now();
            const int more = ed->idleStep();
            slowest = std::max(slowest, ms(s0, Clock::now()));
            ++steps;
            if (!more) break;
        }
        std::printf("Define Styles OK over %d pages: rewrite %.2f ms; then %d idle steps, %.0f ms in all, slowest "
                    "step %.2f ms\n",
                    ed->pages.pageCount, rewrite, steps, ms(l0, Clock::now()), slowest);
    }
    return 0;
}

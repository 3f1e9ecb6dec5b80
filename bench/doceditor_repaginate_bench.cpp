// A full repagination of a long Report as the user meets it: the program
// window's Report in the frame of apps/tavoret (its real status bar, the
// pane with the keyboard focus, offscreen at 1400 x 1000), holding the
// layout benchmark's text (20 paragraphs a page of mixed fonts, bold runs,
// tabs and fields) of 1,000, 10,000 and 37,000 pages. The repagination
// runs through the real event loop, one page an idle call, until the wait
// ends; printed: the whole time and its cost a page (best of three, as the
// machine is shared), how many progress texts the status line showed and
// the last of them, and how often the status line's message box painted.
//
// Run in a gcc Release build:
//   QT_QPA_PLATFORM=offscreen bench/doceditor_repaginate_bench [pages ...]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/frame_bench_util.h"
#include "ui/qstatusbar.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

constexpr int kMessagePane = 4;

struct Bench : ReportBench {
    int progressTexts = 0;
    std::string lastProgress;

    explicit Bench(unsigned pages) : ReportBench("tavoret_repaginate_bench") {
        frame.showBars();  // as the shell's start-up shows them
        zApp::instance().processEvents();
        docEditorEnv().statusBar = &frame.statusBar();
        docEditorEnv().statusMessage = [this](const std::string& t) {
            if (t.rfind("Paginating: page ", 0) != 0) return;
            ++progressTexts;
            lastProgress = t;
        };
        if (!fillReport(pages * 20, layoutdoc::makeText)) return;
        settle();
    }
    ~Bench() { docEditorEnv().statusMessage = nullptr; }

    // The real event loop until the editor has no work left.
    void settle() {
        while (report->idleTaskActive || report->waitCursor || report->isBusy()) zApp::instance().processEvents();
        zApp::instance().processEvents();
    }

    // One repagination; its time in ms.
    double repaginate() {
        progressTexts = 0;
        lastProgress.clear();
        const auto t = Clock::now();
        report->repaginate();
        settle();
        return msSince(t);
    }
};

void run(unsigned pages) {
    Bench b(pages);
    if (!b.report) {
        std::printf("%u pages: no Report\n", pages);
        return;
    }
    if (!b.report->hasFocus()) std::printf("(the Report has no keyboard focus: no progress is shown)\n");
    qStatusLine* line = b.frame.statusBar().line();
    double best = 1e30;
    int paints = 0;
    for (int k = 0; k < 3; ++k) {
        const int before = line ? line->itemPaintCount(kMessagePane) : 0;
        best = std::min(best, b.repaginate());
        paints = line ? line->itemPaintCount(kMessagePane) - before : 0;
    }
    const int laid = b.report->pages.pageCount;
    std::printf("%d pages repaginated: %.0f ms, %.1f us a page; %d progress texts (last \"%s\"), %d paints of the "
                "message box\n",
                laid, best, best * 1000 / std::max(laid, 1), b.progressTexts, b.lastProgress.c_str(), paints);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    zApp::instance();
    docEditorEnv().dpiX = docEditorEnv().dpiY = 96;
    std::vector<unsigned> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(unsigned(std::atoi(argv[i])));
    if (sizes.empty()) sizes = {1000, 10000, 37000};
    for (unsigned pages : sizes) run(pages);
    return 0;
}

// The document pane's menu rules as a menu opens, with a document of 1,000
// pages (20,000 paragraphs with attribute codes, fields and captions) as
// the program window's active Report in the frame of apps/tavoret,
// offscreen: the whole of the window's menu update (the window's own
// entries, then the document's rules), with the caret in the text and with
// a selection over the document. The bars' sync of the same pane, which a
// focus change runs, beside it.
// Run in a Release build: QT_QPA_PLATFORM=offscreen bench/docpane_menus_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/doceditor_bench_util.h"
#include "doceditor/editor/qdocoptions.h"
#include "docpane/qdocpane.h"
#include "foundation/qtavinfo.h"
#include "platform/qui.h"
#include "program/panes/qprogramframe.h"

namespace {

constexpr unsigned kParagraphs = 20000;

struct Bench {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    std::string dir = (std::filesystem::temp_directory_path() / "tavoret_docpane_menus_bench").string() + "/";
    qTavInfo info{dir, dir + "Tavoret.ini"};
    bool installed = (installDocumentEditorPanes(), true);
    qProgramFrame frame{info};
    qProgram* p = nullptr;
    qDocPane* report = nullptr;

    Bench() {
        std::filesystem::create_directories(dir);
        frame.resize(1400, 1000);
        frame.show();
        zApp::instance().processEvents();
        p = frame.newProgram();
        if (!p) return;
        report = static_cast<qDocPane*>(p->report);
        p->onDocumentTabSelected(0);
        report->suspendRecording();
        const int body = report->bodyStart();
        for (unsigned i = 0; i < kParagraphs; ++i) {
            // The layout benchmark's text, with a figure caption and a
            // figure number field every tenth paragraph.
            std::string t = layoutdoc::makeText(i);
            if (i % 10 == 0) t += std::string("\x17\x20\x21", 3) + '\0' + std::string("\x0F" "12", 3) + '\0';
            report->insertLine(body + int(i), t.data(), int(t.size()));
        }
        report->resumeRecording();
        report->relayoutSection(DOC_SECTION_BODY);
        drainEditor(*report);
        p->focusPane(report);
        zApp::instance().processEvents();
        drainEditor(*report);
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_MenuRules(benchmark::State& state) {
    Bench& b = bench();
    if (!b.report) {
        state.SkipWithError("no document");
        return;
    }
    b.report->clearSelection();
    if (state.range(0)) b.report->selectAll();
    drainEditor(*b.report);
    for (auto _ : state) b.p->updateMenus();
    state.counters["pages"] = b.report->pages.pageCount;
}
BENCHMARK(BM_MenuRules)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SyncBars(benchmark::State& state) {
    Bench& b = bench();
    if (!b.report) {
        state.SkipWithError("no document");
        return;
    }
    b.report->clearSelection();
    drainEditor(*b.report);
    for (auto _ : state) b.report->syncBars();
}
BENCHMARK(BM_SyncBars)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

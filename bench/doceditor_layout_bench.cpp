// The document editor's incremental layout on the document-model
// benchmarks' document (20 paragraphs a page of mixed fonts, bold runs,
// tabs and fields; 100, 1,000 and 5,000 pages) in a real 1600 x 1000 pane
// at 96 dpi: the steps of a full pagination by idle calls (the first, which
// fills the window, and the slowest later one, a page each), the whole
// pass against a plain breakParagraphLines loop over the same paragraphs
// (best of three each, as the machine is shared: single steps take tens of
// microseconds, so a preempted one shows as a spike of milliseconds), and
// the pass after typing a character on the middle page, which ends by the
// early stop (median and slowest of 200 edits).
//
// Run in a gcc Release build: QT_QPA_PLATFORM=offscreen ./doceditor_layout_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/doceditor_bench_util.h"
#include "bench/layout_doc_text.h"
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocoptions.h"
#include "docmodel/lines/qparalayout.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qstyletable.h"
#include "platform/qt/qfontserver.h"
#include "platform/qt/zapp.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct Bench {
    std::unique_ptr<qDocEditor> ed;

    explicit Bench(unsigned paragraphs) : ed(makeBenchEditor(paragraphs)) {}

    void drain() { drainEditor(*ed); }

    // A whole-body pass by idle steps; the first and slowest later step.
    double paginate(double& first, double& slowest, int& steps, double* median = nullptr) {
        ed->relayoutSection(DOC_SECTION_BODY);
        first = slowest = 0;
        steps = 0;
        std::vector<double> later;
        auto start = Clock::now();
        while (ed->layoutPending || ed->relayoutRequested) {
            auto t0 = Clock::now();
            ed->idleStep();
            double t = ms(t0, Clock::now());
            if (steps == 0) first = t;
            else later.push_back(t);
            ++steps;
        }
        std::sort(later.begin(), later.end());
        if (!later.empty()) slowest = later.back();
        if (median && !later.empty()) *median = later[later.size() / 2];
        double total = ms(start, Clock::now());
        drain();
        return total;
    }

    // The same paragraphs measured and paginated by a plain loop.
    double plainLoop() {
        qLayoutState st;
        st.docInfo = &ed->docInfo;
        st.paginate = 1;
        st.widowControl = st.orphanControl = 1;
        st.stopPara = 1 << 30;
        const double pitch = ed->view.viewPageHeight + ed->view.pageGap;
        const double top = ed->docInfo.topMargin, bottom = ed->docInfo.bottomMargin;
        int page = 0;
        auto setPage = [&] {
            st.pageBottom = page * pitch + ed->view.viewPageHeight - bottom;
            st.nextPageTop = (page + 1) * pitch + top;
        };
        setPage();
        st.lineTop = st.curY = top;
        auto t0 = Clock::now();
        bool atTop = true;
        for (int i = ed->bodyStart(); ed->paraSpec(i); ++i) {
            st.paraIndex = i;
            st.lineIndex = 0;
            st.lineEnd = 0;
            st.mode = LAYOUT_FROM_LINE;
            st.firstLineOnPage = atTop ? 0 : -1;
            atTop = false;
            for (;;) {
                breakParagraphLines(*ed->lineAt(i), st);
                if (!st.pageFull) break;
                ++page;
                setPage();
                st.firstLineOnPage = st.lineIndex;
                st.curY = st.lineTop = page * pitch + top;
                st.lineEnd = 0;
            }
        }
        return ms(t0, Clock::now());
    }

    // Types over one letter of a paragraph on the middle page and lays out
    // again; the pass times in ms, whether each ended by the early stop.
    std::vector<double> edits(int count, int& earlyStops, long& paragraphs) {
        int page = ed->pages.pageCount / 2;
        int para = ed->pages.pageAt(page).firstPara + 3;
        qEditLine& rec = *ed->lineAt(para);
        int at = 8;
        while (at < rec.length && !(rec.text[at] >= 'a' && rec.text[at] <= 'z')) ++at;
        std::vector<double> times;
        earlyStops = 0;
        paragraphs = 0;
        for (int k = 0; k < count; ++k) {
            char c = k % 2 ? 'e' : 'o';
            ed->deleteChars(para, at, 1);
            ed->insertChars(para, at, &c, 1);
            ed->caretInfo.caretPara = para;
            ed->caretInfo.caretChar = at;
            ed->caretInfo.caretLine = -1;
            ed->caretInfo.caretAtLineEnd = 0;
            ed->caretInfo.caretPage = ed->pageIndexAt(ed->paraSpec(para)->top);
            auto t0 = Clock::now();
            ed->relayoutAtCaret(para, at + 1, para);
            while (ed->layoutPending || ed->relayoutRequested) ed->idleStep();
            times.push_back(ms(t0, Clock::now()));
            earlyStops += ed->passEarlyStop;
            paragraphs += ed->passParagraphs;
            drain();
        }
        std::sort(times.begin(), times.end());
        return times;
    }
};

}  // namespace

int main() {
    zApp::instance();
    qDocEditorEnv& env = docEditorEnv();
    env.dpiX = env.dpiY = 96;
    env.options.viewRuler = 1;
    for (unsigned pages : {100u, 1000u, 5000u}) {
        Bench b(pages * 20);
        double first = 0, slowest = 0;
        int steps = 0;
        b.paginate(first, slowest, steps);  // lines and fonts made
        // The best of three of each: the machine is shared.
        double plain = 1e30, total = 1e30, median = 0;
        for (int r = 0; r < 3; ++r) {
            plain = std::min(plain, b.plainLoop());
            double f = 0, s = 0, m = 0;
            double t = b.paginate(f, s, steps, &m);
            if (t < total) total = t, first = f, slowest = s, median = m;
        }
        std::printf("fonts made: measuring %ld, screen %ld\n", b.ed->docInfo.printerFonts->fontsMade(),
                    b.ed->docInfo.screenFonts->fontsMade());
        std::printf("%u paragraphs, %d pages: full pagination %.1f ms in %d idle steps (plain loop %.1f ms, "
                    "ratio %.2f, %.2f without the first step's window paint); first step %.2f ms, later steps "
                    "median %.3f ms, slowest %.2f ms\n",
                    pages * 20, b.ed->pages.pageCount, total, steps, plain, total / plain, (total - first) / plain,
                    first, median, slowest);
        int early = 0;
        long paras = 0;
        std::vector<double> t = b.edits(200, early, paras);
        std::printf("  edit on page %d: pass median %.3f ms, slowest %.3f ms; %d of %zu ended by the early stop, "
                    "%.1f paragraphs laid out on average\n",
                    b.ed->pages.pageCount / 2 + 1, t[t.size() / 2], t.back(), early, t.size(),
                    double(paras) / double(t.size()));
    }
    return 0;
}

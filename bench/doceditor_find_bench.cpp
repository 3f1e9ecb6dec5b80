// Find and Replace All on a large document: a real 1600 x 1000 editor pane
// at 96 dpi, offscreen and shown, holding the document-model benchmarks'
// text on 1,000 pages (20,000 paragraphs of mixed fonts, bold runs, tabs
// and fields) with a figure caption in every 50th paragraph.
// - Find of an absent string from the top to the end of the document, in
//   both case modes, beside its peer: a plain loop over the same paragraph
//   bytes that folds each byte as the search does and compares it with the
//   search text (run in the same process, the same text);
// - Replace All of 10,000 matches (a word in every other paragraph) with
//   the pane live: the slowest idle step (on the clock and in the thread's
//   processor time, which a busy machine does not inflate), the whole run
//   with its relayout, and the one Undo that takes it all back.
//
// Run in a gcc Release build: QT_QPA_PLATFORM=offscreen ./doceditor_find_bench
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/doceditor_bench_util.h"
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocoptions.h"
#include "docmodel/qparatext.h"
#include "platform/qt/zapp.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

std::string captionElement(int n) {
    uint8_t b[2];
    encodeBase223(n, b);
    return std::string{char(PC_FIGURE_CAPTION), char(b[0]), char(b[1]), '\0'};
}

// The peer: every position of every body paragraph compared byte by byte
// with the (folded) text, the bytes folded as the search folds them.
int plainSearch(qDocEditor& ed, const std::string& text, bool fold) {
    std::string key = text;
    auto up = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : char(c); };
    if (fold)
        for (char& c : key) c = up(static_cast<unsigned char>(c));
    const std::size_t n = key.size();
    int found = 0;
    for (int p = ed.bodyStart(); ed.paraSpec(p); ++p) {
        const qEditLine* rec = ed.lineAt(p);
        const char* t = rec->text;
        const std::size_t len = std::size_t(rec->length);
        for (std::size_t i = 0; i + n <= len; ++i) {
            std::size_t k = 0;
            while (k < n && (fold ? up(static_cast<unsigned char>(t[i + k])) : t[i + k]) == key[k]) ++k;
            if (k == n) ++found;
        }
    }
    return found;
}

template <class F>
double bestOf(int runs, F f) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t = Clock::now();
        f();
        best = std::min(best, msSince(t));
    }
    return best;
}

// The calling thread's processor time: a step the machine's other work
// pushed off the processor is long on the clock but not here.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// An editor that times each of its idle steps, on the clock and in the
// thread's processor time.
class TimedEditor : public qDocEditor {
public:
    explicit TimedEditor(zWindow* parent) : qPane(parent), qDocEditor(parent) {}
    double slowest = 0, slowestCpu = 0;
    int slowestKind = -1;  // the deferred operation of the slowest step (-1: a layout step)
    long steps = 0, over2 = 0, over2Cpu = 0;
    int lastOp = -1;
    void runDeferredOp(int code, int first, int second) override {
        lastOp = code;
        qDocEditor::runDeferredOp(code, first, second);
    }
    void resetTimes() { slowest = slowestCpu = 0, steps = over2 = over2Cpu = 0, slowestKind = -1; }
    int timedStep() {
        lastOp = -1;
        const int paraBefore = layoutState.layoutPara - bodyStart();
        const double cpu0 = threadMs();
        const auto t = Clock::now();
        const int r = idleStep();
        const double ms = msSince(t);
        const double cpu = threadMs() - cpu0;
        if (ms > 2.0) ++over2;
        if (cpu > 2.0) ++over2Cpu;
        if (ms > 2.0 && std::getenv("TAV_FIND_BENCH_TRACE"))
            std::fprintf(stderr, "slow step %.2f ms (processor %.2f ms) op %d layout %d->%d caret %d\n", ms, cpu,
                         lastOp, paraBefore, layoutState.layoutPara - bodyStart(), caretInfo.caretPara - bodyStart());
        if (ms > slowest) {
            slowest = ms;
            slowestKind = lastOp;
        }
        slowestCpu = std::max(slowestCpu, cpu);
        ++steps;
        return r;
    }
    void report(const char* what) const {
        std::printf("%s: %ld idle steps, slowest %.3f ms (%s %d), %ld over 2 ms; in processor time slowest %.3f ms, "
                    "%ld over 2 ms\n",
                    what, steps, slowest, slowestKind < 0 ? "layout" : "operation", slowestKind, over2, slowestCpu,
                    over2Cpu);
    }
};

}  // namespace

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    zApp::instance();
    docEditorEnv().dpiX = docEditorEnv().dpiY = 96;
    docEditorEnv().options.usePrinterPage = 0;

    auto ed = makeBenchEditor<TimedEditor>(20000);
    const int body = ed->bodyStart();
    ed->suspendRecording();
    int captions = 0;
    for (int p = 0; p < 20000; p += 50) {
        const std::string c = "Figure " + captionElement(++captions) + " ";
        ed->insertChars(body + p, 0, c.data(), int(c.size()));
    }
    // The word Replace All looks for, in every other paragraph.
    for (int p = 0; p < 20000; p += 2) {
        const std::string w = "Kmarker ";
        ed->insertChars(body + p, 0, w.data(), int(w.size()));
    }
    ed->resumeRecording();
    ed->relayoutSection(DOC_SECTION_BODY);
    drainEditor(*ed);
    zApp::instance().processEvents();
    long bytes = 0;
    for (int p = body; ed->paraSpec(p); ++p) bytes += ed->lineLength(p);
    std::printf("document: %d pages, %ld bytes of text, %d captions\n", ed->pages.pageCount, bytes, captions);

    // Find of absent strings, from the top to the end.
    for (const char* absent : {"eigenvalue matrix absent", "zygote"}) {
        for (int matchCase = 0; matchCase < 2; ++matchCase) {
            int hits = 0;
            const double engine = bestOf(7, [&] {
                int32_t para = body, start = 0, end = 0;
                hits += ed->findText(absent, 0, matchCase, 0, para, start, end);
            });
            const double peer = bestOf(7, [&] { hits += plainSearch(*ed, absent, matchCase == 0); });
            std::printf("Find \"%s\" (absent), %s: %.2f ms; plain loop %.2f ms; ratio %.2f%s\n", absent,
                        matchCase ? "match case" : "any case", engine, peer, engine / peer,
                        hits ? " (FOUND?)" : "");
        }
    }
    // Whole word, the walk by words.
    {
        const double engine = bestOf(5, [&] {
            int32_t para = body, start = 0, end = 0;
            ed->findText("eigenvalue", 1, 0, 0, para, start, end);
        });
        std::printf("Find \"eigenvalue\" whole word (absent as a word): %.2f ms\n", engine);
    }

    // Replace All of 10,000 matches with the pane live.
    ed->caretInfo.caretPara = body;
    ed->caretInfo.caretChar = 0;
    ed->caretInfo.caretLine = -1;
    ed->relocateCaret();
    ed->anchorSelection();
    auto t = Clock::now();
    if (!ed->startReplaceAll("Kmarker", "Replaced!", 0, 1, 0)) {
        std::printf("Replace All found nothing\n");
        return 1;
    }
    long turns = 0;
    while (ed->timedStep() || ed->waitCursor) {
        // The pane stays live: its events are served between steps.
        if (++turns % 64 == 0) zApp::instance().processEvents();
    }
    const double all = msSince(t);
    std::printf("Replace All: %ld replacements, all with relayout %.0f ms\n", ed->replaceAllCount, all);
    ed->report("  its steps");
    ed->resetTimes();
    t = Clock::now();
    ed->undoCommand(0);
    while (ed->timedStep()) {
    }
    const double undone = msSince(t);
    int left = 0;
    for (int p = body; ed->paraSpec(p); ++p)
        if (std::strstr(std::string(ed->lineAt(p)->text, std::size_t(ed->lineLength(p))).c_str(), "Replaced!")) ++left;
    std::printf("its Undo: %.0f ms, %d paragraphs still replaced\n", undone, left);
    ed->report("  its steps");
    return 0;
}

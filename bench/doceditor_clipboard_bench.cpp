// Pasting fragments with captions into a large document: a real 1600 x 1000
// editor pane at 96 dpi, offscreen, holding the document-model benchmarks'
// text on 1,000 pages (20,000 paragraphs of mixed fonts, bold runs, tabs
// and fields) with a figure caption in every 50th paragraph and a field
// pointing at it in the paragraph after.
// - 200 captions pasted at the top: the slowest step of the renumbering
//   pass that follows (one changed paragraph per step, from the deferred
//   queue), the whole pass, and the Undo of paste and pass;
// - a 100-page fragment (2,000 paragraphs) pasted at the top: the time to
//   its first screen (the paste, then the idle steps until layout has
//   passed the window's bottom and the window has painted).
//
// Run in a gcc Release build: QT_QPA_PLATFORM=offscreen ./doceditor_clipboard_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/doceditor_bench_util.h"
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocoptions.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zclipboard.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// An editor that times each step of its renumbering passes.
class TimedEditor : public qDocEditor {
public:
    // qPane is a virtual base: the most derived class makes it.
    explicit TimedEditor(zWindow* parent) : qPane(parent), qDocEditor(parent) {}
    void runDeferredOp(int code, int first, int second) override {
        if (code != DOP_RENUMBER && code != DOP_RENUMBER_INSERTED) {
            qDocEditor::runDeferredOp(code, first, second);
            return;
        }
        const auto t = Clock::now();
        qDocEditor::runDeferredOp(code, first, second);
        const double ms = msSince(t);
        slowestStep = std::max(slowestStep, ms);
        ++steps;
        times.push_back(ms);
    }
    double slowestStep = 0;
    long steps = 0;
    std::vector<double> times;
    double percentile(double q) {
        if (times.empty()) return 0;
        std::vector<double> v = times;
        std::sort(v.begin(), v.end());
        return v[std::size_t(q * double(v.size() - 1))];
    }
};

std::string captionElement(int n) {
    uint8_t b[2];
    encodeBase223(n, b);
    return std::string{char(PC_FIGURE_CAPTION), char(b[0]), char(b[1]), '\0'};
}

// Captions in every 50th paragraph, a field to each in the one after.
void addCaptions(qDocEditor& ed, int paragraphs, int every) {
    ed.suspendRecording();
    const int body = ed.bodyStart();
    int n = 0;
    for (int p = 0; p < paragraphs; p += every) {
        const std::string c = "Figure " + captionElement(++n) + " ";
        ed.insertChars(body + p, 0, c.data(), int(c.size()));
        if (p + 1 < paragraphs) {
            const std::string f = std::string("see ") + char(PC_FIGURE_NUMBER) + std::to_string(n) + '\0' + " ";
            ed.insertChars(body + p + 1, 0, f.data(), int(f.size()));
        }
    }
    ed.resumeRecording();
    ed.fieldCounters[0] = n;
}

// Copies the whole body of an editor of `paragraphs` paragraphs with a
// caption in every `every`th.
void copyFragment(int paragraphs, int every) {
    auto src = makeBenchEditor(unsigned(paragraphs));
    addCaptions(*src, paragraphs, every);
    src->relayoutSection(DOC_SECTION_BODY);
    drainEditor(*src);
    src->selectAll();
    drainEditor(*src);
    src->copy();
    drainEditor(*src);
}

}  // namespace

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    zApp::instance();
    docEditorEnv().dpiX = docEditorEnv().dpiY = 96;
    docEditorEnv().options.usePrinterPage = 0;

    auto ed = makeBenchEditor<TimedEditor>(20000);
    addCaptions(*ed, 20000, 50);
    ed->autoUpdateFields = 1;
    ed->relayoutSection(DOC_SECTION_BODY);
    drainEditor(*ed);
    std::printf("document: %d pages, %d captions\n", ed->pages.pageCount, ed->fieldCounters[0]);

    // 200 captions at the top.
    copyFragment(200, 1);
    ed->caretInfo.caretPara = ed->bodyStart();
    ed->caretInfo.caretChar = 0;
    ed->caretInfo.caretLine = -1;
    ed->anchorSelection();
    auto t = Clock::now();
    ed->paste(-1);
    drainEditor(*ed);
    const double pass = msSince(t);
    std::printf("200 captions pasted at the top: %ld renumbering steps, median %.3f ms, 99%% under %.3f ms, "
                "slowest %.3f ms; paste and pass %.0f ms (%d captions now)\n",
                ed->steps, ed->percentile(0.5), ed->percentile(0.99), ed->slowestStep, pass, ed->fieldCounters[0]);
    t = Clock::now();
    ed->undoCommand(0);
    drainEditor(*ed);
    std::printf("its Undo: %.0f ms (%d captions)\n", msSince(t), ed->fieldCounters[0]);

    // A 100-page fragment at the top: its first screen.
    copyFragment(2000, 50);
    ed->caretInfo.caretPara = ed->bodyStart();
    ed->caretInfo.caretChar = 0;
    ed->caretInfo.caretLine = -1;
    ed->anchorSelection();
    t = Clock::now();
    ed->paste(-1);
    // Layout's first step reaches below the window; then the paint.
    while (ed->idleStep() && ed->layoutState.layoutPara < ed->bodyStart() + 60) {
    }
    zApp::instance().processEvents();
    std::printf("100-page fragment pasted at the top: first screen in %.1f ms\n", msSince(t));
    drainEditor(*ed);
    return 0;
}

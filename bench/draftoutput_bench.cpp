// Program output into a shown Draft: `FOR i = 1 TO n DO PRINTLN "line ", i`
// run from a real program window (offscreen) whose Draft is a document
// editor shown at 800x600, against the same run into the stand-in's plain
// draft (qPlainDraft). Printed: the wall time of both and their ratio, the
// shares of layout, painting and inserting in the editor's run, the rest
// (the run itself and the loop's waiting), the number of paints and the
// longest time without a paint while output was arriving.
//
// Usage: draftoutput_bench [lines]   (100000 by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "docpane/qdocpane.h"
#include "editors/panes/qeditor.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "program/panes/qprogram.h"
#include "tests/editors_panes/editor_text.h"
#include "ui/qmdiframe.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The editor pane with its layout steps, paints and insertions timed.
struct Timed {
    Clock::duration layout{}, paint{}, insert{};
    long paints = 0;
    Clock::time_point lastPaint{}, firstOutput{};
    double longestGap = 0;  // seconds without a paint while output arrived
    bool outputSeen = false;
};
Timed timed;

class qTimedDocPane : public qDocPane {
public:
    qTimedDocPane(zWindow* parent, const std::string& title) : qPane(parent), qDocPane(parent, title) {}
    void layoutVisible() override {
        const auto t = Clock::now();
        qDocPane::layoutVisible();
        timed.layout += Clock::now() - t;
    }
    int draw(const zRect& update) override {
        const auto t = Clock::now();
        const int r = qDocPane::draw(update);
        const auto end = Clock::now();
        timed.paint += end - t;
        ++timed.paints;
        if (timed.outputSeen && outputMode)
            timed.longestGap = std::max(timed.longestGap, seconds(t - timed.lastPaint));
        timed.lastPaint = end;
        return r;
    }
    void appendProgramText(const char* text, std::size_t length) override {
        const auto t = Clock::now();
        if (!timed.outputSeen) {
            timed.outputSeen = true;
            timed.lastPaint = t;
        }
        qDocPane::appendProgramText(text, length);
        timed.insert += Clock::now() - t;
    }
};

struct Window {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    std::unique_ptr<qMDIAppFrame> frame;
    std::unique_ptr<qProgram> p;
    explicit Window(const std::string& text) {
        frame = std::make_unique<qMDIAppFrame>("Tavoret");
        frame->setClientSize(1000, 800);
        frame->show();
        qProgFileHeader h;
        h.setDefaults(0);
        h.flags &= ~FH_REPORT_SHOWN;
        p = std::make_unique<qProgram>(frame.get(), qProgramBars{}, &h, 1, "");
        p->show();
        p->bottomFraction = 0;
        p->upperFraction = 1;
        p->documentFraction = 1;
        p->moduleFraction = 0;
        p->setClientSize(820, 640);
        p->onClientSize(820, 640);
        p->relayout();
        // The Draft at 800x600 whatever the tabs and frames take.
        const zRect g = p->draft->geometry();
        const int w = p->clientWidth() + 800 - (g.right - g.left), hh = p->clientHeight() + 600 - (g.bottom - g.top);
        p->setClientSize(w, hh);
        p->onClientSize(w, hh);
        p->relayout();
        p->onDocumentTabSelected(1);
        p->isActive = 1;
        zApp::instance().processEvents();
        setEditorText(*p->editorPane(p->mainEditor), text);
        p->editorPane(p->mainEditor)->undoList.markB = -1;
    }
    // Runs the message loop until the program and the Draft's work rest.
    double run() {
        const auto t = Clock::now();
        p->runProgram();
        while (p->running || p->requestPending || p->draft->isBusy()) zApp::instance().processEvents();
        const double s = seconds(Clock::now() - t);
        for (const qUIRequest& r : ui.requests()) std::fprintf(stderr, "box: %s\n", r.text.c_str());
        return s;
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    zApp::instance();
    const long lines = argc > 1 ? std::atol(argv[1]) : 100000;
    const std::string text = "FOR i = 1 TO " + std::to_string(lines) + " DO PRINTLN \"line \", i";

    double plain = 0;
    {
        Window w(text);  // stand-ins: the plain draft
        plain = w.run();
    }
    qDocumentPane::setFactory([](zWindow* parent, const std::string& title) -> std::unique_ptr<qDocumentPane> {
        return std::make_unique<qTimedDocPane>(parent, title);
    });
    double shown = 0;
    long paras = 0;
    {
        Window w(text);
        shown = w.run();
        auto* d = static_cast<qDocPane*>(w.p->draft);
        paras = d->lineCount() - d->bodyStart() - 1;
    }
    uninstallDocumentEditorPanes();

    const double layout = seconds(timed.layout), paint = seconds(timed.paint), insert = seconds(timed.insert);
    std::printf("%ld PRINTLN lines (%ld paragraphs in the Draft)\n", lines, paras);
    std::printf("plain draft (qPlainDraft):     %8.3f s\n", plain);
    std::printf("shown Draft (document editor): %8.3f s   = %.1fx the plain draft\n", shown, shown / plain);
    std::printf("  layout   %8.3f s  %5.1f%%\n", layout, 100 * layout / shown);
    std::printf("  painting %8.3f s  %5.1f%%  (%ld paints)\n", paint, 100 * paint / shown, timed.paints);
    std::printf("  insert   %8.3f s  %5.1f%%\n", insert, 100 * insert / shown);
    const double rest = shown - layout - paint - insert;
    std::printf("  rest     %8.3f s  %5.1f%%  (the run itself about %.3f s, waiting %.3f s)\n", rest,
                100 * rest / shown, plain, std::max(0.0, rest - plain));
    std::printf("longest time without a paint while output arrived: %.1f ms\n", timed.longestGap * 1000);
    return 0;
}

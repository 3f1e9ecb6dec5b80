// The ruler and the Character Map on real panes at 96 dpi: a pane of
// 1600 x 1000 pixels with the editor benchmarks' text. During a drag of
// the first-line marker each move only records the position (the pane's
// paints counted: none until the next paint), and the paint after it
// inverts the ghost; a full paint of the band; and the Character Map's
// grid repainted in another face (faces alternating). Medians and slowest
// of many runs, the machine being shared.
//
// Run in a gcc Release build: QT_QPA_PLATFORM=offscreen ./doceditor_ruler_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/doceditor_bench_util.h"
#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocruler.h"
#include "docpane/qcharmap.h"
#include "docmodel/qfacelist.h"
#include "platform/qt/zapp.h"

namespace {

using Clock = std::chrono::steady_clock;

double us(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

// Counts the pane's paints.
class CountingEditor : public qDocEditor {
public:
    explicit CountingEditor(zWindow* parent) : qPane(parent), qDocEditor(parent) {}
    int draw(const zRect& r) override {
        ++paints;
        return qDocEditor::draw(r);
    }
    int paints = 0;
};

struct Stats {
    double median, slowest;
};

Stats statsOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

}  // namespace

int main() {
    auto ed = makeBenchEditor<CountingEditor>(60);
    ed->relayoutSection(DOC_SECTION_BODY);
    drainEditor(*ed);
    ed->showRuler(1);
    ed->setFocus();
    zApp::instance().processEvents();
    drainEditor(*ed);
    qDocRuler& ruler = *ed->ruler;
    ed->updateWindow();

    // A drag of the first-line marker, moved back and forth by 2 to 40 mm.
    const double lm = ruler.margins()[0];
    const int x0 = ruler.xOf(lm + ruler.paraAttr().base.leftIndent + ruler.paraAttr().base.firstIndent);
    if (!ruler.buttonDown(x0, 4, true)) {
        std::printf("the press took no marker\n");
        return 1;
    }
    ed->updateWindow();
    std::vector<double> moves, ghosts;
    int paintsDuringMoves = 0, ghostPaints = 0;
    for (int i = 0; i < 2000; ++i) {
        const int x = ruler.xOf(lm + 2 + (i % 39));
        const int before = ed->paints;
        const auto a = Clock::now();
        ed->onMouseMove(x, 4, 0, true);
        const auto b = Clock::now();
        paintsDuringMoves += ed->paints - before;
        const int painted = ed->paints;
        ed->updateWindow();
        const auto c = Clock::now();
        ghostPaints += ed->paints - painted;
        moves.push_back(us(a, b));
        ghosts.push_back(us(b, c));
    }
    ruler.buttonUp();
    ed->updateWindow();
    drainEditor(*ed);

    // The whole band.
    std::vector<double> bands;
    for (int i = 0; i < 300; ++i) {
        ruler.invalidate();
        const auto a = Clock::now();
        ed->updateWindow();
        bands.push_back(us(a, Clock::now()));
    }

    // The Character Map over the editor, its face changed each time.
    qCharMapDlg map(nullptr, nullptr);
    map.attachEditor(ed.get());
    map.pane->updateWindow();
    std::vector<double> faces;
    const int count = std::min(g_fontComboBox.count(), 8);
    for (int i = 0; i < 100 && count > 1; ++i) {
        ed->formatBarState[BAR_FONT_LIST_INDEX] = i % count;
        const auto a = Clock::now();
        map.updateFromEditor();
        map.pane->updateWindow();
        faces.push_back(us(a, Clock::now()));
    }

    const Stats m = statsOf(moves), g = statsOf(ghosts), f = statsOf(bands);
    std::printf("ruler move: median %.2f us, slowest %.2f us; paints during the moves %d (of %zu moves)\n", m.median,
                m.slowest, paintsDuringMoves, moves.size());
    std::printf("ghost paint after a move: median %.1f us, slowest %.1f us (%d paints, %d ghosts drawn)\n", g.median,
                g.slowest, ghostPaints, ruler.ghostPaints());
    std::printf("full band paint: median %.1f us, slowest %.1f us\n", f.median, f.slowest);
    if (!faces.empty()) {
        const Stats c = statsOf(faces);
        std::printf("character map in a new face: median %.2f ms, slowest %.2f ms (%d faces)\n", c.median / 1000,
                    c.slowest / 1000, count);
    }
    return 0;
}

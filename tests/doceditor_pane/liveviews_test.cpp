// Live views in a running program's window, in the frame of apps/tavoret:
// a program file whose Report holds a live graph of y (and a frozen one
// beside it) is opened, compiled, linked and run in slices from the idle
// list with the Report shown at 800x600. The graph redraws once per
// REFRESH, in the repaint mode its changes call for, never for a slice
// that ended by time and without a line of text being drawn again; what
// it shows at the end is what a fresh paint of the final data shows. The
// compiler asks the documents which variables they show, a compile of
// the main module binds the graph to the new variables while a box pumps
// the loop, and Undo of a trace's new Y name shows the old data at once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/qcompile.h"
#include "docpane/qdocpane.h"
#include "editors/panes/qeditor.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "foundation/qstream.h"
#include "foundation/qtavinfo.h"
#include "interp/qalloc.h"
#include "interp/qexecutor.h"
#include "interp/qexmodule.h"
#include "interp/qvar.h"
#include "output/qprogramobjects.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zbitmap.h"
#include "platform/qui.h"
#include "program/panes/qprogram.h"
#include "program/panes/qprogramframe.h"
#include "program/qmoduleentry.h"
#include "tests/common/progtext.h"
#include "tests/common/settle.h"
#include "tests/common/tavtest.h"
#include "tests/doceditor_editor/qtevents.h"
#include "tests/editors_panes/editor_text.h"
#include "views/window/qgraph.h"

namespace {

// One paint call of a graph: what was asked and what the graph did.
struct LivePaint {
    bool refreshOnly = false;
    bool drew = false;
    int mode = -1;
    bool rangesMoved = false;  // the paint gave a scale new ends or a new step
    int sliceState = -1;
    bool running = false;
};

// The graph kind as tavoret registers it, with every paint recorded and,
// in place of the Graph dialog that is not built yet, an edit that gives
// trace 0 a new Y name (the records before and after are the dialog's).
class LiveGraph : public qGraph {
public:
    using qGraph::qGraph;
    static inline qProgram* window = nullptr;
    static inline std::string editedYName;
    std::vector<LivePaint> paints;
    zRect box;

    void paint(int x, int bottom, int width, int height, int descent, const qDrawTarget& target,
               int number) override {
        LivePaint p;
        p.refreshOnly = target.refreshOnly;
        const bool onScreen = target.display && target.display->kind() == zDisplayKind::Window;
        p.drew = needsRefresh() != 0 ||
                 (!target.refreshOnly &&
                  (!cachedBitmap || !onScreen || cachedBitmap->width() != width || cachedBitmap->height() != height ||
                   layout.frameRect.isEmpty()));
        if (window) {
            p.sliceState = window->sliceState;
            p.running = window->running != 0;
        }
        auto ranges = [this] {
            const qGraphScale &ys = yAxes.scale, &xs = xAxes.scale;
            return std::vector<long double>{ys.from, ys.to, ys.by, xs.from, xs.to, xs.by};
        };
        const std::vector<long double> before = ranges();
        qGraph::paint(x, bottom, width, height, descent, target, number);
        p.mode = repaintMode;
        p.rangesMoved = ranges() != before;
        if (onScreen) box = zRect{x, bottom - height, x + width, bottom};
        paints.push_back(p);
    }
    int editInDialog(zWindow*, qTape& before, qTape& after, qExModule* module, int) override {
        if (traceCount < 1) return 0;
        writeTraces(before);
        const std::string old = traces[0].names[qGraphTrace::Y];
        traces[0].setYName(editedYName);
        writeTraces(after);
        traces[0].setYName(old);
        loadSettings(after.buffer(), int(after.position()), module);
        return 1;
    }
    int redrawsWhileRunning() const {
        int n = 0;
        for (const LivePaint& p : paints) n += p.drew && p.running;
        return n;
    }

private:
    void writeTraces(qTape& t) const {
        t.writeByte(SET_TRACES);
        t.writeRaw(int16_t(traceCount));
        for (int i = 0; i < traceCount; ++i) traces[i].writeToTape(t);
    }
};

// A clock that moves 40 ms at every reading: a slice ends by time after a
// few lines, so most slices of a run end without a REFRESH.
struct StridingClock : qRunClock {
    int64_t t = 0;
    int64_t now() override { return t += 40; }
};

// A message box that keeps the loop turning while it is up, as a modal box
// does: idle tasks, paints, a refresh pass and a repaint of the Report.
struct PumpingUI : qHeadlessUI {
    PumpingUI() : qHeadlessUI(nullptr) {}
    std::function<void()> whileOpen;
    int pumped = 0;
    int32_t messageBox(const std::string& text, const std::string& caption, uint32_t style,
                       qWindow* owner) override {
        if (whileOpen) {
            whileOpen();
            ++pumped;
        }
        return qHeadlessUI::messageBox(text, caption, style, owner);
    }
};

// y filled in 20 chunks of 50 elements, a REFRESH after each; the
// amplitude grows, so the automatic scales change at most of them.
std::string chunkedFillingProgram() {
    return "ARRAY y = 1..1000 BY 1\ny = y * 0\nw = y + 3\nFOR k = 0 TO 19\n" +
           tavBlockLines({"FOR i = 1 TO 50 DO y[k * 50 + i] = (k + 1) * sin((k * 50 + i) / 40)", "REFRESH"}) +
           "z = 1\n";
}

const char* const kHeading = "Values of y as they are computed";

struct LiveViews : ::testing::Test {
    PumpingUI ui;
    qUIScope scope{ui};
    qTavInfo info{tavTestTmp() + "/", tavTmpPath("Tavoret.ini")};
    std::unique_ptr<qProgramFrame> frame;
    std::string dir = tavTestTmp() + "/liveviews/";
    qProgram* p = nullptr;
    qDocPane* report = nullptr;
    LiveGraph* live = nullptr;
    LiveGraph* frozen = nullptr;
    StridingClock clock;

    void SetUp() override {
        registerViewKinds();
        registerObjectKind<LiveGraph>('G');
        installDocumentEditorPanes();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        frame = std::make_unique<qProgramFrame>(info);
        frame->setClientSize(1200, 900);
        frame->show();
        tavSettle();
    }
    void TearDown() override {
        if (p) p->stopProgram(1);
        LiveGraph::window = nullptr;
        frame.reset();
        uninstallDocumentEditorPanes();
        unregisterProgramObjectKind('G');
        unregisterObjectKind('G');
    }

    // The program file: the heading, then the live graph of y (typed name,
    // automatic scales, the defaults) beside a frozen graph, written by the
    // program window's own writers.
    std::string writeProgramFile(const std::string& mainText) {
        const std::string path = dir + "live.tav";
        qProgFileHeader header;
        header.setDefaults(0);
        header.flags |= FH_REPORT_SHOWN;
        qProgram* w = frame->adopt(std::make_unique<qProgram>(frame.get(), frame->bars(), &header, 0, path));
        EXPECT_NE(w, nullptr);
        if (!w) return path;
        auto* doc = static_cast<qDocPane*>(w->report);
        auto* g = new LiveGraph(&doc->docInfo, 1);
        g->traces = new qGraphTrace[1];
        g->traceCount = 1;
        g->traces[0].setYName("y");
        qVar* v = qVar::allocate();
        int err = 0;
        uint32_t n = 5;
        v->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
        for (uint32_t i = 0; i < n; ++i) v->data->realData()[i] = double(i * i);
        v->name = qStrDup("y");
        v->flags = VF_PROGRAM;
        qVar* vs[] = {v};
        auto* f = new LiveGraph(&doc->docInfo, vs, nullptr, nullptr, nullptr, 1);
        qVar::destroy(v);
        EXPECT_EQ(doc->objectTable.add(g), 0);
        EXPECT_EQ(doc->objectTable.add(f), 1);
        const std::string graphs =
            std::string{char(PC_OBJECT), 32, 32, 0} + "  " + std::string{char(PC_OBJECT), 33, 32, 0};
        doc->suspendRecording();
        doc->insertLine(doc->bodyStart(), kHeading, int(std::strlen(kHeading)));
        doc->insertChars(doc->bodyStart() + 1, 0, graphs.data(), int(graphs.size()));
        doc->resumeRecording();
        setEditorText(*w->editorPane(w->mainEditor), mainText);
        EXPECT_EQ(w->saveProgram(), 1);
        frame->destroyProgram(w);
        tavSettle();
        return path;
    }

    // Opens the file with the Report alone in the document area, 800x600.
    void open(const std::string& mainText) {
        const std::string path = writeProgramFile(mainText);
        frame->desktop.ignoreWarnings = 1;
        p = frame->openProgram(path);
        ASSERT_NE(p, nullptr);
        LiveGraph::window = p;
        // Compiled first: a compile shows the module it compiles, and the
        // Report is to keep its size through the run.
        p->compileModule();
        p->bottomFraction = 0;
        p->upperFraction = 1;
        p->documentFraction = 1;
        p->moduleFraction = 0;
        p->relayout();
        p->onDocumentTabSelected(0);
        report = static_cast<qDocPane*>(p->report);
        ASSERT_NE(report, nullptr);
        const zRect g = report->geometry();
        const int w = p->clientWidth() + 800 - (g.right - g.left), h = p->clientHeight() + 600 - (g.bottom - g.top);
        p->setClientSize(w, h);
        tavSettle();
        p->onClientSize(w, h);
        p->relayout();
        rest();
        const zRect shown = report->geometry();
        ASSERT_EQ(shown.right - shown.left, 800);
        ASSERT_EQ(shown.bottom - shown.top, 600);
        ASSERT_EQ(report->objectTable.count, 2);
        live = dynamic_cast<LiveGraph*>(report->objectTable.objectAt(0));
        frozen = dynamic_cast<LiveGraph*>(report->objectTable.objectAt(1));
        ASSERT_NE(live, nullptr);
        ASSERT_NE(frozen, nullptr);
        ASSERT_FALSE(live->isFrozen());
        ASSERT_TRUE(frozen->isFrozen());
        report->repaintAll();
        rest();
        ASSERT_FALSE(live->box.isEmpty());
        ASSERT_FALSE(frozen->box.isEmpty());
        p->mainExecutor->clock = &clock;
    }
    void rest() {
        tavWaitFor([&] { return !report || !report->isBusy(); });
        tavSettle();
    }
    // Turns the loop until the run rests; each is called once per turn.
    bool runLoop(const std::function<void()>& each = nullptr) {
        return tavWaitFor([&] {
            if (!p->running && !p->requestPending && !report->isBusy() && !p->draft->isBusy()) return true;
            if (each) each();
            return false;
        });
    }
    qVar* variable(const char* name) const {
        qProc* proc = p->mainModule->proc.get();
        return proc && proc->exModule ? proc->exModule->findVariable(name, true) : nullptr;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (int i = 0; i < int(p->messagePane->lineTotal()); ++i) out.push_back(p->messagePane->lineText(i));
        return out;
    }
};

// The pixels of a rectangle of a grab.
std::vector<zColor> pixelsIn(const zBitmap& b, const zRect& r) {
    std::vector<zColor> out;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, b.height()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, b.width()); ++x) out.push_back(b.pixel(x, y));
    return out;
}

int differing(const std::vector<zColor>& a, const std::vector<zColor>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

TEST_F(LiveViews, TheReportsGraphRedrawsOncePerRefreshWithoutRedrawingText) {
    ASSERT_NO_FATAL_FAILURE(open(chunkedFillingProgram()));
    const zRect liveBox = live->box;
    const zBitmap before = testShownPixels(*report);
    const zRect frozenBefore = frozen->box;
    char* text = report->lineAt(report->bodyStart())->text;
    ASSERT_EQ(std::string(text, 6), "Values");

    live->paints.clear();
    frozen->paints.clear();
    p->runProgram();
    // Once the run is set up (the ruler goes while the document is not
    // editable, and the text moves up with it), the heading's text is
    // changed in the document without a repaint: any redraw of the line
    // from then on shows.
    std::vector<zColor> heading, frozenPixels;
    zRect headingBand, frozenAt;
    int timeEnded = 0, checkedBands = 0, seen = 0;
    ASSERT_TRUE(runLoop([&] {
        if (p->running && heading.empty()) {
            ASSERT_EQ(live->redrawsWhileRunning(), 0);
            report->updateWindowNow();
            headingBand = zRect{0, 0, 786, live->box.top - 2};
            frozenAt = frozen->box;
            const zBitmap b = testShownPixels(*report);
            heading = pixelsIn(b, headingBand);
            frozenPixels = pixelsIn(b, frozenAt);
            std::memcpy(text, "VVVVVV", 6);
        }
        if (p->running && (p->sliceState == 0 || p->sliceState == 2)) ++timeEnded;
        const int now = live->redrawsWhileRunning();
        if (now != seen && p->running) {
            seen = now;
            ++checkedBands;
            EXPECT_EQ(differing(pixelsIn(testShownPixels(*report), headingBand), heading), 0) << "refresh " << now;
        }
    }));
    ASSERT_GT(headingBand.bottom, 20);
    for (const qUIRequest& r : ui.requests()) EXPECT_NE(r.kind, qUIRequestKind::Message) << r.text;
    EXPECT_GT(checkedBands, 0);
    // Slices that ended by time were many, and drew nothing.
    EXPECT_GT(timeEnded, 20);
    int redraws = 0, plotOnly = 0;
    for (const LivePaint& paint : live->paints) {
        if (!paint.running || !paint.drew) continue;
        ++redraws;
        EXPECT_TRUE(paint.refreshOnly);
        EXPECT_EQ(paint.sliceState, 5);
        // Data that moved the automatic scales: the plot and the axes are
        // laid out and drawn again, the frame and titles stay. Data within
        // the ranges the scales had: the plot alone.
        EXPECT_EQ(paint.mode, paint.rangesMoved ? 1 : 2) << "redraw " << redraws;
        plotOnly += paint.mode == 2;
    }
    EXPECT_EQ(redraws, 20);
    // The growing amplitude moves the scales at most refreshes, not at all.
    EXPECT_GT(plotOnly, 0);
    EXPECT_LT(plotOnly, 20);
    // Every paint of the run was a refresh pass: no plain paint of the
    // document (which would draw its text) happened.
    for (const LivePaint& paint : live->paints)
        if (paint.running) EXPECT_TRUE(paint.refreshOnly);
    for (const LivePaint& paint : frozen->paints) EXPECT_FALSE(paint.drew);

    // After Stop: still bound to y, the picture the final data gives.
    ASSERT_NE(variable("y"), nullptr);
    EXPECT_EQ(live->traces[0].current[qGraphTrace::Y], variable("y"));
    EXPECT_EQ(variable("y")->data->realData()[999], 20 * std::sin(1000 / 40.0));
    const zBitmap shown = testShownPixels(*report);
    const zRect finalBox = live->box;
    const std::vector<zColor> finalGraph = pixelsIn(shown, finalBox);
    EXPECT_GT(differing(pixelsIn(before, liveBox), pixelsIn(shown, liveBox)), 100);

    // The same graph painted fresh: new bitmap, full layout, every part.
    live->cachedBitmap.reset();
    live->invalidateLayout();
    report->repaintAll();
    rest();
    ASSERT_FALSE(live->paints.empty());
    EXPECT_EQ(live->paints.back().mode, 0);
    const zBitmap fresh = testShownPixels(*report);
    EXPECT_EQ(live->box, finalBox);
    EXPECT_EQ(differing(pixelsIn(fresh, finalBox), finalGraph), 0);
    // A plain paint draws the heading's changed text: the band would have
    // shown any redraw of it during the run.
    const zRect headingBefore{0, 0, 786, liveBox.top - 2};
    EXPECT_GT(differing(pixelsIn(fresh, headingBefore), pixelsIn(before, headingBefore)), 0);
    // The frozen graph shows what it showed before the run.
    EXPECT_EQ(frozen->box, frozenBefore);
    EXPECT_EQ(differing(pixelsIn(fresh, frozenBefore), pixelsIn(before, frozenBefore)), 0);
    std::memcpy(text, "Values", 6);
}

// The document not shown only marks its views at REFRESH; they draw what
// the data became once it is shown.
TEST_F(LiveViews, TheDraftsGraphKeepsItsMarksUntilTheDraftIsShown) {
    ASSERT_NO_FATAL_FAILURE(open(chunkedFillingProgram()));
    auto* draft = static_cast<qDocPane*>(p->draft);
    auto* g = new LiveGraph(&draft->docInfo, 1);
    g->traces = new qGraphTrace[1];
    g->traceCount = 1;
    g->traces[0].setYName("y");
    ASSERT_EQ(draft->objectTable.add(g), 0);
    const std::string text{char(PC_OBJECT), 32, 32, 0};
    draft->suspendRecording();
    draft->insertChars(draft->bodyStart(), 0, text.data(), int(text.size()));
    draft->resumeRecording();
    draft->relayoutAll(0);
    p->bindDocumentObjects();
    // Shown once, so that its graph has drawn (and its mark is gone).
    p->onDocumentTabSelected(1);
    tavWaitFor([&] { return !draft->isBusy(); });
    tavSettle();
    ASSERT_FALSE(g->paints.empty());
    ASSERT_EQ(g->needsRefresh(), 0);
    p->onDocumentTabSelected(0);
    rest();
    ASSERT_EQ(p->shownDocument, p->report);
    g->paints.clear();

    p->runProgram();
    ASSERT_TRUE(runLoop());
    EXPECT_EQ(live->redrawsWhileRunning(), 20);
    for (const LivePaint& paint : g->paints) EXPECT_FALSE(paint.drew);
    EXPECT_NE(g->needsRefresh(), 0);
    EXPECT_EQ(g->traces[0].current[qGraphTrace::Y], variable("y"));

    p->onDocumentTabSelected(1);
    ASSERT_EQ(p->shownDocument, p->draft);
    tavWaitFor([&] { return !draft->isBusy(); });
    tavSettle();
    ASSERT_FALSE(g->paints.empty());
    EXPECT_TRUE(g->paints.back().drew);
    EXPECT_EQ(g->needsRefresh(), 0);
}

// The compiler asks the documents: a variable only the graph shows is not
// called unused, one that nothing shows still is.
TEST_F(LiveViews, AVariableTheGraphShowsIsNotCalledUnused) {
    ASSERT_NO_FATAL_FAILURE(open("y = 1\nz = 2\n"));
    ASSERT_LT(p->compileModule(), 1);
    bool zNotice = false;
    for (const std::string& line : messages()) {
        EXPECT_EQ(line.find("'y' is not used"), std::string::npos) << line;
        if (line.find("'z' is not used") != std::string::npos) zNotice = true;
    }
    EXPECT_TRUE(zNotice);
}

// A compile of the main module replaces its variables: the graph lets go
// of the old ones before they go and binds to the new ones before the
// box of the compile's notices turns the loop (ASan sees any read of the
// old ones).
TEST_F(LiveViews, ACompileOfTheMainModuleBindsTheGraphToTheNewVariables) {
    ASSERT_NO_FATAL_FAILURE(open(chunkedFillingProgram()));
    p->runProgram();
    ASSERT_TRUE(runLoop());
    qVar* old = variable("y");
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(live->traces[0].current[qGraphTrace::Y], old);

    setEditorText(*p->editorPane(p->mainEditor), "ARRAY y = 1..200 BY 1\ny = y * y\nunused = 5\n");
    p->editorPane(p->mainEditor)->undoList.markB = -1;
    int boundToNew = 0;
    p->ignoreCompilerWarnings = false;
    ui.whileOpen = [&] {
        tavSettle();
        p->refreshDocumentObjects();
        live->markForRefresh();
        report->repaintAll();
        qVar* y = variable("y");
        if (y && live->traces[0].current[qGraphTrace::Y] == y) ++boundToNew;
    };
    EXPECT_EQ(p->compileModule(), -1);  // notices: the box
    EXPECT_EQ(ui.pumped, 1);
    EXPECT_EQ(boundToNew, 1);
    ASSERT_NE(variable("y"), nullptr);
    EXPECT_EQ(live->traces[0].current[qGraphTrace::Y], variable("y"));
    // A run of the new code fills the graph with the new y.
    ui.whileOpen = nullptr;
    ui.answerButton(qIDYES);
    p->runProgram();
    ASSERT_TRUE(runLoop());
    EXPECT_EQ(live->traces[0].current[qGraphTrace::Y], variable("y"));
    EXPECT_EQ(variable("y")->data->realData()[199], 40000.0);
}

// Undo of a trace's new Y name binds the trace to the old variable in the
// program's module again and shows its data at once.
TEST_F(LiveViews, UndoOfATracesNewYNameShowsTheOldVariablesDataAtOnce) {
    ASSERT_NO_FATAL_FAILURE(open(chunkedFillingProgram()));
    p->runProgram();
    ASSERT_TRUE(runLoop());
    const zRect box = live->box;
    // The caret stands in the heading while the graph's pixels are read.
    auto caretAway = [&] {
        report->placeCaretAt(report->bodyStart(), 0);
        rest();
    };
    caretAway();
    const zBitmap atY = testShownPixels(*report);

    // Selected by the caret before it, edited: trace 0 now shows w.
    report->placeCaretAtPoint(report->docInfo.leftMargin + 1, report->paraSpec(report->bodyStart() + 1)->top + 5);
    report->syncObjectAtCaret();
    ASSERT_EQ(report->selectedObjectIndex, 0);
    LiveGraph::editedYName = "w";
    report->editSelectedObject();
    rest();
    ASSERT_EQ(live->traces[0].names[qGraphTrace::Y], "w");
    EXPECT_EQ(live->traces[0].current[qGraphTrace::Y], variable("w"));
    // The graph of w (the selection frame and the caret at its edge left
    // out of the comparisons).
    const zRect inside{box.left + 4, box.top + 4, box.right - 4, box.bottom - 4};
    const std::vector<zColor> insideOfY = pixelsIn(atY, inside);
    EXPECT_GT(differing(pixelsIn(testShownPixels(*report), inside), insideOfY), 100);

    // Undo draws the graph of y again itself.
    ASSERT_EQ(report->undoCommand(0), 1);
    rest();
    EXPECT_EQ(live->traces[0].names[qGraphTrace::Y], "y");
    EXPECT_EQ(live->traces[0].current[qGraphTrace::Y], variable("y"));
    EXPECT_EQ(differing(pixelsIn(testShownPixels(*report), inside), insideOfY), 0);
}

}  // namespace

namespace {

// A refresh pass that finds a plain repaint waiting over part of the
// graph (a caret, a selection) paints that first: the graph drawn there
// is still drawn whole by the refresh, not left with its old picture
// outside the waiting band.
TEST_F(LiveViews, ARefreshDrawsTheWholeGraphWhenARepaintWaitsOverPartOfIt) {
    ASSERT_NO_FATAL_FAILURE(open(chunkedFillingProgram()));
    p->runProgram();
    ASSERT_TRUE(runLoop());
    rest();
    qVar* y = variable("y");
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(live->traces[0].current[qGraphTrace::Y], y);
    const zRect box = live->box;
    const std::vector<zColor> before = pixelsIn(testShownPixels(*report), box);

    // New data, as the program leaves it after its last REFRESH.
    for (int i = 0; i < 1000; ++i) y->data->realData()[i] = 30 * std::cos(i / 25.0);
    y->flags |= VF_CHANGED_VIEWS;
    const zRect band{box.left, box.top, box.right, box.top + 12};
    report->windowDisplay().invalidate(&band);
    p->refreshDocumentObjects();
    rest();
    const std::vector<zColor> shown = pixelsIn(testShownPixels(*report), box);
    EXPECT_GT(differing(before, shown), 100);

    live->cachedBitmap.reset();
    live->invalidateLayout();
    report->repaintAll();
    rest();
    EXPECT_EQ(live->box, box);
    EXPECT_EQ(differing(pixelsIn(testShownPixels(*report), box), shown), 0);
}

}  // namespace

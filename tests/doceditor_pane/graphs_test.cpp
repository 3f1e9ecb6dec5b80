// Graphs in a program's documents, with the view kinds registered as
// tavoret registers them: a real run's GRAPH puts a frozen graph into the
// Draft (its names, legend and the values of that moment, which later
// assignments leave alone), 17 curves give 16 traces, a full object table
// gives "Cannot insert Graph" and run-time error 23; a zoom of a Report's
// graph is undone and redone by the document's Undo and Redo byte for
// byte; a program file holding live and frozen graphs is saved again
// unchanged byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/docbody.h"
#include "docpane/qdocpane.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "interp/qalloc.h"
#include "interp/qexmodule.h"
#include "interp/qvar.h"
#include "output/qprogramobjects.h"
#include "platform/qt/zbitmap.h"
#include "tests/common/tavtest.h"
#include "tests/doceditor_editor/editor_fixture.h"
#include "tests/program_panes/runfixture.h"
#include "views/window/qgraph.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The view kinds as tavoret registers them, for the test's span; the
// document panes of the program window installed before it is built.
struct GraphKinds {
    GraphKinds() {
        registerViewKinds();
        installDocumentEditorPanes();
    }
    ~GraphKinds() {
        uninstallDocumentEditorPanes();
        unregisterProgramObjectKind('G');
        unregisterObjectKind('G');
    }
};

struct GraphRun : GraphKinds, RunFixture {
    qDocPane* draft() const { return static_cast<qDocPane*>(p->draft); }
    bool runLoop(const std::function<void()>& each = nullptr) {
        for (int i = 0; i < 400000; ++i) {
            if (!p->running && !p->requestPending && !draft()->isBusy()) return true;
            zApp::instance().processEvents();
            if (each) each();
        }
        return false;
    }
    qGraph* graphAt(int index) const { return dynamic_cast<qGraph*>(draft()->objectTable.objectAt(index)); }
    qVar* variable(const char* name) const { return mainProc()->exModule->findVariable(name, true); }
};

// The graph painted alone on a white bitmap of its printer size.
zBitmap paintedAlone(qGraph& g, qDocInfo& info) {
    int pw = 0, pa = 0, pd = 0, dw = 0, dd = 0;
    g.computeExtents(pw, pa, pd, dw, dd);
    zBitmap b(std::max(pw, 1), std::max(pa, 1), zRGB(255, 255, 255));
    zBitmapDisplay display(b);
    zDisplay* current = info.currentDisplay;
    info.currentDisplay = &display;
    display.acquire();
    qDrawTarget target;
    target.display = &display;
    target.clip = zRect{0, 0, b.width(), b.height()};
    g.invalidateLayout();
    g.paint(0, b.height(), b.width(), b.height(), 0, target, 0);
    display.release();
    info.currentDisplay = current;
    return b;
}

Bytes frozenBytes(qGraph& g) {
    qTape t(64);
    for (int i = 0; i < g.traceCount; ++i) g.traces[i].writeFrozenToTape(t);
    return Bytes(t.buffer(), t.buffer() + t.position());
}

// What the graph showed when GRAPH made it: the program constructor is
// wrapped, so the pictures are taken at that moment whatever the slices.
struct AtOutput {
    static inline qProgramObjectMaker made = nullptr;
    static inline std::unique_ptr<zBitmap> picture;
    static inline Bytes data;
    static inline bool yAsAssigned = false;
    static qObject* make(qDocInfo* info, qVar* const* const* tables, int count) {
        qObject* o = made(info, tables, count);
        if (auto* g = dynamic_cast<qGraph*>(o)) {
            picture = std::make_unique<zBitmap>(paintedAlone(*g, *info));
            data = frozenBytes(*g);
            const qVar* y = tables[0][0];
            yAsAssigned = y && y->data && y->data->realData()[3] == 9.0;
        }
        return o;
    }
};

TEST(GraphsInDocuments, GraphPutsAFrozenGraphIntoTheDraftThatLaterAssignmentsLeave) {
    GraphRun f;
    qDocPane* d = f.draft();
    AtOutput::made = programObjectMaker('G');
    ASSERT_NE(AtOutput::made, nullptr);
    AtOutput::data.clear();
    registerProgramObjectKind('G', AtOutput::make);
    f.setMain("ARRAY x = 0, 1, 2, 3, 4\ny = x * x\nARRAY er = 0.5, 0.5, 0.5, 0.5, 0.5\n"
              "GRAPH y : x : er : \"sine\"\ny = y * 10\nPRINTLN \"after\"");
    f.p->runProgram();
    ASSERT_TRUE(f.runLoop());
    EXPECT_TRUE(f.boxes().empty()) << f.lastBox() << (f.messageLines().empty() ? "" : f.messageLines()[0]);
    ASSERT_EQ(d->objectTable.count, 1);
    qGraph* g = f.graphAt(0);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->isFrozen());
    ASSERT_EQ(g->traceCount, 1);
    const qGraphTrace& t = g->traces[0];
    EXPECT_EQ(t.names[qGraphTrace::Y], "y");
    EXPECT_EQ(t.names[qGraphTrace::X], "x");
    EXPECT_EQ(t.names[qGraphTrace::ERR], "er");
    EXPECT_EQ(t.legendLabel, "sine");
    ASSERT_NE(t.current[qGraphTrace::Y], nullptr);
    EXPECT_EQ(t.current[qGraphTrace::Y]->data->realData()[3], 9.0);
    // The paragraph holds the object and ends; the text follows.
    const std::string first(d->charPtr(d->bodyStart(), 0), std::size_t(d->lineLength(d->bodyStart())));
    EXPECT_EQ(first, std::string("\x15\x20\x20\x00", 4));

    // Taken when GRAPH made it; the program's y has changed since, the
    // graph's pixels and data have not.
    ASSERT_FALSE(AtOutput::data.empty());
    ASSERT_NE(AtOutput::picture, nullptr);
    EXPECT_TRUE(AtOutput::yAsAssigned);
    EXPECT_EQ(f.variable("y")->data->realData()[3], 90.0);
    EXPECT_EQ(frozenBytes(*g), AtOutput::data);
    const zBitmap after = paintedAlone(*g, d->docInfo);
    const zBitmap before = std::move(*AtOutput::picture);
    AtOutput::picture.reset();
    ASSERT_EQ(after.width(), before.width());
    ASSERT_EQ(after.height(), before.height());
    int differing = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST(GraphsInDocuments, SeventeenCurvesGiveSixteenAndAFullTableGivesError23) {
    GraphRun f;
    qDocPane* d = f.draft();
    std::string curves = "y";
    for (int i = 1; i < 17; ++i) curves += ", y";
    f.setMain("ARRAY y = 1, 2, 3\nGRAPH " + curves);
    f.p->runProgram();
    ASSERT_TRUE(f.runLoop());
    ASSERT_EQ(d->objectTable.count, 1);
    ASSERT_NE(f.graphAt(0), nullptr);
    EXPECT_EQ(f.graphAt(0)->traceCount, 16);
    EXPECT_TRUE(f.boxes().empty()) << f.lastBox();

    d->objectTable.maximum = d->objectTable.count;
    f.p->runProgram();
    ASSERT_TRUE(f.runLoop());
    const auto boxes = f.boxes();
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Cannot insert Graph");
    bool error23 = false;
    for (const std::string& line : f.messageLines())
        if (line.find("Output error") != std::string::npos) error23 = true;
    EXPECT_TRUE(error23);
}

// ------------------------------------------------------------- undo of a zoom

TEST(GraphsInDocuments, DocumentUndoAndRedoOfAZoomRestoreEachRecordByteForByte) {
    GraphRun f;
    qDocPane* d = f.draft();
    f.setMain("ARRAY x = 0, 1, 2, 3, 4\nARRAY y = 3, 1, 4, 1, 5\nGRAPH y : x");
    f.p->runProgram();
    ASSERT_TRUE(f.runLoop());
    qGraph* g = f.graphAt(0);
    ASSERT_NE(g, nullptr);
    // Selected by the caret before it.
    d->placeCaretAtPoint(d->docInfo.leftMargin + 1, d->paraSpec(d->bodyStart())->bottom - 1);
    d->syncObjectAtCaret();
    ASSERT_EQ(d->selectedObjectIndex, 0);
    const zRect r = d->selectedObjectRect;
    // Laid out as on the screen, in the object's own pixels.
    g->layoutFrame(zRect{0, 0, r.right - r.left, r.bottom - r.top});
    g->layoutLegend();
    g->layoutTitlesAndLegend();
    g->computeYRange();
    g->computeXRange();
    g->layoutPlot();
    zRect plot;
    g->plotRect(plot);
    ASSERT_GT(plot.width(), 20);
    auto bytesOf = [](const qGraphAxes& a) {
        qTape t(64);
        a.writeToTape(t);
        return Bytes(t.buffer(), t.buffer() + t.position());
    };
    const Bytes xOld = bytesOf(g->xAxes), yOld = bytesOf(g->yAxes);
    const int undoable = d->canUndo();
    // A band as high as the plot, narrower.
    d->zoomBand = zRect{r.left + plot.left + plot.width() / 3, r.top + plot.top, r.left + plot.right - 2,
                        r.top + plot.bottom};
    d->finishObjectZoom();
    tavSettle(*d);
    const Bytes xNew = bytesOf(g->xAxes);
    EXPECT_NE(xNew, xOld);
    EXPECT_EQ(bytesOf(g->yAxes), yOld);
    EXPECT_EQ(g->xAxes.scale.flags & qGraphScale::AUTOMATIC, 0);
    ASSERT_NE(d->canUndo(), undoable);
    ASSERT_EQ(d->undoCommand(0), 1);
    tavSettle(*d);
    EXPECT_EQ(bytesOf(g->xAxes), xOld);
    EXPECT_EQ(bytesOf(g->yAxes), yOld);
    ASSERT_NE(d->canRedo(), 0);
    ASSERT_EQ(d->redoCommand(0), 1);
    tavSettle(*d);
    EXPECT_EQ(bytesOf(g->xAxes), xNew);
    EXPECT_EQ(bytesOf(g->yAxes), yOld);
    ASSERT_EQ(d->undoCommand(0), 1);
    EXPECT_EQ(bytesOf(g->xAxes), xOld);
    // The frozen data stayed through all of it.
    EXPECT_TRUE(g->isFrozen());
    EXPECT_EQ(g->traces[0].current[0]->data->realData()[4], 5.0);
}

// ------------------------------------------------------------- program files

struct GraphFiles : GraphKinds, ProgFixture {
    std::string dir = tavTestTmp() + "/graphfiles/";
    GraphFiles() {
        tavFreshFolder(dir);
    }
};

TEST(GraphsInDocuments, AProgramFileWithLiveAndFrozenGraphsIsSavedAgainUnchanged) {
    GraphFiles f;
    const std::string path = f.dir + "graphs.tav";
    {
        qProgram& p = f.open(20, 35, false, 800, 600, path, 0);
        qDocPane* report = static_cast<qDocPane*>(p.report);
        ASSERT_NE(report, nullptr);
        qVar* y = qVar::allocate();
        int err = 0;
        uint32_t n = 4;
        y->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
        for (uint32_t i = 0; i < n; ++i) y->data->realData()[i] = 0.5 * i;
        y->name = qStrDup("y");
        y->flags = VF_PROGRAM;
        qVar* ys[] = {y};
        auto* frozen = new qGraph(&report->docInfo, ys, nullptr, nullptr, nullptr, 1);
        auto* live = new qGraph(&report->docInfo, 1);
        live->traces = new qGraphTrace[2];
        live->traceCount = 2;
        live->traces[0].setYName("y");
        live->traces[1].setYName("f:t");
        live->traces[1].legendLabel = "second";
        live->titles.left = "Left";
        qVar::destroy(y);
        ASSERT_EQ(report->objectTable.add(frozen), 0);
        ASSERT_EQ(report->objectTable.add(live), 1);
        const std::string text = std::string{char(PC_OBJECT), 32, 32, 0} + " and " + std::string{char(PC_OBJECT), 33, 32, 0};
        report->suspendRecording();
        report->insertChars(report->bodyStart(), 0, text.data(), int(text.size()));
        report->resumeRecording();
        ASSERT_EQ(p.saveProgram(), 1);
        f.program.reset();
    }
    // Opened and saved once: what a saved program is (a new window's
    // documents store their page flags only once they were read).
    qProgramBars bars{f.toolBar.get(), f.statusBar.get(), &f.windowMenu, {&f.editMenu}};
    {
        auto once = qProgram::openFile(f.frame.get(), bars, path, false, nullptr);
        ASSERT_NE(once, nullptr);
        ASSERT_EQ(once->saveProgram(), 1);
    }
    const Bytes first = tavFileBytes<Bytes>(path);
    auto w = qProgram::openFile(f.frame.get(), bars, path, false, nullptr);
    ASSERT_NE(w, nullptr);
    qDocPane* report = static_cast<qDocPane*>(w->report);
    ASSERT_EQ(report->objectTable.count, 2);
    auto* frozen = dynamic_cast<qGraph*>(report->objectTable.objectAt(0));
    auto* live = dynamic_cast<qGraph*>(report->objectTable.objectAt(1));
    ASSERT_NE(frozen, nullptr);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(frozen->isFrozen());
    EXPECT_EQ(frozen->traces[0].current[0]->data->realData()[3], 1.5);
    EXPECT_FALSE(live->isFrozen());
    EXPECT_EQ(live->traces[1].names[0], "f:t");
    EXPECT_EQ(live->titles.left, "Left");
    // The live graph's missing variables mark it for a redraw on every
    // refresh pass; the mark is not stored.
    live->markForRefresh();
    ASSERT_TRUE(live->needsRefresh());
    ASSERT_EQ(w->saveProgram(), 1);
    const Bytes second = tavFileBytes<Bytes>(path);
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(second[i], first[i]) << "byte " << i;
}

// ------------------------------------------------------------- clipboard

class GraphClipboardTest : public EditorTest {
protected:
    void SetUp() override {
        viewAt96(0, 0);
        registerViewKinds();
    }
    void TearDown() override {
        unregisterProgramObjectKind('G');
        unregisterObjectKind('G');
    }
    static void settle(qDocEditor& ed) {
        tavSettle(ed);
    }
};

TEST_F(GraphClipboardTest, CopyAndPasteKeepAll32TraceStyles) {
    auto a = std::make_unique<qDocPane>(nullptr, "Report");
    auto b = std::make_unique<qDocPane>(nullptr, "Report");
    for (qDocPane* p : {a.get(), b.get()}) {
        p->show();
        p->setClientSize(700, 600);
    }
    zApp::instance().processEvents();
    auto* g = new qGraph(&a->docInfo, 1);
    g->traces = new qGraphTrace[3];
    g->traceCount = 3;
    for (int i = 0; i < qGraph::MAX_TRACES; ++i) g->traceStyles[i].lineWidth = 0.5f + 0.125f * float(i);
    g->traceStyles[30].symbol = 6;
    ASSERT_EQ(a->objectTable.add(g), 0);
    const std::string text = "a" + std::string{char(PC_OBJECT), 32, 32, 0} + "b";
    a->suspendRecording();
    a->insertChars(a->bodyStart(), 0, text.data(), int(text.size()));
    a->resumeRecording();
    a->relayoutSection(DOC_SECTION_BODY);
    settle(*a);
    // All of the paragraph, the graph among it.
    a->caretInfo.caretPara = a->bodyStart();
    a->caretInfo.caretChar = 0;
    a->caretInfo.caretLine = -1;
    a->relocateCaret();
    a->anchorSelection();
    a->caretInfo.caretChar = int32_t(text.size());
    a->caretInfo.caretLine = -1;
    a->relocateCaret();
    a->setMovingEnd();
    a->updateSelection();
    a->copy();
    settle(*a);
    settle(*b);
    b->paste(-1);
    settle(*b);
    ASSERT_EQ(b->objectTable.count, 1);
    auto* pasted = dynamic_cast<qGraph*>(b->objectTable.objectAt(0));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->traceCount, 3);
    for (int i = 0; i < qGraph::MAX_TRACES; ++i)
        EXPECT_FLOAT_EQ(pasted->traceStyles[i].lineWidth, 0.5f + 0.125f * float(i)) << i;
    EXPECT_EQ(pasted->traceStyles[30].symbol, 6);
}

}  // namespace

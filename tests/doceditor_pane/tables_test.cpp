// Tables and variable views in a program's documents, with the object
// kinds registered as tavoret registers them: a real run's TABLE puts a
// frozen table into the Draft, whose RTF holds the table's paragraph and
// heading row (and, where LibreOffice is installed, converts to HTML with
// exactly one table of the heading and three rows); Calculate of the Table
// dialog binds in the run's module; a live variable view follows its
// variable at each REFRESH; a program file holding a table, a variable view
// and a graph is saved again unchanged byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "docpane/qdocpane.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparatext.h"
#include "interp/qalloc.h"
#include "interp/qexmodule.h"
#include "interp/qvar.h"
#include "objects/window/qobjectkinds_register.h"
#include "objects/window/qtable.h"
#include "objects/window/qtabledlg.h"
#include "objects/window/qtextview.h"
#include "output/qprogramobjects.h"
#include "platform/qt/zbitmap.h"
#include "tests/common/soffice.h"
#include "tests/common/tavtest.h"
#include "docmodel/qparaformat.h"
#include "tests/common/windowkinds.h"
#include "tests/doceditor_editor/qtevents.h"
#include "tests/doceditor_pane/report_view.h"
#include "ui/qpanescroller.h"
#include "tests/program_panes/runfixture.h"
#include "views/window/qgraph.h"

#include <QTest>
#include <QTimer>

namespace {

using Bytes = std::vector<uint8_t>;

struct TableRun : tavWindowKinds, RunFixture {
    qDocPane* draft() const { return static_cast<qDocPane*>(p->draft); }
    qDocPane* report() const { return static_cast<qDocPane*>(p->report); }
};

std::string rtfOf(qDocPane* d, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    d->writeRtf(f);
    std::fclose(f);
    return tavFileBytes(path);
}

int count(const std::string& s, const std::regex& r) {
    return int(std::distance(std::sregex_iterator(s.begin(), s.end(), r), std::sregex_iterator()));
}

TEST(TableOutput, TablePutsAFrozenTableIntoTheDraftAndItsRtfIsATable) {
    TableRun f;
    qDocPane* d = f.draft();
    f.setMain("ARRAY x = 1, 2, 3\nTABLE x : \"x\\sp2\"\nx = x * 10");
    f.p->runProgram();
    ASSERT_TRUE(runToRest(f.p));
    EXPECT_TRUE(f.boxes().empty()) << f.lastBox() << (f.messageLines().empty() ? "" : f.messageLines()[0]);
    ASSERT_EQ(d->objectTable.count, 1);
    auto* t = dynamic_cast<qTable*>(d->objectTable.objectAt(0));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isFrozen());
    ASSERT_EQ(t->columnCount(), 1);
    EXPECT_EQ(t->columns[0].name, "x");
    EXPECT_EQ(t->columns[0].title, "x\\sp2");
    EXPECT_EQ(t->rowsShown, 3);
    ASSERT_NE(t->columns[0].shown, nullptr);
    // The values of the moment of TABLE; x has changed since.
    EXPECT_EQ(t->columns[0].shown->data->realAt(2), 3.0);

    const std::string dir = tavTestTmp() + "/tablertf/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string rtf = rtfOf(d, dir + "draft.rtf");
    EXPECT_NE(rtf.find("\\sb60\\sa60"), std::string::npos);
    EXPECT_NE(rtf.find("\\trowd\\trhdr\\sb120\\sa120"), std::string::npos);

    if (!tavHaveSoffice()) GTEST_SKIP() << "LibreOffice is not installed";
    const TavSofficeRun run = tavSofficeConvert(dir, "draft.rtf", "html");
    ASSERT_TRUE(run.converted) << run.report;
    const std::string html = tavFileBytes(run.output);
    ASSERT_FALSE(html.empty()) << run.report;
    const std::regex table("<table", std::regex::icase), row("<tr", std::regex::icase);
    EXPECT_EQ(count(html, table), 1) << html;
    EXPECT_EQ(count(html, row), 4) << html;
    // The heading x with a raised 2, then the cells 1, 2 and 3.
    // The cells' texts without their markup: the heading x with a raised 2,
    // then 1, 2 and 3.
    const std::string body = html.substr(html.find("<table"));
    std::vector<std::string> cells;
    const std::regex td("<td[^>]*>([\\s\\S]*?)</td>", std::regex::icase);
    for (auto it = std::sregex_iterator(body.begin(), body.end(), td); it != std::sregex_iterator(); ++it) {
        std::string text = std::regex_replace((*it)[1].str(), std::regex("<[^>]*>|&nbsp;|\\s"), "");
        cells.push_back(text);
    }
    EXPECT_EQ(cells, (std::vector<std::string>{"x2", "1", "2", "3"}));
    EXPECT_TRUE(std::regex_search(body, std::regex("x</font>\\s*<sup>", std::regex::icase))) << body;
}

TEST(TablesInDocuments, CalculateBindsInTheRunsModule) {
    TableRun f;
    f.setMain("ARRAY x = 1, 2, 3\nARRAY y = 1, 2, 3, 4, 5, 6, 7\nPRINT x");
    f.p->runProgram();
    ASSERT_TRUE(runToRest(f.p));
    qExModule* module = f.mainProc()->exModule;
    ASSERT_NE(module, nullptr);
    struct Case {
        const char* first;
        const char* column;
        const char* rows;
    } cases[] = {{"5", "x", "0"}, {"1", "x", "3"}, {"0", "x", "3"}, {"3", "y", "5"}};
    for (const Case& c : cases) {
        qTable table(&f.report()->docInfo, 1);
        qTableEditDlg dlg(nullptr, table, module, false);
        QTimer::singleShot(0, [&] {
            dlg.grid()->setCellText(1, 1, c.column);
            dlg.firstRowEdit()->setEditText(c.first);
            dlg.onCalculate();
            EXPECT_EQ(dlg.rowsEdit()->getText(), c.rows) << c.first << " " << c.column;
            dlg.onCancel();
        });
        dlg.run();
    }
}

// A variable view that records what each paint showed.
class CountingText : public qText {
public:
    using qText::qText;
    std::vector<std::string> shownAtPaint;
    int refreshPaints = 0;
    void paint(int x, int bottom, int w, int h, int descent, const qDrawTarget& target, int n) override {
        const bool drew = !target.refreshOnly || needsRefresh();
        qText::paint(x, bottom, w, h, descent, target, n);
        if (target.refreshOnly && drew) ++refreshPaints;
        if (drew) shownAtPaint.push_back(valueText);
    }
};

TEST(TablesInDocuments, LiveVariableViewFollowsItsVariableAtRefresh) {
    TableRun f;
    qDocPane* r = f.report();
    auto* v = new CountingText(&r->docInfo, 1);
    v->name = "s";
    ASSERT_EQ(r->objectTable.add(v), 0);
    ASSERT_NO_FATAL_FAILURE(writeFirstObjectAtBodyStart(r));
    // The Report alone in the document area, painted.
    showReportAlone(f.p);
    tavWaitFor([&] { return !r->isBusy(); });
    r->repaintAll();
    tavSettle();
    const std::size_t before = v->shownAtPaint.size();
    f.setMain("s = 1.5\nREFRESH\ns = 2.5\nREFRESH\nt = 7");
    // The notices of the implicit declarations are ignored.
    f.ui.answerButton(6);
    f.p->runProgram();
    ASSERT_TRUE(runToRest(f.p));
    ASSERT_NE(v->shown, nullptr);
    EXPECT_EQ(v->shown->data->realValue(), 2.5);
    v->makeValueText();
    EXPECT_EQ(v->valueText, "2.5");
    // Each REFRESH repainted the view with the value of that moment: 1.5,
    // then 2.5, in the refresh passes that draw changed views alone.
    const std::vector<std::string> during(v->shownAtPaint.begin() + long(before), v->shownAtPaint.end());
    const auto first = std::find(during.begin(), during.end(), "1.5");
    ASSERT_NE(first, during.end());
    EXPECT_NE(std::find(first, during.end(), "2.5"), during.end());
    EXPECT_GE(v->refreshPaints, 2);
    EXPECT_LE(v->refreshPaints, 3);
}

struct ObjectFiles : tavWindowKinds, ProgFixture {
    std::string dir = tavTestTmp() + "/tablefiles/";
    ObjectFiles() {
        tavFreshFolder(dir);
    }
};

TEST(TablesInDocuments, AProgramFileWithATableAVariableViewAndAGraphIsSavedAgainUnchanged) {
    ObjectFiles f;
    const std::string path = f.dir + "objects.tav";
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
        auto* graph = new qGraph(&report->docInfo, ys, nullptr, nullptr, nullptr, 1);
        qVar* titles[] = {nullptr};
        auto* frozenTable = new qTable(&report->docInfo, ys, titles, 1);
        auto* liveTable = new qTable(&report->docInfo, 1);
        liveTable->columns.resize(2);
        liveTable->columns[0].setName("f:m.2");
        liveTable->columns[0].title = "\\bRow\\b0 2";
        liveTable->columns[1].setName("y");
        liveTable->columns[1].format = 2;
        liveTable->ownFlags |= qTable::SHADOW | qTable::HGRID;
        auto* view = new qText(&report->docInfo, 1);
        view->name = "y";
        view->setWidthChars(9);
        qVar::destroy(y);
        ASSERT_EQ(report->objectTable.add(graph), 0);
        ASSERT_EQ(report->objectTable.add(frozenTable), 1);
        ASSERT_EQ(report->objectTable.add(liveTable), 2);
        ASSERT_EQ(report->objectTable.add(view), 3);
        std::string text;
        for (int i = 0; i < 4; ++i) text += std::string{char(PC_OBJECT), char(32 + i), 32, 0} + " and ";
        report->suspendRecording();
        report->insertChars(report->bodyStart(), 0, text.data(), int(text.size()));
        report->resumeRecording();
        ASSERT_EQ(p.saveProgram(), 1);
        f.program.reset();
    }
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
    ASSERT_EQ(report->objectTable.count, 4);
    auto* frozenTable = dynamic_cast<qTable*>(report->objectTable.objectAt(1));
    auto* liveTable = dynamic_cast<qTable*>(report->objectTable.objectAt(2));
    auto* view = dynamic_cast<qText*>(report->objectTable.objectAt(3));
    ASSERT_NE(frozenTable, nullptr);
    ASSERT_NE(liveTable, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(frozenTable->isFrozen());
    ASSERT_NE(frozenTable->columns[0].shown, nullptr);
    EXPECT_EQ(frozenTable->columns[0].shown->data->realAt(3), 1.5);
    EXPECT_EQ(liveTable->columns[0].variable, "f:m");
    EXPECT_EQ(liveTable->columns[0].rowSelector, 2u);
    EXPECT_EQ(view->widthTemplate, "000000000");
    ASSERT_EQ(w->saveProgram(), 1);
    const Bytes second = tavFileBytes<Bytes>(path);
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(second[i], first[i]) << "byte " << i;
}

// A table on page 2 made taller in its dialog (a thick border, a shadow, a
// horizontal grid) moves the variable view beside it and the graph below
// it: what the Report shows afterwards is what a paint of the whole window
// draws, with no old picture of either left behind.
TEST(TablesInDocuments, ATableGrownInItsDialogLeavesNoOldPictureOfWhatMoved) {
    ObjectFiles f;
    qProgram& p = f.open(20, 35, false, 800, 600, f.dir + "grow.tav", 0);
    p.bottomFraction = 0;
    p.upperFraction = 1;
    p.documentFraction = 1;
    p.moduleFraction = 0;
    p.relayout();
    p.onDocumentTabSelected(0);
    qDocPane* report = static_cast<qDocPane*>(p.report);
    ASSERT_NE(report, nullptr);
    qVar* y = qVar::allocate();
    int err = 0;
    uint32_t n = 2;
    y->initShaped(VK_VARIABLE, VT_REAL, 1, &n, &err);
    for (uint32_t i = 0; i < n; ++i) y->data->realData()[i] = 1.0 + i;
    y->name = qStrDup("y");
    y->flags = VF_PROGRAM;
    qVar* ys[] = {y};
    qVar* titles[] = {nullptr};
    auto* table = new qTable(&report->docInfo, ys, titles, 1);
    auto* view = new qText(&report->docInfo, 1);
    view->name = "y";
    view->setWidthChars(6);
    auto* graph = new qGraph(&report->docInfo, ys, nullptr, nullptr, nullptr, 1);
    qVar::destroy(y);
    ASSERT_EQ(report->objectTable.add(table), 0);
    ASSERT_EQ(report->objectTable.add(view), 1);
    ASSERT_EQ(report->objectTable.add(graph), 2);
    auto object = [](int i) { return std::string{char(PC_OBJECT), char(32 + i), 32, 0}; };
    const std::vector<std::string> body = {"page one\x0c", object(0) + " " + object(1), object(2), "the end"};
    report->suspendRecording();
    const int first = report->bodyStart();
    for (std::size_t i = 0; i < body.size(); ++i)
        report->insertLine(first + int(i), body[i].data(), int(body[i].size()));
    report->resumeRecording();
    report->relayoutSection(DOC_SECTION_BODY);
    auto rest = [&] {
        tavWaitFor([&] { return !report->isBusy(); });
        tavSettle();
    };
    rest();
    ASSERT_EQ(report->pages.pageCount, 2);
    report->placeCaretAtPoint(report->docInfo.leftMargin + 1, report->paraSpec(first + 1)->bottom - 1);
    report->syncObjectAtCaret();
    ASSERT_EQ(report->selectedObject, table);
    report->ensureCaretVisible();
    rest();
    for (int i = 0; i < 12; ++i) report->scrollViewStep(&qPaneScroller::lineDown);
    rest();
    report->repaintAll();
    rest();
    const zBitmap before = testShownPixels(*report);
    // What the dialog's OK leaves: the table laid out at its new style.
    const double oldW = table->width(), oldH = table->height();
    table->border = qTable::BORDER_THICK;
    table->ownFlags |= qTable::SHADOW | qTable::HGRID;
    table->layout();
    ASSERT_GT(table->height(), oldH);
    report->closeUndoStep();
    report->finishObjectChange(true, oldW, oldH);
    rest();
    ASSERT_EQ(report->selectedObject, table);
    const zBitmap shown = testShownPixels(*report);
    const zBitmap whole = report->grab();
    const zRect a = report->textArea();
    EXPECT_EQ(testPixelDiff(whole, shown, a).count, 0);
    // The table, the view and the graph did move.
    int changed = 0;
    for (int yy = std::max(a.top, 0); yy < std::min(a.bottom, shown.height()); ++yy)
        for (int x = std::max(a.left, 0); x < std::min(a.right, shown.width()); ++x)
            changed += before.pixel(x, yy) != shown.pixel(x, yy);
    EXPECT_GT(changed, 1000);
}

}  // namespace

namespace {

struct UnusedCase {
    const char* column;   // the Report table's column name
    const char* where;    // "main", "extra" or "module": whose text holds the program
    const char* program;
    const char* shown;    // the variable the column shows
    bool bound;           // the column binds to it once the program has run
};

}  // namespace

// A variable that a table of the Report shows is in use: the compile says
// nothing of it, and still names a variable that nothing shows.
TEST(TablesInDocuments, AVariableOnlyTheReportsTableShowsIsNotCalledUnused) {
    const UnusedCase cases[] = {
        {"ts", "main", "ts = 1\nother = 2\n", "ts", true},
        {"ts.1", "main", "ARRAY ts = 1, 2, 3\nother = 2\n", "ts", true},
        {"g:ts", "main", "FUNCTION g(a)\n\x10\x14ts = a\nother = 2\n\x10\x15RETURN a\nPRINTLN g(1)\n", "ts", true},
        {"ts", "extra", "ts = 1\nother = 2\n", "ts", false},
        // A function of a module, named as the main program calls it.
        {"M.g:ts", "module", "FUNCTION g(a)\n\x10\x14ts = a\nother = 2\n\x10\x15RETURN a\n", "ts", true},
    };
    for (const UnusedCase& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + c.column);
        TableRun f;
        qDocPane* r = f.report();
        auto* t = new qTable(&r->docInfo, 1);
        t->columns.resize(1);
        t->columns[0].setName(c.column);
        t->columns[0].title = c.column;
        ASSERT_EQ(r->objectTable.add(t), 0);
        ASSERT_NO_FATAL_FAILURE(writeFirstObjectAtBodyStart(r));
        const std::string where = c.where;
        if (where == "main") {
            f.setMain(c.program);
        } else if (where == "extra") {
            f.setMain("x = 1\nPRINTLN x");
            f.p->openExtraModule();
            ASSERT_EQ(f.p->shownPart, -1);
            setPaneText(*f.p->editorPane(f.p->extraEditor), c.program);
        } else {
            f.setMain("PRINTLN M.g(1)");
            ASSERT_NE(f.addModule("study.tav", c.program), nullptr);
        }
        f.ui.answerButton(qIDNO);
        f.p->onCommand(qCM_MAKE, 0);
        tavSettle();
        const auto lines = f.messageLines();
        const std::string unused = std::string("'") + c.shown + "' is not used";
        bool other = false;
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find(unused), std::string::npos) << line;
            if (line.find("'other' is not used") != std::string::npos) other = true;
        }
        EXPECT_TRUE(other) << ::testing::PrintToString(lines);
        if (!c.bound) continue;
        // The column shows the variable the compile was asked about.
        f.p->runProgram();
        ASSERT_TRUE(runToRest(f.p));
        EXPECT_NE(t->columns[0].shown, nullptr);
    }
}

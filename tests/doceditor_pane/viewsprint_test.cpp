// A Report whose live views lie below the first screen when a run ends:
// printed to a PDF and saved as RTF, the variable view and the table give
// the value that run left, not the previous run's nor a run of stars; and
// scrolled to afterwards, the screen shows that value too (the print pass
// takes nothing the screen still has to draw). The variable views and the
// tables that name a variable keep the compile from calling it unused, in
// the Report and in the Draft.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/qparatext.h"
#include "docpane/qdocpane.h"
#include "objects/window/qtable.h"
#include "objects/window/qtextview.h"
#include "platform/qt/zbitmap.h"
#include "program/panes/qprogcommands.h"
#include "program/qsaveas.h"
#include "tests/common/dialogtest.h"
#include "tests/common/docbody.h"
#include "tests/common/poppler.h"
#include "tests/common/tavtest.h"
#include "tests/common/windowkinds.h"
#include "tests/doceditor_pane/report_view.h"
#include "tests/program_panes/runfixture.h"
#include "ui/qprintdlg.h"
#include "ui/qprinterdisplay.h"
#include "ui/qprintmanager.h"

// Qt's own last: its qRgb function would hide the colour type.
#include <QTest>

namespace {

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The RTF's text: groups of the header dropped, control words and their
// delimiting blank removed, what remains of the body's characters.
std::string rtfBodyText(const std::string& rtf) {
    const std::size_t body = rtf.find("\\pard");
    std::string out;
    for (std::size_t i = body == std::string::npos ? 0 : body; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '\\' && i + 1 < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i + 1]))) {
            ++i;
            while (i < rtf.size() && (std::isalpha(static_cast<unsigned char>(rtf[i])) || std::isdigit(static_cast<unsigned char>(rtf[i])) || rtf[i] == '-')) ++i;
            if (i < rtf.size() && rtf[i] != ' ') --i;
            continue;
        }
        if (c == '\\' && i + 1 < rtf.size()) {
            out += rtf[++i] == '~' ? ' ' : rtf[i];
            continue;
        }
        if (c == '{' || c == '}' || c == '\n' || c == '\r') continue;
        out += c;
    }
    return out;
}

struct OutOfSight : tavWindowKinds, RunFixture {
    std::string pdf = tavTmpPath("views-print.pdf");
    std::string rtf = tavTmpPath("views-export.rtf");
    qPrintManager manager{std::make_unique<qPrinterDisplay>(pdf)};
    qPrintManager* previous = setPrintManager(&manager);
    qText* view = nullptr;
    qTable* table = nullptr;
    ~OutOfSight() { setPrintManager(previous); }

    qDocPane* report() const { return static_cast<qDocPane*>(p->report); }

    // Sixty lines of words, then "x is" with a variable view of x, then a
    // table of x: both far below the Report's first screen.
    void buildReport() {
        qDocPane* r = report();
        view = new qText(&r->docInfo, 1);
        view->name = "x";
        view->setWidthChars(10);
        ASSERT_EQ(r->objectTable.add(view), 0);
        table = new qTable(&r->docInfo, 1);
        table->columns.resize(1);
        table->columns[0].setName("x");
        table->columns[0].title = "x";
        ASSERT_EQ(r->objectTable.add(table), 1);
        std::vector<std::string> paras;
        for (int i = 0; i < 60; ++i) paras.push_back("Line " + std::to_string(i) + " of plain words");
        std::string viewLine = "x is ";
        viewLine += objectCode(0);
        paras.push_back(viewLine);
        paras.push_back(objectCode(1));
        ASSERT_TRUE(tavWaitFor([r] { return !r->isBusy(); }));
        ASSERT_TRUE(tavSetBody(*r, paras));
        showReportAlone(p);
        ASSERT_TRUE(tavWaitFor([r] { return !r->isBusy(); }));
        tavSettle();
    }
    static std::string objectCode(int index) {
        uint8_t b[2];
        encodeBase223(index, b);
        return std::string{char(PC_OBJECT), char(b[0]), char(b[1]), 0};
    }
    // The run of this program to its end: no box on the way (the views
    // name x, so nothing calls it unused).
    void run(const std::string& program) {
        setMain(program);
        p->onCommand(qCM_RUN, 0);
        ASSERT_TRUE(::runToRest(p));
        tavSettle();
        ASSERT_TRUE(boxes().empty()) << lastBox();
    }
    // Ctrl+End or Ctrl+Home typed into the Report: its end or its start
    // scrolled into view.
    void jump(Qt::Key key) {
        p->focusPane(report());
        tavSettle();
        QTest::keyClick(report()->widget(), key, Qt::ControlModifier);
        tavSettle();
    }
    // The Report saved as RTF through Save As holds `value` in the view
    // and in the table, nothing of the first run's 1.25 and no stars.
    void expectRtfShows(const std::string& value) {
        std::remove(rtf.c_str());
        ui.answerSaveFile(rtf, 2);
        ASSERT_EQ(p->saveAs(SAVEAS_REPORT), 1);
        const std::string text = rtfBodyText(tavFileBytes(rtf));
        EXPECT_EQ(occurrences(text, value), 2) << text;
        EXPECT_EQ(text.find("1.25"), std::string::npos) << text;
        EXPECT_EQ(text.find('*'), std::string::npos) << text;
    }
    std::string pdfText() {
        const std::string out = tavTmpPath("views-print.txt");
        if (std::system(("pdftotext -layout '" + pdf + "' '" + out + "'").c_str()) != 0) return {};
        return tavFileBytes(out);
    }
};

}  // namespace

TEST(ViewsOutOfSight, PrintAndRtfGiveTheLastRunsValuesAndTheScreenFollows) {
    if (!tavHavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    OutOfSight f;
    ASSERT_NO_FATAL_FAILURE(f.buildReport());
    qDocPane* r = f.report();
    // The first run, with the views on the screen: they show 1.25.
    ASSERT_NO_FATAL_FAILURE(f.jump(Qt::Key_End));
    ASSERT_NO_FATAL_FAILURE(f.run("x = 1.25"));
    r->repaintAll();
    tavSettle();
    ASSERT_TRUE(f.boxes().empty()) << f.lastBox();
    ASSERT_NE(f.view->shown, nullptr);
    ASSERT_EQ(f.view->valueText, "1.25");
    ASSERT_FALSE(f.view->needsRefresh());

    // Back at the top, out of sight of the views: the second run.
    ASSERT_NO_FATAL_FAILURE(f.jump(Qt::Key_Home));
    r->repaintAll();
    tavSettle();
    ASSERT_NO_FATAL_FAILURE(f.run("x = 2.5"));
    ASSERT_NE(f.view->shown, nullptr);
    ASSERT_EQ(f.view->shown->data->realValue(), 2.5);
    // Not drawn since: the views wait for the screen to come to them.
    ASSERT_TRUE(f.view->needsRefresh());
    ASSERT_TRUE(f.table->needsRefresh());

    // Saved as RTF before any print: the run's values.
    ASSERT_NO_FATAL_FAILURE(f.expectRtfShows("2.5"));

    // Print, all pages, into the PDF.
    std::remove(f.pdf.c_str());
    dialogtest::whenModal([](QWidget* w) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), "Print Document");
        QTest::mouseClick(dialogtest::control(w, zIDOK), Qt::LeftButton);
    });
    f.p->onCommand(qCM_PRINT, 0);
    ASSERT_TRUE(tavWaitFor([&] { return !r->printPending && std::filesystem::exists(f.pdf); }));
    tavSettle();
    const std::string printed = f.pdfText();
    ASSERT_NE(printed.find("x is"), std::string::npos) << printed;
    // The view and the table's one row: 2.5 twice, nothing of 1.25, no stars.
    EXPECT_EQ(occurrences(printed, "2.5"), 2) << printed;
    EXPECT_EQ(printed.find("1.25"), std::string::npos) << printed;
    EXPECT_EQ(printed.find('*'), std::string::npos) << printed;

    // Saved as RTF after the print: the same values.
    ASSERT_NO_FATAL_FAILURE(f.expectRtfShows("2.5"));

    // Scrolled to the views: the screen shows 2.5 in both, the table's
    // picture drawn from the run's value.
    ASSERT_NO_FATAL_FAILURE(f.jump(Qt::Key_End));
    r->repaintAll();
    tavSettle();
    EXPECT_FALSE(f.view->needsRefresh());
    EXPECT_EQ(f.view->valueText, "2.5");
    ASSERT_NE(f.table->cachedBitmap, nullptr);
    const zBitmap& shown = *f.table->cachedBitmap;
    zBitmap fresh(shown.width(), shown.height(), zRGB(255, 255, 255));
    {
        zBitmapDisplay d(fresh);
        d.acquire();
        f.table->draw(0, 0, fresh.width(), fresh.height(), d);
        d.release();
    }
    int differing = 0;
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x)
            if (fresh.pixel(x, y) != shown.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
}

// A variable that only a view of a document names is in use: neither a
// make nor a run calls it unused, whichever document holds the view and
// whether it is a variable view or a table; a variable nothing names is
// still called unused.
TEST(ViewNames, VariablesOnlyAViewOfTheReportOrTheDraftNamesAreInUse) {
    struct Case {
        const char* document;  // "report" or "draft"
        char kind;             // 'X' variable view, 'T' table
        const char* name;      // what the view names
        const char* program;
        const char* shown;  // the variable the view shows
    };
    const Case cases[] = {
        {"report", 'X', "vx", "vx = 1\nother = 2\n", "vx"},
        {"report", 'X', "g:vx", "FUNCTION g(a)\n\x10\x14vx = a\nother = 2\n\x10\x15RETURN a\nPRINTLN g(1)\n", "vx"},
        {"draft", 'X', "vx", "vx = 1\nother = 2\n", "vx"},
        {"draft", 'T', "vx", "vx = 1\nother = 2\n", "vx"},
        {"report", 'T', "vx.2", "ARRAY vx = 1, 2, 3\nother = 2\n", "vx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.document) + " " + c.kind + " " + c.name);
        OutOfSight f;
        qDocPane* d = static_cast<qDocPane*>(std::string(c.document) == "report" ? f.p->report : f.p->draft);
        qObject* o = nullptr;
        if (c.kind == 'X') {
            auto* v = new qText(&d->docInfo, 1);
            v->name = c.name;
            o = v;
        } else {
            auto* t = new qTable(&d->docInfo, 1);
            t->columns.resize(1);
            t->columns[0].setName(c.name);
            o = t;
        }
        ASSERT_EQ(d->objectTable.add(o), 0);
        ASSERT_NO_FATAL_FAILURE(writeFirstObjectAtBodyStart(d));
        ASSERT_TRUE(tavWaitFor([d] { return !d->isBusy(); }));
        f.setMain(c.program);
        // Make: the notices are listed, the question answered No.
        f.ui.answerButton(qIDNO);
        f.p->onCommand(qCM_MAKE, 0);
        tavSettle();
        const std::string unused = std::string("'") + c.shown + "' is not used";
        bool other = false;
        for (const std::string& line : f.messageLines()) {
            EXPECT_EQ(line.find(unused), std::string::npos) << line;
            if (line.find("'other' is not used") != std::string::npos) other = true;
        }
        EXPECT_TRUE(other) << ::testing::PrintToString(f.messageLines());
    }
}

namespace {

struct ViewFiles : tavWindowKinds, ProgFixture {
    std::string dir = tavTestTmp() + "/viewnames/";
    ViewFiles() { tavFreshFolder(dir); }

    // The program saved at path opened as the window opens a file: shown,
    // the active one, its report read.
    void reopen(const std::string& path, std::unique_ptr<qProgram>& w) {
        qProgramBars bars{toolBar.get(), statusBar.get(), &windowMenu, {&editMenu}};
        w = qProgram::openFile(frame.get(), bars, path, false, nullptr);
        ASSERT_NE(w, nullptr);
        w->show();
        w->isActive = 1;
        tavSettle();
        qDocPane* report = static_cast<qDocPane*>(w->report);
        ASSERT_TRUE(tavWaitFor([report] { return !report->isBusy(); }));
    }
};

}  // namespace

// The same after the program file is saved and opened again: the views
// read from the file keep vx and tx from being called unused.
TEST(ViewNames, ViewsReadFromAProgramFileKeepTheirVariablesInUse) {
    ViewFiles f;
    const std::string path = f.dir + "names.tav";
    {
        qProgram& p = f.open(20, 35, false, 800, 600, path, 0);
        qDocPane* report = static_cast<qDocPane*>(p.report);
        auto* view = new qText(&report->docInfo, 1);
        view->name = "vx";
        auto* table = new qTable(&report->docInfo, 1);
        table->columns.resize(1);
        table->columns[0].setName("tx");
        ASSERT_EQ(report->objectTable.add(view), 0);
        ASSERT_EQ(report->objectTable.add(table), 1);
        std::string text = "vx is ";
        text += std::string{char(PC_OBJECT), 32, 32, 0} + " and " + std::string{char(PC_OBJECT), 33, 32, 0};
        report->suspendRecording();
        report->insertChars(report->bodyStart(), 0, text.data(), int(text.size()));
        report->resumeRecording();
        setPaneText(*p.editorPane(p.mainEditor), "vx = 1\ntx = 2\nother = 3\n");
        ASSERT_EQ(p.saveProgram(), 1);
        f.program.reset();
    }
    std::unique_ptr<qProgram> w;
    ASSERT_NO_FATAL_FAILURE(f.reopen(path, w));
    // An edit, then Make: the notices listed, the question answered No.
    qEditor* main = w->editorPane(w->mainEditor);
    setPaneText(*main, "vx = 1\ntx = 2\nother = 4\n");
    f.ui.answerButton(qIDNO);
    w->onCommand(qCM_MAKE, 0);
    tavSettle();
    const std::vector<std::string> lines = messageLinesOf(*w);
    bool other = false;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("'vx' is not used"), std::string::npos) << line;
        EXPECT_EQ(line.find("'tx' is not used"), std::string::npos) << line;
        if (line.find("'other' is not used") != std::string::npos) other = true;
    }
    EXPECT_TRUE(other) << ::testing::PrintToString(lines);
}

// Two modules: the program saved with views of the main program's
// variables and of a function of module M (as the main program names it,
// M.g:ts, and by the function's own name, g:us, the name the compile of M
// is asked about), opened again, both
// modules edited, Make: the module's own compile and the main program's
// are asked about the views read back from the file.
TEST(ViewNames, ViewsOfASecondModuleReadFromAProgramFileKeepTheirVariablesInUse) {
    ViewFiles f;
    const std::string path = f.dir + "study.tav";
    const std::string modPath = f.dir + "filters.tav";
    const std::string modText = "FUNCTION g(a)\n\x10\x14ts = a\nus = a\nother2 = 2\n\x10\x15RETURN a\n";
    {
        qProgram& q = f.open(20, 35, false, 800, 600, modPath, 0);
        setPaneText(*q.editorPane(q.mainEditor), modText);
        ASSERT_EQ(q.saveProgram(), 1);
        f.program.reset();
    }
    {
        qProgram& p = f.open(20, 35, false, 800, 600, path, 0);
        ASSERT_EQ(p.moduleList->insertEntry(0, "M", modPath.c_str()), 1);
        p.rebuildModuleTabs();
        qDocPane* report = static_cast<qDocPane*>(p.report);
        const char* names[] = {"vx", "M.g:ts", "g:us"};
        std::string text = "views ";
        for (int i = 0; i < 3; ++i) {
            auto* view = new qText(&report->docInfo, 1);
            view->name = names[i];
            ASSERT_EQ(report->objectTable.add(view), i);
            text += std::string{char(PC_OBJECT), char(32 + i), 32, 0} + " ";
        }
        auto* table = new qTable(&report->docInfo, 1);
        table->columns.resize(2);
        table->columns[0].setName("tx");
        table->columns[1].setName("M.g:ts");
        ASSERT_EQ(report->objectTable.add(table), 3);
        text += std::string{char(PC_OBJECT), char(35), 32, 0};
        report->suspendRecording();
        report->insertChars(report->bodyStart(), 0, text.data(), int(text.size()));
        report->resumeRecording();
        setPaneText(*p.editorPane(p.mainEditor), "vx = M.g(1)\ntx = 2\nother = 3\n");
        ASSERT_EQ(p.saveProgram(), 1);
        f.program.reset();
    }
    std::unique_ptr<qProgram> w;
    ASSERT_NO_FATAL_FAILURE(f.reopen(path, w));
    ASSERT_EQ(w->moduleList->count(), 1);
    qModuleEntry* m = w->moduleList->entries[0];
    ASSERT_EQ(w->showModule(m, 1), 1);
    setPaneText(*w->editorPane(m->editor.get()), modText + "more = 1\n");
    setPaneText(*w->editorPane(w->mainEditor), "vx = M.g(1)\ntx = 2\nother = 4\n");
    f.ui.answerButton(qIDNO);
    w->onCommand(qCM_MAKE, 0);
    tavSettle();
    const std::vector<std::string> lines = messageLinesOf(*w);
    for (const std::string& line : lines)
        for (const char* shown : {"'vx'", "'tx'", "'ts'", "'us'"})
            EXPECT_EQ(line.find(std::string(shown) + " is not used"), std::string::npos) << line;
    // Both modules were compiled by this make, and still name what no
    // view shows.
    EXPECT_EQ(lines, (std::vector<std::string>{"M - Notice (line 4): 'other2' is not used",
                                               "Main - Notice (line 3): 'other' is not used"}));
}

// Print management on real dialogs: the Print dialog's two forms (range
// buttons, page edits, Setup) and what reaches the print manager; the
// messages without a printer; the print job's page loop in idle time under
// its modal progress box, onto a PDF printer and a recording display, with
// the box's texts at every page and Cancel; the printer font cache.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>

#include "dialog_test_util.h"
#include "pane_test_util.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zprintjob.h"
#include "platform/qui.h"
#include "tests/common/tavtest.h"
#include "ui/qprintdlg.h"
#include "ui/qprintmanager.h"
#include "ui/qprintstatusdlg.h"

namespace {

// Clicks a radio button on its mark (a button wider than its text takes
// clicks only on the mark and the text).
void clickRadio(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
QString labelOf(zFormDialog& d, int id) {
    auto* l = qobject_cast<QLabel*>(d.controlWidget(id));
    return l ? l->text() : QString("<none>");
}

// Counts pages by searching the raw bytes of the file, so it depends on the page dictionaries
// standing there as plain text.
int pdfPages(const std::string& path) {
    const std::string text = tavFileBytes(path);
    // A PDF also holds "/Type /Pages" nodes for its page tree. The [^s] keeps those out of the
    // count, and \s* accepts the name with or without a space before it.
    static const std::regex page(R"(/Type\s*/Page[^s])");
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
}

// A pane of `pages` pages that records what the job asked and what the
// progress box showed while each page printed.
class PagesPane : public zPane {
public:
    explicit PagesPane(int pages) : zPane(nullptr), pages_(pages) {}
    // The job calls this once before any page. Zero pages give false, which refuses the job: the
    // call is still counted in begins, but endPrint does not follow.
    int beginPrint() override {
        ++begins;
        page_ = 0;
        return pages_ > 0;
    }
    // Prints the page at page_ without moving on; only nextPage advances. The job may therefore
    // ask for nextPage after each page without one being skipped.
    int printPage() override {
        // display() is whatever display the job has put under the pane at this moment. Keeping its
        // address lets a test prove afterwards that no page went to the window.
        displays.push_back(&display());
        // With no manager installed or no progress box open, nothing is recorded here, so
        // shownPages can be shorter than displays.
        if (qPrintStatusDlg* box = printManager() ? printManager()->statusDialog() : nullptr) {
            shownPages.push_back(box->pageText());
            shownTitles.push_back(box->titleText());
            boxVisible.push_back(box->isVisible());
        }
        display().textOut(100, 100, "page " + std::to_string(page_ + 1));
        // Runs after the box's texts are recorded and while the page is still in progress, so a
        // Cancel clicked from here falls inside that page.
        if (onPage) onPage(page_ + 1);
        return 1;
    }
    // Counts up first, then compares: with three pages the calls give 1 < 3 and 2 < 3, then 3 < 3
    // is false and the job ends.
    int nextPage() override { return ++page_ < pages_; }
    void endPrint() override { ++ends; }

    // Optional hook that gets the page number counted from 1; an empty one is skipped.
    std::function<void(int)> onPage;
    std::vector<zDisplay*> displays;
    // Filled together, one entry per page printed while a box was open, so equal indexes belong to
    // the same page.
    std::vector<std::string> shownPages, shownTitles;
    std::vector<bool> boxVisible;
    int begins = 0, ends = 0;

private:
    // page_ counts from 0, while the printed text and onPage use page_ + 1.
    int pages_, page_ = 0;
};

class PrintFixture : public AppFirst, public ::testing::Test {
protected:
    void SetUp() override {
        // A folder per test: ctest runs the tests in parallel processes.
        const std::string dir =
            std::string(TAV_TEST_TMP) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
        pdf = dir + "/print_manager.pdf";
        // A PDF left by an earlier run would otherwise be counted by pdfPages if the job wrote
        // nothing.
        std::remove(pdf.c_str());
        manager = std::make_unique<qPrintManager>(std::make_unique<qPrinterDisplay>(pdf));
        // PagesPane looks for the progress box through the global printManager(), so the fixture's
        // manager has to be installed there, and the one before it kept for TearDown.
        previous = setPrintManager(manager.get());
        ui.setEcho(nullptr);
    }
    // Runs before the fixture's members are destroyed, so the global pointer is put back while
    // manager is still alive. The setup hook is static and may hold references to a finished
    // test's locals, so it must be cleared too.
    void TearDown() override {
        setPrintManager(previous);
        zPrinterDisplay::setSetupHook(nullptr);
    }
    std::string pdf;
    std::unique_ptr<qPrintManager> manager;
    qPrintManager* previous = nullptr;
    qHeadlessUI ui;
};

TEST_F(PrintFixture, NoPrinterSaysSoAndKeepsTheFields) {
    // While the scope lives, message boxes go to ui, which records them, so none of the calls
    // below waits for a user.
    qUIScope scope(ui);
    qPrintManager none(nullptr);
    EXPECT_EQ(none.status, qPrintManager::kNoDisplay);
    EXPECT_EQ(none.printerDisplay(), nullptr);
    // Both values are the opposite of a new manager's defaults (0 and 1), so a call that reset the
    // fields would be noticed.
    none.printRequested = 1;
    none.rangeAll = 0;
    none.askPrintEditor(nullptr);
    none.askPrintDocument(nullptr);
    none.printerSetup();
    PagesPane pane(2);
    none.createPrintJob(&pane, "Program: Main", 0);
    // One message per call, in call order. The check must stop the test on a mismatch, because the
    // loop below indexes four entries.
    ASSERT_EQ(ui.requests().size(), 4u);
    const char* captions[] = {"Print", "Print", "Printer Setup", "Print"};
    const char* texts[] = {"Printer driver not found", "Printer driver not found", "Printer driver not found",
                           "Cannot Create Print Job"};
    const uint32_t styles[] = {qMB_ICONEXCLAMATION, qMB_ICONEXCLAMATION, qMB_ICONEXCLAMATION, qMB_ICONINFORMATION};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ui.requests()[i].caption, captions[i]);
        EXPECT_EQ(ui.requests()[i].text, texts[i]);
        EXPECT_EQ(ui.requests()[i].style, styles[i] | qMB_OK);
    }
    EXPECT_EQ(none.printRequested, 1);
    EXPECT_EQ(none.rangeAll, 0);
    EXPECT_EQ(pane.begins, 0);
    // The default printer: ready exactly when it has a display.
    qPrintManager system;
    // Whether the machine running the test has a printer is not known, so both outcomes are
    // accepted and only their agreement with the display is checked.
    EXPECT_TRUE(system.status == qPrintManager::kReady || system.status == qPrintManager::kNoDeviceContext);
    EXPECT_EQ(system.printerDisplay() != nullptr, system.status == qPrintManager::kReady);
}

TEST_F(PrintFixture, DefaultsOfANewManager) {
    EXPECT_EQ(manager->status, qPrintManager::kReady);
    EXPECT_EQ(manager->printRequested, 0);
    EXPECT_EQ(manager->rangeAll, 1);
    EXPECT_EQ(manager->rangeSelection, 0);
    EXPECT_EQ(manager->rangeCurrentPage, 0);
    EXPECT_EQ(manager->fromPage, 0);
    EXPECT_EQ(manager->toPage, 0);
    // The stand-in printer: an A4 page at 600 dpi with no offsets.
    qPrinterDisplay* d = manager->printerDisplay();
    EXPECT_EQ(d->logPixelsX(), 600);
    // 210 mm is 210 / 25.4 * 600 = 4960.6 dots and 297 mm is 7015.7; the tolerance of 4 leaves
    // room for rounding.
    EXPECT_NEAR(d->deviceSize().cx, 210 / 25.4 * 600, 4);
    EXPECT_NEAR(d->deviceSize().cy, 297 / 25.4 * 600, 4);
    EXPECT_EQ(d->deviceName(), "print_manager.pdf");
}

// Runs a Print dialog built here (the test holds it) with the action.
int runDialog(qPrintDlg& dlg, std::function<void(qPrintDlg&)> act) {
    // The timer fires only once run() has its event loop going, so the action meets an open
    // dialog. Capturing by reference is sound because run() blocks until then. The action has to
    // close the dialog, or run() does not return.
    QTimer::singleShot(0, [&] {
        // Focus arrives only in the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.widget()));
        act(dlg);
    });
    return dlg.run();
}

TEST_F(PrintFixture, EditorFormAllOrSelection) {
    qPrintDlg dlg(nullptr, manager.get(), qPrintDlg::kEditorForm, "Print Editor's Content", false);
    ASSERT_TRUE(dlg.built());
    EXPECT_EQ(dlg.resourceNumber(), 4106);
    EXPECT_EQ(dlg.text(), "Print Editor's Content");
    EXPECT_EQ(labelOf(dlg, qPrintDlg::kPrinter), "print_manager.pdf");
    EXPECT_FALSE(dlg.hasControl(qPrintDlg::kPages));
    EXPECT_FALSE(dlg.hasControl(qPrintDlg::kFrom));
    const int code = runDialog(dlg, [](qPrintDlg& d) {
        EXPECT_TRUE(buttonOf(d, qPrintDlg::kAll)->isChecked());
        EXPECT_FALSE(buttonOf(d, qPrintDlg::kSelection)->isChecked());
        clickRadio(buttonOf(d, qPrintDlg::kSelection));
        EXPECT_TRUE(buttonOf(d, qPrintDlg::kSelection)->isChecked());
        EXPECT_FALSE(buttonOf(d, qPrintDlg::kAll)->isChecked());
        EXPECT_EQ(d.range, qPrintDlg::kAll);  // stored only on OK
        QTest::mouseClick(buttonOf(d, zIDOK), Qt::LeftButton);
    });
    EXPECT_EQ(code, zIDOK);
    EXPECT_EQ(dlg.range, qPrintDlg::kSelection);
}

TEST_F(PrintFixture, ManagerTakesTheEditorFormsResults) {
    // Through the manager: the dialog it runs is found as the modal widget.
    auto act = [](std::function<void(QWidget*)> f) {
        // f is captured by value because act returns, and its parameter dies, before the timer
        // fires. The lambdas passed in may still capture the test's locals, which outlive the
        // dialog.
        QTimer::singleShot(0, [f] {
            QWidget* w = QApplication::activeModalWidget();
            if (w) {
                EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            }
            f(w);
        });
    };
    // A button of the running dialog by its id (radio buttons on their mark).
    auto click = [](QWidget* w, int id, bool radio) {
        // The platform layer's control id is read from the "zid" property, since only the bare
        // widget is at hand here and not the dialog object.
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->property("zid").toInt() == id) radio ? clickRadio(b) : QTest::mouseClick(b, Qt::LeftButton);
    };
    act([&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), "Print Editor's Content");
        click(w, qPrintDlg::kSelection, true);
        click(w, zIDOK, false);
    });
    // Blocks until the posted action has closed the dialog, so the action must be queued before
    // this call and the fields can be read right after it.
    manager->askPrintEditor(nullptr);
    EXPECT_EQ(manager->printRequested, 1);
    EXPECT_EQ(manager->rangeAll, 0);
    EXPECT_EQ(manager->rangeSelection, 1);
    EXPECT_EQ(manager->rangeCurrentPage, 0);
    EXPECT_FALSE(manager->rangePages());
    // Cancel: nothing requested, the range stays.
    act([&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        click(w, qPrintDlg::kAll, true);
        click(w, zIDCANCEL, false);
    });
    manager->askPrintEditor(nullptr);
    // The request falls back from 1 to 0, while the click on All made before Cancel leaves no
    // trace in the range.
    EXPECT_EQ(manager->printRequested, 0);
    EXPECT_EQ(manager->rangeSelection, 1);
    // The document form through the manager: Pages 2 to 5.
    act([&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), "Print Document");
        for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
            // The click is what chooses Pages, as the document form's own test shows; typing comes
            // after it.
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClicks(e, e->property("zid").toInt() == qPrintDlg::kFrom ? "2" : "5");
        }
        click(w, zIDOK, false);
    });
    manager->askPrintDocument(nullptr);
    EXPECT_EQ(manager->printRequested, 1);
    EXPECT_TRUE(manager->rangePages());
    // Pages has no flag of its own among these: it is the case where the other three are all 0.
    EXPECT_EQ(manager->rangeAll + manager->rangeSelection + manager->rangeCurrentPage, 0);
    EXPECT_EQ(manager->fromPage, 2);
    EXPECT_EQ(manager->toPage, 5);
}

TEST_F(PrintFixture, DocumentFormPageEditsChoosePagesAndAllEmptiesThem) {
    qPrintDlg dlg(nullptr, manager.get(), qPrintDlg::kDocumentForm, nullptr, false);
    ASSERT_TRUE(dlg.built());
    EXPECT_EQ(dlg.resourceNumber(), 4107);
    EXPECT_EQ(dlg.text(), "Print");
    EXPECT_FALSE(dlg.hasControl(qPrintDlg::kSelection));
    int code = runDialog(dlg, [](qPrintDlg& d) {
        d.grab().save(std::string(TAV_TEST_TMP) + "/print_dialog_document.png");
        EXPECT_TRUE(buttonOf(d, qPrintDlg::kAll)->isChecked());  // opening does not choose Pages
        QTest::mouseClick(editOf(d, qPrintDlg::kFrom), Qt::LeftButton);
        EXPECT_TRUE(buttonOf(d, qPrintDlg::kPages)->isChecked());
        EXPECT_FALSE(buttonOf(d, qPrintDlg::kAll)->isChecked());
        // Unlike the Selection button of the editor form, which is stored on OK, entering a page
        // edit sets range at once.
        EXPECT_EQ(d.range, qPrintDlg::kPages);
        QTest::keyClicks(editOf(d, qPrintDlg::kFrom), "3");
        QTest::mouseClick(editOf(d, qPrintDlg::kTo), Qt::LeftButton);
        QTest::keyClicks(editOf(d, qPrintDlg::kTo), "4");
        // Current page empties both edits and clears Pages.
        clickRadio(buttonOf(d, qPrintDlg::kCurrentPage));
        EXPECT_EQ(editOf(d, qPrintDlg::kFrom)->text(), "");
        EXPECT_EQ(editOf(d, qPrintDlg::kTo)->text(), "");
        EXPECT_FALSE(buttonOf(d, qPrintDlg::kPages)->isChecked());
        EXPECT_TRUE(buttonOf(d, qPrintDlg::kCurrentPage)->isChecked());
        // Clicking Pages puts the caret into From (which keeps Pages).
        clickRadio(buttonOf(d, qPrintDlg::kPages));
        EXPECT_TRUE(editOf(d, qPrintDlg::kFrom)->hasFocus());
        EXPECT_TRUE(buttonOf(d, qPrintDlg::kPages)->isChecked());
        QTest::keyClicks(editOf(d, qPrintDlg::kFrom), "x7");
        QTest::mouseClick(buttonOf(d, zIDOK), Qt::LeftButton);
    });
    EXPECT_EQ(code, zIDOK);
    EXPECT_EQ(dlg.range, qPrintDlg::kPages);
    // The dialog hands back the edits' text as typed, with no check or conversion to a number.
    EXPECT_EQ(dlg.fromText, "x7");
    EXPECT_EQ(dlg.toText, "");
}

TEST_F(PrintFixture, SetupAsksThePrinterAndShowsItsNameAgain) {
    int calls = 0;
    // Takes the place of the printer's setup dialog. It captures calls by reference, so it must be
    // gone before this test's locals are used again; TearDown clears it.
    zPrinterDisplay::setSetupHook([&](zPrinterDisplay& d) {
        ++calls;
        EXPECT_EQ(&d, manager->printerDisplay());
        return true;
    });
    manager->printerSetup();
    EXPECT_EQ(calls, 1);
    qPrintDlg dlg(nullptr, manager.get(), qPrintDlg::kEditorForm, nullptr, false);
    const int code = runDialog(dlg, [&](qPrintDlg& d) {
        // The label already shows the right name, so it is spoilt first; only a Setup that writes
        // the name again can pass the check below.
        d.controlWidget(qPrintDlg::kPrinter)->setProperty("text", "stale");
        QTest::mouseClick(buttonOf(d, qPrintDlg::kSetup), Qt::LeftButton);
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(labelOf(d, qPrintDlg::kPrinter), "print_manager.pdf");
        QTest::mouseClick(buttonOf(d, zIDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(code, zIDCANCEL);
}

TEST_F(PrintFixture, PrintJobPagesWithTheProgressBoxOntoThePdfPrinter) {
    PagesPane pane(3);
    // Returns only when the job is over, so everything below reads final results. The last
    // argument is added to the page's own number: 3 + 1 shows as 4.
    manager->createPrintJob(&pane, "Program: Main", 3);
    EXPECT_EQ(pane.begins, 1);
    EXPECT_EQ(pane.ends, 1);
    EXPECT_EQ(pane.shownPages, (std::vector<std::string>{"4", "5", "6"}));  // page offset 3
    EXPECT_EQ(pane.shownTitles, (std::vector<std::string>(3, "Program: Main")));
    EXPECT_EQ(pane.boxVisible, (std::vector<bool>(3, true)));
    for (zDisplay* d : pane.displays) EXPECT_EQ(d, manager->printerDisplay());
    // The job lends the pane its printer display and must give the window's own back at the end,
    // or later painting would go to the printer.
    EXPECT_EQ(&pane.display(), &pane.windowDisplay());
    EXPECT_EQ(manager->lastJobTitle(), "Tavoret - Program: Main");
    EXPECT_EQ(manager->statusDialog(), nullptr);
    EXPECT_FALSE(zApp::instance().hasIdleTask(nullptr));
    EXPECT_EQ(pdfPages(pdf), 3);
    EXPECT_EQ(manager->printerDisplay()->currentPage, 1);
}

TEST_F(PrintFixture, OnePageJobEndsBeforeTheBoxWouldRun) {
    PagesPane pane(1);
    manager->createPrintJob(&pane, "one", 0);
    // The first page prints as the job starts, before any idle moment, yet the box must already
    // exist and show its number by then.
    EXPECT_EQ(pane.shownPages, (std::vector<std::string>{"1"}));
    EXPECT_EQ(pane.ends, 1);
    EXPECT_EQ(pdfPages(pdf), 1);
}

TEST_F(PrintFixture, CancelInTheProgressBoxAbortsTheJob) {
    PagesPane pane(10);
    pane.onPage = [](int page) {
        // QTest delivers the click synchronously, so Cancel is handled while printPage for page 2
        // is still on the stack.
        if (page == 2) QTest::mouseClick(buttonOf(*printManager()->statusDialog(), zIDCANCEL), Qt::LeftButton);
    };
    manager->createPrintJob(&pane, "long", 0);
    EXPECT_EQ(pane.shownPages, (std::vector<std::string>{"1", "2"}));  // the page in progress ends, no more
    EXPECT_EQ(pane.ends, 1);
    EXPECT_EQ(&pane.display(), &pane.windowDisplay());
    EXPECT_EQ(manager->statusDialog(), nullptr);
}

TEST_F(PrintFixture, RecordingDisplayTakesTheSameLoop) {
    zMetafile mf;
    // An A4 page at 600 dots per inch, as on the PDF printer, but recorded into the metafile.
    zRecordDisplay rec(mf, {0, 0, 4960, 7016}, 600);
    PagesPane pane(4);
    EXPECT_EQ(manager->createPrintJobOn(rec, &pane, "Document: Report", 0), 4);
    EXPECT_EQ(pane.shownPages, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(pane.shownTitles[0], "Document: Report");
    for (zDisplay* d : pane.displays) EXPECT_EQ(d, &rec);
    // Each page writes one text, so four pages leave at least four records.
    EXPECT_GE(mf.recordCount(), 4u);
    PagesPane empty(0);
    EXPECT_EQ(manager->createPrintJobOn(rec, &empty, "none", 0), 0);
    EXPECT_EQ(empty.begins, 1);
    EXPECT_EQ(empty.ends, 0);  // nothing begun, nothing to end
}

TEST_F(PrintFixture, ADisplayThatCannotDrawStartsNoJob) {
    zBitmap none;  // a null bitmap: its display cannot draw
    zBitmapDisplay dead(none);
    PagesPane pane(2);
    // -1 means that no job started and the pane was not even asked to begin; a pane that refuses
    // in beginPrint gives 0.
    EXPECT_EQ(manager->createPrintJobOn(dead, &pane, "x", 0), -1);
    EXPECT_EQ(pane.begins, 0);
    EXPECT_EQ(manager->statusDialog(), nullptr);
    EXPECT_EQ(&pane.display(), &pane.windowDisplay());
}

TEST_F(PrintFixture, IdleJobPrintsAPageAtEachIdleMomentAndAbortsBetweenPages) {
    zMetafile mf;
    zRecordDisplay rec(mf, {0, 0, 1000, 1000}, 600);
    PagesPane pane(5);
    // Drives the job directly, without the manager's box, so that idle rounds can be run one by
    // one.
    zPrintJob job(pane, rec, "idle");
    std::vector<int> heard;
    int ended = 0;
    // Here 7 is the number of the first page itself, heard as 7 and then 8, whereas createPrintJob
    // takes an offset.
    ASSERT_TRUE(job.start(7, [&](int n) { heard.push_back(n); }, [&] { ++ended; }));
    EXPECT_EQ(heard, (std::vector<int>{7}));  // the first page at once
    EXPECT_TRUE(job.running());
    EXPECT_TRUE(zApp::instance().hasIdleTask(&job));
    zApp::instance().runIdleRound();
    EXPECT_EQ(heard, (std::vector<int>{7, 8}));
    EXPECT_EQ(&pane.display(), &rec);
    // Aborting between pages does the full ending: endPrint, the ended callback, removal of the
    // idle task and return of the window's display.
    job.abort();
    EXPECT_FALSE(job.running());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(pane.ends, 1);
    EXPECT_EQ(job.pagesPrinted(), 2);
    EXPECT_FALSE(zApp::instance().hasIdleTask(&job));
    EXPECT_EQ(&pane.display(), &pane.windowDisplay());
    // A further idle round must print nothing, and a second abort must not call the ended callback
    // again.
    zApp::instance().runIdleRound();
    EXPECT_EQ(heard.size(), 2u);
    job.abort();
    EXPECT_EQ(ended, 1);
}

TEST_F(PrintFixture, ProgressBoxWithoutAJobClosesOnCancel) {
    // A fixed screen size makes the centring computable: a box 300 wide would have its left edge
    // at (800 - 300) / 2 = 250.
    zApp::instance().setScreenSize({800, 600});
    qPrintStatusDlg box(nullptr, 4109, "Report", 2);
    ASSERT_TRUE(box.built());
    EXPECT_EQ(box.resourceNumber(), 4109);
    EXPECT_EQ(box.text(), "Printing");
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.titleText(), "Report");
    const zRect r = box.frameRect();
    EXPECT_EQ(r.left, (800 - r.width()) / 2);  // centred on the screen
    EXPECT_EQ(r.top, (600 - r.height()) / 2);
    box.showPage(1);
    EXPECT_EQ(box.pageText(), "3");
    box.grab().save(std::string(TAV_TEST_TMP) + "/print_progress.png");
    QTest::mouseClick(buttonOf(box, zIDCANCEL), Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    // The size belongs to the application object, which later tests in the same process share, so
    // it must not stay at 800 by 600.
    zApp::instance().setScreenSize({-1, -1});
}

TEST(PrinterFontCache, SelectsOnlyOnChange) {
    zApp::instance();
    const std::string path = std::string(TAV_TEST_TMP) + "/font_cache.pdf";
    qPrinterDisplay d(path);
    zFont a("Arial", -100), b("Arial", -120);
    // Index -1 stands for the display's default font, the state a new display starts in.
    EXPECT_EQ(d.fontIndex(), -1);
    EXPECT_EQ(d.isFontChange(-1, 0, 0), 0);
    // isFontChange only asks; the state moves in selectFontCached, which returns 1 when it
    // selected something and 0 when the triple was already current.
    EXPECT_EQ(d.isFontChange(3, 10, 1), 1);
    EXPECT_EQ(d.selectFontCached(3, 10, 1, &a), 1);
    // The addresses are equal, so the display refers to the caller's font and holds no copy; a
    // font has to outlive its selection.
    EXPECT_EQ(&d.font(), &a);
    EXPECT_EQ(d.isFontChange(3, 10, 1), 0);
    // Each of the three values alone is enough to make a change: here the third, then the second,
    // then the first.
    EXPECT_EQ(d.isFontChange(3, 10, 2), 1);
    EXPECT_EQ(d.isFontChange(3, 12, 1), 1);
    EXPECT_EQ(d.isFontChange(4, 10, 1), 1);
    EXPECT_EQ(d.isFontChange(-5, 0, 0), 1);
    EXPECT_EQ(d.selectFontCached(3, 10, 1, &b), 0);  // the same triple: not selected again
    EXPECT_EQ(&d.font(), &a);
    EXPECT_EQ(d.selectFontCached(3, 12, 1, &b), 1);
    EXPECT_EQ(&d.font(), &b);
    EXPECT_EQ(d.fontSize(), 12);
    // With index -1 the font argument is ignored: &a is passed, yet the display ends up with
    // neither a nor b.
    EXPECT_EQ(d.selectFontCached(-1, 0, 0, &a), 1);  // back to the default font once
    EXPECT_NE(&d.font(), &a);
    EXPECT_NE(&d.font(), &b);
    EXPECT_EQ(d.fontIndex(), -1);
    EXPECT_EQ(d.selectFontCached(-1, 0, 0, &a), 0);
    EXPECT_EQ(d.selectFontCached(2, 10, 0, &a), 1);
    // The triple equals the current one, but a null font still counts as a change, and the index
    // drops to -1 so that the cache does not claim a font that is no longer selected.
    EXPECT_EQ(d.selectFontCached(2, 10, 0, nullptr), 1);  // no font object: the default font
    EXPECT_EQ(d.fontIndex(), -1);
    // Selects b first so that resetFont has a font and a triple to undo.
    d.selectFontCached(5, 9, 4, &b);
    d.resetFont();
    EXPECT_EQ(d.fontIndex(), -1);
    EXPECT_EQ(d.fontSize(), 0);
    EXPECT_EQ(d.fontStyle(), 0);
    EXPECT_NE(&d.font(), &b);
    // A second display of the same printer starts with the default font.
    qPrinterDisplay same(d);
    EXPECT_EQ(same.fontIndex(), -1);
    EXPECT_EQ(same.deviceName(), "font_cache.pdf");
    EXPECT_EQ(same.deviceSize(), d.deviceSize());
}

}  // namespace

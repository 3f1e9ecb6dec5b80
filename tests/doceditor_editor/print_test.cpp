// Printing a real document pane to PDF through the print manager's job at
// 600 dpi, checked with poppler's pdfinfo and pdftoppm: the page range,
// the printed lines standing where the screen shows them (in millimetres,
// within a pixel), an object taller than the page cut at the body's end
// on paper as on the screen, no special-character marks on paper, the
// caret's page, and the printer page that lays the document out again only
// when the paper changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/qparatext.h"
#include "pane_fixture.h"
#include "platform/qt/zdisplay.h"
#include "tests/docmodel_objects/boxobject.h"
#include "ui/qpanescroller.h"
#include "ui/qprintmanager.h"
#include "tests/common/pixels.h"
#include "tests/common/poppler.h"
#include "tests/common/tavtest.h"

namespace {

// "Pages:" and "Page size:" of pdfinfo.
struct PdfInfo {
    int pages = -1;
    double widthPt = 0, heightPt = 0;
};

PdfInfo pdfInfo(const std::string& pdf) {
    const std::string out = pdf + ".info";
    PdfInfo info;
    if (std::system(("pdfinfo '" + pdf + "' > '" + out + "' 2>&1").c_str()) != 0) return info;
    std::istringstream in(tavFileBytes(out));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Pages:", 0) == 0) info.pages = std::atoi(line.substr(6).c_str());
        if (line.rfind("Page size:", 0) == 0) std::sscanf(line.c_str(), "Page size: %lf x %lf", &info.widthPt, &info.heightPt);
    }
    return info;
}

// Page n (from 1) of a PDF as a 96-dpi image.
zBitmap pdfPage(const std::string& pdf, int n) {
    const std::string base = pdf + ".p" + std::to_string(n);
    const std::string cmd = "pdftoppm -r 96 -png -singlefile -f " + std::to_string(n) + " -l " + std::to_string(n) +
                            " '" + pdf + "' '" + base + "'";
    zBitmap b;
    if (std::system(cmd.c_str()) == 0) b.load(base + ".png");
    return b;
}

// The ink box of each text line in a window of an image: runs of rows
// with dark pixels, and the leftmost dark column of each.
struct InkLine {
    int top, bottom, left;
};

std::vector<InkLine> inkLines(const zBitmap& b, int x0, int x1, int y0, int y1) {
    std::vector<InkLine> lines;
    bool in = false;
    for (int y = y0; y < y1; ++y) {
        int left = -1;
        for (int x = x0; x < x1 && left < 0; ++x)
            if (tavIsDark(b.pixel(x, y))) left = x;
        if (left >= 0 && !in) lines.push_back({y, y, left});
        if (left >= 0) {
            lines.back().bottom = y;
            lines.back().left = std::min(lines.back().left, left);
        }
        in = left >= 0;
    }
    return lines;
}

class PrintTest : public PaneTest {
protected:
    void SetUp() override {
        manager = std::make_unique<qPrintManager>(std::make_unique<qPrinterDisplay>(tavTmpPath("printer.pdf")));
        previous = setPrintManager(manager.get());
    }
    void TearDown() override { setPrintManager(previous); }
    // A document of five pages.
    void fivePages() {
        std::vector<std::string> paras;
        for (int i = 0; i < 200; ++i)
            paras.push_back("Line " + std::to_string(i) + (i % 3 ? " plain words" : " Wide WORDS and more"));
        setSection(6, paras);
        while (ed->pages.pageCount > 5) {
            paras.pop_back();
            setSection(6, paras);
        }
        ASSERT_EQ(ed->pages.pageCount, 5);
    }
    int print(const std::string& pdf) {
        zPdfDisplay target(pdf, 210, 297, 600);
        return manager->createPrintJobOn(target, ed.get(), "Document: Test", 0);
    }
    std::unique_ptr<qPrintManager> manager;
    qPrintManager* previous = nullptr;
};

TEST_F(PrintTest, FromThreeToNinetyNinePrintsTheLastThreePages) {
    if (!tavHavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    open(1, 800, 1200);
    fivePages();
    EXPECT_EQ(ed->setPrintRange(0, 0, 2, 98), 2);
    EXPECT_EQ(ed->printLastPage, 4);
    const std::string pdf = tavTmpPath("pages3to5.pdf");
    EXPECT_EQ(print(pdf), 3);
    EXPECT_EQ(ed->printing, 0);
    EXPECT_EQ(&ed->display(), &ed->windowDisplay());
    PdfInfo info = pdfInfo(pdf);
    EXPECT_EQ(info.pages, 3);
    EXPECT_NEAR(info.widthPt, 210 / 25.4 * 72, 1);
    EXPECT_NEAR(info.heightPt, 297 / 25.4 * 72, 1);
    // A negative last page prints to the end; all prints five.
    EXPECT_EQ(ed->setPrintRange(0, 0, 3, -1), 3);
    EXPECT_EQ(ed->printLastPage, 4);
    ed->setPrintRange(1, 0, 0, 0);
    EXPECT_EQ(print(tavTmpPath("all.pdf")), 5);

    // The lines of printed page 3 stand where the screen shows them.
    ed->setPrintRange(0, 0, 2, 2);
    ASSERT_EQ(print(pdf), 1);
    zBitmap paper = pdfPage(pdf, 1);
    ASSERT_FALSE(paper.isNull());
    if (std::getenv("TAV_SAVE_GRABS")) paper.save(tavTmpPath("printed_page3.png"));
    const double pitch = ed->view.viewPageHeight + ed->view.pageGap;
    ed->scroller().scrollToLine(int(2 * pitch * ed->docInfo.yScale / ed->view.scrollRowPx));
    ed->updateViewTop();
    ed->repaintAll();
    zBitmap screen = grab("screen_page3.png");
    const int pageTopRow = ed->pixelRow(2 * pitch);
    const int paperLeft = ed->pixelColumn(0);
    const int bodyTop = ed->pixelRow(2 * pitch + ed->docInfo.topMargin);
    const int bodyBottom = std::min(ed->pixelRow(2 * pitch + ed->view.viewPageHeight - ed->docInfo.bottomMargin), 1200);
    std::vector<InkLine> shown = inkLines(screen, paperLeft + 1, ed->pixelColumn(210), bodyTop, bodyBottom);
    const int paperTop = int(ed->docInfo.pageMargins[1] * 96 / 25.4);
    std::vector<InkLine> printed =
        inkLines(paper, 1, paper.width() - 1, paperTop, paperTop + (bodyBottom - bodyTop));
    ASSERT_GT(shown.size(), 10u);
    ASSERT_EQ(shown.size(), printed.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Millimetres from the paper's top and left edge, both at 96 dpi.
        EXPECT_NEAR(shown[i].top - pageTopRow, printed[i].top, 1) << i;
        EXPECT_NEAR(shown[i].bottom - pageTopRow, printed[i].bottom, 1) << i;
        EXPECT_NEAR(shown[i].left - paperLeft, printed[i].left, 1) << i;
    }
}

// A box 400 mm high, taller than the A4 page: placed first on its page
// anyway and cut at the page's end. The page's end is the body's bottom,
// on paper as on the screen (in millimetres from the paper's top, within
// a pixel): the box does not run on through the bottom margin over the
// footer to the paper's edge. The footer is printed beneath it.
class TallBox : public qBoxObject {
public:
    explicit TallBox(qDocInfo* info) : qBoxObject(info, 40, 400) {}
    int editInDialog(zWindow*, qTape&, qTape&, qExModule*, int) override { return 1; }
};

TEST_F(PrintTest, AnObjectTallerThanThePageIsCutAtTheBodysEndAsOnTheScreen) {
    if (!tavHavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    open(1, 800, 1200);
    registerObjectKind<TallBox>('G');
    setSection(3, {"Footer line"});
    setSection(4, {"Footer line"});
    setSection(5, {"Footer line"});
    setSection(6, {"ab"});
    ed->placeCaretAt(body(0), 1);
    ASSERT_EQ(ed->insertViewer('G'), 1);
    runIdle();
    unregisterObjectKind('G');
    // The rows holding the box's blue, from the first to the last.
    auto blueRows = [&](const zBitmap& b, int x0, int x1, int& first, int& last) {
        first = last = -1;
        for (int y = 0; y < b.height(); ++y)
            for (int x = std::max(0, x0); x < std::min(b.width(), x1); ++x) {
                const zColor c = b.pixel(x, y);
                if (zBlue(c) > 200 && zRed(c) < 80 && zGreen(c) < 80) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
            }
    };
    zBitmap screen = grab("tall_box_screen.png");
    const int pageTopRow = ed->pixelRow(0);
    int screenFirst = 0, screenLast = 0;
    blueRows(screen, ed->pixelColumn(0), ed->pixelColumn(210), screenFirst, screenLast);
    ASSERT_GE(screenLast, 0);
    const int bodyBottomRow = ed->pixelRow(ed->view.viewPageHeight - ed->docInfo.bottomMargin);
    ASSERT_LT(bodyBottomRow, 1200);
    EXPECT_NEAR(screenLast, bodyBottomRow - 1, 1);

    ed->setPrintRange(0, 0, 0, 0);
    const std::string pdf = tavTmpPath("tall_box.pdf");
    ASSERT_EQ(print(pdf), 1);
    zBitmap paper = pdfPage(pdf, 1);
    ASSERT_FALSE(paper.isNull());
    if (std::getenv("TAV_SAVE_GRABS")) paper.save(tavTmpPath("tall_box_paper.png"));
    int paperFirst = 0, paperLast = 0;
    blueRows(paper, 0, paper.width(), paperFirst, paperLast);
    ASSERT_GE(paperLast, 0);
    EXPECT_NEAR(paperFirst, screenFirst - pageTopRow, 1);
    EXPECT_NEAR(paperLast, screenLast - pageTopRow, 1);
    // The footer's words below the box, in the bottom margin.
    const int footerLimit = int((ed->docInfo.pageHeight - ed->docInfo.pageMargins[3]) * 96 / 25.4);
    EXPECT_GT(paperLast, footerLimit - 3);
    EXPECT_FALSE(inkLines(paper, 0, paper.width(), footerLimit + 1, paper.height()).empty());
}

TEST_F(PrintTest, SpecialCharactersNeverReachThePaper) {
    if (!tavHavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    open(1, 800, 600);
    setSection(6, {"a b c", "d\te"});
    ed->setPrintRange(1, 0, 0, 0);
    const std::string plain = tavTmpPath("plain.pdf"), marked = tavTmpPath("marked.pdf");
    ASSERT_EQ(print(plain), 1);
    ed->docInfo.showSpecialChars = 1;
    ASSERT_EQ(print(marked), 1);
    EXPECT_EQ(ed->docInfo.showSpecialChars, 1);  // the screen keeps them
    zBitmap a = pdfPage(plain, 1), b = pdfPage(marked, 1);
    ASSERT_FALSE(a.isNull());
    EXPECT_TRUE(a == b);
}

TEST_F(PrintTest, CurrentPageIsTheCaretsAlsoFromAHeader) {
    if (!tavHavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    open(1, 800, 600);
    fivePages();
    setSection(0, {"Header line"});
    ed->placeCaretAt(ed->pages.pageAt(3).firstPara, 0);
    ASSERT_EQ(ed->caretInfo.caretPage, 3);
    EXPECT_EQ(ed->setPrintRange(0, 1, 0, 0), 3);
    EXPECT_EQ(ed->printLastPage, 3);
    EXPECT_EQ(print(tavTmpPath("current.pdf")), 1);
    // From the header of page 1 (index 1).
    const double pitch = ed->view.viewPageHeight + ed->view.pageGap;
    ed->placeCaretAtDocPoint(40, pitch + ed->headerSectionOf(1)->distance + 1);
    ASSERT_EQ(ed->caretInfo.caretInHeader, 1);
    ASSERT_EQ(ed->caretInfo.caretPage, 1);
    EXPECT_EQ(ed->setPrintRange(0, 1, 0, 0), 1);
    const std::string pdf = tavTmpPath("current_header.pdf");
    EXPECT_EQ(print(pdf), 1);
    EXPECT_EQ(pdfInfo(pdf).pages, 1);
    // The header is printed.
    zBitmap paper = pdfPage(pdf, 1);
    ASSERT_FALSE(paper.isNull());
    EXPECT_FALSE(inkLines(paper, 0, paper.width(), 0, int(ed->docInfo.pageMargins[1] * 96 / 25.4)).empty());
}

// The inked pixels of a picture sorted by their colour: those whose blue
// stands well above red and green (navy and its anti-aliased edges), and
// the neutral dark ones (black text).
struct InkColours {
    int bluish = 0, neutral = 0;
};

InkColours inkColours(const zBitmap& b) {
    InkColours n;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const zColor c = b.pixel(x, y);
            if (zBlue(c) > 200 && zRed(c) > 200 && zGreen(c) > 200) continue;
            const int r = zRed(c), g = zGreen(c), bl = zBlue(c);
            if (bl - std::max(r, g) > 40) ++n.bluish;
            else if (std::abs(bl - r) <= 16 && std::abs(bl - g) <= 16 && tavIsDark(c)) ++n.neutral;
        }
    return n;
}

// Two documents printed in turn on the one printer display of the print
// manager: the first ends in Dark Blue words, the second has none. The
// second's paper takes its own colours (black text, as its screen shows),
// not the Dark Blue the first job left selected; printed again after the
// plain one, the first keeps its blue.
TEST_F(PrintTest, EachJobPrintsInItsDocumentsOwnColoursWhateverTheLastJobLeft) {
    if (!tavHavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    qPrinterDisplay* printer = manager->printerDisplay();
    ASSERT_NE(printer, nullptr);
    auto printTo = [&](qDocEditor& doc, const std::string& pdf) {
        printer->setPdfFile(pdf);
        doc.setPrintRange(1, 0, 0, 0);
        return manager->createPrintJobOn(*printer, &doc, "Document: Colours", 0);
    };
    open(1, 800, 600);
    const int navy = ed->docInfo.colorTable.findOrAdd(qRgb{0, 0, 128, 0});
    ASSERT_GT(navy, 0);
    std::string blueEnd = "Plain words then ";
    blueEnd += char(PC_COLOR);
    blueEnd += char(navy + 32);
    blueEnd += '\0';
    blueEnd += "DARK BLUE WORDS";
    setSection(6, {"A first plain line", blueEnd});
    std::unique_ptr<qDocEditor> blue = std::move(ed);
    open(1, 800, 600);
    setSection(6, {"A first plain line", "Nothing but PLAIN WORDS here"});
    std::unique_ptr<qDocEditor> plain = std::move(ed);

    struct Job {
        qDocEditor* doc;
        const char* file;
        bool hasBlue;
    };
    const Job jobs[] = {{plain.get(), "colours_plain1.pdf", false},
                        {blue.get(), "colours_blue1.pdf", true},
                        {plain.get(), "colours_plain2.pdf", false},
                        {blue.get(), "colours_blue2.pdf", true},
                        {blue.get(), "colours_blue3.pdf", true},
                        {plain.get(), "colours_plain3.pdf", false}};
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.file);
        const std::string pdf = tavTmpPath(job.file);
        ASSERT_EQ(printTo(*job.doc, pdf), 1);
        const zBitmap paper = pdfPage(pdf, 1);
        ASSERT_FALSE(paper.isNull());
        if (std::getenv("TAV_SAVE_GRABS")) paper.save(pdf + ".png");
        const InkColours ink = inkColours(paper);
        EXPECT_GT(ink.neutral, 200);
        if (job.hasBlue) EXPECT_GT(ink.bluish, 200);
        else EXPECT_EQ(ink.bluish, 0);
    }
    // The screen shows the plain document in black too.
    ed = std::move(plain);
    const zBitmap screen = grab("colours_plain_screen.png");
    const InkColours shown = inkColours(screen);
    EXPECT_GT(shown.neutral, 100);
    EXPECT_EQ(shown.bluish, 0);
}

TEST_F(PrintTest, AnotherPaperLaysOutAgainTheSameDoesNot) {
    open(0, 800, 600);
    qPrinterFacts facts;
    facts.ready = 1;
    facts.dpiX = facts.dpiY = 600;
    facts.name = "PDF printer";
    auto a4 = [&facts] {
        facts.pageWidth = 4961;
        facts.pageHeight = 7016;
        facts.printableWidth = 4961 - 200;
        facts.printableHeight = 7016 - 200;
        facts.offsetX = facts.offsetY = 100;
    };
    a4();
    docEditorEnv().printerFacts = [&facts] { return facts; };
    ed->usePrinterPage = 1;
    EXPECT_EQ(ed->readPrinterPage(), 1);  // a printer where there was none
    setSection(6, std::vector<std::string>(80, "Some line of text"));
    const int secondPage = ed->pages.pageAt(1).firstPara;
    const long before = ed->deferredOpsRun;
    ed->updatePrinterPage();
    runIdle();
    EXPECT_EQ(ed->deferredOpsRun, before);  // same printer, same paper: nothing
    // Letter paper: the page grows shorter and the body is laid out again.
    facts.pageWidth = 5100;
    facts.pageHeight = 6600;
    ed->updatePrinterPage();
    runIdle();
    EXPECT_NEAR(ed->docInfo.pageHeight, 6600 * 25.4 / 600, 1e-9);
    EXPECT_NEAR(ed->docInfo.printerPage[0], 100 * 25.4 / 600, 1e-9);
    EXPECT_GT(ed->deferredOpsRun, before);
    EXPECT_LT(ed->pages.pageAt(1).firstPara, secondPage);
}

}  // namespace

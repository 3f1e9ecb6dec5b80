// The document editor's RTF export over its own store: the page and
// section words of the frame as exact substrings (twips of the page, the
// margins and the header distance, the even-page groups, the defaults),
// and a document with a title, bold, italic, colour, a centre stop,
// first-page and later headers, a page-number footer, e-acute, the euro
// sign and a page break, converted by LibreOffice to PDF: two A4 pages,
// each header on its own page. Page 1 of that PDF and our own print of
// the same page are kept as images beside each other.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "docmodel/qdocsections.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "foundation/qstream.h"
#include "pane_fixture.h"
#include "platform/qt/zdisplay.h"
#include "tests/docmodel_lines/lines_helpers.h"
#include "ui/qprintmanager.h"
#include "tests/common/soffice.h"
#include "tests/common/tavtest.h"

namespace {

std::string rtfOf(qDocEditor& e) {
    const std::string path = tavTmpPath("export.rtf");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!f) return {};
    EXPECT_EQ(e.writeRtf(f), 1);
    std::fclose(f);
    return tavFileBytes(path);
}

class DocRtfTest : public EditorTest {
protected:
    void SetUp() override {
        docEditorEnv().options.usePrinterPage = 0;
        ed = clearedEditor();
    }
    std::unique_ptr<qDocEditor> ed;
};

TEST_F(DocRtfTest, TheDefaultsGiveTheStandardMarginsAndNoEmptyGroups) {
    const std::string rtf = rtfOf(*ed);
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\deflang1033\\deff0", 0), 0u);
    EXPECT_NE(rtf.find("\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440"), std::string::npos);
    for (const char* absent : {"\\headery", "\\footery", "\\titlepg", "\\facingp", "{\\header", "{\\footer"})
        EXPECT_EQ(rtf.find(absent), std::string::npos) << absent;
    // The empty body still writes its one paragraph, then the brace.
    EXPECT_EQ(rtf.back(), '}');
    EXPECT_NE(rtf.find("\\sectd"), std::string::npos);
}

// The font table with the installed faces: the fixed-pitch Courier New is
// modern whatever class its stand-in face gives itself; the others keep
// their class.
TEST_F(DocRtfTest, TheFixedPitchFaceIsWrittenAsModern) {
    const std::string rtf = rtfOf(*ed);
    const std::size_t courier = rtf.find(" Courier New;}");
    ASSERT_NE(courier, std::string::npos);
    const std::size_t open = rtf.rfind("{\\f", courier);
    EXPECT_EQ(rtf.substr(open, courier - open), "{\\f3\\fmodern\\fcharset0\\fprq1");
    const std::size_t times = rtf.find(" Times New Roman;}");
    ASSERT_NE(times, std::string::npos);
    EXPECT_EQ(rtf.substr(rtf.rfind("{\\f", times), times - rtf.rfind("{\\f", times)).find("fmodern"), std::string::npos);
}

TEST_F(DocRtfTest, PageWordsInTwipsAndTheEvenPageHeaderRepeatsTheHeader) {
    qDocEditor::qPageFormatChoice c = ed->currentPageFormat();
    c.width = 210, c.height = 297;
    c.left = c.top = c.right = c.bottom = 25;
    c.headerDistance = 15;
    c.oddEvenFooter = 1;
    ed->formatPageApply(c);
    ASSERT_TRUE(ed->insertChars(ed->sectionRecord(0)->firstPara, 0, "Running head", 12));
    ASSERT_TRUE(ed->insertChars(ed->bodyStart(), 0, "Body", 4));
    const std::string rtf = rtfOf(*ed);
    EXPECT_NE(rtf.find("\\paperw11906\\paperh16838\\margl1417\\margr1417\\margt1417\\margb1417"), std::string::npos);
    EXPECT_NE(rtf.find("\\sectd\\headery850\\facingp\n"), std::string::npos);
    EXPECT_EQ(rtf.find("\\footery"), std::string::npos);
    const std::size_t right = rtf.find("{\\headerr"), left = rtf.find("{\\headerl");
    ASSERT_NE(right, std::string::npos);
    ASSERT_NE(left, std::string::npos);
    EXPECT_NE(rtf.find("Running head", right), std::string::npos);
    EXPECT_NE(rtf.find("Running head", left), std::string::npos);
    EXPECT_EQ(rtf.find("{\\footer"), std::string::npos);  // the footers are empty
    EXPECT_NE(rtf.find("Body"), std::string::npos);
}

// The converted fixture: a document record the editor reads.
qDocSections& fixture(qDocSections& d) {
    d.setup.flags = PSF_MARGINS | PSF_FIRST_PAGE_HEADER | PSF_AVOID_WIDOWS;
    d.setup.leftMargin = d.setup.rightMargin = 25;
    for (const char* f : {"Times New Roman", "Arial", "Symbol", "Courier New"}) d.fonts.findOrAdd(f, -1);
    d.colors.setFixedColors(qRgb{0, 0, 0, 0}, qRgb{255, 255, 255, 0});
    const int red = d.colors.findOrAdd(qRgb{200, 10, 10, 0});
    d.styles.defaultStyle.para.base = qParaAttrBase{0, 0, 0, 0, 0, 0.f, 0.f, 0.f};
    d.styles.defaultStyle.chars = qCharAttr{0, 12, 0, 0, 0xEA};
    for (int i = 0; i < d.styles.count; ++i) d.styles.styles[i].copyFrom(d.styles.defaultStyle);
    d.styles.styles[1].chars = qCharAttr{1, 20, 0, 0, 0xDA};  // MainTitle: Arial 20 bold
    d.addParagraph(SECTION_HEADER, "Later pages header");
    d.addParagraph(SECTION_FIRST_HEADER, "First page header");
    d.addParagraph(SECTION_EVEN_HEADER, "");
    d.addParagraph(SECTION_FOOTER, "Page " + bytes({PC_PAGE_NUMBER, 0}));
    d.addParagraph(SECTION_FIRST_FOOTER, "");
    d.addParagraph(SECTION_EVEN_FOOTER, "");
    d.addParagraph(SECTION_BODY, "Tavoret Report", 1);
    d.addParagraph(SECTION_BODY, "Plain, " + bytes({3, 0xDA, 0}) + "boldword" + bytes({3, 0xFF, 0}) + ", " +
                                     bytes({3, 0xE6, 0}) + "italicword" + bytes({3, 0xFF, 0}) + " and " +
                                     bytes({5, 32 + red, 0}) + "RedText" + bytes({5, 255, 0}) + ".");
    qEditLine& tabbed = d.addParagraph(SECTION_BODY, "Name" + bytes({PC_TAB, 32, 32, 32, 32, 0}) + "Centred");
    paraSpecOf(tabbed)->para.tabs.setTab(1, 80.0, 0.1);
    d.addParagraph(SECTION_BODY, "caf" + bytes({0xE9}) + " costs 5 " + bytes({0x80}) + ".");
    d.addParagraph(SECTION_BODY, "Before the break" + bytes({PC_PAGE_BREAK}) + "After the break");
    return d;
}

bool haveTools() {
    return std::system("command -v soffice >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1 && "
                       "command -v pdftotext >/dev/null 2>&1 && command -v pdftoppm >/dev/null 2>&1") == 0;
}

class DocRtfPane : public PaneTest {};

TEST_F(DocRtfPane, LibreOfficeConvertsItToTwoA4PagesEachWithItsHeader) {
    if (!haveTools()) GTEST_SKIP() << "soffice or poppler-utils missing";
    docEditorEnv().options.usePrinterPage = 0;
    open(1, 800, 1200);
    qDocSections d;
    const std::string record = tavTmpPath("rtf-fixture.rec");
    {
        qFileStream out(record, 'w');
        ASSERT_EQ(writeDocumentRecord(fixture(d), out), 1);
    }
    {
        qFileStream in(record, 'r');
        ASSERT_EQ(ed->readDocument(in), 1);
    }
    runIdle();
    ASSERT_EQ(ed->pages.pageCount, 2);
    const std::string rtf = rtfOf(*ed);
    EXPECT_NE(rtf.find("\\titlepg"), std::string::npos);
    EXPECT_NE(rtf.find("{\\headerf"), std::string::npos);
    EXPECT_NE(rtf.find("\\chpgn"), std::string::npos);
    EXPECT_NE(rtf.find("\\page"), std::string::npos);

    // A profile and a home of its own, and a time limit: a stuck office
    // fails the test instead of the run.
    const std::string dir = tavTestTmp() + "/soffice";
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    {
        std::ofstream f(dir + "/fixture.rtf", std::ios::binary);
        f << rtf;
    }
    const TavSofficeRun run = tavSofficeConvert(dir, "fixture.rtf", "pdf");
    ASSERT_TRUE(run.converted) << run.report;
    const std::string pdf = run.output;
    ASSERT_EQ(std::system(("pdfinfo '" + pdf + "' > '" + dir + "/info.txt' 2>&1").c_str()), 0);
    const std::string info = tavFileBytes(dir + "/info.txt");
    const std::size_t pagesAt = info.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pagesAt + 6), 2) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    auto pageText = [&](int n) {
        const std::string txt = dir + "/page" + std::to_string(n) + ".txt";
        const std::string cmd = "pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" + pdf +
                                "' '" + txt + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return tavFileBytes(txt);
    };
    const std::string one = pageText(1), two = pageText(2);
    EXPECT_NE(one.find("First page header"), std::string::npos) << one;
    EXPECT_EQ(one.find("Later pages header"), std::string::npos) << one;
    EXPECT_NE(one.find("Tavoret Report"), std::string::npos) << one;
    EXPECT_NE(one.find("café costs 5 €."), std::string::npos) << one;
    EXPECT_NE(one.find("Before the break"), std::string::npos) << one;
    EXPECT_NE(two.find("Later pages header"), std::string::npos) << two;
    EXPECT_EQ(two.find("First page header"), std::string::npos) << two;
    EXPECT_NE(two.find("After the break"), std::string::npos) << two;
    EXPECT_NE(two.find("Page 2"), std::string::npos) << two;

    // Page 1 as LibreOffice shows it and as we print it, for comparison
    // by eye.
    ASSERT_EQ(std::system(("pdftoppm -r 96 -png -singlefile -f 1 -l 1 '" + pdf + "' '" + dir + "/soffice_page1'").c_str()), 0);
    qPrintManager manager(std::make_unique<qPrinterDisplay>(tavTmpPath("printer.pdf")));
    qPrintManager* previous = setPrintManager(&manager);
    const std::string ours = dir + "/ours.pdf";
    {
        zPdfDisplay target(ours, 210, 297, 600);
        ed->setPrintRange(0, 0, 0, 0);
        EXPECT_EQ(manager.createPrintJobOn(target, ed.get(), "Document: RTF fixture", 0), 1);
    }
    setPrintManager(previous);
    ASSERT_EQ(std::system(("pdftoppm -r 96 -png -singlefile -f 1 -l 1 '" + ours + "' '" + dir + "/ours_page1'").c_str()), 0);
    zBitmap a, b;
    EXPECT_TRUE(a.load(dir + "/soffice_page1.png"));
    EXPECT_TRUE(b.load(dir + "/ours_page1.png"));
    EXPECT_EQ(a.width(), b.width());
}

}  // namespace

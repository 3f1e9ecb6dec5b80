// A print job on a real pane into a PDF file: one band a page, the
// printer's display current while printing, the window's after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/qt/zpane.h"
#include "platform/qt/zprintjob.h"
#include "qt_test_util.h"
#include "tests/common/tavtest.h"

namespace {

// A pane of a fixed number of pages that logs which display each band was drawn on, so the tests
// can check the job's calls from outside.
class PagesPane : public zPane {
public:
    explicit PagesPane(int pages) : zPane(nullptr), pages_(pages) {}
    int beginPrint() override {
        page_ = 0;
        // With no pages this returns 0, and the run then ends with result 0 and no printPage call.
        return pages_ > 0;
    }
    int printPage() override {
        printedOn.push_back(&display());
        zFont f("Arial", -60);
        display().selectFont(&f);
        display().textOut(100, 100, "page " + std::to_string(page_ + 1));
        // f is a local, so it is deselected before it goes out of scope.
        display().selectFont(nullptr);
        return 1;
    }
    // Steps first, then tests: with 3 pages the calls return 1, 1, 0, giving three printed pages.
    int nextPage() override { return ++page_ < pages_; }
    void endPrint() override { ended = true; }
    std::vector<zDisplay*> printedOn;
    bool ended = false;

private:
    int pages_, page_ = 0;
};

// Counts page objects in the raw bytes; the newline or space after "/Page" keeps the "/Pages" tree
// node out, and no entry can match two of the patterns.
int pdfPageCount(const std::string& path) {
    const std::string text = tavFileBytes(path);
    int n = 0;
    for (std::size_t at = 0; (at = text.find("/Type /Page\n", at)) != std::string::npos; ++at) ++n;
    for (std::size_t at = 0; (at = text.find("/Type /Page ", at)) != std::string::npos; ++at) ++n;
    for (std::size_t at = 0; (at = text.find("/Type/Page\n", at)) != std::string::npos; ++at) ++n;
    return n;
}

TEST(PrintJob, OneBandAPage) {
    testApp();
    const std::string path = std::string(TAV_TEST_TMP) + "/printjob.pdf";
    // A file left by an earlier run must not satisfy the page count below.
    std::remove(path.c_str());
    PagesPane pane(3);
    {
        zPdfDisplay pdf(path, 210, 297, 300);
        zPrintJob job(pane, pdf, "Report");
        EXPECT_EQ(job.run(), 3);
        ASSERT_EQ(pane.printedOn.size(), 3u);
        // Compared inside the block, since these pointers dangle once pdf is destroyed.
        for (zDisplay* d : pane.printedOn) EXPECT_EQ(d, &pdf);
    }
    EXPECT_TRUE(pane.ended);
    EXPECT_EQ(&pane.display(), &pane.windowDisplay());  // the window's display again
    EXPECT_EQ(pdfPageCount(path), 3);
}

TEST(PrintJob, NothingToPrintAndAbort) {
    testApp();
    const std::string path = std::string(TAV_TEST_TMP) + "/printjob_empty.pdf";
    PagesPane none(0);
    zPdfDisplay pdf(path, 210, 297, 300);
    zPrintJob job(none, pdf);
    EXPECT_EQ(job.run(), 0);
    EXPECT_TRUE(none.printedOn.empty());
    PagesPane many(5);
    zPrintJob aborted(many, pdf);
    // Aborting before run makes it return -1 without printing any of the five pages.
    aborted.abort();
    EXPECT_EQ(aborted.run(), -1);
    EXPECT_TRUE(many.printedOn.empty());
    EXPECT_EQ(&many.display(), &many.windowDisplay());
}

}  // namespace

// Printing through the toolkit's print job: into a recording display whose
// calls are logged (heading, rule, body rows), and into a PDF file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor_test_util.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zprintjob.h"
#include "tests/common/tavtest.h"

namespace {

// A recording display that also logs its text and fill calls.
class LoggingDisplay : public zRecordDisplay {
public:
    struct Text {
        int x, y;
        std::string text;
    };
    LoggingDisplay(zMetafile& mf, const zRect& frame, int dpi) : zRecordDisplay(mf, frame, dpi) {}
    void textOut(int x, int y, std::string_view text) override {
        texts.push_back({x, y, std::string(text)});
        zRecordDisplay::textOut(x, y, text);
    }
    void fillRect(const zRect& r, zColor c) override {
        fills.push_back(r);
        zRecordDisplay::fillRect(r, c);
    }
    std::vector<Text> texts;
    std::vector<zRect> fills;
};

class PrintTest : public EditorFixture, public ::testing::Test {};

TEST_F(PrintTest, HeadingRuleAndRows) {
    std::string t;
    for (int i = 0; i < 10; ++i) t += "row" + std::to_string(i) + "\n";
    t += std::string(600, 'w');
    setText(t);
    zMetafile mf;
    const zRect page{0, 0, 800, 1000};
    LoggingDisplay d(mf, page, 96);
    ed->preparePrint(0, "title");
    zPrintJob job(*ed, d, "title");
    EXPECT_EQ(job.run(), 1);
    ASSERT_GE(d.texts.size(), 12u);
    const auto& heading = d.texts[0];
    EXPECT_EQ(heading.text, "title  1");
    EXPECT_EQ(heading.y, 0);
    EXPECT_EQ(heading.x + ed->screenFont->textWidth("title  1"), page.right);  // right-aligned
    const int lh = ed->printLineHeight;
    EXPECT_EQ(lh, ed->screenFont->metrics().height * 11 / 10);
    ASSERT_FALSE(d.fills.empty());
    EXPECT_EQ(d.fills[0], (zRect{0, lh - 1, page.right, lh}));
    // The body starts two rows down, one tenth of a line below the row top.
    EXPECT_EQ(d.texts[1].text, "row0");
    EXPECT_EQ(d.texts[1].y, 2 * lh + lh / 10);
    EXPECT_EQ(d.texts[11].text, std::string(511, 'w'));
    EXPECT_EQ(d.texts.size(), 12u);
}

TEST_F(PrintTest, PagesAndSelectionEndingAtColumnZero) {
    std::string t;
    for (int i = 0; i < 100; ++i) t += "r" + std::to_string(i) + (i < 99 ? "\n" : "");
    setText(t);
    ed->setSelectionView(0, 3, 0, 6);  // rows 3 to 5 and the start of row 6
    ed->preparePrint(1, "sel");
    zMetafile mf;
    LoggingDisplay d(mf, {0, 0, 600, 200}, 96);
    zPrintJob job(*ed, d, "sel");
    job.run();
    std::vector<std::string> body;
    for (const auto& x : d.texts)
        if (x.text.rfind("sel  ", 0) != 0) body.push_back(x.text);
    EXPECT_EQ(body, (std::vector<std::string>{"r3", "r4", "r5"}));
    // The whole text on pages of (200 / lh - 2) rows.
    ed->preparePrint(0, "all");
    zMetafile mf2;
    LoggingDisplay d2(mf2, {0, 0, 600, 200}, 96);
    zPrintJob job2(*ed, d2, "all");
    const int perPage = 200 / (ed->screenFont->metrics().height * 11 / 10) - 2;
    const int pages = (100 + perPage - 1) / perPage;
    EXPECT_EQ(job2.run(), pages);
    int headings = 0, rows = 0;
    for (const auto& x : d2.texts) (x.text.rfind("all  ", 0) == 0 ? headings : rows)++;
    EXPECT_EQ(rows, 100);
    EXPECT_EQ(d2.texts.back().text, "r99");
    EXPECT_EQ(headings, pages);
    EXPECT_EQ(d2.texts[0].text, "all  1");
}

TEST_F(PrintTest, TheSameJobWritesAPdf) {
    setText("first line\nsecond line");
    const std::string path = std::string(TAV_TEST_TMP) + "/editor.pdf";
    {
        zPdfDisplay pdf(path, 210, 297, 300);
        ed->preparePrint(0, "doc");
        zPrintJob job(*ed, pdf, "doc");
        EXPECT_EQ(job.run(), 1);
        // The screen font scaled to the printer: 300 dpi over 96.
        EXPECT_EQ(ed->printCharWidth, zFont("Courier New", -(13 * 300 / 96)).advance('X'));
    }
    const std::string bytes = tavFileBytes(path);
    ASSERT_GT(bytes.size(), 500u);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
}

}  // namespace

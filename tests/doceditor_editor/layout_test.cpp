// Incremental layout and pagination on a real editor pane measuring with the
// line engine's fixed-width test devices: one word of 19 bytes per line (the
// body is 10 mm wide), every line 36 points high, so a page body of 931
// pixels holds a whole number of lines and every page table below is
// counted by hand from the paragraphs' line counts. Covers the page
// entries, keep-with-next, widows and orphans, page breaks, the restart on
// the previous page, the early stop, dropped pages, header passes, a page
// table that cannot grow, the steps of a pass and pixel scrolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "doceditor/editor/qdocopcodes.h"
#include "docmodel/lines/qparalayout.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparaquery.h"
#include "docmodel/qparasetters.h"
#include "editor_fixture.h"
#include "foundation/qmemory.h"
#include "tests/docmodel_lines/lines_helpers.h"
#include "ui/qpanescroller.h"

namespace {

class LayoutEditor : public qDocEditor {
public:
    LayoutEditor() : qPane(nullptr), qDocEditor(nullptr) {}
    struct Scroll {
        int top, bottom, dy;
    };
    std::vector<Scroll> scrolls;
    void scrollWindowRows(int top, int bottom, int dy) override {
        scrolls.push_back({top, bottom, dy});
        qDocEditor::scrollWindowRows(top, bottom, dy);
    }
};

const std::string kWord(19, 'x');

std::string words(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i ? " " + kWord : kWord;
    return s;
}

class LayoutTest : public EditorTest {
protected:
    void SetUp() override {
        viewAt96(0, 0);
        ed = std::make_unique<LayoutEditor>();
        ASSERT_EQ(ed->status(), 0);
        ed->docInfo.lineDevices = &dev;
        ed->docInfo.pageMargins[0] = ed->docInfo.pageMargins[2] = 100;
        ed->updatePageGeometry();
        for (int i = 0; i < 2; ++i) {
            qStyleAttr& s = i == 0 ? ed->docInfo.styleTable.style(0) : ed->docInfo.styleTable.style(1);
            s.para.base.lineSpacing = 36;
            s.para.base.keep = 0;
            s.para.base.spaceBefore = s.para.base.spaceAfter = 0;
        }
        ed->clear();
        runIdle();
        lineH = pointsToSnappedMm(36, ed->docInfo);
        pitch = ed->view.viewPageHeight + ed->view.pageGap;
        // 931 pixels of body, 48 per line.
        ASSERT_NEAR(ed->view.viewPageHeight, 931 * 25.4 / 96, 1e-9);
        ASSERT_NEAR(lineH, 12.7, 1e-6);
    }
    // The body made of paragraphs of the given numbers of lines.
    void build(const std::vector<int>& lines) {
        int body = ed->bodyStart();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string t = words(lines[i]);
            ASSERT_TRUE(ed->insertLine(body + int(i), t.data(), int(t.size())));
        }
        ASSERT_TRUE(ed->deleteLine(body + int(lines.size())));  // the cleared document's empty one
        ed->relayoutSection(DOC_SECTION_BODY);
        runIdle();
        for (std::size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(paraLineCount(*ed->lineAt(body + int(i))), lines[i]) << i;
    }
    // Idle calls until the editor leaves the idle list.
    int runIdle(int limit = 100000, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return tavIdleSteps(*ed, limit, file, line);
    }
    struct Page {
        int para, line;
        bool operator==(const Page&) const = default;
    };
    std::vector<Page> table() {
        std::vector<Page> v;
        for (int n = 0; n < ed->pages.pageCount; ++n)
            v.push_back({ed->pages.pageAt(n).firstPara - ed->bodyStart(), ed->pages.pageAt(n).firstLine});
        return v;
    }
    const qPageEntry& page(int n) { return ed->pages.pageAt(n); }
    qParaSpec* ps(int i) { return ed->paraSpec(ed->bodyStart() + i); }
    // The text top of page n and the y after `rows` lines on it.
    double rowY(int n, int rows) { return n * pitch + rows * lineH; }

    FakeDevices dev;
    std::unique_ptr<LayoutEditor> ed;
    double lineH = 0, pitch = 0;
};

// 19 lines fit a page: 19 x 48 = 912 <= 931 < 960.
constexpr int kRows = 19;

TEST_F(LayoutTest, PagesOfOneLineParagraphs) {
    build(std::vector<int>(50, 1));
    EXPECT_EQ(table(), (std::vector<Page>{{0, 0}, {19, 0}, {38, 0}}));
    EXPECT_NEAR(page(0).y, rowY(0, kRows), 1e-6);
    EXPECT_NEAR(page(1).y, rowY(1, kRows), 1e-6);
    EXPECT_NEAR(page(2).y, rowY(2, 12), 1e-6);
    EXPECT_NEAR(ps(19)->top, rowY(1, 0), 1e-6);
    EXPECT_NEAR(ps(49)->bottom, rowY(2, 12), 1e-6);
    EXPECT_EQ(ed->layoutPending + ed->relayoutRequested, 0);
    EXPECT_EQ(ed->layoutFailed, 0);
    // The scroll range covers three pages.
    EXPECT_EQ(ed->scroller().lineCount,
              int(std::ceil((3 * pitch + 5) * ed->docInfo.yScale / ed->view.scrollRowPx)));
}

TEST_F(LayoutTest, ALongParagraphRunsOverPages) {
    // 10 lines, then 30: the second begins on page 0 and goes on at its line 9.
    build({10, 30});
    EXPECT_EQ(table(), (std::vector<Page>{{0, 0}, {1, 9}, {1, 28}}));
}

TEST_F(LayoutTest, KeepWithNextPullsOneParagraphOver) {
    struct Case {
        std::vector<int> keepers;
        std::vector<Page> pages;
        int rowsOnFirst;
    };
    const Case cases[] = {
        {{}, {{0, 0}, {19, 0}}, 19},
        {{18}, {{0, 0}, {18, 0}}, 18},
        // Two in a row: only the last one goes.
        {{17, 18}, {{0, 0}, {18, 0}}, 18},
        // The page's own first paragraph is never pulled.
        {{0}, {{0, 0}, {19, 0}}, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepers.size());
        ed->clear();
        runIdle();
        int body = ed->bodyStart();
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(ed->insertLine(body + i, kWord.data(), int(kWord.size())));
        ASSERT_TRUE(ed->deleteLine(body + 30));
        for (int k : c.keepers) ps(k)->para.base.keep = 0x04;
        ed->relayoutSection(DOC_SECTION_BODY);
        runIdle();
        EXPECT_EQ(table(), c.pages);
        EXPECT_NEAR(page(0).y, rowY(0, c.rowsOnFirst), 1e-6);
        EXPECT_EQ(page(1).pageFlags[3], c.rowsOnFirst == 18 ? 1 : 0);
        EXPECT_NEAR(ps(c.pages[1].para)->top, rowY(1, 0), 1e-6);
        EXPECT_NEAR(ps(19)->top, rowY(1, 19 - c.pages[1].para), 1e-6);
    }
}

TEST_F(LayoutTest, WidowAndOrphanMovesLandInThePageEntries) {
    // 16 rows, then four lines: the last would stand alone on page 1, so
    // the one before goes along (widow).
    build({16, 4, 1});
    EXPECT_EQ(table(), (std::vector<Page>{{0, 0}, {1, 2}}));
    EXPECT_EQ(page(1).pageFlags[0], 1);
    EXPECT_EQ(page(1).pageFlags[1], 0);
    EXPECT_NEAR(page(0).y, rowY(0, 18), 1e-6);
    // 17 rows, then three lines: the widow rule takes the middle line, and
    // then the first would stay alone: the whole paragraph goes.
    ed->clear();
    runIdle();
    build({17, 3, 1});
    EXPECT_EQ(table(), (std::vector<Page>{{0, 0}, {1, 0}}));
    EXPECT_EQ(page(1).pageFlags[0], 1);
    EXPECT_EQ(page(1).pageFlags[1], 1);
    // 18 rows, then three lines: only the first would stay (orphan).
    ed->clear();
    runIdle();
    build({18, 3, 1});
    EXPECT_EQ(table(), (std::vector<Page>{{0, 0}, {1, 0}}));
    EXPECT_EQ(page(1).pageFlags[1], 1);
    EXPECT_NEAR(ps(1)->top, rowY(1, 0), 1e-6);
}

TEST_F(LayoutTest, AnEditInTheFirstLineOfAnOrphanPageRestartsOnThePageBefore) {
    build({18, 3, 1});
    ASSERT_EQ(table(), (std::vector<Page>{{0, 0}, {1, 0}}));
    // The paragraph shrinks to one word; the caret stands in its first line
    // on page 1.
    int para = ed->bodyStart() + 1;
    ASSERT_TRUE(ed->deleteChars(para, 19, 40));
    setCaret(*ed, para, 5, 0, 1);
    ed->relayoutAtCaret(para, 5, para);
    EXPECT_EQ(ed->layoutCursor.requestMode, LAYOUT_FROM_LINE);
    EXPECT_EQ(ed->layoutCursor.requestPage, 1);
    // The pass begins on page 0, where the line now fits.
    EXPECT_EQ(ed->layoutState.layoutPage, 0);
    EXPECT_NEAR(ed->lineLayout.lineTop, rowY(0, 18), 1e-6);
    runIdle();
    EXPECT_EQ(table(), (std::vector<Page>{{0, 0}, {2, 0}}));
    EXPECT_NEAR(ps(1)->top, rowY(0, 18), 1e-6);
    EXPECT_NEAR(page(0).y, rowY(0, 19), 1e-6);
}

TEST_F(LayoutTest, ARestartThatBreaksWhereThePageBeganGoesOnInTheSameStep) {
    build({18, 3, 1});
    ASSERT_EQ(table(), (std::vector<Page>{{0, 0}, {1, 0}}));
    // A letter typed over in the orphan's first line: the pass goes back to
    // page 0, breaks where page 1 began and carries on to the end in one
    // step (the window shows nothing, so any other break would end it).
    int para = ed->bodyStart() + 1;
    setCaret(*ed, para, 3, 0, 1);
    ed->relayoutAtCaret(para, 4, para);
    EXPECT_EQ(ed->layoutState.layoutPage, 0);
    EXPECT_EQ(ed->layoutState.movedBack, 1);
    runIdle();
    EXPECT_EQ(ed->passSteps, 1);
    EXPECT_EQ(table(), (std::vector<Page>{{0, 0}, {1, 0}}));
    EXPECT_EQ(page(1).pageFlags[1], 1);
    EXPECT_NEAR(ps(1)->top, rowY(1, 0), 1e-6);
}

TEST_F(LayoutTest, AnEditAfterAPulledParagraphLetsItGoBack) {
    build(std::vector<int>(30, 1));
    ps(18)->para.base.keep = 0x04;
    ed->relayoutSection(DOC_SECTION_BODY);
    runIdle();
    ASSERT_EQ(table(), (std::vector<Page>{{0, 0}, {18, 0}}));
    // Paragraph 18 no longer keeps with the next; an edit in paragraph 19
    // goes back to page 0, where 18 fits again.
    ps(18)->para.base.keep = 0;
    int para = ed->bodyStart() + 19;
    setCaret(*ed, para, 2, 0, 1);
    ed->relayoutAtCaret(para, 3, para);
    EXPECT_EQ(ed->layoutState.layoutPage, 0);
    runIdle();
    EXPECT_NEAR(ps(18)->top, rowY(0, 18), 1e-6);
    EXPECT_EQ(table(), (std::vector<Page>{{0, 0}, {19, 0}}));
    EXPECT_EQ(page(1).pageFlags[3], 0);
    EXPECT_NEAR(page(0).y, rowY(0, 19), 1e-6);
}

TEST_F(LayoutTest, APageBegunByAPageBreakNeverRestartsBack) {
    // Paragraph 0: a line, a page break, then the paragraph's empty rest
    // on page 1.
    int body = ed->bodyStart();
    std::string broken = kWord + std::string(1, char(12));
    ASSERT_TRUE(ed->insertLine(body, broken.data(), int(broken.size())));
    ASSERT_TRUE(ed->insertLine(body + 1, kWord.data(), int(kWord.size())));
    ASSERT_TRUE(ed->deleteLine(body + 2));
    ed->relayoutSection(DOC_SECTION_BODY);
    runIdle();
    ASSERT_EQ(table(), (std::vector<Page>{{0, 0}, {0, 1}}));
    EXPECT_EQ(page(1).pageFlags[4], 1);
    // A request for page 1's first line stays on page 1 (a widow mark
    // there would have moved it back).
    ed->pages.pageAt(1).pageFlags[0] = 1;
    ed->layoutCursor = qDocLayoutCursor{};
    ed->layoutCursor.requestMode = 4;
    ed->layoutCursor.requestPage = 1;
    ed->layoutCursor.requestPara = body;
    ed->layoutCursor.requestLine = 1;
    ed->layoutCursor.requestLastPara = body;
    ed->layoutCursor.requestY = rowY(1, 0);
    ASSERT_EQ(ed->startLayout(), 1);
    EXPECT_EQ(ed->layoutState.layoutPage, 1);
    runIdle();
    EXPECT_EQ(table(), (std::vector<Page>{{0, 0}, {0, 1}}));
    // Without the break mark the same request goes back a page.
    ed->pages.pageAt(1).pageFlags[4] = 0;
    ed->pages.pageAt(1).pageFlags[0] = 1;
    ASSERT_EQ(ed->startLayout(), 1);
    EXPECT_EQ(ed->layoutState.layoutPage, 0);
    runIdle();
}

TEST_F(LayoutTest, AnEditWhoseEffectDiesOutStopsAfterTwoParagraphs) {
    std::vector<int> lines(100, 1);
    lines[11] = 2;
    build(lines);
    auto before = table();
    ASSERT_EQ(before.size(), 6u);
    // Paragraph 10 takes a word from paragraph 11: same height together.
    int p10 = ed->bodyStart() + 10;
    std::string more = " " + kWord;
    ASSERT_TRUE(ed->insertChars(p10, 19, more.data(), int(more.size())));
    ASSERT_TRUE(ed->deleteChars(p10 + 1, 19, 20));
    setCaret(*ed, p10, 0, 0, 0);
    ed->relayoutAtCaret(p10, 0, p10 + 1);
    runIdle();
    EXPECT_EQ(ed->passParagraphs, 2);
    EXPECT_EQ(ed->passEarlyStop, 1);
    EXPECT_EQ(table(), before);
    EXPECT_NEAR(ps(12)->top, rowY(0, 13), 1e-6);
    // A line more in paragraph 10 moves everything after it: to the end.
    std::string front = kWord + " ";
    ASSERT_TRUE(ed->insertChars(p10, 0, front.data(), int(front.size())));
    // The line starts after an insertion move with the text, as typing
    // keeps them.
    shiftLineStarts(*ed->lineAt(p10), 0, int(front.size()));
    ed->relayoutAtCaret(p10, 0, p10);
    runIdle();
    EXPECT_EQ(ed->passEarlyStop, 0);
    EXPECT_EQ(ed->passParagraphs, 90);
    EXPECT_EQ(table()[1], (Page{17, 0}));
}

TEST_F(LayoutTest, DeletingTheLastParagraphsDropsPagesAndShrinksTheScrollRange) {
    build(std::vector<int>(100, 1));
    ASSERT_EQ(ed->pages.pageCount, 6);
    int rowsBefore = ed->scroller().lineCount;
    int body = ed->bodyStart();
    for (int i = 99; i >= 40; --i) ASSERT_TRUE(ed->deleteLine(body + i));
    ed->relayoutFromPara(body + 39, body + 39);
    runIdle();
    EXPECT_EQ(table(), (std::vector<Page>{{0, 0}, {19, 0}, {38, 0}}));
    EXPECT_NEAR(page(2).y, rowY(2, 2), 1e-6);
    EXPECT_EQ(ed->scroller().lineCount,
              int(std::ceil((3 * pitch + 5) * ed->docInfo.yScale / ed->view.scrollRowPx)));
    EXPECT_LT(ed->scroller().lineCount, rowsBefore);
}

TEST_F(LayoutTest, AHeaderPassNeverBreaksPages) {
    build({1});
    int first = ed->headerSection.firstPara;
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(ed->insertLine(first, kWord.data(), int(kWord.size())));
    ed->relayoutSection(DOC_SECTION_HEADER);
    EXPECT_EQ(ed->layoutState.paginating, 0);
    EXPECT_EQ(ed->layoutState.section, &ed->headerSection);
    runIdle();
    EXPECT_EQ(ed->pages.pageCount, 1);
    // 41 lines from the section's top, no page gap among them.
    EXPECT_NEAR(ed->paraSpec(first + 40)->bottom, 41 * lineH, 1e-6);
    EXPECT_EQ(ed->passSteps, 1);
}

TEST_F(LayoutTest, APageTableThatCannotGrowStopsLayoutOnce) {
    // 400 lines need 22 pages; the table grows by 16 entries at a time.
    build({1});
    int body = ed->bodyStart();
    for (int i = 0; i < 399; ++i) ASSERT_TRUE(ed->insertLine(body, kWord.data(), int(kWord.size())));
    ASSERT_EQ(ed->pages.pageCount, 1);
    ed->relayoutSection(DOC_SECTION_BODY);
    ed->outputMode = 1;  // a running program's output fails with it
    {
        qMemFailureScope noMemory(0, -1);
        while (ed->layoutPending || ed->relayoutRequested) ed->idleStep();
    }
    std::vector<std::string> msgs = messages();
    EXPECT_EQ(std::count(msgs.begin(), msgs.end(), std::string("Cannot insert page")), 1);
    EXPECT_EQ(ed->layoutFailed, 1);
    EXPECT_EQ(ed->pages.pageCount, 16);
    EXPECT_EQ(ed->outputError, 1);
    ed->outputMode = 0;
    runIdle();
    // Usable afterwards: the next pass gets its pages.
    ed->relayoutSection(DOC_SECTION_BODY);
    runIdle();
    EXPECT_EQ(ed->layoutFailed, 0);
    EXPECT_EQ(ed->pages.pageCount, 22);
    msgs = messages();
    EXPECT_EQ(std::count(msgs.begin(), msgs.end(), std::string("Cannot insert page")), 1);
}

class WindowLayoutTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        ed->show();
        ed->setClientSize(800, 600);
        zApp::instance().processEvents();
        ed->showActualSize();
    }
};

TEST_F(WindowLayoutTest, TheFirstStepFillsTheWindowThenAPagePerStep) {
    build({1});
    int body = ed->bodyStart();
    for (int i = 0; i < 99; ++i) ASSERT_TRUE(ed->insertLine(body, kWord.data(), int(kWord.size())));
    ed->relayoutSection(DOC_SECTION_BODY);
    ASSERT_EQ(ed->idleStep(), 1);  // the request becomes pending and the first step runs
    // The window (600 rows from the top of page 0) ends inside page 0: the
    // step stops at page 0's break.
    EXPECT_EQ(ed->passSteps, 1);
    EXPECT_EQ(ed->pages.pageCount, 2);
    EXPECT_EQ(ed->layoutState.layoutPara, body + kRows);
    for (int step = 2; step <= 5; ++step) {
        ed->idleStep();
        EXPECT_EQ(ed->passSteps, step);
        EXPECT_EQ(ed->pages.pageCount, step + 1);
    }
    ed->idleStep();  // the last page, then the end of the text
    EXPECT_EQ(ed->layoutPending, 0);
    EXPECT_EQ(ed->pages.pageCount, 6);
}

// The window shows the end of a 40-page body; a line added at the top moves
// every line. The pass from the top lays out eight pages a step while it is
// still above the window, not the whole body in one step.
TEST_F(WindowLayoutTest, APassFarAboveTheWindowYieldsEveryEightPages) {
    build({1});
    int body = ed->bodyStart();
    for (int i = 0; i < 40 * kRows - 1; ++i) ASSERT_TRUE(ed->insertLine(body, kWord.data(), int(kWord.size())));
    ed->relayoutSection(DOC_SECTION_BODY);
    runIdle();
    ASSERT_EQ(ed->pages.pageCount, 40);
    ed->placeCaretAt(body + 40 * kRows - 1, 0);
    runIdle();
    ed->ensureCaretVisible();
    const double windowTop = ed->rowToY(ed->textArea().top);
    ASSERT_GT(windowTop, rowY(38, 0));
    // A line more at the top moves every line after it.
    ASSERT_TRUE(ed->insertLine(body, kWord.data(), int(kWord.size())));
    ed->relayoutFromPara(body, body);
    int steps = 0;
    while (ed->layoutPending || ed->relayoutRequested) {
        ed->idleStep();
        ++steps;
        if (ed->layoutPending && ed->lineLayout.lineTop < windowTop)
            EXPECT_LE(ed->layoutState.layoutPara - body, 8 * kRows * steps) << steps;
    }
    EXPECT_GE(steps, 4);
    EXPECT_EQ(ed->pages.pageCount, 41);
}

TEST_F(WindowLayoutTest, APositionsOnlyPassScrollsPixels) {
    build(std::vector<int>(40, 1));
    ed->scrolls.clear();
    long bands = ed->layoutBandRepaints;
    // Paragraph 2 takes a line more; everything below moves down a line.
    int p2 = ed->bodyStart() + 2;
    std::string more = " " + kWord;
    ASSERT_TRUE(ed->insertChars(p2, 19, more.data(), int(more.size())));
    double oldTop3 = ps(3)->top;
    setCaret(*ed, p2, 0, 0, 0);
    ed->relayoutAtCaret(p2, 0, p2);
    ed->idleStep();
    ASSERT_FALSE(ed->scrolls.empty());
    EXPECT_EQ(ed->scrolls[0].top, ed->pixelRow(oldTop3));
    EXPECT_EQ(ed->scrolls[0].dy, ed->pixelRow(oldTop3 + lineH) - ed->pixelRow(oldTop3));
    // Only the re-broken paragraph was drawn anew: its two lines.
    EXPECT_EQ(ed->layoutBandRepaints, bands + 1);
    EXPECT_EQ(ed->lastLayoutBand.top, ed->pixelRow(ps(2)->top));
    EXPECT_EQ(ed->lastLayoutBand.bottom, ed->pixelRow(ps(2)->top + 2 * lineH) + 1);
    runIdle();
    EXPECT_EQ(table(), (std::vector<Page>{{0, 0}, {18, 0}, {37, 0}}));
}

TEST_F(WindowLayoutTest, LinesPushedOntoTheNextPageAreDrawnAnewThere) {
    build(std::vector<int>(40, 1));
    ASSERT_EQ(table(), (std::vector<Page>{{0, 0}, {19, 0}, {38, 0}}));
    // The window shows the end of page 0 and the top of page 1.
    ed->scroller().scrollToLine(10);
    ed->updateViewOrigin();
    const zRect area = ed->textArea();
    ASSERT_GT(ed->pixelRow(rowY(1, 0)), area.top);
    ASSERT_LT(ed->pixelRow(rowY(1, 0)), area.bottom);
    ed->scrolls.clear();
    // Paragraph 2 takes a line more: paragraph 18, the last of page 0
    // (rows 0-1, 2-3 for paragraph 2, then 4-18 for paragraphs 3-17),
    // goes over to page 1 and pushes its paragraphs down a line.
    int p2 = ed->bodyStart() + 2;
    std::string more = " " + kWord;
    ASSERT_TRUE(ed->insertChars(p2, 19, more.data(), int(more.size())));
    double oldTop19 = ps(19)->top;
    setCaret(*ed, p2, 0, 0, 0);
    ed->relayoutAtCaret(p2, 0, p2);
    ed->idleStep();
    // Page 0 ends above the window's bottom: the step goes on to page 1's
    // break. Page 0's text below paragraph 2 only moved (one pixel scroll);
    // page 1 had none of paragraph 18 before, so it is drawn anew from its
    // top rather than scrolled.
    EXPECT_EQ(ed->layoutState.layoutPage, 2);
    ASSERT_EQ(ed->scrolls.size(), 1u);
    EXPECT_LT(ed->scrolls[0].top, ed->pixelRow(rowY(1, 0)));
    EXPECT_NEAR(ps(18)->top, rowY(1, 0), 1e-6);
    EXPECT_NEAR(ps(19)->top, oldTop19 + lineH, 1e-6);
    EXPECT_EQ(ed->lastLayoutBand.top, ed->pixelRow(rowY(1, 0)));
    EXPECT_EQ(ed->lastLayoutBand.bottom, area.bottom);
    runIdle();
    EXPECT_EQ(table(), (std::vector<Page>{{0, 0}, {18, 0}, {37, 0}}));
}

// A whole pass (Repaginate, a section laid out again) counts its pages in
// the status line by hundreds, each text painted at once, and ends on its
// last page; a pass of one page shows nothing.
TEST_F(LayoutTest, ProgressTextWhileRepaginating) {
    // The progress texts, between the status lines of the caret placings.
    std::vector<std::string> shown;
    docEditorEnv().statusMessage = [&shown](const std::string& t) {
        if (t != "Report") shown.push_back(t);
    };
    struct Forget {
        ~Forget() { docEditorEnv().statusMessage = nullptr; }
    } forget;
    struct Case {
        const char* what;
        std::vector<int> lines;  // of each paragraph; 18 lines make a page
        int pages;
    };
    const std::vector<Case> cases = {
        {"one page", std::vector<int>(10, 1), 1},
        {"four pages", std::vector<int>(60, 1), 4},
        {"two hundred pages", std::vector<int>(400, 9), 200},
        {"231 pages", std::vector<int>(461, 9), 231},
    };
    for (const Case& c : cases) {
        for (bool section : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (section ? ", the body laid out again" : ", Repaginate"));
            ed->clear();
            runIdle();
            build(c.lines);
            ed->show();
            ed->setFocus();
            zApp::instance().processEvents();
            if (!ed->hasFocus()) GTEST_SKIP() << "no keyboard focus offscreen";
            ASSERT_EQ(ed->pages.pageCount, c.pages);
            std::vector<std::string> expected;
            for (int page = 100; page <= c.pages; page += 100) expected.push_back("Paginating: page " + std::to_string(page));
            if (c.pages > 1 && c.pages % 100 != 0) expected.push_back("Paginating: page " + std::to_string(c.pages));
            shown.clear();
            if (section) ed->relayoutSection(DOC_SECTION_BODY);
            else ed->repaginate();
            runIdle();
            EXPECT_EQ(shown, expected);
            EXPECT_EQ(ed->pages.pageCount, c.pages);
        }
    }
}

}  // namespace

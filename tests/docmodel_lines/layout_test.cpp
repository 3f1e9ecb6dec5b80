// The paragraph layout driver on fixed-width devices: lines, spacing and
// the page rules, driven the way the editor's incremental layout drives it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/lines/qparalayout.h"
#include "tests/docmodel_lines/lines_helpers.h"

namespace {

// A page body of `rows` fake lines; every word "xxxx" stands on its own
// line (82 px of room, a word and the blank before the next take 90).
struct Pager {
    FakeDoc doc;
    std::vector<std::unique_ptr<qEditLine>> paras;
    double lineH = 0, pageH = 0;
    // (paragraph, line resumed at) for every page started.
    std::vector<std::pair<int, int>> breaks;

    explicit Pager(int rows) {
        doc.info.pageWidth = 53.5;
        lineH = double(float(doc.info.snapUpToPixels(14 / doc.info.printerXScale)));
        pageH = rows * lineH + 0.001;
        doc.st.paginate = 1;
        doc.st.stopPara = 1 << 30;  // measure everything
        doc.st.pageBottom = pageH;
        doc.st.nextPageTop = pageH;
    }
    qParaSpec& add(const std::string& text) {
        paras.push_back(makeLinePara(text));
        return *paraSpecOf(*paras.back());
    }
    void run() {
        qLayoutState& st = doc.st;
        st.lineTop = st.curY = 0;
        bool atPageTop = true;
        for (int i = 0; i < int(paras.size()); ++i) {
            st.paraIndex = i;
            st.lineIndex = 0;
            // A paragraph at the top of a page cannot move by going on.
            st.firstLineOnPage = atPageTop ? 0 : -1;
            atPageTop = false;
            for (int guard = 0; guard < 50; ++guard) {
                breakParagraphLines(*paras[i], st);
                if (!st.pageFull) break;
                breaks.push_back({i, st.lineIndex});
                double top = st.nextPageTop;
                st.pageBottom += pageH;
                st.nextPageTop += pageH;
                st.firstLineOnPage = st.lineIndex;
                st.curY = st.lineTop = top;
                st.lineEnd = 0;
            }
        }
    }
};

std::string words(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i ? " xxxx" : "xxxx";
    return s;
}

TEST(ParagraphLayout, EveryLineIsPlacedBelowTheLastWithSpacing) {
    Pager p(100);
    qParaSpec& a = p.add(words(3));
    a.para.base.spaceBefore = 6;
    a.para.base.spaceAfter = 3;
    p.run();
    EXPECT_EQ(lineStarts(*p.paras[0]), (std::vector<int32_t>{0, 5, 10}));
    double before = p.doc.info.snapUpToPixels(6 * POINT_MM), after = p.doc.info.snapUpToPixels(3 * POINT_MM);
    EXPECT_NEAR(p.doc.st.curY, before + 3 * p.lineH + after, 1e-9);
    EXPECT_EQ(a.laidSpaceBefore, 6);
    EXPECT_EQ(p.doc.st.paraDone, 1);
}

TEST(ParagraphLayout, EmptyParagraphGetsOneLineAndAFinalBreakOneMore) {
    Pager p(100);
    p.add("");
    qParaSpec& b = p.add("xx" + bytes({13}));
    b.para.base.spaceAfter = 10;
    p.run();
    EXPECT_EQ(lineStarts(*p.paras[0]), (std::vector<int32_t>{0}));
    EXPECT_GT(paraSpecOf(*p.paras[0])->lines->height, 0.f);
    EXPECT_EQ(lineStarts(*p.paras[1]), (std::vector<int32_t>{0, 3}));
    // The space after stands below the empty last line only.
    EXPECT_NEAR(p.doc.st.curY, 3 * p.lineH + p.doc.info.snapUpToPixels(10 * POINT_MM), 1e-6);
}

TEST(ParagraphLayout, ResumesOnTheNextPageWhereTheFullPageLeftOff) {
    Pager p(4);
    p.add(words(10));
    p.run();
    EXPECT_EQ(p.breaks, (std::vector<std::pair<int, int>>{{0, 4}, {0, 8}}));
    std::vector<int32_t> expect;
    for (int i = 0; i < 10; ++i) expect.push_back(i * 5);
    EXPECT_EQ(lineStarts(*p.paras[0]), expect);
    EXPECT_NEAR(p.doc.st.curY, 2 * p.pageH + 2 * p.lineH, 1e-9);
}

TEST(ParagraphLayout, KeepTogetherMovesTheWholeParagraph) {
    Pager p(4);
    p.add(words(2));
    qParaSpec& b = p.add(words(4));
    b.para.base.keep = 0x09;  // keep together on
    p.run();
    ASSERT_EQ(p.breaks.size(), 1u);
    EXPECT_EQ(p.breaks[0], (std::pair<int, int>{1, 0}));
    EXPECT_NEAR(b.top, p.pageH, 1e-9);
    EXPECT_EQ(lineStarts(*p.paras[1]), (std::vector<int32_t>{0, 5, 10, 15}));
}

TEST(ParagraphLayout, WidowControlTakesThePreviousLineAlong) {
    Pager p(4);
    p.add(words(2));
    p.add(words(3));
    p.doc.st.widowControl = 1;
    p.run();
    ASSERT_EQ(p.breaks.size(), 1u);
    EXPECT_EQ(p.breaks[0], (std::pair<int, int>{1, 1}));
    EXPECT_EQ(p.doc.st.widowMoved, 0);  // cleared by the resumed call
    // With orphan control too, the first line would stay alone: all moves.
    Pager q(4);
    q.add(words(2));
    qParaSpec& b = q.add(words(3));
    q.doc.st.widowControl = q.doc.st.orphanControl = 1;
    q.run();
    ASSERT_EQ(q.breaks.size(), 1u);
    EXPECT_EQ(q.breaks[0], (std::pair<int, int>{1, 0}));
    EXPECT_NEAR(b.top, q.pageH, 1e-9);
}

TEST(ParagraphLayout, WidowControlMovesATwoLineParagraphWhole) {
    Pager p(4);
    p.add(words(3));
    p.add(words(2));
    p.doc.st.widowControl = 1;
    p.doc.st.orphanControl = 1;
    qLayoutState& st = p.doc.st;
    // First paragraph fits; the second overflows at its last line.
    st.paraIndex = 0;
    breakParagraphLines(*p.paras[0], st);
    st.paraIndex = 1;
    st.lineIndex = 0;
    breakParagraphLines(*p.paras[1], st);
    EXPECT_EQ(st.pageFull, 1);
    // The widow move alone takes the first line along.
    EXPECT_EQ(st.widowMoved, 1);
    EXPECT_EQ(st.orphanMoved, 0);
    EXPECT_EQ(st.lineIndex, 0);
    EXPECT_NEAR(paraSpecOf(*p.paras[1])->top, p.pageH, 1e-9);
}

TEST(ParagraphLayout, OrphanControlWillNotLeaveAFirstLineAlone) {
    Pager p(4);
    p.add(words(3));
    p.add(words(3));
    p.doc.st.orphanControl = 1;
    p.run();
    ASSERT_EQ(p.breaks.size(), 1u);
    EXPECT_EQ(p.breaks[0], (std::pair<int, int>{1, 0}));
    // Without the rule the first line stays.
    Pager q(4);
    q.add(words(3));
    q.add(words(3));
    q.run();
    EXPECT_EQ(q.breaks[0], (std::pair<int, int>{1, 1}));
}

TEST(ParagraphLayout, APageBreakByteStartsANewPageWhateverTheRules) {
    Pager p(10);
    p.add("xxxx" + bytes({12}) + "yyyy");
    p.run();
    EXPECT_EQ(p.breaks, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(lineStarts(*p.paras[0]), (std::vector<int32_t>{0, 5}));
}

TEST(ParagraphLayout, ALineTallerThanThePageIsPlacedAnyway) {
    Pager p(1);
    p.pageH = p.lineH / 2;
    p.doc.st.pageBottom = p.doc.st.nextPageTop = p.pageH;
    p.add(words(2));
    p.run();
    // Each line stands first on its page and stays; curY clamps to the page bottom.
    EXPECT_EQ(p.breaks, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_NEAR(p.doc.st.curY, 2 * p.pageH, 1e-9);
}

TEST(ParagraphLayout, FirstLineIndentNarrowsOrWidensOnlyTheFirstLine) {
    Pager p(100);
    p.doc.info.pageWidth = 57;  // 7 mm: 165 px, three words (140) a line
    qParaSpec& a = p.add(words(7));
    a.para.base.firstIndent = 2.5f;  // 106 px on the first line: two words
    qParaSpec& b = p.add(words(8));
    b.para.base.firstIndent = -2.5f;  // 224 px: four words
    p.run();
    EXPECT_EQ(lineStarts(*p.paras[0]), (std::vector<int32_t>{0, 10, 25}));
    EXPECT_EQ(lineStarts(*p.paras[1]), (std::vector<int32_t>{0, 20, 35}));
}

TEST(ParagraphLayout, PlacingModeKeepsTheLinesAndTheirStarts) {
    Pager p(100);
    p.add(words(4));
    p.run();
    qDocLine* first = paraSpecOf(*p.paras[0])->lines;
    // Placing again (LAYOUT_PLACE) with another width keeps the old lines.
    p.doc.info.pageWidth = 200;
    p.doc.st.mode = LAYOUT_PLACE;
    p.doc.st.lineIndex = 0;
    p.doc.st.lineTop = p.doc.st.curY = 10;
    breakParagraphLines(*p.paras[0], p.doc.st);
    EXPECT_EQ(paraSpecOf(*p.paras[0])->lines, first);
    EXPECT_EQ(lineStarts(*p.paras[0]), (std::vector<int32_t>{0, 5, 10, 15}));
    EXPECT_NEAR(paraSpecOf(*p.paras[0])->top, 10, 1e-9);
    // Measuring again re-uses records and drops those no longer needed.
    p.doc.st.mode = LAYOUT_FROM_LINE;
    p.doc.st.lineIndex = 0;
    breakParagraphLines(*p.paras[0], p.doc.st);
    EXPECT_EQ(lineStarts(*p.paras[0]), (std::vector<int32_t>{0}));
    EXPECT_EQ(paraSpecOf(*p.paras[0])->lines, first);
}

TEST(ParagraphLayout, TheNewLayoutMeetingTheOldSettlesIntoPlacing) {
    Pager p(100);
    p.add(words(4));
    p.run();
    // Re-measuring the same text: the second line ends where the old did.
    p.doc.st.mode = LAYOUT_FROM_LINE;
    p.doc.st.stopPara = 0;
    p.doc.st.lineIndex = 0;
    p.doc.st.lineTop = p.doc.st.curY = 0;
    breakParagraphLines(*p.paras[0], p.doc.st);
    EXPECT_EQ(p.doc.st.mode, LAYOUT_PLACE);
}

}  // namespace

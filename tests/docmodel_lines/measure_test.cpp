// Line measuring on fixed-width devices: where lines break, what they
// measure, and what the pass writes into the text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "docmodel/lines/qlinemeasure.h"
#include "docmodel/lines/qlineroutines.h"
#include "tests/docmodel_lines/lines_helpers.h"

namespace {

struct Measured {
    std::vector<int32_t> starts;
    std::vector<qDocLine> lines;
};

// Measures the whole text line by line as the layout driver would.
Measured measureAll(FakeDoc& doc, std::string& text, int32_t maxWidth, double x0 = 0, const qTabArray* tabs = nullptr) {
    qTabArray none;
    Measured m;
    qDocLine line;
    line.startAttr = qCharAttr{};
    int32_t start = 0;
    for (int guard = 0; guard < 100; ++guard) {
        line.start = start;
        m.starts.push_back(start);
        int32_t end = measureLine(line, reinterpret_cast<uint8_t*>(text.data()), int32_t(text.size()), doc.st, x0,
                                  maxWidth, doc.style(), tabs ? *tabs : none);
        m.lines.push_back(line);
        line.startAttr = doc.st.endAttr;
        if (end >= int32_t(text.size())) break;
        start = end;
    }
    return m;
}

TEST(MeasureLine, BreaksAfterTheBlankThatFollowsTheLastWordThatFits) {
    FakeDoc doc;
    std::string t = "aaa bbb ccc";
    Measured m = measureAll(doc, t, 75);
    EXPECT_EQ(m.starts, (std::vector<int32_t>{0, 8}));
    // Widths exclude the trailing blank.
    EXPECT_EQ(m.lines[0].printerWidth, 70);
    EXPECT_EQ(m.lines[0].displayWidth, 70);
    EXPECT_EQ(m.lines[1].printerWidth, 30);
}

TEST(MeasureLine, ExactlyMaxWidthFitsOnePixelMoreDoesNot) {
    FakeDoc doc;
    std::string t = "aaa bbb ccc";
    EXPECT_EQ(measureAll(doc, t, 70).starts, (std::vector<int32_t>{0, 8}));
    EXPECT_EQ(measureAll(doc, t, 69).starts, (std::vector<int32_t>{0, 4, 8}));
}

TEST(MeasureLine, EmptyParagraphTakesTheFullSizeFontsOfItsStartAttributes) {
    FakeDoc doc;
    std::string t;
    Measured m = measureAll(doc, t, 100);
    EXPECT_EQ(m.starts, (std::vector<int32_t>{0}));
    EXPECT_EQ(m.lines[0].printerWidth, 0);
    // ascent 10 + leading 1, descent 3: 14 measuring pixels snapped to 96 dpi.
    EXPECT_FLOAT_EQ(m.lines[0].height, float(doc.info.snapUpToPixels(14 / doc.info.printerXScale)));
    EXPECT_EQ(m.lines[0].printerDescent, 3);
}

TEST(MeasureLine, ALongWordIsSplitAtTheNearestBoundaryKeepingAtLeastOneCharacter) {
    FakeDoc doc;
    std::string t = "abcdefghij";
    // Room 34: three characters and 4 px of the fourth (less than half) fit.
    EXPECT_EQ(measureAll(doc, t, 34).starts, (std::vector<int32_t>{0, 3, 6, 9}));
    // Room 36: more than half of the fourth fits, so it stays.
    EXPECT_EQ(measureAll(doc, t, 36).starts, (std::vector<int32_t>{0, 4, 8}));
    // Room 3: still one character per line.
    std::string s = "abc";
    EXPECT_EQ(measureAll(doc, s, 3).starts, (std::vector<int32_t>{0, 1, 2}));
}

TEST(MeasureLine, PageAndLineBreakBytesEndTheLineAndBelongToIt) {
    FakeDoc doc;
    std::string t = "ab" + bytes({13}) + "cd" + bytes({12, 13}) + "e";
    // The break byte is its line's last: a break right after it makes a
    // line of its own (a blank line), and so does a blank.
    EXPECT_EQ(measureAll(doc, t, 1000).starts, (std::vector<int32_t>{0, 3, 6, 7}));
    std::string u = "ab" + bytes({13}) + " cd";
    EXPECT_EQ(measureAll(doc, u, 1000).starts, (std::vector<int32_t>{0, 3}));
}

TEST(MeasureLine, UndefinedCodesBecomeZeroAndTakeNoRoom) {
    FakeDoc doc;
    std::string t = "ab" + bytes({6, 7, 8, 10, 14, 19, 20}) + "cd";
    Measured m = measureAll(doc, t, 1000);
    EXPECT_EQ(t, "ab" + std::string(7, '\0') + "cd");
    EXPECT_EQ(m.lines[0].printerWidth, 40);
}

TEST(MeasureLine, RaisedTextIsMeasuredAtSixTenthsWhileTheLineKeepsFullSizeMetrics) {
    FakeDoc doc;
    // vpos -3: operand = -3 - 113 mod 256 = 140.
    std::string t = "a" + bytes({PC_VPOS, 140, 0}) + "b";
    Measured m = measureAll(doc, t, 1000);
    bool sawSmall = false;
    for (const FakeSelect& s : doc.dev.p.selects) sawSmall |= s.points == 6;
    EXPECT_TRUE(sawSmall);
    bool sawSmallD = false;
    for (const FakeSelect& s : doc.dev.d.selects) sawSmallD |= s.points == 6;
    EXPECT_TRUE(sawSmallD);
    // 11 pt: floor(6.6 + 0.5) = 7.
    doc.dev.p.selects.clear();
    std::string u = bytes({PC_SIZE, 43, 0, PC_VPOS, 140, 0}) + "x";
    measureAll(doc, u, 1000);
    EXPECT_EQ(doc.dev.p.selects.back().points, 7);
    // Height from the full-size font: ascent 10 + 1 and descent 3.
    EXPECT_FLOAT_EQ(m.lines[0].height, float(doc.info.snapUpToPixels(14 / doc.info.printerXScale)));
}

TEST(MeasureLine, ColourCodesNeverSelectAFont) {
    FakeDoc doc;
    std::string t = "a" + bytes({PC_COLOR, 33, 0}) + "b" + bytes({PC_COLOR, 34, 0}) + "c";
    measureAll(doc, t, 1000);
    EXPECT_EQ(doc.dev.p.selects.size(), 1u);
    EXPECT_EQ(doc.dev.d.selects.size(), 1u);
}

TEST(MeasureLine, OverhangIsTakenOffEveryRunAndAddedBackAtTheBreak) {
    FakeDoc doc;
    doc.dev.setOverhang(3);
    std::string t = "aaa bbb";
    Measured m = measureAll(doc, t, 1000);
    // Runs "aaa" and " bbb" measure 30 + 3 - 3 and 40 + 3 - 3; the stored
    // width adds the overhang in force at the break.
    EXPECT_EQ(m.lines[0].printerWidth, 73);
    EXPECT_EQ(m.lines[0].displayWidth, 73);
}

// Tabs: gaps written into the element as (display, printer) numbers.
int32_t gapD(const std::string& t, int at) { return decodeBase223(uint8_t(t[at + 1]), uint8_t(t[at + 2])); }
int32_t gapP(const std::string& t, int at) { return decodeBase223(uint8_t(t[at + 3]), uint8_t(t[at + 4])); }

TEST(MeasureLineTabs, DefaultIntervalTabGoesAtLeastAThousandthOfAMillimetreBeyondX) {
    FakeDoc doc;
    doc.info.tabInterval = 10;
    std::string t = "a" + tabEl() + "b";
    measureAll(doc, t, 100000);
    // x = 10 px = 0.4233 mm: target 10 mm.
    EXPECT_EQ(gapP(t, 1), int32_t(std::floor(10 * doc.info.printerXScale + 0.5)) - 10);
    EXPECT_EQ(gapD(t, 1), int32_t(std::ceil(0.9999 * 4 * 10)) - 10);
    // At exactly a multiple of the interval, the next one: x0 10 mm, nothing before.
    std::string u = tabEl() + "b";
    measureAll(doc, u, 100000, 10.0);
    EXPECT_EQ(gapP(u, 0), int32_t(std::floor(10 * doc.info.printerXScale + 0.5)));
    // No positive interval: no gap is written.
    doc.info.tabInterval = 0;
    std::string v = "a" + tabEl() + "b";
    Measured m = measureAll(doc, v, 100000);
    EXPECT_EQ(v, "a" + tabEl() + "b");
    EXPECT_EQ(m.lines[0].printerWidth, 20);
}

TEST(MeasureLineTabs, AStopBeyondTheMarginIsUsedAtTheMargin) {
    FakeDoc doc;
    qTabArray tabs;
    tabs.setTab(0, 300.0, TAB_TOLERANCE);
    std::string t = tabEl() + "b";
    measureAll(doc, t, 100000, 0.0, &tabs);
    EXPECT_EQ(gapP(t, 0), int32_t(std::floor(160 * doc.info.printerXScale + 0.5)));
}

TEST(MeasureLineTabs, ALeftTabBeyondMaxWidthEndsTheLineBeforeTheTab) {
    FakeDoc doc;
    qTabArray tabs;
    tabs.setTab(0, 50.0, TAB_TOLERANCE);
    std::string t = "aa" + tabEl() + "b";
    Measured m = measureAll(doc, t, 500, 0.0, &tabs);
    // 50 mm is 1181 px > 500: the tab starts the next line.
    ASSERT_GE(m.starts.size(), 2u);
    EXPECT_EQ(m.starts[1], 2);
}

// A tab that overflows after words: the line ends just before the tab, the
// words stay, and the stored width is theirs (10 px a byte). Pending
// centre and right tabs get their gap once.
TEST(MeasureLineTabs, ATabThatOverflowsAfterWordsEndsTheLineBeforeIt) {
    FakeDoc doc;
    qTabArray left;
    left.setTab(0, 50.0, TAB_TOLERANCE);  // 1181 px, past the room of 500
    std::string t = "aa bb" + tabEl() + "c";
    Measured m = measureAll(doc, t, 500, 0.0, &left);
    EXPECT_EQ(m.starts, (std::vector<int32_t>{0, 5, 11}));
    EXPECT_EQ(m.lines[0].printerWidth, 50);
    std::string blank = "aa bb " + tabEl() + "c";
    m = measureAll(doc, blank, 500, 0.0, &left);
    EXPECT_EQ(m.starts[1], 6);
    EXPECT_EQ(m.lines[0].printerWidth, 50);  // the blank before the tab is not counted

    // A right stop at 5 mm (118 px), then a tab to the 50 mm stop.
    qTabArray both;
    both.setTab(2, 5.0, TAB_TOLERANCE);
    both.setTab(0, 50.0, TAB_TOLERANCE);
    const int32_t tR = int32_t(std::floor(5 * doc.info.printerXScale + 0.5));
    std::string r = "a" + tabEl() + "bc" + tabEl() + "d";
    m = measureAll(doc, r, 500, 0.0, &both);
    EXPECT_EQ(m.starts[1], 9);
    EXPECT_EQ(m.lines[0].printerWidth, tR);
    EXPECT_EQ(gapP(r, 1), tR - 30);
    // A right stop past the room: the gap that overflows is added once.
    qTabArray far;
    far.setTab(2, 50.0, TAB_TOLERANCE);
    far.setTab(0, 60.0, TAB_TOLERANCE);
    const int32_t tF = int32_t(std::floor(50 * doc.info.printerXScale + 0.5));
    std::string f = "a" + tabEl() + "bc" + tabEl() + "d";
    m = measureAll(doc, f, 500, 0.0, &far);
    EXPECT_EQ(m.starts[1], 9);
    EXPECT_EQ(m.lines[0].printerWidth, tF);
    EXPECT_EQ(gapP(f, 1), tF - 30);
}

TEST(MeasureLineTabs, RightTabAlignsTextEndAndGetsZeroWhenTextReachesPastTheStop) {
    FakeDoc doc;
    qTabArray tabs;
    tabs.setTab(2, 5.0, TAB_TOLERANCE);  // 118 px
    std::string t = tabEl() + "abc";
    Measured m = measureAll(doc, t, 100000, 0.0, &tabs);
    int32_t tP = int32_t(std::floor(5 * doc.info.printerXScale + 0.5));
    EXPECT_EQ(gapP(t, 0), tP - 30);
    EXPECT_EQ(m.lines[0].printerWidth, tP);
    std::string u = tabEl() + std::string(20, 'x');
    measureAll(doc, u, 100000, 0.0, &tabs);
    EXPECT_EQ(gapP(u, 0), 0);
    EXPECT_EQ(gapD(u, 0), 0);
}

TEST(MeasureLineTabs, CentreTabCentresTheTextOnTheStop) {
    FakeDoc doc;
    qTabArray tabs;
    tabs.setTab(1, 5.0, TAB_TOLERANCE);
    std::string t = "a" + tabEl() + "abcd" + tabEl();
    measureAll(doc, t, 100000, 0.0, &tabs);
    int32_t tP = int32_t(std::floor(5 * doc.info.printerXScale + 0.5));
    // Text 40 px wide centred on tP, starting after 10 px.
    EXPECT_EQ(gapP(t, 1), tP - (50 + 10) / 2);
}

TEST(LineRoutines, CharIndexAtXFindsTheNearestBoundary) {
    FakeDevice d;
    const uint8_t text[] = "abcdef";
    struct Case {
        int x, index;
    } cases[] = {{0, 0}, {5, 0}, {6, 1}, {14, 1}, {15, 1}, {16, 2}, {59, 6}, {-3, 0}};
    for (auto c : cases) {
        int32_t i = 0;
        int h = charIndexAtX(c.x, i, 6, d, text, 0);
        EXPECT_EQ(i, c.index) << c.x;
        EXPECT_EQ(h, 5);
    }
    int32_t one = 2;
    charIndexAtX(6, one, 3, d, text, 0);
    EXPECT_EQ(one, 3);
}

TEST(LineRoutines, JustifySpacingSpreadsSpareOverTheGapsLeftFirst) {
    FakeDoc doc;
    // Right edge: floor((210 - 25) * 4) = 740. Line at 660, 73 wide: 7 spare.
    qDocLine line;
    line.displayWidth = 73;
    std::string s = "aa bb cc dd";
    qParaText t(s.data(), int32_t(s.size()));
    int32_t pos = visibleLineEnd(t, 0, 11), extra = -1, rem = -1;
    justifySpacing(line, 660, doc.info, doc.style().para.base, t, 0, pos, extra, rem, true);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(extra, 2);
    EXPECT_EQ(rem, 1);
    // One word: nothing.
    std::string w = "word";
    qParaText tw(w.data(), 4);
    pos = 4;
    justifySpacing(line, 660, doc.info, doc.style().para.base, tw, 0, pos, extra, rem, true);
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(rem, 0);
    EXPECT_EQ(pos, 4);
    // A tab: only the gaps after it, and the range starts just after it.
    std::string g = "a b" + tabEl() + "c d";
    qParaText tg(g.data(), int32_t(g.size()));
    pos = int32_t(g.size());
    justifySpacing(line, 660, doc.info, doc.style().para.base, tg, 0, pos, extra, rem, true);
    EXPECT_EQ(pos, 9);
    EXPECT_EQ(extra, 7);
    // Already at the right edge: no extra.
    line.displayWidth = 80;
    pos = 11;
    justifySpacing(line, 660, doc.info, doc.style().para.base, t, 0, pos, extra, rem, true);
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(rem, 0);
}

TEST(LineRoutines, CentredFortyMillimetreLineStartsAtEightyFive) {
    FakeDoc doc;
    qParaAttr a;
    a.base = doc.style().para.base;
    a.base.align = 1;
    EXPECT_DOUBLE_EQ(lineStartX(a, doc.info, 160, 0), 85.0);
    EXPECT_EQ(lineStartPixel(a, doc.info, 160, 0), 340);
    a.base.align = 2;
    EXPECT_DOUBLE_EQ(lineStartX(a, doc.info, 160, 0), 145.0);
    a.base.align = 0;
    a.base.firstIndent = 5;
    EXPECT_DOUBLE_EQ(lineStartX(a, doc.info, 160, 0), 30.0);
    EXPECT_DOUBLE_EQ(lineStartX(a, doc.info, 160, 1), 25.0);
}

}  // namespace

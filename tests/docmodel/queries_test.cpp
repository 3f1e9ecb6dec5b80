// Paragraph queries: the caret walkers over codes and fields, word moves,
// attributes at a position and over a range, line lookups, and the two line
// scans (visible end, attributes over a stretch).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "docmodel/qdocinfo.h"
#include "docmodel/qdocline.h"
#include "docmodel/qparaquery.h"
#include "tests/docmodel/docmodel_helpers.h"

namespace {

using Walker = void (*)(const qEditLine&, int32_t&);

// Walkers move the position in place. Here it is a by-value copy, so each case starts from its own
// number and gets the moved one back.
int32_t walk(Walker w, const std::string& text, int32_t from) {
    auto p = makePara(text);
    w(*p, from);
    return from;
}

// A number field "12" at 10..13 after ten characters, then "z".
const std::string kField = std::string("abcdefghi ") + str({15, '1', '2', 0}) + "z";

// In kField the code is at 10, the digits at 11 and 12, the terminator at 13 and "z" at 14. A step
// right from 10 passes the code and the first digit together, giving 12. From 13, behind the last
// digit, it passes the terminator and "z", giving 15. Leftwards, 11 is the place before the first
// digit, so the next step also passes the blank and lands on 9.
TEST(ParaWalkers, NumberFieldsAreEnteredDigitByDigit) {
    struct Case {
        Walker w;
        int32_t from, want;
    } cases[] = {
        {stepRight, 10, 12}, {stepRight, 12, 13}, {stepRight, 13, 15},
        {stepLeft, 14, 12},  {stepLeft, 12, 11},  {stepLeft, 11, 9},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(c.w, kField, c.from), c.want) << c.from;
    std::string mark = "a" + str({15, '_', 0}) + "b";
    EXPECT_EQ(walk(stepRight, mark, 1), 3);  // the mark is one step wide
    EXPECT_EQ(walk(stepLeft, mark, 3), 2);
}

TEST(ParaWalkers, AttributeCodesNeverHoldTheCaretAndObjectsAreOneStep) {
    // The font code fills 1 to 3 and "b" is at 4. A step right passes both, and a step left from 5
    // goes back over both to 1, so neither direction stops between code and letter.
    std::string t = str({'a', 1, 34, 0, 'b'});
    EXPECT_EQ(walk(stepRight, t, 1), 5);
    EXPECT_EQ(walk(stepLeft, t, 5), 1);
    std::string o = str({'x', 21, 40, 32, 0, 'y'});
    EXPECT_EQ(walk(stepRight, o, 1), 5);
    EXPECT_EQ(walk(stepLeft, o, 5), 1);
    EXPECT_EQ(walk(stepLeft, o + str({21, 40, 32, 0}), 10), 6);  // an object at the very end
    EXPECT_EQ(walk(stepRight, o, 6), 7);  // at the end: length + 1
    // Running off either end gives a position outside the text, -1 or length + 1, and not a
    // clamped one, so a caller can tell that the paragraph was left.
    EXPECT_EQ(walk(stepLeft, "ab", 0), -1);
}

TEST(ParaWalkers, WordMoves) {
    // The words start at 0, 4 and 9 and the length is 12. wordRight skips the whole run of blanks
    // (4 to 9), while toNextWordEnd stops right behind the word's last letter (3 to 7).
    const std::string t = "abc def  ghi";
    struct Case {
        Walker w;
        int32_t from, want;
    } cases[] = {
        {wordRight, 1, 4}, {wordRight, 3, 4}, {wordRight, 4, 9}, {wordRight, 12, 13},
        {wordLeft, 6, 4},  {wordLeft, 4, 0},  {wordLeft, 9, 4},  {wordLeft, 0, -1},
        {toNextWordEnd, 3, 7}, {toNextWordEnd, 0, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(c.w, t, c.from), c.want) << c.from;
    // A field written without a blank after a word belongs to that word.
    std::string glued = "ab" + str({26, 0}) + " cd";
    EXPECT_EQ(walk(wordRight, glued, 0), 5);
    EXPECT_EQ(walk(wordLeft, glued, 5), 0);
    // Unlike a field, a tab separates words: it fills 2 to 7, so the move left from the end stops
    // at 8, the "c".
    std::string tabbed = "ab" + str({9, 32, 32, 32, 32, 0}) + "cd";
    EXPECT_EQ(walk(wordLeft, tabbed, 10), 8);
}

TEST(ParaWalkers, ElementHelpers) {
    // The font code fills 2 to 4, the caption 5 to 8, and "c" is at 9. skipElementAt needs a
    // position on an element's code and leaves plain text alone, whereas skipToElementEnd starts
    // inside an element and looks for its terminator; in "abc" there is none, so it ends at length
    // + 1.
    std::string t = "ab" + str({1, 40, 0, 23, 33, 32, 0}) + "c";
    EXPECT_EQ(walk(skipElementAt, t, 2), 5);
    EXPECT_EQ(walk(skipElementAt, t, 0), 0);
    EXPECT_EQ(walk(skipToElementEnd, t, 6), 9);
    EXPECT_EQ(walk(skipToElementEnd, "abc", 1), 4);
    EXPECT_EQ(walk(elementStartBefore, t, 7), 2);  // inside the caption, back over the font code
    EXPECT_EQ(walk(elementStartBefore, t, 10), 10);
    EXPECT_EQ(walk(skipAttrCodesBack, t, 5), 2);
    EXPECT_EQ(walk(skipAttrCodesForward, t, 2), 5);
}

TEST(ParaQueries, LinesOfAParagraph) {
    auto p = makePara(std::string(50, 'x'));
    EXPECT_EQ(paraLineCount(*p), 0);
    setLineStarts(*p, {0, 10, 20});
    EXPECT_EQ(paraLineCount(*p), 3);
    EXPECT_EQ(paraLineAt(*p, 2)->start, 20);
    EXPECT_EQ(paraLineAt(*p, 3), nullptr);
    EXPECT_EQ(paraLineOfPosition(*p, 20, true), 1);
    EXPECT_EQ(paraLineOfPosition(*p, 20, false), 2);
    EXPECT_EQ(paraLineOfPosition(*p, 0, false), 0);
    qDocInfo info;
    paraLineAt(*p, 0)->height = 4.2f;
    specOf(*p).laidLineSpacing = 14;
    double spacing = std::ceil(14 * POINT_MM * 0.9999 * info.screenYScale) / info.screenYScale;
    EXPECT_DOUBLE_EQ(paraLineHeight(*p, 0, info), spacing);
    EXPECT_DOUBLE_EQ(paraLineHeight(*p, 7, info), spacing);
    paraLineAt(*p, 1)->height = 6.0f;
    EXPECT_DOUBLE_EQ(paraLineHeight(*p, 1, info), 6.0);
    specOf(*p).laidLineSpacing = 0;
    EXPECT_DOUBLE_EQ(paraLineHeight(*p, 9, info), 0.0);
}

TEST(ParaQueries, KeepsWithNextFallsBackToTheStyle) {
    qStyleTable styles;
    styles.styles[0].para.base.keep = 0xF7;  // keep with next on
    auto p = makePara("x", 9);               // style outside the table: style 0
    EXPECT_EQ(paraKeepsWithNext(*p, styles), 1);
    // The paragraph's own setting, here off, wins over the style's.
    specOf(*p).para.base.keep = 0xFB;
    EXPECT_EQ(paraKeepsWithNext(*p, styles), 0);
}

TEST(ParaQueries, AttributesAtAPositionAndOverARange) {
    qDocInfo info;
    info.styleTable.styles[0].chars = qCharAttr{0, 12, 0, 0, 0xEA};
    std::string t = "ab" + str({1, 35, 0}) + "cd" + str({1, 32, 0}) + "ef";
    auto p = makePara(t);
    setLineStarts(*p, {0, 7});
    qCharAttr a;
    // Position 2 is on the font code, so the code is applied first and the character reported is
    // the "c" behind it. The font is 35 - 32 = 3, and the size 12 comes from the style.
    EXPECT_EQ(charAttrAt(*p, info, 2, a), 'c');
    EXPECT_EQ(a.fontIndex, 3);
    EXPECT_EQ(a.size, 12);
    qCharAttr r;
    uint16_t mask = 0;
    // The mask names what changes within the range, while the attributes returned are those at its
    // start: "ab" has font 0 and "c" font 3.
    rangeCharAttrs(*p, 0, 0, 0, 5, info, r, mask);
    EXPECT_EQ(mask, DIFF_FONT);
    EXPECT_EQ(r.fontIndex, 0);
    rangeCharAttrs(*p, 0, 3, 0, 5, info, r, mask);  // inside the code: applied
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(r.fontIndex, 3);
    // A line is scanned from its own startAttr, not from the codes of the lines before, so the
    // test has to store the font in force at position 7.
    paraLineAt(*p, 1)->startAttr.fontIndex = 3;
    rangeCharAttrs(*p, 0, 6, 1, 12, info, r, mask);  // the second line changes font back
    EXPECT_EQ(mask, DIFF_FONT);
    int32_t pos = 2;
    qCharAttr s{};
    settleOnAttrCodes(*p, info, pos, 9, s);
    EXPECT_EQ(pos, 5);
}

qDocLine lineAt(int32_t start, qCharAttr attr = {}) {
    qDocLine l;
    l.start = start;
    l.startAttr = attr;
    return l;
}

TEST(LineScans, VisibleLineEnd) {
    // Trailing blanks, attribute codes and breaks do not count as visible, but an object does: in
    // the third case it fills 2 to 5, so the end is 6. The result is a position in the text and
    // never lies before start, which a line of blanks alone gives back.
    struct Case {
        std::string text;
        int32_t start, end, want;
    } cases[] = {
        {"      ", 0, 6, 0},
        {"word " + str({1, 40, 0, 13}), 0, 9, 4},
        {"ab" + str({21, 40, 32, 0}) + "  ", 0, 8, 6},
        {"ab" + str({12}), 0, 3, 2},
        {"xy ab  ", 3, 7, 5},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visibleLineEnd(qParaText(c.text.data(), int32_t(c.text.size())), c.start, c.end), c.want)
            << c.text;
}

TEST(LineScans, AttributeScan) {
    // bold on, "ab", bold off, "c", font 2, bold on
    std::string t = str({3, 0xDA, 0, 'a', 'b', 3, 0xEA, 0, 'c', 1, 34, 0, 3, 0xDA, 0, 'd'});
    qParaText text(t.data(), int32_t(t.size()));
    qDocLine l = lineAt(0, qCharAttr{0, 12, 0, 0, 0xEA});
    qCharAttr a;
    uint16_t m = 0;
    lineAttrScan(l, 0, 16, text, a, m);
    EXPECT_EQ(a.bold(), STATE_ON);
    EXPECT_EQ(m, DIFF_BOLD | DIFF_FONT);
    // The range stops before the bold-off code at 5, so "ab" is uniform and the mask is empty.
    lineAttrScan(l, 3, 5, text, a, m);
    EXPECT_EQ(m, 0);
    lineAttrScan(l, 9, 16, text, a, m);  // the font code at 9 and the bold code after it: one group
    EXPECT_EQ(a.fontIndex, 2);
    EXPECT_EQ(a.bold(), STATE_ON);
    EXPECT_EQ(m, 0);
    // The line starts on the bold-off code at 5. Scanned from -1, it reports its startAttr, bold
    // on, as it stands, and the code then counts as a change within the range.
    qDocLine later = lineAt(5, qCharAttr{0, 12, 0, 0, 0xDA});
    lineAttrScan(later, -1, 16, text, a, m);  // from before the line: nothing applied
    EXPECT_EQ(a.bold(), STATE_ON);
    EXPECT_EQ(m, DIFF_BOLD | DIFF_FONT);
    lineAttrScan(later, 0, 16, qParaText(), a, m);
    EXPECT_EQ(m, 0);
}

}  // namespace

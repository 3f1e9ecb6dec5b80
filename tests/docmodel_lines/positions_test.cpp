// Positions and x offsets on fixed-width devices: the hit test and the
// caret placement agree at every caret place, and the edge cases of
// fields, breaks, captions, justified gaps and line boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/lines/qparalayout.h"
#include "docmodel/lines/qparapos.h"
#include "docmodel/lines/qparaposinfo.h"
#include "tests/docmodel_lines/lines_helpers.h"

namespace {

struct PosDoc : FakeDoc {
    std::unique_ptr<qEditLine> para;
    explicit PosDoc(const std::string& text, double pageWidth = 210, uint8_t align = 0) {
        // The current display at the measuring scale: what fits on one fits
        // on the other, as on a real screen at any zoom.
        info.xScale = info.yScale = info.printerXScale;
        info.pageWidth = pageWidth;
        para = makeLinePara(text);
        paraSpecOf(*para)->para.base.align = align;
        st.stopPara = 1 << 30;
        breakParagraphLines(*para, st);
    }
    int32_t pixelOf(double x) const {
        int32_t px, py;
        info.docPointToDevice(x, 0, px, py);
        return px;
    }
    double docX(int32_t px) const {
        double x, y;
        info.devicePointToDoc(px, 0, x, y);
        return x;
    }
    std::deque<qParaPosInfo> kept;  // the records are the editor's: not copyable
    qParaPosInfo& locate(int32_t p, bool atEnd = false) {
        qParaPosInfo& pos = kept.emplace_back();
        int line = paraLineOfPosition(*para, p, atEnd);
        locatePosition(*para, p, line, 0, 0.0, pos, info);
        return pos;
    }
    qParaPosInfo& hit(double x, double y, int limit = -1) {
        qParaPosInfo& pos = kept.emplace_back();
        pos.lineLimit = limit;
        hitTestParagraph(*para, x, y, 0, 0.0, pos, info);
        return pos;
    }
};

std::string field(int code, const std::string& digits) { return bytes({code}) + digits + bytes({0}); }

// Every caret place of the paragraph: a hit one pixel right of the caret's
// x gives that place back.
void checkEveryPlace(PosDoc& d) {
    int32_t p = 0;
    int steps = 0;
    while (p <= d.para->length && steps++ < 500) {
        qParaPosInfo& at = d.locate(p);
        int32_t caretPx = d.pixelOf(at.x);
        qParaPosInfo& h = d.hit(d.docX(caretPx + 1), (at.lineTop + at.lineBottom) / 2);
        EXPECT_EQ(h.position, p) << "caret place " << p << " at pixel " << caretPx;
        stepRight(*d.para, p);
    }
}

TEST(Positions, AHitOnePixelRightOfTheCaretGivesEveryPlaceBack) {
    std::string text = "aaa bbb" + tabEl() + "cc" + field(15, "12") + " d" + bytes({PC_FONT, 33, 0}) + "ee " +
                       bytes({PC_FIGURE_CAPTION, 44, 32, 0}) + bytes({PC_NBSP}) + "f" + field(16, "-") + "g";
    PosDoc d(text);
    checkEveryPlace(d);
    // Narrow: several lines.
    PosDoc n(text, 52.0);
    ASSERT_GT(paraLineCount(*n.para), 2);
    checkEveryPlace(n);
}

TEST(Positions, JustifiedLinesAgreeToo) {
    PosDoc d("aa bb cc dd ee ff gg hh ii jj kk", 57.0, 3);
    ASSERT_GT(paraLineCount(*d.para), 1);
    checkEveryPlace(d);
    // The first line is stretched to the right edge: its last word ends there.
    qParaPosInfo& end = d.locate(paraLineAt(*d.para, 1)->start - 1, true);
    int32_t right = int32_t(std::floor((57.0 - 25 - d.info.xOrigin) * d.info.xScale));
    EXPECT_EQ(d.pixelOf(end.x) + 1, right);
}

TEST(Positions, TheMiddleOfACharacterBelongsBeforeItOnePixelMoreAfterIt) {
    PosDoc d("abc");
    int32_t x0 = d.pixelOf(25);
    EXPECT_EQ(d.hit(d.docX(x0 + 15), 0.1).position, 1);
    EXPECT_EQ(d.hit(d.docX(x0 + 16), 0.1).position, 2);
}

TEST(Positions, ClicksBeyondTheLineEndsGiveTheEnds) {
    PosDoc d("aaaa bbbb cccc", 52.0);
    ASSERT_EQ(lineStarts(*d.para), (std::vector<int32_t>{0, 5, 10}));
    qParaPosInfo& r = d.hit(200, 0.1);
    EXPECT_EQ(r.position, 5);
    EXPECT_EQ(r.atLineEnd, 1);
    EXPECT_EQ(r.lineIndex, 0);
    qParaPosInfo& l = d.hit(1, 0.1);
    EXPECT_EQ(l.position, 0);
    EXPECT_EQ(d.pixelOf(l.x), d.pixelOf(25) - 1);
}

TEST(Positions, ANumberFieldMarkIsOnePlaceWithTwoHalves) {
    std::string text = "a" + field(15, "-") + "b";
    PosDoc d(text);
    int32_t x0 = d.pixelOf(25);
    // "?" spans x0 + 10 .. x0 + 20.
    qParaPosInfo& left = d.hit(d.docX(x0 + 14), 0.1);
    EXPECT_EQ(left.position, 2);
    EXPECT_EQ(left.hitKind, 3);
    EXPECT_EQ(left.fieldCode, 15);
    EXPECT_EQ(left.hitIndex, 0);
    qParaPosInfo& right = d.hit(d.docX(x0 + 17), 0.1);
    EXPECT_EQ(right.position, 3);
    EXPECT_EQ(right.hitKind, 3);
    qParaPosInfo& beyond = d.hit(d.docX(x0 + 27), 0.1);
    EXPECT_EQ(beyond.position, 5);
    EXPECT_EQ(beyond.hitKind, 0);
}

TEST(Positions, BoundaryYBelongsToTheUpperLineAndTheLimitHoldsTheHit) {
    PosDoc d("aaaa bbbb cccc dddd eeee", 52.0);
    ASSERT_EQ(paraLineCount(*d.para), 5);
    double h = double(paraLineAt(*d.para, 0)->height);
    EXPECT_EQ(d.hit(26, float(h)).lineIndex, 0);
    EXPECT_EQ(d.hit(26, h * 1.01).lineIndex, 1);
    EXPECT_EQ(d.hit(26, 100).lineIndex, 4);
    EXPECT_EQ(d.hit(26, 100, 3).lineIndex, 2);
}

TEST(Positions, CaretAroundAPageBreakAndInsideACaption) {
    PosDoc d("ab" + bytes({12}));
    int32_t x0 = d.pixelOf(25);
    EXPECT_EQ(d.pixelOf(d.locate(2).x), x0 + 20 - 1);
    // After the break: overhang 0 plus the mark's 10 pixels.
    qParaPosInfo after;
    locatePosition(*d.para, 3, 0, 0, 0.0, after, d.info);
    EXPECT_EQ(d.pixelOf(after.x), x0 + 30 - 1);
    // "Figure 12" is 9 bytes: a place inside the element lies after it.
    std::string cap = "a" + bytes({PC_FIGURE_CAPTION, 44, 32, 0}) + "b";
    PosDoc c(cap);
    EXPECT_EQ(c.pixelOf(c.locate(3).x), x0 + 100 - 1);
}

TEST(Positions, AStretchedBlankGoesByTheHalfRule) {
    // Two words a line; the one gap of the first line takes the spare.
    PosDoc d("aa bb cc", 52.5, 3);
    ASSERT_EQ(lineStarts(*d.para), (std::vector<int32_t>{0, 6}));
    int32_t x0 = d.pixelOf(25);
    qParaPosInfo& bb = d.locate(3);
    int32_t gapEnd = d.pixelOf(bb.x) + 1;  // where "bb" starts
    ASSERT_GT(gapEnd, x0 + 30);
    int32_t mid = (x0 + 20 + gapEnd) / 2;
    EXPECT_EQ(d.hit(d.docX(mid), 0.1).position, 2);
    EXPECT_EQ(d.hit(d.docX(mid + 1), 0.1).position, 3);
}

TEST(CaretMoves, StepsAcrossLinesCarryTheLineRecordAlong) {
    PosDoc d("aaaa bbbb cccc", 52.0);
    qParaPosInfo& pos = d.locate(4);
    EXPECT_EQ(pos.lineIndex, 0);
    double top0 = pos.lineTop, bottom0 = pos.lineBottom;
    caretRight(*d.para, pos, d.info);  // over the blank, onto line 1's start
    EXPECT_EQ(pos.position, 5);
    EXPECT_EQ(pos.lineIndex, 1);
    EXPECT_DOUBLE_EQ(pos.lineTop, bottom0);
    EXPECT_EQ(pos.line.start, 5);
    EXPECT_EQ(d.pixelOf(pos.x), d.pixelOf(25) - 1);
    caretLeft(*d.para, pos, d.info);
    EXPECT_EQ(pos.position, 4);
    EXPECT_EQ(pos.lineIndex, 0);
    EXPECT_NEAR(pos.lineTop, top0, 1e-6);
    EXPECT_EQ(d.pixelOf(pos.x), d.pixelOf(25) + 40 - 1);
    caretWordRight(*d.para, pos, d.info);
    EXPECT_EQ(pos.position, 5);
    EXPECT_EQ(pos.lineIndex, 1);
    caretWordRight(*d.para, pos, d.info);
    EXPECT_EQ(pos.position, 10);
    EXPECT_EQ(pos.lineIndex, 2);
    caretWordLeft(*d.para, pos, d.info);
    EXPECT_EQ(pos.position, 5);
    EXPECT_EQ(pos.lineIndex, 1);
    // The page's first line holds the caret back from the line before.
    pos.pageFirstLine = 1;
    caretLeft(*d.para, pos, d.info);
    EXPECT_EQ(pos.position, 4);
    EXPECT_EQ(pos.lineIndex, 0);
    EXPECT_EQ(pos.line.start, 5);
}

}  // namespace

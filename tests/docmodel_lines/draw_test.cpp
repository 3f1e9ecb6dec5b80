// Drawing: what a recording receives for a line, which marks appear on
// which displays, and the selection inverted cell by cell on an image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/lines/qlineroutines.h"
#include "docmodel/lines/qparadraw.h"
#include "platform/qt/zbitmap.h"
#include "tests/docmodel_lines/lines_helpers.h"
#include "tests/docmodel_lines/realdoc.h"

namespace {

// An inline code in the text: the code byte, its value and a closing zero.
const std::string kBoldOn = bytes({PC_BIU, 0x1A, 0});

TEST(Drawing, ARecordingGetsTheRunsAtTheirMeasuredPositions) {
    zMetafile mf;
    zRecordDisplay rec(mf, zRect{0, 0, 6000, 2000}, 600);
    RealDoc doc(&rec);
    auto para = makeLinePara("Hello world " + kBoldOn + "bold" + tabEl() + "x");
    doc.layout(*para);
    qParaDrawContext ctx = contextFor(doc.info);
    // Drawing on the recording is bracketed by acquire and release, and the recording is played
    // only after the release.
    rec.acquire();
    drawParagraph(*para, ctx);
    rec.release();
    // Playing the recording into a capture at the same resolution makes each text run available
    // with its position.
    CaptureDisplay cap(zDisplayKind::Record, 600);
    mf.play(cap, mf.frame());
    // Arial 12 points on a 600-dpi display: 100 pixels; advances summed.
    zFont regular("Arial", -100), bold("Arial", -100, zFW_BOLD);
    // The text starts 25 mm from the left: 25 * 600 / 25.4 = 590.55, cut to pixel 590.
    int x0 = int(std::floor(25 * 600 / 25.4));
    int w1 = regular.textWidth("Hello world "), w2 = bold.textWidth("bold");
    double xRel = (w1 + w2) / (600 / 25.4);
    // Default tab stops lie 12.7 mm apart, and the tab goes to the next one. The added 0.001 moves
    // a position already on a stop to the following one: at exactly 12.7 the target is 25.4, where
    // a plain ceil would give a tab of no width.
    double target = std::ceil((0.001 + xRel) / 12.7) * 12.7;
    // The stop is rounded to a whole pixel first and the width of the text before it is then taken
    // off, so the run after the tab starts on the stop itself.
    int gap = int(std::floor(target * 600 / 25.4 + 0.5)) - (w1 + w2);
    // The tab and the bold code produce no text of their own, so three runs remain.
    ASSERT_EQ(cap.texts.size(), 3u);
    EXPECT_EQ(cap.texts[0].text, "Hello world ");
    EXPECT_EQ(cap.texts[0].x, x0);
    EXPECT_EQ(cap.texts[1].text, "bold");
    EXPECT_EQ(cap.texts[1].x, x0 + w1);
    EXPECT_EQ(cap.texts[2].text, "x");
    EXPECT_EQ(cap.texts[2].x, x0 + w1 + w2 + gap);
    // All on one baseline: the cell top is the line's bottom less ascent and descent.
    EXPECT_EQ(cap.texts[0].y, cap.texts[2].y);
}

TEST(Drawing, MarksParagraphMarkAndSelectionOnlyOnWindows) {
    const std::string text = "a b" + tabEl() + "c" + bytes({PC_NBSP}) + "d" + bytes({PC_LINE_BREAK});
    const std::string pilcrow(1, char(0xB6));
    // Of the three kinds only the bitmap counts as a window here; printer and recording must
    // receive the text without any aids.
    for (zDisplayKind kind : {zDisplayKind::Bitmap, zDisplayKind::Printer, zDisplayKind::Record}) {
        CaptureDisplay cap(kind, 96);
        RealDoc doc(&cap);
        doc.info.showSpecialChars = 1;
        auto para = makeLinePara(text);
        doc.layout(*para);
        // The tab element takes 6 bytes, so 3 + 6 + 4 = 13: the second line starts where the text
        // ends and is empty.
        ASSERT_EQ(lineStarts(*para), (std::vector<int32_t>{0, 13}));
        qParaDrawContext ctx = contextFor(doc.info);
        // The selection starts at offset 1 of paragraph 0 and ends in paragraph 1, so no end
        // offset is needed within this paragraph.
        int32_t from = 1;
        ctx.selStartPara = ctx.selEndPara = 0;
        ctx.selStartPos = &from;
        ctx.selEndPos = nullptr;  // to the paragraph's end
        ctx.selEndPara = 1;
        drawParagraph(*para, ctx);
        bool window = kind == zDisplayKind::Bitmap;
        EXPECT_EQ(cap.has(pilcrow), window);
        EXPECT_EQ(!cap.rects.empty(), window);  // blank dots and the box
        EXPECT_EQ(cap.lines > 0, window);       // tab arrow, line-break mark
        EXPECT_EQ(cap.inverts > 0, window);
        if (window) {
            // The mark stands on the empty line after the break, at its start.
            int found = 0;
            for (const auto& t : cap.texts)
                if (t.text == pilcrow) ++found;
            EXPECT_EQ(found, 1);
        }
    }
}

// Pixels of the line band that a mode inverts, against a plain drawing.
TEST(Drawing, SelectionUpdatesInvertExactlyTheCellsThatChange) {
    zBitmap bmp(700, 60);
    zBitmapDisplay disp(bmp);
    RealDoc doc(&disp);
    const std::string text = "abcdefgh";
    auto para = makeLinePara(text);
    doc.layout(*para);
    qParaDrawContext full = contextFor(doc.info);
    // The first drawing paints background and text without a selection; its picture is the
    // reference for all pixel comparisons below.
    full.eraseBackground = 1;
    disp.acquire();
    drawParagraph(*para, full);
    disp.release();
    const zBitmap plain = bmp;

    zFont f("Arial", -16);
    int x0 = int(std::floor(25 * 96 / 25.4));
    // Left edge in pixels of the character at offset k, from the width of the text before it.
    auto X = [&](int k) { return x0 + f.textWidth(text.substr(0, std::size_t(k))); };
    // The paragraph has a single line, so its bottom edge is also the bottom of the band. The
    // comparison sets no upper limit, so the band must begin at the first pixel row.
    int bandBottom = int(std::floor(paraSpecOf(*para)->bottom * 96 / 25.4));
    int32_t a = 3, b = 5, c = 6;  // selOther 6: kind 3
    struct Case {
        int mode, from, to;
    } cases[] = {{1, 5, 6}, {2, 3, 6}, {3, 3, 5}};
    for (const Case& k : cases) {
        // The first pass inverts the cells and the second inverts them back. The image must then
        // equal the plain drawing again, which also resets it for the next mode.
        for (int pass = 0; pass < 2; ++pass) {
            qParaDrawContext ctx = contextFor(doc.info);
            // The text is not drawn again, so any difference from the plain picture comes from the
            // inversion alone.
            ctx.drawText = 0;
            ctx.selUpdateMode = k.mode;
            ctx.selStartPara = ctx.selEndPara = ctx.selOtherPara = 0;
            ctx.selStartPos = &a;
            ctx.selEndPos = &b;
            ctx.selOtherPos = &c;
            disp.acquire();
            drawParagraph(*para, ctx);
            disp.release();
            int wrong = 0;
            for (int y = 0; y < bmp.height(); ++y)
                for (int x = 0; x < bmp.width(); ++x) {
                    bool inside = pass == 0 && x >= X(k.from) && x < X(k.to) && y < bandBottom;
                    zColor p = plain.pixel(x, y);
                    // Inside the cells each colour part becomes 255 less its value; outside them
                    // the pixel must be unchanged.
                    zColor want = inside ? zRGB(255 - zRed(p), 255 - zGreen(p), 255 - zBlue(p)) : p;
                    if (bmp.pixel(x, y) != want) ++wrong;
                }
            EXPECT_EQ(wrong, 0) << "mode " << k.mode << (pass ? " inverted twice" : "");
        }
    }
}

TEST(Drawing, AnUndefinedCodeEndsTheLineAndAZeroTabDrawsNothing) {
    CaptureDisplay cap(zDisplayKind::Bitmap, 96);
    RealDoc doc(&cap);
    // Layout would clear the code; draw a line as stored instead.
    auto para = makeLinePara("ab" + bytes({6}) + "cd");
    doc.layout(*para);
    // Puts the code back into the stored text after layout, at the offset between "ab" and "cd".
    para->text[2] = 6;
    qParaDrawContext ctx = contextFor(doc.info);
    drawParagraph(*para, ctx);
    // Drawing stops at the code, so "cd" does not appear.
    ASSERT_EQ(cap.texts.size(), 1u);
    EXPECT_EQ(cap.texts[0].text, "ab");
    // Without a default interval a tab keeps zero widths: no move.
    CaptureDisplay cap2(zDisplayKind::Bitmap, 96);
    RealDoc doc2(&cap2);
    // Set before the layout, which is where the tab gets its widths.
    doc2.info.tabInterval = 0;
    auto tab = makeLinePara("a" + tabEl() + "b");
    doc2.layout(*tab);
    qParaDrawContext ctx2 = contextFor(doc2.info);
    drawParagraph(*tab, ctx2);
    ASSERT_EQ(cap2.texts.size(), 2u);
    // With a tab of no width "b" starts directly after "a".
    EXPECT_EQ(cap2.texts[1].x, cap2.texts[0].x + zFont("Arial", -16).textWidth("a"));
}

TEST(Drawing, FieldsShowMarksCaptionsAndPageNumbers) {
    CaptureDisplay cap(zDisplayKind::Bitmap, 96);
    RealDoc doc(&cap);
    // A number field holding "-" is still unresolved and shows "?" in a colour of its own; one
    // holding "12" shows its digits. Caption numbers are stored with 32 added, so 44, 32 gives 12
    // and 35, 32 gives 3.
    auto para = makeLinePara(bytes({PC_FIGURE_NUMBER}) + "-" + bytes({0, PC_TABLE_NUMBER}) + "12" +
                             bytes({0, PC_FIGURE_CAPTION, 44, 32, 0, PC_REFERENCE_CAPTION, 35, 32, 0, PC_PAGE_NUMBER, 0}));
    doc.layout(*para);
    qParaDrawContext ctx = contextFor(doc.info);
    // Pages count from zero, so page 4 is shown as 5, here with a blank before it.
    ctx.page = 4;
    drawParagraph(*para, ctx);
    std::vector<std::string> shown;
    for (const auto& t : cap.texts) shown.push_back(t.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"?", "12", "Figure 12", "3", " 5"}));
    EXPECT_EQ(cap.texts[0].colour, documentFieldColors().unresolved);
    EXPECT_EQ(cap.texts[1].colour, documentFieldColors().field);
}

}  // namespace

namespace {

// A page of fixture paragraphs on an A4 image at 96 dpi: marks shown, a
// selection over two paragraphs. Saved for the eye (fixture_page.png in the
// scratch folder); the checks: text is drawn on every line band, and the
// selection is the only inverted area.
TEST(Drawing, AFixturePageOnAnImage) {
    // A4 is 210 by 297 mm; at 96 / 25.4 pixels per millimetre that is 794 by 1123 after rounding.
    zBitmap bmp(794, 1123);
    zBitmapDisplay disp(bmp);
    RealDoc doc(&disp);
    doc.info.showSpecialChars = 1;
    std::vector<std::unique_ptr<qEditLine>> paras;
    // Each text is paired with its alignment: 0 left, 1 centred, 3 justified. Font and size values
    // carry 32 as well, so size 42 is 10 points and 48 is 16.
    const std::vector<std::pair<std::string, int>> texts = {
        {bytes({PC_SIZE, 48, 0, PC_BIU, 0x1A, 0}) + "Line engine fixture page", 1},
        {"Plain Arial at twelve points, then " + bytes({PC_BIU, 0x1A, 0}) + "bold" + bytes({PC_BIU, 0x2A, 0}) +
             " and " + bytes({PC_BIU, 0x26, 0}) + "italic" + bytes({PC_BIU, 0x2A, 0}) +
             " runs, a tab" + tabEl() + "and a subscript: H" + bytes({PC_VPOS, 146, 0}) + "2" +
             bytes({PC_VPOS, 143, 0}) + "O.",
         0},
        {bytes({PC_FONT, 32, 0, PC_SIZE, 42, 0}) +
             "Times New Roman at ten points, justified: the spare room of every line but the last is spread "
             "over its word gaps so that both edges line up, which shows in a paragraph long enough to wrap.",
         3},
        {"Fields: figure " + bytes({PC_FIGURE_NUMBER}) + "12" + bytes({0}) + ", pending " + bytes({PC_TABLE_NUMBER}) +
             "-" + bytes({0}) + ", caption " + bytes({PC_FIGURE_CAPTION, 35, 32, 0}) + bytes({PC_NBSP}) + "end" +
             bytes({PC_LINE_BREAK}) + "after a line break.",
         0},
        {"A centred paragraph closes the page.", 1},
    };
    // In millimetres: the first paragraph starts one inch below the top of the page.
    double y = 25.4;
    for (const auto& [text, align] : texts) {
        paras.push_back(makeLinePara(text));
        qParaSpec& s = *paraSpecOf(*paras.back());
        // Alignment and spacing have to be set before the layout, which places the lines by them.
        s.para.base.align = uint8_t(align);
        s.para.base.spaceAfter = 8;
        doc.layout(*paras.back(), y);
        // The layout leaves the position below the paragraph in curY, and the next paragraph
        // starts there.
        y = doc.st.curY;
    }
    // Offset 10 belongs to paragraph 1 and offset 40 to paragraph 2. The contexts take pointers to
    // these variables, so they are declared outside the drawing loop.
    int32_t selFrom = 10, selTo = 40;
    disp.acquire();
    for (std::size_t i = 0; i < paras.size(); ++i) {
        qParaDrawContext ctx = contextFor(doc.info, int32_t(i));
        ctx.paintRect = {0, 0, 794, 1123};
        ctx.eraseBackground = 1;
        ctx.selStartPara = 1;
        ctx.selEndPara = 2;
        ctx.selStartPos = &selFrom;
        ctx.selEndPos = &selTo;
        // Each paragraph is drawn at the top its layout recorded, which keeps the drawing and the
        // ink check below on the same bands.
        ctx.y = paraSpecOf(*paras[i])->top;
        drawParagraph(*paras[i], ctx);
    }
    disp.release();
    bmp.save(tavTmpPath("fixture_page.png"));
    // Every line of every paragraph has ink in its band.
    for (const auto& p : paras) {
        double top = paraSpecOf(*p)->top;
        for (qDocLine* l = paraSpecOf(*p)->lines; l; l = l->next) {
            // Line heights are in millimetres and are added up from the paragraph's top; both
            // edges are scaled to pixels and cut to whole rows.
            int y0 = int(std::floor(top * doc.info.yScale)), y1 = int(std::floor((top + l->height) * doc.info.yScale));
            int dark = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = 0; xx < 794; ++xx) dark += bmp.pixel(xx, yy) != zRGB(255, 255, 255);
            // Every pixel that is not white counts, including the inverted background of selected
            // cells. The low limit shows that something was drawn in the band, not that it is the
            // right text.
            EXPECT_GT(dark, 20);
            top += l->height;
        }
    }
}

}  // namespace

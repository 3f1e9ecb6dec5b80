// The selection and the paragraph mark on fixed-width devices drawn on an
// image: slanted boundaries next to italic text with a large overhang, the
// mark's cell, and a mark shown for a selected paragraph end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "docmodel/lines/qparadraw.h"
#include "docmodel/lines/qparalayout.h"
#include "platform/qt/zbitmap.h"
#include "tests/docmodel_lines/lines_helpers.h"
#include "tests/docmodel_lines/realdoc.h"

namespace {

struct SelDoc : FakeDoc {
    zBitmap bmp{400, 40};
    zBitmapDisplay disp{bmp};
    std::unique_ptr<qEditLine> para;
    explicit SelDoc(const std::string& text, uint8_t styleBits = 0x2A, int size = 80) {
        dev.drawOn = &disp;
        info.currentDisplay = &disp;
        for (int i = 0; i < 2; ++i) {
            qStyleAttr& s = i == 0 ? info.styleTable.defaultStyle : info.styleTable.style(0);
            s.chars.size = uint8_t(size);
            s.chars.styleBits = styleBits;
        }
        para = makeLinePara(text);
        st.stopPara = 1 << 30;
        breakParagraphLines(*para, st);
    }
    void draw(int mode, int32_t a, int32_t b, int32_t c, int drawText) {
        qParaDrawContext ctx = contextFor(info);
        ctx.drawText = drawText;
        ctx.selUpdateMode = mode;
        ctx.selStartPara = ctx.selEndPara = ctx.selOtherPara = 0;
        ctx.selStartPos = &a;
        ctx.selEndPos = &b;
        ctx.selOtherPos = &c;
        disp.acquire();
        drawParagraph(*para, ctx);
        disp.release();
    }
};

bool inverted(const zBitmap& now, const zBitmap& before, int x, int y) {
    zColor p = before.pixel(x, y);
    return now.pixel(x, y) == zRGB(255 - zRed(p), 255 - zGreen(p), 255 - zBlue(p));
}

TEST(Selection, ItalicBoundariesSlantWhenTheOverhangExceedsTwoPixels) {
    SelDoc d("abcdef", 0x26);
    d.dev.setOverhang(3);
    d.draw(0, 0, 0, 0, 1);  // nothing selected
    const zBitmap plain = d.bmp;
    d.draw(2, 2, 4, 2, 0);  // invert 2..4
    // Line 18 px high on the image: H = 20, the region starts 19 px above
    // the bottom (row 17); boundaries at 120 and 140 at the bottom, 9 px
    // further right at the top.
    int bottomRow = 16, topRow = 0;
    EXPECT_TRUE(inverted(d.bmp, plain, 122, bottomRow));
    EXPECT_FALSE(inverted(d.bmp, plain, 118, bottomRow));
    EXPECT_FALSE(inverted(d.bmp, plain, 123, topRow));
    EXPECT_TRUE(inverted(d.bmp, plain, 131, topRow));
    EXPECT_TRUE(inverted(d.bmp, plain, 145, topRow));
    EXPECT_FALSE(inverted(d.bmp, plain, 143, bottomRow));
    // Overhang 2: upright boundaries.
    SelDoc e("abcdef", 0x26);
    e.dev.setOverhang(2);
    e.draw(0, 0, 0, 0, 1);
    const zBitmap plain2 = e.bmp;
    e.draw(2, 2, 4, 2, 0);
    EXPECT_TRUE(inverted(e.bmp, plain2, 121, topRow));
    EXPECT_FALSE(inverted(e.bmp, plain2, 119, topRow));
}

TEST(Selection, AnEmptyParagraphShowsOnlyItsMarkAtTheStart) {
    CaptureDisplay cap(zDisplayKind::Bitmap, 96);
    RealDoc doc(&cap);
    auto para = makeLinePara("");
    doc.layout(*para);
    qParaDrawContext ctx;
    ctx.docInfo = &doc.info;
    ctx.paintRect = {0, 0, 4000, 4000};
    ctx.clipBottom = 100;
    ctx.selStartPara = ctx.selEndPara = 5;
    drawParagraph(*para, ctx);
    EXPECT_TRUE(cap.texts.empty());  // marks hidden, nothing selected
    doc.info.showSpecialChars = 1;
    ctx.y = 0;
    ctx.lineIndex = 0;
    drawParagraph(*para, ctx);
    ASSERT_EQ(cap.texts.size(), 1u);
    EXPECT_EQ(cap.texts[0].text, std::string(1, char(0xB6)));
    EXPECT_EQ(cap.texts[0].x, int(std::floor(25 * 96 / 25.4)));
}

TEST(Selection, ASelectedParagraphEndShowsItsMarkEvenWhenMarksAreHidden) {
    CaptureDisplay cap(zDisplayKind::Bitmap, 96);
    RealDoc doc(&cap);
    auto para = makeLinePara("some text");
    doc.layout(*para);
    int32_t from = 3;
    qParaDrawContext ctx;
    ctx.docInfo = &doc.info;
    ctx.paintRect = {0, 0, 4000, 4000};
    ctx.clipBottom = 100;
    ctx.selStartPara = 0;
    ctx.selEndPara = 1;  // the selection runs past this paragraph's end
    ctx.selStartPos = &from;
    drawParagraph(*para, ctx);
    EXPECT_TRUE(cap.has(std::string(1, char(0xB6))));
    EXPECT_EQ(cap.inverts, 1);
}

}  // namespace

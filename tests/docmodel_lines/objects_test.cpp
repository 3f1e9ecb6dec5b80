// Embedded objects in lines: an object that does not fit moves to the next
// line unless it stands first, a full-width object takes the room of the
// line, hits on its halves, and its painting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docmodel/lines/qlinemeasure.h"
#include "docmodel/lines/qlineobjects.h"
#include "docmodel/lines/qparadraw.h"
#include "docmodel/lines/qparalayout.h"
#include "docmodel/lines/qparapos.h"
#include "docmodel/lines/qparaposinfo.h"
#include "docmodel/objects/qobjectlist.h"
#include "tests/docmodel_lines/lines_helpers.h"
#include "tests/docmodel_objects/boxobject.h"

namespace {

std::string objectEl(int index) {
    uint8_t n[2];
    encodeBase223(index, n);
    return bytes({PC_OBJECT, n[0], n[1], 0});
}

struct ObjDoc : FakeDoc {
    qObjectList table;
    ObjDoc() {
        info.xScale = info.yScale = info.printerXScale;
        table.docInfo = &info;
        info.objectList = &table;
    }
    int add(double wMm, double hMm) { return table.add(new qBoxObject(&info, wMm, hMm)); }
    std::vector<int32_t> layout(qEditLine& para) {
        st.lineIndex = 0;
        st.mode = LAYOUT_FROM_LINE;
        st.stopPara = 1 << 30;
        breakParagraphLines(para, st);
        return lineStarts(para);
    }
};

TEST(LineObjects, AnObjectThatDoesNotFitMovesUnlessItIsFirst) {
    ObjDoc d;
    d.info.pageWidth = 60;  // 10 mm of room: 236 px
    int small = d.add(5, 3), big = d.add(20, 3);
    // "aaaa" (40) + a 5 mm box (118) fits; the next box of 118 does not.
    auto p = makeLinePara("aaaa" + objectEl(small) + objectEl(small) + "b");
    EXPECT_EQ(d.layout(*p), (std::vector<int32_t>{0, 8}));
    // A box wider than the line stays on the line where it stands first.
    auto q = makeLinePara(objectEl(big) + "cc");
    EXPECT_EQ(d.layout(*q), (std::vector<int32_t>{0, 4}));
    // The line takes the box's height: 3 mm of ascent.
    EXPECT_GE(paraSpecOf(*q)->lines->height, 3.0f);
    // An index without an object measures nothing.
    auto r = makeLinePara("a" + objectEl(77) + "b");
    d.layout(*r);
    EXPECT_EQ(paraSpecOf(*r)->lines->printerWidth, 20);
}

TEST(LineObjects, AFullWidthObjectTakesTheRoomOfItsLine) {
    ObjDoc d;
    d.info.pageWidth = 60;
    int i = d.add(5, 3);
    d.table.objectAt(i)->setFullWidth(1);
    auto p = makeLinePara(objectEl(i));
    d.layout(*p);
    int32_t room = int32_t(std::floor(23.62204724409449 * 10));
    EXPECT_NEAR(d.table.objectAt(i)->width(), room / d.info.printerXScale, 1e-9);
    EXPECT_EQ(paraSpecOf(*p)->lines->printerWidth, int32_t(std::lround(room / d.info.printerXScale * d.info.printerXScale)));
}

TEST(LineObjects, HitsOnAnObjectTellItsHalf) {
    ObjDoc d;
    int i = d.add(5, 3);  // 118 px
    auto p = makeLinePara("a" + objectEl(i) + "b");
    d.layout(*p);
    int32_t x0, y;
    d.info.docPointToDevice(25, 0, x0, y);
    auto at = [&](int32_t px) {
        double x, yy;
        d.info.devicePointToDoc(px, 0, x, yy);
        auto pos = std::make_unique<qParaPosInfo>();
        hitTestParagraph(*p, x, 0.5, 0, 0.0, *pos, d.info);
        return pos;
    };
    auto left = at(x0 + 10 + 20);
    EXPECT_EQ(left->position, 1);
    EXPECT_EQ(left->hitKind, 1);
    EXPECT_EQ(left->hitIndex, i);
    EXPECT_EQ(left->onObjectRightHalf, 0);
    auto right = at(x0 + 10 + 100);
    EXPECT_EQ(right->position, 5);
    EXPECT_EQ(right->hitKind, 1);
    EXPECT_EQ(right->onObjectRightHalf, 1);
    // The caret after the object stands right of its whole width.
    auto after = std::make_unique<qParaPosInfo>();
    locatePosition(*p, 5, 0, 0, 0.0, *after, d.info);
    int32_t px, py;
    d.info.docPointToDevice(after->x, 0, px, py);
    EXPECT_EQ(px, x0 + 10 + 118 - 1);
}

TEST(LineObjects, ObjectsPaintAtThePenUnlessOnlyTextIsRefreshed) {
    ObjDoc d;
    int i = d.add(5, 3);
    auto p = makeLinePara("a" + objectEl(i));
    d.layout(*p);
    auto* box = static_cast<qBoxObject*>(d.table.objectAt(i));
    qParaDrawContext ctx;
    ctx.docInfo = &d.info;
    ctx.paintRect = {0, 0, 100000, 100000};
    ctx.clipTop = -1;
    ctx.clipBottom = 1000;
    drawParagraph(*p, ctx);
    EXPECT_EQ(box->paints, 1);
    // Object refresh: plain objects repaint without text.
    qParaDrawContext refresh;
    refresh.docInfo = &d.info;
    refresh.paintRect = ctx.paintRect;
    refresh.clipTop = -1;
    refresh.clipBottom = 1000;
    refresh.drawText = 0;
    refresh.drawObjects = 1;
    drawParagraph(*p, refresh);
    EXPECT_EQ(box->paints, 2);
    // A selection update paints none.
    refresh.drawObjects = 0;
    refresh.selUpdateMode = 1;
    refresh.y = 0;
    drawParagraph(*p, refresh);
    EXPECT_EQ(box->paints, 2);
}

// An object whose own sizes went wrong (an equation nudged by -32768
// quarter pixels reported a width of -8049): the line engine is never
// handed a negative width, height, ascent or baseline, nor a descent that
// would make the object's height negative, and the line stays laid out.
class SizedObject : public qBoxObject {
public:
    int ext[5] = {0, 0, 0, 0, 0};  // printer width, ascent, descent, display width, descent
    int widthPx = 0, heightPx = 0, baselinePx = 0;
    using qBoxObject::qBoxObject;
    int pixelWidth(zDisplay*) override { return widthPx; }
    int pixelHeight(zDisplay*) override { return heightPx; }
    int pixelBaseline(zDisplay*) override { return baselinePx; }
    void computeExtents(int& pw, int& pa, int& pd, int& dw, int& dd) override {
        pw = ext[0];
        pa = ext[1];
        pd = ext[2];
        dw = ext[3];
        dd = ext[4];
    }
};

TEST(LineObjects, NoObjectSizeReachesTheLineEngineNegative) {
    struct Case {
        const char* what;
        int ext[5];
        int width, height, baseline;
    };
    const Case cases[] = {
        {"the nudged equation", {-8049, 79, 25, -8049, 3}, -8049, 16, 13},
        {"negative ascent", {212, -300, 25, 33, 3}, 33, -16, -13},
        {"negative descents", {212, 79, -500, 33, -90}, 33, 16, 13},
        {"everything negative", {-1, -1, -1, -1, -1}, -1, -1, -1},
        {"as it should be", {212, 79, 25, 33, 3}, 33, 16, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjDoc d;
        auto* o = new SizedObject(&d.info, 5, 3);
        std::copy(std::begin(c.ext), std::end(c.ext), o->ext);
        o->widthPx = c.width;
        o->heightPx = c.height;
        o->baselinePx = c.baseline;
        const int i = d.table.add(o);
        int32_t ext[5];
        measureLineObject(o, d.info, 0, ext);
        EXPECT_GE(ext[0], 0);
        EXPECT_GE(ext[1], 0);
        EXPECT_GE(ext[1] + ext[2], 0);
        EXPECT_GE(ext[3], 0);
        EXPECT_GE(lineObjectPixelWidth(o, nullptr), 0);
        EXPECT_GE(lineObjectPixelHeight(o, nullptr), 0);
        EXPECT_GE(lineObjectPixelBaseline(o, nullptr), 0);
        EXPECT_LE(lineObjectPixelBaseline(o, nullptr), std::max(lineObjectPixelHeight(o, nullptr), 0));
        // Sizes that are right pass unchanged.
        if (c.ext[0] >= 0 && c.ext[1] >= 0 && c.ext[2] >= 0) {
            EXPECT_EQ(std::vector<int32_t>(ext, ext + 5), std::vector<int32_t>(c.ext, c.ext + 5));
            EXPECT_EQ(lineObjectPixelWidth(o, nullptr), c.width);
        }
        // The line with the object is laid out with a height of 0 or more.
        auto p = makeLinePara("a" + objectEl(i) + "b");
        d.layout(*p);
        EXPECT_GE(paraSpecOf(*p)->lines->height, 0.0f);
        EXPECT_GE(paraSpecOf(*p)->lines->printerWidth, 0);
    }
}

}  // namespace

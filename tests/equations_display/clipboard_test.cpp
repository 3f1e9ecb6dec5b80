// The equation clipboard on the offscreen platform: the private block's
// bytes for a typed "ab", pastes into slots, empty rows and other
// equations, Undo of a paste, damaged blocks refused, the pictures beside
// the block (an SVG with a millimetre round the fragment, a PNG at 300
// dpi), cut only after a copy, and a fragment keeping its faces when it is
// pasted into a document whose font table lies in another order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "equations/qeqclipblock.h"
#include "foundation/qmemory.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zclipboard.h"
#include "platform/qt/zdisplay.h"
#include "tests/equations_display/eqedit_helpers.h"

namespace {

using eqedit::bytesOf;
using eqedit::layers;
using eqedit::Session;

std::vector<unsigned char> clipBytes() {
    const std::string s = zClipboard::privateData(zCF_EQUATION);
    return std::vector<unsigned char>(s.begin(), s.end());
}

void threeRows(Session& s) {
    s.type("a");
    s.step([](qEqWriter& w) { return w.newRow(); });
    s.type("b");
    s.step([](qEqWriter& w) { return w.newRow(); });
    s.type("c");
}

int paste(Session& s) { return s.step([](qEqWriter& w) { return w.pasteFromClipboard(); }); }

TEST(EqClipboard, TypedAbCopiesAs52Bytes) {
    Session s;
    s.type("ab");
    int32_t r[4];
    s.w->selectAll(r);
    ASSERT_EQ(s.w->copyToClipboard(), 1);
    const std::vector<unsigned char> expected = {
        0x02, 0x00, 0x00, 0x00, 0x7A, 0x7A, 0x61, 0x62,  // N, kinds, characters
        0x01, 0x00, 0x00, 0x00, 0x02,                    // offsetX
        0x01, 0x00, 0x00, 0x00, 0x02,                    // offsetY
        0x01, 0x00, 0xFF, 0xFF, 0x02,                    // fontNumber -1
        0x01, 0x00, 0x64, 0x00, 0x02,                    // sizePercent 100
        0x01, 0x00, 0x03, 0x02,                          // style: italic
        0x01, 0x00, 0x00, 0x02,                          // mode
        0x01, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x02,  // hats
        0x01, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x02};
    EXPECT_EQ(clipBytes(), expected);
    EXPECT_EQ(s.w->canPaste(), 1);
    // A one-position copy keeps the stretch form too.
    s.w->selAnchor = 3;
    s.w->selEnd = 4;
    s.w->updateSelectionX();
    ASSERT_EQ(s.w->copyToClipboard(), 1);
    EXPECT_EQ(clipBytes().size(), 4u + 2u + 4 * 5u + 6 * 4u);
}

TEST(EqClipboard, AOneRowSelectAllPastesItsContentIntoAnySlot) {
    Session source;
    source.type("ab");
    int32_t r[4];
    source.w->selectAll(r);
    ASSERT_EQ(source.w->copyToClipboard(), 1);
    Session target;
    target.type("x");
    target.step([](qEqWriter& w) { return w.insertTemplate(EQT_FRACTION, 1, 0, 0, nullptr); });
    const std::vector<unsigned char> before = bytesOf(*target.w);
    ASSERT_EQ(paste(target), 1);
    EXPECT_EQ(layers(*target.w), "{[1]{x{[4]{ab}{}}}}");
    EXPECT_EQ(target.w->caret, 9);
    EXPECT_EQ(eqedit::treeShape(target.w->tree), eqedit::freshShape(*target.w));
    // The slot's opening mark follows its new first character (its style
    // as set, without the italic the layout found for the letter).
    EXPECT_EQ(target.w->style.valueAt(6), target.w->style.valueAt(7) & 0xFD);
    const std::vector<unsigned char> after = bytesOf(*target.w);
    // Undo takes characters, kinds and runs out together; Redo brings them.
    ASSERT_GT(target.w->undoStep(), 0);
    EXPECT_EQ(eqedit::firstDifference(bytesOf(*target.w), before), "same");
    ASSERT_GT(target.w->redoStep(), 0);
    EXPECT_EQ(eqedit::firstDifference(bytesOf(*target.w), after), "same");
    EXPECT_EQ(eqedit::treeShape(target.w->tree), eqedit::freshShape(*target.w));
}

TEST(EqClipboard, ThreeRowsIntoAnEmptyRowAndIntoAFilledSlot) {
    Session source;
    threeRows(source);
    int32_t r[4];
    source.w->selectAll(r);
    ASSERT_EQ(source.w->copyToClipboard(), 1);
    {
        // Into an empty row: three rows in front of it, which keeps the
        // caret.
        Session target;
        target.type("p");
        target.step([](qEqWriter& w) { return w.newRow(); });
        ASSERT_EQ(layers(*target.w), "{[1]{p}{}}");
        ASSERT_EQ(paste(target), 1);
        EXPECT_EQ(layers(*target.w), "{[1]{p}{a}{b}{c}{}}");
        EXPECT_EQ(target.w->caret, 15);
        EXPECT_EQ(target.w->tree->current->position, 14);
        EXPECT_EQ(eqedit::treeShape(target.w->tree), eqedit::freshShape(*target.w));
        ASSERT_GT(target.w->undoStep(), 0);
        EXPECT_EQ(layers(*target.w), "{[1]{p}{}}");
        EXPECT_EQ(eqedit::treeShape(target.w->tree), eqedit::freshShape(*target.w));
    }
    {
        // Into a slot that holds something: a whole Rows template nested.
        Session target;
        target.type("pq");
        target.w->caret = 4;
        ASSERT_EQ(paste(target), 1);
        EXPECT_EQ(layers(*target.w), "{[1]{p{[1]{a}{b}{c}}q}}");
        EXPECT_EQ(target.w->caret, 16);
        EXPECT_EQ(eqedit::treeShape(target.w->tree), eqedit::freshShape(*target.w));
    }
}

// Damaged blocks: each is refused whole and the equation is untouched.
TEST(EqClipboard, DamagedBlocksPasteNothing) {
    Session source;
    source.type("a");
    source.w->insertTemplate(EQT_FRACTION, 1, 0, 0, nullptr);
    source.type("b");
    source.lay();
    int32_t r[4];
    source.w->selectAll(r);
    ASSERT_EQ(source.w->copyToClipboard(), 1);
    const std::vector<unsigned char> good = clipBytes();
    ASSERT_EQ(good[0], 9);  // "a", then the fraction of 8 positions
    auto withN = [&](int32_t n) {
        std::vector<unsigned char> b = good;
        std::memcpy(b.data(), &n, 4);
        return b;
    };
    std::vector<unsigned char> unbalanced = good;
    unbalanced[4 + 8] = EQK_OPEN;  // the fraction's closing kind
    std::vector<unsigned char> runOff = good;
    runOff[4 + 18 + 4] += 1;       // offsetX's one entry one position too long
    std::vector<unsigned char> longer = good;
    longer.push_back(0);
    struct Damaged {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const Damaged damaged[] = {
        {"empty", {}},
        {"short", std::vector<unsigned char>(good.begin(), good.end() - 1)},
        {"a byte more", longer},
        {"N too large", withN(10)},
        {"N zero", withN(0)},
        {"N negative", withN(-5)},
        {"N past the most positions", withN(40000)},
        {"unbalanced", unbalanced},
        {"runs off by one", runOff},
    };
    qEqClipBlock block;
    EXPECT_TRUE(eqReadClipBlock(good.data(), good.size(), block));
    for (const Damaged& d : damaged) {
        SCOPED_TRACE(d.name);
        EXPECT_FALSE(eqReadClipBlock(d.bytes.data(), d.bytes.size(), block));
        Session target;
        target.type("x");
        const std::vector<unsigned char> before = bytesOf(*target.w);
        const long ops = target.w->ops->log->size();
        zClipboardData data;
        data.setPrivate(zCF_EQUATION, std::string(d.bytes.begin(), d.bytes.end()));
        ASSERT_TRUE(zClipboard::set(data));
        EXPECT_EQ(paste(target), 0);
        EXPECT_EQ(bytesOf(*target.w), before);
        EXPECT_EQ(target.w->ops->log->size(), ops);
    }
}

TEST(EqClipboard, CutDeletesOnlyAfterACopy) {
    Session s;
    s.type("abc");
    int32_t r[4];
    // An empty selection copies nothing, so nothing is cut.
    s.w->selAnchor = s.w->selEnd = 4;
    EXPECT_EQ(s.step([&](qEqWriter& w) { return w.cutToClipboard(r); }), 0);
    EXPECT_EQ(layers(*s.w), "{[1]{abc}}");
    s.w->selAnchor = 4;
    s.w->selEnd = 6;
    s.w->updateSelectionX();
    EXPECT_EQ(s.step([&](qEqWriter& w) { return w.cutToClipboard(r); }), 1);
    EXPECT_EQ(layers(*s.w), "{[1]{a}}");
    EXPECT_EQ(clipBytes()[0], 2);
}

TEST(EqClipboard, ThePicturesBesideTheBlock) {
    Session s;
    s.type("x+y");
    s.w->insertTemplate(EQT_FRACTION, 1, 0, 0, nullptr);
    s.type("a");
    s.lay();
    s.w->selAnchor = 4;
    s.w->selEnd = 5;
    s.w->tree->locate(*s.w, 4);
    s.w->caret = 4;
    s.w->updateSelectionX();
    const int32_t anchorX = s.w->selAnchorX;
    ASSERT_EQ(s.w->copyToClipboard(), 1);
    // The writer is as it was.
    EXPECT_EQ(s.w->zoom, 2);
    EXPECT_EQ(s.w->selAnchorX, anchorX);
    // The fragment in tenths of a millimetre, as the copy laid it out.
    const double pxPerMm = s.w->yPixelsPerMm;
    s.w->xPixelsPerMm = s.w->yPixelsPerMm = 10.0;
    s.w->zoom = 1;
    s.w->buildSymbolMetrics();
    s.w->layout();
    s.w->updateSelectionX();
    int32_t r[4];
    s.w->selectionRect(r);
    const double widthMm = (r[2] - r[0]) / 10.0, heightMm = (r[3] - r[1]) / 10.0;
    ASSERT_GT(widthMm, 0.5);
    s.w->xPixelsPerMm = s.w->yPixelsPerMm = pxPerMm;
    s.w->zoom = 2;

    const std::string svg = zClipboard::privateData(zCF_PICTURE);
    ASSERT_FALSE(svg.empty());
    // The document is the fragment and 1 mm all round.
    zMetafile picture;
    int32_t xExt = 0, yExt = 0;
    ASSERT_TRUE(zClipboard::picture(picture, xExt, yExt));
    EXPECT_NEAR(xExt, widthMm * 100 + 200, 2);
    EXPECT_NEAR(yExt, heightMm * 100 + 200, 2);
    // Drawn at 10 pixels a millimetre: ink inside, none in the margin.
    const int pw = xExt / 10, ph = yExt / 10;
    zBitmap image(pw, ph);
    {
        zBitmapDisplay display(image);
        display.acquire();
        picture.play(display, zRect{0, 0, pw, ph});
        display.release();
    }
    int inkInside = 0, inkInMargin = 0;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            const zColor c = image.pixel(x, y);
            if (zRed(c) + zGreen(c) + zBlue(c) > 3 * 128) continue;
            const bool margin = x < 9 || y < 9 || x >= pw - 9 || y >= ph - 9;
            (margin ? inkInMargin : inkInside) += 1;
        }
    EXPECT_GT(inkInside, 0);
    EXPECT_EQ(inkInMargin, 0);
    // The margin is transparent: on a green ground it shows the green, and
    // what is drawn stays inside the fragment (the clip is kept).
    const zColor green = zRGB(0, 160, 0);
    zBitmap onGreen(pw, ph, green);
    {
        zBitmapDisplay display(onGreen);
        display.acquire();
        picture.play(display, zRect{0, 0, pw, ph});
        display.release();
    }
    int coveredMargin = 0, greenInside = 0;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            const bool margin = x < 9 || y < 9 || x >= pw - 9 || y >= ph - 9;
            if (margin) coveredMargin += onGreen.pixel(x, y) != green;
            else greenInside += onGreen.pixel(x, y) == green;
        }
    EXPECT_EQ(coveredMargin, 0);
    EXPECT_GT(greenInside, 0);

    // The PNG: the fragment's size at 300 dpi.
    zBitmap bitmap;
    ASSERT_TRUE(zClipboard::bitmap(bitmap));
    EXPECT_NEAR(bitmap.width(), widthMm * 300 / 25.4, 3);
    EXPECT_NEAR(bitmap.height(), heightMm * 300 / 25.4, 3);
}

TEST(EqClipboard, AFragmentKeepsItsFacesInADocumentWhoseTableLiesInAnotherOrder) {
    Session a;
    a.type("ab");
    // "ab" in Courier New (entry 3 of the source document).
    const int courier = 3;
    ASSERT_EQ(a.doc.info.fontTable.item(courier).name, "Courier New");
    a.w->fontNumber.set(3, courier, 2);
    a.lay();
    int32_t r[4];
    a.w->selectAll(r);
    ASSERT_EQ(a.w->copyToClipboard(), 1);
    // The block keeps the source's numbers.
    qEqClipBlock block;
    const std::vector<unsigned char> bytes = clipBytes();
    ASSERT_TRUE(eqReadClipBlock(bytes.data(), bytes.size(), block));
    EXPECT_EQ(block.runs[block.fontEntriesAt], courier);

    // Document B: Symbol, Courier New, Times New Roman, Arial.
    qDocInfo b;
    for (const char* face : {"Symbol", "Courier New", "Times New Roman", "Arial"})
        b.fontTable.findOrAdd(face, g_fontComboBox.selectString(face));
    ASSERT_EQ(b.fontTable.item(1).name, "Courier New");
    qTape none;
    qEqWriter w(none, a.doc.service->templates(), &b);
    w.caret = 3;
    w.beginEditStep(0);
    ASSERT_EQ(w.pasteFromClipboard(), 1);
    w.endEditStep();
    EXPECT_EQ(layers(w), "{[1]{ab}}");
    EXPECT_EQ(w.fontNumber.valueAt(3), 1);
    EXPECT_EQ(w.fontNumber.valueAt(4), 1);
    EXPECT_EQ(b.fontTable.item(w.fontNumber.valueAt(3)).name, "Courier New");
    // Redo gives the mapped numbers again.
    w.undoStep();
    EXPECT_EQ(layers(w), "{[1]{}}");
    w.redoStep();
    EXPECT_EQ(w.fontNumber.valueAt(3), 1);
    a.w->fontNumber.set(3, 2, 1);  // Symbol
    a.w->selectAll(r);
    ASSERT_EQ(a.w->copyToClipboard(), 1);
    // Without the face list the numbers are taken as they are.
    zClipboardData plain;
    plain.setPrivate(zCF_EQUATION, zClipboard::privateData(zCF_EQUATION));
    ASSERT_TRUE(zClipboard::set(plain));
    w.caret = 5;
    w.beginEditStep(0);
    ASSERT_EQ(w.pasteFromClipboard(), 1);
    w.endEditStep();
    EXPECT_EQ(w.fontNumber.valueAt(5), 2);
    EXPECT_EQ(w.fontNumber.valueAt(6), courier);
}

}  // namespace

namespace {

// Every allocation of a paste made to fail in turn: the paste is whole or
// leaves the before-bytes, and the tree mirrors the text.
TEST(EqClipboardFaults, APasteThatFailsLeavesTheBeforeBytes) {
    std::vector<unsigned char> block;
    {
        Session source;
        threeRows(source);
        int32_t r[4];
        source.w->selectAll(r);
        qTape tape;
        ASSERT_EQ(source.w->writeClipBlock(tape, 0, source.w->textLength()), 1);
        block.assign(tape.buffer(), tape.buffer() + tape.position());
    }
    for (int into = 0; into < 2; ++into) {
        SCOPED_TRACE(into ? "into a filled slot" : "into an empty row");
        auto setup = [into](Session& s) {
            s.type("p");
            if (!into) s.step([](qEqWriter& w) { return w.newRow(); });
        };
        unsigned long long allocations = 0;
        std::vector<unsigned char> expected;
        {
            Session s;
            setup(s);
            const unsigned long long before = qMemAllocationCount();
            ASSERT_EQ(s.step([&](qEqWriter& w) { return w.pasteClipBlock(block.data(), block.size(), nullptr); }), 1);
            allocations = qMemAllocationCount() - before;
            expected = bytesOf(*s.w);
        }
        for (unsigned long long k = 0; k < allocations; ++k) {
            SCOPED_TRACE(k);
            Session s;
            setup(s);
            const std::vector<unsigned char> before = bytesOf(*s.w);
            int result = 0;
            {
                qMemFailureScope fail(long(k), 1);
                result = s.step([&](qEqWriter& w) { return w.pasteClipBlock(block.data(), block.size(), nullptr); });
            }
            EXPECT_EQ(eqedit::firstDifference(bytesOf(*s.w), result ? expected : before), "same");
            ASSERT_TRUE(s.w->tree && s.w->tree->root);
            EXPECT_EQ(eqedit::treeShape(s.w->tree), eqedit::freshShape(*s.w));
        }
    }
}

}  // namespace

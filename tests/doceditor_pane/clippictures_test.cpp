// The pictures of objects on the clipboard, on real Report panes offscreen:
// a selected object (or the first object of a copied range) goes out as a
// recording (an SVG document sized in millimetres) and as its cached
// bitmap (PNG); pasted, either becomes an object of the registered picture
// kind, and while none is registered they are neither listed nor pasted.
// Also the Paste Special command through its real dialog, and a paste
// while the caret stands inside a number field being typed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/common/docbody.h"
#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qpicturemakers.h"
#include "docpane/qdocpane.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "platform/qt/zclipboard.h"
#include "tests/doceditor_editor/editor_fixture.h"
#include "tests/doceditor_editor/qtevents.h"
#include "tests/docmodel_objects/boxobject.h"

namespace {

// A picture kind for the tests: a box that answers as a picture ("P"),
// optionally with a tape form too large for the record.
class qTestPicture : public qBoxObject {
public:
    using qBoxObject::qBoxObject;
    static inline bool large = false;
    char kindLetter() override { return 'P'; }
    int isNotPicture() override { return 0; }
    int isBitmap() override { return cachedBitmap != nullptr; }
    int tapeSize() override { return large ? 300 : qBoxObject::tapeSize(); }
};

std::string objectElement(int index) {
    uint8_t b[2];
    encodeBase223(index, b);
    return std::string{char(PC_OBJECT), char(b[0]), char(b[1]), '\0'};
}

// A bitmap of four coloured quarters.
zBitmap quarters(int w, int h) {
    zBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, x < w / 2 ? (y < h / 2 ? zRGB(255, 0, 0) : zRGB(0, 255, 0))
                                       : (y < h / 2 ? zRGB(0, 0, 255) : zRGB(40, 40, 40)));
    return b;
}

class ClipPicturesTest : public EditorTest {
protected:
    void SetUp() override {
        viewAt96(0, 0);
        qTestPicture::large = false;
        registerObjectKind<qBoxObject>(qBoxObject::letter);
        // The test's own picture kind makes the pasted pictures: none of
        // the window's picture makers.
        unregisterObjectKind('P');
        registerPictureMakers(qPictureMakers{});
        a = openPane();
        b = openPane();
    }
    void TearDown() override { unregisterObjectKind('P'); }
    static std::unique_ptr<qDocPane> openPane() {
        auto p = std::make_unique<qDocPane>(nullptr, "Report");
        EXPECT_EQ(p->status(), 0);
        p->show();
        p->setClientSize(700, 600);
        zApp::instance().processEvents();
        settle(*p);
        return p;
    }
    static void settle(qDocEditor& ed) {
        tavSettle(ed);
    }
    static void setBody(qDocEditor& ed, const std::string& text) {
        ed.suspendRecording();
        ed.insertChars(ed.bodyStart(), 0, text.data(), int(text.size()));
        ed.resumeRecording();
        ed.relayoutSection(DOC_SECTION_BODY);
        settle(ed);
    }
    static std::string body(qDocEditor& ed, int para = 0) {
        const int p = ed.bodyStart() + para;
        return std::string(ed.lineAt(p)->text, ed.lineLength(p));
    }
    static void caretAt(qDocEditor& ed, int chr) {
        ed.clearSelection();
        ed.caretInfo.caretPara = ed.bodyStart();
        ed.caretInfo.caretChar = chr;
        ed.caretInfo.caretLine = -1;
        ed.relocateCaret();
        ed.anchorSelection();
    }
    // "a", a blue box of 20 x 10 mm with a cached bitmap, "b" in A; the
    // box selected.
    qObject* boxInA() {
        auto* box = new qBoxObject(&a->docInfo, 20, 10, zRGB(0, 0, 255));
        box->cachedBitmap = std::make_unique<zBitmap>(quarters(16, 8));
        EXPECT_EQ(a->objectTable.add(box), 0);
        setBody(*a, "a" + objectElement(0) + "b");
        selectFirstObject(*a);
        EXPECT_EQ(a->selectedObjectIndex, 0);
        return box;
    }
    // The caret put in front of the object after "a", which selects it.
    static void selectFirstObject(qDocEditor& ed) {
        ed.clearSelection();
        ed.placeCaretAtPoint(ed.docInfo.leftMargin + 6, ed.paraSpec(ed.bodyStart())->bottom - 1);
        ed.syncObjectAtCaret();
    }
    // The clipboard's picture played into a bitmap of w by h pixels.
    static zBitmap shownPicture(int w, int h, int32_t& xExt, int32_t& yExt) {
        zMetafile recording;
        zBitmap shot(w, h, zRGB(255, 255, 255));
        if (!zClipboard::picture(recording, xExt, yExt)) return zBitmap();
        zBitmapDisplay d(shot);
        d.acquire();
        recording.play(d, {0, 0, w, h});
        d.release();
        return shot;
    }

    std::unique_ptr<qDocPane> a, b;
};

TEST_F(ClipPicturesTest, ASelectedObjectGoesOutAsItsRecordingAndItsBitmap) {
    boxInA();
    a->copy();
    settle(*a);
    // The record, and the two pictures; no text for a selected object.
    EXPECT_TRUE(zClipboard::hasFormat(zCF_DOCUMENT));
    EXPECT_FALSE(zClipboard::hasText());
    ASSERT_TRUE(zClipboard::hasPicture());
    ASSERT_TRUE(zClipboard::hasBitmap());
    // Drawn in hundredths of a millimetre with 0.1 mm around it: 20.2 by
    // 10.2 mm, the box filling all but the margin.
    const std::string svg = zClipboard::privateData(zCF_PICTURE);
    EXPECT_NE(svg.find("width=\"20.2mm\""), std::string::npos) << svg.substr(0, 400);
    EXPECT_NE(svg.find("height=\"10.2mm\""), std::string::npos);
    int32_t xExt = 0, yExt = 0;
    const zBitmap shot = shownPicture(404, 204, xExt, yExt);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(xExt, 2020);
    EXPECT_EQ(yExt, 1020);
    // 20 units of 2020 are 4 pixels of 404: the margin is 2 pixels a side.
    EXPECT_EQ(shot.pixel(202, 102), zRGB(0, 0, 255));
    EXPECT_EQ(shot.pixel(3, 3), zRGB(0, 0, 255));
    EXPECT_EQ(shot.pixel(400, 200), zRGB(0, 0, 255));
    EXPECT_EQ(shot.pixel(0, 0), zRGB(255, 255, 255));
    EXPECT_EQ(shot.pixel(403, 203), zRGB(255, 255, 255));
    zBitmap bitmap;
    ASSERT_TRUE(zClipboard::bitmap(bitmap));
    EXPECT_TRUE(bitmap == quarters(16, 8));
    // A record that cannot be written: the pictures are offered all the
    // same, and the message says why the rest is missing.
    zClipboard::clear();
    a->clipWriteFaults = 1;
    a->copy();
    settle(*a);
    EXPECT_EQ(messages(), std::vector<std::string>{"Insufficient memory to complete Copy operation"});
    EXPECT_FALSE(zClipboard::hasFormat(zCF_DOCUMENT));
    EXPECT_TRUE(zClipboard::hasPicture());
    EXPECT_TRUE(zClipboard::hasBitmap());
}

TEST_F(ClipPicturesTest, ARangeWithObjectsOffersThePicturesOfItsFirstObject) {
    boxInA();
    a->deselectObject();
    caretAt(*a, 0);
    a->caretInfo.caretChar = 6;
    a->caretInfo.caretLine = -1;
    a->relocateCaret();
    a->setMovingEnd();
    a->updateSelection();
    a->copy();
    settle(*a);
    EXPECT_TRUE(zClipboard::hasFormat(zCF_DOCUMENT));
    EXPECT_EQ(zClipboard::text(), "a#b");
    EXPECT_TRUE(zClipboard::hasPicture());
    EXPECT_TRUE(zClipboard::hasBitmap());
    // No picture kind: the pictures are neither listed nor taken.
    EXPECT_EQ(b->pasteSpecialChoices(), (std::vector<int>{0, 1}));
    registerObjectKind<qTestPicture>('P');
    EXPECT_EQ(b->pasteSpecialChoices(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ClipPicturesTest, PastedPictureAndBitmapBecomeObjectsOfThePictureKind) {
    boxInA();
    a->copy();
    settle(*a);
    registerObjectKind<qTestPicture>('P');
    setBody(*b, "xy");
    // Picture: its size from the document's millimetres.
    caretAt(*b, 1);
    b->pasteSpecial(2);
    settle(*b);
    ASSERT_EQ(b->objectTable.count, 1);
    qObject* picture = b->objectTable.objectAt(0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->kindLetter(), 'P');
    EXPECT_DOUBLE_EQ(picture->width(), 20.2);
    EXPECT_DOUBLE_EQ(picture->height(), 10.2);
    ASSERT_NE(picture->cachedMetafile, nullptr);
    EXPECT_EQ(picture->cachedMetafile->xExt, 2020);
    EXPECT_EQ(picture->cachedMetafile->yExt, 1020);
    EXPECT_EQ(picture->cachedBitmap, nullptr);
    EXPECT_EQ(body(*b), "x" + objectElement(0) + "y");
    // Bitmap: screen pixels at 96 an inch.
    caretAt(*b, 0);
    b->pasteSpecial(3);
    settle(*b);
    ASSERT_EQ(b->objectTable.count, 2);
    qObject* bitmap = b->objectTable.objectAt(1);
    EXPECT_EQ(bitmap->kindLetter(), 'P');
    EXPECT_DOUBLE_EQ(bitmap->width(), 16 * 25.4 / 96);
    EXPECT_DOUBLE_EQ(bitmap->height(), 8 * 25.4 / 96);
    ASSERT_NE(bitmap->cachedBitmap, nullptr);
    EXPECT_TRUE(*bitmap->cachedBitmap == quarters(16, 8));
    EXPECT_EQ(bitmap->cachedMetafile, nullptr);
    EXPECT_EQ(body(*b), objectElement(1) + "x" + objectElement(0) + "y");
    // One Undo takes the bitmap back.
    ASSERT_EQ(b->undoCommand(0), 1);
    settle(*b);
    EXPECT_EQ(body(*b), "x" + objectElement(0) + "y");
}

TEST_F(ClipPicturesTest, PicturesAloneAreSkippedWithoutAPictureKindAndFittedWithOne) {
    zClipboardData data;
    ASSERT_TRUE(data.setBitmap(quarters(2000, 1000)));
    ASSERT_TRUE(zClipboard::set(data));
    setBody(*b, "xy");
    caretAt(*b, 1);
    EXPECT_EQ(b->canPasteDocument(), 0);
    EXPECT_EQ(b->pasteSpecialChoices(), std::vector<int>{});
    b->paste(-1);
    settle(*b);
    EXPECT_EQ(b->objectTable.count, 0);
    EXPECT_EQ(body(*b), "xy");
    // With the kind, Paste takes it, fitted into the text's width.
    registerObjectKind<qTestPicture>('P');
    EXPECT_EQ(b->canPasteDocument(), 1);
    b->paste(-1);
    settle(*b);
    ASSERT_EQ(b->objectTable.count, 1);
    const double room = b->docInfo.pageWidth - b->docInfo.leftMargin - b->docInfo.rightMargin;
    ASSERT_LT(room, 2000 * 25.4 / 96);
    EXPECT_DOUBLE_EQ(b->objectTable.objectAt(0)->width(), room);
    EXPECT_NEAR(b->objectTable.objectAt(0)->height(), room / 2, 1e-9);
    EXPECT_EQ(body(*b), "x" + objectElement(0) + "y");
}

TEST_F(ClipPicturesTest, ALargePictureIsCopiedAsItsPicturesOnlyAndCutDeletesIt) {
    registerObjectKind<qTestPicture>('P');
    qTestPicture::large = true;
    auto* picture = new qTestPicture(&a->docInfo, 20, 10);
    picture->cachedBitmap = std::make_unique<zBitmap>(quarters(16, 8));
    ASSERT_EQ(a->objectTable.add(picture), 0);
    setBody(*a, "a" + objectElement(0) + "b");
    selectFirstObject(*a);
    ASSERT_EQ(a->selectedObjectIndex, 0);
    ASSERT_TRUE(zClipboard::setText("old"));
    a->copy();
    EXPECT_FALSE(zClipboard::hasFormat(zCF_DOCUMENT));
    EXPECT_FALSE(zClipboard::hasText());
    // A bitmap picture without a recording: the bitmap drawn whole.
    int32_t xExt = 0, yExt = 0;
    const zBitmap shot = shownPicture(16, 8, xExt, yExt);
    EXPECT_EQ(xExt, 2000);
    EXPECT_EQ(yExt, 1000);
    EXPECT_TRUE(shot == quarters(16, 8));
    EXPECT_EQ(b->pasteSpecialChoices(), (std::vector<int>{2, 3}));
    // Paste makes a new picture of it.
    setBody(*b, "z");
    caretAt(*b, 0);
    b->paste(-1);
    settle(*b);
    ASSERT_EQ(b->objectTable.count, 1);
    EXPECT_NE(b->objectTable.objectAt(0)->cachedMetafile, nullptr);
    EXPECT_DOUBLE_EQ(b->objectTable.objectAt(0)->width(), 20.0);
    // Cut: the pictures, and the element deleted as the Delete key does.
    zClipboard::clear();
    selectFirstObject(*a);
    ASSERT_EQ(a->selectedObjectIndex, 0);
    a->cut();
    settle(*a);
    EXPECT_TRUE(zClipboard::hasBitmap());
    EXPECT_EQ(body(*a), "ab");
    EXPECT_EQ(a->selectedObject, nullptr);
}

TEST_F(ClipPicturesTest, PasteSpecialRunsItsDialogOfThePresentFormats) {
    setBody(*a, "abc");
    caretAt(*a, 0);
    a->caretInfo.caretChar = 2;
    a->caretInfo.caretLine = -1;
    a->relocateCaret();
    a->setMovingEnd();
    a->updateSelection();
    a->copy();
    settle(*a);
    setBody(*b, "z");
    caretAt(*b, 1);
    std::vector<std::string> lines;
    std::string title;
    zBitmap shot;
    testOnModal([&] {
        lines = testModalListLines();
        title = testModalTitle();
        shot = testModalGrab();
        testModalDoubleClickLine(1);
    });
    b->pasteSpecial();
    settle(*b);
    EXPECT_EQ(title, "Paste Special");
    EXPECT_EQ(lines, (std::vector<std::string>{"Tavoret-Document", "Unformatted Text"}));
    EXPECT_FALSE(shot.isNull());
    // Unformatted: the text without the record's codes.
    EXPECT_EQ(body(*b), "zab");
    // Cancel pastes nothing.
    testOnModal([] { testModalPressButton("Cancel"); });
    b->pasteSpecial();
    settle(*b);
    EXPECT_EQ(body(*b), "zab");
    // Nothing present: an empty list, and OK pastes nothing.
    zClipboard::clear();
    testOnModal([&] {
        lines = testModalListLines();
        testModalPressButton("OK");
    });
    b->pasteSpecial();
    settle(*b);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(body(*b), "zab");
}

TEST_F(ClipPicturesTest, APasteInsideANumberFieldBeingTypedGoesBesideIt) {
    // "x", figure number field "12", "y".
    const std::string field = std::string(1, char(PC_FIGURE_NUMBER)) + "12" + '\0';
    struct Case {
        int caretChar;         // in the field: after its code, mid-way, at its 0
        std::string expected;  // after pasting "Q"
        int caretAfter;
        int mode;              // typingMode after
    } cases[] = {
        {2, "xQ" + field + "y", 2, 0},  // right after the code: before the field
        {3, "x" + field + "y", 3, 3},   // mid-way: refused
        {4, "x" + field + "Qy", 6, 0},  // at its 0: after the field
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(zClipboard::setText("Q"));
        b = openPane();
        setBody(*b, "x" + field + "y");
        caretAt(*b, c.caretChar);
        b->caretInfo.typingMode = 3;
        b->paste(-1);
        settle(*b);
        EXPECT_EQ(body(*b), c.expected) << c.caretChar;
        EXPECT_EQ(b->caretInfo.caretChar, c.caretAfter) << c.caretChar;
        EXPECT_EQ(b->caretInfo.typingMode, c.mode) << c.caretChar;
    }
}

}  // namespace

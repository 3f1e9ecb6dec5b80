// Sizing and zooming a selected object on a real Report pane offscreen:
// the hover picks the sizing zone, a drag with real mouse events moves the
// frame, and the button-up gives the object its new size as one undo step;
// the object is selected again only once the deferred queue reaches
// DOP_SELECT_OBJECT. A zoom that changes nothing records nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/docbody.h"
#include "doceditor/editor/qdocopcodes.h"
#include "docpane/qdocpane.h"
#include "docmodel/objects/qobjectkinds.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qparatext.h"
#include "docmodel/qparaformat.h"
#include "foundation/qopmanager.h"
#include "tests/doceditor_editor/editor_fixture.h"
#include "tests/doceditor_editor/qtevents.h"
#include "tests/docmodel_objects/boxobject.h"

namespace {

// A box that may be sized to nothing: no sizing step.
class StepFreeBox : public qBoxObject {
public:
    using qBoxObject::qBoxObject;
    double heightStep(int) override { return 0; }
    double widthStep(int) override { return 0; }
};

// A box with a plotting area 2 pixels inside its frame, whose zoom
// changes nothing.
class PlotBox : public StepFreeBox {
public:
    using StepFreeBox::StepFreeBox;
    void plotRect(zRect& out) override {
        out = zRect{2, 2, pixelWidth(info()->currentDisplay) - 2, pixelHeight(info()->currentDisplay) - 2};
    }
};

// A colour with every channel XORed with the drag pen's grey.
zColor xorGrey(zColor c) { return zRGB(zRed(c) ^ 128, zGreen(c) ^ 128, zBlue(c) ^ 128); }
bool onOutline(const zRect& r, int x, int y) {
    if (r.isEmpty() || x < r.left || x >= r.right || y < r.top || y >= r.bottom) return false;
    return x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
}

class ObjectSizeTest : public EditorTest {
protected:
    void SetUp() override {
        viewAt96(0, 0);
        registerObjectKind<qBoxObject>(qBoxObject::letter);
        pane = std::make_unique<qDocPane>(nullptr, "Report");
        ASSERT_EQ(pane->status(), 0);
        pane->show();
        pane->setClientSize(700, 600);
        zApp::instance().processEvents();
        pane->setFocus();
        zApp::instance().processEvents();
        settle();
        pane->objectTable.add(new PlotBox(&pane->docInfo, 20, 10));
        const std::string text = "a" + std::string{char(PC_OBJECT), 32, 32, 0} + "b";
        pane->suspendRecording();
        pane->insertChars(pane->bodyStart(), 0, text.data(), int(text.size()));
        pane->resumeRecording();
        pane->relayoutSection(DOC_SECTION_BODY);
        settle();
        // The caret before the object selects it.
        pane->placeCaretAtPoint(pane->docInfo.leftMargin + 6, pane->paraSpec(pane->bodyStart())->bottom - 1);
        pane->syncObjectAtCaret();
        ASSERT_EQ(pane->selectedObjectIndex, 0);
        // The first click after the focus only activates; inside the
        // selected object a click does nothing more.
        const zRect r = pane->selectedObjectRect;
        testClick(*pane, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_EQ(pane->selectedObjectIndex, 0);
    }
    void settle() {
        tavSettle(*pane);
    }
    qObject* box() { return pane->objectTable.objectAt(0); }
    // The pixels the window shows against `before` with the frame drawn:
    // the outline of f and (a sizing frame) the one 3 pixels in, each
    // pixel XORed with grey; every other pixel as before. The count of
    // pixels that differ from that.
    int framePixelsWrong(const zBitmap& before, const zRect& f, bool inner) {
        const zBitmap shown = testShownPixels(*pane);
        if (shown.width() != before.width() || shown.height() != before.height()) return -1;
        const zRect in{f.left + 3, f.top + 3, f.right - 3, f.bottom - 3};
        int wrong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const bool frame = onOutline(f, x, y) || (inner && onOutline(in, x, y));
                const zColor want = frame ? xorGrey(before.pixel(x, y)) : before.pixel(x, y);
                wrong += shown.pixel(x, y) != want;
            }
        return wrong;
    }
    std::unique_ptr<qDocPane> pane;
};

TEST_F(ObjectSizeTest, TheHoverPicksTheSizingZoneOfEachEdge) {
    const zRect r = pane->selectedObjectRect;
    struct Case {
        int x, y, cursor, hit;
    } cases[] = {
        {r.left + 2, r.top + 1, qDocEditor::kCursorSizeNS, 2},
        {r.right - 1, r.top + 1, qDocEditor::kCursorSizeNESW, 10},
        {r.left + 2, r.bottom - 1, qDocEditor::kCursorSizeNS, 4},
        {r.right - 1, r.bottom - 1, qDocEditor::kCursorSizeNWSE, 12},
        {r.right - 2, (r.top + r.bottom) / 2, qDocEditor::kCursorSizeWE, 3},
        {r.left + 1, (r.top + r.bottom) / 2, qDocEditor::kCursorArrow, 0},
        {r.left + 10, (r.top + r.bottom) / 2, qDocEditor::kCursorCross, 0},
    };
    for (const Case& c : cases) {
        pane->onMouseMove(c.x, c.y, 0, false);
        EXPECT_EQ(pane->mouseCursorId, c.cursor) << c.x << "," << c.y;
        EXPECT_EQ(pane->mouseHitKind, c.hit) << c.x << "," << c.y;
    }
}

TEST_F(ObjectSizeTest, AFrameDraggedToZeroHeightGivesHeightZeroAndOneUndoRestoresIt) {
    const zRect r = pane->selectedObjectRect;
    const int x = r.left + 3, y = r.bottom - 1;
    pane->onMouseMove(x, y, 0, false);
    ASSERT_EQ(pane->mouseHitKind, 4);
    testPress(*pane, x, y);
    EXPECT_EQ(pane->objectSizing, 1);
    testDrag(*pane, x, r.top - 20);
    EXPECT_EQ(pane->sizingRect.bottom, r.top);
    testRelease(*pane, x, r.top - 20);
    EXPECT_EQ(pane->objectSizing, 0);
    EXPECT_DOUBLE_EQ(box()->height(), 0.0);
    EXPECT_DOUBLE_EQ(box()->width(), 20.0);
    // Not selected again before the queue reaches DOP_SELECT_OBJECT.
    EXPECT_EQ(pane->selectedObject, nullptr);
    EXPECT_EQ(pane->pendingObjectIndex, 0);
    EXPECT_TRUE(pane->opQueue.contains(DOP_SELECT_OBJECT));
    settle();
    EXPECT_EQ(pane->selectedObjectIndex, 0);
    EXPECT_EQ(pane->pendingObjectIndex, -1);
    EXPECT_EQ(pane->caretInfo.caretChar, 1);
    ASSERT_EQ(pane->undoCommand(0), 1);
    settle();
    EXPECT_DOUBLE_EQ(box()->height(), 10.0);
}

TEST_F(ObjectSizeTest, AZoomThatChangesNothingRecordsNothing) {
    const int undoable = pane->canUndo();
    pane->zoomBand = zRect{pane->selectedObjectRect.left + 2, pane->selectedObjectRect.top + 2,
                           pane->selectedObjectRect.left + 30, pane->selectedObjectRect.top + 20};
    pane->finishObjectZoom();
    settle();
    EXPECT_EQ(pane->canUndo(), undoable);
    EXPECT_EQ(pane->selectedObjectIndex, 0);
    EXPECT_FALSE(pane->opQueue.contains(DOP_SELECT_OBJECT));
}

TEST_F(ObjectSizeTest, ARightEdgeDragWidensTheObject) {
    const zRect r = pane->selectedObjectRect;
    const int x = r.right - 2, y = (r.top + r.bottom) / 2;
    pane->onMouseMove(x, y, 0, false);
    ASSERT_EQ(pane->mouseHitKind, 3);
    testPress(*pane, x, y);
    testDrag(*pane, r.left + 2 * (r.right - r.left), y);
    testRelease(*pane, r.left + 2 * (r.right - r.left), y);
    // The dragged frame in pixels at the view's scale.
    EXPECT_DOUBLE_EQ(box()->width(), 2 * (r.right - r.left) / pane->docInfo.xScale);
    EXPECT_DOUBLE_EQ(box()->height(), 10.0);
    settle();
    EXPECT_EQ(pane->selectedObjectIndex, 0);
}

}  // namespace

namespace {

TEST_F(ObjectSizeTest, TheDraggedFrameIsDrawnOverWhatIsShownAndGoesWithoutATrace) {
    const zRect r = pane->selectedObjectRect;
    zApp::instance().processEvents();
    const zBitmap before = testShownPixels(*pane);
    const int x = r.left + 3, y = r.bottom - 1;
    pane->onMouseMove(x, y, 0, false);
    ASSERT_EQ(pane->mouseHitKind, 4);
    testPress(*pane, x, y);
    ASSERT_EQ(pane->objectSizing, 1);
    // Drawn at once where the object is.
    EXPECT_EQ(framePixelsWrong(before, r, true), 0);
    // Moved down, then back up a little: the frame follows, nothing of it
    // stays behind.
    testDrag(*pane, x, r.bottom + 30);
    EXPECT_EQ(framePixelsWrong(before, zRect{r.left, r.top, r.right, r.bottom + 30}, true), 0);
    testDrag(*pane, x, r.bottom + 10);
    EXPECT_EQ(framePixelsWrong(before, zRect{r.left, r.top, r.right, r.bottom + 10}, true), 0);
    // A paint of the whole window draws the same.
    // A paint of the whole window (scroll bars beside the text) draws the
    // same pixels.
    const zBitmap whole = pane->grab();
    const zBitmap shownNow = testShownPixels(*pane);
    int differ = 0;
    for (int yy = 0; yy < shownNow.height(); ++yy)
        for (int xx = 0; xx < shownNow.width(); ++xx) differ += whole.pixel(xx, yy) != shownNow.pixel(xx, yy);
    EXPECT_EQ(differ, 0);
    // Back where it began and let go: no change, and the window as before.
    testDrag(*pane, x, r.bottom);
    testRelease(*pane, x, r.bottom);
    EXPECT_EQ(pane->objectSizing, 0);
    EXPECT_DOUBLE_EQ(box()->height(), 10.0);
    EXPECT_EQ(framePixelsWrong(before, zRect{}, false), 0);
}

TEST_F(ObjectSizeTest, TheRubberBandIsDrawnWhileDraggedAndEscapeTakesItAway) {
    const zRect r = pane->selectedObjectRect;
    zApp::instance().processEvents();
    const zBitmap before = testShownPixels(*pane);
    const int x0 = r.left + 8, y0 = r.top + 8;
    pane->onMouseMove(x0, y0, 0, false);
    EXPECT_EQ(pane->mouseCursorId, qDocEditor::kCursorCross);
    testPress(*pane, x0, y0);
    ASSERT_EQ(pane->objectMoving, 1);
    testDrag(*pane, x0 + 30, y0 + 20);
    // A dotted outline: some of its pixels XORed, nothing off it changed.
    const zRect band{x0, y0, x0 + 30, y0 + 20};
    const zBitmap shown = testShownPixels(*pane);
    int dots = 0, stray = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const zColor s = shown.pixel(x, y), b = before.pixel(x, y);
            if (onOutline(band, x, y)) dots += s == xorGrey(b);
            else stray += s != b;
        }
    EXPECT_GT(dots, 20);
    EXPECT_EQ(stray, 0);
    // Escape cancels: nothing zoomed, the window as before.
    testTypeKey(*pane, TestTypeKey::Escape);
    EXPECT_EQ(pane->objectMoving, 0);
    EXPECT_EQ(framePixelsWrong(before, zRect{}, false), 0);
    testRelease(*pane, x0 + 30, y0 + 20);
    EXPECT_EQ(pane->selectedObjectIndex, 0);
}

// An object given a new height by its dialog moves everything after it:
// the object beside it on its line and the paragraphs below.
// What the window shows afterwards is what a paint of the whole window
// draws, with nothing of the old picture left above or below, whether the
// object grows or shrinks back, high on the first page or on the second.
TEST_F(ObjectSizeTest, AnObjectResizedInItsDialogLeavesNoOldPictureOfWhatMoved) {
    // Another object beside the first and one in the paragraph below, then
    // text under them.
    const std::string beside{char(PC_OBJECT), 33, 32, 0};
    const std::string below{char(PC_OBJECT), 34, 32, 0};
    pane->objectTable.add(new PlotBox(&pane->docInfo, 12, 6));
    pane->objectTable.add(new PlotBox(&pane->docInfo, 30, 15));
    pane->suspendRecording();
    const int first = pane->bodyStart();
    pane->insertChars(first, 6, beside.data(), int(beside.size()));
    const std::vector<std::string> after = {"c" + below + "d", "some text under the objects", "and its last line"};
    for (std::size_t i = 0; i < after.size(); ++i)
        pane->insertLine(first + 1 + int(i), after[i].data(), int(after[i].size()));
    pane->resumeRecording();
    pane->relayoutSection(DOC_SECTION_BODY);
    settle();
    struct Case {
        int filler;     // paragraphs before the object, the first ending page 1: 0 keeps it there
        double height;  // the object's new height, mm
    } cases[] = {{0, 25}, {0, 40}, {0, 10}, {3, 25}, {3, 40}, {3, 10}};
    int fillers = 0;
    for (const Case& c : cases) {
        pane->suspendRecording();
        // Fillers end the first page with a page break.
        for (; fillers < c.filler; ++fillers) pane->insertLine(first, fillers ? "filler" : "filler\x0c", fillers ? 6 : 7);
        pane->resumeRecording();
        pane->relayoutSection(DOC_SECTION_BODY);
        settle();
        // The object selected at its paragraph, scrolled into view.
        const int para = first + fillers;
        pane->placeCaretAtPoint(pane->docInfo.leftMargin + 6, pane->paraSpec(para)->bottom - 1);
        pane->syncObjectAtCaret();
        ASSERT_EQ(pane->selectedObjectIndex, 0) << c.filler;
        pane->ensureCaretVisible();
        settle();
        pane->repaintAll();
        zApp::instance().processEvents();
        const double oldW = box()->width(), oldH = box()->height();
        box()->setHeight(c.height);
        pane->closeUndoStep();
        pane->finishObjectChange(true, oldW, oldH);
        settle();
        zApp::instance().processEvents();
        ASSERT_EQ(pane->selectedObjectIndex, 0) << c.filler << " " << c.height;
        const zBitmap shown = testShownPixels(*pane);
        const zBitmap whole = pane->grab();
        // The text area: what the layout's repaint answers for.
        const zRect a = pane->textArea();
        EXPECT_EQ(testPixelDiff(whole, shown, a).count, 0) << c.filler << " " << c.height;
    }
}

}  // namespace

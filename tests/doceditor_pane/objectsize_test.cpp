// Sizing and zooming a selected object on a real Report pane offscreen:
// the hover picks the sizing zone, a drag with real mouse events moves the
// frame, and the button-up gives the object its new size as one undo step;
// the object is selected again only once the deferred queue reaches
// DOP_SELECT_OBJECT. A zoom that changes nothing records nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/qdocpane.h"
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
        pane->objectTable.add(new StepFreeBox(&pane->docInfo, 20, 10));
        const std::string text = "a" + std::string{char(PC_OBJECT), 32, 32, 0} + "b";
        pane->suspendRecording();
        pane->insertChars(pane->bodyStart(), 0, text.data(), int(text.size()));
        pane->resumeRecording();
        pane->relayoutSection(6, -1);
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
        for (int i = 0; i < 100000 && pane->idleTaskActive; ++i) pane->idleStep();
    }
    qObject* box() { return pane->objectTable.objectAt(0); }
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
        {r.left + 10, (r.top + r.bottom) / 2, qDocEditor::kCursorArrow, 0},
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

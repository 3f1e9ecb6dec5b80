// The small view and state commands on a real pane offscreen with the
// application's document bar: the tab kind, special characters drawn and
// shown (at once, queued while busy, refused by the guard), the document's
// units with the ruler, the editable mode with its cursors, caret and
// object frame, the empty-body query, and the modified state against the
// saved mark through typing, undo, redo, a new edit after undo and a
// dropped undo history.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doceditor/editor/qdocopcodes.h"
#include "doceditor/editor/qdocruler.h"
#include "docmodel/qparatext.h"
#include "foundation/qmemory.h"
#include "pane_fixture.h"
#include "platform/qt/zpane.h"
#include "tests/common/heldclock.h"
#include "tests/doceditor_editor/qtevents.h"
#include "tests/docmodel_lines/lines_helpers.h"
#include "tests/docmodel_objects/boxobject.h"
#include "ui/qdocbar.h"
#include "ui/qmdiframe.h"

// Last: Qt's qRgb function would hide our colour record's name.
#include <QAbstractScrollArea>

namespace {

class ViewCmdTest : public PaneTest {
protected:
    void SetUp() override {
        zApp::instance().setScreenSize({1024, 768});
        frame = std::make_unique<qMDIAppFrame>("Tavoret");
        zApp::instance().setMainWindow(frame.get());
        frame->resize(1024, 600);
        frame->show();
        bar = std::make_unique<qDocBar>(frame.get());
        bar->createStrip();
        bar->enableAll();
        docEditorEnv().docBar = bar.get();
        open(0, 800, 600);
        applyInsertMode(1);
    }
    void TearDown() override {
        docEditorEnv().docBar = nullptr;
        ed.reset();
        zApp::instance().setMainWindow(nullptr);
        zApp::instance().setScreenSize({-1, -1});
    }
    Qt::CursorShape cursorShape() {
        auto* area = dynamic_cast<QAbstractScrollArea*>(ed->widget());
        return area ? area->viewport()->cursor().shape() : ed->widget()->cursor().shape();
    }
    std::string text(int line) { return std::string(ed->lineAt(line)->text, ed->lineLength(line)); }
    void type(const char* s) {
        testTypeText(*ed, s);
        runIdle();
    }
    bool pressed(int item) { return bar->item(item).state & qTBS_PRESSED; }
    std::unique_ptr<qMDIAppFrame> frame;
    std::unique_ptr<qDocBar> bar;
};

TEST_F(ViewCmdTest, TheTabKindIsStoredAndShownWithoutTheGuard) {
    // Neither a locked document nor the wait cursor stops it.
    ed->setEditable(0);
    ed->beginWait();
    struct Case {
        int kind, stored;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {0, 0}, {2, 2}, {3, 2}, {-1, 2}};
    for (const Case& c : cases) {
        ed->chooseTabKind(c.kind);
        EXPECT_EQ(ed->docInfo.newTabKind, c.stored) << c.kind;
        EXPECT_EQ(bar->tabKind(), c.stored) << c.kind;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(pressed(10 + k), k == c.stored) << c.kind << " button " << k;
    }
    ed->endWait();
}

TEST_F(ViewCmdTest, SpecialCharactersAreDrawnAtOnce) {
    setSection(6, {"Two words", "Next"});
    focus();
    const int p = body(0);
    // The space between "Two" and "words": from the caret before it to the
    // caret after it, over the line's rows.
    ASSERT_TRUE(ed->placeCaretAt(p, 3));
    const int left = ed->pixelColumn(ed->caretInfo.xMm);
    const int top = ed->pixelRow(ed->caretInfo.lineTopMm), bottom = ed->pixelRow(ed->caretInfo.lineBottomMm);
    ASSERT_TRUE(ed->placeCaretAt(p, 4));
    const int right = ed->pixelColumn(ed->caretInfo.xMm);
    ASSERT_LT(left + 2, right);
    // Away from the space, so that the caret is not in the picture.
    ASSERT_TRUE(ed->placeCaretAt(body(1), 0));
    // The caret's even height reaches a row up into the first line: it
    // keeps one blink phase through the pictures below.
    HeldClock held;
    auto marks = [&](const zBitmap& b) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left + 1; x < right; ++x) n += b.pixel(x, y) != zRGB(255, 255, 255);
        return n;
    };
    const zBitmap plain = grab("special_off.png");
    EXPECT_EQ(marks(plain), 0);

    const long paints = ed->paints;
    ed->showSpecialChars(1);
    // Painted before any event is handled.
    EXPECT_GT(ed->paints, paints);
    EXPECT_EQ(ed->docInfo.showSpecialChars, 1);
    EXPECT_TRUE(pressed(13));
    const zBitmap shown = grab("special_on.png");
    EXPECT_GT(marks(shown), 0);
    // The same again repaints nothing.
    const long after = ed->paints;
    ed->showSpecialChars(1);
    EXPECT_EQ(ed->paints, after);

    ed->showSpecialChars(0);
    EXPECT_FALSE(pressed(13));
    // The first line as it was, pixel for pixel.
    const zBitmap again = grab("special_off_again.png");
    int differ = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < plain.width(); ++x) differ += plain.pixel(x, y) != again.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

TEST_F(ViewCmdTest, SpecialCharactersWaitWhileBusyAndObeyTheGuard) {
    setSection(6, {"Some text"});
    // The guard: a locked document or the wait cursor refuse it silently.
    ed->setEditable(0);
    ed->showSpecialChars(1);
    EXPECT_EQ(ed->docInfo.showSpecialChars, 0);
    ed->setEditable(1);
    ed->beginWait();
    ed->showSpecialChars(1);
    EXPECT_EQ(ed->docInfo.showSpecialChars, 0);
    ed->endWait();
    EXPECT_TRUE(ui.requests().empty());

    // Busy (a header laid out: no wait cursor): queued once; asked again
    // while it waits, nothing more.
    ed->relayoutSection(DOC_SECTION_FIRST_HEADER);
    ASSERT_TRUE(ed->isBusy());
    ASSERT_FALSE(ed->waitCursor);
    ed->showSpecialChars(1);
    ed->showSpecialChars(1);
    EXPECT_EQ(ed->docInfo.showSpecialChars, 0);
    int queued = 0;
    for (const qDocOp* op = ed->opQueue.head; op; op = op->next)
        if (op->code == DOP_SPECIAL_CHARS) {
            ++queued;
            EXPECT_EQ(op->first, 1);
        }
    EXPECT_EQ(queued, 1);
    runIdle();
    EXPECT_EQ(ed->docInfo.showSpecialChars, 1);
    EXPECT_TRUE(pressed(13));
}

TEST_F(ViewCmdTest, UnitsRedrawTheRulerOnlyWhenItShows) {
    // The options' unit 0 is the inch.
    ASSERT_EQ(ed->docInfo.useInches, 1);
    ed->showRuler(1);
    ASSERT_TRUE(ed->ruler->shown());
    struct Step {
        int ruler, state, useInches, redraws;
    };
    const Step steps[] = {
        {1, 1, 1, 0},  // no change
        {1, 0, 0, 1},  // centimetres: the ruler's scale is drawn again
        {1, 5, 1, 1},  // any non-zero is inches
        {0, 0, 0, 0},  // hidden: stored, nothing drawn
        {0, 1, 1, 0},
    };
    for (const Step& s : steps) {
        ed->showRuler(s.ruler);
        const int before = ed->ruler->invalidations();
        ed->setInches(s.state);
        EXPECT_EQ(ed->docInfo.useInches, s.useInches) << s.state;
        EXPECT_EQ(ed->ruler->invalidations() - before, s.redraws) << s.ruler << " " << s.state;
    }
}

TEST_F(ViewCmdTest, TheEditableModeMovesCursorAndCaret) {
    setSection(6, {"Some text"});
    focus();
    ASSERT_TRUE(ed->placeCaretAt(body(0), 2));
    ASSERT_NE(ed->sysCaret, nullptr);

    // With the focus: the I-beam stays, the caret goes; typing is refused.
    ed->setEditable(0);
    EXPECT_EQ(ed->mouseCursorId, 32513);
    EXPECT_EQ(cursorShape(), Qt::IBeamCursor);
    EXPECT_EQ(ed->sysCaret, nullptr);
    EXPECT_EQ(ed->canRunCommand(), 0);
    type("x");
    EXPECT_EQ(text(body(0)), "Some text");
    ed->setEditable(1);
    EXPECT_EQ(ed->mouseCursorId, 32513);
    EXPECT_NE(ed->sysCaret, nullptr);
    type("x");
    EXPECT_EQ(text(body(0)), "Soxme text");

    // Without the focus: our own cursor when locked, the arrow when not.
    {
        TestFocusThief thief;
        ASSERT_FALSE(ed->paneHasFocus());
        ed->setEditable(0);
        EXPECT_EQ(ed->mouseCursorId, 32650);
        EXPECT_EQ(cursorShape(), Qt::BitmapCursor);
        ed->setEditable(1);
        EXPECT_EQ(ed->mouseCursorId, 32512);
        EXPECT_EQ(cursorShape(), Qt::ArrowCursor);
    }

    // Activation, by the editable state.
    struct Case {
        int editable, active, id;
        Qt::CursorShape shape;
    };
    const Case cases[] = {{1, 1, 32513, Qt::IBeamCursor},
                          {1, 0, 32512, Qt::ArrowCursor},
                          {0, 1, 32650, Qt::BitmapCursor},
                          {0, 0, 32650, Qt::BitmapCursor}};
    for (const Case& c : cases) {
        ed->setEditable(c.editable);
        if (c.active) ed->activate();
        else ed->deactivate();
        EXPECT_EQ(ed->mouseCursorId, c.id) << c.editable << c.active;
        EXPECT_EQ(cursorShape(), c.shape) << c.editable << c.active;
    }

    // The wait cursor stays until its end, which shows the chosen one.
    ed->setEditable(1);
    ed->beginWait();
    {
        TestFocusThief thief;
        ed->setEditable(0);
        EXPECT_EQ(cursorShape(), Qt::WaitCursor);
        ed->endWait();
        EXPECT_EQ(cursorShape(), Qt::BitmapCursor);
    }
}

TEST_F(ViewCmdTest, ALockedDocumentDrawsItsObjectUnselected) {
    const int box = ed->objectTable.add(new qBoxObject(&ed->docInfo, 20, 10));
    uint8_t n[2];
    encodeBase223(box, n);
    setSection(6, {"Before " + bytes({PC_OBJECT, n[0], n[1], 0}) + " after"});
    focus();
    const zBitmap plain = grab("locked_object_plain.png");
    ed->placeCaretAtPoint(ed->docInfo.leftMargin + 20, ed->paraSpec(ed->bodyStart())->bottom - 1);
    ed->syncObjectAtCaret();
    ASSERT_EQ(ed->selectedObjectIndex, box);
    qObject* obj = ed->selectedObject;
    const zRect r = ed->selectedObjectRect;
    auto frameDiff = [&](const zBitmap& b) {
        int n = 0;
        for (int y = r.top - 4; y < r.bottom + 4; ++y)
            for (int x = r.left - 4; x < r.right + 4; ++x) n += plain.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    ASSERT_GT(frameDiff(grab("locked_object_selected.png")), 0);

    ed->setEditable(0);
    EXPECT_EQ(ed->selectedObject, obj);
    EXPECT_FALSE(obj->isSelected());
    EXPECT_EQ(frameDiff(grab("locked_object_unselected.png")), 0);

    ed->setEditable(1);
    EXPECT_TRUE(obj->isSelected());
    EXPECT_GT(frameDiff(grab("locked_object_reselected.png")), 2 * (r.right - r.left));
    // A selected object keeps the caret away.
    EXPECT_EQ(ed->sysCaret, nullptr);
}

TEST_F(ViewCmdTest, TheBodyIsEmptyOnlyWithoutAnyText) {
    struct Case {
        std::vector<std::string> body, header;
        int empty;
    };
    const Case cases[] = {
        {{""}, {""}, 1},
        {{"", "", ""}, {""}, 1},
        {{""}, {"Header text"}, 1},  // headers do not count
        {{"x"}, {""}, 0},
        {{"", "", "x"}, {""}, 0},
        {{" "}, {""}, 0},
    };
    for (const Case& c : cases) {
        setSection(0, c.header);
        setSection(6, c.body);
        EXPECT_EQ(ed->isBodyEmpty(), c.empty) << c.body.size() << " " << c.body.back();
    }
}

TEST_F(ViewCmdTest, ModifiedAgainstTheSavedMark) {
    focus();
    ASSERT_TRUE(ed->placeCaretAt(body(0), 0));
    EXPECT_EQ(ed->isModified(), 0);
    type("ab");
    EXPECT_EQ(ed->isModified(), 1);
    ed->markSaved();
    EXPECT_EQ(ed->isModified(), 0);
    // Typing on after the save is a change (the typing step was closed).
    // Away from the saved text and back, by undo and redo.
    testTypeKey(*ed, TestTypeKey::Return);
    runIdle();
    EXPECT_EQ(ed->isModified(), 1);
    ASSERT_EQ(undo(), 1);
    EXPECT_EQ(text(body(0)), "ab");
    EXPECT_EQ(ed->isModified(), 0);
    ASSERT_EQ(undo(), 1);
    EXPECT_EQ(ed->isModified(), 1);
    ASSERT_EQ(redo(), 1);
    EXPECT_EQ(text(body(0)), "ab");
    EXPECT_EQ(ed->isModified(), 0);
    // Saved, one step undone, then a new edit where the saved step was:
    // never the saved text again along this history.
    ASSERT_EQ(undo(), 1);
    ASSERT_EQ(text(body(0)), "");
    type("z");
    EXPECT_EQ(ed->isModified(), 1);
    ASSERT_EQ(undo(), 1);
    EXPECT_EQ(ed->isModified(), 1);
    // A view command that records a step counts too.
    ed->markSaved();
    ed->showMargins(1);
    runIdle();
    EXPECT_EQ(ed->isModified(), 1);
    // A record lost for want of memory drops the history; what it did is
    // still unsaved.
    type("q");
    ed->markSaved();
    ed->insertChars(body(0), 0, "y", 1);
    {
        qMemFailureScope fail(0);
        ed->recordParaStyle(body(0), 0, 1);
    }
    ed->pushUndoPositions(body(0), 0, body(0), 1, 1);
    ed->closeUndoStep();
    ASSERT_FALSE(ed->canUndo());
    EXPECT_EQ(ed->isModified(), 1);
    ed->markSaved();
    EXPECT_EQ(ed->isModified(), 0);
}

}  // namespace

// The status line, the object selected at the caret and the mouse cursors
// of a real pane: the texts on the application's status bar, a click onto
// an embedded object (frame, arrow, its kind on the status line), the wait
// cursor refusing commands until its queued end, and the pagination
// progress shown only with the focus.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doceditor/editor/qdocopcodes.h"
#include "docmodel/qparatext.h"
#include "pane_fixture.h"
#include "tests/docmodel_lines/lines_helpers.h"
#include "tests/docmodel_objects/boxobject.h"
#include "ui/qmdiframe.h"
#include "ui/qstatusbar.h"

// Last: Qt's qRgb function would hide our colour record's name.
#include <QAbstractScrollArea>

namespace {

// Puts a real status bar and a message recorder into the shared editor environment. SetUp opens no
// pane, so each test calls open() itself with the size it needs.
class StatusTest : public PaneTest {
protected:
    void SetUp() override {
        frame = std::make_unique<qMDIAppFrame>("Tavoret");
        bar = std::make_unique<qProgStatusBar>(frame.get());
        bar->createLine();
        docEditorEnv().statusBar = bar.get();
        docEditorEnv().statusMessage = [this](const std::string& t) { messages.push_back(t); };
    }
    // The environment holds a plain pointer to a bar this fixture owns, so it is cleared before
    // the bar is destroyed.
    void TearDown() override { docEditorEnv().statusBar = nullptr; }
    Qt::CursorShape cursorShape() {
        // A scroll area shows its cursor on the viewport, so asking the outer widget would give
        // the wrong shape.
        auto* area = dynamic_cast<QAbstractScrollArea*>(ed->widget());
        return area ? area->viewport()->cursor().shape() : ed->widget()->cursor().shape();
    }
    // Declared before the bar, so it is destroyed after it: the bar is built on this frame.
    std::unique_ptr<qMDIAppFrame> frame;
    std::unique_ptr<qProgStatusBar> bar;
    std::vector<std::string> messages;
};

TEST_F(StatusTest, DocumentOnPageThreeOfSeven) {
    open(0, 800, 600);
    ed->isStandalone = 1;
    std::vector<std::string> paras(330, "A line of the document");
    setSection(6, paras);
    // How many lines fit a page depends on the fonts, so paragraphs are added one at a time until
    // page seven exists. The loop can only grow the text; a start already past seven pages fails
    // the assertion below.
    while (ed->pages.pageCount < 7) {
        paras.push_back("More");
        setSection(6, paras);
    }
    ASSERT_EQ(ed->pages.pageCount, 7);
    focus();
    // Pages count from 0 here and from 1 on the status line: page 2 is shown as "3/7".
    ed->placeCaretAt(ed->pages.pageAt(2).firstPara, 0);
    ASSERT_EQ(ed->caretInfo.caretPage, 2);
    ed->updateStatusLine();
    EXPECT_EQ(ed->statusText(), "Document");
    EXPECT_EQ(bar->paneBuffer(0), "Page: 3/7");
    EXPECT_EQ(bar->paneBuffer(4), "Document");
}

TEST_F(StatusTest, DraftFooterInsideATableNumber) {
    open(1, 800, 600);
    ed->isDraft = 1;
    setSection(6, {"Body"});
    setSection(3, {"Table " + bytes({PC_TABLE_NUMBER}) + "12" + bytes({0})});
    // "Table " takes bytes 0 to 5, the field code is byte 6 and the digits are bytes 7 and 8.
    // Position 8 is therefore between the two digits, inside the field, while position 1 below is
    // in plain text.
    ed->placeCaretAt(ed->footerSection.firstPara, 8);
    ASSERT_EQ(ed->caretInfo.caretInFooter, 1);
    EXPECT_EQ(ed->statusText(), "Draft (Footer): Inside Field (Table number)");
    ed->placeCaretAt(ed->footerSection.firstPara, 1);
    EXPECT_EQ(ed->statusText(), "Draft (Footer)");
    ed->isDraft = 0;
    ed->placeCaretAt(ed->bodyStart(), 1);
    EXPECT_EQ(ed->statusText(), "Report");
}

TEST_F(StatusTest, TheCaretAtAnObjectSelectsIt) {
    open(0, 800, 600);
    // The object goes in first, because the paragraph refers to it by its table index, written as
    // two base-223 bytes between the object code and a closing zero.
    const int box = ed->objectTable.add(new qBoxObject(&ed->docInfo, 20, 10));
    uint8_t n[2];
    encodeBase223(box, n);
    setSection(6, {"Before " + bytes({PC_OBJECT, n[0], n[1], 0}) + " after", "Second"});
    focus();
    zBitmap before = grab("object_plain.png");
    // A click on the box's left half.
    ed->placeCaretAtPoint(ed->docInfo.leftMargin + 20, ed->paraSpec(ed->bodyStart())->bottom - 1);
    // Placing the caret and selecting the object under it are separate steps; the test makes the
    // second call itself.
    ed->syncObjectAtCaret();
    ASSERT_EQ(ed->selectedObjectIndex, box);
    EXPECT_TRUE(ed->selectedObject->isSelected());
    EXPECT_EQ(ed->mouseCursorId, 32512);
    EXPECT_EQ(cursorShape(), Qt::ArrowCursor);
    // A selected object replaces the text caret, so there must be none while the frame is shown.
    EXPECT_EQ(ed->sysCaret, nullptr);
    EXPECT_EQ(ed->statusText(), "Report: Box");
    // The frame round the box.
    zBitmap framed = grab("object_selected.png");
    const zRect r = ed->selectedObjectRect;
    int changed = 0;
    // Compares the pictures from before and after the click, with 4 pixels added on each side for
    // a frame drawn outside the rectangle.
    for (int y = r.top - 4; y < r.bottom + 4; ++y)
        for (int x = r.left - 4; x < r.right + 4; ++x) changed += before.pixel(x, y) != framed.pixel(x, y);
    // More than two box widths must differ, as a frame's top and bottom edges would give: a box 20
    // pixels wide needs over 40.
    EXPECT_GT(changed, 2 * (r.right - r.left));
    // A new layout pass drops it, frame and arrow included.
    qObject* obj = ed->selectedObject;
    ed->relayoutSection(DOC_SECTION_BODY);
    // Only the selection is dropped. The object stays in the table, so the kept pointer can still
    // be asked, and the next click must select the same one.
    EXPECT_EQ(ed->selectedObject, nullptr);
    EXPECT_FALSE(obj->isSelected());
    runIdle();
    EXPECT_EQ(cursorShape(), Qt::IBeamCursor);
    ed->placeCaretAtPoint(ed->docInfo.leftMargin + 20, ed->paraSpec(ed->bodyStart())->bottom - 1);
    ed->syncObjectAtCaret();
    ASSERT_EQ(ed->selectedObject, obj);
    // Moving away drops it: the I-beam and the caret return.
    ed->placeCaretAt(ed->bodyStart() + 1, 2);
    ed->syncObjectAtCaret();
    EXPECT_EQ(ed->selectedObject, nullptr);
    EXPECT_EQ(ed->selectedObjectIndex, -1);
    EXPECT_EQ(ed->mouseCursorId, 32513);
    EXPECT_EQ(cursorShape(), Qt::IBeamCursor);
    EXPECT_NE(ed->sysCaret, nullptr);
    EXPECT_EQ(ed->statusText(), "Report");
}

TEST_F(StatusTest, WaitCursorRefusesCommandsUntilItsEnd) {
    open(0, 800, 600);
    setSection(6, {"Text"});
    focus();
    ed->placeCaretAt(ed->bodyStart(), 1);
    ASSERT_EQ(ed->canRunCommand(), 1);
    ed->beginWait();
    EXPECT_EQ(cursorShape(), Qt::WaitCursor);
    EXPECT_EQ(ed->sysCaret, nullptr);
    EXPECT_EQ(ed->canRunCommand(), 0);
    // A cursor change meanwhile is only remembered.
    ed->setPaneCursor(32512);
    EXPECT_EQ(cursorShape(), Qt::WaitCursor);
    // Queuing an end doesn't end the wait; the op has to run in an idle step. Two are queued to
    // show that the surplus one does no harm.
    ed->queueOp(DOP_END_WAIT, 0, 0);
    ed->queueOp(DOP_END_WAIT, 0, 0);
    EXPECT_EQ(ed->canRunCommand(), 0);
    ed->idleStep();
    EXPECT_EQ(ed->waitCursor, 0);
    // The arrow asked for during the wait appears now, not the cursor from before it.
    EXPECT_EQ(cursorShape(), Qt::ArrowCursor);
    runIdle();  // the second end changes nothing
    EXPECT_EQ(ed->waitCursor, 0);
    EXPECT_EQ(ed->canRunCommand(), 1);
    EXPECT_EQ(cursorShape(), Qt::ArrowCursor);
    ed->setPaneCursor(32513);
    EXPECT_EQ(cursorShape(), Qt::IBeamCursor);
    ed->setPaneCursor(32650);
    EXPECT_EQ(cursorShape(), Qt::BitmapCursor);
}

TEST_F(StatusTest, PaginationProgressOnlyWithTheFocus) {
    open(0, 800, 300);
    setSection(6, std::vector<std::string>(150, "A line"));
    frame->show();
    frame->setFocus();
    zApp::instance().processEvents();
    // The frame has taken the focus, which the first half depends on.
    ASSERT_FALSE(ed->hasFocus());
    // Drops what opening and filling the document reported, so only the repagination below is
    // judged.
    messages.clear();
    ed->repaginate();
    runIdle();
    // rfind with position 0 looks only at the start of the message, so this is a prefix test.
    for (const std::string& m : messages) EXPECT_EQ(m.rfind("Paginating", 0), std::string::npos) << m;
    ed->widget()->activateWindow();
    focus();
    // The half without focus has already been checked here; only the other half depends on the
    // platform granting it.
    if (!ed->hasFocus()) GTEST_SKIP() << "no keyboard focus offscreen";
    messages.clear();
    ed->repaginate();
    runIdle();
    int progress = 0;
    for (const std::string& m : messages) progress += m.rfind("Paginating: page ", 0) == 0;
    EXPECT_GE(progress, 1);
}

}  // namespace

// Edits around folded blocks and at the line limit on the real program pane,
// each the case of a fault once found: a selection reaching into a fold,
// merging next to a fold, word moves over folds, find and Replace All on a
// folded header's text, a Replace or a paste on a full line, and Edit
// commands while Replace All runs.
#include <gtest/gtest.h>

#include "editors/panes/qeditor.h"
#include "prog_test_util.h"

namespace {

class FoldEditTest : public ProgFixtureOf<qEditor>, public ::testing::Test {
protected:
    FoldEditTest() : ProgFixtureOf<qEditor>(0, 400, 16 * 12 + 4) {}
    void fold(int line) {
        ed->goToLine(line, ed->markPrefixLength(line));
        ed->doEditCommand(qCmdFold);
        ASSERT_NE(ed->foldList.foldLengthAt(line), 0) << line;
    }
    // Idle rounds until Replace All has gone through the text; false, and a
    // failure at the caller's line, when it never ends.
    bool runReplaceAll(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return tavtest::idleRoundsUntil("Replace All ended", file, line, [this] { return !ed->replaceAllActive; });
    }
};

// A folded block: End, Right, Shift+Down and Delete took the hidden lines and
// left a fold over lines of no block.
TEST_F(FoldEditTest, ASelectionFromPastAFoldedHeaderDoesNotReachIntoTheFold) {
    setText(marks("OB") + "b1\n" + marks("OM") + "b2\n" + marks("OE") + "b3\nafter\nlast");
    fold(0);
    ed->placeCaret(0, 0);
    key(Qt::Key_End);
    key(Qt::Key_Right);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Delete);
    EXPECT_TRUE(ed->marksAreConsistent());
    ASSERT_GE(ed->lineCount(), 3);
    EXPECT_EQ(ed->lineText(1), marks("OM") + "b2");
    EXPECT_EQ(ed->lineText(2), marks("OE") + "b3");
    EXPECT_EQ(ed->foldList.foldLengthAt(0), 2);
    EXPECT_EQ(ed->foldList.foldCount, 1);
}

// Two sibling blocks, the second folded: Shift+Down twice from the first
// block's last line and Delete lost the first block's end mark.
TEST_F(FoldEditTest, DeletingUpToAFoldedSiblingKeepsBothBlocksWhole) {
    setText(marks("OB") + "x\n" + marks("OE") + "y\n\n" + marks("OB") + "p\n" + marks("OE") + "q");
    fold(3);
    ed->placeCaret(1, 0);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Delete);
    int bad = -1;
    EXPECT_TRUE(ed->marksAreConsistent(&bad)) << bad;
    EXPECT_EQ(ed->lineText(0), marks("O1") + "x");
    // The folded block cannot merge: its separator stays.
    ASSERT_EQ(ed->lineCount(), 4);
    EXPECT_EQ(ed->lineText(1), "");
    EXPECT_EQ(ed->foldList.foldLengthAt(2), 1);
}

// Ctrl+Left and Ctrl+Right stay on the rows on view: they walked into the
// lines a fold hides and left the caret past a folded header's marks.
TEST_F(FoldEditTest, WordMovesSkipTheLinesAFoldHides) {
    setText("aa bb\n" + marks("OB") + "head\n" + marks("OM") + "hidden words\n" + marks("OE") + "end\ncc dd");
    fold(1);
    ed->placeCaret(0, 3);
    key(Qt::Key_Right, Qt::ControlModifier);  // past bb: the next word is on the row after the fold
    EXPECT_EQ(caretRow(), 2);
    EXPECT_EQ(caretCol(), 0);
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(caretRow(), 0);
    EXPECT_EQ(caretCol(), 3);
}

// Find and Replace All search a folded header's whole text, not the marks
// the view shows of it.
TEST_F(FoldEditTest, FindAndReplaceAllSeeAFoldedHeadersText) {
    setText("start\n" + marks("OB") + "alpha\n" + marks("OE") + "beta");
    fold(1);
    ed->placeCaret(0, 0);
    ASSERT_EQ(ed->find("alpha", 0, 1, 0), 1);
    EXPECT_EQ(ed->foldList.foldCount, 0);  // unfolded to show it
    EXPECT_EQ(ed->selStartLine, 1);
    EXPECT_EQ(ed->selStartColumn, 2);
    fold(1);
    ed->placeCaret(0, 0);
    ASSERT_EQ(ed->replace("alpha", "gamma", 0, 1, 0), 1);
    runReplaceAll();
    EXPECT_EQ(ed->lineText(1), marks("OB") + "gamma");
}

// A Replace whose line cannot hold the replacement, and a paste onto a full
// line, are refused with the limit message; nothing changes.
TEST_F(FoldEditTest, ReplaceAndPasteOnAFullLineAreRefused) {
    const std::string full = std::string(496, 'a') + "abc";  // 499 of 500
    setText(full + "\nnext");
    ed->placeCaret(0, 496);
    ASSERT_EQ(ed->find("abc", 0, 1, 0), 1);
    ed->replaceSelection("xyz12");
    EXPECT_EQ(ed->lineText(0), full);
    EXPECT_EQ(lastMessage(), "Editor's line limit exceeded");
    ed->replaceSelection("xyz1");  // fits exactly
    EXPECT_EQ(ed->lineText(0), std::string(496, 'a') + "xyz1");

    const std::string fullLine(500, 'b');
    setText(fullLine + "\nnext");
    const std::vector<std::string> before = lines();
    for (const std::string& paste : {std::string("pasted"), std::string("two\r\nlines")}) {
        ed->placeCaret(0, 250);
        ed->pasteText(paste);
        EXPECT_EQ(lines(), before) << paste;
        EXPECT_EQ(lastMessage(), "Editor's line limit exceeded");
    }
    // Private data whose first line joins the full line: the same.
    ed->placeCaret(0, 10);
    ed->pastePrivate("abc\ndef");
    EXPECT_EQ(lines(), before);
    // A selection on the line makes room.
    ed->setSelection(0, 0, 10, 0);
    ed->pasteText("pasted");
    EXPECT_EQ(ed->lineText(0), "pasted" + std::string(490, 'b'));
}

// Edit commands from the menu while Replace All runs from the idle task:
// Undo, Select All and Delete emptied the text. They are refused and grey.
TEST_F(FoldEditTest, EditCommandsWaitWhileReplaceAllRuns) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "x = x + 1\n";
    setText(text + "end");
    ed->placeCaret(0, 0);
    type("y");
    ed->placeCaret(0, 0);
    ASSERT_EQ(ed->replace("x", "w", 0, 1, 0), 1);
    zApp::instance().runIdleRound();
    ASSERT_TRUE(ed->replaceAllActive);
    ASSERT_TRUE(ed->busy);
    for (int id : {qCmdUndo, qCmdSelectAll, qCmdDelete, qCmdDeleteLine, qCmdRedo, qCmdCut, qCmdPaste, qCmdBlock,
                   qCmdFold, qCmdGoToTop})
        EXPECT_EQ(ed->doEditCommand(id), 1) << id;
    ed->updateEditMenu();
    for (int id : {qCmdUndo, qCmdSelectAll, qCmdDelete, qCmdCut, qCmdPaste, qCmdReplace})
        EXPECT_FALSE(site.menu[id]) << id;
    runReplaceAll();
    ASSERT_EQ(ed->lineCount(), 41);
    EXPECT_EQ(ed->lineText(1), "w = w + 1");
    EXPECT_EQ(ed->lineText(40), "end");
    ed->updateEditMenu();
    EXPECT_TRUE(site.menu[qCmdUndo]);
}

}  // namespace

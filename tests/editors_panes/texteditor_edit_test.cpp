// Typing, undo grouping and the two-stage undo, Tab, the undo depth, the
// modified state, find and Replace All on a real editor.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor_test_util.h"

namespace {

// Each test loads a text with setText, sends keys or calls the editor directly, then checks the
// resulting text, caret and undo state. The fixture owns the editor as ed, and gtest builds a new
// fixture for each test, so steps and folds do not carry over. Tests needing other limits or fold
// support replace ed, then size, show and focus the new one before typing. Replace All works in
// idle time, so its result can be checked only after runIdleUntilDone.
class EditTest : public EditorFixture, public ::testing::Test {
protected:
    // Idle rounds until Replace All has gone through the text; false, and a
    // failure at the caller's line, when it never ends.
    bool runIdleUntilDone(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        // The file and line defaults are evaluated where the helper is called, so they must stay
        // default arguments to name the calling test.
        return tavtest::idleRoundsUntil("Replace All ended", file, line, [this] { return !ed->replaceAllActive; });
    }
};

TEST_F(EditTest, TypingThenBackspacesAreTwoSteps) {
    setText("");
    type("abc");
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    EXPECT_EQ(text(), "a");
    EXPECT_EQ(caretCol(), 1);
    ed->undo();  // the caret is where the deleting ended: undone at once
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(caretCol(), 3);
    ed->undo();
    EXPECT_EQ(text(), "");
    EXPECT_EQ(caretCol(), 0);
    EXPECT_EQ(ed->canUndo(), 0);
    ed->redo();
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(caretCol(), 3);
}

TEST_F(EditTest, FirstUndoAfterMovingAwayOnlyComesBack) {
    std::string t;
    for (int i = 0; i < 40; ++i) t += "row\n";
    setText(t + "end");
    type("xyz");
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    // The view is still at the typed text here; the first undo has to bring back this scroll
    // position as well as the caret.
    const int top = ed->firstLine();
    ed->placeCaret(39, 2);
    EXPECT_NE(ed->firstLine(), top);
    // Only caret and view return: the text still reads "xrow", with both deletions in place. The
    // second undo restores "yz".
    ed->undo();
    EXPECT_EQ(text().substr(0, 4), "xrow");
    EXPECT_EQ(caretRow(), 0);
    EXPECT_EQ(caretCol(), 1);
    EXPECT_EQ(ed->firstLine(), top);
    ed->undo();
    EXPECT_EQ(text().substr(0, 6), "xyzrow");
    EXPECT_EQ(caretCol(), 3);
}

TEST_F(EditTest, NewLineJoinsTheRunAndTheNextLineStartsAStep) {
    setText("");
    type("ab");
    // Enter is stored in the step that holds "ab", so undoing "cd" leaves the line break and the
    // next undo removes both.
    key(Qt::Key_Return);
    type("cd");
    EXPECT_EQ(text(), "ab\ncd");
    ed->undo();
    EXPECT_EQ(text(), "ab\n");
    ed->undo();
    EXPECT_EQ(text(), "");
}

TEST_F(EditTest, TabInsertAndOverwrite) {
    setText("abcdefgh");
    ed->placeCaret(0, 5);
    // From column 5 three blanks are inserted, which brings the caret to column 8.
    key(Qt::Key_Tab);
    EXPECT_EQ(text(), "abcde   fgh");
    EXPECT_EQ(caretCol(), 8);
    key(Qt::Key_Insert);
    EXPECT_EQ(ed->isInsertMode(), 0);
    ed->placeCaret(0, 5);
    // In overwrite mode the same key moves from 5 to 8 and leaves the text alone, so the X typed
    // next replaces the f.
    key(Qt::Key_Tab);
    EXPECT_EQ(text(), "abcde   fgh");
    EXPECT_EQ(caretCol(), 8);
    type("X");
    EXPECT_EQ(text(), "abcde   Xgh");
    // Enter in overwrite mode moves to the next line without splitting.
    key(Qt::Key_Return);
    EXPECT_EQ(ed->lineCount(), 1);
    EXPECT_EQ(caretRow(), 1);
}

TEST_F(EditTest, BlankBeyondTheEndOnlyMoves) {
    setText("ab");
    ed->placeCaret(0, 2);
    // Blanks typed past the line end are not stored. The caret stands at column 4 of a
    // two-character line, and the gap is filled only when "c" arrives.
    type("  ");
    EXPECT_EQ(text(), "ab");
    EXPECT_EQ(caretCol(), 4);
    type("c");
    EXPECT_EQ(text(), "ab  c");
}

TEST_F(EditTest, DeleteJoinsAndShiftEnterOnTheLastRowBeeps) {
    setText("ab\ncd\n");
    ed->placeCaret(0, 2);
    key(Qt::Key_Delete);
    EXPECT_EQ(text(), "abcd\n");
    ed->placeCaret(1, 0);
    key(Qt::Key_Delete);  // an empty last line goes like Backspace
    EXPECT_EQ(text(), "abcd");
    // One line is left, so row 1 is the empty row after the text.
    ed->placeCaret(1, 0);
    const int beeps = zApp::instance().beepCount();
    key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(zApp::instance().beepCount(), beeps + 1);
}

TEST_F(EditTest, TwentySixStepsLeaveTwentyFive) {
    setText("");
    for (int i = 0; i < 26; ++i) {
        type("a");
        // Without closing the step, the 26 letters would join into one typing run.
        ed->closeUndoStep();
    }
    EXPECT_EQ(text(), std::string(26, 'a'));
    int undone = 0;
    // The bound of 40 ends the loop if undo stops making progress. Only undos that change the text
    // count, since one may just move the caret.
    while (ed->canUndo() && undone < 40) {
        const std::string before = text();
        ed->undo();
        if (text() != before) ++undone;
    }
    EXPECT_EQ(undone, 25);
    EXPECT_EQ(text(), "a");
}

TEST_F(EditTest, SavedUndoneAndTypedIsModified) {
    setText("");
    type("ab");
    ed->closeUndoStep();
    EXPECT_EQ(ed->isModified(), 1);
    ed->undoList.markA = ed->undoList.current;  // what a save does
    EXPECT_EQ(ed->isModified(), 0);
    ed->undo();
    EXPECT_EQ(ed->isModified(), 1);
    // "c" takes the place of the undone step, at the same depth as the saved one. Comparing depth
    // alone would report the text as saved, though "ab" can no longer be reached.
    type("c");
    EXPECT_EQ(ed->isModified(), 1);
    ed->undo();
    EXPECT_EQ(ed->isModified(), 1);
}

TEST_F(EditTest, BackwardFindEndsAtTheCaret) {
    setText("xxxxxxxxabcxxxxx");
    int line = 0, column = 10;
    // The match covers columns 8 to 10 and so ends at 11, past the start column 10. In the next
    // text it covers 7 to 9, ends exactly at 10 and is found.
    EXPECT_EQ(ed->findInText("abc", 0, 1, 1, line, column), 0);
    setText("xxxxxxxabcxxxxxx");
    // Both variables carry the start position in and the match out, so they are set again before
    // the second search.
    line = 0;
    column = 10;
    EXPECT_EQ(ed->findInText("abc", 0, 1, 1, line, column), 1);
    EXPECT_EQ(column, 7);
    ed->placeCaret(0, 10);
    EXPECT_EQ(ed->find("ABC", 0, 0, 1), 1);
    EXPECT_EQ(ed->selStartColumn, 7);
    EXPECT_EQ(ed->selEndColumn, 10);
    EXPECT_EQ(caretCol(), 7);
}

TEST_F(EditTest, WholeWord) {
    // Underscore and $ count as word characters, + does not. In "x$ab ab" the match at column 2 is
    // therefore passed over for the one at 5. The column is ignored when found is 0.
    struct Case {
        const char* text;
        int found;
        int column;
    } cases[] = {{"abc", 0, 0}, {"x_ab", 0, 0}, {"ab+c", 1, 0}, {"zz ab", 1, 3}, {"x$ab ab", 1, 5}};
    for (const Case& c : cases) {
        setText(c.text);
        int line = 0, column = 0;
        EXPECT_EQ(ed->findInText("ab", 1, 1, 0, line, column), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(column, c.column) << c.text;
        }
    }
}

// A fold-capable editor: blocks are runs of lines indented more than the
// line above.
class IndentBlocks : public qTextEditor {
public:
    using qTextEditor::qTextEditor;
    void findBlockAt(int& line, int& column, int& count) override {
        count = 0;
        auto indent = [this](int l) {
            const std::string t = lineText(l);
            // A line without a non-blank character gives -1, which is below any real indent and
            // ends the block.
            return int(t.find_first_not_of(' '));
        };
        const int base = indent(line);
        int n = 0;
        while (line + n + 1 < lineCount() && indent(line + n + 1) > base) ++n;
        count = n;
        column = 0;
    }
};

TEST_F(EditTest, FindInANestedFoldOpensBoth) {
    ed.reset();
    ed = std::make_unique<IndentBlocks>(nullptr, 0, 0, &font, nullptr);
    ed->setClientSize(400, 153);
    ed->show();
    focus();
    setText("a\n b\n  c\n  target\n d\ne");
    // The inner block is folded first, while its header is still visible.
    ed->toggleFold(1, 0);  // (1, 2)
    ed->toggleFold(0, 0);  // (0, 4)
    EXPECT_EQ(ed->foldList.foldCount, 2);
    // Six lines less the four hidden by the outer fold; the inner fold's two lines are among those
    // four and are not subtracted twice.
    EXPECT_EQ(ed->rowCount(), 2);
    ed->placeCaret(0, 0);
    EXPECT_EQ(ed->find("target", 0, 1, 0), 1);
    EXPECT_EQ(ed->foldList.foldCount, 0);
    EXPECT_EQ(ed->rowCount(), 6);
    EXPECT_EQ(ed->selStartLine, 3);
    EXPECT_EQ(ed->selStartColumn, 2);
    EXPECT_EQ(ed->selEndColumn, 8);
    // Typing on a folded header is refused with a message.
    ed->clearSelection();
    ed->toggleFold(0, 0);
    ed->placeCaret(0, 1);
    ui.clearRequests();
    type("z");
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].text, "Unfold block before editing");
    EXPECT_EQ(ui.requests()[0].caption, "Tavoret");
    EXPECT_EQ(ed->lineText(0), "a");
}

TEST_F(EditTest, ReplaceAllSkipsTooLongLinesAndUndoesAtOnce) {
    ed.reset();
    ed = std::make_unique<qTextEditor>(nullptr, 0, 10, &font, nullptr);
    ed->setClientSize(400, 153);
    ed->show();
    focus();
    setText("ab ab\nabababab\nxab");
    ed->placeCaret(0, 0);
    // A return of 1 means the replacing has started, not finished; the editor stays busy and
    // refuses typing with a beep.
    ASSERT_EQ(ed->replace("ab", "abc", 0, 1, 0), 1);
    EXPECT_EQ(ed->busy, 1);
    const int beeps = zApp::instance().beepCount();
    type("q");
    EXPECT_EQ(zApp::instance().beepCount(), beeps + 1);
    runIdleUntilDone();
    EXPECT_EQ(ed->busy, 0);
    // Line 2 would grow from 8 to 12 characters: its first matches are
    // replaced while they fit (8, 9, 10), the next one is skipped.
    EXPECT_EQ(text(), "abc abc\nabcabcabab\nxabc");
    EXPECT_FALSE(zApp::instance().hasIdleTask(&ed->idleTaskOn));
    // One undo takes back the replacements on all three lines, although they were made in idle
    // rounds.
    ed->undo();
    EXPECT_EQ(text(), "ab ab\nabababab\nxab");
    EXPECT_EQ(ed->replace("zz", "y", 0, 1, 0), 0);
}

TEST_F(EditTest, LimitsShowTheirMessages) {
    ed.reset();
    // At most two lines of five characters each.
    ed = std::make_unique<qTextEditor>(nullptr, 2, 5, &font, nullptr);
    ed->setClientSize(400, 153);
    ed->show();
    focus();
    setText("abcde");
    ed->placeCaret(0, 5);
    ui.clearRequests();
    type("f");
    ASSERT_FALSE(ui.requests().empty());
    EXPECT_EQ(ui.requests()[0].text, "Editor's line limit exceeded");
    EXPECT_EQ(text(), "abcde");
    // This Enter still fits, giving the second and last permitted line; the one after it would
    // need a third.
    key(Qt::Key_Return);
    ed->placeCaret(1, 0);
    ui.clearRequests();
    key(Qt::Key_Return);
    ASSERT_FALSE(ui.requests().empty());
    EXPECT_EQ(ui.requests()[0].text, "Editor's size limit exceeded");
    EXPECT_EQ(ed->lineCount(), 2);
}

}  // namespace

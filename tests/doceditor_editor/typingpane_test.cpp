// Typing on a real pane, offscreen, by QTest key events on its surface: a
// cleared document (style 0 Times New Roman 12 pt, black on white) whose
// body paragraph's bytes and caret are checked after every step - typing,
// bold over a selection with its undo and redo, a subscript choice, a tab,
// Backspace steps, Enter with Shift and Ctrl, a paragraph join, overwrite,
// number fields, typing while a long pass runs, and typing over a
// selection of three paragraphs.
#include <gtest/gtest.h>

#include <string>

#include "doceditor/editor/qdocattrcodes.h"
#include "doceditor/editor/qdocopcodes.h"
#include "docmodel/qparaformat.h"
#include "pane_fixture.h"
#include "platform/qt/zpane.h"
#include "tests/common/settle.h"
#include "tests/common/uirequests.h"
#include "tests/doceditor_editor/qtevents.h"

namespace {

class TypingPaneTest : public PaneTest {
protected:
    void SetUp() override {
        open(0);
        focus();
        applyInsertMode(1);
        b = body(0);
        ASSERT_TRUE(ed->placeCaretAt(b, 0));
    }
    std::string hex(int line) {
        std::string out;
        const int n = ed->lineLength(line);
        for (int i = 0; i < n; ++i) {
            char x[4];
            std::snprintf(x, sizeof x, "%02X", unsigned(uint8_t(ed->lineAt(line)->text[i])));
            if (!out.empty()) out += ' ';
            out += x;
        }
        return out;
    }
    std::string visible(int line) {
        std::string out;
        const std::string t(ed->lineAt(line)->text, ed->lineLength(line));
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] >= 1 && t[i] <= 5) i += 2;
            else out += t[i];
        }
        return out;
    }
    void type(const char* s) {
        testTypeText(*ed, s);
        runIdle();
    }
    void press(TestTypeKey k, int mods = 0) {
        testTypeKey(*ed, k, mods);
        runIdle();
    }
    void key(TestKey k, int mods = 0) {
        testKey(*ed, k, mods);
        runIdle();
    }
    int caret() const { return ed->caretInfo.caretChar; }
    int beeps() const { return tavBeeps(ui); }
    int b = 0;
};

TEST_F(TypingPaneTest, TypingBoldSubscriptAndTab) {
    const qStyleAttr& normal = ed->docInfo.styleTable.style(0);
    ASSERT_EQ(ed->docInfo.fontTable.item(normal.chars.fontIndex).name, "Times New Roman");
    ASSERT_EQ(normal.chars.size, 12);
    type("abcdefg");
    EXPECT_EQ(hex(b), "61 62 63 64 65 66 67");
    EXPECT_EQ(caret(), 7);
    key(TestKey::Home);
    key(TestKey::Right);
    key(TestKey::Right);
    for (int i = 0; i < 3; ++i) key(TestKey::Right, TEST_SHIFT);
    EXPECT_EQ(caret(), 5);
    ed->toggleBold(1);
    runIdle();
    EXPECT_EQ(hex(b), "61 62 03 DF 00 63 64 65 03 FF 00 66 67");
    EXPECT_EQ(ed->formatBarState[BAR_BOLD], 1);
    const int32_t current = ed->selUndo.current;
    ed->toggleBold(1);
    runIdle();
    EXPECT_EQ(hex(b), "61 62 03 DF 00 63 64 65 03 FF 00 66 67");
    EXPECT_EQ(ed->selUndo.current, current);
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(hex(b), "61 62 63 64 65 66 67");
    EXPECT_EQ(redo(), 1);
    EXPECT_EQ(hex(b), "61 62 03 DF 00 63 64 65 03 FF 00 66 67");
    key(TestKey::End);
    EXPECT_EQ(caret(), 13);
    qDocEditor::qCharFormatChoice sub;
    sub.vpos = 2;
    sub.subscriptOffset = 3;
    ed->formatCharacterApply(sub);
    type("x");
    EXPECT_EQ(hex(b), "61 62 03 DF 00 63 64 65 03 FF 00 66 67 04 92 00 78");
    EXPECT_EQ(caret(), 17);
    testTypeKey(*ed, TestTypeKey::Tab);
    EXPECT_EQ(hex(b), "61 62 03 DF 00 63 64 65 03 FF 00 66 67 04 92 00 78 09 20 20 20 20 00");
    EXPECT_EQ(caret(), 23);
    runIdle();
    EXPECT_EQ(beeps(), 0);
}

TEST_F(TypingPaneTest, BackspaceStepsAndAMovedCaret) {
    type("abc");
    press(TestTypeKey::Backspace);
    press(TestTypeKey::Backspace);
    EXPECT_EQ(hex(b), "61");
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(hex(b), "61 62 63");
    EXPECT_EQ(caret(), 3);
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(hex(b), "");
    // A word, then a click elsewhere: the first Undo only brings the caret
    // back.
    type("one two");
    key(TestKey::Home);
    EXPECT_EQ(caret(), 0);
    EXPECT_EQ(undo(), 0);
    EXPECT_EQ(caret(), 7);
    EXPECT_EQ(visible(b), "one two");
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(hex(b), "");
}

TEST_F(TypingPaneTest, EnterKeys) {
    type("a");
    press(TestTypeKey::Return, TEST_SHIFT);
    EXPECT_EQ(hex(b), "61 0D");
    press(TestTypeKey::Return, TEST_CTRL);
    EXPECT_EQ(hex(b), "61 0D 0C");
    press(TestTypeKey::Return, TEST_SHIFT | TEST_CTRL);
    EXPECT_EQ(hex(b), "61 0D 0C 0D");
    // Enter at the end of a MainTitle paragraph: an empty Normal one.
    ed->paraSpec(b)->styleIndex = 1;
    press(TestTypeKey::Return);
    EXPECT_EQ(ed->caretInfo.caretPara, b + 1);
    EXPECT_EQ(ed->paraSpec(b + 1)->styleIndex, 0);
    // Inside, the tail keeps MainTitle.
    // Backspace there joins: the title takes the empty one's style.
    press(TestTypeKey::Backspace);
    EXPECT_EQ(ed->caretInfo.caretPara, b);
    EXPECT_EQ(ed->paraSpec(b)->styleIndex, 0);
    ed->paraSpec(b)->styleIndex = 1;
    ASSERT_TRUE(ed->placeCaretAt(b, 1));
    press(TestTypeKey::Return);
    EXPECT_EQ(hex(b), "61");
    EXPECT_EQ(hex(b + 1), "0D 0C 0D");
    EXPECT_EQ(ed->paraSpec(b + 1)->styleIndex, 1);
    // Backspace at a paragraph's start: the second's style; Undo gives
    // the first's back.
    ed->paraSpec(b)->styleIndex = 2;
    ASSERT_TRUE(ed->placeCaretAt(b + 1, 0));
    press(TestTypeKey::Backspace);
    EXPECT_EQ(hex(b), "61 0D 0C 0D");
    EXPECT_EQ(ed->paraSpec(b)->styleIndex, 1);
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(ed->paraSpec(b)->styleIndex, 2);
    EXPECT_EQ(hex(b + 1), "0D 0C 0D");
}

TEST_F(TypingPaneTest, OverwriteAndNumberFields) {
    type("xyz");
    key(TestKey::Home);
    key(TestKey::Insert);
    EXPECT_EQ(docInsertMode(), 0);
    type("pq");
    EXPECT_EQ(hex(b), "70 71 7A");
    key(TestKey::Insert);
    EXPECT_EQ(docInsertMode(), 1);
    // Right before a field overwrite deletes nothing.
    ed->suspendRecording();
    const std::string field("\x0F_\x00", 3);
    ASSERT_TRUE(ed->insertChars(b, 3, field.data(), 3));
    ed->resumeRecording();
    ed->relayoutSection(DOC_SECTION_BODY);
    runIdle();
    ASSERT_TRUE(ed->placeCaretAt(b, 2));
    key(TestKey::Insert);
    type("r");
    EXPECT_EQ(hex(b), "70 71 72 0F 5F 00");
    key(TestKey::Insert);
    // The caret in the field "_": five digits typed keep four, one beep.
    ed->caretInfo.caretChar = 4;
    ed->caretInfo.typingMode = 3;
    ed->caretInfo.caretFieldCode = 0x0F;
    const int before = beeps();
    type("12345");
    EXPECT_EQ(hex(b), "70 71 72 0F 31 32 33 34 00");
    EXPECT_EQ(beeps(), before + 1);
    // A non-digit at the field's end goes after it.
    type("w");
    EXPECT_EQ(hex(b), "70 71 72 0F 31 32 33 34 00 77");
}

TEST_F(TypingPaneTest, DeleteWalksThroughAField) {
    ed->suspendRecording();
    const std::string field("\x0F" "12\x00" "z", 5);
    ASSERT_TRUE(ed->insertChars(b, 0, field.data(), int(field.size())));
    ed->resumeRecording();
    ed->relayoutSection(DOC_SECTION_BODY);
    runIdle();
    ASSERT_TRUE(ed->placeCaretAt(b, 0));
    key(TestKey::Delete);
    EXPECT_EQ(hex(b), "0F 32 00 7A");
    key(TestKey::Delete);
    EXPECT_EQ(hex(b), "0F 5F 00 7A");
    key(TestKey::Delete);
    EXPECT_EQ(hex(b), "7A");
}

TEST_F(TypingPaneTest, TypedWhileAThousandPagePassRuns) {
    // A thousand pages of paragraphs after the first.
    std::string line(400, 'w');
    for (std::size_t i = 9; i < line.size(); i += 10) line[i] = ' ';
    ed->suspendRecording();
    for (int i = 1; i <= 12000; ++i) ASSERT_TRUE(ed->insertLine(b + i, line.data(), int(line.size())));
    ed->resumeRecording();
    ASSERT_TRUE(ed->placeCaretAt(b, 0));
    ASSERT_EQ(ed->lineLength(b), 0) << ed->lineCount() << " " << b;
    // The new paragraphs laid out from the first: a pass over every page.
    ed->relayoutFromPara(b + 1, b + 12000);
    ASSERT_TRUE(ed->isBusy());
    std::string typed;
    const int beepsBefore = beeps();
    for (int i = 0; i < 200; ++i) {
        const char c[2] = {char('a' + i % 26), 0};
        typed += c[0];
        testTypeText(*ed, c);
        if (i % 50 == 10) {
            testTypeKey(*ed, TestTypeKey::Backspace);
            testKey(*ed, TestKey::Delete);
        }
        ed->idleStep();  // the pass goes on meanwhile
    }
    runIdle();
    EXPECT_GE(ed->pages.pageCount, 1000);
    EXPECT_EQ(std::string(ed->lineAt(b)->text, ed->lineLength(b)), typed);
    EXPECT_EQ(beeps(), beepsBefore);
}

TEST_F(TypingPaneTest, TypingOverThreeParagraphs) {
    type("alpha");
    press(TestTypeKey::Return);
    type("beta");
    press(TestTypeKey::Return);
    type("gamma");
    ed->paraSpec(b)->styleIndex = 1;
    ASSERT_TRUE(ed->placeCaretAt(b, 2));
    ed->anchorSelection();
    ASSERT_TRUE(ed->placeCaretAt(b + 2, 3));
    ed->setMovingEnd();
    ed->updateSelection();
    ASSERT_FALSE(ed->selInfo.empty());
    type("X");
    EXPECT_EQ(visible(b), "alXma");
    EXPECT_FALSE(ed->paraSpec(b + 1));
    EXPECT_EQ(ed->paraSpec(b)->styleIndex, 1);
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(visible(b), "alma");
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(visible(b), "alpha");
    EXPECT_EQ(visible(b + 2), "gamma");
}

TEST_F(TypingPaneTest, RightButtonAndF12OpenTheFieldPopup) {
    // Past the pane's first-click guard.
    tavWaitOutFirstClickGuard(*ed);
    ui.answerMenu(-1);
    testRightClick(*ed, 200, 150);
    ui.answerMenu(-1);
    press(TestTypeKey::F12);
    int menus = 0;
    for (const qUIRequest& r : ui.requests())
        if (r.kind == qUIRequestKind::Menu) {
            if (menus == 0) {
                EXPECT_EQ(r.x, 150);
                EXPECT_EQ(r.y, 100);
                // The point is in the pane's own client area, so the pane
                // must own the menu: mapped from any other window, the menu
                // opened far from the pointer.
                EXPECT_EQ(r.owner, static_cast<qWindow*>(ed.get()));
            } else {
                EXPECT_EQ(r.x, 0);
            }
            ++menus;
        }
    EXPECT_EQ(menus, 2);
}

}  // namespace

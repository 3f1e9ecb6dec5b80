// Typing and deletion at the caret through the editor's entry points: the
// bytes of the body paragraph and the caret after every step, the undo
// steps typing and deletion form, paragraph ends and joins, overwrite,
// number fields, and characters typed while layout is pending.
#include <gtest/gtest.h>

#include <string>

#include "doceditor/editor/qdocattrcodes.h"
#include "doceditor/editor/qdocopcodes.h"
#include "docedit_fixture.h"
#include "docmodel/qparaformat.h"

namespace {

class TypingTest : public DocEditTest {
protected:
    void SetUp() override {
        DocEditTest::SetUp();
        applyInsertMode(1);
        settle();
    }
    void type(const std::string& s) {
        for (char c : s) {
            ASSERT_EQ(ed->typeChar(uint8_t(c)), 1) << c;
            settle();
        }
    }
    void del(int key, int expect = 1) {
        EXPECT_EQ(ed->deleteAtCaretWhenReady(key), expect);
        settle();
    }
    int caret() const { return ed->caretInfo.caretChar; }
    // Undo as the command does, then the deferred work.
    int undo() {
        int r = ed->undo(0);
        settle();
        return r;
    }
    int redo() {
        int r = ed->redo(0);
        settle();
        return r;
    }
};

TEST_F(TypingTest, TypedTextFormattedAndSubscripted) {
    type("abcdefg");
    EXPECT_EQ(hex(body), "61 62 63 64 65 66 67");
    EXPECT_EQ(caret(), 7);
    // Bold over c..e, then undo and redo, one step each.
    qCharAttr bold = plain();
    bold.styleBits = mergeStyleBits(bold.styleBits, 0xDA, CAM_BOLD);
    int32_t end = 5;
    ed->applyCharAttrsToRange(body, 2, body, end, bold, CAM_BOLD);
    settle();
    EXPECT_EQ(hex(body), "61 62 03 DF 00 63 64 65 03 FF 00 66 67");
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(hex(body), "61 62 63 64 65 66 67");
    EXPECT_EQ(redo(), 1);
    EXPECT_EQ(hex(body), "61 62 03 DF 00 63 64 65 03 FF 00 66 67");
    // End, the bar set to subscript 3 pt, "x".
    caretAt(body, ed->lineLength(body));
    ed->syncCharState(ed->attrsBefore(body, ed->lineLength(body)));
    ed->formatBarState[BAR_SUBSCRIPT] = 1;
    ed->formatBarState[BAR_SUBSCRIPT_OFFSET] = 3;
    type("x");
    EXPECT_EQ(hex(body), "61 62 03 DF 00 63 64 65 03 FF 00 66 67 04 92 00 78");
    EXPECT_EQ(caret(), 17);
    // A tab is its six-byte element, whatever came with it.
    ASSERT_EQ(ed->typeText("\tzz", 3), 1);
    EXPECT_EQ(hex(body), "61 62 03 DF 00 63 64 65 03 FF 00 66 67 04 92 00 78 09 20 20 20 20 00");
    EXPECT_EQ(caret(), 23);
}

TEST_F(TypingTest, TypingInBoldInsidePlainTextBracketsIt) {
    type("ab");
    caretAt(body, 1);
    ed->syncCharState(plain());
    ed->formatBarState[BAR_BOLD] = 1;
    type("XYZ");
    EXPECT_EQ(hex(body), "61 03 DF 00 58 59 5A 03 FF 00 62");
    // Typing with the attributes in force adds no code.
    caretAt(body, 0);
    ed->syncCharState(plain());
    type("q");
    EXPECT_EQ(hex(body), "71 61 03 DF 00 58 59 5A 03 FF 00 62");
}

TEST_F(TypingTest, TypingAndDeletingAreSeparateSteps) {
    type("abc");
    del(8);
    del(8);
    EXPECT_EQ(hex(body), "61");
    EXPECT_EQ(caret(), 1);
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(hex(body), "61 62 63");
    EXPECT_EQ(caret(), 3);
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(hex(body), "");
    EXPECT_EQ(undo(), 0);
}

TEST_F(TypingTest, AfterTheCaretMovedTheFirstUndoOnlyBringsItBack) {
    type("word ");
    // A plain caret move.
    caretAt(body, 2);
    EXPECT_EQ(undo(), 0);
    EXPECT_EQ(caret(), 5);
    EXPECT_EQ(hex(body), "77 6F 72 64 20");
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(hex(body), "");
}

TEST_F(TypingTest, EnterAndBackspaceAtParagraphEnds) {
    // A MainTitle paragraph: Enter at its end gives an empty Normal one.
    type("Title");
    ed->paraSpec(body)->styleIndex = 1;
    type("\n");
    EXPECT_EQ(ed->caretInfo.caretPara, body + 1);
    EXPECT_EQ(caret(), 0);
    EXPECT_EQ(ed->paraSpec(body + 1)->styleIndex, 0);
    // Inside, the tail keeps MainTitle.
    caretAt(body, 2);
    type("\n");
    EXPECT_EQ(hex(body), "54 69");
    EXPECT_EQ(hex(body + 1), "74 6C 65");
    EXPECT_EQ(ed->paraSpec(body + 1)->styleIndex, 1);
    // Backspace at the start of a Normal paragraph after a MainTitle one:
    // the joined paragraph takes the second's style; Undo gives it back.
    caretAt(body + 2, 0);
    type("n");
    caretAt(body + 1, ed->lineLength(body + 1));
    caretAt(body + 2, 0);
    del(8);
    EXPECT_EQ(hex(body + 1), "74 6C 65 6E");
    EXPECT_EQ(ed->paraSpec(body + 1)->styleIndex, 0);
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(hex(body + 1), "74 6C 65");
    EXPECT_EQ(ed->paraSpec(body + 1)->styleIndex, 1);
    EXPECT_EQ(hex(body + 2), "6E");
}

TEST_F(TypingTest, BreaksAreSingleBytes) {
    type("a");
    type("\r");
    type("\f");
    EXPECT_EQ(hex(body), "61 0D 0C");
}

TEST_F(TypingTest, OverwriteStopsBeforeFields) {
    put(body, "xyz");
    applyInsertMode(0);
    caretAt(body, 0);
    type("pq");
    EXPECT_EQ(hex(body), "70 71 7A");
    // Right before a field nothing is deleted.
    SetUp();
    put(body, std::string("\x0F" "5\x00", 3) + "z");
    applyInsertMode(0);
    caretAt(body, 0);
    type("a");
    EXPECT_EQ(hex(body), "61 0F 35 00 7A");
    applyInsertMode(1);
}

TEST_F(TypingTest, NumberFieldsTakeFourDigits) {
    put(body, std::string("\x0F_\x00", 3));
    // The caret inside the field, on its placeholder.
    caretAt(body, 1);
    ed->caretInfo.typingMode = 3;
    ed->caretInfo.caretFieldCode = 0x0F;
    for (char c : std::string("1234")) {
        ASSERT_EQ(ed->typeChar(c), 1);
        settle();
    }
    EXPECT_EQ(ed->typeChar('5'), 0);  // refused: the caller beeps once
    settle();
    EXPECT_EQ(hex(body), "0F 31 32 33 34 00");
    // A non-digit at the field's end goes after it.
    EXPECT_EQ(caret(), 5);
    ASSERT_EQ(ed->typeChar('a'), 1);
    settle();
    EXPECT_EQ(hex(body), "0F 31 32 33 34 00 61");
}

TEST_F(TypingTest, DeleteWalksIntoANumberField) {
    put(body, std::string("\x0F" "12\x00", 4));
    caretAt(body, 0);
    del(14);
    EXPECT_EQ(hex(body), "0F 32 00");
    EXPECT_EQ(ed->caretInfo.typingMode, 3);
    del(14);
    EXPECT_EQ(hex(body), "0F 5F 00");
    del(14);
    EXPECT_EQ(hex(body), "");
}

TEST_F(TypingTest, DeleteAtTheLastParagraphsEnd) {
    type("ab");
    del(14, 0);
    EXPECT_EQ(hex(body), "61 62");
}

TEST_F(TypingTest, CharactersTypedWhileBusyAppearInOrder) {
    type("a");
    // A long pass pending: characters queue, deletions do nothing.
    ed->relayoutSection(DOC_SECTION_BODY);
    ASSERT_TRUE(ed->isBusy());
    std::string typed;
    for (int i = 0; i < 200; ++i) {
        const char c = char('a' + i % 26);
        typed += c;
        ASSERT_EQ(ed->typeChar(c), 1);
        if (i == 100) {
            EXPECT_EQ(ed->deleteAtCaretWhenReady(8), 1);
            EXPECT_EQ(ed->deleteAtCaretWhenReady(14), 1);
        }
    }
    settle();
    EXPECT_EQ(std::string(ed->lineAt(body)->text, ed->lineLength(body)), "a" + typed);
}

}  // namespace

namespace {

// Characters typed while the editor is busy wait in its queue; clearing
// the document drops them with the rest of the queued work, so none of
// them lands in the cleared document.
TEST_F(TypingTest, ClearDropsWhatWasTypedWhileBusy) {
    type("ab");
    ed->relayoutAll(0);
    ASSERT_TRUE(ed->isBusy());
    for (char c : std::string("xyz")) ASSERT_EQ(ed->typeChar(uint8_t(c)), 1);
    ASSERT_NE(ed->charQueue.head, nullptr);
    ed->clear();
    settle();
    ASSERT_EQ(ed->lineCount(), 14);
    for (int line = 0; line < 14; ++line) EXPECT_EQ(ed->lineLength(line), 0) << line;
    EXPECT_EQ(ed->charQueue.head, nullptr);
    // Typing goes on in the cleared document.
    ed->caretInfo.caretPara = ed->bodyStart();
    type("c");
    EXPECT_EQ(hex(ed->bodyStart()), "63");
}

}  // namespace

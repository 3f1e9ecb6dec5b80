// Deleting a selected range: inside one paragraph with its attribute
// transitions, across paragraphs (the start's formatting kept), a whole
// section (one empty paragraph stays), and typing over a selection as two
// undo steps.
#include <gtest/gtest.h>

#include <string>

#include "doceditor/editor/qdocopcodes.h"
#include "docedit_fixture.h"
#include "docmodel/qparaformat.h"

namespace {

// Fills the body with known paragraphs, deletes a selected range and compares the text that
// remains, either as raw bytes or with the attribute codes left out. The first body paragraph is
// line body and the others follow as body + n. Edits are followed by settle() before anything is
// checked, and undo then has to bring back texts, paragraph count and styles.
class DeleteTest : public DocEditTest {
protected:
    void SetUp() override {
        DocEditTest::SetUp();
        settle();
    }
    // Body paragraphs with these texts (the first one exists already).
    void paragraphs(std::initializer_list<std::string> texts) {
        // Filling is kept out of the undo record, so that the first undo in a test takes back the
        // deletion and not the setup.
        ed->suspendRecording();
        int i = 0;
        for (const std::string& t : texts) {
            if (i == 0) ed->insertChars(body, 0, t.data(), int(t.size()));
            else ed->insertLineAfter(body + i - 1, t.data(), int(t.size()));
            ++i;
        }
        ed->resumeRecording();
        settle();
    }
    void select(int sp, int sc, int ep, int ec) { selectRange(sp, sc, ep, ec); }
    int bodyParagraphs() {
        int n = 0;
        while (ed->paraSpec(body + n)) ++n;
        return n;
    }
    // The length is passed explicitly because attribute codes contain zero bytes, which would end
    // a C string early.
    std::string text(int line) { return std::string(ed->lineAt(line)->text, ed->lineLength(line)); }
    // The text without its attribute codes.
    std::string visible(int line) {
        const std::string t = text(line);
        std::string out;
        for (std::size_t i = 0; i < t.size(); ++i) {
            // A code is three bytes: one from 1 to 5, a value and a zero. Adding 2 here and 1 in
            // the loop skips all three, so 61 03 DF 00 64 gives "ad".
            if (t[i] >= 1 && t[i] <= 5) i += 2;
            else out += t[i];
        }
        return out;
    }
};

TEST_F(DeleteTest, InsideOneParagraphTheTextAfterKeepsItsLook) {
    paragraphs({"ab" + std::string("\x03\xDF\x00", 3) + "cd" + std::string("\x03\xFF\x00", 3) + "ef"});
    // The codes count as characters: b is at 1, the bold code at 2 to 4, c at 5 and d at 6. The
    // range therefore takes the code that makes d bold, and the deletion has to leave such a code
    // in front of d.
    select(body, 1, body, 6);
    ed->deleteSelection();
    settle();
    EXPECT_EQ(hex(body), "61 03 DF 00 64 03 FF 00 65 66");
    EXPECT_EQ(ed->caretInfo.caretChar, 1);
    EXPECT_EQ(ed->selectionEmpty, 1);
    ASSERT_EQ(ed->undo(0), 1);
    settle();
    EXPECT_EQ(hex(body), "61 62 03 DF 00 63 64 03 FF 00 65 66");
}

TEST_F(DeleteTest, FromTheMiddleOfOneParagraphToTheStartOfAnother) {
    paragraphs({"one", "two2", "three", "four", "five"});
    ed->paraSpec(body + 1)->styleIndex = 1;
    ed->paraSpec(body + 4)->styleIndex = 2;
    // Leaves "tw" of the second paragraph and all of "five", which join into one. Three of the
    // five paragraph ends would be too many to keep, so two paragraphs remain.
    select(body + 1, 2, body + 4, 0);
    ed->deleteSelection();
    settle();
    EXPECT_EQ(bodyParagraphs(), 2);
    // The joined text keeps its look by codes, in paragraph 2's style.
    EXPECT_EQ(visible(body + 1), "twfive");
    EXPECT_EQ(ed->paraSpec(body + 1)->styleIndex, 1);
    EXPECT_EQ(ed->caretInfo.caretPara, body + 1);
    EXPECT_EQ(ed->caretInfo.caretChar, 2);
    ASSERT_EQ(ed->undo(0), 1);
    settle();
    EXPECT_EQ(bodyParagraphs(), 5);
    EXPECT_EQ(text(body + 1), "two2");
    EXPECT_EQ(text(body + 4), "five");
    EXPECT_EQ(ed->paraSpec(body + 4)->styleIndex, 2);
}

TEST_F(DeleteTest, AWholeSectionLeavesOneEmptyParagraph) {
    paragraphs({"one", "two", "three"});
    // "three" has 5 characters, so 6 is length + 1 and takes in the paragraph's end as well.
    select(body, 0, body + 2, 6);
    ed->deleteSelection();
    settle();
    EXPECT_EQ(bodyParagraphs(), 1);
    EXPECT_EQ(hex(body), "");
    ASSERT_EQ(ed->undo(0), 1);
    settle();
    EXPECT_EQ(bodyParagraphs(), 3);
    EXPECT_EQ(text(body + 2), "three");
}

TEST_F(DeleteTest, TypingOverASelectionOfThreeParagraphs) {
    paragraphs({"alpha", "beta", "gamma"});
    ed->paraSpec(body)->styleIndex = 1;
    select(body, 2, body + 2, 3);
    ASSERT_EQ(ed->typeChar('X'), 1);
    settle();
    EXPECT_EQ(bodyParagraphs(), 1);
    // "al" of "alpha" and "ma" of "gamma" remain around the typed X. The first undo removes only
    // the X, and the second brings back the deleted range.
    EXPECT_EQ(visible(body), "alXma");
    EXPECT_EQ(ed->paraSpec(body)->styleIndex, 1);
    ASSERT_EQ(ed->undo(0), 1);
    settle();
    EXPECT_EQ(visible(body), "alma");
    ASSERT_EQ(ed->undo(0), 1);
    settle();
    EXPECT_EQ(bodyParagraphs(), 3);
    EXPECT_EQ(text(body), "alpha");
    EXPECT_EQ(text(body + 2), "gamma");
}

TEST_F(DeleteTest, BackspaceOnASelectionDeletesIt) {
    paragraphs({"abcdef"});
    select(body, 1, body, 4);
    // Only the range 1 to 4, "bcd", goes. The a before it stays, although a backspace without a
    // selection would work on the character before the caret.
    EXPECT_EQ(ed->deleteAtCaret(8), 1);
    settle();
    EXPECT_EQ(text(body), "aef");
}

}  // namespace

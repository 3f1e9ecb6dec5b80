// Formatting of ranges: the rewrite of a paragraph's attribute codes for
// the cases that matter (codes at the start, inside and at the end of the
// range, partial style-byte masks, empty paragraphs, a range ending at a
// paragraph start), each application one undo step.
#include <gtest/gtest.h>

#include <string>

#include "doceditor/editor/qdocattrcodes.h"
#include "doceditor/editor/qdocopcodes.h"
#include "docedit_fixture.h"
#include "docmodel/qparaformat.h"

namespace {

// Checks how applyCharAttrsToRange rewrites a paragraph: put fills the body paragraph, the call
// changes its attribute codes and hex gives the stored bytes to compare. Positions count stored
// bytes, codes included, and a code takes three, so a range end moves when a code goes in before
// it. The attributes come from with, which changes the style bits named by the mask and leaves the
// others plain. The last test skips the text and looks at the operation queue alone.
class FormatTest : public DocEditTest {
protected:
    qCharAttr with(int mask, uint8_t styleBits, int font = -1) {
        qCharAttr a = plain();
        a.styleBits = mergeStyleBits(a.styleBits, styleBits, mask);
        if (font >= 0) a.fontIndex = uint8_t(font);
        return a;
    }
    std::string apply(const std::string& text, int from, int to, const qCharAttr& attrs, int mask) {
        put(body, text);
        // The call takes the end by reference and moves it past the codes it adds, so it needs a
        // variable.
        int32_t end = to;
        ed->applyCharAttrsToRange(body, from, body, end, attrs, mask);
        return hex(body);
    }
};

// Style byte values against Normal (all three off, 0xEA).
constexpr uint8_t kBoldOn = 0xDA;
// Each state takes two bits: 01 on, 10 off, 11 the style's own value. 0xE6 is 11 10 01 10, so bold
// off, italic on, underline off. A code for bold alone is DF, for italic alone F7, for both D7.
constexpr uint8_t kItalicOn = 0xE6;

TEST_F(FormatTest, TableOfRewrites) {
    struct Case {
        const char* what;
        std::string text;
        int from, to, mask;
        uint8_t bits;
        int font;
        const char* bytes;
    };
    // The length is given because a code ends in a zero byte, where a plain string constructor
    // would stop and lose it.
    const std::string boldCode("\x03\xDF\x00", 3), plainCode("\x03\xFF\x00", 3);
    const std::string font5("\x01\x25\x00", 3), fontInherit("\x01\xFF\x00", 3);
    // In the italic row the range 0 to 6 holds a, the bold code and bc. F7 goes in front, the
    // inner DF becomes D7 so that bold survives, and no restoring code follows at the paragraph's
    // end.
    const Case cases[] = {
        {"bold in the middle", "abcdefg", 2, 5, CAM_BOLD, kBoldOn, -1,
         "61 62 03 DF 00 63 64 65 03 FF 00 66 67"},
        {"to the paragraph end: no restoring code", "abcdefg", 2, 7, CAM_BOLD, kBoldOn, -1,
         "61 62 03 DF 00 63 64 65 66 67"},
        {"the font in effect before deletes the code at the start", "ab" + font5 + "cd" + fontInherit + "ef", 2, 7,
         CAM_FONT, 0, 0, "61 62 63 64 65 66"},
        {"italic keeps the bold of codes inside", "a" + boldCode + "bc", 0, 6, CAM_ITALIC, kItalicOn, -1,
         "03 F7 00 61 03 D7 00 62 63"},
        {"bold over a bold run merges the codes away", "ab" + boldCode + "cd" + plainCode + "ef", 0, 14, CAM_BOLD,
         kBoldOn, -1, "03 DF 00 61 62 63 64 65 66"},
        {"an empty range changes nothing", "abc", 1, 1, CAM_BOLD, kBoldOn, -1, "61 62 63"},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(apply(c.text, c.from, c.to, with(c.mask, c.bits, c.font), c.mask), c.bytes) << c.what;
    }
}

TEST_F(FormatTest, TheSameBoldAgainChangesNothingAndAddsNoStep) {
    put(body, "abcdefg");
    int32_t end = 5;
    ed->applyCharAttrsToRange(body, 2, body, end, with(CAM_BOLD, kBoldOn), CAM_BOLD);
    const std::string once = hex(body);
    const int32_t current = ed->selUndo.current;
    end = 5 + 3;
    ed->applyCharAttrsToRange(body, 2, body, end, with(CAM_BOLD, kBoldOn), CAM_BOLD);
    EXPECT_EQ(hex(body), once);
    EXPECT_EQ(ed->selUndo.current, current);
}

TEST_F(FormatTest, AnEndAtCharacterZeroLeavesThatParagraphAlone) {
    ASSERT_TRUE(ed->insertLineAfter(body, "xyz", 3));
    put(body, "abc");
    int32_t end = 0;
    ed->applyCharAttrsToRange(body, 0, body + 1, end, with(CAM_BOLD, kBoldOn), CAM_BOLD);
    EXPECT_EQ(hex(body), "03 DF 00 61 62 63");
    EXPECT_EQ(hex(body + 1), "78 79 7A");
}

TEST_F(FormatTest, AnEmptyParagraphTakesAllFiveValuesAsItsDefaults) {
    // Recording is off while the second paragraph goes in, so the undo below has just the
    // formatting to take back.
    ed->suspendRecording();
    ASSERT_TRUE(ed->insertLineAfter(body, "xyz", 3));
    ed->resumeRecording();
    qCharAttr a = with(CAM_BOLD, kBoldOn);
    a.size = 20;  // outside the mask, taken all the same
    int32_t end = 2;
    ed->applyCharAttrsToRange(body, 0, body + 1, end, a, CAM_BOLD);
    EXPECT_EQ(ed->paraSpec(body)->chars, a);
    EXPECT_EQ(hex(body + 1), "03 DF 00 78 79 03 FF 00 7A");
    // One step takes both back.
    ASSERT_TRUE(ed->undo(1));
    EXPECT_EQ(ed->paraSpec(body)->chars.size, CHAR_INHERIT);
    EXPECT_EQ(hex(body + 1), "78 79 7A");
}

TEST_F(FormatTest, ApplyingIsOneUndoStep) {
    put(body, "abcdefg");
    int32_t end = 5;
    ed->applyCharAttrsToRange(body, 2, body, end, with(CAM_BOLD, kBoldOn), CAM_BOLD);
    // The end moves from 5 to 8 for the code before c; the restoring code stands behind the end
    // and is not counted.
    EXPECT_EQ(end, 8);
    ASSERT_TRUE(ed->canUndo());
    ASSERT_EQ(ed->undo(1), 1);
    EXPECT_EQ(hex(body), "61 62 63 64 65 66 67");
    EXPECT_FALSE(ed->canUndo());
    ASSERT_EQ(ed->redo(1), 1);
    EXPECT_EQ(hex(body), "61 62 03 DF 00 63 64 65 03 FF 00 66 67");
}

TEST_F(FormatTest, CharacterFormatsAskedWhileBusyBecomeOneOperation) {
    settle();
    ed->queueOp(DOP_CHAR_FORMAT, CAM_BOLD, 0);
    ed->queueOp(DOP_CHAR_FORMAT, CAM_ITALIC, 0);
    int32_t code = 0, first = 0, second = 0;
    ASSERT_TRUE(ed->opQueue.pop(code, first, second));
    EXPECT_EQ(code, DOP_CHAR_FORMAT);
    // The second request joins the waiting one: its mask bits are added to those already there.
    EXPECT_EQ(first, CAM_BOLD | CAM_ITALIC);
    EXPECT_TRUE(ed->opQueue.isEmpty());
}

}  // namespace

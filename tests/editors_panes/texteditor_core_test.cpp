// The text editor's construction, limits, fonts, keys and mouse on a real
// widget offscreen: text, caret and selection checked after every step.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "editor_test_util.h"
#include "platform/qt/zcaret.h"

namespace {

// Drives qTextEditor with real Qt key, mouse and input-method events and reads text, caret and
// selection back from its members. The construction tests build their own editors with chosen
// limits, margins, fonts and colours; the others work on the editor the fixture holds in ed,
// usually by setting a text, placing the caret, sending input and comparing. Where the stock
// editor does not fit, ed is replaced, once for a short line limit and in MarkTest for a subclass
// with line prefixes. Beeps are counted on the application-wide zApp object, so they are compared
// with a count taken just before.
class CoreTest : public EditorFixture, public ::testing::Test {};

// Zero and values above the maximum both end at the maximum, while values up to it are kept as
// given. A negative line count or length sets an error flag instead.
TEST(TextEditorConstruction, Limits) {
    // Locals are destroyed in reverse order, so the application object, declared first, outlives
    // the font and the editors that depend on it.
    AppFirst app;
    zFont font("Courier New", -13);
    struct Case {
        int32_t lines, length;
        int32_t flags, wantLines, wantLength;
    } cases[] = {
        {0, 0, 0, 0x7fffff9b, 32667},
        {0x7fffff9a, 32666, 0, 0x7fffff9a, 32666},
        {0x7fffff9b, 32667, 0, 0x7fffff9b, 32667},
        {0x7fffffff, 40000, 0, 0x7fffff9b, 32667},
        {32000, 500, 0, 32000, 500},
        {-1, 0, 8193, -1, -1},
        {0, -1, 8193, -1, -1},
    };
    for (const Case& c : cases) {
        qTextEditor ed(nullptr, c.lines, c.length, &font, nullptr);
        EXPECT_EQ(ed.getEditFlags(), c.flags) << c.lines << " " << c.length;
        // An editor with an error flag is not examined further; the -1 entries in those rows only
        // fill the table.
        if (c.flags == 0) {
            EXPECT_EQ(ed.maxLines, c.wantLines);
            EXPECT_EQ(ed.maxLineLen, c.wantLength);
            EXPECT_EQ(ed.maxLineCount, c.wantLines);
            EXPECT_EQ(int(ed.blankLine.size()), c.wantLength);
        }
    }
    // The last argument alone brings about this failure, as both limits are 0 and valid; its flag
    // value differs from the 8193 of a negative limit.
    qTextEditor noScroller(nullptr, 0, 0, &font, nullptr, -1.0, -1.0, -1, false);
    EXPECT_EQ(noScroller.getEditFlags(), 8194);
}

TEST(TextEditorConstruction, MarginsAndCells) {
    AppFirst app;
    zFont font("Courier New", -13);
    // The pixel figures below rest on a cell of 8 by 15, so a machine that substitutes another
    // font stops here instead of failing on each margin.
    ASSERT_EQ(font.advance('X'), 8);
    ASSERT_EQ(font.metrics().height, 15);
    qTextEditor a(nullptr, 0, 0, &font, nullptr, -1.0, -1.0);
    EXPECT_EQ(a.charWidth, 8);
    EXPECT_EQ(a.lineHeight, 15);
    EXPECT_EQ(a.textLeft, 8);
    EXPECT_EQ(a.textTop, 3);
    // Margins are given in cells and stored in pixels: 2.5 * 8 = 20 from the left and 1.0 * 15 =
    // 15 from the top. The negative margins above select the defaults, 8 and 3 here.
    qTextEditor b(nullptr, 0, 0, &font, nullptr, 2.5, 1.0);
    EXPECT_EQ(b.textLeft, 20);
    EXPECT_EQ(b.textTop, 15);
    EXPECT_EQ(a.tabSize, 4);
    // A keyword font one pixel taller does not share the cell: replaced.
    zFont tall("Courier New", 16);
    ASSERT_EQ(tall.metrics().height, 16);
    qTextEditor c(nullptr, 0, 0, &font, &tall);
    EXPECT_EQ(c.keywordFont, &font);
    zFont same("Courier New", -13, zFW_BOLD);
    qTextEditor d(nullptr, 0, 0, &font, &same);
    // The bold face may measure differently where the font is substituted, and it is kept only
    // when it shares the cell, so the check applies only then.
    if (same.advance('X') == 8 && same.metrics().height == 15) EXPECT_EQ(d.keywordFont, &same);
    // No font given: the desktop's fixed font, owned.
    qTextEditor e(nullptr);
    EXPECT_EQ(e.getEditFlags(), 0);
    EXPECT_EQ(e.fontGiven, 0);
    EXPECT_TRUE(e.screenFont->isFixedPitch());
    EXPECT_EQ(e.charWidth, e.screenFont->advance('X'));
    // The row height is ascent plus descent, without any extra leading the font asks for.
    EXPECT_EQ(e.lineHeight, e.screenFont->metrics().ascent + e.screenFont->metrics().descent);
}

TEST(TextEditorConstruction, DefaultColours) {
    AppFirst app;
    zFont font("Courier New", -13);
    qTextEditor ed(nullptr, 0, 0, &font, nullptr);
    const zColor darkBlue = zRGB(0, 0, 128);
    EXPECT_EQ(ed.keywordColor, darkBlue);
    // Null entries do not mean "leave unchanged": the keyword colour was dark blue after
    // construction and is red after this call.
    ed.setColors(nullptr, nullptr, nullptr, &darkBlue, nullptr, nullptr);
    EXPECT_EQ(ed.keywordColor, zRGB(255, 0, 0));
    EXPECT_EQ(ed.commentColor, zRGB(0, 128, 0));
}

TEST_F(CoreTest, RightIntoVirtualSpaceStopsAtMaximum) {
    // The fixture's editor is destroyed before its successor is built, so the two never exist side
    // by side.
    ed.reset();
    ed = std::make_unique<qTextEditor>(nullptr, 0, 12, &font, nullptr);
    ed->setClientSize(400, 153);
    ed->show();
    focus();
    setText("abc");
    ed->placeCaret(0, 3);
    key(Qt::Key_Right);
    EXPECT_EQ(caretCol(), 4);
    // The caret may stand beyond the text, but not beyond the line limit of 12: from column 4 it
    // needs eight steps, and the other twelve change nothing. Moving there adds no blanks to the
    // line.
    for (int i = 0; i < 20; ++i) key(Qt::Key_Right);
    EXPECT_EQ(caretCol(), 12);
    EXPECT_EQ(text(), "abc");
}

// Two lines occupy rows 0 and 1, and the caret may also stand on row 2, where a new line would
// begin; a further Down stays there.
TEST_F(CoreTest, DownToTheRowAfterTheLastLine) {
    setText("one\ntwo");
    key(Qt::Key_Down);
    EXPECT_EQ(caretRow(), 1);
    key(Qt::Key_Down);
    EXPECT_EQ(caretRow(), 2);
    key(Qt::Key_Down);
    EXPECT_EQ(caretRow(), 2);
    key(Qt::Key_Up);
    EXPECT_EQ(caretRow(), 1);
}

// An empty text is one empty line: a click anywhere below it, or Down,
// keeps the caret on that line, so what is typed next is the first line.
// Below a line with text the row after it stays reachable.
TEST_F(CoreTest, ClickBelowAnEmptyTextStaysOnItsLine) {
    struct Case {
        const char* text;
        int clickRow;
        int caretRow;
        const char* typed;
    };
    // "a" has only row 0, so a click on row 3 lands on row 1 and typing there adds a line. "a\n"
    // is already two lines, so the caret lands on row 2 and the typed text follows an empty line.
    const Case cases[] = {
        {"", 1, 0, "x"}, {"", 5, 0, "x"}, {"a", 3, 1, "a\nx"}, {"a\n", 4, 2, "a\n\nx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " row " + std::to_string(c.clickRow));
        setText(c.text);
        ed->placeCaret(0, 0);
        QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, cellPoint(3, c.clickRow));
        EXPECT_EQ(caretRow(), c.caretRow);
        EXPECT_EQ(caretCol(), 0);
        type("x");
        EXPECT_EQ(text(), c.typed);
    }
    setText("");
    key(Qt::Key_Down);
    EXPECT_EQ(caretRow(), 0);
}

TEST_F(CoreTest, ShiftExtensionKeepsTheAnchor) {
    setText("0123456789abc");
    ed->placeCaret(0, 5);
    for (int i = 0; i < 3; ++i) key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(ed->selStartColumn, 5);
    EXPECT_EQ(ed->selEndColumn, 8);
    EXPECT_EQ(caretCol(), 8);
    // Four steps left from column 8 cross the anchor at 5 and end at 4. The selection is kept in
    // order, so the anchor is now its end and the caret its start.
    for (int i = 0; i < 4; ++i) key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(ed->selStartColumn, 4);
    EXPECT_EQ(ed->selEndColumn, 5);
    EXPECT_EQ(caretCol(), 4);
    // A plain Right drops the selection and moves one column from the caret, 4 to 5.
    key(Qt::Key_Right);
    EXPECT_TRUE(ed->selectionEmpty());
    EXPECT_EQ(caretCol(), 5);
}

TEST_F(CoreTest, ReadOnlyShiftMovesWithoutSelecting) {
    setText("0123456789");
    ed->setEditable(0);
    EXPECT_TRUE(ed->caret->grey());
    ed->placeCaret(0, 2);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(caretCol(), 4);
    EXPECT_TRUE(ed->selectionEmpty());
    const int beeps = zApp::instance().beepCount();
    type("x");
    EXPECT_EQ(zApp::instance().beepCount(), beeps + 1);
    EXPECT_EQ(text(), "0123456789");
}

TEST_F(CoreTest, CtrlPageScrollsOneColumn) {
    setText(std::string(300, 'x'));
    ed->placeCaret(0, 120);
    const int left = ed->firstColumn();
    // Scrolling left by one needs a hidden column, which the caret at 120 in a line of 300
    // characters provides.
    ASSERT_GT(left, 1);
    key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(ed->firstColumn(), left - 1);
    key(Qt::Key_PageDown, Qt::ControlModifier);
    key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(ed->firstColumn(), left + 1);
}

// Ctrl or Alt alone keeps a character from being typed, but both together let it through, since
// AltGr can arrive as that pair. Text is stored one byte per character, in Windows-1252 codes: the
// euro sign becomes 0x80 and é becomes 0xE9.
TEST_F(CoreTest, CharactersAndModifiers) {
    setText("");
    type("a", Qt::AltModifier);
    type("a", Qt::ControlModifier);
    EXPECT_EQ(text(), "");
    type("b");
    type(QString::fromUtf8("€"));  // AltGr on many layouts: no Ctrl, no Alt
    type(QString::fromUtf8("é"));
    type("c", Qt::ControlModifier | Qt::AltModifier);
    // "c" is appended separately because it is a hex digit and would otherwise be read as part of
    // the escape \xE9.
    EXPECT_EQ(text(), std::string("b\x80\xE9") + "c");
    EXPECT_EQ(caretCol(), 4);
    const int beeps = zApp::instance().beepCount();
    // This letter has no code in the one-byte character set, so it is refused with a beep and the
    // text stays as it was.
    type(QString::fromUtf8("ж"));
    EXPECT_EQ(zApp::instance().beepCount(), beeps + 1);
    EXPECT_EQ(text(), std::string("b\x80\xE9") + "c");
    // An input-method commit is typed.
    QInputMethodEvent im;
    im.setCommitString("d");
    QApplication::sendEvent(surface(), &im);
    EXPECT_EQ(ed->lineText(0).back(), 'd');
    // Escape is ignored; Return splits; Tab is a character of the pane.
    key(Qt::Key_Escape);
    key(Qt::Key_Return);
    EXPECT_EQ(ed->lineCount(), 2);
    key(Qt::Key_Tab);
    EXPECT_EQ(caretCol(), 4);
    // Qt normally uses Tab to move the focus to another widget; here the pane must keep it.
    EXPECT_TRUE(ed->hasFocus());
}

TEST_F(CoreTest, WordMoves) {
    setText("alpha += beta\n\n  gamma");
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(caretCol(), 6);
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(caretCol(), 9);
    // From "beta" the next word start is on row 2: the empty line and the indentation are passed
    // over, and Ctrl+Left takes the same way back.
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(caretRow(), 2);
    EXPECT_EQ(caretCol(), 2);
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(caretRow(), 0);
    EXPECT_EQ(caretCol(), 9);
}

TEST_F(CoreTest, DoubleClickSelectsAWord) {
    setText("xx abc_d yy");
    QTest::mouseDClick(surface(), Qt::LeftButton, Qt::NoModifier, cellPoint(5, 0));
    // The underscore counts as part of the word, and the end column is exclusive: "abc_d" covers
    // columns 3 to 7.
    EXPECT_EQ(ed->selStartColumn, 3);
    EXPECT_EQ(ed->selEndColumn, 8);
    QTest::mouseRelease(surface(), Qt::LeftButton, Qt::NoModifier, cellPoint(5, 0));
    // On the blank right after a word: that word.
    QTest::mouseDClick(surface(), Qt::LeftButton, Qt::NoModifier, cellPoint(8, 0) + QPoint(2, 0));
    EXPECT_EQ(ed->selStartColumn, 3);
    EXPECT_EQ(ed->selEndColumn, 8);
    QTest::mouseRelease(surface(), Qt::LeftButton, Qt::NoModifier, cellPoint(8, 0));
}

TEST_F(CoreTest, DragBelowScrollsALineEachIdleRound) {
    std::string t;
    for (int i = 0; i < 30; ++i) t += "line " + std::to_string(i) + (i < 29 ? "\n" : "");
    setText(t);
    QTest::mousePress(surface(), Qt::LeftButton, Qt::NoModifier, cellPoint(2, 1));
    EXPECT_EQ(ed->dragging, 1);
    // During a move no button changes state, so the held Left button is passed in the second
    // button argument; that is what marks this as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(cellPoint(2, 40)), QPointF(surface()->mapToGlobal(cellPoint(2, 40))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface(), &move);
    EXPECT_EQ(ed->autoScrollV, 2);
    EXPECT_TRUE(zApp::instance().hasIdleTask(&ed->idleTaskOn));
    const int before = ed->firstLine();
    zApp::instance().runIdleRound();
    EXPECT_EQ(ed->firstLine(), before + 1);
    zApp::instance().runIdleRound();
    EXPECT_EQ(ed->firstLine(), before + 2);
    // The bound of 60 rounds exceeds the 30 lines, so the loop ends even if scrolling never
    // switches itself off.
    for (int i = 0; i < 60 && ed->autoScrollOn; ++i) zApp::instance().runIdleRound();
    EXPECT_EQ(ed->autoScrollOn, 0);
    EXPECT_EQ(ed->firstLine(), 29);  // the last line at the top (page of 1)
    EXPECT_EQ(ed->selStartLine, 1);
    // The selection runs from the pressed row 1 to row 30, the row after the last line, whose
    // index is 29.
    EXPECT_EQ(ed->selEndLine, 30);
    QTest::mouseRelease(surface(), Qt::LeftButton, Qt::NoModifier, cellPoint(2, 5));
    EXPECT_EQ(ed->dragging, 0);
}

}  // namespace

namespace {

// Lines may begin with mark characters (codes below 32), as program lines
// do; the context action is recorded.
class MarkedEditor : public qTextEditor {
public:
    using qTextEditor::qTextEditor;
    int markPrefixLength(int line) override {
        const std::string t = lineText(line);
        // The cast matters where char is signed: a byte such as 0xE9 would be negative, pass as
        // below 32 and be counted as a mark.
        int n = 0;
        while (n < int(t.size()) && uint8_t(t[size_t(n)]) < 32) ++n;
        return n;
    }
    void actOnWordAt(int line, int column) override {
        actedLine = line;
        actedColumn = column;
    }
    // No real position is negative, so -1 means that no action has been recorded.
    int actedLine = -1, actedColumn = -1;
};

class MarkTest : public EditorFixture, public ::testing::Test {
protected:
    // The base fixture has already made a plain editor; it is swapped for a MarkedEditor, which
    // then needs its size, display and focus set up again.
    MarkTest() {
        ed.reset();
        ed = std::make_unique<MarkedEditor>(nullptr, 0, 0, &font, nullptr);
        ed->setClientSize(400, 153);
        ed->show();
        focus();
    }
    // The cast holds only while ed is the object made in the constructor; a test that puts a plain
    // qTextEditor there must not call this.
    MarkedEditor& marked() { return static_cast<MarkedEditor&>(*ed); }
};

// Home goes to the end of the two-byte prefix, and to column 0 only when the caret already stands
// at the prefix end: 6, 2, 0, 2.
TEST_F(MarkTest, HomeAlternatesBetweenPrefixAndColumnZero) {
    setText(std::string("\x10\x14") + "begin x");
    ed->placeCaret(0, 6);
    key(Qt::Key_Home);
    EXPECT_EQ(caretCol(), 2);
    key(Qt::Key_Home);
    EXPECT_EQ(caretCol(), 0);
    key(Qt::Key_Home);
    EXPECT_EQ(caretCol(), 2);
    // Typing never goes into the prefix.
    ed->placeCaret(0, 0);
    type("z");
    EXPECT_EQ(ed->lineText(0), std::string("\x10\x14") + "zbegin x");
}

TEST_F(MarkTest, ContextActionFromF12AndRightClick) {
    setText("alpha beta\ngamma");
    ed->placeCaret(1, 2);
    key(Qt::Key_F12);
    EXPECT_EQ(marked().actedLine, 1);
    EXPECT_EQ(marked().actedColumn, 2);
    // The right click first moves the caret to the clicked cell and then acts there, while F12
    // acts where the caret already is.
    QTest::mouseClick(surface(), Qt::RightButton, Qt::NoModifier, cellPoint(7, 0));
    EXPECT_EQ(marked().actedLine, 0);
    EXPECT_EQ(marked().actedColumn, 7);
    EXPECT_EQ(caretRow(), 0);
    EXPECT_EQ(caretCol(), 7);
    // With mouse actions off, F12 does nothing and a press only beeps.
    ed->mouseActionsEnabled = 0;
    // Clears the line left by the right click, so that an action from F12 or the press would show.
    marked().actedLine = -1;
    key(Qt::Key_F12);
    // Taken after F12, so the difference counts the mouse press alone.
    const int beeps = zApp::instance().beepCount();
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, cellPoint(1, 1));
    EXPECT_EQ(marked().actedLine, -1);
    EXPECT_EQ(zApp::instance().beepCount(), beeps + 1);
}

}  // namespace

// Long random editing sessions on a real pane, offscreen, from fixed seeds:
// typing, Enter, Tab, Backspace and Delete, caret moves with and without
// Shift, character and paragraph formats, Undo and Redo, in random order.
// After every step the caret and the selection must be valid (inside their
// paragraphs, in one section, the caret at the selection's moving end) and
// every paragraph's text walkable; at the end Undo of everything must give
// the opening document byte for byte and Redo of everything the final one,
// neither of them sticking on a step that is only shown. Sessions with new
// colours and faces chosen (they grow the document's tables) and saves
// between the steps, too. Beside them, the faults such sessions found, each
// as a case of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "doceditor/editor/qdocattrcodes.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qparaformat.h"
#include "docmodel/qparatext.h"
#include "foundation/qstream.h"
#include "pane_fixture.h"
#include "tests/doceditor_editor/qtevents.h"

namespace {

using SessionBytes = std::vector<uint8_t>;

class UndoSessionTest : public PaneTest {
protected:
    void SetUp() override {
        docEditorEnv().options.usePrinterPage = 0;
        // Deep enough for a whole session: Undo of everything must reach
        // the opening document.
        docEditorEnv().options.undoLevels = 5000;
        open(0, 640, 480);
        ed->applyOptions();
        focus();
        applyInsertMode(1);
    }
    // The document as its file record (what a save writes).
    SessionBytes record() {
        const std::string path = tavTmpPath("session.rec");
        {
            qFileStream s(path, 'w');
            EXPECT_EQ(ed->writeDocumentFile(s), 1);
        }
        std::FILE* f = std::fopen(path.c_str(), "rb");
        SessionBytes b;
        if (!f) return b;
        for (int c; (c = std::fgetc(f)) != EOF;) b.push_back(uint8_t(c));
        std::fclose(f);
        return b;
    }
    static std::string firstDifference(const SessionBytes& a, const SessionBytes& b) {
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
               std::to_string(i);
    }
    int sectionOf(int para) { return ed->sectionOfLine(para); }
    // A selection end or the caret: a paragraph with its record, the
    // character inside it (its end may be taken in: length + 1).
    ::testing::AssertionResult validEnd(const char* what, int para, int chr, int extra) {
        if (!ed->paraSpec(para))
            return ::testing::AssertionFailure() << what << " in line " << para << ", no paragraph";
        if (chr < 0 || chr > ed->lineLength(para) + extra)
            return ::testing::AssertionFailure() << what << " at " << chr << " of a paragraph of "
                                                 << ed->lineLength(para);
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult validState() {
        const qDocPosInfo& c = ed->caretInfo;
        const qSelInfo& s = ed->selInfo;
        const bool selected = !s.empty();
        // The caret may stand past the paragraph's end only as the moving
        // end of a selection that takes the end in.
        ::testing::AssertionResult r = validEnd("caret", c.caretPara, c.caretChar, selected ? 1 : 0);
        if (!r) return r;
        if (selected) {
            if (!(r = validEnd("selection start", s.selStart->para, s.selStart->chr, 1))) return r;
            if (!(r = validEnd("selection end", s.selEnd->para, s.selEnd->chr, 1))) return r;
            if (sectionOf(s.selStart->para) != sectionOf(s.selEnd->para))
                return ::testing::AssertionFailure() << "selection across sections";
            if (s.moving.para != c.caretPara || s.moving.chr != c.caretChar)
                return ::testing::AssertionFailure() << "caret " << c.caretPara << "/" << c.caretChar
                                                     << " apart from the selection's moving end " << s.moving.para
                                                     << "/" << s.moving.chr;
            if (s.selStart->para > s.selEnd->para ||
                (s.selStart->para == s.selEnd->para && s.selStart->chr > s.selEnd->chr))
                return ::testing::AssertionFailure() << "selection ends out of order";
        }
        if (ed->caretInfo.caretInHeader || ed->caretInfo.caretInFooter)
            return ::testing::AssertionFailure() << "caret left the body";
        for (int line = 0; line < ed->lineCount(); ++line)
            if (ed->paraSpec(line) && !isValidParaText(ed->lineAt(line)->text, ed->lineLength(line)))
                return ::testing::AssertionFailure() << "paragraph " << line << " cannot be walked";
        return ::testing::AssertionSuccess();
    }
    // Undo (back) or Redo until there is nothing left; a press that only
    // shows where the step is must be followed by one that replays it.
    ::testing::AssertionResult replayAll(bool back, int& steps) {
        steps = 0;
        int shownInARow = 0;
        for (int presses = 0; presses < 100000; ++presses) {
            if (!(back ? ed->canUndo() : ed->canRedo())) return ::testing::AssertionSuccess();
            const int replayed = back ? undo() : redo();
            if (replayed) {
                ++steps;
                shownInARow = 0;
            } else if (++shownInARow > 1) {
                return ::testing::AssertionFailure()
                       << (back ? "Undo" : "Redo") << " only shows its step, again and again, after " << steps
                       << " steps (caret " << ed->caretInfo.caretPara << "/" << ed->caretInfo.caretChar << ")";
            }
            ::testing::AssertionResult r = validState();
            if (!r) return r << " after " << steps << (back ? " undos" : " redos");
        }
        return ::testing::AssertionFailure() << "no end";
    }
    // One random user action.
    std::string act(std::mt19937& rng) {
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        const int k = pick(100);
        if (k < 22) {
            static const char* words[] = {"a", "bc", "def", "x y", "Tav", "9", "E=mc", " "};
            const char* w = words[pick(8)];
            testTypeText(*ed, w);
            return std::string("type ") + w;
        }
        if (k < 26) {
            testTypeKey(*ed, TestTypeKey::Return);
            return "Enter";
        }
        if (k < 28) {
            testTypeKey(*ed, TestTypeKey::Tab);
            return "Tab";
        }
        if (k < 33) {
            testTypeKey(*ed, TestTypeKey::Backspace);
            return "Backspace";
        }
        if (k < 37) {
            testKey(*ed, TestKey::Delete);
            return "Delete";
        }
        if (k < 60) {
            static const TestKey keys[] = {TestKey::Left, TestKey::Right, TestKey::Up,   TestKey::Down,
                                           TestKey::Home, TestKey::End,   TestKey::PageUp, TestKey::PageDown};
            static const char* names[] = {"Left", "Right", "Up", "Down", "Home", "End", "PageUp", "PageDown"};
            const int i = pick(8);
            const int mods = pick(3) == 0 ? 0 : TEST_SHIFT;
            const int ctrl = pick(8) == 0 ? TEST_CTRL : 0;
            testKey(*ed, keys[i], mods | ctrl);
            return std::string(mods ? "Shift+" : "") + (ctrl ? "Ctrl+" : "") + names[i];
        }
        if (k < 72) {
            const int on = pick(2);
            switch (pick(5)) {
            case 0: ed->toggleBold(on); return std::string("Bold ") + (on ? "on" : "off");
            case 1: ed->toggleItalic(on); return std::string("Italic ") + (on ? "on" : "off");
            case 2: ed->toggleUnderline(on); return std::string("Underline ") + (on ? "on" : "off");
            case 3: ed->toggleSuperscript(on); return std::string("Superscript ") + (on ? "on" : "off");
            default: ed->toggleSubscript(on); return std::string("Subscript ") + (on ? "on" : "off");
            }
        }
        if (k < 76) {
            static const int sizes[] = {9, 12, 16};
            const int s = sizes[pick(3)];
            ed->chooseSize(s);
            return "Size " + std::to_string(s);
        }
        if (k < 79) {
            const int a = pick(4);
            ed->chooseAlignment(a);
            return "Align " + std::to_string(a);
        }
        if (k < 81) {
            const int s = pick(4);
            ed->chooseStyle(s);
            return "Style " + std::to_string(s);
        }
        if (k < 83 && newEntries && pick(2)) {
            // A colour or a face the tables may not hold yet; now and then
            // the document is saved.
            if (pick(4) == 0) {
                record();
                return "Save";
            }
            if (pick(2)) {
                static const struct qRgb palette[] = {{200, 30, 30, 0},  {10, 140, 60, 0}, {0, 0, 255, 0},
                                               {255, 128, 0, 0},  {90, 90, 90, 0},  {255, 255, 0, 0},
                                               {120, 0, 200, 0}, {0, 200, 200, 0}};
                qDocEditor::qCharFormatChoice c;
                c.colorChoice = 17;
                c.rgb = palette[pick(8)];
                if (pick(3) == 0) c.fontListIndex = pick(g_fontComboBox.count());
                ed->formatCharacterApply(c);
                return "New colour " + std::to_string(c.rgb.red) + "," + std::to_string(c.rgb.green) + "," +
                       std::to_string(c.rgb.blue);
            }
            const int face = pick(g_fontComboBox.count());
            ed->chooseFont(face);
            return "Face " + g_fontComboBox.at(face);
        }
        if (k < 83) {
            // A colour the table holds.
            const qColorTable& colors = ed->docInfo.colorTable;
            int k = pick(colors.count);
            if (k < 3) k = 0;  // the fixed colours are not chosen, the text colour is
            qDocEditor::qCharFormatChoice c;
            c.colorChoice = k == 0 ? 0 : 1;
            c.rgb.red = colors.entries[k].red;
            c.rgb.green = colors.entries[k].green;
            c.rgb.blue = colors.entries[k].blue;
            ed->formatCharacterApply(c);
            return "Colour " + std::to_string(k);
        }
        if (k < 93) {
            ed->undoCommand(0);
            return "Undo";
        }
        ed->redoCommand(0);
        return "Redo";
    }
    // Whether the session chooses colours and faces the tables lack.
    bool newEntries = false;
    // The opening document: a cleared one (its paragraphs leave every
    // attribute to their style), or a few formatted paragraphs typed in,
    // saved and read back, so that the session starts from a file.
    SessionBytes openDocument(bool cleared) {
        if (cleared) {
            ed->clear();
            runIdle();
            return record();
        }
        testTypeText(*ed, "Tavoret session");
        testTypeKey(*ed, TestTypeKey::Return);
        ed->toggleBold(1);
        testTypeText(*ed, "bold");
        ed->toggleBold(0);
        testTypeText(*ed, " and plain, x");
        ed->toggleSuperscript(1);
        testTypeText(*ed, "2");
        ed->toggleSuperscript(0);
        testTypeKey(*ed, TestTypeKey::Return);
        testTypeKey(*ed, TestTypeKey::Return);
        testTypeText(*ed, "last");
        runIdle();
        const std::string path = tavTmpPath("opening.rec");
        {
            qFileStream s(path, 'w');
            EXPECT_EQ(ed->writeDocumentFile(s), 1);
        }
        qFileStream in(path, 'r');
        EXPECT_EQ(ed->readDocument(in), 1);
        runIdle();
        return record();
    }
    void session(unsigned seed, int steps, bool cleared) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        const SessionBytes opening = openDocument(cleared);
        ASSERT_FALSE(opening.empty());
        // The document's faces found again in the application's list.
        if (newEntries) ed->docInfo.fontTable.resolveFontIndexes();
        std::vector<std::string> done;
        for (int i = 0; i < steps; ++i) {
            done.push_back(act(rng));
            runIdle();
            ::testing::AssertionResult r = validState();
            if (!r) {
                std::string last;
                for (std::size_t j = done.size() > 12 ? done.size() - 12 : 0; j < done.size(); ++j) last += done[j] + "; ";
                FAIL() << r.message() << "\n  at step " << i << ", the last steps: " << last;
            }
        }
        int n = 0;
        ASSERT_TRUE(replayAll(false, n));
        const SessionBytes final = record();
        // Kept as a seed for the document reader's fuzz target.
        {
            qFileStream s(tavTmpPath("session-" + std::to_string(seed) + ".rec"), 'w');
            ed->writeDocumentFile(s);
        }
        ASSERT_TRUE(replayAll(true, n));
        EXPECT_GT(n, 0);
        const SessionBytes undone = record();
        if (undone != opening) {
            std::FILE* f = std::fopen(tavTmpPath("undone-" + std::to_string(seed) + ".rec").c_str(), "wb");
            std::fwrite(undone.data(), 1, undone.size(), f);
            std::fclose(f);
            f = std::fopen(tavTmpPath("opening-" + std::to_string(seed) + ".rec").c_str(), "wb");
            std::fwrite(opening.data(), 1, opening.size(), f);
            std::fclose(f);
        }
        EXPECT_TRUE(undone == opening) << "Undo of everything: " << firstDifference(undone, opening);
        ASSERT_TRUE(replayAll(false, n));
        const SessionBytes redone = record();
        EXPECT_TRUE(redone == final) << "Redo of everything: " << firstDifference(redone, final);
    }
};

TEST_F(UndoSessionTest, RandomSessionsUndoToTheOpeningFileAndRedoToTheFinalOne) {
    for (unsigned seed : {11u, 23u}) session(seed, 500, false);
    for (unsigned seed : {37u, 41u}) session(seed, 500, true);
}

// A few faces in the application's list (installed or not: the tables only
// keep their names).
class FaceListScope {
public:
    FaceListScope() {
        saved_ = g_fontComboBox.faces;
        g_fontComboBox.faces = {"Face Alpha Zq", "Face Beta Zq", "Face Gamma Zq", "Face Delta Zq", "Face Eta Zq"};
    }
    ~FaceListScope() { g_fontComboBox.faces = saved_; }

private:
    std::vector<std::string> saved_;
};

// Colours and faces a format adds to the document's tables go with Undo and
// come back with Redo: Undo of everything gives the opening file, Redo of
// everything the final one, also when the document was saved in between.
TEST_F(UndoSessionTest, RandomSessionsWithNewColoursAndFacesUndoToTheOpeningFile) {
    FaceListScope faces;
    newEntries = true;
    for (unsigned seed : {5u, 17u}) session(seed, 300, false);
    for (unsigned seed : {29u, 43u}) session(seed, 300, true);
}

}  // namespace

namespace {

// The faults the sessions found, each on its own.
class UndoFaultTest : public UndoSessionTest {
protected:
    std::string hex(int line) {
        std::string out;
        for (int i = 0; i < ed->lineLength(line); ++i) {
            char x[4];
            std::snprintf(x, sizeof x, "%02X", unsigned(uint8_t(ed->lineAt(line)->text[i])));
            if (!out.empty()) out += ' ';
            out += x;
        }
        return out;
    }
    // Presses Undo (Redo) until a step is replayed: 1 at the first press,
    // 2 when the first only showed where the step is, 0 when none came.
    int pressesToReplay(bool back) {
        for (int press = 1; press <= 5; ++press)
            if (back ? undo() : redo()) return press;
        return 0;
    }
    void key(TestKey k, int mods = 0) {
        testKey(*ed, k, mods);
        runIdle();
    }
};

// A selection that takes the paragraph's end in leaves a position one past
// the end in the step; Undo and Redo must still replay the step instead of
// only showing it for ever.
TEST_F(UndoFaultTest, AStepOverAParagraphEndIsUndoneAndRedone) {
    const int b = body(0);
    const SessionBytes empty = record();
    // The empty document: Shift+End takes the end in, Bold formats it.
    key(TestKey::End, TEST_SHIFT);
    ed->toggleBold(1);
    runIdle();
    const SessionBytes bold = record();
    ASSERT_NE(bold, empty);
    EXPECT_EQ(pressesToReplay(true), 1);
    EXPECT_EQ(record(), empty);
    EXPECT_EQ(pressesToReplay(false), 1);
    EXPECT_EQ(record(), bold);
    // "abc", Home, Shift+End twice, Bold.
    ed->clear();
    runIdle();
    testTypeText(*ed, "abc");
    key(TestKey::Home);
    key(TestKey::End, TEST_SHIFT);
    key(TestKey::End, TEST_SHIFT);
    EXPECT_EQ(ed->caretInfo.caretChar, 4);
    ed->toggleBold(1);
    runIdle();
    EXPECT_EQ(hex(b), "03 DF 00 61 62 63");
    EXPECT_EQ(pressesToReplay(true), 1);
    EXPECT_EQ(hex(b), "61 62 63");
    EXPECT_EQ(pressesToReplay(false), 1);
    EXPECT_EQ(hex(b), "03 DF 00 61 62 63");
    EXPECT_EQ(ed->canRedo(), 0);
}

// Bold on and off again over a selection that shrinks with it: the caret
// and the selection stay inside the text, and typing replaces the
// selection.
TEST_F(UndoFaultTest, AfterAFormatTheCaretAndSelectionAreValidAndTypingReplacesTheSelection) {
    const int b = body(0);
    testTypeText(*ed, "abcdef");
    key(TestKey::Home);
    key(TestKey::Right);
    key(TestKey::End, TEST_SHIFT);
    key(TestKey::End, TEST_SHIFT);
    ed->toggleBold(1);
    runIdle();
    EXPECT_EQ(hex(b), "61 03 DF 00 62 63 64 65 66");
    ed->toggleBold(0);
    runIdle();
    EXPECT_EQ(hex(b), "61 62 63 64 65 66");
    EXPECT_TRUE(validState());
    EXPECT_LE(ed->caretInfo.caretChar, ed->lineLength(b) + 1);
    EXPECT_EQ(ed->selInfo.selEnd->chr, ed->lineLength(b) + 1);
    testTypeText(*ed, "Z");
    runIdle();
    EXPECT_EQ(hex(b), "61 5A");
}

// Undo and Redo start from the caret alone: the selection, whose ends name
// text the step changes, is dropped first.
TEST_F(UndoFaultTest, UndoAndRedoDropTheSelection) {
    const int b = body(0);
    testTypeText(*ed, "abcdef");
    key(TestKey::Home);
    key(TestKey::End, TEST_SHIFT);
    key(TestKey::End, TEST_SHIFT);
    ed->toggleSubscript(1);
    runIdle();
    ASSERT_EQ(hex(b), "04 91 00 61 62 63 64 65 66");
    ASSERT_FALSE(ed->selInfo.empty());
    EXPECT_EQ(pressesToReplay(true), 1);
    EXPECT_EQ(hex(b), "61 62 63 64 65 66");
    EXPECT_TRUE(ed->selInfo.empty());
    EXPECT_TRUE(validState());
    key(TestKey::Home);
    key(TestKey::Right, TEST_SHIFT);
    ASSERT_FALSE(ed->selInfo.empty());
    EXPECT_EQ(pressesToReplay(false), 2);  // the first press brings the caret back
    EXPECT_EQ(hex(b), "04 91 00 61 62 63 64 65 66");
    EXPECT_TRUE(ed->selInfo.empty());
    EXPECT_TRUE(validState());
}

// Typing into an empty paragraph and Undo give the document back byte for
// byte, the paragraph's default character attributes included (a cleared
// document's paragraph leaves them to its style; layout fills them in once
// the paragraph has text).
TEST_F(UndoFaultTest, UndoOfTypingIntoAnEmptyParagraphRestoresItsDefaults) {
    const SessionBytes opening = record();
    ASSERT_EQ(ed->lineLength(body(0)), 0);
    EXPECT_EQ(ed->paraSpec(body(0))->chars, (qCharAttr{CHAR_INHERIT, CHAR_INHERIT, CHAR_INHERIT, VPOS_INHERIT, 0xFF}));
    testTypeText(*ed, "x");
    runIdle();
    const SessionBytes typed = record();
    EXPECT_EQ(pressesToReplay(true), 1);
    EXPECT_EQ(record(), opening);
    EXPECT_EQ(pressesToReplay(false), 1);
    EXPECT_EQ(record(), typed);
}

// A colour and a face added to the tables by the Character Format choice
// over a selection, and by a choice without a selection followed by typing:
// Undo takes the entries back (the file is as it was, byte for byte), Redo
// adds them again; the redone document reads back as it was written.
TEST_F(UndoFaultTest, UndoTakesBackTheColourAndFaceAFormatAdded) {
    FaceListScope faces;
    ed->docInfo.fontTable.resolveFontIndexes();
    testTypeText(*ed, "some text");
    runIdle();
    const int colorsBefore = ed->docInfo.colorTable.count, fontsBefore = ed->docInfo.fontTable.count;
    const SessionBytes opening = record();
    key(TestKey::Home);
    key(TestKey::End, TEST_SHIFT);
    qDocEditor::qCharFormatChoice c;
    c.colorChoice = 17;
    c.rgb = {200, 30, 30, 0};
    c.fontListIndex = 2;
    ed->formatCharacterApply(c);
    runIdle();
    ASSERT_EQ(ed->docInfo.colorTable.count, colorsBefore + 1);
    ASSERT_EQ(ed->docInfo.fontTable.count, fontsBefore + 1);
    const SessionBytes formatted = record();
    EXPECT_EQ(pressesToReplay(true), 1);
    EXPECT_EQ(ed->docInfo.colorTable.count, colorsBefore);
    EXPECT_EQ(ed->docInfo.fontTable.count, fontsBefore);
    EXPECT_TRUE(record() == opening) << firstDifference(record(), opening);
    EXPECT_EQ(pressesToReplay(false), 1);
    EXPECT_TRUE(record() == formatted) << firstDifference(record(), formatted);
    // No selection: the new colour waits for the typing, which is one step
    // with it.
    key(TestKey::End);
    const SessionBytes beforeTyping = record();
    c = qDocEditor::qCharFormatChoice{};
    c.colorChoice = 17;
    c.rgb = {0, 128, 255, 0};
    ed->formatCharacterApply(c);
    testTypeText(*ed, " blue");
    runIdle();
    const SessionBytes typed = record();
    EXPECT_EQ(ed->docInfo.colorTable.count, colorsBefore + 2);
    EXPECT_EQ(pressesToReplay(true), 1);
    EXPECT_TRUE(record() == beforeTyping) << firstDifference(record(), beforeTyping);
    EXPECT_EQ(pressesToReplay(true), 1);
    EXPECT_TRUE(record() == opening) << firstDifference(record(), opening);
    EXPECT_EQ(pressesToReplay(false), 1);
    EXPECT_EQ(pressesToReplay(false), 1);
    EXPECT_TRUE(record() == typed) << firstDifference(record(), typed);
    // Written, read into another editor and written again: the same bytes.
    const std::string path = tavTmpPath("tables-redone.rec");
    {
        qFileStream s(path, 'w');
        ASSERT_EQ(ed->writeDocumentFile(s), 1);
    }
    auto other = std::make_unique<qDocEditor>(nullptr);
    ASSERT_EQ(other->status(), 0);
    {
        qFileStream s(path, 'r');
        ASSERT_EQ(other->readDocument(s), 1);
    }
    other->finishPendingWork();
    const std::string again = tavTmpPath("tables-again.rec");
    {
        qFileStream s(again, 'w');
        ASSERT_EQ(other->writeDocumentFile(s), 1);
    }
    SessionBytes read;
    if (std::FILE* f = std::fopen(again.c_str(), "rb")) {
        for (int ch; (ch = std::fgetc(f)) != EOF;) read.push_back(uint8_t(ch));
        std::fclose(f);
    }
    EXPECT_TRUE(read == typed) << firstDifference(read, typed);
}

// Enter in an empty paragraph: the paragraph that moves down takes the
// typing attributes as its defaults, and Undo takes them back.
TEST_F(UndoFaultTest, UndoOfEnterInAnEmptyParagraphRestoresItsDefaults) {
    const SessionBytes opening = record();
    ed->toggleItalic(1);
    testTypeKey(*ed, TestTypeKey::Return);
    runIdle();
    const SessionBytes entered = record();
    ASSERT_NE(entered, opening);
    EXPECT_EQ(pressesToReplay(true), 1);
    EXPECT_TRUE(record() == opening) << firstDifference(record(), opening);
    EXPECT_EQ(pressesToReplay(false), 1);
    EXPECT_TRUE(record() == entered) << firstDifference(record(), entered);
}

}  // namespace

// The program editor on a real pane: typing and the Block and Fold
// commands with fold-aware undo and redo, Home on marks, the compiler
// reading the pane as it reads the program text, breakpoints moved by line
// edits, keyword highlighting hooks and plain mode.
#include <gtest/gtest.h>

#include <random>

#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
#include "interp/qexmodule.h"
#include "editors/qprogtext.h"
#include "foundation/qstream.h"
#include "prog_test_util.h"

namespace {

class ProgEditorTest : public ProgFixture, public ::testing::Test {};

TEST_F(ProgEditorTest, BlockFoldUndoRedoOnTypedLines) {
    type("x = 1");
    key(Qt::Key_Return);
    type("y = 2");
    ASSERT_EQ(lines(), (std::vector<std::string>{"x = 1", "y = 2"}));
    ed->selectAll();
    ed->makeBlockAtCaret();
    EXPECT_EQ(lines(), (std::vector<std::string>{marks("OB") + "x = 1", marks("OE") + "y = 2"}));
    EXPECT_TRUE(ed->marksAreConsistent());

    ed->placeCaret(0, 0);
    ed->toggleFold();
    EXPECT_EQ(ed->rowCount(), 1);
    EXPECT_EQ(ed->lineLength(0), 2);  // only the marks show
    type("z");
    EXPECT_EQ(lastMessage(), "Unfold block before editing");
    EXPECT_EQ(lines(), (std::vector<std::string>{marks("OB") + "x = 1", marks("OE") + "y = 2"}));

    ed->undo();
    EXPECT_EQ(lastMessage(), "Cannot Undo inside a folded block");
    EXPECT_EQ(lines(), (std::vector<std::string>{marks("OB") + "x = 1", marks("OE") + "y = 2"}));
    ed->undo();  // neither stage goes under the fold
    EXPECT_EQ(lines(), (std::vector<std::string>{marks("OB") + "x = 1", marks("OE") + "y = 2"}));

    ed->toggleFold();
    EXPECT_EQ(ed->rowCount(), 2);
    // The caret stands where the Block left it: each Undo and Redo acts at once.
    ed->undo();
    EXPECT_EQ(lines(), (std::vector<std::string>{"x = 1", "y = 2"}));
    ed->undo();  // the typing after the blank (a blank past the end only moves)
    EXPECT_EQ(lines(), (std::vector<std::string>{"x = 1", "y ="}));
    ed->redo();
    EXPECT_EQ(lines(), (std::vector<std::string>{"x = 1", "y = 2"}));
    ed->redo();
    EXPECT_EQ(lines(), (std::vector<std::string>{marks("OB") + "x = 1", marks("OE") + "y = 2"}));
    EXPECT_TRUE(ed->marksAreConsistent());
}

// Shift+Down from the line above onto a folded header: a selection ending
// in the header's text takes in the whole fold, up to the row after it, and
// a caret standing where the header's text begins moves one column on.
TEST_F(ProgEditorTest, SelectionEndingOnAFoldedHeaderTakesTheFold) {
    struct Case {
        int fold, startColumn;
        int endColumn, endLine, caretColumn;
    };
    // Header "OB" + "b" on text line 1 (prefix 2), its block ends on line 2.
    const Case cases[] = {
        {1, 2, 0, 3, 3},  // at the header's text: the fold taken, the caret nudged
        {1, 3, 0, 3, 3},  // inside the text: the fold taken, the caret stays
        {1, 1, 1, 1, 1},  // in the marks: nothing to take, no nudge
        {0, 2, 2, 1, 2},  // no fold: the selection ends where the caret is
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "fold " << k.fold << " column " << k.startColumn);
        setText("abcdef\n" + marks("OB") + "b\n" + marks("OE") + "c\nd");
        if (k.fold) {
            ed->placeCaret(1, 0);
            ed->toggleFold();
            ASSERT_EQ(ed->rowCount(), 3);
        }
        ed->placeCaret(0, k.startColumn);
        key(Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(ed->selStartLine, 0);
        EXPECT_EQ(ed->selStartColumn, k.startColumn);
        EXPECT_EQ(ed->selEndLine, k.endLine);
        EXPECT_EQ(ed->selEndColumn, k.endColumn);
        EXPECT_EQ(caretRow(), 1);
        EXPECT_EQ(caretCol(), k.caretColumn);
        EXPECT_EQ(lines()[1], marks("OB") + "b");  // a selection changes no text
        if (k.fold) {
            ed->clearSelection();
            ed->placeCaret(1, 0);
            ed->toggleFold();
        }
    }
}

TEST_F(ProgEditorTest, HomeOnAMarkedLineTogglesBetweenTextAndMarks) {
    setText(marks("O1abc"));
    ed->placeCaret(0, 4);
    key(Qt::Key_Home);
    EXPECT_EQ(caretCol(), 2);
    key(Qt::Key_Home);
    EXPECT_EQ(caretCol(), 0);
    key(Qt::Key_Home);
    EXPECT_EQ(caretCol(), 2);
}

// The compiler reads the pane exactly as it reads the program text.
TEST_F(ProgEditorTest, CompiledFromThePaneAsFromTheProgramText) {
    const std::string text = "function sq(x) = x * x\ns = 0\nfor i = 1 to 3\n" + marks("OB") + "t = sq(i)\n" +
                             marks("OE") + "s += t `squares`\nx = 2\n" + marks("F1") + "print 9\nprint s";
    setText(text);
    qProgText model(500);
    model.qTextStream::deleteLine(0);
    for (int i = 0; i < ed->lineCount(); ++i) {
        const std::string l = ed->lineText(i);
        model.qTextStream::insertLine(i, l.data(), int(l.size()));
    }
    auto compiled = [](qCharSource* source) {
        qMessageLog log;
        qProc proc(nullptr);
        EXPECT_GE(proc.compile(source, &log, nullptr, nullptr), 0);
        EXPECT_NE(proc.exModule, nullptr);
        const std::string path = ::testing::TempDir() + "progeditor_stream.bin";
        {
            qFileStream s;
            EXPECT_TRUE(s.open(path, 'w'));
            EXPECT_TRUE(proc.write(s, 0, 0));
        }
        FILE* f = std::fopen(path.c_str(), "rb");
        std::string bytes;
        for (int c; f && (c = std::fgetc(f)) != EOF;) bytes += char(c);
        if (f) std::fclose(f);
        return bytes;
    };
    const std::string fromPane = compiled(ed.get());
    const std::string fromText = compiled(&model);
    EXPECT_GT(fromPane.size(), 10u);
    EXPECT_EQ(fromPane, fromText);
}

}  // namespace

namespace {

// Random editing through the pane's own commands never breaks the marks'
// rules, and undoing everything gives back the first bytes.
TEST_F(ProgEditorTest, RandomEditingKeepsMarksConsistentAndUndoesToTheStart) {
    const std::string start = "a = 1\n" + marks("OB") + "b = 2\n" + marks("OMOB") + "c\n" + marks("OMOE") + "d\n" +
                              marks("OE") + "e\nf\n" + marks("F1") + "g\nh";
    for (unsigned seed = 1; seed <= 4; ++seed) {
        setText(start);
        ed->undoList.highestIndex = 2000;
        const std::vector<std::string> first = lines();
        ASSERT_TRUE(ed->marksAreConsistent());
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
        for (int step = 0; step < 250; ++step) {
            const int row = pick(ed->rowCount());
            const int line = ed->foldList.viewLineToTextLine(row);
            const int col = pick(ed->lineLength(line) + 1);
            ed->clearSelection();
            ed->placeCaret(row, col);
            const int op = pick(7);
            switch (op) {
                case 0: ed->typeChar('a' + pick(26)); break;
                case 1: ed->typeChar(10); break;
                case 2: ed->typeChar(14); break;
                case 3: ed->typeChar(8); break;
                case 4: ed->makeBlockAtCaret(); break;
                case 5: {
                    const int r2 = std::min(row + pick(3), ed->rowCount() - 1);
                    ed->setSelectionView(col, row, pick(ed->lineLength(ed->foldList.viewLineToTextLine(r2)) + 1), r2);
                    if (pick(2)) ed->makeBlockAtCaret();
                    else ed->deleteSelection();
                    break;
                }
                default: ed->typeChar('`'); break;
            }
            int bad = -1;
            if (!ed->marksAreConsistent(&bad)) {
                std::string dump;  // marks shown as the digits 0 to 5
                for (const std::string& l : lines()) {
                    for (char ch : l) dump += (ch >= 16 && ch <= 21) ? char('0' + ch - 16) : ch;
                    dump += '\n';
                }
                FAIL() << "seed " << seed << " step " << step << " op " << op << " at row " << row << " column "
                       << col << ", line " << bad << ":\n" << dump;
            }
        }
        ed->clearSelection();
        for (int i = 0; i < 4000 && ed->canUndo(); ++i) ed->undo();
        EXPECT_EQ(lines(), first) << "seed " << seed;
    }
}

}  // namespace

namespace {

// Breakpoints bound to the code the compiler made from the pane: one on a
// comment line stops at the next code line of its function, one below all
// code stays unbound; the inspector opens on the function at a line.
TEST_F(ProgEditorTest, BreakpointsBindToTheCompiledModule) {
    setText("function f(x)\n" + marks("OB") + "y = x + 1\n" + marks("OM") + "`note`\n" + marks("OE") +
            "return y\nz = f(2)\nprint z\n`end`");
    qMessageLog log;
    qProc proc(nullptr);
    ASSERT_GE(proc.compile(ed.get(), &log, nullptr, nullptr), 0);
    ASSERT_NE(proc.exModule, nullptr);
    ed->compiledModule = &proc;
    ed->undoList.markB = ed->undoList.current;  // compiled: toggles bind at once
    for (int line : {2, 6, 4}) {
        ed->placeCaret(line, 0);
        ASSERT_EQ(ed->toggleBreakpoint(), 1);
    }
    ASSERT_EQ(ed->breakpoints.count(), 3);
    EXPECT_EQ(ed->breakpoints.boundLineAt(0), 3);
    EXPECT_EQ(ed->breakpoints.boundLineAt(1), 4);
    EXPECT_EQ(ed->breakpoints.boundLineAt(2), -1);
    EXPECT_EQ(ed->breakpoints.findBoundLine(3), 0);
    EXPECT_EQ(ed->breakpoints.findBoundLine(4), 1);
    EXPECT_EQ(ed->breakpoints.findBoundLine(6), 3);
    // Toggling twice leaves the list as it was.
    ed->placeCaret(6, 0);
    ed->toggleBreakpoint();
    ed->toggleBreakpoint();
    EXPECT_EQ(ed->breakpoints.count(), 3);

    ASSERT_GE(proc.exModule->functionCount, 2);
    EXPECT_EQ(ed->functionAtLine(3), proc.exModule->functions[1]);
    EXPECT_EQ(ed->functionAtLine(5), proc.exModule->functions[0]);
    ed->inspectWordAt(1, 2);  // y
    ASSERT_EQ(site.inspected.size(), 1u);
    EXPECT_EQ(site.inspected[0].first, proc.exModule->functions[1]);
    EXPECT_EQ(site.inspected[0].second, "y");
    ed->inspectWordAt(1, 3);  // the blank just after y: the name it touches
    ASSERT_EQ(site.inspected.size(), 2u);
    EXPECT_EQ(site.inspected[1].second, "y");
    ed->inspectWordAt(1, 4);  // '=' between blanks: no name, the function itself
    ASSERT_EQ(site.inspected.size(), 3u);
    EXPECT_EQ(site.inspected[2].first, proc.exModule->functions[1]);
    EXPECT_EQ(site.inspected[2].second, "");
    // A keyword under the caret asks for help instead.
    ed->actOnWordAt(3, 3);
    EXPECT_EQ(site.help, std::vector<std::string>{"return"});
    ed->compiledModule = nullptr;
}

}  // namespace

namespace {

// Deleting selections keeps the block structure: marks alone remove block
// columns, a block's first line hands its mark on, the last line's marks
// stay when the selection ends in them.
TEST_F(ProgEditorTest, RemoveSelectedTextTable) {
    struct Case {
        std::string text;
        int sc, sl, ec, el;  // selection in text positions (view rows equal lines)
        std::vector<std::string> after;
    };
    const Case cases[] = {
        // The marks of a block's first line: its column goes from every line.
        {marks("OB") + "a\n" + marks("OE") + "b", 0, 0, 2, 0, {"a", "b"}},
        // A whole first line with its break: the next line takes the mark.
        {"x\n" + marks("OB") + "a\n" + marks("OM") + "b\n" + marks("OE") + "c\ny", 0, 1, 0, 2,
         {"x", marks("OB") + "b", marks("OE") + "c", "y"}},
        // Text of a middle line into the marks of the next: the marks stay.
        {marks("OB") + "a\n" + marks("OM") + "bb\n" + marks("OE") + "c", 3, 1, 1, 2,
         {marks("OB") + "a", marks("OE") + "bc"}},
        // Plain text across lines outside blocks.
        {"abc\ndef", 1, 0, 2, 1, {"af"}},
    };
    for (const Case& c : cases) {
        setText(c.text);
        ed->placeCaret(c.sl, c.sc);
        ed->setSelectionView(c.sc, c.sl, c.ec, c.el);
        ed->deleteSelection();
        EXPECT_EQ(lines(), c.after) << c.text;
        EXPECT_TRUE(ed->marksAreConsistent()) << c.text;
    }
}

}  // namespace

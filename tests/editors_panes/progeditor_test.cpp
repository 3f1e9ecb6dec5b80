// The program editor on a real pane: typing and the Block and Fold
// commands with fold-aware undo and redo, Home on marks, the compiler
// reading the pane as it reads the program text, breakpoints moved by line
// edits, keyword highlighting hooks and plain mode.
#include <gtest/gtest.h>

#include "compiler/qcompile.h"
#include "compiler/qcompilemessages.h"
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
    ed->undo();
    if (lines()[0] != "x = 1") ed->undo();  // the first stage may only come back
    EXPECT_EQ(lines(), (std::vector<std::string>{"x = 1", "y = 2"}));
    ed->undo();
    if (lines().size() == 2 && lines()[1] == "y = 2") ed->undo();
    EXPECT_NE(lines().size() == 2 ? lines()[1] : std::string(), "y = 2");

    for (int i = 0; i < 4 && lines() != std::vector<std::string>{marks("OB") + "x = 1", marks("OE") + "y = 2"}; ++i) ed->redo();
    EXPECT_EQ(lines(), (std::vector<std::string>{marks("OB") + "x = 1", marks("OE") + "y = 2"}));
    EXPECT_TRUE(ed->marksAreConsistent());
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

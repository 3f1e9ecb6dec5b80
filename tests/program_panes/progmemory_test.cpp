// A built-in that meets the memory budget in a program window, typed as the
// user runs it: F9 into the frame that apps/tavoret shows. The run ends with
// the memory error at the built-in's line in the message pane and its box,
// as any run-time error does (not with the last net's "Insufficient memory"
// box, with the line lost), and F9 again ends at the same line: what the
// failed built-in had made was given back, so that the budget has the same
// room the second time.
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "foundation/qtavinfo.h"
#include "program/panes/qmsgeditor.h"
#include "program/panes/qprogramframe.h"
#include "progfixture.h"
#include "tests/common/membudget.h"
#include "tests/common/tavtest.h"
#include "tests/common/uirequests.h"
#include "tests/editors_panes/editor_text.h"

namespace {

struct MemoryFrameFixture {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    std::string dir = tavTestTmp() + "/";
    qTavInfo info{dir, dir + "Tavoret.ini"};
    std::unique_ptr<qProgramFrame> frame;

    MemoryFrameFixture() {
        frame = std::make_unique<qProgramFrame>(info);
        frame->setClientSize(1000, 800);
        frame->show();
        tavSettle();
    }
    ~MemoryFrameFixture() { frame.reset(); }

    void key(Qt::Key k) {
        QWidget* target = QApplication::focusWidget();
        if (!target) target = shownMainWindow();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k);
    }
    std::vector<std::string> messageLines(qProgram* p) const {
        std::vector<std::string> out;
        for (int i = 0; i < int(p->messagePane->lineTotal()); ++i) out.push_back(p->messagePane->lineText(i));
        return out;
    }
};

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The main module's pane of a new program in the frame, holding `text`
// and focused.
void newProgramHolding(MemoryFrameFixture& f, const std::string& text, qProgram*& p, qEditor*& main) {
    p = f.frame->newProgram();
    ASSERT_NE(p, nullptr);
    main = p->editorPane(p->mainEditor);
    ASSERT_NE(main, nullptr);
    setEditorText(*main, text);
    p->focusPane(main);
    tavSettle();
}

// F9 runs the program to its end: the memory error at `line` in its box
// and in the message pane, never the last net's "Insufficient memory".
void f9EndsWithTheMemoryErrorAt(MemoryFrameFixture& f, qProgram* p, int line) {
    const std::string at = std::to_string(line);
    f.ui.clearRequests();
    f.key(Qt::Key_F9);
    ASSERT_TRUE(tavWaitFor([&] { return !p->running && !p->requestPending && !tavBoxTexts(f.ui).empty(); }));
    const auto boxes = tavBoxTexts(f.ui);
    EXPECT_EQ(boxes.back(), "Fatal Error at line " + at + ": Memory allocation failed   ")
        << ::testing::PrintToString(boxes);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Insufficient memory"), 0);
    EXPECT_TRUE(contains(f.messageLines(p), "Main - Execution Error (line " + at + "): Memory allocation failed"))
        << ::testing::PrintToString(f.messageLines(p));
}

}  // namespace

TEST(ProgramMemory, ABuiltInPastTheBudgetIsARunErrorAndF9AgainEndsAtTheSameLine) {
    MemoryFrameFixture f;
    qProgram* p = nullptr;
    qEditor* main = nullptr;
    // About 25 MB of texts, then SORT asks for as much again.
    ASSERT_NO_FATAL_FAILURE(newProgramHolding(
        f, "n = 1\ns[400000] : \"abcdefghijklmnopqrstuvwxyz\"\ny = SORT(s)\nPRINTLN n, y[1]", p, main));
    qMemBudgetScope budget(tavRoomFor(std::uint64_t{40} << 20));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_NO_FATAL_FAILURE(f9EndsWithTheMemoryErrorAt(f, p, 3));
        EXPECT_EQ(main->errorLine, 2);
    }
}

// A program whose own values fill the budget to the brim (one small text
// after the other) leaves no room for anything when it fails: the report
// still reaches the message pane and its box, and the program runs again.
TEST(ProgramMemory, ARunThatFillsTheBudgetToTheBrimIsReportedAsARunError) {
    MemoryFrameFixture f;
    qProgram* p = nullptr;
    qEditor* main = nullptr;
    ASSERT_NO_FATAL_FAILURE(newProgramHolding(f,
                                              "s[200000] : \"\"\nFOR i = 1 TO 200000 DO s[i] = "
                                              "\"abcdefghijklmnopqrstuvwxyz\"\nPRINTLN s[1]",
                                              p, main));
    qMemBudgetScope budget(tavRoomFor(std::uint64_t{8} << 20));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_NO_FATAL_FAILURE(f9EndsWithTheMemoryErrorAt(f, p, 2));
    }
}

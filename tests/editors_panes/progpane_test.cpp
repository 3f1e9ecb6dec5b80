// The program pane on a real pane: the commands it takes and those it
// leaves to the window, the free-memory check, the not-found messages, the
// confirmed replace answered on the real box, Go to Line through the real
// dialog, printing a selection and the button states of its three states.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <cstdio>
#include <tuple>
#include <utility>
#include <QLineEdit>
#include <QTimer>

#include "editors/panes/qeditor.h"
#include "prog_test_util.h"
#include "ui/qfinddlg.h"
#include "ui/qgotodlg.h"
#include "ui/qprintdlg.h"
#include "ui/qprintmanager.h"
#include "ui/qrepmsgdlg.h"
#include "platform/qt/zclipboard.h"

namespace {

class ProgPaneTest : public ProgFixtureOf<qEditor>, public ::testing::Test {
protected:
    void SetUp() override { initFindStrings(); }
    void TearDown() override { initFindStrings(); }
    void idle(int rounds = 5) {
        for (int i = 0; i < rounds; ++i) zApp::instance().runIdleRound();
    }
    QAbstractButton* boxButton(int id) {
        return qobject_cast<QAbstractButton*>(ed->verifyBox->controlWidget(id));
    }
};

TEST_F(ProgPaneTest, CommandsOfTheWindowAnswerZero) {
    for (int id : {int(qCmdPasteSpecial), int(qCmdClearDraft), int(qCmdClearExtra), 8100, 8400}) EXPECT_EQ(ed->doEditCommand(id), 0) << id;
    EXPECT_EQ(ed->doEditCommand(qCmdGoToEnd), 1);
}

TEST_F(ProgPaneTest, LowMemoryRefusesUndoButDeleteAndGoToTopWork) {
    type("abc");
    site.freeMemory = 200 * 1024;
    EXPECT_EQ(ed->doEditCommand(qCmdUndo), 1);
    ASSERT_FALSE(ui.requests().empty());
    EXPECT_EQ(ui.requests().back().text, "Memory is very low.  \nOperation aborted.");
    EXPECT_EQ(ui.requests().back().caption, "Tavoret");
    EXPECT_EQ(lines(), std::vector<std::string>{"abc"});
    const size_t before = ui.requests().size();
    ed->setSelectionView(0, 0, 1, 0);
    EXPECT_EQ(ed->doEditCommand(qCmdDelete), 1);
    EXPECT_EQ(lines(), std::vector<std::string>{"bc"});
    EXPECT_EQ(ed->doEditCommand(qCmdGoToEnd), 1);
    EXPECT_EQ(ed->doEditCommand(qCmdGoToTop), 1);
    EXPECT_EQ(caretCol(), 0);
    EXPECT_EQ(ui.requests().size(), before);
    site.freeMemory = 256 * 1024;
    EXPECT_EQ(ed->doEditCommand(qCmdSelectAll), 1);
    EXPECT_FALSE(ed->selectionEmpty());
}

TEST_F(ProgPaneTest, FindAgainUpwardNotFound) {
    setText("xyz\nabd");
    findInfo().text = "abc";
    findInfo().direction = qFIND_UP;
    EXPECT_EQ(ed->doEditCommand(qCmdFindAgain), 1);
    ASSERT_FALSE(ui.requests().empty());
    EXPECT_EQ(ui.requests().back().text, "String 'abc' not found\n(searching up)");
    EXPECT_EQ(ui.requests().back().caption, "Find");
    // Only the first line of the find text is searched, and it stays cut.
    findInfo().text = "ab\nzz";
    findInfo().direction = qFIND_DOWN;
    const size_t n = ui.requests().size();
    ed->doEditCommand(qCmdFindAgain);
    EXPECT_EQ(ui.requests().size(), n);
    EXPECT_EQ(findInfo().text, "ab");
    EXPECT_EQ(ed->selStartLine, 1);
    EXPECT_EQ(ed->selEndColumn, 2);
}

TEST_F(ProgPaneTest, ConfirmedReplaceAllAnsweredYesNoStopOnTheBox) {
    setText("a1 a2 a3 a4");
    repInfo().what = "a";
    repInfo().with = "b";
    repInfo().verify = 1;
    repInfo().replaceAll = 1;
    repInfo().matchCase = 1;
    EXPECT_EQ(ed->doEditCommand(qCmdReplaceAgain), 1);
    ASSERT_TRUE(ed->verifyBox);
    EXPECT_EQ(ed->verifyRunning, 1);
    EXPECT_EQ(ed->selStartColumn, 0);
    QTest::mouseClick(boxButton(qRepMsgDlg::kYes), Qt::LeftButton);
    idle();
    EXPECT_EQ(lines(), std::vector<std::string>{"b1 a2 a3 a4"});
    EXPECT_EQ(ed->selStartColumn, 3);  // the next occurrence waits
    QTest::mouseClick(boxButton(qRepMsgDlg::kNo), Qt::LeftButton);
    idle();
    EXPECT_EQ(lines(), std::vector<std::string>{"b1 a2 a3 a4"});
    EXPECT_EQ(ed->selStartColumn, 6);
    QTest::mouseClick(boxButton(qRepMsgDlg::kStop), Qt::LeftButton);
    idle();
    EXPECT_EQ(lines(), std::vector<std::string>{"b1 a2 a3 a4"});
    EXPECT_FALSE(ed->verifyBox);
    EXPECT_EQ(ed->verifyRunning, 0);
    EXPECT_FALSE(zApp::instance().hasIdleTask(&ed->verifyTaskActive));
}

// A tall pane away from the screen's corner, so that the box's screen
// rectangle and its rectangle in the pane's cells differ.
class ProgPaneBoxTest : public ProgFixtureOf<qEditor>, public ::testing::Test {
protected:
    ProgPaneBoxTest() : ProgFixtureOf<qEditor>(0, 600, 16 * 30 + 4) {}
    void SetUp() override {
        initFindStrings();
        ed->widget()->window()->move(300, 200);
        tavSettle();
    }
    void TearDown() override { initFindStrings(); }
    QWidget* box() const { return ed->verifyBox->widget(); }
    // The box's frame in the pane surface's pixels, read from Qt.
    QRect boxOnPane() const {
        const QRect f = box()->frameGeometry();
        return QRect(surface()->mapFromGlobal(f.topLeft()), f.size());
    }
    // Moves the box so that its frame's top lies at pane pixel row y.
    void moveBoxTo(int y) {
        const QPoint at = surface()->mapToGlobal(QPoint(40, y));
        box()->move(at);
        tavSettle();
        ASSERT_EQ(boxOnPane().top(), y);
    }
    // The window rows the box covers, widened by half a line as the search
    // widens it.
    std::pair<int, int> boxRows() const {
        const QRect b = boxOnPane();
        const int lh = ed->lineHeight;
        return {std::max((b.top() - lh / 2 - ed->textTop) / lh, 0), (b.top() + b.height() + lh / 2 - ed->textTop) / lh};
    }
    void answerNo() {
        QTest::mouseClick(qobject_cast<QAbstractButton*>(ed->verifyBox->controlWidget(qRepMsgDlg::kNo)), Qt::LeftButton);
        for (int i = 0; i < 5; ++i) zApp::instance().runIdleRound();
    }
};

// Each occurrence the confirmed replace stops at is scrolled out from under
// the box: below it when the box lies low in the pane, above it when the box
// covers the pane's top.
TEST_F(ProgPaneBoxTest, ConfirmedReplaceKeepsTheMatchClearOfTheBox) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += (i == 60 || i == 120 || i == 122 ? "  hit " : "line ") + std::to_string(i) + "\n";
    text += "end";
    setText(text);
    repInfo().what = "hit";
    repInfo().with = "HIT";
    repInfo().verify = 1;
    repInfo().replaceAll = 1;
    ASSERT_EQ(ed->doEditCommand(qCmdReplaceAgain), 1);
    ASSERT_TRUE(ed->verifyBox);
    ASSERT_EQ(ed->selStartLine, 60);
    const int lh = ed->lineHeight;
    ASSERT_GT(lh, 0);
    ASSERT_LT(box()->frameGeometry().height() + 4 * lh, 30 * lh);  // the box leaves room

    // Over the pane's middle, where the search puts the next match first:
    // the match goes to the top row, above the box.
    const int middle = std::max(ed->rowLimit - 2 - ed->firstVisRow, 0) / 2;
    ASSERT_GT(middle, 2);
    moveBoxTo(ed->textTop + (middle - 1) * lh + 3);
    auto [top, bottom] = boxRows();
    ASSERT_GT(top, ed->firstVisRow);
    ASSERT_LE(top, middle);
    ASSERT_GE(bottom, middle);
    answerNo();
    ASSERT_EQ(ed->selStartLine, 120);
    EXPECT_EQ(ed->selStartColumn, 2);
    EXPECT_EQ(ed->firstLine(), 120);
    EXPECT_LT(ed->textTop + lh, boxOnPane().top());

    // Over the pane's top rows, where the next match already shows (two
    // rows down): it goes to the first row below the box.
    moveBoxTo(ed->textTop - 4);
    std::tie(top, bottom) = boxRows();
    ASSERT_EQ(top, 0);
    ASSERT_GE(bottom, 2);
    ASSERT_LT(bottom + 2, ed->rowLimit);
    answerNo();
    ASSERT_EQ(ed->selStartLine, 122);
    EXPECT_EQ(ed->firstLine(), 122 - (bottom + 1));
    const int matchTop = ed->textTop + (122 - ed->firstLine()) * lh;
    EXPECT_GE(matchTop, boxOnPane().bottom() + 1);
    EXPECT_EQ(lines()[120], "  hit 120");  // answered No: left as it was
}

TEST_F(ProgPaneTest, ConfirmedReplaceOfOneOccurrenceEndsAfterYes) {
    setText("a a");
    repInfo().what = "a";
    repInfo().with = "cc";
    repInfo().verify = 1;
    repInfo().replaceAll = 0;
    ed->doEditCommand(qCmdReplaceAgain);
    ASSERT_TRUE(ed->verifyBox);
    QTest::mouseClick(boxButton(qRepMsgDlg::kYes), Qt::LeftButton);
    idle();
    EXPECT_EQ(lines(), std::vector<std::string>{"cc a"});
    EXPECT_FALSE(ed->verifyBox);
}

TEST_F(ProgPaneTest, GoToLineThroughTheDialog) {
    setText("l1\nl2\nl3");
    struct Case {
        const char* typed;
        int row;
    };
    for (const Case& c : {Case{"0", 0}, Case{"-1", 0}, Case{"4", 0}, Case{"x", 0}, Case{"3", 2}}) {
        ed->placeCaret(0, 1);
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            QLineEdit* e = w->findChild<QLineEdit*>();
            ASSERT_NE(e, nullptr);
            QTest::keyClicks(e, c.typed);
            QTest::keyClick(e, Qt::Key_Return);
        });
        EXPECT_EQ(ed->doEditCommand(qCmdGoToLine), 1);
        EXPECT_EQ(caretRow(), c.row) << c.typed;
        EXPECT_EQ(caretCol(), c.row ? 0 : 1) << c.typed;
    }
}

TEST_F(ProgPaneTest, ButtonStatesEditableReadOnlyLocked) {
    type("abc");
    ed->setSelectionView(0, 0, 2, 0);
    ed->setEditable(1);
    EXPECT_TRUE(site.buttons[qBarUndo]);
    EXPECT_TRUE(site.buttons[qBarCut]);
    EXPECT_TRUE(site.buttons[qBarCopy]);
    EXPECT_TRUE(site.buttons[qBarPrint]);
    EXPECT_TRUE(site.buttons[qBarBlock]);
    EXPECT_TRUE(site.buttons[qBarReplace]);
    ed->setEditable(0);  // a program runs
    for (int item : {qBarUndo, qBarRedo, qBarPaste, qBarCut, qBarBlock, qBarReplace, qBarReplaceAgain, qBarPrint})
        EXPECT_FALSE(site.buttons[item]) << item;
    EXPECT_TRUE(site.buttons[qBarCopy]);  // left as it was
    ed->lockForRun();  // paused
    EXPECT_TRUE(site.buttons[qBarPrint]);
    EXPECT_FALSE(site.buttons[qBarUndo]);
    EXPECT_EQ(ed->lockedForRun, 1);
    ed->updateEditMenu();
    EXPECT_TRUE(site.menu[qCmdPrint]);
    EXPECT_FALSE(site.menu[qCmdCut]);
    EXPECT_FALSE(site.menu[qCmdPasteSpecial]);
    EXPECT_TRUE(site.menu[qCmdCopy]);
    ed->setEditable(1);
    EXPECT_EQ(ed->paneLocked, 0);
    EXPECT_EQ(ed->lockedForRun, 0);
    EXPECT_TRUE(site.buttons[qBarUndo]);
    EXPECT_TRUE(site.buttons[qBarBlock]);
    ed->updateEditMenu();
    EXPECT_TRUE(site.menu[qCmdCut]);
    EXPECT_TRUE(site.menu[qCmdBlock]);
}

// Printing through the application's print manager onto a PDF file that
// stands in for the printer; the Print dialog answered while it runs.
class PrintPaneTest : public ProgFixtureOf<qEditor>, public ::testing::Test {
protected:
    void SetUp() override {
        pdf = std::string(TAV_TEST_TMP) + "/progpane_print.pdf";
        std::remove(pdf.c_str());
        manager = std::make_unique<qPrintManager>(std::make_unique<qPrinterDisplay>(pdf));
        previous = setPrintManager(manager.get());
    }
    void TearDown() override { setPrintManager(previous); }
    // Answers the Print dialog: the range button (by id), then OK.
    void answerPrintDialog(int range) {
        QTimer::singleShot(0, [range] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (b->property("zid").toInt() == range)
                    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                if (b->property("zid").toInt() == zIDOK) QTest::mouseClick(b, Qt::LeftButton);
        });
    }
    std::string pdf;
    std::unique_ptr<qPrintManager> manager;
    qPrintManager* previous = nullptr;
};

TEST_F(PrintPaneTest, SelectionChosenWithNothingSelectedThenAll) {
    setText("line one\nline two");
    answerPrintDialog(qPrintDlg::kSelection);
    ed->printProgram("Main");
    ASSERT_FALSE(ui.requests().empty());
    EXPECT_EQ(ui.requests().back().text, "No text selected");
    EXPECT_EQ(ui.requests().back().caption, "Print");
    EXPECT_EQ(manager->lastJobTitle(), "");
    answerPrintDialog(qPrintDlg::kAll);
    ed->printProgram("Main");
    EXPECT_EQ(manager->lastJobTitle(), "Tavoret - Program: Main");
    // Without a printer the command does nothing, and says nothing.
    qPrintManager none(nullptr);
    setPrintManager(&none);
    const size_t n = ui.requests().size();
    ed->printProgram("Main");
    EXPECT_EQ(ui.requests().size(), n);
    setPrintManager(manager.get());
}

}  // namespace

namespace {

TEST_F(ProgPaneTest, FindAgainWithoutTextOpensTheDialogAndCancelDoesNothing) {
    setText("abc");
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        shown = w != nullptr;
        if (w) QTest::keyClick(w, Qt::Key_Escape);
    });
    const size_t n = ui.requests().size();
    EXPECT_EQ(ed->doEditCommand(qCmdFindAgain), 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ui.requests().size(), n);
    EXPECT_TRUE(ed->selectionEmpty());
}

TEST_F(ProgPaneTest, FocusSetsUpTheBarAndTheStatus) {
    setText("abc\ndef");
    ed->placeCaret(1, 2);
    ed->onFocus(true);
    EXPECT_EQ(site.activePane, ed.get());
    EXPECT_TRUE(site.buttons[qBarFind]);
    EXPECT_TRUE(site.buttons[qBarSave]);
    ed->updateStatus();
    EXPECT_EQ(site.line, 2);
    EXPECT_EQ(site.column, 3);
    EXPECT_EQ(site.status, "Editor");
    site.activePane = nullptr;
    site.buttons.clear();
    ed->onActivate();
    EXPECT_EQ(site.activePane, ed.get());
    EXPECT_TRUE(site.buttons[qBarFindAgain]);
}

// The input-file pane: plain text, no marks, no highlighting, no private
// clipboard data.
class InputPaneTest : public ProgFixtureOf<qEditor>, public ::testing::Test {
protected:
    InputPaneTest() : ProgFixtureOf<qEditor>(1) {}
};

TEST_F(InputPaneTest, PlainModeKnowsNoMarks) {
    setText(marks("OB") + "abs 1\n" + marks("OE") + "x");
    EXPECT_EQ(ed->markPrefixLength(0), 0);
    EXPECT_EQ(ed->isKeywordAt(ed->charPtr(0, 2), 2, ed->lineLength(0)), 0);
    EXPECT_EQ(ed->isCommentStart("`", 1), 0);
    ed->placeCaret(0, 0);
    EXPECT_EQ(ed->toggleBreakpoint(), 0);
    ed->setSelectionView(0, 0, 3, 0);
    ed->copy();
    EXPECT_FALSE(zClipboard::hasFormat(zCF_EDITOR));
    EXPECT_TRUE(zClipboard::hasText());
    double v = 0;
    ed->seekRead(0, 0);
    EXPECT_EQ(ed->skipToNumber(), 1);
    ed->readNumber(v);
    EXPECT_EQ(v, 1.0);
}

}  // namespace

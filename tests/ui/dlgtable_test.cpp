// The dialog grid on a real dialog: Tab and Shift+Tab walk the cells and
// never leave the grid, the edit line writes on Tab and on focus loss and
// Escape keeps the cell, and scrollToCell moves only when it must.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "pane_test_util.h"
#include "platform/qkeycodes.h"
#include "platform/qt/zformdialog.h"
#include "ui/qdlgtable.h"

namespace {

const zDlgResource kGridDialog{9997, "Grid", {
    {50, zCtlKind::Edit, "", 0, 0},
    {51, zCtlKind::Frame, "", 1, 0, 1, 1, 0, 240, 160},
}};

struct GridFixture : ::testing::Test, AppFirst {
    void SetUp() override {
        dlg = std::make_unique<zFormDialog>(nullptr, kGridDialog);
        grid = std::make_unique<qDlgTable>(dlg.get(), 240, 160, 0, 7, 8, 3, 50);
        dlg->replaceControl(51, grid.get());
        dlg->layoutNow();
        dlg->show();
        QApplication::setActiveWindow(dlg->widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg->widget()));
        grid->setCurrentCell(1, 1);
        grid->setFocus();
        tavSettle();
    }
    void TearDown() override {
        grid.reset();
        dlg.reset();
    }
    QWidget* gridWidget() { return grid->widget(); }
    // Keys as a user types them: each to the widget with the focus (the
    // first starts an edit, the rest go to the edit line).
    static void typeAtFocus(const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(QApplication::focusWidget(), *c);
    }
    std::unique_ptr<zFormDialog> dlg;
    std::unique_ptr<qDlgTable> grid;
};

TEST_F(GridFixture, TabWalksTheCellsAndStaysInTheGrid) {
    EXPECT_EQ(grid->value1(), 7);
    EXPECT_EQ(grid->value2(), 8);
    EXPECT_EQ(grid->dialogCode(), 4);
    EXPECT_TRUE(grid->hasFocusFlag());
    struct Step {
        int startCol, startRow;
        bool shift;
        int col, row;
    };
    const Step steps[] = {
        {1, 1, false, 2, 1}, {3, 1, false, 1, 2}, {3, 50, false, 3, 50},  // the last cell: nothing
        {2, 4, true, 1, 4},  {1, 4, true, 3, 3},  {1, 1, true, 1, 1},     // the first cell: nothing
    };
    for (const Step& s : steps) {
        grid->setCurrentCell(s.startCol, s.startRow);
        QTest::keyClick(gridWidget(), s.shift ? Qt::Key_Backtab : Qt::Key_Tab,
                        s.shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(grid->currentColumn(), s.col) << s.startCol << "," << s.startRow;
        EXPECT_EQ(grid->currentRow(), s.row) << s.startCol << "," << s.startRow;
        EXPECT_TRUE(gridWidget()->hasFocus());
    }
    // With Ctrl the grid leaves Tab alone.
    grid->setCurrentCell(1, 1);
    EXPECT_EQ(grid->onKeyDown(qVK_TAB, qMOD_CONTROL), 0);
    EXPECT_EQ(grid->currentColumn(), 1);
}

TEST_F(GridFixture, EditLineWritesOnTabAndFocusLossAndEscapeKeeps) {
    grid->setCellText(1, 1, "old");
    QTest::keyClick(gridWidget(), Qt::Key_F2);
    ASSERT_TRUE(grid->isEditing());
    auto* line = static_cast<QLineEdit*>(grid->editLine()->widget());
    EXPECT_EQ(line->text().toStdString(), "old");
    line->selectAll();
    QTest::keyClicks(line, "1.5");
    QTest::keyClick(line, Qt::Key_Tab);
    EXPECT_EQ(grid->cellText(1, 1), "1.5");
    EXPECT_EQ(grid->currentColumn(), 2);
    EXPECT_FALSE(grid->isEditing());

    // Escape: the cell keeps its text.
    grid->setCellText(2, 1, "keep");
    QTest::keyClick(gridWidget(), Qt::Key_F2);
    line->selectAll();
    QTest::keyClicks(line, "lost");
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(grid->cellText(2, 1), "keep");

    // Leaving the line for another control writes the text.
    QTest::keyClick(gridWidget(), Qt::Key_F2);
    line->selectAll();
    QTest::keyClicks(line, "moved");
    dlg->controlWidget(50)->setFocus();
    tavSettle();
    EXPECT_EQ(grid->cellText(2, 1), "moved");
    EXPECT_FALSE(grid->isEditing());
}

TEST_F(GridFixture, ScrollToCellMovesOnlyWhenNeeded) {
    ASSERT_GT(grid->lastVisibleRow(), 2);
    ASSERT_LT(grid->lastVisibleRow(), 50);
    const zPoint scroll = grid->scrollPosition();
    grid->setCurrentCell(1, 1);
    grid->scrollToCell(2, 2);
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->scrollPosition(), scroll);
    grid->scrollToCell(1, 40);
    EXPECT_EQ(grid->currentRow(), 40);
    EXPECT_EQ(grid->lastVisibleRow(), 40);
    EXPECT_NE(grid->scrollPosition(), scroll);
    grid->scrollToCell(2, 3);
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(grid->firstVisibleRow(), 3);
    grid->scrollToCell(99, 3);  // outside the grid: nothing
    EXPECT_EQ(grid->currentRow(), 3);
}

// Leaving a cell by a key that moves the grid (Up, Down, Page Up, Page
// Down) writes the edit into the cell it was typed in, not the cell the
// grid moves to, and the next key typed starts a fresh edit there.
TEST_F(GridFixture, MovingKeysWriteTheEditIntoItsOwnCell) {
    struct Case {
        Qt::Key key;
        int startRow, nextRow;
    };
    const Case cases[] = {
        {Qt::Key_Down, 1, 2}, {Qt::Key_Up, 5, 4}, {Qt::Key_PageDown, 1, 0}, {Qt::Key_PageUp, 40, 0},
    };
    for (const Case& c : cases) {
        for (int row = 1; row <= grid->rowCount(); ++row) grid->setCellText(1, row, "");
        grid->setCurrentCell(1, c.startRow);
        grid->setFocus();
        tavSettle();
        typeAtFocus("yz");
        ASSERT_TRUE(grid->isEditing());
        auto* line = static_cast<QLineEdit*>(grid->editLine()->widget());
        QTest::keyClick(line, c.key);
        const int reached = grid->currentRow();
        EXPECT_FALSE(grid->isEditing()) << c.key;
        EXPECT_NE(reached, c.startRow) << c.key;
        if (c.nextRow) EXPECT_EQ(reached, c.nextRow) << c.key;
        EXPECT_EQ(grid->cellText(1, c.startRow), "yz") << c.key;
        // The next typing edits the cell reached, and the first stays.
        typeAtFocus("sx.2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(grid->cellText(1, reached), "sx.2") << c.key;
        EXPECT_EQ(grid->cellText(1, c.startRow), "yz") << c.key;
    }
}

}  // namespace

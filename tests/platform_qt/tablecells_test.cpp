// The grid's headings, column widths, per-cell colours and read-only
// cells on a real dialog offscreen (pixels of a grab checked), and a form
// dialog that leaves the values of its disabled controls alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTableWidget>
#include <QTest>
#include <string>

#include "platform/qt/zformdialog.h"
#include "platform/qt/ztable.h"
#include "qt_test_util.h"

namespace {

const zDlgResource kStoreDialog{
    9002,
    "Store",
    {
        {10, zCtlKind::CheckBox, "&One", 0, 0},
        {11, zCtlKind::Edit, "", 1, 0},
        {12, zCtlKind::CheckBox, "&Two", 2, 0},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 1},
    },
};

TEST(FormDialogStore, DisabledControlsKeepTheirValues) {
    testApp();
    zFormDialog dlg(nullptr, kStoreDialog);
    int one = 0, two = 0;
    std::string text = "old";
    zCheckBox box1(&dlg, 10, &one), box2(&dlg, 12, &two);
    zEditLine edit(&dlg, 11, &text);
    dlg.loadData();
    box1.setChecked(true);
    box2.setChecked(true);
    edit.setEditText("new");
    box2.enable(false);
    edit.enable(false);
    dlg.storeData();
    EXPECT_EQ(one, 1);
    EXPECT_EQ(two, 0);
    EXPECT_EQ(text, "old");
    // Enabled again, they store.
    box2.enable(true);
    edit.enable(true);
    dlg.storeData();
    EXPECT_EQ(two, 1);
    EXPECT_EQ(text, "new");
}

struct GridHost {
    zFormDialog dlg{nullptr, kStoreDialog};
    zTable table{&dlg, 4, 32};
    QTableWidget* widget() { return static_cast<QTableWidget*>(table.widget()); }
    // The grid is a child of the dialog: the dialog is shown with it.
    void show() {
        dlg.show();
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.widget()));
        dlg.widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.widget()));
    }
};

TEST(TableCells, HeadingsAndColumnWidths) {
    testApp();
    GridHost h;
    const char* heads[] = {"Y", "X", "Error", "Legend Label"};
    for (int c = 1; c <= 4; ++c) h.table.setColumnHeader(c, heads[c - 1]);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(h.table.columnHeader(c), heads[c - 1]);
    EXPECT_EQ(h.table.columnHeader(5), "");
    h.table.setColumnWidth(1, 61);
    h.table.setColumnWidth(4, 130);
    EXPECT_EQ(h.table.columnWidth(1), 61);
    EXPECT_EQ(h.table.columnWidth(4), 130);
    EXPECT_EQ(h.widget()->columnWidth(0), 61);
    h.table.setColumnWidth(9, 50);  // no such column: nothing
    EXPECT_EQ(h.table.columnCount(), 4);
}

TEST(TableCells, ColoursStayWithTheCellAndShowInTheGrab) {
    testApp();
    GridHost h;
    h.table.resize(400, 200);
    const zColor grey = zRGB(127, 127, 127), back = zRGB(0, 0, 255);
    h.table.setCellColors(1, 2, 3, 32, grey, back);
    EXPECT_EQ(h.table.cellTextColor(2, 5), grey);
    EXPECT_EQ(h.table.cellBackColor(3, 32), back);
    EXPECT_NE(h.table.cellBackColor(4, 5), back);
    EXPECT_NE(h.table.cellBackColor(1, 1), back);
    // A text set later keeps the cell's colours.
    h.table.setCellText(1, 2, "y");
    EXPECT_EQ(h.widget()->item(1, 0)->background().color(), QColor(0, 0, 255));
    h.show();
    QTableWidget* t = h.widget();
    const QImage img = t->viewport()->grab().toImage();
    const QRect coloured = t->visualRect(t->model()->index(2, 1));  // column 2, row 3
    const QRect plain = t->visualRect(t->model()->index(2, 3));     // column 4, row 3
    EXPECT_EQ(QColor(img.pixel(coloured.center())), QColor(0, 0, 255));
    EXPECT_NE(QColor(img.pixel(plain.center())), QColor(0, 0, 255));
    // Cleared, the grid's own colours come back.
    h.table.clearCellColors();
    EXPECT_NE(h.table.cellBackColor(2, 3), back);
    EXPECT_FALSE(h.widget()->item(1, 0)->background().style() != Qt::NoBrush &&
                 h.widget()->item(1, 0)->background().color() == QColor(0, 0, 255));
}

TEST(TableCells, ReadOnlyCellsStartNoEdit) {
    testApp();
    GridHost h;
    h.table.resize(400, 200);
    h.table.setCellsReadOnly(1, 1, 3, 32, true);
    h.table.setCellsReadOnly(4, 5, 4, 32, true);
    struct Case {
        int col, row;
        bool editable;
    } cases[] = {{1, 1, false}, {3, 32, false}, {4, 1, true}, {4, 4, true}, {4, 5, false}};
    h.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
        EXPECT_EQ(h.table.isCellReadOnly(c.col, c.row), !c.editable);
        h.table.setCurrentCell(c.col, c.row);
        h.table.setFocus();
        QTest::keyClick(h.table.widget(), Qt::Key_A);
        EXPECT_EQ(h.table.isEditing(), c.editable);
        h.table.endCellEdit(true);
        EXPECT_EQ(h.table.cellText(c.col, c.row), c.editable ? "a" : "");
    }
    // Read-only and colours are by position: they survive a resize of the
    // grid where the cell stays.
    h.table.setDimensions(4, 40);
    EXPECT_TRUE(h.table.isCellReadOnly(2, 10));
    EXPECT_FALSE(h.table.isCellReadOnly(2, 40));
    h.table.setCellsReadOnly(1, 1, 4, 40, false);
    EXPECT_FALSE(h.table.isCellReadOnly(1, 1));
}

}  // namespace

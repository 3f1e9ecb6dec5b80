// The Table, Column Format and Variable dialogs on real widgets, offscreen,
// driven from a timer inside their modal loops: the grid's checks at OK
// (names, widths, paddings, with the failing cell made current), empty
// cells' defaults, Insert with the last row used, a stand-alone table's
// read-only Variable column, the Column Format dialog, and the variable
// view's name check.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "objects/window/qtable.h"
#include "objects/window/qtabledlg.h"
#include "objects/window/qtextdlg.h"
#include "objects/window/qtextview.h"
#include "platform/qt/zapp.h"
#include "platform/qui.h"
#include "tests/objects_window/table_fixture.h"
#include "tests/common/dialogtest.h"
#include "tests/common/uirequests.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

struct Dialogs : ::testing::Test {
    qHeadlessUI ui{nullptr};
    qUIScope scope{ui};
    std::unique_ptr<TableDoc> doc;
    Dialogs() {
        zApp::instance();
        doc = std::make_unique<TableDoc>();
    }
    std::vector<std::pair<std::string, std::string>> boxes() const { return tavBoxes(ui); }
    int beeps() const { return tavBeeps(ui); }
};

TEST_F(Dialogs, GridChecksAtOk) {
    struct Case {
        const char* variable;
        const char* width;
        const char* padding;
        const char* message;  // null: accepted
        int column;
    } cases[] = {
        {"x.12", "", "", nullptr, 0},
        {"a.b:x", "8", "1", nullptr, 0},
        {"x.1a", "", "", "Illegal Variable Name: x.1a", 1},
        {"x..2", "", "", "Illegal Variable Name: x..2", 1},
        {"a.b.c:x", "", "", "Illegal Variable Name: a.b.c:x", 1},
        {"x", "100", "", "Illegal Width: 100\nExpecting integer < 100", 3},
        {"x", "4", "1x", "Illegal Padding: 1x\nExpecting integer < 100", 4},
    };
    for (const Case& c : cases) {
        ui.clearRequests();
        qTable table(&doc->info, 1);
        qTableEditDlg dlg(nullptr, table, nullptr, false);
        bool stayed = false;
        const int code = dialogtest::runWith(dlg, [&] {
            dlg.grid()->setCellText(1, 3, c.variable);
            dlg.grid()->setCellText(3, 3, c.width);
            dlg.grid()->setCellText(4, 3, c.padding);
            dlg.onOK();
            stayed = dlg.isRunning();
            if (stayed) {
                EXPECT_EQ(dlg.grid()->currentRow(), 3);
                EXPECT_EQ(dlg.grid()->currentColumn(), c.column);
                dlg.onCancel();
            }
        });
        if (!c.message) {
            EXPECT_EQ(code, zIDOK) << c.variable;
            EXPECT_TRUE(boxes().empty());
            ASSERT_EQ(dlg.scratch().columnCount(), 3);
            const qTableCol& col = dlg.scratch().columns[2];
            EXPECT_EQ(col.name, c.variable);
            EXPECT_EQ(col.title, c.variable);  // an empty title takes the name
            EXPECT_EQ(col.width, c.width[0] ? std::atoi(c.width) : 16);
            EXPECT_EQ(col.padding, c.padding[0] ? std::atoi(c.padding) : 2);
            // The rows above it, empty, are columns without variable.
            EXPECT_EQ(dlg.scratch().columns[0].name, "");
        } else {
            EXPECT_TRUE(stayed) << c.variable;
            ASSERT_EQ(boxes().size(), 1u) << c.variable;
            EXPECT_EQ(boxes()[0].first, "Table");
            EXPECT_EQ(boxes()[0].second, c.message);
        }
    }
}

TEST_F(Dialogs, InsertWithTheLastRowUsedBeepsAndDeleteMovesUp) {
    qTable table(&doc->info, 1);
    qTableEditDlg dlg(nullptr, table, nullptr, false);
    dialogtest::runWith(dlg, [&] {
        dlg.grid()->setCellText(1, 1, "a");
        dlg.grid()->setCellText(1, 2, "b");
        dlg.grid()->setCurrentCell(1, 1);
        dlg.onInsert();
        EXPECT_EQ(beeps(), 0);
        EXPECT_EQ(dlg.grid()->cellText(1, 1), "");
        EXPECT_EQ(dlg.grid()->cellText(1, 2), "a");
        EXPECT_EQ(dlg.grid()->cellText(1, 3), "b");
        dlg.onDelete();
        EXPECT_EQ(dlg.grid()->cellText(1, 1), "a");
        dlg.grid()->setCellText(2, 16, "last");  // a title alone uses the row
        dlg.onInsert();
        EXPECT_EQ(beeps(), 1);
        EXPECT_EQ(dlg.grid()->cellText(2, 16), "last");
        dlg.grid()->setCurrentCell(1, 15);
        dlg.grid()->setCellText(2, 16, "");
        dlg.onDelete();  // below the used rows
        EXPECT_EQ(beeps(), 2);
        dlg.onCancel();
    });
}

TEST_F(Dialogs, StandaloneTableKeepsItsVariablesAndFrozenState) {
    qTable table(&doc->info, 1);
    table.columns.resize(1);
    table.columns[0].setName("x");
    table.columns[0].title = "x";
    qTableEditDlg dlg(nullptr, table, nullptr, true);
    const int code = dialogtest::runWith(dlg, [&] {
        EXPECT_TRUE(dlg.grid()->isCellReadOnly(1, 1));
        EXPECT_FALSE(dlg.grid()->isCellReadOnly(2, 1));
        EXPECT_FALSE(dlg.button(qTableEditDlg::kInsert)->isEnabled());
        dlg.grid()->setCellText(2, 1, "heading");
        dlg.onOK();
    });
    ASSERT_EQ(code, zIDOK);
    qTape before, after;
    ASSERT_EQ(table.takeEdit(dlg.scratch(), false, nullptr, before, after), 1);
    EXPECT_EQ(table.columns[0].title, "heading");
    EXPECT_EQ(table.columns[0].name, "x");
}

TEST_F(Dialogs, ColumnFormatStoresFormatAndPrecision) {
    qTableCol col;
    qTableFormatDlg dlg(nullptr, col);
    const int code = dialogtest::runWith(dlg, [&] {
        dlg.formatBox()->setSelection(2);
        dlg.precisionEdit()->setEditText("7");
        dlg.onOK();
    });
    EXPECT_EQ(code, zIDOK);
    EXPECT_EQ(col.format, 2);
    EXPECT_EQ(col.precision, 7);
}

TEST_F(Dialogs, VariableDialogRefusesAnIllegalName) {
    qText view(&doc->info, 1);
    qTextEditDlg dlg(nullptr, false);
    dlg.name = "x";
    dlg.widthText = "6";
    dlg.precisionText = "2";
    const int code = dialogtest::runWith(dlg, [&] {
        dlg.nameEdit()->setEditText("x.1");
        dlg.onOK();
        EXPECT_TRUE(dlg.isRunning());
        dlg.nameEdit()->setEditText("f:x");
        dlg.onOK();
    });
    EXPECT_EQ(code, zIDOK);
    EXPECT_EQ(dlg.name, "f:x");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].first, "Variable");
    EXPECT_EQ(boxes()[0].second, "Illegal variable name: x.1");
}

// The grid: its headings, and cells and headings in the small dialog face
// (11 pixels high).
TEST_F(Dialogs, GridHeadingsAndFont) {
    qTable table(&doc->info, 1);
    qTableEditDlg dlg(nullptr, table, nullptr, false);
    dialogtest::runWith(dlg, [&] {
        zTable* grid = dlg.grid();
        const char* headings[] = {"Variable", "Title", "Width", "Padding"};
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(grid->columnHeader(c), headings[c - 1]);
        auto* widget = dlg.widget()->findChild<QTableWidget*>();
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->font().pixelSize(), 11);
        EXPECT_EQ(widget->horizontalHeader()->font().pixelSize(), 11);
        dlg.onCancel();
    });
}

// The four columns split the client width the grid shows beside its row
// numbers - a quarter, a half and two halves of the rest - so that they
// fill it exactly: no horizontal scroll bar, and the last column's right
// edge, grabbed, on the viewport's last pixel.
TEST_F(Dialogs, GridColumnsShareTheClientWidth) {
    qTable table(&doc->info, 1);
    qTableEditDlg dlg(nullptr, table, nullptr, false);
    dialogtest::runWith(dlg, [&] {
        auto* widget = dlg.widget()->findChild<QTableWidget*>();
        ASSERT_NE(widget, nullptr);
        const int W = widget->viewport()->width();
        EXPECT_EQ(dlg.grid()->clientWidth(), W);
        const int w1 = W / 4, w2 = W / 2, rest = W - w1 - w2;
        EXPECT_EQ(dlg.grid()->columnWidth(1), w1);
        EXPECT_EQ(dlg.grid()->columnWidth(2), w2);
        EXPECT_EQ(dlg.grid()->columnWidth(3), rest / 2);
        EXPECT_EQ(dlg.grid()->columnWidth(4), rest - rest / 2);
        EXPECT_FALSE(widget->horizontalScrollBar()->isVisible());
        // The cells, grabbed: the grid line after the last column lies on
        // the viewport's last pixel, cell ground just left of it.
        const QImage cells = widget->viewport()->grab().toImage();
        const int y = widget->rowViewportPosition(1) + widget->rowHeight(1) / 2;
        const QRgb ground = cells.pixel(W / 8, y);
        EXPECT_NE(cells.pixel(W - 1, y), ground);
        EXPECT_EQ(cells.pixel(W - 3, y), ground);
        dlg.onCancel();
    });
}

}  // namespace

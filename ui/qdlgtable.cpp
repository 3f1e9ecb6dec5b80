// The dialog grid and its edit line.
#include "ui/qdlgtable.h"

#include "platform/qkeycodes.h"

// Keeps Tab inside a grid whose columns and rows count from 1. While a cell is edited, the edit
// line takes the key first, writes its text into the current cell, ends the edit and passes the
// key on to the grid, which moves. That order matters, because the edit line finds its cell
// through the grid's current column and row.
qDlgTable::qDlgTable(zWindow* parent, int width, int height, uint32_t style, int value1, int value2, int columns,
                     int rows)
    : zTable(parent, columns, rows, style | 0x810000), value2_(value2), value1_(value1), initWidth_(width),
      initHeight_(height) {
    resize(width, height);
}

qDlgTable::~qDlgTable() = default;

std::unique_ptr<zTableInplaceEditLine> qDlgTable::makeEditLine() { return std::make_unique<qDlgTableEditLine>(this); }

int qDlgTable::onKeyDown(int key, uint32_t modifiers) {
    if (key != qVK_TAB || (modifiers & (qMOD_ALT | qMOD_CONTROL))) return 0;
    const int col = currentColumn(), row = currentRow();
    if (!(modifiers & qMOD_SHIFT)) {
        // In a grid of 3 columns and 2 rows, Tab goes from (3, 1) to (1, 2). At (3, 2) nothing
        // moves, but the key still counts as handled.
        if (col < columnCount()) setCurrentCell(col + 1, row);
        else if (row < rowCount()) setCurrentCell(1, row + 1);
    } else {
        if (col != 1) setCurrentCell(col - 1, row);
        else if (row > 1) setCurrentCell(columnCount(), row - 1);
    }
    return 1;
}

int qDlgTable::onFocus(bool gained) {
    hasFocus_ = gained ? 1 : 0;
    redrawCurrentCell();
    return 0;
}

void qDlgTable::startCellEdit(const std::string* firstChar) {
    setFocus();
    zTable::startCellEdit(firstChar);
}

void qDlgTable::scrollToCell(int column, int row) {
    // An empty grid rejects every cell here, since column 1 is already above a count of 0.
    if (column < 1 || row < 1 || column > columnCount() || row > rowCount()) return;
    if (row < firstVisibleRow()) {
        // Jumps to the edge of the view, then steps: with rows 5 to 9 visible and row 2 wanted,
        // the current row goes 5, 4, 3, 2.
        setCurrentCell(column, firstVisibleRow());
        while (currentRow() > row) setCurrentCell(currentColumn(), currentRow() - 1);
    } else if (row > lastVisibleRow()) {
        setCurrentCell(column, lastVisibleRow());
        while (currentRow() < row) setCurrentCell(currentColumn(), currentRow() + 1);
    }
    if (column < firstVisibleColumn()) {
        setCurrentCell(firstVisibleColumn(), currentRow());
        while (currentColumn() > column) setCurrentCell(currentColumn() - 1, currentRow());
    } else if (column > lastVisibleColumn()) {
        setCurrentCell(lastVisibleColumn(), currentRow());
        while (currentColumn() < column) setCurrentCell(currentColumn() + 1, currentRow());
    }
}

int qDlgTableEditLine::onKeyDown(int key, uint32_t modifiers) {
    if (key == qVK_TAB && !(modifiers & (qMOD_ALT | qMOD_CONTROL))) {
        grid_->setCellText(grid_->currentColumn(), grid_->currentRow(), text());
        grid_->endCellEdit(false);  // written already
        return grid_->onKeyDown(key, modifiers);
    }
    // The cell still holds its stored text, so a write on losing the focus would put back the same
    // text.
    if (key == qVK_ESCAPE) setText(grid_->cellText(grid_->currentColumn(), grid_->currentRow()));
    return zTableInplaceEditLine::onKeyDown(key, modifiers);
}

int qDlgTableEditLine::onFocus(bool gained) {
    hasFocus_ = gained ? 1 : 0;
    if (!gained && grid_->isEditing())
        grid_->setCellText(grid_->currentColumn(), grid_->currentRow(), text());
    return zTableInplaceEditLine::onFocus(gained);
}

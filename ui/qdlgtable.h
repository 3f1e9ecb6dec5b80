// The dialog grid of the graph and table edit dialogs: Tab and Shift+Tab
// walk through its cells like the fields of a form (the grid takes Tab,
// the dialog's focus chain never sees it), and its in-place edit line
// writes the edited text into the cell when the user leaves it or presses
// Tab; Escape puts the cell's text back.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/qt/ztable.h"

class qDlgTable : public zTable {
public:
    // value1 and value2 are kept for the creator.
    qDlgTable(zWindow* parent, int width, int height, uint32_t style, int value1, int value2, int columns = 0,
              int rows = 0);
    ~qDlgTable() override;

    int onKeyDown(int key, uint32_t modifiers) override;
    int onFocus(bool gained) override;
    int dialogCode() const override { return zDLGC_WANTTAB; }
    void startCellEdit(const std::string* firstChar = nullptr) override;
    // Brings a cell into view by moving the current cell line by line; a
    // visible cell is left alone (the current cell does not change).
    void scrollToCell(int column, int row);

    int32_t value1() const { return value1_; }
    int32_t value2() const { return value2_; }
    bool hasFocusFlag() const { return hasFocus_ != 0; }

protected:
    std::unique_ptr<zTableInplaceEditLine> makeEditLine() override;

private:
    int32_t value2_, value1_;
    int32_t initWidth_, initHeight_;
    int32_t hasFocus_ = 0;
};

class qDlgTableEditLine : public zTableInplaceEditLine {
public:
    explicit qDlgTableEditLine(qDlgTable* table) : zTableInplaceEditLine(table), grid_(table) {}
    int onKeyDown(int key, uint32_t modifiers) override;
    int onFocus(bool gained) override;

private:
    int32_t hasFocus_ = 0;
    qDlgTable* grid_;
};

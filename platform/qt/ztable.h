// The grid control of the toolkit: cells of text in columns and rows
// (counted from 1), a current cell that the grid keeps visible, scrolling
// line by line, and an in-place edit line over the current cell. Keys and
// focus reach virtual operations first. Whether the grid takes the Tab key
// (instead of the dialog moving the focus on) is its dialog code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/zwindow.h"

class zTableInplaceEditLine;

// Dialog codes a control answers: what keys it wants from its dialog.
enum : int {
    zDLGC_WANTARROWS = 1,
    zDLGC_WANTTAB = 4,
    zDLGC_WANTCHARS = 0x80,
};

class zTable : public zWindow {
public:
    zTable(zWindow* parent, int columns, int rows, uint32_t style = 0, int id = 0);
    ~zTable() override;

    void setDimensions(int columns, int rows);
    int columnCount() const;
    int rowCount() const;
    int currentColumn() const;  // 0 when none
    int currentRow() const;
    // Makes a cell current and scrolls as little as keeps it visible.
    void setCurrentCell(int column, int row);
    std::string cellText(int column, int row) const;
    void setCellText(int column, int row, const std::string& text);
    // The fully visible rows and columns, and the scroll position.
    int firstVisibleRow() const;
    int lastVisibleRow() const;
    int firstVisibleColumn() const;
    int lastVisibleColumn() const;
    zPoint scrollPosition() const;
    // Redraws the current cell.
    void redrawCurrentCell();

    // Column headings and widths (pixels).
    void setColumnHeader(int column, const std::string& text);
    std::string columnHeader(int column) const;
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    // Cells and headings in the desktop's sans-serif face at a height in
    // pixels, normal weight.
    void setUiFontPixels(int pixels);
    // The client width the columns share (the viewport, without frame,
    // row headings or vertical scroll bar), also before the grid is first
    // shown.
    int clientWidth() const;
    // Text and background colour of the cells of a rectangle (columns c1
    // to c2, rows r1 to r2); cells outside every such rectangle keep the
    // grid's own colours. The colours stay with the cell, not its text.
    void setCellColors(int c1, int r1, int c2, int r2, zColor text, zColor background);
    // Clears every cell colour.
    void clearCellColors();
    // The colours a cell is drawn in (the grid's own when none was set).
    zColor cellTextColor(int column, int row) const;
    zColor cellBackColor(int column, int row) const;
    // Read-only cells: no edit starts on them.
    void setCellsReadOnly(int c1, int r1, int c2, int r2, bool readOnly);
    bool isCellReadOnly(int column, int row) const;

    // Keys and focus (nonzero: handled; 0: the grid's own handling).
    virtual int onKeyDown(int key, uint32_t modifiers);
    virtual int onFocus(bool gained);
    // 129 (arrows and characters); a grid that wants Tab adds 4.
    virtual int dialogCode() const { return zDLGC_WANTARROWS | zDLGC_WANTCHARS; }
    // Starts editing the current cell in the edit line (F2, Enter, a
    // character or a double click start it).
    virtual void startCellEdit(const std::string* firstChar = nullptr);
    // Ends editing; commit writes the edit line's text into the cell.
    void endCellEdit(bool commit);
    bool isEditing() const;
    zTableInplaceEditLine* editLine() const { return edit_.get(); }

    struct Impl;
    Impl& impl() const { return *impl_; }

protected:
    // The edit line a grid edits with (made once, on the first edit).
    virtual std::unique_ptr<zTableInplaceEditLine> makeEditLine();

private:
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<zTableInplaceEditLine> edit_;
};

class zTableInplaceEditLine : public zWindow {
public:
    explicit zTableInplaceEditLine(zTable* table);
    ~zTableInplaceEditLine() override;
    zTable* table() const { return table_; }
    std::string text() const;
    void setText(const std::string& text);

    // Keys and focus; the base handling: Enter ends the edit writing the
    // text, Escape ends it without, losing the focus ends it. Up, Down,
    // Page Up and Page Down end it writing the text and answer 0: the key
    // then moves the grid.
    virtual int onKeyDown(int key, uint32_t modifiers);
    virtual int onFocus(bool gained);

private:
    zTable* table_;
};

// The Table dialog (resource 4161, "Table") and its Column Format dialog
// (resource 4162, "Column Format"). The Table dialog edits a scratch copy
// of a table: a grid of 16 rows - Variable, Title, Width, Padding - one per
// column, First row, Number of rows (with Calculate), border, shadow,
// background colour, grid lines, Freeze Data and the table's font. OK
// checks every used row; the table then takes what changed with its undo
// and redo records (qTable::takeEdit).
//
// In a stand-alone document Freeze Data goes, Insert and Delete are
// disabled and the Variable column is read-only, grey on the document's
// colour 2. The dialog's records never own a variable: those it binds for
// Calculate are the program's.
#pragma once

#include <memory>
#include <string>

#include "objects/window/qtable.h"
#include "platform/qt/zcombobox.h"
#include "platform/qt/zformdialog.h"
#include "platform/qt/zpictureedit.h"
#include "ui/qcolorbox.h"
#include "ui/qdlgtable.h"
#include "ui/qfontdlg.h"
#include "ui/qformdialog.h"

class qExModule;

class qTableFormatDlg : public qFormDialog {
public:
    enum : int { kFormat = 101, kPrecision = 102 };
    // Builds the dialog over the column record; run() then runs it, OK
    // storing the format and the precision (0..99) into the record.
    qTableFormatDlg(zWindow* parent, qTableCol& column);
    ~qTableFormatDlg() override;
    int run();

    zComboBoxStatic* formatBox() const { return format_.get(); }
    zPictureEdit* precisionEdit() const { return precision_.get(); }

private:
    qTableCol& column_;
    int format_value_ = 0;
    std::string precisionText_;
    std::unique_ptr<zComboBoxStatic> format_;
    std::unique_ptr<zPictureEdit> precision_;
};

class qTableEditDlg : public qFormDialog {
public:
    enum : int {
        kGrid = 100, kInsert = 101, kDelete = 102, kFormat = 103, kFont = 104, kFirstRow = 106, kRows = 107,
        kCalculate = 108, kBorder = 109, kShadow = 110, kBackground = 111, kCustom = 112, kHorizontal = 113,
        kVertical = 114, kFreeze = 115,
    };
    static constexpr int kGridRows = 16;
    static constexpr int kGridColumns = 4;
    static constexpr int kGridWidth = 400;
    static constexpr int kGridHeight = 180;

    // Builds the dialog over the table; run() runs it. After OK the
    // scratch copy holds the table as edited.
    qTableEditDlg(zWindow* parent, qTable& table, qExModule* module, bool standalone);
    ~qTableEditDlg() override;
    int run();
    void onOK() override;
    // Splits the grid's width among its columns again once the dialog is
    // first shown, when the grid's client area has its final size.
    void onActivate(bool active) override;

    void onInsert();
    void onDelete();
    void onFormat();
    void onFont();
    void onCalculate();
    void onFreezeData();
    void readGrid();
    int lastUsedRow() const;
    // The checks of OK: false, with a message and the cell current, keeps
    // the dialog open.
    bool validate();

    qTable& scratch() { return scratch_; }
    qDlgTable* grid() const { return grid_.get(); }
    zPictureEdit* firstRowEdit() const { return firstRow_.get(); }
    zPictureEdit* rowsEdit() const { return rows_.get(); }
    zCheckBox* freezeBox() const { return freeze_.get(); }
    zPushButton* button(int id) const;
    zComboBoxStatic* borderBox() const { return border_.get(); }

private:
    // Variable a quarter, Title a half of the grid's client width, Width
    // and Padding the two halves of the rest.
    void splitColumns();
    bool columnsSplitShown_ = false;
    void moveRow(int to, int from);
    void clearRow(int row);
    void finishCellEdit();

    qTable& table_;
    qExModule* module_;
    bool standalone_;
    qTable scratch_;
    std::string firstRowText_, rowsText_;
    int border_value_ = 3;
    int shadow_value_ = 0, horizontal_value_ = 0, vertical_value_ = 0, frozen_value_ = 0;
    int background_value_ = 0;
    qFontRecord fontChoice_;
    qColor4 automaticText_, customText_;
    std::unique_ptr<qDlgTable> grid_;
    std::unique_ptr<zPictureEdit> firstRow_, rows_;
    std::unique_ptr<zComboBoxStatic> border_;
    std::unique_ptr<zCheckBox> shadow_, horizontal_, vertical_, freeze_;
    std::unique_ptr<zPushButton> insert_, delete_, format_, font_, calculate_, custom_;
    std::unique_ptr<qColorComboBox> background_;
};

const zDlgResource& qTableEditDialogResource();

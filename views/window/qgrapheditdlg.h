// The Graph dialog (resource 4131, "Graph"): the table of curves (Y, X and
// error names and legend labels, 32 rows), the graph's size or fitting to
// the paragraph, frame border, shadow, background and frozen data. It
// never touches the graph it edits: it fills a working copy - a graph of
// the same document holding copies of the graph's records and the
// dialog's own 32 traces - which the caller reads after OK.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/zcombobox.h"
#include "platform/qt/zformdialog.h"
#include "platform/qt/zpictureedit.h"
#include "ui/qdlgtable.h"
#include "ui/qformdialog.h"
#include "views/qgraphtrace.h"

class qColorComboBox;
class qExModule;
class qGraph;

// The syntax of a variable name in a trace cell: empty, or a letter or "_"
// first; before an optional colon letters, digits and "_" with at most one
// point; after it a letter or "_" first; then letters, digits and "_" up to
// an optional point followed only by digits.
bool isValidVariableName(const std::string& text);

class qGraphEditDlg : public qFormDialog {
public:
    enum : int {
        kTablePlace = 100, kInsert = 101, kDelete = 102, kTrace = 103, kScales = 104, kTitles = 105, kAxes = 106,
        kTicks = 107, kLabels = 108, kGrid = 109, kLegend = 110, kWidth = 111, kFit = 112, kHeight = 113,
        kBorder = 114, kShadow = 115, kBackground = 116, kCustom = 117, kFreeze = 118,
    };
    static constexpr int kRows = 32, kColumns = 4;
    static constexpr int kTableHeight = 114;
    static constexpr const char* kLengthPicture = "##.##";

    // Builds the dialog over the graph (its module binds the names; may be
    // null); lockBindings keeps the names as they are. With run set the
    // dialog runs at once; ok() tells how it ended.
    qGraphEditDlg(zWindow* parent, qGraph* graph, qExModule* module, bool lockBindings, bool run = true);
    ~qGraphEditDlg() override;

    int run();
    bool ok() const { return modalResult() == zIDOK; }
    bool built() const { return copy_ != nullptr; }
    // The working copy: after OK it holds the results (trace count the
    // last used row).
    qGraph* workingCopy() const { return copy_; }

    // Moves row r's cells into its trace; true when a name changed.
    bool applyRow(int row);
    void applyTable();
    // The last row with a non-empty cell (0: none).
    int lastUsedRow() const;
    void insertRow();
    void deleteRow();
    void onFreeze();
    void onFitToParagraph();
    // The Scales button: the working copy laid out at the size the edits
    // show, so that the dialog shows the automatic ranges and steps.
    void prepareScales();
    void onScales();
    // The Trace button: the current row's trace style.
    void onTrace();
    void onTitles();
    void onLegend();
    // After an attribute dialog: its All state closes this dialog as OK
    // (1) or Cancel (-1).
    void afterAttributeDialog();
    int allState() const { return allState_; }
    // The end-of-dialog checks: false (the dialog stays) after a message.
    bool validate();
    void onOK() override;
    // Splits the trace table's width among its columns again once the
    // dialog is first shown, when the table's client area has its final
    // size.
    void onActivate(bool active) override;

    qDlgTable* table() const { return table_.get(); }
    zPictureEdit* widthEdit() const { return widthEdit_.get(); }
    zPictureEdit* heightEdit() const { return heightEdit_.get(); }
    zCheckBox* fitBox() const { return fitBox_.get(); }
    zCheckBox* freezeBox() const { return freezeBox_.get(); }
    qGraphTrace& trace(int row) { return traces_[row - 1]; }
    double lowerBound() const { return inches_ ? 0.2 : 0.5; }
    double upperBound() const { return inches_ ? 40.0 : 100.0; }

private:
    // Columns 1 to 3 a quarter each of the table's client width, the
    // legend the rest.
    void splitColumns();
    bool columnsSplitShown_ = false;
    void copyTraceIn(int row, const qGraphTrace& from);
    void moveRow(int to, int from);
    void clearRow(int row);
    void markReadOnlyCells();
    void takeResults();

    qGraph* graph_;
    qGraph* copy_ = nullptr;
    qExModule* module_;
    bool locked_;
    bool inches_ = false;
    qGraphTrace traces_[kRows];
    std::string widthText_, heightText_;
    double widthShown_ = 0, heightShown_ = 0;  // what the edits read on entry
    int allState_ = 0;
    int32_t fit_ = 0, shadow_ = 0, frozen_ = 0, border_ = 0, background_ = 0;
    zColor readOnlyText_ = 0, readOnlyBack_ = 0;
    std::unique_ptr<qDlgTable> table_;
    std::unique_ptr<zPictureEdit> widthEdit_, heightEdit_;
    std::unique_ptr<zCheckBox> fitBox_, shadowBox_, freezeBox_;
    std::unique_ptr<zComboBoxStatic> borderBox_;
    std::unique_ptr<zPushButton> customButton_, insertButton_, deleteButton_;
    std::unique_ptr<qColorComboBox> backgroundBox_;
    std::unique_ptr<zPushButton> attributeButtons_[8];
};

const zDlgResource& qGraphEditDialogResource();

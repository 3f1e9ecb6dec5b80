// qEqDialog: the modal equation dialog, "Tavoret Equation Editor". A panel
// across the top holds the fixed buttons (scale, undo and redo, cut, copy
// and paste, Greek keyboard, help, the two offset counters with their
// arrows, Refresh, OK, Cancel), the palette tabs and, on the tab page, the
// controls of the current tab (Format, Templates, Spaces, Hats, Options);
// the equation pane fills the middle and a status line the bottom.
//
// It is the writer's qEqDlg while it runs: the writer reads the format
// controls as it types and shows the attributes at the caret through the
// setters. Construction runs the dialog modally and returns when it ended;
// accepted() then tells whether the user chose OK. Cancel, Escape outside
// the pane and the close box ask before they discard a change.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "equations/qeqdlg.h"
#include "ui/qformdialog.h"
#include "ui/qhelpfile.h"

class qBitmapButton;
class qEqPane;
class qEqTabCtrl;
class qEqWriter;
class zCheckBox;
class zComboBoxFull;
class zControl;
class zEditLine;
class zPushButton;
class zRadioGroup;
class zStaticText;
class zStatusLineEZ;
class zTabCtrl;
class zToolTipCtrl;
class zTriStateBox;

class qEqDialog : public qFormDialog, public qEqDlg {
public:
    // Control ids of the dialog.
    enum : int {
        kOK = 1, kCancel = 2,
        kRefresh = 10,
        kScaleUp = 102, kScaleDown = 103, kUndo = 104, kRedo = 105, kCut = 106, kCopy = 107, kPaste = 108,
        kGreek = 109, kHelp = 110, kShiftLeft = 111, kShiftRight = 112, kShiftUp = 113, kShiftDown = 114,
        kHorizontalCounter = 115, kVerticalCounter = 116,
        kPaneCell = 100, kTabCell = 101, kStatusCell = 117, kStripCell = 118,
        kModeMath = 202, kModeText = 203, kFontBox = 208, kSizeBox = 210, kBaseSizeBox = 211,
        kBold = 214, kItalic = 215, kUnderline = 216, kRowsLeft = 218, kRowsAtPoint = 222,
        kRowsBox = 302, kColumnsBox = 303, kTimes = 304, kChangeSize = 305, kRowsUp = 306, kColumnsUp = 307,
        kRowsDown = 308, kColumnsDown = 309, kArrayLeft = 311, kArrayAtPoint = 315,
        kShowSpaces = 401, kRemoveHat = 501,
        kStandardFontBox = 602, kGreekFontBox = 604, kAutoSpacing = 605, kInheritBaseSize = 606,
        kLineSpacingBox = 609, kNameLengthBox = 612,
    };
    // The help topic of the dialog.
    static constexpr int kHelpTopic = 6000;

    // Builds the dialog on the writer and runs it modally (parent null: the
    // main frame owns it).
    qEqDialog(zWindow* parent, qEqWriter& writer);
    ~qEqDialog() override;

    // The integer at the start of a text (0 when there is none), as the
    // counters, size boxes and edits are read.
    static int leadingInt(const std::string& text);

    // The dialog that is running now (the innermost), null when none; tests
    // script a dialog through it from a timer.
    static qEqDialog* running();

    // 1 when the dialog ended with OK.
    int accepted() const { return accepted_; }

    // ---- qEqDlg: read while typing ----
    int isTextMode() override;
    int isGreekInput() override;
    int fontIndex() override;
    int size() override;
    int italic() override;
    int bold() override;
    int underline() override;
    int showSpaces() override;
    // ---- qEqDlg: shown by the writer ----
    void setMode(int mode) override;
    void setFontIndex(int index) override;
    void setSize(int points) override;
    void setBaseSize(int points) override;
    void setItalic(int value) override;
    void setBold(int value) override;
    void setUnderline(int value) override;
    void setRowsAlignment(int alignment) override;
    void showArrayAtCursor(int alignment, int rows, int columns) override;
    void showNoArray() override;
    void setHorizontalOffset(int value) override;
    void setVerticalOffset(int value) override;
    void clearHorizontalOffset() override;
    void clearVerticalOffset() override;
    void updateUndoButtons() override;
    void updateClipboardButtons() override;

    // ---- qEqDlg: read by the editing commands ----
    int horizontalOffset() override;
    int verticalOffset() override;
    int baseSize() override;
    int standardFontIndex() override;
    int greekFontIndex() override;
    int lineSpacing() override;
    int maxNameLength() override;
    int autoSpacingBox() override;
    int inheritBaseSizeBox() override;
    int rowsAlignment() override;
    int arrayAlignment() override;
    int arrayRows() override;
    int arrayColumns() override;
    // The format boxes and the Greek keyboard step as Ctrl+I, Ctrl+B,
    // Ctrl+U and Ctrl+G ask.
    void toggleItalicBox() override;
    void toggleBoldBox() override;
    void toggleUnderlineBox() override;
    void toggleGreekButton() override;
    // The Options tab's controls from the writer.
    void syncOptions() override;

    // ---- what the pane and the tab control ask ----
    void refreshPane();
    // The counter step of an arrow button (kShiftLeft ... kShiftDown).
    void counterStep(int button);
    void showHelp();
    // The tab of a number (1 Format ... 7 Options) becomes current, as a
    // click on it does.
    void selectTabByKey(int tab);
    void selectTab(int oldTab, int newTab);
    int currentTab() const { return currentTab_; }
    void setStatusText(const std::string& text);
    // The keyboard focus back to the pane (the palette's strip hands it on).
    void refocusPane() { focusPane(); }
    // The writer being edited.
    qEqWriter& writer() const { return writer_; }

    // ---- palette actions, run by a click on a palette cell ----
    // A template at the caret; an Array or SmallArray takes its size from
    // the Rows and Columns boxes (beep unless both lie within 1 to 99) and
    // its variant from the Array Alignment group. A selection goes into the
    // template's main slot by way of the clipboard, where it stays.
    void insertTemplate(int code, int variant);
    // Spaces 1-4, or 5 the tab stop, in place of the selection.
    void insertSpace(int code);
    // A hat (1-8) on the character left of the caret.
    void addHat(int code);
    // A symbol in place of the selection: an operator with the flag, else
    // a symbol with a document font number (-1 none) and an italic flag.
    void insertSymbol(int code, int isOperator, int font, int italic);
    void insertGreek(int code, int italic);
    // Closes the open step; when the equation changed since it was last
    // saved asks whether to discard it: 0 on No, else 1.
    int confirmDiscard();

    // ---- the controls (tests, the tab control) ----
    qEqPane* pane() const { return pane_.get(); }
    qBitmapButton* button(int id) const;
    zStaticText* counter(int id) const { return id == kHorizontalCounter ? hCounter_.get() : vCounter_.get(); }
    zComboBoxFull* comboBox(int id) const;
    zEditLine* editBox(int id) const;
    zTriStateBox* triStateBox(int id) const;
    zCheckBox* checkBox(int id) const;
    zRadioGroup* modeGroup() const { return modeGroup_.get(); }
    zRadioGroup* rowsGroup() const { return rowsGroup_.get(); }
    zRadioGroup* arrayGroup() const { return arrayGroup_.get(); }
    zPushButton* pushButton(int id) const;
    // The palette tabs' strip, and the palette control (its page).
    zTabCtrl* tabControl() const;
    qEqTabCtrl* palette() const { return palette_.get(); }
    // The centre of a cell of the current palette in the dialog's
    // coordinates ((-1, -1) without a palette); a click there (on the
    // palette's widget, at palette()->cellCentre) runs the cell.
    zPoint paletteCellCentre(int row, int column) const;
    zStatusLineEZ* statusLine() const { return status_.get(); }
    zToolTipCtrl* toolTips() const { return toolTips_.get(); }
    const qHelpFile& helpFile() const { return help_; }
    int arrayAtCursor() const { return arrayAtCursor_; }
    int lastAppliedSize() const { return lastAppliedSize_; }

    // Ends: OK without a question, Cancel after confirmDiscard.
    void onOK() override;
    void onCancel() override;
    void onActivate(bool active) override;
    int onCommand(int id, int code) override;

private:
    bool build();
    void bindHandlers();
    // A handle on any control of the table, for enabling and showing it.
    zControl* handle(int id);
    void enableControl(int id, bool on);
    void showControl(int id, bool on);
    std::vector<zControl*> boundControls() const;
    void storeBoxIndexes();
    void showControls(bool show, int first, int last);
    void showFormatControls(bool show);
    void showArrayControls(bool show);
    void showSpacesControls(bool show);
    void showHatsControls(bool show);
    void showOptionsControls(bool show);
    void focusPane();
    // Runs a writer command in an edit step: refresh on 1.
    template <class Command>
    void runInStep(Command command);
    void scale(bool up);
    void undoOrRedo(bool redo);
    void modeChanged();
    void fontLeft();
    void sizeLeft();
    void baseSizeLeft();
    void italicClicked();
    void boldOrUnderlineClicked(int id);
    void stepRowsOrColumns(int box, bool up);
    void changeArraySize();
    void removeHat();
    void optionsLeft();
    void inheritClicked();
    // "+3", "0", "-3".
    static std::string counterText(int value);
    void fillFonts(zComboBoxFull* box);
    // Selects the box's item that begins with its text; -1 when empty or
    // none does.
    int fontOfBox(zComboBoxFull* box);
    void showBoxIndex(zComboBoxFull* box, int index);

    qEqWriter& writer_;
    int32_t currentTab_ = 0;
    int32_t arrayAtCursor_ = 0;
    int32_t accepted_ = 0;
    std::unique_ptr<qEqPane> pane_;
    std::unique_ptr<qEqTabCtrl> palette_;
    std::unique_ptr<zToolTipCtrl> toolTips_;
    std::unique_ptr<zStatusLineEZ> status_;
    std::vector<std::unique_ptr<qBitmapButton>> buttons_;
    std::unique_ptr<zStaticText> hCounter_, vCounter_, times_;
    qHelpFile help_;
    int32_t mode_ = kModeMath;
    int32_t fontIndex_ = -1;
    int32_t sizeIndex_ = 5;
    int32_t baseSizeIndex_ = 5;
    int32_t lastAppliedSize_ = 12;
    int32_t rowsAlignment_ = kRowsLeft;
    int32_t italic_ = 2, bold_ = 0, underline_ = 0;
    std::unique_ptr<zRadioGroup> modeGroup_, rowsGroup_, arrayGroup_;
    std::unique_ptr<zComboBoxFull> fontBox_, sizeBox_, baseSizeBox_, standardFontBox_, greekFontBox_;
    std::unique_ptr<zTriStateBox> italicBox_, boldBox_, underlineBox_;
    int32_t arrayAlignment_ = kArrayLeft;
    std::unique_ptr<zEditLine> rowsBox_, columnsBox_, lineSpacingBox_, nameLengthBox_;
    std::unique_ptr<zPushButton> removeButton_, refreshButton_;
    std::unique_ptr<zCheckBox> showSpacesBox_, autoSpacingBox_, inheritBox_;
    int32_t showSpaces_ = 0, autoSpacing_ = 0, inheritBaseSize_ = 0;
    int32_t standardFontIndex_ = 0, greekFontIndex_ = 0;
    std::map<int, std::unique_ptr<zStaticText>> handles_;
    qEqDialog* outer_ = nullptr;  // the dialog running when this one began
};

const zDlgResource& qEqDialogResource();

// The Table and Column Format dialogs, and the table's edit through them:
// the grid's rows read into column records, the checks of OK, Insert,
// Delete, Calculate, the font and colours written into the document's
// tables, and the Freeze Data question of a frozen table whose variables
// changed.
#include "objects/window/qtabledlg.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qfacelist.h"
#include "foundation/qmessage.h"
#include "platform/qui.h"

namespace {

// The numbers after each text are grid row and column, then row and column span, the enclosing
// group (0 for none) and a width. OK and Cancel share column 2, beside the two fields.
const zDlgResource kFormatDialog{
    4162,
    "Column Format",
    {
        {-1, zCtlKind::Label, "&Format:", 0, 0},
        {qTableFormatDlg::kFormat, zCtlKind::ComboDropList, "", 0, 1},
        {-1, zCtlKind::Label, "&Precision:", 1, 0},
        {qTableFormatDlg::kPrecision, zCtlKind::Edit, "", 1, 1, 1, 1, 0, 40},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 2},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 2},
    },
};

// Ids of the three group boxes. A control naming one of them as its group counts rows and columns
// inside that box, so its position starts again at 0, 0.
constexpr int kTableSize = 1001, kTableFrame = 1002, kTableGrid = 1003;

const zDlgResource kTableDialog{
    4161,
    "Table",
    {
        {qTableEditDlg::kGrid, zCtlKind::Frame, "", 0, 0, 1, 4, 0, qTableEditDlg::kGridWidth,
         qTableEditDlg::kGridHeight},
        {qTableEditDlg::kInsert, zCtlKind::PushButton, "&Insert", 1, 0},
        {qTableEditDlg::kDelete, zCtlKind::PushButton, "&Delete", 1, 1},
        {qTableEditDlg::kFormat, zCtlKind::PushButton, " &Format...", 1, 2},
        {qTableEditDlg::kFont, zCtlKind::PushButton, " Fo&nt...", 1, 3},
        {kTableSize, zCtlKind::GroupBox, "Rows", 2, 0, 1, 2},
        {-1, zCtlKind::Label, "&First row:", 0, 0, 1, 1, kTableSize},
        {qTableEditDlg::kFirstRow, zCtlKind::Edit, "", 0, 1, 1, 1, kTableSize, 50},
        {-1, zCtlKind::Label, "Number of &rows:", 1, 0, 1, 1, kTableSize},
        {qTableEditDlg::kRows, zCtlKind::Edit, "", 1, 1, 1, 1, kTableSize, 50},
        {qTableEditDlg::kCalculate, zCtlKind::PushButton, " &Calculate", 2, 1, 1, 1, kTableSize},
        {kTableFrame, zCtlKind::GroupBox, "Frame", 2, 2, 1, 2},
        {-1, zCtlKind::Label, "B&order:", 0, 0, 1, 1, kTableFrame},
        {qTableEditDlg::kBorder, zCtlKind::ComboDropList, "", 0, 1, 1, 1, kTableFrame},
        {qTableEditDlg::kShadow, zCtlKind::CheckBox, "&Shadow", 1, 0, 1, 2, kTableFrame},
        {-1, zCtlKind::Label, "&Background:", 2, 0, 1, 1, kTableFrame},
        {qTableEditDlg::kBackground, zCtlKind::ComboDropList, "", 2, 1, 1, 1, kTableFrame},
        {qTableEditDlg::kCustom, zCtlKind::PushButton, " Custom...", 3, 1, 1, 1, kTableFrame},
        {kTableGrid, zCtlKind::GroupBox, "Grid:", 3, 0, 1, 2},
        {qTableEditDlg::kHorizontal, zCtlKind::CheckBox, "&Horizontal", 0, 0, 1, 1, kTableGrid},
        {qTableEditDlg::kVertical, zCtlKind::CheckBox, "&Vertical", 0, 1, 1, 1, kTableGrid},
        {qTableEditDlg::kFreeze, zCtlKind::CheckBox, "Free&ze Data", 3, 2, 1, 2},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 4},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 4},
    },
};

// At most two characters, all digits; empty is valid.
bool smallNumber(const std::string& t) {
    // Two digits keep the value within 0 to 99, which is what lets readGrid store it in an int8_t
    // unchanged.
    if (t.size() > 2) return false;
    for (char c : t)
        if (!std::isdigit(uint8_t(c))) return false;
    // An empty text passes because numberOr later supplies the default for it.
    return true;
}

// Keeps a blank cell apart from a typed zero: with a default of 16, "" gives 16 while "0" gives 0.
int numberOr(const std::string& t, int empty) { return t.empty() ? empty : std::atoi(t.c_str()); }

// A negative index reads entry 0, the entry this dialog uses as the automatic text colour.
qColor4 colorOfEntry(const qDocInfo& info, int index) {
    const qColorEntry& e = info.colorTable.entry(index < 0 ? 0 : index);
    return qColor4{e.red, e.green, e.blue, 0};
}

}  // namespace

const zDlgResource& qTableEditDialogResource() { return kTableDialog; }

// ------------------------------------------------------ Column Format
qTableFormatDlg::qTableFormatDlg(zWindow* parent, qTableCol& column)
    : qFormDialog(parent, kFormatDialog), column_(column) {
    // The value is an index into the three strings added below, so a stored format above 2 shows
    // as Auto.
    format_value_ = column.format <= 2 ? column.format : 0;
    // Precision is a signed byte in the column. A negative one shows as 0, so the text fits the
    // two-character field.
    precisionText_ = std::to_string(std::clamp<int>(column.precision, 0, 99));
    format_ = std::make_unique<zComboBoxStatic>(this, kFormat, &format_value_);
    for (const char* f : {"Auto", "Decimal", "Scientific"}) format_->addString(f);
    precision_ = std::make_unique<zPictureEdit>(this, kPrecision, "##", &precisionText_);
}

qTableFormatDlg::~qTableFormatDlg() = default;

// The column is written on OK only. Until then the choices live in this dialog's own members, so
// Cancel needs no undo.
int qTableFormatDlg::run() {
    layoutNow();
    loadData();
    const int code = runCentred();
    if (code == zIDOK) {
        column_.format = uint8_t(std::clamp(format_value_, 0, 2));
        // An emptied field reads as 0 through atoi, and the clamp keeps the result inside int8_t.
        column_.precision = int8_t(std::clamp(std::atoi(precisionText_.c_str()), 0, 99));
    }
    return code;
}

// ------------------------------------------------------------- Table
qTableEditDlg::qTableEditDlg(zWindow* parent, qTable& table, qExModule* module, bool standalone)
    : qFormDialog(parent, kTableDialog),
      table_(table),
      module_(module),
      standalone_(standalone),
      scratch_(table.document()) {
    // Can be null for a table without a document. The font and colour setup below is skipped then,
    // as those indexes mean nothing without the document's tables.
    qDocInfo* info = table.document();
    // The scratch copy: 16 records, the table's columns first.
    scratch_.columns.resize(kGridRows);
    // Only the form is copied, so the records hold none of the table's variables. Records past the
    // last column keep the defaults of a new column, such as width 16 and padding 2.
    for (int i = 0; i < table.columnCount() && i < kGridRows; ++i) {
        qTableCol& r = scratch_.columns[std::size_t(i)];
        r.copyFormOf(table.columns[std::size_t(i)]);
    }
    // These copies are also the fallbacks of onOK: a font or colour that cannot be entered in the
    // document's tables leaves the old index standing.
    scratch_.ownFlags = table.ownFlags;
    scratch_.firstRow = table.firstRow;
    scratch_.rowsShown = table.rowsShown;
    scratch_.font = table.font;
    scratch_.textColor = table.textColor;
    scratch_.backColor = table.backColor;
    scratch_.border = table.border;

    fontChoice_.style = table.font.style;
    // The table holds the size as a signed byte. Raising it to at least 1 keeps a zero or negative
    // size from turning into a large unsigned one.
    fontChoice_.pointSize = uint8_t(std::max<int>(table.font.size, 1));
    if (info) {
        // The table stores an index into the document's fonts, while the font dialog works with
        // the application's font list. onOK converts back through findOrAdd.
        fontChoice_.fontIndex = int16_t(info->fontTable.item(table.font.font < 0 ? 0 : table.font.font).listIndex);
        fontChoice_.colorEntry = int16_t(info->colorTable.choiceAt(table.textColor));
        // Entry 0 stands for automatic text, matching onOK, which stores textColor 0 for that
        // choice.
        automaticText_ = colorOfEntry(*info, 0);
        customText_ = colorOfEntry(*info, table.textColor);
    }

    grid_ = std::make_unique<qDlgTable>(this, kGridWidth, kGridHeight, 0, 0, 0, kGridColumns, kGridRows);
    // The Frame item in the resource only reserves the place and size; the real grid takes over
    // its id here.
    replaceControl(kGrid, grid_.get());
    grid_->setUiFontPixels(11);
    const char* headings[kGridColumns] = {"Variable", "Title", "Width", "Padding"};
    // The grid counts rows and columns from 1, so grid row r belongs to scratch_.columns[r - 1]
    // throughout this class.
    for (int c = 1; c <= kGridColumns; ++c) grid_->setColumnHeader(c, headings[c - 1]);
    for (int i = 0; i < table.columnCount() && i < kGridRows; ++i) {
        const qTableCol& c = table.columns[std::size_t(i)];
        grid_->setCellText(1, i + 1, c.name);
        grid_->setCellText(2, i + 1, c.title);
        grid_->setCellText(3, i + 1, std::to_string(int(c.width)));
        grid_->setCellText(4, i + 1, std::to_string(int(c.padding)));
    }

    // firstRow counts from 0 in the table and from 1 in the dialog: a stored 4 shows as "5", and
    // onOK subtracts the 1 again.
    firstRowText_ = std::to_string(table.firstRow + 1);
    rowsText_ = std::to_string(table.rowsShown);
    border_value_ = table.border <= 3 ? table.border : 3;
    shadow_value_ = (table.ownFlags & qTable::SHADOW) ? 1 : 0;
    horizontal_value_ = (table.ownFlags & qTable::HGRID) ? 1 : 0;
    vertical_value_ = (table.ownFlags & qTable::VGRID) ? 1 : 0;
    frozen_value_ = table.isFrozen() ? 1 : 0;

    firstRow_ = std::make_unique<zPictureEdit>(this, kFirstRow, "###", &firstRowText_);
    rows_ = std::make_unique<zPictureEdit>(this, kRows, "###", &rowsText_);
    border_ = std::make_unique<zComboBoxStatic>(this, kBorder, &border_value_);
    for (const char* b : {"Thin", "Medium", "Thick", "None"}) border_->addString(b);
    shadow_ = std::make_unique<zCheckBox>(this, kShadow, &shadow_value_);
    horizontal_ = std::make_unique<zCheckBox>(this, kHorizontal, &horizontal_value_);
    vertical_ = std::make_unique<zCheckBox>(this, kVertical, &vertical_value_);
    // In a stand-alone document the box is bound to no value. onOK then takes the frozen state
    // from the table instead.
    freeze_ = std::make_unique<zCheckBox>(this, kFreeze, standalone ? nullptr : &frozen_value_);
    custom_ = std::make_unique<zPushButton>(this, kCustom);
    background_ = std::make_unique<qColorComboBox>(this, kBackground, &background_value_, 0, custom_.get());
    if (info) {
        qRgb custom;
        // Set after the combo box was given the variable's address, but still before run calls
        // loadData.
        background_value_ = info->colorTable.choiceAt(table.backColor, &custom);
        background_->custom = qColor4{custom.red, custom.green, custom.blue, 0};
        // Entry 1 is the automatic background, the counterpart of backColor 1 in onOK.
        const qColor4 page = colorOfEntry(*info, 1);
        background_->automatic = page;
    }
    insert_ = std::make_unique<zPushButton>(this, kInsert);
    delete_ = std::make_unique<zPushButton>(this, kDelete);
    format_ = std::make_unique<zPushButton>(this, kFormat);
    font_ = std::make_unique<zPushButton>(this, kFont);
    calculate_ = std::make_unique<zPushButton>(this, kCalculate);
    insert_->setClickHandler([this] { onInsert(); });
    delete_->setClickHandler([this] { onDelete(); });
    format_->setClickHandler([this] { onFormat(); });
    font_->setClickHandler([this] { onFont(); });
    calculate_->setClickHandler([this] { onCalculate(); });

    // A stand-alone table keeps its set of columns: rows cannot be inserted or deleted and the
    // Variable cells are read-only. Titles, widths, paddings and formats stay editable.
    if (standalone) {
        freeze_->hide();
        freeze_->enable(false);
        insert_->enable(false);
        delete_->enable(false);
        grid_->setCellsReadOnly(1, 1, 1, kGridRows, true);
        zColor text = zRGB(127, 127, 127);
        zColor back = zRGB(255, 255, 255);
        if (info) {
            const qColorEntry& e2 = info->colorTable.entry(2);
            back = zRGB(e2.red, e2.green, e2.blue);
            // Grey names on an equally grey background would vanish, so the text then takes colour
            // entry 0.
            if (back == text) {
                const qColorEntry& e0 = info->colorTable.entry(0);
                text = zRGB(e0.red, e0.green, e0.blue);
            }
        }
        grid_->setCellColors(1, 1, 1, kGridRows, text, back);
    } else {
        freeze_->setClickHandler([this] { onFreezeData(); });
    }
}

qTableEditDlg::~qTableEditDlg() {
    // The records' variables are the program's: let go without destroying.
    for (qTableCol& c : scratch_.columns) c.release();
}

// The dialog keeps ownership of the button. Ids without a push button member here, OK and Cancel
// included, give null.
zPushButton* qTableEditDlg::button(int id) const {
    switch (id) {
        case kInsert: return insert_.get();
        case kDelete: return delete_.get();
        case kFormat: return format_.get();
        case kFont: return font_.get();
        case kCalculate: return calculate_.get();
        case kCustom: return custom_.get();
        default: return nullptr;
    }
}

void qTableEditDlg::splitColumns() {
    // The width the columns share beside the row numbers: the grid's client
    // area as laid out, not its outer size.
    const int client = grid_->clientWidth();
    // A quarter for Variable, half for Title, and the remainder for the two numbers. Taking the
    // remainder by subtraction loses no pixel to rounding: 401 gives 100, 200, 50 and 51.
    const int w1 = client / 4, w2 = client / 2, rest = client - w1 - w2;
    grid_->setColumnWidth(1, w1);
    grid_->setColumnWidth(2, w2);
    grid_->setColumnWidth(3, rest / 2);
    grid_->setColumnWidth(4, rest - rest / 2);
}

void qTableEditDlg::onActivate(bool active) {
    // The split made in run is repeated once, at the first activation. The flag keeps later
    // activations from resetting the column widths.
    if (!active || columnsSplitShown_ || !grid_) return;
    columnsSplitShown_ = true;
    splitColumns();
}

// The layout must come first, because splitColumns divides the client width that results from it.
int qTableEditDlg::run() {
    layoutNow();
    splitColumns();
    loadData();
    grid_->setCurrentCell(1, 1);
    grid_->setFocus();
    return runCentred();
}

// Called before the grid's cells are checked, moved or read, so that a cell still open for editing
// is closed first.
void qTableEditDlg::finishCellEdit() {
    if (grid_->isEditing()) grid_->endCellEdit(true);
}

// Searches upwards from the bottom, so blank rows between used ones count: with rows 1 and 3
// filled the result is 3, and row 2 becomes a column too. An empty grid gives 0.
int qTableEditDlg::lastUsedRow() const {
    for (int r = kGridRows; r >= 1; --r)
        for (int c = 1; c <= kGridColumns; ++c)
            if (!grid_->cellText(c, r).empty()) return r;
    return 0;
}

// Fills name, title, width and padding only. Format and precision have no cells; they stay in the
// records, where onFormat puts them.
void qTableEditDlg::readGrid() {
    for (int r = 1; r <= kGridRows; ++r) {
        qTableCol& c = scratch_.columns[std::size_t(r - 1)];
        c.setName(grid_->cellText(1, r));
        const std::string title = grid_->cellText(2, r);
        // Taken after setName, so an empty title becomes the name as the record now holds it.
        c.title = title.empty() ? c.name : title;
        // The clamp matters for onCalculate, which reads the grid without validate: a typed "250"
        // becomes 99 instead of overflowing the signed byte.
        c.width = int8_t(std::clamp(numberOr(grid_->cellText(3, r), 16), 0, 99));
        c.padding = int8_t(std::clamp(numberOr(grid_->cellText(4, r), 2), 0, 99));
    }
}

// Checks all 16 rows and stops at the first bad cell, leaving the cursor on it. Titles are free
// text and are not checked.
bool qTableEditDlg::validate() {
    finishCellEdit();
    for (int r = 1; r <= kGridRows; ++r) {
        const std::string texts[4] = {grid_->cellText(1, r), grid_->cellText(2, r), grid_->cellText(3, r),
                                      grid_->cellText(4, r)};
        // Doubles as the grid column of the offending cell, which is why the values are 1, 3 and
        // 4; 0 means the row passed.
        int bad = 0;
        std::string message;
        if (!qTableCol::validColumnName(texts[0])) {
            bad = 1;
            message = "Illegal Variable Name: " + texts[0];
        } else if (!smallNumber(texts[2])) {
            bad = 3;
            message = "Illegal Width: " + texts[2] + "\nExpecting integer < 100";
        } else if (!smallNumber(texts[3])) {
            bad = 4;
            message = "Illegal Padding: " + texts[3] + "\nExpecting integer < 100";
        }
        if (!bad) continue;
        grid_->scrollToCell(bad, r);
        grid_->setCurrentCell(bad, r);
        grid_->setFocus();
        qEMessage(message, "Table", this);
        return false;
    }
    return true;
}

void qTableEditDlg::onOK() {
    // A bad cell keeps the dialog open, with nothing yet taken into the scratch copy.
    if (!validate()) return;
    storeData();
    qDocInfo* info = table_.document();
    const int used = lastUsedRow();
    readGrid();
    // The scratch table leaves the dialog with names only; takeEdit receives the module to bind
    // new names in.
    for (int i = 0; i < kGridRows; ++i) scratch_.columns[std::size_t(i)].release();
    const int first = std::atoi(firstRowText_.c_str());
    // An empty field or "0" reads as 0 and is treated like "1": the table starts at its first row.
    scratch_.firstRow = first > 0 ? first - 1 : 0;
    scratch_.rowsShown = int16_t(std::clamp(std::atoi(rowsText_.c_str()), 0, qTable::MAX_ROWS));
    uint8_t flags = 0;
    if (!standalone_ ? frozen_value_ != 0 : table_.isFrozen()) flags |= qTable::FROZEN;
    if (shadow_value_) flags |= qTable::SHADOW;
    if (horizontal_value_) flags |= qTable::HGRID;
    if (vertical_value_) flags |= qTable::VGRID;
    scratch_.ownFlags = flags;
    scratch_.border = uint8_t(std::clamp(border_value_, 0, 3));
    if (info) {
        if (background_value_ == qCOLOR_AUTO) {
            scratch_.backColor = 1;
        } else {
            qColor4 c;
            colorFromIndex(c, *background_, background_value_);
            const int found = info->colorTable.findOrAdd(qRgb{c.red, c.green, c.blue, 0});
            if (found >= 0) scratch_.backColor = int16_t(found);
        }
        // A choice outside the font list, such as a negative index, keeps the font the table had.
        if (fontChoice_.fontIndex >= 0 && fontChoice_.fontIndex < g_fontComboBox.count()) {
            const int found = info->fontTable.findOrAdd(g_fontComboBox.at(fontChoice_.fontIndex), fontChoice_.fontIndex);
            if (found >= 0) scratch_.font.font = int16_t(found);
        }
        scratch_.font.style = fontChoice_.style;
        // pointSize is unsigned while the table's size is a signed byte, so anything above 127
        // must be cut down.
        scratch_.font.size = int8_t(std::min<int>(fontChoice_.pointSize, 127));
        if (fontChoice_.colorEntry == qCOLOR_AUTO) {
            scratch_.textColor = 0;
        } else {
            qColor4 c;
            colorFromIndex(c, qColorPalette{customText_, automaticText_}, fontChoice_.colorEntry);
            const int found = info->colorTable.findOrAdd(qRgb{c.red, c.green, c.blue, 0});
            if (found >= 0) scratch_.textColor = int16_t(found);
        }
    }
    // The used rows are the columns.
    scratch_.columns.resize(std::size_t(used));
    // Must stay last: after the resize the records no longer cover all 16 grid rows, which
    // readGrid, moveRow and clearRow rely on.
    endDialog(zIDOK);
}

// The record moves along with the texts because it carries the format and precision, which the
// grid does not show. The source row stays as it was, for the caller to overwrite or clear.
void qTableEditDlg::moveRow(int to, int from) {
    for (int c = 1; c <= kGridColumns; ++c) grid_->setCellText(c, to, grid_->cellText(c, from));
    scratch_.columns[std::size_t(to - 1)].copyFormOf(scratch_.columns[std::size_t(from - 1)]);
}

void qTableEditDlg::clearRow(int row) {
    for (int c = 1; c <= kGridColumns; ++c) grid_->setCellText(c, row, "");
    qTableCol& r = scratch_.columns[std::size_t(row - 1)];
    r.release();
    // Copying from a fresh column brings back the defaults, so a new row does not inherit the old
    // row's format or precision.
    r.copyFormOf(qTableCol{});
}

void qTableEditDlg::onInsert() {
    finishCellEdit();
    const int row = grid_->currentRow();
    // Row 16 in use: inserting would push a column out of the table.
    bool full = false;
    for (int c = 1; c <= kGridColumns; ++c) full = full || !grid_->cellText(c, kGridRows).empty();
    // Inserting is refused below the last used row as well, which covers the empty grid, where
    // lastUsedRow is 0.
    if (full || row < 1 || row > lastUsedRow()) {
        qUI().beep();
        grid_->setFocus();
        return;
    }
    // Runs from the bottom up so each row is copied before it is overwritten. Inserting at row 2
    // ends with row 2 copied to 3, and then row 2 is cleared.
    for (int r = kGridRows; r > row; --r) moveRow(r, r - 1);
    clearRow(row);
    grid_->setFocus();
}

void qTableEditDlg::onDelete() {
    finishCellEdit();
    const int row = grid_->currentRow();
    if (row < 1 || row > lastUsedRow()) {
        qUI().beep();
        grid_->setFocus();
        return;
    }
    // Runs downwards for the same reason, closing the gap; the last row is then left as a
    // duplicate and must be cleared.
    for (int r = row; r < kGridRows; ++r) moveRow(r, r + 1);
    clearRow(kGridRows);
    grid_->setFocus();
}

void qTableEditDlg::onFormat() {
    finishCellEdit();
    const int row = grid_->currentRow();
    if (row < 1 || row > kGridRows) return;
    // Edits the scratch record directly, so a format accepted here still reaches the table only if
    // the Table dialog itself ends with OK.
    qTableFormatDlg dlg(this, scratch_.columns[std::size_t(row - 1)]);
    dlg.run();
    grid_->setFocus();
}

void qTableEditDlg::onFont() {
    // The font dialog works on copies, so leaving it without OK changes nothing here.
    qColor4 chosen = automaticText_, custom = customText_;
    qFontRecord record = fontChoice_;
    qFontDlg dlg(this, record, chosen, custom, &applicationFaceList(), false);
    if (dlg.run() != zIDOK) return;
    fontChoice_ = record;
    customText_ = custom;
}

void qTableEditDlg::onCalculate() {
    finishCellEdit();
    readGrid();
    // Read from the control itself, because firstRowText_ is only relied on after onOK has called
    // storeData.
    const int first = std::max(1, std::atoi(firstRow_->getText().c_str()));
    int longest = 0;
    for (qTableCol& c : scratch_.columns) {
        // Each record is bound just long enough to count its rows. Releasing on both sides lets go
        // of the variables without destroying them, as they belong to the program.
        c.release();
        c.bind(module_);
        longest = std::max(longest, c.rowCount());
        c.release();
    }
    // Rows from the first one shown to the end of the longest column: 20 rows starting at 5 give
    // 16. A start beyond the end gives 0.
    const int rows = std::clamp(longest - (first - 1), 0, qTable::MAX_ROWS);
    rows_->setEditText(std::to_string(rows));
}

// Ticking the box freezes nothing yet; the state is picked up in onOK and applied with the rest of
// the edit.
void qTableEditDlg::onFreezeData() { grid_->setFocus(); }

// ------------------------------------------------------- the table's edit
int qTable::editInDialog(zWindow* parent, qTape& before, qTape& after, qExModule* module, int standalone) {
    // Without a document there are no font and colour tables to write to. Like Cancel, this
    // returns 0 and leaves the tapes unwritten.
    if (!info_) return 0;
    qTableEditDlg dlg(parent, *this, module, standalone != 0);
    if (dlg.run() != zIDOK) return 0;
    qTable& s = dlg.scratch();
    // Names are compared position by position, so merely reordering columns counts as a change.
    bool namesChanged = s.columnCount() != columnCount();
    for (int i = 0; !namesChanged && i < columnCount(); ++i)
        namesChanged = s.columns[std::size_t(i)].name != columns[std::size_t(i)].name;
    bool question = false;
    // Asked only when the table was frozen and is to remain so, since the new names then need
    // fresh copies of their data. Declining drops the whole edit.
    if (isFrozen() && s.isFrozen() && namesChanged) {
        qOKCMessage ask("Data was modified while in Freeze Data mode!\nWill refresh and freeze again.", "Table",
                        parent);
        if (!ask.ok()) return 0;
        question = true;
    }
    // The scratch table belongs to the dialog, so its contents must be taken before dlg goes out
    // of scope.
    return takeEdit(s, question, module, before, after);
}

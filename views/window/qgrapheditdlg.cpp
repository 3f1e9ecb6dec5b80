// The Graph dialog: its resource table, the working copy made from the
// graph, the trace table (filled, edited, rows inserted and deleted with
// their styles), the end-of-dialog checks and the results written into the
// working copy after OK.
#include "views/window/qgrapheditdlg.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "docmodel/qcolortable.h"
#include "docmodel/qdocinfo.h"
#include "foundation/qmessage.h"
#include "foundation/qnumtext.h"
#include "platform/qui.h"
#include "ui/qcolorbox.h"
#include "views/window/qgraph.h"
#include "views/window/qgraphaxesdlg.h"
#include "views/window/qgraphlabelsdlg.h"
#include "views/window/qgraphscalesdlg.h"
#include "views/window/qgraphtitlesdlg.h"
#include "views/window/qgraphtracedlg.h"

namespace {

// These two group boxes have ids only so that the entries inside them can name them as their
// parent; such entries count rows and columns from the group's own corner.
constexpr int kGraphSize = 1001, kGraphLook = 1002;

const zDlgResource kGraphEditDialog{
    4131,
    "Graph",
    {
        {qGraphEditDlg::kTablePlace, zCtlKind::Frame, "", 0, 0, 1, 4, 0, 420, qGraphEditDlg::kTableHeight},
        {qGraphEditDlg::kInsert, zCtlKind::PushButton, "&Insert", 1, 0},
        {qGraphEditDlg::kDelete, zCtlKind::PushButton, "&Delete", 1, 1},
        {qGraphEditDlg::kFreeze, zCtlKind::CheckBox, "Free&ze Data", 1, 2},
        {qGraphEditDlg::kTrace, zCtlKind::PushButton, " T&race...", 0, 4},
        {qGraphEditDlg::kScales, zCtlKind::PushButton, " &Scales...", 1, 4},
        {qGraphEditDlg::kTitles, zCtlKind::PushButton, " &Titles...", 2, 4},
        {qGraphEditDlg::kAxes, zCtlKind::PushButton, " &Axes...", 3, 4},
        {qGraphEditDlg::kTicks, zCtlKind::PushButton, " Ti&cks...", 4, 4},
        {qGraphEditDlg::kLabels, zCtlKind::PushButton, " La&bels...", 5, 4},
        {qGraphEditDlg::kGrid, zCtlKind::PushButton, " &Grid...", 6, 4},
        {qGraphEditDlg::kLegend, zCtlKind::PushButton, " &Legend...", 7, 4},
        {kGraphSize, zCtlKind::GroupBox, "Size", 2, 0, 3, 2},
        {-1, zCtlKind::Label, "&Width:", 0, 0, 1, 1, kGraphSize},
        {qGraphEditDlg::kWidth, zCtlKind::Edit, "", 0, 1, 1, 1, kGraphSize, 60},
        {qGraphEditDlg::kFit, zCtlKind::CheckBox, "Fit to &paragraph", 1, 0, 1, 2, kGraphSize},
        {-1, zCtlKind::Label, "&Height:", 2, 0, 1, 1, kGraphSize},
        {qGraphEditDlg::kHeight, zCtlKind::Edit, "", 2, 1, 1, 1, kGraphSize, 60},
        {kGraphLook, zCtlKind::GroupBox, "Frame", 2, 2, 3, 2},
        {-1, zCtlKind::Label, "&Border:", 0, 0, 1, 1, kGraphLook},
        {qGraphEditDlg::kBorder, zCtlKind::ComboDropList, "", 0, 1, 1, 1, kGraphLook},
        {qGraphEditDlg::kShadow, zCtlKind::CheckBox, "Shad&ow", 1, 0, 1, 2, kGraphLook},
        {-1, zCtlKind::Label, "Bac&kground:", 2, 0, 1, 1, kGraphLook},
        {qGraphEditDlg::kBackground, zCtlKind::ComboDropList, "", 2, 1, 1, 1, kGraphLook},
        {qGraphEditDlg::kCustom, zCtlKind::PushButton, " Custom...", 3, 1, 1, 1, kGraphLook},
        {zIDOK, zCtlKind::DefPushButton, "OK", 8, 4},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 9, 4},
    },
};

// A length with two decimals, as "%.2f" in the C locale writes it, and a
// typed length read back the same way whatever the process's locale.
std::string twoDecimals(double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.00");
}

double lengthValue(const std::string& text) {
    double v = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first < last && *first == ' ') ++first;
    // The fixed format takes no exponent, so "1e3" reads as 1. Empty text, or text that does not
    // begin with a number after its spaces, gives 0.
    if (std::from_chars(first, last, v, std::chars_format::fixed).ec != std::errc()) return 0;
    return v;
}

// The letters are compared as plain ASCII ranges, so the result does not depend on the locale and
// accented letters are refused.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }

qRgb rgbOf(const qColorEntry& e) { return qRgb{e.red, e.green, e.blue, 0}; }

}  // namespace

const zDlgResource& qGraphEditDialogResource() { return kGraphEditDialog; }

// Accepts an empty text, or a name with an optional prefix before a colon and an optional point
// with digits at the end. "a.b:c.12" passes: the prefix "a.b" may hold one point, "c" starts the
// name proper, and "12" is all digits. "a:", "1a" and "x.1b" fail.
bool isValidVariableName(const std::string& text) {
    if (text.empty()) return true;
    if (!isLetter(text[0]) && text[0] != '_') return false;
    std::size_t i = 1;
    const std::size_t colon = text.find(':', 1);
    if (colon != std::string::npos) {
        bool point = false;
        for (; i < colon; ++i) {
            if (text[i] == '.' && !point) point = true;
            else if (!isNameChar(text[i])) return false;
        }
        i = colon + 1;
        if (i >= text.size() || (!isLetter(text[i]) && text[i] != '_')) return false;
        ++i;
    }
    // The name ends at its first point. A second colon is no name character, so "a:b:c" is refused
    // here.
    for (; i < text.size() && text[i] != '.'; ++i)
        if (!isNameChar(text[i])) return false;
    // After the point only digits may follow, and there may be none at all: "x." passes.
    if (i < text.size())
        for (++i; i < text.size(); ++i)
            if (!isDigit(text[i])) return false;
    return true;
}

qGraphEditDlg::qGraphEditDlg(zWindow* parent, qGraph* graph, qExModule* module, bool lockBindings, bool runNow)
    : qFormDialog(parent, kGraphEditDialog), graph_(graph), module_(module), locked_(lockBindings) {
    // Without a graph or its document nothing is built: copy_ stays null, which run checks before
    // it does anything.
    if (!graph_ || !graph_->document()) return;
    qDocInfo& info = *graph_->document();
    inches_ = info.useInches != 0;

    // The working copy: the graph's records, the dialog's traces.
    copy_ = new qGraph(&info);
    for (int i = 0; i < qGraph::MAX_TRACES; ++i) copy_->traceStyles[i] = graph_->traceStyles[i];
    copy_->style = graph_->style;
    copy_->titles = graph_->titles;
    copy_->yAxes = graph_->yAxes;
    copy_->xAxes = graph_->xAxes;
    copy_->legend = graph_->legend;
    copy_->graphFlags = graph_->graphFlags;
    copy_->setFullWidth(graph_->isFullWidth());
    copy_->setWidth(graph_->width());
    copy_->setHeight(graph_->height());
    // The working copy borrows the dialog's own trace array, which the destructor has to take away
    // again. Until validate counts the used rows, the copy has all rows of the table as traces,
    // empty ones included.
    copy_->traces = traces_;
    copy_->traceCount = kRows;

    // The table in the place of its frame.
    const zSize place = controlSize(kTablePlace);
    table_ = std::make_unique<qDlgTable>(this, place.cx, kTableHeight, 0, 0, 0, kColumns, kRows);
    replaceControl(kTablePlace, table_.get());
    const char* headings[kColumns] = {"Y", "X", "Error", "Legend Label"};
    for (int c = 1; c <= kColumns; ++c) table_->setColumnHeader(c, headings[c - 1]);

    // Sizes are kept in millimetres and shown in inches or centimetres. The added 0.0049 makes the
    // second decimal round up in nearly all cases: 63 mm is 2.4803 inches, becomes 2.4852 and
    // shows as "2.49".
    const double f = inches_ ? 1.0 / 25.4 : 0.1;
    widthText_ = twoDecimals(graph_->width() * f + 0.0049);
    heightText_ = twoDecimals(graph_->height() * f + 0.0049);
    // The shown texts are read back as numbers, so that takeResults can tell a size the user left
    // alone from a typed one.
    widthShown_ = lengthValue(widthText_);
    heightShown_ = lengthValue(heightText_);
    fit_ = graph_->isFullWidth() ? 1 : 0;
    shadow_ = graph_->style.flags & 1;
    border_ = graph_->style.frameBorder;
    frozen_ = graph_->isFrozen() ? 1 : 0;

    widthEdit_ = std::make_unique<zPictureEdit>(this, kWidth, kLengthPicture, &widthText_);
    heightEdit_ = std::make_unique<zPictureEdit>(this, kHeight, kLengthPicture, &heightText_);
    fitBox_ = std::make_unique<zCheckBox>(this, kFit, &fit_);
    shadowBox_ = std::make_unique<zCheckBox>(this, kShadow, &shadow_);
    borderBox_ = std::make_unique<zComboBoxStatic>(this, kBorder, &border_);
    for (const char* b : {"Thin", "Medium", "Thick", "None"}) borderBox_->addString(b);
    customButton_ = std::make_unique<zPushButton>(this, kCustom);
    backgroundBox_ = std::make_unique<qColorComboBox>(this, kBackground, &background_, 0, customButton_.get());
    qRgb custom;
    background_ = info.colorTable.choiceAt(graph_->style.backColor, &custom);
    backgroundBox_->custom = qColor4{custom.red, custom.green, custom.blue, 0};
    insertButton_ = std::make_unique<zPushButton>(this, kInsert);
    deleteButton_ = std::make_unique<zPushButton>(this, kDelete);
    insertButton_->setClickHandler([this] { insertRow(); });
    deleteButton_->setClickHandler([this] { deleteRow(); });
    // The click handlers below are attached by position in this array, so a change of its order
    // needs the same change in their indexes.
    const int attributeIds[8] = {kTrace, kScales, kTitles, kAxes, kTicks, kLabels, kGrid, kLegend};
    for (int i = 0; i < 8; ++i) attributeButtons_[i] = std::make_unique<zPushButton>(this, attributeIds[i]);
    attributeButtons_[0]->setClickHandler([this] { onTrace(); });
    attributeButtons_[1]->setClickHandler([this] { onScales(); });
    attributeButtons_[2]->setClickHandler([this] { onTitles(); });
    attributeButtons_[7]->setClickHandler([this] { onLegend(); });
    // The axes' dialogs edit the working copy's records.
    auto afterAxesDialog = [this] {
        // The table gets the focus back only when this dialog stays open; any other state closes
        // it, or tries to, in the next call.
        if (allState_ == 0) table_->setFocus();
        afterAttributeDialog();
    };
    // The inner braces end the attribute dialog before its result is acted on. It has run inside
    // its constructor, so allState_ is already set by then.
    attributeButtons_[3]->setClickHandler([this, afterAxesDialog] {
        { qGraphAxesDlg dlg(this, copy_->yAxes, copy_->xAxes, copy_->style, *graph_->document(), allState_); }
        afterAxesDialog();
    });
    attributeButtons_[4]->setClickHandler([this, afterAxesDialog] {
        { qGraphTicksDlg dlg(this, copy_->yAxes, copy_->xAxes, copy_->style, allState_); }
        afterAxesDialog();
    });
    attributeButtons_[5]->setClickHandler([this, afterAxesDialog] {
        { qGraphLabelsDlg dlg(this, copy_->yAxes, copy_->xAxes, copy_->style, *graph_->document(), allState_); }
        afterAxesDialog();
    });
    attributeButtons_[6]->setClickHandler([this, afterAxesDialog] {
        { qGraphGridDlg dlg(this, copy_->yAxes, copy_->xAxes, copy_->style, *graph_->document(), allState_); }
        afterAxesDialog();
    });
    fitBox_->setClickHandler([this] { onFitToParagraph(); });
    // With the bindings locked the frozen state is not the user's to
    // change: the box goes.
    freezeBox_ = std::make_unique<zCheckBox>(this, kFreeze, locked_ ? nullptr : &frozen_);
    // A locked box was given no variable, so frozen_ keeps the graph's state right through to
    // takeResults.
    if (locked_) {
        freezeBox_->hide();
        freezeBox_->enable(false);
    } else {
        freezeBox_->setClickHandler([this] { onFreeze(); });
    }

    // The graph's traces in their rows, frozen or live as the graph is.
    for (int r = 1; r <= graph_->traceCount && r <= kRows; ++r) {
        // The trace is copied first, since the cells are filled from the row's copied names and
        // label. Cells that equal the trace's names are what lets applyRow see later that nothing
        // changed.
        copyTraceIn(r, graph_->traces[r - 1]);
        for (int c = 0; c < 3; ++c) table_->setCellText(c + 1, r, traces_[r - 1].names[c]);
        table_->setCellText(4, r, traces_[r - 1].legendLabel);
    }
    // This covers the empty rows as well, which the loop above did not reach.
    for (qGraphTrace& t : traces_)
        t.flags = frozen_ ? uint8_t(t.flags | qGraphTrace::FROZEN) : uint8_t(t.flags & ~qGraphTrace::FROZEN);

    // Read-only cells in grey on the document's colour 2 (its text colour
    // when colour 2 is that grey).
    const qRgb back = rgbOf(info.colorTable.entry(2));
    readOnlyBack_ = zRGB(back.red, back.green, back.blue);
    readOnlyText_ = zRGB(127, 127, 127);
    if (readOnlyBack_ == readOnlyText_) {
        const qRgb text = rgbOf(info.colorTable.entry(0));
        readOnlyText_ = zRGB(text.red, text.green, text.blue);
    }
    // With the bindings locked, rows can neither come nor go and the variable names cannot be
    // edited; the legend labels of used rows still can.
    if (locked_) {
        insertButton_->enable(false);
        deleteButton_->enable(false);
        markReadOnlyCells();
    }

    // The columns are split after the layout because their widths come from the table's laid-out
    // client width. The width edit is enabled or disabled after loadData because that reads the
    // state of the check box.
    layoutNow();
    splitColumns();
    loadData();
    onFitToParagraph();
    table_->setCurrentCell(1, 1);
    centerOnScreen();
    if (runNow) run();
}

qGraphEditDlg::~qGraphEditDlg() {
    // The variables belong to the edited graph and the interpreter: the
    // dialog's traces let go of them before they go.
    for (qGraphTrace& t : traces_) {
        for (int i = 0; i < 3; ++i) t.current[i] = t.saved[i] = nullptr;
        t.swapOpen = false;
        t.flags = 0;
    }
    if (copy_) {
        // The array is a member of this dialog and not a separate allocation, so the copy must not
        // hold it any more when it is deleted.
        copy_->traces = nullptr;
        copy_->traceCount = 0;
        delete copy_;
    }
}

// Copies the variable pointers and not the variables, so afterwards two traces refer to the same
// data and neither copy may free it. Rows count from 1, the array from 0.
void qGraphEditDlg::copyTraceIn(int row, const qGraphTrace& from) {
    qGraphTrace& t = traces_[row - 1];
    t.flags = from.flags;
    for (int i = 0; i < 3; ++i) {
        t.rows[i] = from.rows[i];
        t.current[i] = from.current[i];
        t.saved[i] = from.saved[i];
        t.names[i] = from.names[i];
        t.baseNames[i] = from.baseNames[i];
    }
    t.legendLabel = from.legendLabel;
    t.yMin = from.yMin;
    t.yMax = from.yMax;
    t.xMin = from.xMin;
    t.xMax = from.xMax;
    t.swapOpen = from.swapOpen;
    t.swappedSlots = from.swappedSlots;
}

// Clears the earlier marks and then locks the three name columns and the legend cells below the
// last used row. With 3 used rows, the legend stays editable in rows 1 to 3. A label further down
// would count as a used row in validate and so add a trace without variables.
void qGraphEditDlg::markReadOnlyCells() {
    table_->clearCellColors();
    table_->setCellsReadOnly(1, 1, kColumns, kRows, false);
    table_->setCellsReadOnly(1, 1, 3, kRows, true);
    table_->setCellColors(1, 1, 3, kRows, readOnlyText_, readOnlyBack_);
    const int last = lastUsedRow();
    if (last < kRows) {
        table_->setCellsReadOnly(4, last + 1, 4, kRows, true);
        table_->setCellColors(4, last + 1, 4, kRows, readOnlyText_, readOnlyBack_);
    }
}

void qGraphEditDlg::splitColumns() {
    // Columns 1 to 3 share the table's client width beside the row numbers
    // (as laid out, less frame and scroll bar) in quarters; the legend
    // takes the rest.
    const int client = table_->clientWidth();
    // The division drops the remainder and the legend column takes it: a client width of 403 gives
    // three columns of 100 and a legend of 103.
    const int quarter = client / 4;
    for (int c = 1; c <= 3; ++c) table_->setColumnWidth(c, quarter);
    table_->setColumnWidth(4, client - 3 * quarter);
}

void qGraphEditDlg::onActivate(bool active) {
    // The split is repeated once, at the first activation after the table exists; later
    // activations leave the columns as they are.
    if (!active || columnsSplitShown_ || !table_) return;
    columnsSplitShown_ = true;
    splitColumns();
}

int qGraphEditDlg::run() {
    if (!copy_) return 0;
    table_->setFocus();
    // The results go into the working copy only after OK. After Cancel the caller learns from the
    // modal result that the copy is not to be used.
    if (runCentred() == zIDOK) takeResults();
    return modalResult();
}

// Searches from the bottom, so empty rows between used ones are included. A legend label alone
// makes a row used, and an empty table gives 0.
int qGraphEditDlg::lastUsedRow() const {
    for (int r = kRows; r >= 1; --r)
        for (int c = 1; c <= kColumns; ++c)
            if (!table_->cellText(c, r).empty()) return r;
    return 0;
}

// Takes the row's cells into its trace and answers whether a variable name changed. A new legend
// label does not count, as it calls for no new binding.
bool qGraphEditDlg::applyRow(int row) {
    qGraphTrace& t = traces_[row - 1];
    bool changed = false;
    for (int c = 0; c < 3; ++c) {
        const std::string text = table_->cellText(c + 1, row);
        if (text != t.names[c]) {
            // The cast relies on the first three columns standing in the order of the trace's Y, X
            // and error slots.
            t.setName(static_cast<qGraphTrace::Which>(c), text);
            changed = true;
        }
    }
    t.legendLabel = table_->cellText(4, row);
    return changed;
}

// Only rows with a changed name are bound again and get new extents; the others keep their
// variables and limits. A second call with the same cells therefore binds nothing, which lets both
// prepareScales and takeResults call it.
void qGraphEditDlg::applyTable() {
    for (int r = 1; r <= kRows; ++r) {
        if (!applyRow(r)) continue;
        qGraphTrace& t = traces_[r - 1];
        t.bindVariables(module_);
        if (qGraphTrace::isUsable(t.current[qGraphTrace::Y])) t.computeYExtent();
        if (qGraphTrace::isUsable(t.current[qGraphTrace::X])) t.computeXExtent();
    }
}

// A row takes another's cells, trace and style.
void qGraphEditDlg::moveRow(int to, int from) {
    // Cells, trace and style move together. A name typed but not yet applied still differs from
    // its trace's name after the move, so applyRow finds it in the new row. The source row keeps
    // its contents: the caller overwrites or clears it.
    for (int c = 1; c <= kColumns; ++c) table_->setCellText(c, to, table_->cellText(c, from));
    copyTraceIn(to, traces_[from - 1]);
    copy_->traceStyles[to - 1] = copy_->traceStyles[from - 1];
}

// Empties the cells and the trace but leaves the row's style to the caller, which puts the saved
// one there. The variable pointers are dropped, not freed, because the dialog does not own them.
void qGraphEditDlg::clearRow(int row) {
    for (int c = 1; c <= kColumns; ++c) table_->setCellText(c, row, "");
    qGraphTrace& t = traces_[row - 1];
    t.flags = 0;
    for (int i = 0; i < 3; ++i) {
        t.rows[i] = 0;
        t.current[i] = t.saved[i] = nullptr;
        t.names[i].clear();
        t.baseNames[i].clear();
    }
    t.legendLabel.clear();
    t.yMin = t.yMax = t.xMin = t.xMax = 0;
    t.swapOpen = false;
    t.swappedSlots = 0;
}

void qGraphEditDlg::insertRow() {
    const int row = table_->currentRow();
    // Full when any cell of the last row holds something: inserting would
    // push a trace out of the table.
    bool full = false;
    for (int c = 1; c <= kColumns; ++c) full = full || !table_->cellText(c, kRows).empty();
    if (full || row < 1 || row > lastUsedRow()) {
        qUI().beep();
        table_->setFocus();
        return;
    }
    // The last row's style would be overwritten by the shift. It is saved and given to the new
    // row, so the styles only rotate and none is lost.
    const qTraceStyle kept = copy_->traceStyles[kRows - 1];
    // Goes from the bottom up, so that each row is copied before the row above overwrites it.
    for (int r = kRows; r > row; --r) moveRow(r, r - 1);
    clearRow(row);
    copy_->traceStyles[row - 1] = kept;
    table_->setFocus();
}

void qGraphEditDlg::deleteRow() {
    const int row = table_->currentRow();
    if (row < 1 || row > lastUsedRow()) {
        qUI().beep();
        table_->setFocus();
        return;
    }
    // The deleted row's style goes to the last row, the reverse of insertRow: styles A, B, C
    // become B, C, A when row 1 is deleted, and inserting at row 1 brings back A, B, C.
    const qTraceStyle kept = copy_->traceStyles[row - 1];
    // Goes from the top down, as each row is filled from the one below before that one is
    // overwritten.
    for (int r = row; r < kRows; ++r) moveRow(r, r + 1);
    clearRow(kRows);
    copy_->traceStyles[kRows - 1] = kept;
    table_->setFocus();
}

void qGraphEditDlg::onFreeze() {
    for (qGraphTrace& t : traces_) t.swapFrozen();
    table_->setFocus();
}

// Brings the working copy up to date before the Scales dialog shows it: the table's names are
// bound, the graph is laid out at the typed size and the limits of the data are found. All this
// touches only the dialog's own traces and the copy, so Cancel still leaves the graph unchanged.
void qGraphEditDlg::prepareScales() {
    applyTable();
    qDocInfo& info = *graph_->document();
    const double unit = inches_ ? 25.4 : 10.0;
    const double wmm = lengthValue(widthEdit_->getText()) * unit, hmm = lengthValue(heightEdit_->getText()) * unit;
    // The factor 0.9999 keeps a tiny rounding error from adding a whole unit: a product of
    // 400.00001 becomes 399.96 and rounds up to 400, where a plain ceil would give 401. A zero or
    // unreadable size gives 0.
    const int w = wmm > 0 ? int(std::ceil(0.9999 * info.xScale * wmm)) : 0;
    const int h = hmm > 0 ? int(std::ceil(0.9999 * info.yScale * hmm)) : 0;
    // An OK that validate refused may have left a smaller count, so all rows are put back.
    copy_->traceCount = kRows;
    copy_->drawDisplay = info.currentDisplay;
    if (!copy_->drawDisplay) return;
    copy_->layoutFrame({0, 0, w, h});
    copy_->layoutTitlesAndLegend();
    // Both scales are made automatic for the search, so that the ranges are computed from the data
    // even where the user typed limits. Afterwards the saved flags return, and only the
    // EXTENT_FOUND bit is taken from the new result.
    const uint8_t yFlags = copy_->yAxes.scale.flags, xFlags = copy_->xAxes.scale.flags;
    copy_->yAxes.scale.flags |= qGraphScale::AUTOMATIC;
    copy_->xAxes.scale.flags |= qGraphScale::AUTOMATIC;
    copy_->computeYRange();
    copy_->computeXRange();
    const uint8_t found = qGraphScale::EXTENT_FOUND;
    copy_->yAxes.scale.flags = uint8_t((yFlags & ~found) | (copy_->yAxes.scale.flags & found));
    copy_->xAxes.scale.flags = uint8_t((xFlags & ~found) | (copy_->xAxes.scale.flags & found));
    // A typed scale with an automatic step shows the step its limits get.
    for (int s = 0; s < 2; ++s) {
        qGraphScale& scale = s == 0 ? copy_->yAxes.scale : copy_->xAxes.scale;
        // A fully automatic scale and one with a typed step are passed over; only typed limits
        // with an automatic step need the step worked out here.
        if ((scale.flags & qGraphScale::AUTOMATIC) || !(scale.flags & qGraphScale::AUTO_STEP)) continue;
        const long double step = s == 0 ? copy_->yTickStep(scale.from, scale.to) : copy_->xTickStep(scale.from, scale.to);
        longDoubleToString(scale.byText, step, 0);
    }
}

void qGraphEditDlg::onScales() {
    prepareScales();
    {
        qGraphScalesDlg dlg(this, *copy_, copy_->yAxes.scale, copy_->xAxes.scale, allState_);
    }
    if (allState_ == 0) table_->setFocus();
    afterAttributeDialog();
}

void qGraphEditDlg::onTrace() {
    // The current row is limited to the table, so the index into the styles is always valid. The
    // row may be empty: its style can be set before it has a trace.
    const int row = std::clamp(table_->currentRow(), 1, int(kRows));
    {
        qGraphTraceDlg dlg(this, copy_->traceStyles[row - 1], row, *graph_->document(), allState_);
    }
    if (allState_ == 0) table_->setFocus();
    afterAttributeDialog();
}

void qGraphEditDlg::onTitles() {
    {
        qGraphTitlesDlg dlg(this, copy_->titles, copy_->style, *graph_->document(), allState_);
    }
    if (allState_ == 0) table_->setFocus();
    afterAttributeDialog();
}

void qGraphEditDlg::onLegend() {
    {
        qGraphLegendDlg dlg(this, copy_->legend, *graph_->document(), allState_);
    }
    if (allState_ == 0) table_->setFocus();
    afterAttributeDialog();
}

void qGraphEditDlg::afterAttributeDialog() {
    // A positive state acts like this dialog's own OK, checks included, so a bad size or name
    // still keeps it open. A negative state cancels it, and 0 leaves it open.
    if (allState_ > 0) onOK();
    else if (allState_ < 0) onCancel();
}

void qGraphEditDlg::onFitToParagraph() { widthEdit_->enable(!fitBox_->isChecked()); }

// Checks the sizes first and the names after them, and stops at the first fault with the focus on
// it. While checking the names it also sets the working copy's trace count, which editInDialog
// relies on after OK.
bool qGraphEditDlg::validate() {
    struct Check {
        zPictureEdit* edit;
        const char* name;
        bool skip;
    } checks[] = {{widthEdit_.get(), "'Width'", fitBox_->isChecked()}, {heightEdit_.get(), "'Height'", false}};
    for (const Check& c : checks) {
        if (c.skip) continue;
        const double v = lengthValue(c.edit->getText());
        // The margin lets through values that differ from a bound by less than the display
        // rounding: with a lower bound of 1, 0.996 passes and 0.99 does not.
        if (v + 0.0049 < lowerBound() || v - 0.0049 > upperBound()) {
            c.edit->setFocus();
            qMessage answer;
            showRealRangeWarning(answer, c.name, "Graph", lowerBound(), upperBound(), this);
            return false;
        }
    }
    // An open cell edit is ended before the cells are read, so that the checks and the count see
    // the text just typed.
    if (table_->isEditing()) table_->endCellEdit(true);
    copy_->traceCount = 0;
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= 3; ++c) {
            const std::string text = table_->cellText(c, r);
            if (isValidVariableName(text)) continue;
            table_->scrollToCell(c, r);
            table_->setCurrentCell(c, r);
            table_->setFocus();
            qEMessage("Illegal variable name: " + text, "Graph", this);
            return false;
        }
        // The count ends up as the number of the last row with any filled cell, so an empty row
        // between used ones stays as an empty trace.
        for (int c = 1; c <= kColumns; ++c)
            if (!table_->cellText(c, r).empty()) copy_->traceCount = r;
    }
    return true;
}

void qGraphEditDlg::onOK() {
    if (!validate()) return;
    qFormDialog::onOK();
}

void qGraphEditDlg::takeResults() {
    const double unit = inches_ ? 25.4 : 10.0;
    const double w = lengthValue(widthText_), h = lengthValue(heightText_);
    // A size whose shown number did not change keeps the graph's exact millimetres. Without this,
    // 63 mm shown as 2.49 inches would become 63.246 mm after an OK without any edit. A graph
    // fitted to the paragraph stores 0 as its width.
    copy_->setWidth(fit_ ? 0.0 : (w == widthShown_ ? graph_->width() : w * unit));
    copy_->setHeight(h == heightShown_ ? graph_->height() : h * unit);
    copy_->setFullWidth(fit_);
    // The copy takes the check box's state here; editInDialog compares it with the graph's to find
    // out whether freezing was switched.
    copy_->graphFlags =
        frozen_ ? uint8_t(copy_->graphFlags | qGraph::FROZEN) : uint8_t(copy_->graphFlags & ~qGraph::FROZEN);
    if (frozen_)
        for (qGraphTrace& t : traces_) t.swapFrozen();
    // The background: the box's colour found or added in the document's
    // table; a full table keeps the old colour.
    qDocInfo& info = *graph_->document();
    // Auto, or no selection at all, stores colour index 1 without searching the table.
    if (background_ <= 0) {
        copy_->style.backColor = 1;
    } else {
        qColor4 c;
        colorFromIndex(c, *backgroundBox_, background_);
        // The colour is added to the document's own table, not to a copy of it. Only the index
        // goes into the working copy.
        const int index = info.colorTable.findOrAdd(qRgb{c.red, c.green, c.blue, 0});
        if (index < 0) qEMessage("Too many colors in document", "Graph", this);
        else copy_->style.backColor = int16_t(index);
    }
    // A list without a selection gives a negative number, which is stored as the first entry,
    // "Thin".
    copy_->style.frameBorder = uint8_t(border_ < 0 ? 0 : border_);
    // Only bit 0 is the shadow; the other style flags pass through unchanged, so flags 6 with the
    // shadow on become 7.
    copy_->style.flags = uint8_t((copy_->style.flags & ~1) | (shadow_ ? 1 : 0));
    // Comes after the swap of the frozen traces, so names changed in the table are bound on the
    // swapped state. The names it leaves in the traces are the ones editInDialog compares with the
    // graph's.
    applyTable();
}

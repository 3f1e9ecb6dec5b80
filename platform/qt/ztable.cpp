// zTable over QTableWidget with Qt's own editing off: the edit line is a
// QLineEdit of ours over the current cell, made once and shown while
// editing, so that ending an edit from inside the line's own key or focus
// handler never deletes the widget under it.
#include "platform/qt/ztable.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <algorithm>
#include <vector>

#include "platform/qkeycodes.h"
#include "platform/qt/zqt_p.h"

namespace {

// A Tab or Shift+Tab key press as our key number and modifiers; false for
// any other event.
bool tabPress(QEvent* e, uint32_t& modifiers) {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) return false;
    modifiers = zModifiersOf(k->modifiers());
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, so Shift is added here whether or not
    // the event's modifiers carry it.
    if (k->key() == Qt::Key_Backtab) modifiers |= qMOD_SHIFT;
    return true;
}

// Turns Qt events into calls on the owning zTable. The owner sees a key first through onKeyDown,
// and a nonzero answer ends its handling; otherwise the key may open the edit line, and what
// remains goes to Qt for moving and scrolling. With owner null the widget behaves as a plain
// QTableWidget.
class TableWidget : public QTableWidget {
public:
    zTable* owner = nullptr;
    using QTableWidget::QTableWidget;

protected:
    // Tab has to be caught here, because QWidget::event uses it to move the focus before
    // keyPressEvent would see it. The answer of onKeyDown is ignored: the key counts as used
    // either way.
    bool event(QEvent* e) override {
        // A grid that wants Tab gets it as a key instead of the dialog
        // moving the focus on.
        uint32_t m = 0;
        if (owner && (owner->dialogCode() & zDLGC_WANTTAB) && tabPress(e, m)) {
            owner->onKeyDown(qVK_TAB, m);
            return true;
        }
        return QTableWidget::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (owner) {
            const int key = zVirtualKey(e->key());
            if (key && owner->onKeyDown(key, zModifiersOf(e->modifiers()))) return;
            // These keys open the line with the cell's present text, while a typed character below
            // replaces that text.
            if (e->key() == Qt::Key_F2 || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
                owner->startCellEdit();
                return;
            }
            const QString t = e->text();
            // Ctrl and Alt combinations are left to Qt as shortcuts. The test on size and isPrint
            // drops keys without text and control characters such as Backspace.
            if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && t.size() == 1 && t[0].isPrint()) {
                const std::string first = t.toStdString();
                owner->startCellEdit(&first);
                return;
            }
        }
        QTableWidget::keyPressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QTableWidget::mouseDoubleClickEvent(e);
        if (owner) owner->startCellEdit();
    }
    // A nonzero answer from onFocus replaces Qt's focus handling, here and in focusOutEvent; zero
    // lets Qt do its usual work.
    void focusInEvent(QFocusEvent* e) override {
        if (!owner || !owner->onFocus(true)) QTableWidget::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        if (!owner || !owner->onFocus(false)) QTableWidget::focusOutEvent(e);
    }
};

// The line's widget, which leaves every decision about ending the edit to its owner. Return,
// Escape, Tab and the row and page keys go to onKeyDown; other keys edit the text as in any
// QLineEdit.
class EditWidget : public QLineEdit {
public:
    zTableInplaceEditLine* owner = nullptr;
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent* e) override {
        uint32_t m = 0;
        if (owner && tabPress(e, m)) {
            owner->onKeyDown(qVK_TAB, m);
            return true;
        }
        return QLineEdit::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        const int key = zVirtualKey(e->key());
        if (owner && (key == qVK_RETURN || key == qVK_ESCAPE)) {
            owner->onKeyDown(key, zModifiersOf(e->modifiers()));
            return;
        }
        // Keys the line has no use for move the grid: the edit ends first,
        // writing its text into the cell it was typed in, and the key then
        // goes on to the grid (the line's parents), which moves.
        if (owner && (key == qVK_UP || key == qVK_DOWN || key == qVK_PRIOR || key == qVK_NEXT)) {
            // The owner's own onKeyDown commits and answers 0. Ignoring the event then makes Qt
            // offer it to the parent widgets, the viewport and the grid. A nonzero answer would
            // stop the key here.
            if (owner->onKeyDown(key, zModifiersOf(e->modifiers()))) return;
            e->ignore();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        // Losing the focus reaches endCellEdit(false), which drops the typed text. If the edit is
        // already over, the editing flag makes that call do nothing.
        if (owner && isVisible()) owner->onFocus(false);
    }
};

TableWidget* tableOf(const zTable* t) { return static_cast<TableWidget*>(t->widget()); }

}  // namespace

// State that Qt's grid does not hold for us. columns and rows must equal the widget's counts,
// because callers loop over the widget's counts and use the pointer from at() unchecked.
struct zTable::Impl {
    bool editing = false;
    // Per cell, by position (row-major, rows then columns as the grid
    // has them now): the colours set (a flag with them) and read-only.
    struct CellState {
        bool colored = false;
        bool readOnly = false;
        zColor text = 0, back = 0;
    };
    std::vector<CellState> cells;
    int columns = 0, rows = 0;
    // Columns and rows count from 1, and null means outside the grid. With 3 columns, column 2 of
    // row 3 is at index (3 - 1) * 3 + (2 - 1) = 7. The pointer is good only until the next resize,
    // which replaces the vector.
    CellState* at(int column, int row) {
        if (column < 1 || row < 1 || column > columns || row > rows) return nullptr;
        return &cells[static_cast<size_t>((row - 1) * columns + (column - 1))];
    }
    // Copies the overlap of the old and new grids cell by cell, because a new column count shifts
    // the indexes: going from 3 to 4 columns moves column 2 of row 2 from index 4 to 5. at() still
    // needs the old counts during the copy, so they change last. Added cells start uncoloured and
    // writable, and cut-off cells lose their state.
    void resize(int c, int r) {
        std::vector<CellState> next(static_cast<size_t>(c * r));
        for (int row = 1; row <= std::min(r, rows); ++row)
            for (int col = 1; col <= std::min(c, columns); ++col)
                next[static_cast<size_t>((row - 1) * c + (col - 1))] = *at(col, row);
        cells.swap(next);
        columns = c;
        rows = r;
    }
};

// A cell's item, made when missing and given the cell's colours (Qt draws
// an item's own brushes over the grid's palette).
static QTableWidgetItem* cellItem(QTableWidget* t, zTable::Impl& impl, int column, int row) {
    // Qt takes the row first and counts from 0, so the arguments are swapped and lowered by one.
    // The table owns the item it is given.
    QTableWidgetItem* it = t->item(row - 1, column - 1);
    if (!it) t->setItem(row - 1, column - 1, it = new QTableWidgetItem);
    if (const auto* c = impl.at(column, row); c && c->colored) {
        it->setForeground(zToQColor(c->text));
        it->setBackground(zToQColor(c->back));
    } else {
        // An empty value removes the role, so the cell falls back to the grid's palette.
        it->setData(Qt::ForegroundRole, QVariant());
        it->setData(Qt::BackgroundRole, QVariant());
    }
    return it;
}

zTable::zTable(zWindow* parent, int columns, int rows, uint32_t, int id)
    : zWindow(parent, id), impl_(std::make_unique<Impl>()) {
    auto* t = new TableWidget(rows, columns, zPaneSurfaceOf(parent));
    t->owner = this;
    // Keeps Qt from opening its own editor beside our line.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setTabKeyNavigation(false);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // Scrolling by whole items makes the scroll bar values count columns and rows instead of
    // pixels; scrollPosition hands those values out.
    t->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    t->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    t->setFocusPolicy(Qt::StrongFocus);
    attach(t);
    impl_->resize(columns, rows);
}

zTable::~zTable() {
    // The line goes first, while the grid whose viewport holds its widget still exists. Clearing
    // owner then keeps later events of the grid from calling into a table being destroyed.
    edit_.reset();
    if (TableWidget* t = tableOf(this)) t->owner = nullptr;
}

// The widget and the cell state have to change together, or the loops over columnCount and
// rowCount would get null from at().
void zTable::setDimensions(int columns, int rows) {
    tableOf(this)->setColumnCount(columns);
    tableOf(this)->setRowCount(rows);
    impl_->resize(columns, rows);
}
int zTable::columnCount() const { return tableOf(this)->columnCount(); }
int zTable::rowCount() const { return tableOf(this)->rowCount(); }
// Qt answers -1 when there is no current cell, so 0 means none here and in currentRow.
int zTable::currentColumn() const { return tableOf(this)->currentColumn() + 1; }
int zTable::currentRow() const { return tableOf(this)->currentRow() + 1; }

void zTable::setCurrentCell(int column, int row) {
    if (column < 1 || row < 1 || column > columnCount() || row > rowCount()) return;
    tableOf(this)->setCurrentCell(row - 1, column - 1);
}

// A cell that was never written or coloured has no item and reads as empty.
std::string zTable::cellText(int column, int row) const {
    QTableWidgetItem* it = tableOf(this)->item(row - 1, column - 1);
    return it ? it->text().toStdString() : std::string();
}

void zTable::setCellText(int column, int row, const std::string& text) {
    TableWidget* t = tableOf(this);
    // The check comes before cellItem, which would otherwise make an item for a position outside
    // the grid.
    if (column < 1 || row < 1 || column > t->columnCount() || row > t->rowCount()) return;
    cellItem(t, *impl_, column, row)->setText(zDisplayText(text));
}

void zTable::setColumnHeader(int column, const std::string& text) {
    TableWidget* t = tableOf(this);
    if (column < 1 || column > t->columnCount()) return;
    // The table takes the new heading item and deletes the one it replaces.
    t->setHorizontalHeaderItem(column - 1, new QTableWidgetItem(zDisplayText(text)));
}

std::string zTable::columnHeader(int column) const {
    const QTableWidgetItem* it = tableOf(this)->horizontalHeaderItem(column - 1);
    return it ? it->text().toStdString() : std::string();
}

void zTable::setColumnWidth(int column, int width) {
    TableWidget* t = tableOf(this);
    if (column < 1 || column > t->columnCount()) return;
    t->setColumnWidth(column - 1, std::max(width, 0));
}

int zTable::columnWidth(int column) const { return tableOf(this)->columnWidth(column - 1); }

void zTable::setUiFontPixels(int pixels) {
    TableWidget* t = tableOf(this);
    QFont f = QApplication::font();
    // Qt does not accept a pixel size of 0 or less.
    f.setPixelSize(std::max(pixels, 1));
    f.setWeight(QFont::Normal);
    t->setFont(f);
    t->horizontalHeader()->setFont(f);
}

int zTable::clientWidth() const {
    TableWidget* t = tableOf(this);
    if (t->isVisible()) return t->viewport()->width();
    // Not shown yet: the viewport has no size of its own, so it is worked
    // out from the grid's width as the shown grid will lay it out - less
    // the frame, the row headings and a vertical scroll bar when the rows
    // will not fit.
    const int frame = 2 * t->frameWidth();
    const int headings = t->verticalHeader()->isHidden() ? 0 : t->verticalHeader()->sizeHint().width();
    const int headerHeight = t->horizontalHeader()->isHidden() ? 0 : t->horizontalHeader()->sizeHint().height();
    int rowsHeight = 0;
    for (int r = 0; r < t->rowCount(); ++r) rowsHeight += t->rowHeight(r);
    // Example: 10 rows of 30 pixels need 300. A grid 200 high with a frame of 2 and a heading of
    // 24 leaves 174, so a bar is counted. If the grid is 300 wide, with headings of 20 and a bar
    // of 16, the result is 300 - 2 - 20 - 16 = 262.
    const bool scrolls = t->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ||
                         (t->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                          rowsHeight > t->height() - frame - headerHeight);
    const int bar = scrolls ? t->verticalScrollBar()->sizeHint().width() : 0;
    return std::max(t->width() - frame - headings - bar, 0);
}

// The rectangle includes both corners and is clipped to the grid; when c1 is beyond c2, or r1
// beyond r2, nothing is coloured. The state is stored first, since cellItem reads it to set the
// item's brushes.
void zTable::setCellColors(int c1, int r1, int c2, int r2, zColor text, zColor background) {
    TableWidget* t = tableOf(this);
    for (int row = std::max(r1, 1); row <= std::min(r2, rowCount()); ++row)
        for (int col = std::max(c1, 1); col <= std::min(c2, columnCount()); ++col) {
            Impl::CellState* c = impl_->at(col, row);
            c->colored = true;
            c->text = text;
            c->back = background;
            cellItem(t, *impl_, col, row);
        }
}

void zTable::clearCellColors() {
    TableWidget* t = tableOf(this);
    for (int row = 1; row <= rowCount(); ++row)
        for (int col = 1; col <= columnCount(); ++col)
            if (Impl::CellState* c = impl_->at(col, row); c->colored) {
                // The flag is cleared before cellItem runs, which then removes the brushes. Cells
                // without colours are skipped, so no items are made for them.
                c->colored = false;
                cellItem(t, *impl_, col, row);
            }
}

// An uncoloured cell, or one outside the grid, answers with the palette colour; cellBackColor
// works the same way.
zColor zTable::cellTextColor(int column, int row) const {
    if (const auto* c = impl_->at(column, row); c && c->colored) return c->text;
    return zFromQColor(tableOf(this)->palette().color(QPalette::Text));
}

zColor zTable::cellBackColor(int column, int row) const {
    if (const auto* c = impl_->at(column, row); c && c->colored) return c->back;
    return zFromQColor(tableOf(this)->palette().color(QPalette::Base));
}

// The flag only stops startCellEdit from opening the line. setCellText still writes to such a
// cell.
void zTable::setCellsReadOnly(int c1, int r1, int c2, int r2, bool readOnly) {
    for (int row = std::max(r1, 1); row <= std::min(r2, rowCount()); ++row)
        for (int col = std::max(c1, 1); col <= std::min(c2, columnCount()); ++col)
            impl_->at(col, row)->readOnly = readOnly;
}

bool zTable::isCellReadOnly(int column, int row) const {
    const auto* c = impl_->at(column, row);
    return c && c->readOnly;
}

namespace {

// The first and last index whose section lies wholly inside the viewport.
std::pair<int, int> visibleRange(const QHeaderView* h, int length) {
    // Sections scrolled off the start have negative positions. Example: rows of 30 in a viewport
    // of 100, scrolled to index 3, lie at 0, 30, 60 and 90; the last would end at 120, so indexes
    // 3 to 5 count and the answer is {4, 6}. With no section wholly visible, both stay -1 and the
    // answer is {0, 0}.
    int first = -1, last = -1;
    for (int i = 0; i < h->count(); ++i) {
        const int pos = h->sectionViewportPosition(i);
        if (pos >= 0 && pos + h->sectionSize(i) <= length) {
            if (first < 0) first = i;
            last = i;
        }
    }
    return {first + 1, last + 1};
}

}  // namespace

int zTable::firstVisibleRow() const {
    TableWidget* t = tableOf(this);
    return visibleRange(t->verticalHeader(), t->viewport()->height()).first;
}
int zTable::lastVisibleRow() const {
    TableWidget* t = tableOf(this);
    return visibleRange(t->verticalHeader(), t->viewport()->height()).second;
}
int zTable::firstVisibleColumn() const {
    TableWidget* t = tableOf(this);
    return visibleRange(t->horizontalHeader(), t->viewport()->width()).first;
}
int zTable::lastVisibleColumn() const {
    TableWidget* t = tableOf(this);
    return visibleRange(t->horizontalHeader(), t->viewport()->width()).second;
}

zPoint zTable::scrollPosition() const {
    TableWidget* t = tableOf(this);
    return {t->horizontalScrollBar()->value(), t->verticalScrollBar()->value()};
}

void zTable::redrawCurrentCell() {
    TableWidget* t = tableOf(this);
    // Without a current cell the rectangle is empty and nothing is redrawn.
    t->viewport()->update(t->visualRect(t->currentIndex()));
}

// Zero means not handled: the grid widget goes on with its own use of the key, and likewise for
// the focus below.
int zTable::onKeyDown(int, uint32_t) { return 0; }
int zTable::onFocus(bool) { return 0; }

std::unique_ptr<zTableInplaceEditLine> zTable::makeEditLine() { return std::make_unique<zTableInplaceEditLine>(this); }

// Opens the line over the current cell, filled with firstChar when given and otherwise with the
// cell's text. Nothing happens without a current cell or on a read-only one. The pointer is read
// only during the call, so a local string will do.
void zTable::startCellEdit(const std::string* firstChar) {
    TableWidget* t = tableOf(this);
    if (t->currentRow() < 0 || t->currentColumn() < 0) return;
    if (isCellReadOnly(currentColumn(), currentRow())) return;
    // Made at the first edit and kept for later ones; endCellEdit only hides it.
    if (!edit_) edit_ = makeEditLine();
    QWidget* line = edit_->widget();
    line->setGeometry(t->visualRect(t->currentIndex()));
    edit_->setText(firstChar ? *firstChar : cellText(currentColumn(), currentRow()));
    // Set before the line is shown and focused, so that an end request arriving from those steps
    // is acted on.
    impl_->editing = true;
    line->show();
    line->setFocus(Qt::OtherFocusReason);
}

void zTable::endCellEdit(bool commit) {
    if (!impl_->editing || !edit_) return;
    // Cleared first because hiding the line or moving the focus can call back through onFocus into
    // this method, which then returns at once and cannot end the edit twice.
    impl_->editing = false;
    // Writes to the cell that is current now, so the edit must end before the grid moves; the
    // line's key handler keeps this order.
    if (commit) setCellText(currentColumn(), currentRow(), edit_->text());
    QWidget* line = edit_->widget();
    // Read before hiding, which takes the focus away. If the user has already gone to another
    // widget, the grid does not pull the focus back.
    const bool hadFocus = line->hasFocus();
    line->hide();
    if (hadFocus) tableOf(this)->setFocus(Qt::OtherFocusReason);
}

bool zTable::isEditing() const { return impl_->editing; }

zTableInplaceEditLine::zTableInplaceEditLine(zTable* table) : zWindow(table, 0), table_(table) {
    // The viewport is the parent because visualRect gives viewport coordinates, which
    // startCellEdit passes to the line unchanged.
    auto* e = new EditWidget(static_cast<QTableWidget*>(table->widget())->viewport());
    e->owner = this;
    e->hide();
    attach(e);
}

zTableInplaceEditLine::~zTableInplaceEditLine() {
    // Events that still reach the widget after this are handled as in a plain QLineEdit.
    if (auto* e = static_cast<EditWidget*>(widget())) e->owner = nullptr;
}

std::string zTableInplaceEditLine::text() const {
    auto* e = static_cast<QLineEdit*>(widget());
    return e ? e->text().toStdString() : std::string();
}

void zTableInplaceEditLine::setText(const std::string& text) {
    if (auto* e = static_cast<QLineEdit*>(widget())) e->setText(zDisplayText(text));
}

// Return commits and Escape discards; both answer 1, as does a key with no action here, such as
// Tab, which leaves the edit open.
int zTableInplaceEditLine::onKeyDown(int key, uint32_t) {
    if (key == qVK_RETURN) table_->endCellEdit(true);
    else if (key == qVK_ESCAPE) table_->endCellEdit(false);
    else if (key == qVK_UP || key == qVK_DOWN || key == qVK_PRIOR || key == qVK_NEXT) {
        // Leaving the cell by a key that moves the grid.
        table_->endCellEdit(true);
        // Zero tells the widget to let the key travel on to the grid, which by now has the text
        // and can move.
        return 0;
    }
    return 1;
}

int zTableInplaceEditLine::onFocus(bool gained) {
    // Only Return and the keys that move the grid save the text; leaving the line in another way
    // discards it.
    if (!gained) table_->endCellEdit(false);
    return 1;
}

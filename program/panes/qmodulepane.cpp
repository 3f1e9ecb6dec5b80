// The module dialog's list pane, its two edit fields and the name tip.
#include "program/panes/qmodulepane.h"

#include <algorithm>
#include <cctype>

#include "platform/qkeycodes.h"
#include "platform/qt/zapp.h"
#include "program/qmoduleentry.h"
#include "program/qmodulelist.h"
#include "ui/qpanescroller.h"

// listPlace is shared with the dialog, and the pane may store another list there. The constructor
// sends no notice, since the dialog has not yet kept its pointer to the pane.
qModulePane::qModulePane(zWindow* dialog, const zRect& place, qModuleList** listPlace, std::function<void(int)> notify,
                         std::function<int()> listAction)
    : qPane(dialog), shownListPlace(listPlace), notify_(std::move(notify)), listAction_(std::move(listAction)),
      normalFont_("Helv", -11, 400), boldFont_("Helv", -11, 700) {
    moveResize(place.left, place.top, place.right - place.left, place.bottom - place.top);
    const zTextMetrics& m = normalFont_.metrics();
    // The row height is the font's height and leading plus one pixel. With a height of 13 and no
    // leading, a row is 14 pixels and a pane of 204 shows 14 rows. At least one row is assumed, so
    // that the scrolling sums hold for a tiny pane.
    rowHeight = m.height + m.externalLeading + 1;
    visibleRows = std::max(1, (place.bottom - place.top) / std::max(1, rowHeight));
    qPaneScroller& s = scroller();
    s.lineHeight = rowHeight;
    s.fixedLinePage = 1;
    s.fixedColumnPage = 1;
    // draw and onButtonDown use the same 2 pixels as a plain number; a change here has to be made
    // there too.
    s.leftMargin = 2;
    s.topMargin = 2;
    selected = entryOf(0);
    s.setLineCount(rowOf(count()));
    onSize();
}

qModulePane::~qModulePane() = default;

// A submodule's list has one extra row at the top, \"..\", which leads back up. Its entry index is
// -1, so rows and entries differ by one there.
int qModulePane::parentRows() const {
    qModuleList* l = list();
    return l && l->owner && l->owner->isSubModule() ? 1 : 0;
}

int qModulePane::count() const { return list() ? list()->count() : 0; }

int qModulePane::firstRow() const { return scroller().firstLine; }

void qModulePane::scrollToRow(int row) { scroller().scrollToLine(std::max(0, row)); }

// The whole pane is invalidated whatever the entry; the index decides only whether the dialog is
// told. Callers therefore pass the old selection without notice and the new one with it, and the
// dialog refills its fields once.
void qModulePane::repaintRow(int entry, bool notifyOwner) {
    if (notifyOwner && entry == selected && notify_) notify_(-1);
    invalidate();
}

void qModulePane::selectFirst() {
    scrollToRow(0);
    int old = selected;
    selected = entryOf(0);
    repaintRow(old, false);
    repaintRow(selected, true);
}

// The last row is the empty one after the entries, where a new entry can be typed. With 14 visible
// rows and the selection at row 20 the first row becomes 7; for a short list the result is
// negative and scrollToRow raises it to 0.
void qModulePane::selectLast() {
    int old = selected;
    selected = count();
    scrollToRow(rowOf(selected) + 1 - visibleRows);
    repaintRow(old, false);
    repaintRow(selected, true);
}

// Scrolls no further than needed: with rows 0 to 13 showing, selecting row 14 makes row 1 the
// first.
void qModulePane::ensureSelectionVisible() {
    const int row = rowOf(selected), f = firstRow();
    if (row < f) scrollToRow(row);
    else if (row >= f + visibleRows) scrollToRow(row + 1 - visibleRows);
}

// The test is on the row, not the entry, so the \"..\" row can be reached. The last step runs even
// when nothing moved, which brings back a selection that was scrolled out of sight.
void qModulePane::selectPrevious() {
    if (rowOf(selected) > 0) {
        --selected;
        repaintRow(selected + 1, false);
        repaintRow(selected, true);
    }
    ensureSelectionVisible();
}

void qModulePane::selectNext() {
    if (selected < count()) {
        ++selected;
        repaintRow(selected - 1, false);
        repaintRow(selected, true);
    }
    ensureSelectionVisible();
}

// Used when another list has taken the place of the old one: the old selection means nothing
// there, so it returns to the first row. Notice 1 then makes the dialog update its caption,
// folder, fields and editing state.
void qModulePane::refresh() {
    selected = entryOf(0);
    scroller().setLineCount(rowOf(count()));
    invalidate();
    if (notify_) notify_(1);
}

void qModulePane::sendAction(int code, int index) {
    if (!list()) return;
    list()->pendingAction = code;
    list()->pendingIndex = static_cast<int16_t>(index);
    if (listAction_) listAction_();
}

// The new blank entry takes the selected index, and the selection stays on it. The \"..\" row and
// the empty last row are refused; on the latter the dialog makes the entry itself when something
// is committed.
void qModulePane::insertEntry() {
    qModuleList* l = list();
    if (!l || !l->editable || selected >= count() || selected < 0) return;
    l->insertEntry(selected, "", "");
    scroller().setLineCount(rowOf(count()));
    invalidate();
    if (notify_) notify_(-1);
    if (focusDialog) focusDialog();
    ensureSelectionVisible();
}

// The selection keeps its number and so falls on the entry that followed. After removing entry 2
// of 3 it equals count(), the empty row, and the notice empties the fields.
void qModulePane::deleteEntry() {
    qModuleList* l = list();
    if (!l || !l->editable || selected < 0 || selected >= count()) return;
    l->deleteEntry(selected);
    scroller().setLineCount(rowOf(count()));
    invalidate();
    if (notify_) notify_(-1);
    if (focusDialog) focusDialog();
}

// The selection moves along with the entry, so the test after it looks at the moved entry. If that
// has an editor, the program hears of its new index through action 7.
void qModulePane::moveEntryUp() {
    qModuleList* l = list();
    if (!l || !l->editable || selected <= 0 || selected >= count()) return;
    l->moveUp(selected);
    selectPrevious();
    if (l->entry(selected) && l->entry(selected)->editor) sendAction(7, selected);
}

void qModulePane::moveEntryDown() {
    qModuleList* l = list();
    // The last entry, count() - 1, has nowhere to go; the empty row below it is no entry.
    if (!l || !l->editable || selected < 0 || selected >= count() - 1) return;
    l->moveDown(selected);
    selectNext();
    if (l->entry(selected) && l->entry(selected)->editor) sendAction(7, selected);
}

int qModulePane::onButtonDown(qMouseButton button, int x, int y, uint32_t modifiers, bool doubleClick) {
    (void)x;
    (void)modifiers;
    if (button != qMouseButton::Left) return 0;
    // With rows of 14 pixels and first row 5, a click at y 30 gives 28 / 14 + 5 = row 7. Clicks
    // below the list are brought back to the empty row by the minimum that follows.
    int row = (y - 2) / std::max(1, rowHeight) + firstRow();
    if (row < 0) row = 0;
    const int hit = std::min(entryOf(row), count());
    if (hit != selected) {
        int old = selected;
        selected = hit;
        repaintRow(old, false);
        repaintRow(selected, true);
    }
    // A double click on an entry with submodules shows their list; on the \"..\" row it shows the
    // list that holds the owner's parent's submodules. The shared pointer must change before
    // refresh(), whose notice makes the dialog read it.
    if (doubleClick) {
        qModuleList* l = list();
        qModuleEntry* e = l ? l->entry(selected) : nullptr;
        if (e && e->firstInstance()->subModules) {
            *shownListPlace = e->firstInstance()->subModules.get();
            refresh();
        } else if (selected == -1 && l && l->owner && l->owner->parentEntry()) {
            qModuleEntry* up = l->owner->parentEntry()->firstInstance();
            if (up->subModules) {
                *shownListPlace = up->subModules.get();
                refresh();
            }
        }
    }
    // Read again because the double click may have changed the list. On the top list the keyboard
    // goes to the dialog; below it the fields are disabled, so the pane takes the focus itself.
    qModuleList* l = list();
    if (l && l->owner && !l->owner->isSubModule() && focusDialog) focusDialog();
    else setFocus();
    return 1;
}

// Also called by the two fields for the keys they pass on, so the list can be moved through while
// typing. Paging, and the arrows with Ctrl, scroll without touching the selection. Notice 6
// follows the move, after the fields have been refilled.
int qModulePane::onKeyDown(int key, uint32_t modifiers) {
    const bool ctrl = (modifiers & qMOD_CONTROL) != 0;
    switch (key) {
        case qVK_PRIOR: scroller().pageUp(); return 1;
        case qVK_NEXT: scroller().pageDown(); return 1;
        case qVK_HOME: selectFirst(); return 1;
        case qVK_END: selectLast(); return 1;
        case qVK_UP:
            if (ctrl) scroller().lineUp();
            else {
                selectPrevious();
                if (notify_) notify_(6);
            }
            return 1;
        case qVK_DOWN:
            if (ctrl) scroller().lineDown();
            else {
                selectNext();
                if (notify_) notify_(6);
            }
            return 1;
        case qVK_INSERT: insertEntry(); return 1;
        default: return 0;
    }
}

int qModulePane::onFocus(bool gained) {
    qPane::onFocus(gained);
    hasFocus = gained ? 1 : 0;
    repaintRow(selected, true);
    return 1;
}

int qModulePane::draw(const zRect& update) {
    zDisplay& d = display();
    const zColor background = backgroundColor();
    d.fillRect(update, background);
    qModuleList* l = list();
    if (!l) return 1;
    const int f = firstRow();
    int firstR = std::max(0, (update.top - 2) / std::max(1, rowHeight) + f);
    // Rounded up and used as an exclusive end: for an update from 2 to 30 with rows of 14, firstR
    // is 0 and lastR is 2, so rows 0 and 1 are drawn.
    int lastR = (update.bottom - 2 + rowHeight - 1) / std::max(1, rowHeight) + f;
    const zColor saved = d.textColor();
    // Red, unless the normal text is itself strongly red; then black, so that a missing file still
    // stands out.
    const zColor warning = zRed(saved) <= 128 ? zRGB(255, 0, 0) : zRGB(0, 0, 0);
    const int plusW = d.textExtent("+").cx;
    const zRect c = clientRect();
    // The selected row in the list's own selection colours (grey when the
    // highlight is the pane's background), its letters in the selection's
    // text colour whatever they would be elsewhere.
    const zColor hl = zApp::instance().sysColor(zCOLOR_HIGHLIGHT);
    const bool greySelection = hl == background;
    const zColor selectionBack = greySelection ? zRGB(192, 192, 192) : hl;
    const zColor selectionText = greySelection ? saved : zApp::instance().sysColor(zCOLOR_HIGHLIGHTTEXT);
    for (int e = entryOf(firstR); e <= std::min(entryOf(lastR) - 1, count()); ++e) {
        const int y = 2 + (rowOf(e) - f) * rowHeight;
        const bool isSelected = e == selected;
        const zBackMode mode = d.backMode();
        if (isSelected) {
            // One pixel taller than the row, to reach under the lower frame line drawn at y +
            // rowHeight.
            d.fillRect({update.left, y, update.right, y + rowHeight + 1}, selectionBack);
            d.setTextColor(selectionText);
            d.setBackMode(zBackMode::Transparent);
        }
        const zColor ink = isSelected ? selectionText : saved;
        if (e == -1) {
            // Draws a small arrow from filled bars: a head growing from 2 to 6 pixels wide, a
            // stem, and a foot to the right.
            const int my = y + rowHeight / 2;
            d.fillRect({4, my - 3, 6, my - 2}, ink);
            d.fillRect({3, my - 2, 7, my - 1}, ink);
            d.fillRect({2, my - 1, 8, my}, ink);
            d.fillRect({4, my, 5, my + 4}, ink);
            d.fillRect({5, my + 3, 11, my + 4}, ink);
            d.selectFont(&normalFont_);
            d.textOut(nameColumnWidth + plusW + 3, y, "..");
        } else if (e < count()) {
            qModuleEntry* entry = l->entry(e);
            qModuleEntry* first = entry->firstInstance();
            // The missing-file colour applies to a first instance alone; further instances of the
            // same module are not marked. The empty row, e equal to count(), takes neither branch
            // and shows just its highlight.
            const bool missing = !(entry->flags & MODULE_FILE_EXISTS) && first == entry;
            if (missing) {
                d.selectFont(&normalFont_);
                if (!isSelected) d.setTextColor(warning);
            } else {
                d.selectFont(first->editor ? &boldFont_ : &normalFont_);
            }
            d.textOut(2, y, entry->name);
            if (first->subModules) d.textOut(nameColumnWidth + 2, y, "+");
            d.textOut(nameColumnWidth + plusW + 3, y, entry->fileName ? entry->fileName->fullPath : std::string());
        }
        d.setTextColor(saved);
        d.setBackMode(mode);
        if (isSelected && hasFocus) {
            const zColor frame = greySelection ? zRGB(128, 128, 128) : zApp::instance().sysColor(zCOLOR_BTNFACE);
            d.fillRect({-1, y, c.right + 1, y + 1}, frame);
            d.fillRect({-1, y + rowHeight, c.right + 1, y + rowHeight + 1}, frame);
        }
    }
    // Drawn last so that the selection's fill and frame do not interrupt the line.
    d.fillRect({nameColumnWidth - 1, 0, nameColumnWidth + 1, c.bottom}, d.textColor());
    return 1;
}

// ---------------------------------------------------------------- fields

qModEditLine::qModEditLine(zWindow* dialog, int id, qModulePane* p, std::function<void(int)> notify)
    : zEditField(dialog, id, 256), pane(p), notify_(std::move(notify)) {
    // Answering 1 swallows the character and 0 lets the field have it. Backspace passes without
    // setting typed here, because the key handler below has a case for it, as it has for Delete.
    setCharFilter([this](uint8_t ch) {
        if (!accepts(ch)) return 1;
        if (ch != 8) typed = 1;
        return 0;
    });
    setKeyHandler([this](int key, uint32_t modifiers) -> int {
        const bool name = this->id() == 109;
        switch (key) {
            case qVK_RETURN: if (notify_) notify_(name ? 2 : 3); return 1;
            case qVK_ESCAPE: if (notify_) notify_(name ? 4 : 5); return 1;
            case qVK_PRIOR: case qVK_NEXT: case qVK_UP: case qVK_DOWN:
                return pane ? pane->onKeyDown(key, modifiers) : 0;
            // Without Ctrl, Home and End stay with the field and move its caret.
            case qVK_HOME: case qVK_END:
                return (modifiers & qMOD_CONTROL) && pane ? pane->onKeyDown(key, modifiers) : 0;
            case qVK_DELETE: case qVK_BACK: typed = 1; return 0;
            case qVK_TAB:
                if (modifiers & (qMOD_ALT | qMOD_CONTROL)) return 0;
                if (moveFocus) moveFocus((modifiers & qMOD_SHIFT) != 0);
                return 1;
            default: return 0;
        }
    });
}

// Name takes letters, digits and the underscore; File takes the range 32 to 127 except the six
// listed characters. A hyphen is thus refused in Name and accepted in File, as are the separators
// a path needs.
bool qModEditLine::accepts(uint8_t ch) const {
    if (ch == 8) return true;
    if (ch < 32 || ch > 127) return false;
    if (std::string_view("*?\"<>|").find(static_cast<char>(ch)) != std::string_view::npos) return false;
    if (id() == 109) return std::isalnum(ch) || ch == '_';
    return true;
}

// The text is measured once here, and the dialog sizes the tip from these two values. It starts
// hidden until the first typed character.
qNameTip::qNameTip(zWindow* dialog) : zPane(dialog), font_("Helv", -11, 400) {
    setBackgroundColor(zRGB(255, 255, 225));
    textWidth = font_.textWidth(kText);
    textHeight = font_.metrics().height;
    hide();
}

int qNameTip::draw(const zRect& update) {
    zDisplay& d = display();
    d.fillRect(update, backgroundColor());
    d.selectFont(&font_);
    d.setBackMode(zBackMode::Transparent);
    d.setTextColor(zRGB(0, 0, 0));
    d.textOut(2, 1, kText);
    return 1;
}

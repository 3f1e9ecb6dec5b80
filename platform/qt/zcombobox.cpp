// Combo boxes over QComboBox. A user's choice (QComboBox::activated) is the
// selection-change notification; choices made by calls send none. The list
// closing is caught in hidePopup; edits of the editable box arrive through
// the line edit's textEdited, which only the user's typing sends.
#include "platform/qt/zcombobox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include "platform/qt/zqt_p.h"

namespace {

// A combo box that reports the closing of its list to its owner. The owner stays null while the
// box is being built, and a list hidden then is not reported.
class BarCombo : public QComboBox {
public:
    zComboBox* owner = nullptr;
    using QComboBox::QComboBox;
    void hidePopup() override {
        // Visibility is read before the base call, which hides the list. Without this, hiding a
        // list that was not open would also count as a close-up.
        const bool wasOpen = view() && view()->isVisible();
        QComboBox::hidePopup();
        if (wasOpen && owner) owner->notifyCloseUp();
    }
};

// Gives null when the widget is missing or is no QComboBox, so callers test the result before
// using it.
QComboBox* boxOf(const zWindow* w) { return qobject_cast<QComboBox*>(w->widget()); }

void connectBox(zComboBox* box) {
    QComboBox* c = boxOf(box);
    if (!c) return;
    // With c as the context object, the connection ends when the combo box widget is destroyed.
    QObject::connect(c, &QComboBox::activated, c, [box](int) { box->notifySelChange(); });
}

}  // namespace

void zComboBox::addString(const std::string& text) {
    if (QComboBox* c = boxOf(this)) {
        const QSignalBlocker block(c);
        c->addItem(zDisplayText(text));
        // Qt makes the first item added to an empty box current. Only that first addition is
        // undone, so later ones keep a selection made in between.
        if (c->count() == 1 && !c->isEditable()) c->setCurrentIndex(-1);  // adding selects nothing
    }
}
void zComboBox::resetContent() {
    if (QComboBox* c = boxOf(this)) {
        const QSignalBlocker block(c);
        c->clear();
    }
}
int zComboBox::count() const {
    QComboBox* c = boxOf(this);
    return c ? c->count() : 0;
}
std::string zComboBox::itemText(int index) const {
    QComboBox* c = boxOf(this);
    if (!c || index < 0 || index >= c->count()) return {};
    return c->itemText(index).toStdString();
}
int zComboBox::selection() const {
    QComboBox* c = boxOf(this);
    return c ? c->currentIndex() : -1;
}
void zComboBox::setSelection(int index) {
    QComboBox* c = boxOf(this);
    if (!c) return;
    const QSignalBlocker block(c);
    // An index outside the list clears the selection: with three items, 2 selects the last and 3
    // becomes -1.
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}
int zComboBox::findPrefix(const std::string& prefix, int start) const {
    QComboBox* c = boxOf(this);
    if (!c) return -1;
    const QString p = zDisplayText(prefix);
    // The search includes start and does not wrap: from 2 it never looks at items 0 and 1. A
    // negative start means the beginning.
    for (int i = std::max(0, start); i < c->count(); ++i)
        if (c->itemText(i).startsWith(p, Qt::CaseInsensitive)) return i;
    return -1;
}
void zComboBox::showDropDown(bool on) {
    if (QComboBox* c = boxOf(this)) {
        if (on) c->showPopup();
        else c->hidePopup();
    }
}
bool zComboBox::isDroppedDown() const {
    QComboBox* c = boxOf(this);
    return c && c->view() && c->view()->isVisible();
}
void zComboBox::setListRows(int rows) {
    if (QComboBox* c = boxOf(this)) c->setMaxVisibleItems(std::max(1, rows));
}

zComboBoxStatic::zComboBoxStatic(zFormDialog* dialog, int id, int* bound) : zComboBox(dialog, id), bound_(bound) {
    connectBox(this);
}

zComboBoxStatic::zComboBoxStatic(zWindow* parent, int id, int width, const zFont* font)
    : zComboBox(parent, id, [&] {
          auto* c = new BarCombo(zPaneSurfaceOf(parent));
          c->setFocusPolicy(Qt::ClickFocus);
          c->setFixedWidth(width);
          return c;
      }()) {
    // The owner can only be set here, since the widget is created while the base class is still
    // being constructed.
    static_cast<BarCombo*>(widget())->owner = this;
    if (font) setFont(font);
    connectBox(this);
}

void zComboBoxStatic::load() {
    if (bound_) setSelection(*bound_);
}
void zComboBoxStatic::store() {
    if (bound_) *bound_ = selection();
}

zComboBoxFull::zComboBoxFull(zFormDialog* dialog, int id, std::string* bound) : zComboBox(dialog, id), bound_(bound) {
    connectBox(this);
    QComboBox* c = boxOf(this);
    // A box that is not editable has no line edit and so sends no edit notifications.
    if (c && c->lineEdit())
        QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [this](const QString&) { notifyEditUpdate(); });
}

std::string zComboBoxFull::editText() const {
    QComboBox* c = boxOf(this);
    return c ? c->currentText().toStdString() : std::string();
}
void zComboBoxFull::setEditText(const std::string& text) {
    QComboBox* c = boxOf(this);
    if (!c) return;
    const QSignalBlocker block(c);
    if (c->lineEdit()) {
        // Keep the caret where the user typed when the text is put back.
        QLineEdit* e = c->lineEdit();
        // Read before setText, which moves the caret to the end. The old position is then capped
        // at the new length: caret 5 in a text cut to 3 characters ends at 3.
        const int pos = e->cursorPosition();
        e->setText(zDisplayText(text));
        e->setCursorPosition(std::min(pos, static_cast<int>(e->text().size())));
    } else {
        c->setEditText(zDisplayText(text));
    }
}
void zComboBoxFull::load() {
    if (bound_) setEditText(*bound_);
}
void zComboBoxFull::store() {
    if (bound_) *bound_ = editText();
}


// zFormDialog over QDialog: the resource table becomes widgets in a
// QGridLayout (a group box's controls in the box's own grid); each control
// widget carries its id. Controls bound to values register with their
// dialog, which loads and stores them all.
#include "platform/qt/zformdialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEvent>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/qt/zfont.h"
#include "platform/qt/zqt_p.h"

namespace {

// A group box that keeps the style's picture of itself (frame and title) and
// copies what a paint needs from it. A button in the box that changes
// (enabled, pressed, checked) repaints the box behind it, and drawing the
// box through the style each time loads the frame's image, measures the
// title and stretches the frame over the whole box: some ten times the
// cost of the button. The picture is drawn again whenever anything the
// style draws it from changes (size, state, title, palette, font, style).
class GroupBoxWidget : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* e) override {
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        const Key key{pixels,
                      ratio,
                      int(option.state),
                      option.text,
                      option.palette.cacheKey(),
                      option.palette.resolveMask(),
                      font().key(),
                      int(option.subControls),
                      int(option.activeSubControls),
                      int(option.features),
                      option.lineWidth,
                      option.midLineWidth,
                      int(option.textAlignment),
                      option.textColor.rgba(),
                      style()};
        if (picture_.isNull() || !(key == key_)) {
            picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            picture_.setDevicePixelRatio(ratio);
            picture_.fill(Qt::transparent);
            QPainter p(&picture_);
            // A painter on an image starts with the application's font and
            // a black pen; the style measured the title's room in the box's
            // own font, so the title is drawn in it too, as a painter on the
            // box itself would.
            p.setFont(font());
            p.setPen(palette().color(foregroundRole()));
            style()->drawComplexControl(QStyle::CC_GroupBox, &option, &p, this);
            key_ = key;
        }
        QPainter painter(this);
        for (const QRect& r : e->region()) painter.drawImage(r, picture_, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
    }

private:
    struct Key {
        QSize pixels;
        qreal ratio = 0;
        int state = 0;
        QString text;
        qint64 palette = 0;
        quint64 paletteMask = 0;
        QString font;
        int subControls = 0, active = 0, features = 0, lineWidth = 0, midLineWidth = 0, alignment = 0;
        QRgb textColor = 0;
        const QStyle* style = nullptr;
        bool operator==(const Key& o) const {
            return pixels == o.pixels && ratio == o.ratio && state == o.state && text == o.text && palette == o.palette &&
                   paletteMask == o.paletteMask && font == o.font && subControls == o.subControls &&
                   active == o.active && features == o.features && lineWidth == o.lineWidth &&
                   midLineWidth == o.midLineWidth && alignment == o.alignment && textColor == o.textColor &&
                   style == o.style;
        }
    };
    QImage picture_;
    Key key_;
};

class DialogWidget : public QDialog {
public:
    zFormDialog* owner = nullptr;
    using QDialog::QDialog;

protected:
    void reject() override {
        // The close box and Escape act as Cancel.
        if (owner) owner->onCancel();
        else QDialog::reject();
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::ActivationChange && owner) owner->onActivate(isActiveWindow());
        QDialog::changeEvent(e);
    }
};

// Tells a control of its focus loss (not the one a popup list causes).
class FocusFilter : public QObject {
public:
    FocusFilter(QObject* parent, zControl* c) : QObject(parent), control(c) {}
    zControl* control;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusOut) {
            auto* fe = static_cast<QFocusEvent*>(e);
            if (fe->reason() != Qt::PopupFocusReason) control->notifyFocusLost();
        } else if (e->type() == QEvent::FocusIn) {
            auto* fe = static_cast<QFocusEvent*>(e);
            if (fe->reason() != Qt::PopupFocusReason) control->notifyFocusGained();
        }
        return false;
    }
};

}  // namespace

struct zFormDialog::Impl {
    DialogWidget* dialog = nullptr;
    std::map<int, QPointer<QWidget>> controls;
    std::map<int, QGridLayout*> grids;  // 0: the dialog's; else a group box's
    std::vector<zControl*> bound;
};

zFormDialog::zFormDialog(zWindow* owner, const zDlgResource& resource, int options)
    : zWindow(owner, resource.number), resource_(resource.number), impl_(std::make_unique<Impl>()) {
    QWidget* ownerWidget = owner ? owner->widget() : nullptr;
    auto* d = new DialogWidget(ownerWidget ? ownerWidget->window() : nullptr);
    d->owner = this;
    d->setWindowTitle(zDisplayText(resource.caption));
    d->setModal(!(options & zDLG_MODELESS));
    if (options & zDLG_TOOLWINDOW) d->setWindowFlags(d->windowFlags() | Qt::Tool);
    impl_->dialog = d;
    attach(d);
    auto* grid = new QGridLayout(d);
    impl_->grids[0] = grid;
    QLabel* pendingLabel = nullptr;
    for (const zDlgItem& it : resource.items) {
        QGridLayout* into = impl_->grids.count(it.group) ? impl_->grids[it.group] : grid;
        QWidget* parentWidget = into->parentWidget();
        const QString text = zDisplayText(it.text ? it.text : "");
        QWidget* w = nullptr;
        switch (it.kind) {
            case zCtlKind::Label: {
                auto* l = new QLabel(text, parentWidget);
                pendingLabel = l;
                w = l;
                break;
            }
            case zCtlKind::Edit: w = new QLineEdit(text, parentWidget); break;
            case zCtlKind::CheckBox: w = new QCheckBox(text, parentWidget); break;
            case zCtlKind::RadioButton: w = new QRadioButton(text, parentWidget); break;
            case zCtlKind::PushButton:
            case zCtlKind::DefPushButton: {
                auto* b = new QPushButton(text, parentWidget);
                b->setAutoDefault(false);
                b->setDefault(it.kind == zCtlKind::DefPushButton);
                const int id = it.id;
                QObject::connect(b, &QPushButton::clicked, d, [this, id] {
                    if (id == zIDOK) onOK();
                    else if (id == zIDCANCEL) onCancel();
                });
                w = b;
                break;
            }
            case zCtlKind::ComboDropDown:
            case zCtlKind::ComboDropList: {
                auto* c = new QComboBox(parentWidget);
                c->setEditable(it.kind == zCtlKind::ComboDropDown);
                if (c->isEditable()) {
                    c->setCompleter(nullptr);
                    c->setInsertPolicy(QComboBox::NoInsert);
                }
                w = c;
                break;
            }
            case zCtlKind::ListBox: {
                auto* l = new QListWidget(parentWidget);
                l->setSelectionMode(QAbstractItemView::SingleSelection);
                w = l;
                break;
            }
            case zCtlKind::GroupBox: {
                auto* g = new GroupBoxWidget(text, parentWidget);
                impl_->grids[it.id] = new QGridLayout(g);
                w = g;
                break;
            }
            case zCtlKind::Frame: {
                auto* f = new QFrame(parentWidget);
                f->setFrameShape(QFrame::Box);
                w = f;
                break;
            }
        }
        if (pendingLabel && w != pendingLabel && it.kind != zCtlKind::GroupBox) {
            pendingLabel->setBuddy(w);
            pendingLabel = nullptr;
        }
        if (it.minWidth > 0) w->setMinimumWidth(it.minWidth);
        if (it.minHeight > 0) w->setMinimumHeight(it.minHeight);
        w->setProperty("zid", it.id);
        into->addWidget(w, it.row, it.col, it.rowSpan, it.colSpan);
        if (it.id > 0) impl_->controls[it.id] = w;
    }
    d->adjustSize();  // the dialog's own size until its builder changes it
}

zFormDialog::~zFormDialog() {
    if (impl_->dialog) impl_->dialog->owner = nullptr;
}

QWidget* zFormDialog::controlWidget(int id) const {
    auto it = impl_->controls.find(id);
    return it == impl_->controls.end() ? nullptr : it->second.data();
}

void zFormDialog::replaceControl(int id, zWindow* window) {
    QWidget* old = controlWidget(id);
    QWidget* w = window ? window->widget() : nullptr;
    if (!old || !w) return;
    QWidget* box = old->parentWidget();
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (!grid) return;
    const int index = grid->indexOf(old);
    int row, col, rs, cs;
    grid->getItemPosition(index, &row, &col, &rs, &cs);
    w->setParent(box);
    w->setMinimumSize(old->minimumSize().expandedTo(old->sizeHint()));
    grid->removeWidget(old);
    grid->addWidget(w, row, col, rs, cs);
    impl_->controls[id] = w;
    delete old;
}

zSize zFormDialog::controlSize(int id) const {
    QWidget* w = controlWidget(id);
    if (!w) return {};
    const QSize s = w->isVisible() ? w->size() : w->sizeHint().expandedTo(w->minimumSize());
    return {s.width(), s.height()};
}

zRect zFormDialog::frameRect() const { return zFromQRect(impl_->dialog->frameGeometry()); }

void zFormDialog::moveFrame(int x, int y, int width, int height) {
    QDialog* d = impl_->dialog;
    const QRect frame = d->frameGeometry(), inner = d->geometry();
    d->resize(width - (frame.width() - inner.width()), height - (frame.height() - inner.height()));
    d->move(x, y);
}

void zFormDialog::layoutNow() {
    if (impl_->dialog->layout()) impl_->dialog->layout()->activate();
    impl_->dialog->adjustSize();
}

void zFormDialog::addControl(zControl* c) { impl_->bound.push_back(c); }
void zFormDialog::removeControl(zControl* c) {
    auto& v = impl_->bound;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}

void zFormDialog::loadData() {
    for (zControl* c : impl_->bound) c->load();
}
void zFormDialog::storeData() {
    // A disabled control shows a value the user cannot change (or one that
    // does not apply now): its bound value keeps what it had.
    for (zControl* c : impl_->bound)
        if (!c->widget() || c->widget()->isEnabled()) c->store();
}

int zFormDialog::runModal() {
    // As an owned window's end does on Windows, the window that was active
    // when the dialog began is active again when it ends; the focus that
    // comes back to its pane then was brought by no click.
    QPointer<QWidget> owner = QApplication::activeWindow();
    if (owner == impl_->dialog) owner = nullptr;
    zExpectFocusReturn(owner);
    const int result = impl_->dialog->exec();
    if (owner && owner->isVisible() && QApplication::activeWindow() != owner) owner->activateWindow();
    else zForgetFocusReturn(owner);
    return result;
}
void zFormDialog::endDialog(int code) { impl_->dialog->done(code); }
bool zFormDialog::isRunning() const { return impl_->dialog->isVisible(); }

void zFormDialog::onOK() {
    storeData();
    endDialog(zIDOK);
}
void zFormDialog::onCancel() { endDialog(zIDCANCEL); }
bool zFormDialog::isActiveWindow() const { return impl_->dialog->isActiveWindow(); }

zControl::zControl(zFormDialog* dialog, int id) : zWindow(dialog, id), dialog_(dialog) {
    QWidget* w = dialog ? dialog->controlWidget(id) : nullptr;
    attach(w);
    if (w) {
        filter_ = new FocusFilter(w, this);
        w->installEventFilter(filter_);
    }
    if (dialog_) dialog_->addControl(this);
}

zControl::zControl(zWindow* parent, int id, QWidget* made) : zWindow(parent, id), dialog_(nullptr) {
    attach(made);
    filter_ = new FocusFilter(made, this);
    made->installEventFilter(filter_);
}

zControl::~zControl() {
    if (dialog_) dialog_->removeControl(this);
    // The widget may outlive this control (its dialog owns it): the filter
    // that calls back goes now.
    if (widget() && filter_) delete filter_;
    // The dialog owns its controls' widgets: they go with it.
    if (dialog_ && widget()) attach(nullptr);
}

void zControl::setFont(const zFont* font) {
    QWidget* w = widget();
    if (!w) return;
    if (!font) {
        w->setFont(QFont());
        return;
    }
    QFont f(QString::fromStdString(font->familyName()));
    f.setPixelSize(std::max(1, font->pixelSize()));
    f.setBold(font->weight() >= zFW_BOLD);
    f.setItalic(font->italic());
    w->setFont(f);
}

void zControl::setTextColor(zColor c) {
    if (QWidget* w = widget()) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, QColor(zRed(c), zGreen(c), zBlue(c)));
        w->setPalette(p);
    }
}

zColor zControl::textColor() const {
    const QWidget* w = widget();
    if (!w) return 0;
    const QColor q = w->palette().color(QPalette::Text);
    return zRGB(q.red(), q.green(), q.blue());
}

void zControl::setUiFont(int points) {
    if (QWidget* w = widget()) {
        QFont f = QApplication::font();
        f.setPointSize(points);
        f.setWeight(QFont::Normal);
        w->setFont(f);
    }
}

zCheckBox::zCheckBox(zFormDialog* dialog, int id, int* bound) : zControl(dialog, id), bound_(bound) {}

bool zCheckBox::isChecked() const {
    auto* b = qobject_cast<QAbstractButton*>(widget());
    return b && b->isChecked();
}
void zCheckBox::setChecked(bool on) {
    if (auto* b = qobject_cast<QAbstractButton*>(widget())) b->setChecked(on);
}
void zCheckBox::setClickHandler(std::function<void()> h) {
    if (auto* b = qobject_cast<QAbstractButton*>(widget())) QObject::connect(b, &QAbstractButton::clicked, b, [h] { h(); });
}
void zCheckBox::load() {
    if (bound_) setChecked(*bound_ != 0);
}
void zCheckBox::store() {
    if (bound_) *bound_ = isChecked() ? 1 : 0;
}

zPushButton::zPushButton(zFormDialog* dialog, int id) : zControl(dialog, id) {}
void zPushButton::setClickHandler(std::function<void()> h) {
    if (auto* b = qobject_cast<QAbstractButton*>(widget())) QObject::connect(b, &QAbstractButton::clicked, b, [h] { h(); });
}
void zPushButton::click() {
    if (auto* b = qobject_cast<QAbstractButton*>(widget())) b->click();
}

zEditLine::zEditLine(zFormDialog* dialog, int id, std::string* bound) : zControl(dialog, id), bound_(bound) {}

std::string zEditLine::getText() const {
    auto* e = qobject_cast<QLineEdit*>(widget());
    return e ? zFromQString(e->text()) : std::string();
}
void zEditLine::setEditText(const std::string& text) {
    if (auto* e = qobject_cast<QLineEdit*>(widget())) e->setText(zToQString(text));
}
void zEditLine::setEditedHandler(std::function<void()> h) {
    if (auto* e = qobject_cast<QLineEdit*>(widget()))
        QObject::connect(e, &QLineEdit::textEdited, e, [h](const QString&) { h(); });
}
void zEditLine::selectAll() {
    if (auto* e = qobject_cast<QLineEdit*>(widget())) e->selectAll();
}
void zEditLine::load() {
    if (bound_) setEditText(*bound_);
}
void zEditLine::store() {
    if (bound_) *bound_ = getText();
}

zListBox::zListBox(zFormDialog* dialog, int id, int* bound) : zControl(dialog, id), bound_(bound) {}

void zListBox::addString(const std::string& text) {
    if (auto* l = qobject_cast<QListWidget*>(widget())) l->addItem(zDisplayText(text));
}
void zListBox::addStrings(const std::vector<std::string>& texts) {
    auto* l = qobject_cast<QListWidget*>(widget());
    if (!l) return;
    l->setUpdatesEnabled(false);
    for (const std::string& t : texts) l->addItem(zDisplayText(t));
    l->setUpdatesEnabled(true);
    l->update();
}
void zListBox::resetContent() {
    if (auto* l = qobject_cast<QListWidget*>(widget())) l->clear();
}
int zListBox::count() const {
    auto* l = qobject_cast<QListWidget*>(widget());
    return l ? l->count() : 0;
}
std::string zListBox::itemText(int index) const {
    auto* l = qobject_cast<QListWidget*>(widget());
    QListWidgetItem* item = l ? l->item(index) : nullptr;
    return item ? zFromQString(item->text()) : std::string();
}
int zListBox::selection() const {
    auto* l = qobject_cast<QListWidget*>(widget());
    return l && l->currentItem() && l->currentItem()->isSelected() ? l->currentRow() : -1;
}
void zListBox::setSelection(int index) {
    auto* l = qobject_cast<QListWidget*>(widget());
    if (!l) return;
    if (index < 0 || index >= l->count()) {
        l->clearSelection();
        l->setCurrentRow(-1);
    } else {
        l->setCurrentRow(index);
    }
}
zRect zListBox::itemRect(int index) const {
    auto* l = qobject_cast<QListWidget*>(widget());
    QListWidgetItem* item = l ? l->item(index) : nullptr;
    if (!item) return {};
    // The lines lie in the list's viewport, inside its frame.
    const QRect r = l->visualItemRect(item).translated(l->viewport()->pos());
    return zFromQRect(r);
}
void zListBox::setDoubleClickHandler(std::function<void()> h) {
    if (auto* l = qobject_cast<QListWidget*>(widget()))
        QObject::connect(l, &QListWidget::itemDoubleClicked, l, [h](QListWidgetItem*) { h(); });
}
void zListBox::setSelChangeHandler(std::function<void()> h) {
    if (auto* l = qobject_cast<QListWidget*>(widget()))
        QObject::connect(l, &QListWidget::itemClicked, l, [h](QListWidgetItem*) { h(); });
}
void zListBox::load() {
    if (bound_) setSelection(*bound_);
}
void zListBox::store() {
    if (bound_) *bound_ = selection();
}

zStaticText::zStaticText(zFormDialog* dialog, int id) : zControl(dialog, id) {}
std::string zStaticText::getText() const {
    if (auto* g = qobject_cast<QGroupBox*>(widget())) return g->title().toStdString();
    auto* l = qobject_cast<QLabel*>(widget());
    return l ? l->text().toStdString() : std::string();
}
void zStaticText::setStaticText(const std::string& text) {
    if (auto* l = qobject_cast<QLabel*>(widget())) l->setText(zDisplayText(text));
    // A group box's caption is its text too.
    else if (auto* g = qobject_cast<QGroupBox*>(widget())) g->setTitle(zDisplayText(text));
}

namespace {
QAbstractButton* radioOf(zFormDialog* d, int id) {
    return d ? qobject_cast<QAbstractButton*>(d->controlWidget(id)) : nullptr;
}
}  // namespace

zRadioGroup::zRadioGroup(zFormDialog* dialog, int first, int last, int* bound)
    : zControl(dialog, first), first_(first), last_(last), bound_(bound) {}
zRadioGroup::~zRadioGroup() = default;

bool zRadioGroup::hasButtons() const {
    for (int id = first_; id <= last_; ++id)
        if (radioOf(dialog(), id)) return true;
    return false;
}
int zRadioGroup::checkedId() const {
    for (int id = first_; id <= last_; ++id)
        if (auto* b = radioOf(dialog(), id); b && b->isChecked()) return id;
    return 0;
}
void zRadioGroup::check(int id) {
    for (int i = first_; i <= last_; ++i)
        if (i != id) uncheck(i);
    if (auto* b = radioOf(dialog(), id)) b->setChecked(true);
}
void zRadioGroup::uncheck(int id) {
    if (auto* b = radioOf(dialog(), id); b && b->isChecked()) {
        // An exclusive button cannot be cleared while it is exclusive.
        const bool exclusive = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(exclusive);
    }
}
void zRadioGroup::setClickHandler(int id, std::function<void()> h) {
    if (auto* b = radioOf(dialog(), id)) QObject::connect(b, &QAbstractButton::clicked, b, [h] { h(); });
}
void zRadioGroup::load() {
    if (bound_) check(*bound_);
}
void zRadioGroup::store() {
    if (bound_) {
        if (const int id = checkedId()) *bound_ = id;
    }
}

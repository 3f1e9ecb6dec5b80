// zMenu over QMenu: each action carries its command id as data.
#include "platform/qt/zmenu.h"

#include <QAction>
#include <QMenu>

#include "platform/qt/zqt_p.h"
#include "platform/qt/zwindow.h"

namespace {

// The item with the id in the menu or in one of its sub-menus, with the
// menu that holds it.
QAction* findIn(QMenu* m, int id, QMenu** holder) {
    // Depth first in layout order: a sub-menu is searched where it stands, before the items after
    // it, so if two items share an id the earlier one is found. The action that opens a sub-menu
    // is not compared with the id itself.
    for (QAction* a : m->actions()) {
        if (a->isSeparator()) continue;
        if (QMenu* sub = a->menu()) {
            if (QAction* found = findIn(sub, id, holder)) return found;
        } else if (a->data().toInt() == id) {
            if (holder) *holder = m;
            return a;
        }
    }
    return nullptr;
}

}  // namespace

struct zMenu::Impl {
    // Has no Qt parent, so this pointer is the sole owner.
    std::unique_ptr<QMenu> menu;
    // Items of sub-menus count as the menu's own: one id names one item of
    // the whole tree.
    QAction* find(int id, QMenu** holder = nullptr) const { return findIn(menu.get(), id, holder); }
};

zMenu::zMenu(const std::string& title) : impl_(std::make_unique<Impl>()) {
    // Qt needs its application object before the first widget, and a QMenu is one.
    zEnsureApplication();
    impl_->menu = std::make_unique<QMenu>(zDisplayText(title));
}

// Defined here because destroying impl_ needs the complete Impl, which the header only declares.
zMenu::~zMenu() = default;

QMenu* zMenu::qmenu() const { return impl_->menu.get(); }

void zMenu::appendSeparator() { impl_->menu->addSeparator(); }

void zMenu::appendItem(int id, const std::string& text) {
    QAction* a = impl_->menu->addAction(zDisplayText(text));
    a->setData(id);
    // target_ is read when the item is chosen, so the target may be set after the items are added.
    // The lambda holds the zMenu that appended the item: an item of a sub-menu goes to the
    // sub-menu's own target, not to that of the menu above.
    QObject::connect(a, &QAction::triggered, impl_->menu.get(), [this, id] {
        if (target_) target_->onCommand(id, 0);
    });
}

bool zMenu::hasItem(int id) const { return impl_->find(id) != nullptr; }

void zMenu::deleteItem(int id) {
    QMenu* holder = nullptr;
    if (QAction* a = impl_->find(id, &holder)) {
        holder->removeAction(a);
        delete a;
    }
}

void zMenu::appendSubmenu(zMenu* menu) {
    // QMenu::addMenu takes no ownership here.
    if (menu) impl_->menu->addMenu(menu->qmenu());
}

std::vector<zMenu::Entry> zMenu::entries() const {
    std::vector<Entry> out;
    for (QAction* a : impl_->menu->actions()) {
        Entry e;
        e.separator = a->isSeparator();
        e.submenu = a->menu() != nullptr;
        // Separators and sub-menus get 0, as the id of a command would mislead here.
        e.id = e.separator || e.submenu ? 0 : a->data().toInt();
        e.text = a->text().toStdString();
        e.shown = a->isVisible();
        if (QMenu* sub = a->menu())
            for (QAction* b : sub->actions()) {
                Entry c;
                c.separator = b->isSeparator();
                // A sub-menu at this level is marked as one, but its own entries are not read, so
                // its children stay empty.
                c.submenu = b->menu() != nullptr;
                c.id = c.separator || c.submenu ? 0 : b->data().toInt();
                c.text = b->text().toStdString();
                c.shown = b->isVisible();
                e.children.push_back(c);
            }
        out.push_back(std::move(e));
    }
    return out;
}

void zMenu::setItemText(int id, const std::string& text) {
    if (QAction* a = impl_->find(id)) a->setText(zDisplayText(text));
}
void zMenu::enableItem(int id, bool on) {
    if (QAction* a = impl_->find(id)) a->setEnabled(on);
}
bool zMenu::isItemEnabled(int id) const {
    QAction* a = impl_->find(id);
    return a && a->isEnabled();
}
bool zMenu::isItemChecked(int id) const {
    QAction* a = impl_->find(id);
    return a && a->isChecked();
}
void zMenu::checkItem(int id, bool on) {
    if (QAction* a = impl_->find(id)) {
        // An action counts as checked only while it is checkable, and new items are not. Once
        // checkable, the item also flips its mark on a click, before onCommand is called.
        a->setCheckable(true);
        a->setChecked(on);
    }
}

void zMenu::setItemHint(int id, const std::string& text) {
    if (QAction* a = impl_->find(id)) {
        a->setStatusTip(zDisplayText(text));
        a->setToolTip(zDisplayText(text));
    }
}
std::string zMenu::itemHint(int id) const {
    QAction* a = impl_->find(id);
    return a ? a->statusTip().toStdString() : std::string();
}

void zMenu::setItemShown(int id, bool on, bool withSeparator) {
    QMenu* holder = nullptr;
    QAction* a = impl_->find(id, &holder);
    if (!a) return;
    a->setVisible(on);
    if (!withSeparator) return;
    const QList<QAction*> all = holder->actions();
    const auto at = all.indexOf(a);
    // In a menu of item, separator, item, hiding the last one (at = 2) also hides index 1. The
    // first item has nothing before it, hence at > 0.
    if (at > 0 && all[at - 1]->isSeparator()) all[at - 1]->setVisible(on);
}
bool zMenu::isItemShown(int id) const {
    QAction* a = impl_->find(id);
    return a && a->isVisible();
}

// Counts this menu's own level, separators and hidden items included; a sub-menu counts as one.
int zMenu::itemCount() const { return static_cast<int>(impl_->menu->actions().size()); }
std::string zMenu::title() const { return impl_->menu->title().toStdString(); }

std::vector<std::pair<int, std::string>> zMenu::items() const {
    std::vector<std::pair<int, std::string>> out;
    for (QAction* a : impl_->menu->actions())
        out.emplace_back(a->isSeparator() ? 0 : a->data().toInt(), a->text().toStdString());
    return out;
}

void zMenu::setAboutToShow(std::function<void()> f) {
    QObject::connect(impl_->menu.get(), &QMenu::aboutToShow, impl_->menu.get(), std::move(f));
}

bool zMenu::trigger(int id) {
    QAction* a = impl_->find(id);
    if (!a || !a->isEnabled()) return false;
    // The command handler runs inside this call. The result tells that an enabled item was found,
    // even when no target is set.
    a->trigger();
    return true;
}

// zToolbar over a plain QWidget inside its margin frame's QToolBar: the
// slotMap are laid out by hand, so that a button's place is exactly the sum
// of the slot widths before it.
#include "platform/qt/ztoolbar.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QToolBar>
#include <QWidget>
#include <map>
#include <vector>

#include "platform/qt/zqt_p.h"

namespace {

class StripWidget : public QWidget {
public:
    zToolbar* owner = nullptr;
    using QWidget::QWidget;

protected:
    void focusInEvent(QFocusEvent* e) override {
        if (!owner || !owner->onFocus(true)) QWidget::focusInEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (!owner || !owner->onKeyDown(e->key(), 0)) e->ignore();
    }
};

}  // namespace

struct zToolbar::Impl {
    struct Placed {
        QPointer<QWidget> widget;
        int y;
    };
    struct Slot {
        int width = 0;
        std::vector<Placed> windows;
    };
    std::map<int, Slot> slotMap;
    int height = 0;
    QPointer<QAction> action;  // gone when the frame went first
    QPointer<QWidget> strip;  // gone when the frame went first

    void layout() {
        if (!strip) return;
        int x = 0;
        for (auto& [number, slot] : slotMap) {
            for (Placed& p : slot.windows) {
                if (!p.widget) continue;
                const QSize s = p.widget->size();
                const int y = p.y >= 0 ? p.y : (height - s.height()) / 2;
                p.widget->move(x, y);
            }
            x += slot.width;
        }
        strip->setMinimumWidth(x);
    }
};

zToolbar::zToolbar(zWindow* parent, int height, uint32_t) : zWindow(parent, 0), impl_(std::make_unique<Impl>()) {
    auto* w = new StripWidget;
    w->owner = this;
    w->setFixedHeight(height);
    w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    w->setAutoFillBackground(true);
    impl_->height = height;
    impl_->strip = w;
    attach(w);
    if (auto* bar = parent ? qobject_cast<QToolBar*>(parent->widget()) : nullptr) impl_->action = bar->addWidget(w);
    else if (parent && parent->widget()) w->setParent(parent->widget());
}

zToolbar::~zToolbar() {
    // Taking the strip off its bar first: the bar's action must not
    // outlive the widget it shows.
    if (impl_->action) {
        if (auto* bar = qobject_cast<QToolBar*>(impl_->action->parent())) bar->removeAction(impl_->action);
        delete impl_->action.data();  // the widget action deletes the strip with it
    }
}

void zToolbar::addGap(int slot, int width) {
    impl_->slotMap[slot].width = width;
    impl_->layout();
}

void zToolbar::placeAt(int slot, int slotWidth, zWindow* window, int y) {
    Impl::Slot& s = impl_->slotMap[slot];
    s.width = slotWidth;
    if (window && window->widget() && impl_->strip) {
        window->widget()->setParent(impl_->strip);
        s.windows.push_back({window->widget(), y});
    }
    impl_->layout();
}

int zToolbar::slotX(int slot) const {
    int x = 0;
    for (const auto& [number, s] : impl_->slotMap) {
        if (number == slot) return x;
        x += s.width;
    }
    return -1;
}

int zToolbar::stripWidth() const {
    int x = 0;
    for (const auto& [number, s] : impl_->slotMap) x += s.width;
    return x;
}

void zToolbar::setBackgroundColor(zColor c) {
    if (!impl_->strip) return;
    QPalette p = impl_->strip->palette();
    p.setColor(QPalette::Window, zToQColor(c));
    p.setColor(QPalette::Button, zToQColor(c));
    impl_->strip->setPalette(p);
}

int zToolbar::onFocus(bool) { return 0; }
int zToolbar::onKeyDown(int, uint32_t) { return 0; }

// zStatusLineEZ over QStatusBar: the filling item is its normal widget
// (where status tips also show), fixed items are permanent widgets inserted
// at the left of the permanent ones, so the first added stays rightmost.
#include "platform/qt/zstatusline.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <algorithm>
#include <map>

#include "platform/qt/zqt_p.h"

namespace {

class ItemLabel : public QLabel {
public:
    int paints = 0;
    int ownWidth = -1;  // a fixed item's own width; -1 for the filling item
    using QLabel::QLabel;

    // A fixed item is as wide as it was made, or as its text's extent plus
    // 8 pixels where that is more: the text shows whole. True when the
    // width changed.
    bool fitText() {
        if (ownWidth < 0) return false;
        const int w = std::max(ownWidth, fontMetrics().horizontalAdvance(text()) + 8);
        if (w == minimumWidth() && w == maximumWidth()) return false;
        setFixedWidth(w);
        return true;
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        ++paints;
        QLabel::paintEvent(e);
    }
};

// Status tips of menu commands, wherever they are sent, go to the line.
class TipFilter : public QObject {
public:
    zStatusLineEZ* line;
    explicit TipFilter(zStatusLineEZ* l) : line(l) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::StatusTip) {
            line->showMenuHelp(static_cast<QStatusTipEvent*>(e)->tip().toStdString());
            return true;
        }
        return false;
    }
};

}  // namespace

struct zStatusLineEZ::Impl {
    QPointer<QStatusBar> bar;  // gone when the frame went first
    std::map<int, QPointer<ItemLabel>> items;
    int menuHelp = -1;
    std::unique_ptr<TipFilter> filter;
    QPointer<QAction> action;  // gone when the frame went first
};

zStatusLineEZ::zStatusLineEZ(zWindow* parent) : zWindow(parent, 0), impl_(std::make_unique<Impl>()) {
    auto* bar = new QStatusBar;
    bar->setSizeGripEnabled(false);
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->setStyleSheet("QStatusBar::item { border: 0px; }");
    impl_->bar = bar;
    attach(bar);
    if (auto* tb = parent ? qobject_cast<QToolBar*>(parent->widget()) : nullptr) impl_->action = tb->addWidget(bar);
    else if (parent && parent->widget()) bar->setParent(parent->widget());
}

zStatusLineEZ::~zStatusLineEZ() {
    setMenuHelpItem(-1);
    if (impl_->action) {
        if (auto* tb = qobject_cast<QToolBar*>(impl_->action->parent())) tb->removeAction(impl_->action);
        delete impl_->action.data();  // deletes the line's widget with it
    }
}

void zStatusLineEZ::addItem(int id, int width, uint32_t style, bool fill) {
    if (!impl_->bar) return;
    auto* l = new ItemLabel;
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(((style & 0xF) == zSTATUS_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    l->setIndent(2);
    l->setFont(impl_->bar->font());
    if (fill) {
        l->setMinimumWidth(1);
        impl_->bar->addWidget(l, 1);
    } else {
        l->ownWidth = width;
        l->setFixedWidth(width);
        impl_->bar->insertPermanentWidget(0, l);
    }
    impl_->items[id] = l;
}

bool zStatusLineEZ::hasItem(int id) const { return impl_->items.count(id) && impl_->items.at(id); }

void zStatusLineEZ::setItemText(int id, const std::string& text) {
    auto it = impl_->items.find(id);
    if (it == impl_->items.end() || !it->second) return;
    it->second->setText(zDisplayText(text));
    // A box grown or shrunk takes its place before it is drawn.
    if (it->second->fitText() && impl_->bar->layout()) impl_->bar->layout()->activate();
    if (!it->second->isVisible()) return;
    // Shown at once (a long command's state), unless a pane is painting.
    if (zInsidePaint()) it->second->update();
    else it->second->repaint();
}

std::string zStatusLineEZ::itemText(int id) const {
    auto it = impl_->items.find(id);
    return it == impl_->items.end() || !it->second ? std::string() : it->second->text().toStdString();
}

int zStatusLineEZ::textWidth(const std::string& text) const {
    if (!impl_->bar) return 0;
    return impl_->bar->fontMetrics().horizontalAdvance(zDisplayText(text));
}

void zStatusLineEZ::setUiFont(int points) {
    if (!impl_->bar) return;
    QFont f = QApplication::font();
    f.setPointSize(points);
    f.setWeight(QFont::Normal);
    impl_->bar->setFont(f);
    for (auto& [id, l] : impl_->items)
        if (l) {
            l->setFont(f);
            l->fitText();
        }
}

int zStatusLineEZ::preferredHeight() const { return impl_->bar ? impl_->bar->sizeHint().height() : 0; }

void zStatusLineEZ::setMargins(int horizontal, int vertical) {
    // The toolkit's -1 means "as tight as the frame allows".
    if (!impl_->bar) return;
    impl_->bar->setContentsMargins(std::max(0, horizontal), std::max(0, vertical), std::max(0, horizontal),
                                   std::max(0, vertical));
}

void zStatusLineEZ::setColors(zColor background, zColor text) {
    if (!impl_->bar) return;
    QPalette p = impl_->bar->palette();
    p.setColor(QPalette::Window, zToQColor(background));
    p.setColor(QPalette::WindowText, zToQColor(text));
    impl_->bar->setPalette(p);
    impl_->bar->setAutoFillBackground(true);
}

void zStatusLineEZ::setMenuHelpItem(int id) {
    impl_->menuHelp = id;
    if (id >= 0 && !impl_->filter) {
        impl_->filter = std::make_unique<TipFilter>(this);
        qApp->installEventFilter(impl_->filter.get());
    } else if (id < 0 && impl_->filter) {
        qApp->removeEventFilter(impl_->filter.get());
        impl_->filter.reset();
        if (impl_->bar) impl_->bar->clearMessage();
    }
}
int zStatusLineEZ::menuHelpItem() const { return impl_->menuHelp; }

void zStatusLineEZ::showMenuHelp(const std::string& text) {
    if (impl_->menuHelp < 0 || !impl_->bar) return;
    if (text.empty()) impl_->bar->clearMessage();
    else impl_->bar->showMessage(zDisplayText(text));
}

zRect zStatusLineEZ::itemRect(int id) const {
    auto it = impl_->items.find(id);
    if (it == impl_->items.end() || !it->second || !impl_->bar) return {};
    return zFromQRect(QRect(it->second->mapTo(impl_->bar, QPoint(0, 0)), it->second->size()));
}

int zStatusLineEZ::itemPaintCount(int id) const {
    auto it = impl_->items.find(id);
    return it == impl_->items.end() || !it->second ? 0 : it->second->paints;
}

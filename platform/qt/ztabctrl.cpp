// The tab strip over QTabBar; a tab's key is its tab data.
#include "platform/qt/ztabctrl.h"

#include <QFocusEvent>
#include <QFont>
#include <QTabBar>

#include "platform/qt/zqt_p.h"

namespace {

// Passes focus to the control after Qt's own handling. ctrl is cleared before the strip is
// deleted, so an event sent during deletion finds no control to call.
class TabBar : public QTabBar {
public:
    zTabCtrl* ctrl = nullptr;
    using QTabBar::QTabBar;

protected:
    void focusInEvent(QFocusEvent* e) override {
        QTabBar::focusInEvent(e);
        if (ctrl) ctrl->notifyFocus();
    }
};

// The cast holds because attach is only given a TabBar or null here. The result is null once the
// widget is gone, which callers check.
TabBar* barOf(const zTabCtrl* c) { return static_cast<TabBar*>(c->widget()); }

}  // namespace

zTabCtrl::zTabCtrl(zWindow* parent, bool tabsBelow, int id) : zWindow(parent, id) {
    zEnsureApplication();
    auto* bar = new TabBar(zPaneSurfaceOf(parent));
    bar->ctrl = this;
    bar->setShape(tabsBelow ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    bar->setDrawBase(true);
    bar->setExpanding(false);
    bar->setUsesScrollButtons(true);
    bar->setFocusPolicy(Qt::NoFocus);
    attach(bar);
    // currentChanged fires for program changes as well as clicks. Code that must not reach the
    // selection handler sets quiet_ around its Qt calls.
    QObject::connect(bar, &QTabBar::currentChanged, bar, [this](int index) {
        if (!quiet_) notifySelected(index);
    });
}

zTabCtrl::~zTabCtrl() {
    if (TabBar* b = barOf(this)) {
        b->ctrl = nullptr;
        // Deleting the bar may still emit currentChanged, and quiet_ keeps that from the handler.
        // attach(nullptr) then drops the pointer to the deleted widget.
        quiet_ = true;
        delete b;
        attach(nullptr);
    }
}

int zTabCtrl::tabCount() const { return barOf(this) ? barOf(this)->count() : 0; }

int zTabCtrl::addTab(const std::string& text, int key) {
    TabBar* b = barOf(this);
    if (!b) return -1;
    quiet_ = true;  // Qt selects the first tab added: not a user's choice
    int pos = b->addTab(zDisplayText(text));
    b->setTabData(pos, key);
    // Qt may keep its first tab current despite the -1, so none_ stays the authority and
    // selectedKey checks it first.
    if (none_) b->setCurrentIndex(-1);
    quiet_ = false;
    return pos;
}

std::string zTabCtrl::tabText(int position) const {
    TabBar* b = barOf(this);
    return b && position >= 0 && position < b->count() ? b->tabText(position).toStdString() : std::string();
}

int zTabCtrl::tabKey(int position) const {
    TabBar* b = barOf(this);
    return b && position >= 0 && position < b->count() ? b->tabData(position).toInt() : 0;
}

// With duplicate keys the leftmost tab wins. A result of 0 or more also proves that the bar
// exists, since tabCount is 0 without one.
int zTabCtrl::findKey(int key) const {
    for (int i = 0; i < tabCount(); ++i)
        if (tabKey(i) == key) return i;
    return -1;
}

bool zTabCtrl::selectKey(int key) {
    int pos = findKey(key);
    if (pos < 0) return false;
    TabBar* b = barOf(this);
    none_ = false;
    if (b->currentIndex() == pos) {
        notifySelected(pos);  // a reselection reaches the handler too
        return true;
    }
    // Emits currentChanged before returning, so the handler has already run when selectKey answers
    // true.
    b->setCurrentIndex(pos);
    return true;
}

void zTabCtrl::selectNone() {
    none_ = true;
    if (TabBar* b = barOf(this)) {
        quiet_ = true;
        b->setCurrentIndex(-1);
        quiet_ = false;
    }
}

int zTabCtrl::selectedKey(int none) const {
    TabBar* b = barOf(this);
    if (!b || none_ || b->currentIndex() < 0) return none;
    return b->tabData(b->currentIndex()).toInt();
}

bool zTabCtrl::setTabText(int key, const std::string& text) {
    int pos = findKey(key);
    if (pos < 0) return false;
    barOf(this)->setTabText(pos, zDisplayText(text));
    return true;
}

void zTabCtrl::clearTabs() {
    TabBar* b = barOf(this);
    if (!b) return;
    // Removing the current tab makes Qt pick another and emit currentChanged each time; quiet_
    // hides these passing selections.
    quiet_ = true;
    while (b->count() > 0) b->removeTab(b->count() - 1);
    quiet_ = false;
    none_ = true;
}

void zTabCtrl::setTabFont(const std::string& face, int points, int weight) {
    if (TabBar* b = barOf(this)) {
        QFont f(QString::fromStdString(face));
        f.setPointSize(points);
        // Only two weights result: 700 and up is bold, so 600 still gives normal.
        f.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
        b->setFont(f);
    }
}

void zTabCtrl::notifySelected(int position) {
    // Qt reports -1 when no tab is current, which has no key to pass on.
    if (position < 0) return;
    none_ = false;
    if (onSelect_) onSelect_(tabKey(position));
}

// The MDI frames over QMainWindow, QMdiArea and QMdiSubWindow.
#include "platform/qt/zmdiframe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QStyle>
#include "platform/qkeycodes.h"
#include <algorithm>

#include "platform/qt/zframestate.h"
#include "platform/qt/zqt_p.h"

namespace {

class MainWindow : public QMainWindow {
public:
    zMDIAppFrame* frame = nullptr;

protected:
    bool event(QEvent* e) override {
        // Sent to every top-level window when the application palette (the
        // system colours) changed.
        if (e->type() == QEvent::ApplicationPaletteChange && frame) frame->onSystemColorsChanged();
        return QMainWindow::event(e);
    }
    void closeEvent(QCloseEvent* e) override {
        // Children are asked first, as closing the frame closes them.
        if (frame && !frame->onClose()) {
            e->ignore();
            return;
        }
        e->accept();
    }
};

void activateAfterHiding(zMDIAppFrame& frame, QMdiSubWindow* gone);

class SubWindow : public QMdiSubWindow {
public:
    zMDIChildFrame* child = nullptr;

protected:
    void hideEvent(QHideEvent* e) override {
        QMdiSubWindow::hideEvent(e);
        // Put away itself (closed, or a dialog hidden), not with the frame.
        if (child && child->frame() && isHidden()) activateAfterHiding(*child->frame(), this);
    }
    void closeEvent(QCloseEvent* e) override {
        if (child && !child->onClose()) {
            e->ignore();
            return;
        }
        QMdiSubWindow::closeEvent(e);
        if (child && child->frame()) child->frame()->onChildClosed(child);
    }
    void focusInEvent(QFocusEvent* e) override {
        QMdiSubWindow::focusInEvent(e);
        if (child) child->onFocus(true);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QMdiSubWindow::focusOutEvent(e);
        if (child) child->onFocus(false);
    }
};

// While a pop-up is open (a box's list, a menu) the keys are its own: the
// frame's accelerators, which act wherever the focus is, stand aside for
// it (Ctrl+A in the font box's list selected the whole Report). The
// shortcut override is taken, and still goes to the pop-up, whose list
// acts on Enter at that point.
class PopupKeysFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget()) e->accept();
        return false;
    }
};

// The child's shown, enabled button whose mnemonic is the key: Alt and a
// letter or digit; null when there is none.
QAbstractButton* mnemonicButton(QWidget* client, const QKeyEvent* ke) {
    if ((ke->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return nullptr;
    const int key = ke->key();
    if (!((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))) return nullptr;
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key)));
    for (QAbstractButton* b : client->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == pressed) return b;
    return nullptr;
}

// Tells the child frame of its client area's new size and of the focus the
// client area itself takes or loses. While the focus is inside the child,
// Alt and a button's underlined letter press that button, as in a dialog,
// before the frame's menu bar takes the key (Alt+O is the Options menu's as
// well as the Modules window's Open Module): the key comes up to the client
// from the focused control as a shortcut override, which is taken.
class ClientFilter : public QObject {
public:
    zMDIChildFrame* child;
    ClientFilter(zMDIChildFrame* c, QObject* parent) : QObject(parent), child(c) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!child) return false;
        if (e->type() == QEvent::ShortcutOverride) {
            if (QAbstractButton* b = mnemonicButton(static_cast<QWidget*>(o), static_cast<QKeyEvent*>(e))) {
                e->accept();
                // Pressed shown, then clicked once the key is through, as
                // the button's own mnemonic does it.
                b->animateClick();
                return true;
            }
        } else if (e->type() == QEvent::Resize) {
            auto* w = static_cast<QWidget*>(o);
            child->onClientSize(w->width(), w->height());
        } else if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
            child->onFocus(e->type() == QEvent::FocusIn);
        }
        return false;
    }
};

}  // namespace

struct zMDIAppFrame::Impl {
    MainWindow* window = nullptr;
    QMdiArea* area = nullptr;
    std::vector<zMDIChildFrame*> children;  // in creation order
    zMDIChildFrame* active = nullptr;
    std::vector<int> listed;  // ids of the child entries in the window menu
    bool quietActivation = false;  // a child is minimised without activation
};

struct zMDIChildFrame::Impl {
    SubWindow* sub = nullptr;
    QWidget* client = nullptr;
};

namespace {

// The active child hidden: the child active before it takes the
// activation, maximised when the hidden one was, as a closed MDI child
// hands it on. QMdiArea itself leaves no child active then, and the Window
// menu would mark none.
void activateAfterHiding(zMDIAppFrame& frame, QMdiSubWindow* gone) {
    zMDIAppFrame::Impl& f = frame.impl();
    if (!f.area || f.quietActivation) return;
    const bool wasActive = (f.active && f.active->widget() == gone) || f.area->activeSubWindow() == gone;
    if (!wasActive) return;
    const QList<QMdiSubWindow*> order = f.area->subWindowList(QMdiArea::ActivationHistoryOrder);
    QMdiSubWindow* next = nullptr;
    for (auto it = order.crbegin(); it != order.crend() && !next; ++it)
        if (*it != gone && (*it)->isVisible() && !(*it)->isMinimized()) next = *it;
    if (!next) return;
    if (gone->isMaximized()) next->showMaximized();
    f.area->setActiveSubWindow(next);
}

}  // namespace

zMDIAppFrame::zMDIAppFrame(const std::string& title, zMenu* windowMenu, int firstChildId, uint32_t)
    : zWindow(nullptr, 0), windowMenu_(windowMenu), firstChildId_(firstChildId), impl_(std::make_unique<Impl>()) {
    if (!windowMenu_) {
        ownMenu_ = std::make_unique<zMenu>("&Window");
        windowMenu_ = ownMenu_.get();
    }
    auto* w = new MainWindow;
    w->frame = this;
    impl_->window = w;
    impl_->area = new QMdiArea(w);
    impl_->area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    impl_->area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    w->setCentralWidget(impl_->area);
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, w, [this] { onFontsChanged(); });
    qApp->installEventFilter(new PopupKeysFilter(w));
    attach(w);
    setText(title);
    windowMenu_->setCommandTarget(this);
    windowMenu_->setAboutToShow([this] { refreshWindowMenu(); });
    QObject::connect(impl_->area, &QMdiArea::subWindowActivated, w, [this](QMdiSubWindow* sub) {
        if (impl_->quietActivation) return;
        zMDIChildFrame* now = nullptr;
        for (zMDIChildFrame* c : impl_->children)
            if (c->impl_->sub == sub) now = c;
        if (now == impl_->active) return;
        if (impl_->active) impl_->active->onMdiActivate(false);
        impl_->active = now;
        if (now) now->onMdiActivate(true);
        onChildActivated(now);
    });
}

zMDIAppFrame::~zMDIAppFrame() {
    if (impl_->window) impl_->window->frame = nullptr;
    for (zMDIChildFrame* c : impl_->children) c->frame_ = nullptr;
}

QWidget* zMDIAppFrame::surface() const { return impl_->area; }

void zMDIAppFrame::addMenu(zMenu* menu) {
    if (menu && impl_->window) impl_->window->menuBar()->addMenu(menu->qmenu());
}

void zMDIAppFrame::setMenuShown(zMenu* menu, bool on) {
    if (menu) menu->qmenu()->menuAction()->setVisible(on);
}

bool zMDIAppFrame::isMenuShown(zMenu* menu) const { return menu && menu->qmenu()->menuAction()->isVisible(); }

void zMDIAppFrame::insertMenu(zMenu* menu, zMenu* before) {
    if (!menu || !impl_->window) return;
    if (!before) {
        addMenu(menu);
        return;
    }
    impl_->window->menuBar()->insertMenu(before->qmenu()->menuAction(), menu->qmenu());
}

void zMDIAppFrame::callSoon(std::function<void()> f) {
    if (impl_->window) QMetaObject::invokeMethod(impl_->window, std::move(f), Qt::QueuedConnection);
}

std::vector<zMDIChildFrame*> zMDIAppFrame::children() const { return impl_->children; }
zMDIChildFrame* zMDIAppFrame::activeChild() const { return impl_->active; }

void zMDIAppFrame::activateChild(zMDIChildFrame* child) {
    if (child && child->impl_->sub) impl_->area->setActiveSubWindow(child->impl_->sub);
}

namespace {

// The step of a cascade: a title bar's height.
int cascadeStep(const QMdiSubWindow* sub) {
    const int bar = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
    return std::max(bar, 16);
}

}  // namespace

void zMDIAppFrame::cascade() {
    // (QMdiArea's own cascade sizes each window to its size hint, which a
    // program window's client area does not give: a bare title bar.)
    std::vector<QMdiSubWindow*> subs;
    for (zMDIChildFrame* c : impl_->children)
        if (c->impl_->sub && c->impl_->sub->isVisible() && !c->impl_->sub->isMinimized()) subs.push_back(c->impl_->sub);
    if (subs.empty()) return;
    const QSize area = impl_->area->viewport()->size();
    const int step = cascadeStep(subs.front());
    const int n = static_cast<int>(subs.size());
    const int w = std::max(std::min(area.width(), 320), area.width() - (n - 1) * step);
    const int h = std::max(std::min(area.height(), 200), area.height() - (n - 1) * step);
    QMdiSubWindow* active = impl_->area->activeSubWindow();
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* s = subs[static_cast<std::size_t>(i)];
        if (s->isMaximized()) s->showNormal();
        const int x = std::min(i * step, std::max(0, area.width() - w));
        const int y = std::min(i * step, std::max(0, area.height() - h));
        s->setGeometry(x, y, w, h);
        s->raise();
    }
    if (active && !active->isMinimized()) active->raise();
}

bool zMDIAppFrame::anyChildMaximized() const {
    for (zMDIChildFrame* c : impl_->children)
        if (c->impl_->sub && c->impl_->sub->isVisible() && c->impl_->sub->isMaximized()) return true;
    return false;
}

void zMDIAppFrame::showNewChild(zMDIChildFrame* child, int width, int height, bool maximized) {
    QMdiSubWindow* sub = child ? child->impl_->sub : nullptr;
    if (!sub) return;
    bool othersMaximized = sub->isMaximized();
    for (zMDIChildFrame* c : impl_->children)
        if (c != child && c->impl_->sub && c->impl_->sub->isVisible() && c->impl_->sub->isMaximized())
            othersMaximized = true;
    if (othersMaximized || maximized) {
        sub->showMaximized();
        impl_->area->setActiveSubWindow(sub);
        return;
    }
    sub->show();
    const QSize area = impl_->area->viewport()->size();
    // The frame around the client area.
    const QWidget* client = child->impl_->client;
    const int frameW = sub->width() - (client ? client->width() : 0);
    const int frameH = sub->height() - (client ? client->height() : 0);
    const int w = std::max(1, std::min(width + std::max(0, frameW), area.width()));
    const int h = std::max(1, std::min(height + std::max(0, frameH), area.height()));
    // The next place of a cascade that starts again at the top left when
    // the window would leave the area.
    int shown = 0;
    for (zMDIChildFrame* c : impl_->children)
        if (c != child && c->impl_->sub && c->impl_->sub->isVisible() && !c->impl_->sub->isMinimized()) ++shown;
    const int step = cascadeStep(sub);
    const int stepsX = step > 0 ? std::max(0, area.width() - w) / step : 0;
    const int stepsY = step > 0 ? std::max(0, area.height() - h) / step : 0;
    const int steps = std::min(stepsX, stepsY) + 1;
    const int k = steps > 0 ? shown % steps : 0;
    sub->setGeometry(k * step, k * step, w, h);
    impl_->area->setActiveSubWindow(sub);
}
void zMDIAppFrame::showChildAt(zMDIChildFrame* child, int x, int y, int width, int height) {
    QMdiSubWindow* sub = child ? child->impl_->sub : nullptr;
    if (!sub) return;
    if (anyChildMaximized()) {
        sub->showMaximized();
        return;
    }
    sub->show();
    // The frame around the client area is measured on a window of some
    // size: a new one may have none yet.
    if (sub->width() < 100 || sub->height() < 100) sub->resize(std::max(sub->width(), 320), std::max(sub->height(), 240));
    const QWidget* client = child->impl_->client;
    const int frameW = std::max(0, sub->width() - (client ? client->width() : 0));
    const int frameH = std::max(0, sub->height() - (client ? client->height() : 0));
    const QSize area = impl_->area->viewport()->size();
    const int w = std::max(1, std::min(width + frameW, area.width()));
    const int h = std::max(1, std::min(height + frameH, area.height()));
    sub->setGeometry(std::clamp(x, 0, std::max(0, area.width() - w)), std::clamp(y, 0, std::max(0, area.height() - h)),
                     w, h);
}

void zShowChildAt(zMDIAppFrame& frame, zMDIChildFrame* child, const zRect& rect, bool maximized) {
    auto* sub = child ? qobject_cast<QMdiSubWindow*>(child->widget()) : nullptr;
    if (!sub) return;
    if (maximized || frame.anyChildMaximized()) {
        sub->showMaximized();
    } else {
        sub->show();
        sub->setGeometry(zToQRect(rect));
    }
    frame.impl().area->setActiveSubWindow(sub);
}
zRect zChildGeometry(const zMDIChildFrame* child) {
    const auto* sub = child ? qobject_cast<const QMdiSubWindow*>(child->widget()) : nullptr;
    return sub ? zFromQRect(sub->geometry()) : zRect{};
}
void zMDIAppFrame::tile() {
    impl_->area->tileSubWindows();
    // QMdiArea tiles over the whole area, hiding the icons of minimised
    // windows: the icons go to the bottom and the tiles share what is left
    // above them, in the same pattern.
    int iconTop = -1;
    for (zMDIChildFrame* c : impl_->children) {
        QMdiSubWindow* s = c->impl_->sub;
        if (s && s->isVisible() && s->isMinimized()) iconTop = 0;
    }
    if (iconTop < 0) return;
    arrangeIcons();
    const int height = impl_->area->viewport()->height();
    iconTop = height;
    for (zMDIChildFrame* c : impl_->children) {
        QMdiSubWindow* s = c->impl_->sub;
        if (s && s->isVisible() && s->isMinimized()) iconTop = std::min(iconTop, s->y());
    }
    if (height <= 0 || iconTop <= 0) return;
    for (zMDIChildFrame* c : impl_->children) {
        QMdiSubWindow* s = c->impl_->sub;
        if (!s || !s->isVisible() || s->isMinimized()) continue;
        const QRect r = s->geometry();
        const int top = static_cast<int>(static_cast<long long>(r.top()) * iconTop / height);
        const int bottom = static_cast<int>(static_cast<long long>(r.bottom() + 1) * iconTop / height);
        s->setGeometry(r.left(), top, r.width(), std::max(1, bottom - top));
    }
}
void zMDIAppFrame::minimizeAll() {
    for (QMdiSubWindow* s : impl_->area->subWindowList()) s->showMinimized();
}

void zMDIAppFrame::arrangeIcons() {
    // (QMdiArea has no call for this: its tiling moves and sizes every
    // window that is not minimised.)
    const QSize area = impl_->area->viewport()->size();
    int x = 0, rowBottom = area.height(), rowHeight = 0;
    for (zMDIChildFrame* c : impl_->children) {
        QMdiSubWindow* s = c->impl_->sub;
        if (!s || !s->isVisible() || !s->isMinimized()) continue;
        const QSize icon = s->size();
        if (x > 0 && x + icon.width() > area.width()) {
            x = 0;
            rowBottom -= rowHeight;
            rowHeight = 0;
        }
        s->move(x, rowBottom - icon.height());
        s->raise();
        x += icon.width();
        rowHeight = std::max(rowHeight, icon.height());
    }
}

void zMDIAppFrame::refreshWindowMenu() {
    for (int id : impl_->listed) windowMenu_->deleteItem(id);
    impl_->listed.clear();
    // One separator before the list, made once.
    QMenu* m = windowMenu_->qmenu();
    const bool haveSeparator = !m->actions().isEmpty() && m->actions().back()->isSeparator();
    if (!impl_->children.empty() && !haveSeparator && windowMenu_->itemCount() > 0) windowMenu_->appendSeparator();
    int n = 0;
    for (zMDIChildFrame* c : impl_->children) {
        const int id = firstChildId_ + n;
        ++n;
        std::string caption = (n < 10 ? "&" : "") + std::to_string(n) + " " + c->text();
        windowMenu_->appendItem(id, caption);
        windowMenu_->checkItem(id, c == impl_->active);
        impl_->listed.push_back(id);
    }
}

int zMDIAppFrame::onCommand(int id, int) {
    switch (id) {
        case zCMD_MDI_CASCADE: cascade(); return 1;
        case zCMD_MDI_TILE: tile(); return 1;
        case zCMD_MDI_MINIMIZE_ALL: minimizeAll(); return 1;
        case zCMD_MDI_ARRANGE: arrangeIcons(); return 1;
        default: break;
    }
    const int index = id - firstChildId_;
    if (index >= 0 && index < static_cast<int>(impl_->children.size())) {
        zMDIChildFrame* child = impl_->children[static_cast<std::size_t>(index)];
        // A window chosen by name is wanted on screen, not as an icon.
        if (child->impl_->sub && child->impl_->sub->isMinimized()) child->impl_->sub->showNormal();
        activateChild(child);
        return 1;
    }
    return 0;
}

void zMDIAppFrame::addAccelerator(int virtualKey, uint32_t modifiers, int id) {
    if (!impl_->window) return;
    int mods = 0;
    if (modifiers & qMOD_CONTROL) mods |= static_cast<int>(Qt::ControlModifier);
    if (modifiers & qMOD_SHIFT) mods |= static_cast<int>(Qt::ShiftModifier);
    if (modifiers & qMOD_ALT) mods |= static_cast<int>(Qt::AltModifier);
    std::vector<int> keys;
    if (virtualKey == qVK_OEM_PLUS) {
        const int shift = static_cast<int>(Qt::ShiftModifier), keypad = static_cast<int>(Qt::KeypadModifier);
        keys = {mods | Qt::Key_Equal, mods | Qt::Key_Plus, mods | shift | Qt::Key_Equal, mods | shift | Qt::Key_Plus,
                mods | keypad | Qt::Key_Plus};
    } else if (virtualKey == qVK_OEM_MINUS) {
        keys = {mods | Qt::Key_Minus, mods | static_cast<int>(Qt::KeypadModifier) | Qt::Key_Minus};
    } else if (virtualKey == qVK_OEM_COMMA || virtualKey == qVK_OEM_PERIOD) {
        // The key as typed: with Shift a US layout reports "<" or ">".
        const bool comma = virtualKey == qVK_OEM_COMMA;
        keys = {mods | (comma ? Qt::Key_Comma : Qt::Key_Period), mods | (comma ? Qt::Key_Less : Qt::Key_Greater)};
    } else if (virtualKey >= qVK_F1 && virtualKey <= qVK_F12) {
        keys = {mods | (static_cast<int>(Qt::Key_F1) + (virtualKey - qVK_F1))};
    } else if (virtualKey == qVK_HOME || virtualKey == qVK_END) {
        keys = {mods | (virtualKey == qVK_HOME ? Qt::Key_Home : Qt::Key_End)};
    } else if (virtualKey == qVK_BACK) {
        keys = {mods | Qt::Key_Backspace};
    } else if (virtualKey == qVK_INSERT || virtualKey == qVK_DELETE) {
        keys = {mods | (virtualKey == qVK_INSERT ? Qt::Key_Insert : Qt::Key_Delete)};
    } else if (virtualKey == qVK_OEM_4) {
        // Ctrl+[ as typed: some keyboards report it as the Escape control
        // character's key.
        keys = {mods | Qt::Key_BracketLeft};
    } else if (virtualKey == qVK_OEM_6) {
        keys = {mods | Qt::Key_BracketRight};
    } else if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
        keys = {mods | (virtualKey >= 'A' ? static_cast<int>(Qt::Key_A) + (virtualKey - 'A')
                                          : static_cast<int>(Qt::Key_0) + (virtualKey - '0'))};
    }
    for (int k : keys) {
        auto* sc = new QShortcut(QKeySequence(k), impl_->window);
        sc->setContext(Qt::ApplicationShortcut);
        QObject::connect(sc, &QShortcut::activated, impl_->window, [this, id] { onCommand(id, 1); });
    }
}

zMDIChildFrame::zMDIChildFrame(zMDIAppFrame* frame, const std::string& title, uint32_t)
    : zWindow(frame, 0), frame_(frame), impl_(std::make_unique<Impl>()) {
    auto* sub = new SubWindow;
    sub->child = this;
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    impl_->client = new QWidget;
    impl_->client->installEventFilter(new ClientFilter(this, impl_->client));
    sub->setWidget(impl_->client);
    impl_->sub = sub;
    // The frame's accelerators own the keys. The sub-window's own menu binds
    // the platform's Close keys to its Close entry - Ctrl+F4, and under X11
    // Ctrl+W too, which is Word spelling here - and a key bound twice is
    // ambiguous, so neither command would act.
    if (QMenu* system = sub->systemMenu())
        for (QAction* a : system->actions()) a->setShortcuts(QList<QKeySequence>{});
    attach(sub);
    setText(title);
    if (frame_) {
        frame_->impl_->area->addSubWindow(sub);
        frame_->impl_->children.push_back(this);
    }
}

zMDIChildFrame::~zMDIChildFrame() {
    if (impl_->sub) impl_->sub->child = nullptr;
    if (impl_->client)
        for (auto* f : impl_->client->findChildren<ClientFilter*>(Qt::FindDirectChildrenOnly)) f->child = nullptr;
    if (frame_) {
        auto& v = frame_->impl_->children;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        if (frame_->impl_->active == this) frame_->impl_->active = nullptr;
        if (impl_->sub && frame_->impl_->area) frame_->impl_->area->removeSubWindow(impl_->sub);
    }
}

QWidget* zMDIChildFrame::surface() const { return impl_->client; }

void zMDIChildFrame::close() {
    if (impl_->sub) impl_->sub->close();
}

void zMDIChildFrame::showMinimizedInactive() {
    if (!impl_->sub) return;
    // QMdiArea activates a window it minimises: the active one is put back
    // with the activation notices held, so that nobody sees a change.
    QMdiArea* area = frame_ ? frame_->impl_->area : nullptr;
    QMdiSubWindow* before = area ? area->activeSubWindow() : nullptr;
    // A minimised window the area made active stays minimised: none is.
    if (before && before->isMinimized()) before = nullptr;
    if (frame_) frame_->impl_->quietActivation = true;
    impl_->sub->showMinimized();
    if (area && area->activeSubWindow() != before) area->setActiveSubWindow(before);
    if (frame_) frame_->impl_->quietActivation = false;
}

bool zMDIChildFrame::isMinimized() const { return impl_->sub && impl_->sub->isMinimized(); }

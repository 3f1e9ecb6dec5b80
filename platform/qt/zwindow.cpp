// zWindow over QWidget. The widget is held through a QPointer: Qt deletes
// child widgets with their parent, and a window object that outlives its
// widget must see that rather than touch freed memory.
#include "platform/qt/zwindow.h"

#include <QIcon>
#include <QPixmap>

#include "platform/qt/zframestate.h"
#include "platform/qt/zresource.h"

#include <algorithm>

#include <QApplication>
#include <QBitmap>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QMargins>
#include <QPointer>
#include <QStyle>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include "platform/qt/zqt_p.h"

struct zWindow::Impl {
    QPointer<QWidget> widget;
};

zWindow::zWindow(zWindow* parent, int id) : parent_(parent), id_(id), impl_(std::make_unique<Impl>()) {
    zEnsureApplication();
}

zWindow::~zWindow() {
    if (impl_->widget) delete impl_->widget.data();
}

void zWindow::attach(QWidget* w) { impl_->widget = w; }
QWidget* zWindow::widget() const { return impl_->widget.data(); }
QWidget* zWindow::surface() const { return widget(); }
bool zWindow::exists() const { return !impl_->widget.isNull(); }
QWidget* zPaneSurfaceOf(const zWindow* w) { return w ? w->surface() : nullptr; }

int zWindow::onCommand(int, int) { return 0; }

void zWindow::setText(const std::string& text) {
    if (QWidget* w = widget()) w->setWindowTitle(zDisplayText(text));
}
std::string zWindow::text() const {
    const QWidget* w = widget();
    return w ? w->windowTitle().toStdString() : std::string();
}

namespace {
// Makes the top-level window w the active one, as Windows does for a
// window shown or focused there; X11 leaves it to the window manager, which
// may keep the keys in the window behind (or there may be none, and no
// window is the active one once a dialog closed). A focus change alone
// (onlyFromOwnWindow) leaves another application its activation.
void activateOwnWindow(QWidget* w, bool onlyFromOwnWindow) {
    QWidget* active = QApplication::activeWindow();
    if (active == w || !w->isVisible() || (onlyFromOwnWindow && !active)) return;
    if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip || w->testAttribute(Qt::WA_ShowWithoutActivating))
        return;
    w->activateWindow();
}
}  // namespace

void zWindow::show() {
    QWidget* w = widget();
    if (!w) return;
    w->show();
    // Qt activates a modal window it shows; a modeless one comes up
    // active too.
    if (w->isWindow()) activateOwnWindow(w, false);
}
void zWindow::bringToTop() {
    if (QWidget* w = widget()) w->raise();
}
void zWindow::hide() {
    if (QWidget* w = widget()) w->hide();
}
bool zWindow::isVisible() const {
    const QWidget* w = widget();
    return w && w->isVisible();
}
void zWindow::moveResize(int x, int y, int width, int height) {
    if (QWidget* w = widget()) w->setGeometry(x, y, width, height);
}
void zWindow::resize(int width, int height) {
    if (QWidget* w = widget()) w->resize(width, height);
}
void zWindow::setClientSize(int width, int height) {
    QWidget* w = widget();
    QWidget* s = surface();
    if (!w || !s) return;
    const int dw = w->width() - s->width(), dh = w->height() - s->height();
    w->resize(width + dw, height + dh);
}

zRect zWindow::clientRect() const {
    const QWidget* s = surface();
    return s ? zRect{0, 0, s->width(), s->height()} : zRect{};
}
zRect zWindow::geometry() const {
    const QWidget* w = widget();
    return w ? zFromQRect(w->geometry()) : zRect{};
}
zRect zWindow::frameGeometry() const {
    const QWidget* w = widget();
    if (!w) return {};
    if (w->isWindow()) return zFromQRect(w->frameGeometry());
    return zFromQRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}
zRect zNormalGeometry(const zWindow& window) {
    const QWidget* w = window.widget();
    if (!w) return {};
    // A window never shown in the normal state answers an empty rectangle;
    // its geometry then is the normal one.
    const QRect r = w->normalGeometry().isEmpty() && !w->isMaximized() ? w->geometry() : w->normalGeometry();
    return zFromQRect(r);
}
void zPlaceFrame(zWindow& window, const zRect& rect) {
    QWidget* w = window.widget();
    if (!w) return;
    QMargins edges;
    if (const QWindow* handle = w->windowHandle(); handle && w->isVisible()) edges = handle->frameMargins();
    if (edges.isNull()) {
        // Not known yet: a title bar of the style's height and a border.
        const int border = 2 * std::max(1, w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
        const int title = std::max(24, w->style()->pixelMetric(QStyle::PM_TitleBarHeight)) + 8;
        edges = QMargins(border, title, border, border);
    }
    w->resize(std::max(1, rect.width() - edges.left() - edges.right()),
              std::max(1, rect.height() - edges.top() - edges.bottom()));
    // A top-level window's position is its frame's.
    w->move(rect.left, rect.top);
}
bool zIsMaximized(const zWindow& window) {
    const QWidget* w = window.widget();
    return w && w->isMaximized();
}
void zShowMaximized(zWindow& window) {
    QWidget* w = window.widget();
    if (!w) return;
    const QSize before = w->size();
    w->showMaximized();
    // Windows maximises a window at once. Under X11 the window manager does
    // it a moment later, and what is placed in the window next would see
    // the old size: the first program window, sized from the frame's client
    // area, came up as small as the frame's 640 by 480 default place. So
    // wait for the new size, briefly: without a window manager, or with one
    // that declines, none comes. Input waits in the queue meanwhile.
    if (!w->isWindow() || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    QElapsedTimer waited;
    waited.start();
    while (w->size() == before && waited.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (w->size() == before) QThread::msleep(2);
    }
}
void zShowNormal(zWindow& window) {
    if (QWidget* w = window.widget()) w->showNormal();
}
void zSetIconResource(zWindow& window, int bitmapNumber) {
    QWidget* w = window.widget();
    if (!w || !zHasBitmapResource(bitmapNumber)) return;
    const zBitmap b = zLoadBitmapResource(bitmapNumber);
    w->setWindowIcon(QIcon(QPixmap::fromImage(b.impl().image)));
}
void zSetApplicationIconResource(int bitmapNumber) {
    if (!zHasBitmapResource(bitmapNumber)) return;
    const zBitmap b = zLoadBitmapResource(bitmapNumber);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(b.impl().image)));
}
void zWindow::setFocus() {
    QWidget* s = surface();
    if (!s) return;
    // The focus given to a control of another of our windows activates
    // that window, or the keys would stay in the active one.
    activateOwnWindow(s->window(), true);
    s->setFocus(Qt::OtherFocusReason);
}
bool zWindow::hasFocus() const {
    const QWidget* s = surface();
    return s && s->hasFocus();
}
void zWindow::enable(bool on) {
    if (QWidget* w = widget()) w->setEnabled(on);
}
bool zWindow::isEnabled() const {
    const QWidget* w = widget();
    return w && w->isEnabled();
}

void zWindow::setCursor(const zCursor& cursor) {
    QWidget* s = surface();
    if (!s) return;
    if (cursor.isCustom() && !cursor.picture().isNull()) {
        const QImage& img = cursor.picture().impl().image;
        QPixmap pm = QPixmap::fromImage(img);
        pm.setMask(QBitmap::fromImage(img.createMaskFromColor(zToQColor(cursor.transparent()).rgb(), Qt::MaskInColor)));
        s->setCursor(QCursor(pm, cursor.hotX(), cursor.hotY()));
        return;
    }
    static const Qt::CursorShape shapes[] = {Qt::ArrowCursor,   Qt::IBeamCursor,   Qt::WaitCursor,
                                             Qt::CrossCursor,   Qt::SizeHorCursor, Qt::SizeVerCursor,
                                             Qt::PointingHandCursor, Qt::ForbiddenCursor, Qt::SplitVCursor,
                                             Qt::SplitHCursor,  Qt::SizeFDiagCursor, Qt::SizeBDiagCursor};
    s->setCursor(shapes[static_cast<int>(cursor.shape())]);
}

void zWindow::invalidate() {
    if (QWidget* s = surface()) s->update();
}

void zWindow::holdPaints(bool on) {
    // The whole widget, scroll bars too: their moves would flush the
    // window's picture as often as the surface's paints.
    if (QWidget* w = widget()) w->setUpdatesEnabled(!on);
}

void zWindow::updateWindow() {
    // Qt collects the window's invalid regions and posts one update
    // request to the top-level window: delivering it now paints exactly
    // what is invalid, as UpdateWindow does.
    if (QWidget* s = surface()) QCoreApplication::sendPostedEvents(s->window(), QEvent::UpdateRequest);
}

zBitmap zWindow::grab() const {
    zBitmap b;
    if (QWidget* w = widget()) {
        // A window whose paints are held renders nothing: the grab is of
        // what it shows once they are let through.
        const bool held = !w->updatesEnabled();
        if (held) w->setUpdatesEnabled(true);
        b.impl().image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (held) w->setUpdatesEnabled(false);
    }
    return b;
}

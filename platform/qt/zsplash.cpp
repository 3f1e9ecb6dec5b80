// The splash window over a QLabel with the bitmap's pixmap, and the timed
// wait over a nested event loop.
#include "platform/qt/zsplash.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "platform/qt/zapp.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zqt_p.h"
#include "platform/qt/zresource.h"

// Sizes and centres a label once, at construction; showing it changes no geometry, and the getters
// read the label itself. The timed wait needs no splash window, but events run during it, so one
// that is up keeps painting.
struct zSplashWindow::Impl {
    QLabel label;
};

zSplashWindow::zSplashWindow(int bitmapNumber) : impl_(std::make_unique<Impl>()) {
    zEnsureApplication();
    QLabel& l = impl_->label;
    l.setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // This size stays when the number has no resource or its picture comes out null.
    int w = 300, h = 200;
    if (zHasBitmapResource(bitmapNumber)) {
        const zBitmap bitmap = zLoadBitmapResource(bitmapNumber);
        const QPixmap pixmap = QPixmap::fromImage(bitmap.impl().image);
        if (!pixmap.isNull()) {
            l.setPixmap(pixmap);
            w = pixmap.width();
            h = pixmap.height();
        }
    }
    const zSize screen = zApp::instance().screenSize();
    const int sw = screen.cx > 0 ? screen.cx : 640, sh = screen.cy > 0 ? screen.cy : 480;
    // On a 1920 by 1080 screen the default size lands at 810, 440.
    l.setGeometry((sw - w) / 2, (sh - h) / 2, w, h);
}

zSplashWindow::~zSplashWindow() = default;

void zSplashWindow::show() {
    impl_->label.show();
    impl_->label.raise();
    // Handles the pending events now, as the caller may work on for a while before an event loop
    // runs.
    QCoreApplication::processEvents();
}

bool zSplashWindow::isShown() const { return impl_->label.isVisible(); }
int zSplashWindow::left() const { return impl_->label.x(); }
int zSplashWindow::top() const { return impl_->label.y(); }
int zSplashWindow::width() const { return impl_->label.width(); }
int zSplashWindow::height() const { return impl_->label.height(); }

void zWaitFor(int ms) {
    if (ms <= 0) return;
    QEventLoop loop;
    // The timer can fire only once exec runs the loop, so even a very short wait ends.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

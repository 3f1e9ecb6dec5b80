// QTest events for the document editor's tests (see qtevents.h).
#include "tests/doceditor_editor/qtevents.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/qt/zpane.h"
#include "platform/qt/zqt_p.h"

namespace {

// Sends key and mouse events to the widget that zPaneSurface gives for a pane, with points in that
// widget's coordinates, and reads back pictures and dialog contents for checking. Press, drag and
// release are separate steps, so a test drags by calling them in that order. The modal helpers
// look up the active modal widget on each call and keep no state, so they belong inside the
// callback given to testOnModal, which runs while the dialog's loop does. Without a modal dialog
// they do nothing or return an empty result.
Qt::KeyboardModifiers modifiers(int mods) {
    Qt::KeyboardModifiers m = Qt::NoModifier;
    // The flags are independent bits: 3 sets both Shift and Control.
    if (mods & TEST_SHIFT) m |= Qt::ShiftModifier;
    if (mods & TEST_CTRL) m |= Qt::ControlModifier;
    return m;
}

Qt::Key qtKey(TestKey k) {
    switch (k) {
    case TestKey::Left: return Qt::Key_Left;
    case TestKey::Right: return Qt::Key_Right;
    case TestKey::Up: return Qt::Key_Up;
    case TestKey::Down: return Qt::Key_Down;
    case TestKey::Home: return Qt::Key_Home;
    case TestKey::End: return Qt::Key_End;
    case TestKey::PageUp: return Qt::Key_PageUp;
    case TestKey::PageDown: return Qt::Key_PageDown;
    case TestKey::Insert: return Qt::Key_Insert;
    case TestKey::Delete: return Qt::Key_Delete;
    case TestKey::F11: return Qt::Key_F11;
    }
    return Qt::Key_unknown;
}

}  // namespace

void testKey(zPane& pane, TestKey key, int mods) { QTest::keyClick(zPaneSurface(&pane), qtKey(key), modifiers(mods)); }

void testPress(zPane& pane, int x, int y, int mods) {
    QTest::mousePress(zPaneSurface(&pane), Qt::LeftButton, modifiers(mods), QPoint(x, y));
}

void testRelease(zPane& pane, int x, int y) {
    QTest::mouseRelease(zPaneSurface(&pane), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
}

void testClick(zPane& pane, int x, int y, int mods) {
    QTest::mouseClick(zPaneSurface(&pane), Qt::LeftButton, modifiers(mods), QPoint(x, y));
}

void testDoubleClick(zPane& pane, int x, int y) {
    QWidget* w = zPaneSurface(&pane);
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    // Ends the press that belongs to the double click, so the button doesn't stay down for later
    // moves.
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
}

void testDrag(zPane& pane, int x, int y) {
    QWidget* w = zPaneSurface(&pane);
    QPoint p(x, y);
    // A move changes no button, hence NoButton, while the held-buttons argument carries the left
    // one. QTest::mouseMove has no parameter for held buttons.
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

TestFocusThief::TestFocusThief() {
    auto* w = new QWidget;
    w->setFocusPolicy(Qt::StrongFocus);
    w->show();
    w->activateWindow();
    w->setFocus();
    // Delivers the pending show and focus events before the test goes on.
    QApplication::processEvents();
    widget_ = w;
}

// The cast back to QWidget is needed for the destructor to run; deleting through void* would not
// do that.
TestFocusThief::~TestFocusThief() { delete static_cast<QWidget*>(widget_); }

// Latin-1 makes each byte one character, so a UTF-8 sequence would arrive as several keys.
void testTypeText(zPane& pane, const char* text) { QTest::keyClicks(zPaneSurface(&pane), QString::fromLatin1(text)); }

void testTypeKey(zPane& pane, TestTypeKey key, int mods) {
    Qt::Key k = Qt::Key_unknown;
    switch (key) {
    case TestTypeKey::Return: k = Qt::Key_Return; break;
    case TestTypeKey::Backspace: k = Qt::Key_Backspace; break;
    case TestTypeKey::Tab: k = Qt::Key_Tab; break;
    case TestTypeKey::F12: k = Qt::Key_F12; break;
    case TestTypeKey::Escape: k = Qt::Key_Escape; break;
    }
    QTest::keyClick(zPaneSurface(&pane), k, modifiers(mods));
}

void testRightClick(zPane& pane, int x, int y) {
    QTest::mouseClick(zPaneSurface(&pane), Qt::RightButton, Qt::NoModifier, QPoint(x, y));
}

zBitmap testShownPixels(zPane& pane) {
    QWidget* w = zPaneSurface(&pane);
    QWidget* top = w->window();
    // grabWindow takes its rectangle relative to the top-level window, so the surface's origin is
    // mapped there first.
    const QPoint at = w->mapTo(top, QPoint(0, 0));
    const QPixmap shown = top->screen()->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height());
    zBitmap b;
    b.impl().image = shown.toImage().convertToFormat(QImage::Format_RGB32);
    return b;
}

TestPixelDiff testPixelDiff(const zBitmap& a, const zBitmap& b, const zRect& area) {
    TestPixelDiff d;
    // The bottom and right edges are exclusive and clipped to the smaller picture: with area.right
    // 20 and widths 10 and 12, x ends at 9.
    const int bottom = std::min({area.bottom, a.height(), b.height()});
    const int right = std::min({area.right, a.width(), b.width()});
    for (int y = std::max(area.top, 0); y < bottom; ++y)
        for (int x = std::max(area.left, 0); x < right; ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                // Rows are scanned downwards, so the first hit is the topmost differing row.
                if (d.firstRow < 0) d.firstRow = y;
                ++d.count;
            }
    return d;
}

TestPixelDiff testPixelDiff(const zBitmap& a, const zBitmap& b) {
    return testPixelDiff(a, b, zRect{0, 0, std::max(a.width(), b.width()), std::max(a.height(), b.height())});
}

void testOnModal(std::function<void()> act) {
    // Polls until the modal loop shows its dialog.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (!QApplication::activeModalWidget()) return;
        // Stopped before act, which may process events itself and would otherwise be started again
        // by the next tick.
        timer->stop();
        // Deletion is deferred because this lambda runs from the timer's own signal and still
        // needs its captured act.
        timer->deleteLater();
        act();
    });
    timer->start();
}

std::vector<std::string> testModalListLines() {
    std::vector<std::string> out;
    QWidget* d = QApplication::activeModalWidget();
    auto* list = d ? d->findChild<QListWidget*>() : nullptr;
    if (list)
        for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
}

void testModalDoubleClickLine(int line) {
    QWidget* d = QApplication::activeModalWidget();
    auto* list = d ? d->findChild<QListWidget*>() : nullptr;
    // item() gives null for a line out of range, which ends the call without a click.
    if (!list || !list->item(line)) return;
    // The rectangle is in viewport coordinates, so the events go to the viewport, not to the list.
    const QPoint at = list->visualItemRect(list->item(line)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void testModalPressButton(const char* text) {
    QWidget* d = QApplication::activeModalWidget();
    if (!d) return;
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
        if (b->text() == QString::fromUtf8(text)) {
            b->click();
            // The click may close the dialog and destroy its buttons, so the loop must not go on.
            return;
        }
}

zBitmap testModalGrab() {
    zBitmap b;
    // grab() renders the dialog anew, unlike the screen read in testShownPixels.
    if (QWidget* d = QApplication::activeModalWidget()) b.impl().image = d->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return b;
}

std::string testModalTitle() {
    QWidget* d = QApplication::activeModalWidget();
    return d ? d->windowTitle().toStdString() : std::string();
}

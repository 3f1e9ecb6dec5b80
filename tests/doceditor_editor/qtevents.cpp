// QTest events for the document editor's tests (see qtevents.h).
#include "tests/doceditor_editor/qtevents.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include "platform/qt/zpane.h"

namespace {

Qt::KeyboardModifiers modifiers(int mods) {
    Qt::KeyboardModifiers m = Qt::NoModifier;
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
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
}

void testDrag(zPane& pane, int x, int y) {
    QWidget* w = zPaneSurface(&pane);
    QPoint p(x, y);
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
    QApplication::processEvents();
    widget_ = w;
}

TestFocusThief::~TestFocusThief() { delete static_cast<QWidget*>(widget_); }

void testTypeText(zPane& pane, const char* text) { QTest::keyClicks(zPaneSurface(&pane), QString::fromLatin1(text)); }

void testTypeKey(zPane& pane, TestTypeKey key, int mods) {
    Qt::Key k = Qt::Key_unknown;
    switch (key) {
    case TestTypeKey::Return: k = Qt::Key_Return; break;
    case TestTypeKey::Backspace: k = Qt::Key_Backspace; break;
    case TestTypeKey::Tab: k = Qt::Key_Tab; break;
    case TestTypeKey::F12: k = Qt::Key_F12; break;
    }
    QTest::keyClick(zPaneSurface(&pane), k, modifiers(mods));
}

void testRightClick(zPane& pane, int x, int y) {
    QTest::mouseClick(zPaneSurface(&pane), Qt::RightButton, Qt::NoModifier, QPoint(x, y));
}

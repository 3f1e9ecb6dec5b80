// zActivateTopLevel over QWidget::activateWindow of the window's top level.
#include "platform/qt/zactivation.h"

#include <QWidget>

#include "platform/qt/zwindow.h"

void zActivateTopLevel(zWindow& window) {
    if (QWidget* w = window.widget()) {
        w->window()->raise();
        w->window()->activateWindow();
    }
}

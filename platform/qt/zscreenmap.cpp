// zMapFromScreen over QWidget::mapFromGlobal of the window's surface.
#include "platform/qt/zscreenmap.h"

#include <QPoint>
#include <QWidget>

#include "platform/qt/zqt_p.h"
#include "platform/qt/zwindow.h"

// Maps the top left corner alone and adds the old width and height back: 100 to 150 with its left
// mapped to 20 becomes 20 to 70.
zRect zMapFromScreen(const zWindow& window, const zRect& screen) {
    const QWidget* s = zPaneSurfaceOf(&window);
    if (!s) return screen;
    const QPoint at = s->mapFromGlobal(QPoint(screen.left, screen.top));
    return {at.x(), at.y(), at.x() + (screen.right - screen.left), at.y() + (screen.bottom - screen.top)};
}

// The desktop palette's base colour changed for a test of the option
// lines, which cannot see Qt's headers beside the document options'.
#include <QApplication>
#include <QPalette>

namespace {
QPalette& savedPalette() {
    static QPalette p;
    return p;
}
}  // namespace

void setDesktopBase(int r, int g, int b) {
    savedPalette() = QApplication::palette();
    QPalette p = savedPalette();
    p.setColor(QPalette::Base, QColor(r, g, b));
    QApplication::setPalette(p);
}

void restoreDesktopBase() { QApplication::setPalette(savedPalette()); }

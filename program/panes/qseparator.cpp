// The splitter bar and the drag line of the program window.
#include "program/panes/qseparator.h"

#include <algorithm>

#include "platform/qt/zapp.h"
#include "program/panes/qprogram.h"
#include "program/panes/qtabctrl.h"

qSeparator::qSeparator(qProgram* program, zWindow* parent, int t) : zPane(parent), thickness(t), program_(program) {
    setBackgroundColor(zApp::instance().sysColor(zCOLOR_BTNFACE));
}

qSeparator::~qSeparator() { setCursor(zCursor(zCursorShape::Arrow)); }

// The cursor is named for the direction of movement: a horizontal bar is dragged up and down.
void qSeparator::makeHorizontal() {
    horizontal = 1;
    setCursor(zCursor(zCursorShape::SplitV));
}

void qSeparator::makeVertical() {
    horizontal = 0;
    setCursor(zCursor(zCursorShape::SplitH));
}

// Only the left button starts a drag. The flag set here lets the move and release handlers pass
// events on; neither of them clears it, so ending the drag is left to the program window.
int qSeparator::onButtonDown(qMouseButton button, int, int, uint32_t, bool) {
    if (button != qMouseButton::Left) return 0;
    dragging = 1;
    // The press grabs the mouse for the bar; its moves and the release go
    // on to the program window in the window's client coordinates.
    program_->setCursor(horizontal ? zCursor(zCursorShape::SplitV) : zCursor(zCursorShape::SplitH));
    setFocus();
    return 1;
}

int qSeparator::onMouseMove(int x, int y, uint32_t, bool) {
    if (!dragging) return 0;
    const zRect g = geometry();
    // Adds the bar's own position: x = 3 on a bar whose left edge is at 200 becomes 203 for the
    // program window.
    return program_->onMouseMove(x + g.left, y + g.top);
}

int qSeparator::onButtonUp(qMouseButton, int x, int y, uint32_t) {
    if (!dragging) return 0;
    const zRect g = geometry();
    return program_->onButtonUp(x + g.left, y + g.top);
}

int qSeparator::tabStripHeight() { return qTabCtrl::stripHeight(); }

int qSeparator::draw(const zRect& update) {
    if (update.right <= update.left || update.bottom <= update.top) return 1;
    zDisplay& d = display();
    zApp& app = zApp::instance();
    d.fillRect(update, app.sysColor(zCOLOR_BTNFACE));
    const zColor light = app.sysColor(zCOLOR_BTNHIGHLIGHT), shadow = app.sysColor(zCOLOR_BTNSHADOW);
    const zColor black = zRGB(0, 0, 0);
    if (horizontal) {
        // With a thickness of 7 the light line is row 1, the shadow row 5 and the black edge row
        // 6; the rest keeps the face colour.
        d.fillRect({update.left, 1, update.right, 2}, light);
        d.fillRect({update.left, thickness - 2, update.right, thickness - 1}, shadow);
        d.fillRect({update.left, thickness - 1, update.right, thickness}, black);
    } else {
        const int h = clientRect().bottom;
        // With a height of 400 and a strip of 26 pixels the relief ends at 379, five pixels below
        // the strip's top.
        const int limit = std::min(update.bottom, h - tabStripHeight() + 5);
        if (update.top >= limit) return 1;
        d.fillRect({1, update.top, 2, limit}, light);
        d.fillRect({thickness - 2, update.top, thickness - 1, limit}, shadow);
        d.fillRect({thickness - 1, update.top, thickness, limit}, black);
    }
    return 1;
}

qSplitCursor::qSplitCursor(zWindow* parent) : zPane(parent) {
    setBackgroundColor(zRGB(0, 0, 0));
    // Keeps the line above its sibling panes, which could otherwise cover it.
    bringToTop();
}

int qSplitCursor::draw(const zRect& update) {
    display().fillRect(update, zRGB(0, 0, 0));
    return 1;
}

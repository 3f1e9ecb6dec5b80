// Repeat buttons on the toolkit's timer service.
#include "ui/qcontbutton.h"

#include <algorithm>

#include "platform/qt/zapp.h"
#include "platform/qt/zcombobox.h"
#include "platform/qt/zformdialog.h"

// Runs fire() on the press and repeats it through two chained timers until the release. The press
// starts a timer for the first delay, whose callback puts a periodic one in its place; timer_
// holds the id of the current one, so stopTimer can cancel either phase. Mouse moves only record
// the position that repeat() tests. The two subclasses supply a fire() that steps a combo box.
qContButton::qContButton(zWindow* parent, int id, int width, int height, uint32_t style, int bitmapId,
                         int firstDelay, int repeatInterval)
    : qBitmapButton(parent, id, width, height, style, bitmapId), firstDelay_(firstDelay),
      repeatInterval_(repeatInterval) {}

qContButton::qContButton(zFormDialog* dialog, int controlId, int bitmapId, int firstDelay, int repeatInterval)
    : qBitmapButton(dialog, controlId, dialog->controlSize(controlId).cx, dialog->controlSize(controlId).cy, 0,
                    bitmapId),
      firstDelay_(firstDelay), repeatInterval_(repeatInterval) {
    dialog->replaceControl(controlId, this);
    setCommandTarget(dialog);
}

// The timer callbacks capture this, so a pending one must be removed before the button goes.
qContButton::~qContButton() { stopTimer(); }

void qContButton::stopTimer() {
    if (timer_) zApp::instance().removeTimer(timer_);
    timer_ = 0;
}

int qContButton::onMouseMove(int x, int y) {
    lastX_ = static_cast<int16_t>(x);
    lastY_ = static_cast<int16_t>(y);
    return 0;
}

int qContButton::onButtonDown(int x, int y) {
    lastX_ = static_cast<int16_t>(x);
    lastY_ = static_cast<int16_t>(y);
    fire();
    // Without this, a second press with no release in between would lose the earlier timer's id
    // and leave it running.
    stopTimer();
    // With delays of 500 and 100, the periodic timer starts about 500 ms after the press and the
    // first repeat follows about 100 ms later.
    timer_ = zApp::instance().addTimer(firstDelay_, 0, [this] {
        // The first delay has passed: repeat from now on; nothing fires yet.
        timer_ = 0;
        const int every = std::max(1, static_cast<int>(repeatInterval_));  // 0: on every check
        timer_ = zApp::instance().addTimer(every, every, [this] { repeat(); });
    });
    return 0;
}

void qContButton::repeat() {
    const zRect r = clientRect();
    if (lastX_ >= r.left && lastX_ <= r.right && lastY_ >= r.top && lastY_ <= r.bottom) fire();
}

int qContButton::onButtonUp(int, int) {
    stopTimer();
    if (parent()) parent()->setFocus();
    return 0;
}

qUpButton::qUpButton(zWindow* parent, zComboBox* box)
    : qContButton(parent, 9823, 11, 11, 0x4010, -1, 500, 100), box_(box) {
    enable(false);
}

int qUpButton::fire() {
    // No wrap-around: with 3 entries, selection 2 stays, since 2 + 1 is not below 3.
    if (box_ && box_->selection() + 1 < box_->count()) box_->setSelection(box_->selection() + 1);
    return 0;
}

qDownButton::qDownButton(zWindow* parent, zComboBox* box)
    : qContButton(parent, 9824, 11, 11, 0x4010, -1, 500, 100), box_(box) {
    enable(false);
}

int qDownButton::fire() {
    // Stops at entry 0 in the same way.
    if (box_ && box_->selection() > 0) box_->setSelection(box_->selection() - 1);
    return 0;
}

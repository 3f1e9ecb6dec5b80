// The three-state check box over a tristate QCheckBox. Qt's own click order
// (unchecked, indeterminate, checked) differs from ours, so the box's state
// is set after every click from the state it showed before.
#include "platform/qt/ztristatebox.h"

#include <QCheckBox>

namespace {

Qt::CheckState triStateToQt(int state) {
    return state == zTriStateBox::kUnchecked ? Qt::Unchecked
           : state == zTriStateBox::kChecked ? Qt::Checked
                                             : Qt::PartiallyChecked;
}

}  // namespace

zTriStateBox::zTriStateBox(zFormDialog* dialog, int id, int* bound) : zControl(dialog, id), bound_(bound) {
    if (auto* b = qobject_cast<QCheckBox*>(widget())) {
        b->setTristate(true);
        shown_ = state();
        link_ = new QObject(b);
        QObject::connect(b, &QAbstractButton::clicked, link_, [this] { clicked(); });
    }
}

zTriStateBox::~zTriStateBox() {
    // The dialog's widget may outlive the control: the connection goes now.
    if (widget()) delete link_;
}

int zTriStateBox::state() const {
    auto* b = qobject_cast<QCheckBox*>(widget());
    if (!b) return shown_;
    switch (b->checkState()) {
        case Qt::Unchecked: return kUnchecked;
        case Qt::Checked: return kChecked;
        default: return kIndeterminate;
    }
}

void zTriStateBox::setState(int state) {
    if (state != kUnchecked && state != kChecked) state = kIndeterminate;
    shown_ = state;
    if (auto* b = qobject_cast<QCheckBox*>(widget())) b->setCheckState(triStateToQt(state));
}

void zTriStateBox::clicked() {
    int next = (shown_ + 1) % 3;
    if (next == kIndeterminate && !indeterminateAllowed_) next = kUnchecked;
    setState(next);
    if (click_) click_();
}

void zTriStateBox::load() {
    if (bound_) setState(*bound_);
}

void zTriStateBox::store() {
    if (bound_) *bound_ = state();
}

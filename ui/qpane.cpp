// qPane: scroll bars, scroller and the first-click guard.
#include "ui/qpane.h"

#include "platform/qt/zapp.h"
#include "ui/qpanescroller.h"

qPane::qPane(zWindow* parent, bool withScroller) : zPane(parent, zWS_HSCROLL | zWS_VSCROLL, 0) {
    if (!withScroller) return;
    scroller_ = std::make_unique<qPaneScroller>(this);
    scroller_->pageFollowsWindow = 1;
}

qPane::~qPane() { setIdleTask(false); }

int qPane::onSize(int, int) { return scroller_ ? scroller_->onSize() : 0; }
int qPane::onSize() { return scroller_ ? scroller_->onSize() : 0; }

int qPane::onScroll(int bar, int code, int pos) { return scroller_ ? scroller_->onScrollEvent(bar, code, pos) : 0; }

int qPane::onFocus(bool gained) {
    if (gained) {
        paneHasFocus_ = 1;
        firstClickGuard_ = 1;
        activationGuard_ = focusByActivation();
        guardSince_ = zApp::instance().now();
        setIdleTask(true);
    } else {
        paneHasFocus_ = 0;
    }
    return zPane::onFocus(gained);
}

int qPane::onButtonDown(qMouseButton, int, int, uint32_t, bool) {
    if (!paneHasFocus_) {
        if (exists()) setFocus();
        return 1;
    }
    if (!firstClickGuard_) return 0;
    if (activationGuard_) {
        // The click that activated the window came after the focus: this
        // is it, and it only activates.
        firstClickGuard_ = 0;
        activationGuard_ = false;
        setIdleTask(false);
    }
    return 1;
}

void qPane::setIdleTask(bool on) {
    if (on) {
        if (!idleTaskActive_) {
            zApp::instance().addIdleTask(this, [this] { return endFirstClick(); });
            idleTaskActive_ = 1;
        }
    } else if (idleTaskActive_) {
        zApp::instance().removeIdleTask(this);
        idleTaskActive_ = 0;
    }
}

int qPane::endFirstClick() {
    // A guard set by window activation waits for its late click a while.
    if (activationGuard_ && zApp::instance().now() - guardSince_ < kActivationGuardMs) return 0;
    activationGuard_ = false;
    firstClickGuard_ = 0;
    setIdleTask(false);
    return 0;
}

// The tool-bar base: records first, strip second.
#include "ui/qtoolbar.h"

#include "platform/qt/zapp.h"
#include "platform/qt/zmdiframe.h"

int qBarScreenWidth() {
    const int w = zApp::instance().screenSize().cx;
    return w > 0 ? w : 640;
}

int qTbar::onFocus(bool gained) {
    if (!gained) return 0;
    // The parent is the bar, whose own onFocus sends the focus on to the active child or the
    // frame.
    if (parent()) parent()->setFocus();
    return 1;
}

// The records exist from the start, so states can be set before there is a strip; applyStates
// brings them to the buttons later.
qToolBar::qToolBar(zMDIAppFrame* parent, int height, int count)
    : zMDIMarginFrame(parent, zMargin::Top, height), height_(height), items_(static_cast<std::size_t>(count)) {
    setBackgroundColor(zApp::instance().sysColor(zCOLOR_BTNFACE));
}

qToolBar::~qToolBar() {
    // At this point destroyControls reaches only the empty base version, so a derived bar with
    // controls of its own has to destroy the strip in its own destructor.
    if (stripBuilt_) qToolBar::destroyStrip();
}

int qToolBar::onFocus(bool gained) {
    if (!gained) return 0;
    handFocusOn();
    return 1;
}

void qToolBar::handFocusOn() {
    zMDIAppFrame* f = frame();
    if (!f) return;
    if (zMDIChildFrame* child = f->activeChild()) child->setFocus();
    else f->setFocus();
}

void qToolBar::createStrip() {
    if (strip_) return;
    // The margin has its full height while the strip is built, for a collapsed bar too; that one
    // goes back to 0 below.
    if (marginHeight() == 0) setMarginHeight(height_);
    strip_ = std::make_unique<qTbar>(this, height_);
    tips_ = std::make_unique<zToolTipCtrl>(zApp::instance().mainWindow());
    // The order matters: setToolTips attaches tips to buttons that exist, and applyStates carries
    // the records over to the fresh buttons.
    addButtons();
    addToolTips();
    applyStates();
    if (!shown_) setMarginHeight(0);
    stripBuilt_ = 1;
}

void qToolBar::destroyStrip() {
    // The tips go first because the buttons were added to them as tools.
    tips_.reset();
    destroyControls();
    if (strip_) {
        for (qToolBarItem& it : items_) {
            delete it.button;
            // A null button tells the state methods to change the record only, so no pointer may
            // outlive its button.
            it.button = nullptr;
        }
        strip_.reset();
    }
    if (shown_) setMarginHeight(0);
    stripBuilt_ = 0;
}

void qToolBar::collapse() {
    if (stripBuilt_ && shown_) {
        setMarginHeight(0);
        shown_ = 0;
    }
}

void qToolBar::expand() {
    if (stripBuilt_ && !shown_) {
        setMarginHeight(height_);
        if (strip_) strip_->show();
        shown_ = 1;
    }
}

void qToolBar::addGap(int slot, int width) {
    if (strip_) strip_->addGap(slot, width);
}

void qToolBar::place(int item, int kind, qToolbarButton* button, int width, int slot) {
    qToolBarItem& it = rec(item);
    // The kind is recorded even without a button, because setButtonMixed refuses items that are
    // not three-state.
    it.kind = kind;
    if (!button) return;
    it.button = button;
    button->setCommandTarget(frame());
    // The callers make a button only when the strip exists, so strip_ is set here.
    strip_->placeAt(slot, width, button);
    button->show();
}

void qToolBar::addButton(int item, int width, int height, int slot) {
    // rec() does not check its index, so valid() has to come first here and in the state methods.
    if (!valid(item)) return;
    place(item, qTBK_PLAIN, strip_ ? new qToolbarButton(strip_.get(), rec(item).commandId, width, height) : nullptr,
          width, slot);
}

void qToolBar::addTwoStateButton(int item, int width, int height, int slot) {
    if (!valid(item)) return;
    place(item, qTBK_TWOSTATE,
          strip_ ? new qToolbarButton2S(strip_.get(), rec(item).commandId, width, height) : nullptr, width, slot);
}

void qToolBar::addThreeStateButton(int item, int width, int height, int mixedBitmapId, int slot) {
    if (!valid(item)) return;
    place(item, qTBK_THREESTATE,
          strip_ ? new qToolbarButton3S(strip_.get(), rec(item).commandId, width, height, mixedBitmapId) : nullptr,
          width, slot);
}

namespace {
qToolBar::ToolTipProvider& toolTipProvider() {
    // One provider serves all bars. As a local static it is built on first use, so installing it
    // does not depend on the order in which globals are initialized.
    static qToolBar::ToolTipProvider provider;
    return provider;
}
}  // namespace

// Tips already set keep their text; the provider is asked the next time setToolTips runs.
void qToolBar::setToolTipProvider(ToolTipProvider provider) { toolTipProvider() = std::move(provider); }

void qToolBar::setToolTips(const std::vector<std::pair<int, std::string>>& table) {
    if (!strip_ || !tips_) return;
    for (const auto& [id, text] : table) {
        tips_->setText(id, toolTipProvider() ? toolTipProvider()(id, text) : text);
        for (qToolBarItem& it : items_)
            if (it.button && it.button->id() == id) tips_->addTool(it.button);
    }
}

// Only the picture changes here, and the record keeps its mixed bit. Callers run this before they
// change the state, since it tests that bit, and then clear the bit themselves.
void qToolBar::leaveMixed(qToolBarItem& it) {
    if (it.kind == qTBK_THREESTATE && (it.state & qTBS_MIXED) && it.button)
        static_cast<qToolbarButton3S*>(it.button)->showMixed(false);
}

void qToolBar::enableButton(int item, bool on) {
    if (!valid(item)) return;
    qToolBarItem& it = rec(item);
    if (on) {
        it.state |= qTBS_ENABLED;
        if (it.button) {
            it.button->grayFlag = 0;
            if (!it.button->isEnabled()) it.button->enable(true);
        }
    } else {
        it.state &= ~qTBS_ENABLED;
        if (it.button) {
            it.button->grayFlag = 1;
            if (it.button->isEnabled()) it.button->enable(false);
        }
    }
}

void qToolBar::setButtonChecked(int item, bool on) {
    if (!valid(item)) return;
    qToolBarItem& it = rec(item);
    leaveMixed(it);
    if (on) {
        // Pressed and mixed exclude each other: an enabled mixed item with state 5 becomes 3. When
        // the record already says pressed the button is left alone; restoreButtonChecked is the
        // one that goes by the button.
        if (!(it.state & qTBS_PRESSED)) {
            it.state = (it.state | qTBS_PRESSED) & ~qTBS_MIXED;
            if (it.button && !it.button->isChecked()) it.button->setChecked(true);
        }
    } else if (it.state & (qTBS_PRESSED | qTBS_MIXED)) {
        it.state &= ~(qTBS_PRESSED | qTBS_MIXED);
        if (it.button && it.button->isChecked()) it.button->setChecked(false);
    }
}

void qToolBar::restoreButtonChecked(int item, bool on) {
    if (!valid(item)) return;
    qToolBarItem& it = rec(item);
    leaveMixed(it);
    if (on) it.state = (it.state | qTBS_PRESSED) & ~qTBS_MIXED;
    else it.state &= ~(qTBS_PRESSED | qTBS_MIXED);
    // The button itself is compared, not the record, since after a click the two can differ.
    if (it.button && it.button->isChecked() != on) it.button->setChecked(on);
}

void qToolBar::setButtonMixed(int item) {
    if (!valid(item)) return;
    qToolBarItem& it = rec(item);
    if (it.kind != qTBK_THREESTATE || (it.state & qTBS_MIXED)) return;
    it.state = (it.state | qTBS_MIXED) & ~qTBS_PRESSED;
    if (it.button) {
        // The cast holds because only addThreeStateButton records this kind, together with a
        // button of that class.
        static_cast<qToolbarButton3S*>(it.button)->showMixed(true);
        if (it.button->isChecked()) it.button->setChecked(false);
    }
}

void qToolBar::setButtonState(int item, int value) {
    if (value < 0) setButtonMixed(item);
    else setButtonChecked(item, value != 0);
}

void qToolBar::toggleButton(int item) {
    if (!valid(item)) return;
    // A mixed item does not count as pressed, so toggling it presses it.
    setButtonChecked(item, !(rec(item).state & qTBS_PRESSED));
}

void qToolBar::pressAndDisable(int item) {
    if (!valid(item)) return;
    qToolBarItem& it = rec(item);
    leaveMixed(it);
    if (!(it.state & qTBS_PRESSED)) {
        // With the enabled bit cleared below, an enabled item goes from state 1 to 2. Pressed
        // without enabled is how applyStates recognizes such an item after a rebuild.
        it.state = (it.state | qTBS_PRESSED) & ~qTBS_MIXED;
        if (it.button && !it.button->isChecked()) it.button->setChecked(true);
    }
    // Drawn pressed, not disabled: only the gray flag keeps clicks off.
    it.state &= ~qTBS_ENABLED;
    if (it.button) it.button->grayFlag = 1;
}

void qToolBar::applyStates() {
    if (!strip_) return;
    for (qToolBarItem& it : items_) {
        if (!it.button) continue;
        if (it.kind == qTBK_THREESTATE && (it.state & qTBS_MIXED)) {
            static_cast<qToolbarButton3S*>(it.button)->showMixed(true);
        } else {
            const bool pressed = (it.state & qTBS_PRESSED) != 0;
            if (it.button->isChecked() != pressed) it.button->setChecked(pressed);
        }
        const bool enabled = (it.state & qTBS_ENABLED) != 0;
        // A pressed item that is not enabled was pressed and disabled: it
        // stays drawn pressed and only its gray flag refuses clicks.
        const bool drawnEnabled = enabled || (it.state & qTBS_PRESSED);
        if (it.button->isEnabled() != drawnEnabled) it.button->enable(drawnEnabled);
        // State 3 is drawn enabled with flag 0, state 2 is drawn enabled with flag 1, and state 0
        // is drawn disabled with flag 1.
        it.button->grayFlag = enabled ? 0 : 1;
    }
}

void qToolBar::releaseAndGrayAll() {
    for (qToolBarItem& it : items_) {
        leaveMixed(it);
        // The pressed bit has to go along with the enabled one, or applyStates would take the item
        // for one pressed and disabled and draw it enabled.
        it.state &= ~(qTBS_PRESSED | qTBS_MIXED | qTBS_ENABLED);
        if (it.button) {
            if (it.button->isChecked()) it.button->setChecked(false);
            it.button->grayFlag = 1;
            if (it.button->isEnabled()) it.button->enable(false);
        }
    }
}

void qToolBar::enableAll() {
    for (qToolBarItem& it : items_) {
        // Pressed and mixed bits stay: an item left by pressAndDisable remains pressed and takes
        // clicks again.
        it.state |= qTBS_ENABLED;
        if (it.button) {
            it.button->grayFlag = 0;
            if (!it.button->isEnabled()) it.button->enable(true);
        }
    }
}

void qToolBar::updateSysColors() {
    const zColor face = zApp::instance().sysColor(zCOLOR_BTNFACE);
    setBackgroundColor(face);
    if (strip_) strip_->setBackgroundColor(face);
    // The new control knows no tools yet, so addToolTips has to run again after it.
    tips_ = std::make_unique<zToolTipCtrl>(zApp::instance().mainWindow());
    addToolTips();
}

// qPane: the base of every editor pane (text, program, message, document,
// equation and module panes). It always has both scroll bars, owns a
// qPaneScroller, and swallows the click that gives it the focus, so that
// clicking into a pane (or into its inactive window) only activates it and
// the caret moves with the next click.
//
// The guard that swallows the click is cleared by a one-shot idle task once
// the click has been dispatched. When the focus came by window activation
// the click may arrive after the focus (X11 does that): the guard then
// waits for the next press, at most 200 ms.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/qt/zpane.h"

class qPaneScroller;

class qPane : public zPane {
public:
    // withScroller false: a pane without a scroller (an editor refuses to
    // be built on one; its tests need one).
    explicit qPane(zWindow* parent, bool withScroller = true);
    ~qPane() override;

    qPaneScroller& scroller() const { return *scroller_; }
    bool hasScroller() const { return scroller_ != nullptr; }

    bool paneHasFocus() const { return paneHasFocus_; }
    bool firstClickGuard() const { return firstClickGuard_; }
    bool idleTaskActive() const { return idleTaskActive_; }

    // The size changed: the scroller recomputes areas, pages and ranges.
    int onSize(int width, int height) override;
    // Without a size: subclasses call it after changing line height,
    // column width or margins.
    int onSize();
    // 1: the click must not be processed further (it gave the focus or
    // the guard is armed); 0: the subclass may process it. Subclasses call
    // it first and return at once on 1.
    int onButtonDown(qMouseButton button, int x, int y, uint32_t modifiers, bool doubleClick) override;
    int onFocus(bool gained) override;
    int onScroll(int bar, int code, int pos) override;

    // The program window tells the pane it became or stopped being its
    // active pane.
    virtual void activate() {}
    virtual void deactivate() {}

    void setIdleTask(bool on);
    // The idle task: ends the first-click guard.
    int endFirstClick();

    // How long a guard set by window activation waits for its click.
    static constexpr int kActivationGuardMs = 200;

private:
    std::unique_ptr<qPaneScroller> scroller_;
    int32_t paneHasFocus_ = 0;
    int32_t firstClickGuard_ = 0;
    int32_t idleTaskActive_ = 0;
    bool activationGuard_ = false;
    int64_t guardSince_ = 0;
};

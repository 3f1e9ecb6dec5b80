// zTriStateBox: a check box of a form dialog with a third state,
// indeterminate, for an option that differs over what the dialog edits (a
// selection of bold and plain text, say). Its value is 0 unchecked, 1
// checked, 2 indeterminate. A click moves unchecked to checked, checked to
// indeterminate and indeterminate to unchecked; a box whose value was not
// mixed to begin with is told so and then never stays indeterminate (the
// click that would make it so unchecks it), acting as a two-state box.
#pragma once

#include <functional>

#include "platform/qt/zformdialog.h"

class zTriStateBox : public zControl {
public:
    enum : int { kUnchecked = 0, kChecked = 1, kIndeterminate = 2 };
    // On the dialog's check box `id`; bound: the value it shows, or null.
    zTriStateBox(zFormDialog* dialog, int id, int* bound = nullptr);
    ~zTriStateBox() override;

    int state() const;
    // Shows 0, 1 or 2 (anything else counts as 2).
    void setState(int state);
    // Whether a click may leave the box indeterminate (true at first).
    void setIndeterminateAllowed(bool on) { indeterminateAllowed_ = on; }
    bool indeterminateAllowed() const { return indeterminateAllowed_; }
    // Called after each click, once the box shows its new state.
    void setClickHandler(std::function<void()> h) { click_ = std::move(h); }

    void load() override;
    void store() override;

    // Toolkit side: the box was clicked.
    void clicked();

private:
    int* bound_;
    int shown_ = kUnchecked;  // the state before the click Qt already applied
    bool indeterminateAllowed_ = true;
    std::function<void()> click_;
    class QObject* link_ = nullptr;  // the click connection's context
};

// The system colour dialog as a modal form: starts from a colour and
// answers whether the user confirmed one.
#pragma once

#include "platform/qt/zgeom.h"

class zWindow;

class zColorForm {
public:
    zColorForm(zWindow* owner, zColor initial) : owner_(owner), color_(initial) {}
    // Runs the dialog; true when the user confirmed (color() is then the
    // chosen colour).
    bool run();
    zColor color() const { return color_; }

private:
    zWindow* owner_;
    zColor color_;
};

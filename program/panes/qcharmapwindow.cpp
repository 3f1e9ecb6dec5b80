// The Character Map's installed factory (see qcharmapwindow.h).
#include "program/panes/qcharmapwindow.h"

namespace {

qCharMapWindow::Factory& installedCharMap() {
    // Built on first use, so a static initialiser in another source file may call setFactory
    // before this file's own statics would have been constructed.
    static qCharMapWindow::Factory f;
    return f;
}

}  // namespace

void qCharMapWindow::setFactory(Factory f) { installedCharMap() = std::move(f); }

std::unique_ptr<qCharMapWindow> qCharMapWindow::make(zWindow* owner, std::function<void()> closed) {
    const Factory& f = installedCharMap();
    return f ? f(owner, std::move(closed)) : nullptr;
}

// The frame bases: the main frame's Window menu and the two pointers.
#include "ui/qmdiframe.h"

namespace {

std::unique_ptr<zMenu> makeWindowMenu() {
    auto m = std::make_unique<zMenu>("&Window");
    qMDIAppFrame::appendArrangeItems(*m);
    return m;
}

}  // namespace

void qMDIAppFrame::appendArrangeItems(zMenu& m) {
    m.appendItem(zCMD_MDI_CASCADE, "&Cascade\tShift+F5");
    m.appendItem(zCMD_MDI_TILE, "&Tile\tShift+F4");
    m.appendItem(zCMD_MDI_MINIMIZE_ALL, "&Minimize All");
    m.appendItem(zCMD_MDI_ARRANGE, "&Arrange Icons");
}

qMDIAppFrame::qMDIAppFrame(const std::string& title) : qMDIAppFrame(title, makeWindowMenu()) {}

qMDIAppFrame::qMDIAppFrame(const std::string& title, std::unique_ptr<zMenu> menu)
    : zMDIAppFrame(title, menu.get(), 1000, zWS_OVERLAPPEDWINDOW), menu_(std::move(menu)) {
    addMenu(menu_.get());
}

// The menu goes first; its action leaves the menu bar with it.
qMDIAppFrame::~qMDIAppFrame() = default;

qMDIChildFrame::qMDIChildFrame(zMDIAppFrame* parent, const std::string& title)
    : zMDIChildFrame(parent, title, zWS_OVERLAPPEDWINDOW) {}

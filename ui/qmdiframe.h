// The two frame bases: qMDIAppFrame under the application's main window,
// qMDIChildFrame under each program window. Each keeps one pointer current
// for its derived class: the main frame's active child, the child frame's
// active pane.
#pragma once

#include <memory>
#include <string>

#include "platform/qt/zmdiframe.h"

class qPane;

class qMDIAppFrame : public zMDIAppFrame {
public:
    // The Window menu (Cascade, Tile, Minimize All, Arrange Icons; the
    // list of open children follows from id 1000) goes on the menu bar.
    explicit qMDIAppFrame(const std::string& title);
    ~qMDIAppFrame() override;

    virtual void setActiveChild(zWindow* child) { activeChild_ = child; }
    zWindow* activeChildWindow() const { return activeChild_; }
    // An empty hook the main frame overrides.
    virtual void frameHook() {}
    // Cascade, Tile, Minimize All and Arrange Icons.
    static void appendArrangeItems(zMenu& menu);

protected:
    // A frame with its own Window menu (it should hold the arrange items);
    // the menu goes first on the bar.
    qMDIAppFrame(const std::string& title, std::unique_ptr<zMenu> menu);

private:
    std::unique_ptr<zMenu> menu_;
    zWindow* activeChild_ = nullptr;
};

class qMDIChildFrame : public zMDIChildFrame {
public:
    qMDIChildFrame(zMDIAppFrame* parent, const std::string& title);

    virtual void setActivePane(qPane* pane) { activePane_ = pane; }
    qPane* activePane() const { return activePane_; }

private:
    qPane* activePane_ = nullptr;
};

// The MDI frames of the toolkit: a main window whose client area holds
// child frames, and the child frames. The frame's window menu lists the
// open children after its own items, with command ids counting from the
// first child id (1000); choosing one activates that child, restoring it
// first when it is minimised.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/zmenu.h"
#include "platform/qt/zwindow.h"

class zMDIChildFrame;

// Frame style of an overlapped window (caption, system menu, sizing border,
// minimize and maximize boxes).
constexpr uint32_t zWS_OVERLAPPEDWINDOW = 0xcf0000;

// Commands the toolkit's MDI frame answers itself from its window menu.
enum : int {
    zCMD_MDI_CASCADE = 900,
    zCMD_MDI_TILE = 901,
    zCMD_MDI_MINIMIZE_ALL = 902,
    zCMD_MDI_ARRANGE = 903,
};

class zMDIAppFrame : public zWindow {
public:
    // windowMenu: the menu the list of children is appended to (null: the
    // frame makes an empty one). The frame keeps a pointer; the caller
    // keeps the menu.
    zMDIAppFrame(const std::string& title, zMenu* windowMenu, int firstChildId = 1000,
                 uint32_t style = zWS_OVERLAPPEDWINDOW);
    ~zMDIAppFrame() override;

    // Adds a menu to the menu bar, left to right.
    void addMenu(zMenu* menu);
    // Puts a menu on the bar before another one already there.
    void insertMenu(zMenu* menu, zMenu* before);
    // Shows or hides a menu of the bar.
    void setMenuShown(zMenu* menu, bool on);
    bool isMenuShown(zMenu* menu) const;
    // Calls f at the next turn of the message loop (once the code on the
    // stack has returned).
    void callSoon(std::function<void()> f);
    zMenu& windowMenu() const { return *windowMenu_; }
    int firstChildId() const { return firstChildId_; }

    std::vector<zMDIChildFrame*> children() const;
    zMDIChildFrame* activeChild() const;
    void activateChild(zMDIChildFrame* child);
    // Cascade: the children that are not minimised, normal again, one
    // title bar's height below and right of the one before, each as large
    // as the area leaves it.
    void cascade();
    // Tile: the children that are not minimised side by side over the
    // area, above the row of icons when some are minimised.
    void tile();
    // Shows a new child: maximised when another child is, else with a frame around a client area of width x height
    // (smaller when the area is), at the next cascade place that keeps it
    // inside the area; then activates it.
    // maximized: a child was maximised before this one was made (making it
    // may have changed that).
    void showNewChild(zMDIChildFrame* child, int width, int height, bool maximized = false);
    bool anyChildMaximized() const;
    // Shows a child made hidden with a client area of width x height
    // (smaller when the area is) at (x, y) of the part of the area that
    // shows, moved in as far as it takes to keep all of it there; maximised
    // when another child is. Activates nothing.
    void showChildAt(zMDIChildFrame* child, int x, int y, int width, int height);
    void minimizeAll();
    // Arrange Icons: the minimised children in a row along the bottom of
    // the area, left to right in the order they were made (a full row goes
    // on above the one before); the other children keep their places.
    void arrangeIcons();
    // Brings the list of children in the window menu up to date.
    void refreshWindowMenu();
    // An accelerator: the key (a Windows key number: letters, digits, F1 to
    // F12, Home, End, Backspace, Insert, Delete, qVK_OEM_4 ("["),
    // qVK_OEM_PLUS, which also stands for the keypad plus and "=",
    // qVK_OEM_MINUS, also the keypad minus, and qVK_OEM_COMMA and
    // qVK_OEM_PERIOD, also "<" and ">") with qMOD_ modifiers sends
    // onCommand(id, 1) to the frame.
    void addAccelerator(int virtualKey, uint32_t modifiers, int id);

    // Closing the frame: answers false to refuse (the default accepts).
    virtual bool onClose() { return true; }
    // A child became active (null: none).
    virtual void onChildActivated(zMDIChildFrame*) {}
    // A child's close box closed it (its onClose agreed); the child object
    // is still there for the frame to destroy.
    virtual void onChildClosed(zMDIChildFrame*) {}
    // The system colours changed (the application palette).
    virtual void onSystemColorsChanged() {}
    // The installed fonts changed.
    virtual void onFontsChanged() {}
    int onCommand(int id, int code) override;

    struct Impl;
    Impl& impl() const { return *impl_; }

protected:
    QWidget* surface() const override;

private:
    std::unique_ptr<zMenu> ownMenu_;
    zMenu* windowMenu_;
    int firstChildId_;
    std::unique_ptr<Impl> impl_;
    friend class zMDIChildFrame;
};

class zMDIChildFrame : public zWindow {
public:
    zMDIChildFrame(zMDIAppFrame* frame, const std::string& title, uint32_t style = zWS_OVERLAPPEDWINDOW);
    ~zMDIChildFrame() override;

    zMDIAppFrame* frame() const { return frame_; }
    // The child became active or stopped being active.
    virtual void onMdiActivate(bool) {}
    // Closing the child: answers false to refuse.
    virtual bool onClose() { return true; }
    // The client area took a new size.
    virtual void onClientSize(int /*width*/, int /*height*/) {}
    // The child's frame or its client area took (gained) or lost the focus;
    // answers 1 when it passed the focus on to one of its own windows.
    virtual int onFocus(bool /*gained*/) { return 0; }
    // Asks to close as the close box does (onClose decides).
    void close();
    // Shows the child minimised without activating it.
    void showMinimizedInactive();
    bool isMinimized() const;

protected:
    QWidget* surface() const override;

private:
    zMDIAppFrame* frame_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    friend class zMDIAppFrame;
};

// The base of every window of the toolkit (panes, frames, dialogs): a Qt
// widget behind an interface of our own. The core's user-interface service
// knows windows only as the opaque qWindow; a zWindow is one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/zbitmap.h"
#include "platform/qt/zgeom.h"

class QWidget;

// The core's opaque window (declared in platform/qui.h) is defined here:
// every toolkit window is one.
class qWindow {
public:
    virtual ~qWindow() = default;
};

enum class zCursorShape { Arrow, IBeam, Wait, Cross, SizeWE, SizeNS, Hand, Forbidden, SplitV, SplitH, SizeNWSE, SizeNESW };

// A mouse cursor: a standard shape, or one of our own pictures (a bitmap
// whose `transparent` colour is see-through, with its hot spot).
class zCursor {
public:
    zCursor(zCursorShape shape = zCursorShape::Arrow) : shape_(shape) {}
    zCursor(const zBitmap& picture, int hotX, int hotY, zColor transparent = zRGB(255, 0, 255))
        : shape_(zCursorShape::Arrow), picture_(picture), hotX_(hotX), hotY_(hotY), transparent_(transparent),
          custom_(true) {}
    zCursorShape shape() const { return shape_; }
    bool isCustom() const { return custom_; }
    const zBitmap& picture() const { return picture_; }
    int hotX() const { return hotX_; }
    int hotY() const { return hotY_; }
    zColor transparent() const { return transparent_; }

private:
    zCursorShape shape_;
    zBitmap picture_;
    int hotX_ = 0, hotY_ = 0;
    zColor transparent_ = 0;
    bool custom_ = false;
};

// Marks a command that came from a control (a bar's button), not from a
// menu or an accelerator.
constexpr int zCODE_CONTROL = 0x10000;

class zWindow : public qWindow {
public:
    ~zWindow() override;
    zWindow(const zWindow&) = delete;
    zWindow& operator=(const zWindow&) = delete;

    zWindow* parent() const { return parent_; }
    int id() const { return id_; }
    // False once Qt destroyed the widget (its parent window went first).
    bool exists() const;

    // Caption or text: valid multi-byte UTF-8 shows as UTF-8, anything
    // else as 1252.
    void setText(const std::string& text);
    std::string text() const;  // as UTF-8

    void show();
    void hide();
    // Brings the window above its siblings.
    void bringToTop();
    bool isVisible() const;
    void moveResize(int x, int y, int width, int height);
    void resize(int width, int height);
    // Resizes the window so that its drawing surface is width x height.
    void setClientSize(int width, int height);
    zRect clientRect() const;  // of the drawing surface, from 0,0
    zRect geometry() const;    // in the parent's coordinates
    // The window's outer rectangle on the screen, frame included.
    zRect frameGeometry() const;
    void setFocus();
    bool hasFocus() const;
    void enable(bool on);
    bool isEnabled() const;
    void setCursor(const zCursor& cursor);
    // Asks for a repaint of everything later; paints what is pending now.
    void invalidate();
    void updateWindow();
    // Holds paints back while on: invalidations and scrolls collect and
    // nothing is painted; turning it off invalidates the whole window (a
    // pane taking many small changes quickly paints them in one go).
    void holdPaints(bool on);
    // Grabs what the window shows, frame decorations excluded.
    zBitmap grab() const;

    // A command (a menu choice, a control's notification); nonzero when
    // handled. code: 0 a menu, 1 an accelerator; a bar's button adds
    // zCODE_CONTROL, so that a handler tells a click from a key.
    virtual int onCommand(int id, int code);

    // The widget (toolkit internals, tests).
    QWidget* widget() const;

protected:
    zWindow(zWindow* parent, int id);
    // Makes `w` this window's widget; the window deletes it when it goes.
    void attach(QWidget* w);
    // The widget that draws and takes input (a scroll area's viewport).
    virtual QWidget* surface() const;

private:
    zWindow* parent_;
    int id_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    friend QWidget* zPaneSurfaceOf(const zWindow*);
};

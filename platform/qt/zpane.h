// A pane: a child window that draws through its own display and turns the
// toolkit's events into calls of its virtual operations: keys as Windows
// key numbers with Shift, Ctrl and Alt, characters as 1252 bytes, mouse
// buttons, moves and the wheel, focus, the window's activation, size,
// scroll messages and paint.
//
// A pane made with the scroll-bar styles is a scroll area with both bars
// always on; the bars never move the picture themselves: they send scroll
// messages (line, page, thumb track while dragging, thumb position and end
// of scrolling on release) that the pane's scroller acts on.
//
// zPaneControl is a pane that lives in a dialog as a control.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/qkeycodes.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zscrollinfo.h"
#include "platform/qt/zwindow.h"

class zCaret;

// Style bits of a pane.
enum : uint32_t {
    zWS_HSCROLL = 0x00100000,
    zWS_VSCROLL = 0x00200000,
};

// The state of a scroll bar as the toolkit shows it (tests).
struct zScrollBarState {
    int minimum = 0, maximum = 0, page = 0, value = 0;
    bool visible = false, enabled = false;
};

class zPane : public zWindow {
public:
    // A child pane of `parent` (null: a top-level window, for tests and
    // measuring). Scroll-bar styles make it a scroll area.
    zPane(zWindow* parent, uint32_t style = 0, int id = 0);
    ~zPane() override;

    uint32_t style() const { return style_; }

    // Displays. The current display is the top of the stack: the window
    // display, or one a printing caller pushed.
    zDisplay& display() const { return *displays_.back(); }
    zWinDisplay& windowDisplay() const { return *winDisplay_; }
    void pushDisplay(zDisplay* d);
    void popDisplay();  // the window display stays

    // Scroll information (null for an axis the pane has no bar on).
    zScrollInfo* vertScroll() const { return vert_.get(); }
    zScrollInfo* horzScroll() const { return horz_.get(); }
    // Windows' SetScrollInfo: mask of qSIF_ bits. The toolkit's bar gets
    // the range min to max - max(page - 1, 0); a bar that cannot scroll
    // is disabled with qSIF_DISABLENOSCROLL and hidden without.
    void setScrollInfo(int bar, int min, int max, int page, int pos, uint32_t mask);
    // Windows' SetScrollRange: min equal to max hides the bar (range 0-0).
    void setScrollRange(int bar, int min, int max);
    void setScrollPos(int bar, int pos);
    zScrollBarState scrollBarState(int bar) const;

    // The caret shown while the pane has the focus (the caller owns it).
    void setCaret(zCaret* caret);
    zCaret* caret() const { return caret_; }

    void setBackgroundColor(zColor c);
    zColor backgroundColor() const { return background_; }

    // The message paths of the window procedure, callable directly.
    // A scroll message: moves the axis record by the code, then onScroll.
    int sendScroll(int bar, int code, int thumbPos = 0);
    // A wheel event of `delta` (120 a notch; positive away from the user).
    int sendWheel(int delta, bool horizontal = false);

    // The pane never takes the keyboard focus: a click on it leaves the
    // focus where it was (a palette beside the pane that types).
    void refuseFocus();

    // The pixels the window shows of the pane now, as its paints left them
    // in the window's backing store (an empty bitmap when there is none).
    // Unlike grab, which paints the whole pane afresh, this shows what a
    // partial repaint left on the screen.
    zBitmap shownPixels() const;

    // Scrolls the pixels of `area` by (dx, dy); what is uncovered is
    // repainted by the next updateWindow (or the next paint).
    virtual void scrollWindow(int dx, int dy, const zRect& area);
    // Whether the last focus arrived by window activation.
    bool focusByActivation() const { return focusByActivation_; }
    // The Shift, Ctrl and Alt state of the key that typed the character
    // onChar is handling: 0 for input-method commits, and for AltGr,
    // compose and dead keys, which the desktop reports without Ctrl or Alt.
    uint32_t charModifiers() const { return charModifiers_; }
    void setCharModifiers(uint32_t m) { charModifiers_ = m; }  // toolkit side

    // Virtual operations (nonzero: handled).
    virtual int draw(const zRect& update);
    virtual void prepareDisplay() {}
    virtual int onSize(int width, int height);
    virtual int onKeyDown(int key, uint32_t modifiers);
    virtual int onKeyUp(int key, uint32_t modifiers);
    virtual int onChar(uint8_t ch);
    virtual int onButtonDown(qMouseButton button, int x, int y, uint32_t modifiers, bool doubleClick);
    virtual int onButtonUp(qMouseButton button, int x, int y, uint32_t modifiers);
    virtual int onMouseMove(int x, int y, uint32_t modifiers, bool leftDown);
    virtual int onFocus(bool gained);
    // The pane's top-level window became active (true) or inactive: every
    // pane of the window hears it, before the window's focus is restored.
    virtual int onActivation(bool active) { (void)active; return 0; }
    virtual int onScroll(int bar, int code, int pos);
    virtual int beginPrint() { return 0; }
    virtual void endPrint() {}
    virtual int printPage() { return 0; }
    virtual int nextPage() { return 0; }

    struct Impl;
    Impl& impl() const { return *impl_; }
    // Toolkit side: a paint of the surface.
    void paintSurface(QPainter& painter, const zRect& update);
    void focusEvent(bool gained, bool byActivation);
    // The deferred range of a scroll record, applied unless the bar was
    // set since it was posted (the later setting wins; a range and a
    // setting that undo each other through the size they change would
    // otherwise chase each other for ever).
    void deliverDeferredRange(int bar, int min, int max, int serial);
    int scrollInfoSerial(int bar) const;

protected:
    QWidget* surface() const override;

private:
    uint32_t style_;
    zColor background_;
    std::unique_ptr<zWinDisplay> winDisplay_;
    std::vector<zDisplay*> displays_;
    std::unique_ptr<zScrollInfo> vert_, horz_;
    zCaret* caret_ = nullptr;
    bool focusByActivation_ = false;
    uint32_t charModifiers_ = 0;
    int wheelRest_ = 0;
    std::unique_ptr<Impl> impl_;
};

class zPaneControl : public zPane {
public:
    zPaneControl(zWindow* parent, int id, const std::string& text = {});
    // Enabling and disabling reach this hook.
    virtual void onEnable(bool) {}
    // Sends a notification to the parent's command handler (toolkit
    // windows that take commands get onCommand(id, code)).
    void postNotify(int code);
};

// The widget a pane draws on (its viewport when it has scroll bars).
QWidget* zPaneSurface(const zPane* pane);

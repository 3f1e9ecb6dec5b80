// Plain controls placed by the caller at pixel positions on any window (a
// dialog built in code, not from a grid table): one-line edit, static text,
// push button, radio button, scroll bar, etched line; and zDialogWindow, a
// modeless dialog window (a pane of its own, owned by another window) that
// such controls sit on.
//
// Every handler is called synchronously when the control's state changes,
// also when the program changes it (as the notifications of a dialog's
// controls arrive while the dialog writes them).
#pragma once

#include <functional>
#include <string>

#include "platform/qt/zformdialog.h"
#include "platform/qt/zpane.h"

class zEditField : public zControl {
public:
    zEditField(zWindow* parent, int id, int maxLength = 256);
    std::string getText() const;
    // Raises the change and update handlers like typing would.
    void setText(const std::string& text);
    void setReadOnly(bool on);
    // Text changed (by the user or the program).
    void setChangeHandler(std::function<void()> h) { onChange_ = std::move(h); }
    // A key the edit gets (Windows key number, qMOD_ bits): nonzero
    // consumes it.
    void setKeyHandler(std::function<int(int key, uint32_t modifiers)> h) { onKey_ = std::move(h); }
    // A character (1252 byte) about to be typed: nonzero refuses it.
    void setCharFilter(std::function<int(uint8_t ch)> h) { charFilter_ = std::move(h); }
    void setFocusGainedHandler(std::function<void()> h) { onFocusGained_ = std::move(h); }

    // Toolkit side.
    void notifyChanged() {
        if (onChange_) onChange_();
    }
    int keyDown(int key, uint32_t modifiers) { return onKey_ ? onKey_(key, modifiers) : 0; }
    int filterChar(uint8_t ch) { return charFilter_ ? charFilter_(ch) : 0; }
    void notifyFocusGained() {
        if (onFocusGained_) onFocusGained_();
    }

private:
    std::function<void()> onChange_;
    std::function<int(int, uint32_t)> onKey_;
    std::function<int(uint8_t)> charFilter_;
    std::function<void()> onFocusGained_;
};

class zLabelText : public zControl {
public:
    zLabelText(zWindow* parent, int id, const std::string& text = {});
    void setLabel(const std::string& text);
    std::string label() const;
};

class zEtchedLine : public zControl {
public:
    zEtchedLine(zWindow* parent, int id);
};

class zButton : public zControl {
public:
    zButton(zWindow* parent, int id, const std::string& text, bool isDefault = false);
    void setClickHandler(std::function<void()> h) { onClick_ = std::move(h); }
    void click();
    void notifyClicked() {
        if (onClick_) onClick_();
    }

private:
    std::function<void()> onClick_;
};

// A check box or radio button: a click toggles it and calls the handler;
// setChecked does not.
class zToggleControl : public zControl {
public:
    bool isChecked() const;
    void setChecked(bool on);
    void setClickHandler(std::function<void()> h) { onClick_ = std::move(h); }
    void click();
    void notifyClicked() {
        if (onClick_) onClick_();
    }

protected:
    zToggleControl(zWindow* parent, int id, QWidget* made);

private:
    std::function<void()> onClick_;
};

class zCheckControl : public zToggleControl {
public:
    zCheckControl(zWindow* parent, int id, const std::string& text);
};

class zRadioButton : public zToggleControl {
public:
    // Radio buttons of one parent form one group.
    zRadioButton(zWindow* parent, int id, const std::string& text = {});
};

// A scroll bar control with Windows' scroll-bar semantics: a range, a page
// step and a position; every move (line, page, end, thumb) calls the move
// handler with the Windows scroll code and the new position.
class zScrollBar : public zControl {
public:
    zScrollBar(zWindow* parent, int id, bool horizontal);
    void setRange(int minimum, int maximum);
    int minimum() const;
    int maximum() const;
    void setPageStep(int page);
    int pageStep() const;
    void setPosition(int pos);  // clamped, no handler call
    int position() const;
    // As the user would: a qSB_ code (line, page, end; thumb with pos).
    void scroll(int code, int thumbPos = 0);
    void setMoveHandler(std::function<void(int code, int pos)> h) { onMove_ = std::move(h); }
    void notifyMoved(int code, int pos) {
        if (onMove_) onMove_(code, pos);
    }

private:
    std::function<void(int, int)> onMove_;
};

// A modeless dialog window: a pane without scroll bars in a window of its
// own, above its owner's top-level window, with a caption, a close box and a
// fixed size. Closing it (the close box, or Escape as in any dialog) calls
// onCloseBox (nonzero keeps it open).
class zDialogWindow : public zPane {
public:
    zDialogWindow(zWindow* owner, const std::string& caption, int width, int height);
    ~zDialogWindow() override;
    virtual int onCloseBox() { return 0; }
    // Moves the window, keeping its size, to the centre of the screen.
    void centerOnScreen();
    // The size in pixels of the dialog font's average character, for
    // dialog units: x = units * cx / 4, y = units * cy / 8.
    static zSize dialogBaseUnits(const std::string& face, int points);
    // Draws the dialog's controls in that font (call before adding them).
    void setDialogFont(const std::string& face, int points);
};

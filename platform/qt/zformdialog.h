// Form dialogs of the toolkit: a dialog built from a resource table (the
// controls with their ids, kinds, texts, grid cells and group boxes), its
// controls found by id, controls bound to the values they show (load fills
// the controls from the values, store reads them back), and a modal run
// that ends with the code of the button that closed it.
//
// The table lays the controls out on a grid: a control in a group box is
// placed in the group's own grid. Texts carry their "&" mnemonics.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/zstringlist.h"
#include "platform/qt/zwindow.h"

class zFont;

enum class zCtlKind {
    Label,          // static text
    Edit,           // one-line edit
    CheckBox,
    RadioButton,    // one of a group: the buttons of one parent exclude each other
    PushButton,
    DefPushButton,  // the button Enter presses
    ComboDropDown,  // editable drop-down box
    ComboDropList,  // drop-down list
    GroupBox,
    Frame,          // an empty framed place (a pane goes there)
    ListBox,        // a list of lines, one of them selected
};

// One control of a dialog resource. `group` is the id of the group box the
// control sits in (0: the dialog itself); row and column count in that
// box's grid.
struct zDlgItem {
    int id;
    zCtlKind kind;
    const char* text;
    int row, col, rowSpan = 1, colSpan = 1;
    int group = 0;
    int minWidth = 0, minHeight = 0;  // pixels, 0: the control's own
};

struct zDlgResource {
    int number;
    const char* caption;
    std::vector<zDlgItem> items;
};

enum : int { zIDOK = 1, zIDCANCEL = 2 };

// Options of a form dialog.
enum : int {
    zDLG_MODELESS = 1,  // shown without blocking its owner (otherwise modal)
    zDLG_TOOLWINDOW = 2,  // a small tool window that stays above its owner
};

class zControl;

class zFormDialog : public zWindow {
public:
    // A dialog owned by `owner` (may be null) built from the table.
    zFormDialog(zWindow* owner, const zDlgResource& resource, int options = 0);
    ~zFormDialog() override;

    int resourceNumber() const { return resource_; }
    // The control widget of an id (toolkit side; null when missing).
    QWidget* controlWidget(int id) const;
    bool hasControl(int id) const { return controlWidget(id) != nullptr; }
    // Puts a window in the place of a control of the table (it takes the
    // control's grid cell; the control goes).
    void replaceControl(int id, zWindow* window);
    // The size a control of the table takes (its preferred size until the
    // dialog is laid out); 0 by 0 when missing.
    zSize controlSize(int id) const;
    // The frame's rectangle on the screen, and moving it there.
    zRect frameRect() const;
    void moveFrame(int x, int y, int width, int height);
    // Lays the controls out again and takes the size they need (after
    // controls were replaced).
    void layoutNow();

    // Bound controls: every zControl made on this dialog takes part.
    void loadData();
    void storeData();

    // Runs the dialog modally; answers the code given to endDialog (OK 1,
    // Cancel 2 and the close box answer theirs).
    int runModal();
    void endDialog(int code);
    bool isRunning() const;
    // The OK and Cancel buttons: store the data and end with 1, end with 2.
    virtual void onOK();
    virtual void onCancel();
    // The dialog window became active (true) or inactive (false).
    virtual void onActivate(bool active) { (void)active; }
    // Whether the dialog window is the active window now.
    bool isActiveWindow() const;

    // Toolkit side.
    void addControl(zControl* c);
    void removeControl(zControl* c);

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    int resource_;
    std::unique_ptr<Impl> impl_;
};

// A control of a dialog (made over the dialog's control of that id) or of
// another window (made new). The toolkit lets the owner know of its
// notifications through handlers.
class zControl : public zWindow {
public:
    ~zControl() override;
    zFormDialog* dialog() const { return dialog_; }
    // Dialog data exchange: fills the control from its bound value, and
    // reads it back.
    virtual void load() {}
    virtual void store() {}
    // Called when the control loses the keyboard focus.
    void setFocusLostHandler(std::function<void()> h) { focusLost_ = std::move(h); }
    // Called when the control receives the keyboard focus.
    void setFocusGainedHandler(std::function<void()> h) { focusGained_ = std::move(h); }
    void setFont(const zFont* font);
    // The desktop's interface face at `points`.
    void setUiFont(int points);
    // The colour of the text the control shows (an edit's typed text).
    void setTextColor(zColor c);
    zColor textColor() const;

    // Toolkit side.
    void notifyFocusLost() {
        if (focusLost_) focusLost_();
    }
    void notifyFocusGained() {
        if (focusGained_) focusGained_();
    }

protected:
    zControl(zFormDialog* dialog, int id);            // on a dialog's control
    zControl(zWindow* parent, int id, QWidget* made);  // a control made by the caller

private:
    zFormDialog* dialog_;
    std::function<void()> focusLost_, focusGained_;
    class QObject* filter_ = nullptr;  // watches the widget for focus loss
};

class zCheckBox : public zControl {
public:
    // bound: the flag the box shows (0 or 1), or null.
    zCheckBox(zFormDialog* dialog, int id, int* bound = nullptr);
    bool isChecked() const;
    void setChecked(bool on);
    void setClickHandler(std::function<void()> h);
    void load() override;
    void store() override;

private:
    int* bound_;
};

class zPushButton : public zControl {
public:
    zPushButton(zFormDialog* dialog, int id);
    void setClickHandler(std::function<void()> h);
    void click();
};

// A one-line edit bound to a string (load shows it, store reads it back).
// Its text is the program's 1252 bytes; characters typed that 1252 has no
// byte for are dropped.
class zEditLine : public zControl {
public:
    zEditLine(zFormDialog* dialog, int id, std::string* bound = nullptr);
    std::string getText() const;
    void setEditText(const std::string& text);
    // Selects the whole text (the caret at its end).
    void selectAll();
    // Called for every change the user types (not for setEditText).
    void setEditedHandler(std::function<void()> h);
    void load() override;
    void store() override;

private:
    std::string* bound_;
};

// A list box of a dialog bound to the index of its selected line (load
// selects the bound index, store writes the selection, -1 for none). A
// double click on a line selects it and calls the double-click handler.
class zListBox : public zControl, public zStringList {
public:
    zListBox(zFormDialog* dialog, int id, int* bound = nullptr);
    void addString(const std::string& text);
    // Adds texts without repainting each (the list is repainted once).
    void addStrings(const std::vector<std::string>& texts);
    // Empties the list.
    void resetContent();
    int count() const override;
    std::string itemText(int index) const override;
    int selection() const;
    void setSelection(int index);  // -1 clears it
    // The rectangle of a line in the list's own pixels (empty when none).
    zRect itemRect(int index) const;
    void setDoubleClickHandler(std::function<void()> h);
    // Called when the user selects another line.
    void setSelChangeHandler(std::function<void()> h);
    void load() override;
    void store() override;

private:
    int* bound_;
};

// A static text of a dialog whose text the program sets (valid multi-byte
// UTF-8 shows as UTF-8, anything else as 1252; read back as UTF-8). On a
// group box it is the box's caption.
class zStaticText : public zControl {
public:
    zStaticText(zFormDialog* dialog, int id);
    std::string getText() const;
    void setStaticText(const std::string& text);
};

// The radio buttons with ids first to last, bound to the id of the checked
// one (load checks the bound id's button and clears the others; store
// writes the checked id, or leaves the value when none is checked).
class zRadioGroup : public zControl {
public:
    zRadioGroup(zFormDialog* dialog, int first, int last, int* bound = nullptr);
    ~zRadioGroup() override;
    // The checked button's id, 0 when none is.
    int checkedId() const;
    // Checks the button of the id and clears the rest of the group.
    void check(int id);
    void uncheck(int id);
    // A handler for clicks of one button of the group.
    void setClickHandler(int id, std::function<void()> h);
    bool hasButtons() const;
    void load() override;
    void store() override;

private:
    int first_, last_;
    int* bound_;
};

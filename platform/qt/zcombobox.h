// Combo boxes of the toolkit: the drop-down list (zComboBoxStatic) and the
// editable drop-down box (zComboBoxFull), on a dialog's control or made on
// any window. Notifications reach handlers: a selection the user made
// (never one made by a call), the list closing, and for the editable box
// each edit of its text before it is shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/qt/zformdialog.h"
#include "platform/qt/zstringlist.h"

// Notification codes of combo boxes (what the owner's command handler
// receives with the box's id).
enum : int {
    zCBN_SELCHANGE = 1,
    zCBN_EDITUPDATE = 6,
    zCBN_CLOSEUP = 8,
};

class zComboBox : public zControl, public zStringList {
public:
    void addString(const std::string& text);
    void resetContent();
    int count() const override;
    std::string itemText(int index) const override;
    // -1: no selection.
    int selection() const;
    void setSelection(int index);  // -1 clears it
    // The first item that begins with `prefix` in any case, from `start`
    // on; -1 when none.
    int findPrefix(const std::string& prefix, int start = 0) const;
    // Opens or closes the list.
    void showDropDown(bool on);
    bool isDroppedDown() const;
    // Rows the open list shows at most.
    void setListRows(int rows);

    void setSelChangeHandler(std::function<void()> h) { selChange_ = std::move(h); }
    void setCloseUpHandler(std::function<void()> h) { closeUp_ = std::move(h); }

    // Toolkit side.
    void notifySelChange() {
        if (selChange_) selChange_();
    }
    void notifyCloseUp() {
        if (closeUp_) closeUp_();
    }

protected:
    zComboBox(zFormDialog* dialog, int id) : zControl(dialog, id) {}
    zComboBox(zWindow* parent, int id, QWidget* made) : zControl(parent, id, made) {}

private:
    std::function<void()> selChange_, closeUp_;
};

class zComboBoxStatic : public zComboBox {
public:
    // On a dialog's drop-down list; `bound` receives the selection on
    // store and is selected on load (null: not bound).
    zComboBoxStatic(zFormDialog* dialog, int id, int* bound = nullptr);
    // A new drop-down list on `parent`, width pixels wide.
    zComboBoxStatic(zWindow* parent, int id, int width, const zFont* font = nullptr);
    void load() override;
    void store() override;

private:
    int* bound_ = nullptr;
};

class zComboBoxFull : public zComboBox {
public:
    // On a dialog's editable box; `bound` is the text it keeps (its stored
    // text), or null.
    zComboBoxFull(zFormDialog* dialog, int id, std::string* bound = nullptr);
    // The text in the edit field (UTF-8 as shown).
    std::string editText() const;
    void setEditText(const std::string& text);
    // Called after each edit the user makes, before anything else sees it.
    void setEditUpdateHandler(std::function<void()> h) { editUpdate_ = std::move(h); }
    // The stored text: load shows it, store copies the edit text into it.
    void load() override;
    void store() override;
    std::string* boundText() const { return bound_; }

    void notifyEditUpdate() {
        if (editUpdate_) editUpdate_();
    }

private:
    std::string* bound_;
    std::function<void()> editUpdate_;
};


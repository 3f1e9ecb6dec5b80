// The number box: an editable combo box that edits a double through an
// edit picture ("9" a digit, a quoted character itself). It validates as
// the user types: a partly typed number that can still complete the
// picture stays, a keystroke that breaks it is undone. And the number test
// of the dialogs that read numbers from edit fields.
#pragma once

#include <functional>
#include <string>

#include "platform/qt/zcombobox.h"

// 1 when the text reads as a decimal number: an optional sign, then digits,
// at most one point (before any exponent letter) and at most one exponent
// letter E or e, which may be followed directly by a sign. Digits are not
// required: "", "+", "." and "e" pass.
int isNumberText(const std::string& text);

// Whether a text is a beginning of a text the picture accepts.
bool pictureAccepts(const std::string& picture, const std::string& text);

class qDoubleComboBox : public zComboBoxFull {
public:
    static constexpr const char* kDefaultPicture = "9999999999999'.'9999999999999";
    // bound: the double it edits (may be null); picture null: the default.
    qDoubleComboBox(zFormDialog* dialog, int id, double* bound, const char* picture, int flags);

    // Called with the event code after each accepted edit and selection.
    void setChangeHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }
    const std::string& text() const { return text_; }
    const std::string& picture() const { return picture_; }

    // The value as text (6 significant digits, as a stream writes a
    // double), then shown.
    void load() override;
    // The text as a double (its leading number; 0 when none).
    void store() override;

private:
    void editUpdate();
    void selectionChanged();

    double* bound_;
    std::string text_;
    std::string picture_;
    std::function<void(int)> handler_;
};

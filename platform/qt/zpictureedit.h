// zPictureEdit: a one-line edit of a form dialog that takes only texts
// fitting its picture; a keystroke that would break the picture is refused.
//
// A picture is a row of elements, each standing for one character:
//   #        a digit
//   [...]    one character of the set: characters, ranges such as 0-9, and
//            quoted characters such as '-'
//   'c'      the character c itself
//   c        any other character: itself
// An element followed by (n) stands for up to n such characters. Every
// element may be left out, so "##" takes "", "7" and "42", "##.##" takes
// "1.5" and "12.25", and "[0-9'-'.][0-9.](5)" takes "-1.50" and "1.5.2"
// (the dialogs check what a picture cannot, such as a second point).
#pragma once

#include <functional>
#include <string>

#include "platform/qt/zformdialog.h"

// Whether the whole text fits the picture.
bool zPictureFits(const std::string& picture, const std::string& text);

class zPictureEdit : public zEditLine {
public:
    // On the dialog's edit `id`; bound: the string it edits, or null.
    zPictureEdit(zFormDialog* dialog, int id, const std::string& picture, std::string* bound = nullptr);
    ~zPictureEdit() override;
    const std::string& picture() const { return picture_; }
    // Called after each edit the user makes (not after a text set by a
    // call).
    void setEditHandler(std::function<void()> h) { edited_ = std::move(h); }

    // Toolkit side.
    void notifyEdited() {
        if (edited_) edited_();
    }

private:
    std::string picture_;
    std::function<void()> edited_;
};

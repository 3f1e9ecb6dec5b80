// The Go to Line (resource 4114) and Go to Page (4115) dialogs: one edit
// line for a number, read by the caller after OK. `decimalTextValue` is the
// reading the callers share (and the Print dialog's page texts).
#pragma once

#include <memory>
#include <string>

#include "platform/qt/zformdialog.h"
#include "ui/qformdialog.h"

// The decimal number a text starts with (blanks, then an optional sign and
// digits); 0 when it starts with none. Values beyond the int range are
// clamped to it.
int decimalTextValue(const std::string& text);

class qGotoLineDlg : public qFormDialog {
public:
    enum : int { kLine = 120 };
    // Over the parent (null: the main frame) with the edit preset (null:
    // empty). With run set the dialog runs at once.
    qGotoLineDlg(zWindow* parent, const char* preset, bool run = true);
    ~qGotoLineDlg() override;
    int run();
    bool ok() const { return result_ == zIDOK; }
    int result() const { return result_; }
    // The typed text, and its number.
    const std::string& text() const { return text_; }
    int number() const { return decimalTextValue(text_); }
    // The view row to go to: number - 1 when the number lies in 1 to the
    // shown rows, else -1 (nothing to do).
    int row(int shownRows) const;

    zEditLine* edit() const { return edit_.get(); }

private:
    std::string text_;
    std::unique_ptr<zEditLine> edit_;
    int result_ = 0;
};

class qGotoPageDlg : public qFormDialog {
public:
    enum : int { kPage = 121 };
    qGotoPageDlg(zWindow* parent, const char* preset, bool run = true);
    ~qGotoPageDlg() override;
    int run();
    bool ok() const { return result_ == zIDOK; }
    int result() const { return result_; }
    const std::string& text() const { return text_; }
    int number() const { return decimalTextValue(text_); }

    zEditLine* edit() const { return edit_.get(); }

private:
    std::string text_;
    std::unique_ptr<zEditLine> edit_;
    int result_ = 0;
};

const zDlgResource& qGotoLineDialogResource();
const zDlgResource& qGotoPageDialogResource();

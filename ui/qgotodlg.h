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

// The two dialogs' common form: the edit preset, its whole text selected.
class qGotoDlg : public qFormDialog {
public:
    ~qGotoDlg() override;
    // Runs modally; answers the end code.
    int run() { return runCentred(); }
    bool ok() const { return modalResult() == zIDOK; }
    // The typed text (after OK; the preset before), and its number.
    const std::string& text() const { return text_; }
    int number() const { return decimalTextValue(text_); }
    zEditLine* edit() const { return edit_.get(); }

protected:
    // Over the parent (null: the main frame) with the edit preset (null:
    // empty). With run set the dialog runs at once.
    qGotoDlg(zWindow* parent, const zDlgResource& resource, int editId, const char* preset, bool run);

private:
    std::string text_;
    std::unique_ptr<zEditLine> edit_;
};

class qGotoLineDlg : public qGotoDlg {
public:
    enum : int { kLine = 120 };
    qGotoLineDlg(zWindow* parent, const char* preset, bool run = true);
    // The view row to go to: number - 1 when the number lies in 1 to the
    // shown rows, else -1 (nothing to do).
    int row(int shownRows) const;
};

class qGotoPageDlg : public qGotoDlg {
public:
    enum : int { kPage = 121 };
    qGotoPageDlg(zWindow* parent, const char* preset, bool run = true);
};

const zDlgResource& qGotoLineDialogResource();
const zDlgResource& qGotoPageDialogResource();

// The Date dialog of Insert Date (resource 4120, "Date"): today's date in
// every format in a list, and whether it goes into the document as text or
// as a date field that always shows the day it is drawn on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/qt/zcombobox.h"
#include "platform/qt/zformdialog.h"
#include "ui/qformdialog.h"

class qDateDlg : public qFormDialog {
public:
    enum : int { kList = 100, kAsText = 101, kAsField = 102 };
    // Over the parent (null: the main frame) with the date texts in list
    // order; with run set the dialog runs at once.
    qDateDlg(zWindow* parent, const std::vector<std::string>& texts, bool run = true);
    ~qDateDlg() override;
    // Runs modally, centred on the screen; answers the end code.
    int run() { return runCentred(); }
    bool ok() const { return modalResult() == zIDOK; }
    // Whether both controls were made.
    bool built() const { return list_ && radios_ && list_->widget() && radios_->hasButtons(); }
    // The selected entry + 1 with "As &Field", its complement -(entry + 1)
    // with "As &Text".
    int choice() const { return checked == kAsField ? selected + 1 : ~selected; }

    int selected = 0;
    int checked = kAsText;

private:
    std::unique_ptr<zListBox> list_;
    std::unique_ptr<zRadioGroup> radios_;
};

const zDlgResource& qDateDialogResource();

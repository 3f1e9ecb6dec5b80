// The Date dialog: a list of date texts and the text-or-field choice.
#include "ui/qdatedlg.h"

// Binds a list and two radio buttons to selected and checked, which choice() folds into one signed
// number: entry 2 gives 3 as a field and -3 as text.
const zDlgResource& qDateDialogResource() {
    static const zDlgResource r{4120, "Date", {
        {qDateDlg::kList, zCtlKind::ListBox, "", 0, 0, 3, 1, 0, 180, 120},
        {qDateDlg::kAsText, zCtlKind::RadioButton, "As &Text", 3, 0},
        {qDateDlg::kAsField, zCtlKind::RadioButton, "As &Field", 4, 0},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 1},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 1},
    }};
    return r;
}

qDateDlg::qDateDlg(zWindow* parent, const std::vector<std::string>& texts, bool runNow)
    : qFormDialog(parent, qDateDialogResource()) {
    list_ = std::make_unique<zListBox>(this, kList, &selected);
    radios_ = std::make_unique<zRadioGroup>(this, kAsText, kAsField, &checked);
    // Nothing below may touch list_ without this test; the constructor then returns without
    // running the dialog.
    if (!built()) return;
    list_->addStrings(texts);
    list_->setFocus();
    loadData();
    if (runNow) run();
}

qDateDlg::~qDateDlg() = default;

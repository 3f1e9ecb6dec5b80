// Paste Special: one list of the formats present, the first selected.
#include "ui/qpastedlg.h"

#include <algorithm>

// Fills the list once, in the constructor, and keeps formats_ parallel to its rows so that a row
// number can be turned back into a format number. The list box is bound to selected_, and choice()
// uses that row as an index into formats_, answering -1 when it lies outside.
const zDlgResource& qPasteSpecialDialogResource() {
    static const zDlgResource r{4121, "Paste Special", {
        {0, zCtlKind::Label, "Select Format:", 0, 0, 1, 2},
        {qPasteSpecialDlg::kList, zCtlKind::ListBox, "", 1, 0, 1, 2, 0, 200, 90},
        {zIDOK, zCtlKind::DefPushButton, "OK", 2, 0},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 2, 1},
    }};
    return r;
}

qPasteSpecialDlg::qPasteSpecialDlg(zWindow* parent, const std::string& formatName, const std::vector<int>& present,
                                   bool runNow)
    : qFormDialog(parent, qPasteSpecialDialogResource()) {
    list_ = std::make_unique<zListBox>(this, kList, &selected_);
    static const char* const names[] = {nullptr, "Unformatted Text", "Picture", "Bitmap"};
    // Walking the numbers 0 to 3 rather than present fixes the order and drops duplicates and
    // unknown numbers: present {3, 1, 3} gives formats_ {1, 3}, so row 1 means format 3.
    for (int format = 0; format < 4; ++format) {
        if (std::find(present.begin(), present.end(), format) == present.end()) continue;
        formats_.push_back(format);
        list_->addString(format == 0 ? formatName : names[format]);
    }
    selected_ = formats_.empty() ? -1 : 0;
    loadData();
    list_->setDoubleClickHandler([this] { onOK(); });
    list_->setFocus();
    if (runNow) run();
}

qPasteSpecialDlg::~qPasteSpecialDlg() = default;

int qPasteSpecialDlg::choice() const {
    return selected_ >= 0 && selected_ < int(formats_.size()) ? formats_[std::size_t(selected_)] : -1;
}

// The Paste Special dialog (resource 4121): the clipboard formats a paste
// may take, listed in a fixed order and only when present; OK (or a double
// click on a line) chooses one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/qt/zformdialog.h"
#include "ui/qformdialog.h"

class qPasteSpecialDlg : public qFormDialog {
public:
    enum : int { kList = 100 };
    // The formats: 0 the document's own (shown under formatName), 1
    // "Unformatted Text", 2 "Picture", 3 "Bitmap"; `present` lists those on
    // the clipboard. With run set the dialog runs at once.
    qPasteSpecialDlg(zWindow* parent, const std::string& formatName, const std::vector<int>& present,
                     bool run = true);
    ~qPasteSpecialDlg() override;
    int run() { return runCentred(); }
    bool ok() const { return modalResult() == zIDOK; }
    // The chosen format (0-3) after OK; -1 when none was chosen.
    int choice() const;
    zListBox* list() const { return list_.get(); }
    // The line each format stands in, in order.
    const std::vector<int>& formats() const { return formats_; }

private:
    std::vector<int> formats_;
    int selected_ = -1;
    std::unique_ptr<zListBox> list_;
};

const zDlgResource& qPasteSpecialDialogResource();

// The Print dialog in its two forms: form 0 (resource 4106) for the text of
// a program editor, with the range All or Selection; form 1 (4107) for a
// document, with All, Current page or Pages From-To. Both show the
// printer's name and offer Setup. The print manager reads the results.
#pragma once

#include <memory>
#include <string>

#include "platform/qt/zformdialog.h"
#include "ui/qformdialog.h"

class qPrintManager;

class qPrintDlg : public qFormDialog {
public:
    enum : int {
        kPrinter = 101, kAll = 102, kSelection = 103, kCurrentPage = 104, kPages = 105, kFrom = 106, kTo = 107,
        kSetup = 112, kRangeBox = 201,
    };
    enum : int { kEditorForm = 0, kDocumentForm = 1 };
    // Over the parent (null: the main frame). Only a manager with a ready
    // printer fills and runs the dialog; title null keeps "Print". With
    // run set it runs at once.
    qPrintDlg(zWindow* parent, qPrintManager* manager, int form, const char* title, bool run = true);
    ~qPrintDlg() override;

    // Runs modally when the dialog could be built; answers the end code
    // (0 when it could not).
    int run();
    // Closed with OK.
    bool ok() const { return modalResult() == zIDOK; }
    // Built: the range buttons and Setup exist (a ready printer).
    bool built() const { return built_; }

    // The checked range button's id, and the page texts (form 1).
    int range = kAll;
    std::string fromText, toText;

    int onSetup();
    int onAllOrCurrent();
    int onPages();
    int onPageEditFocus();

    int form() const { return form_; }
    zRadioGroup* rangeGroup() const { return range_.get(); }

private:
    qPrintManager* manager_;
    int form_;
    bool built_ = false;
    std::unique_ptr<zStaticText> printer_;
    std::unique_ptr<zRadioGroup> range_;
    std::unique_ptr<zEditLine> from_, to_;
    std::unique_ptr<zPushButton> setup_;
};

const zDlgResource& qPrintDialogResource(int form);

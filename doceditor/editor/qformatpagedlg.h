// The Page Format dialog (resource 4124, "Page Format"): page width and
// height or the printer's page, the four margins, the header and footer
// distances from the page edge with their odd/even and first-page options,
// and the widow and orphan options. Lengths show and are typed in
// centimetres, or inches with the document's inch setting; the dialog
// hands back millimetres, and a length left untouched comes back exactly
// as it was given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/qt/zformdialog.h"
#include "platform/qt/zpictureedit.h"
#include "ui/qformdialog.h"

class qFormatPageDlg : public qFormDialog {
public:
    enum : int {
        kWidth = 100, kHeight = 101, kPrinterPage = 102, kTop = 103, kBottom = 104, kLeft = 105, kRight = 106,
        kOddEvenHeader = 107, kFirstPageHeader = 108, kHeaderDistance = 109, kOddEvenFooter = 110,
        kFirstPageFooter = 111, kFooterDistance = 112, kAvoidWidows = 113, kAvoidOrphans = 114,
    };
    static constexpr const char* kLengthPicture = "##.##";

    // The values the dialog opens with (lengths in mm); printer: whether a
    // printer is set up. With run set the dialog runs at once.
    struct Values {
        int usePrinterPage = 0;
        double width = 210, height = 297;
        double left = 0, top = 0, right = 0, bottom = 0;
        double printerWidth = 210, printerHeight = 297;
        double headerDistance = 0;
        int oddEvenHeader = 0, firstPageHeader = 0;
        double footerDistance = 0;
        int oddEvenFooter = 0, firstPageFooter = 0;
        int avoidWidows = 0, avoidOrphans = 0;
        bool useInches = false;
        bool printer = false;
    };
    qFormatPageDlg(zWindow* parent, const Values& values, bool run = true);
    ~qFormatPageDlg() override;

    int run();
    bool ok() const { return modalResult() == zIDOK; }
    bool built() const { return built_; }
    bool validate();
    void onOK() override;
    void onPrinterPage();

    // While the dialog runs in display units; after OK in mm.
    double paperWidth = 0, paperHeight = 0;
    double topMargin = 0, bottomMargin = 0, leftMargin = 0, rightMargin = 0;
    double headerDistance = 0, footerDistance = 0;
    double printerWidth = 0, printerHeight = 0;  // display units
    int32_t usePrinterPage = 0;
    int32_t oddEvenHeader = 0, firstPageHeader = 0, oddEvenFooter = 0, firstPageFooter = 0;
    int32_t avoidWidows = 0, avoidOrphans = 0;
    double minExtent = 2.5, maxExtent = 100;

    zPictureEdit* edit(int id) const;
    zCheckBox* checkBox(int id) const;

private:
    static constexpr int kLengths = 8;
    void takeResults();

    bool built_ = false;
    bool inches_ = false;
    std::string texts_[kLengths];
    double entryMm_[kLengths] = {};     // the exact lengths given
    double entryShown_[kLengths] = {};  // what their edits read on entry
    std::unique_ptr<zPictureEdit> edits_[kLengths];
    std::unique_ptr<zPushButton> okButton_;
    std::unique_ptr<zCheckBox> printerBox_, oddEvenHeaderBox_, firstHeaderBox_, oddEvenFooterBox_, firstFooterBox_,
        widowsBox_, orphansBox_;
};

const zDlgResource& qFormatPageDialogResource();

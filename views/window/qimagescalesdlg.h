// The Scales dialog of an image (resource 4142, "Scales"): the X and Y
// scales (automatic or From, To, By typed or proposed, sub-divisions) and
// the image scale, the value range spread over the colour levels. It works
// on the records it is given - the Image dialog's working copy's - and
// writes them only after OK. In RGB mode the image scale shows 0 and 65535
// and is not the user's to change.
//
// Its two "All" buttons accept or abandon the Image dialog in one press;
// the caller reads the All result afterwards.
#pragma once

#include <memory>
#include <string>

#include "platform/qt/zformdialog.h"
#include "platform/qt/zpictureedit.h"
#include "ui/qformdialog.h"

class qImage;
struct qGraphScale;

class qImageScalesDlg : public qFormDialog {
public:
    enum : int {
        kXAutomatic = 101, kXFrom = 102, kXTo = 103, kXBy = 104, kXSubDivisions = 105, kXAutoBy = 106,
        kYAutomatic = 111, kYFrom = 112, kYTo = 113, kYBy = 114, kYSubDivisions = 115, kYAutoBy = 116,
        kValueAutomatic = 121, kValueFrom = 122, kValueTo = 123,
        kAllOk = 198, kAllCancel = 199,
    };

    // Builds the dialog over the image's three scales and, with run set,
    // runs it; result receives 1 (All beside OK), -1 (All beside Cancel) or 0.
    qImageScalesDlg(zWindow* parent, qImage& image, qGraphScale& xScale, qGraphScale& yScale,
                    qGraphScale& valueScale, int& result, bool run = true);
    ~qImageScalesDlg() override;

    int run();
    // The number checks of OK: false, with a message, keeps the dialog.
    bool validate();
    void onOK() override;
    void onCancel() override;
    void onAllOk();
    void onAllCancel();

    // side 0 X, 1 Y, 2 value; which 0 From, 1 To, 2 By, 3 sub-divisions.
    zPictureEdit* edit(int side, int which) const;
    zCheckBox* automaticBox(int side) const;
    zCheckBox* autoByBox(int side) const;

private:
    struct Side;
    void onAutomatic(int side);
    void onAutoBy(int side);
    void onRangeEdited(int side, bool by);
    void store(int side);

    qImage& image_;
    int& result_;
    int all_ = 0;
    bool rgb_ = false;
    bool reacting_ = false;
    bool built_ = false;
    std::unique_ptr<Side> sides_[3];
    std::unique_ptr<zPushButton> allOk_, allCancel_;
};

const zDlgResource& qImageScalesDialogResource();

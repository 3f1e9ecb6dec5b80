// The Picture dialog (resource 4171, "Picture"): the picture's file and
// kind, its printed width and height in the document's units (centimetres
// or inches, two decimals, 0.01 to 100 cm or 40 in), Original Size and,
// for a playable sequence, Play. It never touches the picture: the caller
// (qPicture::editInDialog) takes the sizes after OK.
#pragma once

#include <memory>
#include <string>

#include "platform/qt/zformdialog.h"
#include "platform/qt/zpictureedit.h"
#include "ui/qformdialog.h"

class qPicture;

class qPictureEditDlg : public qFormDialog {
public:
    enum : int { kLabel = 100, kWidth = 101, kHeight = 102, kOriginal = 104, kPlay = 105 };

    // Builds the dialog over the picture; runs it at once when run is set.
    qPictureEditDlg(zWindow* parent, qPicture* picture, bool inches, bool run = true);
    ~qPictureEditDlg() override;

    int run();
    bool ok() const { return modalResult() == zIDOK; }
    bool play() const { return play_ != 0; }
    // After OK: the sizes in mm (a field left as it opened keeps the
    // picture's exact size).
    double widthMm() const { return widthMm_; }
    double heightMm() const { return heightMm_; }
    double minimum() const { return 0.01; }
    double maximum() const { return inches_ ? 40.0 : 100.0; }

    void onOriginalSize();
    void onPlay();
    void onOK() override;

private:
    qPicture* picture_;
    bool inches_;
    double factor_;
    double widthShown_ = 0, heightShown_ = 0;  // the values the fields opened with
    double widthMm_ = 0, heightMm_ = 0;
    int play_ = 0;
    std::string widthText_, heightText_;
    std::unique_ptr<zStaticText> label_;
    std::unique_ptr<zPictureEdit> widthEdit_, heightEdit_;
    std::unique_ptr<zPushButton> original_, playButton_;
};

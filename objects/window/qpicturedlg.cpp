// The Picture dialog and the picture's editInDialog (see qpicturedlg.h).
#include "objects/window/qpicturedlg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "docmodel/qdocinfo.h"
#include "foundation/qmessage.h"
#include "foundation/qstream.h"
#include "objects/window/qpicture.h"

namespace {

// Lets the user edit a picture's printed size and hands the result back in millimetres. The
// constructor turns the size into two-decimal text and remembers the numbers shown; the edits work
// on that text, and onOK reads it, checks the range and converts it back. editInDialog runs the
// dialog and changes the picture only after OK, so Cancel leaves it as it was.
const zDlgResource kPictureDialog{
    4171,
    "Picture",
    {
        {qPictureEditDlg::kLabel, zCtlKind::Label, "", 0, 0, 1, 3},
        {-1, zCtlKind::Label, "&Width:", 1, 0},
        {qPictureEditDlg::kWidth, zCtlKind::Edit, "", 1, 1, 1, 1, 0, 70},
        {-1, zCtlKind::Label, "&Height:", 2, 0},
        {qPictureEditDlg::kHeight, zCtlKind::Edit, "", 2, 1, 1, 1, 0, 70},
        {qPictureEditDlg::kOriginal, zCtlKind::PushButton, "&Original Size", 3, 0, 1, 2},
        {qPictureEditDlg::kPlay, zCtlKind::PushButton, "&Play", 3, 2},
        {zIDOK, zCtlKind::DefPushButton, "OK", 1, 2},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 2, 2},
    },
};

// Two decimals take 100.00: the largest centimetre size has three digits.
constexpr const char* kSizePicture = "###.##";

// snprintf and the atof that reads the text back follow the same C locale, so the decimal sign
// agrees both ways.
std::string pictureTwoDecimals(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

}  // namespace

qPictureEditDlg::qPictureEditDlg(zWindow* parent, qPicture* picture, bool inches, bool runNow)
    : qFormDialog(parent, kPictureDialog), picture_(picture), inches_(inches) {
    factor_ = inches_ ? 0.03937007874015748 : 0.1;
    // Adding 0.0049 before rounding to two decimals in effect rounds up: 25.41 mm is 2.541 cm and
    // shows as 2.55, while an exact 2.54 stays 2.54.
    widthText_ = pictureTwoDecimals(picture_->width() * factor_ + 0.0049);
    heightText_ = pictureTwoDecimals(picture_->height() * factor_ + 0.0049);
    widthShown_ = std::atof(widthText_.c_str());
    heightShown_ = std::atof(heightText_.c_str());
    label_ = std::make_unique<zStaticText>(this, kLabel);
    // Each edit gets the address of its text member. The texts are filled first and, being
    // declared before the edits, are destroyed after them.
    widthEdit_ = std::make_unique<zPictureEdit>(this, kWidth, kSizePicture, &widthText_);
    heightEdit_ = std::make_unique<zPictureEdit>(this, kHeight, kSizePicture, &heightText_);
    original_ = std::make_unique<zPushButton>(this, kOriginal);
    playButton_ = std::make_unique<zPushButton>(this, kPlay);
    label_->setStaticText(picture_->path +
                          (picture_->kind == qPicture::RECORDING ? " [Metafile]" : " [Bitmap]"));
    original_->setClickHandler([this] { onOriginalSize(); });
    if (picture_->isPlayable()) {
        playButton_->setClickHandler([this] { onPlay(); });
    } else {
        playButton_->hide();
        playButton_->enable(false);
    }
    layoutNow();
    loadData();
    centerOnScreen();
    if (runNow) run();
}

qPictureEditDlg::~qPictureEditDlg() = default;

int qPictureEditDlg::run() { return runCentred(); }

void qPictureEditDlg::onOriginalSize() {
    double w = 0, h = 0;
    if (!picture_->naturalSize(w, h)) return;
    // widthShown_ stays as it was: a natural size with the same text still counts as an untouched
    // field in onOK.
    widthText_ = pictureTwoDecimals(w * factor_ + 0.0049);
    heightText_ = pictureTwoDecimals(h * factor_ + 0.0049);
    widthEdit_->load();
    heightEdit_->load();
}

void qPictureEditDlg::onPlay() {
    play_ = 1;
    onOK();
}

void qPictureEditDlg::onOK() {
    storeData();
    const double w = std::atof(widthText_.c_str()), h = std::atof(heightText_.c_str());
    const double low = minimum(), high = maximum();
    struct Check {
        double value;
        const char* name;
        zPictureEdit* edit;
    } checks[2] = {{w, "'Width'", widthEdit_.get()}, {h, "'Height'", heightEdit_.get()}};
    for (const Check& c : checks) {
        // The slack is under half a hundredth, so it forgives binary rounding only: 100.00 cm
        // passes, 100.01 and 0.00 fail. The dialog then stays open with the focus in the first
        // failing field.
        if (c.value < low - 0.0049 || c.value > high + 0.0049) {
            qMessage message;
            showRealRangeWarning(message, c.name, "Picture", low, high, this);
            c.edit->setFocus();
            return;
        }
    }
    const double back = inches_ ? 25.4 : 10.0;
    // Text equal to the opening value keeps the exact size; 25.41 mm shown as 2.55 would otherwise
    // come back as 25.5.
    widthMm_ = w == widthShown_ ? picture_->width() : w * back;
    heightMm_ = h == heightShown_ ? picture_->height() : h * back;
    endDialog(zIDOK);
}

int qPicture::editInDialog(zWindow* parent, qTape&, qTape&, qExModule*, int) {
    qPictureEditDlg dlg(parent, this, info_ && info_->useInches, false);
    dlg.run();
    if (!dlg.ok()) return 0;
    // An exact compare is enough, because an untouched field returns the very same double.
    if (dlg.widthMm() != width_ || dlg.heightMm() != height_) {
        // The locks of setWidth and setHeight are the user's drags' alone.
        width_ = dlg.widthMm();
        height_ = dlg.heightMm();
        dropCache();
    }
    if (dlg.play()) startSequence();
    return 1;
}

// Help About: the picture, the name and version, OK and the unseen second
// button.
#include "shell/qaboutdlg.h"

#include "foundation/qversion.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zframestate.h"
#include "platform/qt/zresource.h"

const zDlgResource& qAboutDialogResource() {
    static const zDlgResource r{4102, "About Tavoret", {
        {qAboutDlg::kPicture, zCtlKind::Frame, "", 0, 0, 3, 1, 0, qAboutDlg::kPictureSize, qAboutDlg::kPictureSize},
        {qAboutDlg::kProduct, zCtlKind::Label, qProductName, 0, 1},
        // Wide enough for the caption over a short version text.
        {qAboutDlg::kVersion, zCtlKind::Label, qProductVersionText(), 1, 1, 1, 1, 0, qAboutDlg::kTextWidth},
        {zIDOK, zCtlKind::DefPushButton, "OK", 2, 1},
        {zIDCANCEL, zCtlKind::PushButton, "", 2, 2},
    }};
    return r;
}

qBitmapPane::qBitmapPane(zWindow* parent, int id, int bitmapNumber) : zPane(parent, 0, id) {
    setBackgroundColor(zApp::instance().sysColor(zCOLOR_BTNFACE));
    if (zHasBitmapResource(bitmapNumber)) bitmap_ = zLoadBitmapResource(bitmapNumber);
}

qBitmapPane::~qBitmapPane() = default;

int qBitmapPane::draw(const zRect&) {
    zDisplay& d = display();
    d.acquire();
    d.fillRect(clientRect(), backgroundColor());
    if (bitmap_.width() > 0) d.drawBitmap(0, 0, bitmap_);
    d.release();
    return 1;
}

qAboutDlg::qAboutDlg(zWindow* parent, bool runNow) : qFormDialog(parent, qAboutDialogResource()) {
    zSetIconResource(*this, kIcon);
    picture_ = std::make_unique<qBitmapPane>(this, kPicture, kBitmap);
    picture_->resize(kPictureSize, kPictureSize);
    replaceControl(kPicture, picture_.get());
    // The second button takes no room and is never seen: it is there for
    // Esc.
    hidden_ = std::make_unique<zPushButton>(this, zIDCANCEL);
    hidden_->resize(0, 0);
    hidden_->hide();
    layoutNow();
    picture_->show();
    if (runNow) run();
}

qAboutDlg::~qAboutDlg() {
    // The picture's widget went into the dialog's grid: it goes first.
    picture_.reset();
}

// Both buttons (and Esc, which is the second) end the box the same way.
void qAboutDlg::onButton() { endDialog(1); }

void qAboutDlg::onOK() { onButton(); }

void qAboutDlg::onCancel() { onButton(); }

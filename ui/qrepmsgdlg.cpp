// The confirmation box: three answer buttons and the activation rule that
// tells the caller the user came back to the box from the text.
#include "ui/qrepmsgdlg.h"

const zDlgResource& qRepMsgDialogResource() {
    static const zDlgResource r{4113, "Replace this occurrence?", {
        {qRepMsgDlg::kYes, zCtlKind::DefPushButton, "&Yes", 0, 0},
        {qRepMsgDlg::kNo, zCtlKind::PushButton, "&No", 0, 1},
        {qRepMsgDlg::kStop, zCtlKind::PushButton, "&Stop", 0, 2},
    }};
    return r;
}

qRepMsgDlg::qRepMsgDlg(zWindow* parent) : qFormDialog(parent, qRepMsgDialogResource(), zDLG_MODELESS) {
    yes_ = std::make_unique<zPushButton>(this, kYes);
    no_ = std::make_unique<zPushButton>(this, kNo);
    stop_ = std::make_unique<zPushButton>(this, kStop);
    yes_->setClickHandler([this] { onYes(); });
    no_->setClickHandler([this] { onNo(); });
    // Stop is the Cancel button: the dialog base sends its click to onCancel.
    placeAtMainBottom();
}

qRepMsgDlg::~qRepMsgDlg() = default;

void qRepMsgDlg::onYes() {
    yes = 1;
    no = stop = 0;
}
void qRepMsgDlg::onNo() {
    no = 1;
    yes = stop = 0;
}
void qRepMsgDlg::onStop() {
    stop = 1;
    yes = no = 0;
}

void qRepMsgDlg::onActivate(bool nowActive) {
    // The first activation is the box being shown, not the user coming
    // back to it: counting it would make the caller skip the occurrence the
    // box was shown for.
    reactivated = (nowActive && !active && everActive_) ? 1 : 0;
    if (nowActive) everActive_ = true;
    active = nowActive ? 1 : 0;
    if (yes_) yes_->enable(nowActive);
    if (no_) no_->enable(nowActive);
    setText(nowActive ? "Replace this occurrence?" : "Replacing");
}

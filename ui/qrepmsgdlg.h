// The replace confirmation box "Replace this occurrence?" (resource 4113):
// a modeless box over the bottom of the main window that a confirmed
// replace keeps open while it walks through the occurrences. The box only
// records the answers; the caller reads them at its idle moments.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/qt/zformdialog.h"
#include "ui/qformdialog.h"

class qRepMsgDlg : public qFormDialog {
public:
    enum : int { kYes = 110, kNo = 111, kStop = zIDCANCEL };
    // Built over the parent (null: the main frame), placed at the bottom
    // centre of the main window, not shown yet.
    explicit qRepMsgDlg(zWindow* parent);
    ~qRepMsgDlg() override;

    // The answers: each button sets its own flag and clears the other two.
    int32_t yes = 0, no = 0, stop = 0;
    // The box became active again after another window had been active.
    int32_t reactivated = 0;
    int32_t active = 0;
    // The box has been the active window (the user has been in it).
    bool wasActive() const { return everActive_; }

    void onYes();
    void onNo();
    void onStop();
    // Stop, Escape and the close box answer Stop; the box stays open until
    // its owner deletes it.
    void onCancel() override { onStop(); }
    // Active: Yes and No enabled, caption "Replace this occurrence?";
    // inactive: both disabled, caption "Replacing".
    void onActivate(bool nowActive) override;

    zPushButton* yesButton() const { return yes_.get(); }
    zPushButton* noButton() const { return no_.get(); }
    zPushButton* stopButton() const { return stop_.get(); }

private:
    std::unique_ptr<zPushButton> yes_, no_, stop_;
    bool everActive_ = false;
};

const zDlgResource& qRepMsgDialogResource();

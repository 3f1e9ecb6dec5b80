// The progress box of a print job (resource 4109, "Printing"): the
// document's title, the number of the page being printed (plus an offset
// the caller gives) and Cancel, which aborts the job.
#pragma once

#include <memory>
#include <string>

#include "platform/qt/zformdialog.h"
#include "ui/qformdialog.h"

class zPrintJob;

class qPrintStatusDlg : public qFormDialog {
public:
    enum : int { kTitle = 101, kPage = 102, kCancel = zIDCANCEL };
    // Built over the parent (null: the main frame) from the resource
    // (4109), centred on the screen and shown.
    qPrintStatusDlg(zWindow* parent, int resource, const std::string& title, int pageOffset);
    ~qPrintStatusDlg() override;

    // Shows page n as n + the page offset.
    void showPage(int n);
    // Cancel: aborts the attached job, or closes the box when there is
    // none. Answers 1.
    int cancel();
    void onCancel() override { cancel(); }

    void attachJob(zPrintJob* job) { job_ = job; }
    zPrintJob* job() const { return job_; }
    int pageOffset() const { return pageOffset_; }
    std::string titleText() const { return title_ ? title_->getText() : std::string(); }
    std::string pageText() const { return page_ ? page_->getText() : std::string(); }
    zPushButton* cancelButton() const { return cancel_.get(); }
    // The button and both texts exist.
    bool built() const { return built_; }

private:
    std::unique_ptr<zPushButton> cancel_;
    std::unique_ptr<zStaticText> title_, page_;
    zPrintJob* job_ = nullptr;
    int pageOffset_ = 0;
    bool built_ = false;
};

const zDlgResource& qPrintStatusDialogResource();

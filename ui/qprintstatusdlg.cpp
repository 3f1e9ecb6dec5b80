// The print progress box.
#include "ui/qprintstatusdlg.h"

#include "platform/qt/zapp.h"
#include "platform/qt/zprintjob.h"

// Shows how far a print job has come and passes Cancel on to it. qPrintManager::printOn checks
// built(), attaches the job, feeds showPage and runs the box modally; when the job is over, its
// callback detaches it and ends the dialog. The box does not own the job.
const zDlgResource& qPrintStatusDialogResource() {
    static const zDlgResource r{4109, "Printing", {
        {0, zCtlKind::Label, "Printing", 0, 0},
        {qPrintStatusDlg::kTitle, zCtlKind::Label, "", 0, 1, 1, 1, 0, 200},
        {0, zCtlKind::Label, "Page:", 1, 0},
        {qPrintStatusDlg::kPage, zCtlKind::Label, "", 1, 1},
        {qPrintStatusDlg::kCancel, zCtlKind::DefPushButton, "Cancel", 2, 0, 1, 2},
    }};
    return r;
}

qPrintStatusDlg::qPrintStatusDlg(zWindow* parent, int, const std::string& title, int pageOffset)
    : qFormDialog(parent, qPrintStatusDialogResource()) {
    cancel_ = std::make_unique<zPushButton>(this, kCancel);
    title_ = std::make_unique<zStaticText>(this, kTitle);
    page_ = std::make_unique<zStaticText>(this, kPage);
    built_ = cancel_->widget() && title_->widget() && page_->widget();
    if (built_) {
        title_->setStaticText(title);
        pageOffset_ = pageOffset;
        // Laid out and shown first: the title's width and the window's
        // frame count in the centring.
        layoutNow();
        show();
        centerOnScreen();
    }
}

qPrintStatusDlg::~qPrintStatusDlg() = default;

void qPrintStatusDlg::showPage(int n) {
    // With an offset of 4, the job's page 1 is shown as 5.
    if (page_) page_->setStaticText(std::to_string(n + pageOffset_));
}

int qPrintStatusDlg::cancel() {
    // With a job attached the box is not closed here: the callback given in printOn ends it once
    // the job is over.
    if (job_) job_->abort();
    else endDialog(zIDCANCEL);
    return 1;
}

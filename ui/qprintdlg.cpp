// The Print dialog: the range buttons bound to the range, the page edits
// to the page texts; clicking into a page edit chooses Pages, choosing All
// or Current page empties them.
#include "ui/qprintdlg.h"

#include "ui/qprintmanager.h"

// Offers one of two layouts and binds its controls to the public fields range, fromText and
// toText, which qPrintManager::runPrintDialog reads once the constructor has returned. The
// controls are made only when the manager has status 0 and a display; otherwise built_ stays false
// and run() answers 0 without running the dialog. The click and focus handlers of the range are
// set only for the document form, the one with page edits.
const zDlgResource& qPrintDialogResource(int form) {
    static const zDlgResource editor{4106, "Print", {
        {0, zCtlKind::Label, "Printer:", 0, 0},
        {qPrintDlg::kPrinter, zCtlKind::Label, "", 0, 1, 1, 1, 0, 200},
        {qPrintDlg::kRangeBox, zCtlKind::GroupBox, "Range", 1, 0, 1, 2},
        {qPrintDlg::kAll, zCtlKind::RadioButton, "&All", 0, 0, 1, 1, qPrintDlg::kRangeBox},
        {qPrintDlg::kSelection, zCtlKind::RadioButton, "&Selection", 1, 0, 1, 1, qPrintDlg::kRangeBox},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 2},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 2},
        {qPrintDlg::kSetup, zCtlKind::PushButton, "&Setup...", 2, 2},
    }};
    static const zDlgResource document{4107, "Print", {
        {0, zCtlKind::Label, "Printer:", 0, 0},
        {qPrintDlg::kPrinter, zCtlKind::Label, "", 0, 1, 1, 1, 0, 200},
        {qPrintDlg::kRangeBox, zCtlKind::GroupBox, "Range", 1, 0, 1, 2},
        {qPrintDlg::kAll, zCtlKind::RadioButton, "&All", 0, 0, 1, 4, qPrintDlg::kRangeBox},
        {qPrintDlg::kCurrentPage, zCtlKind::RadioButton, "&Current page", 1, 0, 1, 4, qPrintDlg::kRangeBox},
        {qPrintDlg::kPages, zCtlKind::RadioButton, "&Pages", 2, 0, 1, 4, qPrintDlg::kRangeBox},
        {0, zCtlKind::Label, "&From:", 3, 0, 1, 1, qPrintDlg::kRangeBox},
        {qPrintDlg::kFrom, zCtlKind::Edit, "", 3, 1, 1, 1, qPrintDlg::kRangeBox, 50},
        {0, zCtlKind::Label, "&To:", 3, 2, 1, 1, qPrintDlg::kRangeBox},
        {qPrintDlg::kTo, zCtlKind::Edit, "", 3, 3, 1, 1, qPrintDlg::kRangeBox, 50},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 2},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 2},
        {qPrintDlg::kSetup, zCtlKind::PushButton, "&Setup...", 2, 2},
    }};
    // Any form other than 1 falls back to the editor layout. The constructor reduces form_ by the
    // same test, so the layout and the controls made for it cannot disagree: form 7 gives resource
    // 4106 and form_ 0.
    return form == qPrintDlg::kDocumentForm ? document : editor;
}

qPrintDlg::qPrintDlg(zWindow* parent, qPrintManager* manager, int form, const char* title, bool runNow)
    : qFormDialog(parent, qPrintDialogResource(form)), manager_(manager), form_(form == kDocumentForm ? 1 : 0) {
    if (manager_ && manager_->status == 0 && manager_->printerDisplay()) {
        printer_ = std::make_unique<zStaticText>(this, kPrinter);
        printer_->setStaticText(manager_->printerDisplay()->deviceName());
        range = kAll;
        if (form_ == kEditorForm) {
            range_ = std::make_unique<zRadioGroup>(this, kAll, kSelection, &range);
        } else {
            from_ = std::make_unique<zEditLine>(this, kFrom, &fromText);
            to_ = std::make_unique<zEditLine>(this, kTo, &toText);
            // The group is given its first and last id, 102 to 105; 103 lies between them although
            // this layout has no Selection button.
            range_ = std::make_unique<zRadioGroup>(this, kAll, kPages, &range);
            range_->setClickHandler(kAll, [this] { onAllOrCurrent(); });
            range_->setClickHandler(kCurrentPage, [this] { onAllOrCurrent(); });
            range_->setClickHandler(kPages, [this] { onPages(); });
            from_->setFocusGainedHandler([this] { onPageEditFocus(); });
            to_->setFocusGainedHandler([this] { onPageEditFocus(); });
        }
        setup_ = std::make_unique<zPushButton>(this, kSetup);
        setup_->setClickHandler([this] { onSetup(); });
        built_ = range_->hasButtons() && setup_->widget();
        if (built_) {
            loadData();
            if (title) setText(title);
            // The first range button holds the focus: a page edit taking
            // it would choose Pages by itself.
            if (range_->widget()) range_->setFocus();
        }
    }
    // When the dialog runs here, the constructor returns only after it has closed, so the caller
    // can ask ok() straight away.
    if (runNow) run();
}

qPrintDlg::~qPrintDlg() = default;

int qPrintDlg::run() {
    return built_ ? runCentred() : 0;
}

int qPrintDlg::onSetup() {
    if (manager_ && manager_->status == 0 && manager_->printerDisplay()) {
        manager_->printerDisplay()->setupDialog(this);
        // The name is read again because the setup dialog may have changed the printer.
        if (printer_) printer_->setStaticText(manager_->printerDisplay()->deviceName());
    }
    return 0;
}

// Clears To as well as From, so that no page numbers remain beside a range that does not use them.
// The pointers are tested because the edits exist only in the document form.
int qPrintDlg::onAllOrCurrent() {
    if (to_) to_->setEditText("");
    if (from_) from_->setEditText("");
    if (range_) range_->uncheck(kPages);
    return 0;
}

// Moving the focus to From triggers its focus handler, so onPageEditFocus is what sets range to
// kPages on this path.
int qPrintDlg::onPages() {
    if (from_) from_->setFocus();
    return 0;
}

// Sets the bound field as well as the button, since entering an edit is not a click on the Pages
// button.
int qPrintDlg::onPageEditFocus() {
    range = kPages;
    if (range_) range_->check(kPages);
    return 0;
}

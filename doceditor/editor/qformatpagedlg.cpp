// The Page Format dialog: its resource table, the lengths written into
// their edits and read back, the printer's page, the end-of-dialog range
// checks and the millimetres handed back after OK.
#include "doceditor/editor/qformatpagedlg.h"

#include "doceditor/editor/qformatnumbers.h"
#include "foundation/qmessage.h"

namespace {

// Shows lengths given in millimetres as two-decimal inches or centimetres and turns them back
// after OK. The constructor writes each length as text and remembers both the exact millimetres
// and the value that text reads back as. On OK, validate checks the live edits in display units,
// and only if it passes does the base class go on to end the dialog. Then run calls takeResults,
// which converts the changed lengths and restores the exact originals of the others. The length
// fields thus hold display units until takeResults has run, and millimetres after it.
constexpr int kPageSize = 1001, kPageMargins = 1002, kPageHeader = 1003, kPageFooter = 1004;

const zDlgResource kFormatPageDialog{
    4124,
    "Page Format",
    {
        {kPageSize, zCtlKind::GroupBox, "Page Size", 0, 0},
        {-1, zCtlKind::Label, "&Width:", 0, 0, 1, 1, kPageSize},
        {qFormatPageDlg::kWidth, zCtlKind::Edit, "", 0, 1, 1, 1, kPageSize, 60},
        {-1, zCtlKind::Label, "&Height:", 1, 0, 1, 1, kPageSize},
        {qFormatPageDlg::kHeight, zCtlKind::Edit, "", 1, 1, 1, 1, kPageSize, 60},
        {qFormatPageDlg::kPrinterPage, zCtlKind::CheckBox, "&Printer Page Size", 2, 0, 1, 2, kPageSize},
        {kPageMargins, zCtlKind::GroupBox, "Margins", 0, 1},
        {-1, zCtlKind::Label, "&Top", 0, 0, 1, 1, kPageMargins},
        {qFormatPageDlg::kTop, zCtlKind::Edit, "", 0, 1, 1, 1, kPageMargins, 60},
        {-1, zCtlKind::Label, "&Bottom", 1, 0, 1, 1, kPageMargins},
        {qFormatPageDlg::kBottom, zCtlKind::Edit, "", 1, 1, 1, 1, kPageMargins, 60},
        {-1, zCtlKind::Label, "&Left", 2, 0, 1, 1, kPageMargins},
        {qFormatPageDlg::kLeft, zCtlKind::Edit, "", 2, 1, 1, 1, kPageMargins, 60},
        {-1, zCtlKind::Label, "&Right", 3, 0, 1, 1, kPageMargins},
        {qFormatPageDlg::kRight, zCtlKind::Edit, "", 3, 1, 1, 1, kPageMargins, 60},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 2},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 2},
        {kPageHeader, zCtlKind::GroupBox, "Header", 1, 0},
        {qFormatPageDlg::kOddEvenHeader, zCtlKind::CheckBox, "Different &Odd and Even", 0, 0, 1, 2, kPageHeader},
        {qFormatPageDlg::kFirstPageHeader, zCtlKind::CheckBox, "Different &First Page", 1, 0, 1, 2, kPageHeader},
        {-1, zCtlKind::Label, "Space above:", 2, 0, 1, 1, kPageHeader},
        {qFormatPageDlg::kHeaderDistance, zCtlKind::Edit, "", 2, 1, 1, 1, kPageHeader, 60},
        {kPageFooter, zCtlKind::GroupBox, "Footer", 1, 1},
        {qFormatPageDlg::kOddEvenFooter, zCtlKind::CheckBox, "Different Odd and &Even", 0, 0, 1, 2, kPageFooter},
        {qFormatPageDlg::kFirstPageFooter, zCtlKind::CheckBox, "Different F&irst Page", 1, 0, 1, 2, kPageFooter},
        {-1, zCtlKind::Label, "Space below:", 2, 0, 1, 1, kPageFooter},
        {qFormatPageDlg::kFooterDistance, zCtlKind::Edit, "", 2, 1, 1, 1, kPageFooter, 60},
        {qFormatPageDlg::kAvoidWidows, zCtlKind::CheckBox,
         "Avoid Wi&dow lines (last paragraph's line at top of page)", 2, 0, 1, 3},
        {qFormatPageDlg::kAvoidOrphans, zCtlKind::CheckBox,
         "Avoid Orpha&n lines (first paragraph's line at bottom of page)", 3, 0, 1, 3},
    },
};

// The eight lengths in their order: edit and field.
struct PageLength {
    int id;
    // A pointer to member lets one loop reach the separately named length fields.
    double qFormatPageDlg::*field;
};

// The place in this table is also the index into edits_, texts_, entryMm_ and entryShown_, and
// into the value arrays of the constructor and validate. A change of order must be made in all of
// them; the code also counts on 0 being the width and 1 the height.
const PageLength kPageLengths[8] = {
    {qFormatPageDlg::kWidth, &qFormatPageDlg::paperWidth},
    {qFormatPageDlg::kHeight, &qFormatPageDlg::paperHeight},
    {qFormatPageDlg::kTop, &qFormatPageDlg::topMargin},
    {qFormatPageDlg::kBottom, &qFormatPageDlg::bottomMargin},
    {qFormatPageDlg::kLeft, &qFormatPageDlg::leftMargin},
    {qFormatPageDlg::kRight, &qFormatPageDlg::rightMargin},
    {qFormatPageDlg::kHeaderDistance, &qFormatPageDlg::headerDistance},
    {qFormatPageDlg::kFooterDistance, &qFormatPageDlg::footerDistance},
};

// A length in display units as its edit shows it, and the value the edit
// reads back from that text.
std::string pageLengthText(double mm, double factor) { return formatTwoDecimals(mm * factor + 0.0049); }

}  // namespace

const zDlgResource& qFormatPageDialogResource() { return kFormatPageDialog; }

qFormatPageDlg::qFormatPageDlg(zWindow* parent, const Values& v, bool runNow)
    : qFormDialog(parent, kFormatPageDialog), inches_(v.useInches) {
    // Factor from millimetres to display units: inches, or else centimetres.
    const double f = inches_ ? 1.0 / 25.4 : 0.1;
    const double given[kLengths] = {v.width, v.height, v.top, v.bottom, v.left, v.right, v.headerDistance,
                                    v.footerDistance};
    for (int i = 0; i < kLengths; ++i) {
        entryMm_[i] = given[i];
        // The small amount added in pageLengthText makes nearly any remainder round up. 297 mm is
        // 11.6929 inches, becomes 11.6978 and shows as "11.70"; 210 mm in centimetres becomes
        // 21.0049 and still shows as "21.00".
        texts_[i] = pageLengthText(given[i], f);
        // Read back from the text instead of computed, so that takeResults can compare with == and
        // find an untouched length exactly equal.
        entryShown_[i] = leadingDecimal(texts_[i]);
        this->*kPageLengths[i].field = entryShown_[i];
    }
    // The printer's page goes through text too: the two-decimal values that
    // "Printer Page Size" later puts into the edits.
    printerWidth = leadingDecimal(pageLengthText(v.printerWidth, f));
    printerHeight = leadingDecimal(pageLengthText(v.printerHeight, f));
    // Without a printer the choice is forced off, whatever the caller passed.
    usePrinterPage = v.printer ? (v.usePrinterPage != 0) : 0;
    oddEvenHeader = v.oddEvenHeader != 0;
    firstPageHeader = v.firstPageHeader != 0;
    oddEvenFooter = v.oddEvenFooter != 0;
    firstPageFooter = v.firstPageFooter != 0;
    avoidWidows = v.avoidWidows != 0;
    avoidOrphans = v.avoidOrphans != 0;
    // The limits are in display units, so inches need their own; for centimetres both keep their
    // initial values.
    if (inches_) {
        minExtent = 1;
        maxExtent = 40;
    }

    // Each edit is tied to its own element of texts_, which OK fills and takeResults reads.
    for (int i = 0; i < kLengths; ++i)
        edits_[i] = std::make_unique<zPictureEdit>(this, kPageLengths[i].id, kLengthPicture, &texts_[i]);
    printerBox_ = std::make_unique<zCheckBox>(this, kPrinterPage, &usePrinterPage);
    oddEvenHeaderBox_ = std::make_unique<zCheckBox>(this, kOddEvenHeader, &oddEvenHeader);
    firstHeaderBox_ = std::make_unique<zCheckBox>(this, kFirstPageHeader, &firstPageHeader);
    oddEvenFooterBox_ = std::make_unique<zCheckBox>(this, kOddEvenFooter, &oddEvenFooter);
    firstFooterBox_ = std::make_unique<zCheckBox>(this, kFirstPageFooter, &firstPageFooter);
    widowsBox_ = std::make_unique<zCheckBox>(this, kAvoidWidows, &avoidWidows);
    orphansBox_ = std::make_unique<zCheckBox>(this, kAvoidOrphans, &avoidOrphans);
    okButton_ = std::make_unique<zPushButton>(this, zIDOK);
    // All edits, check boxes and the OK button must exist, otherwise the handlers below are never
    // set and run answers Cancel.
    built_ = okButton_->exists();
    for (const auto& e : edits_) built_ = built_ && e->exists();
    for (zCheckBox* b : {printerBox_.get(), oddEvenHeaderBox_.get(), firstHeaderBox_.get(), oddEvenFooterBox_.get(),
                         firstFooterBox_.get(), widowsBox_.get(), orphansBox_.get()})
        built_ = built_ && b->exists();
    if (!built_) return;

    if (!v.printer) {
        printerBox_->enable(false);
    } else {
        printerBox_->setClickHandler([this] { onPrinterPage(); });
        // Typing a width or height of one's own means the page is no longer the printer's, so the
        // box is cleared.
        for (int i : {0, 1}) edits_[i]->setEditHandler([this] { printerBox_->setChecked(false); });
    }
    layoutNow();
    loadData();
    centerOnScreen();
    // The modal run happens inside the constructor here, so the caller gets the object back only
    // after the dialog has ended.
    if (runNow) run();
}

qFormatPageDlg::~qFormatPageDlg() = default;

// Answers null for an id that is not one of the lengths.
zPictureEdit* qFormatPageDlg::edit(int id) const {
    for (int i = 0; i < kLengths; ++i)
        if (kPageLengths[i].id == id) return edits_[i].get();
    return nullptr;
}

zCheckBox* qFormatPageDlg::checkBox(int id) const {
    switch (id) {
        case kPrinterPage: return printerBox_.get();
        case kOddEvenHeader: return oddEvenHeaderBox_.get();
        case kFirstPageHeader: return firstHeaderBox_.get();
        case kOddEvenFooter: return oddEvenFooterBox_.get();
        case kFirstPageFooter: return firstFooterBox_.get();
        case kAvoidWidows: return widowsBox_.get();
        case kAvoidOrphans: return orphansBox_.get();
        default: return nullptr;
    }
}

// The check box fields are bound to their controls and need no conversion, so takeResults handles
// only the lengths. After Cancel these are still in display units.
int qFormatPageDlg::run() {
    if (!built_) return zIDCANCEL;
    if (runCentred() == zIDOK) takeResults();
    return modalResult();
}

void qFormatPageDlg::onPrinterPage() {
    // These values were already rounded through text on entry, so writing them with two decimals
    // shows the same numbers again. An edit handler raised by this call would clear the printer
    // box.
    edits_[0]->setEditText(formatTwoDecimals(printerWidth));
    edits_[1]->setEditText(formatTwoDecimals(printerHeight));
    okButton_->setFocus();
}

// Reads the edits directly, because texts_ is not yet up to date when this runs. An edit without a
// number counts as 0, which passes as a margin but fails as a width or height in inches.
bool qFormatPageDlg::validate() {
    double value[kLengths];
    for (int i = 0; i < kLengths; ++i) value[i] = leadingDecimal(edits_[i]->getText());
    // The right margin gets no name, since no other limit depends on it.
    const double w = value[0], h = value[1], t = value[2], b = value[3], l = value[4];
    struct Check {
        int index;
        double low, high;
        const char* name;
    } checks[] = {
        {0, minExtent, maxExtent, "'Width'"},
        {1, minExtent, maxExtent, "'Height'"},
        {2, 0, h - minExtent, "'Top'"},
        {3, 0, h - t - minExtent, "'Bottom'"},
        {4, 0, w - minExtent, "'Left'"},
        {5, 0, w - l - minExtent, "'Right'"},
        {6, 0, t, "'Header-Distance'"},
        {7, 0, b, "'Footer-Distance'"},
    };
    for (const Check& c : checks) {
        const double x = value[c.index];
        // The tolerance lets a value that lies exactly on a limit pass despite floating-point
        // error in the subtractions.
        if (x < c.low - 1e-6 || x > c.high + 1e-6) {
            qMessage answer;
            showRealRangeWarning(answer, c.name, "Format", c.low, c.high, this);
            // Only the first failure is reported, and the focus goes to its edit for correction.
            edits_[c.index]->setFocus();
            return false;
        }
    }
    return true;
}

void qFormatPageDlg::onOK() {
    // Returning without the base call keeps the dialog open.
    if (!validate()) return;
    qFormDialog::onOK();
}

void qFormatPageDlg::takeResults() {
    // The inverse of the constructor's factor, from display units back to millimetres.
    const double b = inches_ ? 25.4 : 10.0;
    for (int i = 0; i < kLengths; ++i) {
        const double shown = leadingDecimal(texts_[i]);
        // An unchanged length returns its exact entry value, so opening the dialog and pressing OK
        // does not shift the page. 297 mm shown as 11.70 inches comes back as 297, where
        // converting the text would give 297.18. Retyping the same number counts as unchanged too.
        this->*kPageLengths[i].field = shown == entryShown_[i] ? entryMm_[i] : shown * b;
    }
}

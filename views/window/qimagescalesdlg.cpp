// The image's Scales dialog: its resource table, the texts shown for
// automatic and typed scales, the handlers moving a scale between its
// automatic and typed states, the step proposed for Auto, the number checks
// of OK and the records written after it.
#include "views/window/qimagescalesdlg.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/qmessage.h"
#include "foundation/qnumtext.h"
#include "ui/qdoublecombobox.h"
#include "views/qgraphrecords.h"
#include "views/window/qimage.h"

namespace {

constexpr int kXGroup = 1001, kYGroup = 1002, kValueGroup = 1003;
constexpr const char* kNumberPicture = "[0-9eE+'-'.](16)";
constexpr const char* kSubDivisionPicture = "##";

// Rows and columns restart inside each group, so a control's place is relative to the group named
// in its entry. Labels share the id -1 because no handler addresses them. Both buttons reading
// "All" depend on their place for meaning: the one beside OK is kAllOk, the one beside Cancel is
// kAllCancel.
const zDlgResource kImageScalesDialog{
    4142,
    "Scales",
    {
        {kXGroup, zCtlKind::GroupBox, "X-Scale", 0, 0},
        {qImageScalesDlg::kXAutomatic, zCtlKind::CheckBox, "A&utomatic", 0, 0, 1, 2, kXGroup},
        {-1, zCtlKind::Label, "F&rom:", 1, 0, 1, 1, kXGroup},
        {qImageScalesDlg::kXFrom, zCtlKind::Edit, "", 1, 1, 1, 1, kXGroup, 90},
        {-1, zCtlKind::Label, "T&o:", 1, 2, 1, 1, kXGroup},
        {qImageScalesDlg::kXTo, zCtlKind::Edit, "", 1, 3, 1, 1, kXGroup, 90},
        {-1, zCtlKind::Label, "B&y:", 2, 0, 1, 1, kXGroup},
        {qImageScalesDlg::kXBy, zCtlKind::Edit, "", 2, 1, 1, 1, kXGroup, 90},
        {qImageScalesDlg::kXAutoBy, zCtlKind::CheckBox, "Auto", 2, 2, 1, 1, kXGroup},
        {-1, zCtlKind::Label, "Sub-&Divisions:", 3, 0, 1, 1, kXGroup},
        {qImageScalesDlg::kXSubDivisions, zCtlKind::Edit, "", 3, 1, 1, 1, kXGroup, 40},
        {kYGroup, zCtlKind::GroupBox, "Y-Scale", 1, 0},
        {qImageScalesDlg::kYAutomatic, zCtlKind::CheckBox, "&Automatic", 0, 0, 1, 2, kYGroup},
        {-1, zCtlKind::Label, "&From:", 1, 0, 1, 1, kYGroup},
        {qImageScalesDlg::kYFrom, zCtlKind::Edit, "", 1, 1, 1, 1, kYGroup, 90},
        {-1, zCtlKind::Label, "&To:", 1, 2, 1, 1, kYGroup},
        {qImageScalesDlg::kYTo, zCtlKind::Edit, "", 1, 3, 1, 1, kYGroup, 90},
        {-1, zCtlKind::Label, "&By:", 2, 0, 1, 1, kYGroup},
        {qImageScalesDlg::kYBy, zCtlKind::Edit, "", 2, 1, 1, 1, kYGroup, 90},
        {qImageScalesDlg::kYAutoBy, zCtlKind::CheckBox, "Auto", 2, 2, 1, 1, kYGroup},
        {-1, zCtlKind::Label, "&Sub-Divisions:", 3, 0, 1, 1, kYGroup},
        {qImageScalesDlg::kYSubDivisions, zCtlKind::Edit, "", 3, 1, 1, 1, kYGroup, 40},
        {kValueGroup, zCtlKind::GroupBox, "Image-Scale", 2, 0},
        {qImageScalesDlg::kValueAutomatic, zCtlKind::CheckBox, "&Automatic", 0, 0, 1, 2, kValueGroup},
        {-1, zCtlKind::Label, "&From:", 1, 0, 1, 1, kValueGroup},
        {qImageScalesDlg::kValueFrom, zCtlKind::Edit, "", 1, 1, 1, 1, kValueGroup, 90},
        {-1, zCtlKind::Label, "&To:", 1, 2, 1, 1, kValueGroup},
        {qImageScalesDlg::kValueTo, zCtlKind::Edit, "", 1, 3, 1, 1, kValueGroup, 90},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 1},
        {qImageScalesDlg::kAllOk, zCtlKind::PushButton, "All", 0, 2},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 1},
        {qImageScalesDlg::kAllCancel, zCtlKind::PushButton, "All", 1, 2},
    },
};

std::string printed(long double v, int precision) {
    std::string out;
    return longDoubleToString(out, v, precision);
}

}  // namespace

const zDlgResource& qImageScalesDialogResource() { return kImageScalesDialog; }

// The working state of one scale while the dialog is open. The controls hold pointers to the ints
// and strings here, so a Side must not move, and the controls are declared last so that they are
// destroyed before the values they point to. The record is a reference to the caller's object and
// must outlive the dialog.
struct qImageScalesDlg::Side {
    qGraphScale& record;
    int automatic = 0, autoBy = 0;
    std::string texts[3];     // From, To, By as shown
    std::string computed[3];  // the last computed range and step
    std::string subDivisions;
    // From, To, By and Sub-Divisions in that order; the image scale leaves the last two null.
    std::unique_ptr<zPictureEdit> edits[4];
    std::unique_ptr<zCheckBox> automaticBox, autoByBox;
    explicit Side(qGraphScale& r) : record(r) {}
};

qImageScalesDlg::qImageScalesDlg(zWindow* parent, qImage& image, qGraphScale& xScale, qGraphScale& yScale,
                                 qGraphScale& valueScale, int& result, bool runNow)
    : qFormDialog(parent, kImageScalesDialog), image_(image), result_(result) {
    rgb_ = image.imageFlags & qImage::RGB;
    sides_[0] = std::make_unique<Side>(xScale);
    sides_[1] = std::make_unique<Side>(yScale);
    sides_[2] = std::make_unique<Side>(valueScale);
    // The other ids are counted from these: +1 to +3 are From, To and By, +4 Sub-Divisions, +5 the
    // step's Auto box. The dialog's ids have to keep that order.
    static const int bases[3] = {kXAutomatic, kYAutomatic, kValueAutomatic};
    built_ = true;
    for (int s = 0; s < 3; ++s) {
        Side& d = *sides_[s];
        const qGraphScale& r = d.record;
        const int parts = s == 2 ? 2 : 3;
        d.automatic = (r.flags & qGraphScale::AUTOMATIC) ? 1 : 0;
        d.autoBy = (r.flags & qGraphScale::AUTO_STEP) ? 1 : 0;
        // Without a found extent the computed texts stay empty, and an automatic scale then opens
        // with empty fields.
        if (r.flags & qGraphScale::EXTENT_FOUND) {
            const long double values[3] = {r.computedLow, r.computedHigh, r.computedStep};
            for (int i = 0; i < parts; ++i) d.computed[i] = printed(values[i], 4);
        }
        const std::string* typed[3] = {&r.fromText, &r.toText, &r.byText};
        for (int i = 0; i < parts; ++i) d.texts[i] = d.automatic ? d.computed[i] : *typed[i];
        // In RGB mode the image scale shows a fixed range, for display only: its controls are
        // disabled below, and validate and store pass over it.
        if (s == 2 && rgb_) {
            d.texts[0] = "0";
            d.texts[1] = "65535";
        }
        d.subDivisions = printed(r.subDivisions, 0);
        const int b = bases[s];
        for (int i = 0; i < parts; ++i)
            d.edits[i] = std::make_unique<zPictureEdit>(this, b + 1 + i, kNumberPicture, &d.texts[i]);
        if (s < 2) {
            d.edits[3] = std::make_unique<zPictureEdit>(this, b + 4, kSubDivisionPicture, &d.subDivisions);
            d.autoByBox = std::make_unique<zCheckBox>(this, b + 5, &d.autoBy);
        }
        d.automaticBox = std::make_unique<zCheckBox>(this, b, &d.automatic);
        // Null slots belong to fields the scale does not have and do not count as failures. One
        // edit that does not exist leaves built_ false, so no handlers are set and run returns 0.
        for (const auto& e : d.edits) built_ = built_ && (!e || e->exists());
    }
    allOk_ = std::make_unique<zPushButton>(this, kAllOk);
    allCancel_ = std::make_unique<zPushButton>(this, kAllCancel);
    if (!built_) return;

    for (int s = 0; s < 2; ++s) {
        Side& d = *sides_[s];
        // An automatic axis implies an automatic step. autoBy is set before loadData so that the
        // box shows it, and the box is locked until Automatic goes off.
        if (d.automatic) {
            d.autoBy = 1;
            d.autoByBox->enable(false);
        }
        d.automaticBox->setClickHandler([this, s] { onAutomatic(s); });
        d.autoByBox->setClickHandler([this, s] { onAutoBy(s); });
        d.edits[0]->setEditHandler([this, s] { onRangeEdited(s, false); });
        d.edits[1]->setEditHandler([this, s] { onRangeEdited(s, false); });
        d.edits[2]->setEditHandler([this, s] { onRangeEdited(s, true); });
    }
    Side& v = *sides_[2];
    if (rgb_) {
        v.automaticBox->enable(false);
        v.edits[0]->enable(false);
        v.edits[1]->enable(false);
    } else {
        v.automaticBox->setClickHandler([this] { onAutomatic(2); });
        v.edits[0]->setEditHandler([this] { onRangeEdited(2, false); });
        v.edits[1]->setEditHandler([this] { onRangeEdited(2, false); });
    }
    allOk_->setClickHandler([this] { onAllOk(); });
    allCancel_->setClickHandler([this] { onAllCancel(); });
    layoutNow();
    loadData();
    // Edit events count as typing from here on, after loadData has filled the fields; taken for
    // typing earlier, they would clear Automatic in onRangeEdited.
    reacting_ = true;
    centerOnScreen();
    if (runNow) run();
}

// Defined here, where Side is a complete type, as the unique_ptr members need it to delete their
// objects.
qImageScalesDlg::~qImageScalesDlg() = default;

zPictureEdit* qImageScalesDlg::edit(int side, int which) const { return sides_[side]->edits[which].get(); }
zCheckBox* qImageScalesDlg::automaticBox(int side) const { return sides_[side]->automaticBox.get(); }
zCheckBox* qImageScalesDlg::autoByBox(int side) const { return sides_[side]->autoByBox.get(); }

// The result receives all_ however the dialog ends: 1 for All beside OK, -1 for All beside Cancel,
// 0 for the plain buttons. The records are written only after OK, so cancelling leaves them as
// they were.
int qImageScalesDlg::run() {
    if (!built_) return 0;
    const int code = runCentred();
    result_ = all_;
    if (code == zIDOK)
        for (int s = 0; s < 3; ++s) store(s);
    return code;
}

// Checking the box replaces the typed texts with the computed ones. Unchecking keeps the texts as
// a starting point and, for an axis, only frees the Auto box of the step.
void qImageScalesDlg::onAutomatic(int side) {
    Side& d = *sides_[side];
    const bool checked = d.automaticBox->isChecked();
    if (side == 2) {
        if (!checked) return;
        reacting_ = false;
        for (int i = 0; i < 2; ++i) d.edits[i]->setEditText(d.computed[i]);
        reacting_ = true;
        return;
    }
    if (!checked) {
        d.autoByBox->enable(true);
        return;
    }
    // Edit events are ignored while the texts are replaced, or onRangeEdited would clear the box
    // that was just checked.
    reacting_ = false;
    for (int i = 0; i < 3; ++i) d.edits[i]->setEditText(d.computed[i]);
    reacting_ = true;
    d.autoByBox->setChecked(true);
    d.autoByBox->enable(false);
}

void qImageScalesDlg::onAutoBy(int side) {
    Side& d = *sides_[side];
    if (!d.autoByBox->isChecked()) return;
    // The fields have not been checked yet at this point: strtod takes the leading number, so
    // "2.5x" gives 2.5, and text without one gives 0.
    const long double from = std::strtod(d.edits[0]->getText().c_str(), nullptr);
    const long double to = std::strtod(d.edits[1]->getText().c_str(), nullptr);
    const long double step = side == 0 ? image_.suggestXStep(from, to) : image_.suggestYStep(from, to);
    reacting_ = false;
    d.edits[2]->setEditText(printed(step, 4));
    reacting_ = true;
}

// Typing in From or To ends Automatic but leaves the step's Auto as it is; typing in By ends both.
// The image scale has no step, so it stops after the first.
void qImageScalesDlg::onRangeEdited(int side, bool by) {
    if (!reacting_) return;
    Side& d = *sides_[side];
    d.automaticBox->setChecked(false);
    if (side == 2) return;
    d.autoByBox->enable(true);
    if (by) d.autoByBox->setChecked(false);
}

bool qImageScalesDlg::validate() {
    static const char* const messages[3] = {"Illegal Constant (From:)", "Illegal Constant (To:)",
                                            "Illegal Constant (By:)"};
    // The X scale's edit first, then Y's, then the image scale's.
    for (int i = 0; i < 3; ++i)
        for (int s = 0; s < 3; ++s) {
            zPictureEdit* e = sides_[s]->edits[i].get();
            if (!e || (s == 2 && rgb_) || isNumberText(e->getText())) continue;
            e->setFocus();
            qEMessage(messages[i], "Scales", this);
            return false;
        }
    return true;
}

void qImageScalesDlg::onOK() {
    all_ = 0;
    if (validate()) qFormDialog::onOK();
}

void qImageScalesDlg::onCancel() {
    all_ = 0;
    qFormDialog::onCancel();
}

void qImageScalesDlg::onAllOk() {
    // Set before the base handler because run passes all_ on once the dialog has closed. After a
    // failed check the dialog stays open, so it goes back to 0.
    all_ = 1;
    if (validate()) qFormDialog::onOK();
    else all_ = 0;
}

void qImageScalesDlg::onAllCancel() {
    all_ = -1;
    qFormDialog::onCancel();
}

void qImageScalesDlg::store(int side) {
    if (side == 2 && rgb_) return;
    Side& d = *sides_[side];
    qGraphScale& r = d.record;
    // Only the two bits this dialog edits are cleared; others, such as EXTENT_FOUND, survive.
    uint8_t flags = uint8_t(r.flags & ~(qGraphScale::AUTOMATIC | qGraphScale::AUTO_STEP));
    if (d.automatic) flags |= qGraphScale::AUTOMATIC;
    if (side < 2 && d.autoBy) flags |= qGraphScale::AUTO_STEP;
    // The image scale has no Auto box, so its old step bit is carried over; r.flags must still
    // hold the old value here.
    if (side == 2) flags = uint8_t(flags | (r.flags & qGraphScale::AUTO_STEP));
    r.flags = flags;
    // This runs for automatic scales too, so the texts shown for the computed range are passed on
    // as the typed ones.
    parseClampedLongDouble(d.texts[0].c_str(), r.fromText, r.from);
    parseClampedLongDouble(d.texts[1].c_str(), r.toText, r.to);
    if (side == 2) return;
    parseClampedLongDouble(d.texts[2].c_str(), r.byText, r.by);
    // Clamping comes before the narrowing to uint8_t. An empty field gives 0, "12" gives 12.
    r.subDivisions = uint8_t(std::clamp(std::atoi(d.subDivisions.c_str()), 0, 99));
}

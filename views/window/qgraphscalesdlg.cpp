// The Scales dialog: its resource table, the texts shown for automatic,
// logarithmic and typed scales, the handlers that move a scale between its
// automatic and manual states, the step computed for Auto By, the number
// checks before OK and the records written after it.
#include "views/window/qgraphscalesdlg.h"

#include <algorithm>
#include <cmath>

#include "foundation/qmessage.h"
#include "foundation/qnumtext.h"
#include "ui/qdoublecombobox.h"
#include "views/qgraphrecords.h"
#include "views/window/qgraph.h"

namespace {

// Each id serves twice: it names the group box itself and is the owner given in the rows of the
// controls inside that box.
constexpr int kYGroup = 1001, kXGroup = 1002;

// One scale's group: ids of the Y group, the X group's 10 higher.
#define SCALE_GROUP(g, o, automatic, from, to, by, sub, log)                                              \
    {g + 0, zCtlKind::GroupBox, o == 0 ? "Y-Scale" : "X-Scale", o, 0},                                     \
        {qGraphScalesDlg::kAutomatic + o * 10, zCtlKind::CheckBox, automatic, 0, 0, 1, 2, g},            \
        {qGraphScalesDlg::kLog + o * 10, zCtlKind::CheckBox, log, 0, 2, 1, 2, g},                        \
        {-1, zCtlKind::Label, from, 1, 0, 1, 1, g},                                                       \
        {qGraphScalesDlg::kFrom + o * 10, zCtlKind::Edit, "", 1, 1, 1, 1, g, 90},                        \
        {-1, zCtlKind::Label, to, 1, 2, 1, 1, g},                                                         \
        {qGraphScalesDlg::kTo + o * 10, zCtlKind::Edit, "", 1, 3, 1, 1, g, 90},                          \
        {-1, zCtlKind::Label, by, 2, 0, 1, 1, g},                                                         \
        {qGraphScalesDlg::kBy + o * 10, zCtlKind::Edit, "", 2, 1, 1, 1, g, 90},                          \
        {qGraphScalesDlg::kAutoBy + o * 10, zCtlKind::CheckBox, "Auto", 2, 2, 1, 1, g},                  \
        {-1, zCtlKind::Label, sub, 3, 0, 1, 1, g},                                                        \
        {qGraphScalesDlg::kSubDivisions + o * 10, zCtlKind::Edit, "", 3, 1, 1, 1, g, 40}

// The twelve mnemonic letters differ across the two groups: A, F, T, B, S, L for Y and U, R, O, Y,
// D, G for X. A new or changed label needs a letter outside both sets, or one key would stand for
// two controls.
const zDlgResource kScalesDialog{
    4133,
    "Scales",
    {
        SCALE_GROUP(kYGroup, 0, "&Automatic", "&From:", "&To:", "&By:", "&Sub-Divisions:", "&Logarithmic"),
        SCALE_GROUP(kXGroup, 1, "A&utomatic", "F&rom:", "T&o:", "B&y:", "Sub-&Divisions:", "Lo&garithmic"),
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 1},
        {kAllAccept, zCtlKind::PushButton, "All", 0, 2},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 1},
        {kAllCancel, zCtlKind::PushButton, "All", 1, 2},
    },
};
#undef SCALE_GROUP

// 10 to the power of the value clamped to -307..309 and truncated.
long double decade(long double v) { return std::pow(10.0L, std::trunc(std::clamp(v, -307.0L, 309.0L))); }

std::string printed(long double v, int precision) {
    std::string out;
    return longDoubleToString(out, v, precision);
}

}  // namespace

const zDlgResource& qGraphScalesDialogResource() { return kScalesDialog; }

// Working copy of one scale while the dialog is open; the record is written only by storeSide().
// The controls are given the addresses of the texts and ints here, so a Side must not move, hence
// the unique_ptr in sides_. The controls are declared after those values and are therefore
// destroyed before them.
struct qGraphScalesDlg::Side {
    qGraphScale& record;
    int automatic = 0, log = 0, autoBy = 0;
    std::string texts[3];     // From, To, By as shown
    // Stays empty when the record has no EXTENT_FOUND, so an automatic scale without a layout
    // shows blank fields.
    std::string computed[3];  // the layout's range and step as texts
    std::string subDivisions;
    std::unique_ptr<zPictureEdit> edits[4];
    std::unique_ptr<zCheckBox> automaticBox, logBox, autoByBox;
    explicit Side(qGraphScale& r) : record(r) {}
};

// Fills both sides from the records, creates the controls, then sets the handlers and loads the
// fields. With runNow the whole dialog runs inside this constructor, so allState and the records
// are already final when it returns.
qGraphScalesDlg::qGraphScalesDlg(zWindow* parent, qGraph& graph, qGraphScale& yScale, qGraphScale& xScale,
                                 int& allState, bool runNow)
    : qFormDialog(parent, kScalesDialog), graph_(graph), allState_(allState) {
    sides_[0] = std::make_unique<Side>(yScale);
    sides_[1] = std::make_unique<Side>(xScale);
    built_ = true;
    for (int s = 0; s < 2; ++s) {
        Side& d = *sides_[s];
        const qGraphScale& r = d.record;
        const bool log = r.flags & qGraphScale::LOGARITHMIC;
        d.automatic = (r.flags & qGraphScale::AUTOMATIC) ? 1 : 0;
        d.log = log ? 1 : 0;
        d.autoBy = (r.flags & qGraphScale::AUTO_STEP) ? 1 : 0;
        d.subDivisions = printed(r.subDivisions, 0);
        // The range and step of a logarithmic layout are exponents and are shown as plain values:
        // a computedHigh of 3 becomes 1000.
        if (r.flags & qGraphScale::EXTENT_FOUND) {
            const long double values[3] = {r.computedLow, r.computedHigh, r.computedStep};
            for (int i = 0; i < 3; ++i) d.computed[i] = printed(log ? decade(values[i]) : values[i], 4);
        }
        if (d.automatic) {
            for (int i = 0; i < 3; ++i) d.texts[i] = d.computed[i];
        } else if (log) {
            d.texts[0] = printed(decade(r.from), 0);
            d.texts[1] = printed(decade(r.to), 0);
            // A logarithmic step of 2 is shown as 100. A step of 0 or less is shown as the bare
            // number, because decade(0) would show 1, which storeSide() would read back as a step
            // of one decade.
            const long double n = std::trunc(std::clamp(r.by, -307.0L, 309.0L));
            d.texts[2] = n > 0 ? printed(decade(r.by), 0) : std::to_string(static_cast<long long>(n));
        } else {
            // A linear scale shows the text as it was typed, not a reprint of the number.
            d.texts[0] = r.fromText;
            d.texts[1] = r.toText;
            d.texts[2] = r.byText;
        }
        // Offset to the X ids: the By field of X is 102 + 10 + 2 = 112 + 2 = 114, which is kBy +
        // 10.
        const int o = s * 10;
        for (int i = 0; i < 3; ++i)
            d.edits[i] = std::make_unique<zPictureEdit>(this, kFrom + o + i, kNumberPicture, &d.texts[i]);
        d.edits[3] = std::make_unique<zPictureEdit>(this, kSubDivisions + o, kSubDivisionPicture, &d.subDivisions);
        d.automaticBox = std::make_unique<zCheckBox>(this, kAutomatic + o, &d.automatic);
        d.logBox = std::make_unique<zCheckBox>(this, kLog + o, &d.log);
        d.autoByBox = std::make_unique<zCheckBox>(this, kAutoBy + o, &d.autoBy);
        for (const auto& e : d.edits) built_ = built_ && e->exists();
        built_ = built_ && d.automaticBox->exists() && d.logBox->exists() && d.autoByBox->exists();
    }
    allAccept_ = std::make_unique<zPushButton>(this, kAllAccept);
    allCancel_ = std::make_unique<zPushButton>(this, kAllCancel);
    built_ = built_ && allAccept_->exists() && allCancel_->exists();
    // After a failed build no handler is set and nothing is loaded; run() then returns 0 and
    // leaves allState and the records alone.
    if (!built_) return;

    for (int s = 0; s < 2; ++s) {
        Side& d = *sides_[s];
        if (d.automatic) {
            // An automatic range implies an automatic step. The value is set before loadData() and
            // the box is locked until the scale becomes manual.
            d.autoBy = 1;
            d.autoByBox->enable(false);
        }
        d.automaticBox->setClickHandler([this, s] { onAutomaticOrLog(s); });
        d.logBox->setClickHandler([this, s] { onAutomaticOrLog(s); });
        d.edits[0]->setEditHandler([this, s] { onLimitTyped(s, false); });
        d.edits[1]->setEditHandler([this, s] { onLimitTyped(s, false); });
        d.edits[2]->setEditHandler([this, s] { onLimitTyped(s, true); });
        d.autoByBox->setClickHandler([this, s] { onAutoBy(s); });
    }
    // Calls the base class directly, since this class's onOK() would reset all_ to 0. If
    // validate() refuses, the dialog stays open with all_ at 1 until another button sets it.
    allAccept_->setClickHandler([this] {
        all_ = 1;
        if (validate()) qFormDialog::onOK();
    });
    allCancel_->setClickHandler([this] {
        all_ = -1;
        qFormDialog::onCancel();
    });
    layoutNow();
    loadData();
    // Switched on only after loadData(), so that filling the fields does not count as typing and
    // turn an automatic scale into a manual one.
    handlersOn_ = true;
    centerOnScreen();
    if (runNow) run();
}

// Defined here because destroying sides_ needs the complete type Side, which the header only
// declares.
qGraphScalesDlg::~qGraphScalesDlg() = default;

zPictureEdit* qGraphScalesDlg::edit(int side, int which) const { return sides_[side]->edits[which].get(); }

// The Y ids end at kAutoBy, 107, and the X ids start at 111, so 116 is reduced to 106 and gives
// the X side's logarithmic box. Ids of edit fields give null.
zCheckBox* qGraphScalesDlg::box(int id) const {
    const Side& d = *sides_[id > kAutoBy ? 1 : 0];
    switch (id > kAutoBy ? id - 10 : id) {
        case kAutomatic: return d.automaticBox.get();
        case kLog: return d.logBox.get();
        case kAutoBy: return d.autoByBox.get();
        default: return nullptr;
    }
}

// allState is written whichever way the dialog closes, the records only after OK.
int qGraphScalesDlg::run() {
    if (!built_) return 0;
    const int code = runCentred();
    allState_ = all_;
    if (code == zIDOK)
        for (int s = 0; s < 2; ++s) storeSide(s);
    return code;
}

// Shared by the Automatic and Logarithmic boxes. The computed texts fit only the kind of scale the
// layout was made for, so they are shown while the Logarithmic box agrees with the record and
// blanked otherwise. Leaving automatic keeps the texts and just unlocks Auto By.
void qGraphScalesDlg::onAutomaticOrLog(int side) {
    Side& d = *sides_[side];
    if (d.automaticBox->isChecked()) {
        const bool recordedLog = d.record.flags & qGraphScale::LOGARITHMIC;
        handlersOn_ = false;
        for (int i = 0; i < 3; ++i) d.edits[i]->setEditText(d.logBox->isChecked() == recordedLog ? d.computed[i] : "");
        handlersOn_ = true;
        d.autoByBox->setChecked(true);
        d.autoByBox->enable(false);
    } else {
        d.autoByBox->enable(true);
    }
}

// Typing into From, To or By makes the scale manual. Typing a step also ends Auto By, while a new
// limit leaves it ticked without recomputing the step shown.
void qGraphScalesDlg::onLimitTyped(int side, bool by) {
    if (!handlersOn_) return;
    Side& d = *sides_[side];
    d.automaticBox->setChecked(false);
    d.autoByBox->enable(true);
    if (by) d.autoByBox->setChecked(false);
}

void qGraphScalesDlg::onAutoBy(int side) {
    Side& d = *sides_[side];
    if (!d.autoByBox->isChecked()) return;
    // Without this the new By text would reach onLimitTyped() as typing and untick the box that
    // was just ticked.
    handlersOn_ = false;
    long double from = parseLongDouble(d.edits[0]->getText().c_str());
    long double to = parseLongDouble(d.edits[1]->getText().c_str());
    const bool log = d.logBox->isChecked();
    if (log) {
        // A logarithm needs a positive limit, so 0 and negative values count as 1 here, as they do
        // in storeSide().
        if (from <= 0) from = 1;
        if (to <= 0) to = 1;
        from = qGraphScale::decadeBelow(from);
        to = qGraphScale::decadeAbove(to);
    }
    long double step = side == 0 ? graph_.yTickStep(from, to) : graph_.xTickStep(from, to);
    // The step for exponents is itself an exponent: 2 is shown as 100.
    if (log) step = decade(step);
    d.edits[2]->setEditText(printed(step, 4));
    handlersOn_ = true;
}

bool qGraphScalesDlg::validate() {
    static const char* const messages[3] = {"Illegal Constant (From:)", "Illegal Constant (To:)",
                                            "Illegal Constant (By:)"};
    // Goes field by field, not side by side: a bad From of X is reported before a bad To of Y.
    // Only the first bad field gets the message and the focus.
    for (int i = 0; i < 3; ++i)
        for (int s = 0; s < 2; ++s) {
            zPictureEdit* e = sides_[s]->edits[i].get();
            if (isNumberText(e->getText())) continue;
            e->setFocus();
            qEMessage(messages[i], "Scales", this);
            return false;
        }
    return true;
}

void qGraphScalesDlg::onOK() {
    // A plain OK after a refused All is a plain OK.
    all_ = 0;
    if (validate()) qFormDialog::onOK();
}

void qGraphScalesDlg::onCancel() {
    all_ = 0;
    qFormDialog::onCancel();
}

// Writes one side into its record. For a logarithmic scale the three texts are first turned from
// plain values into exponents, and only then parsed, so that text and number in the record agree.
void qGraphScalesDlg::storeSide(int side) {
    Side& d = *sides_[side];
    qGraphScale& r = d.record;
    if (d.log) {
        long double v = parseLongDouble(d.texts[0].c_str());
        d.texts[0] = printed(std::min(qGraphScale::decadeBelow(v > 0 ? v : 1.0L), 309.0L), 0);
        v = parseLongDouble(d.texts[1].c_str());
        d.texts[1] = printed(std::min(qGraphScale::decadeAbove(v > 0 ? v : 1.0L), 309.0L), 0);
        v = parseLongDouble(d.texts[2].c_str());
        // Rounds the step to the nearest whole decade: 30 gives 1 and 50 gives 2. A positive step
        // below 10 counts as 10 and gives 1; 0 or less gives 0.
        const long double e = v > 0 ? std::min(std::floor(std::log10(std::max(v, 10.0L)) + 0.5L), 309.0L) : 0.0L;
        d.texts[2] = printed(e, 0);
    }
    // Only the three bits this dialog edits are replaced; others, such as EXTENT_FOUND, are kept.
    uint8_t flags = uint8_t(r.flags & ~(qGraphScale::AUTOMATIC | qGraphScale::LOGARITHMIC | qGraphScale::AUTO_STEP));
    if (d.automatic) flags |= qGraphScale::AUTOMATIC;
    if (d.log) flags |= qGraphScale::LOGARITHMIC;
    if (d.autoBy) flags |= qGraphScale::AUTO_STEP;
    r.flags = flags;
    parseClampedLongDouble(d.texts[0].c_str(), r.fromText, r.from);
    parseClampedLongDouble(d.texts[1].c_str(), r.toText, r.to);
    parseClampedLongDouble(d.texts[2].c_str(), r.byText, r.by);
    // Limited to 0..99 before it is narrowed to the record's byte.
    r.subDivisions = uint8_t(std::clamp(static_cast<int>(parseLongDouble(d.subDivisions.c_str())), 0, 99));
}

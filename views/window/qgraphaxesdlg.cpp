// The Axes and Ticks dialogs: their resource tables, the rule that keeps a
// hidden line's (or tick family's) radio choice remembered but unshown, the
// position check before OK and the records written after it.
#include "views/window/qgraphaxesdlg.h"

#include <algorithm>

#include "docmodel/qcolortable.h"
#include "docmodel/qdocinfo.h"
#include "foundation/qmessage.h"
#include "foundation/qnumtext.h"
#include "ui/qcolorbox.h"
#include "ui/qdoublecombobox.h"
#include "views/qgraphrecords.h"
#include "views/window/qgraphdlgutil.h"
#include "views/window/qgraphscalesdlg.h"

namespace {

// Width presets in text form, put into the width box of the Axes dialog and into both width boxes
// of the Ticks dialog, so a change here shows in all three.
const char* const kAxisLineWidths[] = {"0", "0.1", "0.25", "0.5", "1", "1.5", "2", "3", "4"};
const char* const kTickSizes[] = {"0.5", "1", "2", "3", "4", "5"};

// One row of the Axes dialog, in a frame of its own so that its two radios
// exclude each other and no other row's.
#define AXIS_ROW(g, o, show, atEnd, atValue)                                                                \
    {g, zCtlKind::GroupBox, "", o / 10, 0, 1, 1},                                                          \
        {qGraphAxesDlg::kShow + o, zCtlKind::CheckBox, show, 0, 0, 1, 1, g, 70},                           \
        {qGraphAxesDlg::kAtEnd + o, zCtlKind::RadioButton, atEnd, 0, 1, 1, 1, g, 110},                     \
        {qGraphAxesDlg::kAtValue + o, zCtlKind::RadioButton, atValue, 0, 2, 1, 1, g},                      \
        {qGraphAxesDlg::kPosition + o, zCtlKind::Edit, "", 0, 3, 1, 1, g, 90}

// Frame id of the line width and colour controls. It follows the row frames 1001 to 1004 and must
// differ from them, because the controls inside name their frame by this id.
constexpr int kAxesLine = 1005;

const zDlgResource kAxesDialog{
    4135,
    "Axes",
    {
        AXIS_ROW(1001, 0, "&Left:", "At Minimum X", "At X:"),
        AXIS_ROW(1002, 10, "&Bottom:", "At Minimum Y", "At Y:"),
        AXIS_ROW(1003, 20, "&Right:", "At Maximum X", "At X:"),
        AXIS_ROW(1004, 30, "&Top:", "At Maximum Y", "At Y:"),
        {kAxesLine, zCtlKind::GroupBox, "", 4, 0, 1, 1},
        {-1, zCtlKind::Label, "Line &Width (mm):", 0, 0, 1, 1, kAxesLine},
        {qGraphAxesDlg::kWidth, zCtlKind::ComboDropDown, "", 0, 1, 1, 1, kAxesLine, 80},
        {-1, zCtlKind::Label, "Line &Color:", 1, 0, 1, 1, kAxesLine},
        {qGraphAxesDlg::kColor, zCtlKind::ComboDropList, "", 1, 1, 1, 1, kAxesLine, 80},
        {qGraphAxesDlg::kCustom, zCtlKind::PushButton, " Custom...", 1, 2, 1, 1, kAxesLine},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 1},
        {kAllAccept, zCtlKind::PushButton, "All", 0, 2},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 1},
        {kAllCancel, zCtlKind::PushButton, "All", 1, 2},
    },
};
#undef AXIS_ROW

// One line's group of the Ticks dialog; the major and the minor ticks sit
// in frames of their own, so that each family's radios exclude only each
// other.
#define TICK_GROUP(g, o, title, row, col)                                                                   \
    {g, zCtlKind::GroupBox, title, row, col, 1, 1},                                                        \
        {g + 10, zCtlKind::GroupBox, "", 0, 0, 1, 1, g},                                                   \
        {qGraphTicksDlg::kMajor + o, zCtlKind::CheckBox, "&Major:", 0, 0, 1, 1, g + 10, 60},               \
        {qGraphTicksDlg::kMajorIn + o, zCtlKind::RadioButton, "&In", 0, 1, 1, 1, g + 10},                  \
        {qGraphTicksDlg::kMajorIn + 1 + o, zCtlKind::RadioButton, "&Out", 0, 2, 1, 1, g + 10},             \
        {qGraphTicksDlg::kMajorIn + 2 + o, zCtlKind::RadioButton, "&Cross", 0, 3, 1, 1, g + 10},           \
        {g + 20, zCtlKind::GroupBox, "", 1, 0, 1, 1, g},                                                   \
        {qGraphTicksDlg::kMinor + o, zCtlKind::CheckBox, "Mi&nor:", 0, 0, 1, 1, g + 20, 60},               \
        {qGraphTicksDlg::kMinorIn + o, zCtlKind::RadioButton, "&In", 0, 1, 1, 1, g + 20},                  \
        {qGraphTicksDlg::kMinorIn + 1 + o, zCtlKind::RadioButton, "&Out", 0, 2, 1, 1, g + 20},             \
        {qGraphTicksDlg::kMinorIn + 2 + o, zCtlKind::RadioButton, "&Cross", 0, 3, 1, 1, g + 20}

// TICK_GROUP derives inner frame ids by adding 10 and 20 to 1001 to 1004, giving 1011 to 1014 and
// 1021 to 1024; these two stay clear of both ranges.
constexpr int kMajorTick = 1041, kMinorTick = 1042;

// In, Out and Cross take three consecutive ids from kMajorIn or kMinorIn. The constructor
// addresses the same buttons as the family's check box id plus 1, 2 and 3, and that difference is
// also the tick kind stored in the record, so neither the order nor the spacing of the ids can
// change alone.
const zDlgResource kTicksDialog{
    4136,
    "Ticks",
    {
        TICK_GROUP(1001, 0, "&Left", 0, 0),
        TICK_GROUP(1002, 10, "&Bottom", 1, 0),
        TICK_GROUP(1003, 20, "&Right", 0, 1),
        TICK_GROUP(1004, 30, "&Top", 1, 1),
        {kMajorTick, zCtlKind::GroupBox, "Major Tick", 2, 0, 1, 1},
        {-1, zCtlKind::Label, "&Size (mm):", 0, 0, 1, 1, kMajorTick},
        {qGraphTicksDlg::kMajorSize, zCtlKind::ComboDropDown, "", 0, 1, 1, 1, kMajorTick, 80},
        {-1, zCtlKind::Label, "&Width (mm):", 1, 0, 1, 1, kMajorTick},
        {qGraphTicksDlg::kMajorWidth, zCtlKind::ComboDropDown, "", 1, 1, 1, 1, kMajorTick, 80},
        {kMinorTick, zCtlKind::GroupBox, "Minor Tick", 2, 1, 1, 1},
        {-1, zCtlKind::Label, "Si&ze (mm):", 0, 0, 1, 1, kMinorTick},
        {qGraphTicksDlg::kMinorSize, zCtlKind::ComboDropDown, "", 0, 1, 1, 1, kMinorTick, 80},
        {-1, zCtlKind::Label, "Wi&dth (mm):", 1, 0, 1, 1, kMinorTick},
        {qGraphTicksDlg::kMinorWidth, zCtlKind::ComboDropDown, "", 1, 1, 1, 1, kMinorTick, 80},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 2},
        {kAllAccept, zCtlKind::PushButton, "All", 0, 3},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 2},
        {kAllCancel, zCtlKind::PushButton, "All", 1, 3},
    },
};
#undef TICK_GROUP

// The colour index a colour box leaves in a record: autoIndex for "Auto",
// else the box's colour found or added in the document's table.
int16_t axesColorIndex(int choice, const qColorComboBox& box, int16_t autoIndex, int16_t old, qDocInfo& doc,
                       const char* caption, zWindow* owner) {
    // Choice 0, or a negative one, counts as "Auto" and leaves the document's colour table alone.
    if (choice <= 0) return autoIndex;
    qColor4 c;
    colorFromIndex(c, box, choice);
    return addDocumentColor(doc, c, old, caption, owner);
}

}  // namespace

const zDlgResource& qGraphAxesDialogResource() { return kAxesDialog; }
const zDlgResource& qGraphTicksDialogResource() { return kTicksDialog; }

qGraphAxis& axisLineOf(qGraphAxes& yAxes, qGraphAxes& xAxes, int line) {
    qGraphAxes& a = (line % 2 == 0) ? yAxes : xAxes;
    return line < 2 ? a.first : a.second;
}

// ------------------------------------------------------------------ Axes

struct qGraphAxesDlg::Line {
    int show = 0;
    // Holds the control id of the chosen radio, kAtEnd or kAtValue plus the line's offset, not a 0
    // or 1.
    int radio = 0;
    std::string position;
    std::unique_ptr<zCheckBox> showBox;
    std::unique_ptr<zRadioGroup> radios;
    std::unique_ptr<zPictureEdit> edit;
};

// Copies the records into working values that the controls are bound to; the records themselves
// change in takeResults, after an OK. The dialog keeps references to them and to allState, so they
// must outlive it. With runNow the whole dialog runs inside the constructor.
qGraphAxesDlg::qGraphAxesDlg(zWindow* parent, qGraphAxes& yAxes, qGraphAxes& xAxes, qGraphStyle& style,
                             qDocInfo& doc, int& allState, bool runNow)
    : qFormDialog(parent, kAxesDialog), yAxes_(yAxes), xAxes_(xAxes), style_(style), doc_(doc),
      allState_(allState) {
    built_ = true;
    for (int l = 0; l < 4; ++l) {
        lines_[l] = std::make_unique<Line>();
        Line& d = *lines_[l];
        const qGraphAxis& a = axisLineOf(yAxes_, xAxes_, l);
        const int o = l * 10;
        d.show = a.flags & 1;
        d.radio = (a.flags & 2) ? kAtValue + o : kAtEnd + o;
        d.position = a.positionText;
        d.showBox = std::make_unique<zCheckBox>(this, kShow + o, &d.show);
        d.radios = std::make_unique<zRadioGroup>(this, kAtEnd + o, kAtValue + o, &d.radio);
        d.edit = std::make_unique<zPictureEdit>(this, kPosition + o, kPositionPicture, &d.position);
        built_ = built_ && d.showBox->exists() && d.radios->hasButtons() && d.edit->exists();
    }
    width_ = style_.axisWidth;
    // The box works with a choice number, not a table index; axesColorIndex turns the choice back
    // into an index on OK.
    color_ = doc_.colorTable.choiceAt(style_.axisColor);
    widthBox_ = std::make_unique<qDoubleComboBox>(this, kWidth, &width_, nullptr, 0);
    // Made before the colour box, which is handed a pointer to it.
    customButton_ = std::make_unique<zPushButton>(this, kCustom);
    colorBox_ = std::make_unique<qColorComboBox>(this, kColor, &color_, 0, customButton_.get());
    allAccept_ = std::make_unique<zPushButton>(this, kAllAccept);
    allCancel_ = std::make_unique<zPushButton>(this, kAllCancel);
    built_ = built_ && widthBox_->exists() && colorBox_->exists() && customButton_->exists() &&
             allAccept_->exists() && allCancel_->exists();
    // With a control missing, nothing is filled or wired, and run() returns 0 without showing the
    // dialog.
    if (!built_) return;

    for (const char* w : kAxisLineWidths) widthBox_->addString(w);
    colorBox_->custom = documentColorOf(doc_, style_.axisColor);
    for (int l = 0; l < 4; ++l) {
        Line& d = *lines_[l];
        const int o = l * 10;
        d.showBox->setClickHandler([this, l] { applyShowRule(l); });
        // Choosing where a line stands also shows it. The handlers may hold a reference to the
        // Line because it lives on the heap behind lines_ and does not move.
        for (int id : {kAtEnd + o, kAtValue + o}) d.radios->setClickHandler(id, [&d] { d.showBox->setChecked(true); });
        // Typing a position means the line stands at it.
        d.edit->setEditHandler([&d, o] {
            d.radio = kAtValue + o;
            d.radios->load();
        });
    }
    allAccept_->setClickHandler([this] {
        // Set before validate(), so a refused All leaves 1 behind; onOK and onCancel both reset
        // it.
        all_ = 1;
        // Calls the base class directly, since this class's own onOK would set all_ back to 0.
        if (validate()) qFormDialog::onOK();
    });
    allCancel_->setClickHandler([this] {
        all_ = -1;
        qFormDialog::onCancel();
    });
    layoutNow();
    loadData();
    // Has to follow loadData(), because the rule reads the state of the check box and the radios,
    // which must already show the record's values.
    for (int l = 0; l < 4; ++l) applyShowRule(l);
    centerOnScreen();
    if (runNow) run();
}

qGraphAxesDlg::~qGraphAxesDlg() = default;

zCheckBox* qGraphAxesDlg::showBox(int line) const { return lines_[line]->showBox.get(); }
zRadioGroup* qGraphAxesDlg::radios(int line) const { return lines_[line]->radios.get(); }
zPictureEdit* qGraphAxesDlg::positionEdit(int line) const { return lines_[line]->edit.get(); }

// A hidden line shows no position chosen, but remembers its choice: the
// group gives it back when the line is shown again, and OK keeps it.
void qGraphAxesDlg::applyShowRule(int line) {
    Line& d = *lines_[line];
    if (d.showBox->isChecked()) {
        d.radios->load();
    } else {
        // Stores the choice before the button is unchecked; the other way round there would be no
        // choice left to remember.
        d.radios->store();
        if (const int id = d.radios->checkedId()) d.radios->uncheck(id);
    }
}

int qGraphAxesDlg::run() {
    if (!built_) return 0;
    const int code = runCentred();
    // Reported after a cancel as well: 1 for All beside OK, -1 for All beside Cancel, 0 for the
    // plain buttons.
    allState_ = all_;
    if (code == zIDOK) takeResults();
    return code;
}

// Checks all four texts, even for hidden lines and lines at the axis end, because takeResults
// parses all four. The first one that is not a number gets the focus and stops the check, which
// keeps the dialog open.
bool qGraphAxesDlg::validate() {
    for (int l = 0; l < 4; ++l) {
        zPictureEdit* e = lines_[l]->edit.get();
        if (isNumberText(e->getText())) continue;
        e->setFocus();
        qEMessage("Illegal Constant (At:)", "Axes", this);
        return false;
    }
    return true;
}

void qGraphAxesDlg::onOK() {
    // A plain OK after a refused All is a plain OK.
    all_ = 0;
    if (validate()) qFormDialog::onOK();
}

void qGraphAxesDlg::onCancel() {
    all_ = 0;
    qFormDialog::onCancel();
}

void qGraphAxesDlg::takeResults() {
    for (int l = 0; l < 4; ++l) {
        const Line& d = *lines_[l];
        qGraphAxis& a = axisLineOf(yAxes_, xAxes_, l);
        // Clears just the two bits this dialog edits and keeps the rest. Flags 0x0E for a line now
        // shown at the axis end become 0x0C, then 0x0D.
        uint8_t flags = uint8_t(a.flags & ~3);
        if (d.show) flags |= 1;
        // Taken from the remembered choice, so a hidden line keeps its bit 1 although no radio is
        // checked on screen.
        if (d.radio != kAtEnd + l * 10) flags |= 2;
        a.flags = flags;
        parseClampedLongDouble(d.position.c_str(), a.positionText, a.position);
    }
    style_.axisWidth = float(width_);
    // Passes 0 as the automatic index, so choosing "Auto" writes colour index 0.
    style_.axisColor = axesColorIndex(color_, *colorBox_, 0, style_.axisColor, doc_, "Axes", this);
}

// ----------------------------------------------------------------- Ticks

struct qGraphTicksDlg::Family {
    int on = 0;
    // Control id of the chosen kind, or 0 when the family has none.
    int radio = 0;
    std::unique_ptr<zCheckBox> box;
    std::unique_ptr<zRadioGroup> radios;
};

qGraphTicksDlg::qGraphTicksDlg(zWindow* parent, qGraphAxes& yAxes, qGraphAxes& xAxes, qGraphStyle& style,
                               int& allState, bool runNow)
    : qFormDialog(parent, kTicksDialog), yAxes_(yAxes), xAxes_(xAxes), style_(style), allState_(allState) {
    built_ = true;
    for (int l = 0; l < 4; ++l) {
        const qGraphAxis& a = axisLineOf(yAxes_, xAxes_, l);
        const bool shown = a.flags & 1;
        for (int f = 0; f < 2; ++f) {
            families_[l][f] = std::make_unique<Family>();
            Family& d = *families_[l][f];
            const int box = (f == 0 ? kMajor : kMinor) + l * 10;
            // Each family has two bits of ticks, major in bits 0 and 1, minor in bits 2 and 3.
            // Ticks 0x09 give major kind 1 (In) and minor kind (9 >> 2) & 3 = 2 (Out).
            const int kind = (a.ticks >> (2 * f)) & 3;
            // A hidden line starts with its boxes off, while the radio value below still takes the
            // record's kind.
            d.on = (kind != 0 && shown) ? 1 : 0;
            // Kind 0: no radio is chosen (0 names no button).
            d.radio = kind ? box + kind : 0;
            d.box = std::make_unique<zCheckBox>(this, box, &d.on);
            d.radios = std::make_unique<zRadioGroup>(this, box + 1, box + 3, &d.radio);
            built_ = built_ && d.box->exists() && d.radios->hasButtons();
        }
    }
    // Sizes sit at even places and widths at odd ones. The preset loop relies on this through i %
    // 2, and lengths_ is filled and read back in the same order.
    const int lengthIds[4] = {kMajorSize, kMajorWidth, kMinorSize, kMinorWidth};
    lengths_[0] = style_.majorTickLength;
    lengths_[1] = style_.majorTickWidth;
    lengths_[2] = style_.minorTickLength;
    lengths_[3] = style_.minorTickWidth;
    for (int i = 0; i < 4; ++i) {
        lengthBoxes_[i] = std::make_unique<qDoubleComboBox>(this, lengthIds[i], &lengths_[i], nullptr, 0);
        built_ = built_ && lengthBoxes_[i]->exists();
    }
    allAccept_ = std::make_unique<zPushButton>(this, kAllAccept);
    allCancel_ = std::make_unique<zPushButton>(this, kAllCancel);
    built_ = built_ && allAccept_->exists() && allCancel_->exists();
    if (!built_) return;

    for (int i = 0; i < 4; ++i) {
        if (i % 2 == 0)
            for (const char* s : kTickSizes) lengthBoxes_[i]->addString(s);
        else
            for (const char* w : kAxisLineWidths) lengthBoxes_[i]->addString(w);
    }
    for (int l = 0; l < 4; ++l) {
        // A hidden line has no ticks: its boxes cannot be checked, and OK
        // (which does not store them) leaves it none.
        const bool shown = axisLineOf(yAxes_, xAxes_, l).flags & 1;
        for (int f = 0; f < 2; ++f) {
            Family& d = *families_[l][f];
            const int box = (f == 0 ? kMajor : kMinor) + l * 10;
            if (!shown) d.box->enable(false);
            d.box->setClickHandler([this, l, f] { applyShowRule(l, f); });
            for (int id = box + 1; id <= box + 3; ++id)
                d.radios->setClickHandler(id, [&d, shown] {
                    // Storing comes first so that a later load() in applyShowRule brings back the
                    // kind just clicked and not the previous one.
                    d.radios->store();
                    if (shown) d.box->setChecked(true);
                });
        }
    }
    // There is no validate() step here, so All closes the dialog directly, again past the onOK
    // that would clear all_.
    allAccept_->setClickHandler([this] {
        all_ = 1;
        qFormDialog::onOK();
    });
    allCancel_->setClickHandler([this] {
        all_ = -1;
        qFormDialog::onCancel();
    });
    layoutNow();
    loadData();
    for (int l = 0; l < 4; ++l)
        for (int f = 0; f < 2; ++f) applyShowRule(l, f);
    centerOnScreen();
    if (runNow) run();
}

qGraphTicksDlg::~qGraphTicksDlg() = default;

zCheckBox* qGraphTicksDlg::tickBox(int line, int family) const { return families_[line][family]->box.get(); }
zRadioGroup* qGraphTicksDlg::radios(int line, int family) const { return families_[line][family]->radios.get(); }

void qGraphTicksDlg::applyShowRule(int line, int family) {
    Family& d = *families_[line][family];
    if (d.box->isChecked()) {
        d.radios->load();
    } else {
        // As in the Axes dialog, the kind is saved before its button is cleared, and checking the
        // box again loads it back.
        d.radios->store();
        if (const int id = d.radios->checkedId()) d.radios->uncheck(id);
    }
}

int qGraphTicksDlg::run() {
    if (!built_) return 0;
    const int code = runCentred();
    allState_ = all_;
    if (code == zIDOK) takeResults();
    return code;
}

void qGraphTicksDlg::onOK() {
    all_ = 0;
    qFormDialog::onOK();
}

void qGraphTicksDlg::onCancel() {
    all_ = 0;
    qFormDialog::onCancel();
}

void qGraphTicksDlg::takeResults() {
    for (int l = 0; l < 4; ++l) {
        qGraphAxis& a = axisLineOf(yAxes_, xAxes_, l);
        // The upper four bits are not edited here and pass through. Ticks 0x35 with major set to
        // Cross and minor off become 0x30 | 3 = 0x33.
        int ticks = a.ticks & 0xf0;
        for (int f = 0; f < 2; ++f) {
            const Family& d = *families_[l][f];
            const int box = (f == 0 ? kMajor : kMinor) + l * 10;
            const int kind = d.on ? std::clamp(d.radio - box, 0, 3) : 0;
            ticks |= kind << (2 * f);
        }
        a.ticks = uint8_t(ticks);
    }
    style_.majorTickLength = float(lengths_[0]);
    style_.majorTickWidth = float(lengths_[1]);
    style_.minorTickLength = float(lengths_[2]);
    style_.minorTickWidth = float(lengths_[3]);
}

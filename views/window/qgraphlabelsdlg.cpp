// The Tick Labels and Grid dialogs: their resource tables, the tick-label
// font edited through the Font dialog (a face of the application's font
// list, found or added in the document's font table on OK), the factor
// check before OK and the records written after it.
#include "views/window/qgraphlabelsdlg.h"

#include <algorithm>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qcolortable.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qfacelist.h"
#include "foundation/qmessage.h"
#include "foundation/qnumtext.h"
#include "ui/qdoublecombobox.h"
#include "views/qgraphlinestyle.h"
#include "views/qgraphrecords.h"
#include "views/window/qgraphaxesdlg.h"
#include "views/window/qgraphdlgutil.h"
#include "views/window/qgraphscalesdlg.h"

namespace {

// Offered in the width boxes of both grids. Those boxes are of the drop-down kind with an edit
// part, so a width outside this list can be typed and recorded too.
const char* const kGridLineWidths[] = {"0", "0.1", "0.25", "0.5", "1", "1.5", "2", "3", "4"};
// The position in this list is the number kept in a label record's format: 0 Auto, 1 Decimal, 2
// Scientific. Reordering the names would change the meaning of recorded graphs.
const char* const kLabelFormats[] = {"Auto", "Decimal", "Scientific"};

// One axis line's group box with its controls. g is the group's own id, which the controls name as
// their parent, and o is added to each control id: o = 20 makes the right line's factor edit 103 +
// 20 = 123. The constructor computes the same offset as line number times 10, so the two must stay
// in step.
#define LABEL_GROUP(g, o, title, row, col, skipFirst, skipSecond)                                          \
    {g, zCtlKind::GroupBox, title, row, col, 1, 1},                                                        \
        {-1, zCtlKind::Label, "Form&at:", 0, 0, 1, 1, g},                                                  \
        {qGraphLabelsDlg::kFormat + o, zCtlKind::ComboDropList, "", 0, 1, 1, 1, g, 90},                    \
        {-1, zCtlKind::Label, "Preci&sion:", 1, 0, 1, 1, g},                                               \
        {qGraphLabelsDlg::kPrecision + o, zCtlKind::Edit, "", 1, 1, 1, 1, g, 40},                          \
        {-1, zCtlKind::Label, "Fa&ctor:", 2, 0, 1, 1, g},                                                  \
        {qGraphLabelsDlg::kFactor + o, zCtlKind::Edit, "", 2, 1, 1, 1, g, 90},                             \
        {qGraphLabelsDlg::kShow + o, zCtlKind::CheckBox, "S&how", 0, 2, 1, 1, g},                          \
        {qGraphLabelsDlg::kSkipFirst + o, zCtlKind::CheckBox, skipFirst, 1, 2, 1, 1, g},                   \
        {qGraphLabelsDlg::kSkipSecond + o, zCtlKind::CheckBox, skipSecond, 2, 2, 1, 1, g}

// The offsets 0, 10, 20 and 30 follow the line order left, bottom, right, top, while row and col
// only place the groups. The skip captions name the lines that cross the group's own line: Bottom
// and Top for a vertical line, Left and Right for a horizontal one.
const zDlgResource kLabelsDialog{
    4137,
    "Tick Labels",
    {
        LABEL_GROUP(1001, 0, "&Left", 0, 0, "Skip Botto&m Axis", "Skip To&p Axis"),
        LABEL_GROUP(1002, 10, "&Bottom", 1, 0, "Skip L&eft Axis", "Skip Ri&ght Axis"),
        LABEL_GROUP(1003, 20, "&Right", 0, 1, "Skip Botto&m Axis", "Skip To&p Axis"),
        LABEL_GROUP(1004, 30, "&Top", 1, 1, "Skip L&eft Axis", "Skip Ri&ght Axis"),
        {qGraphLabelsDlg::kFont, zCtlKind::PushButton, "&Font...", 2, 0},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 2},
        {kAllAccept, zCtlKind::PushButton, "All", 0, 3},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 2},
        {kAllCancel, zCtlKind::PushButton, "All", 1, 3},
    },
};
#undef LABEL_GROUP

constexpr int kGridWhere = 1001, kMajorGrid = 1002, kMinorGrid = 1003;

// Here o does two jobs: it is added to the control ids and, divided by 10, gives the group's
// column. With o = 10 the minor grid's style box has id 131 and its group stands in column 1.
#define GRID_GROUP(g, o, title, style, width, color)                                                        \
    {g, zCtlKind::GroupBox, title, 1, o / 10, 1, 1},                                                       \
        {-1, zCtlKind::Label, style, 0, 0, 1, 1, g},                                                       \
        {qGraphGridDlg::kStyle + o, zCtlKind::ComboDropList, "", 0, 1, 1, 2, g, 110},                      \
        {-1, zCtlKind::Label, width, 1, 0, 1, 1, g},                                                       \
        {qGraphGridDlg::kWidth + o, zCtlKind::ComboDropDown, "", 1, 1, 1, 2, g, 80},                       \
        {-1, zCtlKind::Label, color, 2, 0, 1, 1, g},                                                       \
        {qGraphGridDlg::kColor + o, zCtlKind::ComboDropList, "", 2, 1, 1, 1, g, 80},                       \
        {qGraphGridDlg::kCustom + o, zCtlKind::PushButton, " Custom...", 2, 2, 1, 1, g}

const zDlgResource kGridDialog{
    4138,
    "Grid",
    {
        {kGridWhere, zCtlKind::GroupBox, "", 0, 0, 1, 2},
        {-1, zCtlKind::Label, "Horizontal:", 0, 0, 1, 1, kGridWhere},
        {qGraphGridDlg::kHorizontalMajor, zCtlKind::CheckBox, "At &Major Ticks", 0, 1, 1, 1, kGridWhere},
        {qGraphGridDlg::kHorizontalMinor, zCtlKind::CheckBox, "At M&inor Ticks", 0, 2, 1, 1, kGridWhere},
        {-1, zCtlKind::Label, "Vertical:", 1, 0, 1, 1, kGridWhere},
        {qGraphGridDlg::kVerticalMajor, zCtlKind::CheckBox, "At M&ajor Ticks", 1, 1, 1, 1, kGridWhere},
        {qGraphGridDlg::kVerticalMinor, zCtlKind::CheckBox, "At Mi&nor Ticks", 1, 2, 1, 1, kGridWhere},
        GRID_GROUP(kMajorGrid, 0, "Major", "&Style:", "&Width (mm):", "&Color:"),
        GRID_GROUP(kMinorGrid, 10, "Minor", "S&tyle:", "Wi&dth (mm):", "C&olor:"),
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 2},
        {kAllAccept, zCtlKind::PushButton, "All", 0, 3},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 2},
        {kAllCancel, zCtlKind::PushButton, "All", 1, 3},
    },
};
#undef GRID_GROUP

// The colour index a colour choice leaves in a record: autoIndex for
// "Auto", else its colour found or added in the document's table.
int16_t labelsColorIndex(int choice, const qColorPalette& colors, int16_t autoIndex, int16_t old, qDocInfo& doc,
                         const char* caption, zWindow* owner) {
    // A negative choice, meaning nothing selected, counts as Auto as well. In both cases the
    // document's colour table gains no entry.
    if (choice <= 0) return autoIndex;
    qColor4 c;
    colorFromIndex(c, colors, choice);
    return addDocumentColor(doc, c, old, caption, owner);
}

}  // namespace

const zDlgResource& qGraphLabelsDialogResource() { return kLabelsDialog; }
const zDlgResource& qGraphGridDialogResource() { return kGridDialog; }

// ----------------------------------------------------------- Tick Labels

struct qGraphLabelsDlg::Line {
    // Bit 0 of the axis line's flags, read once on entry. It decides whether the Show box is
    // enabled and whether takeResults may change the label's own show bit.
    bool lineShown = false;
    // The controls below are given the addresses of these values, so a Line must not move while
    // they exist. Each one therefore lives in its own heap block.
    int format = 0, show = 0, skipFirst = 0, skipSecond = 0;
    std::string precision, factor;
    std::unique_ptr<zComboBoxStatic> formatBox;
    std::unique_ptr<zPictureEdit> precisionEdit, factorEdit;
    std::unique_ptr<zCheckBox> showBox, skipFirstBox, skipSecondBox;
};

qGraphLabelsDlg::qGraphLabelsDlg(zWindow* parent, qGraphAxes& yAxes, qGraphAxes& xAxes, qGraphStyle& style,
                                 qDocInfo& doc, int& allState, bool runNow)
    : qFormDialog(parent, kLabelsDialog), yAxes_(yAxes), xAxes_(xAxes), style_(style), doc_(doc),
      allState_(allState) {
    // Stays true only while every control is found in the resource. Once it turns false, run
    // returns 0 and neither the records nor the caller's All state are written.
    built_ = true;
    for (int l = 0; l < 4; ++l) {
        lines_[l] = std::make_unique<Line>();
        Line& d = *lines_[l];
        const qGraphAxis& a = axisLineOf(yAxes_, xAxes_, l);
        const qGraphLabel& label = a.label;
        const int o = l * 10;
        d.lineShown = a.flags & 1;
        d.format = label.format;
        d.precision = std::to_string(label.precision);
        d.factor = label.factorText;
        // Bit 0 of the label flags is show, bit 1 the first skip and bit 2 the second. Flags of 5
        // on a shown line tick Show and the second skip box; on a hidden line Show stays unticked
        // although its bit is set.
        d.show = ((label.flags & 1) && d.lineShown) ? 1 : 0;
        d.skipFirst = (label.flags >> 1) & 1;
        d.skipSecond = (label.flags >> 2) & 1;
        d.formatBox = std::make_unique<zComboBoxStatic>(this, kFormat + o, &d.format);
        d.precisionEdit = std::make_unique<zPictureEdit>(this, kPrecision + o, kPrecisionPicture, &d.precision);
        d.factorEdit = std::make_unique<zPictureEdit>(this, kFactor + o, kFactorPicture, &d.factor);
        d.showBox = std::make_unique<zCheckBox>(this, kShow + o, &d.show);
        d.skipFirstBox = std::make_unique<zCheckBox>(this, kSkipFirst + o, &d.skipFirst);
        d.skipSecondBox = std::make_unique<zCheckBox>(this, kSkipSecond + o, &d.skipSecond);
        built_ = built_ && d.formatBox->exists() && d.precisionEdit->exists() && d.factorEdit->exists() &&
                 d.showBox->exists() && d.skipFirstBox->exists() && d.skipSecondBox->exists();
    }
    // The font choice: a face of the application's font list, the colour
    // as a colour-box entry with the document's text colour as "Auto".
    const qGraphTextFont& f = style_.tickFont;
    // From here the Font dialog works on font_ and fontColors_, and the style record is not
    // touched until takeResults. A negative font number is looked up as entry 0 of the document's
    // font table.
    font_.style = f.style;
    font_.pointSize = uint8_t(f.size);
    font_.fontIndex = doc_.fontTable.item(f.font < 0 ? 0 : f.font).listIndex;
    font_.colorEntry = int16_t(doc_.colorTable.choiceAt(f.color));
    fontColors_.automatic = documentColorOf(doc_, 0);
    fontColors_.custom = documentColorOf(doc_, f.color);
    fontButton_ = std::make_unique<zPushButton>(this, kFont);
    allAccept_ = std::make_unique<zPushButton>(this, kAllAccept);
    allCancel_ = std::make_unique<zPushButton>(this, kAllCancel);
    built_ = built_ && fontButton_->exists() && allAccept_->exists() && allCancel_->exists();
    // Everything below uses the controls, so an incomplete dialog stops here and is never run.
    if (!built_) return;

    for (int l = 0; l < 4; ++l) {
        Line& d = *lines_[l];
        for (const char* name : kLabelFormats) d.formatBox->addString(name);
        // A hidden line prints no labels; its recorded choice is kept.
        if (!d.lineShown) d.showBox->enable(false);
    }
    fontButton_->setClickHandler([this] { onFont(); });
    // The base class's onOK is called directly because this class's own onOK sets all_ back to 0,
    // which would lose the All choice. If validate refuses, the dialog stays open with all_ still
    // 1, and a later plain OK clears it.
    allAccept_->setClickHandler([this] {
        all_ = 1;
        if (validate()) qFormDialog::onOK();
    });
    // Cancelling needs no check of the factors. As with the other All button, the base call keeps
    // all_ from being reset.
    allCancel_->setClickHandler([this] {
        all_ = -1;
        qFormDialog::onCancel();
    });
    // The format lists are filled by now, so loading the bound values can select the recorded
    // entry.
    layoutNow();
    loadData();
    centerOnScreen();
    if (runNow) run();
}

// Defined here because Line is complete only in this source, and destroying the lines_ pointers
// needs the complete type.
qGraphLabelsDlg::~qGraphLabelsDlg() = default;

// For this and the next three accessors line runs from 0 to 3, in the order left, bottom, right,
// top. The dialog keeps ownership of the control returned.
zCheckBox* qGraphLabelsDlg::showBox(int line) const { return lines_[line]->showBox.get(); }
zPictureEdit* qGraphLabelsDlg::factorEdit(int line) const { return lines_[line]->factorEdit.get(); }
zPictureEdit* qGraphLabelsDlg::precisionEdit(int line) const { return lines_[line]->precisionEdit.get(); }
zComboBoxStatic* qGraphLabelsDlg::formatBox(int line) const { return lines_[line]->formatBox.get(); }

void qGraphLabelsDlg::onFont() {
    // The Font dialog answers the chosen colour in place of the automatic
    // one: it gets a copy, and the choice and custom colour say the rest.
    qColor4 chosen = fontColors_.automatic;
    // Constructing the dialog is the whole step. It is handed font_ and the custom colour
    // themselves, so its results stay there for takeResults, while chosen is dropped on return.
    qFontDlg dlg(this, font_, chosen, fontColors_.custom, &applicationFaceList());
}

// Returns the closing code, or 0 when the dialog could not be built. The All state is written on
// Cancel too, so the caller can learn of an All Cancel (-1); the records change only after OK.
int qGraphLabelsDlg::run() {
    if (!built_) return 0;
    const int code = runCentred();
    allState_ = all_;
    if (code == zIDOK) takeResults();
    return code;
}

// The texts come from the edits themselves, not from the bound factor strings. The check ends at
// the first bad one in line order, so a single message appears even when several are wrong.
bool qGraphLabelsDlg::validate() {
    for (int l = 0; l < 4; ++l) {
        zPictureEdit* e = lines_[l]->factorEdit.get();
        if (isNumberText(e->getText())) continue;
        e->setFocus();
        qEMessage("Illegal Constant (Factor:)", "Tick Labels", this);
        return false;
    }
    return true;
}

void qGraphLabelsDlg::onOK() {
    // A plain OK after a refused All is a plain OK.
    all_ = 0;
    if (validate()) qFormDialog::onOK();
}

void qGraphLabelsDlg::onCancel() {
    all_ = 0;
    qFormDialog::onCancel();
}

// Reads the bound values, not the controls, so it must run only after the dialog has closed with
// OK.
void qGraphLabelsDlg::takeResults() {
    for (int l = 0; l < 4; ++l) {
        const Line& d = *lines_[l];
        qGraphLabel& label = axisLineOf(yAxes_, xAxes_, l).label;
        // With no format selected (-1) the record keeps its old one. The upper limit 2 is the last
        // entry of kLabelFormats.
        if (d.format >= 0) label.format = uint8_t(std::min(d.format, 2));
        // Any fraction is cut off and the result is held within 0 to 99, the range of the
        // two-digit picture.
        label.precision = uint8_t(std::clamp(static_cast<int>(parseLongDouble(d.precision.c_str())), 0, 99));
        // An empty factor would print every label as 0: it means 1.
        if (d.factor.empty()) {
            label.factorText = "1";
            label.factor = 1.0L;
        } else {
            // Text and number are set in one call, so the factor shown next time matches the one
            // used for printing.
            parseClampedLongDouble(d.factor.c_str(), label.factorText, label.factor);
        }
        // Only the two skip bits are cleared; show and any higher bits are carried over. For a
        // hidden line with flags 7 and both skips unticked, 7 & ~6 leaves 1, so the recorded show
        // choice survives. For a shown line with Show unticked and the second skip ticked, 7
        // becomes 1, then 0, then 4.
        uint8_t flags = uint8_t(label.flags & ~6);
        if (d.lineShown) flags = uint8_t((flags & ~1) | (d.show ? 1 : 0));
        if (d.skipFirst) flags |= 2;
        if (d.skipSecond) flags |= 4;
        label.flags = flags;
    }
    qGraphTextFont& f = style_.tickFont;
    // A face the list does not hold (one missing on this system) cannot
    // have been chosen: the record keeps its font.
    f.font = addDocumentFont(doc_, font_.fontIndex, f.font, "Tick Labels", this);
    // Auto is recorded as colour index 0, the same index the constructor used for the automatic
    // colour.
    f.color = labelsColorIndex(font_.colorEntry, fontColors_, 0, f.color, doc_, "Tick Labels", this);
    f.style = font_.style;
    f.size = int8_t(font_.pointSize);
}

// ------------------------------------------------------------------ Grid

qGraphGridDlg::qGraphGridDlg(zWindow* parent, qGraphAxes& yAxes, qGraphAxes& xAxes, qGraphStyle& style,
                             qDocInfo& doc, int& allState, bool runNow)
    : qFormDialog(parent, kGridDialog), yAxes_(yAxes), xAxes_(xAxes), style_(style), doc_(doc),
      allState_(allState) {
    // The ids are in the same order as checks_; gridBox and takeResults rely on that order too.
    const int boxIds[4] = {kHorizontalMajor, kHorizontalMinor, kVerticalMajor, kVerticalMinor};
    // Horizontal grid lines belong to the vertical axes' record, and vertical ones to the
    // horizontal axes' record. Bit 0 is the major grid and bit 1 the minor, so flags of 2 tick
    // only the minor box.
    checks_[0] = yAxes_.gridFlags & 1;
    checks_[1] = (yAxes_.gridFlags >> 1) & 1;
    checks_[2] = xAxes_.gridFlags & 1;
    checks_[3] = (xAxes_.gridFlags >> 1) & 1;
    built_ = true;
    for (int i = 0; i < 4; ++i) {
        boxes_[i] = std::make_unique<zCheckBox>(this, boxIds[i], &checks_[i]);
        built_ = built_ && boxes_[i]->exists();
    }
    styles_[0] = style_.majorGridStyle;
    styles_[1] = style_.minorGridStyle;
    widths_[0] = style_.majorGridWidth;
    widths_[1] = style_.minorGridWidth;
    const int16_t recorded[2] = {style_.majorGridColor, style_.minorGridColor};
    for (int f = 0; f < 2; ++f) {
        const int o = f * 10;
        colors_[f] = doc_.colorTable.choiceAt(recorded[f]);
        styleBoxes_[f] = std::make_unique<zComboBoxStatic>(this, kStyle + o, &styles_[f]);
        widthBoxes_[f] = std::make_unique<qDoubleComboBox>(this, kWidth + o, &widths_[f], nullptr, 0);
        // Made before the colour box, which receives a pointer to it.
        customButtons_[f] = std::make_unique<zPushButton>(this, kCustom + o);
        colorBoxes_[f] = std::make_unique<qColorComboBox>(this, kColor + o, &colors_[f], 0, customButtons_[f].get());
        built_ = built_ && styleBoxes_[f]->exists() && widthBoxes_[f]->exists() && customButtons_[f]->exists() &&
                 colorBoxes_[f]->exists();
    }
    allAccept_ = std::make_unique<zPushButton>(this, kAllAccept);
    allCancel_ = std::make_unique<zPushButton>(this, kAllCancel);
    built_ = built_ && allAccept_->exists() && allCancel_->exists();
    if (!built_) return;

    for (int f = 0; f < 2; ++f) {
        // The position in the list is the style number kept in the record, so the names go in
        // unsorted and complete.
        for (int i = 0; i < qLineStyleCount; ++i) styleBoxes_[f]->addString(qLineStyleNames[i]);
        for (const char* w : kGridLineWidths) widthBoxes_[f]->addString(w);
        // Gives the colour box the recorded colour as its custom one, before loadData shows the
        // choice.
        colorBoxes_[f]->custom = documentColorOf(doc_, recorded[f]);
    }
    // No text is checked here, so this closes at once. The base class's onOK is used because this
    // class's own one resets all_.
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
    centerOnScreen();
    if (runNow) run();
}

// Defined here because the header only declares qDoubleComboBox, whose complete type is needed to
// destroy the width boxes.
qGraphGridDlg::~qGraphGridDlg() = default;

// Takes the control ids, not positions 0 to 3; any other id gives null.
zCheckBox* qGraphGridDlg::gridBox(int id) const {
    switch (id) {
        case kHorizontalMajor: return boxes_[0].get();
        case kHorizontalMinor: return boxes_[1].get();
        case kVerticalMajor: return boxes_[2].get();
        case kVerticalMinor: return boxes_[3].get();
        default: return nullptr;
    }
}

// Same order as in the Tick Labels dialog: the All state is handed over whatever the outcome, the
// records only after OK.
int qGraphGridDlg::run() {
    if (!built_) return 0;
    const int code = runCentred();
    allState_ = all_;
    if (code == zIDOK) takeResults();
    return code;
}

void qGraphGridDlg::onOK() {
    all_ = 0;
    qFormDialog::onOK();
}

void qGraphGridDlg::onCancel() {
    all_ = 0;
    qFormDialog::onCancel();
}

void qGraphGridDlg::takeResults() {
    // Replaces the two grid bits and keeps the rest. Flags of 5 with major unticked and minor
    // ticked give 5 & ~3 = 4, then 4 | 2 = 6. The checks must be 0 or 1, or they would spill into
    // the bits being kept.
    yAxes_.gridFlags = uint8_t((yAxes_.gridFlags & ~3) | checks_[0] | (checks_[1] << 1));
    xAxes_.gridFlags = uint8_t((xAxes_.gridFlags & ~3) | checks_[2] | (checks_[3] << 1));
    // A style of -1 means nothing was selected, and the recorded style stays.
    if (styles_[0] >= 0) style_.majorGridStyle = uint8_t(styles_[0]);
    if (styles_[1] >= 0) style_.minorGridStyle = uint8_t(styles_[1]);
    // The box works in double and the record in float, so a width such as 0.1 is stored as the
    // nearest float.
    style_.majorGridWidth = float(widths_[0]);
    style_.minorGridWidth = float(widths_[1]);
    // For grid lines Auto is recorded as colour index 2, unlike the tick labels, where it is 0.
    style_.majorGridColor =
        labelsColorIndex(colors_[0], *colorBoxes_[0], 2, style_.majorGridColor, doc_, "Grid", this);
    style_.minorGridColor =
        labelsColorIndex(colors_[1], *colorBoxes_[1], 2, style_.minorGridColor, doc_, "Grid", this);
}

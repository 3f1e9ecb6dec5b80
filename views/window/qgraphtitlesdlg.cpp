// The Titles and Legend dialogs: their resource tables, the working copies
// taken from the records, a title's check box following its text, the
// legend's offsets starting again from 0 at a new position, and the
// records (with the fonts and colours found or added in the document's
// tables) written after OK.
#include "views/window/qgraphtitlesdlg.h"

#include <initializer_list>

#include "docmodel/qdocinfo.h"
#include "ui/qcolorbox.h"
#include "views/qgraphrecords.h"
#include "views/window/qgraphscalesdlg.h"

namespace {

// Ids of the legend's group boxes, which the table below names as parents of the rows inside them.
// 101, 104 and 112 lie in gaps of qGraphLegendDlg's enum, so a control added there must not take
// them.
constexpr int kOrientationGroup = 101, kStyleGroup = 104, kPositionGroup = 112;
constexpr int kVerticalPlace = 1001, kHorizontalPlace = 1002;

// A title's edit must have the id of its check box plus one, because the constructor looks it up
// that way: kBottom is 103 and its edit 104.
const zDlgResource kTitlesDialog{
    4134,
    "Titles",
    {
        {qGraphTitlesDlg::kLeft, zCtlKind::CheckBox, "&Left:", 0, 0},
        {qGraphTitlesDlg::kLeft + 1, zCtlKind::Edit, "", 0, 1, 1, 1, 0, 240},
        {qGraphTitlesDlg::kLeftUpright, zCtlKind::CheckBox, "&Upright", 0, 2},
        {qGraphTitlesDlg::kBottom, zCtlKind::CheckBox, "&Bottom:", 1, 0},
        {qGraphTitlesDlg::kBottom + 1, zCtlKind::Edit, "", 1, 1, 1, 1, 0, 240},
        {qGraphTitlesDlg::kRight, zCtlKind::CheckBox, "&Right:", 2, 0},
        {qGraphTitlesDlg::kRight + 1, zCtlKind::Edit, "", 2, 1, 1, 1, 0, 240},
        {qGraphTitlesDlg::kRightUpright, zCtlKind::CheckBox, "&Upright", 2, 2},
        {qGraphTitlesDlg::kTop, zCtlKind::CheckBox, "&Top:", 3, 0},
        {qGraphTitlesDlg::kTop + 1, zCtlKind::Edit, "", 3, 1, 1, 1, 0, 240},
        {qGraphTitlesDlg::kFont, zCtlKind::PushButton, "&Font...", 3, 3},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 3},
        {kAllAccept, zCtlKind::PushButton, "All", 0, 4},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 3},
        {kAllCancel, zCtlKind::PushButton, "All", 1, 4},
    },
};

// The two position rows sit in boxes of their own inside "Position": radio
// buttons of one box exclude each other.
const zDlgResource kLegendDialog{
    4139,
    "Legend",
    {
        {qGraphLegendDlg::kShow, zCtlKind::CheckBox, "&Show", 0, 0},
        {kOrientationGroup, zCtlKind::GroupBox, "Orientation", 1, 0},
        {qGraphLegendDlg::kVertical, zCtlKind::RadioButton, "&Vertical", 0, 0, 1, 1, kOrientationGroup},
        {qGraphLegendDlg::kHorizontal, zCtlKind::RadioButton, "&Horizontal", 1, 0, 1, 1, kOrientationGroup},
        {kStyleGroup, zCtlKind::GroupBox, "Style", 2, 0},
        {-1, zCtlKind::Label, "&Border:", 0, 0, 1, 1, kStyleGroup},
        {qGraphLegendDlg::kBorder, zCtlKind::ComboDropList, "", 0, 1, 1, 1, kStyleGroup, 100},
        {-1, zCtlKind::Label, "Border &Color:", 1, 0, 1, 1, kStyleGroup},
        {qGraphLegendDlg::kBorderColor, zCtlKind::ComboDropList, "", 1, 1, 1, 1, kStyleGroup, 100},
        {qGraphLegendDlg::kBorderCustom, zCtlKind::PushButton, " Custom...", 1, 2, 1, 1, kStyleGroup},
        {-1, zCtlKind::Label, "Bac&kground:", 2, 0, 1, 1, kStyleGroup},
        {qGraphLegendDlg::kBackground, zCtlKind::ComboDropList, "", 2, 1, 1, 1, kStyleGroup, 100},
        {qGraphLegendDlg::kBackCustom, zCtlKind::PushButton, " Custom...", 2, 2, 1, 1, kStyleGroup},
        {qGraphLegendDlg::kShadow, zCtlKind::CheckBox, "Sha&dow", 3, 0, 1, 1, kStyleGroup},
        {qGraphLegendDlg::kFont, zCtlKind::PushButton, "&Font...", 3, 2, 1, 1, kStyleGroup},
        {kPositionGroup, zCtlKind::GroupBox, "Position", 0, 1, 3, 1},
        {qGraphLegendDlg::kInside, zCtlKind::CheckBox, "&Inside Graph", 0, 0, 1, 1, kPositionGroup},
        {kVerticalPlace, zCtlKind::GroupBox, "Vertical:", 1, 0, 1, 1, kPositionGroup},
        {qGraphLegendDlg::kTop, zCtlKind::RadioButton, "&Top", 0, 0, 1, 1, kVerticalPlace},
        {qGraphLegendDlg::kMiddle, zCtlKind::RadioButton, "C&enter", 0, 1, 1, 1, kVerticalPlace},
        {qGraphLegendDlg::kBottom, zCtlKind::RadioButton, "B&ottom", 0, 2, 1, 1, kVerticalPlace},
        {-1, zCtlKind::Label, "+", 1, 0, 1, 1, kVerticalPlace},
        {qGraphLegendDlg::kYOffset, zCtlKind::Edit, "", 1, 1, 1, 1, kVerticalPlace, 60},
        {-1, zCtlKind::Label, "mm", 1, 2, 1, 1, kVerticalPlace},
        {kHorizontalPlace, zCtlKind::GroupBox, "Horizontal:", 2, 0, 1, 1, kPositionGroup},
        {qGraphLegendDlg::kLeft, zCtlKind::RadioButton, "&Left", 0, 0, 1, 1, kHorizontalPlace},
        {qGraphLegendDlg::kCenter, zCtlKind::RadioButton, "Ce&nter", 0, 1, 1, 1, kHorizontalPlace},
        {qGraphLegendDlg::kRight, zCtlKind::RadioButton, "&Right", 0, 2, 1, 1, kHorizontalPlace},
        {-1, zCtlKind::Label, "+", 1, 0, 1, 1, kHorizontalPlace},
        {qGraphLegendDlg::kXOffset, zCtlKind::Edit, "", 1, 1, 1, 1, kHorizontalPlace, 60},
        {-1, zCtlKind::Label, "mm", 1, 2, 1, 1, kHorizontalPlace},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 2},
        {kAllAccept, zCtlKind::PushButton, "All", 0, 3},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 2},
        {kAllCancel, zCtlKind::PushButton, "All", 1, 3},
    },
};

// Changes one bit and leaves the other seven as they were; a nonzero on sets it. With flags
// 0b0101, bit 1 and on = 1 the result is 0b0111; with bit 0 and on = 0 it is 0b0100. The casts cut
// the promoted integer back to a byte.
uint8_t withBit(uint8_t flags, int bit, int32_t on) {
    return on ? uint8_t(flags | (1u << bit)) : uint8_t(flags & ~(1u << bit));
}

}  // namespace

const zDlgResource& qGraphTitlesDialogResource() { return kTitlesDialog; }
const zDlgResource& qGraphLegendDialogResource() { return kLegendDialog; }

// ------------------------------------------------------------------ Titles

qGraphTitlesDlg::qGraphTitlesDlg(zWindow* parent, qGraphTitles& titles, qGraphStyle& style, qDocInfo& doc,
                                 int& allState, bool runNow)
    : qFormDialog(parent, kTitlesDialog), titles_(titles), style_(style), doc_(doc), allState_(allState) {
    // The dialog edits copies, so a cancelled run leaves the records as they were. The order left,
    // bottom, right, top is shared by texts_, shownBits_, checkIds and flag bits 0 to 3; changing
    // it in one place would mix up the titles.
    texts_[0] = titles.left;
    texts_[1] = titles.bottom;
    texts_[2] = titles.right;
    texts_[3] = titles.top;
    // Bits 0 to 3 tell which titles are shown, bits 4 and 5 whether the left and right ones are
    // upright. Flags 0b010011 give left and bottom shown, with the left one upright.
    for (int i = 0; i < 4; ++i) shownBits_[i] = (titles.flags >> i) & 1;
    upright_[0] = (titles.flags >> 4) & 1;
    upright_[1] = (titles.flags >> 5) & 1;
    font_.load(doc, style.titleFont);

    const int checkIds[4] = {kLeft, kBottom, kRight, kTop};
    for (int i = 0; i < 4; ++i) {
        // The controls are given the addresses of the working copies. The header declares the
        // copies before the controls, so they are destroyed after them; keep that order.
        shown_[i] = std::make_unique<zCheckBox>(this, checkIds[i], &shownBits_[i]);
        edits_[i] = std::make_unique<zEditLine>(this, checkIds[i] + 1, &texts_[i]);
    }
    uprightBoxes_[0] = std::make_unique<zCheckBox>(this, kLeftUpright, &upright_[0]);
    uprightBoxes_[1] = std::make_unique<zCheckBox>(this, kRightUpright, &upright_[1]);
    fontButton_ = std::make_unique<zPushButton>(this, kFont);
    allAccept_ = std::make_unique<zPushButton>(this, kAllAccept);
    allCancel_ = std::make_unique<zPushButton>(this, kAllCancel);
    // Leaving early keeps built_ false, and run() then returns 0 without touching the records or
    // the All state.
    for (int i = 0; i < 4; ++i)
        if (!shown_[i]->exists() || !edits_[i]->exists()) return;
    for (zWindow* w : std::initializer_list<zWindow*>{uprightBoxes_[0].get(), uprightBoxes_[1].get(),
                                                      fontButton_.get(), allAccept_.get(), allCancel_.get()})
        if (!w->exists()) return;
    built_ = true;

    // A title is shown as soon as it has a text, and not while it has none.
    for (int i = 0; i < 4; ++i)
        edits_[i]->setEditedHandler([this, i] { shown_[i]->setChecked(!edits_[i]->getText().empty()); });
    fontButton_->setClickHandler([this] { font_.edit(this); });
    // Calls the base class's onOK directly, since this class's own onOK would set all_ back to 0
    // and lose the choice. The Cancel side does the same with -1.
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
    // The dialog then runs to its end inside the constructor and the return code is dropped, so
    // the caller learns the outcome through allState and the records. Virtual calls made meanwhile
    // stop at this class's overrides, as a derived part does not exist yet.
    if (runNow) run();
}

qGraphTitlesDlg::~qGraphTitlesDlg() = default;

// Returns the dialog's end code, or 0 if the controls could not be made. allState_ is set after a
// cancel too: 1 for All beside OK, -1 for All beside Cancel, 0 for the plain buttons.
int qGraphTitlesDlg::run() {
    if (!built_) return 0;
    const int code = runCentred();
    allState_ = all_;
    if (code == zIDOK) storeRecords();
    return code;
}

// A plain OK speaks for this dialog alone. The reset also clears a 1 or -1 left by an earlier run
// of the same object.
void qGraphTitlesDlg::onOK() {
    all_ = 0;
    qFormDialog::onOK();
}

void qGraphTitlesDlg::onCancel() {
    all_ = 0;
    qFormDialog::onCancel();
}

// Reads the working copies, not the controls. The text of an unchecked title is written as well,
// so hiding a title does not lose its wording.
void qGraphTitlesDlg::storeRecords() {
    titles_.left = texts_[0];
    titles_.bottom = texts_[1];
    titles_.right = texts_[2];
    titles_.top = texts_[3];
    // Starts from the record's own flags so that bits 6 and 7, which this dialog does not edit,
    // survive.
    uint8_t flags = titles_.flags;
    for (int i = 0; i < 4; ++i) flags = withBit(flags, i, shownBits_[i]);
    flags = withBit(flags, 4, upright_[0]);
    titles_.flags = withBit(flags, 5, upright_[1]);
    font_.store(doc_, style_.titleFont, "Titles", this);
}

// ------------------------------------------------------------------ Legend

qGraphLegendDlg::qGraphLegendDlg(zWindow* parent, qGraphLegend& legend, qDocInfo& doc, int& allState, bool runNow)
    : qFormDialog(parent, kLegendDialog), legend_(legend), doc_(doc), allState_(allState) {
    // Bit 0 is shown, bit 1 vertical, bit 2 inside, bit 3 shadow. Flags 0b1011 mean a shown,
    // vertical legend outside the graph with a shadow. storeRecord must use the same bits.
    shown_ = legend.flags & 1;
    orientation_ = (legend.flags & 2) ? kVertical : kHorizontal;
    inside_ = (legend.flags >> 2) & 1;
    shadow_ = (legend.flags >> 3) & 1;
    // A position the radios do not offer checks none of them and is kept.
    vertical_ = legend.vertical <= 2 ? kTop + legend.vertical : 0;
    // A stored 1 becomes 118, the id of kCenter. A stored 7 becomes 0, which is no radio's id, and
    // storeRecord then leaves the 7 in place.
    horizontal_ = legend.horizontal <= 2 ? kLeft + legend.horizontal : 0;
    // A float holds 12.29 as slightly less than that. With 0.0049 added it is about 12.2949, which
    // gives 12.29 at two decimals whether cut or rounded.
    xText_ = twoDecimalText(double(legend.xOffset) + 0.0049);
    yText_ = twoDecimalText(double(legend.yOffset) + 0.0049);
    // Reads the number back from the text instead of taking the record's value. An untouched text
    // then gives exactly the same double in storeRecord, which can compare the two with !=.
    xShown_ = typedNumber(xText_);
    yShown_ = typedNumber(yText_);
    border_ = legend.border;
    borderColor_.load(doc, legend.borderColor);
    backColor_.load(doc, legend.backColor);
    font_.load(doc, legend.font);

    showBox_ = std::make_unique<zCheckBox>(this, kShow, &shown_);
    // A radio group takes its first and last id and keeps the id of the chosen button in the bound
    // variable, so the ids of one group must stay consecutive: 102 to 103, 114 to 116, 117 to 119.
    orientationGroup_ = std::make_unique<zRadioGroup>(this, kVertical, kHorizontal, &orientation_);
    insideBox_ = std::make_unique<zCheckBox>(this, kInside, &inside_);
    shadowBox_ = std::make_unique<zCheckBox>(this, kShadow, &shadow_);
    verticalGroup_ = std::make_unique<zRadioGroup>(this, kTop, kBottom, &vertical_);
    horizontalGroup_ = std::make_unique<zRadioGroup>(this, kLeft, kRight, &horizontal_);
    xOffset_ = std::make_unique<zPictureEdit>(this, kXOffset, kOffsetPicture, &xText_);
    yOffset_ = std::make_unique<zPictureEdit>(this, kYOffset, kOffsetPicture, &yText_);
    borderBox_ = std::make_unique<zComboBoxStatic>(this, kBorder, &border_);
    // The two Custom buttons must exist before the colour boxes, which receive their pointers;
    // made later, the boxes would be given null.
    borderCustom_ = std::make_unique<zPushButton>(this, kBorderCustom);
    backCustom_ = std::make_unique<zPushButton>(this, kBackCustom);
    borderColorBox_ =
        std::make_unique<qColorComboBox>(this, kBorderColor, &borderColor_.choice, 0, borderCustom_.get());
    backColorBox_ = std::make_unique<qColorComboBox>(this, kBackground, &backColor_.choice, 0, backCustom_.get());
    fontButton_ = std::make_unique<zPushButton>(this, kFont);
    allAccept_ = std::make_unique<zPushButton>(this, kAllAccept);
    allCancel_ = std::make_unique<zPushButton>(this, kAllCancel);
    for (zWindow* w : std::initializer_list<zWindow*>{
             showBox_.get(), insideBox_.get(), shadowBox_.get(), xOffset_.get(), yOffset_.get(), borderBox_.get(),
             borderCustom_.get(), backCustom_.get(), borderColorBox_.get(), backColorBox_.get(), fontButton_.get(),
             allAccept_.get(), allCancel_.get()})
        if (!w->exists()) return;
    // The radio groups are tested by their buttons, separately from the windows above. A failure
    // here also leaves built_ false.
    for (zRadioGroup* g : {orientationGroup_.get(), verticalGroup_.get(), horizontalGroup_.get()})
        if (!g->hasButtons()) return;
    built_ = true;

    // The list position is the number kept in the record's border field: Thin 0, Medium 1, Thick
    // 2, None 3. Reordering the names would change the meaning of stored legends. They go in
    // before loadData so that border_ has an entry to select.
    for (const char* b : {"Thin", "Medium", "Thick", "None"}) borderBox_->addString(b);
    attachColorChoice(*borderColorBox_, borderColor_);
    attachColorChoice(*backColorBox_, backColor_);
    // Both loops rely on consecutive ids. A click on either axis calls the same handler, so
    // choosing Top also clears the horizontal offset.
    for (int id = kTop; id <= kBottom; ++id) verticalGroup_->setClickHandler(id, [this] { onPosition(); });
    for (int id = kLeft; id <= kRight; ++id) horizontalGroup_->setClickHandler(id, [this] { onPosition(); });
    fontButton_->setClickHandler([this] { font_.edit(this); });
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

// Defined here because the header only forward-declares qColorComboBox, and a unique_ptr needs the
// complete type to delete it.
qGraphLegendDlg::~qGraphLegendDlg() = default;

int qGraphLegendDlg::run() {
    if (!built_) return 0;
    const int code = runCentred();
    allState_ = all_;
    if (code == zIDOK) storeRecord();
    return code;
}

void qGraphLegendDlg::onOK() {
    all_ = 0;
    qFormDialog::onOK();
}

void qGraphLegendDlg::onCancel() {
    all_ = 0;
    qFormDialog::onCancel();
}

// Changes the texts first and then loads them into the edits, which would otherwise go on showing
// the old numbers. xShown_ and yShown_ stay as on entry: an offset that read 5 now differs from 0,
// so storeRecord writes 0.
void qGraphLegendDlg::onPosition() {
    xText_ = yText_ = twoDecimalText(0);
    xOffset_->load();
    yOffset_->load();
}

// Flag bits 4 to 7 are carried over from the record.
void qGraphLegendDlg::storeRecord() {
    qGraphLegend& g = legend_;
    uint8_t flags = withBit(g.flags, 0, shown_);
    flags = withBit(flags, 1, orientation_ == kVertical);
    flags = withBit(flags, 2, inside_);
    g.flags = withBit(flags, 3, shadow_);
    // Turns the radio id back into 0, 1 or 2, for instance 116 - 114 = 2 for Bottom. Without the
    // range test an unchecked group's 0 would be written as a wrapped byte.
    if (vertical_ >= kTop && vertical_ <= kBottom) g.vertical = uint8_t(vertical_ - kTop);
    if (horizontal_ >= kLeft && horizontal_ <= kRight) g.horizontal = uint8_t(horizontal_ - kLeft);
    // An offset left as shown keeps its exact value.
    const double x = typedNumber(xText_), y = typedNumber(yText_);
    if (x != xShown_) g.xOffset = float(x);
    if (y != yShown_) g.yOffset = float(y);
    // A negative index means no entry is chosen, and the record keeps its border.
    if (border_ >= 0) g.border = uint8_t(border_);
    // The old index is passed in and the field takes what comes back. The document is handed along
    // because a colour may have to be added to its table.
    g.borderColor = borderColor_.index(doc_, 0, g.borderColor, "Legend", this);
    g.backColor = backColor_.index(doc_, 1, g.backColor, "Legend", this);
    font_.store(doc_, g.font, "Legend", this);
}

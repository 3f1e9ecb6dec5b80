// The Trace Attributes dialog: its resource table, the working copies taken
// from the trace style, the switch of the Symbol/Fill group between symbol
// mode (Line, Step) and fill mode (Bar), and the style written after OK.
#include "views/window/qgraphtracedlg.h"

#include <cstdio>
#include <initializer_list>

#include "docmodel/qdocinfo.h"
#include "ui/qcolorbox.h"
#include "ui/qdoublecombobox.h"
#include "views/qgraphlinestyle.h"
#include "views/qgraphrecords.h"
#include "views/window/qgraphscalesdlg.h"

namespace {

// The box kGroup holds one set of controls for both the symbol and the fill. Its title and the
// size label have ids of their own because they change with the mode; the labels with -1 are never
// addressed.
const zDlgResource kTraceDialog{
    4132,
    "Trace Attributes",
    {
        {-1, zCtlKind::Label, "&Type:", 0, 0},
        {qGraphTraceDlg::kType, zCtlKind::ComboDropList, "", 0, 1, 1, 1, 0, 90},
        {qGraphTraceDlg::kLineGroup, zCtlKind::GroupBox, "Line", 1, 0, 1, 2},
        {qGraphTraceDlg::kLineShow, zCtlKind::CheckBox, "&Show", 0, 0, 1, 2, qGraphTraceDlg::kLineGroup},
        {-1, zCtlKind::Label, "St&yle:", 1, 0, 1, 1, qGraphTraceDlg::kLineGroup},
        {qGraphTraceDlg::kLineStyle, zCtlKind::ComboDropList, "", 1, 1, 1, 2, qGraphTraceDlg::kLineGroup, 150},
        {-1, zCtlKind::Label, "&Width (mm):", 2, 0, 1, 1, qGraphTraceDlg::kLineGroup},
        {qGraphTraceDlg::kLineWidth, zCtlKind::ComboDropDown, "", 2, 1, 1, 1, qGraphTraceDlg::kLineGroup, 70},
        {-1, zCtlKind::Label, "&Color:", 3, 0, 1, 1, qGraphTraceDlg::kLineGroup},
        {qGraphTraceDlg::kLineColor, zCtlKind::ComboDropList, "", 3, 1, 1, 1, qGraphTraceDlg::kLineGroup, 110},
        {qGraphTraceDlg::kLineCustom, zCtlKind::PushButton, " Custom Color...", 3, 2, 1, 1, qGraphTraceDlg::kLineGroup},
        {qGraphTraceDlg::kGroup, zCtlKind::GroupBox, "Symbol", 2, 0, 1, 2},
        {qGraphTraceDlg::kShow, zCtlKind::CheckBox, "S&how", 0, 0, 1, 2, qGraphTraceDlg::kGroup},
        {-1, zCtlKind::Label, "Sty&le:", 1, 0, 1, 1, qGraphTraceDlg::kGroup},
        {qGraphTraceDlg::kStyle, zCtlKind::ComboDropList, "", 1, 1, 1, 2, qGraphTraceDlg::kGroup, 150},
        {qGraphTraceDlg::kSizeLabel, zCtlKind::Label, "Si&ze (mm):", 2, 0, 1, 1, qGraphTraceDlg::kGroup},
        {qGraphTraceDlg::kSize, zCtlKind::ComboDropDown, "", 2, 1, 1, 1, qGraphTraceDlg::kGroup, 70},
        {-1, zCtlKind::Label, "C&olor:", 3, 0, 1, 1, qGraphTraceDlg::kGroup},
        {qGraphTraceDlg::kColor, zCtlKind::ComboDropList, "", 3, 1, 1, 1, qGraphTraceDlg::kGroup, 110},
        {qGraphTraceDlg::kCustom, zCtlKind::PushButton, " Custom Color...", 3, 2, 1, 1, qGraphTraceDlg::kGroup},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 2},
        {kAllAccept, zCtlKind::PushButton, "All", 0, 3},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 2},
        {kAllCancel, zCtlKind::PushButton, "All", 1, 3},
    },
};

// Position of Bar in the type list and also its value in the record's traceType. The list order
// must keep matching it.
constexpr int kBar = 2;

// Names end with a null pointer. The box is emptied first because the style box switches between
// two lists, so its selection has to be loaded again afterwards.
void fillList(zComboBox& box, const char* const* names) {
    box.resetContent();
    for (const char* const* n = names; *n; ++n) box.addString(*n);
}

// Takes a mask, unlike a bit number: flags 0b011 with mask 0b100 and on = 1 give 0b111.
uint8_t setFlag(uint8_t flags, uint8_t bit, int32_t on) { return on ? uint8_t(flags | bit) : uint8_t(flags & ~bit); }

}  // namespace

const zDlgResource& qGraphTraceDialogResource() { return kTraceDialog; }

// The shared controls are bound to groupShown_, groupStyle_ and group_. The symbol and fill copies
// hold the values of whichever mode is not on screen, and a change of mode moves values between
// them and the slots.
qGraphTraceDlg::qGraphTraceDlg(zWindow* parent, qTraceStyle& style, int trace, qDocInfo& doc, int& allState,
                               bool runNow)
    : qFormDialog(parent, kTraceDialog), style_(style), doc_(doc), allState_(allState) {
    // 48 characters suffice for the longest 32-bit number, which makes 29 characters. The caption
    // is also handed to the colour lookups in storeRecord.
    char caption[48];
    std::snprintf(caption, sizeof caption, "Trace[%d] Attributes", trace);
    caption_ = caption;
    setText(caption_);

    kindIndex_ = style.traceType;
    // Left unshifted, as any nonzero value counts as on. Flags 0b110 give symbolShown_ 1 and
    // fillShown_ 1.
    lineShown_ = style.flags & qTraceStyle::SHOW_LINE;
    symbolShown_ = (style.flags >> 1) & 1;  // SHOW_SYMBOLS
    fillShown_ = (style.flags >> 2) & 1;    // SHOW_FILL
    lineStyle_ = style.lineStyle;
    symbolStyle_ = style.symbol;
    fillStyle_ = style.fill;
    lineWidth_ = style.lineWidth;
    symbolSize_ = style.symbolSize;
    line_.load(doc, style.lineColor);
    symbol_.load(doc, style.symbolColor);
    fill_.load(doc, style.fillColor);
    // The group starts in symbol mode; a Bar trace is arranged below.
    groupShown_ = symbolShown_;
    groupStyle_ = symbolStyle_;
    group_ = symbol_;

    kind_ = std::make_unique<zComboBoxStatic>(this, kType, &kindIndex_);
    lineShow_ = std::make_unique<zCheckBox>(this, kLineShow, &lineShown_);
    lineStyleBox_ = std::make_unique<zComboBoxStatic>(this, kLineStyle, &lineStyle_);
    lineWidthBox_ = std::make_unique<qDoubleComboBox>(this, kLineWidth, &lineWidth_, nullptr, 0);
    lineCustom_ = std::make_unique<zPushButton>(this, kLineCustom);
    lineColor_ = std::make_unique<qColorComboBox>(this, kLineColor, &line_.choice, 0, lineCustom_.get());
    groupBox_ = std::make_unique<zStaticText>(this, kGroup);
    show_ = std::make_unique<zCheckBox>(this, kShow, &groupShown_);
    style2_ = std::make_unique<zComboBoxStatic>(this, kStyle, &groupStyle_);
    sizeLabel_ = std::make_unique<zStaticText>(this, kSizeLabel);
    sizeBox_ = std::make_unique<qDoubleComboBox>(this, kSize, &symbolSize_, nullptr, 0);
    // Made before the colour box, which takes its pointer, as with lineCustom_ above.
    custom_ = std::make_unique<zPushButton>(this, kCustom);
    color_ = std::make_unique<qColorComboBox>(this, kColor, &group_.choice, 0, custom_.get());
    allAccept_ = std::make_unique<zPushButton>(this, kAllAccept);
    allCancel_ = std::make_unique<zPushButton>(this, kAllCancel);
    for (zWindow* w : std::initializer_list<zWindow*>{
             kind_.get(), lineShow_.get(), lineStyleBox_.get(), lineWidthBox_.get(), lineColor_.get(),
             lineCustom_.get(), groupBox_.get(), show_.get(), style2_.get(), sizeLabel_.get(), sizeBox_.get(),
             color_.get(), custom_.get(), allAccept_.get(), allCancel_.get()})
        if (!w->exists()) return;
    built_ = true;

    // The lists must be filled before loadData, which needs entries for the bound indexes to
    // select.
    fillList(*kind_, qTraceTypeNames);
    fillList(*lineStyleBox_, qLineStyleNames);
    fillList(*lineWidthBox_, lineWidthChoices);
    fillList(*style2_, qSymbolNames);
    fillList(*sizeBox_, symbolSizeChoices);
    // Entry 0 of the document's colours is the automatic line colour, entry 1 that of the group in
    // both modes. storeRecord passes the same two numbers.
    const qColor4 black = documentColorOf(doc, 0), white = documentColorOf(doc, 1);
    lineColor_->automatic = black;
    color_->automatic = white;
    attachColorChoice(*lineColor_, line_);
    attachColorChoice(*color_, group_);

    loadData();
    // loadData has filled the controls as for symbols, so a Bar trace is rearranged afterwards.
    // Nothing is stored back, since the copies already hold the record's values.
    if (kindIndex_ == kBar) toFillMode(false);
    mode_ = kindIndex_;

    // Attached after mode_ is set, so onKindChanged cannot compare against a mode that was not yet
    // known.
    kind_->setSelChangeHandler([this] { onKindChanged(); });
    allAccept_->setClickHandler([this] {
        all_ = 1;
        qFormDialog::onOK();
    });
    allCancel_->setClickHandler([this] {
        all_ = -1;
        qFormDialog::onCancel();
    });
    layoutNow();
    centerOnScreen();
    if (runNow) run();
}

qGraphTraceDlg::~qGraphTraceDlg() = default;

// Returns 0 if a control was missing, and then leaves both the style and the All state alone.
// Otherwise the All state is set even after a cancel.
int qGraphTraceDlg::run() {
    if (!built_) return 0;
    const int code = runCentred();
    allState_ = all_;
    if (code == zIDOK) storeRecord();
    return code;
}

void qGraphTraceDlg::onOK() {
    all_ = 0;
    qFormDialog::onOK();
}

void qGraphTraceDlg::onCancel() {
    all_ = 0;
    qFormDialog::onCancel();
}

// Rearranges the group only when Bar is entered or left; going from Line to Step just updates
// mode_. With no selection the old mode stays. mode_ must change last, because the tests compare
// it with the new kind.
void qGraphTraceDlg::onKindChanged() {
    const int kind = kind_->selection();
    if (kind < 0) return;
    if (kind == kBar && mode_ != kBar) toFillMode(true);
    else if (kind != kBar && mode_ == kBar) toSymbolMode();
    mode_ = kind;
}

// Fill mode: the group edits the fill; what only a line or the symbols
// use is kept and shown disabled. With store set the controls first give
// their values to the symbol mode's copies (not when the dialog opens: the
// copies are the record's then).
void qGraphTraceDlg::toFillMode(bool store) {
    // The chosen style has to reach lineStyle_ before the box is put on entry 0, or toSymbolMode
    // would have nothing to bring back.
    if (store) lineStyleBox_->store();
    lineStyleBox_->setSelection(0);
    lineStyleBox_->enable(false);
    groupBox_->setStaticText("Fill");
    // Values go from the controls to the shared slots and from there to the symbol copies. This
    // must come before the slots take the fill's values below.
    if (store) {
        show_->store();
        style2_->store();
        sizeBox_->store();
        symbolShown_ = groupShown_;
        symbolStyle_ = groupStyle_;
        // The colour is read straight from the box: first the chosen index, then the colour that
        // belongs to it.
        symbol_.choice = color_->selection();
        colorFromIndex(symbol_.color, *color_, symbol_.choice);
    }
    groupShown_ = fillShown_;
    show_->load();
    // The same index names a different entry in each list. The old index is therefore stored
    // before the list is replaced, and the fill's index loaded after it.
    fillList(*style2_, qFillNames);
    groupStyle_ = fillStyle_;
    style2_->load();
    sizeLabel_->enable(false);
    // Blanks the display; symbolSize_ still holds the size for the return to symbol mode.
    sizeBox_->setSelection(-1);
    sizeBox_->setEditText("");
    sizeBox_->enable(false);
    // Assigned in place, so the box's pointer to group_.choice stays valid. The custom colour is
    // replaced too, or the box would still carry the symbol's.
    group_ = fill_;
    color_->custom = fill_.color;
    color_->selectColor(fill_.choice, fill_.color);
}

void qGraphTraceDlg::toSymbolMode() {
    lineStyleBox_->load();
    lineStyleBox_->enable(true);
    groupBox_->setStaticText("Symbol");
    // Store, save, replace, load, in that order. With Show unchecked for the fill and symbols
    // shown, the slot becomes 0, fillShown_ takes the 0, the slot takes 1 and the box is checked
    // again.
    show_->store();
    fillShown_ = groupShown_;
    groupShown_ = symbolShown_;
    show_->load();
    // The fill's index must be read before fillList empties the box.
    style2_->store();
    fillStyle_ = groupStyle_;
    fillList(*style2_, qSymbolNames);
    groupStyle_ = symbolStyle_;
    style2_->load();
    sizeLabel_->enable(true);
    // Brings back the size that was blanked in fill mode.
    sizeBox_->load();
    sizeBox_->enable(true);
    // Saves the fill's colour before the group and its box are given the symbol's.
    fill_.choice = color_->selection();
    colorFromIndex(fill_.color, *color_, fill_.choice);
    group_ = symbol_;
    color_->custom = symbol_.color;
    color_->selectColor(symbol_.choice, symbol_.color);
}

void qGraphTraceDlg::storeRecord() {
    // The group's slots belong to the mode it was left in.
    if (mode_ == kBar) {
        // The fill copies are out of date while fill mode is on, so the slots replace them. The
        // symbol copies were saved on entering the mode and are left alone.
        fillShown_ = groupShown_;
        fillStyle_ = groupStyle_;
        fill_ = group_;
    } else {
        symbolShown_ = groupShown_;
        symbolStyle_ = groupStyle_;
        symbol_ = group_;
    }
    qTraceStyle& s = style_;
    // A negative index means nothing is selected, and the field keeps its value; the same holds
    // for the three styles below.
    if (kindIndex_ >= 0) s.traceType = uint8_t(kindIndex_);
    // The calls nest from the inside out, each passing its result on, and the remaining bits come
    // from the record. Symbol and fill are both written whatever the type, so a Bar trace keeps
    // its symbol settings.
    s.flags = setFlag(setFlag(setFlag(s.flags, qTraceStyle::SHOW_LINE, lineShown_), qTraceStyle::SHOW_SYMBOLS, symbolShown_),
                      qTraceStyle::SHOW_FILL, fillShown_);
    if (lineStyle_ >= 0) s.lineStyle = uint8_t(lineStyle_);
    if (symbolStyle_ >= 0) s.symbol = uint8_t(symbolStyle_);
    if (fillStyle_ >= 0) s.fill = uint8_t(fillStyle_);
    s.lineWidth = float(lineWidth_);
    s.symbolSize = float(symbolSize_);
    const char* caption = caption_.c_str();
    s.lineColor = line_.index(doc_, 0, s.lineColor, caption, this);
    s.symbolColor = symbol_.index(doc_, 1, s.symbolColor, caption, this);
    s.fillColor = fill_.index(doc_, 1, s.fillColor, caption, this);
}

// The Font dialog, its resource table and its sample pane.
#include "ui/qfontdlg.h"

#include <cmath>

#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "ui/qfontsizes.h"

namespace {

// Edits working copies of the caller's font settings and writes the caller's own variables only
// after OK. The constructor unpacks the record into int fields, fills the controls from them and
// wires change and focus handlers. Those handlers read the controls back into the fields and pass
// the values to the sample pane, which then asks for a repaint. Font and colour reach the pane by
// separate paths, and both use the pane unchecked, so it must exist before a handler runs.
constexpr int kAttributes = 1001, kColorGroup = 1002;

// The ids must match the enum in the dialog class, because the constructor attaches its controls
// by id. An entry that names kAttributes or kColorGroup belongs to that box, with its position
// counted afresh inside it. Frame 107 only holds the place for the sample pane.
const zDlgResource kFontDialog{
    4201,
    "Font",
    {
        {-1, zCtlKind::Label, "&Font:", 0, 0},
        {100, zCtlKind::ComboDropDown, "", 1, 0, 1, 1, 0, 170},
        {-1, zCtlKind::Label, "Point &Size:", 0, 1},
        {101, zCtlKind::ComboDropDown, "", 1, 1, 1, 1, 0, 60},
        {1, zCtlKind::DefPushButton, "OK", 0, 2},
        {2, zCtlKind::PushButton, "Cancel", 1, 2},
        {kAttributes, zCtlKind::GroupBox, "&Attributes", 2, 0},
        {102, zCtlKind::CheckBox, "&Bold", 0, 0, 1, 1, kAttributes},
        {103, zCtlKind::CheckBox, "&Italic", 1, 0, 1, 1, kAttributes},
        {104, zCtlKind::CheckBox, "&Underline", 2, 0, 1, 1, kAttributes},
        {kColorGroup, zCtlKind::GroupBox, "&Color", 2, 1, 1, 2},
        {105, zCtlKind::ComboDropList, "", 0, 0, 1, 1, kColorGroup, 120},
        {106, zCtlKind::PushButton, " &Custom...", 1, 0, 1, 1, kColorGroup},
        {-1, zCtlKind::Label, "Sample", 3, 0},
        {107, zCtlKind::Frame, "", 4, 0, 1, 3, 0, 300, 60},
    },
};

// Changes one bit and keeps the others: setBit(0x0A, 1, false) gives 0x08.
uint8_t setBit(uint8_t bits, int bit, bool on) {
    return static_cast<uint8_t>(on ? bits | (1u << bit) : bits & ~(1u << bit));
}

}  // namespace

const zDlgResource& qFontDialogResource() { return kFontDialog; }

qFontSamplePane::qFontSamplePane(zWindow* parent, const zStringList* fonts) : zPane(parent, 0, 107), fonts_(fonts) {
    setBackgroundColor(zApp::instance().sysColor(zCOLOR_WINDOW));
}

qFontSamplePane::~qFontSamplePane() = default;

void qFontSamplePane::setSampleFont(int fontIndex, int sizeIndex, int bold, int italic, int underline) {
    const std::string face = fonts_ ? fonts_->itemText(fontIndex) : std::string();
    uint8_t family = 0, pitch = 0, charSet = 0;
    // Family, pitch and character set come from the listed font of exactly this name; without a
    // match all three stay 0.
    for (const zFontDesc& f : display().enumFonts(face)) {
        if (f.face != face) continue;  // the last match wins
        family = f.pitchAndFamily & 0xF0;
        pitch = (f.pitchAndFamily & 1) ? zVARIABLE_PITCH : zFIXED_PITCH;
        charSet = f.charSet;
    }
    const int points = fontSizeFromIndex(sizeIndex);
    // Points become pixels, rounded to the nearest: 10 points at 96 pixels per inch give 13.33 +
    // 0.5, truncated to 13. An index outside the size list gives 0 points and so height 0.
    const int h = static_cast<int>(std::trunc(points * (1.0 / 72.0) * display().logPixelsY() + 0.5));
    font_ = std::make_unique<zFont>(face, -h, bold ? zFW_BOLD : zFW_NORMAL, italic != 0, underline != 0, 0, charSet,
                                    static_cast<uint8_t>(pitch | family));
    invalidate();
    updateWindow();
}

void qFontSamplePane::setSampleColor(const qColor4& color) {
    color_ = zRGB(color.red, color.green, color.blue);
    invalidate();
    updateWindow();
}

int qFontSamplePane::draw(const zRect&) {
    zDisplay& d = display();
    d.acquire();
    const zRect client = clientRect();
    d.fillRect(client, backgroundColor());
    if (font_) {
        d.selectFont(font_.get());
        d.setTextColor(color_);
        d.setBackMode(zBackMode::Transparent);
        const zSize extent = d.textExtent(kSample);
        const zTextMetrics& tm = d.textMetrics();
        int x = (client.width() - extent.cx) / 2;
        if (x < 0) x = 0;
        int y = (client.height() - extent.cy) / 2;
        // Tall text may lose its internal leading at the top, but no more. With pane height 60,
        // text height 100, leading 12 and ascent 80, y starts at -20; since -20 + 12 is negative
        // it becomes 60 - 1 - 80 = -21, which puts the baseline on row 59.
        if (y + tm.internalLeading < 0) y = client.height() - 1 - tm.ascent;
        at_ = {x, y};
        d.textOut(x, y, kSample);
        // The font is deselected before the release because the next setSampleFont destroys this
        // font object.
        d.selectFont(nullptr);
    }
    d.release();
    return 1;
}

qFontDlg::qFontDlg(zWindow* parent, qFontRecord& record, qColor4& color, qColor4& custom, const zStringList* fonts,
                   bool runNow)
    : qFormDialog(parent, kFontDialog), record_(record), color_(color), custom_(custom) {
    fontIndex_ = record.fontIndex;
    sizeIndex_ = fontSizeToIndex(record.pointSize);
    boldOn_ = record.style & 1;
    italicOn_ = (record.style >> 1) & 1;
    underlineOn_ = (record.style >> 2) & 1;
    colorEntry_ = record.colorEntry;

    fontBox_ = std::make_unique<zComboBoxFull>(this, kFontBox);
    sizeBox_ = std::make_unique<zComboBoxFull>(this, kSizeBox);
    bold_ = std::make_unique<zCheckBox>(this, kBold, &boldOn_);
    italic_ = std::make_unique<zCheckBox>(this, kItalic, &italicOn_);
    underline_ = std::make_unique<zCheckBox>(this, kUnderline, &underlineOn_);
    customButton_ = std::make_unique<zPushButton>(this, kCustom);
    // The custom button has to be built first, as the colour box takes a pointer to it.
    colorBox_ = std::make_unique<qColorComboBox>(this, kColorBox, &colorEntry_, 256, customButton_.get());
    if (fontBox_->exists() && sizeBox_->exists() && colorBox_->exists() && bold_->exists() && italic_->exists() &&
        underline_->exists()) {
        if (fonts)
            for (int i = 0; i < fonts->count(); ++i) fontBox_->addString(fonts->itemText(i));
        for (const std::string& s : fontSizeStrings()) sizeBox_->addString(s);
        colorBox_->automatic = {color.red, color.green, color.blue, color.extra};
        colorBox_->custom = {custom.red, custom.green, custom.blue, custom.extra};
        fontBox_->setSelChangeHandler([this] { refreshSample(); });
        sizeBox_->setSelChangeHandler([this] { refreshSample(); });
        for (zCheckBox* b : {bold_.get(), italic_.get(), underline_.get()}) b->setClickHandler([this] { refreshSample(); });
        fontBox_->setFocusLostHandler([this] { fontNameLeft(); });
        sizeBox_->setFocusLostHandler([this] { sizeLeft(); });
        colorBox_->setChangeHandler([this](int) { colorChanged(); });
    }
    sample_ = std::make_unique<qFontSamplePane>(this, fonts);
    // The swap comes before layoutNow so that the layout places the pane and not the empty frame.
    replaceControl(kSample, sample_.get());
    layoutNow();

    loadData();
    // Unlike the check boxes, these two boxes were built without a bound field, so their entries
    // are selected by hand.
    fontBox_->setSelection(fontIndex_);
    sizeBox_->setSelection(sizeIndex_);
    colorChanged();
    refreshSample();
    sample_->show();
    centerOnScreen();
    // With runNow set, the caller's record and colours already hold the results when the
    // constructor returns.
    if (runNow) run();
}

qFontDlg::~qFontDlg() {
    // The sample pane's widget went into the dialog's grid: it goes first.
    sample_.reset();
}

zCheckBox* qFontDlg::checkBox(int id) const {
    return id == kBold ? bold_.get() : id == kItalic ? italic_.get() : id == kUnderline ? underline_.get() : nullptr;
}

int qFontDlg::run() {
    const int code = runModal();
    if (code != zIDOK) return code;
    storeControls();
    record_.fontIndex = static_cast<int16_t>(fontIndex_);
    record_.pointSize = static_cast<uint8_t>(fontSizeFromIndex(sizeIndex_));
    // Style 0x0A with bold on, italic off and underline on goes through 0x0B and 0x09 to 0x0D; bit
    // 3 is kept.
    record_.style = setBit(setBit(setBit(record_.style, 0, boldOn_), 1, italicOn_), 2, underlineOn_);
    colorFromIndex(color_, *colorBox_, colorEntry_);
    custom_ = colorBox_->custom;
    record_.colorEntry = static_cast<int16_t>(colorEntry_);
    return code;
}

void qFontDlg::storeControls() {
    fontIndex_ = fontBox_->selection();
    sizeIndex_ = sizeBox_->selection();
    bold_->store();
    italic_->store();
    underline_->store();
    colorEntry_ = colorBox_->selection();
}

void qFontDlg::refreshSample() {
    // Reads every control, not just the one that changed, so one handler serves them all.
    storeControls();
    sample_->setSampleFont(fontIndex_, sizeIndex_, boldOn_, italicOn_, underlineOn_);
}

void qFontDlg::colorChanged() {
    colorEntry_ = colorBox_->selection();
    // The colour goes into a local, so the caller's colour stays as it was until OK.
    qColor4 c;
    sample_->setSampleColor(colorFromIndex(c, *colorBox_, colorEntry_));
}

void qFontDlg::boxLeft(zComboBoxFull* box, int32_t& bound) {
    int entry = box->findPrefix(box->editText());
    // Typed text that matches no entry falls back to the entry stored last.
    if (entry < 0) entry = bound;
    box->setSelection(entry);
    box->setEditText(box->itemText(entry));
    // The selection is already set here, and refreshSample reads it back into the field behind
    // bound, so bound needs no assignment.
    if (entry != bound) refreshSample();
}

void qFontDlg::fontNameLeft() { boxLeft(fontBox_.get(), fontIndex_); }
void qFontDlg::sizeLeft() { boxLeft(sizeBox_.get(), sizeIndex_); }

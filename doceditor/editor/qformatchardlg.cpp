// The Character Format dialog: its resource table, the controls filled from
// the caller's values, the live sample, and the results read back after OK.
// Leans on the application's font list (docmodel/qfacelist.h), the size
// list (ui/qfontsizes.h), the colour box and the font sample pane.
#include "doceditor/editor/qformatchardlg.h"

#include "doceditor/editor/qformatnumbers.h"
#include "docmodel/qfacelist.h"
#include "ui/qfontsizes.h"

namespace {

// Loads the caller's values into public fields, builds the controls over them and keeps the sample
// in step until the dialog ends. The constructor does the whole setup and may also run the dialog.
// While it runs, updateSample and updateSampleColor copy the control states into the fields and on
// to the sample pane, and boxLeft first completes what was typed in a list box. After OK, run
// calls takeResults, which turns the same fields from list entries and check states into final
// values, so what a field means depends on when it is read.
constexpr int kCharAttributes = 1001, kCharPosition = 1002, kCharColor = 1003;

// The kSample frame only holds a place: the constructor puts the sample pane there when one can be
// made. Labels share the id -1, so none of them can be addressed by id.
const zDlgResource kFormatCharDialog{
    4122,
    "Character Format",
    {
        {-1, zCtlKind::Label, "&Font:", 0, 0},
        {qFormatCharDlg::kFontBox, zCtlKind::ComboDropDown, "", 1, 0, 1, 1, 0, 180},
        {-1, zCtlKind::Label, "&Size:", 0, 1},
        {qFormatCharDlg::kSizeBox, zCtlKind::ComboDropDown, "", 1, 1, 1, 1, 0, 60},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 2},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 2},
        {kCharAttributes, zCtlKind::GroupBox, "Attributes", 2, 0},
        {qFormatCharDlg::kBold, zCtlKind::CheckBox, "&Bold", 0, 0, 1, 1, kCharAttributes},
        {qFormatCharDlg::kItalic, zCtlKind::CheckBox, "&Italic", 1, 0, 1, 1, kCharAttributes},
        {qFormatCharDlg::kUnderline, zCtlKind::CheckBox, "&Underline", 2, 0, 1, 1, kCharAttributes},
        {kCharPosition, zCtlKind::GroupBox, "Position", 2, 1, 1, 2},
        {qFormatCharDlg::kPositionNone, zCtlKind::RadioButton, "", 3, 0, 1, 1, kCharPosition},
        {qFormatCharDlg::kNormal, zCtlKind::RadioButton, "&Normal", 0, 0, 1, 1, kCharPosition},
        {qFormatCharDlg::kSubscript, zCtlKind::RadioButton, "Subsc&ript", 1, 0, 1, 1, kCharPosition},
        {-1, zCtlKind::Label, "By:", 1, 1, 1, 1, kCharPosition},
        {qFormatCharDlg::kSubscriptBy, zCtlKind::Edit, "", 1, 2, 1, 1, kCharPosition, 32},
        {qFormatCharDlg::kSuperscript, zCtlKind::RadioButton, "Su&perscript", 2, 0, 1, 1, kCharPosition},
        {-1, zCtlKind::Label, "By:", 2, 1, 1, 1, kCharPosition},
        {qFormatCharDlg::kSuperscriptBy, zCtlKind::Edit, "", 2, 2, 1, 1, kCharPosition, 32},
        {kCharColor, zCtlKind::GroupBox, "&Color", 3, 0, 1, 3},
        {qFormatCharDlg::kColorBox, zCtlKind::ComboDropList, "", 0, 0, 1, 1, kCharColor, 130},
        {qFormatCharDlg::kCustom, zCtlKind::PushButton, "C&ustom...", 0, 1, 1, 1, kCharColor},
        {-1, zCtlKind::Label, "Sample", 4, 0},
        {qFormatCharDlg::kSample, zCtlKind::Frame, "", 5, 0, 1, 3, 0, 320, 60},
    },
};

// The dialog's three-state value of an entry value: 2 when mixed.
int charTriState(int value) { return value < 0 ? zTriStateBox::kIndeterminate : (value ? 1 : 0); }

}  // namespace

const zDlgResource& qFormatCharDialogResource() { return kFormatCharDialog; }

qFormatCharDlg::qFormatCharDlg(zWindow* parent, int fontIndex, int sizePoints, int colorIndex, const qColor4& colour,
                               const qColor4& automatic, int boldValue, int italicValue, int underlineValue,
                               int subscript, int subscriptDistance, int superscript, int superscriptDistance,
                               bool runNow)
    : qFormDialog(parent, kFormatCharDialog) {
    font = fontIndex;
    // From here until takeResults, size is an entry of the size list and not a number of points.
    size = sizePoints < 0 ? -1 : fontSizeToIndex(sizePoints);
    boldMixed = boldValue < 0;
    italicMixed = italicValue < 0;
    underlineMixed = underlineValue < 0;
    bold = charTriState(boldValue);
    italic = charTriState(italicValue);
    underline = charTriState(underlineValue);
    // A position that is on wins over a mixed one, and subscript is tested first. Subscript -1
    // with superscript 1 gives kSuperscript; subscript 0 with superscript -1 gives kPositionNone.
    position = subscript > 0 ? kSubscript : superscript > 0 ? kSuperscript
               : (subscript < 0 || superscript < 0) ? kPositionNone : kNormal;
    subscriptBy = subscriptDistance;
    superscriptBy = superscriptDistance;
    // The edits are handed pointers to these two strings, so they are members and are filled
    // before the edits are built.
    subText_ = std::to_string(subscriptBy);
    superText_ = std::to_string(superscriptBy);

    fontBox_ = std::make_unique<zComboBoxFull>(this, kFontBox);
    sizeBox_ = std::make_unique<zComboBoxFull>(this, kSizeBox);
    customButton_ = std::make_unique<zPushButton>(this, kCustom);
    // The colour box takes a pointer to the custom button, so the button has to be built before
    // it.
    colorBox_ = std::make_unique<qColorComboBox>(this, kColorBox, &color, 256, customButton_.get());
    bold_ = std::make_unique<zTriStateBox>(this, kBold, &bold);
    italic_ = std::make_unique<zTriStateBox>(this, kItalic, &italic);
    underline_ = std::make_unique<zTriStateBox>(this, kUnderline, &underline);
    // The group is given only its first and last ids, so kPositionNone to kSuperscript must stay
    // consecutive.
    positions_ = std::make_unique<zRadioGroup>(this, kPositionNone, kSuperscript, &position);
    subEdit_ = std::make_unique<zPictureEdit>(this, kSubscriptBy, "##", &subText_);
    superEdit_ = std::make_unique<zPictureEdit>(this, kSuperscriptBy, "##", &superText_);
    // Each control made so far is required. If one is absent the constructor stops before using
    // them, and run then answers Cancel.
    built_ = fontBox_->exists() && sizeBox_->exists() && customButton_->exists() && colorBox_->exists() &&
             bold_->exists() && italic_->exists() && underline_->exists() && positions_->hasButtons() &&
             subEdit_->exists() && superEdit_->exists();
    if (!built_) return;

    colorBox_->custom = colour;
    colorBox_->automatic = automatic;
    // Mixed (-1) and automatic (0) pass through unchanged. Otherwise the entry is looked up by the
    // colour itself, since colorIndex counts in the caller's colour table and not in this box.
    color = colorIndex < 0 ? -1 : colorIndex == 0 ? 0 : colorToIndex(*colorBox_, colour);
    // The third state is offered only where the value came in mixed, so a value that was plainly
    // on or off cannot be turned into "left alone".
    bold_->setIndeterminateAllowed(boldMixed != 0);
    italic_->setIndeterminateAllowed(italicMixed != 0);
    underline_->setIndeterminateAllowed(underlineMixed != 0);
    // The place of "no position" (the entry's positions differ) is never
    // shown: with it checked no visible button is.
    if (zWindow* none = positions_.get(); none->widget()) none->hide();

    // The faces go in by their order in the font list, because fontIndex is used directly as the
    // box's selection.
    for (const std::string& face : g_fontComboBox.faces) fontBox_->addString(face);
    for (const std::string& s : fontSizeStrings()) sizeBox_->addString(s);
    fontBox_->setSelChangeHandler([this] { updateSample(); });
    sizeBox_->setSelChangeHandler([this] { updateSample(); });
    // boxLeft gets font or size by reference as the entry to fall back on.
    fontBox_->setFocusLostHandler([this] { boxLeft(fontBox_.get(), font); });
    sizeBox_->setFocusLostHandler([this] { boxLeft(sizeBox_.get(), size); });
    for (zTriStateBox* b : {bold_.get(), italic_.get(), underline_.get()}) b->setClickHandler([this] { updateSample(); });
    // Entering a distance edit also chooses its position. The inner assignment keeps the field
    // equal to the button being checked.
    subEdit_->setFocusGainedHandler([this] { positions_->check(position = kSubscript); });
    superEdit_->setFocusGainedHandler([this] { positions_->check(position = kSuperscript); });
    colorBox_->setChangeHandler([this](int) { updateSampleColor(); });

    // Without its sample the dialog still runs.
    sample_ = std::make_unique<qFontSamplePane>(this, fontBox_.get());
    if (sample_->exists()) {
        sample = sample_.get();
        replaceControl(kSample, sample);
    } else {
        sample_.reset();
    }
    layoutNow();
    // The font and size boxes were given no field to load from, so their selections are set
    // separately afterwards.
    loadData();
    fontBox_->setSelection(font);
    sizeBox_->setSelection(size);
    if (color < 0) colorBox_->setSelection(-1);
    // This reads the fields back from the controls, so it must come after the selections are set;
    // earlier it would overwrite font and size with whatever the boxes then held.
    updateSample();
    updateSampleColor();
    if (sample) sample->show();
    centerOnScreen();
    if (runNow) run();
}

qFormatCharDlg::~qFormatCharDlg() {
    // The sample's widget sits in the dialog's grid: it goes first.
    sample_.reset();
}

zTriStateBox* qFormatCharDlg::triBox(int id) const {
    return id == kBold ? bold_.get() : id == kItalic ? italic_.get() : id == kUnderline ? underline_.get() : nullptr;
}

// Results are converted only after OK. After Cancel the fields keep their running form, with size
// as a list entry and 2 for an indeterminate box, so callers must check the end code before using
// them.
int qFormatCharDlg::run() {
    if (!built_) return zIDCANCEL;
    if (runCentred() == zIDOK) takeResults();
    return modalResult();
}

void qFormatCharDlg::updateSample() {
    font = fontBox_->selection();
    size = sizeBox_->selection();
    bold = bold_->state();
    italic = italic_->state();
    underline = underline_->state();
    if (sample) sample->setSampleFont(font, size, bold, italic, underline);
}

void qFormatCharDlg::updateSampleColor() {
    color = colorBox_->selection();
    qColor4 c;
    if (sample) sample->setSampleColor(colorFromIndex(c, *colorBox_, color));
}

// Completes typed text to the entry findPrefix gives. Without a match the previous entry and its
// text return: with entry 3 bound and an unknown text typed, entry 3 is shown again. If nothing
// was selected before, the text is cleared.
void qFormatCharDlg::boxLeft(zComboBoxFull* box, int& bound) {
    // An empty box means "left alone": nothing to complete.
    if (blankText(box->editText())) return;
    // Kept as a copy because bound refers to font or size, which updateSample rewrites, and the
    // last test needs the old entry.
    const int before = bound;
    int entry = box->findPrefix(box->editText());
    if (entry < 0) entry = before;
    box->setSelection(entry);
    box->setEditText(entry >= 0 ? box->itemText(entry) : std::string());
    if (entry != before) updateSample();
}

void qFormatCharDlg::takeResults() {
    // The radio group and the two distances were stored by OK.
    const std::string fontText = fontBox_->editText();
    if (blankText(fontText)) {
        font = -1;
    } else {
        // The text is matched again here, since OK can come while the box still has unfinished
        // text. Without a match the current selection stands.
        const int entry = fontBox_->findPrefix(fontText);
        if (entry >= 0) fontBox_->setSelection(entry);
        font = fontBox_->selection();
    }
    bool found = false;
    const double points = leadingDecimal(sizeBox_->editText(), &found);
    // Here size changes from a list entry to points. It is read from the text, so it need not be
    // in the list; a fraction is cut off, "10.5" giving 10, and text without a leading number
    // gives -1.
    size = found ? int(points) : -1;
    color = colorBox_->selection();
    for (int* v : {&bold, &italic, &underline})
        if (*v == zTriStateBox::kIndeterminate) *v = -1;
    // An emptied distance edit keeps the distance given on entry: 3 stays 3.
    if (!blankText(subText_)) subscriptBy = int(leadingDecimal(subText_));
    if (!blankText(superText_)) superscriptBy = int(leadingDecimal(superText_));
}

// The Paragraph Format dialog: its resource table, the controls filled from
// the record and mask, the tab group (Set, Clear, Clear All on the working
// copy of the stops), the end-of-dialog check of the indents and the
// record and mask rebuilt after OK.
#include "doceditor/editor/qformatparadlg.h"

#include <algorithm>
#include <cmath>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qformatnumbers.h"
#include "foundation/qmessage.h"

namespace {

// Edits one paragraph record in display units and turns the answers back into millimetres. The
// constructor keeps two copies, one to work on and one as the entry state, fills the bound
// variables, builds the controls and, if asked, runs the dialog before it returns. Tab stops are
// changed straight in the working copy, while indents, spacing and options wait in bound
// variables. OK goes through validate, which also parses the indents; run then has takeResults
// write the record and mask. After a cancel the working stops are still in display units, so
// callers must read the record only when ok() is true.
constexpr int kParaAlignment = 1001, kParaIndents = 1002, kParaTabs = 1003, kParaSpacing = 1004;

// The alignment buttons keep the order of the stored values 0 to 3 and the tab buttons that of 0
// to 2, since the code below finds a button by adding kAlignLeft or kTabLeft to the value. The
// button with no text stands for a mixed alignment.
const zDlgResource kFormatParaDialog{
    4123,
    "Paragraph Format",
    {
        {kParaAlignment, zCtlKind::GroupBox, "Alignment", 0, 0},
        {qFormatParaDlg::kAlignLeft, zCtlKind::RadioButton, "&Left", 0, 0, 1, 1, kParaAlignment},
        {qFormatParaDlg::kAlignCenter, zCtlKind::RadioButton, "&Center", 1, 0, 1, 1, kParaAlignment},
        {qFormatParaDlg::kAlignRight, zCtlKind::RadioButton, "&Right", 2, 0, 1, 1, kParaAlignment},
        {qFormatParaDlg::kJustify, zCtlKind::RadioButton, "&Justified", 3, 0, 1, 1, kParaAlignment},
        {qFormatParaDlg::kAlignNone, zCtlKind::RadioButton, "", 4, 0, 1, 1, kParaAlignment},
        {kParaIndents, zCtlKind::GroupBox, "Indentation", 0, 1},
        {-1, zCtlKind::Label, "From Le&ft:", 0, 0, 1, 1, kParaIndents},
        {qFormatParaDlg::kLeftIndent, zCtlKind::Edit, "", 0, 1, 1, 1, kParaIndents, 60},
        {-1, zCtlKind::Label, "From Ri&ght:", 1, 0, 1, 1, kParaIndents},
        {qFormatParaDlg::kRightIndent, zCtlKind::Edit, "", 1, 1, 1, 1, kParaIndents, 60},
        {-1, zCtlKind::Label, "F&irst Line:", 2, 0, 1, 1, kParaIndents},
        {qFormatParaDlg::kFirstIndent, zCtlKind::Edit, "", 2, 1, 1, 1, kParaIndents, 60},
        {zIDOK, zCtlKind::DefPushButton, "OK", 0, 2},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 1, 2},
        {kParaTabs, zCtlKind::GroupBox, "Tabs", 1, 0},
        {qFormatParaDlg::kTabList, zCtlKind::ComboDropDown, "", 0, 0, 1, 1, kParaTabs, 80},
        {qFormatParaDlg::kTabLeft, zCtlKind::RadioButton, "Left", 0, 1, 1, 1, kParaTabs},
        {qFormatParaDlg::kTabCenter, zCtlKind::RadioButton, "Center", 1, 1, 1, 1, kParaTabs},
        {qFormatParaDlg::kTabRight, zCtlKind::RadioButton, "Right", 2, 1, 1, 1, kParaTabs},
        {qFormatParaDlg::kSet, zCtlKind::PushButton, "&Set", 0, 2, 1, 1, kParaTabs},
        {qFormatParaDlg::kClear, zCtlKind::PushButton, "Cl&ear", 1, 2, 1, 1, kParaTabs},
        {qFormatParaDlg::kClearAll, zCtlKind::PushButton, "Clear &All", 2, 2, 1, 1, kParaTabs},
        {kParaSpacing, zCtlKind::GroupBox, "Spacing", 1, 1},
        {-1, zCtlKind::Label, "&Before:", 0, 0, 1, 1, kParaSpacing},
        {qFormatParaDlg::kBefore, zCtlKind::Edit, "", 0, 1, 1, 1, kParaSpacing, 40},
        {-1, zCtlKind::Label, "Af&ter:", 1, 0, 1, 1, kParaSpacing},
        {qFormatParaDlg::kAfter, zCtlKind::Edit, "", 1, 1, 1, 1, kParaSpacing, 40},
        {-1, zCtlKind::Label, "Li&ne Spacing:", 2, 0, 1, 1, kParaSpacing},
        {qFormatParaDlg::kLineSpacing, zCtlKind::Edit, "", 2, 1, 1, 1, kParaSpacing, 40},
        {qFormatParaDlg::kKeepWithNext, zCtlKind::CheckBox, "Keep With &Next", 2, 0},
        {qFormatParaDlg::kKeepTogether, zCtlKind::CheckBox, "Keep T&ogether", 2, 1},
    },
};

// One indent: its edit, its text and value, the record's field, its mask
// bit and its name in the messages.
struct IndentField {
    int id;
    std::string qFormatParaDlg::*text;
    float qFormatParaDlg::*value;
    float qParaAttrBase::*field;
    uint16_t bit;
    // Shown when the text holds more than one decimal point; name goes into the range warning.
    const char* invalid;
    const char* name;
};

// Each pass of validate follows this order, so the first bad entry here gets the message and the
// focus.
const IndentField kIndentFields[3] = {
    {qFormatParaDlg::kLeftIndent, &qFormatParaDlg::leftText, &qFormatParaDlg::leftValue, &qParaAttrBase::leftIndent,
     PAM_LEFT_INDENT, "Invalid 'Left Indentation'", "'Left Indentation'"},
    {qFormatParaDlg::kRightIndent, &qFormatParaDlg::rightText, &qFormatParaDlg::rightValue,
     &qParaAttrBase::rightIndent, PAM_RIGHT_INDENT, "Invalid 'Right Indentation'", "'Right Indentation'"},
    {qFormatParaDlg::kFirstIndent, &qFormatParaDlg::firstText, &qFormatParaDlg::firstValue,
     &qParaAttrBase::firstIndent, PAM_FIRST_INDENT, "Invalid 'First Indentation'", "'First Indentation'"},
};

// The spacing bytes: edit, record field and mask bit.
struct SpacingField {
    int id;
    uint8_t qParaAttrBase::*field;
    uint16_t bit;
};

// Must stay in step with the spacingTexts arrays in the constructor and takeResults, which pair
// with it by position.
const SpacingField kSpacingFields[3] = {
    {qFormatParaDlg::kBefore, &qParaAttrBase::spaceBefore, PAM_SPACE_BEFORE},
    {qFormatParaDlg::kAfter, &qParaAttrBase::spaceAfter, PAM_SPACE_AFTER},
    {qFormatParaDlg::kLineSpacing, &qParaAttrBase::lineSpacing, PAM_LINE_SPACING},
};

// Millimetres to display units: 25.4 mm gives 1 inch or 2.54 cm.
double displayFactor(bool inches) { return inches ? 1.0 / 25.4 : 0.1; }
double mmFactor(bool inches) { return inches ? 25.4 : 10.0; }

}  // namespace

const zDlgResource& qFormatParaDialogResource() { return kFormatParaDialog; }

qFormatParaDlg::qFormatParaDlg(zWindow* parent, const qParaAttr& given, uint16_t givenMask, double leftMargin,
                               double rightEdge, bool useInches, bool runNow)
    : qFormDialog(parent, kFormatParaDialog), inches_(useInches) {
    attr.copyFrom(given);
    // Stays unedited and in millimetres, for takeResults to compare with and restore from.
    entry_.copyFrom(given);
    mask = entryMask_ = givenMask;
    tabKind = kTabLeft;
    tabsChanged = 0;
    const double f = displayFactor(inches_);
    // The default limits of 100 either way are centimetres; 40 inches is 1016 mm, about the same
    // reach.
    if (inches_) {
        indentMin = -40;
        indentMax = 40;
    }
    // A stored 2 becomes 103, the Right button.
    alignment_ = (mask & PAM_ALIGNMENT) ? kAlignNone : attr.base.align + kAlignLeft;
    // Blank text marks a mixed field, and takeResults reads blank as leave alone.
    for (const IndentField& k : kIndentFields)
        this->*k.text = (mask & k.bit) ? std::string() : formatTwoDecimals(attr.base.*k.field * f);
    tabMin = 0;
    // Stops count from the left margin: a right edge of 185 mm and a left margin of 25 mm give 160
    // mm, shown as 16 cm.
    tabMax = (rightEdge - leftMargin) * f;
    // From here until takeResults the stops are in display units, while the indents in attr.base
    // remain in millimetres.
    for (int i = 0; i < attr.tabs.count; ++i) attr.tabs.stops[i].pos = float(attr.tabs.stops[i].pos * f);
    std::string* spacingTexts[3] = {&beforeText_, &afterText_, &spacingText_};
    for (int i = 0; i < 3; ++i)
        *spacingTexts[i] = (mask & kSpacingFields[i].bit) ? std::string()
                                                          : std::to_string(int(attr.base.*kSpacingFields[i].field));
    // Keep with next has bits 2 and 3, keep together bits 0 and 1, and the value 1 is on. In the
    // variables 2 means mixed. With no mask bits, keep 0x04 gives keepNext_v 1 and keepTogether_v
    // 0.
    const int keep = attr.base.keep;
    keepNext_v = (mask & PAM_KEEP_WITH_NEXT) ? 2 : ((keep >> 2) & 3) == 1 ? 1 : 0;
    keepTogether_v = (mask & PAM_KEEP_TOGETHER) ? 2 : (keep & 3) == 1 ? 1 : 0;

    alignGroup_ = std::make_unique<zRadioGroup>(this, kAlignNone, kJustify, &alignment_);
    left_ = std::make_unique<zPictureEdit>(this, kLeftIndent, kIndentPicture, &leftText);
    right_ = std::make_unique<zPictureEdit>(this, kRightIndent, kIndentPicture, &rightText);
    first_ = std::make_unique<zPictureEdit>(this, kFirstIndent, kIndentPicture, &firstText);
    tabList_ = std::make_unique<zComboBoxFull>(this, kTabList);
    tabKindGroup_ = std::make_unique<zRadioGroup>(this, kTabLeft, kTabRight, &tabKind);
    set_ = std::make_unique<zPushButton>(this, kSet);
    clear_ = std::make_unique<zPushButton>(this, kClear);
    clearAll_ = std::make_unique<zPushButton>(this, kClearAll);
    before_ = std::make_unique<zPictureEdit>(this, kBefore, kSpacingPicture, &beforeText_);
    after_ = std::make_unique<zPictureEdit>(this, kAfter, kSpacingPicture, &afterText_);
    spacing_ = std::make_unique<zPictureEdit>(this, kLineSpacing, kSpacingPicture, &spacingText_);
    keepNext_ = std::make_unique<zTriStateBox>(this, kKeepWithNext, &keepNext_v);
    keepTogether_ = std::make_unique<zTriStateBox>(this, kKeepTogether, &keepTogether_v);
    // One absent control leaves built_ false, and run then answers Cancel without opening the
    // dialog.
    built_ = alignGroup_->hasButtons() && left_->exists() && right_->exists() && first_->exists() &&
             tabList_->exists() && tabKindGroup_->hasButtons() && set_->exists() && clear_->exists() &&
             clearAll_->exists() && before_->exists() && after_->exists() && spacing_->exists() &&
             keepNext_->exists() && keepTogether_->exists();
    if (!built_) return;

    alignGroup_->hide();  // "no alignment" (mixed) is never shown
    // The third state is offered just where the selection was mixed, so a field with one common
    // value cannot be made undecided.
    keepNext_->setIndeterminateAllowed((mask & PAM_KEEP_WITH_NEXT) != 0);
    keepTogether_->setIndeterminateAllowed((mask & PAM_KEEP_TOGETHER) != 0);
    tabList_->setSelChangeHandler([this] { onTabSelected(); });
    set_->setClickHandler([this] { onSetTab(); });
    clear_->setClickHandler([this] { onClearTab(); });
    clearAll_->setClickHandler([this] { onClearAllTabs(); });

    layoutNow();
    loadData();
    fillTabList();
    // fillTabList has just set this flag; without the reset an untouched list would count as
    // edited and replace the stops of the whole selection.
    tabsChanged = 0;
    centerOnScreen();
    // The dialog runs inside the constructor, so this stays last: the controls, texts and handlers
    // must be ready by now.
    if (runNow) run();
}

qFormatParaDlg::~qFormatParaDlg() = default;

// Covers the picture edits; the tab list and other ids answer null. validate uses the result
// unchecked, so each id in kIndentFields needs a case here.
zPictureEdit* qFormatParaDlg::edit(int id) const {
    switch (id) {
        case kLeftIndent: return left_.get();
        case kRightIndent: return right_.get();
        case kFirstIndent: return first_.get();
        case kBefore: return before_.get();
        case kAfter: return after_.get();
        case kLineSpacing: return spacing_.get();
        default: return nullptr;
    }
}

// takeResults converts the stops and limits in place, so a dialog that ended with OK must not be
// run again: the tab limits would be multiplied by 10 or 25.4 a second time.
int qFormatParaDlg::run() {
    if (!built_) return zIDCANCEL;
    if (runCentred() == zIDOK) takeResults();
    return modalResult();
}

// Reads the edits directly and stores the numbers in display units. All three are parsed before
// the first range check, so a doubled point in the last field is reported ahead of a first field
// that is out of range.
bool qFormatParaDlg::validate() {
    for (const IndentField& k : kIndentFields) {
        const std::string text = edit(k.id)->getText();
        if (text.find('.') != text.rfind('.')) {
            qEMessage(k.invalid, "Format", this);
            edit(k.id)->setFocus();
            return false;
        }
        this->*k.value = float(leadingDecimal(text));
    }
    for (const IndentField& k : kIndentFields) {
        const double v = this->*k.value;
        // The small allowance lets a value on the limit through despite rounding; with a limit of
        // 100, an entry of 100.01 is still refused.
        if (v < indentMin - 1e-6 || v > indentMax + 1e-6) {
            qMessage answer;
            showRealRangeWarning(answer, k.name, "Format", indentMin, indentMax, this);
            edit(k.id)->setFocus();
            return false;
        }
    }
    return true;
}

void qFormatParaDlg::onOK() {
    if (!validate()) return;
    qFormDialog::onOK();
}

// Keeps list positions equal to stop indexes and counts as an edit. The selection holds its place
// if it can: with three stops, clearing the last moves it from 2 to 1, and clearing the first
// leaves it at 0, now the next stop. With no stops, or none selected before, the text is emptied
// and the kind returns to Left.
void qFormatParaDlg::fillTabList() {
    const int before = tabList_->selection();
    tabList_->resetContent();
    for (int i = 0; i < attr.tabs.count; ++i) tabList_->addString(formatTwoDecimals(attr.tabs.stops[i].pos));
    int select = -1;
    if (attr.tabs.count > 0 && before >= 0) select = std::min(before, attr.tabs.count - 1);
    tabList_->setSelection(select);
    if (select < 0) tabList_->setEditText(std::string());
    tabKind = select >= 0 ? attr.tabs.stops[select].kind + kTabLeft : kTabLeft;
    tabKindGroup_->check(tabKind);
    tabsChanged = 1;
}

// With no selection the kind comes from the first stop, and with no stops it is Left.
void qFormatParaDlg::onTabSelected() {
    const int sel = tabList_->selection();
    const qTabStop& stop = attr.tabs.at(sel >= 0 ? sel : 0);
    tabKind = (attr.tabs.count > 0 ? stop.kind : 0) + kTabLeft;
    tabKindGroup_->check(tabKind);
}

void qFormatParaDlg::onSetTab() {
    const std::string text = tabList_->editText();
    if (text.empty()) return;
    // Fitting the picture is not enough, since a lone sign or point has no digit to read; a plain
    // 0 is accepted without consulting it.
    const bool number = text == "0" || (zPictureFits(kTabPicture, text) &&
                                        text.find_first_of("0123456789") != std::string::npos);
    if (!number) {
        qEMessage("Invalid tab position", "Tabs", this);
        tabList_->setFocus();
        return;
    }
    const double v = leadingDecimal(text);
    if (v < tabMin - 1e-6 || v > tabMax + 1e-6) {
        qMessage answer;
        showRealRangeWarning(answer, "Tab position", "Tabs", tabMin, tabMax, this);
        tabList_->setFocus();
        return;
    }
    // Brings in the checked button, as tabKind may still hold the kind of the stop selected last.
    tabKindGroup_->store();
    // The position and the 0.01 tolerance are both in display units. A negative index means there
    // was no room, and tabsChanged is then left as it was.
    const int at = attr.tabs.setTab(uint8_t(tabKind - kTabLeft), v, 0.01);
    if (at < 0) {
        qIMessage("Cannot insert more tabs", "Tabs", this);
        return;
    }
    // Dropping the selection keeps fillTabList from carrying the old one over. The fill then
    // resets tabKind to Left, which is why the kind is set again from the stop at the new index.
    tabList_->setSelection(-1);
    fillTabList();
    tabList_->setSelection(at);
    tabList_->setEditText(tabList_->itemText(at));
    tabKind = attr.tabs.stops[at].kind + kTabLeft;
    tabKindGroup_->check(tabKind);
    tabList_->setFocus();
}

void qFormatParaDlg::onClearTab() {
    // Goes by the list selection, not the typed text; with nothing selected no stop is removed.
    const int sel = tabList_->selection();
    if (sel < 0 || sel >= attr.tabs.count) return;
    attr.tabs.removeTab(sel);
    fillTabList();
}

void qFormatParaDlg::onClearAllTabs() {
    attr.tabs.clear();
    fillTabList();
}

// The mask changes meaning here: on entry a set bit marks a mixed field, afterwards a field to
// leave alone. A field that was decided loses its bit, and an untouched indent or tab list has it
// set even if it was not mixed.
void qFormatParaDlg::takeResults() {
    const double b = mmFactor(inches_), f = displayFactor(inches_);
    tabMin *= b;
    tabMax *= b;
    if (alignment_ != kAlignNone && alignment_ >= kAlignLeft && alignment_ <= kJustify) {
        attr.base.align = uint8_t(alignment_ - kAlignLeft);
        mask &= uint16_t(~PAM_ALIGNMENT);
    }
    for (const IndentField& k : kIndentFields) {
        const float entryValue = entry_.base.*k.field;
        const bool mixed = (entryMask_ & k.bit) != 0;
        // Puts the entry value through the same text and float rounding as the typed one. An
        // indent of 12.34 mm shows as 1.23 cm; matching on that keeps an untouched field at 12.34
        // instead of 12.3.
        const float shownOnEntry = float(leadingDecimal(formatTwoDecimals(entryValue * f)));
        // A mixed field skips the comparison, because a typed number that happens to equal the
        // entry record's must still reach the other paragraphs.
        if (blankText(this->*k.text) || (!mixed && this->*k.value == shownOnEntry)) {
            attr.base.*k.field = entryValue;
            mask |= k.bit;
        } else {
            attr.base.*k.field = float(this->*k.value * b);
            mask &= uint16_t(~k.bit);
        }
    }
    if (!tabsChanged) {
        // The working stops were converted for display, so the entry copy brings back the exact
        // millimetres.
        attr.tabs.assign(entry_.tabs);
        mask |= PAM_TABS;
    } else {
        // After an edit the limits apply to every stop, not just the new one: with a limit of 160
        // mm, a stop at 170 mm comes back at 160.
        for (int i = 0; i < attr.tabs.count; ++i)
            attr.tabs.stops[i].pos = float(std::clamp(attr.tabs.stops[i].pos * b, tabMin, tabMax));
        mask &= uint16_t(~PAM_TABS);
    }
    const std::string* spacingTexts[3] = {&beforeText_, &afterText_, &spacingText_};
    for (int i = 0; i < 3; ++i) {
        // A blank entry leaves both the record's byte and its mask bit as they were.
        if (blankText(*spacingTexts[i])) continue;
        attr.base.*kSpacingFields[i].field = uint8_t(std::clamp(int(leadingDecimal(*spacingTexts[i])), 0, 99));
        mask &= uint16_t(~kSpacingFields[i].bit);
    }
    uint8_t keep = attr.base.keep;
    if (keepNext_v != 2) {
        // Replaces just this option's two bits: 0x05 with keep with next turned off becomes 0x01.
        keep = uint8_t((keep & ~0x0C) | (keepNext_v ? 0x04 : 0));
        mask &= uint16_t(~PAM_KEEP_WITH_NEXT);
    }
    if (keepTogether_v != 2) {
        keep = uint8_t((keep & ~0x03) | (keepTogether_v ? 0x01 : 0));
        mask &= uint16_t(~PAM_KEEP_TOGETHER);
    }
    attr.base.keep = keep;
}

// The equation dialog: its resource table on the form dialog's grid, the
// controls and their handlers, the tab groups shown one at a time, the
// exchange the writer reads and updates, and the ending with its question.
#include "equations/panes/qeqdialog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qdocinfo.h"
#include "equations/panes/qeqpane.h"
#include "equations/panes/qeqtabctrl.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqtemplatecode.h"
#include "equations/qeqwriter.h"
#include "foundation/qmessage.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zbitmapbutton.h"
#include "platform/qt/zcombobox.h"
#include "platform/qt/zstatusline.h"
#include "platform/qt/ztabctrl.h"
#include "platform/qt/ztristatebox.h"
#include "ui/qbitmapbutton.h"

namespace {

// Group boxes of the layout: the fixed buttons, and the page of each tab
// that has controls.
enum : int {
    // The page boxes have ids far above those of the controls, so showControls does not meet them
    // in a tab's id range and has to switch them separately. The boxes from 201 to 310 lie inside
    // the ranges and are shown and hidden along with their controls.
    kFixedBox = 1010,
    kFormatPage = 1001, kTemplatesPage = 1002, kSpacesPage = 1003, kHatsPage = 1004, kOptionsPage = 1007,
    kModeBox = 201, kFontGroup = 207, kAttributesBox = 213, kRowsBox = 217,
    kArraySizeBox = 301, kArrayAlignBox = 310,
};

// Format and Options take the palette page's place, the groups of the
// palette tabs stand at its right; every page of a place takes the room of
// the widest, so that the dialog keeps its size whichever tab is current.
// The page is as tall as the Templates tab's array controls beside it, so
// that the panel, and the equation pane under it, keep their heights on
// every tab (the pictures end at y 122).
constexpr int kPageWidth = 620;
constexpr int kPageHeight = 208;
constexpr int kSidePageWidth = 190;

constexpr const char* kCaption = "Tavoret Equation Editor";
constexpr const char* kModifiedQuestion = "The equation has been modified!\nQuit anyway and discard changes?";

// These are offered by both the Size and the Base Size box. The list is no limit on the value:
// baseSizeLeft takes any whole number from 4 to 72, so 9 passes although it is not listed.
const char* const kSizes[] = {"5", "6", "7", "8", "10", "12", "14", "16", "20", "36", "72"};

// Bitmap buttons: id, width and height in pixels.
struct ButtonPlace {
    int id, width, height;
};
// Each id here needs a Frame of the same id in the dialog table, because build puts the finished
// button into that cell. The sizes repeat those of the cells, so change both together.
constexpr ButtonPlace kButtons[] = {
    {102, 24, 24}, {103, 24, 24}, {104, 24, 24}, {105, 24, 24}, {106, 24, 24}, {107, 24, 24}, {108, 24, 24},
    {110, 24, 24}, {109, 24, 24}, {113, 18, 18}, {114, 18, 18}, {111, 18, 18}, {112, 18, 18},
    {305, 20, 20}, {306, 16, 10}, {307, 16, 10}, {308, 16, 10}, {309, 16, 10},
};

struct ToolTip {
    int id;
    const char* text;
};
// Ids 302 and 303 are edit fields, not bitmap buttons. The loop in build gives them their text,
// but they are added as tools by hand after it.
constexpr ToolTip kToolTips[] = {
    {102, "Scale up"}, {103, "Scale down"}, {104, "Undo"}, {105, "Redo"}, {106, "Cut"}, {107, "Copy"},
    {108, "Paste"}, {109, "Greek keyboard"}, {110, "Help"}, {111, "Shift left"}, {112, "Shift right"},
    {113, "Shift up"}, {114, "Shift down"}, {305, "Change size"}, {302, "Rows"}, {306, "Rows"}, {308, "Rows"},
    {303, "Columns"}, {307, "Columns"}, {309, "Columns"},
};

// The order is that of the tab numbers, which start at 1: selectTab shows the entry at newTab - 1.
const char* const kStatusTexts[] = {
    "Format:  Set input mode, base font size, current font, current font size, font attributes, and rows alignment",
    "Templates:  Select a template to insert at the current position",
    "Spaces:  Select a space to insert at the current position",
    "Hats:  Select a hat to insert above the character on left",
    "Symbols:  Select a symbol to insert at the current position",
    "Greek:  Select a Greek letter to insert at the current position",
    "Options:  Set various options",
};

using K = zCtlKind;

// The dialog's table. No text carries a mnemonic: Alt and a letter belong
// to the pane, which selects the palette tabs with them.
const zDlgResource kEquationDialog{
    4191,
    kCaption,
    {
        // The fixed buttons at the left of the panel.
        {kFixedBox, K::GroupBox, "", 0, 0, 3, 1},
        {111, K::Frame, "", 0, 0, 1, 1, kFixedBox, 18, 18},
        {115, K::Label, "0", 0, 1, 1, 1, kFixedBox, 26},
        {112, K::Frame, "", 0, 2, 1, 1, kFixedBox, 18, 18},
        {114, K::Frame, "", 1, 0, 1, 1, kFixedBox, 18, 18},
        {116, K::Label, "0", 1, 1, 1, 1, kFixedBox, 26},
        {113, K::Frame, "", 1, 2, 1, 1, kFixedBox, 18, 18},
        {104, K::Frame, "", 2, 0, 1, 1, kFixedBox, 24, 24},
        {105, K::Frame, "", 2, 1, 1, 1, kFixedBox, 24, 24},
        {110, K::Frame, "", 2, 2, 1, 1, kFixedBox, 24, 24},
        {106, K::Frame, "", 3, 0, 1, 1, kFixedBox, 24, 24},
        {107, K::Frame, "", 3, 1, 1, 1, kFixedBox, 24, 24},
        {108, K::Frame, "", 3, 2, 1, 1, kFixedBox, 24, 24},
        {102, K::Frame, "", 4, 0, 1, 1, kFixedBox, 24, 24},
        {103, K::Frame, "", 4, 1, 1, 1, kFixedBox, 24, 24},
        {109, K::Frame, "", 4, 2, 1, 1, kFixedBox, 24, 24},
        {10, K::PushButton, "Refresh", 5, 0, 1, 3, kFixedBox},
        // The palette page over its strip of tabs, OK and Cancel at the
        // strip's right. The buttons hold the column of the groups above
        // them as wide as those groups, so that a tab without such a group
        // (Format, Symbols, Greek, Options) moves nothing sideways.
        {101, K::Frame, "", 0, 1, 1, 1, 0, kPageWidth, kPageHeight},
        {118, K::Frame, "", 1, 1, 1, 1, 0, kPageWidth, 24},
        {1, K::PushButton, "OK", 1, 2, 1, 1, 0, kSidePageWidth},
        {2, K::PushButton, "Cancel", 2, 2, 1, 1, 0, kSidePageWidth},
        // Format.
        {kFormatPage, K::GroupBox, "", 0, 1, 1, 1, 0, kPageWidth, kPageHeight},
        {kModeBox, K::GroupBox, "Mode", 0, 0, 1, 1, kFormatPage},
        {202, K::RadioButton, "Math", 0, 0, 1, 1, kModeBox},
        {203, K::RadioButton, "Text", 1, 0, 1, 1, kModeBox},
        {kFontGroup, K::GroupBox, "Font", 0, 1, 1, 1, kFormatPage},
        {208, K::ComboDropDown, "", 0, 0, 1, 2, kFontGroup, 150},
        {209, K::Label, "Size (pt):", 1, 0, 1, 1, kFontGroup},
        {210, K::ComboDropDown, "", 1, 1, 1, 1, kFontGroup, 56},
        {212, K::Label, "Base Size (pt):", 2, 0, 1, 1, kFontGroup},
        {211, K::ComboDropDown, "", 2, 1, 1, 1, kFontGroup, 56},
        {kAttributesBox, K::GroupBox, "Attributes", 0, 2, 1, 1, kFormatPage},
        {215, K::CheckBox, "Italic", 0, 0, 1, 1, kAttributesBox},
        {214, K::CheckBox, "Bold", 1, 0, 1, 1, kAttributesBox},
        {216, K::CheckBox, "Underline", 2, 0, 1, 1, kAttributesBox},
        {kRowsBox, K::GroupBox, "Rows Alignment", 0, 3, 1, 1, kFormatPage},
        {218, K::RadioButton, "Left", 0, 0, 1, 1, kRowsBox},
        {219, K::RadioButton, "Center", 1, 0, 1, 1, kRowsBox},
        {220, K::RadioButton, "Right", 2, 0, 1, 1, kRowsBox},
        {221, K::RadioButton, "At  =", 1, 1, 1, 1, kRowsBox},
        {222, K::RadioButton, "At  .", 2, 1, 1, 1, kRowsBox},
        // Templates: the array size and alignment at the page's right.
        {kTemplatesPage, K::GroupBox, "", 0, 2, 1, 1, 0, kSidePageWidth},
        {kArraySizeBox, K::GroupBox, "Array Size", 0, 0, 1, 1, kTemplatesPage},
        {306, K::Frame, "", 0, 0, 1, 1, kArraySizeBox, 16, 10},
        {308, K::Frame, "", 1, 0, 1, 1, kArraySizeBox, 16, 10},
        {302, K::Edit, "", 0, 1, 2, 1, kArraySizeBox, 32},
        {304, K::Label, "X", 0, 2, 2, 1, kArraySizeBox},
        {305, K::Frame, "", 0, 3, 2, 1, kArraySizeBox, 20, 20},
        {303, K::Edit, "", 0, 4, 2, 1, kArraySizeBox, 32},
        {307, K::Frame, "", 0, 5, 1, 1, kArraySizeBox, 16, 10},
        {309, K::Frame, "", 1, 5, 1, 1, kArraySizeBox, 16, 10},
        {kArrayAlignBox, K::GroupBox, "Array Alignment", 1, 0, 1, 1, kTemplatesPage},
        {311, K::RadioButton, "Left", 0, 0, 1, 1, kArrayAlignBox},
        {312, K::RadioButton, "Center", 1, 0, 1, 1, kArrayAlignBox},
        {313, K::RadioButton, "Right", 2, 0, 1, 1, kArrayAlignBox},
        {314, K::RadioButton, "At  =", 1, 1, 1, 1, kArrayAlignBox},
        {315, K::RadioButton, "At  .", 2, 1, 1, 1, kArrayAlignBox},
        // Spaces and Hats.
        {kSpacesPage, K::GroupBox, "", 0, 2, 1, 1, 0, kSidePageWidth},
        {401, K::CheckBox, "Show spaces", 0, 0, 1, 1, kSpacesPage},
        {kHatsPage, K::GroupBox, "", 0, 2, 1, 1, 0, kSidePageWidth},
        {501, K::PushButton, "Remove", 0, 0, 1, 1, kHatsPage},
        // Options.
        {kOptionsPage, K::GroupBox, "", 0, 1, 1, 1, 0, kPageWidth, kPageHeight},
        {601, K::Label, "Standard Font:", 0, 0, 1, 1, kOptionsPage},
        {602, K::ComboDropDown, "", 1, 0, 1, 1, kOptionsPage, 150},
        {603, K::Label, "Greek Font:", 2, 0, 1, 1, kOptionsPage},
        {604, K::ComboDropDown, "", 3, 0, 1, 1, kOptionsPage, 150},
        {607, K::Label, "Space between lines:", 0, 1, 1, 2, kOptionsPage},
        {609, K::Edit, "", 1, 1, 1, 1, kOptionsPage, 40},
        {608, K::Label, "% Base-size", 1, 2, 1, 1, kOptionsPage},
        {610, K::Label, "Maximum variable-name length:", 2, 1, 1, 2, kOptionsPage},
        {612, K::Edit, "", 3, 1, 1, 1, kOptionsPage, 40},
        {611, K::Label, "Letters", 3, 2, 1, 1, kOptionsPage},
        {605, K::CheckBox, "Auto spacing", 4, 0, 1, 1, kOptionsPage},
        {606, K::CheckBox, "Inherit Base Size from document", 4, 1, 1, 2, kOptionsPage},
        // The pane and the status line.
        {100, K::Frame, "", 3, 0, 1, 3, 0, 700, 260},
        {117, K::Frame, "", 4, 0, 1, 3, 0, 0, 18},
    },
};

// The group boxes each tab shows, and the id range of its controls.
struct TabGroup {
    // The range includes both first and last.
    int tab, page, first, last;
};
// Tabs 5 and 6, Symbols and Greek, have no controls of their own and so no entry. showControls
// finds the page through first, so that value must be unique here and equal to the number the show
// functions pass. A range may hold ids the table lacks, such as 613; they are skipped.
constexpr TabGroup kTabGroups[] = {
    {1, kFormatPage, 201, 222}, {2, kTemplatesPage, 301, 315}, {3, kSpacesPage, 401, 401},
    {4, kHatsPage, 501, 501},   {7, kOptionsPage, 601, 613},
};

// Returning a reference lets the constructor and the destructor assign to the one static pointer
// as well as read it.
qEqDialog*& runningDialog() {
    static qEqDialog* dialog = nullptr;
    return dialog;
}

}  // namespace

const zDlgResource& qEqDialogResource() { return kEquationDialog; }

// Null while no dialog is running, so callers must test the result.
qEqDialog* qEqDialog::running() { return runningDialog(); }

// The constructor builds the dialog and also runs it. While it runs it is the registered dialog,
// and the one registered before is kept in outer_: if A is running and B opens, B holds A in
// outer_ and puts it back when B's run is over.
qEqDialog::qEqDialog(zWindow* parent, qEqWriter& writer) : qFormDialog(parent, kEquationDialog), writer_(writer) {
    // After a failed build the dialog is neither registered nor run. The members made so far are
    // released by the destructor.
    if (!build()) return;
    outer_ = runningDialog();
    runningDialog() = this;
    runCentred();
    runningDialog() = outer_;
}

// The running pointer and the writer's dialog pointer are reset only where they still name this
// object, so that another dialog registered in the meantime keeps its place. The writer is held by
// reference and must outlive the dialog.
qEqDialog::~qEqDialog() {
    if (runningDialog() == this) runningDialog() = outer_;
    if (writer_.dialog == this) writer_.dialog = nullptr;
    // The tool tips were attached to the buttons and the two array boxes, so they go before those
    // windows do.
    toolTips_.reset();
    // The windows that went into the dialog's grid go before it.
    status_.reset();
    pane_.reset();
    palette_.reset();
    buttons_.clear();
}

// Makes the controls in an order that matters and gives up with false at a failed existence check.
// The palette comes after the bound controls, because showing a tab group goes through
// boundControls, whose pointers are used without a null test. Handlers are bound after the boxes
// have been filled, so that filling them applies nothing to the equation, and the writer is
// attached last, when the controls it reads and sets are there.
bool qEqDialog::build() {
    // The status line: one text item over its whole width.
    status_ = std::make_unique<zStatusLineEZ>(this);
    status_->setUiFont(8);
    // Item 1 is the one setStatusText writes to.
    status_->addItem(1, 0, zSTATUS_MESSAGE, true);
    replaceControl(kStatusCell, status_.get());

    pane_ = std::make_unique<qEqPane>(this, writer_);
    replaceControl(kPaneCell, pane_.get());
    if (!pane_->exists()) return false;

    for (const ButtonPlace& b : kButtons) {
        // Only the Greek button latches. Its checked state is the sole record of Greek input, and
        // isGreekInput reads it from there.
        const uint32_t style = b.id == kGreek ? zBS_LATCHING : 0;
        auto button = std::make_unique<qBitmapButton>(this, b.id, b.width, b.height, style);
        if (!button->exists()) return false;
        // With the dialog as target, a click arrives in onCommand under the button's id.
        button->setCommandTarget(this);
        replaceControl(b.id, button.get());
        // The grid was given the raw pointer just before. Moving the unique_ptr into the vector
        // leaves the button at the same address, so that pointer stays good.
        buttons_.push_back(std::move(button));
    }
    hCounter_ = std::make_unique<zStaticText>(this, kHorizontalCounter);
    vCounter_ = std::make_unique<zStaticText>(this, kVerticalCounter);
    times_ = std::make_unique<zStaticText>(this, kTimes);
    refreshButton_ = std::make_unique<zPushButton>(this, kRefresh);
    if (!hCounter_->exists() || !vCounter_->exists() || !refreshButton_->exists()) return false;

    // The group is bound to mode_, which holds the id of the chosen button and not 0 or 1. store()
    // brings the buttons' state into the field and load() shows the field; the rows and array
    // groups work alike.
    modeGroup_ = std::make_unique<zRadioGroup>(this, kModeMath, kModeText, &mode_);
    fontBox_ = std::make_unique<zComboBoxFull>(this, kFontBox);
    sizeBox_ = std::make_unique<zComboBoxFull>(this, kSizeBox);
    baseSizeBox_ = std::make_unique<zComboBoxFull>(this, kBaseSizeBox);
    italicBox_ = std::make_unique<zTriStateBox>(this, kItalic, &italic_);
    boldBox_ = std::make_unique<zTriStateBox>(this, kBold, &bold_);
    underlineBox_ = std::make_unique<zTriStateBox>(this, kUnderline, &underline_);
    // Bold and underline never stay mixed after a click; italic may only
    // in Math mode (its click handler sees to Text mode).
    boldBox_->setIndeterminateAllowed(false);
    underlineBox_->setIndeterminateAllowed(false);
    rowsGroup_ = std::make_unique<zRadioGroup>(this, kRowsLeft, kRowsAtPoint, &rowsAlignment_);
    fillFonts(fontBox_.get());
    for (const char* s : kSizes) {
        sizeBox_->addString(s);
        baseSizeBox_->addString(s);
    }
    rowsBox_ = std::make_unique<zEditLine>(this, kRowsBox);
    columnsBox_ = std::make_unique<zEditLine>(this, kColumnsBox);
    arrayGroup_ = std::make_unique<zRadioGroup>(this, kArrayLeft, kArrayAtPoint, &arrayAlignment_);
    // An array template inserted before the boxes are touched therefore has 3 rows and 3 columns,
    // which makes 9 slots.
    rowsBox_->setEditText("3");
    columnsBox_->setEditText("3");
    removeButton_ = std::make_unique<zPushButton>(this, kRemoveHat);
    showSpacesBox_ = std::make_unique<zCheckBox>(this, kShowSpaces, &showSpaces_);
    for (auto* c : std::initializer_list<zWindow*>{modeGroup_.get(), fontBox_.get(), sizeBox_.get(),
                                                   baseSizeBox_.get(), italicBox_.get(), boldBox_.get(),
                                                   underlineBox_.get(), rowsGroup_.get(), rowsBox_.get(),
                                                   columnsBox_.get(), arrayGroup_.get(), removeButton_.get(),
                                                   showSpacesBox_.get()})
        if (!c->exists()) return false;

    standardFontBox_ = std::make_unique<zComboBoxFull>(this, kStandardFontBox);
    greekFontBox_ = std::make_unique<zComboBoxFull>(this, kGreekFontBox);
    lineSpacingBox_ = std::make_unique<zEditLine>(this, kLineSpacingBox);
    nameLengthBox_ = std::make_unique<zEditLine>(this, kNameLengthBox);
    autoSpacingBox_ = std::make_unique<zCheckBox>(this, kAutoSpacing, &autoSpacing_);
    inheritBox_ = std::make_unique<zCheckBox>(this, kInheritBaseSize, &inheritBaseSize_);
    for (auto* c : std::initializer_list<zWindow*>{standardFontBox_.get(), greekFontBox_.get(),
                                                   lineSpacingBox_.get(), nameLengthBox_.get(),
                                                   autoSpacingBox_.get(), inheritBox_.get()})
        if (!c->exists()) return false;
    fillFonts(standardFontBox_.get());
    fillFonts(greekFontBox_.get());
    // Writes to the option boxes without null tests, so it has to follow their existence check.
    syncOptions();

    // The palette control selects the Templates tab as it is made: its
    // group is shown (and loaded).
    palette_ = std::make_unique<qEqTabCtrl>(this, kTabCell);
    if (!palette_->exists() || !palette_->strip()->exists()) return false;
    // The palette and its strip of tabs are two windows and take two cells of the grid, one above
    // the other.
    replaceControl(kTabCell, palette_.get());
    replaceControl(kStripCell, palette_->strip());
    // The dialog's face: the desktop's interface sans at 8 points.
    for (const zDlgItem& it : kEquationDialog.items)
        if (zControl* c = handle(it.id)) c->setUiFont(8);

    loadData();
    // The size boxes are shown by an index into kSizes, so the strings must have been added by
    // now: index 5 shows "12".
    showBoxIndex(sizeBox_.get(), sizeIndex_);
    showBoxIndex(baseSizeBox_.get(), baseSizeIndex_);

    toolTips_ = std::make_unique<zToolTipCtrl>(zApp::instance().mainWindow());
    for (const ToolTip& t : kToolTips) {
        toolTips_->setText(t.id, t.text);
        // button() answers null for the two edit fields in the list; they are added below.
        if (qBitmapButton* b = button(t.id)) toolTips_->addTool(b);
    }
    toolTips_->addTool(rowsBox_.get());
    toolTips_->addTool(columnsBox_.get());

    // Every other group is hidden, its values kept in the fields.
    bindHandlers();
    // Calls showControls directly and not the show function of the tab. showFormatControls(false)
    // would also take fontIndex_ from the text of the Font box, which has not been set yet at this
    // point.
    for (const TabGroup& g : kTabGroups)
        if (g.tab != currentTab_) showControls(false, g.first, g.last);

    // From here on the writer can reach back into the dialog, so this must stay behind the making
    // of the controls and the binding of the handlers.
    writer_.attach(this, &pane_->windowDisplay());
    writer_.moveToSlotStart(0);
    writer_.buildSymbolMetrics();
    layoutNow();
    status_->show();
    pane_->show();
    pane_->refresh();
    updateUndoButtons();
    updateClipboardButtons();
    focusPane();
    return true;
}

// Most handlers here move the focus to the pane before they act. If a box with pending text had
// the focus, its focus-lost handler then applies that text first, in an edit step of its own, and
// the click works on the updated equation.
void qEqDialog::bindHandlers() {
    refreshButton_->setClickHandler([this] {
        focusPane();
        pane_->windowDisplay().invalidate(nullptr, true);
    });
    modeGroup_->setClickHandler(kModeMath, [this] { modeChanged(); });
    modeGroup_->setClickHandler(kModeText, [this] { modeChanged(); });
    // A pick from a list applies at once: the focus goes to the pane and
    // the box's focus-loss handler takes the choice.
    auto picked = [this](zComboBoxFull* box, void (qEqDialog::*left)()) {
        // The captures are by value because box and left are parameters of the outer lambda and
        // are gone by the time the handler runs.
        box->setSelChangeHandler([this, box, left] {
            const int i = box->selection();
            // The functions that take the choice read the edit text and not the selection, so the
            // picked entry has to be in the text before the focus moves.
            if (i >= 0) box->setEditText(box->itemText(i));
            // This must be read before focusPane, which takes the focus away. If the box had it,
            // the focus-lost handler has already applied the choice; if not, it is applied by the
            // direct call below. Either way it is applied once.
            const bool had = box->hasFocus();
            focusPane();
            if (!had) (this->*left)();
        });
    };
    picked(fontBox_.get(), &qEqDialog::fontLeft);
    picked(sizeBox_.get(), &qEqDialog::sizeLeft);
    picked(baseSizeBox_.get(), &qEqDialog::baseSizeLeft);
    picked(standardFontBox_.get(), &qEqDialog::optionsLeft);
    picked(greekFontBox_.get(), &qEqDialog::optionsLeft);
    fontBox_->setFocusLostHandler([this] { fontLeft(); });
    sizeBox_->setFocusLostHandler([this] { sizeLeft(); });
    baseSizeBox_->setFocusLostHandler([this] { baseSizeLeft(); });
    italicBox_->setClickHandler([this] { italicClicked(); });
    boldBox_->setClickHandler([this] { boldOrUnderlineClicked(kBold); });
    underlineBox_->setClickHandler([this] { boldOrUnderlineClicked(kUnderline); });
    // Counting through the buttons relies on their ids being consecutive, as does rowsAlignment(),
    // which subtracts the first id.
    for (int id = kRowsLeft; id <= kRowsAtPoint; ++id)
        rowsGroup_->setClickHandler(id, [this] {
            focusPane();
            rowsGroup_->store();
            runInStep([this] { return writer_.applyRowsAlignment(); });
        });
    for (int id = kArrayLeft; id <= kArrayAtPoint; ++id)
        arrayGroup_->setClickHandler(id, [this] {
            focusPane();
            arrayGroup_->store();
            runInStep([this] { return writer_.applyArrayAlignment(); });
        });
    removeButton_->setClickHandler([this] { removeHat(); });
    // This changes what is drawn and not the equation, so the display is invalidated without
    // opening an edit step.
    showSpacesBox_->setClickHandler([this] {
        focusPane();
        pane_->windowDisplay().invalidate(nullptr, true);
    });
    // The four boxes share one handler, which hands over the options as a whole.
    for (zWindow* w : std::initializer_list<zWindow*>{standardFontBox_.get(), greekFontBox_.get(),
                                                      lineSpacingBox_.get(), nameLengthBox_.get()})
        static_cast<zControl*>(w)->setFocusLostHandler([this] { optionsLeft(); });
    autoSpacingBox_->setClickHandler([this] {
        focusPane();
        runInStep([this] { return writer_.applyAutoSpacing(); });
    });
    inheritBox_->setClickHandler([this] { inheritClicked(); });
}

// ---------------------------------------------------------------- helpers

int qEqDialog::leadingInt(const std::string& text) {
    // Reads a number off the front of a text: blanks, an optional sign, then digits up to the
    // first other character. "12pt" gives 12, "-7" gives -7 and "+5" gives 5. An empty text or one
    // without leading digits gives 0, which callers reject through their range checks or read as
    // no offset.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    int sign = 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
    long v = 0;
    // The limit is applied after each digit, so v * 10 stays near ten million and cannot overflow
    // however long the text is: "12345678" ends as 1000000. The cast is needed because isdigit is
    // undefined for negative char values.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        v = std::min(v * 10 + (text[i] - '0'), 1000000L);
    return int(sign * v);
}

// Positive values get a plus sign: 5 becomes "+5", 0 stays "0" and -3 stays "-3". leadingInt turns
// each of them back into the number.
std::string qEqDialog::counterText(int value) {
    return value > 0 ? "+" + std::to_string(value) : std::to_string(value);
}

// The faces are added in the order of the application's list, since font choices are passed around
// as plain indexes: the writer's face indexes go straight to showBoxIndex.
void qEqDialog::fillFonts(zComboBoxFull* box) {
    const zStringList& fonts = applicationFaceList();
    for (int i = 0; i < fonts.count(); ++i) box->addString(fonts.itemText(i));
}

// Turns the text of a font box into an index, -1 for an empty text. The text may have been typed,
// so it is looked up with findPrefix, and the selection is moved to the entry found. The result is
// what the box then reports as selected. Calling this therefore changes the box as well as reading
// it.
int qEqDialog::fontOfBox(zComboBoxFull* box) {
    const std::string text = box->editText();
    if (text.empty()) return -1;
    const int i = box->findPrefix(text);
    box->setSelection(i);
    return box->selection();
}

// An index outside the list, -1 above all, clears the edit text. That is how the Font box is
// blanked in Math mode.
void qEqDialog::showBoxIndex(zComboBoxFull* box, int index) {
    box->setSelection(index);
    box->setEditText(index >= 0 && index < box->count() ? box->itemText(index) : std::string());
}

// Null for an id that is not in kButtons. Some callers, such as scale and modeChanged, use the
// result without a test; they rely on build having made the whole set before the dialog runs.
qBitmapButton* qEqDialog::button(int id) const {
    for (const auto& b : buttons_)
        if (b->id() == id) return b.get();
    return nullptr;
}

zComboBoxFull* qEqDialog::comboBox(int id) const {
    switch (id) {
        case kFontBox: return fontBox_.get();
        case kSizeBox: return sizeBox_.get();
        case kBaseSizeBox: return baseSizeBox_.get();
        case kStandardFontBox: return standardFontBox_.get();
        case kGreekFontBox: return greekFontBox_.get();
        default: return nullptr;
    }
}

zEditLine* qEqDialog::editBox(int id) const {
    switch (id) {
        case kRowsBox: return rowsBox_.get();
        case kColumnsBox: return columnsBox_.get();
        case kLineSpacingBox: return lineSpacingBox_.get();
        case kNameLengthBox: return nameLengthBox_.get();
        default: return nullptr;
    }
}

// Null for any other id, so boldOrUnderlineClicked must be given one of the ids named here.
zTriStateBox* qEqDialog::triStateBox(int id) const {
    return id == kItalic ? italicBox_.get() : id == kBold ? boldBox_.get() : id == kUnderline ? underlineBox_.get() : nullptr;
}

zCheckBox* qEqDialog::checkBox(int id) const {
    return id == kShowSpaces        ? showSpacesBox_.get()
           : id == kAutoSpacing     ? autoSpacingBox_.get()
           : id == kInheritBaseSize ? inheritBox_.get()
                                    : nullptr;
}

zPushButton* qEqDialog::pushButton(int id) const {
    return id == kRemoveHat ? removeButton_.get() : id == kRefresh ? refreshButton_.get() : nullptr;
}

// pane_ is null before build has made the pane and again once the destructor has dropped it, and
// focus handlers may run at either time.
void qEqDialog::focusPane() {
    if (pane_) pane_->setFocus();
}

// The frame for commands that change the equation. The command's result decides whether the pane
// is redrawn, but the step is closed and the undo buttons are updated in both cases. A new command
// should return true when there is something new to show.
template <class Command>
void qEqDialog::runInStep(Command command) {
    writer_.beginEditStep(0);
    if (command()) refreshPane();
    writer_.endEditStep();
    updateUndoButtons();
}

void qEqDialog::refreshPane() {
    if (pane_) pane_->refresh();
}

// ---------------------------------------------------------------- tabs

zControl* qEqDialog::handle(int id) {
    // Wraps any control of the table by id so that it can be enabled, shown or given a font, even
    // where the dialog has no member for it. The wrapper is made on first use and kept in
    // handles_, which owns it, so the pointer returned stays valid when the map grows. An id
    // without a control gives null.
    auto it = handles_.find(id);
    if (it != handles_.end()) return it->second.get();
    if (!hasControl(id)) return nullptr;
    auto made = std::make_unique<zStaticText>(this, id);
    zControl* c = made.get();
    handles_[id] = std::move(made);
    return c;
}

void qEqDialog::enableControl(int id, bool on) {
    if (zControl* c = handle(id)) c->enable(on);
}

void qEqDialog::showControl(int id, bool on) {
    if (zControl* c = handle(id)) on ? c->show() : c->hide();
}

// Switches the controls with ids from first to last, together with their page. Showing enables all
// of them, so a caller that wants some disabled must do so afterwards, as showFormatControls does.
// It then loads the fields into the bound controls; hiding goes the other way and stores them
// first.
void qEqDialog::showControls(bool show, int first, int last) {
    std::vector<int> ids;
    for (const zDlgItem& it : kEquationDialog.items)
        if (it.id >= first && it.id <= last && hasControl(it.id)) ids.push_back(it.id);
    // Stays 0 if no group starts at first.
    int page = 0;
    for (const TabGroup& g : kTabGroups)
        if (g.first == first) page = g.page;
    // The radio groups and check boxes tied to a field are collected apart from the ids, because
    // they need load() or store() as well as showing.
    std::vector<zControl*> bound;
    for (zControl* c : boundControls())
        if (c->id() >= first && c->id() <= last) bound.push_back(c);
    if (show) {
        for (int id : ids) {
            enableControl(id, true);
            showControl(id, true);
        }
        showControl(page, true);
        enableControl(page, true);
        for (zControl* c : bound) c->load();
    } else {
        // The fields must be taken before the controls are disabled and hidden: while a tab is
        // hidden, getters such as isTextMode answer from the field.
        for (zControl* c : bound) c->store();
        for (int id : ids) {
            enableControl(id, false);
            showControl(id, false);
        }
        showControl(page, false);
    }
}

// Font boxes, size boxes and edit fields are missing here because they have no bound field; they
// keep their own text or an index that the show functions deal with. The caller uses the nine
// pointers untested, so all of them must exist.
std::vector<zControl*> qEqDialog::boundControls() const {
    // A radio group answers to the id of its first button.
    return {modeGroup_.get(), italicBox_.get(), boldBox_.get(), underlineBox_.get(), rowsGroup_.get(),
            arrayGroup_.get(), showSpacesBox_.get(), autoSpacingBox_.get(), inheritBox_.get()};
}

// showControls has just enabled the whole group, so the exceptions are made after it: no font or
// underline in Math mode, no change of mode while something is selected, and no base size while it
// is inherited.
void qEqDialog::showFormatControls(bool show) {
    showControls(show, 201, 222);
    if (!show) {
        storeBoxIndexes();
        return;
    }
    showBoxIndex(fontBox_.get(), fontIndex_);
    writer_.syncDialog(false);
    // Takes the mode from the buttons once more, because syncDialog may have changed them and the
    // test below depends on mode_.
    modeGroup_->store();
    if (mode_ == kModeMath) {
        enableControl(kFontBox, false);
        enableControl(kUnderline, false);
    }
    // Anchor and end differ exactly when there is a selection.
    if (writer_.selAnchor != writer_.selEnd) {
        enableControl(kModeMath, false);
        enableControl(kModeText, false);
    }
    if (writer_.inheritBaseSize) enableControl(kBaseSizeBox, false);
}

void qEqDialog::storeBoxIndexes() {
    // The Font box keeps its choice while hidden; the size boxes keep
    // their texts.
    const int f = fontBox_->editText().empty() ? -1 : fontBox_->findPrefix(fontBox_->editText());
    fontIndex_ = f;
}

// The X between the two boxes and the button that changes the size stand for each other. With an
// array at the cursor the button is shown; without one the X is shown and the button is hidden and
// disabled.
void qEqDialog::showArrayControls(bool show) {
    showControls(show, 301, 315);
    if (!show) return;
    if (!arrayAtCursor_) {
        enableControl(kChangeSize, false);
        showControl(kChangeSize, false);
    } else {
        showControl(kTimes, false);
    }
}

void qEqDialog::showSpacesControls(bool show) { showControls(show, 401, 401); }
void qEqDialog::showHatsControls(bool show) { showControls(show, 501, 501); }
// The two font boxes are not bound controls, so showControls does not fill them; they are set from
// the stored indexes here.
void qEqDialog::showOptionsControls(bool show) {
    showControls(show, 601, 613);
    if (show) {
        showBoxIndex(standardFontBox_.get(), standardFontIndex_);
        showBoxIndex(greekFontBox_.get(), greekFontIndex_);
    }
}

void qEqDialog::selectTabByKey(int tab) {
    if (palette_) palette_->selectTab(tab);
}

// currentTab_ is changed first because the exchange methods test it: showing Format calls
// writer_.syncDialog, and setters such as setMode touch the Format controls only if tab 1 is
// already current. The old group is hidden before the new one appears, as several pages share a
// grid cell.
void qEqDialog::selectTab(int oldTab, int newTab) {
    currentTab_ = newTab;
    switch (oldTab) {
        case 1: showFormatControls(false); break;
        case 2: showArrayControls(false); break;
        case 3: showSpacesControls(false); break;
        case 4: showHatsControls(false); break;
        case 7: showOptionsControls(false); break;
        // Symbols and Greek end up here: they have a palette but no group.
        default: break;
    }
    switch (newTab) {
        case 1: showFormatControls(true); break;
        case 2: showArrayControls(true); break;
        case 3: showSpacesControls(true); break;
        case 4: showHatsControls(true); break;
        case 7: showOptionsControls(true); break;
        default: break;
    }
    // Tab 3 takes entry 2, the text for Spaces. A number outside 1 to 7 gives an empty text, which
    // setStatusText ignores, so the previous one stays.
    setStatusText(newTab >= 1 && newTab <= 7 ? kStatusTexts[newTab - 1] : "");
    focusPane();
}

zTabCtrl* qEqDialog::tabControl() const { return palette_ ? palette_->strip() : nullptr; }

zPoint qEqDialog::paletteCellCentre(int row, int column) const {
    // Without a palette table there is no cell to point at, and {-1, -1} says so.
    if (!palette_ || !palette_->table()) return {-1, -1};
    const zPoint p = palette_->cellCentre(row, column);
    // The cell centre is relative to the palette, so the palette's own position is added: a centre
    // of (12, 12) in a palette at (90, 0) becomes (102, 12) in the dialog.
    const zRect g = palette_->geometry();
    return {g.left + p.x, g.top + p.y};
}

// ---------------------------------------------------------------- palette actions

void qEqDialog::insertTemplate(int code, int variant) {
    // Other templates pass on their variant with no slots and no parameters. For the two array
    // codes the dialog's controls decide instead, and the variant handed in is replaced: 3 rows by
    // 4 columns with Center chosen gives variant 2, parameters 3 and 4, and 12 slots.
    unsigned char params[2] = {0, 0};
    int slots = 0, paramCount = 0;
    if (code == EQT_ARRAY || code == EQT_SMALL_ARRAY) {
        const int r = arrayRows(), c = arrayColumns();
        // The boxes can be typed into, so the numbers are checked here. An empty box reads as 0
        // and is refused too. The upper limit also keeps both values within the byte each is
        // stored in.
        if (r < 1 || r > 99 || c < 1 || c > 99) {
            zApp::instance().beep();
            focusPane();
            return;
        }
        variant = arrayAlignment() + 1;
        params[0] = uint8_t(r);
        params[1] = uint8_t(c);
        slots = r * c;
        paramCount = 2;
    }
    // The focus moves before the step begins, so that text pending in a box is applied in its own
    // step and not inside this one.
    focusPane();
    writer_.beginEditStep(0);
    // A selection goes into the new template's main slot by way of the
    // clipboard.
    const bool selected = writer_.selAnchor != writer_.selEnd;
    if (selected) pane_->cutSelection();
    writer_.insertTemplate(code, variant, slots, paramCount, params);
    if (selected) pane_->pasteClipboard();
    refreshPane();
    writer_.endEditStep();
    updateUndoButtons();
    updateClipboardButtons();
}

// A selection is deleted first, so the space takes its place. Code 5 is the tab, which has an
// insertion call of its own.
void qEqDialog::insertSpace(int code) {
    focusPane();
    pane_->deleteSelectionShown();
    writer_.beginFreshStep();
    if (code == 5) writer_.insertTab(code);
    else writer_.insertSpace(code);
    refreshPane();
    writer_.endEditStep();
    updateUndoButtons();
}

// Works at the caret and leaves a selection alone, unlike the insertions around it. The pane is
// redrawn only if the writer reports that the hat was added.
void qEqDialog::addHat(int code) {
    focusPane();
    writer_.beginFreshStep();
    if (writer_.addHat(writer_.caret, code)) refreshPane();
    writer_.endEditStep();
    updateUndoButtons();
}

// font and italic count only for ordinary symbols; an operator is inserted by its code alone.
void qEqDialog::insertSymbol(int code, int isOperator, int font, int italic) {
    focusPane();
    pane_->deleteSelectionShown();
    writer_.beginFreshStep();
    if (isOperator) writer_.insertOperator(code);
    else writer_.insertSymbol(code, font, italic);
    refreshPane();
    writer_.endEditStep();
    updateUndoButtons();
}

void qEqDialog::insertGreek(int code, int italic) {
    focusPane();
    pane_->deleteSelectionShown();
    writer_.beginFreshStep();
    writer_.insertGreek(code, italic);
    refreshPane();
    writer_.endEditStep();
    updateUndoButtons();
}

void qEqDialog::setStatusText(const std::string& text) {
    // An empty text leaves the current one standing.
    if (status_ && !text.empty()) status_->setItemText(1, text);
}

// ---------------------------------------------------------------- ending

int qEqDialog::confirmDiscard() {
    // The open step is closed first, so that the comparison below includes the latest edits.
    writer_.endEditStep();
    qOpPosList& ring = writer_.posRing;
    // markA is the position that counts as unmodified. If the ring still stands there, no question
    // is asked.
    if (ring.current != ring.markA) {
        qMessage answer(kModifiedQuestion, kCaption, qMB_YESNO | qMB_ICONEXCLAMATION, this);
        if (!answer.yes()) return 0;
    }
    // Moving the mark to the current position makes the state just given up count as unmodified,
    // so a second call does not ask again. The result is 1 to go on and 0 to keep the dialog open.
    ring.markA = ring.current;
    return 1;
}

// The control values are stored while the dialog is still up, and accepted_ is set before it ends.
// No question is asked on this way out.
void qEqDialog::onOK() {
    storeData();
    accepted_ = 1;
    endDialog(zIDOK);
}

void qEqDialog::onCancel() {
    accepted_ = 0;
    if (confirmDiscard()) endDialog(zIDCANCEL);
    // Kept open: the dialog is active again, and its focus is the pane's.
    else focusPane();
}

// Brings the focus back to the pane on each activation, so that keys reach the equation.
void qEqDialog::onActivate(bool active) {
    if (active) focusPane();
}

void qEqDialog::showHelp() { help_.showTopic(kHelpTopic); }

// Returns 1 for the commands handled here. The rest, OK and Cancel included, go to the base class.
int qEqDialog::onCommand(int id, int code) {
    (void)code;
    switch (id) {
        case kScaleUp: scale(true); return 1;
        case kScaleDown: scale(false); return 1;
        case kUndo: undoOrRedo(false); return 1;
        case kRedo: undoOrRedo(true); return 1;
        case kCut:
            focusPane();
            writer_.beginEditStep(0);
            pane_->cutSelection();
            writer_.endEditStep();
            updateUndoButtons();
            return 1;
        // Copying leaves the equation as it is, so there is no edit step; what may change is
        // whether Paste can be used, hence the clipboard buttons.
        case kCopy:
            focusPane();
            pane_->copySelection();
            updateClipboardButtons();
            return 1;
        case kPaste:
            focusPane();
            writer_.beginEditStep(0);
            pane_->pasteClipboard();
            writer_.endEditStep();
            updateUndoButtons();
            return 1;
        case kGreek: focusPane(); return 1;  // the button latches by itself
        case kHelp: focusPane(); showHelp(); return 1;
        case kShiftLeft:
        case kShiftRight:
        case kShiftUp:
        case kShiftDown: focusPane(); counterStep(id); return 1;
        case kChangeSize: changeArraySize(); return 1;
        case kRowsUp: stepRowsOrColumns(kRowsBox, true); return 1;
        case kColumnsUp: stepRowsOrColumns(kColumnsBox, true); return 1;
        case kRowsDown: stepRowsOrColumns(kRowsBox, false); return 1;
        case kColumnsDown: stepRowsOrColumns(kColumnsBox, false); return 1;
        default: return qFormDialog::onCommand(id, code);
    }
}

// ---------------------------------------------------------------- handlers

void qEqDialog::scale(bool up) {
    focusPane();
    if (up ? writer_.zoomIn() : writer_.zoomOut()) refreshPane();
    // The zoom runs from 1 to 4. The button that leads past a limit is disabled when the limit is
    // reached, and a move in one direction frees the button for the other: scaling up to 4
    // disables Scale up and enables Scale down.
    if (up) {
        if (writer_.zoom >= 4) button(kScaleUp)->enable(false);
        button(kScaleDown)->enable(true);
    } else {
        if (writer_.zoom <= 1) button(kScaleDown)->enable(false);
        button(kScaleUp)->enable(true);
    }
}

void qEqDialog::undoOrRedo(bool redo) {
    // The writer is asked again here and not just through the button's state, so the call does
    // nothing when there is no step to take.
    if (redo ? writer_.canRedo() : writer_.canUndo()) {
        if (redo) writer_.redo();
        else writer_.undo();
        refreshPane();
    }
    updateUndoButtons();
    focusPane();
}

// The counter's text is where the offset is kept, and the writer gets it from horizontalOffset()
// and verticalOffset(). The new text must therefore be set before the offset is applied. Right and
// up count upwards: "+4" becomes "+5".
void qEqDialog::counterStep(int id) {
    const bool horizontal = id == kShiftLeft || id == kShiftRight;
    const bool up = id == kShiftRight || id == kShiftUp;
    zStaticText* c = horizontal ? hCounter_.get() : vCounter_.get();
    const int v = leadingInt(c->getText());
    // Keeps the offset between -99 and 99; at a limit the click does nothing.
    if (up ? v >= 99 : v <= -99) return;
    c->setStaticText(counterText(up ? v + 1 : v - 1));
    writer_.beginEditStep(0);
    if (horizontal ? writer_.applyHorizontalOffset() : writer_.applyVerticalOffset()) refreshPane();
    writer_.endEditStep();
    updateUndoButtons();
}

// Runs when the user clicks a mode, and sets the other Format controls to suit. Text takes a font,
// allows underlining and starts without italic. Math has no font choice, puts italic in its third
// state, 2, and clears bold and underline. Fields and boxes are set together so that a later store
// does not bring back old values.
void qEqDialog::modeChanged() {
    focusPane();
    modeGroup_->store();
    if (mode_ == kModeText) {
        button(kGreek)->enable(false);
        enableControl(kFontBox, true);
        // Text mode starts with the first font of the document's table, or with none, -1, if there
        // is no document.
        const int entry = writer_.document ? writer_.document->fontTable.item(0).listIndex : -1;
        setFontIndex(entry);
        // setFontIndex leaves the box alone when its selection already matches; this call rewrites
        // the edit text in that case too.
        showBoxIndex(fontBox_.get(), entry);
        italic_ = 0;
        italicBox_->setState(0);
        enableControl(kUnderline, true);
    } else {
        button(kGreek)->enable(true);
        showBoxIndex(fontBox_.get(), -1);
        enableControl(kFontBox, false);
        italic_ = 2;
        italicBox_->setState(2);
        bold_ = 0;
        boldBox_->setState(0);
        underline_ = 0;
        underlineBox_->setState(0);
        enableControl(kUnderline, false);
    }
    writer_.syncDialog(true);
}

void qEqDialog::fontLeft() {
    // The old index is kept for comparison, so that leaving the box without a new choice opens no
    // edit step.
    const int before = fontIndex_;
    fontIndex_ = fontOfBox(fontBox_.get());
    if (fontIndex_ != before) runInStep([this] { return writer_.applyFont(); });
}

void qEqDialog::sizeLeft() {
    const int v = leadingInt(sizeBox_->editText());
    // lastAppliedSize_ is also set by setSize, so a size the writer has just shown is not applied
    // back to it when the box loses the focus.
    if (v != lastAppliedSize_) runInStep([this] { return writer_.applySize(); });
    lastAppliedSize_ = v;
}

void qEqDialog::baseSizeLeft() {
    const int v = leadingInt(baseSizeBox_->editText());
    // Both ends are allowed. A value equal to the writer's own is accepted without an edit step.
    if (v >= 4 && v <= 72) {
        if (v != writer_.baseSize) runInStep([this] { return writer_.applyBaseSize(); });
        return;
    }
    // A value out of range, such as 3 or an empty text, is replaced by the writer's size, and the
    // focus returns to the box for another try.
    baseSizeBox_->setEditText(std::to_string(writer_.baseSize));
    zApp::instance().beep();
    baseSizeBox_->setFocus();
}

void qEqDialog::italicClicked() {
    focusPane();
    modeGroup_->store();
    italic_ = italicBox_->state();
    // The box can reach its third state by clicking, which only Math mode has a use for. In Text
    // mode the click that leads there is turned into off.
    if (mode_ == kModeText && italic_ == 2) {
        italic_ = 0;
        italicBox_->setState(0);
    }
    runInStep([this] { return writer_.applyItalic(); });
}

void qEqDialog::boldOrUnderlineClicked(int id) {
    focusPane();
    zTriStateBox* box = triStateBox(id);
    // A reference, so that the change from 2 to 0 below reaches the member itself and keeps it
    // equal to the box.
    int& field = id == kBold ? bold_ : underline_;
    field = box->state();
    if (field == 2) {
        field = 0;
        box->setState(0);
    }
    runInStep([this, id] { return id == kBold ? writer_.applyBold() : writer_.applyUnderline(); });
}

// Changes just the number in the box. An array already in the equation keeps its size until
// changeArraySize runs.
void qEqDialog::stepRowsOrColumns(int id, bool up) {
    focusPane();
    zEditLine* box = editBox(id);
    const int n = leadingInt(box->getText());
    // Keeps the result between 1 and 99: 2 can still be lowered to 1, while 1 is refused with a
    // beep. An empty box counts as 0 and is raised to 1.
    if (up ? n >= 99 : n < 2) {
        zApp::instance().beep();
        return;
    }
    box->setEditText(std::to_string(up ? n + 1 : n - 1));
}

void qEqDialog::changeArraySize() {
    focusPane();
    const int r = arrayRows(), c = arrayColumns();
    // The same limits as in insertTemplate, tested again because the boxes accept typed text.
    if (r < 1 || r > 99 || c < 1 || c > 99) {
        zApp::instance().beep();
        return;
    }
    runInStep([this] { return writer_.applyArraySize(); });
}

void qEqDialog::removeHat() {
    focusPane();
    writer_.beginFreshStep();
    // At position 0 there is no character on the left whose hat could go, so the writer is not
    // called.
    if (writer_.caret > 0) writer_.removeHat(writer_.caret);
    refreshPane();
    writer_.endEditStep();
    updateUndoButtons();
}

// Runs when any of the four option boxes is left. Both font indexes are taken from the boxes
// first, as the writer applies all options in one call.
void qEqDialog::optionsLeft() {
    standardFontIndex_ = fontOfBox(standardFontBox_.get());
    greekFontIndex_ = fontOfBox(greekFontBox_.get());
    runInStep([this] { return writer_.applyOptions(); });
}

void qEqDialog::inheritClicked() {
    focusPane();
    writer_.beginEditStep(0);
    // When the writer reports success, the document's base size is put into the box and then
    // handled as if typed, so it passes the same range check of 4 to 72.
    if (writer_.applyInheritBaseSize()) {
        baseSizeBox_->setEditText(std::to_string(writer_.docBaseSize));
        baseSizeLeft();
    }
    writer_.endEditStep();
    updateUndoButtons();
}

// ---------------------------------------------------------------- exchange: reading

int qEqDialog::horizontalOffset() { return leadingInt(hCounter_->getText()); }
// A counter blanked by clearVerticalOffset reads as 0.
int qEqDialog::verticalOffset() { return leadingInt(vCounter_->getText()); }

// The pattern of the getters with a tab test: while the tab is current its controls hold the
// latest state and are stored into the field first; on any other tab the field, stored when the
// tab was hidden, is the answer.
int qEqDialog::isTextMode() {
    if (currentTab_ == 1) modeGroup_->store();
    return mode_ == kModeText ? 1 : 0;
}

int qEqDialog::isGreekInput() {
    qBitmapButton* b = button(kGreek);
    return b && b->isChecked() ? 1 : 0;
}

int qEqDialog::fontIndex() {
    if (currentTab_ != 1) return fontIndex_;
    fontIndex_ = fontOfBox(fontBox_.get());
    return fontIndex_;
}

// No tab test is needed here, because the box keeps its text while it is hidden.
int qEqDialog::size() { return leadingInt(sizeBox_->editText()); }
int qEqDialog::baseSize() { return leadingInt(baseSizeBox_->editText()); }

// The box and the field use 2 for the mixed state, while the writer is given -1. setItalic
// translates the other way, and bold and underline follow the same rule.
int qEqDialog::italic() {
    if (currentTab_ == 1) italic_ = italicBox_->state();
    return italic_ == 2 ? -1 : italic_;
}
int qEqDialog::bold() {
    if (currentTab_ == 1) bold_ = boldBox_->state();
    return bold_ == 2 ? -1 : bold_;
}
int qEqDialog::underline() {
    if (currentTab_ == 1) underline_ = underlineBox_->state();
    return underline_ == 2 ? -1 : underline_;
}

int qEqDialog::autoSpacingBox() { return autoSpacingBox_->isChecked() ? 1 : 0; }
int qEqDialog::inheritBaseSizeBox() { return inheritBox_->isChecked() ? 1 : 0; }

// The null test matters during build, where the pane is made before this box.
int qEqDialog::showSpaces() { return showSpacesBox_ && showSpacesBox_->isChecked() ? 1 : 0; }

// The field holds a button id; the writer gets its distance from the first: Left 0, Center 1,
// Right 2, At = 3 and At . 4.
int qEqDialog::rowsAlignment() {
    if (currentTab_ == 1) rowsGroup_->store();
    return rowsAlignment_ - kRowsLeft;
}

int qEqDialog::arrayAlignment() {
    if (currentTab_ == 2) arrayGroup_->store();
    return arrayAlignment_ - kArrayLeft;
}

// The number comes unchecked, 0 for an empty box. Callers have to test for 1 to 99.
int qEqDialog::arrayRows() { return leadingInt(rowsBox_->getText()); }
int qEqDialog::arrayColumns() { return leadingInt(columnsBox_->getText()); }

int qEqDialog::standardFontIndex() {
    if (currentTab_ == 7) standardFontIndex_ = fontOfBox(standardFontBox_.get());
    return standardFontIndex_;
}
int qEqDialog::greekFontIndex() {
    if (currentTab_ == 7) greekFontIndex_ = fontOfBox(greekFontBox_.get());
    return greekFontIndex_;
}

int qEqDialog::lineSpacing() { return leadingInt(lineSpacingBox_->getText()); }
// Returns the number as shown, which syncOptions sets to one less than the writer's own field.
int qEqDialog::maxNameLength() { return leadingInt(nameLengthBox_->getText()); }

// ---------------------------------------------------------------- exchange: showing

void qEqDialog::updateUndoButtons() {
    if (qBitmapButton* b = button(kUndo)) b->enable(writer_.canUndo());
    if (qBitmapButton* b = button(kRedo)) b->enable(writer_.canRedo());
}

void qEqDialog::updateClipboardButtons() {
    const bool selected = writer_.selAnchor != writer_.selEnd;
    if (qBitmapButton* b = button(kCut)) b->enable(selected);
    if (qBitmapButton* b = button(kCopy)) b->enable(selected);
    // The same lock on the mode buttons as in showFormatControls, kept up to date while the tab is
    // open.
    if (currentTab_ == 1) {
        enableControl(kModeMath, !selected);
        enableControl(kModeText, !selected);
    }
    if (qBitmapButton* b = button(kPaste)) b->enable(writer_.canPaste());
}

// The writer's way of setting the mode: 0 is Math, 1 is Text. Unlike modeChanged it leaves italic,
// bold and underline alone.
void qEqDialog::setMode(int m) {
    if (currentTab_ == 1) modeGroup_->store();
    if (kModeMath + m == mode_) return;
    mode_ = kModeMath + m;
    // The Greek button stands outside the tabs, so it is updated before the tab test. The Format
    // controls catch up in showFormatControls when that tab is opened.
    if (qBitmapButton* b = button(kGreek)) b->enable(m == 0);
    if (currentTab_ != 1) return;
    modeGroup_->load();
    if (m == 1) {
        enableControl(kFontBox, true);
        enableControl(kUnderline, true);
    } else {
        showBoxIndex(fontBox_.get(), -1);
        enableControl(kFontBox, false);
        enableControl(kUnderline, false);
    }
}

void qEqDialog::setFontIndex(int i) {
    fontIndex_ = i;
    if (currentTab_ == 1 && fontBox_->selection() != i) showBoxIndex(fontBox_.get(), i);
}

// A size below 1 blanks the box.
void qEqDialog::setSize(int s) {
    if (s < 1) {
        sizeBox_->setEditText("");
    } else {
        // When the box already reads s, lastAppliedSize_ is left as it is, so a size that has just
        // been typed still differs from it and is applied when the box is left.
        if (leadingInt(sizeBox_->editText()) == s) return;
        sizeBox_->setEditText(std::to_string(s));
    }
    lastAppliedSize_ = s;
}

void qEqDialog::setBaseSize(int s) { baseSizeBox_->setEditText(std::to_string(s)); }

void qEqDialog::setItalic(int v) {
    // A negative value means mixed and becomes 2, the opposite of what italic() does.
    if (v < 0) v = 2;
    // The box is stored first, so that the comparison is with what it shows now and not with an
    // older field.
    italicBox_->store();
    if (v == italic_) return;
    italic_ = v;
    if (currentTab_ == 1) italicBox_->setState(v);
}

void qEqDialog::setBold(int v) {
    if (v < 0) v = 2;
    boldBox_->store();
    if (v == bold_) return;
    bold_ = v;
    if (currentTab_ == 1) boldBox_->setState(v);
}

void qEqDialog::setUnderline(int v) {
    if (v < 0) v = 2;
    underlineBox_->store();
    if (v == underline_) return;
    underline_ = v;
    if (currentTab_ == 1) underlineBox_->setState(v);
}

// a counts from 0 for Left, as in rowsAlignment(), and is turned back into a button id.
void qEqDialog::setRowsAlignment(int a) {
    if (currentTab_ == 1) rowsGroup_->store();
    if (rowsAlignment_ == kRowsLeft + a) return;
    rowsAlignment_ = kRowsLeft + a;
    if (currentTab_ == 1) rowsGroup_->load();
}

// Puts the size and alignment of an array at the cursor into the Templates controls, with the
// numbers in red. The fields and boxes are set on any tab, while the X, the button and the radio
// buttons wait for the tab to be current; otherwise showArrayControls makes up for it.
void qEqDialog::showArrayAtCursor(int alignment, int rows, int columns) {
    arrayAtCursor_ = 1;
    for (zEditLine* box : {rowsBox_.get(), columnsBox_.get()}) box->setTextColor(zRGB(255, 0, 0));
    // The comparison is by number, so a text that already means the right size is not rewritten.
    if (leadingInt(rowsBox_->getText()) != rows) rowsBox_->setEditText(std::to_string(rows));
    if (leadingInt(columnsBox_->getText()) != columns) columnsBox_->setEditText(std::to_string(columns));
    arrayAlignment_ = kArrayLeft + alignment;
    if (currentTab_ != 2) return;
    showControl(kTimes, false);
    showControl(kChangeSize, true);
    enableControl(kChangeSize, true);
    arrayGroup_->load();
}

void qEqDialog::showNoArray() {
    arrayAtCursor_ = 0;
    // The text goes back to black, but the numbers stay and serve as the size of the next array
    // template.
    for (zEditLine* box : {rowsBox_.get(), columnsBox_.get()}) box->setTextColor(zRGB(0, 0, 0));
    if (currentTab_ != 2) return;
    enableControl(kChangeSize, false);
    showControl(kChangeSize, false);
    showControl(kTimes, true);
}

void qEqDialog::setHorizontalOffset(int v) {
    qBitmapButton* first = button(kShiftLeft);
    // One button is enough to test, because both of the pair are enabled and disabled together.
    if (first && first->isEnabled() && hCounter_->getText() == counterText(v)) return;
    if (first) first->enable(true);
    if (qBitmapButton* b = button(kShiftRight)) b->enable(true);
    hCounter_->setStaticText(counterText(v));
}

void qEqDialog::setVerticalOffset(int v) {
    qBitmapButton* first = button(kShiftUp);
    if (first && first->isEnabled() && vCounter_->getText() == counterText(v)) return;
    if (first) first->enable(true);
    if (qBitmapButton* b = button(kShiftDown)) b->enable(true);
    vCounter_->setStaticText(counterText(v));
}

void qEqDialog::clearHorizontalOffset() {
    // Disabled buttons and a blank counter mark that there is no offset to set;
    // setHorizontalOffset undoes both.
    for (int id : {kShiftLeft, kShiftRight})
        if (qBitmapButton* b = button(id)) b->enable(false);
    hCounter_->setStaticText("");
}

void qEqDialog::clearVerticalOffset() {
    for (int id : {kShiftUp, kShiftDown})
        if (qBitmapButton* b = button(id)) b->enable(false);
    vCounter_->setStaticText("");
}

void qEqDialog::syncOptions() {
    standardFontIndex_ = writer_.standardFontFace();
    greekFontIndex_ = writer_.greekFontFace();
    // On other tabs the indexes are enough, as showOptionsControls fills the boxes when the tab is
    // opened.
    if (currentTab_ == 7) {
        showBoxIndex(standardFontBox_.get(), standardFontIndex_);
        showBoxIndex(greekFontBox_.get(), greekFontIndex_);
    }
    lineSpacingBox_->setEditText(std::to_string(writer_.lineSpacing));
    // The box shows one less than the writer's field: a field of 9 appears as "8".
    nameLengthBox_->setEditText(std::to_string(int(writer_.maxNameLength) - 1));
    autoSpacing_ = writer_.autoSpacing ? 1 : 0;
    inheritBaseSize_ = writer_.inheritBaseSize ? 1 : 0;
    // Field and box are set together. Otherwise hiding the tab would store the box's old state
    // over the new value.
    autoSpacingBox_->setChecked(autoSpacing_);
    inheritBox_->setChecked(inheritBaseSize_);
    enableControl(kBaseSizeBox, !writer_.inheritBaseSize);
}

void qEqDialog::toggleItalicBox() {
    modeGroup_->store();
    // In Math mode the states go round 0, 1, 2 and back to 0. In Text mode 0 becomes 1 and
    // anything else becomes 0. Just the field and the box change here; nothing is applied to the
    // equation.
    if (mode_ == kModeMath) italic_ = (italic_ + 1) % 3;
    else italic_ = italic_ == 0 ? 1 : 0;
    if (currentTab_ == 1) italicBox_->setState(italic_);
}

void qEqDialog::toggleBoldBox() {
    // A mixed state, 2, becomes off.
    bold_ = bold_ == 0 ? 1 : 0;
    if (currentTab_ == 1) boldBox_->setState(bold_);
}

void qEqDialog::toggleGreekButton() {
    if (qBitmapButton* b = button(kGreek)) b->setChecked(!b->isChecked());
}

void qEqDialog::toggleUnderlineBox() {
    modeGroup_->store();
    // Underlining belongs to Text mode; in Math mode the box is disabled, and this keeps the
    // toggle from going round that.
    if (mode_ != kModeText) return;
    underline_ = underline_ == 0 ? 1 : 0;
    if (currentTab_ == 1) underlineBox_->setState(underline_);
}

// The document bar: its table, layout and setters.
#include "ui/qdocbar.h"

#include <algorithm>

#include "platform/qkeycodes.h"
#include "platform/qt/zmdiframe.h"
#include "ui/qfontsizes.h"

namespace {

// Builds the bar from a button table, three list boxes and a spin pair, and keeps the formatting
// shown in members apart from the controls. The index setters return early when the bar is
// disabled or the value is already stored; the change queries go the other way and copy a box's
// selection into the same members. applyStates() puts the stored indexes back into the boxes. The
// lists must be set before addButtons() for the style and font boxes to start filled; otherwise a
// reload has to follow.
struct DocButton {
    int slot, item, id, kind, width, mixed;
    const char* tip;
};

// The slot orders the buttons on the strip, while the item is the number the setters use. The two
// differ for Subscript (slot 21, item 5) and Superscript (slot 22, item 4). Items must run from 0
// to kItems - 1 without repeats, because addToolTips() uses them as indexes into a vector of that
// size.
const DocButton kDocButtons[] = {
    {11, 0, 9801, qTBK_THREESTATE, 22, 9831, "Bold"},
    {12, 1, 9802, qTBK_THREESTATE, 21, 9832, "Italic"},
    {13, 2, 9803, qTBK_THREESTATE, 21, 9833, "Underline"},
    {14, 3, 9804, qTBK_THREESTATE, 21, 9834, "Greek"},
    {21, 5, 9806, qTBK_THREESTATE, 22, 9835, "Subscript"},
    {22, 4, 9805, qTBK_THREESTATE, 21, 9836, "Superscript"},
    {31, 6, 9807, qTBK_THREESTATE, 17, 9837, "Left align"},
    {32, 7, 9808, qTBK_THREESTATE, 16, 9838, "Center"},
    {33, 8, 9809, qTBK_THREESTATE, 16, 9839, "Right align"},
    {34, 9, 9810, qTBK_THREESTATE, 16, 9840, "Justify"},
    {41, 10, 9811, qTBK_TWOSTATE, 14, 0, "Left tab"},
    {42, 11, 9812, qTBK_TWOSTATE, 13, 0, "Centered tab"},
    {43, 12, 9813, qTBK_TWOSTATE, 13, 0, "Right tab"},
    {51, 13, 8511, qTBK_TWOSTATE, 22, 0, "Special characters"},
    {61, 14, 8510, qTBK_TWOSTATE, 22, 0, "Whole page"},
    {71, 15, 8620, qTBK_PLAIN, 22, 0, "Insert Equation"},
    {81, 16, 8810, qTBK_PLAIN, 22, 0, "Character Map"},
    {91, 17, 8801, qTBK_PLAIN, 22, 0, "Document spelling"},
    {92, 18, 8802, qTBK_PLAIN, 21, 0, "Word spelling"},
};
constexpr int kButtonHeight = 18;
constexpr int kSpinWidth = 11, kSpinHeight = 22;

// Empties the box first, so a reload does not double the entries; a null list leaves it empty.
void fill(zComboBox* box, const zStringList* list) {
    if (!box) return;
    box->resetContent();
    if (!list) return;
    for (int i = 0; i < list->count(); ++i) box->addString(list->itemText(i));
}

}  // namespace

qDocBar::qDocBar(zMDIAppFrame* parent) : qToolBar(parent, kHeight, kItems) {
    for (const DocButton& b : kDocButtons) setCommandId(b.item, b.id);
}

qDocBar::~qDocBar() {
    // This has to happen here: once the base destructor runs, the boxes are gone and virtual calls
    // no longer reach this class.
    if (stripBuilt()) destroyStrip();
}

// Keeps the pointers only, so the lists must live as long as the bar may read them. Boxes already
// filled stay as they are until a reload.
void qDocBar::setLists(const zStringList* fonts, const zStringList* styles) {
    fonts_ = fonts;
    styles_ = styles;
}

qDocBar::Layout qDocBar::layoutFor(int screenWidth) {
    Layout l{};
    const int w = std::min(screenWidth, 800);
    const bool wide = screenWidth > 800;
    l.style = wide ? 90 : 74;
    l.font = wide ? 170 : 136;
    l.size = wide ? 58 : 48;
    // A screen of 1024 counts as 800 wide: 800 - 318 - 19 - 368 leaves 95, so the gap is 10 and
    // the rest 5. At 640 the result is -5, the gap becomes 0 and addButtons() leaves the gaps out.
    l.r = w - (l.style + l.font + l.size) - 19 - 368;
    l.gap = l.r / 9;
    l.rest = l.gap > 0 ? l.r - 9 * l.gap : 0;
    return l;
}

void qDocBar::addButtons() {
    if (!strip()) return;
    const Layout l = layoutFor(qBarScreenWidth());
    styleBox_ = std::make_unique<qComboBoxBar>(strip(), qDOCBAR_STYLEBOX, l.style);
    fontBox_ = std::make_unique<qComboBoxBar>(strip(), qDOCBAR_FONTBOX, l.font);
    sizeBox_ = std::make_unique<qComboBoxBar>(strip(), qDOCBAR_SIZEBOX, l.size);
    strip()->placeAt(2, l.style, styleBox_.get());
    strip()->addGap(3, 2);
    strip()->placeAt(4, l.font, fontBox_.get());
    strip()->addGap(5, 2);
    strip()->placeAt(6, l.size, sizeBox_.get());
    for (qComboBoxBar* box : {styleBox_.get(), fontBox_.get(), sizeBox_.get()}) {
        box->setUiFont(8);  // the desktop's interface face at 8 points
        // Closing a list (a choice made with Enter or a click, or Escape)
        // hands the focus back to the document, through the active window,
        // which gives it to its active pane: the next keys typed go into
        // the text, and the pane taking the focus applies the choice.
        box->setCloseUpHandler([this] { handFocusOn(); });
        // Copied by value into the handler, which runs long after the loop variable is gone.
        const int id = box->id();
        box->setSelChangeHandler([this, id] {
            if (frame()) frame()->onCommand(id, zCBN_SELCHANGE);
        });
    }
    fill(styleBox_.get(), styles_);
    // Keeps at least one row when the style list is null or empty.
    styleBox_->setListRows(std::max(1, styles_ ? styles_->count() : 1));
    reloadFontList();
    fontBox_->setListRows(10);  // 180 pixels of 18-pixel rows
    for (const std::string& s : fontSizeStrings()) sizeBox_->addString(s);
    sizeBox_->setListRows(10);
    for (qComboBoxBar* box : {styleBox_.get(), fontBox_.get(), sizeBox_.get()}) box->show();

    up_ = std::make_unique<qUpButton>(strip(), sizeBox_.get());
    down_ = std::make_unique<qDownButton>(strip(), sizeBox_.get());
    // Both spin halves share slot 7. With a bar 26 high and a pair 22 high, the upper one starts
    // at 2 and the lower one at 13.
    const int top = (kHeight - kSpinHeight) / 2;
    strip()->placeAt(7, kSpinWidth, up_.get(), top);
    strip()->placeAt(7, kSpinWidth, down_.get(), top + kSpinHeight / 2);
    up_->setCommandTarget(frame());
    down_->setCommandTarget(frame());
    up_->show();
    down_->show();

    if (l.gap > 0) {
        // The remainder goes in once and the gap nine times, in slots 10 to 90, so together they
        // use up l.r exactly: 5 + 9 * 10 = 95.
        addGap(9, l.rest);
        for (int slot = 10; slot <= 90; slot += 10) addGap(slot, l.gap);
    }
    for (const DocButton& b : kDocButtons) {
        if (b.kind == qTBK_THREESTATE) addThreeStateButton(b.item, b.width, kButtonHeight, b.mixed, b.slot);
        else if (b.kind == qTBK_TWOSTATE) addTwoStateButton(b.item, b.width, kButtonHeight, b.slot);
        else addButton(b.item, b.width, kButtonHeight, b.slot);
    }
}

void qDocBar::addToolTips() {
    std::vector<std::pair<int, std::string>> table = {
        {qDOCBAR_STYLEBOX, "Paragraph style"}, {qDOCBAR_FONTBOX, "Font"}, {qDOCBAR_SIZEBOX, "Font size"}};
    std::vector<std::pair<int, std::string>> items(kItems);
    // Filled by item number, not by table order, because the table lists item 5 before item 4.
    for (const DocButton& b : kDocButtons) items[static_cast<std::size_t>(b.item)] = {b.id, b.tip};
    table.insert(table.end(), items.begin(), items.end());
    setToolTips(table);
    if (toolTips())
        for (zWindow* box : {static_cast<zWindow*>(styleBox_.get()), static_cast<zWindow*>(fontBox_.get()),
                             static_cast<zWindow*>(sizeBox_.get())})
            toolTips()->addTool(box);
}

void qDocBar::destroyControls() {
    // The handlers go first, so that a list closing while its box is destroyed cannot call back
    // into the bar.
    for (qComboBoxBar* box : {styleBox_.get(), fontBox_.get(), sizeBox_.get()})
        if (box) box->setCloseUpHandler(nullptr);
    // The spin buttons were given a pointer to the size box, so they are destroyed before it.
    up_.reset();
    down_.reset();
    styleBox_.reset();
    fontBox_.reset();
    sizeBox_.reset();
}

void qDocBar::reloadFontList() {
    if (fontBox_) fill(fontBox_.get(), fonts_);
}

void qDocBar::reloadStyleList() {
    if (styleBox_) fill(styleBox_.get(), styles_);
}

void qDocBar::enableControls(bool on) {
    for (zWindow* w : {static_cast<zWindow*>(styleBox_.get()), static_cast<zWindow*>(fontBox_.get()),
                       static_cast<zWindow*>(sizeBox_.get()), static_cast<zWindow*>(up_.get()),
                       static_cast<zWindow*>(down_.get())})
        if (w) w->enable(on);
}

void qDocBar::applyStates() {
    if (strip()) {
        // A disabled bar shows empty boxes whatever the stored indexes are.
        if (enabled_) {
            if (styleBox_) styleBox_->setSelection(styleIndex_);
            if (fontBox_) fontBox_->setSelection(fontIndex_);
            if (sizeBox_) sizeBox_->setSelection(sizeIndex_);
        } else {
            for (qComboBoxBar* box : {styleBox_.get(), fontBox_.get(), sizeBox_.get()})
                if (box) box->setSelection(-1);
        }
        enableControls(enabled_ != 0);
    }
    qToolBar::applyStates();
}

void qDocBar::releaseAndGrayAll() {
    enabled_ = 0;
    // Forgetting the indexes makes the next setter call after enableAll() count as a change. If
    // style 2 stayed stored, setting 2 again would return early and leave the box empty.
    styleIndex_ = fontIndex_ = sizeIndex_ = -1;
    for (qComboBoxBar* box : {styleBox_.get(), fontBox_.get(), sizeBox_.get()})
        if (box) box->setSelection(-1);
    enableControls(false);
    qToolBar::releaseAndGrayAll();
}

void qDocBar::enableAll() {
    // Must be set before the formatting is pushed, since the style, font and size setters do
    // nothing while it is 0.
    enabled_ = 1;
    enableControls(true);
    qToolBar::enableAll();
}

void qDocBar::setStyleIndex(int index) {
    // All negative values become -1, so -5 after -1 is no change.
    if (index < 0) index = -1;
    if (!enabled_ || index == styleIndex_) return;
    styleIndex_ = index;
    if (styleBox_) styleBox_->setSelection(index);
}

void qDocBar::setFontIndex(int index) {
    if (index < 0) index = -1;
    if (!enabled_ || index == fontIndex_) return;
    fontIndex_ = index;
    if (fontBox_) fontBox_->setSelection(index);
    // Runs only after a real change, and the new index may be -1.
    if (fontFollower_) fontFollower_();
}

void qDocBar::setFontSize(int points) {
    // Compared as list indexes, not points, because the box and sizeIndex_ both work with indexes.
    const int index = points < 0 ? -1 : fontSizeToIndex(points);
    if (!enabled_ || index == sizeIndex_) return;
    sizeIndex_ = index;
    if (sizeBox_) sizeBox_->setSelection(index);
}

void qDocBar::setBold(int value) { setButtonState(0, value); }
void qDocBar::setItalic(int value) { setButtonState(1, value); }
void qDocBar::setUnderline(int value) { setButtonState(2, value); }
void qDocBar::setGreek(int value) { setButtonState(3, value); }

void qDocBar::setSuperscript(int value) {
    setButtonState(4, value);
    // Superscript and subscript exclude each other, but only switching one on releases the other;
    // any other value leaves it alone.
    if (value == 1) setButtonChecked(5, false);
}

void qDocBar::setSubscript(int value) {
    setButtonState(5, value);
    if (value == 1) setButtonChecked(4, false);
}

void qDocBar::setAlignment(int value) {
    if (value > 3) return;
    alignment_ = value;
    if (value < 0) {
        // Button 6 can answer for the group, because the four are marked mixed together.
        if (item(6).state & qTBS_MIXED) return;
        // The button of the last alignment was left disabled by pressAndDisable(), so all four are
        // made clickable before they show the mixed state.
        for (int i = 6; i <= 9; ++i) enableButton(i, true);
        for (int i = 6; i <= 9; ++i) setButtonMixed(i);
        return;
    }
    // Value 2 presses item 8, the right alignment.
    pressOneOf(6, 9, 6 + value);
}

void qDocBar::pressOneOf(int first, int last, int chosen) {
    // If the chosen button is already pressed, the others are left alone. Otherwise the whole
    // group is released and enabled first, which also frees the button chosen before, since that
    // one was disabled.
    if (!(item(chosen).state & qTBS_PRESSED)) {
        for (int i = first; i <= last; ++i) {
            setButtonChecked(i, false);
            enableButton(i, true);
        }
    }
    pressAndDisable(chosen);
}

void qDocBar::setTabKind(int kind) {
    // Too high a kind is ignored entirely, while a negative one is stored and leaves the buttons
    // as they were.
    if (kind > 2) return;
    tabKind_ = kind;
    if (kind < 0) return;  // no tab button stands for it
    pressOneOf(10, 12, 10 + kind);
}

void qDocBar::setSpecialCharsShown(bool on) { setButtonChecked(13, on); }
void qDocBar::setWholePage(bool on) { setButtonChecked(14, on); }
void qDocBar::restoreWholePage(bool on) { restoreButtonChecked(14, on); }

int qDocBar::changed(qComboBoxBar* box, int32_t& stored) {
    if (!box || box->selection() == stored) return 0;
    // Storing the new index means a change is reported once: the next query answers 0, and a
    // setter called with the same index does nothing.
    stored = box->selection();
    return 1;
}

int qDocBar::styleChanged() { return changed(styleBox_.get(), styleIndex_); }
int qDocBar::fontChanged() { return changed(fontBox_.get(), fontIndex_); }
int qDocBar::sizeChanged() { return changed(sizeBox_.get(), sizeIndex_); }

int qDocBar::fontSize() const { return sizeIndex_ < 0 ? -1 : fontSizeFromIndex(sizeIndex_); }

int qDocBar::onCommand(int id, int code) {
    switch (id) {
        case qCMD_OPEN_STYLEBOX:
        case qCMD_OPEN_FONTBOX:
        case qCMD_OPEN_SIZEBOX: {
            qComboBoxBar* box = id == qCMD_OPEN_STYLEBOX ? styleBox_.get()
                                : id == qCMD_OPEN_FONTBOX ? fontBox_.get()
                                                          : sizeBox_.get();
            if (box) {
                box->setFocus();
                box->showDropDown(true);
            }
            return 1;
        }
        case qCMD_SIZE_UP:
        case qCMD_SIZE_DOWN:
            // Only the keys work the spin button here; the same ids with another code fall through
            // to the return.
            if (code == qCODE_ACCELERATOR) {
                qContButton* spin = id == qCMD_SIZE_UP ? static_cast<qContButton*>(up_.get())
                                                       : static_cast<qContButton*>(down_.get());
                if (spin) {
                    spin->fire();
                    handFocusOn();
                }
            }
            return 0;  // the document editor still hears of it
        default: return 0;
    }
}

void qAddDocBarAccelerators(zMDIAppFrame* frame) {
    if (!frame) return;
    frame->addAccelerator('T', qMOD_CONTROL, qCMD_OPEN_STYLEBOX);
    frame->addAccelerator('F', qMOD_CONTROL | qMOD_SHIFT, qCMD_OPEN_FONTBOX);
    frame->addAccelerator('H', qMOD_CONTROL | qMOD_SHIFT, qCMD_OPEN_SIZEBOX);
    frame->addAccelerator(qVK_OEM_PLUS, qMOD_CONTROL, qCMD_SIZE_UP);
    frame->addAccelerator(qVK_OEM_MINUS, qMOD_CONTROL, qCMD_SIZE_DOWN);
}

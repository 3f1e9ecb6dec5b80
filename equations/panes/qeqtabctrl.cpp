// The palette tab control: the page's texts, frame and picture per tab,
// the cell hit test, the tracking of a click and the strip's selection.
#include "equations/panes/qeqtabctrl.h"

#include "docmodel/qfacelist.h"
#include "equations/panes/qeqdialog.h"
#include "equations/panes/qeqpalettepictures.h"
#include "equations/qeqwriter.h"
#include "equations/qpalettetables.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"
#include "platform/qt/ztabctrl.h"

namespace {

// Runs parallel to kPaletteTabNumbers: entry i pairs a title with the key the strip reports. The
// strip order differs from the numbering, so "Templates" comes first but is tab 2, and "Format"
// comes sixth but is tab 1. Every switch on currentTab_ uses the numbers.
const char* const kPaletteTabNames[] = {"Templates", "Symbols", "Greek", "Hats", "Spaces", "Format", "Options"};
constexpr int kPaletteTabNumbers[] = {2, 5, 6, 4, 3, 1, 7};

// The Spaces page: a row of three texts per space, on the line of its cell.
const char* const kSpaceNames[] = {"Narrow space", "Small space", "Medium space", "Large space", "Next tab stop"};
const char* const kSpaceSizes[] = {"Base-size/16", "Base-size/8", "Base-size/4", "Base-size/2",
                                   "Spaced by Base-size/2"};
const char* const kSpaceKeys[] = {"[Shift+Spacebar]", "[Spacebar]", "[Ctrl+Spacebar]", "[Ctrl+Shift+Spacebar]", "[Tab]"};
// The first text starts 4 pixels below the picture's top of 12 on tab 3, and the step of 22 has to
// match the cell height, or the texts drift away from their cells.
constexpr int kSpaceTextTops[] = {16, 38, 60, 82, 104};

constexpr const char* kHatsLine1 = "Click on a symbol to insert it as a hat above the character on left.";
constexpr const char* kHatsLine2 = "Click Remove to remove the upper hat from the character on left.";

constexpr zColor kWhite = zRGB(255, 255, 255);
constexpr zColor kBlack = zRGB(0, 0, 0);

}  // namespace

qEqTabCtrl::qEqTabCtrl(qEqDialog* dialog, int id) : zPane(dialog, 0, id), dialog_(dialog) {
    setBackgroundColor(kWhite);
    // A click on a cell leaves the focus in the equation pane: taking it
    // and handing it back would repaint the pane's whole scroll area, its
    // bars and the dialog under them on every press.
    refuseFocus();
    // The font must exist before the first tab is selected, because placing the picture and
    // drawing the page both measure text with it.
    font_ = zFont::desktopUi(8);
    strip_ = std::make_unique<zTabCtrl>(dialog, true, 0);
    for (int i = 0; i < 7; ++i) strip_->addTab(kPaletteTabNames[i], kPaletteTabNumbers[i]);
    strip_->setSelectionHandler([this](int key) { onTabChanged(key); });
    strip_->setFocusHandler([this] { dialog_->refocusPane(); });
    // Without a face for the script small l its cell is dead for the run.
    if (g_fontComboBox.selectString("MT Extra") < 0 && g_fontComboBox.selectString("Brush Script MT") < 0)
        qSymTable::clearScriptL();
    selectTab(2);
    // selectTab returns early when the strip already reports key 2. currentTab_ is then still 0,
    // and this direct call does the first placement and drawing.
    if (currentTab_ != 2) onTabChanged(2);
}

// Defined here because the header only forward declares zTabCtrl and zFont, and unique_ptr needs
// the complete types to delete them.
qEqTabCtrl::~qEqTabCtrl() = default;

void qEqTabCtrl::selectTab(int number) {
    if (strip_->selectedKey() == number) return;
    strip_->selectKey(number);
}

void qEqTabCtrl::onTabChanged(int number) {
    const int old = currentTab_;
    currentTab_ = number;
    // The highlighted cell belongs to the old table. Clearing it before the page is redrawn keeps
    // onSize from inverting a cell at the new tab's position.
    hoverRow_ = hoverColumn_ = -1;
    tracking_ = 0;
    // Has to run before renderPage, which reads the picture and rectangle set here.
    placePicture();
    renderPage();
    // The page shows only palettes: Format and Options put their controls
    // in its place.
    if (table_) show();
    else hide();
    dialog_->selectTab(old, number);
    windowDisplay().invalidate(nullptr, true);
    updateWindow();
}

void qEqTabCtrl::placePicture() {
    cellWidth_ = 21;
    cellHeight_ = kPaletteCellHeight;
    left_ = top_ = right_ = bottom_ = 0;
    table_ = paletteTableOfTab(currentTab_);
    picture_ = nullptr;
    if (!table_) return;
    switch (currentTab_) {
        case 2: left_ = 8, top_ = 12; break;
        // The picture starts 8 pixels after the widest place for a name. If "Medium space"
        // measures 70, names run from 127 to 197, the picture starts at 205 and the sizes start at
        // 235.
        case 3: left_ = font_->textWidth("Medium space") + 135, top_ = 12; break;
        case 4: left_ = 82, top_ = 100; break;
        case 5: left_ = 12, top_ = 12; break;
        case 6: left_ = 20, top_ = 78; break;
        default: break;
    }
    cellWidth_ = table_->cellWidth();
    picture_ = palettePicture(currentTab_, dialog_->writer().templates);
    // Without a picture, right_ and bottom_ stay 0 and renderPage leaves out the frame.
    if (!picture_) return;
    right_ = left_ + picture_->width();
    bottom_ = top_ + picture_->height();
}

void qEqTabCtrl::renderPage() {
    const zRect c = clientRect();
    // The bitmap is replaced only when the client size differs. Either way the whole page is
    // cleared, so a highlight is lost and the caller must reset it or invert it again.
    if (image_.width() != c.width() || image_.height() != c.height())
        image_ = zBitmap(std::max(c.width(), 1), std::max(c.height(), 1), kWhite);
    else
        image_.fill(kWhite);
    zBitmapDisplay d(image_);
    d.acquire();
    d.setBackMode(zBackMode::Transparent);
    d.setTextColor(kBlack);
    d.selectFont(font_.get());
    if (currentTab_ == 3) {
        const int w1 = font_->textWidth("Medium space"), w2 = font_->textWidth("Spaced by Base-size/2");
        for (int i = 0; i < 5; ++i) {
            d.textOut(127, kSpaceTextTops[i], kSpaceNames[i]);
            d.textOut(w1 + 165, kSpaceTextTops[i], kSpaceSizes[i]);
            d.textOut(w1 + w2 + 181, kSpaceTextTops[i], kSpaceKeys[i]);
        }
    } else if (currentTab_ == 4) {
        d.textOut(78, 38, kHatsLine1);
        d.textOut(78, 60, kHatsLine2);
    }
    if (picture_) {
        // The sunken frame: black next to the picture, the button shadow
        // on the left and top, the button highlight on the right and
        // bottom.
        d.setPen(zPen{zPenStyle::Solid, 1, kBlack});
        // right_ and bottom_ are the first pixels past the picture, so the black line surrounds it
        // without covering it. A 100 by 44 picture at (12, 12) gets lines at x 11 and 112 and y 11
        // and 56.
        d.moveTo(left_ - 1, top_ - 1);
        d.lineTo(right_, top_ - 1);
        d.lineTo(right_, bottom_);
        d.lineTo(left_ - 1, bottom_);
        d.lineTo(left_ - 1, top_ - 1);
        const zApp& app = zApp::instance();
        d.setPen(zPen{zPenStyle::Solid, 1, app.sysColor(zCOLOR_BTNSHADOW)});
        d.moveTo(left_ - 2, bottom_ + 1);
        d.lineTo(left_ - 2, top_ - 2);
        d.lineTo(right_ + 1, top_ - 2);
        d.setPen(zPen{zPenStyle::Solid, 1, app.sysColor(zCOLOR_BTNHIGHLIGHT)});
        // Continues from the upper right corner where the shadow line ended, so no drawing may
        // come between the two pens.
        d.lineTo(right_ + 1, bottom_ + 1);
        d.lineTo(left_ - 2, bottom_ + 1);
        d.drawBitmap(left_, top_, *picture_);
    }
    d.selectFont(nullptr);
    d.release();
}

int qEqTabCtrl::draw(const zRect& update) {
    ++paints_;
    painted_.push_back(update);
    zDisplay& d = display();
    const zRect whole{0, 0, image_.width(), image_.height()};
    // Page and image share one origin, so the clipped rectangle serves as both source and target.
    // For a 400 by 200 image, an update of (380, -5, 420, 50) becomes (380, 0, 400, 50).
    const zRect part{std::max(update.left, 0), std::max(update.top, 0), std::min(update.right, whole.right),
                     std::min(update.bottom, whole.bottom)};
    if (part.right > part.left && part.bottom > part.top) d.drawBitmapPart(part.left, part.top, image_, part);
    return 1;
}

int qEqTabCtrl::onSize(int width, int height) {
    (void)width, (void)height;
    // The arguments are not needed: renderPage takes the size from clientRect.
    renderPage();
    if (hoverRow_ >= 0) {
        // The highlight stays on the new image.
        const zRect r{left_ + hoverColumn_ * cellWidth_, top_ + hoverRow_ * cellHeight_,
                      left_ + (hoverColumn_ + 1) * cellWidth_, top_ + (hoverRow_ + 1) * cellHeight_};
        zBitmapDisplay d(image_);
        d.acquire();
        d.invertRect(r);
        d.release();
    }
    windowDisplay().invalidate(nullptr, true);
    return 1;
}

int qEqTabCtrl::onFocus(bool gained) {
    // While a click is tracked the focus is left alone; onButtonUp hands it back at the end.
    if (gained && !tracking_) dialog_->refocusPane();
    return 1;
}

zPoint qEqTabCtrl::cellCentre(int row, int column) const {
    return {left_ + column * cellWidth_ + cellWidth_ / 2, top_ + row * cellHeight_ + cellHeight_ / 2};
}

bool qEqTabCtrl::hitCell(int x, int y, int& row, int& column) const {
    if (!table_) return false;
    const int dx = x - left_, dy = y - top_;
    // Needed before the divisions, which round toward zero: a dx of -5 would otherwise count as
    // column 0.
    if (dx < 0 || dy < 0) return false;
    row = dy / cellHeight_;
    column = dx / cellWidth_;
    // Only the upper left edge is tested above, so the table's code must be 0 for rows and columns
    // past its last cell. row and column are written even when the answer is false.
    return table_->code(row, column) != 0;
}

// Inverting twice restores the pixels, so each highlight must be undone by exactly one more call
// with the same cell.
void qEqTabCtrl::invertCell(int row, int column, bool now) {
    const zRect r{left_ + column * cellWidth_, top_ + row * cellHeight_, left_ + (column + 1) * cellWidth_,
                  top_ + (row + 1) * cellHeight_};
    zBitmapDisplay d(image_);
    d.acquire();
    d.invertRect(r);
    d.release();
    windowDisplay().invalidate(&r, false);
    if (now) updateWindow();
}

int qEqTabCtrl::onButtonDown(qMouseButton button, int x, int y, uint32_t modifiers, bool doubleClick) {
    (void)modifiers, (void)doubleClick;
    if (button != qMouseButton::Left) return 0;
    tracking_ = 0;
    hoverRow_ = hoverColumn_ = -1;
    if (!table_) return 1;
    // Tracking starts even when the press misses a filled cell, so the pointer can still be
    // dragged onto one.
    tracking_ = 1;
    int row = 0, column = 0;
    if (hitCell(x, y, row, column)) {
        hoverRow_ = row, hoverColumn_ = column;
        invertCell(row, column);
    }
    return 1;
}

int qEqTabCtrl::onMouseMove(int x, int y, uint32_t modifiers, bool leftDown) {
    (void)modifiers, (void)leftDown;
    if (!tracking_) return 0;
    int row = 0, column = 0;
    const bool hit = hitCell(x, y, row, column);
    if (hit && row == hoverRow_ && column == hoverColumn_) return 1;
    // The old cell is restored while its position is still known; moving off the filled cells
    // leaves no highlight.
    if (hoverRow_ >= 0) invertCell(hoverRow_, hoverColumn_);
    hoverRow_ = hoverColumn_ = -1;
    if (hit) {
        hoverRow_ = row, hoverColumn_ = column;
        invertCell(row, column);
    }
    return 1;
}

int qEqTabCtrl::onButtonUp(qMouseButton button, int x, int y, uint32_t modifiers) {
    (void)x, (void)y, (void)modifiers;
    if (button != qMouseButton::Left) return 0;
    // The release acts on the highlighted cell, not on its own coordinates. With nothing
    // highlighted, no action runs.
    if (tracking_ && hoverRow_ >= 0) {
        const int row = hoverRow_, column = hoverColumn_;
        invertCell(row, column, false);
        // The state is cleared before the action, from copies, so that a resize or focus change
        // during it finds no click in progress.
        hoverRow_ = hoverColumn_ = -1;
        tracking_ = 0;
        runCell(row, column);
    }
    tracking_ = 0;
    dialog_->refocusPane();
    return 1;
}

// Needs a current table and a filled cell; onButtonUp ensures both by passing a cell that hitCell
// accepted.
void qEqTabCtrl::runCell(int row, int column) {
    const qPaletteTable& t = *table_;
    const int code = t.code(row, column);
    switch (currentTab_) {
        case 2: dialog_->insertTemplate(code, t.param(row, column)); break;
        case 3: dialog_->insertSpace(code); break;
        case 4: dialog_->addHat(code); break;
        case 5: dialog_->insertSymbol(code, t.param(row, column), t.font(row, column), t.italic(row, column)); break;
        case 6: dialog_->insertGreek(code, t.italic(row, column)); break;
        default: break;
    }
}

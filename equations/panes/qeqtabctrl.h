// qEqTabCtrl: the palette tabs of the equation dialog. The toolkit's tab
// strip has no drawing or mouse hooks of its own, so the control is a page
// - a pane that draws the current tab's texts, the palette picture in its
// sunken frame, and tracks the mouse over the picture's cells - over a
// strip of seven tabs hung below it. Selecting a tab (a click on the strip,
// or selectTab by number, as the pane's Alt keys do) ends in onTabChanged,
// which tells the dialog and repaints the page.
//
// A press on a palette starts tracking: the cell under the pointer is
// highlighted (inverted) while the button is held, the highlight follows
// the pointer over filled cells, and a release over a cell runs the
// dialog's action for it with the values of the palette's table. The page
// keeps what it shows in an image; the highlight is inverted there, so a
// move repaints only the cells it leaves and enters.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/qt/zbitmap.h"
#include "platform/qt/zpane.h"

class qEqDialog;
class qPaletteTable;
class zFont;
class zTabCtrl;

class qEqTabCtrl : public zPane {
public:
    // The page and its strip, children of the dialog (which puts both in
    // its layout); selects the Templates tab, which reaches the dialog's
    // selectTab (0, 2).
    qEqTabCtrl(qEqDialog* dialog, int id);
    ~qEqTabCtrl() override;

    // The tab strip under the page.
    zTabCtrl* strip() const { return strip_.get(); }
    // Selects the tab of a number (1 Format ... 7 Options) as a click would.
    void selectTab(int number);
    int currentTab() const { return currentTab_; }

    // The palette's state (tests): picture rectangle in page pixels (all 0
    // on a tab without a palette), the highlighted cell (-1, -1: none), the
    // cell size, the tracking flag and the table.
    zRect pictureRect() const { return {left_, top_, right_, bottom_}; }
    int hoverRow() const { return hoverRow_; }
    int hoverColumn() const { return hoverColumn_; }
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }
    int tracking() const { return tracking_; }
    const qPaletteTable* table() const { return table_; }
    // The centre of a cell of the current palette in page pixels.
    zPoint cellCentre(int row, int column) const;
    // The cell under a page point: true with its row and column when the
    // point lies on a filled cell of the current palette.
    bool hitCell(int x, int y, int& row, int& column) const;
    // What the page shows, the highlight included.
    const zBitmap& pageImage() const { return image_; }
    // Paints so far and the rectangles they covered (tests, benchmarks).
    int paintCount() const { return paints_; }
    const std::vector<zRect>& paintedRects() const { return painted_; }
    void clearPaintLog() { painted_.clear(); }

    int draw(const zRect& update) override;
    int onSize(int width, int height) override;
    int onButtonDown(qMouseButton button, int x, int y, uint32_t modifiers, bool doubleClick) override;
    int onMouseMove(int x, int y, uint32_t modifiers, bool leftDown) override;
    int onButtonUp(qMouseButton button, int x, int y, uint32_t modifiers) override;
    // The page never keeps the keyboard focus: typing goes on in the pane.
    int onFocus(bool gained) override;
    // The strip's notification after a tab was selected.
    void onTabChanged(int number);

private:
    // The current tab's table, picture place and cell width.
    void placePicture();
    // Draws the page into its image (texts, frame, picture).
    void renderPage();
    // Inverts a cell on the image and repaints it: at once while the
    // highlight follows the pointer, with the next paint on release (the
    // action's own repaint of the equation pane paints it too).
    void invertCell(int row, int column, bool now = true);
    void runCell(int row, int column);

    qEqDialog* dialog_;
    std::unique_ptr<zTabCtrl> strip_;
    std::unique_ptr<zFont> font_;
    zBitmap image_;
    const zBitmap* picture_ = nullptr;
    int32_t currentTab_ = 0;
    int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    int32_t hoverRow_ = -1, hoverColumn_ = -1;
    int32_t cellWidth_ = 21, cellHeight_ = 22;
    int32_t tracking_ = 0;
    const qPaletteTable* table_ = nullptr;
    int paints_ = 0;
    std::vector<zRect> painted_;
};

// qCharMapDlg and qCharMapPane: the Character Map, a modeless tool window
// that shows the characters 32 to 255 of a document editor's current font
// in 7 rows of 32 cells. Clicking a cell types its character at the
// editor's caret, and a character typed while the map has the focus goes
// to the editor too; either way the editor takes the focus back.
//
// There is one map in the application (the main frame keeps it through
// qCharMapWindow); it follows one editor at a time: the program window's
// active document pane, and that editor's font as the document bar shows
// it. A document pane that goes detaches it first (the map keeps a plain
// pointer).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/qt/zfont.h"
#include "platform/qt/zformdialog.h"
#include "platform/qt/zpane.h"
#include "program/panes/qcharmapwindow.h"

class qDocEditor;

// The grid of cells.
class qCharMapPane : public zPane {
public:
    static constexpr int kRows = 7, kColumns = 32;
    // Fills a client area of width x height (cells as large as fit, the
    // grid centred); no editor yet.
    qCharMapPane(zWindow* parent, int width, int height);
    ~qCharMapPane() override;

    int32_t gridWidth = 0, gridHeight = 0;  // 32 x cellWidth + 1, 7 x cellHeight + 1
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t pressedRow = -1, pressedColumn = -1;  // the cell shown pressed
    int32_t pressed = 0;                          // the left button is held
    int32_t shownFont = -99;                      // font-list index of the grid's font
    qDocEditor* editor = nullptr;

    // The character a cell types (rows 0-6, columns 0-31).
    static int charAt(int row, int column) { return 32 + 32 * row + column; }
    // Cells that show nothing and beep: the bytes code page 1252 leaves
    // unassigned (in a font that is not a symbol font).
    bool isEmptyCell(int code) const;
    // Takes the editor's current font at 14 pixels when it changed;
    // repaints.
    void setFontFromEditor();
    const zFont* gridFont() const { return font_.get(); }
    // A cell's pixels, without the grid lines.
    zRect cellRect(int row, int column) const;

    int draw(const zRect& update) override;
    int onButtonDown(qMouseButton button, int x, int y, uint32_t modifiers, bool doubleClick) override;
    int onMouseMove(int x, int y, uint32_t modifiers, bool leftDown) override;
    int onButtonUp(qMouseButton button, int x, int y, uint32_t modifiers) override;
    int onChar(uint8_t ch) override;

private:
    void invalidateCell(int row, int column);
    void giveFocusBack();
    bool inGrid(int row, int column) const { return row >= 0 && row < kRows && column >= 0 && column < kColumns; }
    std::unique_ptr<zFont> font_;
};

class qCharMapDlg : public zFormDialog, public qCharMapWindow {
public:
    // The map at the bottom left of the owner's screen, 650 x 197 pixels;
    // closed is called with the owner's consent when the user closes it.
    qCharMapDlg(zWindow* owner, std::function<void()> closed);
    ~qCharMapDlg() override;

    // The one map of the application, or null.
    static qCharMapDlg* instance();

    qDocEditor* editor = nullptr;
    std::unique_ptr<qCharMapPane> pane;
    zWindow* owner = nullptr;

    // Follows the editor (null: none); the editor gets the keyboard focus.
    void attachEditor(qDocEditor* e);
    // The title and the grid follow the attached editor's font; without a
    // font the map shows none but keeps the editor.
    void updateFromEditor();
    void detachEditor();
    std::string title() const { return text(); }

    // ---- qCharMapWindow ----
    void attachDocument(qDocumentPane* document) override;
    void followFont() override { updateFromEditor(); }
    zWindow& window() override { return *this; }

    // The close box.
    void onCancel() override;

private:
    std::function<void()> closed_;
};

// Makes the frame's Character Map command build a qCharMapDlg (undone by
// the second).
void installCharMapWindow();
void uninstallCharMapWindow();

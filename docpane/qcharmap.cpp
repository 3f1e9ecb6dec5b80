// The Character Map's window and grid (see qcharmap.h). The grid paints its
// lines and, with an editor that has a font, every character centred in
// its cell; the pressed cell is inverted. Characters reach the editor
// through its own typing and character handlers, and DOP_FOCUS gives it
// the keyboard focus back once the typing is done.
#include "docpane/qcharmap.h"

#include <algorithm>

#include "doceditor/editor/qdoceditor.h"
#include "doceditor/editor/qdocopcodes.h"
#include "docmodel/qfacelist.h"
#include "program/panes/qdocumentpane.h"
#include "platform/qt/zactivation.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zdisplay.h"
#include "platform/qui.h"

namespace {

qCharMapDlg*& theCharMap() {
    static qCharMapDlg* map = nullptr;
    return map;
}

const zDlgResource& charMapResource() {
    static const zDlgResource r{4127, "Character Map", {}};
    return r;
}

constexpr int kMapWidth = 650, kMapHeight = 197, kMapAboveBottom = 217;
// The grid's characters: 14 pixels high, 2 pixels below a cell's top.
constexpr int kGlyphPixels = 14, kGlyphTop = 2;

}  // namespace

// ---------------------------------------------------------------- grid

qCharMapPane::qCharMapPane(zWindow* parent, int width, int height) : zPane(parent) {
    cellWidth = width / kColumns;
    cellHeight = height / kRows;
    gridWidth = kColumns * cellWidth + 1;
    gridHeight = kRows * cellHeight + 1;
    const int restX = width % kColumns, restY = height % kRows;
    const int x = restX == 0 ? 0 : (restX - 1) / 2, y = restY == 0 ? 0 : (restY - 1) / 2;
    moveResize(x, y, gridWidth, gridHeight);
    font_ = std::make_unique<zFont>("Helv", -kGlyphPixels);
}

qCharMapPane::~qCharMapPane() = default;

bool qCharMapPane::isEmptyCell(int code) const {
    if (font_ && font_->isSymbol()) return false;
    return code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D;
}

zRect qCharMapPane::cellRect(int row, int column) const {
    const int x = column * cellWidth, y = row * cellHeight;
    return zRect{x, y, x + cellWidth - 1, y + cellHeight - 1};
}

void qCharMapPane::setFontFromEditor() {
    const int index = editor ? editor->formatBarState[BAR_FONT_LIST_INDEX] : -1;
    if (index != -1 && index != shownFont && index >= 0 && index < g_fontComboBox.count()) {
        shownFont = index;
        const std::string face = g_fontComboBox.at(index);
        // Pitch, family and character set as the display lists the face.
        uint8_t charSet = zANSI_CHARSET, pitch = 0;
        const std::vector<zFontDesc> listed = zFont::enumerate(face);
        if (!listed.empty()) {
            charSet = listed.front().charSet;
            pitch = listed.front().pitchAndFamily;
        }
        font_ = std::make_unique<zFont>(face, -kGlyphPixels, zFW_NORMAL, false, false, 0, charSet, pitch);
    }
    invalidate();
}

int qCharMapPane::draw(const zRect& update) {
    zDisplay& d = display();
    if (!d.acquire()) {
        d.release();
        return 1;
    }
    const zApp& app = zApp::instance();
    d.setRop(zRop::CopyPen);
    d.fillRect(update, app.sysColor(zCOLOR_WINDOW));
    d.setPen(zPen{zPenStyle::Solid, 1, app.sysColor(zCOLOR_WINDOWTEXT)});
    for (int k = 1; k < kRows; ++k) {
        d.moveTo(0, k * cellHeight - 1);
        d.lineTo(gridWidth + 1, k * cellHeight - 1);
    }
    for (int k = 1; k < kColumns; ++k) {
        d.moveTo(k * cellWidth - 1, 0);
        d.lineTo(k * cellWidth - 1, gridHeight + 1);
    }
    if (editor && editor->formatBarState[BAR_FONT_LIST_INDEX] != -1 && font_) {
        const zFont* before = d.selectFont(font_.get());
        d.setBackMode(zBackMode::Transparent);
        d.setTextColor(app.sysColor(zCOLOR_WINDOWTEXT));
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const int code = charAt(row, column);
                if (isEmptyCell(code)) continue;
                const zRect cell = cellRect(row, column);
                if (cell.right <= update.left || cell.left >= update.right || cell.bottom <= update.top ||
                    cell.top >= update.bottom)
                    continue;
                const int w = d.charWidth(uint8_t(code));
                const int x = w > cellWidth ? cell.left : cell.left + (cellWidth - w) / 2;
                d.setClip(cell);
                const char c = char(code);
                d.textOut(x, cell.top + kGlyphTop, std::string_view(&c, 1));
                d.clearClip();
            }
        }
        d.selectFont(before);
    }
    if (inGrid(pressedRow, pressedColumn)) d.invertRect(cellRect(pressedRow, pressedColumn));
    d.release();
    return 1;
}

void qCharMapPane::invalidateCell(int row, int column) {
    if (!inGrid(row, column)) return;
    const zRect r = cellRect(row, column);
    windowDisplay().invalidate(&r);
}

int qCharMapPane::onButtonDown(qMouseButton button, int x, int y, uint32_t, bool) {
    if (button != qMouseButton::Left || !editor) return 1;
    pressed = 1;
    const int row = y / cellHeight, column = x / cellWidth;
    if (inGrid(row, column) && x >= 0 && y >= 0) {
        pressedRow = row;
        pressedColumn = column;
        invalidateCell(row, column);
    }
    return 1;
}

int qCharMapPane::onMouseMove(int x, int y, uint32_t, bool) {
    if (!pressed || !editor) return 1;
    const bool none = x < 0 || y < 0;
    const int row = none ? -1 : y / cellHeight, column = none ? -1 : x / cellWidth;
    if (row == pressedRow && column == pressedColumn) return 1;
    invalidateCell(pressedRow, pressedColumn);
    pressedRow = row;
    pressedColumn = column;
    invalidateCell(row, column);
    return 1;
}

int qCharMapPane::onButtonUp(qMouseButton button, int, int, uint32_t) {
    if (button != qMouseButton::Left) return 1;
    if (!editor) {
        qUI().beep();
        return 1;
    }
    if (pressed && inGrid(pressedRow, pressedColumn)) {
        invalidateCell(pressedRow, pressedColumn);
        const int code = charAt(pressedRow, pressedColumn);
        if (isEmptyCell(code)) {
            qUI().beep();
        } else {
            editor->typeChar(code);
            giveFocusBack();
        }
    }
    pressedRow = pressedColumn = -1;
    pressed = 0;
    return 1;
}

void qCharMapPane::giveFocusBack() {
    // The editor's window becomes the active one again, as a click into it
    // would make it; the editor takes the keyboard once its queued work
    // (the character typed) is done.
    zActivateTopLevel(*editor);
    editor->queueOp(DOP_FOCUS, 0, 0);
}

int qCharMapPane::onChar(uint8_t ch) {
    if (!editor) return 0;
    if (inGrid(pressedRow, pressedColumn)) invalidateCell(pressedRow, pressedColumn);
    pressedRow = pressedColumn = -1;
    editor->onChar(ch);
    giveFocusBack();
    return 1;
}

// ---------------------------------------------------------------- window

qCharMapDlg::qCharMapDlg(zWindow* ownerWindow, std::function<void()> closed)
    : zFormDialog(ownerWindow, charMapResource(), zDLG_MODELESS | zDLG_TOOLWINDOW),
      owner(ownerWindow),
      closed_(std::move(closed)) {
    theCharMap() = this;
    // Shown first: the frame's decoration is known only then.
    show();
    const zSize screen = zApp::instance().screenSize();
    moveFrame(0, screen.cy - kMapAboveBottom, kMapWidth, kMapHeight);
    const zRect client = clientRect();
    pane = std::make_unique<qCharMapPane>(this, client.width(), client.height());
    pane->show();
}

qCharMapDlg::~qCharMapDlg() {
    if (theCharMap() == this) theCharMap() = nullptr;
    closed_ = nullptr;
    pane.reset();
}

qCharMapDlg* qCharMapDlg::instance() { return theCharMap(); }

void qCharMapDlg::attachEditor(qDocEditor* e) {
    if (e == editor) {
        if (e) e->setFocus();
        return;
    }
    editor = e;
    pane->editor = e;
    if (!e) {
        updateFromEditor();
        return;
    }
    e->setFocus();
    const int font = e->formatBarState[BAR_FONT_LIST_INDEX];
    if (font != -1) {
        // Selecting the shown font again changes no text; it makes the
        // editor's font state the bar's.
        e->chooseFont(font);
        updateFromEditor();
    }
}

void qCharMapDlg::updateFromEditor() {
    const int font = editor ? editor->formatBarState[BAR_FONT_LIST_INDEX] : -1;
    if (editor && font != -1) {
        const std::string name = font >= 0 && font < g_fontComboBox.count() ? g_fontComboBox.at(font) : std::string();
        setText("Character Map: " + name);
        pane->setFontFromEditor();
        return;
    }
    // No font to show (none, or several selected): the map stays with the
    // editor and follows it again once it has one.
    qDocEditor* kept = editor;
    detachEditor();
    editor = kept;
    pane->editor = kept;
}

void qCharMapDlg::detachEditor() {
    editor = nullptr;
    pane->editor = nullptr;
    setText("Character Map");
    pane->invalidate();
}

void qCharMapDlg::attachDocument(qDocumentPane* document) {
    attachEditor(document ? dynamic_cast<qDocEditor*>(document) : nullptr);
}

void qCharMapDlg::onCancel() {
    zFormDialog::onCancel();
    // The owner forgets the map (and destroys it later, not from here).
    if (closed_) closed_();
}

void installCharMapWindow() {
    qCharMapWindow::setFactory([](zWindow* owner, std::function<void()> closed) -> std::unique_ptr<qCharMapWindow> {
        return std::make_unique<qCharMapDlg>(owner, std::move(closed));
    });
}

void uninstallCharMapWindow() { qCharMapWindow::setFactory(nullptr); }

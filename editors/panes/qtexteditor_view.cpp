// qTextEditor: the caret, the selection with its anchor, and the visible
// area - where the caret may stand, how the view scrolls to keep it in
// sight, and how window cells, pixels, view rows and text lines convert.
#include <algorithm>

#include "editors/panes/qtexteditor.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zcaret.h"
#include "ui/qpanescroller.h"

// Keeps the caret and the selection each in two forms that must agree: the caret as a window cell
// and as a text line and column, the selection in view rows and in text lines. Positions pass
// through the fold list on the way from view rows to text lines, and through the scroller's first
// line and column on the way to window cells. placeCaret scrolls to reach its target, while
// placeCaretAt takes a window cell and never scrolls. Caret movements are bracketed by beginMove,
// which drops or anchors the selection, and endMove, which stretches it to the new caret cell.
int qTextEditor::rowCount() const { return scroller().lineCount; }
// The caret may stand one row below the text: with 5 rows this gives 5, not 4. Only an empty text,
// a single line of length 0, holds it in row 0.
int qTextEditor::lastCaretRow() {
    const int rows = rowCount();
    return rows == 1 && lineCount() == 1 && lineLength(0) == 0 ? 0 : rows;
}
int qTextEditor::firstLine() const { return scroller().firstLine; }
int qTextEditor::firstColumn() const { return scroller().firstColumn; }

int qTextEditor::onSize(int width, int height) {
    qPane::onSize(width, height);
    // Without a cell size the divisions below would be by zero.
    if (!hasScroller() || charWidth <= 0 || lineHeight <= 0) return 1;
    clientArea = exists() ? clientRect() : zRect{};
    const int right = clientArea.right + charWidth - 1, bottom = clientArea.bottom + lineHeight - 1;
    firstVisColumn = std::max(0, (clientArea.left - textLeft) / charWidth);
    firstVisRow = std::max(0, (clientArea.top - textTop) / lineHeight);
    // Rounds up, so this is one past the last column that is at least partly visible. With
    // charWidth 8, textLeft 4 and a right edge of 100 it is (107 - 4) / 8 = 12, for columns 0 to
    // 11. rowLimit works the same way.
    columnLimit = std::max(0, (right - textLeft) / charWidth);
    rowLimit = std::max(0, (bottom - textTop) / lineHeight);
    return 1;
}

void qTextEditor::pixelToCell(int x, int y, int& column, int& row) const {
    const int dx = x - textLeft;
    // Rounds to the nearest cell border, so a click in the right half of a character lands behind
    // it. With charWidth 8, an offset of 3 gives column 0 and one of 5 gives column 1.
    column = (dx >= 0 ? dx + charWidth / 2 : dx - charWidth / 2) / charWidth;
    const int dy = y - textTop;
    row = dy / lineHeight;
    // Division truncates towards zero, so without this a point just above the text would count as
    // row 0.
    if (dy < 0) row -= 1;
}

zPoint qTextEditor::cellToPixel(int column, int row) const {
    zPoint p{column * charWidth + textLeft, row * lineHeight + textTop};
    // Cells outside the window are pinned to its edge, so the result is not always on the grid.
    if (column < 0) p.x = clientArea.left;
    else if (column > columnLimit) p.x = clientArea.right;
    if (row < 0) p.y = clientArea.top;
    else if (row > rowLimit) p.y = clientArea.bottom;
    return p;
}

void qTextEditor::getCaretPosition(int& row, int& column) const {
    if (!hasScroller()) {
        row = column = 0;
        return;
    }
    row = caretWinRow + firstLine();
    column = caretWinColumn + firstColumn();
}

// Takes a view row and a text column, forces both into range and scrolls as little as needed to
// bring them into sight.
void qTextEditor::placeCaret(int row, int column) {
    row = std::clamp(row, 0, std::max(lastCaretRow(), 0));
    column = std::clamp(column, 0, maxLineLen);
    qPaneScroller& s = scroller();
    bool moved = false;
    const int top = s.firstLine;
    const int lowV = top + firstVisRow;
    const int highV = std::max(top + rowLimit - 2, lowV);
    if (row < lowV) moved |= s.scrollToLine(row) != 0;
    else if (row > highV) moved |= s.scrollToLine(top + (row - highV)) != 0;
    const int left = s.firstColumn;
    const int lowH = left + firstVisColumn;
    const int highH = std::max(left + columnLimit - 4, lowH);
    // Scrolls one column further than needed, so the character before the caret can be seen.
    if (column < lowH) moved |= s.scrollToColumn(column > 0 ? column - 1 : 0) != 0;
    else if (column > highH) moved |= s.scrollToColumn(left + (column - highH)) != 0;
    if (moved && !deferUpdate_) updateWindow();
    caretLine = foldList.viewLineToTextLine(row);
    caretColumn = column;
    // Reads the scroller again, because top and left are out of date once it has scrolled.
    caretWinRow = row - s.firstLine;
    caretWinColumn = column - s.firstColumn;
    if (paneHasFocus()) updateStatus();
    if (caret) {
        const zPoint p = cellToPixel(caretWinColumn, caretWinRow);
        caret->setPos(p.x, p.y);
    }
}

void qTextEditor::placeCaretAt(int windowColumn, int windowRow) {
    const int top = firstLine();
    const int after = rowCount() - top;
    // A cell below the text is pulled up to the row just behind it.
    if (windowRow > after) windowRow = std::max(after, firstVisRow);
    // Below an empty text: its one line, from its start.
    if (windowRow + top > lastCaretRow()) {
        windowRow = lastCaretRow() - top;
        // Cancels the horizontal scroll, so the text column becomes 0.
        windowColumn = -firstColumn();
    }
    caretWinColumn = windowColumn;
    caretWinRow = windowRow;
    caretLine = foldList.viewLineToTextLine(windowRow + top);
    caretColumn = windowColumn + firstColumn();
    if (paneHasFocus()) updateStatus();
    if (caret) {
        const zPoint p = cellToPixel(caretWinColumn, caretWinRow);
        caret->setPos(p.x, p.y);
    }
}

void qTextEditor::ensureCaretVisible() {
    if (caretWinColumn < firstVisColumn || caretWinColumn > columnLimit - 1 || caretWinRow < firstVisRow ||
        caretWinRow > rowLimit - 2) {
        int row = 0, column = 0;
        getCaretPosition(row, column);
        placeCaret(row, column);
    }
}

// The row behind the text, which placeCaret would accept, is refused here and leaves the selection
// as it was.
void qTextEditor::goToRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    clearSelection();
    placeCaret(row, 0);
}

void qTextEditor::unfoldToShow(int line) {
    bool removed = false;
    // Each pass removes the fold on the row that stands for the hidden line, so nested folds open
    // one after another. The limit of 100 and the break below end the loop if a pass makes no
    // headway.
    for (int i = 0; i < 100 && foldList.isInFold(line); ++i) {
        const int header = foldList.viewLineToTextLine(foldList.textLineToViewLine(line));
        if (!foldList.foldLengthAt(header)) break;
        foldList.removeFold(header);
        removed = true;
    }
    if (removed) {
        updateScrollRange();
        repaintAll();
    }
}

void qTextEditor::scrollRowToMiddle(int row) {
    const int top = firstLine();
    if (row < top + firstVisRow || row > top + rowLimit - 2) {
        const int band = std::max(rowLimit - 2 - firstVisRow, 0);
        scroller().scrollToLine(std::max(row - band / 2, 0));
    }
}

void qTextEditor::goToLine(int textLine, int column) {
    // Unfolding must come first, since it changes the view row the line stands on.
    unfoldToShow(textLine);
    const int row = foldList.textLineToViewLine(textLine);
    scrollRowToMiddle(row);
    placeCaret(row, column);
}

// caretShown keeps calls to show and hide in pairs, and a caret is never shown while something is
// selected.
void qTextEditor::showCaret() {
    if (selectionEmpty() && caret && caretEnabled && !caretShown) {
        caret->show();
        caretShown = 1;
    }
}

void qTextEditor::hideCaret() {
    if (caretShown && caret) {
        caret->hide();
        caretShown = 0;
    }
}

void qTextEditor::setCaretVisible(int flag) {
    caretEnabled = flag ? 1 : 0;
    if (caretEnabled) showCaret();
    else hideCaret();
}

void qTextEditor::recreateCaret() {
    if (caret) {
        // The pane lets go of the caret before it is deleted.
        setCaret(nullptr);
        delete caret;
        caret = nullptr;
    }
    // The new caret counts as hidden, so showCaret has to be called for it to appear.
    caretShown = 0;
    caret = new zCaret(2, lineHeight);
    caret->setGrey(!editable);
    setCaret(caret);
}

// Returns the change in view rows: hiding 30 of 100 lines gives -30.
int qTextEditor::updateScrollRange() {
    const int rows = lineCount() - foldList.hiddenLines;
    const int old = rowCount();
    if (rows != old) scroller().setLineCount(rows);
    return rows - old;
}

// ---- selection -----------------------------------------------------------

void qTextEditor::setSelection(int startColumn, int startLine, int endColumn, int endLine) {
    selStartColumn = startColumn;
    selStartLine = startLine;
    selEndColumn = endColumn;
    selEndLine = endLine;
}

// Sets both forms of the selection from view rows, so the row fields hold only while the folds
// stay as they are. It repaints nothing; callers do that.
void qTextEditor::setSelectionView(int startColumn, int startRow, int endColumn, int endRow) {
    vSelStartColumn = startColumn;
    vSelStartRow = startRow;
    vSelEndColumn = endColumn;
    vSelEndRow = endRow;
    setSelection(startColumn, foldList.viewLineToTextLine(startRow), endColumn, foldList.viewLineToTextLine(endRow));
    onSelectionChanged();
}

void qTextEditor::getSelectedColumns(int line, int& first, int& end) {
    first = end = 0;
    if (selectionEmpty() || line < selStartLine || line > selEndLine || line >= lineCount()) return;
    first = line == selStartLine ? selStartColumn : 0;
    end = line == selEndLine ? selEndColumn : maxLineLen;
}

int qTextEditor::isColumnSelected(int line, int column) {
    int first = 0, end = 0;
    getSelectedColumns(line, first, end);
    return first <= column && column < end ? 1 : 0;
}

int qTextEditor::clearSelection() {
    if (selectionEmpty()) return 0;
    // The rows must be marked while the old selection is still known; updateWindow comes after the
    // reset, so they are painted without it.
    repaintRows(vSelStartRow, vSelEndRow);
    setSelectionView(0, 0, 0, 0);
    updateWindow();
    showCaret();
    return 1;
}

void qTextEditor::selectAll() {
    clearSelection();
    if (rowCount() < 1) return;
    // Ends at column 0 of the row after the last, which takes in the last row whole.
    setSelectionView(0, 0, 0, rowCount());
    caretAtEnd = caretAtEndBefore = 1;
    repaintAll();
    hideCaret();
}

void qTextEditor::removeSelectedText() {
    if (selectionEmpty()) return;
    deleteRange(selStartLine, selStartColumn, selEndLine, selEndColumn);
    // The old positions describe text that has just been deleted.
    setSelectionView(0, 0, 0, 0);
}

void qTextEditor::clampCaretCell(int& windowColumn, int& windowRow) {
    const int top = firstLine(), left = firstColumn();
    const int row = windowRow + top;
    if (row >= rowCount()) {
        windowRow = lastCaretRow() - top;
        windowColumn = 0 - left;
        return;
    }
    const int line = foldList.viewLineToTextLine(row);
    // The caret may go one column past the end of the text: for a line of 10 characters the limit
    // is 11.
    const int maxCol = lineLength(line) + 1;
    if (windowColumn + left > maxCol) windowColumn = maxCol - left;
}

// Call before the caret moves. When extending without a selection, it plants an empty one at the
// caret, which becomes the fixed end for endMove.
void qTextEditor::beginMove() {
    if (!extending) {
        clearSelection();
        return;
    }
    if (selectionEmpty()) {
        clampCaretCell(caretWinColumn, caretWinRow);
        int row = 0, column = 0;
        getCaretPosition(row, column);
        placeCaret(row, column);
        setSelectionView(column, row, column, row);
        caretAtEnd = caretAtEndBefore = 1;
    }
}

void qTextEditor::endMove() {
    if (!extending) return;
    extendSelectionToCaret();
    // Holds for one movement only, so extending has to be set again before the next.
    extending = 0;
}

void qTextEditor::extendSelectionToCaret() {
    clampCaretCell(caretWinColumn, caretWinRow);
    int row = 0, column = 0;
    getCaretPosition(row, column);
    placeCaretAt(caretWinColumn, caretWinRow);
    int sc = vSelStartColumn, sr = vSelStartRow, ec = vSelEndColumn, er = vSelEndRow;
    const int oldFreeRow = caretAtEndBefore ? er : sr;
    // A caret outside the old selection decides which end is free; one inside it keeps the end it
    // had.
    if (row > er || (row == er && column > ec)) caretAtEnd = 1;
    else if (row < sr || (row == sr && column < sc)) caretAtEnd = 0;
    if (caretAtEnd) {
        if (!caretAtEndBefore) {
            sc = ec;
            sr = er;
        }
        ec = column;
        er = row;
    } else {
        if (caretAtEndBefore) {
            // The caret has crossed the fixed end, so the ends swap roles. If columns 5 to 10 were
            // selected and the caret goes from 10 to 3, the end becomes 5 and the start 3.
            ec = sc;
            er = sr;
        }
        sc = column;
        sr = row;
    }
    caretAtEndBefore = caretAtEnd;
    setSelectionView(sc, sr, ec, er);
    // Only rows between the old and the new free end can have changed.
    repaintRows(std::min(oldFreeRow, row), std::max(oldFreeRow, row));
    updateWindow();
    if (selectionEmpty()) showCaret();
    else hideCaret();
}

// qTextEditor: the keyboard and the mouse - caret moves with Shift
// extension, word moves, typed characters, clicks, double clicks, drags with
// auto-scroll from the idle task, and the context action.
#include <algorithm>

#include "editors/panes/qtexteditor.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zcaret.h"
#include "ui/qpanescroller.h"

// Turns key, character, mouse and focus events into caret positions, selection changes and
// scrolling. Three coordinate systems meet here: window cells, view rows and columns (a window
// cell plus firstLine() and firstColumn()), and text lines, reached from view rows through
// foldList. A nonzero flags makes the input handlers return 0 without doing their own work. A left
// press sets dragging, mouse moves then extend the selection or start auto-scroll, and the release
// ends both. While auto-scroll or a replace-all runs, setIdleTask keeps busy set, which makes
// keys, typing and clicks beep.
void qTextEditor::moveTo(int row, int column) { placeCaret(row, column); }

// Moves column to the start of the next word or operator run on the line and returns 1, or returns
// 0 if none follows. It skips the run under the column, then the characters of neither class: in
// "foo bar", column 0 gives 4. From column 4 it returns 0 but leaves column at 7, so callers must
// not use column after a failure.
int qTextEditor::nextWord(int line, int& column) {
    const int len = lineLength(line);
    // The separate test for an empty line matters when column is -1: that passes the first
    // comparison, and p[0] would then be read from a line with no characters.
    if (column >= len || len == 0) return 0;
    const char* p = charPtr(line, 0);
    int c = column;
    // A negative column means "before the line", so a word starting at column 0 is itself the
    // answer instead of being skipped.
    if (c < 0) {
        c = 0;
        if (isWordChar(uint8_t(p[0])) || isOperatorChar(uint8_t(p[0]))) {
            column = 0;
            return 1;
        }
    }
    if (isWordChar(uint8_t(p[c]))) {
        while (c < len && isWordChar(uint8_t(p[c]))) ++c;
    } else if (isOperatorChar(uint8_t(p[c]))) {
        while (c < len && isOperatorChar(uint8_t(p[c]))) ++c;
    }
    while (c < len && !isWordChar(uint8_t(p[c])) && !isOperatorChar(uint8_t(p[c]))) ++c;
    column = c;
    return c < len ? 1 : 0;
}

// Finds the start of the nearest word or operator run left of column, and leaves column unchanged
// when it returns 0. In "foo bar", column 6 gives 4, the start of the same word, and column 4
// gives 0.
int qTextEditor::previousWord(int line, int& column) {
    const int len = lineLength(line);
    if (len == 0 || column <= 0) return 0;
    const char* p = charPtr(line, 0);
    // Clamping to the line length lets a caller pass a column far past the end to search the whole
    // line. Starting one to the left keeps a caret already at a word start from finding that same
    // word.
    int c = std::min(column, len) - 1;
    while (c >= 0 && !isWordChar(uint8_t(p[c])) && !isOperatorChar(uint8_t(p[c]))) --c;
    if (c < 0) return 0;
    if (isWordChar(uint8_t(p[c]))) {
        while (c > 0 && isWordChar(uint8_t(p[c - 1]))) --c;
    } else {
        while (c > 0 && isOperatorChar(uint8_t(p[c - 1]))) --c;
    }
    column = c;
    return 1;
}

int qTextEditor::onKeyDown(int key, uint32_t modifiers) {
    if (flags) return 0;
    if (busy) {
        zApp::instance().beep();
        return 0;
    }
    // Keys are swallowed during a mouse drag, so the caret and selection keep following the mouse
    // alone.
    if (dragging) return 1;
    const bool ctrl = modifiers & qMOD_CONTROL;
    // Set before any move, because the jump to the end of the text below reads extending to choose
    // its column.
    if (key >= 33 && key <= 40 && (modifiers & qMOD_SHIFT) && editable) extending = 1;
    if (key >= 33 && key <= 40) {
        int row = 0, column = 0;
        getCaretPosition(row, column);
        qPaneScroller& s = scroller();
        beginMove();
        switch (key) {
            case 33:
                if (ctrl) {
                    s.columnLeft();
                    updateWindow();
                } else {
                    s.pageUp();
                }
                break;
            case 34:
                if (ctrl) {
                    s.columnRight();
                    updateWindow();
                } else {
                    s.pageDown();
                }
                break;
            case 35:
                if (ctrl) {
                    const int last = std::max(rowCount() - 1, 0);
                    // While extending, the target is one column past the end of the last row: for
                    // a length of 12, column 13 instead of 12. The clamp to 0 above covers a text
                    // without rows.
                    moveTo(last, lineLength(foldList.viewLineToTextLine(last)) + (extending ? 1 : 0));
                } else {
                    moveTo(row, lineLength(caretLine));
                }
                break;
            case 36:
                if (ctrl) {
                    moveTo(0, 0);
                } else {
                    // Scrolling back first makes window columns equal text columns, which the
                    // comparison with prefix relies on. The position is read again afterwards
                    // since the scroll may have changed it.
                    if (s.firstColumn > 0) s.scrollToFirstColumn();
                    const int prefix = markPrefixLength(caretLine);
                    getCaretPosition(row, column);
                    // Repeated presses alternate between the end of the mark prefix and column 0.
                    // With a prefix of 2, a caret at column 10 goes to 2, then to 0, then to 2
                    // again.
                    moveTo(row, caretWinColumn == prefix ? 0 : prefix);
                }
                break;
            case 37:
                if (ctrl) {
                    int line = caretLine, c = column;
                    // Word moves go over the rows on view: lines hidden
                    // in a fold are not walked into, and a folded header
                    // offers only its marks (its visible length).
                    if (row < rowCount() && previousWord(line, c)) {
                        moveTo(row, c);
                    } else {
                        for (int r = std::min(row, rowCount()) - 1; r >= 0; --r) {
                            // previousWord cuts this down to the line length, so each earlier row
                            // is searched from its end.
                            c = maxLineLen;
                            if (previousWord(foldList.viewLineToTextLine(r), c)) {
                                moveTo(r, c);
                                break;
                            }
                        }
                    }
                } else if (column > 0) {
                    moveTo(row, column - 1);
                }
                break;
            case 38:
                if (ctrl) {
                    s.lineUp();
                    updateWindow();
                } else if (row > 0) {
                    moveTo(row - 1, column);
                } else {
                    // Nothing moves up from row 0, so the extension request is dropped before
                    // endMove runs.
                    extending = 0;
                }
                break;
            case 39:
                if (ctrl) {
                    int c = column;
                    if (row < rowCount() && nextWord(caretLine, c)) {
                        moveTo(row, c);
                    } else {
                        for (int r = row + 1; r < rowCount(); ++r) {
                            // Starting before the line lets a word at column 0 of a later row
                            // count as a hit.
                            c = -1;
                            if (nextWord(foldList.viewLineToTextLine(r), c)) {
                                moveTo(r, c);
                                break;
                            }
                        }
                    }
                } else if (column < maxLineLen) {
                    moveTo(row, column + 1);
                }
                break;
            case 40:
                if (ctrl) {
                    s.lineDown();
                    updateWindow();
                } else if (row < rowCount()) {
                    moveTo(row + 1, column);
                }
                break;
        }
        endMove();
        return 1;
    }
    switch (key) {
        case 45:
            setInsertMode(isInsertMode() ? 0 : 1);
            return 1;
        case 46:
            if (editable) {
                // With no selection, deletion goes through typeChar as code 14, the same entry
                // point that onChar uses for typed characters.
                if (selectionEmpty()) typeChar(14);
                else deleteSelection();
            }
            return 1;
        case 123:
            if (mouseActionsEnabled) contextActionAtCaret(caretWinColumn, caretWinRow);
            return 1;
        default:
            return 0;
    }
}

int qTextEditor::onChar(uint8_t ch) {
    if (flags) return 0;
    const uint32_t m = charModifiers();
    const bool alt = m & qMOD_ALT, ctrl = m & qMOD_CONTROL;
    // Ctrl and Alt held together still count as typing, since AltGr is commonly reported that way;
    // just one of them means a command.
    if (alt != ctrl) return 0;  // menus and shortcuts, not typing
    if (ch == 27 || ch == 127) return 0;
    if (!editable || busy || dragging) {
        zApp::instance().beep();
        return 1;
    }
    int code = ch;
    // Plain Enter is passed on as 10, while Shift+Enter stays 13, so typeChar can tell them apart.
    if (code == 13 && !(m & qMOD_SHIFT)) code = 10;
    typeChar(code);
    return 1;
}

int qTextEditor::onFocus(bool gained) {
    qPane::onFocus(gained);
    if (flags) return 0;
    // The caret is positioned from its stored cell before it is created, so that it does not first
    // show at an old place.
    if (gained && caret) {
        const zPoint p = cellToPixel(caretWinColumn, caretWinRow);
        caret->setPos(p.x, p.y);
        if (caretShown) caret->create();
    }
    updateStatus();
    return 0;
}

int qTextEditor::onButtonDown(qMouseButton button, int x, int y, uint32_t modifiers, bool doubleClick) {
    if (flags) return 0;
    if (!clicksEnabled) {
        zApp::instance().beep();
        return 1;
    }
    // The margin ends two pixels before textLeft: with textLeft at 20, x from 0 to 17 is margin
    // and 18 is already text.
    const bool inMargin = x >= 0 && x < textLeft - 2;
    if (qPane::onButtonDown(button, x, y, modifiers, doubleClick)) {
        if (editable) setMouseCursor(qCursorIBeam);
        // A click the base class has consumed stops here, except a left click in an active margin,
        // which goes on so that it can still toggle a breakpoint.
        if (!(button == qMouseButton::Left && inMargin && marginActive)) return 1;
    }
    if (busy || !mouseActionsEnabled) {
        zApp::instance().beep();
        return 1;
    }
    int column = 0, row = 0;
    pixelToCell(x, y, column, row);
    column = std::max(column, 0);
    row = std::max(row, 0);
    if (button == qMouseButton::Left && mouseSelectEnabled && x >= textLeft - 2) {
        dragging = 1;
        if (modifiers & qMOD_SHIFT) {
            // With nothing selected, the current caret position becomes the anchor as an empty
            // selection, before the caret moves to the clicked cell and the selection is extended
            // to it.
            if (selectionEmpty()) {
                clampCaretCell(caretWinColumn, caretWinRow);
                placeCaretAt(caretWinColumn, caretWinRow);
                int r = 0, c = 0;
                getCaretPosition(r, c);
                setSelectionView(c, r, c, r);
                caretAtEnd = caretAtEndBefore = 1;
            }
            if (column != caretWinColumn || row != caretWinRow) {
                placeCaretAt(column, row);
                extendSelectionToCaret();
            }
            return 1;
        }
        clearSelection();
        if (doubleClick) {
            const int vrow = std::min(row + firstLine(), rowCount());
            const int line = foldList.viewLineToTextLine(vrow);
            int c = column + firstColumn();
            // A row below the text gets length 0, which skips the word search and leaves an
            // ordinary click.
            const int len = vrow < rowCount() ? lineLength(line) : 0;
            if (!foldList.foldLengthAt(line) && c < len) {
                const char* p = charPtr(line, 0);
                // A double click just behind a word still selects it: in "foo bar", column 3 is
                // the blank, so the search steps back to 2 and selects columns 0 up to 3. If no
                // word is found, the code falls through to the plain click.
                if (!isWordChar(uint8_t(p[c])) && c > 0) --c;
                if (isWordChar(uint8_t(p[c]))) {
                    while (c > 0 && isWordChar(uint8_t(p[c - 1]))) --c;
                    placeCaret(vrow, c);
                    setSelectionView(c, vrow, c, vrow);
                    caretAtEnd = caretAtEndBefore = 1;
                    while (c < len && isWordChar(uint8_t(p[c]))) ++c;
                    placeCaret(vrow, c);
                    extendSelectionToCaret();
                    return 1;
                }
            }
        }
        placeCaretAt(column, row);
        clampCaretCell(caretWinColumn, caretWinRow);
        placeCaretAt(caretWinColumn, caretWinRow);
        int r = 0, c = 0;
        getCaretPosition(r, c);
        setSelectionView(c, r, c, r);
        caretAtEnd = caretAtEndBefore = 1;
        return 1;
    }
    // Reached by margin clicks, by other buttons, and by left clicks in the text when mouse
    // selection is off.
    if (!paneHasFocus()) return 0;
    if (button == qMouseButton::Left) clearSelection();
    placeCaretAt(column, row);
    if (button == qMouseButton::Left && inMargin) toggleBreakpointAtCaret(1);
    if (button == qMouseButton::Right) contextActionAtCaret(column, row);
    return 1;
}

// Takes window cells, so callers must not add the scroll offset themselves: with firstLine() at
// 100, window row 5 becomes view row 105. Columns inside the mark prefix, and any column of a
// folded line, toggle the fold; the rest act on the word there.
void qTextEditor::contextActionAtCaret(int windowColumn, int windowRow) {
    const int row = std::min(windowRow + firstLine(), rowCount());
    const int line = foldList.viewLineToTextLine(row);
    const int column = windowColumn + firstColumn();
    if (column >= markPrefixLength(line) && !foldList.foldLengthAt(line)) {
        actOnWordAt(line, column);
    } else {
        clearSelection();
        toggleFold(line, column);
    }
}

int qTextEditor::onMouseMove(int x, int y, uint32_t, bool) {
    if (flags) return 0;
    if (dragging) {
        int column = 0, row = 0;
        pixelToCell(x, y, column, row);
        // 1 means scroll left or up, 2 right or down, 0 no scroll. With visible columns from 0 and
        // columnLimit 80, column -1 gives 1, 79 gives 0 and 80 gives 2.
        autoScrollH = column < firstVisColumn ? 1 : (column > columnLimit - 1 ? 2 : 0);
        autoScrollV = row < firstVisRow ? 1 : (row > rowLimit - 1 ? 2 : 0);
        autoScrollOn = (autoScrollH || autoScrollV) ? 1 : 0;
        // autoScrollOn must be set by now, because setIdleTask derives busy from it.
        if (autoScrollOn) setIdleTask(true);
        // The inner max keeps the upper bound from falling below the lower one in a very small
        // pane, which std::clamp does not allow.
        column = std::clamp(column, firstVisColumn, std::max(columnLimit - 1, firstVisColumn));
        row = std::clamp(row, firstVisRow, std::max(rowLimit - 1, firstVisRow));
        bool move;
        // On an axis that is scrolling, autoScrollStep drives the movement, so the mouse places
        // the caret only for changes along the other axis. When both scroll, it does not place it
        // at all.
        if (autoScrollV && !autoScrollH) move = column != caretWinColumn;
        else if (autoScrollH && !autoScrollV) move = row != caretWinRow;
        else if (autoScrollOn) move = false;
        else move = column != caretWinColumn || row != caretWinRow;
        if (move) {
            placeCaretAt(column, row);
            extendSelectionToCaret();
        }
        return 1;
    }
    int shape;
    if (x >= 0 && x < textLeft - 2 && marginActive) shape = qCursorMargin;
    else if (caretEnabled && paneHasFocus()) shape = editable ? qCursorIBeam : qCursorReadOnly;
    else if (!paneHasFocus()) shape = qCursorArrow;
    else shape = mouseCursorId;
    if (shape != mouseCursorId) setMouseCursor(shape);
    return 0;
}

// Scrolls one step per idle call on each active axis and extends the selection after it. When the
// scroller reports no movement, the caret goes to the edge and that axis is switched off; with
// both off, onIdle can remove the task.
void qTextEditor::autoScrollStep() {
    qPaneScroller& s = scroller();
    if (autoScrollH) {
        const int moved = autoScrollH == 1 ? s.columnLeft() : s.columnRight();
        if (!moved) {
            placeCaretAt(autoScrollH == 1 ? firstVisColumn : columnLimit, caretWinRow);
            autoScrollH = 0;
        }
        extendSelectionToCaret();
    }
    if (autoScrollV) {
        const int moved = autoScrollV == 1 ? s.lineUp() : s.lineDown();
        if (!moved) {
            placeCaretAt(caretWinColumn, autoScrollV == 1 ? firstVisRow : rowLimit);
            autoScrollV = 0;
        }
        extendSelectionToCaret();
    }
    autoScrollOn = (autoScrollH || autoScrollV) ? 1 : 0;
}

int qTextEditor::onButtonUp(qMouseButton button, int, int, uint32_t) {
    if (flags || button != qMouseButton::Left) return 0;
    // Keeps the caret off the bottom row after a click: with rowLimit 30, a caret on row 29
    // scrolls the text by one line and is placed on row 28.
    if (caretWinRow > rowLimit - 2) {
        scroller().lineDown();
        placeCaretAt(caretWinColumn, rowLimit - 2);
    }
    if (dragging) {
        // The idle task stays registered here; the next onIdle finds no work and removes it, which
        // also refreshes busy.
        autoScrollOn = autoScrollH = autoScrollV = 0;
        dragging = 0;
    }
    return 0;
}

void qTextEditor::setIdleTask(bool on) {
    busy = (autoScrollOn || replaceAllActive) ? 1 : 0;
    // idleTaskOn is both the guard against registering twice, as repeated mouse moves would, and,
    // through its address, the key for removal. The callback captures this, so the task must be
    // removed before the editor is destroyed.
    if (on && !idleTaskOn) {
        zApp::instance().addIdleTask(&idleTaskOn, [this] { return onIdle(); });
        idleTaskOn = 1;
    } else if (!on && idleTaskOn) {
        zApp::instance().removeIdleTask(&idleTaskOn);
        idleTaskOn = 0;
    }
    busy = (autoScrollOn || replaceAllActive) ? 1 : 0;
}

int qTextEditor::onIdle() {
    int worked = 0;
    if (autoScrollOn) {
        autoScrollStep();
        worked = 1;
    }
    if (replaceAllActive) {
        replaceNext();
        worked = 1;
    }
    // Checked after the work, since a step may have just finished the last job.
    if (!autoScrollOn && !replaceAllActive) setIdleTask(false);
    return worked;
}

// qTextEditor: what typing and the editing commands do to the text, the undo
// history that pairs every group of the line store's log with the caret and
// view before and after it (two-stage: the first Undo shows the place, the
// next undoes), find, Replace All from the idle task and replacing the
// selection. Folded blocks are protected until they are unfolded.
#include <algorithm>
#include <cctype>

#include "editors/panes/qtexteditor.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zcaret.h"
#include "ui/qpanescroller.h"

// ---- undo steps --------------------------------------------------------------

void qTextEditor::recordEdit(int beforeLine, int beforeColumn, int afterLine, int afterColumn) {
    // A non-zero result from push means the list gave up its oldest step. The store's log then
    // drops its oldest group too, since the two are replayed side by side and must stay paired.
    if (undoList.push(beforeLine, beforeColumn, afterLine, afterColumn, firstLine(), firstColumn()) && ops)
        ops->dropOldestGroup();
    onUndoStateChanged();
}

// While recordEdit adds a finished step of its own, this one extends the step still open, so that
// a run of typed characters is undone together. The scroll position is stored with the step in
// both cases.
void qTextEditor::amendEdit(int beforeLine, int beforeColumn, int afterLine, int afterColumn) {
    if (undoList.amend(beforeLine, beforeColumn, afterLine, afterColumn, firstLine(), firstColumn()) && ops)
        ops->dropOldestGroup();
    onUndoStateChanged();
}

void qTextEditor::checkUndoBreak(int line, int column, int code) {
    // Codes 14 and 8 are the two deleting keys. Typing "abc" and then pressing backspace changes
    // kind from 0 to 1 and closes the step. So does typing at a place other than where the open
    // step left off.
    const int kind = (code == 14 || code == 8) ? 1 : 0;
    if (kind != lastTypedWasDelete || undoList.differsFromOpen(line, column)) closeUndoStep();
    lastTypedWasDelete = kind;
}

void qTextEditor::closeUndoStep() {
    // A locked list has no open step, so repeated calls do no harm and commands can close before
    // and after their change freely.
    if (undoList.locked) return;
    // closeGroup returns how much the store logged. Zero is passed on to lock, so that a step
    // without any text change can be told from a real one.
    const int appended = closeGroup();
    undoList.lock(appended == 0);
}

// Both histories must have a step, as undo moves through the two of them together.
int qTextEditor::canUndo() { return undoList.canStepBack() && qTextStream::canUndo() ? 1 : 0; }
int qTextEditor::canRedo() { return undoList.canStepForward() && qTextStream::canRedo() ? 1 : 0; }

// ---- typing ------------------------------------------------------------------

int qTextEditor::typeChar(int code) {
    ensureCaretVisible();
    int row = 0, column = 0;
    getCaretPosition(row, column);
    // insertCharAt moves row and column by reference, and the caret follows only on success. A
    // refused key leaves the caret alone and beeps.
    if (insertCharAt(row, column, code)) placeCaret(row, column);
    else zApp::instance().beep();
    return 1;
}

int qTextEditor::insertCharAt(int& row, int& column, int code) {
    // Any code but 13 first removes the selection and goes on from its start. For the deleting
    // codes 14 and 8 that removal is the whole job.
    if (!selectionEmpty() && code != 13) {
        row = vSelStartRow;
        column = vSelStartColumn;
        deleteSelection();
        if (code == 14 || code == 8) return 1;
    }
    const int oldRows = rowCount();
    const int t = row < rowCount() ? foldList.viewLineToTextLine(row) : lineCount() + (row - rowCount());
    const int prefix = markPrefixLength(t);
    const int c0 = column;
    // This comes before any change to the text, so that a closed step does not take in the new
    // character. c0 keeps the starting column, which the cases below alter.
    checkUndoBreak(t, c0, code);
    // A folded header may not be edited, because its hidden lines would be affected unseen. Code
    // 13 only moves the caret and passes, as does a line break typed within the mark prefix. The
    // result is 1, so the message is not followed by a beep.
    if (code != 13 && !(code == 10 && column < prefix) && t < lineCount() && foldList.foldLengthAt(t)) {
        showMessage("Unfold block before editing");
        return 1;
    }
    // There is nothing to delete forward on an empty last row, so the key acts as a backspace
    // there.
    if (code == 14 && row >= rowCount() - 1 && lineLength(t) == 0) code = 8;
    switch (code) {
        case 14:
            if (!deleteChars(t, column, 1)) return 0;
            amendEdit(t, c0, t, c0);
            break;
        case 13:
            // Code 13 moves to the start of the next row without breaking the line, so no edit is
            // recorded. The row reached may be the one after the text, hence the fallback to
            // lineCount() for its prefix.
            if (row >= rowCount()) return 0;
            ++row;
            column = markPrefixLength(row < rowCount() ? foldList.viewLineToTextLine(row) : lineCount());
            clearSelection();
            break;
        case 10:
            // Only insert mode breaks the line. In overwrite mode the key just moves down, the way
            // code 13 does.
            if (isInsertMode()) {
                if (!newLineAt(row, column)) return 0;
                amendEdit(t, c0, foldList.viewLineToTextLine(row), column);
            } else {
                if (row >= rowCount()) return 0;
                ++row;
                column = markPrefixLength(row < rowCount() ? foldList.viewLineToTextLine(row) : lineCount());
                clearSelection();
                }
            break;
        case 9: {
            column = std::max(column, prefix);
            // With tabSize 4, column 5 goes to 8, and column 8, already on a stop, goes to 12.
            const int stop = (column / tabSize + 1) * tabSize;
            if (stop > maxLineLen) return 0;
            // Spaces are put in only when text stands to the right. In overwrite mode or past the
            // end of the line the tab merely moves the caret.
            if (isInsertMode() && column < lineLength(t)) {
                if (!insertChars(t, column, blankLine.data(), stop - column)) return 0;
            }
            column = stop;
            amendEdit(t, c0, t, stop);
            break;
        }
        case 8:
            // Below the last line there is no text to remove, so only the caret moves: left, or
            // from column 0 to the end of the row above.
            if (row >= rowCount()) {
                if (column > 0) {
                    --column;
                } else {
                    if (row == 0) return 0;
                    --row;
                    column = lineLength(foldList.viewLineToTextLine(row));
                }
                    break;
            }
            if (!backspaceAt(row, column)) return 0;
            // After a join the caret row may lie outside the rows that are left, so it is limited
            // to the last one, and to 0 in an empty text.
            amendEdit(t, c0, foldList.viewLineToTextLine(std::min(row, std::max(rowCount() - 1, 0))), column);
            break;
        default:
            // A space typed past the end of a line moves the caret without storing anything, which
            // keeps trailing blanks out of the text.
            if (code == 32 && column >= lineLength(t)) {
                if (column >= maxLineLen) return 0;
                ++column;
                    break;
            }
            // The control codes not handled above, and DEL (127), are refused.
            if (code < 32 || code == 127) return 0;
            // A character typed inside the mark prefix goes after it, so the marks stay whole. At
            // the end of the line overwrite mode inserts as well, having nothing to replace.
            column = std::max(column, prefix);
            if (isInsertMode() || column >= lineLength(t)) {
                if (!insertChar(t, column, char(code))) return 0;
            } else if (!overwriteChar(t, column, char(code))) {
                return 0;
            }
            ++column;
            amendEdit(t, c0, t, column);
            break;
    }
    // When the rows have shifted, everything below is repainted, starting a row above the caret:
    // after a line break at row 5 the caret is on row 6, and the shortened row 5 must be redrawn
    // too. Backspace starts one row higher still.
    if (updateScrollRange() != 0 || rowCount() != oldRows) {
        const int caretRow = row - firstLine();
        repaintRows(firstLine() + std::max(caretRow - (code == 8 ? 2 : 1), 0), -1);
    } else {
        repaintRows(row, row);
    }
    return 1;
}

int qTextEditor::backspaceAt(int& row, int& column) {
    const int t = foldList.viewLineToTextLine(row);
    const int prefix = markPrefixLength(t);
    // Past the end of the line there are only virtual blanks, so the caret steps left and the text
    // stays.
    if (column > lineLength(t)) {
        --column;
        return 1;
    }
    if (column > prefix) {
        --column;
        return deleteChars(t, column, 1);
    }
    // From here on the caret is at or inside the mark prefix, and the line can only be joined to
    // the one above. That is refused on the first row, when the column differs from the prefix
    // length above, and when the line above heads a fold, whose hidden lines lie between.
    if (row == 0) return 0;
    const int above = foldList.viewLineToTextLine(row - 1);
    if (column != markPrefixLength(above)) return 0;
    if (foldList.foldLengthAt(above)) return 0;
    // The length is taken before the join, because the seam between the two texts is where the
    // caret belongs afterwards.
    const int len = lineLength(above);
    if (!joinNextLine(above, len, prefix)) return 0;
    --row;
    column = len;
    return 1;
}

int qTextEditor::newLineAt(int& row, int& column) {
    const int t = foldList.viewLineToTextLine(row);
    // On the row after the text there is no line to split, so an empty one is appended. Otherwise
    // inserting character 10 splits the line at the column.
    if (t >= lineCount()) {
        if (!insertLine(lineCount(), nullptr, 0)) return 0;
    } else if (!insertChar(t, column, 10)) {
        return 0;
    }
    updateScrollRange();
    ++row;
    column = markPrefixLength(foldList.viewLineToTextLine(row));
    return 1;
}

// ---- editing commands --------------------------------------------------------

void qTextEditor::deleteSelection() {
    if (selectionEmpty()) return;
    setMouseCursor(qCursorWait);
    // The end of the selection is turned into a text line now, while its rows still exist. It
    // becomes the "before" place of the undo step.
    const int beforeLine = foldList.viewLineToTextLine(vSelEndRow), beforeColumn = vSelEndColumn;
    closeUndoStep();
    const int sr = vSelStartRow, sc = vSelStartColumn;
    // The caret moves to the start before the text goes, so it never stands on a removed line, and
    // its position then serves as the "after" place. Closing the step before and after makes the
    // deletion an undo step of its own.
    placeCaret(sr, sc);
    removeSelectedText();
    setSelectionView(0, 0, 0, 0);
    showCaret();
    updateScrollRange();
    repaintRows(sr - 1, -1);
    recordEdit(beforeLine, beforeColumn, caretLine, caretColumn);
    closeUndoStep();
    setMouseCursor(editable ? qCursorIBeam : qCursorReadOnly);
}

void qTextEditor::replaceSelection(const std::string& text) {
    if (selectionEmpty()) return;
    // The line the replacement lands on must hold it: otherwise the match
    // would go and nothing come in its place. Refused as a whole.
    {
        const int L = selStartLine, M = selEndLine;
        const int lenL = qTextStream::lineLength(L), sc = std::min(selStartColumn, lenL);
        // The result is what stands before the selection, the new text and what follows it.
        // Replacing columns 2 to 4 of a 6-character line with 3 characters gives 2 + 3 + 2 = 7.
        // Over several lines the tail comes from the last one. Columns past the end of a line are
        // cut to its length.
        const int tail = M == L ? lenL - std::min(selEndColumn, lenL)
                                : std::max(qTextStream::lineLength(M) - selEndColumn, 0);
        if (sc + int(text.size()) + tail > maxLineLen) {
            reportLineLimit();
            return;
        }
    }
    closeUndoStep();
    const int sr = vSelStartRow, sc = vSelStartColumn;
    const int endLine = foldList.viewLineToTextLine(vSelEndRow), endColumn = vSelEndColumn;
    const int oldRows = rowCount();
    removeSelectedText();
    const int line = foldList.viewLineToTextLine(sr);
    insertChars(line, sc, text.data(), int(text.size()));
    const int endCol = sc + int(text.size());
    // The new text is left selected with the caret at its end, so it can be seen and a forward
    // search goes on behind it.
    setSelectionView(sc, sr, endCol, sr);
    caretAtEnd = caretAtEndBefore = 1;
    placeCaret(sr, endCol);
    hideCaret();
    updateScrollRange();
    if (rowCount() != oldRows) repaintRows(sr, -1);
    else repaintRows(sr, sr);
    recordEdit(endLine, endColumn, caretLine, caretColumn);
    closeUndoStep();
}

void qTextEditor::deleteCaretLine() {
    if (!editable || busy || dragging) {
        zApp::instance().beep();
        return;
    }
    clearSelection();
    int row = 0, column = 0;
    getCaretPosition(row, column);
    // The row after the text holds no line to delete.
    if (row >= rowCount()) return;
    const int t = foldList.viewLineToTextLine(row);
    closeUndoStep();
    deleteLine(t);
    updateScrollRange();
    repaintRows(row - 1, -1);
    // The same row now shows the line that followed. After the last line was deleted it is the row
    // past the end, hence the limit. caretColumn below still holds the old column, as the caret
    // has not moved yet.
    const int now = foldList.viewLineToTextLine(std::min(row, rowCount()));
    recordEdit(t, caretColumn, now, markPrefixLength(now));
    closeUndoStep();
    // The caret keeps its window cell but is placed again, because another line now stands there.
    placeCaretAt(caretWinColumn, caretWinRow);
}

void qTextEditor::makeBlockAtCaret() {
    int line = caretLine, column = caretColumn;
    // makeBlock may move line and column, so the original place is kept for the undo step. The
    // plain editor's makeBlock returns 0 and ends in the beep.
    const int t = line, c = column;
    closeUndoStep();
    if (!makeBlock(line, column)) {
        zApp::instance().beep();
        return;
    }
    clearSelection();
    updateScrollRange();
    repaintAll();
    placeCaret(foldList.textLineToViewLine(line), column);
    recordEdit(t, c, line, column);
    closeUndoStep();
}

void qTextEditor::toggleFold() {
    clearSelection();
    toggleFold(caretLine, caretColumn);
}

void qTextEditor::toggleFold(int line, int column) {
    int t = line, c = column, count = 0;
    findBlockAt(t, c, count);
    if (count == 0) return;
    // findBlockAt has moved t and c to the head of the block. The caret goes there before the
    // lines are hidden, so it cannot be left on one that disappears.
    placeCaret(foldList.textLineToViewLine(t), c);
    if (foldList.foldLengthAt(t)) foldList.removeFold(t);
    else foldList.addFold(t, count);
    updateScrollRange();
    repaintAll();
}

void qTextEditor::goToStart() {
    clearSelection();
    placeCaret(0, 0);
}

void qTextEditor::goToEnd() {
    clearSelection();
    const int last = std::max(rowCount() - 1, 0);
    placeCaret(last, lineLength(foldList.viewLineToTextLine(last)));
}

void qTextEditor::clearAll() {
    // The call is qualified because clear() is overridden to come back here and would recurse.
    qTextStream::clear();
    foldList.init(10);
    undoList.reset();
    setSelectionView(0, 0, 0, 0);
    // Non-zero flags mean construction has not finished or has failed, so only the data is cleared
    // and the view is left alone.
    if (hasScroller() && !flags) {
        updateScrollRange();
        placeCaret(0, 0);
        repaintAll();
    }
}

// ---- undo and redo -----------------------------------------------------------

// The first Undo or Redo away from the step only brings its place back into
// view; inside a fold it cannot, and says so.
void qTextEditor::showStepPosition(int line, int column, int v1, int v2, const char* foldedMessage) {
    if (foldList.isInFold(line)) {
        // The line itself cannot be shown, so the caret goes to the visible row that stands for
        // it, on the last column of the mark prefix: a prefix of 3 gives column 2, none gives 0.
        showMessage(foldedMessage);
        const int row = foldList.textLineToViewLine(line);
        placeCaret(row, std::max(markPrefixLength(foldList.viewLineToTextLine(row)) - 1, 0));
        return;
    }
    // v1 and v2 are the first visible row and column stored with the step. The view is restored
    // before the caret is placed in it.
    scroller().scrollToLine(v1);
    scroller().scrollToColumn(v2);
    placeCaret(foldList.textLineToViewLine(line), column);
}

// After a step is replayed: the view follows the text; a caret row past the
// end means the lists no longer match the text, so they are dropped.
void qTextEditor::afterStepReplayed(int line, int column) {
    updateScrollRange();
    setMouseCursor(editable ? qCursorIBeam : qCursorReadOnly);
    onUndoStateChanged();
    int row = foldList.textLineToViewLine(line);
    // A row equal to rowCount() is still valid, being the one after the text.
    if (row > rowCount()) {
        undoList.reset();
        if (ops) ops->clear();
        row = rowCount();
    }
    repaintAll();
    placeCaret(row, column);
}

void qTextEditor::undo() {
    if (!canUndo()) return;
    clearSelection();
    int line = caretLine, column = caretColumn, v1 = 0, v2 = 0;
    // stepBack gets the caret's place and returns the step's place in the same variables. Zero
    // means the caret was elsewhere: the place is only shown, the text stays, and the next call
    // undoes.
    const int shown = undoList.stepBack(line, column, v1, v2);
    if (!shown) {
        showStepPosition(line, column, v1, v2, "Cannot Undo inside a folded block");
        return;
    }
    setMouseCursor(qCursorWait);
    // Typing may have left a group open in the store's log, and it has to be complete before the
    // store undoes it. The calls to the store are qualified, since undo() is virtual and would
    // come back here.
    closeUndoStep();
    qTextStream::undo();
    afterStepReplayed(line, column);
}

void qTextEditor::redo() {
    if (!canRedo()) return;
    clearSelection();
    int line = caretLine, column = caretColumn, v1 = 0, v2 = 0;
    const int moved = undoList.stepForward(line, column, v1, v2);
    if (!moved) {
        showStepPosition(line, column, v1, v2, "Cannot Redo inside a folded block");
        return;
    }
    setMouseCursor(qCursorWait);
    qTextStream::redo();
    afterStepReplayed(line, column);
}

// ---- find and replace --------------------------------------------------------

int qTextEditor::findInText(const std::string& pattern, int wholeWord, int matchCase, int backward, int& line,
                            int& column) {
    const int n = int(pattern.size());
    if (n == 0 || lineCount() == 0) return 0;
    std::string pat = pattern;
    // Without case matching the pattern is raised once here and the text character by character in
    // matchesAt. The casts matter: toupper is not defined for negative values.
    if (!matchCase)
        for (char& ch : pat) ch = char(std::toupper(uint8_t(ch)));
    int l = line, c = column;
    // A start below the text becomes the end of the last line, as c is cut to the line's length
    // further down. Searching backward then still covers that line.
    if (l >= lineCount()) {
        l = lineCount() - 1;
        c = maxLineLen;
    }
    if (l < 0) {
        l = 0;
        c = 0;
    }
    // Folded headers are searched whole: the store's true lengths, not the
    // lengths the view shows.
    c = std::min(c, qTextStream::lineLength(l));
    auto matchesAt = [&](const char* p, int len, int at) {
        for (int k = 0; k < n; ++k) {
            char ch = p[at + k];
            if (!matchCase) ch = char(std::toupper(uint8_t(ch)));
            if (ch != pat[size_t(k)]) return false;
        }
        // The match must not touch a word character on either side: "cat" is found in "a cat." but
        // not in "cat1". The edges of the line count as boundaries.
        if (wholeWord) {
            if (at > 0 && isWordChar(uint8_t(p[at - 1]))) return false;
            if (at + n < len && isWordChar(uint8_t(p[at + n]))) return false;
        }
        return true;
    };
    bool first = true;
    for (; backward ? l >= 0 : l < lineCount(); backward ? --l : ++l) {
        const int len = qTextStream::lineLength(l);
        const char* p = len > 0 ? charPtr(l, 0) : nullptr;
        if (p && len >= n) {
            if (!backward) {
                for (int at = first ? c : 0; at <= len - n; ++at)
                    if (matchesAt(p, len, at)) {
                        line = l;
                        column = at;
                        return 1;
                    }
            } else {
                // A backward match must end at or before the start column. From column 10 a
                // 3-character pattern is tried at 7 first. The next search from 7 starts at 4, so
                // matches do not overlap.
                for (int at = first ? c - n : len - n; at >= 0; --at)
                    if (matchesAt(p, len, at)) {
                        line = l;
                        column = at;
                        return 1;
                    }
            }
        }
        // The start column limits only the first line; later ones are searched whole. The search
        // stops at the end of the text and does not wrap round.
        first = false;
    }
    return 0;
}

void qTextEditor::keepClearOfDialog(const zRect& dialog, int row, int startColumn, int endColumn) {
    // The dialog's rectangle, widened by half a line and a character, in
    // cells relative to the view.
    const zRect d{dialog.left, dialog.top - lineHeight / 2, dialog.right + charWidth, dialog.bottom + lineHeight / 2};
    const int top = firstLine(), left = firstColumn();
    const int dTop = std::max((d.top - textTop) / lineHeight, 0), dBottom = (d.bottom - textTop) / lineHeight;
    const int dLeft = std::max((d.left - textLeft) / charWidth, 0), dRight = (d.right - textLeft) / charWidth;
    const int wr = row - top, ws = startColumn - left, we = endColumn - left;
    // A match that lies clear of the dialog needs no scrolling.
    if (wr < dTop || wr > dBottom || we < dLeft || ws > dRight) return;
    qPaneScroller& s = scroller();
    if (dTop > firstVisRow) s.scrollToLine(row);
    else if (dBottom + 1 < rowLimit - 1) s.scrollToLine(std::max(row - (dBottom + 1), 0));
    else if (endColumn - startColumn < dLeft) s.scrollToColumn(std::max(endColumn - dLeft, 0));
    else if (endColumn - startColumn < columnLimit - dRight - 1) s.scrollToColumn(std::max(startColumn - dRight - 1, 0));
    else {
        s.scrollToLine(row);
        s.scrollToColumn(startColumn);
    }
}

int qTextEditor::find(const std::string& pattern, int wholeWord, int matchCase, int backward,
                      const zRect* dialogRect) {
    int line = caretLine, column = caretColumn;
    if (!findInText(pattern, wholeWord, matchCase, backward, line, column)) return 0;
    // The old selection is dropped only after a match was found. Unfolding comes before the view
    // row is computed, as hidden lines change the row numbers.
    clearSelection();
    unfoldToShow(line);
    const int row = foldList.textLineToViewLine(line);
    scrollRowToMiddle(row);
    const int end = column + int(pattern.size());
    if (!backward) {
        placeCaret(row, column);
        // An empty selection is planted at one end of the match and the caret put at the other;
        // extendSelectionToCaret then spans the two. The caret ends up on the side the search is
        // heading for, so repeating the search does not find the same match.
        setSelectionView(column, row, column, row);
        caretAtEnd = caretAtEndBefore = 1;
        placeCaret(row, end);
    } else {
        placeCaret(row, end);
        setSelectionView(end, row, end, row);
        caretAtEnd = caretAtEndBefore = 0;
        placeCaret(row, column);
    }
    if (dialogRect) {
        keepClearOfDialog(*dialogRect, row, column, end);
        placeCaret(row, backward ? column : end);
    }
    extendSelectionToCaret();
    return 1;
}

int qTextEditor::replace(const std::string& pattern, const std::string& replacement, int wholeWord, int matchCase,
                         int backward) {
    int line = caretLine, column = caretColumn;
    rep.startLine = line;
    rep.startColumn = column;
    if (!findInText(pattern, wholeWord, matchCase, backward, line, column)) return 0;
    // No text is changed here. The step is closed so that all replacements made later by
    // replaceNext gather in one group, undone at once.
    closeUndoStep();
    rep.pattern = pattern;
    rep.replacement = replacement;
    rep.wholeWord = wholeWord;
    rep.matchCase = matchCase;
    rep.backward = backward;
    rep.line = line;
    rep.column = column;
    rep.nextJumpLine = line;
    // The view follows in jumps of a twentieth of the text: 50 rows for 1000, and at least 1.
    // Backward the step is negative.
    rep.jumpStep = std::max(rowCount() / 20, 1) * (backward ? -1 : 1);
    clearSelection();
    replaceAllActive = 1;
    setIdleTask(true);
    return 1;
}

int qTextEditor::replaceNext() {
    int line = rep.line, column = rep.column;
    const int n = int(rep.pattern.size()), m = int(rep.replacement.size());
    // Each call handles one match and returns 1. Once none is left, the code below ends the run
    // and returns 0.
    if (findInText(rep.pattern, rep.wholeWord, rep.matchCase, rep.backward, line, column)) {
        // Forward, the search goes on after the replacement (or after a
        // match left as it was); backward, from the match's start, so that
        // the next match ends before it.
        if (qTextStream::lineLength(line) - n + m <= maxLineLen) {
            // The new length is checked before anything is deleted, so a match is not lost for
            // want of room. Replacing 3 characters by 5 in a line of 100 needs 102.
            deleteChars(line, column, n);
            if (m > 0) insertChars(line, column, rep.replacement.data(), m);
            rep.column = rep.backward ? column : column + m;
        } else {
            rep.column = rep.backward ? column : column + n;
        }
        rep.line = line;
        const bool reached = rep.backward ? line <= rep.nextJumpLine : line >= rep.nextJumpLine;
        if (reached) {
            const int row = foldList.textLineToViewLine(line);
            deferUpdate_ = true;
            placeCaret(row, 0);
            deferUpdate_ = false;
            const int nextRow = std::clamp(row + rep.jumpStep, 0, std::max(rowCount() - 1, 0));
            rep.nextJumpLine = foldList.viewLineToTextLine(nextRow);
            // When the clamp leaves the row where it is, the view is at the end of its way. The
            // jump line is then set outside the text, at -1 or lineCount(), so that no match
            // reaches it.
            if (nextRow == row) rep.nextJumpLine = rep.backward ? -1 : lineCount();
        }
        return 1;
    }
    repaintAll();
    int row, col;
    // If the last match is hidden in a fold, the caret goes to the start of the row below the
    // fold.
    if (foldList.isInFold(rep.line)) {
        row = foldList.textLineToViewLine(rep.line) + 1;
        col = 0;
    } else {
        row = foldList.textLineToViewLine(rep.line);
        col = rep.column;
    }
    replaceAllActive = 0;
    // The idle task also serves automatic scrolling and keeps running if that is on.
    setIdleTask(autoScrollOn != 0);
    placeCaret(row, col);
    // One step covers the whole run, from the caret's place when replace was called to where it
    // stands now.
    recordEdit(rep.startLine, rep.startColumn, caretLine, caretColumn);
    closeUndoStep();
    return 0;
}

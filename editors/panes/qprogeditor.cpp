// qProgEditor: construction, the hooks the text model and the text editor
// call, the current block and the selection confined to it, the mark-aware
// editing keys, fold-aware undo and redo, the stored forms, keywords, help
// and inspection, breakpoints and the line markers. Painting is in
// qprogeditor_paint.cpp, the clipboard in qprogeditor_clip.cpp.
#include "editors/panes/qprogeditor.h"

#include <algorithm>
#include <cstring>

#include "compiler/qcompile.h"
#include "editors/qkeywordrecogniser.h"
#include "editors/qprogmodel_impl.h"
#include "foundation/qstream.h"
#include "interp/qexfunction.h"
#include "interp/qexmodule.h"
#include "platform/qt/zapp.h"

// Compiles the template's member bodies, which come from qprogmodel_impl.h, for this editor's base
// in this source file.
template class qProgModel<qTextEditor>;

// Built on the first call and shared from then on. The constructor reads it, so a later change
// reaches an editor that already exists through applyOptions().
qEditorOptions& qProgEditor::options() {
    static qEditorOptions o;
    return o;
}

namespace {
// Answers the insert-mode calls of editors built without a program. It is a single static, so
// those editors share one insert state.
qProgramSite& quietSite() {
    static qProgramSite site;
    return site;
}
}  // namespace

qProgEditor::qProgEditor(zWindow* parent, qProgramSite* site, int maxLinesArg, int maxLineLengthArg, int plainText)
    : Model(plainText != 0, parent, maxLinesArg, maxLineLengthArg, options().screenFont, options().keywordFont),
      program(site) {
    if (plainText) marginActive = 0;
    applyColours();
    computeMarkWidths();
    // A setting of 0 or less still gives 1, so the list never gets a highest index below 1.
    undoList.highestIndex = std::max(options().undoLevels, 1);
    rewindSource();
    // The editor starts with one empty line. It goes in while recording is suspended, so that undo
    // cannot take it away.
    suspendRecording();
    qTextStream::insertLine(0, "", 0);
    resumeRecording();
    if (!plainText) helpFile = "tavoret.hlp";
    setCurrentBlock(0, 0);
    if (!flags) {
        updateScrollRange();
        placeCaret(0, 0);
    }
}

qProgEditor::~qProgEditor() = default;

std::string qProgEditor::lineText(int line) {
    int length = 0;
    const char* p = Model::lineText(line, length);
    return std::string(p, size_t(std::max(length, 0)));
}

// ---- hooks of the text model -------------------------------------------------

int qProgEditor::lineInFold(int line) {
    return line >= 0 && line < lineCount() && (foldList.isInFold(line) || foldList.foldLengthAt(line)) ? 1 : 0;
}

int qProgEditor::isFoldHeader(int line) { return line >= 0 && foldList.foldLengthAt(line) ? 1 : 0; }

int qProgEditor::lineAfterRowOf(int line) {
    const int row = foldList.textLineToViewLine(line);
    return row + 1 < rowCount() ? foldList.viewLineToTextLine(row + 1) : lineCount();
}

// Compares each fold with the text as it is now. The header must still open a block, and the block
// found there must start on that line with the stored length. Returns 1 when at least one fold was
// dropped and the view was rebuilt.
int qProgEditor::dropStaleFolds() {
    if (plainMode() || foldList.foldCount == 0) return 0;
    bool dropped = false;
    // From the last fold to the first, so that a removal does not shift the entries still to be
    // visited.
    for (int i = foldList.foldCount - 1; i >= 0; --i) {
        const int h = foldList.folds[i].first, n = foldList.folds[i].second;
        // Marks are two characters wide, so the innermost one starts two columns before the text.
        // With a prefix of 4 the search starts at column 2 and the character tested is at column
        // 3.
        int line = h, column = std::max(markPrefixLength(h) - 2, 0), count = 0;
        const int p = markPrefixLength(h);
        const bool opens = p >= 2 && rawChar(h, p - 1) == BLOCK_BEGIN;
        if (opens) findBlockAt(line, column, count);
        if (!opens || line != h || count != n || h + n >= lineCount()) {
            foldList.removeFold(h);
            dropped = true;
        }
    }
    if (!dropped) return 0;
    // The caret keeps its text line; its row may have moved.
    updateScrollRange();
    placeCaret(foldList.textLineToViewLine(std::min(caretLine, lineCount())), caretColumn);
    repaintAll();
    return 1;
}

void qProgEditor::blockMessage(const char* text) { showMessage(text); }

void qProgEditor::blocksChanged() { repaintAll(); }

// Answers 1 whether or not there was a block to toggle.
int qProgEditor::toggleBlockAt(int line, int column) {
    toggleBlockStep(line, column);
    return 1;
}

void qProgEditor::toggleBlockAtCaret() { toggleBlockStep(caretLine, caretColumn); }

// Enabling or disabling a block from the keys is an undo step of its own.
void qProgEditor::toggleBlockStep(int line, int column) {
    if (plainMode()) return;
    // Closing first keeps the toggle apart from typing still open in the current step; the second
    // close keeps later typing out of it. Nothing is recorded when no block changed state.
    closeUndoStep();
    if (toggleBlockEnabled(line, column)) {
        repaintAll();
        recordEdit(line, column, line, column);
        closeUndoStep();
    }
}

// ---- line lengths and stored forms -------------------------------------------

int qProgEditor::visibleLineLength(int line) {
    // A folded header ends at its marks for the caret, the selection and the word searches, so
    // none of them reaches text the fold does not show.
    if (!plainMode() && line >= 0 && line < lineCount() && foldList.foldCount > 0 && foldList.foldLengthAt(line))
        return markPrefixLength(line);
    return qTextStream::lineLength(line);
}

int qProgEditor::readCompactText(qFileStream& stream) {
    if (plainMode() || stream.error) return 0;
    // The leading :: picks the free function; without it the name would find this member. The
    // scroll range is updated whatever the result, since a failed read may already have changed
    // the lines.
    const int r = ::readCompactText(*this, stream);
    updateScrollRange();
    return r;
}

int qProgEditor::writeCompactText(qFileStream& stream) {
    if (plainMode() || stream.error) return 0;
    return ::writeCompactText(*this, stream);
}

int qProgEditor::readTextFile(qFileStream& stream) {
    if (!qTextStream::readTextFile(stream)) return 0;
    updateScrollRange();
    return 1;
}

// Writes the stored lines, not the visible rows, so folded text is written in full. Each line gets
// a newline, the last one too, and the loop stops at the first stream error.
int qProgEditor::writeTextFile(qFileStream& stream) {
    if (stream.error) return 0;
    for (int i = 0; i < lineCount() && !stream.error; ++i) {
        int length = 0;
        const char* p = Model::lineText(i, length);
        if (length > 0) stream.writeRaw(p, size_t(length));
        stream.writeChar('\n');
    }
    if (stream.error) return 0;
    // Reached only after a complete write. A failed one leaves markA at its earlier undo position.
    undoList.markA = undoList.current;
    onUndoStateChanged();
    return 1;
}

// ---- insert mode, status -----------------------------------------------------

int qProgEditor::isInsertMode() { return program ? program->insertMode() : quietSite().insertMode(); }

// The base editor switches first, then the site is told, with the flag reduced to 0 or 1.
// isInsertMode() asks that same site, so the two must keep using the same choice between program
// and quietSite().
void qProgEditor::setInsertMode(int flag) {
    qTextEditor::setInsertMode(flag);
    (program ? *program : quietSite()).applyInsertMode(flag ? 1 : 0);
}

void qProgEditor::updateStatus() {
    // Only the pane with the focus reports, so that editors do not overwrite each other's
    // position. Positions count from 0 inside and from 1 on display: row 0, column 0 is reported
    // as 1, 1.
    if (!paneHasFocus() || !program) return;
    int row = 0, column = 0;
    getCaretPosition(row, column);
    row = std::clamp(row, 0, std::max(rowCount(), 0));
    column = std::clamp(column, 0, maxLineLen);
    program->setLineColumn(row + 1, column + 1);
    program->setStatusMessage("Editor");
}

// ---- the current block and the selection -------------------------------------

void qProgEditor::setCurrentBlock(int column, int line) {
    int depth = 0, first = 0, last = 0;
    currentBlockAt(column, line, depth, first, last);
    // Outside any block the range becomes 0 to maxLines, so the limits in setSelection() have no
    // effect on lines of the text.
    if (depth <= 0) {
        blockDepth = 0;
        blockFirstLine = 0;
        blockLastLine = maxLines;
        return;
    }
    blockDepth = depth;
    blockFirstLine = first;
    blockLastLine = last;
}

// Takes column and line of the start (a, b) and of the end (c, d), in text lines. A non-empty
// selection is first held to the current block, then moved off hidden lines and block marks, and
// only then handed to the base. The later steps rely on the earlier ones having settled b and d.
void qProgEditor::setSelection(int a, int b, int c, int d) {
    if (plainMode()) {
        qTextEditor::setSelection(a, b, c, d);
        return;
    }
    // An empty selection chooses the current block; the non-empty ones that follow are confined to
    // it.
    if (a == c && b == d) {
        setCurrentBlock(a, b);
        qTextEditor::setSelection(a, b, c, d);
        return;
    }
    if (b < blockFirstLine) {
        a = 0;
        b = blockFirstLine;
    }
    if (d > blockLastLine) {
        c = 0;
        d = blockLastLine + 1;
    }
    if (b < lineCount() && a > visibleLineLength(b)) {
        // Past the end of the start row: the selection starts on the next
        // row, after the fold when the row is a folded header (not on a line
        // it hides).
        a = 0;
        b = lineAfterRowOf(b);
    }
    // An end on a line hidden in a fold: the start stops after the fold, the
    // end takes the fold whole.
    auto hidden = [this](int line) {
        return line < lineCount() && foldList.foldCount > 0 && foldList.isInFold(line) && !foldList.foldLengthAt(line);
    };
    if (hidden(b)) {
        a = 0;
        b = lineAfterRowOf(b);
    }
    if (hidden(d)) {
        c = 0;
        d = lineAfterRowOf(d);
    }
    // An end at or left of the block's own columns takes nothing from that line, so it falls back
    // to column 0. When the start is on the same line it goes to 0 as well, which leaves the
    // selection empty.
    if (c <= blockDepth) {
        c = 0;
        if (d == b) a = 0;
    }
    if (b > d) {
        qTextEditor::setSelection(a, b, a, b);
        return;
    }
    if (d < lineCount() && foldList.foldLengthAt(d) && c >= markPrefixLength(d)) {
        // A selection ending on a folded header takes in the whole fold and
        // ends at the start of the row after it; a caret standing where the
        // header's text begins moves one column on, into the header taken.
        const int p = markPrefixLength(d);
        const int m = foldList.textLineToViewLine(d);
        d = m + 1 < rowCount() ? foldList.viewLineToTextLine(m + 1) : lineCount();
        c = 0;
        int caretRow = 0, caretCol = 0;
        getCaretPosition(caretRow, caretCol);
        if (caretRow == m && caretCol == p) placeCaret(m, p + 1);
    }
    qTextEditor::setSelection(a, b, c, d);
}

void qProgEditor::getSelectedColumns(int line, int& first, int& end) {
    if (plainMode()) {
        qTextEditor::getSelectedColumns(line, first, end);
        return;
    }
    first = end = blockDepth;
    if (!selectionEmpty() && selStartLine <= line && line <= selEndLine && line < lineCount()) {
        if (line == selStartLine && blockDepth < selStartColumn) first = selStartColumn;
        end = line == selEndLine ? selEndColumn : trueLength(line) + 1;
    }
    // A selection that ends left of the block's columns would give a reversed range; it becomes
    // empty instead.
    if (end < first) first = end;
}

// ---- block editing from the keys ---------------------------------------------

int qProgEditor::makeBlock(int& line, int& column) {
    if (plainMode()) return 0;
    if (!selectionEmpty()) return makeBlockAroundSelection(line, column);
    return Model::makeBlockAtCaret(line, column);
}

int qProgEditor::makeBlockAroundSelection(int& line, int& column) {
    if (plainMode() || selectionEmpty()) return 0;
    const int s = selStartLine;
    int e = selEndLine;
    if (selEndColumn == 0) --e;
    e = std::min(e, lineCount() - 1);
    if (e < s) return 0;
    return makeBlockOverLines(s, e, blockDepth, line, column);
}

// Deletes the selection without leaving half a block behind. A selection wholly inside one line's
// marks removes blocks and leaves the text; any other is trimmed around the marks of its first and
// last lines before deleteRange() runs.
void qProgEditor::removeSelectedText() {
    if (plainMode()) {
        qTextEditor::removeSelectedText();
        return;
    }
    if (selectionEmpty()) return;
    const int L = selStartLine, M = selEndLine;
    int s = selStartColumn, t = selEndColumn;
    int f = 0, g = 0;
    getSelectedColumns(L, f, g);
    const int h = markPrefixLength(L);
    if (L == M && f < h && g <= h) {
        // Marks only: the selected columns go, right to left.
        int last = g - 1;
        const char lastChar = rawChar(L, last);
        // A value below BLOCK_MID is the first half of a mark, so the selection ends in the middle
        // of it. Such a block is not removed; if it was disabled it is enabled, and the removal
        // starts with the mark to its left.
        if (lastChar < BLOCK_MID) {
            if (lastChar == BLOCK_OFF) toggleBlockEnabled(L, last);
            --last;
        }
        int leftmost = -1;
        // Here c stands on the second half of a mark. Going right to left keeps the columns still
        // to be visited in place: with columns 0 to 4 selected, the mark at 2 goes first, then the
        // one at 0.
        for (int c = last; c >= f; c -= 2) {
            const int first = (rawChar(L, c) >= BLOCK_MID) ? c - 1 : c;
            if (first < 0) break;
            removeBlock(L, first);
            leftmost = first;
            c = first + 1;
        }
        setSelectionView(0, 0, 0, 0);
        if (leftmost >= 0) placeCaret(foldList.textLineToViewLine(L), leftmost);
        return;
    }
    // Decides whether the first line's marks go. With 4 columns of marks and a line length of 10,
    // a range up to 11 includes the line break and takes the line from column 0; a range up to 7
    // starts at 4 and keeps the marks.
    if (f <= h) {
        if (g > trueLength(L)) s = 0;
        else if (g > h) s = h;
        else s = t = 0;
    }
    // An end inside the last line's marks moves to column 0, so those marks stay whole.
    if (M != L && t <= markPrefixLength(M)) t = 0;
    int m = M;
    if (h > 0 && f == h) {
        const char mark = rawChar(L, h - 1);
        if (mark == BLOCK_BEGIN || mark == BLOCK_ONE) {
            if (markPrefixLength(M) < h) {
                m = M - 1;
                t = trueLength(m);
            } else if (markPrefixLength(M + 1) < h && t > trueLength(M)) {
                t = trueLength(M);
            }
        }
    }
    // The trimming can leave nothing to delete; then only the selection is cleared.
    if (m < L || (m == L && t <= s)) {
        setSelectionView(0, 0, 0, 0);
        return;
    }
    // Valid only during deleteRange(): the first line the range takes from its start. That is L
    // when the deletion begins at column 0, otherwise L + 1, because the beginning of L remains.
    // It is -1 at other times.
    rangeDeletedFrom_ = s > 0 ? L + 1 : L;
    deleteRange(L, s, m, t);
    rangeDeletedFrom_ = -1;
    setSelectionView(0, 0, 0, 0);
}

// Backspace inside the marks does nothing and returns 0. At the first text column and beyond, the
// base editor handles it.
int qProgEditor::backspaceAt(int& row, int& column) {
    if (!plainMode() && row < rowCount()) {
        const int t = foldList.viewLineToTextLine(row);
        if (column < markPrefixLength(t)) return 0;
    }
    return qTextEditor::backspaceAt(row, column);
}

int qProgEditor::newLineAt(int& row, int& column) {
    if (!plainMode() && row < rowCount()) {
        const int t = foldList.viewLineToTextLine(row);
        if (column < markPrefixLength(t)) {
            // Setting the low bit gives the second half of the mark under the caret: columns 2 and
            // 3 both read column 3. On a folded header a new line is allowed only at a mark that
            // opens a block.
            if (foldList.foldLengthAt(t) && rawChar(t, column | 1) != BLOCK_BEGIN && rawChar(t, column | 1) != BLOCK_ONE) {
                showMessage("Unfold block before editing");
                return 0;
            }
            // Works on copies, so the caller's row and column stay unchanged when newLineOnMark()
            // fails. The row is worked out again afterwards because the caret's text line may be
            // another one.
            int line = t, c = column;
            if (!newLineOnMark(line, c)) return 0;
            updateScrollRange();
            repaintAll();
            row = foldList.textLineToViewLine(line);
            column = c;
            return 1;
        }
    }
    return qTextEditor::newLineAt(row, column);
}

int qProgEditor::insertCharAt(int& row, int& column, int code) {
    if (!plainMode() && selectionEmpty() && row < rowCount()) {
        const int t = foldList.viewLineToTextLine(row);
        const int p = markPrefixLength(t);
        if (code == 14) {
            if (column < p && rawChar(t, column) == BLOCK_OFF) {
                toggleBlockStep(t, column);
                return 1;
            }
            if (column >= p && p > 0 && trueLength(t) == p && rawChar(t, p - 1) == BLOCK_END) code = 8;
        } else if (code == '`' && column < p) {
            toggleBlockStep(t, column);
            return 1;
        }
    }
    return qTextEditor::insertCharAt(row, column, code);
}

// ---- undo and redo that respect folds ----------------------------------------

bool qProgEditor::stepTouchesFold(bool forward) {
    if (plainMode() || foldList.foldCount == 0) return false;
    const qOpPosList& u = undoList;
    if (forward ? !u.canStepForward() : !u.canStepBack()) return false;
    // Undo would replay the current entry, redo the one after it. The entries form a ring: with
    // highestIndex 25 and current 25, redo looks at slot 0.
    const int slot = forward ? (u.current >= u.highestIndex ? 0 : u.current + 1) : u.current;
    const qOpPosEntry& e = const_cast<qOpPosList&>(u).entries[uint32_t(slot)];
    const int a = std::max(std::min(e.beforeLine, e.afterLine), 0);
    const int b = std::min(std::max(e.beforeLine, e.afterLine), lineCount() - 1);
    for (int l = a; l <= b; ++l)
        if (foldList.isInFold(l) || foldList.foldLengthAt(l)) return true;
    return false;
}

// The test comes before any change, so a refused undo leaves the text and the undo position as
// they were and only drops the selection.
void qProgEditor::undo() {
    if (canUndo() && stepTouchesFold(false)) {
        clearSelection();
        showMessage("Cannot Undo inside a folded block");
        return;
    }
    qTextEditor::undo();
}

void qProgEditor::redo() {
    if (canRedo() && stepTouchesFold(true)) {
        clearSelection();
        showMessage("Cannot Redo inside a folded block");
        return;
    }
    qTextEditor::redo();
}

// ---- line bookkeeping ----------------------------------------------------------

void qProgEditor::lineInserted(int line) {
    // Breakpoints and the compiled module's errors are kept by line number, so they must move with
    // the text. The base hook runs in plain mode too.
    if (!plainMode()) {
        breakpoints.lineInserted(line);
        if (program && compiledModule && compiledModule->module)
            program->shiftErrors(compiledModule->module, line, qLineShift::Inserted);
    }
    qTextEditor::lineInserted(line);
}

void qProgEditor::lineDeleted(int line) {
    if (!plainMode()) {
        breakpoints.lineDeleted(line);
        if (program && compiledModule && compiledModule->module)
            program->shiftErrors(compiledModule->module, line, qLineShift::Deleted);
    }
    qTextEditor::lineDeleted(line);
}

// Breakpoints move as for an insertion, while errors get a shift kind of their own. The folds are
// moved here directly; the base editor's insertion hook is not called.
void qProgEditor::lineRestored(int line) {
    if (!plainMode()) {
        breakpoints.lineInserted(line);
        if (program && compiledModule && compiledModule->module)
            program->shiftErrors(compiledModule->module, line, qLineShift::Restored);
    }
    foldList.shiftFoldsFrom(line, 1);
}

// ---- keywords and highlighting -------------------------------------------------

int qProgEditor::recogniseKeyword(int line, int column, int available) {
    if (plainMode() || line < 0 || line >= lineCount() || available <= 0) return 0;
    int length = 0;
    const char* p = Model::lineText(line, length);
    if (column < 0 || column >= length) return 0;
    // Returns the keyword's length, 0 for none. The recogniser is given no more than what is left
    // of the line.
    return ::recogniseKeyword(p + column, std::min(available, length - column));
}

int qProgEditor::isCommentStart(const char* text, int remaining) {
    return !plainMode() && text && remaining > 0 && *text == '`' ? 1 : 0;
}

int qProgEditor::isFoldHeaderOrComment(const char* text, int remaining) {
    if (plainMode() || !text || remaining <= 0) return 0;
    if (*text == BLOCK_OFF) return 1;
    return remaining > 1 && text[0] == '`' && text[1] == '`' ? 1 : 0;
}

int qProgEditor::isStringStart(const char* text, int remaining) {
    return !plainMode() && text && remaining > 0 && *text == '"' ? 1 : 0;
}

// The text pointer must stand at the given column of its line, because the character before it is
// read when the column is above 0. A one-character match right after a dot is not a keyword.
int qProgEditor::isKeywordAt(const char* text, int column, int lineLength) {
    if (plainMode() || !text || lineLength - column <= 0) return 0;
    const int k = ::recogniseKeyword(text, lineLength - column);
    if (k == 0) return 0;
    if (k == 1 && column > 0 && text[-1] == '.') return 0;
    return 1;
}

// ---- help and inspection -------------------------------------------------------

void qProgEditor::helpOnKeyword(int line, int column) {
    if (plainMode() || line < 0 || line >= lineCount()) return;
    int length = 0;
    const char* p = Model::lineText(line, length);
    const int visible = visibleLineLength(line);
    // Starts no further than the visible end, then goes back over letters and digits to the start
    // of the word. For a word in columns 2 to 6, position 5 or 7 both lead to column 2.
    int start = std::min(column, visible);
    while (start > 0) {
        const char ch = p[start - 1];
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))) break;
        --start;
    }
    if (start >= visible) return;
    const int k = ::recogniseKeyword(p + start, visible - start);
    if (k <= 0 || k > qMaxKeywordLength) return;
    if (program) program->showKeywordHelp(std::string(p + start, size_t(k)));
}

int qProgEditor::helpAtCaret() {
    if (plainMode()) return 0;
    if (!isKeywordAtPosition(caretLine, caretColumn)) return 0;
    helpOnKeyword(caretLine, caretColumn);
    return 1;
}

void qProgEditor::inspectWordAt(int line, int column) {
    if (plainMode() || !program) return;
    int length = 0;
    const char* p = line >= 0 && line < lineCount() ? Model::lineText(line, length) : "";
    const int visible = line >= 0 && line < lineCount() ? visibleLineLength(line) : 0;
    std::string name;
    // The name the position touches: the one under it or, with none there,
    // the one that ends just before it (where a click at a name's end, End
    // or typing leaves the caret).
    if (column > 0 && column - 1 < visible && !(column < visible && isWordChar(uint8_t(p[column]))) &&
        isWordChar(uint8_t(p[column - 1])))
        --column;
    if (column >= 0 && column < visible && isWordChar(uint8_t(p[column]))) {
        // A percent sign can only begin a name: the search back stops on it and the search forward
        // stops before it. In "a%b", starting from the first letter gives just "a".
        int start = column;
        while (start > 0 && p[start] != '%' && isWordChar(uint8_t(p[start - 1]))) --start;
        // On a number nothing opens, not even the inspector of the surrounding function.
        if (p[start] >= '0' && p[start] <= '9') return;
        int end = column + 1;
        while (end < visible && isWordChar(uint8_t(p[end])) && p[end] != '%') ++end;
        if (isWordChar(uint8_t(p[start]))) name.assign(p + start, size_t(end - start));
        if (name == "%") name.clear();
    }
    // With no name at the position, the inspector opens on the function that holds the line, if
    // there is one.
    if (name.empty()) {
        if (qExFunction* f = functionAtLine(line)) {
            program->openInspector(f, nullptr);
            // The function is looked up again and f is not reused, because a recompile may have
            // replaced the module's functions.
            if (program->confirmRecompile()) program->openInspector(functionAtLine(line), nullptr);
        }
        return;
    }
    program->openInspector(functionAtLine(line), name.c_str());
    if (program->confirmRecompile()) program->openInspector(functionAtLine(line), name.c_str());
}

void qProgEditor::inspectAtCaret() { inspectWordAt(caretLine, caretColumn); }

// Tries a keyword at the position, then, if no word character is there, a keyword ending just
// before it. What remains goes to inspectWordAt(), so a keyword brings help before an inspector is
// considered.
void qProgEditor::actOnWordAt(int line, int column) {
    if (plainMode()) return;
    if (isKeywordAtPosition(line, column)) {
        helpOnKeyword(line, column);
        return;
    }
    if (!isWordCharAt(line, column) && column > 0) {
        if (isKeywordAtPosition(line, column - 1)) {
            helpOnKeyword(line, column - 1);
            return;
        }
        if (isWordCharAt(line, column - 1)) --column;
    }
    inspectWordAt(line, column);
}

namespace {
// The text lines the line instructions of a function carry, in order.
void lineOpsOf(qExFunction& f, std::vector<int32_t>& out) {
    for (qExOpArray* chunk = f.code.first; chunk; chunk = chunk->next)
        for (int i = 0; i < chunk->count; ++i) {
            const qExOp* op = chunk->opAt(i);
            if (op->opcode == OP_LINE_ALT || op->opcode == OP_LINE) out.push_back(op->operand);
        }
}

// True for a function with compiled code or a library entry point, provided its first code chunk
// is not empty.
bool hasCode(const qExFunction* f) {
    return f && (f->hasCode || f->dllFunc.entry) && f->code.first && f->code.first->count > 0;
}
}  // namespace

qExFunction* qProgEditor::functionAtLine(int line) {
    if (!compiledModule || !compiledModule->exModule) return nullptr;
    qExModule& m = *compiledModule->exModule;
    qExFunction* result = m.main();
    if (line >= lineCount()) return result;
    std::vector<int32_t> ops;
    for (int k = 1; k < m.functionCount; ++k) {
        qExFunction* f = m.functions[k];
        if (!hasCode(f)) continue;
        ops.clear();
        lineOpsOf(*f, ops);
        bool before = false;
        for (int32_t L : ops) {
            if (L < line) {
                before = true;
                continue;
            }
            if (L == line || before) return f;
            break;
        }
    }
    return result;
}

// ---- breakpoints ----------------------------------------------------------------

int qProgEditor::toggleBreakpoint() {
    if (plainMode() || caretLine >= lineCount()) return 0;
    if (!breakpoints.toggle(caretLine)) return 0;
    // Binding compares breakpoints with the line numbers in the compiled module, so it is done at
    // once only while the undo position equals markB.
    if (undoList.markB == undoList.current) bindBreakpoints();
    repaintRows(foldList.textLineToViewLine(caretLine), foldList.textLineToViewLine(caretLine));
    return 1;
}

void qProgEditor::toggleBreakpointAtCaret(int) {
    if (!plainMode()) toggleBreakpoint();
}

int qProgEditor::bindBreakpoints() {
    if (plainMode()) return 0;
    // Collects one list of line numbers for each function with code, the first function included.
    // With no compiled module or no breakpoints, bind() receives an empty set.
    std::vector<std::vector<int32_t>> ops;
    if (compiledModule && compiledModule->exModule && breakpoints.count() > 0) {
        qExModule& m = *compiledModule->exModule;
        for (int k = 0; k < m.functionCount; ++k) {
            qExFunction* f = m.functions[k];
            if (!hasCode(f)) continue;
            ops.emplace_back();
            lineOpsOf(*f, ops.back());
        }
    }
    return breakpoints.bind(ops);
}

void qProgEditor::clearBreakpoints() {
    if (plainMode() || breakpoints.count() == 0) return;
    breakpoints.clear();
    repaintAll();
}

// ---- markers ----------------------------------------------------------------------

void qProgEditor::repaintTextLine(int line) {
    // Ignoring lines outside the text lets the marker setters pass their old value unchecked, even
    // when it is -1 for no marker.
    if (line < 0 || line >= lineCount()) return;
    const int row = foldList.textLineToViewLine(line);
    repaintRows(row, row);
}

int qProgEditor::setExecutionLine(int line, int bringIntoView) {
    if (plainMode()) return 0;
    // Setting the same line again still goes through while the alert is on, because the alert has
    // to be cleared and the line repainted.
    if (line == executionLine && !executionAlert) return 0;
    executionAlert = 0;
    const int old = executionLine;
    // The field changes before the old line is repainted; otherwise the marker would be drawn
    // there again. A negative line just removes the marker.
    executionLine = line;
    repaintTextLine(old);
    if (line >= 0) {
        if (bringIntoView) goToLine(line, 0);
        repaintTextLine(line);
    }
    return 1;
}

int qProgEditor::setCallSiteLine(int line, int bringIntoView) {
    if (plainMode() || line == callSiteLine) return 0;
    const int old = callSiteLine;
    callSiteLine = line;
    repaintTextLine(old);
    if (line >= 0) {
        if (bringIntoView) goToLine(line, 0);
        repaintTextLine(line);
    }
    return 1;
}

// Marks the current execution line and does nothing without one. The next setExecutionLine() turns
// the alert off.
void qProgEditor::setExecutionLineAlert() {
    if (plainMode() || executionLine < 0) return;
    executionAlert = 1;
    repaintTextLine(executionLine);
}

int qProgEditor::setErrorLine(int line) {
    if (plainMode()) return 0;
    // All negative values count as no error, so a second call with a different negative number is
    // seen as no change.
    if (line < 0) line = -1;
    if (line == errorLine) return 0;
    const int old = errorLine;
    errorLine = line;
    repaintTextLine(old);
    if (line >= 0) {
        goToLine(line, 0);
        repaintTextLine(line);
    }
    return 1;
}

// ---- options -----------------------------------------------------------------------

void qProgEditor::computeMarkWidths() {
    // Offsets in pixels, made from multiples of the character width: a width of 8 gives 0, 8, 16,
    // 24, 32, 40 and 80. They have to be computed again whenever the font changes.
    const int w = charWidth;
    const int k[7] = {0, 1, 2, 3, 4, 5, 10};
    for (int i = 0; i < 7; ++i) markCellOffsets[i] = k[i] * w;
}

void qProgEditor::applyColours() {
    const qEditorOptions& o = options();
    setColors(&o.text, &o.keyword, &o.comment, &o.background, &o.selectedText, &o.selectionBackground);
}

void qProgEditor::applyOptions() {
    const qEditorOptions& o = options();
    // Fonts come first, because computeMarkWidths() reads the character width.
    setFonts(o.screenFont, o.keywordFont);
    computeMarkWidths();
    undoList.highestIndex = std::max(o.undoLevels, 1);
    applyColours();
}

// qTextEditor: painting and printing. A row is written in style runs
// (plain, string, keyword, comment, selected) on the cell grid, one text
// call a run plus one fill for the tail; only the rows and columns of the
// update rectangle are touched. Printing writes the view rows under a
// heading and a rule, page by page, through the pane's print display.
#include <algorithm>
#include <string_view>

#include "editors/panes/qtexteditor.h"
#include "platform/qt/zdisplay.h"
#include "platform/qt/zfont.h"
#include "ui/qpanescroller.h"

namespace {
// Screen drawing starts in draw, which turns the update rectangle into a half-open range of cells
// and hands each row to drawLine. That calls beginLineRuns to load the scan fields with one line
// and its selection, then pulls runs that each move scanColumn and scanPtr on, while setRunStyle
// changes the display only where the style differs from currentRunStyle. Printing leaves that scan
// alone and expects a fixed order of calls: preparePrint, beginPrint, then printPage and nextPage
// in turn while nextPage returns 1, and endPrint last.
bool ordinary(uint8_t c) { return c >= 32 && c != 127; }
}  // namespace

// Both arguments are view rows, and a negative toRow means down to the bottom of the client area.
// Nothing is drawn here: the band is only invalidated.
void qTextEditor::repaintRows(int fromRow, int toRow) {
    if (!hasScroller()) return;
    const int top = firstLine();
    int a = std::max(fromRow - top, 0);
    zRect r = clientArea;
    if (a > rowLimit) return;
    // When the range reaches the first visible row, the band starts at the client top, so the
    // margin above the text is repainted too.
    r.top = a == 0 ? clientArea.top : a * lineHeight + textTop;
    if (toRow >= 0) {
        const int b = toRow - top;
        // The whole range lies above the window.
        if (b < 0) return;
        r.bottom = std::min(clientArea.bottom, (b + 1) * lineHeight + textTop);
    }
    if (!r.isEmpty()) windowDisplay().invalidate(&r);
}

void qTextEditor::repaintAll() { invalidate(); }

// Undoes what the old style changed beyond the text colour, then sets up the new one. Only
// keywords change the font and only selected runs the background, so only these two need
// restoring; each style sets its own text colour. Strings take the default branch and are drawn in
// textColor.
void qTextEditor::setRunStyle(int style) {
    if (style == currentRunStyle) return;
    zDisplay& d = display();
    if (currentRunStyle == qRunKeyword) d.selectFont(screenFont);
    if (currentRunStyle == qRunSelected) d.setBackColor(backColor);
    switch (style) {
        case qRunKeyword:
            d.selectFont(keywordFont);
            d.setTextColor(keywordColor);
            break;
        case qRunComment: d.setTextColor(commentColor); break;
        case qRunSelected:
            d.setTextColor(selTextColor);
            d.setBackColor(selBackColor);
            break;
        default: d.setTextColor(textColor); break;
    }
    currentRunStyle = style;
}

int qTextEditor::draw(const zRect& update) {
    // While flags is set the rows stay unpainted, but the display is still acquired and released
    // once.
    if (flags || update.isEmpty()) {
        display().acquire();
        display().release();
        return 1;
    }
    zDisplay& d = display();
    d.acquire();
    d.setBackMode(zBackMode::Opaque);
    d.selectFont(screenFont);
    // No style has this value, so the next setRunStyle cannot return early and the display surely
    // gets its text colour.
    currentRunStyle = -1;
    setRunStyle(qRunPlain);
    d.setBackColor(backColor);
    // The top margin band scrolls only horizontally: it stays background.
    if (update.top < textTop) d.fillRect({update.left, update.top, update.right, textTop}, backColor);
    // The start rounds down and the end rounds up, so cells cut by the rectangle are drawn whole.
    // With charWidth 8 and textLeft 4, an update from x 20 to 45 gives c0 = 16 / 8 = 2 and c1 =
    // (41 + 7) / 8 = 6, that is columns 2 to 5.
    const int c0 = std::max(0, (update.left - textLeft) / charWidth);
    const int c1 = std::max(c0, (update.right - textLeft + charWidth - 1) / charWidth);
    const int r0 = std::max(0, (update.top - textTop) / lineHeight);
    const int r1 = std::max(r0, (update.bottom - textTop + lineHeight - 1) / lineHeight);
    d.pushBrush(zBrush{false, backColor});
    const int top = firstLine(), left = firstColumn();
    const int rows = rowCount();
    for (int r = r0; r < r1; ++r) {
        zPoint p = cellToPixel(c0, r);
        // cellToPixel pins cells outside the window to the client edge; the plain grid position
        // replaces its result so that runs stay aligned.
        p.x = c0 * charWidth + textLeft;
        p.y = r * lineHeight + textTop;
        const int row = top + r;
        // Rows below the text get line numbers from lineCount() upwards. getSelectedColumns
        // reports no selection for such lines, so they show no selection mark.
        const int line = row < rows ? foldList.viewLineToTextLine(row) : lineCount() + (row - rows);
        drawLine(line, left + c0, c1 - c0, p);
    }
    d.popBrush();
    setRunStyle(qRunPlain);
    d.release();
    // A paint with the focus also sets the caret again. placeCaretAt stores the cell it is given,
    // so the column clamped here becomes the caret's column.
    if (paneHasFocus() && caret) {
        int wc = caretWinColumn, wr = caretWinRow;
        wc = std::clamp(wc, firstVisColumn, std::max(columnLimit, firstVisColumn));
        placeCaretAt(wc, wr);
    }
    return 1;
}

void qTextEditor::drawLine(int line, int column, int count, zPoint& point) {
    zDisplay& d = display();
    // The left margin belongs to no cell, so each row clears its own piece of it.
    d.fillRect({0, point.y, textLeft, point.y + lineHeight}, backColor);
    int x = point.x;
    // Cells still to be filled; it drops with each run, and what remains is the tail behind the
    // text.
    int left = count;
    point.x = x;
    if (beginLineRuns(line, column)) {
        bool plain = false;
        while (left > 0 && scanColumn < scanLength) {
            int style = 0, length = 0;
            const int wanted = std::min(left, scanLength - scanColumn);
            const char* run = plain ? nextPlainRun(wanted, style, length) : nextRun(wanted, style, length);
            // A run without length would keep this loop going for ever.
            if (length <= 0) break;
            setRunStyle(style);
            if (ordinary(uint8_t(run[0]))) {
                d.textOutCells(point.x, point.y, std::string_view(run, size_t(length)), charWidth);
                point.x += length * charWidth;
            } else {
                drawMarkChar(run, length, point, style, foldList.foldLengthAt(line));
            }
            left -= length;
            // The cheaper nextPlainRun knows nothing of the selection, so it is used only when no
            // selection edge lies ahead and the scan is not inside one. After a run that starts
            // with a mark character the next run is again found by nextRun.
            plain = scanBoundaries == 0 && !scanInSelection && ordinary(uint8_t(run[0]));
        }
    }
    // The first column not yet drawn. A selection that goes on to the next line covers it, because
    // getSelectedColumns then ends at maxLineLen, and one selected cell with a mark shows that the
    // line end is included.
    const int tailStart = column + (count - left);
    if (left > 0 && isColumnSelected(line, tailStart)) {
        setRunStyle(qRunSelected);
        drawMarkBitmap(point);
        --left;
    }
    if (currentRunStyle == qRunSelected) setRunStyle(qRunPlain);
    // The tail: background cells up to the end of the update rectangle,
    // however wide the pane is (blankLine is only maxLineLength long).
    if (left >= 0) d.fillRect({point.x, point.y, point.x + (left + 1) * charWidth, point.y + lineHeight}, backColor);
}

void qTextEditor::drawMarkChar(const char*, int length, zPoint& point, int, int) {
    // The plain editor has no marks: they take their cells as blanks.
    display().fillRect({point.x, point.y, point.x + length * charWidth, point.y + lineHeight},
                       currentRunStyle == qRunSelected ? selBackColor : backColor);
    // drawLine moves the point itself only after ordinary text, so the cells taken here must be
    // added here or the next run would overdraw them.
    point.x += length * charWidth;
}

// Draws one cell in whatever style is current; drawLine selects qRunSelected first.
void qTextEditor::drawMarkBitmap(zPoint& point) {
    static const char mark = char(0xAB);
    display().textOutCells(point.x, point.y, std::string_view(&mark, 1), charWidth);
    point.x += charWidth;
}

// Steps over the leading characters below 32 and moves x one cell for each, so the text keeps its
// indent. Three of them with a cellWidth of 10 take x from 0 to 30 and shorten length by 3. The
// caller's pointer, length and x are all changed.
void qTextEditor::skipControlChars(const char*& text, int& length, int& x, int, int cellWidth, int, int, bool) {
    while (length > 0 && uint8_t(*text) < 32) {
        ++text;
        --length;
        x += cellWidth;
    }
}

// ---- row scan --------------------------------------------------------------

int qTextEditor::scanStyleAt(const char* lineStart, int column, int lineLength) {
    // The state at a column is found by counting marks from the line start, the column itself
    // included, so the cost grows with the column. With comment marks at columns 3 and 9, column 5
    // has counted one and is in a comment, while column 9 has counted two and is not. The closing
    // mark thus reads as plain here, which is why nextRun also tests isCommentStart.
    int comments = 0, strings = 0;
    bool rest = false;
    for (int i = 0; i <= column && i < lineLength; ++i) {
        const char* p = lineStart + i;
        const int remaining = lineLength - i;
        if (isFoldHeaderOrComment(p, remaining)) {
            rest = true;
            break;
        }
        // Comment marks count even between string marks, but string marks inside a comment do not.
        if (isCommentStart(p, remaining)) ++comments;
        else if (!(comments & 1) && isStringStart(p, remaining)) ++strings;
    }
    scanRestComment = rest ? 1 : 0;
    scanInComment = (rest || (comments & 1)) ? 1 : 0;
    scanInString = (!scanInComment && (strings & 1)) ? 1 : 0;
    if (scanInComment) return qRunComment;
    if (scanInString) return qRunString;
    return qRunPlain;
}

int qTextEditor::beginLineRuns(int line, int column) {
    // Returns 0 when the line has no text at this column; drawLine then treats the whole row as
    // tail. The selection fields are set only when it returns 1.
    scanLine = line;
    scanColumn = column;
    scanLength = lineLength(line);
    scanPtr = charPtr(line, column);
    scanInComment = scanInString = scanRestComment = 0;
    if (!scanPtr || column >= scanLength) return 0;
    getSelectedColumns(line, scanSelFirst, scanSelEnd);
    // Counts the selection edges still ahead. For columns 3 to 8 selected in a line of 20, a scan
    // from column 0 has two and one from column 5 has one. An end at or past the line's length is
    // not counted, as the scan never gets there.
    scanBoundaries = 0;
    if (scanSelFirst < scanSelEnd) {
        if (column < scanSelFirst) ++scanBoundaries;
        if (column < scanSelEnd && scanSelEnd < scanLength) ++scanBoundaries;
    }
    scanInSelection = (scanSelFirst <= column && column < scanSelEnd) ? 1 : 0;
    // Comment and string state from the line start, for the first run.
    scanStyleAt(scanPtr - column, std::max(column - 1, -1), column > 0 ? scanLength : 0);
    return 1;
}

// Returns the start of the run inside the line's own text, so only length tells where it ends.
// wanted must be at least 1 and must not reach past the line; drawLine ensures both.
const char* qTextEditor::nextRun(int wanted, int& style, int& length) {
    const char* start = scanPtr;
    const int c = scanColumn;
    const bool hasSel = scanSelFirst < scanSelEnd;
    // Testing for equality is enough, because runs are cut at each edge and the scan therefore
    // lands exactly on it.
    if (hasSel && c == scanSelFirst && !scanInSelection) {
        scanInSelection = 1;
        --scanBoundaries;
    } else if (hasSel && c == scanSelEnd && scanInSelection) {
        scanInSelection = 0;
        --scanBoundaries;
    }
    const char* lineStart = scanPtr - c;
    int n = 1;
    auto limitSel = [&](int stop) {
        // Stop at the next selection boundary ahead.
        if (hasSel && c < scanSelFirst) stop = std::min(stop, scanSelFirst - c);
        if (hasSel && c < scanSelEnd && scanInSelection) stop = std::min(stop, scanSelEnd - c);
        return stop;
    };
    if (scanInSelection) {
        style = qRunSelected;
        while (n < wanted && c + n < scanSelEnd && (uint8_t(start[n]) >= 32) == (uint8_t(start[0]) >= 32)) ++n;
    } else {
        // The style is worked out anew from the line start for each run, which is the cost that
        // nextPlainRun saves.
        const int st = scanStyleAt(lineStart, c, scanLength);
        const int remaining = scanLength - c;
        if (uint8_t(start[0]) < 32) {
            style = st;
            while (n < wanted && uint8_t(start[n]) < 32) ++n;
            n = limitSel(n);
        } else if (st == qRunComment || isCommentStart(start, remaining)) {
            style = qRunComment;
            // Inside a comment the run goes up to and including the next mark, since the test
            // looks at the last character taken. With the mark at offset 2, n grows from 1 to 3
            // and stops. A run that starts on a mark stays one character long.
            if (!scanRestComment && !isCommentStart(start, remaining)) {
                while (n < wanted && !isCommentStart(start + n - 1, remaining - n + 1)) ++n;
            } else if (scanRestComment) {
                n = wanted;
            }
            n = limitSel(n);
        } else if (st == qRunString || isStringStart(start, remaining)) {
            style = qRunString;
            // Like the comment case, the closing mark is included, but the run also stops in front
            // of a comment mark.
            if (st == qRunString && !isStringStart(start, remaining)) {
                while (n < wanted && !isStringStart(start + n - 1, remaining - n + 1) &&
                       !isCommentStart(start + n, remaining - n))
                    ++n;
            }
            n = limitSel(n);
        } else if (isKeywordStart(start, c, scanLength)) {
            style = qRunKeyword;
            while (n < wanted && isWordChar(uint8_t(start[n])) && uint8_t(start[n]) != '_' &&
                   uint8_t(start[n]) != '$' && uint8_t(start[n]) != '%')
                ++n;
            n = limitSel(n);
        } else {
            style = qRunPlain;
            // First the word at the start, if there is one, then what follows up to the next word,
            // mark or control character. A word of 3 and two blanks before another word give 3,
            // then 5.
            n = plainWordEnd(start, wanted);
            while (n < wanted && !isWordChar(uint8_t(start[n])) && uint8_t(start[n]) >= 32 &&
                   !isCommentStart(start + n, remaining - n) && !isFoldHeaderOrComment(start + n, remaining - n) &&
                   !isStringStart(start + n, remaining - n))
                ++n;
            n = limitSel(n);
        }
    }
    // At least one character is taken, so the loop in drawLine always advances.
    n = std::clamp(n, 1, wanted);
    scanColumn += n;
    scanPtr += n;
    length = n;
    return start;
}

// Does not look back: it relies on scanInComment, scanInString and scanRestComment as the run
// before left them, and updates them for the next. Call it only under the condition drawLine
// checks, because it neither stops at selection edges nor ever returns qRunSelected.
const char* qTextEditor::nextPlainRun(int wanted, int& style, int& length) {
    const char* start = scanPtr;
    const int remaining = scanLength - scanColumn;
    int n = 1;
    if (uint8_t(start[0]) < 32) {
        style = scanInComment ? qRunComment : qRunPlain;
        while (n < wanted && uint8_t(start[n]) < 32) ++n;
    } else if (scanRestComment) {
        style = qRunComment;
        n = wanted;
    } else if (isFoldHeaderOrComment(start, remaining)) {
        // Both flags stay set, so whatever is left of this line is comment as well.
        scanRestComment = scanInComment = 1;
        style = qRunComment;
        n = wanted;
    } else if (scanInComment || isCommentStart(start, remaining)) {
        style = qRunComment;
        if (!scanInComment) {
            // The opening mark is a run of its own; the text behind it follows in the next call.
            scanInComment = 1;
        } else {
            while (n < wanted && !isCommentStart(start + n - 1, remaining - n + 1)) ++n;
            // Cleared even if wanted ended the run before the mark. That does no harm, since
            // wanted then covers the last cells drawn of this row.
            scanInComment = 0;
        }
    } else if (scanInString || isStringStart(start, remaining)) {
        style = qRunString;
        if (!scanInString) {
            scanInString = 1;
        } else {
            while (n < wanted && !isStringStart(start + n - 1, remaining - n + 1)) ++n;
            scanInString = 0;
        }
    } else if (isKeywordAt(start, scanColumn, scanLength)) {
        style = qRunKeyword;
        while (n < wanted && isWordChar(uint8_t(start[n]))) ++n;
    } else {
        style = qRunPlain;
        n = plainWordEnd(start, wanted);
        while (n < wanted && !isWordChar(uint8_t(start[n])) && uint8_t(start[n]) >= 32 &&
               !isCommentStart(start + n, remaining - n) && !isFoldHeaderOrComment(start + n, remaining - n) &&
               !isStringStart(start + n, remaining - n))
            ++n;
    }
    n = std::clamp(n, 1, wanted);
    scanColumn += n;
    scanPtr += n;
    length = n;
    return start;
}

// A plain run takes the word that begins where it begins, if one does, and
// then the characters that begin nothing. It never starts inside the next
// word: a keyword after a blank must begin a run of its own to be seen.
int qTextEditor::plainWordEnd(const char* start, int wanted) {
    // Gives 0 when the first character is not part of a word; both callers then go on from there
    // and clamp the result to at least 1.
    int n = 0;
    while (n < wanted && isWordChar(uint8_t(start[n]))) ++n;
    return n;
}

// A row scrolled sideways can begin in the middle of a word, so this walks back to the word's
// start before asking isKeywordAt. For "  WHILE" at column 4 it goes back two characters and tests
// from column 2.
int qTextEditor::isKeywordStart(const char* text, int column, int lineLength) {
    auto alnum = [](uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    if (!alnum(uint8_t(*text))) return 0;
    int back = 0;
    while (column - back > 0 && alnum(uint8_t(text[-back - 1]))) ++back;
    // A word character that is neither letter nor digit stands in front, so this is the rest of a
    // longer name and no keyword.
    if (column - back > 0 && isWordChar(uint8_t(text[-back - 1]))) return 0;
    return isKeywordAt(text - back, column - back, lineLength);
}

// ---- printing --------------------------------------------------------------

void qTextEditor::preparePrint(int selectionOnly, const std::string& title) {
    printPageNo = 1;
    if (selectionOnly) {
        printFirstRow = vSelStartRow;
        // The end is exclusive. A selection from row 4 to row 7 prints rows 4 to 6 if it ends in
        // column 0, and row 7 as well if it ends further right.
        printRangeEnd = vSelEndRow + (vSelEndColumn > 0 ? 1 : 0);
    } else {
        printFirstRow = 0;
        printRangeEnd = rowCount();
    }
    // printPage appends the page number after the two blanks.
    printHeader = title + "  ";
}

// Needs the rows set by preparePrint and the print display in place, since all sizes are measured
// on it. Returns 0 when there is nothing to print.
int qTextEditor::beginPrint() {
    zDisplay& d = display();
    // The screen font at the printer's resolution: the page shows the text
    // at the size the screen does.
    const int px = std::max(1, screenFont->pixelSize() * d.logPixelsY() / 96);
    printFont_ = std::make_unique<zFont>(screenFont->faceName(), -px, screenFont->weight());
    d.selectFont(printFont_.get());
    const zSize x = d.textExtent("X");
    printCharWidth = int16_t(std::max(x.cx, 1));
    printLineHeight = int16_t(std::max(x.cy * 11 / 10, 1));
    const int rowsPerPage = d.deviceSize().cy / printLineHeight;
    // Two rows of each page go to the heading and the space below it. A page 6600 high with lines
    // of 110 has 60 rows, 58 of them for text.
    printBodyRows = std::max(rowsPerPage - 2, 1);
    printEndRow = printFirstRow + printBodyRows;
    return printFirstRow < printRangeEnd ? 1 : 0;
}

// Prints the rows from printFirstRow and changes no page state; moving on is left to nextPage.
int qTextEditor::printPage() {
    zDisplay& d = display();
    d.acquire();
    d.selectFont(printFont_ ? printFont_.get() : screenFont);
    d.setBackMode(zBackMode::Transparent);
    d.setTextColor(zRGB(0, 0, 0));
    const zSize page = d.deviceSize();
    const int lh = printLineHeight;
    // The job hands over the whole page as one band.
    const int bandTop = 0, bandBottom = page.cy;
    const int firstBandRow = bandTop / lh, endBandRow = bandBottom / lh;
    if (bandTop == 0) {
        const std::string heading = printHeader + std::to_string(printPageNo);
        const int w = d.textExtent(heading).cx;
        d.textOut(page.cx - w, 0, heading);
        d.fillRect({0, lh - 1, page.cx, lh}, zRGB(0, 0, 0));
    }
    for (int r = std::max(firstBandRow, 2); r < endBandRow; ++r) {
        const int row = printFirstRow + r - 2;
        if (row >= printEndRow || row >= printRangeEnd) break;
        const int line = foldList.viewLineToTextLine(row);
        // At most 511 characters of a line are printed, and the rest is dropped without wrapping.
        int length = std::min(lineLength(line), 511);
        const char* text = length > 0 ? charPtr(line, 0) : nullptr;
        // An empty line still uses up its row, because y is computed from r.
        if (!text) continue;
        int x = 0;
        const int y = r * lh + lh / 10;
        const int fold = foldList.foldLengthAt(line);
        if (uint8_t(*text) < 32) skipControlChars(text, length, x, y, printCharWidth, lh, fold, true);
        if (fold) continue;
        // The line may have held nothing but control characters, which leaves no text here.
        if (length > 0) d.textOut(x, y, std::string_view(text, size_t(length)));
    }
    d.release();
    return 1;
}

// Moves on by one page body and returns 0 once the range is used up. With 58 body rows and 100
// rows to print, the second page starts at row 58, and the next call reaches 116 and returns 0.
int qTextEditor::nextPage() {
    ++printPageNo;
    printFirstRow = printEndRow;
    printEndRow += printBodyRows;
    return printFirstRow < printRangeEnd ? 1 : 0;
}

void qTextEditor::endPrint() {
    // The print display goes after the job: let go of the font on it.
    display().selectFont(nullptr);
    // Freed only after the display has dropped it, so the display is not left with a deleted font.
    printFont_.reset();
}

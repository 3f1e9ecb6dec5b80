// qTextEditor: construction and limits, fonts and colours, settings, the
// line-store hooks that keep the fold list in step, and the editor record.
// The caret and view, keys and mouse, painting and printing, and editing
// are in the files qtexteditor_*.cpp beside this one.
#include "editors/panes/qtexteditor.h"

#include <algorithm>

#include "editors/qeditorrecord.h"
#include "foundation/qmessage.h"
#include "foundation/qstream.h"
#include "platform/qt/zapp.h"
#include "platform/qt/zcaret.h"
#include "platform/qt/zfont.h"
#include "ui/qpanescroller.h"

namespace {

// The cursor pictures of our own: 16x16, magenta see-through.
zCursor cursorPicture(int id) {
    const zColor clear = zRGB(255, 0, 255), black = zRGB(0, 0, 0), white = zRGB(255, 255, 255);
    zBitmap b(16, 16, clear);
    // Both branches draw on the same 16x16 bitmap, and the hot spots given to zCursor are
    // coordinates in it, so moving a shape means moving its hot spot too.
    if (id == qCursorResMargin) {
        // An arrow pointing right, toward the text.
        for (int y = 2; y < 14; ++y) {
            // The row reaches furthest at y = 8, where reach is 8 and the black edge pixel lands
            // on x = 11. At y = 2 reach is 2 and the edge is at x = 5. The tip (11, 8) is
            // therefore the hot spot returned below.
            const int reach = 8 - std::abs(y - 8);
            for (int x = 3; x < 4 + reach; ++x) b.setPixel(x, y, x == 3 + reach ? black : white);
            b.setPixel(3, y, black);
        }
        return zCursor(b, 11, 8);
    }
    // An I-beam with a bar across (read-only); with a second bar (locked
    // while the program is paused).
    for (int y = 1; y < 15; ++y) b.setPixel(7, y, black);
    for (int x = 4; x < 11; ++x) {
        b.setPixel(x, 1, black);
        b.setPixel(x, 14, black);
    }
    // The bar climbs from (3, 11) to (11, 3) and crosses the stem at (7, 7). The locked picture
    // adds the falling diagonal from (3, 4) to (11, 12), which meets the stem at the hot spot (7,
    // 8).
    for (int i = 0; i < 9; ++i) b.setPixel(3 + i, 11 - i, black);
    if (id == qCursorResLocked)
        for (int i = 0; i < 9; ++i) b.setPixel(3 + i, 4 + i, black);
    return zCursor(b, 7, 8);
}

}  // namespace

// Each early return leaves qEditorConstructing set beside its reason bit, so bad limits give 8192
// + 1 = 8193. Callers must test flags before use: zero is the one value that means construction
// finished.
qTextEditor::qTextEditor(zWindow* parent, int32_t maxLinesArg, int32_t maxLineLengthArg, zFont* screenFontArg,
                         zFont* keywordFontArg, double leftMargin, double topMargin, int32_t tabSizeArg,
                         bool withScroller)
    : qPane(parent, withScroller), qTextStream(true, true) {
    // A non-zero value here also keeps clearAll from touching the scroll range, caret and window
    // before they are set up.
    flags = qEditorConstructing;
    if (maxLinesArg < 0 || maxLineLengthArg < 0) {
        flags |= qEditorBadLimits;
        return;
    }
    if (!hasScroller()) {
        flags |= qEditorNoScroller;
        return;
    }
    scroller().fixedLinePage = 1;
    foldList.init(10);
    undoList.init(10);
    if (maxLinesArg > 0) maxLineCount = std::min<int32_t>(maxLinesArg, qMaxLineCount);
    if (maxLineLengthArg > 0) maxLineLength = std::min<int32_t>(maxLineLengthArg, qMaxLineLength);
    // These copies are taken after the clamping above. The typing and replacing code checks its
    // limits against maxLineLen, so it must agree with the store.
    maxLines = maxLineCount;
    maxLineLen = maxLineLength;

    // A font passed in is borrowed and not freed by the editor. The desktop font is held by
    // ownFont_, and fontGiven records which of the two cases applies.
    if (screenFontArg) {
        screenFont = screenFontArg;
        fontGiven = 1;
    } else {
        ownFont_ = zFont::desktopFixed();
        screenFont = ownFont_.get();
    }
    if (!screenFont) {
        flags |= qEditorNoFont;
        return;
    }
    keywordFont = keywordFontArg ? keywordFontArg : screenFont;
    display().selectFont(screenFont);
    display().pushBrush(zBrush{true, 0});
    display().setPen(zPen{zPenStyle::Null, 0, 0});

    // Zero becomes 1 because the tab key divides by tabSize. A negative argument selects 4.
    tabSize = tabSizeArg < 0 ? 4 : std::max(tabSizeArg, 1);
    setMouseCursor(qCursorIBeam);
    // The margins are kept in characters and lines. They must be stored before setFonts runs,
    // which turns them into pixels.
    leftMarginChars = leftMargin;
    topMarginLines = topMargin;

    setColors(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    caretWinColumn = caretWinRow = 0;
    // With two nulls this changes no font but measures the cell, fills in the scroller and calls
    // recreateCaret, which is why the caret can be tested right after it.
    setFonts(nullptr, nullptr);
    if (!caret) {
        flags |= qEditorNoCaret;
        return;
    }
    keyHandlerOn_ = true;
    // A tab inserts its spaces straight from this buffer. One full line length is enough, since a
    // tab stop beyond maxLineLen is refused.
    blankLine.assign(size_t(maxLineLen), ' ');
    // The call is qualified because the virtual status() is overridden to return flags, which
    // would only read back the constructing bit instead of the store's own state.
    const int storeStatus = qTextStream::status();
    flags = storeStatus == 0 ? 0 : (qEditorConstructing | storeStatus);
}

qTextEditor::~qTextEditor() {
    // The idle task stops first, so that no step of it runs on a half-destroyed editor. The caret
    // is then detached from the pane before it is deleted.
    setIdleTask(false);
    if (caret) {
        setCaret(nullptr);
        delete caret;
        caret = nullptr;
    }
    // The display must not keep a font this editor is about to free.
    display().selectFont(nullptr);
}

// ---- state and settings ----------------------------------------------------

int qTextEditor::getEditFlags() { return flags; }
int qTextEditor::isInsertMode() { return insertMode; }
void qTextEditor::setInsertMode(int flag) { insertMode = flag ? 1 : 0; }

// There is no separate modified flag: the current undo position is compared with markA, which
// readRecord and writeRecord set. markB is a second, independent mark behind the not-compiled bit.
int qTextEditor::isModified() { return undoList.current != undoList.markA ? 1 : 0; }

void qTextEditor::setMouseCursor(int id) {
    mouseCursorId = id;
    switch (id) {
        case qCursorIBeam: setCursor(zCursor(zCursorShape::IBeam)); break;
        case qCursorArrow: setCursor(zCursor(zCursorShape::Arrow)); break;
        case qCursorWait: setCursor(zCursor(zCursorShape::Wait)); break;
        case qCursorMargin: setCursor(cursorPicture(qCursorResMargin)); break;
        // lockedForRun is read at the moment of this call, so a later change of it shows only
        // after the cursor is set again.
        case qCursorReadOnly: setCursor(cursorPicture(lockedForRun ? qCursorResLocked : qCursorResReadOnly)); break;
        default: break;
    }
}

void qTextEditor::setReadOnlyCursor(int) {
    // The picture is chosen by lockedForRun; whether it is set now or as the
    // class cursor makes no difference to a toolkit with one cursor a window.
    setMouseCursor(qCursorReadOnly);
}

void qTextEditor::setEditable(int flag) {
    flag = flag ? 1 : 0;
    // An unchanged flag is ignored unless the editor is locked for a run. In that case the call
    // goes on even with the same value, to lift the lock and swap the picture.
    if (flag == editable && !lockedForRun) return;
    editable = flag;
    // The lock is cleared before the cursor is chosen, because setMouseCursor picks the read-only
    // picture by it.
    lockedForRun = 0;
    if (!editable) setReadOnlyCursor(0);
    else setMouseCursor(paneHasFocus() ? qCursorIBeam : qCursorArrow);
    recreateCaret();
    placeCaretAt(caretWinColumn, caretWinRow);
    showCaret();
}

void qTextEditor::setActiveCursor() {
    if (editable) setMouseCursor(qCursorIBeam);
    else if (mouseCursorId != qCursorReadOnly) setReadOnlyCursor(1);
}

void qTextEditor::setInactiveCursor() {
    if (editable) setMouseCursor(qCursorArrow);
    else if (mouseCursorId != qCursorReadOnly) setReadOnlyCursor(1);
}

void qTextEditor::setColors(const zColor* text, const zColor* keyword, const zColor* comment,
                            const zColor* background, const zColor* selectedText,
                            const zColor* selectionBackground) {
    zDisplay& d = display();
    textColor = text ? *text : d.textColor();
    backColor = background ? *background : d.backColor();
    const zColor darkBlue = zRGB(0, 0, 128), darkGreen = zRGB(0, 128, 0), red = zRGB(255, 0, 0);
    // The default keyword colour gives way to red when the background is the same dark blue, which
    // would hide the words. Comments do the same with dark green.
    keywordColor = keyword ? *keyword : (backColor == darkBlue ? red : darkBlue);
    commentColor = comment ? *comment : (backColor == darkGreen ? red : darkGreen);
    // By default a selection swaps the display's text and background colours. They are read here,
    // before the setters below overwrite them.
    selTextColor = selectedText ? *selectedText : d.backColor();
    selBackColor = selectionBackground ? *selectionBackground : d.textColor();
    d.setTextColor(textColor);
    d.setBackColor(backColor);
    setBackgroundColor(backColor);
    // The display now carries the plain colours, so the remembered run style has to say plain (0)
    // as well.
    currentRunStyle = 0;
    invalidate();
}

void qTextEditor::setFonts(zFont* newScreen, zFont* newKeyword) {
    int row = 0, column = 0;
    // The caret is remembered as a view row and column, not as a window cell, because the cell
    // size and the visible area may both change below.
    getCaretPosition(row, column);
    if (newScreen) {
        if (!fontGiven) {
            display().selectFont(nullptr);
            ownFont_.reset();
        }
        screenFont = newScreen;
        fontGiven = 1;
    }
    if (newKeyword) keywordFont = newKeyword;
    if (!keywordFont) keywordFont = screenFont;
    const zTextMetrics& km = keywordFont->metrics();
    const int kw = keywordFont->advance('X');
    // Both cell sizes are at least 1, since pixel positions are divided by them to find rows and
    // columns.
    lineHeight = std::max(1, screenFont->metrics().height);
    charWidth = std::max(1, screenFont->advance('X'));
    // Keywords share the cell of the screen font, or are not set apart.
    if (kw != charWidth || km.height != lineHeight) keywordFont = screenFont;
    display().selectFont(screenFont);
    currentRunStyle = 0;
    textLeft = leftMarginChars < 0 ? charWidth : int(leftMarginChars * charWidth);
    textTop = topMarginLines < 0 ? lineHeight / 4 : int(topMarginLines * lineHeight);
    qPaneScroller& s = scroller();
    s.lineHeight = lineHeight;
    s.columnWidth = charWidth;
    s.columnCount = maxLineLen + 3;
    s.leftMargin = textLeft;
    s.topMargin = textTop;
    onSize(0, 0);
    recreateCaret();
    placeCaret(row, column);
    showCaret();
    invalidate();
}

// The result is always 0, so the report functions can hand it on as the failure result of the
// store's limit hooks.
int qTextEditor::showMessage(const std::string& text) {
    qEMessage(text, "Tavoret", this);
    return 0;
}

int qTextEditor::reportLineLimit() { return showMessage("Editor's line limit exceeded"); }
int qTextEditor::reportSizeLimit() { return showMessage("Editor's size limit exceeded"); }
int qTextEditor::reportNoMemory() { return showMessage("Insufficient memory"); }

int qTextEditor::isWordChar(int c) {
    // Only ASCII letters and digits count, so bytes from 128 up end a word. Callers pass the
    // character through uint8_t to keep such bytes from turning negative.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '%' ||
           c == '_';
}

int qTextEditor::isOperatorChar(int c) {
    switch (c) {
        case '&': case '|': case '!': case '+': case '-': case '*': case '/': case '=': case '<': case '>':
        // 39 is the ASCII apostrophe.
        case 39: return 1;
        default: return 0;
    }
}

int qTextEditor::isWordCharAt(int line, int column) { return isWordChar(uint8_t(charAt(line, column))); }
int qTextEditor::isOperatorCharAt(int line, int column) { return isOperatorChar(uint8_t(charAt(line, column))); }

int qTextEditor::isInCommentAt(int line, int column) {
    const int len = lineLength(line);
    // Columns outside the line answer 0 before any pointer is fetched, which covers an empty line
    // too. The position just after the last character therefore never counts as inside a comment.
    if (column < 0 || column >= len) return 0;
    return scanStyleAt(charPtr(line, 0), column, len) == qRunComment ? 1 : 0;
}

int qTextEditor::isInStringAt(int line, int column) {
    const int len = lineLength(line);
    if (column < 0 || column >= len) return 0;
    return scanStyleAt(charPtr(line, 0), column, len) == qRunString ? 1 : 0;
}

int qTextEditor::isKeywordAtPosition(int line, int column) {
    const int len = lineLength(line);
    if (column < 0 || column >= len) return 0;
    // isKeywordStart takes a pointer already moved to the column, while scanStyleAt above takes
    // the start of the line.
    return isKeywordStart(charPtr(line, 0) + column, column, len);
}

// A plain editor has no blocks. The zero count makes toggleFold return without doing anything.
void qTextEditor::findBlockAt(int&, int&, int& count) { count = 0; }

std::string qTextEditor::lineText(int line) {
    const int n = lineLength(line);
    const char* p = n > 0 ? charPtr(line, 0) : nullptr;
    return p ? std::string(p, size_t(n)) : std::string();
}

// ---- line-store notifications ------------------------------------------------

void qTextEditor::lineInserted(int line) { foldList.shiftFoldsFrom(line, 1); }

void qTextEditor::lineDeleted(int line) {
    foldList.removeFold(line);
    foldList.shiftFoldsAfter(line, 1);
}

void qTextEditor::lineRestored(int line) { lineInserted(line); }
void qTextEditor::notifyLineRestored(int line) { lineRestored(line); }
void qTextEditor::notifyLineDeleted(int line) { lineDeleted(line); }

int qTextEditor::insertLine(int line, const char* text, int length) {
    const int r = qTextStream::insertLine(line, text, length);
    // The folds move only when the store accepted the line; after a refusal they still match the
    // text.
    if (r) lineInserted(line);
    return r;
}

// The plain insertion, also when a derived editor's insertLine adjusts
// block marks: that one calls this as its base.
int qTextEditor::insertLineAfter(int line, const char* text, int length) {
    return qTextEditor::insertLine(line + 1, text, length);
}

int qTextEditor::deleteLine(int line) {
    if (line < 0 || line >= lineCount()) return 0;
    // The hook runs while the line is still in the store, so an override can read its text. The
    // range check comes first to keep the fold list untouched by a bad line number.
    lineDeleted(line);
    return qTextStream::deleteLine(line);
}

// ---- the editor record -------------------------------------------------------

int qTextEditor::writeRecord(qFileStream& stream) {
    // Both bits are worked out anew at each write. The fold bit decides whether a fold list
    // follows the text, and readRecord relies on the same order: header, text, folds.
    if (undoList.markB != undoList.current) recordFlags |= qRecordNotCompiled;
    else recordFlags &= uint8_t(~qRecordNotCompiled);
    if (foldList.foldCount > 0) recordFlags |= qRecordHasFolds;
    else recordFlags &= uint8_t(~qRecordHasFolds);
    if (!qWriteEditorRecordHeader(recordFlags, stream)) return 0;
    if (!writeBinary(stream) || stream.failed()) return 0;
    if ((recordFlags & qRecordHasFolds) && !foldList.write(stream)) return 0;
    // The saved mark moves only after every part was written, so a failed write leaves the editor
    // modified.
    undoList.markA = undoList.current;
    return 1;
}

int qTextEditor::readRecord(qFileStream& stream) {
    uint8_t f = 0;
    if (!qReadEditorRecordHeader(f, stream)) return 0;
    recordFlags = f;
    // The record replaces the text (the store's reader appends).
    qTextStream::clear();
    // The old folds and selection refer to lines that are gone, so they are dropped before the new
    // text arrives.
    foldList.init(10);
    setSelectionView(0, 0, 0, 0);
    if (!readBinary(stream)) {
        updateScrollRange();
        return 0;
    }
    if (recordFlags & qRecordHasFolds) {
        if (!foldList.read(stream)) {
            foldList.init(10);
            return 0;
        }
        // A list that does not fit the text is dropped; the text stays.
        if (!foldList.isValidFor(lineCount())) {
            foldList.init(10);
            recordFlags &= uint8_t(~qRecordHasFolds);
        }
    }
    caretWinColumn = caretWinRow = 0;
    updateScrollRange();
    // The history belongs to the replaced text. Setting markA after the reset makes isModified
    // return 0 for the text just read.
    undoList.reset();
    undoList.markA = undoList.current;
    placeCaret(0, 0);
    repaintAll();
    return 1;
}

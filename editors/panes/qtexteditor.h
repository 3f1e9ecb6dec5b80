// qTextEditor: the plain-text editor pane. A fixed-pitch, line-oriented
// editor that keeps its text in the line store (qTextStream, which it
// derives from and whose hooks it takes over), its folded blocks in a
// qFoldList and its undo steps in a qOpPosList beside the store's log, and
// shows the text in a qPane scrolled by the pane's qPaneScroller.
//
// Three coordinate systems: text positions (line, column) in the store; view
// positions (row, column), rows skipping the lines hidden in folds; window
// cells (column, row) relative to the scroll position. Every character is
// one cell of the screen font, so all geometry is integer cell arithmetic.
//
// The program editor, the program pane and the message pane derive from it
// and fill the hooks (mark prefixes, blocks, highlighting, breakpoints).
// Nothing here includes a Qt header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editors/qfoldlist.h"
#include "foundation/qopposlist.h"
#include "foundation/qtextstream.h"
#include "platform/qt/zgeom.h"
#include "ui/qpane.h"

class qFileStream;
class zCaret;
class zFont;

// Construction status bits of qTextEditor::flags.
enum : int32_t {
    qEditorConstructing = 8192,
    qEditorBadLimits = 1,
    qEditorNoScroller = 2,
    qEditorNoFont = 16,
    qEditorNoCaret = 32,
};

// Mouse-cursor ids of qTextEditor::mouseCursorId and the cursor pictures.
enum : int32_t {
    qCursorArrow = 32512,
    qCursorIBeam = 32513,
    qCursorWait = 32514,
    qCursorMargin = 32516,
    qCursorReadOnly = 32650,
    qCursorResReadOnly = 5103,
    qCursorResLocked = 5104,
    qCursorResMargin = 5201,
};

// Run styles of the row scan.
enum : int32_t {
    qRunPlain = 0,
    qRunString = 1,
    qRunKeyword = 2,
    qRunComment = 3,
    qRunSelected = 4,
};

class qTextEditor : public qPane, public qTextStream {
public:
    // Limits: > 0 replaces the store's default (clamped to its maximum),
    // 0 keeps it, < 0 fails (flags bit 1). Null fonts: the desktop's fixed
    // font (owned) and the screen font. Margins < 0: one character and a
    // quarter of a line. tabSize < 0: 4. withScroller false makes a pane
    // without a scroller, which fails (flags bit 2).
    qTextEditor(zWindow* parent, int32_t maxLines = 0, int32_t maxLineLength = 0, zFont* screenFont = nullptr,
                zFont* keywordFont = nullptr, double leftMarginChars = -1.0, double topMarginLines = -1.0,
                int32_t tabSize = -1, bool withScroller = true);
    ~qTextEditor() override;

    // ---- fields (see the class comment for their meaning) -------------
    int32_t flags = qEditorConstructing;
    uint8_t recordFlags = 0;       // bit 0 folds follow, bit 1 not compiled
    int32_t mouseCursorId = 0;
    int32_t insertMode = 1;
    int32_t idleTaskOn = 0;
    int32_t lockedForRun = 0;
    int32_t clicksEnabled = 1;
    int32_t editable = 1;
    int32_t mouseSelectEnabled = 1;
    int32_t marginActive = 1;
    int32_t mouseActionsEnabled = 1;
    int32_t caretEnabled = 1;
    int32_t caretShown = 0;
    // Selection in text coordinates; start never after end.
    int32_t selStartColumn = 0, selStartLine = 0, selEndColumn = 0, selEndLine = 0;
    int32_t lastTypedWasDelete = 0;
    int32_t busy = 0;
    int32_t lineHeight = 0, charWidth = 0;
    int32_t currentRunStyle = 0;
    // Caret: window cell and text position.
    int32_t caretWinColumn = 0, caretWinRow = 0, caretColumn = 0, caretLine = 0;
    zRect clientArea;
    // Visible cells: first column and row, column and row limits.
    int32_t firstVisColumn = 0, firstVisRow = 0, columnLimit = 0, rowLimit = 0;
    std::string blankLine;
    zCaret* caret = nullptr;
    // Selection in view coordinates.
    int32_t vSelStartColumn = 0, vSelStartRow = 0, vSelEndColumn = 0, vSelEndRow = 0;
    int32_t dragging = 0;
    int32_t extending = 0;
    int32_t caretAtEnd = 1, caretAtEndBefore = 1;
    int32_t autoScrollOn = 0, autoScrollH = 0, autoScrollV = 0;
    int32_t replaceAllActive = 0;
    struct ReplaceState {
        std::string pattern, replacement;
        int32_t wholeWord = 0, matchCase = 0, backward = 0;
        int32_t line = 0, column = 0, nextJumpLine = 0, jumpStep = 1, startLine = 0, startColumn = 0;
    } rep;
    int32_t maxLines = 0;
    int32_t maxLineLen = 0;        // the store's maxLineLength, copied
    int32_t fontGiven = 0;
    zFont* screenFont = nullptr;
    zFont* keywordFont = nullptr;
    zColor textColor = 0, keywordColor = 0, commentColor = 0, backColor = 0, selTextColor = 0, selBackColor = 0;
    int32_t textLeft = 0, textTop = 0;
    double leftMarginChars = -1.0, topMarginLines = -1.0;
    int32_t tabSize = 4;
    qFoldList foldList;
    qOpPosList undoList;
    std::string printHeader;
    int32_t printPageNo = 0, printFirstRow = 0, printEndRow = 0, printRangeEnd = 0, printBodyRows = 0;
    int16_t printCharWidth = 0, printLineHeight = 0;

    // ---- the editor's virtual operations, in order --------------------
    virtual int isInsertMode();
    virtual void setInsertMode(int flag);
    virtual void onUndoStateChanged() {}
    virtual void onSelectionChanged() {}
    virtual void actOnWordAt(int, int) {}       // the context action
    virtual void toggleBreakpointAtCaret(int) {}
    virtual void updateStatus() {}
    virtual int markPrefixLength(int) { return 0; }
    virtual void findBlockAt(int& line, int& column, int& count);
    virtual int makeBlock(int&, int&) { return 0; }
    virtual void drawMarkChar(const char* text, int length, zPoint& point, int style, int foldLength);
    virtual void drawMarkBitmap(zPoint& point);
    virtual void skipControlChars(const char*& text, int& length, int& x, int y, int cellWidth, int cellHeight,
                                  int foldLength, bool printing);
    virtual void getSelectedColumns(int line, int& first, int& end);
    virtual int typeChar(int code);
    virtual int onKeyDown(int key, uint32_t modifiers) override;
    virtual void drawLine(int line, int column, int count, zPoint& point);
    virtual int getEditFlags();
    virtual void lineInserted(int line);
    virtual void lineDeleted(int line);
    virtual void lineRestored(int line) override;
    virtual void notifyLineRestored(int line);
    virtual void notifyLineDeleted(int line);
    int canUndo() override;
    int canRedo() override;
    virtual int reportLineLimit();
    virtual int reportSizeLimit();
    virtual int reportNoMemory();
    virtual int isWordChar(int c);
    virtual int isOperatorChar(int c);
    virtual int isCommentStart(const char*, int) { return 0; }
    virtual int isFoldHeaderOrComment(const char*, int) { return 0; }
    virtual int isStringStart(const char*, int) { return 0; }
    virtual int isKeywordAt(const char*, int, int) { return 0; }
    virtual void setSelection(int startColumn, int startLine, int endColumn, int endLine);
    virtual void removeSelectedText();
    int insertLine(int line, const char* text, int length) override;
    int insertLineAfter(int line, const char* text, int length) override;
    int deleteLine(int line) override;
    virtual int backspaceAt(int& row, int& column);
    virtual int newLineAt(int& row, int& column);
    virtual int insertCharAt(int& row, int& column, int code);
    virtual int find(const std::string& pattern, int wholeWord, int matchCase, int backward,
                     const zRect* dialogRect = nullptr);
    virtual int replace(const std::string& pattern, const std::string& replacement, int wholeWord, int matchCase,
                        int backward);
    virtual void replaceSelection(const std::string& text);
    void undo() override;
    void redo() override;
    virtual void deleteSelection();
    virtual void goToStart();
    virtual void goToEnd();
    virtual void clearAll();
    virtual void setFonts(zFont* newScreenFont, zFont* newKeywordFont);

    // ---- line-store hooks redirected to the editor --------------------
    int lineTooLong() override { return reportLineLimit(); }
    int tooManyLines() override { return reportSizeLimit(); }
    int outOfMemory() override { return reportNoMemory(); }
    void lineRemoving(int line) override { notifyLineDeleted(line); }
    int status() override { return getEditFlags(); }
    void clear() override { clearAll(); }

    // ---- pane overrides -----------------------------------------------
    int onSize(int width, int height) override;
    using qPane::onSize;
    int onMouseMove(int x, int y, uint32_t modifiers, bool leftDown) override;
    int onButtonUp(qMouseButton button, int x, int y, uint32_t modifiers) override;
    int onButtonDown(qMouseButton button, int x, int y, uint32_t modifiers, bool doubleClick) override;
    int onFocus(bool gained) override;
    int onChar(uint8_t ch) override;
    int draw(const zRect& update) override;
    int beginPrint() override;
    int printPage() override;
    int nextPage() override;
    void endPrint() override;

    // ---- state queries and settings -----------------------------------
    int isModified();
    void setEditable(int flag);
    void setActiveCursor();
    void setInactiveCursor();
    void setReadOnlyCursor(int now);
    // Pointers to colours, null for the defaults.
    void setColors(const zColor* text, const zColor* keyword, const zColor* comment, const zColor* background,
                   const zColor* selectedText, const zColor* selectionBackground);
    int showMessage(const std::string& text);
    int isWordCharAt(int line, int column);
    int isOperatorCharAt(int line, int column);
    int isInCommentAt(int line, int column);
    int isInStringAt(int line, int column);
    int isKeywordAtPosition(int line, int column);

    // ---- caret, view and selection ------------------------------------
    void placeCaret(int row, int column);
    void placeCaretAt(int windowColumn, int windowRow);
    void getCaretPosition(int& row, int& column) const;
    void ensureCaretVisible();
    void goToRow(int row);
    void goToLine(int textLine, int column);
    void showCaret();
    void hideCaret();
    void setCaretVisible(int flag);
    void recreateCaret();
    int updateScrollRange();
    void setSelectionView(int startColumn, int startRow, int endColumn, int endRow);
    int isColumnSelected(int line, int column);
    int clearSelection();
    void selectAll();
    void beginMove();
    void endMove();
    void extendSelectionToCaret();
    void clampCaretCell(int& windowColumn, int& windowRow);
    bool selectionEmpty() const { return selStartLine == selEndLine && selStartColumn == selEndColumn; }
    // View rows: text lines less the hidden ones.
    int rowCount() const;
    // The last row the caret may stand on: the row after the last line,
    // except in an empty text (one empty line), which has nothing to be after.
    int lastCaretRow();
    int firstLine() const;    // the scroller's first visible line (view row)
    int firstColumn() const;  // the scroller's first visible column
    void pixelToCell(int x, int y, int& column, int& row) const;
    zPoint cellToPixel(int column, int row) const;

    // ---- keys, mouse and painting -------------------------------------
    void contextActionAtCaret(int windowColumn, int windowRow);
    int nextWord(int line, int& column);
    int previousWord(int line, int& column);
    void autoScrollStep();
    void setIdleTask(bool on);
    int onIdle();
    void setRunStyle(int style);
    int beginLineRuns(int line, int column);
    // Next run of at most `wanted` columns: its text, style and length.
    const char* nextRun(int wanted, int& style, int& length);
    const char* nextPlainRun(int wanted, int& style, int& length);
    int isKeywordStart(const char* text, int column, int lineLength);
    // The end of the word a plain run begins with (0 when it begins with
    // no word character).
    int plainWordEnd(const char* start, int wanted);
    // Repaints view rows from..to (inclusive, clipped to the window);
    // to < 0: to the bottom.
    void repaintRows(int fromRow, int toRow);
    void repaintAll();
    void preparePrint(int selectionOnly, const std::string& title);

    // ---- editing, undo, find ------------------------------------------
    void deleteCaretLine();
    void makeBlockAtCaret();
    void toggleFold();
    void toggleFold(int line, int column);
    void recordEdit(int beforeLine, int beforeColumn, int afterLine, int afterColumn);
    void amendEdit(int beforeLine, int beforeColumn, int afterLine, int afterColumn);
    void checkUndoBreak(int line, int column, int code);
    void closeUndoStep();
    void showStepPosition(int line, int column, int v1, int v2, const char* foldedMessage);
    void afterStepReplayed(int line, int column);
    int findInText(const std::string& pattern, int wholeWord, int matchCase, int backward, int& line,
                   int& column);
    int replaceNext();

    // ---- the editor record --------------------------------------------
    int readRecord(qFileStream& stream);
    int writeRecord(qFileStream& stream);

    // The text of a line (empty beyond the text), for callers and tests.
    std::string lineText(int line);

protected:
    // Row-scan state.
    int32_t scanLine = 0, scanColumn = 0, scanLength = 0, scanSelFirst = 0, scanSelEnd = 0;
    int32_t scanBoundaries = 0, scanInSelection = 0, scanInComment = 0, scanInString = 0;
    int32_t scanRestComment = 0;
    const char* scanPtr = nullptr;

    std::unique_ptr<zFont> ownFont_;
    std::unique_ptr<zFont> printFont_;  // the screen font at the printer's size
    bool keyHandlerOn_ = false;
    // Replace All's view jumps leave the repaint to the message loop, so
    // that no idle step waits for a whole screen to paint.
    bool deferUpdate_ = false;

private:
    void setMouseCursor(int id);
    void moveTo(int row, int column);  // one keyboard move, bracketed
    void unfoldToShow(int line);
    void scrollRowToMiddle(int row);
    void keepClearOfDialog(const zRect& dialog, int row, int startColumn, int endColumn);
    int scanStyleAt(const char* lineStart, int column, int lineLength);
};

// qProgEditor: the editor of module texts, and in plain mode of a program's
// input file. It is the text editor pane (qTextEditor) with the program
// text model on top (qProgModel: block marks, the compiler's character
// source and the input file's read cursor, the same template code that
// qProgText runs in tavrun), and adds what ties the text to the language
// and to the running program: painting of marks, the current block that
// confines selections, highlighting hooks, keyword help and inspection,
// breakpoints bound to the compiled code, the execution, call-site and
// error markers, the compact text form in editor records and the private
// clipboard format. The program window reaches it through qProgramSite;
// the block display that holds the mark images through qBlockDisp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editors/panes/qeditoroptions.h"
#include "editors/panes/qprogramsite.h"
#include "editors/panes/qtexteditor.h"
#include "editors/qbreaklist.h"
#include "editors/qprogmodel.h"

class qProc;
class qExFunction;
class zDisplay;

extern template class qProgModel<qTextEditor>;

class qProgEditor : public qProgModel<qTextEditor> {
public:
    using Model = qProgModel<qTextEditor>;

    // The application's editor options (the defaults above until the
    // shell sets them). Mark images come from the application's block
    // display (blockDisp()); none: no mark image is copied.
    static qEditorOptions& options();

    // site: the owning program window (null: none). maxLines and
    // maxLineLength as the text editor's (module panes 0 and 500); plainText:
    // the input file, no marks, no highlighting, no breakpoints.
    qProgEditor(zWindow* parent, qProgramSite* site, int maxLines, int maxLineLength, int plainText);
    ~qProgEditor() override;

    // ---- fields ----
    int32_t blockDepth = 0;
    int32_t blockFirstLine = 0;
    int32_t blockLastLine = 0;
    int32_t markCellOffsets[7] = {};
    int32_t executionAlert = 0;
    qBreakList breakpoints;
    qProc* compiledModule = nullptr;
    qProgramSite* program = nullptr;
    std::string helpFile;

    bool plainMode() const { return isPlainText(); }

    // ---- virtual operations added to the text editor's ----
    virtual void onClipboardChanged() {}
    virtual int visibleLineLength(int line);
    virtual int readCompactText(qFileStream& stream);
    virtual int writeCompactText(qFileStream& stream);

    // ---- overrides of the text editor ----
    int isInsertMode() override;
    void setInsertMode(int flag) override;
    void actOnWordAt(int line, int column) override;
    void toggleBreakpointAtCaret(int flag) override;
    void updateStatus() override;
    int makeBlock(int& line, int& column) override;
    void drawMarkChar(const char* text, int length, zPoint& point, int style, int foldLength) override;
    void drawMarkBitmap(zPoint& point) override;
    void skipControlChars(const char*& text, int& length, int& x, int y, int cellWidth, int cellHeight,
                          int foldLength, bool printing) override;
    void getSelectedColumns(int line, int& first, int& end) override;
    void drawLine(int line, int column, int count, zPoint& point) override;
    void lineInserted(int line) override;
    void lineDeleted(int line) override;
    void lineRestored(int line) override;
    int isCommentStart(const char* text, int remaining) override;
    int isFoldHeaderOrComment(const char* text, int remaining) override;
    int isStringStart(const char* text, int remaining) override;
    int isKeywordAt(const char* text, int column, int lineLength) override;
    void setSelection(int startColumn, int startLine, int endColumn, int endLine) override;
    void removeSelectedText() override;
    int backspaceAt(int& row, int& column) override;
    int newLineAt(int& row, int& column) override;
    int insertCharAt(int& row, int& column, int code) override;
    void undo() override;
    void redo() override;
    // Every recorded change ends here: folds the change left over lines
    // that are no longer their block go.
    void onUndoStateChanged() override { dropStaleFolds(); }
    int draw(const zRect& update) override;
    // The line store shows a folded header as its marks alone.
    int lineLength(int line) override { return visibleLineLength(line); }
    // The compiler numbers its messages by the rows on view, as the status
    // bar and Go to Line count them: a line in a folded block is its header.
    int textLineToViewLine(int textLine) const override {
        return const_cast<qFoldList&>(foldList).textLineToViewLine(textLine);
    }
    int readBinary(qFileStream& stream) override { return readCompactText(stream); }
    int writeBinary(qFileStream& stream) override { return writeCompactText(stream); }
    // Text files: the line store's reading rules (marks in a file are no
    // marks); writing writes every line whole, folded headers included.
    int readTextFile(qFileStream& stream) override;
    int writeTextFile(qFileStream& stream) override;

    // The true length of a line, whatever the folds.
    int trueLength(int line) { return qTextStream::lineLength(line); }
    // The text of a line as stored (marks and folded text included).
    std::string lineText(int line);
    // The Block command: the text editor's, at the caret.
    void makeBlockAtCaret() { qTextEditor::makeBlockAtCaret(); }
    using Model::makeBlockAtCaret;

    // ---- current block ----
    void setCurrentBlock(int column, int line);
    int makeBlockAroundSelection(int& line, int& column);
    void toggleBlockAtCaret();

    // ---- keywords, help, inspection ----
    int recogniseKeyword(int line, int column, int available);
    void helpOnKeyword(int line, int column);
    int helpAtCaret();
    void inspectWordAt(int line, int column);
    void inspectAtCaret();
    qExFunction* functionAtLine(int line);

    // ---- breakpoints ----
    int toggleBreakpoint();
    int bindBreakpoints();
    void clearBreakpoints();

    // ---- markers ----
    int setExecutionLine(int line, int bringIntoView);
    int setCallSiteLine(int line, int bringIntoView);
    void setExecutionLineAlert();
    int setErrorLine(int line);

    // ---- options ----
    void computeMarkWidths();
    void applyColours();
    void applyOptions();

    // ---- clipboard ----
    int canPaste();
    void copy();
    void cut();
    void paste();
    // The private data and plain text a copy of the selection puts on the
    // clipboard (the private part empty in plain mode). false when the
    // selection is empty. truncated: the private data had to stop early.
    bool selectionData(std::string& privateData, std::string& plainText, bool& truncated);
    // Inserts private data, or plain text, at the caret or over the
    // selection, as Paste does.
    void pastePrivate(const std::string& data);
    void pasteText(const std::string& text);

protected:
    int lineInFold(int line) override;
    int isFoldHeader(int line) override;
    int wholeLinesDeletedFrom() override { return rangeDeletedFrom_; }
    void blockMessage(const char* text) override;
    void blocksChanged() override;
    int toggleBlockAt(int line, int column) override;

public:
    // Drops every fold that no longer covers exactly the block opening on
    // its header (after an edit changed the lines under it); 1 when any
    // went. The view follows.
    int dropStaleFolds();
    // The text line shown on the row after a line's row (after its fold
    // when it is a folded header); the line count past the last row.
    int lineAfterRowOf(int line);

private:
    int rangeDeletedFrom_ = -1;
    // Whether the undo or redo step's text lies under a fold: such a step
    // cannot be shown and must not be replayed.
    bool stepTouchesFold(bool forward);
    void toggleBlockStep(int line, int column);
    void repaintTextLine(int line);
    // What a paste did to lines longer than the line limit: wrapped them
    // onto new lines, and lost a byte where not even one fitted.
    struct LongLines {
        bool wrapped = false;
        bool lost = false;
    };
    // Inserts count bytes at (line, column) as a paste does (a line break
    // among them splits the line); a line too long for the limit wraps onto
    // new lines. 0 when it fails.
    int pasteBytes(int& line, int& column, const char* bytes, int count, LongLines& longLines);
    // firstPiece: how many bytes the paste puts on the insertion line.
    void beginPaste(int& line, int& column, bool& ok, int firstPiece);
    // Characters the insertion line of a paste can still take.
    int roomAtInsertion();
    void endPaste(int startLine, int startColumn, int line, int column, bool endedWithBreak, LongLines longLines);
};

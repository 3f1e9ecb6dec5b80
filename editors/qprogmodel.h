// The text model of module texts, shared by the program text that tavrun
// and the compiler read (qProgText, on the line store) and the program editor
// (on the text editor): the mark prefixes of blocks, the block at a position,
// the check of the marks' invariants, the compact stored form, the
// compiler's character source and the input file's read cursor. It is one
// template over the line-store base, so both get the same code; nothing here
// needs a window.
#pragma once

#include <string>
#include <utility>

#include "compiler/qcharsource.h"
#include "editors/qblockmarks.h"
#include "foundation/qtextstream.h"

// On the text editor markPrefixLength and findBlockAt override its hooks; on
// the line store they are the model's own. One declaration cannot say both.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif

template <class Base>
class qProgModel : public Base, public qCharSource {
public:
    // plainText: the text has no marks (the input file); the rest goes to the
    // line-store base.
    template <class... BaseArgs>
    explicit qProgModel(bool plainText, BaseArgs&&... baseArgs)
        : Base(std::forward<BaseArgs>(baseArgs)...), plainText_(plainText)
    {
        rewindSource();
    }

    bool isPlainText() const { return plainText_; }

    // ---- block marks ----
    // Number of leading characters 16..21 of a line; 0 in plain mode, for a
    // line that does not exist and for a line of fewer than 2 characters.
    int markPrefixLength(int line);
    // The foldable block whose column is at a position: on return line is the
    // block's first line, column the position of its first mark character and
    // count the number of lines after the first; count is 0 when there is no
    // such block, for one-line blocks and in plain mode.
    void findBlockAt(int& line, int& column, int& count);
    // The current block for a caret at (line, column): the innermost block
    // whose column lies wholly left of the caret or ends at it. depth is its
    // prefix length, first and last its lines; with none, depth 0, first 0
    // and last the line store's maximum line count.
    void currentBlockAt(int column, int line, int& depth, int& first, int& last);
    // Whether the mark prefixes obey the rules every editing operation keeps:
    // whole columns of a first and a second mark character, adjacent prefixes
    // differing by at most one column, only the innermost column opening or
    // closing a block, blocks of consecutive lines with one enable character,
    // sibling blocks never on adjacent lines, and no mark characters after a
    // prefix. On failure badLine (when given) names the first offending line.
    bool marksAreConsistent(int* badLine = nullptr);

    // ---- block editing on lines ----
    // A new line takes the mark prefix of the line it is made next to, the
    // innermost mark adjusted so that the block runs over both lines; text
    // holding mark characters cannot go after a prefix (0). Lines of no
    // prefix, and plain texts, get the line store's insertion.
    int insertLine(int line, const char* text, int length) override;
    int insertLineAfter(int line, const char* text, int length) override;
    // Deletes a line so that the blocks stay well formed: the separator of
    // two sibling blocks merges them, a block's first or last line hands its
    // mark on, and where a line cannot go only its text after the prefix
    // goes.
    int deleteLine(int line) override;
    // The line store's deletions reach the block-aware ones.
    int deleteChars(int line, int column, int count) override { return deleteCharsAt(line, column, count); }
    int joinNextLine(int line, int column, int) override { return joinNextLine(line, column); }
    // Deleting marks acts on whole blocks: one mark character removes its
    // block's column (a disabled one is enabled instead); marks alone are
    // never deleted otherwise (0).
    virtual int deleteCharsAt(int line, int column, int count);
    // Joins the next line when both have the same depth (its prefix dropped);
    // a line holding only marks before a deeper line is deleted instead;
    // otherwise refused (0). 1 when there is no next line.
    virtual int joinNextLine(int line, int column);
    // Deletes the block column at a position from every line of its block;
    // the lines' text stays. 0 in plain mode, on a line of depth below 2 or
    // off the marks.
    int removeBlock(int line, int column);
    // Switches the enable character of the block column at a position (the
    // innermost when past it) on every line of the block.
    int toggleBlockEnabled(int line, int column);
    // The Block command without a selection, at the caret (line, column),
    // which it moves: on a mark, the block there is wrapped in a new outer
    // block with an empty first and last line of its own; otherwise the
    // text from the caret on becomes a one-line block on a line of its own.
    // Separator lines keep blocks from beginning or ending on one line or
    // standing next to a sibling. 0 when refused (plain text, a fold's
    // header) or a line operation failed.
    int makeBlockAtCaret(int& line, int& column);
    // The Block command over the lines first..last at depth depth (the
    // current block's): refused (0) unless both ends stand at that depth or
    // next to it. The caret goes to (first line of the new block, depth).
    int makeBlockOverLines(int first, int last, int depth, int& line, int& column);
    // Enter with the caret on a mark of a line: on a block's first line a
    // line is made above the block, outside it; elsewhere the block is split
    // in two before the line, one new line at the outer depth between them.
    // The caret's line stays (it names the new line); its column goes to the
    // column's first character. 0 when refused: a split that would cut an
    // inner block running across the line.
    int newLineOnMark(int& line, int& column);

    // ---- stored form ----
    // The editor record keeps the text in the compact form, marks only where
    // blocks open or close; it is refused in plain mode.
    int readBinary(qFileStream& stream) override;
    int writeBinary(qFileStream& stream) override;

    // ---- character source ----
    void rewindSource() override;
    int nextSourceChar() override;
    // The plain characters of a line are copied in a run; line starts,
    // line ends, comments and marks go through nextSourceChar.
    int nextSourceChars(unsigned char* out, int capacity) override;

    // ---- read cursor ----
    void rewindRead();
    void seekRead(int line, int column);
    void nextReadLine();
    void skipBlanks(bool acrossLines);
    int skipToNumber();
    int skipToDigit();
    void readNumber(double& value);
    void readWord(std::string& word);
    void readChar(char& c);
    void readRestOfLine(std::string& rest);

    // Read-cursor state the input built-ins look at.
    int currentLine() const { return srcLine; }
    int currentColumn() const { return srcColumn; }
    int currentLineLength() const { return srcLineLength; }
    bool atEnd() const { return readAtEnd != 0; }

    // Line markers (execution, call site, error): -1 when absent. The source
    // is rewound for every compilation, which clears them.
    int executionLine = -1;
    int callSiteLine = -1;
    int errorLine = -1;

protected:
    // Hooks of the editor on top: whether a line lies hidden in a fold or is
    // a fold's header, where a range deletion began, the user's word
    // on a refused block edit, a repaint after blocks changed, and what a
    // toggle of a mark does (the editor makes it an undo step of its own).
    virtual int lineInFold(int) { return 0; }
    virtual int isFoldHeader(int) { return 0; }
    // While a range of lines is being deleted whole (a selection going), the
    // first of them; -1 otherwise.
    virtual int wholeLinesDeletedFrom() { return -1; }
    virtual void blockMessage(const char*) {}
    virtual void blocksChanged() {}
    virtual int toggleBlockAt(int line, int column) { return toggleBlockEnabled(line, column); }

    // Depth (prefix length) and raw character of a line, 0 outside.
    int depthOf(int line) { return line < 0 ? 0 : markPrefixLength(line); }
    char rawChar(int line, int column);
    // Overwrites one mark character through the line store.
    int setMark(int line, int column, char mark) { return qTextStream::overwriteChar(line, column, mark); }
    // The lines of the block whose column has its second character at c2,
    // containing line: first and last.
    void blockLinesAt(int line, int c2, int& first, int& last);
    // Inserts a line before (or after) a line of depth p > 0, with its
    // prefix and the innermost marks adjusted.
    int insertNextTo(int line, int p, bool after, const char* text, int length);
    // Inserts a column (first character on, second as given) at a position.
    int insertColumn(int line, int column, char second);

    int srcLine = 0;
    int srcColumn = 0;
    int srcLineLength = 0;
    const char* srcCursor = nullptr;  // the current line's text
    int pendingNewlines = 0;
    int endMarkPending = 0;
    int atLineStart = 1;
    int readAtEnd = 0;

    // The line's text and length straight from the line store.
    const char* lineText(int line, int& length);

private:
    void loadLine(int line);
    int endOfLine();
    // The read cursor's lines as a cursor of the number scanner.
    class ReadCursor;
    int skipTo(bool digitsOnly);

    bool plainText_;
};

#if defined(__clang__)
#pragma clang diagnostic pop
#endif
